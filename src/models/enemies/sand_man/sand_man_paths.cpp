// The soldier's ways: grid paths asked for (one search per path-search
// turn), thinned and followed; the teleport asked for, started and carried
// out; the landing on the ground; and the movement bits of every frame
// (ground, wall, ledges ahead and behind, weapon contact, neighbours and
// sight of the target).
#include <initializer_list>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_space.h"
#include "platform/p32.h"

using namespace SandManVar;
using namespace sandman;

namespace {

// Key by which Navigate() looks up the function that Navigating() compares with track 2.
constexpr u32 kNavigateKey = 0x320007cfu;
// UpdateTeleportRequest starts this action once a request falls due. Retarget in the perception
// file tests for the same number as a literal, so the two must change together.
constexpr i32 kTeleportAction = 94;
constexpr i32 kGroundReport = 64;
constexpr char kNoPath[] = "AI Error: No Path Available to destination";

float Now() { return AI_EvalFunc_TIMEGet_C(); }

// Keeps the resolved function between calls and looks it up again only when the stamp asks for it.
// The result can be null, so callers must test it.
AI_tdst_Function *Navigate() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function *s_function = nullptr;
  if (s_stamp.MustResolve())
    s_function = MOD_ResolveFunction(kNavigateKey);
  return s_function;
}
// Track 2 of the soldier (the current instance) runs the navigation.
bool Navigating() {
  // Without the null test, a failed lookup would equal a track that has no function.
  AI_tdst_Function *f = Navigate();
  return f && AI_EvalFunc_AITrackGet_C(2) == f;
}

// An index outside the path gives kNull, which callers read as "no point here". Point 0 is the
// destination; the walk counts i_PathIndex down to it, and -1 means there is no path.
Vec Point(const Soldier &s, i32 i) {
  return InPath(i) ? s.Vec(PathAt(i)) : kNull;
}
// A write outside the path is dropped, so callers need no range check of their own.
void SetPoint(const Soldier &s, i32 i, const Vec &p) {
  if (InPath(i))
    s.SetVec(PathAt(i), p);
}

// Tests the destination, point 0, by its whole cell value and not by single bits. It only reports;
// the path stays as it is.
void ReportIfWall(const Soldier &s) {
  if (CellAt(s.o, Point(s, 0)) != kMarkValue)
    return;
  ReportObject(s.o);
  Report(kNoPath);
}

// Leaves a path in the soldier's variables and takes the first step along it. The result is either
// a thinned grid path or a single point at the destination, the latter with a teleport request if
// navigation is running.
void RequestPath(const Soldier &s, const Vec &d) {
  OBJ_tdst_GameObject *o = s.o;
  if (IsNull(d))
    Report("Not a Valid Position to check");
  // A direct link needs no grid: the destination itself becomes the only waypoint, and cell marks
  // are left alone.
  if (s.Int(b_LinkDirect)) {
    if (IsNull(d))
      Report("AI Error: Bad Path Destination");
    SetPoint(s, 0, d);
    s.SetInt(i_PathIndex, 0);
    return;
  }
  // Without a grid, or with a destination off it, the previous path and index stay in force.
  if (AI_EvalFunc_GRIDGetGridCount_C() <= 0 ||
      !AI_EvalFunc_GRIDIsInGrid_C(o, &d))
    return;
  const Vec pos = s.Vec(v_Position);
  const Vec a = CellCentreAt(o, pos), b = CellCentreAt(o, d);
  if (Same(a, b))
    return;
  // Taken after the early returns, so a request that needs no search uses no turn.
  TakePathTurn();
  AI_EvalFunc_GRIDSetPathParam_C(0);
  AI_EvalFunc_GRIDSetPathParamOnce_C(0);
  // Paired with the MarkCell at the end. There is no return between the two, and a new one would
  // leave the soldier's cell unmarked.
  SandMan_fn_ReleaseCell(o);
  // The search writes its points straight into the path array in the soldier's variables and
  // returns how many there are.
  i32 n = AI_EvalFunc_GRIDShortWay_C(o, s.v + a_PathPoints, &pos, &d, 0, 1,
                                     30.0f, 50, 100);
  // The count is used as an index below, so it must not exceed the array.
  if (n > kPathCapacity)
    n = kPathCapacity;
  bool walk = false;
  // No first point came back, so the centre of the destination cell stands in as a path of one
  // point.
  if (IsNull(Point(s, 0))) {
    SetPoint(s, 0, b);
    n = 1;
  } else if (n >= 2) {
    i32 k = 0;
    SandMan_fn_SimplifyPath(o, &k, n);
    if (IsNull(Point(s, 0)))
      Report("AI Error: Bad Path");
    // k is the index of the last kept point, and the walk starts one below it. k = 3 starts at 2
    // and counts down to 0; two points give k = 1 and head straight for the destination.
    s.SetInt(i_PathIndex, k > 0 ? (k - 1 < 99 ? k - 1 : 99) : k == 0 ? 0 : -1);
    walk = true;
  }
  if (!walk) {
    s.SetInt(i_PathIndex, -1);
    // For cells up to 2 units apart, a single point is walked to and anything else leaves no path.
    // Farther off, the destination centre becomes the only waypoint, and a teleport is requested
    // if track 2 is navigating.
    if (Length(Sub(a, b)) <= 2.0f) {
      s.SetInt(i_PathIndex, n == 1 ? 0 : -1);
    } else {
      s.SetInt(i_PathIndex, 0);
      SetPoint(s, 0, b);
      if (Navigating()) {
        if (IsNull(b))
          Report("AI Error: Bad Path Destination. We Can be Out of Range of "
                 "the search");
        SandMan_fn_RequestTeleport(o);
      }
    }
    ReportIfWall(s);
  }
  // Read back from the variables because each branch above stores its result there.
  const i32 index = s.Int(i_PathIndex);
  if (index != -1) {
    ReportIfWall(s);
    // Holds the cell value of the current waypoint; FollowPath refreshes it whenever it moves on
    // to the next one.
    s.SetInt(i_WaypointCell, CellAt(o, Point(s, index)));
    SandMan_fn_FollowPath(o);
  }
  SandMan_fn_MarkCell(o);
}

// Thins the points in place and returns the index of the last one kept, not a count. The write
// index k stays behind the points still to be read, so no unread point is overwritten.
i32 Simplify(const Soldier &s, i32 n) {
  if (n == 1)
    return 0;
  // Zero or a negative count comes back unchanged.
  if (n <= 0)
    return n;
  if (n > kPathCapacity)
    n = kPathCapacity;
  auto dir = [](const Vec &v) {
    Vec out = kNull;
    AI_EvalFunc_MATHVecNormalize_C(&v, &out);
    return out;
  };
  Vec d0 = dir(Sub(Point(s, 1), Point(s, 0))), c0 = kNull;
  i32 k = 1;
  // Stops at n - 2 because the last point is copied after the loop whatever its direction.
  for (i32 i = 2; i <= n - 2; ++i) {
    const Vec pi = Point(s, i), prev = Point(s, i - 1);
    const Vec d = dir(Sub(pi, prev));
    Vec c = kNull;
    AI_EvalFunc_MATHVecCross_C(&d0, &d, &c);
    // Compares turns, not directions, so a corner keeps two points: (0,0) (1,0) (2,0) (2,1) (2,2)
    // (2,3) becomes (0,0) (2,0) (2,1) (2,3), and 3 is returned. The point before a cell with all
    // wall bits set is kept even on a straight run.
    if (!Same(c, c0) || (CellAt(s.o, pi) & kWallBits) == kWallBits) {
      SetPoint(s, k, prev);
      ++k;
    }
    d0 = d;
    c0 = c;
  }
  SetPoint(s, k, Point(s, n - 1));
  return k;
}

// Moves on by at most one waypoint per call and turns the soldier towards the one now current. It
// does not move the soldier itself.
void FollowPath(const Soldier &s) {
  OBJ_tdst_GameObject *o = s.o;
  const i32 index = s.Int(i_PathIndex);
  if (index == -1 || !InPath(index))
    return;
  Vec speed = kNull;
  AI_EvalFunc_DYNGetSpeed_C(o, &speed);
  // A slow soldier must come closer to a waypoint before it counts as reached; a fast one covers
  // more ground between calls and gets a wider margin.
  float tolerance = Length(speed) < 0.75f ? 0.35f : 0.5f;
  i32 near = 0;
  SandMan_fn_IsNearObstacle(o, &near);
  if (near) {
    tolerance = 0.35f;
    // Wall contact stamped with this very time, while looking into the wall within 15 degrees
    // (cosine 0.965926), widens the margin to 1.5. A waypoint the wall keeps out of reach can then
    // still be passed.
    if (s.Float(f_LastWallTime) == Now() &&
        -Dot(s.Vec(v_WallNormal), s.Vec(v_Sight)) > 0.965926f)
      tolerance = 1.5f;
    i32 blocked = 0;
    if (Navigating())
      SandMan_fn_IsTeleportBlocked(o, &blocked);
    if (Navigating() && !blocked) {
      auto wall = [&](i32 i) {
        // Indices below 0 count as free of walls, so near the destination the missing waypoints
        // cannot trigger a teleport.
        return i < 0 ? 0 : CellAt(o, Point(s, i)) & kWallBits;
      };
      const i32 w0 = wall(index), w1 = wall(index - 1), w2 = wall(index - 2);
      // Two neighbouring waypoints among the next three, both with all wall bits set, mean the way
      // on foot is closed. The request only sets a flag, so the step below still takes place.
      if ((w2 == kWallBits && w1 == kWallBits) ||
          (w1 == kWallBits && w0 == kWallBits)) {
        Report("AI DEBUG: Request a Teleport since we are going to our "
               "original spot, but cant");
        SandMan_fn_RequestTeleport(o);
      }
    }
  }
  const Vec w = Point(s, index), pos = s.Vec(v_Position);
  // The waypoint's own z is put into the position, so only the horizontal distance counts.
  if (Near(w, Vec{pos.x, pos.y, w.z}, tolerance)) {
    const i32 next = index - 1;
    s.SetInt(i_PathIndex, next);
    // After point 0 the index becomes -1, which ends the path; the cell value and the facing then
    // stay as they were.
    if (next >= 0) {
      const Vec p = Point(s, next);
      s.SetInt(i_WaypointCell, CellAt(o, p));
      SandMan_fn_LookAtPoint(o, &p);
    }
  } else {
    SandMan_fn_LookAtPoint(o, &w);
  }
}

bool HasTarget(const Soldier &s) { return s.Obj(o_Target) != nullptr; }

// Picks a landing point, makes it the whole path, then lands there. The soldier's cell is released
// first, and both ways out mark it again.
void Teleport(const Soldier &s) {
  OBJ_tdst_GameObject *o = s.o;
  SandMan_fn_ReleaseCell(o);
  // Without a path, the slot in the layout around the target serves as a path of one point.
  if (s.Int(i_PathIndex) == -1 && !IsNull(s.Vec(v_LayoutSlotPos))) {
    s.SetInt(i_PathIndex, 0);
    SetPoint(s, 0, Add(s.Vec(v_LayoutSlotPos), Vec{0.0f, 0.00001f, 0.0f}));
  }
  // Nothing to do without a destination or within 1.5 units of it.
  if (s.Int(i_PathIndex) == -1 || Near(Point(s, 0), s.Vec(v_Position), 1.5f)) {
    SandMan_fn_MarkCell(o);
    return;
  }
  Vec p = kNull;
  OBJ_tdst_GameObject *target = s.Obj(o_Target);
  if (target) {
    // The soldier leaves the target's list before its placement is updated, and the slot is read
    // only after both.
    MatrixLayout_RemoveActorFromTarget(References().actorList, target,
                                       s.Obj(o_Self));
    SandMan_fn_UpdateLayoutPlacement(o);
    Vec ahead = kNull;
    SandMan_fn_GetAverageSpeed(o, &ahead);
    Vec slot = s.Vec(v_LayoutSlotPos);
    if (IsNull(slot))
      slot = Point(s, 0);
    const Vec at = s.Vec(v_TargetPos);
    // The slot shifted by the average speed, at the target's height.
    p = Vec{ahead.x + slot.x, ahead.y + slot.y, at.z};
    const float reach = s.Float(f_ZoneReachMargin) + s.Float(f_AttackReach);
    Vec v = Sub(p, at);
    v.z = 0.0f;
    // v runs from the target to the wished spot. Inside the reach it is pushed out to reach - 0.5,
    // otherwise drawn in to 2 units. With a reach of 3, a distance of 1 becomes 2.5 and a distance
    // of 8 becomes 2.
    if (Length(v) < reach) {
      AI_EvalFunc_MATHVecNormalizeXY_C(&v);
      v = Scale(v, reach - 0.5f);
    } else {
      AI_EvalFunc_MATHVecSetNorm_C(&v, 2.0f);
    }
    // Any nonzero cell value counts as taken. Tried in turn are 1.5 units to one side, 1.5 to the
    // other, then that other side at the full length of c. The first free one wins; if none is
    // free, v stays.
    if (CellAt(o, Add(at, v)) != 0) {
      const Vec c = CrossUp(v);
      Vec c1 = c, c2 = c;
      AI_EvalFunc_MATHVecSetNorm_C(&c1, 1.5f);
      AI_EvalFunc_MATHVecSetNorm_C(&c2, -1.5f);
      for (const Vec &t : {c1, c2, Scale(c, -1.0f)}) {
        if (CellAt(o, Add(at, t)) == 0) {
          v = t;
          break;
        }
      }
    }
    p = Add(at, v);
    constexpr char kOnTarget[] =
        "AI Error: The Teleport Target position is ON the target";
    if (Same(p, at)) {
      ReportObject(o);
      Report(kOnTarget);
    }
    Vec free = kNull;
    // The search has the last word: its result replaces the point worked out above, which is only
    // its starting wish.
    SandMan_fn_FindFreeSpot(o, &free, 25.0f, 0, &at, &p);
    p = free;
    if (Same(p, at)) {
      ReportObject(o);
      Report(kOnTarget);
    }
  } else if (OBJ_tdst_GameObject *goal = s.Obj(o_Goal)) {
    SandMan_fn_GetBestTargetPos(o, &p, goal);
  }
  // The landing point replaces the old path, so IsAtPathEnd measures against it from now on.
  s.SetInt(i_PathIndex, 0);
  SetPoint(s, 0, p);
  if (IsNull(p))
    Report("AI Error: Bad Path Destination");
  i32 ok = 0;
  SandMan_fn_LandAt(o, &ok, s.Obj(o_Self), &p, 15.0f);
  // The soldier turns to the target, or else to the goal, only if the landing succeeded.
  if (ok)
    SandMan_fn_SetSight(o, target ? target : s.Obj(o_Goal), 1.0f, 0);
  SandMan_fn_MarkCell(o);
}

// Moves the object and its ZDE matrix together, then reads the soldier's surroundings again.
// LandAt relies on that: the position and cell values it tests next must belong to the new spot.
void MoveTo(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *x,
            const Vec &at) {
  AI_EvalFunc_OBJSetPosition_C(x, &at);
  AI_EvalFunc_COLSetZDEMatrixPos_C(x, &at);
  SandMan_fn_ReadSurroundings(soldier);
}

void LandAt(const Soldier &s, i32 *out, OBJ_tdst_GameObject *x, const Vec &p,
            float depth) {
  OBJ_tdst_GameObject *o = s.o;
  // The ray runs from 3 above the point to depth - 3 below it; the 15 passed by Teleport ends 12
  // below.
  const Vec origin{p.x, p.y, p.z + 3.0f}, down{0.0f, 0.0f, -depth};
  *out = 0;
  if (!x || !AI_EvalFunc_COLRayCast_C(o, &origin, &down, -1, 0, 0, 1))
    return;
  Vec hit = kNull;
  AI_EvalFunc_COLGetRayHitPoint_C(o, &hit);
  MoveTo(o, x, hit);
  *out = 1;
  // From here on the landing counts as done, and what follows only steps off a blocked cell.
  if (!(s.Int(i_CellHere) & kBlockedBit))
    return;
  const Vec pos = s.Vec(v_Position), sight = s.Vec(v_Sight);
  // Turns a sideways step in the object's own axes into a world position; local x is -1 to the
  // right and +1 to the left.
  auto side = [&](float x0) {
    Vec local{x0, 0.0f, 0.0f}, world = kNull;
    AI_EvalFunc_MATHLocalToGlobal_C(x, &local, &world);
    return Add(pos, world);
  };
  Vec to;
  // The first open neighbour wins, in the order right, left, front, back. If all four are blocked,
  // the object stays where it landed.
  if (!(s.Int(i_CellRight) & kBlockedBit))
    to = side(-1.0f);
  else if (!(s.Int(i_CellLeft) & kBlockedBit))
    to = side(1.0f);
  else if (!(s.Int(i_CellFront) & kBlockedBit))
    to = Add(pos, sight);
  else if (!(s.Int(i_CellBack) & kBlockedBit))
    to = Sub(pos, sight);
  else
    return;
  MoveTo(o, x, to);
}

// Rebuilds the state bits in a local copy: 0x1 wall, 0x2 ground, 0x4 weapon contact, 0x1000 target
// seen, 0x400000 no ground ahead, 0x800000 no ground behind.
void UpdateMoveFlags(const Soldier &s) {
  OBJ_tdst_GameObject *o = s.o;
  const float now = Now();
  s.SetInt(i_PrevStateFlags, s.Int(i_StateFlags));
  if (AI_EvalFunc_COLHasReport_C(o, kGroundReport)) {
    s.SetInt(b_OnSurface53,
          AI_EvalFunc_COLGetReportSurfaceId_C(o, kGroundReport) == 53 ? 1 : 0);
    // Must come before f_LandTime is overwritten, since it measures the time since the previous
    // ground contact.
    s.SetFloat(f_AirTime, now - s.Float(f_LandTime));
    s.SetFloat(f_LandTime, now);
  } else {
    s.SetInt(b_OnSurface53, 0);
  }
  i32 flags = s.Int(i_StateFlags) & ~0x3;
  // Contact bits outlast the contact itself, by 0.02 for the ground and 0.25 for a wall, so a
  // brief gap does not clear them.
  if (!AI_EvalFunc_TIMEElapsed_C(s.Float(f_LandTime), 0.02f))
    flags |= 0x2;
  if (!AI_EvalFunc_TIMEElapsed_C(s.Float(f_LastWallTime), 0.25f))
    flags |= 0x1;
  const Vec sight = s.Vec(v_Sight);
  Vec speed = kNull, m = kNull;
  AI_EvalFunc_DYNGetSpeed_C(o, &speed);
  AI_EvalFunc_MATHVecNormalize_C(&speed, &m);
  // A soldier standing still has no direction of movement, so its sight stands in and the ground
  // ahead is still probed.
  if (IsNull(m))
    m = sight;
  const float p = Dot(m, sight);
  const bool every = s.Int(b_CheckEveryFrame) != 0;
  // The two probes take turns from frame to frame unless b_CheckEveryFrame is set. Each bit is
  // cleared only inside its own block, so it keeps its last value on the other frame.
  const bool frontFrame = AI_EvalFunc_AIEvery2Frames_C(o) != 0;
  if (every || frontFrame) {
    flags &= ~0x400000;
    if (p > 0.0f) {
      i32 hit = 0;
      const Vec ahead = Scale(sight, 0.35f);
      // With a level unit sight, this ray ends 0.525 ahead of the soldier and 0.75 below its
      // position.
      SandMan_fn_ProbeRay(o, &hit, &ahead, 1.5f, -1.5f);
      if (!hit)
        flags |= 0x400000;
    }
  }
  if (every || !frontFrame) {
    flags &= ~0x800000;
    if (HasTarget(s) && s.Int(i_Behavior) == 150) {
      i32 hit = 0;
      const Vec behind = Scale(sight, -0.5f);
      // Reaches farther than the probe ahead: 1 unit behind and 1.5 below.
      SandMan_fn_ProbeRay(o, &hit, &behind, 1.5f, -2.0f);
      if (!hit)
        flags |= 0x800000;
    }
  }
  flags &= ~0x4;
  for (i32 i = 0; i < C_NbWeapons; ++i) {
    // The elements of these arrays start 4 bytes in; objects take 4 bytes each, tips 12 for their
    // three floats.
    OBJ_tdst_GameObject *weapon =
        s.Obj(a_Weapons + 4 + 4 * static_cast<u32>(i));
    if (!weapon || !s.IntAt(a_WeaponActive, i))
      continue;
    const Vec tip = s.Vec(a_WeaponTips + 4 + 12 * static_cast<u32>(i));
    i32 touch = 0;
    SandMan_fn_CheckForWeaponCollision(o, &touch, weapon, &tip);
    if (touch) {
      flags |= 0x4;
      break;
    }
  }
  // Stored here as well as at the end, so the calls below find this frame's bits in the soldier's
  // variables.
  s.SetInt(i_StateFlags, flags);
  if (s.Int(b_CheckNeighbours)) {
    i32 tag = 0;
    SandMan_fn_GetNeighbourTag(o, &tag);
    flags |= tag;
  }
  // Losing the target clears the bit; having one while b_WatchTarget is off leaves it as it was.
  if (!HasTarget(s)) {
    flags &= ~0x1000;
  } else if (s.Int(b_WatchTarget)) {
    i32 seen = 0;
    SandMan_fn_CanSeeTarget(o, &seen);
    flags = seen ? flags | 0x1000 : flags & ~0x1000;
  }
  s.SetInt(i_StateFlags, flags);
}

} // namespace

// Like the other entry points here, it logs the call, opens a frame and does its work only if the
// soldier's variables are found.
void SandMan_fn_RequestPath(OBJ_tdst_GameObject *soldier,
                            const MATH_tdst_Vector *to) {
  MOD_LogCall("SandMan_fn_RequestPath %u %.9g %.9g %.9g",
              plat::PtrToWord(soldier), to->x, to->y, to->z);
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (s.v)
    RequestPath(s, *to);
}

// Gives back the last kept index, or the count unchanged if the soldier has no variables.
void SandMan_fn_SimplifyPath(OBJ_tdst_GameObject *soldier, i32 *out,
                             i32 count) {
  MOD_LogCall("SandMan_fn_SimplifyPath %u %d", plat::PtrToWord(soldier), count);
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  *out = s.v ? Simplify(s, count) : count;
}

void SandMan_fn_FollowPath(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_FollowPath %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (s.v)
    FollowPath(s);
}

// Having no path counts as having arrived. Cell centres are compared, not exact positions, so
// anywhere in the destination cell will do.
void SandMan_fn_IsAtPathEnd(OBJ_tdst_GameObject *soldier, i32 *out) {
  MOD_LogCall("SandMan_fn_IsAtPathEnd %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  *out = 1;
  if (!s.v)
    return;
  if (s.Int(i_PathIndex) == -1)
    return;
  *out = Near(CellCentreAt(soldier, s.Vec(v_Position)),
              CellCentreAt(soldier, Point(s, 0)), 0.5f)
             ? 1
             : 0;
}

// Answers 0 only if navigation bit 0x2 asks for a path and there is none; Retarget sets and clears
// that bit.
void SandMan_fn_HasPathWhenNeeded(OBJ_tdst_GameObject *soldier, i32 *out) {
  MOD_LogCall("SandMan_fn_HasPathWhenNeeded %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  *out = 1;
  if (s.v && (s.Int(i_NavFlags) & 0x2) &&
      (IsNull(Point(s, 0)) || s.Int(i_PathIndex) == -1))
    *out = 0;
}

void SandMan_fn_RequestTeleport(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_RequestTeleport %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (!s.v || !s.Int(b_CanTeleport))
    return;
  // A request already pending is left alone, so asking again every frame does not restart its
  // wait.
  if (SceneLocked() || s.Int(i_Mode) != 2 || s.Int(b_TeleportRequested))
    return;
  s.SetFloat(f_TeleportRequestTime, Now());
  s.SetInt(b_TeleportRequested, 1);
}

// The flag is cleared in any mode, the request time only in mode 2.
void SandMan_fn_CancelTeleport(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_CancelTeleport %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (!s.v)
    return;
  if (s.Int(i_Mode) == 2)
    s.SetFloat(f_TeleportRequestTime, 0.0f);
  s.SetInt(b_TeleportRequested, 0);
}

void SandMan_fn_IsTeleportBlocked(OBJ_tdst_GameObject *soldier, i32 *out) {
  MOD_LogCall("SandMan_fn_IsTeleportBlocked %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  *out = 0;
  if (s.v)
    *out = s.Int(b_TeleportRequested) || s.Int(i_Mode) != 2 ||
                   s.Int(i_Behavior) == 80
               ? 1
               : 0;
}

void SandMan_fn_UpdateTeleportRequest(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_UpdateTeleportRequest %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (!s.v || !s.Int(b_TeleportRequested))
    return;
  // The wait is 0.25 with a target and 10 without one.
  if (!AI_EvalFunc_TIMEElapsed_C(s.Float(f_TeleportRequestTime),
                                 HasTarget(s) ? 0.25f : 10.0f))
    return;
  // A locked scene does not drop the request; its wait starts over.
  if (SceneLocked()) {
    s.SetFloat(f_TeleportRequestTime, Now());
    return;
  }
  SandMan_fn_StartAction(soldier, kTeleportAction, 1, 1);
  s.SetInt(b_TeleportRequested, 0);
  s.SetFloat(f_TeleportRequestTime, 0.0f);
}

void SandMan_fn_Teleport(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_Teleport %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (s.v)
    Teleport(s);
}

void SandMan_fn_LandAt(OBJ_tdst_GameObject *soldier, i32 *out,
                       OBJ_tdst_GameObject *object,
                       const MATH_tdst_Vector *point, float depth) {
  MOD_LogCall("SandMan_fn_LandAt %u %u %.9g %.9g %.9g %.9g",
              plat::PtrToWord(soldier), plat::PtrToWord(object), point->x,
              point->y, point->z, depth);
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  *out = 0;
  if (s.v)
    LandAt(s, out, object, *point, depth);
}

void SandMan_fn_ProbeRay(OBJ_tdst_GameObject *soldier, i32 *out,
                         const MATH_tdst_Vector *offset, float height,
                         float scale) {
  MOD_LogCall("SandMan_fn_ProbeRay %u %.9g %.9g %.9g %.9g %.9g",
              plat::PtrToWord(soldier), offset->x, offset->y, offset->z, height,
              scale);
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  *out = 0;
  if (!s.v)
    return;
  const Vec pos = s.Vec(v_Position);
  const Vec origin{pos.x, pos.y, pos.z + height};
  // The vector from the raised origin to pos + offset, stretched by -scale. Callers pass a
  // negative scale to aim at the offset point, and a size above 1 carries the ray past it.
  const Vec dir = Scale(Sub(Add(pos, *offset), origin), -scale);
  *out = AI_EvalFunc_COLRayCast_C(soldier, &origin, &dir, -1, 0, 0, 1) ? 1 : 0;
}

void SandMan_fn_UpdateMoveFlags(OBJ_tdst_GameObject *soldier) {
  MOD_LogCall("SandMan_fn_UpdateMoveFlags %u", plat::PtrToWord(soldier));
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, SoldierVars(frame)};
  if (s.v)
    UpdateMoveFlags(s);
}

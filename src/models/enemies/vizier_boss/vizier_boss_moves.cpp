// The creature's movement helpers: turning, the walk blend, the free
// directions and walk targets, the way over the navigation grid (search,
// simplification, string pulling, corridor test, following, final
// approach) and the weapon's hits on the hero.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/enemies/vizier/vizier.h"
#include "models/enemies/vizier_boss/vizier_boss.h"
#include "models/enemies/vizier_boss/vizier_boss_refs.h"
#include "models/managers/vizier_combat_manager/vizier_combat_manager.h"

using namespace VizierBossVar;
using namespace vizierboss;

namespace {

// Three quarters of pi, but used as a share of the remaining turn per second, not as an angle: at
// dt 0.02 and speed 1 the slerp parameter is about 0.047.
constexpr float kTurnRate = 2.356194f;
constexpr float kRayHeight = 0.25f;
// Stored as a squared distance that stands for "not measured yet": the first real distance is
// smaller, so FollowPath cannot take it for a growing one.
constexpr float kFar = 1000000000.0f;
constexpr float kHalfPi = 1.570796f;
constexpr char kNegative[] = "AI Error: GRID_ShortWay returned a NEGATIVE value!!!   WTF!";
const Vec kUp{0.0f, 0.0f, 1.0f};
const Vec kZero{0.0f, 0.0f, 0.0f};

// A zero vector stays zero here, which is why the callers test IsZero afterwards instead of
// guarding a division.
Vec Normalised(Vec v) { return Scaled(v, 1.0f); }

// Direction code of the segment from a to b (x and y only).
i32 DirectionCode(Vec a, Vec b) {
  // Looks only at the signs of the two differences, not at the slope: from (0,0) both (1,1) and
  // (1,2) give 3. Up and down share code 1, left and right share code 0, and a repeated point
  // gives 1 because x is tested first.
  if (AI_EvalFunc_MATHIsZero_C(a.x - b.x)) return 1;
  if (AI_EvalFunc_MATHIsZero_C(a.y - b.y)) return 0;
  if (a.x < b.x) return a.y < b.y ? 3 : 2;
  return a.y < b.y ? 5 : 4;
}

// With ignored null, only a ray that hit nothing counts as clear.
bool ClearOf(OBJ_tdst_GameObject* hit, OBJ_tdst_GameObject* ignored) { return !hit || hit == ignored; }

bool Corridor(OBJ_tdst_GameObject* boss, Vec from, Vec to, OBJ_tdst_GameObject* ignored) {
  i32 clear = 0;
  Vizier_Boss_IsCorridorClear(boss, &clear, &from, &to, ignored);
  return clear != 0;
}

// Moves the marked points of the first n to the front in their order and
// clears the marks; answers their number.
i32 KeepMarked(const Boss& s, i32 n) {
  // m never passes i, so a point is read before its place can be overwritten. Marks 1,0,1 over
  // points A,B,C leave A,C at the front and answer 2. Clearing the marks on the way lets
  // SimplifyPath mark afresh for its second pass.
  i32 m = 0;
  for (i32 i = 0; i < n; ++i) {
    if (!s.Int(s.KeepAt(i))) continue;
    s.SetInt(s.KeepAt(i), 0);
    if (m != i) s.SetVec(s.PathAt(m), s.Vec(s.PathAt(i)));
    ++m;
  }
  return m;
}

// The farthest point from `anchor` whose corridor is clear, by bisection of
// [lo, hi); `best` until one is found.
i32 Bisect(OBJ_tdst_GameObject* boss, const Boss& s, i32 lo, i32 hi, i32 best, i32 anchor,
           OBJ_tdst_GameObject* ignored, i32 depth) {
  // A clear corridor moves the search to the upper half with mid as the new best, a blocked one to
  // the lower half. With anchor 0 and [0,5): 2 is clear, so [3,5) is tried; 4 is blocked, so [3,4)
  // is tried; if 3 is blocked too, the answer is 2. Points that were skipped are not tested, so a
  // farther clear one can be missed.
  const i32 mid = (lo + hi) / 2;
  // Stops when nothing lies beyond the anchor or the interval is empty; the depth limit bounds the
  // recursion in addition. For the last point of the path this answers the initial -1 at once.
  if (mid == anchor || mid >= hi || depth > kPathCapacity) return best;
  if (Corridor(boss, s.Vec(s.PathAt(anchor)), s.Vec(s.PathAt(mid)), ignored))
    return hi - mid > 0 ? Bisect(boss, s, mid + 1, hi, mid, anchor, ignored, depth + 1) : mid;
  // The direct neighbour of the anchor is accepted even with a blocked corridor: it is the next
  // step of the way already found, so the chain stays connected and SimplifyPath moves on.
  if (mid == anchor + 1) return mid;
  return mid - lo > 0 ? Bisect(boss, s, lo, mid, best, anchor, ignored, depth + 1) : best;
}

// Refuses a zero or non-finite sight, so the creature keeps its old orientation instead of getting
// a broken one.
void Orient(OBJ_tdst_GameObject* boss, Vec sight) {
  if (!Finite(sight) || IsZero(sight)) return;
  AI_EvalFunc_OBJSetSightAndBanking_C(boss, &sight, &kUp);
}

}  // namespace

// ---------------------------------------------------------------------------
// Geometry.

void Vizier_Boss_SqDistXY(OBJ_tdst_GameObject*, float* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  *out = SqXY(*a, *b);
}

void Vizier_Boss_DistXY(OBJ_tdst_GameObject*, float* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  *out = std::sqrt(SqXY(*a, *b));
}

void Vizier_Boss_RayCast(OBJ_tdst_GameObject* boss, OBJ_tdst_GameObject** out, const MATH_tdst_Vector* origin,
                         const MATH_tdst_Vector* vector) {
  MOD_ProcFrame frame(boss);
  *out = nullptr;
  // The result stays null for a missing creature, a non-finite input or a zero vector. Callers
  // read null as nothing in the way, so a ray of no length counts as free.
  if (!boss || !Finite(*origin) || !Finite(*vector) || IsZero(*vector)) return;
  *out = AI_EvalFunc_COLRayCast_C(boss, origin, vector, -1, 0, 0, 1);
}

// Both ends are raised by the same height, so the vector is simply b minus a and the ray covers
// the whole stretch between them, not only a direction.
void Vizier_Boss_RayBetween(OBJ_tdst_GameObject* boss, OBJ_tdst_GameObject** out, const MATH_tdst_Vector* a,
                            const MATH_tdst_Vector* b, float height) {
  const Vec raise{0.0f, 0.0f, height};
  const Vec origin = Add(*a, raise), vector = Sub(Add(*b, raise), origin);
  Vizier_Boss_RayCast(boss, out, &origin, &vector);
}

// ---------------------------------------------------------------------------
// Turning and walking.

void Vizier_Boss_TurnToPoint(OBJ_tdst_GameObject* boss, const MATH_tdst_Vector* point, float speed, i32* facing) {
  MOD_LogCall("Vizier_Boss_TurnToPoint %u %.9g %.9g %.9g %.9g", plat::PtrToWord(boss), point->x, point->y, point->z,
              speed);
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *facing = 0;
  if (!s) return;
  const Vec pos = s.Vec(v_Pos);
  // z is dropped, so the creature turns only about the vertical axis, however high or low the
  // point lies.
  const Vec w = Normalised(Vec{point->x - pos.x, point->y - pos.y, 0.0f});
  // A point at the creature's own x and y gives no direction to turn to, so it is answered as
  // already faced.
  if (IsZero(w) || !Finite(w)) {
    *facing = 1;
    return;
  }
  const Vec c = Normalised(s.Vec(v_Sight));
  // The cap at 1 keeps a long frame from turning past the wanted direction. At dt 0.1 and speed 2
  // the step covers about 0.47 of the remaining angle.
  const float t = std::min(1.0f, AI_EvalFunc_TIMEGetDt_C() * kTurnRate * speed);
  Vec n;
  AI_EvalFunc_MATHVecSlerp_C(&c, &w, t, &n);
  // 0.017453 radians is one degree. Each step covers only a share of what is left, so the turn
  // would creep towards its end; inside the last degree the creature is set onto the point and
  // facing becomes 1.
  if (AI_EvalFunc_MATHVecAngle_C(&n, &w) < 0.017453f) {
    Vizier_fn_FacePoint(s.o, point, &pos);
    *facing = 1;
  } else {
    Orient(s.o, n);
  }
}

void Vizier_Boss_TurnToPointSmooth(OBJ_tdst_GameObject* boss, const MATH_tdst_Vector* point, i32* facing) {
  MOD_LogCall("Vizier_Boss_TurnToPointSmooth %u %.9g %.9g %.9g", plat::PtrToWord(boss), point->x, point->y,
              point->z);
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *facing = 0;
  if (!s) return;
  const Vec pos = s.Vec(v_Pos);
  const Vec w{point->x - pos.x, point->y - pos.y, 0.0f};
  // Same rule as in TurnToPoint: no horizontal distance means there is nothing to turn to.
  if (IsZero(w) || !Finite(w)) {
    *facing = 1;
    return;
  }
  const float h = std::sqrt(w.x * w.x + w.y * w.y);
  const Vec c = Scaled(s.Vec(v_Sight), std::max(h, 2.0f) / 2.0f);
  const float t = std::min(1.0f, AI_EvalFunc_TIMEGetDt_C() * kTurnRate);
  Vec n;
  AI_EvalFunc_MATHVecSlerp_C(&c, &w, t, &n);
  if (AI_EvalFunc_MATHVecAngle_C(&n, &w) < 3.141593f) {
    Vizier_fn_FacePoint(s.o, point, &pos);
    *facing = 1;
  } else {
    Orient(s.o, n);
  }
}

void Vizier_Boss_WalkBlend(OBJ_tdst_GameObject* boss, float factor) {
  MOD_LogCall("Vizier_Boss_WalkBlend %u %.9g", plat::PtrToWord(boss), factor);
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  if (!s) return;
  const Vec toward = Normalised(Sub(s.Vec(v_MoveTarget), s.Vec(v_Pos)));
  // The stored direction covers ten times dt of the way to the new one, half of it at dt 0.05, and
  // all of it from 0.1 on. A change of target therefore bends the walk over several calls.
  const float t = std::min(1.0f, AI_EvalFunc_TIMEGetDt_C() * 10.0f);
  const Vec was = s.Vec(v_MoveDir);
  Vec dir;
  AI_EvalFunc_MATHVecLerp_C(&was, &toward, t, &dir);
  // v_MoveDir is read back as the start of the next blend, so a single non-finite value would
  // spoil each later call as well.
  if (!Finite(dir)) dir = kZero;
  s.SetVec(v_MoveDir, dir);
  const Vec sight = s.Vec(v_Sight);
  const float length = Length(dir);
  float a = 0.0f;
  // The angle needs two directions. When the move direction is zero, the angle stays 0 and the
  // weight w below is 0 too, so no walk is blended in.
  if (length > 0.0f && !IsZero(sight)) a = AI_EvalFunc_MATHVecAngleSigned_C(&dir, &sight, &kUp);
  if (!std::isfinite(a)) a = 0.0f;
  // The direction is shorter than 1 while it grows from zero or swings round, and the weights
  // shrink with it; above 1 it adds nothing.
  const float w = factor * std::min(1.0f, length);
  const float abs = std::fabs(a);
  const i32 side = a < 0.0f ? 3 : 4;
  // Only two of the channels 1 to 4 get a weight below, so the weights of the previous call have
  // to go first.
  AI_EvalFunc_ANIBlendReset_C(s.o);
  // Up to a right angle channel 1 fades into the side channel, beyond it the side channel fades
  // into channel 2. At 45 degrees 1 and the side get half of w each, at 135 degrees the side and 2
  // do. The weights add up to w throughout, and at 90 degrees both branches give the side all of
  // it, so there is no jump.
  if (abs <= kHalfPi) {
    AI_EvalFunc_ANIBlendSetWeight_C(s.o, 1, (1.0f - abs / kHalfPi) * w);
    AI_EvalFunc_ANIBlendSetWeight_C(s.o, side, (abs / kHalfPi) * w);
  } else {
    AI_EvalFunc_ANIBlendSetWeight_C(s.o, side, (1.0f - (abs - kHalfPi) / kHalfPi) * w);
    AI_EvalFunc_ANIBlendSetWeight_C(s.o, 2, ((abs - kHalfPi) / kHalfPi) * w);
  }
  AI_EvalFunc_ANIBlendSetFlag2_C(s.o, 1);
}

// ---------------------------------------------------------------------------
// Where to walk.

void Vizier_Boss_GetFreeDirs(OBJ_tdst_GameObject* boss, i32* out) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = 0;
  if (!s) return;
  const Vec pos = s.Vec(v_Pos), hero = s.Vec(v_HeroPos), move = s.Vec(v_HeroMove);
  i32 bits = 0;
  // Casts from the creature to the given point; unlike the test towards the hero, any object hit
  // makes the direction count as taken.
  auto free = [&](Vec to) {
    OBJ_tdst_GameObject* hit = nullptr;
    Vizier_Boss_RayBetween(s.o, &hit, &pos, &to, kRayHeight);
    return hit == nullptr;
  };
  OBJ_tdst_GameObject* seen = nullptr;
  Vizier_Boss_RayBetween(s.o, &seen, &pos, &hero, kRayHeight);
  // The hero's own body may end the ray: bit 0x100 means that nothing else stands between the two.
  if (ClearOf(seen, s.Obj(o_Target))) bits |= 0x100;
  // Bit 0x200: three units straight away from the hero are free.
  if (free(Add(pos, Scaled(Sub(pos, hero), 3.0f)))) bits |= 0x200;
  // A moving hero gives bits 0x1000 (along the movement) and 0x4000 (against it); otherwise 0x400
  // and 0x800 stand for the two ways along the creature's own x axis. The two pairs are never set
  // together.
  if (!IsZero(move)) {
    const Vec m = Scaled(move, 3.0f);
    if (free(Add(pos, m))) bits |= 0x1000;
    if (free(Sub(pos, m))) bits |= 0x4000;
  } else {
    const Vec local{3.0f, 0.0f, 0.0f};
    Vec x;
    AI_EvalFunc_MATHLocalToGlobal_C(s.o, &local, &x);
    if (free(Add(pos, x))) bits |= 0x400;
    if (free(Sub(pos, x))) bits |= 0x800;
  }
  *out = bits;
}

void Vizier_Boss_ChooseMoveTarget(OBJ_tdst_GameObject* boss, i32 mode, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = kZero;
  if (!s) return;
  // The rays are cast again only when the stored bits are more than 1.0 old by Now(), so the
  // choice below may rest on slightly older surroundings while the positions are current.
  if (s.Float(f_FreeDirTime) + 1.0f < Now()) {
    i32 bits = 0;
    Vizier_Boss_GetFreeDirs(s.o, &bits);
    s.SetInt(i_FreeDirs, bits);
    s.SetFloat(f_FreeDirTime, Now());
  }
  const i32 bits = s.Int(i_FreeDirs);
  const Vec pos = s.Vec(v_Pos), hero = s.Vec(v_HeroPos), move = s.Vec(v_HeroMove);
  // Squared, so the limits 9 and 16 below mean 3 and 4 units.
  const float d2 = SqXY(pos, hero);
  const Vec away = Sub(pos, hero);
  // The output was set to zero, and zero means "no target". It stays so for an unknown mode and
  // wherever no branch applies.
  switch (mode) {
    // Aims nine units ahead of a moving hero, or at the hero when no movement is known.
    case 1:
      *out = IsZero(move) ? hero : Add(hero, Scaled(move, 9.0f));
      break;
    // Keeps about 3.5 units from the hero on the creature's own side. At distance 5 the target
    // lies 1.5 units nearer, at distance 2 it lies 1.5 units farther back, provided that bit 0x200
    // says the way back is free. Between 3 and 4 units the creature goes along with the hero's
    // movement if that way is free.
    case 2:
      if (d2 < 9.0f) {
        if (bits & 0x200) *out = Add(hero, Scaled(away, 3.5f));
      } else if (d2 > 16.0f) {
        *out = Add(hero, Scaled(away, 3.5f));
      } else if ((bits & 0x1000) && !IsZero(move)) {
        *out = Add(pos, Scaled(move, 3.0f));
      }
      break;
    // Backs off to 4 units when nearer than 3 and closes in to 3 when farther than 4. In the band
    // between, no target is given.
    case 4:
      if (d2 < 9.0f) {
        if (bits & 0x200) *out = Add(hero, Scaled(away, 4.0f));
      } else if (d2 > 16.0f) {
        *out = Add(hero, Scaled(away, 3.0f));
      }
      break;
    default:
      break;
  }
  if (!Finite(*out)) *out = kZero;
}

void Vizier_Boss_PickMoveTarget(OBJ_tdst_GameObject* boss, i32 mode) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  if (!s) return;
  Vec target = kZero;
  if (OBJ_tdst_GameObject* manager = s.Obj(o_CombatManager)) {
    i32 drones = 0;
    Vizier_Combat_Manager_GetDroneCount(manager, &drones);
    // The manager's position is asked for only with more than one drone. With fewer, or when the
    // answer is zero or not finite, the choice falls to ChooseMoveTarget below.
    if (drones > 1) {
      Vizier_Combat_Manager_GetDronePosition(manager, &target, s.o);
      if (!Finite(target)) target = kZero;
    }
  }
  if (IsZero(target)) Vizier_Boss_ChooseMoveTarget(s.o, mode, &target);
  s.SetVec(v_MoveTarget, target);
}

// ---------------------------------------------------------------------------
// The way over the grid.

void Vizier_Boss_IsCorridorClear(OBJ_tdst_GameObject* boss, i32* out, const MATH_tdst_Vector* from,
                                 const MATH_tdst_Vector* to, OBJ_tdst_GameObject* ignored) {
  const Vec d = Sub(*to, *from);
  // A horizontal vector at right angles to the way, half a unit long, so the corridor is one unit
  // wide. From (0,0) to (4,0) it is (0,-0.5), and the rays run at y -0.5 and y 0.5.
  const Vec side = Scaled(Vec{d.y, -d.x, 0.0f}, 0.5f);
  // The second pair is swapped, so that ray runs from the far end back to the near one. When both
  // ends coincide the rays have no length and the corridor counts as clear.
  const Vec a1 = Add(*from, side), b1 = Add(*to, side), a2 = Sub(*to, side), b2 = Sub(*from, side);
  OBJ_tdst_GameObject* hit1 = nullptr;
  OBJ_tdst_GameObject* hit2 = nullptr;
  Vizier_Boss_RayBetween(boss, &hit1, &a1, &b1, kRayHeight);
  Vizier_Boss_RayBetween(boss, &hit2, &a2, &b2, kRayHeight);
  *out = ClearOf(hit1, ignored) && ClearOf(hit2, ignored) ? 1 : 0;
}

void Vizier_Boss_SimplifyPath(OBJ_tdst_GameObject* boss, i32* out, i32 count, OBJ_tdst_GameObject* ignored) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = count;
  if (!s) return;
  // The points live in a fixed array, so a larger count is cut to its capacity before anything is
  // indexed.
  const i32 n = std::clamp(count, 0, kPathCapacity);
  *out = n;
  if (n < 2) return;
  // The marks are kept in the creature's variables between calls, and an old one would bring back
  // a point that should go.
  for (i32 i = 0; i < kKeepCapacity; ++i) s.SetInt(s.KeepAt(i), 0);
  // Straight runs: only their first points stay.
  for (i32 i = 0, guard = 0; guard < kPathCapacity; ++guard) {
    // For (0,0),(1,0),(2,0),(3,1),(4,2) the points 0 and 2 are marked: the first run has code 0,
    // the second code 3. The last point is never marked in this pass. It is the creature's end of
    // the way, since FollowPath counts the index down and point 0 is the goal.
    s.SetInt(s.KeepAt(i), 1);
    const i32 code = DirectionCode(s.Vec(s.PathAt(i)), s.Vec(s.PathAt(i + 1)));
    i32 j = i + 2;
    while (j <= n - 1 && DirectionCode(s.Vec(s.PathAt(j - 1)), s.Vec(s.PathAt(j))) == code) ++j;
    if (j > n - 1) break;
    i = j - 1;
  }
  const i32 m = KeepMarked(s, n);
  // Between fewer than three points there is nothing to skip, so the corridor tests are saved.
  if (m < 3) {
    *out = m;
    return;
  }
  // String pulling: from each kept point on to the farthest one in sight.
  for (i32 l = 0, guard = 0; l < m && guard < kPathCapacity; ++guard) {
    // The walk starts at the goal, point 0, and goes towards the creature. Bisect gives no later
    // point only when l is the last one; the else branch then ends the loop.
    const i32 k = Bisect(s.o, s, l, m, -1, l, ignored, 0);
    if (k > l) {
      s.SetInt(s.KeepAt(k), 1);
      l = k;
    } else {
      l = l + 1;
    }
  }
  // The loop marks the points it jumps to, never its starting point. Without this mark the goal
  // itself would be lost, and CheckGoalMoved compares the hero with point 0.
  s.SetInt(s.KeepAt(0), 1);
  *out = KeepMarked(s, m);
}

void Vizier_Boss_FindPath(OBJ_tdst_GameObject* boss, i32* out, const MATH_tdst_Vector* goal) {
  // The result is a count of points when positive: 1 for a straight way, otherwise what
  // SimplifyPath left. -100 means no creature or no way, -1 that the search answered a single
  // point, and other negative numbers are passed through from the search.
  MOD_LogCall("Vizier_Boss_FindPath %u %.9g %.9g %.9g", plat::PtrToWord(boss), goal->x, goal->y, goal->z);
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = -100;
  if (!s) return;
  // Bit 1 will say that the way is straight, bit 2 that the hero's cell has the value 32;
  // FollowPath uses bit 4. Each FindPath starts with none of them.
  s.SetInt(i_PathFlags, 0);
  const Vec pos = s.Vec(v_Pos), hero = s.Vec(v_HeroPos);
  OBJ_tdst_GameObject* ignored = nullptr;
  // When the goal is the hero, to within 0.5, the hero's own body must not block the corridor that
  // leads to it.
  if (AI_EvalFunc_MATHVecEqualTol_C(goal, &hero, 0.5f)) {
    ignored = s.Obj(o_Target);
    if (ignored && AI_EvalFunc_GRIDGetGridCount_C() > 0 && AI_EvalFunc_GRIDGetCellValue_C(s.o, goal) == 32)
      s.SetInt(i_PathFlags, s.Int(i_PathFlags) | 2);
  }
  // With a clear corridor the grid search is skipped altogether: the goal becomes point 0 and the
  // only point of the way.
  if (Corridor(s.o, pos, *goal, ignored)) {
    s.SetVec(s.PathAt(0), *goal);
    s.SetInt(i_PathFlags, s.Int(i_PathFlags) | 1);
    *out = 1;
    return;
  }
  AI_EvalFunc_GRIDSetPathParam_C(0);
  AI_EvalFunc_GRIDSetPathParamOnce_C(0);
  // A search may fill fewer points than the last one did, so the old ones are wiped first.
  for (i32 i = 0; i < kPathCapacity; ++i) s.SetVec(s.PathAt(i), kZero);
  // The cell under the creature is made cheaper for the search and then
  // given back exactly the value it had.
  const bool grid = AI_EvalFunc_GRIDGetGridCount_C() > 0;
  // With no grid loaded, the cell is neither read nor changed.
  const i32 cell = grid ? AI_EvalFunc_GRIDGetCellValue_C(s.o, &pos) : 0;
  if (grid) AI_EvalFunc_GRIDAddCellValue_C(s.o, &pos, -2);
  // The search writes straight into the creature's variables. It gets the base of a_Path, four
  // bytes before point 0 as PathAt computes it, and the capacity that bounds what it may fill.
  const i32 n = AI_EvalFunc_GRIDShortWay_C(s.o, s.v + a_Path, &pos, &hero, 0, 2, 30.0f, kPathCapacity,
                                           kPathCapacity);
  if (grid) AI_EvalFunc_GRIDSetCellValue_C(s.o, &pos, cell);
  if (n == 0) {
    *out = -100;
  } else if (n == 1) {
    *out = -1;
  } else if (n >= 2) {
    Vizier_Boss_SimplifyPath(s.o, out, std::min(n, kPathCapacity), ignored);
  } else {
    AIC_ReportError(kNegative, s.o);
    *out = n;
  }
}

void Vizier_Boss_StartPathWalk(OBJ_tdst_GameObject* boss) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  if (!s) return;
  // The action is set even if there is no valid point; only the turn towards the point depends on
  // one.
  AI_EvalFunc_ACTSetAction_C(s.o, 6);
  const i32 point = s.Int(i_PathPoint);
  // PathAt does no check of its own, so an index outside the array would read other variables as a
  // position.
  if (point < 0 || point >= kPathCapacity) return;
  const Vec at = s.Vec(s.PathAt(point));
  i32 facing = 0;
  Vizier_Boss_TurnToPointSmooth(s.o, &at, &facing);
}

void Vizier_Boss_FollowPath(OBJ_tdst_GameObject* boss, i32* arrived) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *arrived = 0;
  if (!s) return;
  // Cleared on each call, so bit 4 tells the caller that this very call moved on to another point.
  s.SetInt(i_PathFlags, 0);
  if (s.Int(b_PathStarted) && AI_EvalFunc_AIEvery11Frames_C(s.o)) Vizier_Boss_CheckGoalMoved(s.o);
  const i32 point = s.Int(i_PathPoint);
  if (point < 0 || point >= kPathCapacity) {
    // No point to walk to: the way is over.
    s.SetFloat(f_PathPointDist, kFar);
    *arrived = 1;
    return;
  }
  const float d2 = SqXY(s.Vec(v_Pos), s.Vec(s.PathAt(point)));
  // Passing a point shows in the distance growing again. Squared distances of 4, 1 and 0.2 are
  // stored in turn; a following 0.5 is larger than 0.2, so the point counts as reached. An
  // unchanged distance does not.
  if (d2 > s.Float(f_PathPointDist)) {
    // Points are walked from the highest index down, so after point 0 the goal is reached.
    if (point > 0) {
      s.SetInt(i_PathPoint, point - 1);
      s.SetInt(i_PathFlags, s.Int(i_PathFlags) | 4);
    } else {
      *arrived = 1;
    }
    // The next point is usually farther off than the one just passed. Without this reset its first
    // distance would look like growth and the point would be skipped.
    s.SetFloat(f_PathPointDist, kFar);
  } else {
    s.SetFloat(f_PathPointDist, d2);
  }
}

void Vizier_Boss_CheckGoalMoved(OBJ_tdst_GameObject* boss) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  // 4 is a squared distance: once the hero is more than 2 units from the end of the way, the
  // creature messages itself. CheckStraightWay uses the same id 10001 with a different last value,
  // which tells the two causes apart.
  if (s && SqXY(s.Vec(v_HeroPos), s.Vec(s.PathAt(0))) > 4.0f) Vizier_Boss_SendSelf(s.o, 10001, 100001);
}

void Vizier_Boss_FinalApproach(OBJ_tdst_GameObject* boss, i32* arrived, float squaredRadius) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *arrived = 0;
  if (!s) return;
  // Runs before the arrival test, so the message about a blocked way can go out even in the call
  // that reports arrival.
  if (AI_EvalFunc_AIEvery11Frames_C(s.o)) Vizier_Boss_CheckStraightWay(s.o);
  const Vec hero = s.Vec(v_HeroPos);
  // The radius comes in squared: a caller who wants 2 units passes 4.
  if (SqXY(s.Vec(v_Pos), hero) < squaredRadius) {
    *arrived = 1;
    return;
  }
  i32 facing = 0;
  Vizier_Boss_TurnToPointSmooth(s.o, &hero, &facing);
}

void Vizier_Boss_CheckStraightWay(OBJ_tdst_GameObject* boss) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  // The hero as target is ignored in the test, otherwise its own body would always close the
  // corridor.
  if (s && !Corridor(s.o, s.Vec(v_Pos), s.Vec(v_HeroPos), s.Obj(o_Target))) Vizier_Boss_SendSelf(s.o, 10001, 100002);
}

void Vizier_Boss_GetNavGoal(OBJ_tdst_GameObject* boss, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = kZero;
  // With a combat manager the goal stays zero; only a creature without one heads for the hero.
  if (s && !s.Obj(o_CombatManager)) *out = s.Vec(v_HeroPos);
}

// ---------------------------------------------------------------------------
// The weapon.

void Vizier_Boss_BuildHurtMessage(OBJ_tdst_GameObject* boss, AI_tdst_Message* out) {
  MOD_ProcFrame frame(boss);
  *out = MOD_NewMessage();
  out->pst_Sender = boss;
  out->i_Id = 1;
  out->f_Float1 = 10.0f;
  out->st_Vector1 = Vec{1.0f, 1.0f, 1.0f};
  const u32 item = static_cast<u32>(AI_EvalFunc_ACTGetItemFlags_C(boss));
  const u32 next = static_cast<u32>(AI_EvalFunc_ACTGetNextItemFlags_C(boss));
  const u32 u = (item >> 1) & 3u, t = (item >> 3) & 7u;
  const u32 a = (next >> 4) & 7u, b = (next >> 7) & 7u, c = (next >> 10) & 3u;
  // Packs the five fields side by side: a in bits 0-2, t in 4-6, u in 7-8, b in 9-11, c in 12-13,
  // all shifted up by 8 over the low byte 0x14. Item flags 0x0A give u 1 and t 1, next flags 0x10
  // give a 1, so the sum is 145 and the type 0x9114. The masks keep a field from running into its
  // neighbour.
  out->i_Type = static_cast<i32>(((a + 16u * t + 128u * u + 512u * b + 4096u * c) << 8) | 0x14u);
}

void Vizier_Boss_CheckWeaponHit(OBJ_tdst_GameObject* boss, i32* hit) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *hit = 0;
  if (!s) return;
  OBJ_tdst_GameObject* weapon = s.Obj(o_Weapon);
  if (!weapon || !weapon->pst_Matrix) return;
  const Vec pos = PositionOf(weapon), localZ{0.0f, 0.0f, 1.0f};
  Vec z;
  AI_EvalFunc_MATHLocalToGlobal_C(weapon, &localZ, &z);
  // The blade's ends as points of the weapon's own frame: taken from its
  // position, then turned into its axes.
  const Vec lowG = Sub(Sub(pos, z), pos), highG = Sub(Add(pos, z), pos);
  Vec low, high;
  AI_EvalFunc_MATHGlobalToLocal_C(weapon, &lowG, &low);
  AI_EvalFunc_MATHGlobalToLocal_C(weapon, &highG, &high);
  constexpr i32 kRoom = 5;
  // The first word tells the call how many entries fit; the objects found follow from index 1,
  // hence the 1 + k below.
  u32 listed[1 + kRoom] = {kRoom};
  const i32 n = AI_EvalFunc_COLGetObjectsCrossingSegment_C(weapon, reinterpret_cast<u8*>(listed), kRoom, &low, &high,
                                                           2, -1, 0, 1);
  AI_tdst_Model* heroModel = Resolved().heroModel;
  // Bounded by the room as well as by n, so a larger count cannot lead the loop past the array.
  for (i32 k = 0; k < n && k < kRoom; ++k) {
    OBJ_tdst_GameObject* o = MOD_Object(listed[1 + k]);
    // b_WeaponActive is tested for each entry because the hit below clears it: one activation
    // hurts the hero at most once, even if several entries match.
    if (!o || !heroModel || !AI_EvalFunc_AIHasModel_C(o, heroModel) || !s.Int(b_WeaponActive)) continue;
    *hit = 1;
    // When the hero is attacking too and the action is not 26, the creature messages itself and
    // the caller is told of no hit. The hurt message further down is sent in both cases.
    if (s.Int(b_HeroAttacking) && s.Int(i_AttackAction) != 26) {
      Vizier_Boss_SendSelf(s.o, 10006, 100005);
      *hit = 0;
    }
    if (OBJ_tdst_GameObject* vizier = s.Obj(o_Vizier)) Vizier_OnBossHit(vizier, s.o);
    AI_tdst_Message m;
    Vizier_Boss_BuildHurtMessage(s.o, &m);
    AI_EvalFunc_MSGSend_C(o, &m);
    // Ends this activation; no further hit is possible until the flag is set again.
    s.SetInt(b_WeaponActive, 0);
  }
}

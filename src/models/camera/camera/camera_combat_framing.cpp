// The combat camera's own framing while the camera stick rests: small fixed
// turns and zooms each frame that keep the opponents on screen, the camera
// away from the walls around the hero, and a blocked sight escaped.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera_shared.h"
#include "models/managers/global/global.h"

using namespace camshared;

namespace {

// Each frame the measurements (wall flags, contacts, a ray from the hero, the targets' screen
// places) are boiled down to two numbers, mf_YawSpeed and mf_TrajDistance.
// CAM_Main_OrbitCombatPosition turns these into mv_DesiredPosition and mv_BlendTarget, or puts the
// old pair back when the new place is blocked. The camera itself is moved by CAM_Main_Combat,
// which blends toward mv_BlendTarget after this code has run. The wall flags must be fresh, so
// CAM_Main_ProbeCombatWalls has to run earlier in the frame. Bearings around the hero are in
// radians and shared by the wall table and the side test.
constexpr float kPi = 3.1415927f;
// Amounts per frame, not scaled by the frame time: at 0.1 radian a full circle takes about 63
// frames.
constexpr float kTurnStep = 0.1f, kWallStep = 0.05f, kZoomStep = 0.25f, kWidenStep = 0.1f;
// Wall flags as bits.
constexpr i32 kPlusX = 1, kMinusY = 2, kMinusX = 4, kPlusY = 8;

float Clamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }
bool InRange(i32 x, i32 lo, i32 hi) { return x >= lo && x <= hi; }

i32 WallBits(const CAM_Main_tdst_Vars* v) {
  return (v->mi_WallPlusX ? kPlusX : 0) | (v->mi_WallMinusY ? kMinusY : 0) | (v->mi_WallMinusX ? kMinusX : 0) |
         (v->mi_WallPlusY ? kPlusY : 0);
}

// The bearing of a point seen from the hero point, in [0, 2 pi].
float Bearing(const CAM_Main_tdst_Vars* v, V p) {
  // The vector runs from the point to the hero, so its signed angle is half a turn off; adding pi
  // cancels that and moves the range from [-pi, pi] to [0, 2 pi]. 0 lies on the +X side and pi / 2
  // on the +Y side. A point exactly on +X can come out at either end, which is why arcs around it
  // need an open bound.
  const V x{1.0f, 0.0f, 0.0f};
  const V d = Flat(Sub(v->mv_HeroPoint, p));
  return AI_EvalFunc_MATHVecAngleSigned_C(&x, &d, &kUp) + kPi;
}

// An open interval of bearings; the bounds are multiples of pi / 4.
struct Arc {
  float lo, hi;  // in quarters of pi; -1 and 9 stand for no bound
  // Both bounds are exclusive. With {kNoLow, 2} a bearing of 1.0 is held, since 2 * pi / 4 is
  // about 1.57; a bearing exactly on a bound shared by two arcs is in neither and gives no turn.
  bool Holds(float phi) const {
    const float q = kPi / 4.0f;
    return (lo < 0.0f || phi > lo * q) && (hi > 8.0f || phi < hi * q);
  }
};
// Fills the unused places of the table: no bearing is both above 0 and below 0, so it holds
// nothing.
constexpr Arc kNever{0.0f, 0.0f};
constexpr float kNoLow = -1.0f, kNoHigh = 9.0f;

// The turn away from the walls for each set of wall flags: the arcs of
// bearings that give -1 and those that give +1.
struct WallTurn {
  i32 walls;
  Arc minus[2], plus[2];
};
// There is one row for each of the 15 non-empty sets of flags. A turn of -1 raises the bearing and
// +1 lowers it, so a row drives the camera out of the walled half by the nearer end. With only
// kPlusX, a camera at pi / 4 gets -1 and moves up toward pi / 2, and one at 7 pi / 4 gets +1 and
// moves down toward 3 pi / 2. Sets that leave no better side, such as both Y walls or all four,
// give 0.
constexpr WallTurn kWallTurns[] = {
    {kPlusY, {{2, 4}, kNever}, {{kNoLow, 2}, kNever}},
    {kMinusX, {{4, 6}, kNever}, {{2, 4}, kNever}},
    {kMinusX | kPlusY, {{3, 6}, kNever}, {{kNoLow, 3}, kNever}},
    {kMinusY, {{6, kNoHigh}, kNever}, {{4, 6}, kNever}},
    {kMinusY | kPlusY, {kNever, kNever}, {kNever, kNever}},
    {kMinusY | kMinusX, {{5, kNoHigh}, kNever}, {{2, 5}, kNever}},
    {kMinusY | kMinusX | kPlusY, {{4, 7}, kNever}, {{1, 4}, kNever}},
    {kPlusX, {{kNoLow, 2}, kNever}, {{6, kNoHigh}, kNever}},
    {kPlusX | kPlusY, {{1, 4}, kNever}, {{6, kNoHigh}, {kNoLow, 1}}},
    {kPlusX | kMinusX, {{kNoLow, 1}, {4, 5}}, {{7, kNoHigh}, {3, 4}}},
    {kPlusX | kMinusX | kPlusY, {{2, 5}, kNever}, {{7, kNoHigh}, {kNoLow, 2}}},
    {kPlusX | kMinusY, {{7, kNoHigh}, {kNoLow, 2}}, {{4, 7}, kNever}},
    {kPlusX | kMinusY | kPlusY, {{kNoLow, 3}, kNever}, {{5, kNoHigh}, kNever}},
    {kPlusX | kMinusY | kMinusX, {{6, kNoHigh}, {kNoLow, 1}}, {{3, 6}, kNever}},
    {kPlusX | kMinusY | kMinusX | kPlusY, {kNever, kNever}, {kNever, kNever}},
};

i32 TurnFor(i32 walls, float phi) {
  for (const WallTurn& t : kWallTurns) {
    if (t.walls != walls) continue;
    if (t.minus[0].Holds(phi) || t.minus[1].Holds(phi)) return -1;
    if (t.plus[0].Holds(phi) || t.plus[1].Holds(phi)) return 1;
    return 0;
  }
  return 0;
}

// The class entry of a target slot (one int per slot from byte 20).
i32 FrameFlag(const CAM_Main_tdst_Vars* v, i32 slot) {
  i32 value = 0;
  // The flags are stored as plain bytes; copying them reads an int without relying on the
  // alignment or type of the array.
  std::memcpy(&value, v->ac_FrameFlags + 4 * slot, 4);
  return value;
}
void SetFrameFlag(CAM_Main_tdst_Vars* v, i32 slot, i32 value) { std::memcpy(v->ac_FrameFlags + 4 * slot, &value, 4); }

OBJ_tdst_GameObject* FirstTarget(CAM_Main_tdst_Vars* v) {
  for (i32 i = 0; i < CAM_C_NbTargets; ++i)
    if (OBJ_tdst_GameObject* t = v->mo_Targets[i].Get()) return t;
  return nullptr;
}

}  // namespace

// One cause is handled per frame, in order of priority: walls, blocked sight, targets on screen,
// then zooming in and contacts. The branches before the last all ask for f == 0, so a camera that
// touches something ends up at step 8.
void CAM_Main_AdjustCombatFraming(OBJ_tdst_GameObject* camera) {
  MOD_LogCall("CAM_Main_AdjustCombatFraming %u", plat::PtrToWord(camera));
  const float dt = RealDt(camera);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  const float mn = v->mf_Cur_Combat_TrajMin, far = v->mf_Cur_Combat_TrajMax - 0.2f;
  // Kept so that step 10 can pass the whole change of distance on to mf_AimDistance, whichever
  // branch made it.
  const float d0 = v->mf_TrajDistance;
  bool orbit = true;
  // 1. The camera at its radius.
  CAM_Main_OrbitCombatPosition(camera, 0);
  // 2.
  i32 f = 0;
  CAM_Main_GetContactFlags(camera, &f);
  const V raised = Add(v->mv_HeroPoint, V{0.0f, 0.0f, 2.0f});
  const bool blocked = CachedBlocked(camera, 6, raised, Sub(PositionOf(camera), raised), 0x4f);
  // 3. The first target's angle from the sight.
  float a = 0.0f;
  if (OBJ_tdst_GameObject* target = FirstTarget(v)) {
    // During a blend the real sight still lags behind, so the angle is taken from mv_CombatAim,
    // the sight the blend is heading for.
    const V from = v->mi_BlendActive == 0 ? SightOf(camera) : v->mv_CombatAim;
    const V to = Sub(PositionOf(target), v->mv_HeroPoint);
    a = AI_EvalFunc_MATHVecAngleSigned_C(&from, &to, &kUp);
  }
  // 4. Away from the walls.
  i32 s = 0, w = 0;
  CAM_Main_GetTargetsScreenSide(camera, &s);
  CAM_Main_ChooseWallTurn(camera, &w);
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  const bool noAuto =
      ZoneVar<i32>(zone, offsetof(Z, mi_IsCombatZone)) && ZoneVar<i32>(zone, offsetof(Z, mi_NoAutoFraming));
  if (w != 0 && f == 0) {
    // The step is applied here without the side test, because the camera may still be on the
    // walled side and the test would reject the very move that leads out of it. Clearing orbit
    // prevents a second turn at step 9.
    v->mf_YawSpeed += kWallStep * static_cast<float>(w);
    CAM_Main_OrbitCombatPosition(camera, 0);
    orbit = false;
  } else if (blocked && f == 0) {
    // 5. A blocked sight: turn toward the free side.
    v->mf_YawSpeed = 2.0f * dt * v->mf_OrbitStickSpeed;
    V q;
    CAM_Main_ComputeOrbitPosition(camera, &q);
    V c;
    CAM_Main_GetActorPosition(camera, &c, v->mo_TrackedActor.Get());
    c = Add(Add(c, v->mv_Cur_TargetOffset), V{0.0f, 0.0f, 1.0f});
    v->mf_YawSpeed = CachedBlocked(camera, -1, c, Sub(q, c), 0x4f) ? -kTurnStep : kTurnStep;
  } else {
    bool done = false;
    // 6. The targets on screen.
    if (!noAuto) {
      i32 inside = 1;
      CAM_Main_ClassifyOffscreenTargets(camera, &inside);
      if (inside == 0 && f == 0) {
        // Starting from zero lets the targets vote: at the far limit one target off the left and
        // one off the right add -0.1 and +0.1 and cancel out.
        v->mf_YawSpeed = 0.0f;
        const i32 state = HeroInt(kHeroStateAt);
        for (i32 i = 0; i < CAM_C_NbTargets; ++i) {
          const i32 cls = FrameFlag(v, i);
          if (!v->mo_Targets[i].Get() || cls == 0) continue;
          if (cls == 1 || cls == 2) {
            // Widening comes first, and turning only once the distance has reached far. Two
            // targets off the sides widen by 0.2 in one frame, each addition being clamped before
            // the next target is looked at.
            if (v->mf_TrajDistance < far)
              v->mf_TrajDistance += kWidenStep;
            else
              v->mf_YawSpeed += cls == 1 ? -kTurnStep : kTurnStep;
          } else if (cls == 3 && !(InRange(state, 1601, 1603) || state == 1042)) {
            v->mf_TrajDistance += kZoomStep;
          }
          v->mf_TrajDistance = Clamp(v->mf_TrajDistance, mn, far);
        }
        done = true;
      } else if (v->mi_TargetCount == 1 && std::fabs(std::fabs(a) - 0.7f) >= 0.2f && f == 0) {
        const V left = Stick(offsetof(Global_tdst_Vars, mv_Stick), v->mi_PadIndex);
        // The lone opponent is kept 0.5 to 0.9 radian to either side of the sight. Angles of 0.3
        // and -1.2 give +0.1, while 1.2 and -0.3 give -0.1. While the left stick is held there is
        // no turn, yet the case still counts as done.
        if (AtRest(left)) v->mf_YawSpeed += a > 0.9f || (a > -0.5f && a < 0.0f) ? -kTurnStep : kTurnStep;
        done = true;
      } else if (v->mi_TargetCount >= 3 && s != -1 && f == 0) {
        v->mf_YawSpeed += s == 1 ? kTurnStep : -kTurnStep;
        done = true;
      }
    }
    if (!done) {
      // 7. Everyone in the frame: closer.
      if (!noAuto && !v->mi_CombatStickHold) {
        // Zooming in needs everyone inside the 0.1 to 0.9 margin, while step 6 widens only past 0
        // or 1. The gap between the two keeps the distance from swinging in and out each frame.
        i32 in = 0;
        CAM_Main_AreTargetsInFrame(camera, &in);
        if (in == 1 && v->mf_TrajDistance > mn) v->mf_TrajDistance = Clamp(v->mf_TrajDistance - kZoomStep, mn, far);
      }
      // 8. Contacts.
      if (f & 2) {
        const V at = PositionOf(camera);
        const auto freeDistance = [&](i32 slot, V axis) {
          // A ray that hits nothing counts as 50 units free, so an open side wins over a side with
          // a nearer wall.
          if (!CachedBlocked(camera, slot, at, Scale(LocalAxis(camera, axis), 50.0f), 0x61)) return 50.0f;
          V hit = kNull;
          AI_EvalFunc_COLGetRayHitPoint_C(camera, &hit);
          return Length(Sub(hit, at));
        };
        const float plus = freeDistance(7, V{1.0f, 0.0f, 0.0f}), minus = freeDistance(8, V{-1.0f, 0.0f, 0.0f});
        v->mf_YawSpeed += plus > minus ? kTurnStep : -kTurnStep;
      } else if (f & 1) {
        if (v->mf_TrajDistance < far)
          v->mf_TrajDistance = Clamp(v->mf_TrajDistance + kZoomStep, mn, far);
        else
          v->mi_WallCrossed = 1;
      } else if (f != 0) {
        v->mi_WallCrossed = 1;
      } else {
        // Nothing to turn here; a shorter distance from step 7 is picked up by the first orbit
        // call of the next frame.
        orbit = false;
      }
    }
  }
  // 9.
  if (orbit) CAM_Main_OrbitCombatPosition(camera, 1);
  // 10.
  if (v->mf_TrajDistance != d0) v->mf_AimDistance += v->mf_TrajDistance - d0;
  // The turn is meant for one frame. The branches that use += rely on finding zero here next time.
  v->mf_YawSpeed = 0.0f;
}

// Rebuilds the place from the bearing of mv_DesiredPosition, the current distance and mf_YawSpeed,
// and keeps the old height. With sideTest 1 the place must also be on a side without a wall, and
// an accepted change starts a blend.
void CAM_Main_OrbitCombatPosition(OBJ_tdst_GameObject* camera, i32 sideTest) {
  MOD_LogCall("CAM_Main_OrbitCombatPosition %u %d", plat::PtrToWord(camera), sideTest);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  const V oldDesired = v->mv_DesiredPosition, oldBlend = v->mv_BlendTarget;
  V c;
  CAM_Main_GetActorPosition(camera, &c, v->mo_TrackedActor.Get());
  c = Add(c, v->mv_Cur_TargetOffset);
  const V h = Scale(Normalised(Flat(Sub(v->mv_DesiredPosition, c))), kBaseDistance + v->mf_TrajDistance);
  V p = Add(c, TurnAboutUp(h, -v->mf_YawSpeed));
  p.z = oldDesired.z;
  v->mv_DesiredPosition = p;
  v->mv_BlendTarget = p;
  v->mv_BlendTarget.z += ZShift(camera, 1);
  bool ok = true;
  if (sideTest == 1) {
    i32 free = 0;
    CAM_Main_IsOrbitSideFree(camera, &free);
    ok = free == 1;
  }
  if (ok) {
    const V raised = Add(v->mv_HeroPoint, V{0.0f, 0.0f, 2.0f});
    const V at = PositionOf(camera);
    ok = !CachedBlocked(camera, 9, raised, Sub(v->mv_BlendTarget, raised), 0x6f) &&
         !CachedBlocked(camera, 10, at, Scale(LocalAxis(camera, V{1.0f, 0.0f, 0.0f}), 0.25f), 0x4f) &&
         !CachedBlocked(camera, 11, at, Scale(LocalAxis(camera, V{-1.0f, 0.0f, 0.0f}), 0.25f), 0x4f);
  }
  // Both positions go back together, so the blend target stays the desired position plus its
  // height shift. The distance and yaw are left to the caller.
  if (!ok) {
    v->mv_DesiredPosition = oldDesired;
    v->mv_BlendTarget = oldBlend;
    return;
  }
  if (sideTest == 1 && !Same(v->mv_BlendTarget, oldBlend)) CAM_Main_StartBlend(camera, 0.1f);
}

void CAM_Main_IsOrbitSideFree(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 1;
  if (!v || WallBits(v) == 0) return;
  const float phi = Bearing(v, v->mv_BlendTarget);
  // Each wall flag rules out the half circle facing it: with only mi_WallMinusY set, a bearing of
  // 4.0 is refused and 2.0 is accepted.
  if ((v->mi_WallPlusX && (phi < kPi / 2.0f || phi > 3.0f * kPi / 2.0f)) || (v->mi_WallMinusY && phi > kPi) ||
      (v->mi_WallMinusX && phi > kPi / 2.0f && phi < 3.0f * kPi / 2.0f) || (v->mi_WallPlusY && phi < kPi))
    *out = 0;
}

void CAM_Main_ChooseWallTurn(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const i32 walls = WallBits(v);
  if (walls) *out = TurnFor(walls, Bearing(v, PositionOf(camera)));
}

void CAM_Main_GetTargetsScreenSide(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = -1;
  if (!v) return;
  i32 side = -1;
  for (i32 i = 0; i < CAM_C_NbTargets; ++i) {
    OBJ_tdst_GameObject* t = v->mo_Targets[i].Get();
    if (!t) continue;
    const float x = Projected(PositionOf(t)).x;
    if (side == -1) {
      // The first target picks the half and later ones can only contradict it. Places 0.7 and 0.9
      // give 1, but 0.7 and 0.3 leave -1, the same answer as for no targets.
      side = x >= 0.5f || x <= 0.0f ? 1 : 0;
    } else if ((side == 0 && x > 0.5f && x < 1.0f) || (side == 1 && x > 0.0f && x < 0.5f)) {
      return;
    }
  }
  *out = side;
}

void CAM_Main_AreTargetsInFrame(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 1;
  if (!v) return;
  for (i32 i = 0; i < CAM_C_NbTargets; ++i) {
    OBJ_tdst_GameObject* t = v->mo_Targets[i].Get();
    if (!t) continue;
    const V p = Projected(PositionOf(t));
    if (p.x < 0.1f || p.x > 0.9f || p.y < 0.1f || p.y > 0.9f) {
      *out = 0;
      return;
    }
  }
}

void CAM_Main_ClassifyOffscreenTargets(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 1;
  if (!v) return;
  for (i32 i = 0; i < CAM_C_NbTargets; ++i) {
    OBJ_tdst_GameObject* t = v->mo_Targets[i].Get();
    if (!t) continue;
    const V p = Projected(PositionOf(t));
    i32 cls = 0;
    // The sides are tested before top and bottom, so a target past a corner is classed 1 or 2.
    if (p.x < 0.0f)
      cls = 1;
    else if (p.x > 1.0f)
      cls = 2;
    else if (p.y < 0.0f || p.y > 1.0f)
      cls = 3;
    if (cls == 0) continue;
    SetFrameFlag(v, i, cls);
    *out = 0;
  }
}

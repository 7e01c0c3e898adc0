// The combat camera: while the hero fights, the camera keeps him and his
// opponents in view between the combat distances, lets the player turn and
// zoom with the camera stick, frames the fight by itself while the stick
// rests, follows the combat zones, holds the action shots, and gives the
// camera back when the fight ends.
#include <cmath>
#include <cstddef>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera_shared.h"
#include "models/managers/global/global.h"

using namespace camshared;

namespace {

constexpr u32 kGsInvertCameraXAt = 16;
constexpr u32 kHeroCombatFlagAt = 108;
constexpr i32 kReportCamera = 0x400, kReportWall = 128, kReportFloor = 64, kReportCrush = 0x100000;
constexpr float kHoldAfterStick = 7.0f;
constexpr float kBlockedHandOver = 0.75f;
constexpr i32 kHandOverKind = 6;

bool HasReport(OBJ_tdst_GameObject* camera, i32 kind) { return AI_EvalFunc_COLHasReport_C(camera, kind) != 0; }

float Clamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }
float SignOf(float x) { return x < 0.0f ? -1.0f : 1.0f; }
bool InRange(i32 x, i32 lo, i32 hi) { return x >= lo && x <= hi; }
bool Finite(V p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// 1 when the zone holds the actor, 0 when not; detection kinds other than 0
// (bounding volumes) and 1 (detection zones 2) count as outside.
bool Holds(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor) {
  if (!zone || !actor) return false;
  const i32 kind = ZoneVar<i32>(zone, offsetof(Z, mi_DetectionKind));
  if (kind == 0) return AI_EvalFunc_COLBVIntersect_C(actor, zone) != 0;
  if (kind == 1) return AI_EvalFunc_COLZDEIntersect_C(actor, zone, 2, 2) != 0;
  return false;
}

// The centre of the frame: the tracked actor plus the combat target offset.
V Centre(OBJ_tdst_GameObject* camera, const CAM_Main_tdst_Vars* v) {
  V a;
  CAM_Main_GetActorPosition(camera, &a, v->mo_TrackedActor.Get());
  return Add(a, v->mv_Cur_TargetOffset);
}

// The desired position put at a horizontal distance from c on its present
// bearing, at the given height.
void AtDistance(CAM_Main_tdst_Vars* v, V c, float distance, float height) {
  const V d = Scale(Normalised(Flat(Sub(v->mv_DesiredPosition, c))), distance);
  v->mv_DesiredPosition = V{c.x + d.x, c.y + d.y, height};
}

// The view toward the point, raised by the combat height: stored as the
// combat aim, blended in as the position blend goes, the camera turned.
void AimAt(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, V point) {
  V d = Sub(Sub(point, PositionOf(camera)), v->mv_Cur_TargetOffset);
  float height = 0.0f;
  const V none = kNull;
  CAM_Main_GetCombatTrajectoryHeight(camera, &height, &none);
  d.z += height;
  d = Normalised(d);
  v->mv_CombatAim = d;
  V out;
  AI_EvalFunc_MATHVecLerp_C(&v->mv_ViewDirection, &d, std::fmin(3.0f * v->mf_BlendRatioOut, 1.0f), &out);
  v->mv_ViewDirection = out;
  if (!IsNull(out)) AI_EvalFunc_OBJOrientBySight_C(camera, &out, &kUp);
}

// Too close: the left stick follows the camera where it is; at rest the
// camera backs off by 0.15 a frame while nothing is behind it.
void BackOff(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, V c, V left, float mn) {
  if (!(v->mf_TrajDistance < mn)) return;
  const V at = PositionOf(camera);
  if (!AtRest(left)) {
    v->mf_AimDistance = Length(Sub(at, c));
    v->mf_TrajDistance = v->mf_AimDistance - kBaseDistance;
  } else if (!HasReport(camera, kReportWall)) {
    const V back = Scale(Normalised(Flat(Scale(SightOf(camera), -1.0f))), mn - v->mf_TrajDistance + v->mf_CollisionSize);
    if (!CachedBlocked(camera, 0, at, back, 0x40)) {
      v->mf_AimDistance += 0.15f;
      v->mf_TrajDistance = v->mf_AimDistance - kBaseDistance;
    }
  }
}

// 3. Whether the fight is over for the camera.
bool FightOver(OBJ_tdst_GameObject* camera, const CAM_Main_tdst_Vars* v) {
  const i32 mode = HeroInt(kHeroModeAt);
  if (mode == 20 || mode == 21) return true;
  if (v->mi_ActionShotState != 0) return false;
  i32 targets = 0;
  CAM_Main_HasTargets(camera, &targets);
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  return HeroInt(kHeroCombatFlagAt) == 0 || !targets ||
         (v->mi_ZoneChanged && ZoneVar<i32>(zone, offsetof(Z, mi_BlockCombatEntry))) ||
         (zone && ZoneVar<i32>(zone, offsetof(Z, mi_ZoneType)) == CAM_C_ZoneStandard);
}

}  // namespace

int CAM_Main_Combat() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  Refs& r = R();
  const float mn = v->mf_Cur_Combat_TrajMin, mx = v->mf_Cur_Combat_TrajMax;
  const float far = mx - 0.2f;
  // 1.
  v->mi_OrientFromTrajectory = 1;
  // 2. The first frame places the camera on the first free side.
  if (v->mi_FreeReset == 1) {
    CAM_Main_ResetBlend(camera);
    v->mf_TrajDistance = (mx + mn) / 2.0f;
    for (i32 side = 0; side < 8; ++side) {
      i32 ok = 0;
      CAM_Main_TrySidePosition(camera, &ok, side, 1, 1);
      if (ok) break;
    }
    V p = v->mv_DesiredPosition;
    p.z += ZShift(camera, 1);
    const V c = Centre(camera, v);
    OBJ_tdst_GameObject* hit = nullptr;
    const V ray = Sub(p, c);
    CAM_Main_RayTest(camera, &hit, &c, &ray, -1, 0, 0, 0x61);
    if (hit) {
      V at = kNull;
      AI_EvalFunc_COLGetRayHitPoint_C(camera, &at);
      p = Add(c, Scale(Normalised(ray), Length(Sub(at, c)) - v->mf_CollisionSize));
    }
    // Combat distances from the zone's data that give no place leave the
    // camera where it is.
    if (Finite(p)) CAM_Main_SetPosition(camera, &p);
    v->mf_AimDistance = LengthXY(Sub(p, c));
    v->mv_TargetPoint = kNull;
    AimAt(camera, v, c);
    v->mi_CombatOrientLocked = 0;
    v->mi_FreeReset = 0;
    return MOD_Return();
  }
  // 3. The end of the fight.
  if (FightOver(camera, v)) {
    MOD_LogCall("CAM_Main_Combat end %u", plat::PtrToWord(camera));
    v->mi_CombatVar800 = v->mi_CombatStickHold = v->mi_CurrentMode = 0;
    CAM_Main_SetTimeFactor(camera, 1.0f, 0);
    v->mi_ActionShotRefused = 0;
    v->mi_CombatOrientLocked = 0;
    OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
    if (zone && ZoneVar<i32>(zone, offsetof(Z, mi_ZoneType)) == CAM_C_ZoneStandard) {
      if (r.cutToZone) AI_EvalFunc_AITrackChange_C(2, r.cutToZone);
    } else {
      CAM_Main_ApplyMode(camera, 2);
    }
    return MOD_Return();
  }
  // 4. Zones, walls and action shots.
  i32 zones = 0;
  CAM_Main_HasActiveZones(camera, &zones);
  if (zones) CAM_Main_UpdateCombatZone(camera);
  CAM_Main_ProbeCombatWalls(camera);
  i32 handedOver = 0;
  CAM_Main_UpdateActionShot(camera, &handedOver);
  if (handedOver) return MOD_Return();
  // 5. An accepted action shot holds the camera.
  if (v->mi_ActionShotState != 0 && v->mi_ActionShotRefused == 0) {
    CAM_Main_SetPosition(camera, &v->mv_ActionShotPosition);
    v->mv_ViewDirection = v->mv_ActionShotSight;
    if (!IsNull(v->mv_ViewDirection)) AI_EvalFunc_OBJOrientBySight_C(camera, &v->mv_ViewDirection, &kUp);
    return MOD_Return();
  }
  // 6.
  CAM_Main_UpdateFieldOfView(camera);
  const V right = Stick(offsetof(Global_tdst_Vars, mv_Stick2), v->mi_PadIndex);
  const V left = Stick(offsetof(Global_tdst_Vars, mv_Stick), v->mi_PadIndex);
  const V c = Centre(camera, v);
  const i32 state = HeroInt(kHeroStateAt);
  const float keptZ = v->mv_TargetPoint.z;
  v->mv_TargetPoint = c;
  if (InRange(state, 1601, 1603) || state == 1042 || InRange(state, 2201, 2203)) v->mv_TargetPoint.z = keptZ;
  const float now = AI_EvalFunc_TIMEGet_C();
  const float dt = RealDt(camera);
  // 7. A blocked view, or a re-placement asked for.
  if (v->mi_CombatOrientLocked == 0 || v->mi_CombatStickHold) {
    const V from = Add(c, V{0.0f, 0.0f, 1.0f});
    if (!CachedBlocked(camera, 12, from, Sub(PositionOf(camera), from), 0x29)) {
      v->mf_BlockedSince = 0.0f;
    } else {
      if (v->mf_BlockedSince == 0.0f) v->mf_BlockedSince = now;
      if (AI_EvalFunc_TIMEElapsed_C(v->mf_BlockedSince, kBlockedHandOver) && AtRest(right)) {
        v->mf_SavedFov = AI_EvalFunc_CAMGetFieldOfView_C(0);
        CAM_Main_EndActionShot(camera, 0);
        v->mi_TargetKind = kHandOverKind;
        v->mi_ShotRequested = 1;
        if (r.shot) AI_EvalFunc_AITrackChange_C(2, r.shot);
      }
    }
  } else {
    if (!v->mi_CombatSettingsChanged) {
      v->mf_TrajDistance = (mx - mn) / 2.0f + mn;
      CAM_Main_StartBlend(camera, 0.0f);
    } else {
      v->mf_TrajDistance = Clamp(v->mf_TrajDistance, mn, mx);
    }
    v->mf_AimDistance = kBaseDistance + v->mf_TrajDistance;
    v->mv_TargetPoint = c;
    const V h = Scale(Normalised(Flat(Sub(PositionOf(camera), c))), v->mf_AimDistance);
    v->mv_DesiredPosition = V{c.x + h.x, c.y + h.y, c.z};
    v->mv_BlendTarget = v->mv_DesiredPosition;
    v->mv_BlendTarget.z += ZShift(camera, 1);
    v->mv_CombatAim = v->mv_ViewDirection;
    v->mi_CombatOrientLocked = 0;
  }
  if (AtRest(right) && !v->mi_CombatStickHold) {
    // 8. The stick rests: the automatic framing.
    BackOff(camera, v, c, left, mn);
    v->mi_CombatStickHold = 0;
    AtDistance(v, c, v->mf_AimDistance, v->mv_TargetPoint.z);
    CAM_Main_AdjustCombatFraming(camera);
  } else {
    // 9. The player's distance.
    if (!AtRest(right)) {
      v->mi_CombatStickHold = 1;
      v->mf_StickMoveTime = now;
    } else if (AI_EvalFunc_TIMEElapsed_C(v->mf_StickMoveTime, kHoldAfterStick)) {
      v->mi_CombatStickHold = 0;
    }
    v->mf_AimDistance = kBaseDistance + v->mf_TrajDistance;
    if (!AtRest(right.y)) {
      const float k = SignOf(right.y) * (std::fabs(right.y) - kStickRest) / 0.7f;
      const float step = dt * 5.0f * k;
      v->mf_TrajDistance += step;
      if (v->mf_TrajDistance > mn && v->mf_TrajDistance < far) v->mf_AimDistance += step;
      v->mf_TrajDistance = Clamp(v->mf_TrajDistance, mn, far);
      if (v->mf_TrajDistance == mn) v->mf_AimDistance = kBaseDistance + mn;
      if (v->mf_TrajDistance == far) v->mf_AimDistance = kBaseDistance + far;
    }
    BackOff(camera, v, c, left, mn);
    AtDistance(v, c, v->mf_AimDistance, v->mv_TargetPoint.z);
    // 10. The player's turn.
    if (!AtRest(right.x)) {
      const float x = IntOf(r.gameState, kGsInvertCameraXAt) ? -right.x : right.x;
      const float k = SignOf(x) * (std::fabs(x) - kStickRest) / 0.7f;
      v->mf_YawSpeed = dt * v->mf_OrbitStickSpeed * k * 2.0f;
      v->mv_DesiredPosition = Add(c, TurnAboutUp(Sub(v->mv_DesiredPosition, c), -v->mf_YawSpeed));
    }
    v->mv_BlendTarget = v->mv_DesiredPosition;
    v->mv_BlendTarget.z += ZShift(camera, 1);
  }
  // 11. Placing and orienting (a place the data made unusable keeps the
  // camera where it is).
  if (!Finite(v->mv_BlendTarget)) v->mv_BlendTarget = PositionOf(camera);
  i32 arrived = 0;
  CAM_Main_BlendToPosition(camera, &arrived);
  v->mv_PlacedPosition = PositionOf(camera);
  AimAt(camera, v, v->mv_TargetPoint);
  return MOD_Return();
}

void CAM_Main_UpdateCombatZone(OBJ_tdst_GameObject* camera) {
  MOD_LogCall("CAM_Main_UpdateCombatZone %u", plat::PtrToWord(camera));
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  OBJ_tdst_GameObject* current = v->mo_CurrentZone.Get();
  OBJ_tdst_GameObject* z = nullptr;
  if (current && Holds(current, actor)) {
    CAM_Main_FindHigherPriorityZone(camera, &z, ZoneVar<i32>(current, offsetof(Z, mi_Priority)));
    if (!z) return;
  } else {
    CAM_Main_ChooseBestZone(camera, &z);
  }
  if (!z) return;
  const auto dropChanged = [&]() {
    i32 count = 0;
    CAM_Main_CountActiveZones(camera, &count);
    if (count == 0) v->mi_ActiveZonesChanged = 0;
  };
  if (z == v->mo_PreviousZone.Get() && !Holds(z, actor)) {
    CAM_Main_RemoveObject(camera, current, 0);
    dropChanged();
    return;
  }
  if (ZoneVar<i32>(z, offsetof(Z, mi_IsCombatZone))) {
    v->mo_PreviousZone = v->mo_CurrentZone;
    CAM_Main_SetCurrentZone(camera, z);
    v->mi_ZoneChanged = 1;
    CAM_Main_RemoveObject(camera, z, 0);
    dropChanged();
    CAM_Main_PruneActiveZones(camera);
  }
}

void CAM_Main_ProbeCombatWalls(OBJ_tdst_GameObject* camera) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  const V from = Add(v->mv_HeroPoint, V{0.0f, 0.0f, 2.0f});
  const float reach = v->mf_Cur_Combat_TrajMin + kBaseDistance;
  const struct {
    i32 slot;
    V axis;
    i32* flag;
  } rays[] = {{3, V{1.0f, 0.0f, 0.0f}, &v->mi_WallPlusX},
              {2, V{0.0f, -1.0f, 0.0f}, &v->mi_WallMinusY},
              {4, V{-1.0f, 0.0f, 0.0f}, &v->mi_WallMinusX},
              {1, V{0.0f, 1.0f, 0.0f}, &v->mi_WallPlusY}};
  for (const auto& ray : rays) {
    *ray.flag = 0;
    if (CachedBlocked(camera, ray.slot, from, Scale(ray.axis, reach), 0x6f)) *ray.flag = 1;
  }
}

void CAM_Main_GetContactFlags(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  i32 f = 0;
  if (HasReport(camera, kReportCamera) && AI_EvalFunc_COLGetReportOther_C(camera, kReportCamera))
    f = 1;
  else if (HasReport(camera, kReportWall))
    f = 2;
  if (HasReport(camera, kReportFloor)) f |= 4;
  if (HasReport(camera, kReportCrush)) f |= 8;
  *out = f;
}

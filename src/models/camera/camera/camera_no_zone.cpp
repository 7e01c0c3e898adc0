// The behaviours that work without zone settings: the follow camera used
// when no zone holds the tracked actor (it orbits him at a distance the
// player sets with the camera stick, keeping its bearing), and the free
// debug camera steered with both sticks and the pad's buttons.
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera/camera_shared.h"

using namespace camshared;

namespace {

constexpr u32 kMoveStickAt = 484, kCameraStickAt = 600;
constexpr float kResetDistance = -5.0f;
constexpr float kMinDistance = -7.5f, kMaxDistance = 2.0f;
constexpr float kDistanceSpeed = 5.0f;
constexpr i32 kHeroModeStill = 1;
constexpr i32 kButtonPlace = 1, kButtonTurnRight = 4, kButtonTurnLeft = 5, kButtonShift = 7, kButtonUp = 12,
              kButtonDown = 14;
constexpr V kDebugOffset{6.0f, 3.0f, 4.5f};

float SignOf(float x) { return x < 0.0f ? -1.0f : 1.0f; }
float Clamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }
// The zone-less cameras count an axis only strictly beyond the dead zone.
bool Out(float axis) { return std::fabs(axis) > kStickRest; }
// The stick axis beyond the dead zone, scaled to 0-1 with its sign.
float Beyond(float axis) { return SignOf(axis) * (std::fabs(axis) - kStickRest) / 0.7f; }

}  // namespace

int CAM_Main_FollowNoZone() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  Refs& r = R();
  // 1. Zones to choose from go to the arbitration.
  i32 candidates = 0;
  CAM_Main_HasActiveZones(camera, &candidates);
  if (candidates) {
    v->mi_ViewMode = 0;
    if (r.zoneArbitration) AI_EvalFunc_AITrackChange_C(3, r.zoneArbitration);
  }
  // 2. Nothing to follow.
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  if (!actor || RequestedState() == 4) return MOD_Return();
  const float dt = RealDt(camera);
  const V stick = Stick(kCameraStickAt, v->mi_PadIndex);
  // 3. The aim.
  V actorAt = kNull, offset = kNull;
  CAM_Main_GetActorPosition(camera, &actorAt, actor);
  const V fallback = v->mv_DefaultLookAtOffset;
  CAM_Main_GetLookAtOffset(camera, &offset, &fallback);
  const V aim = Add(actorAt, offset);
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  // 4. The player's distance and turn.
  v->mf_YawSpeed = 0.0f;
  if (v->mi_NoZoneFollowReset) {
    if (!zone) v->mf_TrajDistance = kResetDistance;
    v->mi_NoZoneFollowReset = 0;
    CAM_Main_ResetBlend(camera);
  } else {
    if (Out(stick.x)) v->mf_YawSpeed = -2.0f * dt * v->mf_OrbitStickSpeed * Beyond(stick.x);
    const bool heroStill = r.heroModel && AI_EvalFunc_AIHasModel_C(actor, r.heroModel) &&
                           IntOf(plat::PtrToWord(actor), kHeroModeAt) == kHeroModeStill;
    if (!heroStill && Out(stick.y)) {
      const float d = Clamp(v->mf_TrajDistance + dt * kDistanceSpeed * Beyond(stick.y), kMinDistance, kMaxDistance);
      if (std::isfinite(d)) v->mf_TrajDistance = d;
    }
  }
  // 5. The desired height.
  const V D = Add(aim, V{0.0f, v->mf_TrajDistance + kBaseDistance, 0.0f});
  v->mv_DesiredPosition.z = zone ? D.z : (D.z + Length(Sub(D, aim))) * 0.5f;
  // 6. The bearing kept at the distance.
  v->mf_AimDistance = LengthXY(Sub(D, aim));
  V bearing = Flat(Sub(PositionOf(camera), aim));
  if (!IsNull(bearing)) bearing = Scale(Normalised(bearing), v->mf_AimDistance);
  v->mv_DesiredPosition.x = aim.x + bearing.x;
  v->mv_DesiredPosition.y = aim.y + bearing.y;
  // 7. The turn.
  if (v->mf_YawSpeed != 0.0f) {
    const V turned = TurnAboutUp(Flat(Sub(v->mv_DesiredPosition, aim)), v->mf_YawSpeed);
    v->mv_DesiredPosition.x = aim.x + turned.x;
    v->mv_DesiredPosition.y = aim.y + turned.y;
  }
  // 8. The blend there.
  v->mv_BlendTarget = v->mv_DesiredPosition;
  i32 arrived = 0;
  CAM_Main_BlendToPosition(camera, &arrived);
  // 9. The camera looks at the aim.
  const V sight = Normalised(Sub(aim, v->mv_BlendTarget));
  if (!IsNull(sight)) AI_EvalFunc_OBJOrientBySight_C(camera, &sight, &kUp);
  CAM_Main_ApplyMode(camera, 2);
  return MOD_Return();
}

int CAM_Main_FreeDebugCamera() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  // 1. The manager holds the camera.
  if (RequestedState() == 4) {
    if (v->mi_DebugZoneStandard) MOD_Report("CAM_Main_FreeDebugCamera");
    return MOD_Return();
  }
  const i32 pad = v->mi_PadIndex;
  // 2. Back to the tracked actor.
  if (AI_EvalFunc_INOButtonJustPressed_C(pad, kButtonPlace)) {
    OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
    const V actorAt = PositionOf(actor);
    const V at = Add(actorAt, kDebugOffset);
    CAM_Main_SetPosition(camera, &at);
    const V sight = Normalised(Sub(actorAt, at));
    if (!IsNull(sight)) AI_EvalFunc_OBJOrientBySight_C(camera, &sight, &kUp);
    return MOD_Return();
  }
  // 3. The sticks and buttons.
  const float s = v->mf_DebugSpeedScale;
  const float turn = s * v->mf_OrbitStickSpeed, move = s * v->mf_DebugMoveSpeed;
  const V a = Stick(kMoveStickAt, pad), b = Stick(kCameraStickAt, pad);
  float turnZ = 0.0f, turnX = 0.0f, turnY = 0.0f;
  V local = kNull, world = kNull;
  if (Out(a.x)) turnZ = turn * (a.x - kStickRest);
  if (Out(a.y)) turnX = -turn * (a.y - kStickRest);
  if (Out(b.y)) local.y = (b.y - kStickRest) * move;
  if (Out(b.x)) local.x = move * (b.x - kStickRest);
  if (!AI_EvalFunc_INOButton_C(pad, kButtonShift)) {
    if (AI_EvalFunc_INOButton_C(pad, kButtonUp)) world.z += move;
    if (AI_EvalFunc_INOButton_C(pad, kButtonDown)) world.z -= move;
    if (AI_EvalFunc_INOButton_C(pad, kButtonTurnLeft)) turnY = -turn;
    if (AI_EvalFunc_INOButton_C(pad, kButtonTurnRight)) turnY = turn;
  }
  // 4. Applied in order: the local move, the three turns, the world move.
  if (!IsNull(local)) AI_EvalFunc_OBJMoveLocal_C(camera, &local);
  if (turnZ != 0.0f) AI_EvalFunc_OBJRotateGlobalZ_C(camera, turnZ);
  if (turnX != 0.0f) AI_EvalFunc_OBJRotateLocalX_C(camera, turnX);
  if (turnY != 0.0f) AI_EvalFunc_OBJRotateLocalY_C(camera, turnY);
  if (!IsNull(world)) AI_EvalFunc_OBJMove_C(camera, &world);
  CAM_Main_ApplyMode(camera, 2);
  return MOD_Return();
}

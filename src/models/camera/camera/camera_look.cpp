// The first-person look: the camera at the hero's head, turned and pitched
// with the camera stick while the hero stands still. Once the hero moves the
// player gets the control back, the hero turns to the camera's sight and a
// shot takes the camera back to the zone's view.
#include <cmath>
#include <cstddef>

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera/camera_shared.h"
#include "models/hero/tarvek/tarvek.h"

using namespace camshared;

namespace {

constexpr u32 kStickAt = 600;  // the Global object's camera stick (mv_Stick2)
constexpr u32 kGsLookUprightAt = 244;  // 0 inverts the look's vertical axis
constexpr u32 kHeroVar412At = 412;
constexpr i32 kHeroState1092 = 1092;
constexpr i32 kShotBack = 3;
constexpr i32 kGiveBackId = 2, kGiveBackType = 234, kGiveBackValue = 1;
constexpr float kTurnSpeed = 1.25f;
constexpr float kHeadHeight = 1.5f;
constexpr float kDegrees = 0.017453f;

// The hero stepped away from where the look began.
bool HeroMoved(OBJ_tdst_GameObject* hero, V start) {
  const V at = PositionOf(hero);
  if (HeroInt(kHeroStateAt) == kHeroState1092)
    return !AI_EvalFunc_MATHEqualTol_C(at.x, start.x, 0.25f) || !AI_EvalFunc_MATHEqualTol_C(at.y, start.y, 0.25f);
  return !AI_EvalFunc_MATHVecEqualTol_C(&at, &start, 0.1f);
}

void Orient(OBJ_tdst_GameObject* camera, V direction) {
  if (!IsNull(direction)) AI_EvalFunc_OBJOrientBySight_C(camera, &direction, &kUp);
}

}  // namespace

int CAM_Main_FirstPersonLook() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  Refs& r = R();
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  const float dt = RealDt(camera);
  const V stick = Stick(kStickAt, v->mi_PadIndex);
  const float x = -stick.x;
  float y = stick.y;
  bool moved = HeroMoved(hero, v->mv_LookStartPosition);
  if (zone && ZoneVar<i32>(zone, offsetof(Z, mi_CameraOnActor))) {
    // The look travels with the hero: it ends only once his variable 412
    // changed as well.
    if (HeroInt(kHeroVar412At) == v->mi_HeroVar412) moved = false;
    if (AtRest(x) && AtRest(y) && !Same(v->mv_LookSight, v->mv_HeroSight)) {
      const float a = AI_EvalFunc_MATHVecAngleSigned_C(&v->mv_HeroSight, &v->mv_LookSight, &kUp);
      v->mv_ViewDirection = Normalised(TurnAboutUp(v->mv_ViewDirection, -a));
      Orient(camera, v->mv_ViewDirection);
    }
    v->mv_LookSight = v->mv_HeroSight;
    const V head = Add(v->mv_HeroPoint, V{0.0f, 0.0f, kHeadHeight});
    CAM_Main_SetPosition(camera, &head);
  }
  if (moved) {
    if (OBJ_tdst_GameObject* player = AI_EvalFunc_AIGetActorSlot_C(0))
      AI_EvalFunc_MSGSendFull_C(player, kGiveBackId, camera, nullptr, &kNull, &kNull, 0.0f, 0.0f, kGiveBackType,
                                kGiveBackValue);
    if (hero) {
      i32 turned = 0;
      const V sight = SightOf(camera);
      Tarvek_fn_bFaceDirection(hero, &turned, &sight);
    }
    v->mi_ViewMode = CAM_C_ViewNormal;
    v->mi_TargetKind = kShotBack;
    v->mi_ShotRequested = 1;
    if (r.shot) AI_EvalFunc_AITrackChange_C(2, r.shot);
    return MOD_Return();
  }
  if (IntOf(r.gameState, kGsLookUprightAt) == 0) y = -y;
  V d = SightOf(camera);
  if (!AtRest(x)) {
    const V turned = TurnAboutUp(Flat(d), dt * x * kTurnSpeed);
    d.x = turned.x;
    d.y = turned.y;
  }
  if (!AtRest(y) && zone) {
    const V flat = Flat(d);
    float cosine = d.x * flat.x + d.y * flat.y + d.z * flat.z;
    cosine = cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine;
    float pitch = std::acos(cosine);
    if (d.z < 0.0f) pitch = -pitch;
    const float down = ZoneVar<float>(zone, offsetof(Z, mf_LookPitchDown)) * kDegrees;
    const float up = ZoneVar<float>(zone, offsetof(Z, mf_LookPitchUp)) * kDegrees;
    if ((y < 0.0f && pitch > down) || (y >= 0.0f && pitch < up)) d.z += dt * y * kTurnSpeed;
  }
  v->mv_ViewDirection = Normalised(d);
  Orient(camera, v->mv_ViewDirection);
  return MOD_Return();
}

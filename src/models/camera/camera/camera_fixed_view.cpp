// The fixed view: the camera stays at the view zone's waypoint (the current
// zone's alternative zone) and the player zooms with the camera stick, from
// the view zone's field of view down to 0.1 but never so far that the hero's
// head leaves the top of the picture. The narrower the view, the more the
// camera turns from its handed-over sight toward the hero. A view zone that
// follows the actor carries the camera along and re-aims it every frame.
#include <cmath>
#include <cstddef>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera/camera_shared.h"

using namespace camshared;

namespace {

constexpr u32 kCameraStickAt = 600, kMoveStickAt = 484;
constexpr float kMinFov = 0.1f;
constexpr float kHeadHeight = 1.85f;
constexpr float kTopMargin = 0.05f;

// The view zone's trajectory point, in the tracked actor's axes when the
// zone says so.
V TrajectoryPoint(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor) {
  V q = kNull;
  CAM_Zone_GetTrajectoryPoint(zone, &q);
  if (ZoneVar<i32>(zone, offsetof(Z, mi_TrajectoryLocal)) && actor) {
    V w = kNull;
    AI_EvalFunc_MATHLocalToGlobal_C(actor, &q, &w);
    q = w;
  }
  return q;
}

// 5. The camera rides with the view zone and aims at the look-at point.
void Follow(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, OBJ_tdst_GameObject* view) {
  v->mv_PoseOrigin = PositionOf(view);
  V at = kNull;
  const V origin = v->mv_PoseOrigin;
  CAM_Main_BlendToward(camera, &at, &origin);
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  OBJ_tdst_GameObject* lookAt = MOD_Object(ZoneVar<u32>(view, offsetof(Z, mo_LookAtObject)));
  V look;
  if (!lookAt) {
    V offset = kNull;
    const V fallback = v->mv_DefaultLookAtOffset;
    CAM_Main_GetLookAtOffset(camera, &offset, &fallback);
    look = Add(Add(v->mv_HeroPoint, offset), TrajectoryPoint(view, actor));
  } else {
    V offset = kNull;
    CAM_Zone_GetLookAtOffset(view, &offset);
    look = Add(Add(PositionOf(lookAt), offset), TrajectoryPoint(view, actor));
  }
  const V d = Normalised(Sub(look, v->mv_PoseOrigin));
  v->mv_PoseDirection = d;
  v->mv_ViewDirection = d;
  if (!IsNull(d)) {
    AI_EvalFunc_OBJOrientBySight_C(camera, &d, &kUp);
    v->mv_LookSight = d;
  }
}

}  // namespace

int CAM_Main_FixedView() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  Refs& r = R();
  // 1. Zones to choose from go to the arbitration.
  i32 candidates = 0;
  CAM_Main_HasActiveZones(camera, &candidates);
  if (candidates && r.zoneArbitration) AI_EvalFunc_AITrackChange_C(3, r.zoneArbitration);
  // 2. The idle clock.
  const float dt = RealDt(camera);
  const V stick = Stick(kCameraStickAt, v->mi_PadIndex);
  const V move = Stick(kMoveStickAt, v->mi_PadIndex);
  i32 skip = 0;
  CAM_Main_IsSkipPressed(camera, &skip);
  if (AtRest(stick) && AtRest(move) && !skip)
    v->mf_AltViewTime += dt;
  else
    v->mf_AltViewTime = 0.0f;
  // 3. The view zone.
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  OBJ_tdst_GameObject* view = zone ? MOD_Object(ZoneVar<u32>(zone, offsetof(Z, mo_AlternativeZone))) : nullptr;
  if (!view) return MOD_Return();
  // 4. The zoom.
  if (!AtRest(stick.y)) {
    const float f = AI_EvalFunc_CAMGetFieldOfView_C(0);
    float next = f;
    if (stick.y > 0.0f) {
      next = (stick.y - kStickRest) * dt + f;
    } else {
      const V head = Add(v->mv_HeroPoint, V{0.0f, 0.0f, kHeadHeight});
      V projected = kNull;
      AI_EvalFunc_CAMProjectPoint_C(0, &head, &projected);
      if (projected.y > kTopMargin) next = (stick.y + kStickRest) * dt + f;
    }
    const float widest = ZoneVar<float>(view, offsetof(Z, mf_FieldOfView));
    if (next > widest) next = widest;
    if (next < kMinFov) next = kMinFov;
    if (std::isfinite(next)) AI_EvalFunc_CAMSetFieldOfView_C(0, next);
  }
  // 5. Following the view zone.
  if (ZoneVar<i32>(view, offsetof(Z, mi_CameraOnActor))) Follow(camera, v, view);
  // 6. The aim, from the handed-over sight toward the hero's head.
  const float f = AI_EvalFunc_CAMGetFieldOfView_C(0);
  i32 atActor = 0;
  CAM_Zone_IsLookAtActor(view, &atActor);
  if (RequestedState() != 4 && v->mf_FitFov != -1.0f && v->mf_PoseBlend >= 1.0f &&
      (f <= v->mf_HandOverFov || atActor == 1)) {
    const float height = HeroInt(kHeroModeAt) == 7 ? 1.0f : 1.45f;
    const V target = Add(v->mv_HeroPoint, V{0.0f, 0.0f, height});
    const V d = Normalised(Sub(target, PositionOf(camera)));
    float t = 1.0f;
    if (atActor != 1 && v->mf_HandOverFov != v->mf_FitFov)
      t = 1.0f - (f - v->mf_FitFov) / (v->mf_HandOverFov - v->mf_FitFov);
    const V sight = Lerp(v->mv_LookSight, d, t);
    if (!IsNull(sight) && std::isfinite(sight.x) && std::isfinite(sight.y) && std::isfinite(sight.z))
      AI_EvalFunc_OBJOrientBySight_C(camera, &sight, &kUp);
  }
  return MOD_Return();
}

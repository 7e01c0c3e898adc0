// The behaviours of standard and reference zones, and the field of view
// that moves toward the current zone's.
#include <cmath>
#include <cstring>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_time.h"
#include "models/camera/camera/camera_shared.h"
#include "models/managers/global/global.h"

using namespace camshared;

namespace {

// Drives the camera in two kinds of zone, on the variables of the current instance. Both
// behaviours offer the zone choice to track 3, settle field of view and look-at offset, find a
// wanted position, step toward it and then turn the camera to its aim. ZoneStandard keeps an
// offset from the actor; ZoneReference stays on the line from a waypoint through the actor. A
// mi_FreeReset of 1 replaces the position step by a cut; both clear it at the end, so an early
// return leaves it pending.
constexpr float kDegrees = 0.017453f;
constexpr float kFollowWindow = 5.0f;

// NaN fails both comparisons and comes back unchanged, which is why the blend ratio and the orbit
// weight are also tested with isnan.
float Clamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }
bool Near(V a, V b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Track 3 takes the zone choice while there are candidates.
void OfferZoneChoice(OBJ_tdst_GameObject* camera) {
  i32 candidates = 0;
  CAM_Main_HasActiveZones(camera, &candidates);
  if (candidates && R().zoneArbitration) AI_EvalFunc_AITrackChange_C(3, R().zoneArbitration);
}

V LookAtOffset(OBJ_tdst_GameObject* camera, const CAM_Main_tdst_Vars* v) {
  V o;
  const V fallback = v->mv_DefaultLookAtOffset;
  CAM_Main_GetLookAtOffset(camera, &o, &fallback);
  return o;
}

// A zone trajectory vector, turned into world axes by the actor when the
// zone's trajectory is local.
V InWorld(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor, V t) {
  if (!ZoneVar<i32>(zone, offsetof(Z, mi_TrajectoryLocal)) || !actor) return t;
  V out;
  AI_EvalFunc_MATHLocalToGlobal_C(actor, &t, &out);
  return out;
}

// The look-at offset blended from the one in use toward O; once there, the
// one in use becomes O and the blend clock stops.
V BlendedLookOffset(CAM_Main_tdst_Vars* v, OBJ_tdst_GameObject* zone, V o) {
  float blendTime = 0.0f;
  CAM_Zone_GetBlendTime(zone, &blendTime, v->mf_DefaultBlendTime);
  float t = 1.0f;
  if (v->mi_FreeReset != 1) {
    // With the clock started at 10 s, a blend time of 2 s and the time at 11 s, t is 0.5. A zero
    // blend time gives infinity, hence 1, or NaN at the very moment of the start, which counts as
    // 0.
    const float ratio = (AI_EvalFunc_TIMEGet_C() - v->mf_BlendStartTime) / blendTime;
    t = std::isnan(ratio) ? 0.0f : Clamp(ratio, 0.0f, 1.0f);
  }
  const V blended = Lerp(v->mv_LookOffsetInUse, o, t);
  if (t == 1.0f && !Same(v->mv_LookOffsetInUse, o)) {
    v->mv_LookOffsetInUse = o;
    v->mf_BlendStartTime = 0.0f;
  }
  return blended;
}

// The rest speeds once the camera stands still or 5 s after it started
// moving, the motion speeds before.
bool UseRestSpeeds(CAM_Main_tdst_Vars* v, bool still) {
  const bool late = AI_EvalFunc_TIMEElapsed_C(v->mf_MoveStartTime, kFollowWindow) != 0;
  if (still) {
    // Moving the start back by the window makes later calls late too: started at 12 s and still at
    // 14 s, it becomes 7 s. The rest speeds then last until the start time is set anew.
    if (!late) v->mf_MoveStartTime -= kFollowWindow;
    return true;
  }
  return late;
}

}  // namespace

void CAM_Main_UpdateFieldOfView(OBJ_tdst_GameObject* camera) {
  AI_tdst_Function* combat = R().combat;
  const float dt = RealDt(camera);
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  OBJ_tdst_GameObject* zone = v ? v->mo_CurrentZone.Get() : nullptr;
  if (!zone) return;
  const float f = AI_EvalFunc_CAMGetFieldOfView_C(0);
  float g = ZoneVar<float>(zone, offsetof(Z, mf_FieldOfView));
  if (RunsOnTrack2(combat)) CAM_Zone_GetFieldOfView(zone, &g);
  if (g == f) return;
  const float speed = ZoneVar<float>(zone, offsetof(Z, mf_FieldOfViewSpeed));
  float n;
  if (g < f) {
    n = f - dt * speed;
    if (n > 999999.0f) n = 999999.0f;
    if (n < g) n = g;
  } else {
    n = f + dt * speed;
    if (n > g) n = g;
    if (n < 0.0f) n = 0.0f;
  }
  // The next call starts from the value set here, so a NaN let through would stay.
  if (std::isfinite(n)) AI_EvalFunc_CAMSetFieldOfView_C(0, n);
}

// The order of the steps counts: the view direction is computed from where the camera has just
// been placed, and the position needs the constraints of the zone first.
int CAM_Main_ZoneStandard() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  if (v->mi_DebugZoneStandard) MOD_Report("CAM_Main_ZoneStandard");
  OfferZoneChoice(camera);
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  // Leaving here keeps mi_ZoneChanged and mi_FreeReset set, so the entry steps still happen on a
  // later run that gets past this test.
  if (!zone || !actor || RequestedState() == 4) return MOD_Return();
  const float dt = RealDt(camera);
  const V stick = Stick(offsetof(Global_tdst_Vars, mv_Stick2), v->mi_PadIndex);
  // 4. The stick and the blend on entering.
  if (v->mi_ZoneChanged) {
    if (!AtRest(stick)) v->mi_StickHeld = 1;
    if (!v->mi_FreeReset) CAM_Main_StartBlend(camera, ZoneVar<float>(zone, offsetof(Z, mf_EnterBlendStart)));
    v->mi_StartBlendPending = 0;
    v->mf_FollowHeight = 0.0f;
  } else if (v->mi_StickHeld && AtRest(stick)) {
    v->mi_StickHeld = 0;
  }
  // 5. Field of view.
  if (v->mi_FreeReset == 1) {
    const float fov = ZoneVar<float>(zone, offsetof(Z, mf_FieldOfView));
    if (std::isfinite(fov)) AI_EvalFunc_CAMSetFieldOfView_C(0, fov);
  } else {
    CAM_Main_UpdateFieldOfView(camera);
  }
  // 6. Look-at offset.
  const V o = LookAtOffset(camera, v);
  if (!Same(v->mv_LookOffsetInUse, o)) {
    // On a zone change, or without a previous zone, the new offset is taken at once; otherwise the
    // old one stays as the start of the blend.
    if (!v->mo_PreviousZone.Get() || v->mi_ZoneChanged) v->mv_LookOffsetInUse = o;
    // Zero marks a stopped clock, so a blend already running keeps its start time.
    if (v->mf_BlendStartTime == 0.0f) v->mf_BlendStartTime = AI_EvalFunc_TIMEGet_C();
  }
  // 7. Desired position.
  V actorAt;
  CAM_Main_GetActorPosition(camera, &actorAt, actor);
  V offset;
  CAM_Main_GetCameraOffset(camera, &offset);
  V p = Add(actorAt, offset);
  // In hero state 1042, except during action 21, the stored height is kept: with 4.0 stored and
  // p.z at 6.0, p.z goes back to 4.0. A zone with mi_FollowHeight stores the new height first. The
  // run of a zone change takes the else branch, which replaces the 0 set in step 4.
  if (!v->mi_ZoneChanged && HeroInt(kHeroStateAt) == 1042 && HeroAction() != 21) {
    if (ZoneVar<i32>(zone, offsetof(Z, mi_FollowHeight))) v->mf_FollowHeight = p.z;
    p.z = v->mf_FollowHeight;
    v->mi_StartBlendPending = 1;
  } else {
    v->mf_FollowHeight = p.z;
  }
  // 8. Constraints.
  V q = p;
  // q starts as a copy of p, so the position stands if the projection writes nothing. The two then
  // swap roles, which keeps the input and output of each call apart.
  CAM_Zone_ProjectOnReference(zone, &q, &p);
  p = q;
  CAM_Zone_ClampToBox(zone, &p, &q);
  // 9. Follow step.
  V next = p;
  if (v->mi_FreeReset == 0) {
    if (!Same(p, v->mv_PlacedPosition)) {
      V speeds;
      if (UseRestSpeeds(v, Near(v->mv_PlacedPosition, p, 0.001f)))
        CAM_Zone_GetRestFollowSpeeds(zone, &speeds);
      else
        CAM_Zone_GetMotionFollowSpeeds(zone, &speeds);
      v->mv_FollowSpeeds = speeds;
      if (v->mi_StartBlendPending) {
        CAM_Main_StartBlend(camera, ZoneVar<float>(zone, offsetof(Z, mf_EnterBlendStart)));
        v->mi_StartBlendPending = 0;
      }
      CAM_Main_BlendToward(camera, &next, &p);
      v->mv_CutPosition = PositionOf(camera);
    }
  } else {
    v->mv_CutPosition = p;
    v->mv_MoveSinceCut = kNull;
  }
  // 10. Placing.
  if (ZoneVar<i32>(zone, offsetof(Z, mi_CameraOnActor))) {
    CAM_Main_SetPosition(camera, &actorAt);
  } else if (v->mi_FreeReset == 1) {
    CAM_Main_SetPosition(camera, &p);
  } else {
    AI_EvalFunc_OBJSetPosition_C(camera, &next);
  }
  // 11.
  v->mv_PlacedPosition = next;
  if (ZoneVar<i32>(zone, offsetof(Z, mi_StickOrbit))) CAM_Main_OrbitWithStick(camera);
  // 12.
  const V t = InWorld(zone, actor, ZoneVar<V>(zone, offsetof(Z, mv_TrajectoryFar)));
  // 13-15. Orientation.
  bool orient = true;
  if (!ZoneVar<i32>(zone, offsetof(Z, mi_LookAtActor))) {
    V target;
    CAM_Zone_GetLookAtTarget(zone, &target);
    const V d = Normalised(Sub(Add(target, t), PositionOf(camera)));
    if (!Near(d, v->mv_ViewDirection, 0.01f) && AtRest(stick)) {
      if (v->mi_FreeReset == 1) {
        v->mv_ViewDirection = d;
      } else {
        float rate = 0.0f;
        CAM_Zone_GetTurnRate(zone, &rate, v->mf_DefaultTurnRate);
        const V sight = SightOf(camera);
        V out;
        AI_EvalFunc_MATHVecSlerp_C(&sight, &d, dt * rate, &out);
        v->mv_ViewDirection = out;
      }
    }
  } else {
    const V at = PositionOf(camera);
    const V aim = Add(Add(actorAt, BlendedLookOffset(v, zone, o)), t);
    // An aim on the camera itself gives no direction, so the present orientation stays.
    if (Same(aim, at)) {
      orient = false;
    } else {
      const V d = Normalised(Sub(aim, at));
      if (v->mi_FreeReset == 0) {
        float speed = 0.0f;
        CAM_Zone_GetOrbitSpeed(zone, &speed);
        // At 90 degrees per second and a dt of 0.1 the weight is about 0.157. The cap of 0.75
        // keeps a long frame from snapping to the aim.
        const float k = Clamp(speed * kDegrees * dt, 0.0f, 0.75f);
        v->mv_ViewDirection = Lerp(v->mv_ViewDirection, d, std::isnan(k) ? 0.0f : k);
      } else {
        v->mv_ViewDirection = d;
      }
    }
  }
  if (orient) AI_EvalFunc_OBJOrientBySight_C(camera, &v->mv_ViewDirection, &kUp);
  // 16.
  CAM_Main_ApplyMode(camera, 2);
  if (v->mi_FreeReset == 1) v->mi_FreeReset = 0;
  v->mi_ZoneChanged = 0;
  if (v->mi_DebugZoneStandard) MOD_Report("CAM_Main_ZoneStandard end");
  return MOD_Return();
}

// Uses its own per-axis follower instead of CAM_Main_BlendToward, and takes the aim from the
// camera's new place.
int CAM_Main_ZoneReference() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  // 1.
  if (v->mi_DebugZoneStandard) MOD_Report("CAM_Main_ZoneReference");
  CAM_Main_ApplyMode(camera, 2);
  OfferZoneChoice(camera);
  // 2.
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  if (!zone || !actor) return MOD_Return();
  const float dt = RealDt(camera);
  // 3-4.
  CAM_Main_UpdateFieldOfView(camera);
  const V o = LookAtOffset(camera, v);
  if (!Same(v->mv_LookOffsetInUse, o)) {
    if (!v->mo_PreviousZone.Get()) v->mv_LookOffsetInUse = o;
    if (v->mf_BlendStartTime == 0.0f) v->mf_BlendStartTime = AI_EvalFunc_TIMEGet_C();
  }
  // 5-6. On the line from the waypoint through the actor.
  V w;
  CAM_Zone_GetWaypointPosition(zone, &w);
  V a;
  CAM_Main_GetActorPosition(camera, &a, actor);
  const V c = PositionOf(camera);
  const V d = Normalised(Flat(Sub(a, w)));
  // The camera stands half a unit beyond the actor as seen from the waypoint, within 5 to 15
  // units: an actor 8 away gives 8.5, one 2 away gives 5, one 20 away gives 15, short of the
  // actor.
  const float l = Clamp(LengthXY(Sub(a, w)) + 0.5f, 5.0f, 15.0f);
  V offset;
  CAM_Main_GetCameraOffset(camera, &offset);
  const V wanted = Add(V{w.x + d.x * l, w.y + d.y * l, a.z}, offset);
  V p = wanted;
  CAM_Zone_ClampToBox(zone, &p, &wanted);
  // 7-8. The follower.
  V next = p;
  if (v->mi_FreeReset == 1) {
    v->mv_CutPosition = p;
    v->mv_MoveSinceCut = kNull;
  } else if (!Same(c, p)) {
    V speeds;
    float rate = 0.0f;
    if (UseRestSpeeds(v, Near(p, c, 0.001f))) {
      CAM_Zone_GetRestFollowSpeeds(zone, &speeds);
      CAM_Zone_GetRestFollowRate(zone, &rate);
    } else {
      CAM_Zone_GetMotionFollowSpeeds(zone, &speeds);
      CAM_Zone_GetMotionFollowRate(zone, &rate);
    }
    v->mv_FollowSpeeds = speeds;
    const float r = rate * dt;
    const float cs[3] = {c.x, c.y, c.z}, ps[3] = {p.x, p.y, p.z}, limit[3] = {speeds.x, speeds.y, speeds.z};
    float* s[3] = {&v->mv_MoveSinceCut.x, &v->mv_MoveSinceCut.y, &v->mv_MoveSinceCut.z};
    constexpr float kDecay[3] = {0.8f, 0.5f, 0.5f}, kZero[3] = {0.001f, 0.01f, 0.001f};
    float step[3] = {0.0f, 0.0f, 0.0f}, dist[3];
    for (int k = 0; k < 3; ++k) {
      dist[k] = cs[k] - ps[k];
      const float e = std::fabs(dist[k]);
      if (!(e > 0.0f)) continue;
      float sk = *s[k];
      const float acc = 5.0f * r;
      // Far away the step grows by r, up to a fifth of the gap; very close it shrinks by half of
      // r; in between it decays. With r 0.01, step 0.1 and gap 1.0, 2 * (0.05 + 0.1) is below 1.0,
      // so the step becomes 0.11.
      if (2.0f * (acc + sk) < e) sk = Clamp(sk + r, 0.0f, 0.2f * e);
      else if (e < sk - acc) sk = sk - 0.5f * r;
      else if (sk != 0.0f) sk = std::fabs(sk) <= kZero[k] ? 0.0f : sk * kDecay[k];
      sk = Clamp(sk, 0.0f, dt * limit[k]);
      *s[k] = sk;
      step[k] = dist[k] > 0.0f ? -sk : sk;
    }
    // The axis with the widest gap sets one fraction for all three, which keeps the move on a
    // straight line: gaps of 4, 1 and 0 with a step of 0.4 on the first give t 0.1 and moves of
    // 0.4, 0.1 and 0.
    int big = 0;
    if (std::fabs(dist[1]) > std::fabs(dist[big])) big = 1;
    if (std::fabs(dist[2]) > std::fabs(dist[big])) big = 2;
    float t = 1.0f;
    if (dist[big] != 0.0f) t = std::fabs(step[big] / dist[big]);
    next = Lerp(c, p, t);
    const float rates[3] = {step[0] / dt, step[1] / dt, step[2] / dt};
    // Writes three floats from mf_BlendSpeed onward, so it relies on the field order of
    // CAM_Main_tdst_Vars. With a dt of 0 the rates are not finite numbers, and the old ones stay.
    if (dt > 0.0f) std::memcpy(reinterpret_cast<u8*>(v) + offsetof(CAM_Main_tdst_Vars, mf_BlendSpeed), rates, 12);
    v->mv_CutPosition = c;
  }
  // 9.
  AI_EvalFunc_OBJSetPosition_C(camera, &next);
  // 10-12. The aim.
  V traj;
  CAM_Zone_GetTrajectoryPoint(zone, &traj);
  const V t = InWorld(zone, actor, traj);
  const V at = PositionOf(camera);
  V aim;
  if (!ZoneVar<i32>(zone, offsetof(Z, mi_LookAtActor))) {
    V target;
    CAM_Zone_GetLookAtTarget(zone, &target);
    aim = Add(target, t);
  } else {
    aim = Add(Add(a, BlendedLookOffset(v, zone, o)), t);
    if (Length(Sub(aim, at)) > 0.01f) {
      float k = 0.0f;
      CAM_Zone_GetSpeedFactor(zone, &k, v->mf_DefaultTurnRate);
      aim = Lerp(at, aim, k);
    }
  }
  v->mv_ViewDirection = Normalised(Sub(aim, at));
  const V up{0.0f, 0.0f, 2.0f};
  // A zero direction, from an aim on the camera itself, leaves the orientation alone.
  if (!IsNull(v->mv_ViewDirection)) AI_EvalFunc_OBJOrientBySight_C(camera, &v->mv_ViewDirection, &up);
  // 13.
  CAM_Main_ApplyMode(camera, 2);
  if (v->mi_FreeReset == 1) v->mi_FreeReset = 0;
  v->mv_PlacedPosition = PositionOf(camera);
  if (v->mi_DebugZoneStandard) MOD_Report("CAM_Main_ZoneReference end");
  return MOD_Return();
}

// Where the camera goes: the position blend into a new zone, the search for
// a free side around the tracked actor, the snap into a zone, the pose blend
// of the shots, the pose at the hero's head and the stick orbit.
#include <cmath>
#include <cstddef>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera/camera_shared.h"
#include "models/camera/camera_zone/camera_zone.h"
#include "models/managers/global/global.h"

namespace {

using namespace camshared;

// Moves and turns the camera through two separate blends that share the camera's variables. The
// position blend is armed by CAM_Main_StartBlend and stepped by CAM_Main_BlendToPosition or
// CAM_Main_BlendToward until its ratio passes 1. The pose blend in CAM_Main_BlendPose runs from
// the mv_PoseStart values to the mv_Pose values, with mi_TargetKind choosing how the target is
// refreshed. The side search passes its result on through mv_DesiredPosition and mf_TrajDistance,
// so its callers read those fields after it.
constexpr float kDefaultAcceleration = 5.0f;
// In radians, about 26 degrees. It serves both as the width of the zone around a half turn and as
// the size of the turn aside.
constexpr float kFlipZone = 0.45f;
constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;
constexpr i32 kRayPullIn = 111;
constexpr i32 kPoseRaySlot = 13;
// Radians, in order of preference, since the search takes the first free one: the half turn, no
// turn, the two quarter turns, then the four diagonals.
constexpr float kSideAngles[8] = {3.141593f, 0.0f, 1.570796f, 4.712389f, 3.926991f, 0.785398f, 2.356194f, 5.497787f};

// Compares axis by axis, so the tolerance is a box and not a sphere. A NaN coordinate makes the
// result false.
bool Near(V a, V b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}
// The blends go through the script library's interpolation, as the scripts'
// own blends do.
V Blend(V a, V b, float t) {
  V out;
  AI_EvalFunc_MATHVecLerp_C(&a, &b, t, &out);
  return out;
}
float SignedAngleAboutUp(V a, V b) { return AI_EvalFunc_MATHVecAngleSigned_C(&a, &b, &kUp); }
V HeroSight() { return SightOf(MOD_Object(R().hero)); }

// The start direction is turned aside when the new direction lies nearly
// opposite it, so that the blend has a side to turn to.
void TurnAsideWhenOpposite(CAM_Main_tdst_Vars* v) {
  const float a = SignedAngleAboutUp(v->mv_PoseStartDirection, v->mv_PoseDirection);
  // A straight blend between opposite vectors passes close to null halfway, where it gives no
  // direction. An angle of -3.0 is 0.14 from a half turn, so the start is turned by 0.45; an angle
  // of 2.0 is 1.14 away and is left alone. mv_PoseDirection must be set before this runs.
  if (std::fabs(std::fabs(a) - kPi) <= kFlipZone) v->mv_PoseStartDirection = TurnAboutUp(v->mv_PoseStartDirection, kFlipZone);
}

// The zone's trajectory point in world axes, placed at the hero point.
V TrajectoryAim(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor, V heroPoint) {
  V q = kNull;
  CAM_Zone_GetTrajectoryPoint(zone, &q);
  // Only a point marked local goes through the actor's axes; with no actor it is used as it
  // stands.
  if (ZoneVar<i32>(zone, offsetof(Z, mi_TrajectoryLocal)) && actor) {
    V w;
    AI_EvalFunc_MATHLocalToGlobal_C(actor, &q, &w);
    q = w;
  }
  return Add(q, heroPoint);
}

// One step of the position blend toward a target: true while it runs.
bool BlendStep(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, V target, float acceleration, V* at) {
  const float dt = RealDt(camera);
  // The speed grows first and then feeds the ratio, so the blend starts gently. With dt 0.1,
  // acceleration 5 and both values at 0, the ratio goes 0.05, 0.15, 0.30, 0.50, 0.75, 1.05. The
  // sixth step returns false, and both callers then go on to the exact target.
  v->mf_BlendSpeed += acceleration * dt;
  v->mf_BlendRatio += dt * v->mf_BlendSpeed;
  v->mf_BlendRatioOut = v->mf_BlendRatio;
  *at = Blend(v->mv_BlendStart, target, v->mf_BlendRatio);
  AI_EvalFunc_OBJSetPosition_C(camera, at);
  return v->mf_BlendRatio <= 1.0f;
}

float BlendAcceleration(CAM_Main_tdst_Vars* v, float fallback) {
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  // The zone's own acceleration wins. The fallback differs by caller: 5 in
  // CAM_Main_BlendToPosition, and 0 in CAM_Main_BlendToward, where the speed then stays as it is.
  return zone ? ZoneVar<float>(zone, offsetof(Z, mf_BlendAcceleration)) : fallback;
}

// The first free side, or -1.
i32 FirstFreeSide(OBJ_tdst_GameObject* camera) {
  for (i32 side = 0; side < 8; ++side) {
    i32 ok = 0;
    // The last argument keeps the result: a free side leaves its position in mv_DesiredPosition
    // and its distance in mf_TrajDistance. A blocked side puts the distance back, so each try
    // starts from the same value.
    CAM_Main_TrySidePosition(camera, &ok, side, 0, 1);
    if (ok) return side;
  }
  return -1;
}

}  // namespace

void CAM_Main_StartBlend(OBJ_tdst_GameObject* camera, float start) {
  MOD_LogCall("CAM_Main_StartBlend %u %.9g", plat::PtrToWord(camera), static_cast<double>(start));
  const float dt = RealDt(camera);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  const V at = PositionOf(camera);
  // A zone change moves the start to the present place even in the middle of a blend, while ratio
  // and speed carry on from where they were.
  if (v->mi_ZoneChanged) {
    v->mv_BlendStart = at;
    v->mv_BlendStartDirection = v->mv_ViewDirection;
  }
  // A running blend is not restarted, so this may be called repeatedly.
  if (v->mi_BlendActive) return;
  v->mi_BlendActive = 1;
  v->mv_BlendStart = at;
  v->mv_BlendStartDirection = v->mv_ViewDirection;
  v->mf_BlendRatio = start;
  v->mf_BlendSpeed = dt * start;
}

void CAM_Main_ResetBlend(OBJ_tdst_GameObject* camera) {
  MOD_LogCall("CAM_Main_ResetBlend %u", plat::PtrToWord(camera));
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  v->mi_BlendActive = 0;
  v->mf_BlendSpeed = 0.0f;
  // A ratio of 1 stands for arrived. The start fields keep their old values, and
  // CAM_Main_StartBlend fills them again before the next blend.
  v->mf_BlendRatio = v->mf_BlendRatioOut = 1.0f;
}

// Expects the goal in mv_BlendTarget. *out becomes 1 only in a call that finds the camera already
// there; the call that puts it on the target still reports 0.
void CAM_Main_BlendToPosition(OBJ_tdst_GameObject* camera, i32* out) {
  *out = 0;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  // With start and target this close there is no way to cover, so the camera is placed directly.
  if (v->mi_BlendActive && !Near(v->mv_BlendStart, v->mv_BlendTarget, 1e-4f)) {
    V at;
    if (BlendStep(camera, v, v->mv_BlendTarget, BlendAcceleration(v, kDefaultAcceleration), &at)) return;
    CAM_Main_ResetBlend(camera);
  }
  const V target = v->mv_BlendTarget;
  if (!Near(PositionOf(camera), target, 1e-6f)) {
    v->mf_BlendRatioOut = 1.0f;
    AI_EvalFunc_OBJSetPosition_C(camera, &target);
    return;
  }
  *out = 1;
}

// Unlike CAM_Main_BlendToPosition, this takes the target as an argument and returns the position
// reached instead of an arrival flag. Without camera variables *out is still the target, but the
// camera does not move.
void CAM_Main_BlendToward(OBJ_tdst_GameObject* camera, V* out, const V* target) {
  // Copied up front, so target may point to the same vector as out.
  const V to = *target;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = to;
  if (!v) return;
  if (v->mi_BlendActive && !Near(v->mv_BlendStart, to, 1e-4f)) {
    V at;
    if (BlendStep(camera, v, to, BlendAcceleration(v, 0.0f), &at)) {
      *out = at;
      return;
    }
  }
  // Reached both when the blend has just ended and when none was needed; either way the camera
  // lands on the target.
  CAM_Main_ResetBlend(camera);
  v->mf_BlendRatioOut = 1.0f;
  AI_EvalFunc_OBJSetPosition_C(camera, &to);
}

// Tests one side around the actor and sets *out to 1 when the camera fits there. With keep set, a
// fitting side also updates mf_TrajDistance and mv_DesiredPosition; without it both stay as they
// were. The last-hit fields are written in either case.
void CAM_Main_TrySidePosition(OBJ_tdst_GameObject* camera, i32* out, i32 side, i32 combat, i32 keep) {
  MOD_LogCall("CAM_Main_TrySidePosition %u %d %d %d", plat::PtrToWord(camera), side, combat, keep);
  *out = 0;
  // Only the eight sides have an angle.
  if (side < 0 || side >= 8) return;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  const float remembered = v->mf_TrajDistance;
  V aim;
  float near;
  if (combat) {
    CAM_Main_GetActorPosition(camera, &aim, actor);
    aim = Add(aim, v->mv_Cur_TargetOffset);
    near = v->mf_Cur_Combat_TrajMin;
    // Combat starts from its minimum distance, whereas the zone case below only raises a distance
    // that is too short.
    if (keep) v->mf_TrajDistance = near;
  } else {
    V offset;
    const V fallback = v->mv_DefaultLookAtOffset;
    CAM_Main_GetLookAtOffset(camera, &offset, &fallback);
    aim = Add(PositionOf(actor), offset);
    near = ZoneVar<float>(v->mo_CurrentZone.Get(), offsetof(Z, mf_TrajMin));
    if (keep && v->mf_TrajDistance < near) v->mf_TrajDistance = near;
  }
  // Sides are measured from the hero's sight, not from world axes. The sign of o chooses the axis
  // and whether o is added or subtracted: for side 0, o = -0.5 gives 2.64 radians about +Z, and o
  // = 0.5 gives 2.64 about -Z.
  const float o = SignedAngleAboutUp(V{0.0f, kBaseDistance, 0.0f}, HeroSight());
  const float t = kSideAngles[side];
  // A lambda because it reads mf_TrajDistance afresh: a hit shortens the distance, and the side is
  // then placed a second time.
  const auto place = [&]() {
    V axis{0.0f, 0.0f, o < 0.0f ? 1.0f : -1.0f};
    const V base{0.0f, v->mf_TrajDistance + kBaseDistance, 0.0f};
    V turned;
    AI_EvalFunc_MATHVecRotate_C(&base, &axis, o < 0.0f ? t + o : t - o, &turned);
    return Add(aim, turned);
  };
  V p = place();
  p.z += ZShift(camera, combat ? 1 : 0);
  const V line = Sub(p, aim);
  const float pull = HeroInt(kHeroStateAt) == 1091 ? 1.0f : 0.1f;
  // The ray starts slightly out from the aim, not on it, and still ends exactly at p. For a line
  // of length 5 it starts at 0.1 and is 4.9 long.
  const V from = Add(aim, Scale(Normalised(line), pull));
  const V ray = Sub(p, from);
  OBJ_tdst_GameObject* hit = nullptr;
  CAM_Main_RayTest(camera, &hit, &from, &ray, -1, 0, 0, 0);
  if (hit) {
    v->mo_LastHitObject.Set(hit);
    v->mi_LastHitCobFlags = AI_EvalFunc_COLGetCobElementFlags_C(hit);
    v->mi_LastHitSurface = AI_EvalFunc_COLGetReportSurfaceFlags_C(hit, 0xffff);
    V at = kNull;
    AI_EvalFunc_COLGetRayHitPoint_C(camera, &at);
    const float f = LengthXY(Sub(at, aim));
    // Rejects a hit that leaves too little room. Past this test f - mf_CollisionSize -
    // kBaseDistance is greater than near, so the shortened distance below cannot fall under the
    // minimum.
    if (f <= kBaseDistance + near + v->mf_CollisionSize) {
      if (keep) v->mf_TrajDistance = remembered;
      return;
    }
    if (keep) {
      v->mf_TrajDistance = f - v->mf_CollisionSize - kBaseDistance;
      p = place();
    }
  } else {
    // Cleared on a free line, so these fields describe the latest test and not an older hit.
    v->mo_LastHitObject.ul_Word = 0;
    v->mi_LastHitCobFlags = v->mi_LastHitSurface = 0;
  }
  if (keep) v->mv_DesiredPosition = p;
  *out = 1;
}

void CAM_Main_SnapToZone(OBJ_tdst_GameObject* camera) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  if (!zone || !actor) return;
  v->mi_Side = FirstFreeSide(camera);
  // With no free side the pose is left untouched and mi_Side stays -1.
  if (v->mi_Side < 0) return;
  v->mv_PoseOrigin = v->mv_DesiredPosition;
  v->mf_PoseFov = ZoneVar<float>(zone, offsetof(Z, mf_FieldOfView));
  v->mv_PoseOrigin.z += ZShift(camera, 0);
  const V aim = TrajectoryAim(zone, actor, v->mv_HeroPoint);
  V d = Sub(aim, v->mv_PoseOrigin);
  float height = 0.0f;
  CAM_Zone_GetTrajectoryHeight(zone, &height, v->mf_TrajDistance, 1);
  d.z += height;
  v->mv_PoseDirection = Normalised(d);
  TurnAsideWhenOpposite(v);
  v->mv_ViewDirection = v->mv_PoseDirection;
  // A blend already at 1 makes CAM_Main_BlendPose finish in this one call, whatever the speed.
  v->mf_PoseBlend = 1.0f;
  // -1 matches none of the kinds tested there, so the origin and direction prepared here are used
  // unchanged.
  v->mi_TargetKind = -1;
  i32 done = 0;
  CAM_Main_BlendPose(camera, &done, 2.0f);
}

// Advances the pose blend by one step and reports 1 at its end. Callers must have set the start
// pose, mi_TargetKind and mf_PoseBlend; for kinds not refreshed here, the target pose too.
void CAM_Main_BlendPose(OBJ_tdst_GameObject* camera, i32* out, float speed) {
  MOD_LogCall("CAM_Main_BlendPose %u %.9g", plat::PtrToWord(camera), static_cast<double>(speed));
  *out = 0;
  const float dt = RealDt(camera);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  const bool freeZone = zone && ZoneVar<i32>(zone, offsetof(Z, mi_ZoneType)) == CAM_C_ZoneFreeCamera;
  const i32 kind = v->mi_TargetKind;
  // At speed 2 and dt 0.02 each call adds 0.08, so a blend from 0 ends on the thirteenth call.
  // fmin returns exactly 1 at the cap, which the equality tests below rely on.
  float b = std::fmin(v->mf_PoseBlend + 2.0f * speed * dt, 1.0f);
  // 2. The target pose.
  const auto lookAim = [&]() {
    V offset;
    const V fallback = v->mv_DefaultLookAtOffset;
    CAM_Main_GetLookAtOffset(camera, &offset, &fallback);
    return Add(PositionOf(actor), offset);
  };
  if (kind == 0 || kind == 4) {
    if (ZoneVar<i32>(zone, offsetof(Z, mi_CameraOnActor))) {
      i32 ok = 0;
      CAM_Main_UpdateHeroReference(camera, &ok);
    }
  } else if ((kind == 3 || kind == 16) && freeZone) {
    if (HeroInt(kHeroVar1364At) != 0 || ZoneVar<i32>(zone, offsetof(Z, mi_CameraOnActor)) != 0) {
      i32 ok = 0;
      // Tried again on each call, so the target follows a moving actor. A blocked side, or a
      // stored -1 or 8, leaves the earlier mv_DesiredPosition in use.
      CAM_Main_TrySidePosition(camera, &ok, v->mi_Side, 0, 1);
      v->mv_PoseOrigin = v->mv_DesiredPosition;
      v->mv_PoseOrigin.z += ZShift(camera, 0);
    }
  } else if (kind == 2 || kind == 3 || kind == 16) {
    const float near = ZoneVar<float>(zone, offsetof(Z, mf_TrajMin)), far = ZoneVar<float>(zone, offsetof(Z, mf_TrajMax));
    const V aim = lookAim();
    if (ZoneVar<float>(zone, offsetof(Z, mf_UseStartTrajDistance)) != 0.0f) {
      v->mf_TrajDistance = ZoneVar<float>(zone, offsetof(Z, mf_StartTrajDistance));
      i32 limited = 0;
      CAM_Main_LimitTrajDistance(camera, &limited, near, far - 0.2f);
    } else {
      // Without a start distance the middle of the range is taken: 1 and 4 give 2.5.
      v->mf_TrajDistance = (near + far) / 2.0f;
    }
    const float angle = ZoneVar<float>(zone, offsetof(Z, mf_StartAngle));
    V offset{0.0f, v->mf_TrajDistance + kBaseDistance, 0.0f};
    if (angle > 0.0f) {
      const V x{1.0f, 0.0f, 0.0f};
      V axis = x;
      if (zone) AI_EvalFunc_MATHLocalToGlobal_C(zone, &x, &axis);
      offset = Scale(Normalised(TurnAboutUp(axis, angle * kDegrees)), std::fabs(v->mf_TrajDistance + kBaseDistance));
    }
    v->mf_AimDistance = LengthXY(offset);
    V desired = Add(aim, offset);
    if (!(angle > 0.0f)) {
      const V from = Sub(PositionOf(camera), aim);
      const float h = LengthXY(from);
      // Without a start angle the camera keeps its bearing. An offset of (3, 4) is 5 long, so at
      // an aim distance of 10 it becomes (6, 8). Directly above or below the aim there is no
      // bearing, and the offset along Y stays.
      if (h > 0.0f) desired = V{aim.x + from.x * v->mf_AimDistance / h, aim.y + from.y * v->mf_AimDistance / h, aim.z};
    }
    v->mv_DesiredPosition = desired;
    v->mv_PoseOrigin = desired;
    v->mv_PoseOrigin.z += ZShift(camera, 0);
    v->mf_PoseFov = ZoneVar<float>(zone, offsetof(Z, mf_FieldOfView));
    const V line = Sub(v->mv_PoseOrigin, aim);
    OBJ_tdst_GameObject* hit = nullptr;
    CAM_Main_RayTest(camera, &hit, &aim, &line, -1, 0, 0, kRayPullIn);
    if (hit) {
      const i32 side = FirstFreeSide(camera);
      // 8 means no side was free, and CAM_Main_TrySidePosition turns it down. mv_DesiredPosition
      // then still holds the position set above.
      v->mi_Side = side < 0 ? 8 : side;
      v->mv_PoseOrigin = v->mv_DesiredPosition;
      v->mv_PoseOrigin.z += ZShift(camera, 0);
    }
  } else if (kind == 8) {
    v->mv_PoseOrigin = Add(lookAim(), V{0.0f, v->mf_TrajDistance + kBaseDistance, 0.0f});
  }
  // 3. A blocked line makes the camera jump.
  if (!v->mi_ShotVar832 && b < 1.0f) {
    // The line runs from where the camera is now, not from the start pose. A hit sets b to 1, so
    // position, direction and field of view all land in this call.
    const V at = PositionOf(camera);
    const V line = Sub(v->mv_PoseOrigin, at);
    i32 blocked = 0;
    CAM_Main_CachedRayTest(camera, &blocked, kPoseRaySlot, &at, &line, -1, 0, 0, kRayPullIn);
    if (blocked) b = 1.0f;
  }
  // 4. The position.
  const V position = Blend(v->mv_PoseStartPosition, v->mv_PoseOrigin, b);
  CAM_Main_SetPosition(camera, &position);
  // 5. The hero seen or hidden.
  const float toHead = Length(Sub(position, Add(v->mv_HeroPoint, V{0.0f, 0.0f, 1.5f})));
  // Hides once the camera is within 0.75 of the head or the blend is past 0.9; the next line shows
  // again by the reverse distance test. Until a test holds, visibility stays as it was.
  if ((kind == 0 || kind == 4) && (toHead < 0.75f || b > 0.9f)) CAM_Main_ShowHeroEntourage(camera, 0);
  if ((kind == 1 || kind == 3) && (toHead >= 0.75f || b > 0.9f)) CAM_Main_ShowHeroEntourage(camera, 1);
  // 6. The direction.
  V d;
  if (freeZone && (kind == 2 || kind == 3 || kind == 8 || kind == 14)) {
    // Worked out from the position just reached, so the aim holds while the camera travels. Kinds
    // 2 and 3 still ease in from the start direction; 8 and 14 face the aim at once.
    d = Sub(TrajectoryAim(zone, actor, v->mv_HeroPoint), position);
    float height = 0.0f;
    CAM_Zone_GetTrajectoryHeight(zone, &height, -1.0f, 1);
    d.z += height;
    v->mv_PoseDirection = Normalised(d);
    if (kind == 2 || kind == 3) d = Blend(v->mv_PoseStartDirection, v->mv_PoseDirection, b);
  } else if (kind == 9) {
    d = Sub(v->mv_HeroPoint, position);
    d.z += 0.75f;
    // The turn grows with the blend: 90 degrees on the axis gives 45 at b = 0.5.
    d = TurnAboutUp(d, v->mv_TurnAxis.z * kDegrees * b);
    v->mv_PoseDirection = Normalised(d);
  } else {
    d = Blend(v->mv_PoseStartDirection, v->mv_PoseDirection, b);
  }
  // 7. The banking.
  V k = kUp;
  if ((kind == 10 || kind == 11) && !IsNull(v->mv_PoseBanking)) k = Blend(v->mv_PoseStartBanking, v->mv_PoseBanking, b);
  // 8. The orientation.
  const V sight = Normalised(d);
  AI_EvalFunc_OBJOrientBySight_C(camera, &sight, &kUp);
  v->mv_ViewDirection = d;
  if (v->mi_ShotKind != 0) {
    V world;
    // Must follow the orientation above, because the banking is converted through the camera's new
    // axes.
    AI_EvalFunc_MATHLocalToGlobal_C(camera, &k, &world);
    k = world;
  }
  AI_EvalFunc_OBJSetBanking_C(camera, &k);
  // 9. The field of view; at the end exactly the pose's.
  const float fov = b == 1.0f ? v->mf_PoseFov : v->mf_PoseStartFov + (v->mf_PoseFov - v->mf_PoseStartFov) * b;
  // A value that is not finite is held back, and the previous field of view stays.
  if (std::isfinite(fov)) AI_EvalFunc_CAMSetFieldOfView_C(0, fov);
  v->mf_PoseBlend = b;
  *out = b == 1.0f ? 1 : 0;
}

void CAM_Main_UpdateHeroReference(OBJ_tdst_GameObject* camera, i32* out) {
  *out = 0;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  // Without a zone nothing is changed and *out stays 0.
  if (!v || !v->mo_CurrentZone.Get()) return;
  v->mf_PoseFov = ZoneVar<float>(v->mo_CurrentZone.Get(), offsetof(Z, mf_FieldOfView));
  const V sight = HeroSight();
  V origin = Add(v->mv_HeroPoint, V{0.0f, 0.0f, 1.5f});
  v->mv_PoseDirection = sight;
  const i32 state = HeroInt(kHeroStateAt);
  if (state == 1091) {
    // Moves the eye back against the sight, by 0.5 in this state and 0.25 in the next two. In
    // other states it moves back 0.75, and only when something blocks the 0.75 ahead.
    origin = Sub(origin, Scale(sight, 0.5f));
  } else if (state == 1092 || state == 1093) {
    origin = Sub(origin, Scale(sight, 0.25f));
  } else {
    const V ray = Scale(sight, 0.75f);
    i32 blocked = 0;
    CAM_Main_CachedRayTest(camera, &blocked, -1, &origin, &ray, -1, 0, 0, kRayPullIn);
    if (blocked) origin = Sub(origin, ray);
  }
  v->mv_PoseOrigin = origin;
  TurnAsideWhenOpposite(v);
  *out = 1;
}

void CAM_Main_OrbitWithStick(OBJ_tdst_GameObject* camera) {
  const u32 global = R().global;
  const float dt = RealDt(camera);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  // A pad outside the two gives a still stick.
  V stick = kNull;
  // Entries are 12 bytes, three floats, after a first 4 bytes: pad 1 starts 16 bytes into
  // mv_Stick2.
  if (v->mi_PadIndex >= 0 && v->mi_PadIndex < GLOBAL_C_Pads)
    MOD_ReadOtherVar(global, offsetof(Global_tdst_Vars, mv_Stick2) + 4 + 12 * static_cast<u32>(v->mi_PadIndex), &stick,
                     12);
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  const float step = dt * v->mf_OrbitStickSpeed * 50.0f;
  if (stick.x > 0.5f || stick.x < -0.5f) {
    // The stick acts as a switch beyond 0.5, not in proportion. The step is in degrees: dt 0.02
    // and speed 1 give 1 degree.
    v->mf_OrbitAngle += stick.x > 0.5f ? -step : step;
    const float lo = ZoneVar<float>(zone, offsetof(Z, mf_OrbitMin)), hi = ZoneVar<float>(zone, offsetof(Z, mf_OrbitMax));
    // Limits apply only while the stick is pushed.
    v->mf_OrbitAngle = v->mf_OrbitAngle > hi ? hi : v->mf_OrbitAngle < lo ? lo : v->mf_OrbitAngle;
  }
  V actorAt;
  CAM_Main_GetActorPosition(camera, &actorAt, v->mo_TrackedActor.Get());
  // The whole angle is applied to the camera's present position, so the camera must be put back at
  // its unturned place before each call. Otherwise turns add up: 10 degrees twice gives 20.
  const V turned = TurnAboutUp(Sub(PositionOf(camera), actorAt), v->mf_OrbitAngle * kDegrees);
  const V at = Add(actorAt, turned);
  CAM_Main_SetPosition(camera, &at);
}

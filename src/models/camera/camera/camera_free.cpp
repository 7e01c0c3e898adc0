// The free camera: the behaviour of free-camera zones. It orbits the hero at
// a distance the player sets with the camera stick, follows him across at
// once and up or down only when it must, keeps him on screen, turns around
// walls and the companion, and hands over to a shot when it cannot keep a
// clear view. Everything works on real time, so slow motion does not slow it.
#include <cmath>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "models/camera/camera/camera_shared.h"
#include "models/managers/global/global.h"

using namespace camshared;

namespace {

constexpr u32 kGsInvertCameraXAt = 16;
constexpr i32 kReportWall = 128, kReportFloor = 64, kReportCrush = 0x100000;
constexpr i32 kSurfaceCamera = 0x400;
constexpr float kNoProjection = 2147483648.0f;  // 2^31: the point does not project
constexpr float kDegrees = 0.017453f;

bool HasReport(OBJ_tdst_GameObject* camera, i32 kind) { return AI_EvalFunc_COLHasReport_C(camera, kind) != 0; }

// Returns the object struck, or null when the way is clear. Callers pass the whole segment as dir,
// for instance camera minus hero point, not a unit direction.
OBJ_tdst_GameObject* RayHit(OBJ_tdst_GameObject* camera, V from, V dir, i32 filter) {
  OBJ_tdst_GameObject* hit = nullptr;
  CAM_Main_RayTest(camera, &hit, &from, &dir, -1, 0, 0, filter);
  return hit;
}

float Clamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }
float SignOf(float x) { return x < 0.0f ? -1.0f : 1.0f; }
bool InRange(i32 x, i32 lo, i32 hi) { return x >= lo && x <= hi; }

// The zone's fixed start offset: its local X axis turned about the vertical
// by the start angle, as long as the radius of the distance.
V StartOffset(OBJ_tdst_GameObject* zone, float distance) {
  // The stored angle is in degrees, hence kDegrees. The length is kBaseDistance plus the distance
  // because trajectory distances count from that base, so a negative distance still gives a usable
  // radius while the sum stays above zero.
  const V x = LocalAxis(zone, V{1.0f, 0.0f, 0.0f});
  const V turned = TurnAboutUp(x, ZoneVar<float>(zone, offsetof(Z, mf_StartAngle)) * kDegrees);
  return Scale(Normalised(turned), kBaseDistance + distance);
}

// The horizontal part of desired - target put at the radius, the height kept.
void ToRadius(V* desired, V target, float radius) {
  // Only x and y are scaled. An offset of (3, 4) has length 5, so a radius of 10 turns it into (6,
  // 8), while desired->z is left alone.
  const V h = Flat(Sub(*desired, target));
  const float n = LengthXY(h);
  // With desired straight above or below the target there is no bearing to keep, and the division
  // would be by zero. Written this way round, the test turns away a NaN length as well.
  if (!(n > 0.0f)) return;
  desired->x = target.x + h.x * radius / n;
  desired->y = target.y + h.y * radius / n;
}

// One frame's state shared by its steps.
struct Frame {
  OBJ_tdst_GameObject* camera;
  CAM_Main_tdst_Vars* v;
  OBJ_tdst_GameObject* zone;
  OBJ_tdst_GameObject* actor;
  V target;  // T
  V right, left;  // R and L
  // mn and mx bound mf_TrajDistance for this frame. mx lies 0.2 under the zone's own maximum, so
  // it is not interchangeable with mf_TrajMax.
  float dt, mn, mx;
  i32 mode;
  bool inverted;
  // These flags gather decisions that are acted on later in the frame: restart asks step 23 for a
  // blend, speedZero leaves that blend's speed at 0, clamped tells step 7 to keep the present
  // distance, moved enables the height check of step 21, and blocked is the input to Rotate.
  bool restart = false, speedZero = false, clamped = false, moved = false, blocked = false;
  // The orbit step of Rotate flips its turn value once more. A value flipped here beforehand
  // therefore comes out unchanged, and an automatic turn goes the same way whether or not the
  // player has inverted the axis.
  float Flip(float x) const { return inverted ? -x : x; }
};

// Hand over to the shot behaviour with a target kind.
void HandOver(Frame& f, i32 kind) {
  CAM_Main_tdst_Vars* v = f.v;
  // Hero actions 149 to 177 and states 1093 to 1095 override the caller's kind, so a request for 7
  // becomes 16 there.
  if (InRange(v->mi_HeroAction, 149, 177) || InRange(HeroInt(kHeroStateAt), 1093, 1095)) kind = 16;
  v->mi_TargetKind = kind;
  v->mi_ShotRequested = 1;
  if (v->mi_FreeOrientLocked == 1) v->mi_FreeOrientLocked = 0;
  // This does not end the frame: Rotate and the remaining steps of CAM_Main_FreeCamera still run
  // after it. Clearing mf_BlockedSince makes a view that stays blocked serve its full waiting time
  // again.
  AI_EvalFunc_AITrackChange_C(2, R().shot);
  v->mf_BlockedSince = 0.0f;
}

// Rotation: blocked view, companion framing, companion before the lens, wall
// slide, facing check, idle re-centring and the orbit by the sideways value.
void Rotate(Frame& f) {
  OBJ_tdst_GameObject* camera = f.camera;
  CAM_Main_tdst_Vars* v = f.v;
  OBJ_tdst_GameObject* zone = f.zone;
  const float now = AI_EvalFunc_TIMEGet_C();
  // x is the turn wanted this frame. It starts as the player's sideways push, the steps below may
  // replace it, and step 7 turns the final value into an angle.
  float x = f.right.x;
  const V at = PositionOf(camera);
  const V raised = Add(f.target, V{0.0f, 0.0f, 0.5f});
  // A zone with its start distance and paramA set but paramB clear skips the blocked-view step.
  // Step 17 puts such a camera back at the fixed start side while both sticks rest, so turning or
  // shortening here would work against it.
  const bool useStart = ZoneFlag(zone, offsetof(Z, mf_UseStartTrajDistance));
  const bool paramA = ZoneFlag(zone, offsetof(Z, mf_TrajParamA)), paramB = ZoneFlag(zone, offsetof(Z, mf_TrajParamB));
  // 1. A blocked view.
  if (!useStart || !paramA || paramB) {
    if (!f.blocked || v->mf_IdleClock >= v->mf_IdleDelay) {
      v->mf_BlockedSince = 0.0f;
    } else {
      // Zero means the clock is not running, so the time is noted only on the first blocked frame
      // and the elapsed tests below measure one unbroken blockage.
      if (v->mf_BlockedSince == 0.0f) v->mf_BlockedSince = now;
      // Slot 16 is the hero-to-camera ray that step 18 casts outside mode 7, so these flags
      // describe what blocks the view in this same frame. The mode 7 branch does not use them.
      const i32 flags = v->mi_RaySlotSurface[16];
      if (f.mode == 7) {
        // mi_NormalObstacleTest is set by frames outside mode 7 and cleared in mode 7 once the
        // right stick moves or the zone keeps its view. After that the hand-over stays off until a
        // frame outside mode 7 sets it again.
        if (AI_EvalFunc_TIMEElapsed_C(v->mf_BlockedSince, 0.15f) && v->mi_NormalObstacleTest && AtRest(f.right))
          HandOver(f, 16);
      } else if (!(flags & kSurfaceCamera)) {
        if (HeroInt(kHeroStateAt) == 1042) {
          HandOver(f, 7);
        } else if (AI_EvalFunc_TIMEElapsed_C(v->mf_BlockedSince, 0.75f) && AtRest(f.right)) {
          HandOver(f, 7);
        } else if (AtRest(f.right.x) && (!(flags & kSurfaceCamera) || AtRest(f.left))) {
          const bool hit = CachedBlocked(camera, 18, raised, Sub(at, raised), 0x63);
          // Before the 0.75 seconds are up, the camera first tries to come closer by 0.1. When
          // that would reach the minimum, or the second ray is blocked too, it turns instead.
          const float n = v->mf_TrajDistance - 0.1f;
          if (n <= f.mn || hit) {
            // CAM_Main_ComputeOrbitPosition reads mf_YawSpeed, so a trial turn is stored just for
            // the call and cleared afterwards. If the trial place is blocked the camera turns the
            // other way, and step 7 then works out the real speed.
            v->mf_YawSpeed = f.dt * v->mf_OrbitStickSpeed * 2.0f;
            V q;
            CAM_Main_ComputeOrbitPosition(camera, &q);
            const bool side = CachedBlocked(camera, 17, raised, Sub(q, raised), 0x61);
            x = f.Flip(side ? -1.0f : 1.0f);
            v->mf_YawSpeed = 0.0f;
          } else {
            v->mf_TrajDistance = n;
            f.restart = true;
            if (n > f.mn) v->mf_AimDistance -= 0.1f;
            v->mf_TrajDistance = Clamp(v->mf_TrajDistance, f.mn, f.mx);
            if (v->mf_TrajDistance == f.mn) v->mf_AimDistance = kBaseDistance + f.mn;
          }
        }
      } else if (AI_EvalFunc_TIMEElapsed_C(v->mf_BlockedSince, 0.75f) && AtRest(f.right) && AtRest(f.left)) {
        HandOver(f, 7);
      }
    }
  }
  // 2. The companion kept inside the screen.
  if (v->mi_FreecamRequest) {
    V p;
    CAM_Main_GetCompanionEdgeProjection(camera, &p);
    // A null result means there is no companion or it already stands between 0.15 and 0.85 of the
    // screen's width; the request is then dropped. At p.x = 0.1 the request stays and the camera
    // turns by -1.
    if (!IsNull(p) && p.x < kNoProjection) {
      if (p.x < 0.15f) x = f.Flip(-1.0f);
      else if (p.x > 0.85f) x = f.Flip(1.0f);
    } else {
      v->mi_FreecamRequest = 0;
    }
  }
  // 3. The companion before the lens.
  OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1);
  if (companion && v->mf_IdleClock < v->mf_IdleDelay) {
    const V h = Add(PositionOf(companion), V{0.0f, 0.0f, 1.8f});
    // 1.8 above the companion's position stands for its head. Within 0.8 of it the camera backs
    // off by 0.5, unless the player is working the distance, in which case the stick keeps
    // control.
    if (Length(Sub(at, h)) < 0.8f) {
      if (AtRest(f.right.y)) v->mf_TrajDistance += 0.5f;
      v->mf_AimDistance = kBaseDistance + v->mf_TrajDistance;
      const V sight = SightOf(camera), to = Sub(h, at);
      const float a = AI_EvalFunc_MATHVecAngleSigned_C(&sight, &to, &kUp);
      if (a < 0.0f) x = x < 0.3f ? f.Flip(-1.0f) : 0.0f;
      else x = x > 0.3f ? f.Flip(1.0f) : 0.0f;
    }
  }
  // 4. Sliding along a wall.
  bool sliding = false;
  // Sliding yields to any turn already chosen and to the distance stick, so it acts only when
  // nothing else moves the camera.
  if (HasReport(camera, kReportWall) && AtRest(x) && AtRest(f.right.y) && v->mf_TrajDistance >= f.mn) {
    OBJ_tdst_GameObject* other = AI_EvalFunc_COLGetReportOther_C(camera, kReportWall);
    const bool wall = (AI_EvalFunc_COLGetReportSurfaceFlags_C(camera, kReportWall) & 0x20E) != 0 ||
                      (other && (AI_EvalFunc_COLGetCobElementFlags_C(other) & 0x02) != 0);
    if (wall) {
      // A slide lasts about 0.05 seconds from first contact. After that sliding stays false and
      // the clock is cleared below, so a wall still reported on the next frame opens a new window.
      if (v->mf_WallSlideSince == 0.0f || !AI_EvalFunc_TIMEElapsed_C(v->mf_WallSlideSince, 0.05f)) {
        V normal = kNull;
        AI_EvalFunc_COLGetReportNormal_C(camera, kReportWall, &normal);
        const V n = Flat(normal), s = Flat(SightOf(camera));
        // Both vectors are flattened, so the sign tells only on which side of the wall's normal
        // the camera looks; a slope in the wall or a tilt of the camera does not affect the
        // choice.
        x = AI_EvalFunc_MATHVecAngleSigned_C(&n, &s, &kUp) >= 0.0f ? f.Flip(-1.0f) : f.Flip(1.0f);
        if (v->mf_WallSlideSince == 0.0f) v->mf_WallSlideSince = now;
        sliding = true;
      } else {
        v->mi_WallCrossed = 1;
      }
    }
  }
  if (!sliding) {
    v->mf_WallSlideSince = 0.0f;
    // 5. The camera facing the hero with something behind the lens.
    if (AtRest(x) && AtRest(f.right.y) && HeroInt(kHeroVar1364At) != 0) {
      const bool behind = CachedBlocked(camera, 19, at, LocalAxis(camera, V{0.0f, 1.0f, 0.0f}), 0x40);
      const V sight = SightOf(camera), heroSight = SightOf(MOD_Object(R().hero));
      const float a = AI_EvalFunc_MATHVecAngleSigned_C(&sight, &heroSight, &kUp);
      // An angle beyond 90 degrees (1.570796 radians) between the two sights means that the camera
      // looks toward the hero's front.
      if (behind && (a > 1.570796f || a < -1.570796f)) {
        f.restart = true;
        const float span = ZoneVar<float>(zone, offsetof(Z, mf_TrajMax)) - f.mn;
        // This is the place within the zone's full range, with 0 for an empty range. For limits 2
        // and 6 a distance of 3 gives 0.25, so the camera comes in by 0.5; a distance of 5 gives
        // 0.75, so it turns toward the freer side.
        const float r = span != 0.0f ? (v->mf_TrajDistance - f.mn) / span : 0.0f;
        if (r <= 0.5f) {
          v->mf_TrajDistance -= 0.5f;
          v->mf_AimDistance = kBaseDistance + v->mf_TrajDistance;
        } else {
          // Measures the room along one local axis, up to 100 units; 100 also stands for no hit.
          const auto freeDistance = [&](V axis) {
            if (!RayHit(camera, at, Scale(LocalAxis(camera, axis), 100.0f), 0x61)) return 100.0f;
            V p = kNull;
            AI_EvalFunc_COLGetRayHitPoint_C(camera, &p);
            return Length(Sub(p, at));
          };
          const float plus = freeDistance(V{1.0f, 0.0f, 0.0f}), minus = freeDistance(V{-1.0f, 0.0f, 0.0f});
          // Nearly equal room on both sides gives no turn. Two clear sides, for example, compare
          // as 100 against 100.
          if (std::fabs(plus - minus) >= 0.1f) x = f.Flip(minus < plus ? 1.0f : -1.0f);
        }
      }
    }
    // 6. Re-centring after a time without input.
    if (v->mf_IdleClock >= v->mf_IdleDelay) {
      if (f.mode == 7) {
        v->mf_IdleClock = 0.0f;
      } else {
        // Idle turning starts only if all eight side positions pass; the first failure ends the
        // loop and restarts the idle clock.
        bool all = true;
        for (i32 side = 0; side < 8 && all; ++side) {
          i32 ok = 0;
          CAM_Main_TrySidePosition(camera, &ok, side, 0, 0);
          all = ok != 0;
        }
        if (!all) {
          v->mf_IdleClock = 0.0f;
        } else {
          if (HasReport(camera, kReportWall)) CAM_Main_ToggleSide(camera);
          f.restart = true;
          x = v->mi_SideFlipped == 1 ? 0.4f : -0.4f;
          // Holding the clock past the delay keeps the turn going on the following frames until
          // step 9 sees input and sets it back to zero.
          v->mf_IdleClock = v->mf_IdleDelay + 1.0f;
          // The move to the minimum distance is blended on the frame that makes it. Later idle
          // frames are already at the minimum and must not start the blend afresh.
          if (v->mf_TrajDistance == f.mn) f.restart = false;
          v->mf_TrajDistance = f.mn;
        }
      }
    }
  }
  // 7. The orbit.
  if (!AtRest(x)) {
    x = f.Flip(x);
    const bool slow = HasReport(camera, kReportWall) || v->mf_TrajDistance < f.mn;
    // Near a wall or under the minimum distance the size of the push is ignored: a push of 0.5
    // counts as 1, and the resulting speed is then halved.
    if (slow) x = SignOf(x);
    const float k = (std::fabs(x) - kStickRest) / 0.7f * SignOf(x);
    v->mf_YawSpeed = f.dt * v->mf_OrbitStickSpeed * k * 2.0f;
    if (slow) v->mf_YawSpeed *= 0.5f;
    // Turning about the vertical through the target keeps radius and height, so only the bearing
    // changes. CAM_Main_ComputeOrbitPosition uses the same negative sign; the two must agree or
    // its trial turn would predict the wrong side.
    v->mv_DesiredPosition = Add(f.target, TurnAboutUp(Sub(v->mv_DesiredPosition, f.target), -v->mf_YawSpeed));
  } else {
    v->mf_YawSpeed = 0.0f;
  }
}

}  // namespace

// Runs once per frame in a fixed order. Steps 1 to 17 settle the target, the distance and
// mv_DesiredPosition; step 18 tests the view from where the camera stood at the end of the last
// frame; Rotate adjusts the result, and only then is the camera blended, placed and aimed. State
// that must outlive the frame is kept in v.
int CAM_Main_FreeCamera() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  Refs& r = R();
  // 1. Start.
  if (v->mi_DebugZoneStandard) MOD_Report("CAM_Main_FreeCamera");
  i32 candidates = 0;
  CAM_Main_HasActiveZones(camera, &candidates);
  if (candidates && r.zoneArbitration) AI_EvalFunc_AITrackChange_C(3, r.zoneArbitration);
  Frame f{camera, v, v->mo_CurrentZone.Get(), v->mo_TrackedActor.Get(), kNull, kNull, kNull, 0.0f, 0.0f, 0.0f, 0, false};
  // The behaviour sits idle without a zone, while the display float is not zero, in requested
  // state 4, or when the tracked actor is not the one in slot 0.
  if (!f.zone || AI_EvalFunc_WORGetDisplayFloat_C() != 0.0f || RequestedState() == 4 || !f.actor ||
      f.actor != AI_EvalFunc_AIGetActorSlot_C(0))
    return MOD_Return();
  OBJ_tdst_GameObject* zone = f.zone;
  f.dt = RealDt(camera);
  f.mode = HeroInt(kHeroModeAt);
  f.inverted = IntOf(r.gameState, kGsInvertCameraXAt) != 0;
  const float now = AI_EvalFunc_TIMEGet_C();
  V look;
  const V fallback = v->mv_DefaultLookAtOffset;
  CAM_Main_GetLookAtOffset(camera, &look, &fallback);
  V actorAt;
  CAM_Main_GetActorPosition(camera, &actorAt, f.actor);
  const V T = Add(actorAt, look);
  f.target = T;
  const bool cameraOnActor = ZoneVar<i32>(zone, offsetof(Z, mi_CameraOnActor)) != 0;
  const bool useStart = ZoneFlag(zone, offsetof(Z, mf_UseStartTrajDistance));
  const bool paramA = ZoneFlag(zone, offsetof(Z, mf_TrajParamA)), paramB = ZoneFlag(zone, offsetof(Z, mf_TrajParamB));
  const bool moveWithTarget = ZoneVar<i32>(zone, offsetof(Z, mi_MoveWithTarget)) != 0;
  const float startDistance = ZoneVar<float>(zone, offsetof(Z, mf_StartTrajDistance));
  // 2. Field of view.
  if (v->mi_FreeReset == 1) {
    float fov = 0.0f;
    CAM_Zone_GetFieldOfViewBase(zone, &fov);
    if (std::isfinite(fov)) AI_EvalFunc_CAMSetFieldOfView_C(0, fov);
  } else {
    CAM_Main_UpdateFieldOfView(camera);
  }
  // 3. A new look-at offset.
  if (!Same(look, v->mv_LookOffsetInUse)) {
    v->mv_LookOffsetInUse = look;
    f.restart = true;
    if (v->mf_BlendStartTime == 0.0f) v->mf_BlendStartTime = now;
  }
  // 4. Limits.
  const float zoneMin = ZoneVar<float>(zone, offsetof(Z, mf_TrajMin)), zoneMax = ZoneVar<float>(zone, offsetof(Z, mf_TrajMax));
  f.mn = zoneMin;
  f.mx = zoneMax - 0.2f;
  const float mn = f.mn, mx = f.mx;
  // Coming from another free-camera zone, the distance is kept and only clamped: with limits 2 and
  // 5.8, 7 becomes 5.8 and 4 stays. The clamped flag stops step 7 from replacing it with the
  // middle of the range.
  if (v->mi_ZoneChanged && ZoneVar<i32>(v->mo_PreviousZone.Get(), offsetof(Z, mi_ZoneType)) == CAM_C_ZoneFreeCamera) {
    if (v->mf_TrajDistance > mx) v->mf_TrajDistance = mx;
    else if (v->mf_TrajDistance < mn) v->mf_TrajDistance = mn;
    v->mi_FreeOrientLocked = 1;
    f.clamped = true;
  }
  i32 limited = 0;
  CAM_Main_LimitTrajDistance(camera, &limited, mn, mx);
  // 5. The first frame places the camera from scratch.
  if (v->mi_FreeReset == 1) {
    CAM_Main_ResetBlend(camera);
    V p;
    if (!useStart || paramB) {
      // Without a start distance the middle of the zone's range is used, so limits 2 and 6 give 4.
      v->mf_TrajDistance = useStart ? Clamp(startDistance, mn, mx) : (zoneMin + zoneMax) / 2.0f;
      for (i32 side = 0; side < 8; ++side) {
        i32 ok = 0;
        CAM_Main_TrySidePosition(camera, &ok, side, 0, 1);
        // The sides are tried in order and the first that fits wins. If none does, whatever
        // mv_DesiredPosition then holds is used.
        if (ok) break;
      }
      p = v->mv_DesiredPosition;
    } else {
      v->mf_TrajDistance = Clamp(startDistance, mn, mx);
      p = Add(T, StartOffset(zone, v->mf_TrajDistance));
      v->mv_DesiredPosition = p;
    }
    // The height shift goes into p only. mv_DesiredPosition stays free of it because step 20 adds
    // the shift on its own.
    p.z += ZShift(camera, 0);
    const V u = Sub(p, T);
    const V from = Add(T, Scale(Normalised(u), 0.1f));
    if (CachedBlocked(camera, 14, from, Sub(p, from), 0x42)) {
      V hit = kNull;
      AI_EvalFunc_COLGetRayHitPoint_C(camera, &hit);
      // The camera stops short of the obstacle by its collision size: a hit 4 units from the
      // target with a size of 0.3 puts it at 3.7.
      p = Add(T, Scale(Normalised(u), Length(Sub(hit, T)) - v->mf_CollisionSize));
    }
    CAM_Main_SetPosition(camera, &p);
    v->mf_AimDistance = LengthXY(Sub(p, T));
    // A zero x marks the target point as unset, which makes step 10 take the current target whole
    // instead of following it in height.
    v->mv_TargetPoint = kNull;
    v->mi_StartBlendPending = 0;
    v->mf_FollowClock = 0.0f;
    v->mi_FreeOrientLocked = 0;
    v->mi_ReplaceNoBlend = 0;
  }
  // 6.
  if (f.mode == 7 && v->mi_NormalObstacleTest) v->mi_FreeOrientLocked = 0;
  // 7. A pending re-placement.
  if (v->mi_FreeOrientLocked == 1) {
    v->mi_StartBlendPending = 0;
    if (v->mi_ReplaceNoBlend) {
      CAM_Main_ResetBlend(camera);
      f.clamped = true;
      v->mi_Recentre = 1;
      v->mi_StartBlendPending = 1;
      f.speedZero = true;
      v->mi_FreeOrientLocked = 0;
    }
    // Keeps the camera's present bearing from the target and changes only the radius, with the
    // height set to the target's own. It also ends the re-placement.
    const auto onCameraSide = [&]() {
      v->mf_AimDistance = kBaseDistance + v->mf_TrajDistance;
      const V h = Flat(Sub(PositionOf(camera), T));
      const V d = Scale(Normalised(h), v->mf_AimDistance);
      v->mv_DesiredPosition = V{T.x + d.x, T.y + d.y, T.z};
      v->mi_FreeOrientLocked = 0;
    };
    if (!useStart) {
      if (!f.clamped) v->mf_TrajDistance = (zoneMin + zoneMax) / 2.0f;
      onCameraSide();
    } else if (paramB && (!v->mi_ReplaceNoBlend || paramA)) {
      v->mf_TrajDistance = Clamp(startDistance, mn, mx);
      v->mi_StartBlendPending = v->mi_Recentre = 1;
      onCameraSide();
    } else {
      v->mf_TrajDistance = Clamp(startDistance, mn, mx);
      // This branch leaves mi_FreeOrientLocked set unless the no-blend case above has cleared it.
      // The fixed start side is then applied again each frame until step 25 finds the camera
      // within 0.01 of its goal.
      v->mv_DesiredPosition = Add(T, StartOffset(zone, v->mf_TrajDistance));
      v->mf_AimDistance = LengthXY(Sub(v->mv_DesiredPosition, T));
      v->mi_StartBlendPending = v->mi_Recentre = 1;
    }
    // With the target point unset, step 10 takes T, so the height correction of step 11 adds zero
    // to the position just chosen.
    v->mv_TargetPoint = kNull;
    v->mf_FollowClock = 0.0f;
  }
  // 8. Sticks.
  f.right = Stick(offsetof(Global_tdst_Vars, mv_Stick2), v->mi_PadIndex);
  f.left = Stick(offsetof(Global_tdst_Vars, mv_Stick), v->mi_PadIndex);
  const bool wall = HasReport(camera, kReportWall);
  // Positive y lengthens the distance. Backing further into a wall is therefore refused while
  // pushing in is still allowed; mode 5 and a distance under the minimum drop both directions.
  if (f.mode == 5 || (wall && f.right.y > 0.0f) || v->mf_TrajDistance < mn) f.right.y = 0.0f;
  // 9. Idle clock.
  if (!v->mi_IdleRecentre) {
    v->mf_IdleClock = 0.0f;
  } else {
    i32 input = 0;
    CAM_Main_HasPlayerInput(camera, &input);
    v->mf_IdleClock = input ? 0.0f : v->mf_IdleClock + f.dt;
  }
  // 10. Whether the target point catches up in height.
  const i32 action = HeroAction();
  const bool hang = f.mode == 4 || f.mode == 5;
  if (v->mv_TargetPoint.x == 0.0f) {
    v->mv_TargetPoint = T;
  } else if (f.mode == 5 && HeroInt(kHeroVar72At) && !cameraOnActor) {
    // The height is held here, but a blend is noted so that the later catch-up does not jump.
    v->mi_Recentre = 0;
    v->mi_StartBlendPending = 1;
  } else {
    const float y1 = Projected(Add(v->mv_HeroPoint, V{0.0f, 0.0f, 0.75f})).y;
    // In hang modes y2 is not measured. The value 1 keeps it clear of the 0.1 limit used below.
    float y2 = 1.0f;
    if (hang) v->mi_StartBlendPending = 1;
    else y2 = Projected(Add(v->mv_HeroPoint, V{0.0f, 0.0f, 1.5f})).y;
    const V at = PositionOf(camera);
    const bool below = CachedBlocked(camera, 15, at, LocalAxis(camera, V{0.0f, 0.0f, -1.0f}), 0x6F);
    // Small vertical moves are ignored on purpose: the height catches up when the hero nears the
    // lower or upper edge of the picture, when the gap exceeds 3.75, when the right stick is used,
    // or in the listed special cases. A gap of 1 with the hero well inside the picture changes
    // nothing.
    if (y1 > 0.9f || (!hang && y2 < 0.1f) || (!hang && std::fabs(T.z - v->mv_TargetPoint.z) > 3.75f) ||
        !AtRest(f.right.x) || !AtRest(f.right.y) || action == 97 || action == 98 || action == 128 || action == 362 ||
        below || f.mode == 9 || f.mode == 7 || (!hang && ZoneVar<i32>(zone, offsetof(Z, mi_RecentreOutsideHang))) ||
        cameraOnActor)
      v->mi_Recentre = 1;
    if (action == 1 && AtRest(f.right) && !cameraOnActor) {
      v->mi_Recentre = v->mi_StartBlendPending = 1;
      f.speedZero = true;
    }
    if (InRange(action, 366, 373) && v->mf_IdleClock < v->mf_IdleDelay) v->mi_StartBlendPending = 1;
    i32 locked = 0;
    CAM_Main_IsTimeFactorLocked(camera, &locked);
    if (HeroInt(kHeroStateAt) == 1042 && action != 21 && !locked) {
      f.restart = true;
      f.speedZero = true;
    }
  }
  // 11. Following.
  if (v->mf_FollowClock >= 2.0f) v->mf_FollowClock = 0.0f;
  if (!v->mi_Recentre) {
    v->mf_FollowClock += f.dt;
    v->mv_TargetPoint.x = T.x;
    v->mv_TargetPoint.y = T.y;
  } else {
    v->mf_FollowClock = 0.0f;
    if (v->mi_StartBlendPending) {
      v->mi_StartBlendPending = 0;
      f.restart = true;
    }
    // Must come before mv_TargetPoint is overwritten, since it needs the old height. From 3 to 5
    // the camera's wanted position rises by 2 and its height over the target is kept.
    v->mv_DesiredPosition.z += T.z - v->mv_TargetPoint.z;
    v->mv_TargetPoint = T;
    v->mi_Recentre = 0;
  }
  // 12. Too close.
  if (v->mf_TrajDistance < mn) {
    const V at = PositionOf(camera);
    if (!AtRest(f.left)) {
      // While the hero is being steered, the distance is read back from where the camera really
      // is, not forced outward.
      v->mf_AimDistance = Length(Sub(at, T));
      v->mf_TrajDistance = v->mf_AimDistance - kBaseDistance;
    } else if (!wall && !HasReport(camera, kReportFloor)) {
      // The probe reaches back by the missing distance plus the collision size, so the camera only
      // starts to move out, by 0.15 a frame, if the whole way is clear.
      const V back = Scale(Normalised(Flat(Scale(SightOf(camera), -1.0f))), mn - v->mf_TrajDistance + v->mf_CollisionSize);
      if (!RayHit(camera, at, back, 0x40)) {
        v->mf_AimDistance += 0.15f;
        v->mf_TrajDistance = v->mf_AimDistance - kBaseDistance;
      }
    }
  }
  // 13. A fresh push.
  bool fresh = false;
  // The comparison is with the last accepted value, not the last frame, so a slow drift of the
  // stick also counts as a fresh push once it adds up to 0.1.
  if (std::fabs(f.right.y - v->mf_LastStickY) >= 0.1f) {
    v->mf_LastStickY = f.right.y;
    fresh = true;
  }
  // 14. Pulling back against something behind the lens.
  if (!AtRest(f.right.y) && f.right.y > 0.0f) {
    const V at = PositionOf(camera);
    if (CachedBlocked(camera, 5, at, Scale(Normalised(Flat(Scale(SightOf(camera), -1.0f))), 0.5f), 0x40))
      f.right.y = 0.0f;
  }
  // 15. Distance by stick.
  if (!AtRest(f.right.y) && !v->mi_LockDistance) {
    const float k = (std::fabs(f.right.y) - kStickRest) / 0.7f * SignOf(f.right.y);
    const float step = f.dt * 5.0f * k;
    v->mf_TrajDistance += step;
    // mf_AimDistance takes the step only strictly inside the limits; at either limit it is set
    // from the limit below. From 5.79 with a step of 0.08 and a maximum of 5.8, both end up
    // matching 5.8.
    if (v->mf_TrajDistance > mn && v->mf_TrajDistance < mx) v->mf_AimDistance += step;
    v->mf_TrajDistance = Clamp(v->mf_TrajDistance, mn, mx);
    if (v->mf_TrajDistance == mn) {
      v->mf_AimDistance = kBaseDistance + mn;
      if (fresh) v->mi_MinDistanceArmed = 1;
      if (std::fabs(f.right.x) < 0.4f && AtRest(f.left) && action != 21 && v->mi_MinDistanceArmed) {
        if (!v->mi_MinDistanceHold) {
          v->mi_MinDistanceHold = 1;
          v->mf_MinDistanceClock = 0.0f;
        } else {
          v->mf_MinDistanceClock += f.dt;
          if (v->mf_MinDistanceClock >= 0.75f) {
            v->mf_MinDistanceClock = -1.5f;
            // Disarmed before the rays are tried, so a blocked attempt also needs a fresh push
            // before the next one.
            v->mi_MinDistanceArmed = 0;
            // w points from the wanted camera position through the target and is turned by 0.3
            // radians, so q lies one unit beyond the target on the far side.
            const V w = Normalised(TurnAboutUp(Flat(Sub(T, v->mv_DesiredPosition)), f.right.x > 0.0f ? 0.3f : -0.3f));
            const V at = PositionOf(camera);
            const V q = Add(T, w);
            if (!RayHit(camera, T, w, 0x63) && !RayHit(camera, at, Sub(q, at), 0x63)) {
              v->mv_PoseOrigin = q;
              v->mi_TargetKind = 8;
              v->mi_ShotRequested = 1;
              v->mi_FreeCamPlaced = 1;
              v->mv_DesiredPosition = q;
              v->mi_FreeOrientLocked = 0;
              const u32 result = r.shot ? AI_EvalFunc_AITrackCurChangeNow_C(r.shot) : MOD_C_Done;
              // A result other than done is passed straight up, which leaves out the rest of this
              // frame's placement. A null shot counts as done.
              if (result != MOD_C_Done) return static_cast<int>(result);
            }
          }
        }
      } else {
        v->mi_MinDistanceHold = 0;
      }
    } else {
      v->mi_MinDistanceHold = 0;
      if (v->mf_TrajDistance == mx) v->mf_AimDistance = kBaseDistance + mx;
    }
  } else {
    // 16. The stick at rest.
    v->mi_MinDistanceHold = 0;
    if (f.mode == 5 && HeroInt(kHeroVar72At)) {
      if (!wall && !HasReport(camera, kReportFloor) && !HasReport(camera, kReportCrush)) {
        // The middle of the range, but not below -3 where the limits allow it: for -6 and -1 the
        // middle is -3.5 and becomes -3.
        float m = (mx - mn) * 0.5f + mn;
        if (m < -3.0f) m = Clamp(-3.0f, mn, mx);
        if (v->mf_TrajDistance < m) {
          v->mf_TrajDistance = m;
          f.restart = true;
        }
      } else {
        // Set directly and not through HandOver, so the kind stays 7 whatever the hero's action.
        v->mi_TargetKind = 7;
        v->mi_ShotRequested = 1;
        v->mi_FreeOrientLocked = 0;
        AI_EvalFunc_AITrackChange_C(2, r.shot);
        v->mf_BlockedSince = 0.0f;
      }
    }
    v->mf_AimDistance = kBaseDistance + v->mf_TrajDistance;
  }
  // 17. Horizontal placement.
  if (!(useStart && paramA)) {
    // Carrying the position along by the target's horizontal motion keeps the bearing. Without it
    // only the radius is corrected, and the camera trails behind as the hero walks.
    if (moveWithTarget) v->mv_DesiredPosition = Add(v->mv_DesiredPosition, Flat(Sub(T, v->mv_LastTargetPoint)));
    if (!moveWithTarget || std::fabs(LengthXY(Sub(v->mv_DesiredPosition, T)) - v->mf_AimDistance) > 0.0001f)
      ToRadius(&v->mv_DesiredPosition, T, v->mf_AimDistance);
    if (!AtRest(f.right)) f.moved = true;
  } else if (AtRest(f.left) && AtRest(f.right)) {
    const float d = Clamp(startDistance, mn, mx);
    if (std::fabs(d - v->mf_TrajDistance) > 0.01f) f.restart = true;
    v->mf_TrajDistance = d;
    if (!paramB) {
      const V p = Add(T, StartOffset(zone, d));
      v->mv_DesiredPosition.x = p.x;
      v->mv_DesiredPosition.y = p.y;
      // In hang modes the height is left to the following of step 11.
      if (!hang) v->mv_DesiredPosition.z = p.z;
      v->mf_AimDistance = LengthXY(Sub(p, T));
    } else {
      v->mf_AimDistance = kBaseDistance + d;
      if (moveWithTarget) v->mv_DesiredPosition = Add(v->mv_DesiredPosition, Flat(Sub(T, v->mv_LastTargetPoint)));
      ToRadius(&v->mv_DesiredPosition, T, v->mf_AimDistance);
    }
  } else {
    ToRadius(&v->mv_DesiredPosition, T, v->mf_AimDistance);
    if (!AtRest(f.right)) f.moved = true;
  }
  // 18. Obstacles between the hero and the camera.
  const V at = PositionOf(camera);
  if (f.mode == 7) {
    if (AtRest(f.right) && !ZoneVar<i32>(zone, offsetof(Z, mi_KeepViewInHeroMode7))) {
      f.blocked = RayHit(camera, v->mv_HeroPoint, Sub(at, v->mv_HeroPoint), 0x61) != nullptr;
      f.restart = true;
      f.speedZero = true;
    } else {
      v->mi_NormalObstacleTest = 0;
      f.blocked = false;
    }
  } else {
    const V from = Add(T, V{0.0f, 0.0f, 0.5f});
    // Stores its surface flags in slot 16, which Rotate reads. This must therefore run before
    // Rotate.
    f.blocked = CachedBlocked(camera, 16, from, Sub(at, from), 0x23);
    v->mi_NormalObstacleTest = 1;
  }
  // 19. Rotation.
  Rotate(f);
  // 20. Height.
  v->mv_BlendTarget = v->mv_DesiredPosition;
  const float shift = ZShift(camera, 0);
  // Added to the copy, not to mv_DesiredPosition, which lives on into the next frame; there the
  // shift would pile up frame after frame.
  v->mv_BlendTarget.z = v->mv_DesiredPosition.z + shift;
  float size = 0.0f;
  CAM_Main_AdaptCollisionSize(camera, &size, shift);
  // 21.
  if (f.moved) {
    if (v->mf_LastTargetZ != 0.0f && std::fabs(v->mf_LastTargetZ - T.z) >= 0.1f && !cameraOnActor) f.restart = true;
    v->mf_LastTargetZ = T.z;
  }
  // 22.
  if (action == 292 || action == 295 || action == 296) {
    v->mi_BlendActive = 0;
    f.restart = true;
  }
  // 23. Blend.
  if (HasReport(camera, kReportWall) || v->mf_TrajDistance < mn) {
    // Against a wall or under the minimum distance any blend is dropped, and this takes precedence
    // over a requested restart.
    CAM_Main_ResetBlend(camera);
  } else if (f.restart && !v->mi_FreeReset) {
    float speed = 0.0f;
    if (!f.speedZero) CAM_Zone_GetEnterBlendSpeed(zone, &speed);
    CAM_Main_StartBlend(camera, speed);
  }
  // 24. Placing and orienting.
  v->mi_FreeCamPlaced = 1;
  CAM_Zone_GetVar152(zone, &v->mv_FollowSpeeds);
  i32 arrived = 0;
  CAM_Main_BlendToPosition(camera, &arrived);
  CAM_Main_OrientFreeCamera(camera);
  v->mi_ReplaceNoBlend = 0;
  // Cleared only after CAM_Main_OrientFreeCamera, which still needs to know that this is the first
  // frame.
  v->mi_FreeReset = 0;
  // 25.
  const V placed = PositionOf(camera);
  if (v->mi_FreeOrientLocked == 1 && AI_EvalFunc_MATHVecEqualTol_C(&placed, &v->mv_BlendTarget, 0.01f))
    v->mi_FreeOrientLocked = 0;
  // 26.
  CAM_Main_ApplyMode(camera, 2);
  v->mi_ZoneChanged = 0;
  v->mv_PlacedPosition = PositionOf(camera);
  // The next frame's step 17 measures the target's motion from this point.
  v->mv_LastTargetPoint = T;
  if (v->mi_ShowZShiftCurve == 1) CAM_Main_DebugZShiftCurve(camera);
  if (v->mi_DebugZoneStandard) MOD_Report("CAM_Main_FreeCamera end");
  return MOD_Return();
}

void CAM_Main_OrientFreeCamera(OBJ_tdst_GameObject* camera) {
  const u32 hero = R().hero;
  const float dt = RealDt(camera);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  V look;
  const V fallback = v->mv_DefaultLookAtOffset;
  CAM_Main_GetLookAtOffset(camera, &look, &fallback);
  V q = kNull;
  if (zone) CAM_Zone_GetTrajectoryPoint(zone, &q);
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  if (ZoneVar<i32>(zone, offsetof(Z, mi_TrajectoryLocal)) && actor) q = LocalAxis(actor, q);
  // mv_TargetPoint already contains the look-at offset, so it is taken off again before the zone's
  // trajectory point is added. Using the stored point also makes the aim share its delayed height.
  V a = Add(Sub(v->mv_TargetPoint, look), q);
  const i32 mode = IntOf(hero, kHeroModeAt);
  if (v->mi_FreeReset == 0 && (mode == 4 || mode == 5)) {
    const float y = Projected(Add(v->mv_HeroPoint, V{0.0f, 0.0f, 1.5f})).y;
    // The aim rises while the hero's head is above the picture, faster the further out it is. With
    // y = -0.2 and dt = 0.02 the step is 0.02 * 50 * 0.2 = 0.2. Once the head is back inside, the
    // shift sinks to zero and no lower.
    const float step = dt * 50.0f * std::fabs(y);
    if (y < 0.0f) {
      v->mf_HangHeightShift += step;
    } else {
      if (v->mf_HangHeightShift > 0.0f) v->mf_HangHeightShift -= step;
      if (!(v->mf_HangHeightShift > 0.0f)) v->mf_HangHeightShift = 0.0f;
    }
    a.z += v->mf_HangHeightShift;
  } else {
    v->mf_HangHeightShift = 0.0f;
  }
  float height = 0.0f;
  if (zone) CAM_Zone_GetTrajectoryHeight(zone, &height, -1.0f, 0);
  a.z += height;
  CAM_Main_OrientToward(camera, &a);
}

void CAM_Main_OrientToward(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* point) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  // The direction is taken from the place the blend is heading for, not from where the camera is
  // now, so the aim does not swing with the travel.
  const V d = Normalised(Sub(*point, v->mv_BlendTarget));
  V out;
  AI_EvalFunc_MATHVecLerp_C(&v->mv_BlendStartDirection, &d, v->mf_BlendRatioOut, &out);
  v->mv_ViewDirection = out;
  // Opposite directions can cancel out halfway through the blend; the camera then keeps its
  // orientation for that frame.
  if (!IsNull(out)) AI_EvalFunc_OBJOrientBySight_C(camera, &out, &kUp);
}

void CAM_Main_AdaptCollisionSize(OBJ_tdst_GameObject* camera, float* out, float shift) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0.0f;
  if (!v) return;
  // Below the low mark the normal size applies, above the high mark the maximum, and between them
  // a linear mix. With marks 1 and 3 and sizes 0.2 and 0.6, a shift of 2 gives 0.4.
  if (shift < v->mf_ShiftSizeLow) {
    CAM_Main_ApplyCollisionSize(camera);
    *out = v->mf_CollisionSize;
    return;
  }
  float size = v->mf_ShiftSizeMax;
  if (shift <= v->mf_ShiftSizeHigh) {
    // An empty range gives the normal size.
    const float span = v->mf_ShiftSizeHigh - v->mf_ShiftSizeLow;
    const float t = span > 0.0f ? (shift - v->mf_ShiftSizeLow) / span : 0.0f;
    size = AI_EvalFunc_MATHLerp_C(v->mf_CollisionSizeSetting, v->mf_ShiftSizeMax, t);
  }
  v->mf_CollisionSize = size;
  const V box{size, size, size};
  AI_EvalFunc_COLZDESetSize_C(camera, 0, &box);
  *out = size;
}

void CAM_Main_HasPlayerInput(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const i32 pad = v->mi_PadIndex;
  // Button 7 does not count as input, so pressing it leaves the idle clock running.
  for (i32 button = 0; button < 16; ++button)
    if (button != 7 && AI_EvalFunc_INOButtonJustPressed_C(pad, button)) *out = 1;
  if (!AtRest(Stick(offsetof(Global_tdst_Vars, mv_Stick2), pad)) || !AtRest(Stick(offsetof(Global_tdst_Vars, mv_Stick), pad)))
    *out = 1;
}

void CAM_Main_ComputeOrbitPosition(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out) {
  AI_tdst_Function* combatFunction = R().combat;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = kNull;
  if (!v) return;
  const bool combat = RunsOnTrack2(combatFunction);
  V c;
  CAM_Main_GetActorPosition(camera, &c, v->mo_TrackedActor.Get());
  if (combat) {
    c = Add(c, v->mv_Cur_TargetOffset);
  } else {
    V look;
    const V fallback = v->mv_DefaultLookAtOffset;
    CAM_Main_GetLookAtOffset(camera, &look, &fallback);
    c = Add(c, look);
  }
  // The two vectors add up to (0, kBaseDistance + mf_TrajDistance, 0), so the radius is the
  // absolute value of that sum.
  const float radius = Length(Add(V{0.0f, kBaseDistance, 2.0f}, V{0.0f, v->mf_TrajDistance, -2.0f}));
  const V h = Scale(Normalised(Flat(Sub(v->mv_DesiredPosition, c))), radius);
  // Reads the turn from mf_YawSpeed, which the caller must set first. Neither the camera nor
  // mv_DesiredPosition is changed.
  V p = Add(c, TurnAboutUp(h, -v->mf_YawSpeed));
  p.z = v->mv_DesiredPosition.z + ZShift(camera, combat ? 1 : 0);
  *out = p;
}

void CAM_Main_GetCachedRayResult(OBJ_tdst_GameObject* camera, i32* out, i32 slot) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  *out = slot >= 0 && slot < CAM_C_NbRaySlots ? v->mi_RaySlotSurface[slot] : v->mi_LastHitSurface;
}

void CAM_Main_GetCompanionEdgeProjection(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(camera);
  *out = kNull;
  OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1);
  if (!companion) return;
  const V p = Projected(Add(PositionOf(companion), V{0.0f, 0.0f, 1.5f}));
  MOD_Report("CAM_Main_GetCompanionEdgeProjection", p.x, p.y);
  // A point that does not project is passed on too, so callers have to test for kNoProjection
  // before they compare x with the screen edges.
  if (p.x >= kNoProjection || p.x < 0.15f || p.x > 0.85f) *out = p;
}

void CAM_Main_DebugZShiftCurve(OBJ_tdst_GameObject* camera) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  OBJ_tdst_GameObject* zone = v ? v->mo_CurrentZone.Get() : nullptr;
  if (!zone) return;
  const float lo = ZoneVar<float>(zone, offsetof(Z, mf_TrajMin)), hi = ZoneVar<float>(zone, offsetof(Z, mf_TrajMax));
  float e = 0.0f, b = 0.0f;
  CAM_Zone_GetZShiftExponent(zone, &e);
  CAM_Zone_GetZShiftOffset(zone, &b);
  // The walk is bounded whatever the zone's limits.
  constexpr i32 kMaxSteps = 1000;
  float previous = 0.0f;
  i32 n = 0;
  for (float x = lo; x <= hi && n < kMaxSteps; x += 0.2f, ++n) {
    const float g = hi - x + b;
    // With hi = 6, x = 4, offset 0 and exponent 2, g is 2 and the value is 0.25. Zero stands in
    // where g is not positive, which avoids dividing by zero.
    const float y = g > 0.0f ? AI_EvalFunc_MATHPow_C(1.0f / g, e) : 0.0f;
    if (n > 0) MOD_Report("CAM_Main_DebugZShiftCurve", x, previous, y);
    previous = y;
  }
}

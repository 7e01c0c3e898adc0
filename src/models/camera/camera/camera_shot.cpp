// The shot: the camera's move to a composed pose. Whoever wants one sets the
// target kind and the request flag and hands track 2 over; the first frame
// prepares the pose and plays the transition sound, every frame blends the
// camera toward it at the kind's speed, and once there the kind decides the
// behaviour that takes over. Also the fitted field of view of the fixed
// views and the two side searches the shots use.
#include <cmath>
#include <cstddef>

#include <initializer_list>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera_shared.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/managers/actor_list/actor_list_queries.h"

using namespace camshared;

namespace {

constexpr u32 kActorManagerKey = 0x08002717u;
constexpr u32 kFirstPersonLookKey = 0x5500002du;
constexpr u32 kSoundWaypoint = 0xf006002du, kSoundMove = 0xf006002eu, kSoundLook = 0xf006002fu,
              kSoundSide = 0xf0060030u;
constexpr u32 kHeroVar412At = 412;
constexpr i32 kShotEffect = 4;
constexpr i32 kPadKeepHeroButton = 10;
// Has every filter flag of CAM_Main_RayTest except 0x10, so the mode 1 cast runs and the mode 2
// cast does not.
constexpr i32 kPoseRayFilter = 0x6f;
constexpr float kPi = 3.1415927f;
// In radians, and used twice: as the distance from a half turn that counts as opposite, and as the
// angle the start direction is then turned by.
constexpr float kFlipZone = 0.45f;
constexpr float kCutDisplay = 0.13964f;
// Radians, in steps of an eighth turn but not in circular order: half, none, quarter, three
// quarters, then the four diagonals. A side number is an index here, so reordering the table
// changes what every stored side means.
constexpr float kSideAngles[8] = {3.141593f, 0.0f, 1.570796f, 4.712389f, 3.926991f, 0.785398f, 2.356194f, 5.497787f};

struct ShotRefs {
  MOD_tdst_ProcStamp stamp;
  u32 actorManager = 0;
  AI_tdst_Function *firstPersonLook = nullptr, *fixedView = nullptr;
  // Works under its own stamp, so this table is refreshed independently of the shared one.
  void Resolve() {
    if (!stamp.MustResolve()) return;
    actorManager = MOD_ResolveObject(kActorManagerKey);
    firstPersonLook = MOD_ResolveFunction(kFirstPersonLookKey);
    fixedView = MOD_ResolveFunction(CAM_C_KeyFixedView);
  }
};

ShotRefs& S() {
  static ShotRefs s_refs;
  s_refs.Resolve();
  return s_refs;
}

// The transition's sound event, played by the camera when the data has it.
void PlaySound(OBJ_tdst_GameObject* camera, u32 key) {
  MOD_LogCall("CAM_Main_ShotSound %u %08x", plat::PtrToWord(camera), key);
  if (const u32 event = MOD_ResolveSound(key)) AI_EvalFunc_SNDPlay_C(camera, 2, event);
}

bool IsOneOf(i32 kind, std::initializer_list<i32> kinds) {
  for (i32 k : kinds)
    if (k == kind) return true;
  return false;
}

float CurrentFov() { return AI_EvalFunc_CAMGetFieldOfView_C(0); }
void SetFov(float fov) {
  // A value that is not finite is dropped and the view keeps the field of view it has.
  if (std::isfinite(fov)) AI_EvalFunc_CAMSetFieldOfView_C(0, fov);
}

// A null zone reads as type 0, since ZoneVar returns a zeroed value for it; the field of view
// below behaves the same way.
i32 ZoneType(OBJ_tdst_GameObject* zone) { return ZoneVar<i32>(zone, offsetof(Z, mi_ZoneType)); }
float ZoneFov(OBJ_tdst_GameObject* zone) { return ZoneVar<float>(zone, offsetof(Z, mf_FieldOfView)); }
OBJ_tdst_GameObject* AlternativeZone(OBJ_tdst_GameObject* zone) {
  return MOD_Object(ZoneVar<u32>(zone, offsetof(Z, mo_AlternativeZone)));
}

float SignedAngleAboutUp(V a, V b) { return AI_EvalFunc_MATHVecAngleSigned_C(&a, &b, &kUp); }

// Between opposite directions the way round is undefined, so the start is turned aside first. An
// angle of 3.0 or -2.8 is within 0.45 of a half turn and causes the turn; 2.6 is not and leaves
// the start alone.
void TurnAsideWhenOpposite(CAM_Main_tdst_Vars* v) {
  const float a = SignedAngleAboutUp(v->mv_PoseStartDirection, v->mv_PoseDirection);
  if (std::fabs(std::fabs(a) - kPi) < kFlipZone) v->mv_PoseStartDirection = TurnAboutUp(v->mv_PoseStartDirection, kFlipZone);
}

// The zone's trajectory point placed at the hero point (in the actor's axes
// when the zone says so).
V TrajectoryAim(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor, V heroPoint) {
  V q = kNull;
  CAM_Zone_GetTrajectoryPoint(zone, &q);
  if (ZoneVar<i32>(zone, offsetof(Z, mi_TrajectoryLocal)) && actor) {
    V w;
    AI_EvalFunc_MATHLocalToGlobal_C(actor, &q, &w);
    q = w;
  }
  return Add(q, heroPoint);
}

// The pose direction toward the zone's trajectory aim, raised by the
// trajectory height of the distance in use.
void AimAtTrajectory(CAM_Main_tdst_Vars* v, OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor) {
  // Reads the pose origin, the hero point and the trajectory distance, so callers must have
  // settled all three before aiming.
  V d = Sub(TrajectoryAim(zone, actor, v->mv_HeroPoint), v->mv_PoseOrigin);
  float height = 0.0f;
  CAM_Zone_GetTrajectoryHeight(zone, &height, v->mf_TrajDistance, 1);
  // Added before normalising, so the height tilts the direction: an aim offset of (4, 0, 0) with
  // height 3 becomes (0.8, 0, 0.6).
  d.z += height;
  v->mv_PoseDirection = Normalised(d);
  // Must follow the new pose direction, which it compares with the start direction.
  TurnAsideWhenOpposite(v);
  v->mv_ViewDirection = v->mv_PoseDirection;
}

// Returns the lowest free side except the one given, or -1; passing -1 excludes none. It stops at
// the first success because callers read mv_DesiredPosition straight afterwards, and another try
// could replace it.
i32 FirstFreeSide(OBJ_tdst_GameObject* camera, i32 other) {
  for (i32 side = 0; side < 8; ++side) {
    if (side == other) continue;
    i32 ok = 0;
    CAM_Main_TrySidePosition(camera, &ok, side, 0, 1);
    if (ok) return side;
  }
  return -1;
}

// Kinds 3, 7, 15 and 16: a side around the hero.
void SetUpSide(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, OBJ_tdst_GameObject* zone,
               OBJ_tdst_GameObject* actor, i32 kind) {
  // A side of -1 means none was asked for and one is searched. A side set beforehand is tried
  // without looking at the outcome. HandOn sets the field back to -1, so a chosen side serves one
  // shot.
  if (v->mi_Side == -1) {
    i32 side = -1;
    if (kind == 16 || kind == 3) {
      side = FirstFreeSide(camera, -1);
    } else {
      CAM_Main_ChooseNearestFreeSide(camera, &side);
      if (side == -1) {
        side = FirstFreeSide(camera, v->mi_LastSide);
        if (side != -1) v->mi_LastSide = side;
      }
    }
    v->mi_Side = side;
  } else {
    i32 ok = 0;
    CAM_Main_TrySidePosition(camera, &ok, v->mi_Side, 0, 1);
  }
  // The position comes from the side tries above, which pass it through mv_DesiredPosition and not
  // through an argument.
  v->mv_PoseOrigin = v->mv_DesiredPosition;
  v->mf_PoseFov = ZoneFov(zone);
  v->mv_PoseOrigin.z += ZShift(camera, 0);
  const float moved = Length(Sub(v->mv_PoseOrigin, v->mv_PoseStartPosition));
  const bool pressed = AI_EvalFunc_INOButtonJustPressed_C(v->mi_PadIndex, kPadKeepHeroButton) != 0;
  // The flag can be dropped here but not raised: it survives if it was set, the pose is more than
  // 1 away from the start and the button went down this frame. SetUp reads it afterwards when
  // choosing the sound.
  if (!(v->mi_ShotKeepsHero && moved > 1.0f && pressed)) v->mi_ShotKeepsHero = 0;
  AimAtTrajectory(v, zone, actor);
}

// Kind 2, and 11 outside standard zones: at the zone's trajectory distance.
void SetUpTrajectory(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, OBJ_tdst_GameObject* zone,
                     OBJ_tdst_GameObject* actor) {
  V offset;
  const V fallback = v->mv_DefaultLookAtOffset;
  CAM_Main_GetLookAtOffset(camera, &offset, &fallback);
  const V t = Add(PositionOf(actor), offset);
  const float lo = ZoneVar<float>(zone, offsetof(Z, mf_TrajMin)), hi = ZoneVar<float>(zone, offsetof(Z, mf_TrajMax));
  // Without a start distance the middle of the range is used: limits 2 and 6 give 4, and so a
  // radius of 12 with the base of 8.
  if (!ZoneFlag(zone, offsetof(Z, mf_UseStartTrajDistance))) {
    v->mf_TrajDistance = (lo + hi) / 2.0f;
  } else {
    v->mf_TrajDistance = ZoneVar<float>(zone, offsetof(Z, mf_StartTrajDistance));
    i32 limited = 0;
    CAM_Main_LimitTrajDistance(camera, &limited, lo, hi);
  }
  const float radius = kBaseDistance + v->mf_TrajDistance;
  V p;
  const float angle = ZoneVar<float>(zone, offsetof(Z, mf_StartAngle));
  // A positive start angle, in degrees, is measured from the zone's own x axis; 90 becomes about
  // 1.57 radians. Zero or a negative angle keeps the camera on its present bearing.
  if (angle > 0.0f) {
    V x{1.0f, 0.0f, 0.0f}, world = kNull;
    AI_EvalFunc_MATHLocalToGlobal_C(zone, &x, &world);
    const V origin = PositionOf(zone);
    const V axis = Normalised(Sub(world, origin));
    p = Add(t, Scale(TurnAboutUp(axis, angle * 0.017453f), radius));
  } else {
    // Flattened so the camera's height does not shorten the horizontal radius. A camera exactly
    // above or below the point gives a null direction, and the pose then falls on the point
    // itself.
    const V away = Normalised(Flat(Sub(PositionOf(camera), t)));
    p = Add(t, Scale(away, radius));
  }
  p.z += ZShift(camera, 0);
  v->mv_PoseOrigin = p;
  v->mf_PoseFov = ZoneFov(zone);
  OBJ_tdst_GameObject* hit = nullptr;
  const V ray = Sub(p, v->mv_HeroPoint);
  CAM_Main_RayTest(camera, &hit, &v->mv_HeroPoint, &ray, -1, 0, 0, kPoseRayFilter);
  // A blocked pose is replaced only if a free side exists; otherwise the blocked one stays. The
  // search leaves its position in mv_DesiredPosition, so it must run before the lines below.
  if (hit && FirstFreeSide(camera, -1) != -1) {
    v->mv_PoseOrigin = v->mv_DesiredPosition;
    v->mv_PoseOrigin.z += ZShift(camera, 0);
  }
  // Comes last because the direction depends on the final origin, which the ray test may have
  // changed.
  AimAtTrajectory(v, zone, actor);
}

// Kinds 1 and 5 (the alternative zone), 2, 3 and 11 in standard zones, 13:
// the zone's waypoint view.
void SetUpWaypoint(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, OBJ_tdst_GameObject* zone,
                   OBJ_tdst_GameObject* actor, bool offsetLook) {
  v->mv_CutOffsetA = kNull;
  // With no zone, as when a kind 1 or 5 shot finds no alternative zone, the pose fields keep their
  // previous values.
  if (!zone) return;
  // Constraint kind 0 puts the camera on the zone's own position. The others start from the
  // actor's position plus the camera offset, project it on the reference and then clamp it, so the
  // clamp decides the final point.
  if (ZoneVar<i32>(zone, offsetof(Z, mi_ConstraintKind)) == 0) {
    v->mv_PoseOrigin = PositionOf(zone);
  } else {
    V offset = kNull;
    CAM_Main_GetCameraOffset(camera, &offset);
    const V at = Add(PositionOf(actor), offset);
    V projected = at, clamped = at;
    CAM_Zone_ProjectOnReference(zone, &projected, &at);
    CAM_Zone_ClampToBox(zone, &clamped, &projected);
    v->mv_PoseOrigin = clamped;
  }
  v->mf_PoseFov = ZoneFov(zone);
  OBJ_tdst_GameObject* lookAt = MOD_Object(ZoneVar<u32>(zone, offsetof(Z, mo_LookAtObject)));
  V look;
  // A look-at object of the zone comes first. Without one, offsetLook aims at the hero point
  // through the zone's offset and trajectory; otherwise the aim is 1.45 above the hero point, or
  // 1.0 in hero mode 7.
  if (lookAt) {
    V offset = kNull;
    CAM_Zone_GetLookAtOffset(zone, &offset);
    look = TrajectoryAim(zone, actor, Add(PositionOf(lookAt), offset));
  } else if (offsetLook) {
    V offset = kNull;
    CAM_Zone_GetLookAtOffset(zone, &offset);
    look = TrajectoryAim(zone, actor, Add(v->mv_HeroPoint, offset));
  } else {
    look = Add(v->mv_HeroPoint, V{0.0f, 0.0f, HeroInt(kHeroModeAt) == 7 ? 1.0f : 1.45f});
  }
  v->mv_PoseDirection = Normalised(Sub(look, v->mv_PoseOrigin));
  v->mv_ViewDirection = v->mv_PoseDirection;
}

// 3. The set-up of the requested kind; false while the shot must wait.
bool SetUp(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v) {
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  const i32 kind = v->mi_TargetKind;
  const bool timed = IsOneOf(kind, {10, 11, 15});
  // The blend is reset before the kind's branch, since kind 6 and hero action 59 may set it to 1
  // further down.
  v->mf_PoseBlend = 0.0f;
  // The start pose is taken before the branches because they use it: SetUpSide measures the move
  // from the start position, and AimAtTrajectory may turn the start direction aside.
  v->mv_PoseStartPosition = PositionOf(camera);
  v->mv_PoseStartDirection = SightOf(camera);
  v->mf_PoseStartFov = CurrentFov();
  if (!timed) v->mi_ShotKind = 1;
  // The timed kinds 10, 11 and 15 switch the effect on only with mi_ShotFlag; HandOn switches it
  // off for every kind.
  if (!timed || v->mi_ShotFlag) AI_EvalFunc_GFXSetScreenEffect_C(kShotEffect, 1, 0, 0.0f);
  const i32 type = ZoneType(zone);
  const bool freeZone = type == CAM_C_ZoneFreeCamera;
  if (kind == 0 || kind == 4) {
    i32 ready = 0;
    CAM_Main_UpdateHeroReference(camera, &ready);
    // Returns with the request still set, so the whole set-up, start pose included, is repeated on
    // the next call until the reference is ready.
    if (!ready) return false;
  } else if ((IsOneOf(kind, {3, 7, 16}) && freeZone) || kind == 15) {
    SetUpSide(camera, v, zone, actor, kind);
  } else if (kind == 2 || (kind == 11 && type != CAM_C_ZoneStandard)) {
    SetUpTrajectory(camera, v, zone, actor);
  } else if (kind == 1 || kind == 5) {
    SetUpWaypoint(camera, v, AlternativeZone(zone), actor, false);
  } else if (IsOneOf(kind, {2, 3, 11}) && type == CAM_C_ZoneStandard) {
    SetUpWaypoint(camera, v, zone, actor, false);
  } else if (kind == 13) {
    SetUpWaypoint(camera, v, zone, actor, true);
  } else if (kind == 6) {
    v->mv_PoseOrigin = v->mv_ShotReturnPosition;
    v->mv_PoseDirection = v->mv_ShotReturnSight;
    v->mf_PoseFov = v->mf_SavedFov;
    const i32 mode = HeroInt(kHeroModeAt);
    if (mode == 20 || mode == 21) v->mf_PoseBlend = 1.0f;
    MOD_Report("CAM_Main_Shot 6");
  } else if (kind == 8 || kind == 14) {
    // Only the field of view is set: origin and direction must already be in the pose fields.
    // HandOn writes the origin before it asks for kind 14.
    v->mf_PoseFov = CurrentFov();
  } else if (kind == 12) {
    v->mv_PoseDirection = v->mv_StoredSight;
    v->mf_PoseFov = CurrentFov();
  } else if (kind == 9) {
    v->mi_ShotVar832 = 1;
    // Keeps the view to come back to: at the end of kind 9 HandOn uses the position, and a
    // following kind 12 uses the sight.
    v->mv_StoredPosition = PositionOf(camera);
    v->mv_StoredSight = SightOf(camera);
    v->mf_PoseFov = CurrentFov();
  } else if (kind == 10) {
    AI_EvalFunc_OBJGetBanking_C(camera, &v->mv_PoseStartBanking);
  }
  // Placed after the branches so that it applies to whichever kind was set up.
  if (v->mi_HeroAction == 59) v->mf_PoseBlend = 1.0f;
  // Kinds 7, 10, 11, 12, 15 and 16 have no sound of their own and stay silent unless
  // mi_ShotKeepsHero is set, which is used up in that branch.
  u32 sound = 0;
  if (kind == 1 || kind == 5) {
    sound = kSoundWaypoint;
  } else if (kind == 3) {
    sound = kSoundSide;
  } else if (IsOneOf(kind, {2, 4, 6, 8, 9, 13, 14})) {
    sound = kSoundMove;
  } else if (kind == 0) {
    sound = kSoundLook;
  } else if (v->mi_ShotKeepsHero) {
    sound = kSoundMove;
    v->mi_ShotKeepsHero = 0;
  }
  if (sound) PlaySound(camera, sound);
  // Cleared once everything is prepared; from then on calls only blend, and the start pose is not
  // taken again.
  v->mi_ShotRequested = 0;
  return true;
}

// 4. The kind's blend speed.
float Speed(const CAM_Main_tdst_Vars* v) {
  switch (v->mi_TargetKind) {
    case 0:
    case 4:
    case 7:
    case 16:
      return 2.0f;
    case 8:
    case 14:
      return 0.75f;
    case 9:
      return 1.5f;
    case 6:
      // The return of kind 6 runs at a quarter of its speed while the time factor differs from 1.
      return AI_EvalFunc_TIMEGetFactor_C() != 1.0f ? 0.25f : 1.0f;
    case 10:
    case 11:
    case 15:
      // A duration of 2 gives a speed of 0.25. A duration of 0 would divide by zero, so it takes
      // the fixed speed 2.
      return v->mf_ShotDuration != 0.0f ? 1.0f / (2.0f * v->mf_ShotDuration) : 2.0f;
    default:
      return 1.0f;
  }
}

void ToTrack2(AI_tdst_Function* f) {
  // A function that did not resolve leaves the track as it is.
  if (f) AI_EvalFunc_AITrackChange_C(2, f);
}

// 5. The pose is reached: the kind's next behaviour.
void HandOn(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v) {
  AI_EvalFunc_GFXSetScreenEffect_C(kShotEffect, 0, 0, 0.0f);
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  const i32 kind = v->mi_TargetKind;
  const i32 type = ZoneType(zone);
  Refs& r = R();
  if (kind == 0 || kind == 4) {
    v->mf_HandOverFov = CurrentFov();
    v->mf_FitFov = -1.0f;
    v->mi_HeroVar412 = HeroInt(kHeroVar412At);
    v->mv_LookSight = v->mv_HeroSight;
    v->mi_TargetKind = -1;
    ToTrack2(S().firstPersonLook);
  } else if (IsOneOf(kind, {1, 5, 8, 14})) {
    if (kind == 1) CAM_Main_ShowHeroEntourage(camera, 1);
    v->mf_AltViewTime = 0.0f;
    // Must be read before SetFov changes the view: CAM_Main_FitHeroInView starts its search from
    // this value and sets the view back to it.
    v->mf_HandOverFov = CurrentFov();
    v->mv_LookSight = SightOf(camera);
    // The value -1 asks for a new fit; with any other value CAM_Main_FitHeroInView returns without
    // doing anything.
    v->mf_FitFov = -1.0f;
    SetFov(ZoneFov(AlternativeZone(zone)));
    CAM_Main_FitHeroInView(camera);
    v->mi_TargetKind = -1;
    ToTrack2(S().fixedView);
  } else if (IsOneOf(kind, {2, 3, 7, 15, 16}) || (kind == 11 && type == CAM_C_ZoneStandard)) {
    if (kind == 3) CAM_Main_ShowHeroEntourage(camera, 1);
    v->mi_ShotVar832 = 0;
    SetFov(ZoneFov(zone));
    v->mv_TargetPoint = kNull;
    v->mi_CurrentMode = 0;
    v->mi_TargetKind = -1;
    // Kind 15 goes straight to the free camera, while the other kinds of this branch leave the
    // change to CAM_Main_ApplyMode.
    if (kind == 15) {
      v->mi_ReplaceNoBlend = 1;
      ToTrack2(r.freeCamera);
    } else {
      CAM_Main_ApplyMode(camera, 2);
    }
  } else if (kind == 11) {
    v->mi_TargetKind = -1;
    SetFov(ZoneFov(zone));
    v->mv_TargetPoint = kNull;
    v->mv_BlendTarget = PositionOf(camera);
    v->mv_ViewDirection = SightOf(camera);
    ToTrack2(r.freeCamera);
  } else if (kind == 6) {
    CAM_Main_SetTimeFactor(camera, 1.0f, 0);
    MOD_Report("CAM_Main_Shot 6 done");
    v->mi_CombatStickHold = 0;
    v->mi_TargetKind = -1;
    v->mi_OrientFromTrajectory = 0;
    ToTrack2(r.combat);
  } else if (kind == 9) {
    // Until the look request is done the kind stays 9 and no track is changed, so the shot holds
    // its pose. Then a second shot is requested back to the stored position, as kind 12 in a
    // standard zone and 14 elsewhere.
    if (v->mi_LookRequestDone) {
      v->mv_PoseOrigin = v->mv_StoredPosition;
      v->mv_TurnAxis = kNull;
      v->mv_PoseBanking = kUp;
      v->mi_ShotRequested = 1;
      v->mi_ShotVar832 = 0;
      v->mi_TargetKind = type == CAM_C_ZoneStandard ? 12 : 14;
    }
  } else if (kind == 12 || kind == 13) {
    v->mi_TargetKind = -1;
    v->mi_CurrentMode = 0;
    CAM_Main_ApplyMode(camera, 2);
  } else if (kind == 10) {
    v->mi_TargetKind = -1;
    OBJ_tdst_GameObject* left = v->mo_LeftZone.Get();
    CAM_Main_SetDisplayFloat(camera, left && ZoneVar<i32>(left, offsetof(Z, mi_CutDisplayEffect)) ? kCutDisplay : 0.0f);
  }
  v->mi_Side = -1;
}

}  // namespace

int CAM_Main_Shot() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_Return();
  // 1. Nothing to do yet: no zone, or the manager waits for its field of view.
  OBJ_tdst_GameObject* manager = MOD_Object(R().manager);
  i32 restored = 0;
  if (manager) MOD_ReadOtherVar(R().manager, offsetof(CAM_Manager_tdst_Vars, mi_FieldOfViewRestored), &restored, 4);
  // The request flag is not touched while waiting, so a pending shot starts on the first call that
  // gets past this test.
  if ((RequestedState() == 4 && restored == 0) || !v->mo_CurrentZone.Get()) {
    v->mi_ViewMode = 0;
    return MOD_Return();
  }
  // 2. No position blend, a fresh ray cache, and the camera's own slow
  // motion ends.
  CAM_Main_ResetBlend(camera);
  CAM_Main_ResetRayCache(camera);
  OBJ_tdst_GameObject* actorManager = MOD_Object(S().actorManager);
  i32 slow = 0;
  ActorList_GetEngaged(actorManager, &slow);
  if (slow) {
    OBJ_tdst_GameObject* owner = nullptr;
    ActorList_GetEngagedActor(actorManager, &owner);
    if (owner == camera) CAM_Main_UnlockTimeFactor(camera);
  }
  // 3. The set-up.
  if (v->mi_ShotRequested && !SetUp(camera, v)) return MOD_Return();
  // 4. The blend.
  i32 done = 0;
  CAM_Main_BlendPose(camera, &done, Speed(v));
  if (!done) return MOD_Return();
  HandOn(camera, v);
  return MOD_Return();
}

// Finds the widest tested field of view before the hero's head comes near the edge, and stores it
// in mf_FitFov. The camera's sight and field of view are changed for the search and set back at
// the end.
void CAM_Main_FitHeroInView(OBJ_tdst_GameObject* camera) {
  MOD_LogCall("CAM_Main_FitHeroInView %u", plat::PtrToWord(camera));
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v || v->mf_FitFov != -1.0f) return;
  const V sight = SightOf(camera);
  const V at = PositionOf(camera);
  const V head = Add(v->mv_HeroPoint, V{0.0f, 0.0f, 1.85f});
  V look = Normalised(Sub(Add(v->mv_HeroPoint, V{0.0f, 0.0f, 1.45f}), at));
  if (!IsNull(look)) AI_EvalFunc_OBJSetSightAndBanking_C(camera, &look, &kUp);
  // The narrowing starts at pi at most: from a wider view a step of 0.05
  // would no longer change the float and the loop would not end.
  float f = std::fmin(v->mf_HandOverFov + 0.05f, kPi);
  // fmin already turns a NaN into pi; this catches minus infinity, which would skip the search.
  if (!std::isfinite(f)) f = kPi;
  // The 0.05 added above is taken off first, so the first value tried is the hand-over field of
  // view, or just under pi when capped.
  while (f >= 0.05f) {
    f -= 0.05f;
    // The projection goes through view 0, so each value tried has to be set on the view before the
    // head point is projected.
    AI_EvalFunc_CAMSetFieldOfView_C(0, f);
    V projected = kNull;
    AI_EvalFunc_CAMProjectPoint_C(0, &head, &projected);
    if (projected.y <= 0.05f) break;
  }
  SetFov(v->mf_HandOverFov);
  if (!IsNull(sight)) AI_EvalFunc_OBJSetSightAndBanking_C(camera, &sight, &kUp);
  // Steps back to the value before the one that stopped the loop: if 1.0 and 0.95 pass and 0.90
  // stops it, the result is 0.95.
  v->mf_FitFov = f + 0.05f;
}

// Tries all eight sides and keeps the free one nearest to the camera. If none is free, it falls
// back to the sides pulled in before an obstacle.
void CAM_Main_ChooseNearestFreeSide(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_LogCall("CAM_Main_ChooseNearestFreeSide %u", plat::PtrToWord(camera));
  *out = -1;
  V positions[8];
  bool free[8] = {};
  bool any = false;
  for (i32 side = 0; side < 8; ++side) {
    i32 ok = 0;
    CAM_Main_TrySidePosition(camera, &ok, side, 0, 1);
    if (!ok) continue;
    MOD_ProcFrame frame(camera);
    CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
    if (!v) return;
    // Saved per side because the next try may overwrite the shared field; entries of sides that
    // are not free stay unset and must not be read.
    positions[side] = v->mv_DesiredPosition;
    free[side] = any = true;
  }
  if (!any) {
    for (i32 side = 0; side < 8; ++side) {
      i32 ok = 0;
      CAM_Main_PlaceOnSidePullIn(camera, &ok, side, 0, 1);
      if (ok) {
        *out = side;
        return;
      }
    }
    return;
  }
  const V at = PositionOf(camera);
  i32 best = -1;
  float nearest = 0.0f;
  for (i32 side = 0; side < 8; ++side) {
    if (!free[side]) continue;
    const float d = Length(Sub(positions[side], at));
    // The strict comparison gives a tie to the lower side number.
    if (best == -1 || d < nearest) {
      best = side;
      nearest = d;
    }
  }
  i32 ok = 0;
  // Repeated for its effect on mv_DesiredPosition, which the loop left at the last side tried;
  // callers take their position from there.
  CAM_Main_TrySidePosition(camera, &ok, best, 0, 1);
  *out = best;
}

void CAM_Main_PlaceOnSidePullIn(OBJ_tdst_GameObject* camera, i32* out, i32 side, i32 combat, i32 keep) {
  MOD_LogCall("CAM_Main_PlaceOnSidePullIn %u %d %d %d", plat::PtrToWord(camera), side, combat, keep);
  *out = 1;
  // Also keeps the index within kSideAngles, which is read below.
  if (side < 0 || side >= 8) return;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  V offset;
  const V fallback = v->mv_DefaultLookAtOffset;
  CAM_Main_GetLookAtOffset(camera, &offset, &fallback);
  V centre = Add(PositionOf(actor), offset);
  if (combat) centre = Add(centre, v->mv_Cur_TargetOffset);
  // With keep the trajectory distance and the desired position are written; without it both stay
  // as they were. A hit is recorded in the last-hit fields either way.
  if (keep) {
    if (combat) {
      v->mf_TrajDistance = v->mf_Cur_Combat_TrajMin;
    } else {
      const float near = ZoneVar<float>(zone, offsetof(Z, mf_TrajMin));
      if (v->mf_TrajDistance < near) v->mf_TrajDistance = near;
    }
  }
  // The hero's heading, measured from the +Y axis along which the offset is built; it makes the
  // sides relative to the hero.
  const float a = SignedAngleAboutUp(V{0.0f, kBaseDistance, 0.0f}, SightOf(MOD_Object(R().hero)));
  // Called again after a hit, and reads mf_TrajDistance each time, so the second call gives the
  // shortened position. For side 1 and a heading of 0.5 it turns by -0.5 about the downward axis,
  // which equals 0.5 about the upward one, the heading itself.
  const auto place = [&]() {
    V axis{0.0f, 0.0f, a < 0.0f ? 1.0f : -1.0f};
    const V base{0.0f, kBaseDistance + v->mf_TrajDistance, 0.0f};
    V turned;
    AI_EvalFunc_MATHVecRotate_C(&base, &axis, a < 0.0f ? kSideAngles[side] + a : kSideAngles[side] - a, &turned);
    V p = Add(centre, turned);
    p.z += ZShift(camera, combat);
    return p;
  };
  V p = place();
  const V line = Sub(p, centre);
  const float pull = HeroInt(kHeroStateAt) == 1091 ? 1.0f : 0.1f;
  const V dir = Normalised(line);
  // The ray is shortened at both ends, so what touches the centre or the camera position is not
  // tested: for a line of 12 and a pull of 0.1 it runs from 0.1 to 11.9.
  const V from = Add(centre, Scale(dir, pull));
  const V ray = Sub(Sub(p, Scale(dir, pull)), from);
  OBJ_tdst_GameObject* hit = nullptr;
  CAM_Main_RayTest(camera, &hit, &from, &ray, -1, 0, 0, 0);
  if (hit) {
    // CAM_Main_RayTest does not store its hit, so it is recorded here; a miss leaves the earlier
    // record.
    v->mo_LastHitObject.Set(hit);
    v->mi_LastHitCobFlags = AI_EvalFunc_COLGetCobElementFlags_C(hit);
    v->mi_LastHitSurface = AI_EvalFunc_COLGetReportSurfaceFlags_C(hit, 0xffff);
    if (keep) {
      V at = kNull;
      AI_EvalFunc_COLGetRayHitPoint_C(camera, &at);
      // Measured horizontally, like the radius in place. A hit at 9.5 with collision size 0.5
      // gives a distance of 1, so a radius of 9. A hit at 5 gives -3.5: the distance may be
      // negative, and below the zone's minimum applied earlier.
      v->mf_TrajDistance = (LengthXY(Sub(at, centre)) - v->mf_CollisionSize) - kBaseDistance;
      p = place();
    }
  }
  if (keep) v->mv_DesiredPosition = p;
}

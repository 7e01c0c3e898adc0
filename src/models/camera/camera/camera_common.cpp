// The camera's common per-frame work, whatever behaviour runs: it holds
// still during a rewind, settles the field of view, orients the free camera
// along its trajectory, keeps it out of walls and off the hero, plays the
// shake and offers the manager's debug key.
#include <cmath>
#include <cstddef>

#include "ai/library/ai_act.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_vcr.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera/camera_shared.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/camera/camera_zone/camera_zone.h"
#include "models/managers/global/global.h"

namespace {

using V = MATH_tdst_Vector;

using camshared::Add;
using camshared::IntOf;
using camshared::IsNull;
using camshared::kBaseDistance;
using camshared::kHeroModeAt;
using camshared::kNull;
using camshared::kUp;
using camshared::Length;
using camshared::PositionOf;
using camshared::R;
using camshared::Refs;
using camshared::Sub;
using camshared::Z;
using camshared::ZoneVar;

// Runs the shared steps in a fixed order: CAM_Main_CommonUpdate checks for a rewind, copies the
// field of view, then calls OrientAlongTrajectory, PlayShake and DebugKey. Orientation comes
// before the shake because PlayShake jitters mv_ViewDirection, which orientation may just have
// written. OrientAlongTrajectory leans on the helpers that undo a wall crossing, lift the camera
// over the hero and turn it to him at close range. Those helpers report through an out value that
// they set to 0 first, so a camera without variables reads as nothing done.
constexpr u32 kGsDebugKeysAt = 216, kInterfaceBlockAt = 28, kPathDrivesCameraAt = 284;
// Tested on each stick axis by itself, so one axis beyond 0.3 either way is enough to count as
// input.
constexpr float kStickDeadZone = 0.3f;
// Half-width of the random offset before scaling: an amplitude of 2 at full scale moves each sight
// axis by at most 0.02.
constexpr float kJitter = 0.01f;
constexpr i32 kViewLook = 1, kViewAlternative = 2;
constexpr i32 kZoneState = 1, kScriptedState = 4;

// Divides each axis by the length (the camera's other files scale by its
// inverse).
V Normalised(V a) {
  // A zero, infinite or NaN length gives kNull instead of a division that would spread bad numbers
  // into the orientation. As an example, (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
  const float n = Length(a);
  return n > 0.0f && std::isfinite(n) ? V{a.x / n, a.y / n, a.z / n} : kNull;
}

// A null zone reads as type 0, so callers can compare types without testing the pointer first.
i32 TypeOf(OBJ_tdst_GameObject* zone) { return zone ? ZoneVar<i32>(zone, offsetof(Z, mi_ZoneType)) : 0; }
bool Runs(AI_tdst_Function* f) { return AI_EvalFunc_AITrackIs_C(2, f) != 0; }

i32 RequestedState(OBJ_tdst_GameObject* manager) {
  // Starts at 0, which is neither kZoneState nor kScriptedState, so a state that is not filled in
  // enables no step here.
  i32 state = 0;
  CAM_Manager_GetRequestedState(manager, &state);
  return state;
}

// The free camera's orientation along its trajectory (step 4).
void OrientAlongTrajectory(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v) {
  Refs& r = R();
  OBJ_tdst_GameObject* current = v->mo_CurrentZone.Get();
  OBJ_tdst_GameObject* previous = v->mo_PreviousZone.Get();
  OBJ_tdst_GameObject* z = current;
  // In the update where the zone changes, a free camera zone just left still supplies the type
  // test and the trajectory point.
  if (v->mi_ZoneChanged && TypeOf(previous) == CAM_C_ZoneFreeCamera) z = previous;
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  if (actor && TypeOf(z) == CAM_C_ZoneFreeCamera && v->mi_ActionShotState == 0) {
    // The check casts from mv_Position to where the camera is now, so going back to mv_Position
    // returns it to the near end of that ray.
    i32 crossed = 0;
    CAM_Main_CheckWallCrossing(camera, &crossed);
    if (crossed) {
      const V back = v->mv_Position;
      CAM_Main_SetPosition(camera, &back);
    }
  }
  const bool combat = Runs(r.combat);
  // Each track has its own lock: the free camera's lock does not stop the combat orientation, nor
  // the other way round.
  if (!((Runs(r.freeCamera) && !v->mi_FreeOrientLocked) || (combat && !v->mi_CombatOrientLocked))) return;
  // A target point of exactly (0, 0, 0) counts as not set, so there is nothing to aim at.
  if (v->mi_ActionShotState != 0 || (v->mi_ZoneChanged && !previous) || IsNull(v->mv_TargetPoint)) return;
  i32 moved = 0;
  // Must run before the position is read below, because it may move the camera and the aim is
  // computed from the final place.
  CAM_Main_KeepAboveHero(camera, &moved);
  const V at = PositionOf(camera);
  // An exact comparison: a camera still standing where it was placed gets only the close look at
  // the hero, and both the trajectory aim and the stick are skipped.
  if (at.x == v->mv_PlacedPosition.x && at.y == v->mv_PlacedPosition.y && at.z == v->mv_PlacedPosition.z) {
    CAM_Main_LookAtHeroWhenClose(camera, &moved);
    return;
  }
  V o, q = kNull;
  const V fallback = v->mv_DefaultLookAtOffset;
  CAM_Main_GetLookAtOffset(camera, &o, &fallback);
  CAM_Zone_GetTrajectoryPoint(z, &q);
  // The current zone is read without a null test because CAM_Main_CommonUpdate calls this only
  // when there is one. The flag says that the trajectory point is in the actor's space, so it is
  // turned into world space before it is added to world positions.
  if (ZoneVar<i32>(current, offsetof(Z, mi_TrajectoryLocal)) && actor) {
    V w;
    AI_EvalFunc_MATHLocalToGlobal_C(actor, &q, &w);
    q = w;
  }
  // The point to aim at: with target (10, 0, 2), look-at offset (0, 0, 0.5) and trajectory point
  // (0, 0, 1) it is (10, 0, 2.5).
  V a = Add(Sub(v->mv_TargetPoint, o), q);
  const i32 heroMode = IntOf(r.hero, kHeroModeAt);
  if (heroMode == 4 || heroMode == 5) a.z += v->mf_HangHeightShift;
  if (a.x != 0.0f) {
    V d;
    if (!combat) {
      d = Sub(a, at);
      float h = 0.0f;
      CAM_Zone_GetTrajectoryHeight(current, &h, -1.0f, 1);
      d.z += h;
    } else {
      // Combat aims at the target point less its own current offset and does not use a for the
      // direction.
      d = Sub(Sub(v->mv_TargetPoint, at), v->mv_Cur_TargetOffset);
      float h = 0.0f;
      // Passing kNull asks for the height at the camera's own position.
      CAM_Main_GetCombatTrajectoryHeight(camera, &h, &kNull);
      d.z += h;
    }
    d = Normalised(d);
    // The direction is kept in mv_ViewDirection as well as applied, since the shake later builds
    // on the stored value. The look at the hero follows so that it can blend from the sight just
    // set.
    if (v->mi_OrientFromTrajectory) {
      v->mv_ViewDirection = d;
      AI_EvalFunc_OBJOrientBySight_C(camera, &d, &kUp);
      CAM_Main_LookAtHeroWhenClose(camera, &moved);
    }
  }
  // The camera stick pulls the camera in, never out.
  V s = kNull;
  // The index becomes a byte offset into another object's variables, so it is checked first.
  // Vectors are 12 bytes apart after 4 leading bytes: pad 2 is read 28 bytes past mv_Stick2. With
  // an index out of range the stick stays at zero.
  if (v->mi_PadIndex >= 0 && v->mi_PadIndex < GLOBAL_C_Pads)
    MOD_ReadOtherVar(r.global, offsetof(Global_tdst_Vars, mv_Stick2) + 4 + 12 * static_cast<u32>(v->mi_PadIndex), &s,
                     12);
  // With this collision report a positive y is dropped, so only x or a negative y can still pass
  // the dead zone.
  if (AI_EvalFunc_COLHasReport_C(camera, 128) && s.y > 0.0f) s.y = 0.0f;
  if (!AI_EvalFunc_MATHEqualTol_C(s.x, 0.0f, kStickDeadZone) || !AI_EvalFunc_MATHEqualTol_C(s.y, 0.0f, kStickDeadZone)) {
    // Measured in the horizontal plane, so a difference in height between camera and aim point
    // does not count towards the distance.
    const float d = std::sqrt((at.x - a.x) * (at.x - a.x) + (at.y - a.y) * (at.y - a.y)) - kBaseDistance;
    if (d < v->mf_TrajDistance) v->mf_TrajDistance = d;
  }
}

void PlayShake(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, OBJ_tdst_GameObject* manager) {
  float dt = 0.0f;
  CAM_Main_GetRealDeltaTime(camera, &dt);
  // Advances before the state is checked, so a shake keeps running out of time in states where it
  // is not shown. It stands still when CAM_Main_CommonUpdate skips the call, for instance while an
  // event is pending.
  v->mf_ShakeClock += dt;
  const float clock = v->mf_ShakeClock, duration = v->mf_ShakeDuration;
  if (clock >= duration) {
    v->mi_ShakeActive = 0;
    // The banking belongs to the shake that ends here; clearing it keeps it from tilting the next
    // one.
    v->mv_ShakeBanking = kNull;
    return;
  }
  const i32 state = RequestedState(manager);
  u32 path = 0;
  MOD_ReadOtherVar(R().manager, offsetof(CAM_Manager_tdst_Vars, mo_ScriptedObject), &path, 4);
  // The object must resolve before its variable is read, and the scripted state alone is not
  // enough: the object must also be driving the camera.
  const bool scripted = MOD_Object(path) && state == kScriptedState && IntOf(path, kPathDrivesCameraAt) != 0;
  if (state != kZoneState && !scripted) return;
  const float rampIn = v->mf_ShakeRampIn, rampOut = v->mf_ShakeRampOut;
  // The strength ramps up, holds at 1 and ramps down. With a duration of 2 and both ramps 0.5,
  // clock 0.25 gives 0.5, clock 1 gives 1 and clock 1.75 gives 0.5. A ramp of 0 never divides by
  // zero: the clock is not below 0, and a clock at or past the duration has already returned.
  // Where ramps overlap, the ramp in wins.
  float scale = 1.0f;
  if (clock < rampIn)
    scale = clock / rampIn;
  else if (clock > duration - rampOut)
    scale = 1.0f - ((clock - duration) + rampOut) / rampOut;
  v->mf_ShakeRoll = scale * v->mf_ShakeRollAmplitude;
  v->mf_ShakeSight = scale * v->mf_ShakeSightAmplitude;
  // Starts from the stored direction, and the jitter is not written back to it, so offsets do not
  // pile up from one update to the next.
  V sight = v->mv_ViewDirection;
  sight.x += AI_EvalFunc_MATHRandFloat_C(-kJitter, kJitter) * v->mf_ShakeSight;
  sight.y += AI_EvalFunc_MATHRandFloat_C(-kJitter, kJitter) * v->mf_ShakeSight;
  sight.z += AI_EvalFunc_MATHRandFloat_C(-kJitter, kJitter) * v->mf_ShakeSight;
  // A stored banking is used only when a scripted object drives the camera; otherwise the shake
  // stays upright.
  const V banking = scripted && !IsNull(v->mv_ShakeBanking) ? v->mv_ShakeBanking : kUp;
  AI_EvalFunc_OBJOrientBySight_C(camera, &sight, &banking);
  // The roll has to follow the orientation above, which would otherwise overwrite it.
  AI_EvalFunc_OBJRotateLocalY_C(camera, AI_EvalFunc_MATHRandFloat_C(-kJitter, kJitter) * v->mf_ShakeRoll);
}

// The debug key cycles the manager's requested state 1, 2, 3 and tells the
// hero whether he is shown.
void DebugKey(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* manager) {
  Refs& r = R();
  // All four conditions are needed: the debug flag set, button 12 newly pressed, button 7 not held
  // and the interface not blocking.
  if (!IntOf(r.gameState, kGsDebugKeysAt) || !AI_EvalFunc_INOButtonJustPressed_C(0, 12) ||
      AI_EvalFunc_INOButton_C(0, 7) || IntOf(r.interface, kInterfaceBlockAt) != 0)
    return;
  i32 next = 0, flag = 0;
  switch (RequestedState(manager)) {
    case 1: next = 2, flag = 1; break;
    case 2: next = 3, flag = 0; break;
    case 3: next = 1, flag = 1; break;
    default: return;
  }
  MOD_Report("CAM_Main_CommonUpdate debug key", next);
  // The new state travels in the message's value; nothing here writes the requested state
  // directly.
  AI_EvalFunc_MSGSendFull_C(manager, 114, manager, camera, &kNull, &kNull, 0.0f, 0.0f, next, 0);
  AI_EvalFunc_MSGSendFull_C(AI_EvalFunc_AIGetActorSlot_C(0), 2, camera, nullptr, &kNull, &kNull, 0.0f, 0.0f, 234, flag);
}

}  // namespace

// Tells whether the camera's move since mv_Position went through something solid, by casting a ray
// along that move. It also leaves the flags and object of the last hit in the camera's variables.
void CAM_Main_CheckWallCrossing(OBJ_tdst_GameObject* camera, i32* out) {
  OBJ_tdst_GameObject* hero = MOD_Object(R().hero);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  // The answer sticks: once mi_WallCrossed is set, calls return 1 without a new ray until code
  // elsewhere clears it.
  if (v->mi_WallCrossed) {
    *out = 1;
    return;
  }
  const V at = PositionOf(camera), from = v->mv_Position;
  // An unmoved camera would give a ray of no length. These early exits leave the last-hit fields
  // as they were, unlike a ray that finds nothing, which clears them.
  if ((hero && AI_EvalFunc_ACTGetAction_C(hero) == 21) || v->mi_ActionShotState != 0 ||
      (at.x == from.x && at.y == from.y && at.z == from.z))
    return;
  const V move = Sub(at, from);
  OBJ_tdst_GameObject* hit = nullptr;
  CAM_Main_RayTest(camera, &hit, &from, &move, -1, 0, 0, 0x43);
  if (!hit) {
    v->mi_LastHitCobFlags = v->mi_LastHitSurface = 0;
    v->mo_LastHitObject.ul_Word = 0;
    return;
  }
  v->mi_LastHitCobFlags = AI_EvalFunc_COLGetCobElementFlags_C(hit);
  v->mi_LastHitSurface = AI_EvalFunc_COLGetReportSurfaceFlags_C(hit, 0xffff);
  v->mo_LastHitObject.Set(hit);
  // Either flag lets the camera pass: an object with flags 0x12 contains 0x10, so it is recorded
  // as the last hit but not as a wall.
  if (!(v->mi_LastHitCobFlags & 0x10) && !(v->mi_LastHitSurface & 0x04)) {
    v->mi_WallCrossed = 1;
    *out = 1;
  }
}

// Pushes the camera up when it is within 2 units of a point over the hero, changing only z. The
// result is 1 whenever it is that close, even if the height comes out the same.
void CAM_Main_KeepAboveHero(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const i32 action = v->mi_HeroAction;
  // The clearance over the hero depends on his action: 2.5 for 149 to 177, 2.0 for 120 to 147 and
  // 1.5 otherwise, including 148.
  const float h = v->mv_HeroPoint.z + (action >= 149 && action <= 177 ? 2.5f : action >= 120 && action <= 147 ? 2.0f : 1.5f);
  const V at = PositionOf(camera);
  V p = at;
  if (p.z < h) p.z = h;
  const float d = Length(Sub(p, V{v->mv_HeroPoint.x, v->mv_HeroPoint.y, h}));
  if (d > 2.0f) return;
  // Within 1 unit the camera rises by what is missing to 1: level with the point and 0.4 away, it
  // goes up by 0.6. Beyond that the weight falls from 1 to 0, so at distance 2 the height is
  // unchanged and the push sets in without a jump.
  const V to{p.x, p.y, d <= 1.0f ? p.z + 1.0f - d : AI_EvalFunc_MATHLerp_C(at.z, h, 2.0f - d)};
  AI_EvalFunc_OBJSetPosition_C(camera, &to);
  *out = 1;
}

void CAM_Main_LookAtHeroWhenClose(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const V target = Add(v->mv_HeroPoint, V{0.0f, 0.0f, 1.5f});
  const V at = PositionOf(camera);
  const float d = Length(Sub(target, at));
  if (d > 2.0f) return;
  V view = Sub(target, at);
  // Under 1 unit the camera looks straight at the target. From 1 to 2 the present sight is blended
  // in: at 1.5 each counts half, and at 2 the sight stays as it was.
  if (d >= 1.0f) {
    V sight = kNull;
    AI_EvalFunc_OBJGetSight_C(camera, &sight);
    AI_EvalFunc_MATHVecLerp_C(&sight, &view, 2.0f - d, &view);
  }
  AI_EvalFunc_OBJOrientBySight_C(camera, &view, &kUp);
  *out = 1;
}

void CAM_Main_GetCombatTrajectoryHeight(OBJ_tdst_GameObject* camera, float* out, const V* point) {
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0.0f;
  if (!v) return;
  // A null point stands for the camera's own position, so the world origin itself cannot be asked
  // for.
  const V to = IsNull(*point) ? PositionOf(camera) : *point;
  const V from = PositionOf(v->mo_TrackedActor.Get());
  const float r = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y));
  const float nearH = v->mf_Cur_Combat_HeightNear, farH = v->mf_Cur_Combat_HeightFar;
  // The 0.2 makes the interpolation reach its end short of the maximum distance: limits of 2 and 6
  // leave a span of 3.8.
  const float span = (v->mf_Cur_Combat_TrajMax - v->mf_Cur_Combat_TrajMin) - 0.2f;
  // Combat distances that leave no span give the near height.
  if (span == 0.0f) {
    *out = nearH;
    return;
  }
  *out = nearH + (farH - nearH) * (1.0f - ((r - kBaseDistance) - v->mf_Cur_Combat_TrajMin) / span);
}

int CAM_Main_CommonUpdate() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  Refs& r = R();
  OBJ_tdst_GameObject* manager = MOD_Object(r.manager);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // 1. A rewind holds the camera where it was placed.
  if (AI_EvalFunc_VCRIsRewinding_C()) {
    // mv_Position is the last placed position, so placing the camera there again cancels whatever
    // moved it since.
    const V at = v->mv_Position;
    CAM_Main_SetPosition(camera, &at);
  }
  // 2. The field of view settled.
  const float fov = AI_EvalFunc_CAMGetFieldOfView_C(0);
  // Target and blended values both take the engine's present value and the blend is marked
  // complete, so no earlier transition carries on from here.
  v->mf_TargetFov = v->mf_BlendedFov = fov;
  v->mf_FovBlend = 1.0f;
  // 3.
  if (!Runs(r.freeCamera)) v->mf_HangHeightShift = 0.0f;
  // 4. The free camera's trajectory orientation.
  if (v->mi_ViewMode != kViewLook && v->mo_CurrentZone.Get() && RequestedState(manager) == kZoneState &&
      !Runs(r.shot) && v->mi_EventPending == 0)
    OrientAlongTrajectory(camera, v);
  // 5. The shake.
  if (v->mi_ShakeActive && v->mi_ViewMode != kViewAlternative && v->mi_EventPending == 0 && v->mi_NoShake == 0)
    PlayShake(camera, v, manager);
  // 6. The manager's debug key.
  DebugKey(camera, manager);
  return MOD_C_Done;
}

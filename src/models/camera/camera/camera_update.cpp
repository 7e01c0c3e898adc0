// The camera's per-frame update (track 1): the hero data of the frame, the
// targets, the detection zone, the slow motions, and the player's camera
// buttons turned into view changes through the shot behaviour.
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_world.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera/camera_shared.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/camera/camera_zone/camera_zone.h"
#include "models/managers/global/global.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

using V = MATH_tdst_Vector;

using camshared::Add;
using camshared::IntOf;
using camshared::kHeroModeAt;
using camshared::kHeroStateAt;
using camshared::kHeroVar72At;
using camshared::kNull;
using camshared::kUp;
using camshared::Length;
using camshared::PositionOf;
using camshared::R;
using camshared::Refs;
using camshared::SightOf;
using camshared::Sub;
using camshared::Z;
using camshared::ZoneVar;

// Byte offset into the hero's variables, read as a 4-byte integer through IntOf.
constexpr u32 kHeroVar108At = 108;
// Byte offsets into the game state's variables. The last three are requests that
// CAM_Main_CheckSlowMotionRequests sets back to 0 once handled.
constexpr u32 kGsDebugPadAt = 216, kGsSlowMotionAt = 160, kGsRequestAAt = 24, kGsRequestBAt = 248;
constexpr u32 kMainActor = 1;
// The values of mi_ViewMode. CAM_Main_Update moves between them, and nearly every change goes with
// a shot whose mi_TargetKind depends on the view being left.
constexpr i32 kViewNormal = 0, kViewLook = 1, kViewAlternative = 2, kViewNoZone = 3;
constexpr i32 kAllActivation = 0xffff;
// Applied to each stick axis by itself, not to the stick's length.
constexpr float kStickDeadZone = 0.3f;

// Divides each axis by the length (the camera's other files scale by its
// inverse).
V Normalised(V a) {
  // A zero or infinite length gives the null vector instead of a division by 0, as when the camera
  // stands exactly on the point it is measured from.
  const float n = Length(a);
  return n > 0.0f && std::isfinite(n) ? V{a.x / n, a.y / n, a.z / n} : kNull;
}

void ClearInt(u32 object, u32 at) {
  const i32 zero = 0;
  MOD_WriteOtherVar(object, at, &zero, 4);
}

bool Pressed(i32 pad, i32 button) { return AI_EvalFunc_INOButtonJustPressed_C(pad, button) != 0; }
// Asks about track 2, where the behaviours run; the update itself is on track 1.
bool Runs(AI_tdst_Function* f) { return AI_EvalFunc_AITrackIs_C(2, f) != 0; }

// Message 2 type 234 value 1 to the main actor: a camera view ended.
void ViewEnded(OBJ_tdst_GameObject* camera) {
  AI_EvalFunc_MSGSendFull_C(MOD_Object(kMainActor), 2, camera, nullptr, &kNull, &kNull, 0.0f, 0.0f, 234, 1);
}

// The hero's own answer, whether he turned, is not used: the view changes either way.
void TurnHeroToCamera(OBJ_tdst_GameObject* camera) {
  const V sight = SightOf(camera);
  i32 turned = 0;
  Tarvek_fn_bFaceDirection(MOD_Object(R().hero), &turned, &sight);
}

void ShowHero(OBJ_tdst_GameObject* camera) { CAM_Main_ShowHeroEntourage(camera, 1); }

// The view that keeps the hero when he hangs (mode 7) in a zone that does
// not keep its own view then.
bool KeepsHeroView(OBJ_tdst_GameObject* zone) {
  return IntOf(R().hero, kHeroModeAt) == 7 && ZoneVar<i32>(zone, offsetof(Z, mi_KeepViewInHeroMode7)) == 0;
}

// An object counts as a zone when its instance yields zone variables. Null gives false, so callers
// may pass an alternative zone that isn't set.
bool RunsZoneModel(OBJ_tdst_GameObject* o) {
  if (!o) return false;
  MOD_ProcFrame frame(o);
  return CAM_Zone_Vars(frame.Instance()) != nullptr;
}

void SendSlowMotion(OBJ_tdst_GameObject* camera, float duration, float factor) {
  AI_EvalFunc_MSGSendFull_C(camera, 117, camera, nullptr, &kNull, &kNull, duration, factor, 0, 0);
}

// Callers set mi_TargetKind and mi_ViewMode before this, since the track change is the last step
// of the request.
void RequestShot(CAM_Main_tdst_Vars* v) {
  v->mi_ShotRequested = 1;
  AI_EvalFunc_AITrackChange_C(2, R().shot);
}

// Both ends of a range belong to it, so a single value is written as a pair of equal numbers.
bool InList(i32 value, std::initializer_list<std::pair<i32, i32>> ranges) {
  for (const auto& r : ranges)
    if (value >= r.first && value <= r.second) return true;
  return false;
}

}  // namespace

// Reads pad 0 whatever mi_PadIndex says. Buttons 1 and 3 count only while the hero's variable at
// 108 is exactly 1.
void CAM_Main_IsSkipPressed(OBJ_tdst_GameObject* camera, i32* out) {
  const u32 hero = R().hero;
  MOD_ProcFrame frame(camera);
  *out = Pressed(0, 0) || Pressed(0, 2) || Pressed(0, 4) || Pressed(0, 5) ||
                 (IntOf(hero, kHeroVar108At) == 1 && (Pressed(0, 1) || Pressed(0, 3)))
             ? 1
             : 0;
}

// The request at kGsSlowMotionAt comes first. While the hero is in mode 5 with his variable at 72
// clear, it is started once and reported as 1 in each frame. When that no longer holds and the
// time factor is locked, the request is cleared and message 118 sent. The two smaller requests are
// looked at only if neither case applied.
void CAM_Main_CheckSlowMotionRequests(OBJ_tdst_GameObject* camera, i32* out) {
  Refs& r = R();
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  // Read again at each use instead of being saved, because a message sent in between may change
  // the lock.
  const auto locked = [&]() { return v->mi_TimeFactorUnlocked == 0; };
  if (IntOf(r.gameState, kGsSlowMotionAt)) {
    if (IntOf(r.hero, kHeroModeAt) != 5 || IntOf(r.hero, kHeroVar72At)) {
      if (locked()) {
        ClearInt(r.gameState, kGsSlowMotionAt);
        AI_EvalFunc_MSGSendFull_C(camera, 118, camera, nullptr, &kNull, &kNull, 0.0f, 0.0f, 0, 0);
        *out = 1;
        return;
      }
    } else {
      if (!locked()) SendSlowMotion(camera, 10.0f, 0.0f);
      *out = 1;
      return;
    }
  }
  // The camera's own flag is cleared whether or not the message goes out. The game state's value
  // is cleared only when it does, so with the time factor locked it stays set.
  const auto request = [&](i32* flag, u32 at) {
    if (!*flag) return;
    if (IntOf(r.gameState, at) && !locked()) {
      SendSlowMotion(camera, 5.0f, 0.25f);
      ClearInt(r.gameState, at);
    }
    *flag = 0;
  };
  request(&v->mi_RequestA, kGsRequestAAt);
  request(&v->mi_RequestB, kGsRequestBAt);
}

// Only answers; CAM_Main_Update makes the change. It needs the hero's variable at 108, a target, a
// current zone, none of the listed behaviours running and neither the look nor the alternative
// view. After that the hero's state or action decides.
void CAM_Main_ShouldEnterCombat(OBJ_tdst_GameObject* camera, i32* out) {
  Refs& r = R();
  MOD_ProcFrame frame(camera);
  const CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0;
  if (!v || !IntOf(r.hero, kHeroVar108At)) return;
  i32 targets = 0;
  CAM_Main_HasTargets(camera, &targets);
  if (!targets) return;
  // The combat behaviour is in the list too, so combat already running isn't entered again.
  for (AI_tdst_Function* f : {r.combat, r.freeDebug, r.followNoZone, r.shot, r.cutToZone, r.zoneArbitration,
                              r.scriptedHold, r.zoneStandard})
    if (Runs(f)) return;
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  if (!zone) return;
  // mi_BlockCombatEntry has an effect only in a combat zone; elsewhere it is ignored.
  if (ZoneVar<i32>(zone, offsetof(Z, mi_IsCombatZone)) && ZoneVar<i32>(zone, offsetof(Z, mi_BlockCombatEntry))) return;
  if (v->mi_ViewMode == kViewLook || v->mi_ViewMode == kViewAlternative) return;
  const i32 state = IntOf(r.hero, kHeroStateAt);
  // State 1125 lies in 1124 to 1132 and counts as fighting; 1133 lies in no range and does not.
  const bool fighting = InList(state, {{1101, 1101}, {1110, 1113}, {1120, 1121}, {1124, 1132}, {1136, 1136},
                                       {1139, 1145}, {1502, 1502}, {1601, 1603}});
  const OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  // Action 140 is enough by itself, whatever the state.
  if (fighting || (hero && AI_EvalFunc_ACTGetAction_C(MOD_Object(r.hero)) == 140)) *out = 1;
}

// Finds out whether something stands between the hero and a free camera that is touching an
// obstacle, and changes the camera's side if so. A result of 1 makes CAM_Main_Update start a shot.
void CAM_Main_CheckBlockedFreecam(OBJ_tdst_GameObject* camera, i32* out) {
  Refs& r = R();
  float dt = 0.0f;
  CAM_Main_GetRealDeltaTime(camera, &dt);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  // A crossed wall is acted on at once, without the zone, contact and ray tests below. Clearing
  // the flag first makes each crossing count once.
  if (v->mi_WallCrossed) {
    v->mi_WallCrossed = 0;
    CAM_Main_ToggleSide(camera);
    *out = 1;
    return;
  }
  // During a shot the blocked time is neither advanced nor reset.
  if (v->mi_ActionShotState || Runs(r.shot)) return;
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  // A report of any of the three kinds: one query with the three bits would
  // ask for a report that has them all.
  const bool touching = AI_EvalFunc_COLHasReport_C(camera, 128) || AI_EvalFunc_COLHasReport_C(camera, 0x100000) ||
                        AI_EvalFunc_COLHasReport_C(camera, 64);
  if (!zone || ZoneVar<i32>(zone, offsetof(Z, mi_ZoneType)) != CAM_C_ZoneFreeCamera || v->mi_ViewMode != kViewNormal ||
      !touching) {
    v->mf_BlockedTime = 0.0f;
    return;
  }
  const i32 action = v->mi_HeroAction;
  // The ray begins above the hero point: 2.5 units for actions 149 to 177, 1.5 for the others.
  V from = Add(v->mv_HeroPoint, V{0.0f, 0.0f, action >= 149 && action <= 177 ? 2.5f : 1.5f});
  const V at = PositionOf(camera);
  // The start is then moved this far towards the camera, so an object closer to the start point
  // than 0.1 (1.0 in state 1091) can't be hit.
  const float pull = IntOf(r.hero, kHeroStateAt) == 1091 ? 1.0f : 0.1f;
  const V unit = Normalised(Sub(at, from));
  from = Add(from, V{unit.x * pull, unit.y * pull, unit.z * pull});
  // Computed after the start has moved, so the ray still ends exactly at the camera. Reusing the
  // earlier difference would overshoot it.
  const V ray = Sub(at, from);
  OBJ_tdst_GameObject* hit = nullptr;
  CAM_Main_RayTest(camera, &hit, &from, &ray, -1, 0, 0, 96);
  if (!hit) {
    // A free view also forgets the last hit, so its flags never outlive the object they were read
    // from.
    v->mo_LastHitObject.ul_Word = 0;
    v->mi_LastHitCobFlags = v->mi_LastHitSurface = 0;
    v->mf_BlockedTime = 0.0f;
    return;
  }
  v->mo_LastHitObject.Set(hit);
  v->mi_LastHitCobFlags = AI_EvalFunc_COLGetCobElementFlags_C(hit);
  v->mi_LastHitSurface = AI_EvalFunc_COLGetReportSurfaceFlags_C(hit, 0xffff);
  v->mf_BlockedTime += dt;
  if (v->mf_BlockedTime >= 0.0f) {
    CAM_Main_ToggleSide(camera);
    *out = 1;
  }
}

// Runs one frame of the camera in a fixed order: hero data, zone and targets first, then the
// requests and buttons. Most view changes store a target kind, switch track 2 and return at once,
// so at most one of those is made in a frame and the steps after it are left out.
int CAM_Main_Update() {
  OBJ_tdst_GameObject* camera = AI_gpst_CurrentGameObject;
  Refs& r = R();
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  OBJ_tdst_GameObject* manager = MOD_Object(r.manager);
  // 1. The hero of this frame.
  V heroPoint = kNull;
  // Must come first: fnv_UpdateTargetList and CAM_Main_CheckBlockedFreecam measure from the stored
  // point.
  CAM_Main_GetHeroPosition(camera, &heroPoint);
  v->mv_HeroPoint = heroPoint;
  v->mv_HeroSight = SightOf(hero);
  v->mi_HeroAction = hero ? AI_EvalFunc_ACTGetAction_C(hero) : 0;
  const V at = PositionOf(camera);
  v->mv_Position = at;
  v->mi_NoShake = 0;
  // 2. The zone state rebuilt from the history.
  if (v->mi_UseZoneHistory) {
    // Coming from the look view the hero isn't shown at once, as the camera is still at his head.
    // The flag lets step 3 show him when the camera is more than 0.2 away from it.
    if (v->mi_ViewMode == kViewLook)
      v->mi_HeroHidden = 1;
    else
      ShowHero(camera);
    v->mi_ViewMode = kViewNormal;
    // The old zones are emptied before the manager looks for the camera's zone again, so none of
    // them stays active beside the new result.
    for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) v->mo_ActiveZones[i].ul_Word = 0;
    v->mo_CurrentZone.ul_Word = 0;
    CAM_Manager_FindZoneForCamera(manager, 0);
    AI_EvalFunc_AITrackChange_C(2, r.zoneArbitration);
    return MOD_C_Done;
  }
  const V heroAt = PositionOf(hero);
  // 3. The hero shown again once the camera left his head.
  if (v->mi_HeroHidden && Length(Sub(at, Add(heroAt, V{0.0f, 0.0f, 1.5f}))) > 0.2f) ShowHero(camera);
  // 4. Targets, frame flags, collision size.
  fnv_UpdateTargetList(camera);
  for (u8& f : v->ac_FrameFlags) f = 0;
  CAM_Main_ApplyCollisionSize(camera);
  // 5. The detection zone.
  OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
  const i32 zoneType = zone ? ZoneVar<i32>(zone, offsetof(Z, mi_ZoneType)) : 0;
  const bool collides = zoneType == CAM_C_ZoneFreeCamera ||
                        (zoneType == CAM_C_ZoneStandard && ZoneVar<i32>(zone, offsetof(Z, mi_CameraCollides)) == 1);
  if (v->mi_CurrentMode == CAM_C_ModeZone && IntOf(r.hero, kHeroModeAt) != 1 && v->mi_ShotVar832 == 0 && collides)
    AI_EvalFunc_COLSetZDEActivation_C(camera, kAllActivation, 0);
  else
    AI_EvalFunc_COLSetZDEActivation_C(camera, 0, kAllActivation);
  // 6. The screen effect of the events off.
  if (!Runs(r.shot) && AI_EvalFunc_WORGetDisplayFloat_C() == 0.0f && !(v->mi_EventPending && v->mi_PendingEvent == 7))
    AI_EvalFunc_GFXSetScreenEffect_C(4, 0, 0, 0.0f);
  // 7. A pending event.
  if (v->mi_EventPending) {
    // An event takes the rest of the frame: no slow motion, button or combat step runs until it is
    // no longer pending.
    AI_EvalFunc_AITrackChange_C(2, r.event);
    return MOD_C_Done;
  }
  // 8. Slow motions.
  i32 flag = 0;
  i32 over = 0;
  // Asked only while the time factor is locked. The unlock comes before the new requests are
  // checked, because those are started only when it is unlocked.
  if (!v->mi_TimeFactorUnlocked) CAM_Main_IsSlowMotionOver(camera, &over);
  if (over) CAM_Main_UnlockTimeFactor(camera);
  CAM_Main_CheckSlowMotionRequests(camera, &flag);
  // 9. The recentring shot.
  if (IntOf(r.gameState, kGsDebugPadAt) == 0 && Pressed(0, 10) && !Runs(r.event) && !Runs(r.endLook) &&
      !Runs(r.shot) && !Runs(r.scriptedHold) && !Runs(r.zoneStandard) && v->mi_ActionShotState == 0) {
    // Kind 16 is the plain case, replaced by 3 when leaving the look view and by 2 when leaving
    // the alternative one, unless the zone keeps the hero's view. Unlike the later view changes,
    // this one doesn't return, so the steps below still run.
    v->mi_TargetKind = 16;
    v->mi_ShotRequested = 1;
    v->mi_ShotKeepsHero = 1;
    ShowHero(camera);
    if (v->mi_ViewMode == kViewLook) {
      v->mi_TargetKind = 3;
      ViewEnded(camera);
      TurnHeroToCamera(camera);
    } else if (v->mi_ViewMode == kViewAlternative) {
      v->mf_AltViewTime = 0.0f;
      ViewEnded(camera);
      v->mi_TargetKind = 2;
      if (KeepsHeroView(zone)) v->mi_TargetKind = 16, v->mi_ShotKeepsHero = 1;
    }
    v->mi_ViewMode = kViewNormal;
    AI_EvalFunc_AITrackChange_C(2, r.shot);
  }
  // 10. Does the hero move?
  const V stickA = camshared::Stick(offsetof(Global_tdst_Vars, mv_Stick), v->mi_PadIndex);
  // With both axes at 0.25 the stick's length is about 0.35, yet neither axis reaches 0.3 and the
  // hero doesn't count as moving.
  bool moving = std::fabs(stickA.x) >= kStickDeadZone || std::fabs(stickA.y) >= kStickDeadZone;
  // Without the stick, a displacement of more than 0.1 since the stored position counts as well,
  // but not in state 1092, without a zone or in a zone with mi_CameraOnActor set.
  if (!moving && IntOf(r.hero, kHeroStateAt) != 1092 && zone)
    moving = Length(Sub(heroAt, v->mv_LastHeroPosition)) > 0.1f && ZoneVar<i32>(zone, offsetof(Z, mi_CameraOnActor)) == 0;
  // 11. A look-at request.
  if (v->mi_LookAtRequest) {
    ShowHero(camera);
    // Cleared before the tests: a request that finds no clear place is dropped, not tried again.
    v->mi_LookAtRequest = 0;
    i32 targets = 0;
    CAM_Main_HasTargets(camera, &targets);
    if (!targets && v->mi_ViewMode == kViewNormal && !Runs(r.combat)) {
      const V sight = SightOf(camera);
      // The sign tells on which side of the camera's sight the requested direction lies. It
      // chooses the turn axis and which way the offset below is rotated.
      const float a = AI_EvalFunc_MATHVecAngleSigned_C(&sight, &v->mv_LookAtDirection, &kUp);
      v->mv_TurnAxis = V{0.0f, 0.0f, a >= 0.0f ? 30.0f : -30.0f};
      const float t = a >= 0.0f ? 0.5f : -0.8f;
      const V d = Normalised(v->mv_LookAtDirection);
      // The camera's place is 0.8 units from a point 0.75 above the look-at position, along the
      // requested direction turned about the vertical. A direction of (1, 0, 0) gives (0.8, 0, 0)
      // before the turn.
      V w{d.x * 0.8f, d.y * 0.8f, d.z * 0.8f}, axis = kUp;
      AI_EvalFunc_MATHVecRotate_C(&w, &axis, t, &w);
      const V from = Add(v->mv_LookAtPosition, V{0.0f, 0.0f, 0.75f});
      i32 blocked = 0;
      CAM_Main_CachedRayTest(camera, &blocked, -1, &from, &w, -1, 0, 0, 97);
      if (!blocked) {
        const V p = Add(from, w);
        const V line = Sub(p, at);
        // The first ray checked the way from the look-at point to the new place; this one checks
        // the way from the camera to it. Both must be clear, otherwise the frame goes on without
        // the shot.
        CAM_Main_CachedRayTest(camera, &blocked, -1, &at, &line, -1, 0, 0, 99);
        if (!blocked) {
          v->mi_TargetKind = 9;
          v->mi_FreeCamPlaced = 0;
          v->mv_PoseOrigin = p;
          RequestShot(v);
          return MOD_C_Done;
        }
      }
    }
  }
  // 12. The hero moved during a look-at shot.
  if (v->mi_TargetKind == 9 && Length(Sub(heroAt, v->mv_LastHeroPosition)) > 0.01f) v->mi_LookRequestDone = 1;
  // 13. Leaving the look view.
  i32 skip = 0;
  if (v->mi_ViewMode == kViewLook) CAM_Main_IsSkipPressed(camera, &skip);
  // Button 7 leaves the look view here and enters it in 14.2. The return below keeps one press
  // from doing both in the same frame.
  if (v->mi_ViewMode == kViewLook && (moving || skip || Pressed(0, 7))) {
    ViewEnded(camera);
    TurnHeroToCamera(camera);
    if (Pressed(0, 5)) ShowHero(camera);
    v->mi_ViewMode = kViewNormal;
    v->mi_TargetKind = 3;
    RequestShot(v);
    return MOD_C_Done;
  }
  // 14.1 Leaving the alternative view.
  if (v->mi_ViewMode == kViewAlternative && !Runs(r.event) &&
      (v->mf_AltViewTime > 10.0f || v->mi_ZoneChanged || v->mi_AltViewRequest == 2)) {
    v->mf_AltViewTime = 0.0f;
    ViewEnded(camera);
    v->mi_ViewMode = kViewNormal;
    v->mi_TargetKind = 2;
    if (zone) {
      // The kind follows the zone returned to: 13 for a standard zone, 16 where the hero's view is
      // kept, otherwise the 2 set above.
      if (zoneType == CAM_C_ZoneStandard)
        v->mi_TargetKind = 13;
      else if (KeepsHeroView(zone))
        v->mi_TargetKind = 16, v->mi_ShotKeepsHero = 1;
    }
    RequestShot(v);
    return MOD_C_Done;
  }
  // 14.2 The look view by button 7.
  if (Pressed(0, 7) && !moving && !Runs(r.scriptedHold) && !Runs(r.endLook) && !Runs(r.event) && !Runs(r.shot) &&
      v->mi_ViewMode != kViewLook && zone && ZoneVar<i32>(zone, offsetof(Z, mi_NoLookMode)) == 0 &&
      IntOf(r.manager, offsetof(CAM_Manager_tdst_Vars, mi_ZoneEntered)) == 0) {
    i32 allowed = 0;
    Tarvek_fn_bIsFreeForInteraction(hero, &allowed);
    if (allowed) {
      // The step requires a zone, so this is the case where one has been found while the view is
      // still the one without a zone. The button then goes back to the normal view instead of
      // entering the look view.
      if (v->mi_ViewMode == kViewNoZone) {
        ViewEnded(camera);
        TurnHeroToCamera(camera);
        v->mi_ViewMode = kViewNormal;
        v->mi_TargetKind = 3;
      } else {
        // Kind 4 starts from the alternative view, 0 from the normal one.
        v->mi_TargetKind = v->mi_ViewMode == kViewAlternative ? 4 : 0;
        v->mv_LookStartPosition = heroAt;
        v->mi_ViewMode = kViewLook;
        v->mf_IdleClock = 0.0f;
      }
      RequestShot(v);
      return MOD_C_Done;
    }
  }
  // 14.3 The alternative view by button 6 or by request.
  if ((Pressed(0, 6) || v->mi_AltViewRequest == 1) && !Runs(r.endLook) && !Runs(r.event) && !Runs(r.shot) &&
      (!Runs(r.scriptedHold) || IntOf(r.manager, offsetof(CAM_Manager_tdst_Vars, mi_FieldOfViewRestored)))) {
    OBJ_tdst_GameObject* alternative =
        zone ? MOD_Object(ZoneVar<u32>(zone, offsetof(Z, mo_AlternativeZone))) : nullptr;
    bool shot = false;
    // Entering the alternative view needs a zone that names a real alternative zone: kind 1 from
    // the look view, 5 from the normal one. Leaving it has no such condition. If no branch
    // applies, the press has no effect here.
    if (v->mi_ViewMode == kViewLook && RunsZoneModel(alternative)) {
      ViewEnded(camera);
      TurnHeroToCamera(camera);
      v->mi_TargetKind = 1;
      v->mi_ViewMode = kViewAlternative;
      shot = true;
    } else if (v->mi_ViewMode == kViewAlternative || v->mi_ViewMode == kViewNoZone) {
      v->mi_ViewMode = kViewNormal;
      v->mi_TargetKind = 2;
      if (zone && zoneType == CAM_C_ZoneStandard)
        v->mi_TargetKind = 13;
      else if ((zone && KeepsHeroView(zone)) || IntOf(r.hero, kHeroStateAt) == 1093)
        v->mi_TargetKind = 16, v->mi_ShotKeepsHero = 1;
      shot = true;
    } else if (v->mi_ViewMode == kViewNormal && RunsZoneModel(alternative)) {
      v->mi_TargetKind = 5;
      v->mi_ViewMode = kViewAlternative;
      shot = true;
    }
    if (shot) {
      RequestShot(v);
      return MOD_C_Done;
    }
  }
  // 14.4 Combat.
  i32 combat = 0;
  CAM_Main_ShouldEnterCombat(camera, &combat);
  if (combat) {
    // The frame goes on after this change, so the hero's position is still stored and the view
    // request cleared below.
    v->mi_CombatOrientLocked = 1;
    AI_EvalFunc_AITrackChange_C(2, r.combat);
  }
  // 14.5 The free debug camera on pad 1.
  if (IntOf(r.gameState, kGsDebugPadAt) && Pressed(1, 6)) {
    // The same button goes both ways. mi_PadIndex is both the record of the debug camera being on
    // and the pad whose stick step 10 reads.
    if (v->mi_PadIndex != 0) {
      v->mi_PadIndex = 0;
      v->mi_FreeReset = 1;
      v->mi_CurrentMode = CAM_C_ModeNone;
      CAM_Main_ApplyMode(camera, 2);
    } else {
      v->mi_PadIndex = 1;
      AI_EvalFunc_AITrackChange_C(2, r.freeDebug);
    }
  }
  // 14.6
  v->mv_LastHeroPosition = heroAt;
  v->mi_AltViewRequest = 0;
  // 14.7 No zone: the follow camera.
  if (!zone && v->mi_ViewMode != kViewNoZone) {
    v->mi_ViewMode = kViewNoZone;
    v->mi_NoZoneFollowReset = 1;
    AI_EvalFunc_AITrackChange_C(2, r.followNoZone);
  }
  // 14.8 A blocked free camera.
  i32 blocked = 0;
  CAM_Main_CheckBlockedFreecam(camera, &blocked);
  if (blocked) {
    const i32 action = v->mi_HeroAction, state = IntOf(r.hero, kHeroStateAt);
    // Kind 16 for actions 149 to 177 or states 1093 to 1095, otherwise 7. State 1094 with action
    // 10 gives 16.
    v->mi_TargetKind = (action >= 149 && action <= 177) || (state >= 1093 && state <= 1095) ? 16 : 7;
    v->mi_ShotKeepsHero = 1;
    v->mi_ShotFlag = 1;
    RequestShot(v);
  }
  // 14.9
  if (!zone) return MOD_C_Done;
  // With no behaviour on track 2 the mode is reset and applied anew, so the camera isn't left
  // without one while it has a zone.
  if (!AI_EvalFunc_AITrackGet_C(2)) {
    v->mi_CurrentMode = CAM_C_ModeNone;
    CAM_Main_ApplyMode(camera, 2);
  }
  const V cut = v->mv_CutPosition;
  // The zero vector stands for "no cut", so a cut exactly at the world's origin isn't measured
  // either.
  if (cut.x == 0.0f && cut.y == 0.0f && cut.z == 0.0f) return MOD_C_Done;
  const V now = PositionOf(camera);
  // Kept for each axis without its sign: from a cut at (1, 2, 3) to (0, 5, 3) the result is (1, 3,
  // 0).
  v->mv_MoveSinceCut = V{std::fabs(now.x - cut.x), std::fabs(now.y - cut.y), std::fabs(now.z - cut.z)};
  return MOD_C_Done;
}

// The camera's effects that other objects ask for: the global time factor
// and slow motion, shakes, the chances of combat action shots and hiding the
// hero and the objects that go with him.
#include <cmath>

#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

// Changes the camera's effects on request, mostly by storing values that the per-update code reads
// later. CAM_Main_StartSlowMotion and CAM_Main_UnlockTimeFactor both go through
// CAM_Main_SetTimeFactor, with mi_TimeFactorUnlocked as the gate between them: a start closes it
// and only an unlock opens it again. Whoever starts a slow motion must therefore see that it is
// unlocked, usually after polling CAM_Main_IsSlowMotionOver. CAM_Main_StartShake only fills in the
// shake's parameters and does not move the camera itself.
constexpr u32 kCameraKey = 0xcc000403u, kHeroKey = 0xcc000431u, kActorManagerKey = 0x08002717u,
              kGameStateKey = 0xcc00008eu;
// Objects shown and hidden with the hero.
constexpr u32 kEntourageKeyA = 0x130033fdu, kEntourageKeyB = 0x330005ecu, kEntourageKeyC = 0x3f000e2fu;
// The game-state object's action-shot level.
constexpr u32 kGsActionShotLevel = 284;
// The hero's companions: the count of the first, the flags of the other two
// and the objects they name.
constexpr u32 kHeroCompanionCount = 1220, kHeroCompanionB = 1916, kHeroCompanionC = 2224,
              kHeroCompanionBObject = 3648, kHeroCompanionCObject = 4536;

// Keeps the resolved object words between calls and looks them up again only when the stamp asks
// for it.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 camera = 0, hero = 0, actorManager = 0, gameState = 0, manager = 0, entourageA = 0, entourageB = 0,
      entourageC = 0;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    camera = MOD_ResolveObject(kCameraKey);
    hero = MOD_ResolveObject(kHeroKey);
    actorManager = MOD_ResolveObject(kActorManagerKey);
    gameState = MOD_ResolveObject(kGameStateKey);
    manager = MOD_ResolveObject(CAM_C_ManagerKey);
    entourageA = MOD_ResolveObject(kEntourageKeyA);
    entourageB = MOD_ResolveObject(kEntourageKeyB);
    entourageC = MOD_ResolveObject(kEntourageKeyC);
  }
};

// One cache serves all functions here. Call this on each use instead of keeping the reference,
// because the call is what refreshes stale words.
Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

CAM_Main_tdst_Vars* VarsOf(const MOD_ProcFrame& frame) { return CAM_Main_Vars(frame.Instance()); }

i32 HeroInt(u32 hero, u32 at) {
  // Starts at 0, so a read that delivers nothing counts as no companion.
  i32 value = 0;
  MOD_ReadOtherVar(hero, at, &value, 4);
  return value;
}

struct ShotLevel {
  float action, finisher;
};
// Indexed by the level, so the number of rows must agree with the 0 to 3 check in
// CAM_Main_SetActionShotLevel.
constexpr ShotLevel kShotLevels[] = {{0.0f, 0.0f}, {0.25f, 0.175f}, {0.5f, 0.5f}, {0.85f, 0.85f}};

}  // namespace

void CAM_Main_SetTimeFactor(OBJ_tdst_GameObject* camera, float factor, i32 keep) {
  MOD_ProcFrame frame(camera);
  Refs& r = R();
  const float current = AI_EvalFunc_TIMEGetFactor_C();
  // An unchanged factor ends here, so the engagement is not registered or released again.
  if (factor == current) return;
  OBJ_tdst_GameObject* manager = MOD_Object(r.actorManager);
  // Slowing time registers the camera as engaged with the actor manager; the return to exactly 1
  // below releases it.
  if (factor < 1.0f) ActorList_SetEngagement(manager, frame.Object(), 1);
  // Only a return from slow motion takes this way. Going from 0.25 to 0.5, or from 2 down to 1,
  // sets the factor directly at the end.
  if (factor == 1.0f && current < 1.0f) {
    ActorList_SetEngagement(manager, frame.Object(), 0);
    // The hero's reset also brings the factor back to 1.0.
    Tarvek_ResetTimeEffects(MOD_Object(r.hero), keep);
    return;
  }
  AI_EvalFunc_TIMESetFactor_C(factor);
}

void CAM_Main_UnlockTimeFactor(OBJ_tdst_GameObject* camera) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  // Opens the gate for the next slow motion and drops the old duration, so that a later poll does
  // not measure against it. If the factor is already 1, the call below changes nothing.
  v->mi_TimeFactorUnlocked = 1;
  v->mf_SlowMotionDuration = 0.0f;
  CAM_Main_SetTimeFactor(camera, 1.0f, 0);
}

void CAM_Main_StartSlowMotion(OBJ_tdst_GameObject* camera, float factor, i32 keep) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  // A start while another slow motion holds the gate is ignored: the running one keeps its factor
  // and clock.
  if (!v || !v->mi_TimeFactorUnlocked) return;
  v->mi_TimeFactorUnlocked = 0;
  // Only the clock is reset here. The duration must be set by other code; while it is 0, the slow
  // motion ends only through the unlock.
  v->mf_SlowMotionClock = 0.0f;
  CAM_Main_SetTimeFactor(MOD_Object(R().camera), factor, keep);
}

// Polls and advances the slow motion at once: each call adds a time step, so call it once per
// update or time counts double. With a duration of 1.5 and steps of 0.5, the third call reports
// the end.
void CAM_Main_IsSlowMotionOver(OBJ_tdst_GameObject* camera, i32* out) {
  MOD_ProcFrame frame(camera);
  *out = 0;
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  if (v->mf_SlowMotionDuration > 0.0f) {
    float dt = 0.0f;
    CAM_Main_GetRealDeltaTime(camera, &dt);
    v->mf_SlowMotionClock += dt;
    if (v->mf_SlowMotionClock >= v->mf_SlowMotionDuration) *out = 1;
  }
  // An open gate counts as over whatever the clock says, so a poll made when nothing is running
  // does not wait.
  if (v->mi_TimeFactorUnlocked) *out = 1;
}

void CAM_Main_StartShake(OBJ_tdst_GameObject* camera, float duration, float rollAmplitude, float sightAmplitude,
                         i32 force, float rampIn, float rampOut) {
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  i32 state = 0;
  CAM_Manager_GetRequestedState(MOD_Object(R().manager), &state);
  // New shakes are accepted only in requested state 1, even when forced.
  if (state != 1) return;
  // A running shake is kept unless the caller forces the new one, which then restarts from clock 0
  // with its own values.
  if (!force && v->mi_ShakeActive) return;
  v->mi_ShakeActive = 1;
  v->mf_ShakeDuration = duration;
  v->mf_ShakeRollAmplitude = rollAmplitude;
  v->mf_ShakeSightAmplitude = sightAmplitude;
  v->mf_ShakeRampIn = rampIn;
  v->mf_ShakeRampOut = rampOut;
  v->mf_ShakeClock = 0.0f;
  v->mf_ShakeRoll = 0.0f;
  v->mf_ShakeSight = 0.0f;
}

void CAM_Main_SetActionShotLevel(OBJ_tdst_GameObject* camera, i32 level) {
  MOD_ProcFrame frame(camera);
  // The level is stored in the game state before the range check, so it is recorded there even if
  // the chances below stay unchanged.
  MOD_WriteOtherVar(R().gameState, kGsActionShotLevel, &level, 4);
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v || level < 0 || level > 3) return;
  // Level 1, for example, gives 0.25 for an action shot and 0.175 for a finisher.
  v->mf_ActionShotChance = kShotLevels[level].action;
  v->mf_FinisherShotChance = kShotLevels[level].finisher;
}

void CAM_Main_ForceActionShot(OBJ_tdst_GameObject* camera) {
  MOD_ProcFrame frame(camera);
  if (CAM_Main_tdst_Vars* v = VarsOf(frame)) v->mi_ForceActionShot = 1;
}

void CAM_Main_ShowHeroEntourage(OBJ_tdst_GameObject* camera, i32 show) {
  MOD_ProcFrame frame(camera);
  Refs& r = R();
  if (CAM_Main_tdst_Vars* v = VarsOf(frame)) v->mi_HeroHidden = 0;
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  // The hide call takes the opposite sense of show, and any nonzero show counts as 1.
  const i32 hide = show ? 0 : 1;
  Tarvek_fn_EnableOverlay(hero, show);
  AI_EvalFunc_OBJHide_C(hero, hide);
  // The companions are touched only when the hero's variables say he has them; the last two
  // objects always follow the hero.
  if (HeroInt(r.hero, kHeroCompanionCount) > 0) AI_EvalFunc_OBJHide_C(MOD_Object(r.entourageA), hide);
  if (HeroInt(r.hero, kHeroCompanionB))
    AI_EvalFunc_OBJHide_C(MOD_Object(static_cast<u32>(HeroInt(r.hero, kHeroCompanionBObject))), hide);
  if (HeroInt(r.hero, kHeroCompanionC))
    AI_EvalFunc_OBJHide_C(MOD_Object(static_cast<u32>(HeroInt(r.hero, kHeroCompanionCObject))), hide);
  AI_EvalFunc_OBJHide_C(MOD_Object(r.entourageB), hide);
  AI_EvalFunc_OBJHide_C(MOD_Object(r.entourageC), hide);
}

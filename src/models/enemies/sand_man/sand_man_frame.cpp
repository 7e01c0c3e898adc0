// The soldier's frame: registration with the managers, death, unregistering,
// the dead routine and the physics and visibility by life state.
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/global/global.h"
#include "models/managers/vcr_manager/vcr_manager.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "platform/crt.h"

using namespace SandManVar;

namespace sandman {

// Carries a soldier from registration to destruction. Registering enters it in the registry and
// the actor list and hooks the removal reflex; dying undoes those entries, switches off collision
// and hands track 2 to the dead routine, which waits until the body may be destroyed. The
// visibility routine takes whatever runs on track 2 as the sign of death and sets physics, effects
// and hiding to match. The manager objects and script functions used along the way come from one
// shared set of references, resolved again whenever its stamp asks for it.
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.registry = MOD_Object(MOD_ResolveObject(kActorRegistry));
    s_refs.actorList = MOD_Object(MOD_ResolveObject(kActorList));
    s_refs.rewindControl = MOD_Object(MOD_ResolveObject(kRewindControl));
    s_refs.gameState = MOD_ResolveObject(kGameState);
    s_refs.viewObject = MOD_Object(MOD_ResolveObject(kViewObject));
    s_refs.sceneLock = MOD_Object(MOD_ResolveObject(kSceneLock));
    s_refs.messageLoop = MOD_ResolveFunction(kMessageLoopKey);
    s_refs.awaitOrder = MOD_ResolveFunction(kAwaitOrderKey);
    s_refs.onRemove = MOD_ResolveFunction(kOnRemoveKey);
    s_refs.dead = MOD_ResolveFunction(kDeadKey);
  }
  return s_refs;
}

// Reads a variable of another object, and answers 0 after a report when the read fails. Callers
// can't tell that 0 from a stored one, so in SandMan_fn_Unregister a failed read of a game-state
// flag skips the matching removal.
i32 ReadOtherInt(u32 reference, u32 at) {
  i32 value = 0;
  if (MOD_ReadOtherVar(reference, at, &value, 4)) return value;
  char text[96];
  plat::Format(text, sizeof(text), "AI Error: object 0x%X has no variable at +%u", reference, at);
  Report(text);
  return 0;
}

void Report(const char* text) { AI_ModelErrorReport(text); }

bool SceneLocked() {
  i32 on = 0;
  Global_IsSequenceRunning(References().sceneLock, &on);
  return on != 0;
}

u8* SoldierVars(const MOD_ProcFrame& frame) { return MOD_VarsOf<u8>(SANDMAN_gst_Model, frame.Instance()); }

// Maps an action of the second set back to its number in the first: with the flag set, 166 becomes
// 16 and 150 becomes 0, while 149 and below stay as they are. Without the flag no number changes.
i32 Unbanked(const Soldier& s, i32 action) {
  return s.Int(SandManVar::b_SecondActionSet) && action > 149 ? action - 150 : action;
}

}  // namespace sandman

namespace {

constexpr MATH_tdst_Vector kZero{0.0f, 0.0f, 0.0f};
constexpr MATH_tdst_Vector kGravity{0.0f, 0.0f, -25.0f};
constexpr i32 kAllBits = -1;
constexpr i32 kCobFlags = 255;
constexpr i32 kShadowModifier = 6;
constexpr i32 kDyingBehaviour = 64;
constexpr i32 kDeadState = 6;
constexpr float kBodyStays = 15.0f;
constexpr i32 kRemovedEvent = 6;
constexpr i32 kEnemyGroup = 1;

u8* VarsOf(const MOD_ProcFrame& frame) { return MOD_VarsOf<u8>(SANDMAN_gst_Model, frame.Instance()); }
OBJ_tdst_GameObject* Obj(const u8* vars, u32 at) { return MOD_Object(MOD_GetObjectWord(vars, at)); }

}  // namespace

int SandMan_bhv_Register() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  u8* vars = VarsOf(frame);
  if (!vars) return MOD_C_Done;
  const sandman::Refs& r = sandman::References();
  MOD_SetInt(vars, b_Signal111, 0);
  OBJ_tdst_GameObject* self = Obj(vars, o_Self);
  Actor_Manager_AddActor(r.registry, kEnemyGroup, self);
  i32 listed = 0;
  ActorList_AddActor(r.actorList, self, MOD_GetInt(vars, i_ActorType), &listed);
  // A refusal by the list is only reported; registration carries on with the effects and the first
  // action.
  if (!listed) sandman::Report("SandMan_bhv_Register");
  SandMan_fn_StartDisintegration(soldier, Obj(vars, o_Pelvis));
  SandMan_fn_ShowStanceFx(soldier);
  i32 alert = 0, waiting = 0;
  ActorList_GetValue(r.actorList, &alert);
  // The link is asked about only when the list gives no alert, as either one is enough to choose
  // action 16 instead of 0.
  if (!alert) SandMan_fn_IsWaitingOnLink(soldier, &waiting);
  SandMan_fn_SetAction(soldier, alert || waiting ? 16 : 0);
  AI_EvalFunc_AIReflexAdd_C(soldier, soldier, kRemovedEvent, r.onRemove);
  // Registration runs once: its track goes empty.
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

// Takes the soldier out of everything that refers to it: owner slot, grid cell, weapons, layout,
// list and registry. The target must stay set until the layout call has used it, which is why it
// is cleared at the end.
void SandMan_fn_Unregister(OBJ_tdst_GameObject* soldier, i32 atOnce) {
  MOD_ProcFrame frame(soldier);
  u8* vars = VarsOf(frame);
  if (!vars) return;
  const sandman::Refs& r = sandman::References();
  SandMan_fn_ReleaseOwnerSlot(soldier, Obj(vars, o_Owner));
  SandMan_fn_ReleaseCell(soldier);
  SandMan_fn_HideWeapons(soldier, atOnce ? 1 : 0);
  // The two game-state variables decide separately whether the list and the registry are still to
  // be told.
  if (sandman::ReadOtherInt(r.gameState, sandman::kGameStateReportsToList)) {
    MatrixLayout_SetSlotFlag(r.actorList, soldier, Obj(vars, o_Target), 0);
    MatrixLayout_RemoveActor(r.actorList, soldier);
    ActorList_RemoveActor(r.actorList, MOD_GetInt(vars, i_ActorType), soldier);
  }
  if (sandman::ReadOtherInt(r.gameState, sandman::kGameStateHasRegistry))
    Actor_Manager_RemoveActor(r.registry, kEnemyGroup, soldier);
  MOD_SetObjectWord(vars, o_Target, 0);
  SandMan_fn_SetTarget(soldier, nullptr);
}

void SandMan_fn_Die(OBJ_tdst_GameObject* soldier, i32 atOnce) {
  MOD_ProcFrame frame(soldier);
  u8* vars = VarsOf(frame);
  if (!vars) return;
  const sandman::Refs& r = sandman::References();
  MOD_SetInt(vars, i_DeathState, 1);
  // Gravity is touched only on objects that carry the dynamics identity flag.
  if (AI_EvalFunc_OBJTestIdentityFlags_C(soldier, OBJ_C_IdentityFlag_Dyna)) AI_EvalFunc_DYNSetGravity_C(soldier, &kZero);
  AI_EvalFunc_COLSetZDEActivation_C(soldier, 0, kAllBits);
  AI_EvalFunc_COLSetCobFlags_C(soldier, 0, kCobFlags);
  // Hiding here needs a normal death without b_KeepBodyVisible; an immediate death leaves the
  // visibility alone, since the body is due for destruction straight away.
  if (!atOnce && !MOD_GetInt(vars, b_KeepBodyVisible)) AI_EvalFunc_OBJHide_C(soldier, 1);
  AI_EvalFunc_OBJSetModifierInactive_C(soldier, kShadowModifier, -1, 1);
  SandMan_fn_Unregister(soldier, atOnce);
  SandMan_fn_DestroyEffects(soldier, 0);
  MOD_SetInt(vars, i_BehaviorClass, kDyingBehaviour);
  MOD_SetInt(vars, i_Behavior, kDyingBehaviour);
  MOD_SetInt(vars, i_SpecialState, kDeadState);
  const float now = AI_EvalFunc_TIMEGet_C();
  // An immediate death is dated 15 back, so that the wait in SandMan_bhv_Dead has already run out:
  // at time 100 it stores 85. With b_NoRise set that wait is not consulted at all.
  MOD_SetFloat(vars, f_DeathTime, atOnce ? now - kBodyStays : now);
  // Track 2 is left out of the stopped tracks because it receives the dead routine next.
  for (i32 track : {3, 1, 0, 4}) AI_EvalFunc_AITrackStop_C(track);
  AI_EvalFunc_AITrackChange_C(2, r.dead);
}

// Runs on track 2 after death and destroys the body by one of two routes: the action has finished
// and the rewind control answers non-zero, or the wait since f_DeathTime is over. Until then it
// returns and tries again on the next run.
int SandMan_bhv_Dead() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  u8* vars = VarsOf(frame);
  if (!vars) return MOD_C_Done;
  const sandman::Refs& r = sandman::References();
  // Once the pelvis parameter reaches 0.75 the time scale is reset. Clearing the flag makes this
  // happen a single time and spares later runs the modifier query.
  if (MOD_GetInt(vars, b_HasDisintegration) &&
      AI_EvalFunc_MDFType28GetParam_C(Obj(vars, o_Pelvis), 0, 12) >= 0.75f) {
    SandMan_fn_ResetTimeScale(soldier);
    MOD_SetInt(vars, b_HasDisintegration, 0);
  }
  // Messages that still arrive are thrown away, so none pile up on a dead soldier.
  if (AI_EvalFunc_MSGGetNumber_C(soldier) > 0) AI_EvalFunc_MSGClearAll_C(soldier);
  bool destroy = false;
  if (AI_EvalFunc_ACTIsActionFinished_C(soldier)) {
    i32 ready = 0;
    VCR_Manager_IsRewindBlocked(r.rewindControl, &ready);
    destroy = ready != 0;
  }
  // b_NoRise turns off the timed route, leaving the finished action with the rewind answer as the
  // only way to destruction.
  if (!destroy && !MOD_GetInt(vars, b_NoRise))
    destroy = AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(vars, f_DeathTime), kBodyStays) != 0;
  if (!destroy) return MOD_C_Done;
  SandMan_fn_HideWeapons(soldier, 1);
  const u32 result = AI_EvalFunc_OBJDestroy_C(soldier);
  return result != static_cast<u32>(MOD_C_Done) ? static_cast<int>(result) : MOD_C_Done;
}

int SandMan_bhv_DeadVisibility() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  u8* vars = VarsOf(frame);
  if (!vars) return MOD_C_Done;
  const sandman::Refs& r = sandman::References();
  // Death is read from the routine on track 2, not from i_DeathState. The null test keeps an
  // unresolved routine from matching a track that also reads null.
  const bool dead = r.dead && AI_EvalFunc_AITrackGet_C(2) == r.dead;
  if (dead) {
    AI_EvalFunc_DYNSetSpeed_C(soldier, &kZero);
    AI_EvalFunc_DYNSetGravity_C(soldier, &kZero);
    AI_EvalFunc_COLSetZDEActivation_C(soldier, 0, kAllBits);
    AI_EvalFunc_COLSetCobFlags_C(soldier, 0, kCobFlags);
  } else {
    // The living branch mirrors the dead one: the two mask arguments swap places, and the z
    // gravity of -25 returns. A change to one branch needs its counterpart in the other.
    AI_EvalFunc_DYNSetGravity_C(soldier, &kGravity);
    AI_EvalFunc_COLSetZDEActivation_C(soldier, kAllBits, 0);
    AI_EvalFunc_COLSetCobFlags_C(soldier, kCobFlags, 0);
  }
  SandMan_fn_StopTeleportFx(soldier);
  SandMan_fn_StopScreenPulse(soldier);
  SandMan_fn_EndMound(soldier);
  SandMan_fn_StopSliceBeam(soldier);
  SandMan_fn_StopWounds(soldier);
  for (i32 i = 0; i < C_NbWeapons; ++i) {
    // The first word of the array is skipped, so weapon 2 sits at offset 4 + 8 = 12. The fade
    // kinds use the same layout, and empty weapon slots are passed over.
    OBJ_tdst_GameObject* weapon = Obj(vars, a_Weapons + 4 + 4 * static_cast<u32>(i));
    if (!weapon) continue;
    MOD_SetInt(vars, a_WeaponFadeKinds + 4 + 4 * static_cast<u32>(i), 0);
    AI_EvalFunc_MDFType9Enable_C(weapon, 0, 0);
  }
  // A living soldier is shown in every case. A dead one is hidden unless b_KeepBodyVisible is set,
  // and then its present visibility is kept.
  if (!dead) AI_EvalFunc_OBJHide_C(soldier, 0);
  else if (!MOD_GetInt(vars, b_KeepBodyVisible)) AI_EvalFunc_OBJHide_C(soldier, 1);
  return MOD_C_Done;
}

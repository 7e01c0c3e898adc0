// An enemy taken out of play.
#include <initializer_list>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/enemies/enemy/enemy.h"
#include "models/enemies/sand_man/sand_man.h"

namespace {

using K = MOD_VarKind;
// Takes an enemy out of play in a single call: it marks the variables, switches off gravity,
// zones, collision flags and shadows, and leaves track 2 with the removal routine. The layout
// covers just the six variables used here, under the model name Enemy. The track calls at the end
// name no object and run inside the procedure frame opened on the enemy, so they must stay within
// its lifetime.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {ENEMY_C_Removed, K::Int, K::Int, {}, "i_Removed"},
    {ENEMY_C_RemovedAt, K::Float, K::Float, {}, "f_RemovedAt"},
    {ENEMY_C_State, K::Int, K::Int, {}, "i_State"},
    {ENEMY_C_Reaction1, K::Int, K::Int, {}, "i_Reaction1"},
    {ENEMY_C_Reaction2, K::Int, K::Int, {}, "i_Reaction2"},
    {ENEMY_C_StayVisible, K::Int, K::Int, {}, "i_StayVisible"},
};

constexpr u32 kHasDynamics = 0x4u;
constexpr i32 kShadowModifier = 6, kAllModifiers = -1;
constexpr i32 kAllZoneBits = -1, kAllCobFlags = 255;
constexpr i32 kRemovedValue = 1, kRemovedState = 6, kRemovedReaction = 64;

// The function is cached and looked up again when the stamp asks for it.
AI_tdst_Function* RemovalRoutine() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_routine = nullptr;
  if (s_stamp.MustResolve()) s_routine = MOD_ResolveFunction(ENEMY_C_KeyRemoval);
  return s_routine;
}

}  // namespace

const MOD_tdst_Model ENEMY_gst_RemovalModel = {"Enemy", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

void Enemy_Remove(OBJ_tdst_GameObject* enemy, i32 fast) {
  MOD_LogCall("Enemy_Remove %u %d", plat::PtrToWord(enemy), fast);
  MOD_ProcFrame frame(enemy);
  u8* v = MOD_VarsOf<u8>(ENEMY_gst_RemovalModel, frame.Instance());
  if (!v) return;
  AI_tdst_Function* removal = RemovalRoutine();
  MOD_SetInt(v, ENEMY_C_Removed, kRemovedValue);
  if (AI_EvalFunc_OBJTestIdentityFlags_C(enemy, kHasDynamics)) {
    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSetGravity_C(enemy, &none);
  }
  AI_EvalFunc_COLSetZDEActivation_C(enemy, 0, kAllZoneBits);
  AI_EvalFunc_COLSetCobFlags_C(enemy, 0, kAllCobFlags);
  // Both values must be 0 to hide the enemy: a fast removal leaves it shown, as does the
  // stay-visible variable.
  if (MOD_GetInt(v, ENEMY_C_StayVisible) == 0 && fast == 0) AI_EvalFunc_OBJHide_C(enemy, 1);
  AI_EvalFunc_OBJSetModifierInactive_C(enemy, kShadowModifier, kAllModifiers, 1);
  SandMan_fn_Unregister(enemy, fast);
  SandMan_fn_DestroyEffects(enemy, 0);
  MOD_SetInt(v, ENEMY_C_Reaction2, kRemovedReaction);
  MOD_SetInt(v, ENEMY_C_Reaction1, kRemovedReaction);
  MOD_SetInt(v, ENEMY_C_State, kRemovedState);
  const float now = AI_EvalFunc_TIMEGet_C();
  // A fast removal at time 100 is stamped 85, so a 15-second wait counted from this stamp is
  // already over.
  MOD_SetFloat(v, ENEMY_C_RemovedAt, fast != 0 ? now - ENEMY_C_FastHeadStart : now);
  // Track 2 is left out of the list because the next call hands it the removal routine.
  for (i32 track : {3, 1, 0, 4}) AI_EvalFunc_AITrackStop_C(track);
  AI_EvalFunc_AITrackChange_C(2, removal);
}

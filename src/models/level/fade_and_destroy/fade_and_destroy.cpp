/*
 * Takes a spawned object through two timed ramps and then destroys it. Start hands track 2 to
 * FadeIn for generated objects; FadeIn raises f_Ramp until it passes 1 and switches its own track
 * to FadeOut, which counts f_Remaining down and destroys the object at zero. Both values live in
 * the model's vars, so they carry over from turn to turn.
 */
#include "models/level/fade_and_destroy/fade_and_destroy.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"

namespace {

constexpr u32 kFadeInKey = 0x330008b3u;
constexpr u32 kFadeOutKey = 0x330008b7u;

const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Remaining"},
    {4, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Ramp"},
};

}  // namespace

const MOD_tdst_Model FADEANDDESTROY_gst_Model = {"FadeAndDestroy", kLayout,
                                                 static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int FadeAndDestroy_Start() {
  static AI_tdst_Function* s_fadeIn = nullptr;
  if (MOD_RoutineMustResolve()) s_fadeIn = MOD_ResolveFunction(kFadeInKey);
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  if (self->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) {
    AI_EvalFunc_AITrackChange_C(2, s_fadeIn);
  } else {
    AI_EvalFunc_OBJDeactivate_C(self, 1);
    AI_EvalFunc_OBJHide_C(self, 1);
  }
  return MOD_C_Done;
}

int FadeAndDestroy_FadeIn() {
  static AI_tdst_Function* s_fadeOut = nullptr;
  if (MOD_RoutineMustResolve()) s_fadeOut = MOD_ResolveFunction(kFadeOutKey);
  FadeAndDestroy_tdst_Vars* v = FadeAndDestroy_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  v->f_Ramp += 4.0f * AI_EvalFunc_TIMEGetDt_C();
  // From 0 this takes just over a quarter of a second, at 4 per second.
  if (v->f_Ramp > 1.0f) return MOD_SwitchCurrentTrack(s_fadeOut);
  return MOD_C_Done;
}

int FadeAndDestroy_FadeOut() {
  FadeAndDestroy_tdst_Vars* v = FadeAndDestroy_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  v->f_Ramp += 3.0f * dt;
  v->f_Remaining -= 5.0f * dt;
  // The starting value sets the wait: 5.0 lasts one second, and zero or less destroys the object
  // on the first turn.
  if (v->f_Remaining > 0.0f) return MOD_C_Done;
  const u32 result = AI_EvalFunc_OBJDestroy_C(AI_gpst_CurrentGameObject);
  return MOD_PassOn(result) ? static_cast<int>(result) : MOD_C_Done;
}

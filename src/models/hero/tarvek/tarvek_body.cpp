// The hero's body visual layers: the overlay of the overlay object, the glow
// layer, the flash, the fade level, the six body marks on the body visual's
// materials and the power glow of its four glow modifiers.
#include <algorithm>

#include "ai/library/ai_geo.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_body.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr u32 kOverlayObject = 0x2e010f40u;
constexpr u32 kGlowObject = 0x13006dd8u;
constexpr i32 kMarks = 6;
// The six marks take materials 12 to 17, one each, on layer 0.
constexpr i32 kFirstMarkMaterial = 12;
constexpr i32 kGlowModifier = 23;
constexpr i32 kGlowParameter = 10;

struct Refs {
  u32 overlay = 0, glow = 0;
};
const Refs& Resolve() {
  // Function statics keep the references between calls; the stamp decides when they are resolved
  // again. The returned reference stays valid after the call.
  static MOD_tdst_ProcStamp stamp;
  static Refs refs;
  if (stamp.MustResolve()) {
    refs.overlay = MOD_ResolveObject(kOverlayObject);
    refs.glow = MOD_ResolveObject(kGlowObject);
  }
  return refs;
}

// A level 0..1 as a layer level 0..255, cut to a whole number.
i32 LayerLevel(float level) { return static_cast<i32>(level * 255.0f); }

// Sends one level to both layers of both materials. A nonzero level is not stored here, so a
// caller that wants it kept must set f_OverlayLevel itself. Zero also clears the level and the
// target, which stops Tarvek_fn_UpdateOverlay.
void WriteOverlay(Tarvek_tdst_Vars* v, float level) {
  OBJ_tdst_GameObject* overlay = MOD_Object(Resolve().overlay);
  const float scaled = level * 255.0f;
  const i32 value = static_cast<i32>(scaled);
  // Tested before the cut to a whole number: a level of 0.002 gives 0.51, is written as 0, and
  // still keeps the layers active.
  const bool on = scaled != 0.0f;
  if (!on) {
    v->f_OverlayLevel = 0.0f;
    v->f_OverlayTarget = 0.0f;
  }
  for (i32 material : {0, 1})
    for (i32 layer : {0, 1}) {
      AI_EvalFunc_GEOSetLayerLevel_C(overlay, material, layer, value);
      AI_EvalFunc_GEOSetLayerActive_C(overlay, material, layer, on ? 1 : 0);
    }
}

void WriteMark(Tarvek_tdst_Vars* v, i32 i) {
  // Marks are already held as 0..255, so they are not scaled by LayerLevel.
  AI_EvalFunc_GEOSetLayerLevel_C(v->o_BodyVisual.Get(), kFirstMarkMaterial + i, 0,
                                 static_cast<i32>(v->af_BodyMarks[i]));
}

// The four objects with a glow modifier, in order.
void ForEachGlowPart(Tarvek_tdst_Vars* v, void (*action)(OBJ_tdst_GameObject*, float), float value) {
  for (MOD_tdst_ObjRef* part : {&v->o_BodyVisual, &v->o_GlowPart2, &v->o_GlowPart3, &v->o_GlowPart4})
    action(part->Get(), value);
}
void SetGlowParameter(OBJ_tdst_GameObject* o, float value) {
  AI_EvalFunc_MDFType23SetParam_C(o, 0, kGlowParameter, value);
}
// The float is ignored; it is there so that the function fits the action type of ForEachGlowPart.
void SwitchGlowOff(OBJ_tdst_GameObject* o, float) { AI_EvalFunc_OBJSetModifierInactive_C(o, kGlowModifier, 0, 1); }

}  // namespace

// Takes the variables directly and does not test them, so v must not be null; the callers below
// check it first.
void Tarvek_SwitchGlowModifiersOff(Tarvek_tdst_Vars* v) { ForEachGlowPart(v, SwitchGlowOff, 0.0f); }

void Tarvek_fn_SetOverlayLevel(OBJ_tdst_GameObject* hero, float level) {
  MOD_ProcFrame frame(hero);
  // Works whether or not the overlay is enabled. The stored level stays as it was for a nonzero
  // value, so an active update then writes its own level over this one.
  if (Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance())) WriteOverlay(v, level);
}

// The level chases the target while the target itself falls by 1 per second, so a raised overlay
// swells and then dies away. From level 0 and target 1, a frame of 0.05 s gives level 0.5 and
// target 0.95.
void Tarvek_fn_UpdateOverlay(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || !v->b_OverlayEnabled || !(v->f_OverlayTarget > 0.0f || v->f_OverlayLevel > 0.0f)) return;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  // Capped at 1 so that a frame longer than 0.1 s lands on the target and does not pass it.
  const float t = std::min(dt * 10.0f, 1.0f);
  v->f_OverlayLevel = v->f_OverlayLevel + (v->f_OverlayTarget - v->f_OverlayLevel) * t;
  WriteOverlay(v, v->f_OverlayLevel);
  v->f_OverlayTarget = std::max(v->f_OverlayTarget - dt, 0.0f);
}

void Tarvek_fn_RaiseOverlayTarget(OBJ_tdst_GameObject* hero, float level) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // Taking the larger value keeps a weak request from cutting a stronger one short. The layers
  // change with the next update, and a disabled overlay ignores the request.
  if (v && v->b_OverlayEnabled) v->f_OverlayTarget = std::max(v->f_OverlayTarget, level);
}

void Tarvek_fn_EnableOverlay(OBJ_tdst_GameObject* hero, i32 enable) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  v->b_OverlayEnabled = enable;
  // Disabling blanks the layers at once and clears level and target, so enabling again does not
  // bring back an old overlay.
  if (!enable) WriteOverlay(v, 0.0f);
}

// Requests a change of the layer through its state: 1 when turned on, 3 when turned off. The level
// is left alone here. The duration is stored even when the state stays as it is.
void Tarvek_fn_SetGlowLayer(OBJ_tdst_GameObject* hero, i32 on, float duration) {
  const Refs& refs = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  v->f_GlowLayerDuration = duration;
  if (on) {
    // A layer already in state 2 is not sent back to 1, and its start time is kept.
    if (v->i_GlowLayerState == 2) return;
    AI_EvalFunc_GEOSetLayerActive_C(MOD_Object(refs.glow), 0, 0, 1);
    v->i_GlowLayerState = 1;
    if (duration > 0.0f) v->f_GlowLayerStart = AI_EvalFunc_TIMEGet_C();
  } else if (v->i_GlowLayerState != 0) {
    v->i_GlowLayerState = 3;
  }
}

// Drops the layer at once from whatever state it is in, without passing through state 3.
void Tarvek_fn_ClearGlowLayer(OBJ_tdst_GameObject* hero) {
  const Refs& refs = Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* glow = MOD_Object(refs.glow);
  AI_EvalFunc_GEOSetLayerLevel_C(glow, 0, 0, 0);
  AI_EvalFunc_GEOSetLayerActive_C(glow, 0, 0, 0);
  v->f_GlowLayerLevel = 0.0f;
  v->f_GlowLayerDuration = 0.0f;
  v->i_GlowLayerState = 0;
  v->f_GlowLayerStart = AI_EvalFunc_TIMEGet_C();
}

void Tarvek_fn_UpdateFlashLayer(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* flash = v->o_FlashObject.Get();
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  // State 1 raises the level by 1 per second, state 2 holds it for half a second, state 3 lowers
  // it again and state 0 rests. A flash from 0 takes about 2.5 seconds in all.
  switch (v->i_FlashState) {
    case 1:
      v->f_FlashLevel += dt;
      if (v->f_FlashLevel >= 1.0f) {
        v->i_FlashState = 2;
        // Cut back to 1 before the layer is written, so the layer level does not pass 255.
        v->f_FlashLevel = 1.0f;
        v->f_FlashHoldStart = AI_EvalFunc_TIMEGet_C();
      }
      AI_EvalFunc_GEOSetLayerLevel_C(flash, 1, 0, LayerLevel(v->f_FlashLevel));
      AI_EvalFunc_GEOSetLayerActive_C(flash, 1, 0, 1);
      break;
    case 2:
      if (AI_EvalFunc_TIMEElapsed_C(v->f_FlashHoldStart, 0.5f)) v->i_FlashState = 3;
      break;
    case 3:
      v->f_FlashLevel -= dt;
      if (v->f_FlashLevel <= 0.0f) {
        v->i_FlashState = 0;
        // A level below zero is brought to 0 before the write that follows.
        v->f_FlashLevel = 0.0f;
        AI_EvalFunc_GEOSetLayerActive_C(flash, 1, 0, 0);
      }
      AI_EvalFunc_GEOSetLayerLevel_C(flash, 1, 0, LayerLevel(v->f_FlashLevel));
      break;
    default:
      break;
  }
}

void Tarvek_fn_StepFadeLevel(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // The exact comparison is enough because the step below lands on the target itself once it is
  // near.
  if (!v || v->f_FadeTarget == v->f_FadeLevel) return;
  // The step stops at the target: past it the level would swing round it.
  const float step = 1000.0f * AI_EvalFunc_TIMEGetDt_C();
  if (v->f_FadeTarget > v->f_FadeLevel)
    v->f_FadeLevel = std::min({v->f_FadeLevel + step, v->f_FadeTarget, 255.0f});
  else
    v->f_FadeLevel = std::max({v->f_FadeLevel - step, v->f_FadeTarget, 0.0f});
}

void Tarvek_fn_ChangeBodyMarks(OBJ_tdst_GameObject* hero, i32 add) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < kMarks; ++i) {
    // Each mark draws its own change, so they grow and shrink unevenly. Adding can give up to 70,
    // while removing takes at most 50.
    const float change = add ? AI_EvalFunc_MATHRandFloat_C(0.0f, 70.0f) : AI_EvalFunc_MATHRandFloat_C(-50.0f, 0.0f);
    // A mark of 230 that draws 60 stops at 255, the top of the layer's range.
    v->af_BodyMarks[i] = std::clamp(v->af_BodyMarks[i] + change, 0.0f, 255.0f);
    AI_EvalFunc_GEOSetLayerActive_C(v->o_BodyVisual.Get(), kFirstMarkMaterial + i, 0,
                                    v->af_BodyMarks[i] != 0.0f ? 1 : 0);
    WriteMark(v, i);
  }
}

void Tarvek_fn_ReduceBodyMark(OBJ_tdst_GameObject* hero, i32 mark, float amount) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // A mark outside 0..5 is ignored; it would index past the array.
  if (!v || mark < 0 || mark >= kMarks) return;
  // Stops at 0. Here just the level is written; the layer's active switch stays as it was.
  v->af_BodyMarks[mark] = std::max(v->af_BodyMarks[mark] - amount, 0.0f);
  WriteMark(v, mark);
}

void Tarvek_fn_ClearBodyMarks(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < kMarks; ++i) {
    v->af_BodyMarks[i] = 0.0f;
    WriteMark(v, i);
    // The layer is switched off as well as set to 0, so that a cleared mark matches what
    // Tarvek_fn_ChangeBodyMarks does with a mark of 0.
    AI_EvalFunc_GEOSetLayerActive_C(v->o_BodyVisual.Get(), kFirstMarkMaterial + i, 0, 0);
  }
}

void Tarvek_fn_bHasStrongBodyMark(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  // One mark above 50 is enough, and exactly 50 does not count.
  for (i32 i = 0; i < kMarks; ++i)
    if (v->af_BodyMarks[i] > 50.0f) *out = 1;
}

void Tarvek_fn_FadePowerGlow(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // With the glow at 0 nothing is written, so the modifiers are switched off once at the end of a
  // fade and not in each later frame.
  if (!v || !(v->f_PowerGlow > 0.0f)) return;
  // Falls by 2 per second, so a strike's glow of 1 is gone in half a second. The floor makes it
  // exactly 0, which the test below relies on.
  v->f_PowerGlow = std::max(v->f_PowerGlow - 2.0f * AI_EvalFunc_TIMEGetDt_C(), 0.0f);
  ForEachGlowPart(v, SetGlowParameter, v->f_PowerGlow);
  if (v->f_PowerGlow == 0.0f) Tarvek_SwitchGlowModifiersOff(v);
}

// Ends the glow at once and does not look at its present value, so the parameter and the modifiers
// are reset even when the stored glow is already 0.
void Tarvek_fn_StopPowerGlow(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  v->f_PowerGlow = 0.0f;
  ForEachGlowPart(v, SetGlowParameter, 0.0f);
  Tarvek_SwitchGlowModifiersOff(v);
}

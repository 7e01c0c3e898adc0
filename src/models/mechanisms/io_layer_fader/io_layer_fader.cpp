/*
 * Fades one material layer of a target object, using two routines that share the model's
 * variables. Set-up puts the layer at its starting byte, hides it and hands track 0 to the run
 * routine, which then reads the messages and moves the fade. The state variable carries a received
 * message over to the later runs that do the fading, so the fade goes on without further messages.
 */
#include "models/mechanisms/io_layer_fader/io_layer_fader.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"

namespace {

constexpr u32 kRun = 0x330057EEu;
constexpr i32 kMaterial = 1, kLayer = 0, kFading = 2;
constexpr i32 kSwitchId = 2, kOnType = 206;

constexpr std::array<MOD_tdst_VarLayout, 3> kLayout = {{
    {IOFADER_C_Alpha, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_Alpha"},
    {IOFADER_C_Target, MOD_VarKind::Object, MOD_VarKind::Object, {}, "mo_Target"},
    {IOFADER_C_State, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_State"},
}};

OBJ_tdst_GameObject* Target(const u8* v) { return MOD_Object(MOD_GetObjectWord(v, IOFADER_C_Target)); }

}  // namespace

const MOD_tdst_Model IOFADER_gst_Model = {"IO_LayerFader", kLayout.data(), static_cast<i32>(kLayout.size())};

int IO_LayerFader_fn_Init() {
  OBJ_tdst_GameObject* fader = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(fader);
  u8* v = MOD_VarsOf<u8>(IOFADER_gst_Model, AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (OBJ_tdst_GameObject* target = Target(v)) {
    MOD_SetFloat(v, IOFADER_C_Alpha, IOFADER_C_Start);
    AI_EvalFunc_GEOSetLayerByte_C(target, kMaterial, kLayer, static_cast<i32>(IOFADER_C_Start));
    AI_EvalFunc_GEOSetLayerActive_C(target, kMaterial, kLayer, 0);
  }
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<kRun>());
  return MOD_C_Done;
}

int IO_LayerFader_fn_Run() {
  OBJ_tdst_GameObject* fader = AI_gpst_CurrentGameObject;
  u8* v = MOD_VarsOf<u8>(IOFADER_gst_Model, AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(fader, [&](const AI_tdst_Message& m) {
    if (m.i_Id == kSwitchId && m.i_Type == kOnType) {
      AI_EvalFunc_GEOSetLayerActive_C(Target(v), kMaterial, kLayer, 1);
      // Alpha is not put back to its start here: a second message during a fade changes nothing,
      // and one after it only takes a single further step.
      MOD_SetInt(v, IOFADER_C_State, kFading);
    }
  });
  if (MOD_GetInt(v, IOFADER_C_State) == kFading) {
    // The rate is per second, so a frame of 0.1 s takes 3.1 off and 245 becomes 241.9.
    float alpha = MOD_GetFloat(v, IOFADER_C_Alpha) - IOFADER_C_Rate * AI_EvalFunc_TIMEGetDt_C();
    if (alpha < 0.0f) alpha = 0.0f;
    MOD_SetFloat(v, IOFADER_C_Alpha, alpha);
    AI_EvalFunc_GEOSetLayerByte_C(Target(v), kMaterial, kLayer, MOD_FloatArgToInt(alpha));
    // From 245 this is reached after about 205 / 31 = 6.6 s; the layer stays active with the last
    // byte written.
    if (alpha < IOFADER_C_End) MOD_SetInt(v, IOFADER_C_State, 0);
  }
  return MOD_C_Done;
}

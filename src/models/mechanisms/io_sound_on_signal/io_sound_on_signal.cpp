/*
 * Answers each switch-on message by walking four slots and playing the filled ones on the object
 * itself. A slot pairs a sound with the play mode of the same index, both read from the instance's
 * variables at that moment, so nothing is kept between messages.
 */
#include "models/mechanisms/io_sound_on_signal/io_sound_on_signal.h"

#include <array>

#include "ai/library/ai_snd.h"
#include "models/runtime/call_log.h"

namespace {

constexpr i32 kSwitchId = 2, kSwitchOn = 206;

using K = MOD_VarKind;
// The modes are plain ints without a header word, while the sounds are an array with one, so the
// two need different offsets.
constexpr std::array<MOD_tdst_VarLayout, 5> kLayout = {{
    {IOSNDSIG_C_Modes, K::Int, K::Int, {}, "mi_PlayMode0"},
    {IOSNDSIG_C_Modes + 4, K::Int, K::Int, {}, "mi_PlayMode1"},
    {IOSNDSIG_C_Modes + 8, K::Int, K::Int, {}, "mi_PlayMode2"},
    {IOSNDSIG_C_Modes + 12, K::Int, K::Int, {}, "mi_PlayMode3"},
    {IOSNDSIG_C_Sounds, K::Array1, K::Sound, {IOSNDSIG_C_NbSounds, 0, 0}, "ak_Sounds"},
}};

}  // namespace

const MOD_tdst_Model IOSNDSIG_gst_Model = {"IO_SoundOnSignal", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_SoundOnSignal_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOSNDSIG_gst_Model, instance); }

int IO_SoundOnSignal_fn_OnMessage() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const u8* v = IO_SoundOnSignal_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    if (msg.i_Id != kSwitchId || msg.i_Type != kSwitchOn) return;
    for (u32 i = 0; i < static_cast<u32>(IOSNDSIG_C_NbSounds); ++i) {
      // For i = 2 the sound lies at 20 + 4 + 8 = 32 and its mode at 4 + 8 = 12. A slot with sound
      // 0 is skipped and the later ones still play.
      const u32 sound = static_cast<u32>(MOD_GetInt(v, IOSNDSIG_C_Sounds + 4 + 4 * i));
      if (!sound) continue;
      const i32 mode = MOD_GetInt(v, IOSNDSIG_C_Modes + 4 * i);
      MOD_LogCall("AI_EvalFunc_SNDPlay_C %u %d %u", plat::PtrToWord(object), mode, sound);
      AI_EvalFunc_SNDPlay_C(object, mode, sound);
    }
  });
  return MOD_C_Done;
}

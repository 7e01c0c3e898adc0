/*
 * Plays one sound for a contact with the object's soft body and then keeps quiet until that
 * contact is lost. Init clears the remembered contact and the play id and puts Run on track 2; Run
 * then weighs the current contact and stretch against what those two variables hold.
 */
#include "models/mechanisms/io_soft_body_sound/io_soft_body_sound.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_snd.h"
#include "sound/sndi/sndi.h"

namespace {

constexpr u32 kRun = 0x060015DCu;
constexpr i32 kCategory = 2;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 4> kLayout = {{
    {IOSOFTSND_C_Contact, K::Object, K::Object, {}, "mo_Contact"},
    {IOSOFTSND_C_SoundHandle, K::Int, K::Int, {}, "mi_SoundHandle"},
    {IOSOFTSND_C_SoundId, K::Int, K::Int, {}, "mi_SoundId"},
    {IOSOFTSND_C_StretchThreshold, K::Float, K::Float, {}, "mf_StretchThreshold"},
}};

}  // namespace

const MOD_tdst_Model IOSOFTSND_gst_Model = {"IO_SoftBodySound", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_SoftBodySound_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOSOFTSND_gst_Model, instance); }

int IO_SoftBodySound_Init() {
  u8* v = IO_SoftBodySound_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_SetInt(v, IOSOFTSND_C_SoundHandle, IOSOFTSND_C_NoSound);
  MOD_SetObjectWord(v, IOSOFTSND_C_Contact, 0);
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kRun>());
  return MOD_C_Done;
}

int IO_SoftBodySound_Run() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = IO_SoftBodySound_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* contact = AI_EvalFunc_MDFSoftBodyGetObject_C(self);
  if (!contact) {
    // Losing the contact arms the sound again; without this clear the next touch would be taken
    // for one already heard.
    MOD_SetObjectWord(v, IOSOFTSND_C_Contact, 0);
    return MOD_C_Done;
  }
  // This contact has had its sound.
  if (MOD_Object(MOD_GetObjectWord(v, IOSOFTSND_C_Contact))) return MOD_C_Done;
  // A sound still playing ends the run without storing the contact, so an object still pressing
  // when it stops can be heard then.
  const i32 handle = MOD_GetInt(v, IOSOFTSND_C_SoundHandle);
  if (handle != IOSOFTSND_C_NoSound && SNDI_IsPlaying(handle)) return MOD_C_Done;
  // A stretch equal to the threshold stays silent. Nothing is stored in that case, so a contact
  // that starts softly can still sound once it presses harder.
  if (AI_EvalFunc_MDFSoftBodyGetStretch_C(self) > MOD_GetFloat(v, IOSOFTSND_C_StretchThreshold)) {
    MOD_SetInt(v, IOSOFTSND_C_SoundHandle,
               AI_EvalFunc_SNDPlayMenuSound_C(self, kCategory, static_cast<u32>(MOD_GetInt(v, IOSOFTSND_C_SoundId))));
    MOD_SetObjectWord(v, IOSOFTSND_C_Contact, plat::PtrToWord(contact));
  }
  return MOD_C_Done;
}

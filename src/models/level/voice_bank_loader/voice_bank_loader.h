// The voice-bank loader: registers a voice bank of up to 60 lines for its
// object with the voice manager, and removes it again.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

constexpr i32 VOICEBANKLOADER_C_MaxLines = 60;

struct VoiceBankLoader_tdst_Vars {
  i32 i_BankNumber;                                          // +0
  MOD_tdst_Array1<i32, VOICEBANKLOADER_C_MaxLines> a_Lines;  // +4 (+8...) sound-event ids, 0 after the last
};
static_assert(offsetof(VoiceBankLoader_tdst_Vars, a_Lines) == 4);

extern const MOD_tdst_Model VOICEBANKLOADER_gst_Model;
inline VoiceBankLoader_tdst_Vars* VoiceBankLoader_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<VoiceBankLoader_tdst_Vars>(VOICEBANKLOADER_gst_Model, instance);
}

constexpr u32 VOICEBANKLOADER_C_RegisterKey = 0x640008b7u;
constexpr u32 VOICEBANKLOADER_C_RemoveKey = 0x640008b8u;

int VoiceBankLoader_Register();
int VoiceBankLoader_Remove();

// Rows 198-199 of the model link table: the voice-bank loader.
#include "models/runtime/models.h"
#include "models/level/voice_bank_loader/voice_bank_loader.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {198, VOICEBANKLOADER_C_RegisterKey, false, MOD_Native<VoiceBankLoader_Register>, "VoiceBankLoader_Register"},
    {199, VOICEBANKLOADER_C_RemoveKey, false, MOD_Native<VoiceBankLoader_Remove>, "VoiceBankLoader_Remove"},
};

}  // namespace

MOD_LINK_TABLE(VoiceBankLoader, kRows);

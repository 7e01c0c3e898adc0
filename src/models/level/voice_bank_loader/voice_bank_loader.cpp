/*
 * Registers and removes a voice bank whose number and lines sit in the object's variables.
 * Registering also passes the bank number to the companion as its chat topic; removing needs only
 * the number and leaves that topic alone.
 */
#include "models/level/voice_bank_loader/voice_bank_loader.h"

#include "ai/interp/ai_exec.h"
#include "ai/library/ai_snd.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/companion/selun/selun.h"

namespace {

const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_BankNumber"},
    {4, MOD_VarKind::Array1, MOD_VarKind::Int, {VOICEBANKLOADER_C_MaxLines}, "a_Lines"},
};

}  // namespace

const MOD_tdst_Model VOICEBANKLOADER_gst_Model = {"VoiceBankLoader", kLayout,
                                                  static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int VoiceBankLoader_Register() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  VoiceBankLoader_tdst_Vars* v = VoiceBankLoader_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 bank = v->i_BankNumber;
  if (bank >= 0 && bank < 1000)
    if (OBJ_tdst_GameObject* companion = MOD_Object(AIC_ResolveSpecialActor(2))) Selun_SetChatTopic(companion, bank);
  i32 last = VOICEBANKLOADER_C_MaxLines - 1;
  while (last >= 0 && v->a_Lines[last] == 0) --last;
  if (last < 0) return MOD_C_Done;
  MOD_LogCall("AI_EvalFunc_SNDVoiceAddBank_C %u %d %d %d", plat::PtrToWord(self), bank, last + 1, v->a_Lines[0]);
  // Passes the first element's address, since the elements start 4 bytes into a_Lines.
  AI_EvalFunc_SNDVoiceAddBank_C(self, bank, last + 1, reinterpret_cast<const u32*>(&v->a_Lines[0]));
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = -1;
  return MOD_C_Done;
}

int VoiceBankLoader_Remove() {
  VoiceBankLoader_tdst_Vars* v = VoiceBankLoader_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_LogCall("AI_EvalFunc_SNDVoiceRemoveBank_C %d", v->i_BankNumber);
  AI_EvalFunc_SNDVoiceRemoveBank_C(v->i_BankNumber);
  return MOD_C_Done;
}

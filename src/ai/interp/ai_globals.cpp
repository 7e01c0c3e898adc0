// The AI module's start and close.
#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_factory.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_msg.h"
#include "engine/obj/obj.h"

AI_tdst_Instance* AI_gpst_UniverseInstance = nullptr;

// The shipped scripts run as native code for the whole run.
i32 AI_gb_CompiledFunctions = 1;

// AI variables kept for saved games.
alignas(4) u8 AI_gac_SaveBuffer[AI_C_SaveBufferSize];

void AI_InitGlobals() {
  AI_BuildIdMaps();
  OBJ_gpst_MainActor = nullptr;
  OBJ_gpst_SpecialActor = nullptr;
  std::memset(AI_gac_SaveBuffer, 0, sizeof(AI_gac_SaveBuffer));
  AI_DestroyDelayedMessages();
  AI_CreateDelayedMessages();
}

void AI_CloseGlobals() {
  AI_FreeDynAIFunctionTT();
  AI_FactoryReset(1);
  AI_DestroyDelayedMessages();
}

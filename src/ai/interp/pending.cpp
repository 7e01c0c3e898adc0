// Least form until the AI interpreter lands: no scripts run.
#include "ai/interp/ai.h"
#include "base/clock/engine_clock.h"

AI_tdst_Instance* AI_gpst_UniverseInstance = nullptr;

// The shipped scripts run as native code for the whole run.
i32 AI_gb_CompiledFunctions = 1;

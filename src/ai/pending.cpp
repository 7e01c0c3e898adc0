// Least forms of the AI services used before the AI subsystem exists.
#include "platform/types.h"

// The shipped scripts run as native code for the whole run.
i32 AI_gb_CompiledFunctions = 1;

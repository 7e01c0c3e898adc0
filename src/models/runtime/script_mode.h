// Whether the sound engine's script mode is in use: never in this system.
// The game-state model copies the answer into one of its variables.
#pragma once
#include "platform/types.h"

inline i32 SND_fn_bIsScriptModeUsed() { return 0; }

// The tool manager: the one object behind the tool entry points.
#pragma once
#include "platform/types.h"

// Runs the deferred-call queue (called by the renderer's timer after it
// left the tool lock; takes the engine lock).
void SndManager_RunDeferredCalls();

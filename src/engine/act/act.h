// Action kits: the actions an animated object can play.
#pragma once
#include "platform/types.h"

// Loader callback of action-kit keys.
void* ACT_LoadActionKit(u32 position);

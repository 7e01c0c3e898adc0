// Least form until the shared lighting records land.
#include "gfx/light/light.h"

LIGHT_tdst_SharedRecord* LIGHT_GetSharedRecord(u32, bool, bool, bool) { return nullptr; }

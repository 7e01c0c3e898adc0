// Least form until action kits land: no kit loads.
#include "engine/act/act.h"

void* ACT_LoadActionKit(u32) { return nullptr; }

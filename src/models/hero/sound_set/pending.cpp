// Table routines not built yet: each ends its frame normally and does nothing.
#include "models/hero/sound_set/sound_set.h"

#include "models/runtime/models.h"

int SoundSet_Row426() { return MOD_C_Done; }

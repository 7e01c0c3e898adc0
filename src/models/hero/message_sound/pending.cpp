// Table routines not built yet: each ends its frame normally and does nothing.
#include "models/hero/message_sound/message_sound.h"

#include "models/runtime/models.h"

int MessageSound_Row420() { return MOD_C_Done; }

// Table routines not built yet: each ends its frame normally and does nothing.
#include "models/sound_set/sound_set.h"

#include "models/models.h"

int SoundSet_PlayAll() { return MOD_C_Done; }
int SoundSet_StopListening() { return MOD_C_Done; }
int SoundSet_Row426() { return MOD_C_Done; }
int AmbientSound_ProcessMessages() { return MOD_C_Done; }
int AmbientSound_Idle() { return MOD_C_Done; }

// The small sound model that plays a set of sounds: its table routines.
#pragma once

// Table routines (rows of the model link table): no argument, MOD_C_Done or a
// result to pass on.
int SoundSet_PlayAll();
int SoundSet_StopListening();
int SoundSet_Row426();
int AmbientSound_ProcessMessages();
int AmbientSound_Idle();

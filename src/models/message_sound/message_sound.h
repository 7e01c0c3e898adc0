// The small sound model that plays a sound on a message and keeps an on/off state: its table routines.
#pragma once

// Table routines (rows of the model link table): no argument, MOD_C_Done or a
// result to pass on.
int MessageSound_Row420();
int MessageSound_PlayOnMessage();
int MessageSound_Start();
int SoundToggle_StoreState();

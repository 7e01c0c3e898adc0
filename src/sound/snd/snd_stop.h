// Stopping sounds when what they play goes away.
#pragma once
#include "sound/snd/snd_event.h"

// Frees at once every playing sound of the event (with a warning) and makes
// every sound type forget it as its last event; the bank unloader calls it
// for each event it unloads. Takes no lock of its own.
void SND_fn_vStopEventBeforeUnloadSnd(SND_tdst_Event* event);

// Frees every playing sound at once (engine start and stop).
void SND_fn_vFreeAllPlayingSoundsSnd();

// Entry points of later work, doing the least until it lands.
#include "sound/snd/snd_stop.h"

// Without playing sounds there is nothing to stop.
void SND_fn_vStopEventBeforeUnloadSnd(SND_tdst_Event*) {}
void SND_fn_vFreeAllPlayingSoundsSnd() {}

// Entry points of later work, doing the least until it lands.
#include "sound/snd/snd_project.h"

void SND_fn_vReloadLocalisedData() {}

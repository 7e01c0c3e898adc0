// Entry points of later work, doing the least until it lands.
#include "sound/tool/snd_xdtool.h"

// Without the Theme player no Theme runs.
void SND_fn_vRunThemesPerFrame() {}

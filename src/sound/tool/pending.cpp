// Entry points of later work, doing the least until it lands.
#include "sound/tool/snd_tool.h"

extern "C" {

// Without a renderer the project block is refused.
i32 SND_fn_lSetProjectBlockTool(void*) { return 0; }

}  // extern "C"

// Entry points of later work, doing the least until it lands.
#include "sound/tool/snd_tool.h"

extern "C" {

// Without a renderer the project block is refused.
i32 SND_fn_lSetProjectBlockTool(void*) { return 0; }

}  // extern "C"

// Without a renderer: no latency, no buffer.
SndReal SndToolGetOutputLatency() { return 0; }
SndReal SndToolGetBufferDuration() { return 0; }

// Without a tool manager the output is plain stereo.
i32 SndToolGetOutputMode() { return 0; }

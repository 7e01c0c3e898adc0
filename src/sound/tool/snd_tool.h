// The tool layer's C entry points that the procedural core calls.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_settings.h"

extern "C" {

// Hands the renderer its part of the project; 0 refuses the project.
i32 SND_fn_lSetProjectBlockTool(void* block);
// Empties a channel value list without freeing (array null, count 0).
void SND_fn_vClearChannelListTool(SND_tdst_ChannelValueList* list);
// Frees a channel value list's array; count 0.
void SND_fn_vFreeChannelListTool(SND_tdst_ChannelValueList* list);

}  // extern "C"

// What the tool manager reports of the renderer for the audio graph: the
// output latency and the duration of the renderer's buffer (16.16 seconds;
// 0 without a renderer).
SndReal SndToolGetOutputLatency();
SndReal SndToolGetBufferDuration();
// The output mode the tool layer converts parameters for: 0 pan, 1 pan and
// Dolby, 2 surround angle.
i32 SndToolGetOutputMode();

// The tool layer's entry points that the procedural core and the voice
// limiters call.
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_toolres.h"
#include "sound/tool/snd_voice_limiter.h"

namespace {
constexpr const char* kTrace = "Extern\\Koru\\engine\\common\\src\\ToolArch\\sndxdtool";
}

extern "C" {

u8 SND_fn_bCanBeVirtualTool(SND_tdst_ToolRes* resource) {
  EnterCriticalSectionTool_();
  MouchardThreadTool(kTrace, __LINE__);
  u8 answer = resource && resource->l_Kind == SND_C_ResSample && resource->b_HasLoop ? 1 : 0;
  QuitCriticalSectionTool();
  return answer;
}

i32 SND_fn_lGetVoiceCostTool(SND_tdst_ToolRes*) {
  EnterCriticalSectionTool_();
  MouchardThreadTool(kTrace, __LINE__);
  QuitCriticalSectionTool();
  return 1;
}

}  // extern "C"

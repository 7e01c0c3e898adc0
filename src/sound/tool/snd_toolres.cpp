#include "sound/tool/snd_toolres.h"

const char* SND_fn_szToolResFileName(const void* owner) {
  const auto* res = static_cast<const SND_tdst_ToolRes*>(owner);
  if (!res || !res->ul_Streamed || (res->l_Kind != SND_C_ResSample && res->l_Kind != SND_C_ResMultiTrack))
    return "unknown";
  // The name is copied with at most 37 characters; stay inside the field.
  for (u32 i = 0; i < sizeof res->sz_FileName; ++i)
    if (res->sz_FileName[i] == 0) return res->sz_FileName;
  return "unknown";
}

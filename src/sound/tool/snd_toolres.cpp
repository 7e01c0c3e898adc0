#include "sound/tool/snd_toolres.h"

#include "sound/graph/source.h"
#include "sound/snd/snd_settings.h"

const char* SND_fn_szToolResFileName(const void* owner) {
  const auto* res = static_cast<const SND_tdst_ToolRes*>(owner);
  if (!res || !res->ul_Streamed || (res->l_Kind != SND_C_ResSample && res->l_Kind != SND_C_ResMultiTrack))
    return "unknown";
  // The name is copied with at most 37 characters; stay inside the field.
  for (u32 i = 0; i < sizeof res->sz_FileName; ++i)
    if (res->sz_FileName[i] == 0) return res->sz_FileName;
  return "unknown";
}

bool SND_fn_bToolResSourceDesc(const SND_tdst_ToolRes* r, SND_tdst_SourceDesc* out) {
  *out = {};
  if (!r || (r->l_Kind != SND_C_ResSample && r->l_Kind != SND_C_ResMultiTrack)) return false;
  out->ul_Streamed = r->ul_Streamed;
  for (u32 i = 0; i + 1 < sizeof out->sz_FileName && r->sz_FileName[i]; ++i) out->sz_FileName[i] = r->sz_FileName[i];
  out->p_Data = r->p_Data;
  out->ul_Offset = r->ul_FileOffset;
  // Reads of a stream take the project's stream parameter when it has one.
  const i32 parameter = SND_fn_lGetStreamParameter();
  out->l_BufferSize = r->ul_Streamed && parameter ? parameter : 8192;
  out->ul_Size = r->ul_Size;
  return true;
}

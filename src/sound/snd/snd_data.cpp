/*
 * Decodes little-endian records of sound data into event and description structures and starts the
 * preparation of resources from them. A descriptor is unpacked into a temporary structure, its
 * data range or file name is checked where the kind calls for it, and the result goes to the
 * resource layer along with the memory it needs. Starting gives a handle that has to be stepped
 * until preparation ends; the creating call does that stepping itself. No state is kept here
 * between calls.
 */
#include "sound/snd/snd_data.h"

#include <cstring>

#include "sound/snd/snd_res.h"
#include "sound/snd/snd_system.h"
#include "sound/tool/snd_xdtool.h"

using namespace snddesc;

// Joins the bytes by shifts, so neither the alignment of the pointer nor the byte order of the
// machine matters: 34 12 00 00 reads as 0x1234.
u32 SND_fn_ulReadLe32(const u8* p) {
  return u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24);
}
u16 SND_fn_uwReadLe16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

void SND_fn_vReadEventRecord(const u8* b, SND_tdst_Event* e) {
  // Word i starts at byte 4 * i, so the last one read, word 24, ends exactly at byte 100. The
  // caller must supply the whole record, as no length is checked.
  auto w = [b](u32 i) { return SND_fn_ulReadLe32(b + 4 * i); };
  e->ul_EditorId = w(0);
  e->ul_Kind = w(1);
  for (u32 i = 0; i < 10; ++i) e->aul_Word[i] = w(2 + i);
  e->l_Priority = static_cast<i32>(w(12));
  e->b_FadeOnStop = static_cast<i32>(w(13));
  e->b_PerFrame = static_cast<i32>(w(14));
  e->b_StateParams = static_cast<i32>(w(15));
  e->b_GroupByObject = static_cast<i32>(w(16));
  e->b_Doppler = static_cast<i32>(w(17));
  e->b_Loaded = static_cast<i32>(w(18));
  e->b_3D = static_cast<i32>(w(19));
  e->b_Looping = static_cast<i32>(w(20));
  e->ul_LayerParamMask = w(21);
  e->ul_LayerSwitchMask = w(22);
  e->ul_StateMaskFirst = w(23);
  e->ul_StateMaskNext = w(24);
}

namespace {

u32 W(const u8* d, u32 off) { return SND_fn_ulReadLe32(d + off); }

// A file name field of 40 bytes ended inside it.
bool NameEnded(const u8* d, u32 off) { return std::memchr(d + off, 0, 40) != nullptr; }

SND_tdst_SampleDesc SampleDesc(const u8* d) {
  SND_tdst_SampleDesc s{};
  s.ul_Id = W(d, kId);
  s.r_Volume = static_cast<SndReal>(W(d, kVolume));
  s.b_Pan = static_cast<i32>(W(d, kSmpPan));
  s.b_Room = static_cast<i32>(W(d, kSmpRoom));
  s.b_3D = static_cast<i32>(W(d, kSmp3D));
  s.b_HasLoop = static_cast<i32>(W(d, kSmpLoop));
  s.b_SoftwareMix = static_cast<i32>(W(d, kSmpSoftware));
  s.ul_Streamed = W(d, kSmpStreamed);
  std::memcpy(s.sz_FileName, d + kSmpFileName, 40);
  // Ends a name that fills all 40 bytes, so the copy can be read as a string even when the raw
  // field has no terminator.
  s.sz_FileName[39] = 0;
  s.ul_FileOffset = W(d, kSmpFileOffset);
  s.ul_AttackSize = W(d, kSmpAttackSize);
  s.ul_AttackLength = W(d, kSmpAttackLength);
  s.ul_TotalSize = W(d, kSmpTotalSize);
  s.ul_TotalLength = W(d, kSmpTotalLength);
  s.ul_Rate = W(d, kSmpRate);
  s.uw_Bits = SND_fn_uwReadLe16(d + kSmpBits);
  s.uw_Channels = SND_fn_uwReadLe16(d + kSmpChannels);
  s.l_DecoderType = static_cast<i32>(W(d, kSmpDecoder));
  s.ul_DataSize = W(d, kSmpDataSize);
  s.ul_PairCount = W(d, kSmpPairs);
  s.l_InstanceLimit = static_cast<i32>(W(d, kSmpInstanceLimit));
  return s;
}

SND_tdst_MultiTrackDesc MultiTrackDesc(const u8* d) {
  SND_tdst_MultiTrackDesc m{};
  m.ul_Id = W(d, kId);
  m.r_Volume = static_cast<SndReal>(W(d, kVolume));
  m.b_Pan = static_cast<i32>(W(d, kMtPan));
  m.l_PlayerFlag = static_cast<i32>(W(d, kMtPlayerFlag));
  m.ul_TrackCount = W(d, kMtTrackCount);
  m.b_Reverb = static_cast<i32>(W(d, kMtReverb));
  m.b_Loop = static_cast<i32>(W(d, kMtLoop));
  m.ul_Streamed = W(d, kMtStreamed);
  std::memcpy(m.sz_FileName, d + kMtFileName, 40);
  m.ul_FileOffset = W(d, kMtFileOffset);
  m.ul_PlayerWord = W(d, kMtPlayerWord);
  m.ul_ChannelKey = W(d, kMtChannelKey);
  m.ul_TrackTableOffset = W(d, kMtTableOffset);
  m.ul_DataSize = W(d, kMtDataSize);
  return m;
}

void Invalid(const u8* d) {
  SND_fn_vDisplayError(SND_E_ReadFile,
                       SND_fn_szFormatSnd("The description of resource 0x%x is invalid.", W(d, kId)));
}

}  // namespace

// The tool layer's tests take unpacked descriptions, so one is built for the question and dropped
// again. Kinds other than sample and MultiTrack count as not streamed.
bool SND_fn_bDescStreamed(const u8* d) {
  const u32 kind = W(d, kKind);
  if (kind == SND_C_ResSample) {
    SND_tdst_SampleDesc s = SampleDesc(d);
    return SND_fn_bIsStreamedTool(&s) != 0;
  }
  if (kind == SND_C_ResMultiTrack) {
    SND_tdst_MultiTrackDesc m = MultiTrackDesc(d);
    return SND_fn_bIsMultitrackStreamedTool(&m) != 0;
  }
  return false;
}

i32 SND_fn_lSubBlockKindOfDesc(const u8* d) {
  const u32 kind = W(d, kKind);
  if (kind == SND_C_ResSample && W(d, kSmpStreamed) == 0) {
    if (W(d, kSmpSoftware) != 0) return 1;
    // With 4 pairs, a limit of 4 or of 1 gives kind 2, while a limit of 3 falls through to kind 0.
    // The software flag is tested first and wins over both.
    if (W(d, kSmpInstanceLimit) == W(d, kSmpPairs) || W(d, kSmpInstanceLimit) == 1) return 2;
    return 0;
  }
  if (kind == SND_C_ResMultiTrack && W(d, kMtStreamed) == 0) return 1;
  // In-memory samples and MultiTracks have returned by now, so these two kinds get here only when
  // streamed.
  if (kind == SND_C_ResSample || kind == SND_C_ResMultiTrack) {
    SND_fn_vDisplayError(24, "\nResource must not be streamed!\n");
    return -2;
  }
  SND_fn_vDisplayError(24, "");
  return -2;
}

SndHandle SND_fn_lStartResFromDescSnd(const SND_tdst_ResSource* src, SND_tdst_ToolRes* r) {
  const u8* d = src->p_Desc;
  const i32 kind = static_cast<i32>(W(d, kKind));
  r->ul_Id = W(d, kId);
  r->r_Volume = static_cast<SndReal>(W(d, kVolume));
  // Cleared before the checks below, so an early -1 leaves the record marked as unloaded, although
  // its id and volume are already filled in.
  r->l_Loaded = 0;
  switch (kind) {
    case SND_C_ResSample: {
      SND_tdst_SampleDesc s = SampleDesc(d);
      const u8* data = nullptr;
      if (!s.ul_Streamed) {
        // The sample's bytes lie inside the sub-block it plays from.
        const u64 end = u64{W(d, kSmpDataOffset)} + s.ul_DataSize;
        // The sum is made in 64 bits so that it cannot wrap: offset 0xFFFFFFF0 plus size 0x20
        // gives 0x100000010 and is refused, where 32 bits would give 0x10.
        if (!src->p_Data || end > src->ul_DataSize) {
          Invalid(d);
          return -1;
        }
        data = src->p_Data + W(d, kSmpDataOffset);
      } else if (!NameEnded(d, kSmpFileName)) {
        Invalid(d);
        return -1;
      }
      // The description is a local variable, so its address is good only until this call returns.
      return SND_fn_lStartResPreparationSnd(r, kind, &s, 0, data);
    }
    case SND_C_ResMultiTrack: {
      SND_tdst_MultiTrackDesc m = MultiTrackDesc(d);
      // A streamed MultiTrack finds its track table in the extra data; one
      // in memory in the sub-block it plays from.
      const u8* data = src->p_Extra;
      // Pointer and size must describe the same memory, so the size from the descriptor gives way
      // to that of the extra data; the in-memory case below replaces both again.
      m.ul_DataSize = src->ul_ExtraSize;
      if (!m.ul_Streamed) {
        const u64 end = u64{W(d, kMtDataOffset)} + W(d, kMtDataSize);
        if (!src->p_Data || end > src->ul_DataSize) {
          Invalid(d);
          return -1;
        }
        data = src->p_Data + W(d, kMtDataOffset);
        m.ul_DataSize = W(d, kMtDataSize);
      } else if (!NameEnded(d, kMtFileName)) {
        Invalid(d);
        return -1;
      }
      SndHandle h = SND_fn_lStartResPreparationSnd(r, kind, &m, 0, data);
      // For a streamed MultiTrack the description carried the size of the extra data, so the
      // descriptor's own data size is put into the record here, once the start has succeeded.
      if (h != -1 && m.ul_Streamed) r->ul_Size = W(d, kMtDataSize);
      return h;
    }
    case SND_C_ResSilence: {
      SND_tdst_SilenceDesc s{W(d, kId), static_cast<SndReal>(W(d, kVolume)), static_cast<SndReal>(W(d, kSilDuration))};
      return SND_fn_lStartResPreparationSnd(r, kind, &s, 0, nullptr);
    }
    default:
      // Compounds read their description and the extra data; other kinds
      // are refused by the resource layer.
      return SND_fn_lStartResPreparationSnd(r, kind, src, 0, nullptr);
  }
}

u8 SND_fn_bCreateResFromDescSnd(const SND_tdst_ResSource* src, SND_tdst_ToolRes* r) {
  SndHandle h = SND_fn_lStartResFromDescSnd(src, r);
  if (h == -1) return 0;
  i32 status;
  // Status 2 means more steps are needed, so this blocks the caller until preparation ends. Of the
  // final statuses only 3 counts as success.
  while ((status = SND_fn_lStepResPreparationSnd(h)) == 2) {
  }
  return status == 3 ? 1 : 0;
}

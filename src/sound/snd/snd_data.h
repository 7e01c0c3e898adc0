// The binary records of sound data files shared by the project, bank and
// maps loaders: the 100-byte event record and the 128-byte resource
// descriptor, read field by field, and the creation of a resource record
// from its descriptor.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_event.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_toolres.h"

constexpr u32 SND_C_DataVersion = 0x000A0004;
constexpr u32 SND_C_ResDescSize = 128;

// Byte offsets of the descriptor's words. Every kind: id 0, kind 4,
// volume offset 8.
namespace snddesc {
constexpr u32 kId = 0, kKind = 4, kVolume = 8;
// Sample (1).
constexpr u32 kSmpPan = 12, kSmpRoom = 16, kSmp3D = 20, kSmpLoop = 24, kSmpAttackSize = 28, kSmpAttackLength = 32,
              kSmpStreamed = 36, kSmpFileOffset = 40, kSmpSoftware = 44, kSmpTotalSize = 48, kSmpTotalLength = 52,
              kSmpRate = 56, kSmpBits = 60, kSmpChannels = 62, kSmpDecoder = 64, kSmpDataSize = 68, kSmpFileName = 72,
              kSmpDataOffset = 112, kSmpPairs = 120, kSmpInstanceLimit = 124;
// MultiTrack (13).
constexpr u32 kMtPan = 12, kMtPlayerFlag = 16, kMtTrackCount = 20, kMtReverb = 24, kMtLoop = 28,
              kMtPlayerWord = 32, kMtChannelKey = 36, kMtFileOffset = 40, kMtStreamed = 44, kMtTableOffset = 48,
              kMtDataSize = 52, kMtFileName = 72, kMtDataOffset = 112;
// Silence (15).
constexpr u32 kSilDuration = 12;
// Sequence (4): parts are u32 resource handles in the extra data.
constexpr u32 kSeqLoop = 12, kSeqLoopStart = 16, kSeqLoopEnd = 20, kSeqLoopCount = 24, kSeqPartCount = 28,
              kSeqWordA = 32, kSeqWordB = 36, kSeqPartsOffset = 40, kSeqLength = 44;
// Switch (8): children {u32 handle, i32 key} in the extra data.
constexpr u32 kSwChildren = 12, kSwCount = 16, kSwStateIndex = 20, kSwDefaultKey = 24, kSwReevaluate = 28;
// Random (10): children {u32 handle, u32 weight, u32 repeat allowed}.
constexpr u32 kRndChildren = 12, kRndCount = 16, kRndNothing = 20, kRndNothingTwice = 24;
// Theme (12): parts {u32 handle, loop start, loop end, repeat count, word}.
constexpr u32 kThStartPart = 12, kThPartCount = 16, kThParts = 20, kThEndPart = 24, kThTime1 = 28, kThCurve1 = 32,
              kThTime2 = 36, kThCurve2 = 40, kThNoLoop = 44, kThSwitchMode = 48, kThTrackMask = 52,
              kThFadeTime = 56, kThFadeCurve = 60, kThFadeAtOnce = 64, kThLength = 68;
// MultiLayer (14): layers of 28 bytes {u32 handle, curve count, curves
// offset, switch bit (-1 none), switch sense, 0, 0}; curves of 24 bytes
// {target, parameter id, point count, points offset, 0, 0}; points {i32 x,
// i32 y}. Offsets are into the extra data.
constexpr u32 kMlLayerCount = 12, kMlLayers = 16;
}  // namespace snddesc

u32 SND_fn_ulReadLe32(const u8* p);
u16 SND_fn_uwReadLe16(const u8* p);

// An event record from its 100 bytes.
void SND_fn_vReadEventRecord(const u8* bytes, SND_tdst_Event* out);

// The data a resource of a bank or map is created from.
struct SND_tdst_ResSource {
  const u8* p_Desc;    // 128 bytes
  const u8* p_Extra;   // the extra data block (or null)
  u32 ul_ExtraSize;
  const u8* p_Data;    // the memory of the sub-block the resource plays from (or null)
  u32 ul_DataSize;     // bytes of that memory from p_Data on
};

// The sub-block kind a sample or MultiTrack descriptor wants (0, 1, 2), or
// -2 (code 24) for a streamed one or another kind.
i32 SND_fn_lSubBlockKindOfDesc(const u8* desc);
// Whether the tool layer plays the resource of a descriptor from its file.
bool SND_fn_bDescStreamed(const u8* desc);
// Starts the creation of a resource record from its descriptor: a load
// handle of the resource layer, or -1 (the record stays unloaded).
SndHandle SND_fn_lStartResFromDescSnd(const SND_tdst_ResSource* src, SND_tdst_ToolRes* record);
// Creation at once: 1 when the record is loaded.
u8 SND_fn_bCreateResFromDescSnd(const SND_tdst_ResSource* src, SND_tdst_ToolRes* record);

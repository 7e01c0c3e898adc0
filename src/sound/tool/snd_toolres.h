// The tool layer's record of a loaded resource: what the players and the
// decoders read of samples, MultiTracks and silences.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_real.h"

enum : i32 {
  SND_C_ResSample = 1,
  SND_C_ResMultiTrack = 13,
  SND_C_ResSilence = 15,
};

constexpr u32 SND_C_MaxTracks = 8;

// A MultiTrack's track as its description gives it (20 bytes).
struct SND_tdst_ToolResTrack {
  u32 ul_Rate;          // Hz
  u16 uw_Bits;          // 16
  u16 uw_Channels;      // 1 or 2
  i32 l_DecoderType;    // decoder of the track's data
  SndReal r_Volume;     // dB
  u32 ul_Length;        // frames
};
static_assert(sizeof(SND_tdst_ToolResTrack) == 20);

struct SND_tdst_ToolRes {
  u32 ul_Id;            // low 16 bits id, high 16 bits group
  i32 l_Kind;
  SndReal r_Volume;     // volume offset (dB)
  i32 l_Loaded;
  i32 b_Pan;            // a multichannel resource with a position is panned
  u32 ul_Streamed;      // read from a file
  char sz_FileName[40]; // streamed: the file's short name
  u32 ul_FileOffset;
  const u8* p_Data;     // in memory: the data
  u32 ul_Size;          // bytes of data
  // Sample.
  u32 ul_Rate;
  u16 uw_Bits;
  u16 uw_Channels;
  i32 l_DecoderType;
  // MultiTrack.
  u32 ul_TrackCount;
  u32 ul_ChannelKey;
  SND_tdst_ToolResTrack ast_Track[SND_C_MaxTracks];
  // Silence.
  SndReal r_Duration;   // seconds
};

// The file name a message gives for the owner of a node: the inline name
// of a streamed sample or MultiTrack, else "unknown".
const char* SND_fn_szToolResFileName(const void* owner);

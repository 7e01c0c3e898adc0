// The tool layer's record of a loaded resource: what the players and the
// decoders read of samples, MultiTracks and silences.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_real.h"

enum : i32 {
  SND_C_ResSample = 1,
  SND_C_ResSequence = 4,
  SND_C_ResSwitch = 8,
  SND_C_ResRandom = 10,
  SND_C_ResTheme = 12,
  SND_C_ResMultiTrack = 13,
  SND_C_ResMultiLayer = 14,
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
  i32 b_Room;           // sent to the reverb room
  i32 b_3D;             // a mono sample gets 3D buffers
  i32 b_HasLoop;
  i32 b_SoftwareMix;
  u32 ul_AttackSize;    // bytes
  u32 ul_AttackLength;  // frames
  u32 ul_TotalSize;     // bytes (attack plus loop)
  u32 ul_TotalLength;   // frames
  u32 ul_BytesPerSecond;
  u32 ul_Rate;
  u16 uw_Bits;
  u16 uw_Channels;
  i32 l_DecoderType;
  // MultiTrack.
  u32 ul_TrackCount;
  u32 ul_ChannelKey;
  SND_tdst_ToolResTrack ast_Track[SND_C_MaxTracks];
  // MultiTrack words handed to the players.
  i32 l_PlayerFlag;
  u32 ul_PlayerWord;
  // Silence.
  SndReal r_Duration;   // seconds
  // Hardware sample: the renderer's buffer pairs and instance limiter.
  struct DSVoicePair** a_Pairs;
  u32 ul_PairCount;
  i32 l_InstanceLimit;  // -1 none
  struct SndVoiceLimiter* p_Limiter;
  // Compound kinds (4, 8, 10, 12, 14): their own record.
  void* p_Compound;
};

// A sample's description as the project and bank loaders hand it to the
// renderer.
struct SND_tdst_SampleDesc {
  u32 ul_Id;
  SndReal r_Volume;
  i32 b_Pan;
  i32 b_Room;
  i32 b_3D;
  i32 b_HasLoop;
  i32 b_SoftwareMix;
  u32 ul_Streamed;
  char sz_FileName[40];
  u32 ul_FileOffset;
  u32 ul_AttackSize;    // bytes
  u32 ul_AttackLength;  // frames (0: from the size)
  u32 ul_TotalSize;
  u32 ul_TotalLength;
  u32 ul_Rate;
  u16 uw_Bits;
  u16 uw_Channels;
  i32 l_DecoderType;
  u32 ul_DataSize;      // bytes of data behind the description
  u32 ul_PairCount;     // preallocated buffer pairs
  i32 l_InstanceLimit;  // -1 none
};

// The file name a message gives for the owner of a node: the inline name
// of a streamed sample or MultiTrack, else "unknown".
const char* SND_fn_szToolResFileName(const void* owner);

struct SND_tdst_SourceDesc;
// The source descriptor of a resource: where its bytes are (a sample's or
// a MultiTrack's; false for other kinds).
bool SND_fn_bToolResSourceDesc(const SND_tdst_ToolRes* resource, SND_tdst_SourceDesc* out);

// A MultiTrack's description as the loaders hand it over; its track table
// (20-byte records) lies in the data block at the given offset.
struct SND_tdst_MultiTrackDesc {
  u32 ul_Id;
  SndReal r_Volume;
  i32 b_Pan;
  i32 l_PlayerFlag;
  u32 ul_TrackCount;
  i32 b_Reverb;
  i32 b_Loop;
  u32 ul_Streamed;
  char sz_FileName[40];
  u32 ul_FileOffset;
  u32 ul_PlayerWord;
  u32 ul_ChannelKey;
  u32 ul_TrackTableOffset;
  u32 ul_DataSize;  // bytes of the data block
};

struct SND_tdst_SilenceDesc {
  u32 ul_Id;
  SndReal r_Volume;
  SndReal r_Duration;
};

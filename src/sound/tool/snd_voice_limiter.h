// Voice arbitration: every sound asked to play is an entry of one ordered
// list; the most important ones that fit get a real voice from the driver
// below, the rest wait silently (virtual) or are dropped.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_sndpar.h"
#include "sound/snd/snd_thread.h"

struct SND_tdst_ToolRes;

// The operations of the layer below a limiter. Driver handles are 32-bit
// words; -1 is none.
struct SndVoiceDriverOps {
  SndHandle (*Play)(SND_tdst_ToolRes* resource, const SND_tdst_SndPar* params, i32 priority);
  i32 (*SetParams)(SndHandle handle, const SND_tdst_SndPar* params);
  void (*Pause)(SndHandle handle);
  i32 (*Resume)(SndHandle handle);
  void (*Stop)(SndHandle handle);
  SndReal (*GetPosition)(SndHandle handle);
  i32 (*IsPlaying)(SndHandle handle);
  u32 (*Category)(SND_tdst_ToolRes* resource);  // may be null
};

struct SndVoiceCategory {
  u32 ul_Limit;
  u32 ul_Used;
};

struct SndVoiceLimiter;

struct SndLimitedVoice {
  u32 ul_Weight;
  SndHandle h_Driver;
  SndReal r_Audibility;
  i32 l_Priority;
  i32 l_Age;
  SND_tdst_ToolRes* p_Resource;
  SND_tdst_SndPar st_Params;
  u32 ul_Category;
  i32 b_Paused;
  i32 b_Dropped;
  SndLimitedVoice* p_Next;
  SndLimitedVoice* p_Previous;
  SndVoiceLimiter* p_List;
};

struct SndVoiceLimiter {
  i32 b_Init;
  SndLimitedVoice* p_First;
  SndLimitedVoice* p_Last;
  u32 ul_Count;
  u32 ul_Age;
  u32 ul_Capacity;
  const SndVoiceDriverOps* p_Ops;
  SndVoiceCategory* a_Categories;
  u32 ul_CategoryCount;

  // An empty limiter (no table, no categories).
  void Clear();
  i32 Init(const SndVoiceDriverOps* ops, u32 capacity, const u32* limits, u32 count);
  i32 SetLimits(u32 capacity, const u32* limits, u32 count);
  void Release();
  // The new entry as handle, or -1.
  SndHandle Play(SND_tdst_ToolRes* resource, const SND_tdst_SndPar* params, i32 priority);
  i32 SetParams(SndHandle entry, const SND_tdst_SndPar* params);
  i32 IsPlaying(SndHandle entry);
  void Stop(SndHandle entry);
  void Pause(SndHandle entry);
  i32 Resume(SndHandle entry);
  SndReal GetPosition(SndHandle entry);
  void Arbitrate();

  // Re-inserts an entry at its place in the order.
  void Insert(SndLimitedVoice* entry);
  void Unlink(SndLimitedVoice* entry);
  void Free(SndLimitedVoice* entry);
};

// The handle word of an entry and back.
SndHandle SND_fn_hLimitedVoiceHandle(SndLimitedVoice* entry);
SndLimitedVoice* SND_fn_pstLimitedVoice(SndHandle handle);

// Audibility at or below this never gets a voice (-48.0 dB).
constexpr SndReal SND_C_InaudibleLevel = -48 * 0x10000;

// The tool layer's queries the limiter asks: whether a resource may wait
// silently (a sample with a loop part) and what a voice costs (1).
extern "C" {
u8 SND_fn_bCanBeVirtualTool(SND_tdst_ToolRes* resource);
i32 SND_fn_lGetVoiceCostTool(SND_tdst_ToolRes* resource);
}

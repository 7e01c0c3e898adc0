// Project-wide sound settings: default fade times and curves, the stream
// limit, the reverb effect table and the multitrack channel list. The
// project loader hands them over; engine start resets them and engine stop
// frees them.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_real.h"

// Per-track target values of a multitrack channel (grown by the tool layer).
struct SND_tdst_ChannelValueList {
  SndReal* a_rValues;
  u32 ul_Count;
};

constexpr u32 SND_C_ReverbRecordSize = 236;
constexpr u32 SND_C_ChannelRecordSize = 260;  // char name[256], u32 channel id

// The twelve timing settings, in the order the project hands them.
enum SND_tde_ProjectTiming : i32 {
  SND_E_ThemeTransitionTime1 = 0,
  SND_E_ThemeTransitionTime2,
  SND_E_ReservedTime,
  SND_E_DefaultFadeInTime,
  SND_E_DefaultStopFadeTime,
  SND_E_DefaultVolumeChangeTime,
  SND_E_ThemeTransitionCurve1,
  SND_E_ThemeTransitionCurve2,
  SND_E_ReservedCurve,
  SND_E_DefaultFadeInCurve,
  SND_E_DefaultStopFadeCurve,
  SND_E_DefaultVolumeChangeCurve,
  SND_E_ProjectTimingCount
};

// Engine start: when not yet initialised, settings A to E and their marks
// become 0. Returns 1.
u8 SND_fn_bInitProjectSettings();
// Engine stop: frees the channel list and the reverb table.
void SND_fn_vDesInitProjectSettings();
u8 SND_fn_bProjectSettingsInitialised();

// Settings A to E (A to D mark themselves as set; nothing before the reset).
void SND_fn_vSetProjectSettingA(i32 value);
void SND_fn_vSetProjectSettingB(i32 value);
void SND_fn_vSetProjectSettingC(i32 value);
void SND_fn_vSetProjectSettingD(i32 value);
void SND_fn_vSetProjectSettingE(i32 value);
// The largest number of streams playing at once (B), 0 when unset.
i32 SND_fn_lGetMaxStreams();
// The stream parameter (E), under the same condition.
i32 SND_fn_lGetStreamParameter();

void SND_fn_vSetProjectTiming(SND_tde_ProjectTiming which, i32 value);
i32 SND_fn_lGetProjectTiming(SND_tde_ProjectTiming which);

// Copies count records of 236 bytes (null or 0: an empty table).
void SND_fn_vSetReverbTable(const void* records, u32 count);
// The record whose first word is id, or null.
const void* SND_fn_pvFindReverbEffect(u32 id);
u32 SND_fn_ulGetReverbCount();

// Builds the channel list from count records of 260 bytes.
void SND_fn_vSetChannelList(const void* records, u32 count);
SND_tdst_ChannelValueList* SND_fn_pstFindChannelValueList(u32 channelId);
u32 SND_fn_ulGetChannelCount();
// The name of the channel with that id, or null.
const char* SND_fn_szGetChannelName(u32 channelId);

// Hands the renderer's project block to the tool layer; its answer.
i32 SND_fn_lSetProjectBlock(void* block);

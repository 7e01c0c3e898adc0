/*
 * Keeps the project's settings in one file-wide block that the rest of the sound layer reads
 * through small functions. Settings A to E and the two tables can be set only between
 * initialisation and de-initialisation, while the timings are stored and read whatever the state.
 * A table is replaced as a whole: the old copy is freed, then the caller's records are copied into
 * memory owned here. Lookups search by id and return pointers into that memory, which end with the
 * next replacement or the de-initialisation.
 */
#include "sound/snd/snd_settings.h"

#include <cstring>

#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_tool.h"

namespace {

struct ChannelEntry {
  u32 ul_ChannelId;
  char sz_Name[256];
  SND_tdst_ChannelValueList st_Values;
};

// E has no mark, so the marks have one place fewer than the values. A count above 0 goes with an
// allocated array of that many entries.
struct Settings {
  bool initialised = false;
  i32 value[5] = {};  // A to E
  bool marked[4] = {};  // A to D
  i32 timing[SND_E_ProjectTimingCount] = {};
  u8* reverb = nullptr;
  u32 reverbCount = 0;
  ChannelEntry* channels = nullptr;
  u32 channelCount = 0;
};
Settings g_Settings;

// Puts the bytes together lowest first, so the record needs no alignment: 01 02 00 00 gives
// 0x0201, or 513.
u32 ReadU32(const u8* p) { return u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24); }

void FreeReverb() {
  SND_fn_vFreeSnd(g_Settings.reverb);
  g_Settings.reverb = nullptr;
  g_Settings.reverbCount = 0;
}

// Each entry's value list is a separate allocation of the tool layer and must go before the array
// that holds its pointer.
void FreeChannels() {
  for (u32 i = 0; i < g_Settings.channelCount; ++i) SND_fn_vFreeChannelListTool(&g_Settings.channels[i].st_Values);
  SND_fn_vFreeSnd(g_Settings.channels);
  g_Settings.channels = nullptr;
  g_Settings.channelCount = 0;
}

// mark must be false for index 4, because marked ends at index 3.
void Set(i32 index, i32 value, bool mark) {
  if (!g_Settings.initialised) return;
  g_Settings.value[index] = value;
  if (mark) g_Settings.marked[index] = true;
}

}  // namespace

u8 SND_fn_bInitProjectSettings() {
  if (!g_Settings.initialised) {
    for (i32& v : g_Settings.value) v = 0;
    for (bool& m : g_Settings.marked) m = false;
    g_Settings.initialised = true;
  }
  return 1;
}

void SND_fn_vDesInitProjectSettings() {
  FreeChannels();
  FreeReverb();
  g_Settings.initialised = false;
}

u8 SND_fn_bProjectSettingsInitialised() { return g_Settings.initialised ? 1 : 0; }

void SND_fn_vSetProjectSettingA(i32 value) { Set(0, value, true); }
void SND_fn_vSetProjectSettingB(i32 value) { Set(1, value, true); }
void SND_fn_vSetProjectSettingC(i32 value) { Set(2, value, true); }
void SND_fn_vSetProjectSettingD(i32 value) { Set(3, value, true); }
void SND_fn_vSetProjectSettingE(i32 value) { Set(4, value, false); }

i32 SND_fn_lGetMaxStreams() { return g_Settings.initialised && g_Settings.marked[1] ? g_Settings.value[1] : 0; }

i32 SND_fn_lGetStreamParameter() { return g_Settings.initialised && g_Settings.marked[1] ? g_Settings.value[4] : 0; }

void SND_fn_vSetProjectTiming(SND_tde_ProjectTiming which, i32 value) {
  if (which >= 0 && which < SND_E_ProjectTimingCount) g_Settings.timing[which] = value;
}

i32 SND_fn_lGetProjectTiming(SND_tde_ProjectTiming which) {
  return which >= 0 && which < SND_E_ProjectTimingCount ? g_Settings.timing[which] : 0;
}

void SND_fn_vSetReverbTable(const void* records, u32 count) {
  if (!g_Settings.initialised) return;
  FreeReverb();
  u64 bytes = u64{count} * SND_C_ReverbRecordSize;
  // By now the old table is gone, so a refused call leaves an empty one. The product is taken in
  // 64 bits: 20,000,000 records make 4,720,000,000 bytes, which a 32-bit size would wrap.
  if (!records || count == 0 || bytes > 0xFFFFFFFFu) return;
  g_Settings.reverb = static_cast<u8*>(SND_fn_pvMallocSnd(static_cast<u32>(bytes)));
  std::memcpy(g_Settings.reverb, records, bytes);
  g_Settings.reverbCount = count;
}

const void* SND_fn_pvFindReverbEffect(u32 id) {
  for (u32 i = 0; i < g_Settings.reverbCount; ++i) {
    const u8* r = g_Settings.reverb + u64{i} * SND_C_ReverbRecordSize;
    if (ReadU32(r) == id) return r;
  }
  return nullptr;
}

u32 SND_fn_ulGetReverbCount() { return g_Settings.reverbCount; }

void SND_fn_vSetChannelList(const void* records, u32 count) {
  if (!g_Settings.initialised) return;
  FreeChannels();
  u64 bytes = u64{count} * sizeof(ChannelEntry);
  if (!records || count == 0) return;
  if (bytes > 0xFFFFFFFFu) {
    SND_fn_vDisplayError(SND_E_AllocData, "Cannot allocate memory for MTT Channel ID List.");
    return;
  }
  g_Settings.channels = static_cast<ChannelEntry*>(SND_fn_pvMallocSnd(static_cast<u32>(bytes)));
  const u8* in = static_cast<const u8*>(records);
  // Input and output advance by different sizes, as an entry also holds its value list.
  for (u32 i = 0; i < count; ++i, in += SND_C_ChannelRecordSize) {
    ChannelEntry& e = g_Settings.channels[i];
    std::memcpy(e.sz_Name, in, 256);
    // A name that fills its 256 bytes loses the last one, so the name handed out is a terminated
    // string.
    e.sz_Name[255] = 0;
    e.ul_ChannelId = ReadU32(in + 256);
    SND_fn_vClearChannelListTool(&e.st_Values);
  }
  g_Settings.channelCount = count;
}

SND_tdst_ChannelValueList* SND_fn_pstFindChannelValueList(u32 channelId) {
  for (u32 i = 0; i < g_Settings.channelCount; ++i)
    if (g_Settings.channels[i].ul_ChannelId == channelId) return &g_Settings.channels[i].st_Values;
  return nullptr;
}

u32 SND_fn_ulGetChannelCount() { return g_Settings.channelCount; }

const char* SND_fn_szGetChannelName(u32 channelId) {
  for (u32 i = 0; i < g_Settings.channelCount; ++i)
    if (g_Settings.channels[i].ul_ChannelId == channelId) return g_Settings.channels[i].sz_Name;
  return nullptr;
}

i32 SND_fn_lSetProjectBlock(void* block) { return SND_fn_lSetProjectBlockTool(block); }

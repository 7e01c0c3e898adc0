// Writers of the sound data files: the project (.SP0), banks (.SB0) and the
// maps files (.SM0 / .LM0), with builders of the 100-byte event records and
// the 128-byte resource descriptors of every kind. Compound descriptors put
// their child tables into the extra data they are given.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "datapack/datapack_writer.h"
#include "platform/types.h"
#include "sound/sndtoc_writer.h"

namespace tools {

constexpr u32 kSndVersion = 0x000A0004;
constexpr i32 kSndOne = 0x10000;

using SndDesc = std::array<u8, 128>;
using SndEvent = std::array<u32, 25>;

// The extra data block of a bank or map: tables are appended, their offset
// returned.
struct SndExtra {
  std::string bytes;
  u32 Words(const std::vector<u32>& words);
};

struct SndSampleDef {
  u32 id = 0;
  i32 volume = 0;
  bool pan = false, room = false, is3D = false, loop = false, software = true;
  u32 attackSize = 0, attackLength = 0;
  bool streamed = false;
  std::string fileName;
  u32 fileOffset = 0;
  u32 totalSize = 0, totalLength = 0;
  u32 rate = 44100;
  u16 bits = 16, channels = 1;
  i32 decoder = 1;
  u32 dataSize = 0;
  u32 dataOffset = 0;  // inside the sub-block (banks)
  u32 pairs = 0;
  i32 instanceLimit = -1;
};
SndDesc SampleDesc(const SndSampleDef& s);
// A 16-bit mono software sample of frames frames whose data lies at
// dataOffset of its sub-block.
SndDesc PcmSampleDesc(u32 id, u32 frames, u32 dataOffset);
SndDesc SilenceDesc(u32 id, i32 volume, i32 duration);
SndDesc SequenceDesc(u32 id, i32 volume, const std::vector<u32>& parts, bool loop, u32 loopStart, u32 loopEnd,
                     u32 loopCount, SndExtra* extra, i32 length = -kSndOne);
struct SndSwitchChildDef {
  u32 handle;
  i32 key;
};
SndDesc SwitchDesc(u32 id, i32 volume, const std::vector<SndSwitchChildDef>& children, u32 stateIndex,
                   i32 defaultKey, bool reevaluate, SndExtra* extra);
struct SndRandomChildDef {
  u32 handle;
  i32 weight;  // 16.16 fraction
  bool repeatAllowed;
};
SndDesc RandomDesc(u32 id, i32 volume, const std::vector<SndRandomChildDef>& children, i32 nothing,
                   bool nothingTwice, SndExtra* extra);
struct SndThemeEntryDef {
  u32 handle;
  bool loopStart = false, loopEnd = false;
  u32 repeat = 0;
};
struct SndThemeDef {
  u32 id = 0;
  i32 volume = 0;
  u32 startPart = 0;
  std::vector<SndThemeEntryDef> parts;
  bool hasEnd = false;
  SndThemeEntryDef end{};
  i32 time1 = -kSndOne, curve1 = 0, time2 = -kSndOne, curve2 = 0;
  bool noLoop = false;
  u32 switchMode = 0;
  u32 trackMask = 0;
  i32 fadeTime = 0, fadeCurve = 0;
  bool fadeAtOnce = false;
  i32 length = -kSndOne;
};
SndDesc ThemeDesc(const SndThemeDef& t, SndExtra* extra);
struct SndCurveDef {
  u32 target;  // 0 volume, 1 pitch, 2 pan
  u32 param;
  std::vector<std::pair<i32, i32>> points;
};
struct SndLayerDef {
  u32 handle;
  i32 switchBit = -1;
  bool sense = false;
  std::vector<SndCurveDef> curves;
};
SndDesc MultiLayerDesc(u32 id, i32 volume, const std::vector<SndLayerDef>& layers, SndExtra* extra);

// Events: every word zero but the editor id, the kind and b_PerFrame 1.
SndEvent EventOf(u32 editorId, u32 kind);
SndEvent PlayEvent(u32 editorId, u32 resourceHandle);

struct SndBankDef {
  u32 version = kSndVersion;
  std::vector<SndEvent> events;
  std::vector<SndDesc> resources;
  std::string extra;
  std::vector<std::pair<u32, std::string>> subBlocks;  // {kind, data}
};
std::string BuildSoundBank(const SndBankDef& bank);

struct SndBankSetDef {
  std::string name;
  std::vector<std::string> banks;
};
struct SndProjectDef {
  u32 version = kSndVersion;
  std::string tag = "BANK";
  u32 localised = 0;
  i32 settings[4] = {};  // A to D
  i32 settingE = 0;
  std::vector<std::string> reverbs;  // 236-byte records (shorter ones are padded)
  std::vector<std::pair<std::string, u32>> channels;
  std::vector<SndBankSetDef> bankSets;
  std::vector<SndTocFile> sndToc;
  bool emptySndToc = false;  // writes a size of 0
  u32 rendererKind = 0;
  std::string pair1, pair2;
  i32 times[6] = {};
  i32 curves[6] = {};
  i32 distSatur = kSndOne, dist2 = -1, transit = -1, inaudible = -1;
};
std::string BuildSoundProject(const SndProjectDef& project);

struct SndSubBlockDef {
  u32 kind;
  std::string data;
  u32 allocSize = 0;  // 0: the data's size
};
struct SndSubMapDef {
  i32 id;
  std::vector<std::pair<u32, u32>> refs;  // {resource handle, offset in its sub-block}
  std::vector<SndSubBlockDef> blocks;
};
struct SndMapDef {
  bool fix = false;
  u32 id = 0;
  std::string name;
  std::vector<SndEvent> events;
  std::vector<SndDesc> resources;
  std::string extra;
  std::vector<SndSubMapDef> submaps;
};
std::string BuildSoundMaps(const std::vector<SndMapDef>& maps, u32 version = kSndVersion);

// A small bank-mode sound package: the project "gamesnd" with the bank set
// "demo" of the bank "demo" (one 440 Hz software sample and its Play event,
// editor id 0x1000).
std::vector<PackEntry> DemoSoundFiles();

}  // namespace tools

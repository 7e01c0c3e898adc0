// The demo's sound: the project "gamesnd" (bank load mode, with its table
// of contents) whose bank set for the demo world list, and "chglang" for a
// language change, hold one bank: a 440 Hz tone sampled at 44,100 Hz,
// software-mixed and not 3D, and its Play event.
#pragma once
#include <string>
#include <vector>

#include "packfiles/package_writer.h"
#include "platform/types.h"

namespace tools {

// The editor id of the tone's Play event.
constexpr u32 kDemoToneEvent = 0x00011000u;
constexpr u32 kDemoToneRate = 44100;
constexpr u32 kDemoToneFrames = 44100;

// The tone's 16-bit mono samples, as the bank holds them.
std::vector<i16> DemoTone();
// The name of a world list's bank set: "0x%08x" of its key.
std::string DemoBankSetName(u32 worldListKey);
// The files of the sound package "Sound/Sound", with the bank set of the
// given world list; tests may give more editor ids, each a Play event of
// the same tone. The project has the multitrack channel 0 ("Music").
std::vector<PackEntry> DemoGameSoundFiles(u32 worldListKey, const std::vector<u32>& moreEvents = {});

}  // namespace tools

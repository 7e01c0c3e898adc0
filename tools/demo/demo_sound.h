// The demo's sound: the project "gamesnd" (bank load mode, with its table
// of contents). Its bank set for the demo world list, and "chglang" for a
// language change, hold the bank "tone": a 440 Hz tone sampled at 44,100 Hz,
// software-mixed and not 3D, and its Play event. That set and the set of the
// front end's world list hold the bank "menu" too: the front end's sounds
// (pointer or focus moved, button activated, and the jingles), each a short
// tone of its own pitch.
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

// The front end's sound events (editor ids), the pitch and length of each.
struct DemoMenuSound {
  u32 editorId;
  double hz;
  u32 frames;
};
constexpr DemoMenuSound kDemoMenuSounds[] = {
    {0x000E0006u, 1320.0, 2205},   // rollover: the pointer or the focus moved
    {0x000E0005u, 880.0, 4410},    // click: a button activated
    {0x000A0004u, 392.0, 13230},   // back to the main menu, confirmed
    {0x000A0003u, 523.25, 13230},  // back to the main menu, asked
    {0x000A0008u, 659.25, 17640},  // game saved
    {0x000A0006u, 587.33, 13230},
};

// The tone's 16-bit mono samples, as the bank holds them.
std::vector<i16> DemoTone();
// The name of a world list's bank set: "0x%08x" of its key.
std::string DemoBankSetName(u32 worldListKey);
// The files of the sound package "Sound/Sound", with the bank set of the
// given world list; tests may give more editor ids, each a Play event of
// the same tone (a front-end sound's id plays that sound). The project has the multitrack channel 0 ("Music").
std::vector<PackEntry> DemoGameSoundFiles(u32 worldListKey, const std::vector<u32>& moreEvents = {});
// A front-end sound's 16-bit mono samples.
std::vector<i16> DemoMenuTone(const DemoMenuSound& sound);

}  // namespace tools

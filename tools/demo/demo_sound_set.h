// The demo world's sound set: an object running the SoundSet model (its
// routine is linked under the sound set's function key) whose set holds one
// sound, played on the object once as the world starts. The demo's bank
// does not hold that event, so the demo stays quiet; a test that gives the
// bank the event hears the play.
#pragma once
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

constexpr u32 kDemoSoundSet = 0x3C00000Eu;
constexpr u32 kDemoSoundSetInstance = 0x4A000090u;
constexpr u32 kDemoSoundSetModel = 0x4A000091u;
constexpr u32 kDemoSoundSetVars = 0x4A000092u;
constexpr u32 kDemoSoundSetPlayAll = 0x3200031Fu;  // the sound set's play function (track 2)
constexpr u32 kDemoSoundSetEvent = 0x00011010u;   // editor id of the set's one sound
constexpr i32 kDemoSoundSetMode = 1;              // on the object
constexpr float kDemoSoundSetPosition[3] = {1.5f, -5.0f, -1.0f};

// The object's, its instance's, model's and variables' files.
std::vector<std::pair<u32, std::vector<u8>>> DemoSoundSetFiles();

}  // namespace tools

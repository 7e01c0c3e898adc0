// What the sound data fuzz harnesses share: the tool layer started once on
// an OpenAL Soft loopback device in a private folder, its mixing ticks fired
// by the harness, and the sound package written from each input.
#pragma once
#include <string>
#include <vector>

#include "datapack/datapack_writer.h"
#include "sound/snd/snd_res.h"

namespace sndfuzz {

// Starts everything once; later calls do nothing.
void Init();
// Writes the main sound package from the files and closes the open one.
void Write(const std::vector<tools::PackEntry>& files);
// Plays the resource through the resource layer and the loopback device
// for a few mixing ticks with the output rendered after each, then stops
// it. Ticks that take longer than a few seconds in all stop the process
// (a hang inside a tick is caught by the fuzzer's own time-out).
void PlayTicks(SND_tdst_ToolRes* resource, const SND_tdst_SndPar* params);

}  // namespace sndfuzz

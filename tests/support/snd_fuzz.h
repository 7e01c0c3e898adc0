// What the sound data fuzz harnesses share: the sound engine started once
// on an OpenAL Soft loopback device in a private folder, with the game's
// sound types, its mixing ticks fired by the harness, and the sound package
// written from each input.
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
// Plays each event of a loaded bank (the first 64) through the engine's
// event layer on the game's effects type, without an object, for a few
// per-frame steps and mixing ticks, then stops every sound; the same bound
// on the time the ticks take.
void PlayBankEvents(const char* bankName);

}  // namespace sndfuzz

// Whole-engine fuzz harness: a world list loaded from a fuzzed bigfile,
// used for some frames, freed, and loaded again. The libFuzzer target
// (fuzz/fuzz_world.cpp) and the replay test call the same function.
#pragma once
#include <cstddef>

#include "platform/types.h"

namespace enginefuzz {

// Opens data as a bigfile and, twice: loads the world list of the demo key
// into a new container world, runs three frames of the per-world update and
// the display pass (against a driver that only records), then closes every
// world. Stops on refused data end the run of this input and are not
// failures; hangs, sanitizer reports and crashes are.
void RunWorld(const u8* data, size_t size);

// Inputs whose load ended with a stop, and inputs that ran their frames.
size_t StopCount();
size_t FramesRun();

}  // namespace enginefuzz

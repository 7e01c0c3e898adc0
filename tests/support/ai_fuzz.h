// Fuzz harness of the AI loaders; the libFuzzer target (fuzz/) and the
// replay test call the same function.
//
// Input: a flags byte (bit 0 big-endian data, bits 1-3 the loader of the
// first file: 0 instance, 1 model, 2 variables, 3 function, 4 translation
// table), then files as {u32 little-endian length, bytes}; file i is stored
// under key 0x100 + i.
#pragma once
#include <cstddef>

#include "platform/types.h"

namespace aifuzz {

constexpr u32 kFirstKey = 0x100;

// Loads the first file (and what it names), initialises what it loaded as
// the engine would, runs a loaded instance for a few frames (each run within
// a node budget), frees it, and loads it again. Stops end the input.
void RunAiFiles(const u8* data, size_t size);

}  // namespace aifuzz

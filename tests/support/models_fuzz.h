// Fuzz harness of the hero model's variables file; the libFuzzer target
// (fuzz/) and the replay test call the same function.
//
// Input: a flags byte (bit 0 big-endian data), then the variables file. It
// is loaded as the hero model's variables, bound against the hero layout,
// and a routine that reads and writes every variable of the layout runs on
// the instance for a few frames of the AI pass, under a time bound.
#pragma once
#include <cstddef>

#include "platform/types.h"

namespace modfuzz {

// The frames on which the routine found the variables bound.
i32 RunHeroVars(const u8* data, size_t size);

}  // namespace modfuzz

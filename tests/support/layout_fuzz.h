// Fuzz harness of the combat layout's variables file; the libFuzzer target
// (fuzz/) and the replay test call the same function.
//
// Input: a flags byte (bit 0 big-endian data), then the variables file. It
// is loaded as the layout owner's variables and bound against the layout;
// on a bound file every layout procedure, the order builder and the room
// making run on it for a few frames, under a time bound, with the two actor
// slots holding live objects (so that the codes 1 and 2 the file may hold
// resolve to them).
#pragma once
#include <cstddef>

#include "platform/types.h"

namespace layoutfuzz {

// The frames on which the routine found the variables bound.
i32 RunLayoutVars(const u8* data, size_t size);

}  // namespace layoutfuzz

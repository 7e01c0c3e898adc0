// The modifier-chain harness shared by the libFuzzer target and its replay
// test: an options byte (bit 0 big-endian data, bit 1 a single record,
// bit 2 a binarized stream, bit 3 sound on, bit 4 a hero), then a stored
// chain read onto an object of a three-link hierarchy that also asks for a
// few effects, used for a few frames by every pass (on a display whose
// camera sees the owner), copied, freed and read again; in the second
// reading the object is freed between two frames and the later frames run
// without it.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace mdffuzz {

void RunChain(const u8* data, size_t size);

}  // namespace mdffuzz

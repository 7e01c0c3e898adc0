// Fuzz harness of the collision-object reader. The libFuzzer target
// (fuzz/) and the corpus replay test call the same function.
#pragma once
#include <cstddef>

#include "platform/types.h"

namespace colfuzz {

// Reads data as a collision-object record (the surface-table key forced to
// none), then uses what was read: adjacency, surfaces, line events and a
// detection fill; frees it and reads it again.
void RunCob(const u8* data, size_t size);

}  // namespace colfuzz

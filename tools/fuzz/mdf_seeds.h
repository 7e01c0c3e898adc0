// Seeds of the modifier-chain fuzz target: an options byte (bit 0
// big-endian data, bit 1 a single record), then a stored chain.
#pragma once
#include <vector>

#include "platform/types.h"

namespace mdfseeds {

std::vector<std::vector<u8>> ChainSeeds();

}  // namespace mdfseeds

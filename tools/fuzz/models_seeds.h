// Seeds of the hero variables fuzz target: a flags byte (bit 0 big-endian)
// and the hero's variables file, in both byte orders, and one with an array
// reshaped.
#pragma once
#include <vector>

#include "platform/types.h"

namespace modelseeds {

std::vector<std::vector<u8>> HeroVarsSeeds();

}  // namespace modelseeds

// Seeds of the combat layout variables fuzz target: the same flags byte and
// the layout's variables file with slots in use, in both byte orders.
namespace modelseeds {

std::vector<std::vector<u8>> LayoutVarsSeeds();

}  // namespace modelseeds

// Fuzz harness of the navigation grid readers: a group file, a ".gri" file
// and cell data taken from the input are loaded, registered, decoded, used
// and released. The libFuzzer target and the replay test call it.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace gridfuzz {

// Input: a flag byte (bit 0 big-endian data), a u16 length and the group
// file, a u16 length and the grid file, then the cell data.
void RunGrid(const u8* data, size_t size);
// An input of that layout from the three files.
std::vector<u8> Pack(u8 flags, const std::vector<u8>& group, const std::vector<u8>& grid,
                     const std::vector<u8>& cells);
// Number of inputs that ended in a stop.
size_t StopCount();

}  // namespace gridfuzz

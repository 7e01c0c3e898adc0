// Writer of navigation grid files: grid group files, ".gri" grid files in the
// bigfile and stream layouts, and cell data with its run-length-coded group
// blocks. Every multi-byte field is written little-endian, or big-endian on
// request.
#pragma once
#include <string>
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace gridtool {

using bigtool::Bytes;
constexpr u32 kEmptyGroup = 0xFFFFFFFFu;

// One 8-byte entry of a group file: a key and its four-character extension
// (".gri" a grid, ".lkg" a link file; others are ignored).
struct GroupEntry {
  u32 key;
  std::string ext;
};
Bytes WriteGroupFile(const std::vector<GroupEntry>& entries, bool bigEndian = false);

struct Grid {
  u32 cellDataKey = 0;
  float height = 0, originX = 0, originY = 0, windowOriginX = 0, windowOriginY = 0;
  i16 groupsX = 1, groupsY = 1, windowGroupsX = 1, windowGroupsY = 1, firstX = 0, firstY = 0;
  i8 groupSize = 4;
  std::vector<u32> offsets;  // one per group, group 0 first
};
// The bigfile layout (offset table at byte 60), or the stream layout
// (fields absent in streams left out: offset table at byte 37).
Bytes WriteGrid(const Grid& grid, bool stream = false, bool bigEndian = false);

// One run item of a group block.
enum class Form {
  kAuto,   // the shortest form the compressor chooses
  kSingle, // 1 byte: one cell of the value (values 0x00-0x3F)
  kShort,  // 2 bytes: 0xC0 + count (0-63), value
  kByte,   // 3 bytes: 0x80, count (0-255), value
  kWord,   // 4 bytes: 0x40, u16 count, value
};
struct Run {
  u32 count;
  u8 value;
  Form form = Form::kAuto;
};
// A block: its u32 byte count, then the items.
Bytes EncodeBlock(const std::vector<Run>& runs, bool bigEndian = false);
// The runs of a group's cells in row order, as the compressor codes them.
std::vector<Run> RunsOf(const std::vector<u8>& cells);

// Cell data of a grid: the blocks one after another; an empty run list is an
// empty group (offset -1). offsets receives one offset per group.
Bytes WriteCellData(const std::vector<std::vector<Run>>& groups, std::vector<u32>* offsets,
                    bool bigEndian = false);

// A small demo grid: a group file, its grid and cell data under three keys.
struct GridFiles {
  Bytes group, grid, cells;
};
GridFiles DemoGrid(u32 gridKey, u32 cellKey, bool bigEndian = false);

}  // namespace gridtool

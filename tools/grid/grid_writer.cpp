/*
 * Writes navigation grids as three linked files: a group file naming the grid's key, the grid with
 * its offset table, and the cell data those offsets point into. Cells pass from RunsOf, which
 * finds runs of equal values, through EncodeBlock, which packs a group's runs, to WriteCellData,
 * which joins the blocks and reports where they start. The offsets belong in the grid file, so
 * cell data has to be written before the grid.
 */
#include "grid/grid_writer.h"

#include <cstring>

namespace gridtool {
namespace {

void Put32(Bytes& out, u32 v, bool be) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (be ? 24 - 8 * i : 8 * i)));
}
void Put16(Bytes& out, u16 v, bool be) {
  out.push_back(static_cast<u8>(be ? v >> 8 : v));
  out.push_back(static_cast<u8>(be ? v : v >> 8));
}
void PutF(Bytes& out, float f, bool be) {
  u32 w;
  std::memcpy(&w, &f, 4);
  Put32(out, w, be);
}

// An explicit form is taken unchecked. Otherwise size decides: one cell of value 5 is kSingle, 24
// cells of 0 are kShort, 64 cells of 1 are kByte and 300 cells are kWord. One cell of value 0x50
// does not fit the first two forms and becomes kByte.
Form Choose(const Run& r) {
  if (r.form != Form::kAuto) return r.form;
  if (r.count == 1 && r.value < 0x40) return Form::kSingle;
  if (r.count >= 2 && r.count <= 63 && r.value <= 63) return Form::kShort;
  if (r.count <= 255) return Form::kByte;
  return Form::kWord;
}

}  // namespace

Bytes WriteGroupFile(const std::vector<GroupEntry>& entries, bool bigEndian) {
  Bytes out;
  for (const GroupEntry& e : entries) {
    Put32(out, e.key, bigEndian);
    // Always four bytes: a shorter extension is padded with zeros and a longer one is cut.
    for (size_t i = 0; i < 4; ++i) out.push_back(i < e.ext.size() ? static_cast<u8>(e.ext[i]) : 0);
  }
  return out;
}

// The stream layout leaves out 8 + 8 + 7 = 23 bytes, which moves the offset table from byte 60 to
// byte 37.
Bytes WriteGrid(const Grid& g, bool stream, bool be) {
  Bytes out;
  if (!stream) {
    Put32(out, 0x47524944u, be);  // not read
    Put32(out, 0, be);
  }
  Put32(out, g.cellDataKey, be);
  if (!stream) {
    Put32(out, 0, be);
    Put32(out, 0, be);
  }
  for (float f : {g.height, g.originX, g.originY, g.windowOriginX, g.windowOriginY}) PutF(out, f, be);
  for (i16 v : {g.groupsX, g.groupsY, g.windowGroupsX, g.windowGroupsY, g.firstX, g.firstY})
    Put16(out, static_cast<u16>(v), be);
  out.push_back(static_cast<u8>(g.groupSize));
  if (!stream) out.insert(out.end(), 7, 0xAA);
  for (u32 o : g.offsets) Put32(out, o, be);
  return out;
}

Bytes EncodeBlock(const std::vector<Run>& runs, bool be) {
  Bytes items;
  for (const Run& r : runs) {
    switch (Choose(r)) {
      case Form::kSingle:
        // This form has no count, so the value byte is repeated once per cell; its top two bits
        // are cleared because they mark the other forms.
        for (u32 i = 0; i < r.count; ++i) items.push_back(r.value & 0x3F);
        break;
      case Form::kShort:
        // The count shares this byte with the form bits, so only its low six bits are kept; a
        // forced kShort must not exceed 63.
        items.push_back(static_cast<u8>(0xC0 | (r.count & 0x3F)));
        items.push_back(r.value);
        break;
      case Form::kByte:
        items.push_back(0x80);
        items.push_back(static_cast<u8>(r.count));
        items.push_back(r.value);
        break;
      default:
        items.push_back(0x40);
        Put16(items, static_cast<u16>(r.count), be);
        items.push_back(r.value);
    }
  }
  Bytes out;
  // The size includes its own four bytes: one run of 64 cells takes 3 item bytes, so the word is
  // 7.
  Put32(out, static_cast<u32>(items.size() + 4), be);
  out.insert(out.end(), items.begin(), items.end());
  return out;
}

// Runs stop at 65535 cells, the most a kWord count can hold; a longer stretch continues in another
// run of the same value. No cells give no runs, which WriteCellData treats as an empty group.
std::vector<Run> RunsOf(const std::vector<u8>& cells) {
  std::vector<Run> runs;
  for (size_t k = 0; k < cells.size();) {
    size_t n = 1;
    while (k + n < cells.size() && cells[k + n] == cells[k] && n < 65535) ++n;
    runs.push_back({static_cast<u32>(n), cells[k]});
    k += n;
  }
  return runs;
}

Bytes WriteCellData(const std::vector<std::vector<Run>>& groups, std::vector<u32>* offsets, bool be) {
  Bytes out;
  if (offsets) offsets->clear();
  for (const auto& runs : groups) {
    if (runs.empty()) {
      if (offsets) offsets->push_back(kEmptyGroup);
      continue;
    }
    // Taken before the block is appended, so it is the block's first byte counted from the start
    // of the cell data.
    if (offsets) offsets->push_back(static_cast<u32>(out.size()));
    Bytes block = EncodeBlock(runs, be);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

GridFiles DemoGrid(u32 gridKey, u32 cellKey, bool bigEndian) {
  // Two by two groups of 8 cells; a wall across the first group.
  std::vector<std::vector<Run>> groups;
  std::vector<u8> walled(64, 0);
  // Cells 24 to 29, the first six of row 3, so the row stays open at its last two cells.
  for (int x = 0; x < 6; ++x) walled[3 * 8 + x] = 32;
  groups.push_back(RunsOf(walled));
  groups.push_back({});
  groups.push_back({{64, 1}});
  groups.push_back({});
  GridFiles f;
  Grid g;
  g.cellDataKey = cellKey;
  g.groupsX = g.groupsY = 2;
  g.windowGroupsX = g.windowGroupsY = 2;
  g.groupSize = 8;
  g.originX = g.originY = -8.0f;
  g.windowOriginX = g.windowOriginY = -8.0f;
  // Fills g.offsets, so it must run before WriteGrid. The wall group codes as runs of 24, 6 and 34
  // cells, 6 item bytes and a size word, so the offsets are 0, -1, 10, -1.
  f.cells = WriteCellData(groups, &g.offsets, bigEndian);
  f.grid = WriteGrid(g, false, bigEndian);
  f.group = WriteGroupFile({{gridKey, ".gri"}}, bigEndian);
  return f;
}

}  // namespace gridtool

/*
 * Turns one fuzz input into a small bigfile on disk and drives it through the loader's request
 * queue into the navigation grid code. RunGrid splits the input, overwrites the keys inside it so
 * that they lead to the archive's own files, then loads, registers and uses the grids. Stops
 * raised on the way are caught and counted, and the clean-up after them runs either way. The
 * loader's tables, its flags and the registered grids are global, so each run sets them up and
 * takes them down again.
 */
#include "support/grid_fuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bigfile/big_stream.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/system/exception.h"
#include "bigfile/big_writer.h"
#include "collision/grid/grid.h"
#include "support/fuzz_stop.h"

namespace gridfuzz {
namespace {

using fuzzstop::StopCatcher;
using fuzzstop::Stopped;

// Goes up once per caught stop, so a run that stops in use and again in release adds two.
size_t g_stops = 0;

constexpr u32 kGroup = 0x3D000001u;
constexpr u32 kGrid = 0x3D000002u;
constexpr u32 kCells = 0x3D000003u;

u16 Get16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

// Every grid of the group used for a few frames.
void Use(GRID_tdst_Group* group) {
  for (u32 i = 0; i < GRID_guc_AllGrids_Count; ++i) {
    GRID_tdst_Grid* g = GRID_gapst_AllGrids[i];
    const i32 cellsX = g->c_GroupSize * g->w_NbGroupsX, cellsY = g->c_GroupSize * g->w_NbGroupsY;
    GRID_CentreWindow(g, cellsX - 1, cellsY - 1);
    MATH_tdst_Vector from{g->f_OriginX + 0.5f, g->f_OriginY + 0.5f, g->f_Height};
    // The middle of the last cell, as cells are one unit wide: with 16 cells across, x is the
    // origin plus 15.5, inside cell 15.
    MATH_tdst_Vector to{g->f_OriginX + static_cast<float>(cellsX) - 0.5f,
                        g->f_OriginY + static_cast<float>(cellsY) - 0.5f, g->f_Height};
    GRID_SetCellValue(g, &from, 0x85);
    GRID_AddCellValue(g, &to, 3);
    MATH_tdst_Vector way[20];
    GRID_ComputeShortWay(nullptr, g, g, &from, &to, way, 20, 0, 1, 30.0f, 20, 20);
    GRID_FindGridAtPosition(&from);
    GRID_CentreWindow(g, 0, 0);
    GRID_ResetWindow(g);
  }
  (void)group;
}

}  // namespace

size_t StopCount() { return g_stops; }

// Lengths go low byte first whatever the flags say, as RunGrid reads them with Get16: 300 becomes
// 0x2C, 0x01. A part must stay below 65536 bytes, since higher length bits are dropped.
std::vector<u8> Pack(u8 flags, const std::vector<u8>& group, const std::vector<u8>& grid,
                     const std::vector<u8>& cells) {
  std::vector<u8> out = {flags};
  for (const auto* part : {&group, &grid}) {
    out.push_back(static_cast<u8>(part->size()));
    out.push_back(static_cast<u8>(part->size() >> 8));
    out.insert(out.end(), part->begin(), part->end());
  }
  out.insert(out.end(), cells.begin(), cells.end());
  return out;
}

void RunGrid(const u8* data, size_t size) {
  if (size < 5) return;
  const bool bigEndian = data[0] & 1;
  size_t at = 1;
  const size_t groupLen = Get16(data + at);
  at += 2;
  // The extra 2 keeps room for the grid's length field, read right after the group.
  if (size - at < groupLen + 2) return;
  std::vector<u8> group(data + at, data + at + groupLen);
  at += groupLen;
  const size_t gridLen = Get16(data + at);
  at += 2;
  if (size - at < gridLen) return;
  std::vector<u8> grid(data + at, data + at + gridLen);
  at += gridLen;
  std::vector<u8> cells(data + at, data + size);
  // Keys the harness controls: every entry names the one grid file, which
  // names the one cell-data file.
  auto put = [&](u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
  };
  // Entries are 8 bytes with the key first. A zero key stays zero, so empty entries are still
  // exercised.
  for (size_t e = 0; e + 8 <= group.size(); e += 8)
    if (group[e] | group[e + 1] | group[e + 2] | group[e + 3]) put(&group[e], kGrid);
  if (grid.size() >= 12) put(&grid[8], kCells);
  // Windows beyond a million cells only cost time here.
  if (grid.size() >= 53) {
    auto i16at = [&](size_t o) {
      u16 v = Get16(&grid[o]);
      if (bigEndian) v = static_cast<u16>((v >> 8) | (v << 8));
      return static_cast<i64>(static_cast<i16>(v));
    };
    const i64 s = static_cast<i8>(grid[52]);
    // The product is taken in 64 bits, where it can't overflow. 64 by 64 groups of 16 give 1048576
    // cells and still run; 65 by 64 are turned away.
    if (i16at(44) * s * i16at(46) * s > (1 << 20)) return;
  }

  bigtool::BigFileBuilder b;
  b.AddFile(kGroup, group);
  b.AddFile(kGrid, grid);
  b.AddFile(kCells, cells);
  const bigtool::Bytes bytes = b.Build();
  // The process id keeps fuzzers running side by side off each other's file.
  const std::string path = "/tmp/tarvek_gridfuzz_" + std::to_string(::getpid()) + ".bf";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  StopCatcher catcher;
  const u8 dynamicLoading = LOA_gb_DynamicLoading;
  LOA_gb_DynamicLoading = 0;
  BIG_InitStreaming();
  LOA_InitTables();
  P32<GRID_tdst_Group> slot;
  try {
    BIG_Open(path.c_str());
    LOA_gb_BigEndianData = bigEndian;
    LOA_AddRequest(kGroup, LOA_Slot(&slot), GRID_LoadGroup, 0);
    LOA_Resolve();
    GRID_AddGroupGrids(slot.get());
    Use(slot.get());
  } catch (const Stopped&) {
    ++g_stops;
  } catch (const zor::MemoryException&) {
    ++g_stops;
  }
  // A stop can leave requests queued; moving the read index up to the write index drops them
  // before the group is released.
  LOA_gi_ReadRequest = LOA_gi_WriteRequest;
  try {
    GRID_FreeGroup(&slot);
  } catch (const Stopped&) {
    ++g_stops;
  }
  while (GRID_guc_AllGrids_Count) GRID_RemoveGrid(GRID_gapst_AllGrids[0], 0);
  LOA_gb_BigEndianData = 0;
  LOA_CloseTables();
  BIG_Close();
  LOA_gb_DynamicLoading = dynamicLoading;
  std::remove(path.c_str());
}

}  // namespace gridfuzz

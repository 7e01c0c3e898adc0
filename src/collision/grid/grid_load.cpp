// Grid files (group files, ".gri" files, cell data) and the global list of
// registered grids.
#include <cstring>
#include <utility>

#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/loader/sorted_array.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "collision/grid/grid.h"
#include "engine/world/world.h"

// Loads grid group files, grid files and cell data, and keeps the array of registered grids that
// position lookups search. A group load requests its grids and a grid load requests its cell data,
// each through a slot the loader is given. Registration comes after loading, because it resets the
// window and so decodes the cell data. Release goes the other way: a grid leaves the array, then
// its cell data is released unless another registered grid shares it, then its own arrays and
// record.
GRID_tdst_Grid* GRID_gapst_AllGrids[GRID_C_MaxGrids];
u8 GRID_guc_AllGrids_Count = 0;
u32 GRID_gul_Flags = 0;
i32 GRID_gl_PathParam = 0;
i32 GRID_gl_PathParamOnce = 0;

namespace {

constexpr const char* kModule = "GRI_load";
// The largest i16, so that a window coordinate fits the parent fields of a search node.
constexpr i32 kMaxWindowSide = 32767;

// The size is cut to 32 bits, so callers must keep it below 4 GB; GRID_LoadGrid checks its window
// sizes for this.
void* Alloc(u64 size) {
  return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(size));
}
void* AllocZeroed(u64 size) {
  void* p = Alloc(size);
  std::memset(p, 0, static_cast<size_t>(size));
  return p;
}

u32 Swap32(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }
u32 Get32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }
void Put32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

// Fields of a grid file: little-endian, swapped for big-endian data; fields
// absent in streams are neither read nor skipped in stream mode.
struct Reader {
  const u8* p;
  const u8* end;
  bool speed;
  // Stays set after the first short read: later reads give 0 and don't move, so the loader can
  // test once after the whole header.
  bool bad = false;

  // Only tests for room; the caller moves p. A field absent in streams gives false without marking
  // the data as bad.
  bool Take(u32 n, bool absentInStream) {
    if (absentInStream && speed) return false;
    if (bad || static_cast<u64>(end - p) < n) {
      bad = true;
      return false;
    }
    return true;
  }
  u32 U32(bool absent = false) {
    if (!Take(4, absent)) return 0;
    u32 v = Get32(p);
    p += 4;
    return LOA_gb_BigEndianData ? Swap32(v) : v;
  }
  i16 I16() {
    if (!Take(2, false)) return 0;
    u16 v = static_cast<u16>(p[0] | (p[1] << 8));
    p += 2;
    if (LOA_gb_BigEndianData) v = static_cast<u16>((v >> 8) | (v << 8));
    return static_cast<i16>(v);
  }
  // Goes through U32 so the bytes are swapped as an integer before the bits are taken as a float.
  float F32() {
    const u32 w = U32();
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }
  void Skip(u32 n, bool absent) {
    if (Take(n, absent)) p += n;
  }
};

void BadGrid(const char* reason) {
  LOG_Printf("[Error] GRID_LoadGrid() - bad grid file (%08x): %s\n", LOA_GetCurrentKey(), reason);
}

// Compares addresses and never reads the grid, so it can be asked about a grid that has already
// been released.
bool Registered(const GRID_tdst_Grid* grid) {
  for (u32 i = 0; i < GRID_guc_AllGrids_Count; ++i)
    if (GRID_gapst_AllGrids[i] == grid) return true;
  return false;
}

// Number of cells an item gives and its length in bytes; 0 length when the
// item does not fit in the bytes left.
u32 ItemAt(const u8* p, u32 left, u32* cells) {
  if (!left) return 0;
  const u8 b = p[0];
  // The same four item forms that GRID_DecompressGroup reads and GRID_CompressGroup writes; a
  // change to one has to be made in all three.
  switch (b >> 6) {
    case 0:
      *cells = 1;
      return 1;
    case 3:
      if (left < 2) return 0;
      *cells = b & 0x3Fu;
      return 2;
    case 2:
      if (left < 3) return 0;
      *cells = p[1];
      return 3;
    default:
      if (left < 4) return 0;
      *cells = static_cast<u32>(p[1] | (p[2] << 8));
      return 4;
  }
}

// True when the run items of a block give exactly `cells` cells inside it.
bool RunsFit(const u8* items, u32 length, u32 cells) {
  u32 total = 0, at = 0;
  // Stops once the cells are filled, so spare bytes after that are accepted. Zero-length runs are
  // accepted too, and still advance by their own bytes.
  while (total < cells) {
    u32 n = 0;
    const u32 size = ItemAt(items + at, length - at, &n);
    if (!size) return false;
    at += size;
    total += n;
    // A run may not pass the group's end: for 100 cells, runs of 63 and 37 fit, 63 and 38 do not.
    if (total > cells) return false;
  }
  return true;
}

// The big-endian copy of cell data: each block's count word and each u16 run
// count of a 4-byte item are swapped; the walk stops at a count word below 4
// or past the end.
void SwapCellData(u8* data, u32 size) {
  // Finds each block from the length of the one before, so blocks must lie back to back from the
  // start of the data.
  u32 off = 0;
  while (size - off >= 4) {
    const u32 count = Swap32(Get32(data + off));
    Put32(data + off, count);
    // Without a usable length the next block can't be found. The bound also keeps off from passing
    // size, so size - off doesn't wrap.
    if (count < 4 || count > size - off) return;
    u32 at = off + 4;
    const u32 end = off + count;
    while (at < end) {
      u32 n = 0;
      const u32 len = ItemAt(data + at, end - at, &n);
      if (!len) break;
      // Only the four-byte item has a two-byte count; the others are made of single bytes and read
      // the same in either order.
      if (len == 4) std::swap(data[at + 1], data[at + 2]);
      at += len;
    }
    off = end;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Loaders.

void* GRID_LoadGroup(u32 position) {
  u32 length = 0;
  const u8* data = BIG_ReadFile(position, &length, 1);
  if (!data) return nullptr;
  auto* group = static_cast<GRID_tdst_Group*>(AllocZeroed(sizeof(GRID_tdst_Group)));
  // An entry is a four-byte key and a four-byte extension; leftover bytes at the end are ignored.
  const u32 n = length / 8;
  if (!n) return group;
  // Sized for every entry up front, since the loader is given addresses inside this array and it
  // must not move afterwards.
  auto* grids = static_cast<P32<GRID_tdst_Grid>*>(AllocZeroed(static_cast<u64>(n) * 4));
  group->ppst_AllGrids = grids;
  // The queued keys: a key listed twice is loaded once, so that no grid is
  // registered or released twice.
  auto* keys = static_cast<u32*>(Alloc(static_cast<u64>(n) * 4));
  for (u32 i = 0; i < n; ++i) {
    const u8* entry = data + 8 * i;
    u32 key = Get32(entry);
    if (LOA_gb_BigEndianData) key = Swap32(key);
    // Entries with key 0 are passed over and take no slot, so the grids that are requested lie
    // without gaps.
    if (!key) continue;
    if (!std::memcmp(entry + 4, ".gri", 4)) {
      bool seen = false;
      for (u32 k = 0; k < group->ul_NbGrids && !seen; ++k) seen = keys[k] == key;
      if (seen) continue;
      keys[group->ul_NbGrids] = key;
      LOA_AddRequest(key, LOA_Slot(&grids[group->ul_NbGrids]), GRID_LoadGrid, LOA_kMustExist);
      group->ul_NbGrids++;
    } else if (!std::memcmp(entry + 4, ".lkg", 4)) {
      MEM_Free(keys);
      ERR_AssertFailed(1, kModule, 330, "0L", "Grid LINK not supported YET", nullptr, 1);
    }
  }
  MEM_Free(keys);
  // No request was queued in this case, so no slot points into the array and it can go.
  if (!group->ul_NbGrids) {
    MEM_Free(grids);
    group->ppst_AllGrids = nullptr;
  }
  return group;
}

void* GRID_LoadGrid(u32 position) {
  // Every grid load clears this setting, even one that fails below.
  GRID_gl_PathParam = 0;
  u32 length = 0;
  const u8* data = BIG_ReadFile(position, &length, 1);
  if (!data) {
    BadGrid("no data");
    return nullptr;
  }
  Reader r{data, data + length, LOA_IsSpeedMode()};
  r.Skip(8, true);
  const u32 cellKey = r.U32();
  r.Skip(8, true);
  float height = r.F32();
  // A height outside -500 to 500 is replaced by 0, not moved to the limit: 600 becomes 0.
  if (height < -500.0f || height > 500.0f) height = 0.0f;
  const float originX = r.F32(), originY = r.F32();
  const float windowOriginX = r.F32(), windowOriginY = r.F32();
  const i16 groupsX = r.I16(), groupsY = r.I16();
  const i16 windowX = r.I16(), windowY = r.I16();
  const i16 firstX = r.I16(), firstY = r.I16();
  i8 size = 0;
  if (r.Take(1, false)) size = static_cast<i8>(*r.p++);
  r.Skip(7, true);
  if (r.bad) {
    BadGrid("header cut short");
    return nullptr;
  }
  // Later code multiplies these as unsigned numbers and divides by the group size, so zero or
  // negative values must stop here.
  if (groupsX <= 0 || groupsY <= 0 || windowX <= 0 || windowY <= 0 || size <= 0) {
    BadGrid("group counts, window and group size must be positive");
    return nullptr;
  }
  const u64 w = static_cast<u64>(windowX) * static_cast<u64>(size);
  const u64 h = static_cast<u64>(windowY) * static_cast<u64>(size);
  // The node array is the largest, at 12 bytes per cell; holding it under the 32-bit limit covers
  // the window bytes as well.
  if (w > kMaxWindowSide || h > kMaxWindowSide || w * h * sizeof(GRID_tdst_Node) > 0xFFFFFFF0ull) {
    BadGrid("window too large");
    return nullptr;
  }
  const u64 groups = static_cast<u64>(groupsX) * static_cast<u64>(groupsY);
  // Tested before allocating, so a false group count can't ask for more than the file holds, and
  // the offset reads below can't run short.
  if (groups * 4 > static_cast<u64>(r.end - r.p)) {
    BadGrid("group offsets beyond the file");
    return nullptr;
  }

  auto* grid = static_cast<GRID_tdst_Grid*>(AllocZeroed(sizeof(GRID_tdst_Grid)));
  grid->f_Height = height;
  grid->f_OriginX = originX;
  grid->f_OriginY = originY;
  grid->f_WindowOriginX = windowOriginX;
  grid->f_WindowOriginY = windowOriginY;
  grid->w_NbGroupsX = groupsX;
  grid->w_NbGroupsY = groupsY;
  grid->w_WindowGroupsX = windowX;
  grid->w_WindowGroupsY = windowY;
  grid->w_WindowFirstX = firstX;
  grid->w_WindowFirstY = firstY;
  grid->c_GroupSize = size;
  auto* offsets = static_cast<u32*>(Alloc(groups * 4));
  for (u64 g = 0; g < groups; ++g) offsets[g] = r.U32();
  grid->pul_GroupOffsets = offsets;
  grid->ppuc_SavedGroups = static_cast<P32<u8>*>(AllocZeroed(groups * 4));
  // The window starts zeroed: cells that no decoding reaches read as 0.
  grid->puc_Window = static_cast<u8*>(AllocZeroed(w * h));
  grid->pst_Nodes = static_cast<GRID_tdst_Node*>(AllocZeroed(w * h * sizeof(GRID_tdst_Node)));
  // The key was read near the start of the header, but the request waits until the grid exists,
  // because the slot is a field of it.
  LOA_AddRequest(cellKey, LOA_Slot(&grid->puc_CellData), GRID_LoadCellData, LOA_kMustExist);
  return grid;
}

// The buffer starts with its own size word and the pointer returned is four bytes past it, so it
// must be released from cells - 4. Missing data gives a small zeroed buffer instead of null.
void* GRID_LoadCellData(u32 position) {
  u32 length = 0;
  const u8* data = BIG_ReadFile(position, &length, 1);
  if (!data) length = 0;
  // An empty file stands for no data: a buffer of one zero word.
  const u32 size = length ? length : 4;
  auto* block = static_cast<u8*>(AllocZeroed(static_cast<u64>(size) + 4));
  Put32(block, size);
  u8* cells = block + 4;
  if (length) {
    std::memcpy(cells, data, length);
    // The size word in front is written in native order and stays out of the swap.
    if (LOA_gb_BigEndianData) SwapCellData(cells, size);
  }
  return cells;
}

u32 GRID_CellDataSize(const u8* cellData) { return cellData ? Get32(cellData - 4) : 0; }

void GRID_CheckCellData(GRID_tdst_Grid* grid) {
  if (!grid || grid->uc_CellDataChecked) return;
  // Set before checking, so the check runs once per grid. The cell data has to be loaded by then:
  // without it every group is marked empty, and a later call doesn't look again.
  grid->uc_CellDataChecked = 1;
  const u8* cells = grid->puc_CellData.get();
  const u32 size = GRID_CellDataSize(cells);
  const u32 perGroup = static_cast<u32>(grid->c_GroupSize) * static_cast<u32>(grid->c_GroupSize);
  const u32 groups = static_cast<u32>(grid->w_NbGroupsX) * static_cast<u32>(grid->w_NbGroupsY);
  u32* offsets = grid->pul_GroupOffsets.get();
  for (u32 g = 0; g < groups; ++g) {
    const u32 off = offsets[g];
    if (off == GRID_C_EmptyGroup) continue;
    // The size test comes before size - 4, which would otherwise wrap; the offset must leave room
    // for the length word.
    bool ok = cells && size >= 4 && off <= size - 4;
    if (ok) {
      const u32 count = Get32(cells + off);
      ok = count >= 4 && count <= size - off && RunsFit(cells + off + 4, count - 4, perGroup);
    }
    if (!ok) {
      LOG_Printf("[Error] GRID_CheckCellData() - bad cell block of group %u, read as empty\n", g);
      // Overwriting the offset is what makes GRID_DecompressGroup skip the block from now on.
      offsets[g] = GRID_C_EmptyGroup;
    }
  }
}

// ---------------------------------------------------------------------------
// Registry.

void GRID_AddGroupGrids(GRID_tdst_Group* group) {
  // The group's grids must be loaded before this call; a slot that is still null is an assertion
  // failure.
  if (!group) return;
  for (u32 i = 0; i < group->ul_NbGrids; ++i) {
    GRID_tdst_Grid* grid = group->ppst_AllGrids[i].get();
    if (!grid) ERR_AssertFailed(1, kModule, 400, "_pst_Grids->ppst_AllGrids[i]", "Not a real Grid to add", nullptr, 1);
    // A grid that another world already registered is not entered twice.
    if (Registered(grid)) continue;
    if (GRID_guc_AllGrids_Count >= GRID_C_MaxGrids)
      ERR_AssertFailed(1, kModule, 370, "GRID_guc_AllGrids_Count < 100", "Grid Out of Bound", nullptr, 1);
    GRID_gapst_AllGrids[GRID_guc_AllGrids_Count++] = grid;
    // Only newly entered grids are reset; one registered earlier keeps its window and saved
    // blocks.
    GRID_ResetWindow(grid);
  }
}

// A grid that isn't registered is left alone, even when bFree asks for its release.
void GRID_RemoveGrid(GRID_tdst_Grid* grid, i32 bFree) {
  if (!GRID_guc_AllGrids_Count)
    ERR_AssertFailed(1, kModule, 425, "GRID_guc_AllGrids_Count > 0", "Grid Out of Bound", nullptr, 1);
  for (u32 i = 0; i < GRID_guc_AllGrids_Count; ++i) {
    if (GRID_gapst_AllGrids[i] != grid) continue;
    // The last entry fills the gap, so the array stays dense but its order changes, and with it
    // possibly the grid that GRID_FindGridAtPosition falls back on.
    const u32 last = --GRID_guc_AllGrids_Count;
    if (i != last) GRID_gapst_AllGrids[i] = GRID_gapst_AllGrids[last];
    GRID_gapst_AllGrids[last] = nullptr;
    if (bFree) GRID_FreeGrid(grid);
    return;
  }
}

void GRID_FreeGroup(P32<GRID_tdst_Group>* slot) {
  GRID_tdst_Group* group = slot ? slot->get() : nullptr;
  if (!group) return;
  for (u32 i = 0; i < group->ul_NbGrids; ++i) {
    GRID_tdst_Grid* grid = group->ppst_AllGrids[i].get();
    if (!grid) continue;
    // A grid of a world that was never merged is not registered: it is
    // released all the same, unless another group that listed the same file
    // released it already (the loader then no longer knows it).
    if (Registered(grid))
      GRID_RemoveGrid(grid, 1);
    else if (LOA_AddressToPos(grid) != LOA_kNotFound)
      GRID_FreeGrid(grid);
  }
  MEM_Free(group->ppst_AllGrids.get());
  group->ppst_AllGrids = nullptr;
  group->ul_NbGrids = 0;
  // The loader forgets the address before the memory goes, so a later lookup can't find a released
  // group.
  LOA_DeleteAddress(group);
  MEM_Free(group);
  *slot = nullptr;
}

// Drops the group's list but neither releases nor unregisters the grids in it; the emptied group
// record stays with the world.
void GRID_ClearGroup(WOR_tdst_World* world) {
  if (!world || !world->pst_AllGrids)
    ERR_AssertFailed(1, kModule, 515, "pst_World && pst_World->pst_AllGrids", "Invalid Group Grid", nullptr, 1);
  GRID_tdst_Group* group = world->pst_AllGrids.get();
  MEM_Free(group->ppst_AllGrids.get());
  group->ppst_AllGrids = nullptr;
  group->ul_NbGrids = 0;
}

void GRID_FreeGrid(GRID_tdst_Grid* grid) {
  if (!grid) return;
  const u32 groups = static_cast<u32>(grid->w_NbGroupsX) * static_cast<u32>(grid->w_NbGroupsY);
  // Blocks saved by window moves belong to the grid and are released one by one before their
  // table.
  if (P32<u8>* saved = grid->ppuc_SavedGroups.get())
    for (u32 g = 0; g < groups; ++g) MEM_Free(saved[g].get());
  if (u8* cells = grid->puc_CellData.get()) {
    // Cell data that another registered grid also reads stays with it; cell
    // data that another grid released already is not released again.
    bool shared = false;
    for (u32 i = 0; i < GRID_guc_AllGrids_Count && !shared; ++i)
      shared = GRID_gapst_AllGrids[i] != grid && GRID_gapst_AllGrids[i]->puc_CellData.get() == cells;
    if (!shared && LOA_AddressToPos(cells) != LOA_kNotFound) {
      LOA_DeleteAddress(cells);
      // The allocation starts at the size word, four bytes before the cells.
      MEM_Free(cells - 4);
    }
  }
  MEM_Free(grid->pul_GroupOffsets.get());
  MEM_Free(grid->ppuc_SavedGroups.get());
  MEM_Free(grid->puc_Window.get());
  MEM_Free(grid->pst_Nodes.get());
  // GRID_FreeGroup relies on this: an address the loader no longer knows is how it recognises a
  // grid already released through another group.
  LOA_DeleteAddress(grid);
  MEM_Free(grid);
}

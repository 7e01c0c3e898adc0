// Grid cells: positions to cells, the decoded window and its moves, and the
// cell operations of the scripts.
#include <cmath>
#include <cstring>

#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "collision/grid/grid.h"

namespace {

// Turns world positions into grid cells and reads, changes and moves the decoded window, the byte
// raster that holds part of a grid's groups. A position first becomes a cell of the whole grid, is
// then shifted by the window's first group, and finally indexes the window; the cell operations
// and footprints build on that path. When the window moves, the groups that stay in view are coded
// into saved blocks, the first group changes, and the window is decoded again, from saved blocks
// before file data. That order matters, because coding and decoding both place groups by the
// window's first group.
i32 Size(const GRID_tdst_Grid* g) { return g->c_GroupSize; }
i32 WindowW(const GRID_tdst_Grid* g) { return g->w_WindowGroupsX * Size(g); }
i32 WindowH(const GRID_tdst_Grid* g) { return g->w_WindowGroupsY * Size(g); }

u32 Get32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }
void Put32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

// One axis of GRID_GetCellCoords.
bool AxisCell(double position, float origin, i32 cells, i32* out) {
  const double d = position - static_cast<double>(origin);
  if (!(d >= 0.0)) {  // below the origin, or not a number
    *out = 0;
    return false;
  }
  // A position beyond the far edge still yields the last cell, so the caller gets a usable
  // coordinate along with the failure.
  if (d > static_cast<double>(cells)) {
    *out = cells - 1;
    return false;
  }
  *out = static_cast<i32>(d);
  return true;
}

// Null when the position lies outside the grid or the decoded window, which the cell operations
// take as "nothing to do". The pointer leads into the window itself, so it names another cell of
// the grid once the window moves.
u8* CellAt(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position) {
  i32 x, y;
  if (!GRID_GetWindowCellCoords(grid, position, &x, &y)) return nullptr;
  return grid->puc_Window.get() + x + WindowW(grid) * y;
}

// The corner of the grid cell of a position (clamped into the grid).
void CellCorner(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* p, float* x, float* y) {
  // A cell is one world unit wide, so the corner is the cell number plus the origin: with origin
  // 10, x = 12.7 lies in cell 2 and its corner is 12. The result of the lookup is ignored because
  // the clamped cell is what is wanted.
  i32 cx, cy;
  GRID_GetCellCoords(grid, p, &cx, &cy);
  *x = static_cast<float>(cx) + grid->f_OriginX;
  *y = static_cast<float>(cy) + grid->f_OriginY;
}

}  // namespace

// ---------------------------------------------------------------------------
// Coordinates.

i32 GRID_GetCellCoords(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i32* x, i32* y) {
  // Both axes are computed before they are combined, so x and y are both written even when the
  // first axis fails.
  const bool inX = AxisCell(position->x, grid->f_OriginX, Size(grid) * grid->w_NbGroupsX, x);
  const bool inY = AxisCell(position->y, grid->f_OriginY, Size(grid) * grid->w_NbGroupsY, y);
  return inX && inY;
}

// Shifts a cell of the whole grid into the window, in place: with groups of 10 cells and first
// group 3, cell 34 becomes 4. A coordinate outside the window is moved to its nearest edge and the
// result is 0.
i32 GRID_ToWindowCoords(const GRID_tdst_Grid* grid, i32* x, i32* y) {
  i32 ok = 1;
  *x -= grid->w_WindowFirstX * Size(grid);
  *y -= grid->w_WindowFirstY * Size(grid);
  if (*x < 0) *x = 0, ok = 0;
  if (*x >= WindowW(grid)) *x = WindowW(grid) - 1, ok = 0;
  if (*y < 0) *y = 0, ok = 0;
  if (*y >= WindowH(grid)) *y = WindowH(grid) - 1, ok = 0;
  return ok;
}

// The second step runs even if the first failed, so x and y end inside the window. Both results
// count: a position outside the grid is clamped to an edge cell that may well lie in the window.
i32 GRID_GetWindowCellCoords(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i32* x, i32* y) {
  const i32 inGrid = GRID_GetCellCoords(grid, position, x, y);
  const i32 inWindow = GRID_ToWindowCoords(grid, x, y);
  return inGrid && inWindow;
}

// Outside cells read as 0, the same as a free cell. The upper bound is on the whole index, not on
// x, so a caller that steps sideways has to keep x below the window width itself.
u8 GRID_GetWindowCell(const GRID_tdst_Grid* grid, i32 x, i32 y) {
  if (x < 0 || y < 0) return 0;
  const i64 index = x + static_cast<i64>(WindowW(grid)) * y;
  if (index >= static_cast<i64>(WindowW(grid)) * WindowH(grid)) return 0;
  return grid->puc_Window.get()[index];
}

// Outside coordinates give the first node instead of null. The result can be dereferenced, but it
// can't be told apart from the real node of cell (0, 0).
GRID_tdst_Node* GRID_GetNode(GRID_tdst_Grid* grid, i32 x, i32 y) {
  GRID_tdst_Node* nodes = grid->pst_Nodes.get();
  if (x < 0 || y < 0) return nodes;
  const i64 index = x + static_cast<i64>(WindowW(grid)) * y;
  if (index >= static_cast<i64>(WindowW(grid)) * WindowH(grid)) return nodes;
  return nodes + index;
}

// Adds the low six bits of both cells and multiplies by 10: values 3 and 5 cost 80. Without a
// second grid its share is 0.
float GRID_StepCost(const GRID_tdst_Grid* a, i32 ax, i32 ay, const GRID_tdst_Grid* b, i32 bx, i32 by) {
  const i32 va = GRID_GetWindowCell(a, ax, ay) & 0x3F;
  const i32 vb = b ? (GRID_GetWindowCell(b, bx, by) & 0x3F) : 0;
  return static_cast<float>(10 * (va + vb));
}

// ---------------------------------------------------------------------------
// Cell values.

i32 GRID_GetCellValue(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position) {
  // The cast only lets the shared lookup take a const grid; the cell is read, not written.
  const u8* c = CellAt(const_cast<GRID_tdst_Grid*>(grid), position);
  return c ? (*c & 0x3F) : 0;
}

// Fixed cells keep their value. The new value is stored whole, flag bits included, so one with bit
// 7 set makes the cell fixed and later calls leave it alone.
void GRID_SetCellValue(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, u8 value) {
  u8* c = CellAt(grid, position);
  if (c && !(*c & GRID_C_Fixed)) *c = value;
}

// Returns 1 on every path, so the result doesn't tell whether the cell changed.
i32 GRID_AddCellValue(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i8 amount) {
  u8* c = CellAt(grid, position);
  if (!c) return 1;
  const i32 value = *c & 0x3F;
  // A value of exactly 32 is the wall bit alone. Without option bit 0 such a cell is frozen; with
  // it, the test on positive amounts below still refuses to raise it, which leaves lowering.
  if (!(GRID_gul_Flags & 1) && value == 32) return 1;
  if (*c & GRID_C_Fixed) return 1;
  if (amount > 0 && value == 32) return 1;
  if (amount < 0 && value == 0) return 1;
  i32 v = value + amount;
  // The sum is held to six bits so that it can't spill into the flag bits: 60 + 10 stores 63, and
  // 3 - 5 stores 0. Bit 6 of the old cell is kept.
  v = v < 0 ? 0 : (v > 63 ? 63 : v);
  *c = static_cast<u8>((*c & 0x40) | v);
  return 1;
}

// Gives the centre of the position's cell, then the neighbours the disc reaches, with z set to 0.
// At most one neighbour per axis is taken, so a radius up to 0.5 is fully covered and four
// positions are the most written.
u32 GRID_GetDiscCells(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* p, float radius, MATH_tdst_Vector* out) {
  float cx, cy;
  CellCorner(grid, p, &cx, &cy);
  const MATH_tdst_Vector c{cx + 0.5f, cy + 0.5f, 0.0f};
  const float dx = p->x - c.x, dy = p->y - c.y;
  // The disc crosses a cell side when its centre is further than this from the cell's middle. With
  // radius 0.3 the limit is 0.2, so a point 0.8 into its cell (dx = 0.3) also touches the cell on
  // the right.
  const float m = 0.5f - radius;
  auto at = [&](float ox, float oy) { return MATH_tdst_Vector{c.x + ox, c.y + oy, c.z}; };
  u32 n = 0;
  out[n++] = c;
  float side = 0.0f;
  if (dx < -m) side = -1.0f;
  else if (dx > m) side = 1.0f;
  if (side == 0.0f) {
    if (dy > m) out[n++] = at(0, 1);
    else if (dy < -m) out[n++] = at(0, -1);
    return n;
  }
  out[n++] = at(side, 0);
  // When both axes cross, the diagonal cell is added too, without testing whether the round disc
  // really reaches that corner.
  if (dy > m) {
    out[n++] = at(0, 1);
    out[n++] = at(side, 1);
  } else if (dy < -m) {
    out[n++] = at(0, -1);
    out[n++] = at(side, -1);
  }
  return n;
}

// In mode 0 adds one neighbour; other modes give the position alone and don't read the direction.
u32 GRID_GetPairCells(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* p, i32 mode, const MATH_tdst_Vector* dir,
                      MATH_tdst_Vector* out) {
  out[0] = *p;
  if (mode != 0) return 1;
  float cx, cy;
  CellCorner(grid, p, &cx, &cy);
  out[1] = *p;
  // The direction picks the axis, not the side. The side is the nearer one: for direction (-2, 1)
  // and a point 0.7 into its cell, the second position is at x + 1. A zero direction falls to the
  // y axis.
  if (std::fabs(dir->x) >= std::fabs(dir->y) && dir->x != 0.0f)
    out[1].x += (p->x - cx <= 0.5f) ? -1.0f : 1.0f;
  else
    out[1].y += (p->y - cy <= 0.5f) ? -1.0f : 1.0f;
  return 2;
}

// Mode 0 gives a 2 x 2 block towards the cell corner nearest the position, mode 2 the full 3 x 3
// block, other modes the position alone. For a point (0.7, 0.2) into its cell, mode 0 extends to x
// + 1 and y - 1.
u32 GRID_GetBlockCells(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* p, i32 mode, MATH_tdst_Vector* out) {
  out[0] = *p;
  auto at = [&](float ox, float oy) { return MATH_tdst_Vector{p->x + ox, p->y + oy, p->z}; };
  if (mode == 0) {
    float cx, cy;
    CellCorner(grid, p, &cx, &cy);
    const float sx = p->x - cx > 0.5f ? 1.0f : -1.0f;
    const float sy = p->y - cy > 0.5f ? 1.0f : -1.0f;
    out[1] = at(sx, 0);
    out[2] = at(sx, sy);
    out[3] = at(0, sy);
    return 4;
  }
  if (mode == 2) {
    static const float kRing[8][2] = {{-1, 0}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 1}, {0, 1}, {1, 1}};
    for (u32 i = 0; i < 8; ++i) out[i + 1] = at(kRing[i][0], kRing[i][1]);
    return 9;
  }
  return 1;
}

// The caller's buffer needs room for four positions and still holds the footprint afterwards.
// Cells outside the window are skipped one by one.
i32 GRID_AddValueInDisc(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, float radius,
                        MATH_tdst_Vector* buffer, i8 amount) {
  const u32 n = GRID_GetDiscCells(grid, position, radius, buffer);
  for (u32 i = 0; i < n; ++i) GRID_AddCellValue(grid, &buffer[i], amount);
  return 1;
}

i32 GRID_AddValueInPair(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i32 mode, i8 amount,
                        const MATH_tdst_Vector* direction) {
  MATH_tdst_Vector cells[2];
  const u32 n = GRID_GetPairCells(grid, position, mode, direction, cells);
  for (u32 i = 0; i < n; ++i) GRID_AddCellValue(grid, &cells[i], amount);
  return 1;
}

i32 GRID_AddValueInBlock(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i32 mode, i8 amount) {
  MATH_tdst_Vector cells[9];
  const u32 n = GRID_GetBlockCells(grid, position, mode, cells);
  for (u32 i = 0; i < n; ++i) GRID_AddCellValue(grid, &cells[i], amount);
  return 1;
}

i32 GRID_AddValueInRect(GRID_tdst_Grid* grid, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, i8 amount) {
  float ax, ay, bx, by;
  CellCorner(grid, a, &ax, &ay);
  CellCorner(grid, b, &bx, &by);
  const float x0 = ax < bx ? ax : bx, x1 = ax < bx ? bx : ax;
  const float y0 = ay < by ? ay : by, y1 = ay < by ? by : ay;
  // Counts before changing anything, so a refused rectangle leaves the grid untouched. Both edge
  // rows are included, and 200 cells is already too many: 14 x 14 = 196 passes, 10 x 20 = 200
  // returns 0.
  u32 count = 0;
  for (float x = x0; x <= x1; x += 1.0f)
    for (float y = y0; y <= y1; y += 1.0f)
      if (++count >= 200) return 0;
  for (float x = x0; x <= x1; x += 1.0f)
    for (float y = y0; y <= y1; y += 1.0f) {
      const MATH_tdst_Vector p{x, y, 0.0f};
      GRID_AddCellValue(grid, &p, amount);
    }
  return 1;
}

// Moves the position to the centre of its cell or, if that is a wall, of the first neighbour that
// is not. On failure the position is unchanged; z is not touched in either case.
i32 GRID_SnapToFreeCell(GRID_tdst_Grid* grid, MATH_tdst_Vector* position) {
  i32 x, y;
  if (!GRID_GetWindowCellCoords(grid, position, &x, &y)) return 0;
  if (GRID_GetWindowCell(grid, x, y) & GRID_C_Wall) {
    // The order decides: the first free neighbour wins, starting at x - 1 and going round,
    // whichever side the position is closer to.
    static const i32 kAround[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    bool found = false;
    for (const auto& d : kAround) {
      const i32 nx = x + d[0], ny = y + d[1];
      // Needed before the read, since cells outside the window read as 0 and would pass for free
      // ones.
      if (nx < 0 || ny < 0 || nx >= WindowW(grid) || ny >= WindowH(grid)) continue;
      if (GRID_GetWindowCell(grid, nx, ny) & GRID_C_Wall) continue;
      x = nx;
      y = ny;
      found = true;
      break;
    }
    if (!found) return 0;
  }
  // Back from window to world: with origin 100, first group 2, groups of 10 and window cell 4, x
  // becomes 4 + 0.5 + 100 + 20 = 124.5.
  position->x = static_cast<float>(x) + 0.5f + grid->f_OriginX + static_cast<float>(grid->w_WindowFirstX * Size(grid));
  position->y = static_cast<float>(y) + 0.5f + grid->f_OriginY + static_cast<float>(grid->w_WindowFirstY * Size(grid));
  return 1;
}

// Among the registered grids that contain the position in x and y, picks the one nearest in
// height; equal heights are settled by the squared distance to a middle point.
GRID_tdst_Grid* GRID_FindGridAtPosition(const MATH_tdst_Vector* position) {
  if (!GRID_guc_AllGrids_Count)
    ERR_AssertFailed(1, "GRI_compute", 2234, "GRID_guc_AllGrids_Count > 0",
                     "No Grid Available. Check that the current world has a grid", nullptr, 1);
  GRID_tdst_Grid* best = nullptr;
  float bestDz = 0.0f, bestD2 = 0.0f;
  for (u32 i = 0; i < GRID_guc_AllGrids_Count; ++i) {
    GRID_tdst_Grid* g = GRID_gapst_AllGrids[i];
    i32 x, y;
    if (!GRID_GetCellCoords(g, position, &x, &y)) continue;
    const float dz = std::fabs(position->z - g->f_Height);
    const float cx = g->f_OriginX + 25.0f * g->w_NbGroupsX - position->x;
    const float cy = g->f_OriginY + 25.0f * g->w_NbGroupsY - position->y;
    const float d2 = cx * cx + cy * cy;
    if (!best || dz < bestDz || (dz == bestDz && d2 < bestD2)) {
      best = g;
      bestDz = dz;
      bestD2 = d2;
    }
  }
  // With no grid around the position the first registered one is returned, so a result is no proof
  // that the position lies in it.
  return best ? best : GRID_gapst_AllGrids[0];
}

i32 GRID_ProbeSideCells(GRID_tdst_Grid*, const MATH_tdst_Vector*, const MATH_tdst_Vector*) { return 0; }

// ---------------------------------------------------------------------------
// The window.

void GRID_DecompressGroup(GRID_tdst_Grid* grid, u8* window, i32 i, i32 j, i32 windowGroupsX, i32 /*windowGroupsY*/,
                          i32 size) {
  // Rows of the group are a full window width apart, not a group width.
  const i32 w = windowGroupsX * size;
  u8* first = window + i * size + static_cast<i64>(j) * size * w;
  const i32 gx = i + grid->w_WindowFirstX, gy = j + grid->w_WindowFirstY;
  const u8* block = nullptr;
  // The window can overhang the grid, because GRID_CentreWindow bounds its first group and not its
  // last one.
  if (gx >= 0 && gy >= 0 && gx < grid->w_NbGroupsX && gy < grid->w_NbGroupsY) {
    const u32 index = static_cast<u32>(gx) + static_cast<u32>(grid->w_NbGroupsX) * static_cast<u32>(gy);
    // A saved block wins over the file data, as it holds the group as it was when the window last
    // moved.
    if (const u8* saved = grid->ppuc_SavedGroups[index].get())
      block = saved;
    else if (grid->pul_GroupOffsets[index] != GRID_C_EmptyGroup && grid->puc_CellData)
      block = grid->puc_CellData.get() + grid->pul_GroupOffsets[index];
  }
  // Groups beyond the grid and empty groups hold zeros.
  for (i32 r = 0; r < size; ++r) std::memset(first + static_cast<i64>(r) * w, 0, static_cast<size_t>(size));
  if (!block) return;
  const u32 length = Get32(block);
  const u32 cells = static_cast<u32>(size) * static_cast<u32>(size);
  // The length word counts its own four bytes, so the items start at 4.
  u32 at = 4, done = 0;
  while (done < cells && at < length) {
    const u8 b = block[at];
    u32 n = 0, len = 0;
    u8 v = 0;
    // The top two bits give the item's form: 0 is a single cell, 3 a run with its count in the low
    // six bits, 2 a run with a one-byte count, 1 a run with a two-byte count. The bytes C5 07 are
    // five cells of value 7, stored as 87.
    switch (b >> 6) {
      case 0: n = 1, len = 1, v = b; break;
      case 3: n = b & 0x3Fu, len = 2, v = at + 1 < length ? block[at + 1] : 0; break;
      case 2: n = at + 1 < length ? block[at + 1] : 0, len = 3, v = at + 2 < length ? block[at + 2] : 0; break;
      default:
        n = at + 2 < length ? static_cast<u32>(block[at + 1] | (block[at + 2] << 8)) : 0;
        len = 4;
        v = at + 3 < length ? block[at + 3] : 0;
    }
    // An item cut off by the block's end stops the decoding; the cells not reached keep the zeros
    // written above.
    if (at + len > length) break;
    at += len;
    // A decoded value is fixed (bit 7) unless it is 0.
    const u8 stored = v ? static_cast<u8>(v | GRID_C_Fixed) : 0;
    for (u32 k = 0; k < n && done < cells; ++k, ++done)
      first[(done % static_cast<u32>(size)) + static_cast<i64>(done / static_cast<u32>(size)) * w] = stored;
  }
}

void GRID_DecompressWindow(GRID_tdst_Grid* grid, i32 groupsX, i32 groupsY) {
  // Must come first: decoding takes offsets and length words as they stand, and the check turns
  // groups that don't fit into empty ones.
  GRID_CheckCellData(grid);
  for (i32 i = 0; i < groupsX; ++i)
    for (i32 j = 0; j < groupsY; ++j)
      GRID_DecompressGroup(grid, grid->puc_Window.get(), i, j, grid->w_WindowGroupsX, grid->w_WindowGroupsY,
                           Size(grid));
}

// Also changes the window: cells without bit 7, such as those last written by GRID_AddCellValue,
// are cleared here and do not survive a move.
u32 GRID_CompressGroup(GRID_tdst_Grid* grid, i32 x, i32 y, u8* out) {
  const i32 size = Size(grid), w = WindowW(grid);
  u8* first = grid->puc_Window.get() + x + static_cast<i64>(y) * w;
  const u32 cells = static_cast<u32>(size) * static_cast<u32>(size);
  auto cell = [&](u32 k) -> u8& { return first[(k % static_cast<u32>(size)) + static_cast<i64>(k / size) * w]; };
  // Only fixed cells are kept; exactly 0x80 is no value.
  for (u32 k = 0; k < cells; ++k)
    if (!(cell(k) & GRID_C_Fixed) || cell(k) == GRID_C_Fixed) cell(k) = 0;
  // A group of zeros is reported before out is written.
  if (!cell(0)) {
    u32 k = 1;
    while (k < cells && !cell(k)) ++k;
    if (k == cells) return 0;
  }
  u32 at = 4;
  for (u32 k = 0; k < cells;) {
    const u8 v = cell(k);
    u32 run = 1;
    while (k + run < cells && cell(k + run) == v) ++run;
    k += run;
    // Kept cells have bit 7 set, so the two short forms serve zeros only. A lone 87 becomes 80 01
    // 87, the three bytes per cell that the output room allows for.
    if (run == 1 && v < 0x40) {
      out[at++] = v;
    } else if (run >= 2 && run <= 63 && v <= 63) {
      out[at++] = static_cast<u8>(0xC0 + run);
      out[at++] = v;
    } else if (run <= 255) {
      out[at++] = 0x80;
      out[at++] = static_cast<u8>(run);
      out[at++] = v;
    } else {
      // The count is written low byte first: a run of 300 gives 40 2C 01 and the value. The
      // longest run, 127 x 127 = 16129, fits in two bytes.
      out[at++] = 0x40;
      out[at++] = static_cast<u8>(run);
      out[at++] = static_cast<u8>(run >> 8);
      out[at++] = v;
    }
  }
  Put32(out, at);
  return at;
}

// Has to run while the window still holds the old groups. Only those also visible from the new
// first group are coded; a group that leaves loses its saved block and later comes back from the
// file data.
void GRID_SaveWindow(GRID_tdst_Grid* grid, i32 newFirstX, i32 newFirstY) {
  const i32 size = Size(grid);
  const u32 room = 4 + 3 * static_cast<u32>(size) * static_cast<u32>(size);
  auto* scratch = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), room));
  for (i32 i = 0; i < grid->w_WindowGroupsX; ++i) {
    for (i32 j = 0; j < grid->w_WindowGroupsY; ++j) {
      const i32 gx = i + grid->w_WindowFirstX, gy = j + grid->w_WindowFirstY;
      // Groups beyond the grid have no entry in the saved table.
      if (gx < 0 || gy < 0 || gx >= grid->w_NbGroupsX || gy >= grid->w_NbGroupsY) continue;
      u32 bytes = 0;
      if (gx >= newFirstX && gx < newFirstX + grid->w_WindowGroupsX && gy >= newFirstY &&
          gy < newFirstY + grid->w_WindowGroupsY)
        bytes = GRID_CompressGroup(grid, i * size, j * size, scratch);
      P32<u8>& saved = grid->ppuc_SavedGroups[static_cast<u32>(gx) + static_cast<u32>(grid->w_NbGroupsX) * gy];
      if (!bytes) {
        MEM_Free(saved.get());
        saved = nullptr;
        continue;
      }
      // A block's length word is also its allocated size, so a block of equal length is
      // overwritten in place.
      if (!saved || Get32(saved.get()) != bytes) {
        MEM_Free(saved.get());
        saved = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), bytes));
      }
      std::memcpy(saved.get(), scratch, bytes);
    }
  }
  MEM_Free(scratch);
}

void GRID_CentreWindow(GRID_tdst_Grid* grid, i32 cellX, i32 cellY) {
  const i32 size = Size(grid);
  // With groups of 10 cells and a window of 3 groups, cell 57 is in group 5 and the window starts
  // at group 4.
  i32 fx = cellX / size - grid->w_WindowGroupsX / 2;
  i32 fy = cellY / size - grid->w_WindowGroupsY / 2;
  fx = fx < 0 ? 0 : (fx > grid->w_NbGroupsX - 1 ? grid->w_NbGroupsX - 1 : fx);
  fy = fy < 0 ? 0 : (fy > grid->w_NbGroupsY - 1 ? grid->w_NbGroupsY - 1 : fy);
  // An unmoved window is left alone, so its cells that are not fixed keep their values.
  if (fx == grid->w_WindowFirstX && fy == grid->w_WindowFirstY) return;
  GRID_SaveWindow(grid, fx, fy);
  grid->w_WindowFirstX = static_cast<i16>(fx);
  grid->w_WindowFirstY = static_cast<i16>(fy);
  GRID_DecompressWindow(grid, grid->w_WindowGroupsX, grid->w_WindowGroupsY);
  grid->f_WindowOriginX = static_cast<float>(fx * size) + grid->f_OriginX;
  grid->f_WindowOriginY = static_cast<float>(fy * size) + grid->f_OriginY;
}

void GRID_ResetWindow(GRID_tdst_Grid* grid) {
  if (!grid) return;
  const u32 groups = static_cast<u32>(grid->w_NbGroupsX) * static_cast<u32>(grid->w_NbGroupsY);
  // Saved blocks go first, or the decoding below would read them instead of the file data.
  for (u32 g = 0; g < groups; ++g) {
    MEM_Free(grid->ppuc_SavedGroups[g].get());
    grid->ppuc_SavedGroups[g] = nullptr;
  }
  grid->w_WindowFirstX = 0;
  grid->w_WindowFirstY = 0;
  GRID_DecompressWindow(grid, grid->w_WindowGroupsX, grid->w_WindowGroupsY);
}

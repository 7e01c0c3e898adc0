// The way search over a grid's window, across two grids for the special
// actor, and the clear-way check.
#include <cmath>
#include <cstdlib>

#include "collision/grid/grid.h"
#include "engine/obj/obj.h"

namespace {

// Finds a walkable way between two positions over the cells of a grid's window and writes it as
// cell centres, the farthest point first. The entry point clamps the point count, then runs a
// best-first search whose state lies partly in the grid's nodes and partly in two file-wide lists,
// so one search must end before another starts. For the special actor with another destination
// grid, it first tries to join two searches at a pair of transition cells, then falls back to
// searching each grid alone. A separate check walks a finished way from its near end and reports
// where the free space around it stops.
struct OpenEntry {
  GRID_tdst_Node* pst_Node;
  i16 w_X;
  i16 w_Y;
};
struct ClosedEntry {
  i16 w_X;
  i16 w_Y;
};

// A cell is closed at most once, so a search of radius r closes at most (2r + 1) squared cells:
// radius 21 gives 1849 and always fits the closed list, radius 22 can give 2025 and may fill it.
constexpr u32 kOpenRoom = 1000;
constexpr u32 kClosedRoom = 2000;
OpenEntry GRID_gast_OpenList[kOpenRoom];
u32 g_openCount = 0;
ClosedEntry GRID_gast_ClosedList[kClosedRoom];
u32 g_closedCount = 0;

// Direction table of the search and of the target move; for the diagonals
// (4-7) the two orthogonal cells tested.
constexpr i32 kDirs[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
constexpr i32 kSides[4][2][2] = {
    {{-1, 0}, {0, -1}}, {{0, -1}, {1, 0}}, {{1, 0}, {0, 1}}, {{0, 1}, {-1, 0}}};
// Direction table of the clear-way check.
constexpr i32 kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

i32 Size(const GRID_tdst_Grid* g) { return g->c_GroupSize; }
i32 WindowW(const GRID_tdst_Grid* g) { return g->w_WindowGroupsX * Size(g); }
i32 WindowH(const GRID_tdst_Grid* g) { return g->w_WindowGroupsY * Size(g); }

bool Wall(const GRID_tdst_Grid* g, i32 x, i32 y) { return (GRID_GetWindowCell(g, x, y) & GRID_C_Wall) != 0; }

// Cells are one unit wide, so the half unit leads to the middle. With a first group of 2, a group
// size of 8 and x = 3, the result is 19.5 plus the origin.
MATH_tdst_Vector CellCentre(const GRID_tdst_Grid* g, i32 x, i32 y) {
  return MATH_tdst_Vector{static_cast<float>(x + g->w_WindowFirstX * Size(g)) + 0.5f + g->f_OriginX,
                          static_cast<float>(y + g->w_WindowFirstY * Size(g)) + 0.5f + g->f_OriginY, g->f_Height};
}

MATH_tdst_Vector Unit2(i32 dx, i32 dy) {
  MATH_tdst_Vector u{static_cast<float>(dx), static_cast<float>(dy), 0.0f};
  const float n = MATH_NormVector(&u);
  // A zero offset stays the zero vector instead of dividing by zero.
  if (n > 0.0f) MATH_ScaleEqualVector(&u, 1.0f / n);
  return u;
}

// Resets only the nodes the search touched, which the two lists name between them. Closed entries
// hold coordinates alone, so grid must be the one that was searched.
void ClearLists(GRID_tdst_Grid* grid) {
  for (u32 i = 0; i < g_closedCount; ++i)
    GRID_GetNode(grid, GRID_gast_ClosedList[i].w_X, GRID_gast_ClosedList[i].w_Y)->uc_State = 0;
  for (u32 i = 0; i < g_openCount; ++i) GRID_gast_OpenList[i].pst_Node->uc_State = 0;
  g_closedCount = 0;
  g_openCount = 0;
}

// One search over the window of grid, walls also read on walls (the
// destination grid's cells at the same coordinates).
i32 Search(OBJ_tdst_GameObject* object, GRID_tdst_Grid* grid, GRID_tdst_Grid* walls, const MATH_tdst_Vector* from,
           const MATH_tdst_Vector* to, MATH_tdst_Vector* way, float maxDistance, i32 radius, i32 maxPoints) {
  if (maxPoints < 1) return 0;
  i32 sx, sy;
  if (!GRID_GetWindowCellCoords(grid, from, &sx, &sy)) return 0;
  MATH_tdst_Vector sight{0.0f, 0.0f, 0.0f};
  if (object && object->pst_Matrix) OBJ_GetSightVector(object, &sight);

  MATH_tdst_Vector target = *to;
  // A target beyond maxDistance is replaced by the point at that distance on the straight line
  // towards it.
  if (MATH_Distance(from, to) > maxDistance) {
    MATH_tdst_Vector d;
    MATH_SubVector(&d, to, from);
    MATH_NormalizeEqualVector(&d);
    MATH_AddScaleVector(&target, from, &d, maxDistance);
  }
  i32 tx, ty;
  if (GRID_GetCellCoords(grid, &target, &tx, &ty)) GRID_ToWindowCoords(grid, &tx, &ty);
  if (sx == tx && sy == ty) {
    way[0] = CellCentre(grid, sx, sy);
    return 1;
  }
  // A target inside a wall moves to the first free neighbour in kDirs order, orthogonal cells
  // before diagonal ones; with no free neighbour there is no way.
  if (Wall(walls, tx, ty)) {
    for (const auto& d : kDirs) {
      if (Wall(walls, tx + d[0], ty + d[1])) continue;
      tx += d[0];
      ty += d[1];
      break;
    }
    if (Wall(walls, tx, ty)) return 0;
  }
  const MATH_tdst_Vector dir = Unit2(tx - sx, ty - sy);
  const bool twoGrids = walls != grid;
  const i32 w = WindowW(grid), h = WindowH(grid);

  g_openCount = 0;
  g_closedCount = 0;
  GRID_tdst_Node* start = GRID_GetNode(grid, sx, sy);
  start->f_Cost = 0.0f;
  start->w_ParentX = -1;
  start->w_ParentY = -1;
  // Node states are 0 for untouched, 2 for open and 1 for closed. The parent of -1 marks the start
  // and ends the walk back.
  start->uc_State = 2;
  GRID_gast_OpenList[g_openCount++] = {start, static_cast<i16>(sx), static_cast<i16>(sy)};

  bool found = false, stopped = false;
  while (!found && !stopped && g_openCount) {
    u32 best = 0;
    float lowest = 3.402822e38f;
    for (u32 i = 0; i < g_openCount; ++i)
      if (GRID_gast_OpenList[i].pst_Node->f_Cost < lowest) {
        lowest = GRID_gast_OpenList[i].pst_Node->f_Cost;
        best = i;
      }
    const OpenEntry current = GRID_gast_OpenList[best];
    current.pst_Node->uc_State = 1;
    // The full list is tested before the entry leaves the open list, so ClearLists still finds
    // this node and resets its state.
    if (g_closedCount >= kClosedRoom) break;
    GRID_gast_ClosedList[g_closedCount++] = {current.w_X, current.w_Y};
    GRID_gast_OpenList[best] = GRID_gast_OpenList[--g_openCount];
    const i32 cx = current.w_X, cy = current.w_Y;
    if (cx == tx && cy == ty) found = true;
    for (i32 k = 0; k < 8 && !stopped; ++k) {
      const i32 nx = cx + kDirs[k][0], ny = cy + kDirs[k][1];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      if (std::abs(nx - sx) > radius || std::abs(ny - sy) > radius) continue;
      // A diagonal step needs both orthogonal cells beside it free, so the way never cuts a wall's
      // corner.
      if (k >= 4 && (Wall(walls, cx + kSides[k - 4][0][0], cy + kSides[k - 4][0][1]) ||
                     Wall(walls, cx + kSides[k - 4][1][0], cy + kSides[k - 4][1][1])))
        continue;
      if (Wall(walls, nx, ny)) continue;
      const u8 own = GRID_GetWindowCell(grid, nx, ny);
      // The searched grid's own walls block too, except that with two grids a wall cell with bit
      // 0x04 or 0x08 set may be entered.
      if ((own & GRID_C_Wall) && !(twoGrids && (own & 0x0C))) continue;
      GRID_tdst_Node* node = GRID_GetNode(grid, nx, ny);
      if (node->uc_State == 1) continue;
      // The estimate is the Manhattan distance plus penalties for leaving the sight direction and
      // the straight line to the target, both measured from the start. A cell at a right angle to
      // that line adds 30, one directly opposite adds 60.
      float heuristic = static_cast<float>(std::abs(tx - nx) + std::abs(ty - ny));
      if ((nx != sx || ny != sy) && (sx != tx || sy != ty)) {
        const MATH_tdst_Vector u = Unit2(nx - sx, ny - sy);
        heuristic += 20.0f * std::fabs(1.0f - MATH_DotProduct(&u, &sight)) +
                     30.0f * std::fabs(1.0f - MATH_DotProduct(&u, &dir));
      }
      // The parent's cost already contains its own estimate, so estimates add up along the chain.
      // The value ranks nodes and must not be read as a length.
      const float cost = heuristic + GRID_StepCost(grid, nx, ny, grid, cx, cy) + current.pst_Node->f_Cost;
      if (node->uc_State == 2) {
        if (node->f_Cost > cost) {
          node->f_Cost = cost;
          node->w_ParentX = static_cast<i16>(cx);
          node->w_ParentY = static_cast<i16>(cy);
        }
        continue;
      }
      // A full open list ends the search, but a target already taken from the list in this round
      // still counts as found.
      if (g_openCount >= kOpenRoom) {
        stopped = true;
        continue;
      }
      node->f_Cost = cost;
      node->w_ParentX = static_cast<i16>(cx);
      node->w_ParentY = static_cast<i16>(cy);
      node->uc_State = 2;
      GRID_gast_OpenList[g_openCount++] = {node, static_cast<i16>(nx), static_cast<i16>(ny)};
    }
  }
  // Only states are cleared; the parent links stay and are what the walk back below reads.
  ClearLists(grid);
  if (!found) return 0;

  // The way: the maxPoints nodes nearest the start, the farthest first.
  const i32 limit = w * h;
  // The first pass counts the nodes including the start, and the limit bounds the walk. The second
  // pass skips the far ones: with 7 nodes and maxPoints 3, indices 4 to 6 are written and the
  // start cell comes last.
  i32 n = 0;
  for (i32 x = tx, y = ty; x >= 0 && n <= limit; ++n) {
    const GRID_tdst_Node* node = GRID_GetNode(grid, x, y);
    x = node->w_ParentX;
    y = node->w_ParentY;
  }
  i32 written = 0, index = 0;
  for (i32 x = tx, y = ty; x >= 0 && index < n; ++index) {
    if (index >= n - maxPoints) way[written++] = CellCentre(grid, x, y);
    const GRID_tdst_Node* node = GRID_GetNode(grid, x, y);
    x = node->w_ParentX;
    y = node->w_ParentY;
  }
  return written;
}

bool SameWindowCell(const GRID_tdst_Grid* g, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  i32 ax, ay, bx, by;
  const i32 ina = GRID_GetWindowCellCoords(g, a, &ax, &ay);
  const i32 inb = GRID_GetWindowCellCoords(g, b, &bx, &by);
  return ina && inb && ax == bx && ay == by;
}

// Up to 10 transition cells of a code, row by row.
u32 TransitionCells(const GRID_tdst_Grid* g, u8 code, i32 (*out)[2]) {
  u32 n = 0;
  for (i32 y = 0; y < WindowH(g) && n < 10; ++y)
    for (i32 x = 0; x < WindowW(g) && n < 10; ++x) {
      const u8 c = GRID_GetWindowCell(g, x, y);
      // The whole low nibble must equal the code, so a cell with further bits set there does not
      // match.
      if ((c & GRID_C_Fixed) && (c & 0x0F) == code) {
        out[n][0] = x;
        out[n][1] = y;
        ++n;
      }
    }
  return n;
}

}  // namespace

i32 GRID_ComputeShortWay(OBJ_tdst_GameObject* object, GRID_tdst_Grid* grid, GRID_tdst_Grid* destination,
                         const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, MATH_tdst_Vector* way,
                         i32 capacity, i32 reserved, i32 distance, float maxDistance, i32 radius, i32 maxPoints) {
  if (!grid || !way) return 0;
  if (maxPoints > capacity) maxPoints = capacity;
  if (maxPoints < 1) return 0;
  i32 sx, sy;
  if (!GRID_GetWindowCellCoords(grid, from, &sx, &sy)) return 0;
  if (!destination) destination = grid;
  GRID_tdst_Grid* second = nullptr;
  GRID_tdst_Grid* walls = destination;
  if (destination != grid && object && object == OBJ_gpst_SpecialActor) {
    const i32 linked = GRID_ShortWayBetweenGrids(object, grid, destination, from, to, way, capacity, reserved, distance,
                                                 maxDistance, radius, maxPoints);
    if (linked != -1) return linked;
    // With no linked way, each grid is searched against its own walls.
    second = destination;
    walls = grid;
  }
  const i32 first = Search(object, grid, walls, from, to, way, maxDistance, radius, maxPoints);
  if (!second) return first;
  const i32 other = Search(object, second, second, from, to, way, maxDistance, radius, maxPoints);
  // The way with more points wins and a tie goes to the first grid. Both searches write to the
  // same buffer, so the first must run again to restore its points.
  if (other > first) return other;
  return Search(object, grid, walls, from, to, way, maxDistance, radius, maxPoints);
}

i32 GRID_ShortWayBetweenGrids(OBJ_tdst_GameObject* object, GRID_tdst_Grid* a, GRID_tdst_Grid* b,
                              const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, MATH_tdst_Vector* way,
                              i32 capacity, i32 reserved, i32 distance, float maxDistance, i32 radius,
                              i32 maxPoints) {
  // Equal heights count as down. The two grids are asked for opposite codes, 4 on the upper one
  // and 2 on the lower.
  const bool down = b->f_Height <= a->f_Height;
  i32 cellsA[10][2], cellsB[10][2];
  const u32 na = TransitionCells(a, down ? 4 : 2, cellsA);
  const u32 nb = TransitionCells(b, down ? 2 : 4, cellsB);
  struct Pair {
    MATH_tdst_Vector a, b;
  } pairs[10];
  u32 np = 0;
  for (u32 i = 0; i < na && np < 10; ++i)
    for (u32 j = 0; j < nb && np < 10; ++j) {
      const MATH_tdst_Vector ca = CellCentre(a, cellsA[i][0], cellsA[i][1]);
      const MATH_tdst_Vector cb = CellCentre(b, cellsB[j][0], cellsB[j][1]);
      const float dx = ca.x - cb.x, dy = ca.y - cb.y;
      // Cells pair up when their centres lie less than 3 units apart in the plane: an offset of
      // (2, 2) gives 8 and passes, (3, 0) gives 9 and does not.
      if (dx * dx + dy * dy < 9.0f) pairs[np++] = {ca, cb};
    }
  auto both = [&](const Pair& p, bool* accepted) {
    // The leg on the destination grid goes first because the way is stored farthest point first.
    // Passing b as both grids keeps this call from coming back here.
    const i32 r2 = GRID_ComputeShortWay(object, b, b, &p.b, to, way, capacity, reserved, distance, maxDistance, radius,
                                        maxPoints);
    *accepted = r2 != 0 || SameWindowCell(b, &p.b, to);
    if (!*accepted) return 0;
    // The near leg is appended behind the far one and gets what is left of each limit: with
    // maxPoints 10 and r2 = 4, it may write 6 points.
    const i32 r1 = GRID_ComputeShortWay(object, a, a, from, &p.a, way + r2, capacity - r2, reserved, distance,
                                        maxDistance - static_cast<float>(r2), radius - r2, maxPoints - r2);
    *accepted = r1 != 0 || SameWindowCell(a, from, &p.a);
    return r1 + r2;
  };
  i32 best = -1, bestTotal = 0, lastAccepted = -1;
  for (u32 i = 0; i < np; ++i) {
    bool accepted = false;
    const i32 total = both(pairs[i], &accepted);
    if (!accepted) continue;
    lastAccepted = static_cast<i32>(i);
    // Totals count way points, not distance; on a tie the later pair wins.
    if (best < 0 || total <= bestTotal) {
      best = static_cast<i32>(i);
      bestTotal = total;
    }
  }
  // -1 tells the caller that no pair joined the grids, which sets off its fallback.
  if (best < 0) return -1;
  if (best != lastAccepted) {
    bool accepted = false;
    return both(pairs[best], &accepted);
  }
  return bestTotal;
}

i32 GRID_GetWayClearIndex(GRID_tdst_Grid*, GRID_tdst_Grid* grid, const MATH_tdst_Vector* way, i32 count,
                          i32 capacity) {
  if (count > capacity) count = capacity;
  // Starts at the last point, the one nearest the start, and moves outwards. If points 4 and 3 of
  // 5 are clear and 2 is not, the result is 3; if even point 4 fails it is 5, one past the end.
  for (i32 i = count - 1; i >= 0; --i) {
    i32 x, y;
    if (!GRID_GetCellCoords(grid, &way[i], &x, &y)) return i + 1;
    GRID_ToWindowCoords(grid, &x, &y);
    for (const auto& d : kAround) {
      const i32 nx = x + d[0], ny = y + d[1];
      // Cells outside the window count as blocked, so a point on the window's edge is not clear.
      if (nx < 0 || ny < 0 || nx >= WindowW(grid) || ny >= WindowH(grid) || Wall(grid, nx, ny)) return i + 1;
    }
  }
  return 0;
}

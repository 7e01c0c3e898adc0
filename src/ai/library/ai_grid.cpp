/*
 * Lets scripts read and change grid cells, centre the grid windows, search for ways and find free
 * points. Work on a position starts with GridAt, and without a grid the function changes nothing
 * or answers with 0 or a zero vector. Paths live in script arrays, which hold a 4-byte dimension
 * followed by the vectors, and Dim limits what is written to them. GRID_gl_PathParamOnce is shared
 * state: it is set by its own call and cleared by the next way search. The handlers at the end
 * take their arguments last one first.
 */
#include "ai/library/ai_grid.h"

#include <algorithm>
#include <cstring>

#include "ai/library/ai_frame.h"
#include "base/log/log.h"
#include "collision/grid/grid.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

using namespace ailib;

namespace {

constexpr MATH_tdst_Vector kNull{0.0f, 0.0f, 0.0f};
constexpr const char* kNoGrid = "Current world has no grid";

// The grid of a position. With no grid registered the process went on only
// through the grid lookup's stop; here the message goes to the run log and
// the caller gives its outside answer.
GRID_tdst_Grid* GridAt(const MATH_tdst_Vector* position, const char* message = kNoGrid) {
  // The count is tested first, so no lookup runs while no grid is registered. The message is
  // logged both in that case and when the lookup finds no grid for the position.
  GRID_tdst_Grid* grid = GRID_guc_AllGrids_Count ? GRID_FindGridAtPosition(position) : nullptr;
  if (!grid) LOG_Printf("[Error] %s\n", message);
  return grid;
}

// Null and negative dimensions count as 0, so the result can be used directly as a capacity. The
// copy avoids reading an i32 through a byte pointer that may not be aligned.
i32 Dim(const u8* array) {
  if (!array) return 0;
  i32 d;
  std::memcpy(&d, array, 4);
  return d > 0 ? d : 0;
}

// The vectors of an array variable (4-byte aligned words after the dimension).
MATH_tdst_Vector* Vectors(u8* array) { return reinterpret_cast<MATH_tdst_Vector*>(array + 4); }

i32 GroupSize(const GRID_tdst_Grid* g) { return g->c_GroupSize; }
// Window sizes are stored in groups; 4 groups of 8 cells make 32 cells.
i32 WindowW(const GRID_tdst_Grid* g) { return g->w_WindowGroupsX * GroupSize(g); }
i32 WindowH(const GRID_tdst_Grid* g) { return g->w_WindowGroupsY * GroupSize(g); }

// Window cell (x, y) free: inside the window and without bit 0x20.
bool FreeWindowCell(const GRID_tdst_Grid* g, i32 x, i32 y) {
  // Coordinates count from the window's corner. The limits are tested before the cell is read, so
  // with a width of 32 the last x accepted is 31.
  if (x < 0 || y < 0 || x >= WindowW(g) || y >= WindowH(g)) return false;
  return !(GRID_GetWindowCell(g, x, y) & GRID_C_Wall);
}

}  // namespace

// A result of 0 can mean an empty cell as well as no grid.
i32 AI_EvalFunc_GRIDGetCellValue_C(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position) {
  GRID_tdst_Grid* g = GridAt(position);
  return g ? GRID_GetCellValue(g, position) : 0;
}

void AI_EvalFunc_GRIDSetCellValue_C(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position, i32 value) {
  // Only the low 8 bits of the value are used: 256 is written as 0.
  if (GRID_tdst_Grid* g = GridAt(position)) GRID_SetCellValue(g, position, static_cast<u8>(value));
}

// The amount is narrowed to a signed byte, so 200 acts as -56. The result is 1 even when no grid
// was found.
i32 AI_EvalFunc_GRIDAddCellValue_C(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position, i32 amount) {
  if (GRID_tdst_Grid* g = GridAt(position)) GRID_AddCellValue(g, position, static_cast<i8>(amount));
  return 1;
}

// Tests the window, not the whole grid: a position in the grid but outside its window gives 0.
i32 AI_EvalFunc_GRIDIsInGrid_C(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position) {
  GRID_tdst_Grid* g = GridAt(position);
  i32 x, y;
  return (g && GRID_GetWindowCellCoords(g, position, &x, &y)) ? 1 : 0;
}

i32 AI_EvalFunc_GRIDGetCellCenter_C(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position, MATH_tdst_Vector* out) {
  GRID_tdst_Grid* g = GridAt(position);
  if (!g) {
    *out = kNull;
    return 0;
  }
  i32 i, j;
  const i32 inside = GRID_GetCellCoords(g, position, &i, &j);
  // Cells are one unit wide, so half a unit leads to the middle: origin 10 and cell 3 give 13.5.
  // The centre is written even when the result is 0 because the position lies outside.
  out->x = g->f_OriginX + static_cast<float>(i) + 0.5f;
  out->y = g->f_OriginY + static_cast<float>(j) + 0.5f;
  out->z = g->f_Height;
  return inside ? 1 : 0;
}

i32 AI_EvalFunc_GRIDAddValueInRect_C(OBJ_tdst_GameObject*, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                     i32 amount) {
  // Only the corner a selects the grid; b is passed on without a lookup of its own.
  GRID_tdst_Grid* g = GridAt(a);
  return g ? GRID_AddValueInRect(g, a, b, static_cast<i8>(amount)) : 0;
}

void AI_EvalFunc_GRIDCenterWindows_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position) {
  // Uses the object's own world, not the current one, and goes through each grid of that world.
  WOR_tdst_World* world = object ? object->pst_World.get() : nullptr;
  GRID_tdst_Group* grids = world ? world->pst_AllGrids.get() : nullptr;
  if (!grids || !grids->ppst_AllGrids) return;
  for (u32 k = 0; k < grids->ul_NbGrids; ++k) {
    GRID_tdst_Grid* g = grids->ppst_AllGrids.get()[k].get();
    if (!g) continue;
    i32 i, j;
    // The result is ignored, so a grid that does not contain the position is centred as well, with
    // the coordinates given for it.
    GRID_GetCellCoords(g, position, &i, &j);
    GRID_CentreWindow(g, i, j);
  }
}

i32 AI_EvalFunc_GRIDShortWay_C(OBJ_tdst_GameObject* object, u8* path, const MATH_tdst_Vector* from,
                               const MATH_tdst_Vector* to, i32 b, i32 c, float d, i32 e, i32 f) {
  i32 n = 0;
  GRID_tdst_Grid* source = GridAt(from);
  // Looked up only when the source was found, so a missing source logs one message and not two.
  GRID_tdst_Grid* destination = source ? GridAt(to, "Current world has no Destination grid") : nullptr;
  const i32 capacity = Dim(path);
  if (source && destination && capacity > 0)
    n = GRID_ComputeShortWay(object, source, destination, from, to, Vectors(path), capacity, b, c, d, e, f);
  // Cleared even when no search ran, so a value set for one call cannot reach a later one.
  GRID_gl_PathParamOnce = 0;
  return n;
}

i32 AI_EvalFunc_GRIDGetGridCount_C() { return GRID_guc_AllGrids_Count; }

// Replaces the whole flags word with the low byte of the value: 0x1FF gives 0xFF.
void AI_EvalFunc_GRIDSetEditMode_C(i32 value) { GRID_gul_Flags = static_cast<u32>(value) & 0xFFu; }

void AI_EvalFunc_GRIDSetPathParam_C(i32 value) { GRID_gl_PathParam = value; }

void AI_EvalFunc_GRIDSetPathParamOnce_C(i32 value) { GRID_gl_PathParamOnce = value; }

// Steps from the object toward the target by the smaller of maxDistance and the distance: a target
// 10 away with a maximum of 4 gives a point 4 along the line. If that cell is a wall, the first
// free neighbour is used. The zero vector set at the start remains when there is no object, matrix
// or grid, when both points coincide, or when all eight neighbours are blocked.
void AI_GRIDGetFreePointToward(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* target, float maxDistance,
                               MATH_tdst_Vector* out) {
  *out = kNull;
  if (!object || !object->pst_Matrix) return;
  GRID_tdst_Grid* g = GridAt(target);
  if (!g) return;
  const MATH_tdst_Vector p = *OBJ_pst_GetPosition(object);
  MATH_tdst_Vector v;
  MATH_SubVector(&v, target, &p);
  // A zero vector has no direction to normalise.
  if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) return;
  const float length = MATH_NormVector(&v);
  float m = maxDistance;
  if (length < m) m = length;
  // A length of 0 is replaced by 1, so a maximum of 0 still steps one unit.
  MATH_SetNormVector(&v, &v, m == 0.0f ? 1.0f : m);
  MATH_tdst_Vector q;
  MATH_AddVector(&q, &p, &v);
  i32 x, y;
  const bool inWindow = GRID_GetWindowCellCoords(g, &q, &x, &y);
  // A position outside the window reads as a free cell of value 0.
  if (!inWindow || !(GRID_GetWindowCell(g, x, y) & GRID_C_Wall)) {
    *out = q;
    return;
  }
  // The first free cell wins, so this order decides the result: it starts at -x and goes round
  // through -y, +x and +y.
  static const i32 kAround[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  for (const auto& dxy : kAround) {
    const i32 nx = x + dxy[0], ny = y + dxy[1];
    if (!FreeWindowCell(g, nx, ny)) continue;
    const i32 size = GroupSize(g);
    // Turns a window cell into a world position: with first group 2, groups of 8 and nx 3, the x
    // is 19.5 from the origin.
    out->x = g->f_OriginX + static_cast<float>(g->w_WindowFirstX * size + nx) + 0.5f;
    out->y = g->f_OriginY + static_cast<float>(g->w_WindowFirstY * size + ny) + 0.5f;
    out->z = q.z;
    return;
  }
}

// The count is limited to the array's dimension, so 50 points in an array of 20 are treated as 20.
// An empty path, or an end point without a grid, gives 0.
i32 AI_GRIDTrimPath(u8* path, i32 count) {
  const i32 n = std::min(count, Dim(path));
  if (n <= 0) return 0;
  MATH_tdst_Vector* points = Vectors(path);
  GRID_tdst_Grid* first = GridAt(&points[0]);
  GRID_tdst_Grid* last = first ? GridAt(&points[n - 1], "Current world has no destination grid") : nullptr;
  if (!first || !last) return 0;
  // The last point's grid goes in before the first one's.
  return GRID_GetWayClearIndex(last, first, points, n, Dim(path));
}

// ---------------------------------------------------------------------------
// Handlers

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(GRIDCenterWindows) {
  const MATH_tdst_Vector p = TakeVector();
  AI_EvalFunc_GRIDCenterWindows_C(TakeApplied(), &p);
  return Next(node);
}
H(GRIDSetCellValue) {
  const i32 value = AI_TakeInt();
  const MATH_tdst_Vector p = TakeVector();
  AI_EvalFunc_GRIDSetCellValue_C(TakeApplied(), &p, value);
  return Next(node);
}
H(GRIDGetCellValue) {
  const MATH_tdst_Vector p = TakeVector();
  AI_PushInt(AI_EvalFunc_GRIDGetCellValue_C(TakeApplied(), &p));
  return Next(node);
}
H(GRIDIsInGrid) {
  const MATH_tdst_Vector p = TakeVector();
  AI_PushInt(AI_EvalFunc_GRIDIsInGrid_C(TakeApplied(), &p));
  return Next(node);
}
H(GRIDShortWay) {
  const i32 f = AI_TakeInt();
  const i32 e = AI_TakeInt();
  const float d = AI_TakeFloat();
  const i32 c = AI_TakeInt();
  const i32 b = AI_TakeInt();
  const MATH_tdst_Vector to = TakeVector();
  const MATH_tdst_Vector from = TakeVector();
  u8* path = TakeRef(12);
  AI_PushInt(AI_EvalFunc_GRIDShortWay_C(TakeApplied(), path, &from, &to, b, c, d, e, f));
  return Next(node);
}
H(GRIDGetCellCenter) {
  const MATH_tdst_Vector p = TakeVector();
  MATH_tdst_Vector out;
  // The inside answer is dropped; the script gets only the centre.
  AI_EvalFunc_GRIDGetCellCenter_C(TakeApplied(), &p, &out);
  PushVector(out);
  return Next(node);
}
H(GRIDAddCellValue) {
  const i32 amount = AI_TakeInt();
  const MATH_tdst_Vector p = TakeVector();
  // The constant result is not pushed, so this call leaves no value for the script.
  AI_EvalFunc_GRIDAddCellValue_C(TakeApplied(), &p, amount);
  return Next(node);
}
H(GRIDAddValueInBlock) {
  const i32 amount = AI_TakeInt();
  const i32 mode = AI_TakeInt();
  const MATH_tdst_Vector p = TakeVector();
  TakeApplied();
  GRID_tdst_Grid* g = GridAt(&p);
  AI_PushInt(g ? GRID_AddValueInBlock(g, &p, mode, static_cast<i8>(amount)) : 0);
  return Next(node);
}
H(GRIDTrimPath) {
  const i32 count = AI_TakeInt();
  u8* path = TakeRef(12);
  TakeApplied();
  AI_PushInt(AI_GRIDTrimPath(path, count));
  return Next(node);
}
H(GRIDAddValueAlong) {
  const MATH_tdst_Vector direction = TakeVector();
  const i32 amount = AI_TakeInt();
  const i32 single = AI_TakeInt();
  const MATH_tdst_Vector p = TakeVector();
  TakeApplied();
  GRID_tdst_Grid* g = GridAt(&p);
  AI_PushInt(g ? GRID_AddValueInPair(g, &p, single, static_cast<i8>(amount), &direction) : 0);
  return Next(node);
}
H(GRIDAddValueAround) {
  const i32 amount = AI_TakeInt();
  const float radius = AI_TakeFloat();
  u8* cells = TakeRef(12);
  const MATH_tdst_Vector p = TakeVector();
  TakeApplied();
  GRID_tdst_Grid* g = GridAt(&p);
  i32 r = 0;
  if (g) {
    MATH_tdst_Vector found[4];
    const u32 n = GRID_GetDiscCells(g, &p, radius, found);
    const u32 room = static_cast<u32>(Dim(cells));
    for (u32 i = 0; i < n; ++i) {
      // Cells beyond the array's dimension are not stored, yet they still get the amount: with 4
      // cells and room for 2, all 4 change.
      if (i < room) std::memcpy(Vectors(cells) + i, &found[i], sizeof(MATH_tdst_Vector));
      GRID_AddCellValue(g, &found[i], static_cast<i8>(amount));
    }
    // Says only that a grid was found, not how many cells changed.
    r = 1;
  }
  AI_PushInt(r);
  return Next(node);
}
H(GRIDAddValueInRect) {
  const i32 amount = AI_TakeInt();
  const MATH_tdst_Vector b = TakeVector();
  const MATH_tdst_Vector a = TakeVector();
  AI_PushInt(AI_EvalFunc_GRIDAddValueInRect_C(TakeApplied(), &a, &b, amount));
  return Next(node);
}
H(GRIDSetPathParam) {
  AI_EvalFunc_GRIDSetPathParam_C(AI_TakeInt());
  TakeApplied();
  return Next(node);
}
H(GRIDSetPathParamOnce) {
  AI_EvalFunc_GRIDSetPathParamOnce_C(AI_TakeInt());
  TakeApplied();
  return Next(node);
}
H(GRIDSetEditMode) {
  AI_EvalFunc_GRIDSetEditMode_C(AI_TakeInt());
  TakeApplied();
  return Next(node);
}
H(GRIDGetFreePointToward) {
  const float m = AI_TakeFloat();
  const MATH_tdst_Vector target = TakeVector();
  MATH_tdst_Vector out;
  AI_GRIDGetFreePointToward(TakeApplied(), &target, m, &out);
  PushVector(out);
  return Next(node);
}
H(GRIDProbeSight) {
  OBJ_tdst_GameObject* o = TakeApplied();
  if (o && o->pst_Matrix) GridAt(OBJ_pst_GetPosition(o));
  AI_PushInt(0);
  return Next(node);
}
H(GRIDGetGridCount) {
  TakeApplied();
  AI_PushInt(AI_EvalFunc_GRIDGetGridCount_C());
  return Next(node);
}

// Navigation grids: flat rasters of one-byte cells over a world's ground, read
// from grid group files, ".gri" grid files and run-length-coded cell data;
// the global list of registered grids; the decoded window of each grid; cell
// operations; and the way search over one grid or across two.
#pragma once
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// ---------------------------------------------------------------------------
// Records.

// One path-search node per window cell.
struct GRID_tdst_Node {
  float f_Cost;
  i16 w_ParentX;
  i16 w_ParentY;
  u8 uc_State;  // 0 unvisited, 1 closed, 2 open
};
static_assert(sizeof(GRID_tdst_Node) == 12);

constexpr u32 GRID_C_EmptyGroup = 0xFFFFFFFFu;

struct GRID_tdst_Grid {
  P32<u32> pul_GroupOffsets;     // one per group; -1: all cells 0
  P32<P32<u8>> ppuc_SavedGroups;  // one per group: a block saved when the window moved, or null
  P32<u8> puc_CellData;          // the cell data (its byte size in the word before it)
  P32<u8> puc_Window;            // W x H cells
  P32<GRID_tdst_Node> pst_Nodes;  // one per window cell
  float f_OriginX;
  float f_OriginY;
  float f_Height;
  float f_WindowOriginX;
  float f_WindowOriginY;
  i16 w_NbGroupsX;
  i16 w_NbGroupsY;
  i16 w_WindowGroupsX;
  i16 w_WindowGroupsY;
  i16 w_WindowFirstX;
  i16 w_WindowFirstY;
  i8 c_GroupSize;
  // 1 once the cell data has been checked against the offsets.
  u8 uc_CellDataChecked;
};

struct GRID_tdst_Group {
  P32<P32<GRID_tdst_Grid>> ppst_AllGrids;
  u32 ul_NbGrids;
};
static_assert(sizeof(GRID_tdst_Group) == 8);

// ---------------------------------------------------------------------------
// Globals.

constexpr u32 GRID_C_MaxGrids = 100;
extern GRID_tdst_Grid* GRID_gapst_AllGrids[GRID_C_MaxGrids];
extern u8 GRID_guc_AllGrids_Count;
// Option word; bit 0 lets GRID_AddCellValue lower walls.
extern u32 GRID_gul_Flags;
// The scripts' two path-search settings (stored, never read by the search).
extern i32 GRID_gl_PathParam;
extern i32 GRID_gl_PathParamOnce;

// ---------------------------------------------------------------------------
// Files and registry.

void* GRID_LoadGroup(u32 position);
void* GRID_LoadGrid(u32 position);
void* GRID_LoadCellData(u32 position);
// The byte size of a loaded cell-data buffer.
u32 GRID_CellDataSize(const u8* cellData);
void GRID_AddGroupGrids(GRID_tdst_Group* group);
void GRID_RemoveGrid(GRID_tdst_Grid* grid, i32 bFree);
void GRID_FreeGroup(P32<GRID_tdst_Group>* group);
void GRID_ClearGroup(WOR_tdst_World* world);
void GRID_FreeGrid(GRID_tdst_Grid* grid);
// Checks every group's block against the cell data once: a block whose offset,
// count word or runs do not fit is reported and decodes as zeros.
void GRID_CheckCellData(GRID_tdst_Grid* grid);

// ---------------------------------------------------------------------------
// Cells and window.

constexpr u8 GRID_C_Fixed = 0x80;
constexpr u8 GRID_C_Wall = 0x20;

i32 GRID_GetCellCoords(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i32* x, i32* y);
i32 GRID_ToWindowCoords(const GRID_tdst_Grid* grid, i32* x, i32* y);
i32 GRID_GetWindowCellCoords(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i32* x, i32* y);
u8 GRID_GetWindowCell(const GRID_tdst_Grid* grid, i32 x, i32 y);
GRID_tdst_Node* GRID_GetNode(GRID_tdst_Grid* grid, i32 x, i32 y);
float GRID_StepCost(const GRID_tdst_Grid* a, i32 ax, i32 ay, const GRID_tdst_Grid* b, i32 bx, i32 by);
i32 GRID_GetCellValue(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position);
void GRID_SetCellValue(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, u8 value);
i32 GRID_AddCellValue(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i8 amount);
// Footprints: positions written to out (room for 4, 2, 9), their count returned.
u32 GRID_GetDiscCells(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, float radius,
                      MATH_tdst_Vector* out);
u32 GRID_GetPairCells(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i32 mode,
                      const MATH_tdst_Vector* direction, MATH_tdst_Vector* out);
u32 GRID_GetBlockCells(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i32 mode, MATH_tdst_Vector* out);
i32 GRID_AddValueInDisc(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, float radius,
                        MATH_tdst_Vector* buffer, i8 amount);
i32 GRID_AddValueInPair(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i32 mode, i8 amount,
                        const MATH_tdst_Vector* direction);
i32 GRID_AddValueInBlock(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, i32 mode, i8 amount);
i32 GRID_AddValueInRect(GRID_tdst_Grid* grid, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, i8 amount);
i32 GRID_SnapToFreeCell(GRID_tdst_Grid* grid, MATH_tdst_Vector* position);
GRID_tdst_Grid* GRID_FindGridAtPosition(const MATH_tdst_Vector* position);
i32 GRID_ProbeSideCells(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction);

void GRID_DecompressGroup(GRID_tdst_Grid* grid, u8* window, i32 i, i32 j, i32 windowGroupsX, i32 windowGroupsY,
                          i32 size);
void GRID_DecompressWindow(GRID_tdst_Grid* grid, i32 groupsX, i32 groupsY);
// Codes the group whose first window cell is (x, y) into out (room for 4 + 3
// bytes per cell); the block size, or 0 for a group of zeros.
u32 GRID_CompressGroup(GRID_tdst_Grid* grid, i32 x, i32 y, u8* out);
void GRID_SaveWindow(GRID_tdst_Grid* grid, i32 newFirstX, i32 newFirstY);
void GRID_CentreWindow(GRID_tdst_Grid* grid, i32 cellX, i32 cellY);
void GRID_ResetWindow(GRID_tdst_Grid* grid);

// ---------------------------------------------------------------------------
// Way search. A way is written from its far end to its start; capacity is the
// room of the way array, which bounds max points.

i32 GRID_ComputeShortWay(OBJ_tdst_GameObject* object, GRID_tdst_Grid* grid, GRID_tdst_Grid* destination,
                         const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, MATH_tdst_Vector* way,
                         i32 capacity, i32 reserved, i32 distance, float maxDistance, i32 radius, i32 maxPoints);
i32 GRID_ShortWayBetweenGrids(OBJ_tdst_GameObject* object, GRID_tdst_Grid* grid, GRID_tdst_Grid* destination,
                              const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, MATH_tdst_Vector* way,
                              i32 capacity, i32 reserved, i32 distance, float maxDistance, i32 radius,
                              i32 maxPoints);
i32 GRID_GetWayClearIndex(GRID_tdst_Grid* ignored, GRID_tdst_Grid* grid, const MATH_tdst_Vector* way, i32 count,
                          i32 capacity);

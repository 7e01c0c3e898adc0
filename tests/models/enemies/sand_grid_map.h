// A navigation grid for the soldier's tests: 16 x 16 free cells of one
// unit with the origin at (0, 0), written into the test bigfile, loaded
// and freed again; cells painted from an ASCII map.
#pragma once
#include <string>
#include <vector>

#include "ai/library/ai_grid.h"
#include "base/loader/loader.h"
#include "collision/grid/grid.h"
#include "grid/grid_writer.h"

namespace sandgrid {

// The grid's three files under key, key + 1 (cells) and key + 2 (group).
inline void Write(bigtool::BigFileBuilder& b, u32 key) {
  gridtool::Grid g;
  g.cellDataKey = key + 1;
  g.groupsX = 2, g.groupsY = 2, g.windowGroupsX = 2, g.windowGroupsY = 2;
  g.groupSize = 8;
  g.height = 0.0f;
  std::vector<std::vector<gridtool::Run>> groups(4);
  b.AddFile(key + 1, gridtool::WriteCellData(groups, &g.offsets));
  b.AddFile(key, gridtool::WriteGrid(g));
  b.AddFile(key + 2, gridtool::WriteGroupFile({{key, ".gri"}}));
}

// The loaded grid group; Free removes every registered grid.
struct Loaded {
  std::vector<P32<GRID_tdst_Group>> groups;
  void Load(u32 key) {
    groups.reserve(4);
    groups.emplace_back();
    LOA_AddRequest(key + 2, LOA_Slot(&groups.back()), GRID_LoadGroup, LOA_kMustExist);
    LOA_Resolve();
    GRID_AddGroupGrids(groups.back().get());
  }
  void Free() {
    for (P32<GRID_tdst_Group>& g : groups) GRID_FreeGroup(&g);
    groups.clear();
    while (GRID_guc_AllGrids_Count) GRID_RemoveGrid(GRID_gapst_AllGrids[0], 1);
  }
};

// Cell value of a map character: '.' free, '#' 32 (wall or an actor's
// mark), 'W' both bits 0x18 (a wall no way crosses), 'x' 16, '8' 8.
inline i32 ValueOf(char c) {
  switch (c) {
    case '#': return 32;
    case 'W': return 0x18;
    case 'x': return 16;
    case '8': return 8;
    default: return 0;
  }
}

// Paints the map: line y gives the cells (x, y) for x = 0, 1, ...
inline void Paint(OBJ_tdst_GameObject* o, const std::vector<std::string>& map) {
  for (size_t y = 0; y < map.size(); ++y)
    for (size_t x = 0; x < map[y].size(); ++x) {
      const MATH_tdst_Vector at{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f};
      AI_EvalFunc_GRIDSetCellValue_C(o, &at, ValueOf(map[y][x]));
    }
}

}  // namespace sandgrid

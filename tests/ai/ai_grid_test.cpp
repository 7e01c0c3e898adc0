// The grid functions of scripts on a grid written by the grid writer:
// cell values and additions, the in-grid test, cell centres, rectangles,
// free points, trimming, the way search and the window move.
#include <vector>

#include "ai/library/ai_grid.h"
#include "ai_call_fixture.h"
#include "base/loader/loader.h"
#include "collision/grid/grid.h"
#include "engine/world/world.h"
#include "grid/grid_writer.h"

namespace ai_grid_test {

namespace {

using namespace aitest;

constexpr u32 kGrid = 0x50000100u;

class AiGrid : public AiCall {
 protected:
  void TearDown() override {
    for (P32<GRID_tdst_Group>& g : groups_) GRID_FreeGroup(&g);
    while (GRID_guc_AllGrids_Count) GRID_RemoveGrid(GRID_gapst_AllGrids[0], 1);
    GRID_gul_Flags = 0;
    GRID_gl_PathParam = GRID_gl_PathParamOnce = 0;
    AiCall::TearDown();
  }
  // An empty grid of groupsX x 2 groups of 8 cells at the origin, height 2,
  // its window covering windowX x 2 groups; registered.
  GRID_tdst_Grid* MakeGrid(i16 groupsX = 2, i16 windowX = 2) {
    bigtool::BigFileBuilder b;
    gridtool::Grid g;
    g.cellDataKey = kGrid + 1;
    g.groupsX = groupsX, g.groupsY = 2, g.windowGroupsX = windowX, g.windowGroupsY = 2;
    g.groupSize = 8;
    g.height = 2.0f;
    std::vector<std::vector<gridtool::Run>> groups(static_cast<size_t>(groupsX) * 2);
    b.AddFile(kGrid + 1, gridtool::WriteCellData(groups, &g.offsets));
    b.AddFile(kGrid, gridtool::WriteGrid(g));
    b.AddFile(kGrid + 2, gridtool::WriteGroupFile({{kGrid, ".gri"}}));
    Open(b);
    groups_.emplace_back();
    LOA_AddRequest(kGrid + 2, LOA_Slot(&groups_.back()), GRID_LoadGroup, LOA_kMustExist);
    LOA_Resolve();
    GRID_AddGroupGrids(groups_.back().get());
    return groups_.back()->ppst_AllGrids[0].get();
  }
  static u8& Cell(GRID_tdst_Grid* g, i32 x, i32 y) {
    return g->puc_Window.get()[x + g->w_WindowGroupsX * g->c_GroupSize * y];
  }
  // A vector array variable of n entries and a guard word.
  static std::vector<u32> Vectors(i32 n) {
    std::vector<u32> v(static_cast<size_t>(1 + 3 * n + 1), 0);
    v[0] = static_cast<u32>(n);
    v.back() = 0xDEADBEEFu;
    return v;
  }
  static MATH_tdst_Vector VectorAt(const std::vector<u32>& a, i32 i) {
    MATH_tdst_Vector v;
    std::memcpy(&v, &a[static_cast<size_t>(1 + 3 * i)], 12);
    return v;
  }
  static void SetVector(std::vector<u32>& a, i32 i, MATH_tdst_Vector v) {
    std::memcpy(&a[static_cast<size_t>(1 + 3 * i)], &v, 12);
  }

  std::vector<P32<GRID_tdst_Group>> groups_;
};

TEST_F(AiGrid, AdditionsAndWrites) {
  GRID_tdst_Grid* g = MakeGrid();
  struct Case {
    u8 start;
    i32 amount;
    i32 editMode;
    u8 result;
  };
  for (const Case& c : {Case{0x40 | 60, 5, 0, 0x40 | 63}, Case{0x40 | 3, -5, 0, 0x40}, Case{32, 5, 0, 32},
                        Case{32, -5, 0, 32}, Case{32, 5, 1, 32}, Case{32, -5, 1, 27}, Case{0, -1, 0, 0},
                        Case{0x85, 3, 1, 0x85}, Case{10, 0x1FF, 0, 9}}) {  // 0x1FF: the signed low byte -1
    Call(12662, nullptr, {I(c.editMode)});
    Cell(g, 3, 4) = c.start;
    Call(12656, nullptr, {V(3.5f, 4.5f, 2), I(c.amount)});
    EXPECT_EQ(Cell(g, 3, 4), c.result) << int(c.start) << " " << c.amount << " " << c.editMode;
  }
  EXPECT_EQ(AI_EvalFunc_GRIDAddCellValue_C(nullptr, &MATH_gst_ZeroVector, 1), 1);
  // Writes: the whole byte, never on a fixed cell.
  Cell(g, 3, 4) = 0;
  Call(12651, nullptr, {V(3.5f, 4.5f, 2), I(0x80)});
  EXPECT_EQ(Cell(g, 3, 4), 0x80);
  Call(12651, nullptr, {V(3.5f, 4.5f, 2), I(5)});
  EXPECT_EQ(Cell(g, 3, 4), 0x80);
  Cell(g, 3, 4) = 0x40 | 7;
  EXPECT_EQ(Call(12652, nullptr, {V(3.5f, 4.5f, 2)}, Val::I).i, 7);
  Call(12651, nullptr, {V(3.5f, 4.5f, 2), I(0x129)});
  EXPECT_EQ(Cell(g, 3, 4), 0x29);
}

TEST_F(AiGrid, PositionsOnAndOffTheGrid) {
  MakeGrid();
  EXPECT_EQ(Call(12667, nullptr, {}, Val::I).i, 1);
  EXPECT_EQ(Call(12653, nullptr, {V(3.5f, 4.5f, 2)}, Val::I).i, 1);
  ExpectVec(Call(12655, nullptr, {V(3.2f, 4.9f, 7)}, Val::V).v, 3.5f, 4.5f, 2);
  // Beyond the east edge: not in the grid; the centre of the row's last cell.
  EXPECT_EQ(Call(12653, nullptr, {V(40, 4.5f, 2)}, Val::I).i, 0);
  ExpectVec(Call(12655, nullptr, {V(40, 4.5f, 2)}, Val::V).v, 15.5f, 4.5f, 2);
  MATH_tdst_Vector out;
  const MATH_tdst_Vector east{40, 4.5f, 2};
  EXPECT_EQ(AI_EvalFunc_GRIDGetCellCenter_C(nullptr, &east, &out), 0);
  const MATH_tdst_Vector on{1, 1, 0};
  EXPECT_EQ(AI_EvalFunc_GRIDGetCellCenter_C(nullptr, &on, &out), 1);
}

TEST_F(AiGrid, WithoutAnyGridEveryFunctionGivesItsOutsideAnswer) {
  ASSERT_EQ(GRID_guc_AllGrids_Count, 0);
  EXPECT_EQ(Call(12653, nullptr, {V(1, 1, 0)}, Val::I).i, 0);
  EXPECT_EQ(Call(12652, nullptr, {V(1, 1, 0)}, Val::I).i, 0);
  ExpectVec(Call(12655, nullptr, {V(1, 1, 0)}, Val::V).v, 0, 0, 0);
  Call(12651, nullptr, {V(1, 1, 0), I(3)});
  Call(12656, nullptr, {V(1, 1, 0), I(3)});
  EXPECT_EQ(Call(12666, nullptr, {V(1, 1, 0), V(2, 2, 0), I(1)}, Val::I).i, 0);
  std::vector<u32> path = Vectors(4);
  EXPECT_EQ(Call(12654, nullptr, {R(path.data()), V(1, 1, 0), V(5, 5, 0), I(0), I(1), F(30), I(50), I(50)},
                 Val::I)
                .i,
            0);
  OBJ_tdst_GameObject* o = Object();
  ExpectVec(Call(12663, o, {V(5, 5, 0), F(3)}, Val::V).v, 0, 0, 0);
  EXPECT_EQ(Call(12665, o, {}, Val::I).i, 0);
  EXPECT_EQ(Call(12667, nullptr, {}, Val::I).i, 0);
  EXPECT_NE(Log().find("Current world has no grid"), std::string::npos);
}

TEST_F(AiGrid, Rectangles) {
  GRID_tdst_Grid* g = MakeGrid();
  // 15 x 15 cells: refused.
  EXPECT_EQ(Call(12666, nullptr, {V(0.5f, 0.5f, 2), V(14.5f, 14.5f, 2), I(1)}, Val::I).i, 0);
  for (i32 y = 0; y < 16; ++y)
    for (i32 x = 0; x < 16; ++x) ASSERT_EQ(Cell(g, x, y), 0);
  // 10 x 10, corners in any order.
  EXPECT_EQ(Call(12666, nullptr, {V(10.5f, 11.5f, 2), V(1.5f, 2.5f, 2), I(2)}, Val::I).i, 1);
  EXPECT_EQ(Cell(g, 1, 2), 2);
  EXPECT_EQ(Cell(g, 10, 11), 2);
  EXPECT_EQ(Cell(g, 11, 11), 0);
  EXPECT_EQ(Cell(g, 0, 2), 0);
}

TEST_F(AiGrid, FootprintAdds) {
  GRID_tdst_Grid* g = MakeGrid();
  // Block mode 2: the 3 x 3 block; mode 0: 2 x 2 towards the quarter.
  EXPECT_EQ(Call(12657, nullptr, {V(5.5f, 5.5f, 2), I(2), I(1)}, Val::I).i, 1);
  EXPECT_EQ(Cell(g, 4, 4), 1);
  EXPECT_EQ(Cell(g, 6, 6), 1);
  EXPECT_EQ(Cell(g, 7, 5), 0);
  EXPECT_EQ(Call(12657, nullptr, {V(10.8f, 10.2f, 2), I(0), I(1)}, Val::I).i, 1);
  EXPECT_EQ(Cell(g, 10, 10), 1);
  EXPECT_EQ(Cell(g, 11, 10), 1);
  EXPECT_EQ(Cell(g, 11, 9), 1);
  EXPECT_EQ(Cell(g, 10, 9), 1);
  // Along: the neighbour on the side of the half holding the position.
  EXPECT_EQ(Call(12659, nullptr, {V(2.2f, 12.5f, 2), I(0), I(3), V(1, 0, 0)}, Val::I).i, 1);
  EXPECT_EQ(Cell(g, 2, 12), 3);
  EXPECT_EQ(Cell(g, 1, 12), 3);
  Call(12659, nullptr, {V(2.2f, 12.5f, 2), I(1), I(3), V(1, 0, 0)}, Val::I);
  EXPECT_EQ(Cell(g, 2, 12), 6);
  EXPECT_EQ(Cell(g, 1, 12), 3);
  // Around: four cells near a corner; their centres are written, as far as
  // the array goes.
  std::vector<u32> cells = Vectors(2);
  EXPECT_EQ(Call(12664, nullptr, {V(13.9f, 13.9f, 2), R(cells.data()), F(0.25f), I(4)}, Val::I).i, 1);
  EXPECT_EQ(Cell(g, 13, 13), 4);
  EXPECT_EQ(Cell(g, 14, 13), 4);
  EXPECT_EQ(Cell(g, 13, 14), 4);
  EXPECT_EQ(Cell(g, 14, 14), 4);
  ExpectVec(VectorAt(cells, 0), 13.5f, 13.5f, 0);
  EXPECT_EQ(cells.back(), 0xDEADBEEFu);
}

TEST_F(AiGrid, FreePointToward) {
  GRID_tdst_Grid* g = MakeGrid();
  OBJ_tdst_GameObject* o = Object();
  OBJ_pst_GetAbsoluteMatrix(o)->T = {2.5f, 2.5f, 2};
  ExpectVec(Call(12663, o, {V(2.5f, 2.5f, 2), F(3)}, Val::V).v, 0, 0, 0);
  // Free: the point at the distance.
  ExpectVec(Call(12663, o, {V(12.5f, 2.5f, 2), F(3)}, Val::V).v, 5.5f, 2.5f, 2);
  ExpectVec(Call(12663, o, {V(4.5f, 2.5f, 2), F(3)}, Val::V).v, 4.5f, 2.5f, 2);  // nearer than the maximum
  // Blocked: the first free neighbour in the order (-1, 0), (-1, -1), ...
  Cell(g, 5, 2) = 0x20;
  Cell(g, 4, 2) = 0x21;
  ExpectVec(Call(12663, o, {V(12.5f, 2.5f, 2), F(3)}, Val::V).v, 4.5f, 1.5f, 2);
  for (i32 y = 1; y <= 3; ++y)
    for (i32 x = 4; x <= 6; ++x) Cell(g, x, y) = 0x3F;
  ExpectVec(Call(12663, o, {V(12.5f, 2.5f, 2), F(3)}, Val::V).v, 0, 0, 0);
}

TEST_F(AiGrid, TrimmingAndTheWaySearch) {
  GRID_tdst_Grid* g = MakeGrid();
  std::vector<u32> path = Vectors(3);
  SetVector(path, 0, {8.5f, 8.5f, 2});
  SetVector(path, 1, {5.5f, 5.5f, 2});
  SetVector(path, 2, {2.5f, 2.5f, 2});
  EXPECT_EQ(Call(12658, nullptr, {R(path.data()), I(3)}, Val::I).i, 0);  // all clear
  Cell(g, 9, 9) = 0x20;  // beside the first point
  EXPECT_EQ(Call(12658, nullptr, {R(path.data()), I(3)}, Val::I).i, 1);
  Cell(g, 6, 6) = 0x20;
  EXPECT_EQ(Call(12658, nullptr, {R(path.data()), I(9)}, Val::I).i, 2);  // a count past the array
  EXPECT_EQ(Call(12658, nullptr, {R(path.data()), I(0)}, Val::I).i, 0);

  Cell(g, 9, 9) = Cell(g, 6, 6) = 0;
  Call(12661, nullptr, {I(5)});
  Call(12660, nullptr, {I(6)});
  EXPECT_EQ(GRID_gl_PathParamOnce, 5);
  OBJ_tdst_GameObject* o = Object();
  std::vector<u32> way = Vectors(32);
  const i32 n =
      Call(12654, o, {R(way.data()), V(1.5f, 1.5f, 2), V(12.5f, 1.5f, 2), I(0), I(1), F(30), I(50), I(100)}, Val::I).i;
  EXPECT_GT(n, 0);
  EXPECT_LE(n, 32);
  ExpectVec(VectorAt(way, 0), 12.5f, 1.5f, 2);  // from the goal back to the start
  EXPECT_EQ(GRID_gl_PathParamOnce, 0);
  EXPECT_EQ(GRID_gl_PathParam, 6);
  // A short array is never written past.
  std::vector<u32> shortWay = Vectors(2);
  const i32 m = Call(12654, o, {R(shortWay.data()), V(1.5f, 1.5f, 2), V(12.5f, 1.5f, 2), I(0), I(1), F(30), I(50),
                                I(100)},
                     Val::I)
                    .i;
  EXPECT_LE(m, 2);
  EXPECT_EQ(shortWay.back(), 0xDEADBEEFu);
}

TEST_F(AiGrid, WindowsOfTheObjectsWorld) {
  GRID_tdst_Grid* g = MakeGrid(4, 2);
  OBJ_tdst_GameObject* o = Object();
  WOR_tdst_World* world = WOR_World_New();
  WOR_World_Init(world, 8, false);
  Call(12650, o, {V(28.5f, 1.5f, 2)});  // no world: nothing
  EXPECT_EQ(g->w_WindowFirstX, 0);
  world->pst_AllGrids = groups_.back().get();
  o->pst_World = world;
  Call(12650, o, {V(28.5f, 1.5f, 2)});
  EXPECT_EQ(g->w_WindowFirstX, 2);
  world->pst_AllGrids = nullptr;
  o->pst_World = nullptr;
  WOR_FreeWorld(world);
}

}  // namespace

}  // namespace ai_grid_test

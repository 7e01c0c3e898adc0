// Navigation grids: the three files, the registry, cells and the window, and
// the way search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/big_fixture.h"
#include "base/memory/allocator.h"
#include "collision/grid/grid.h"
#include "engine/obj/obj.h"
#include "grid/grid_writer.h"

namespace grid_test {

namespace {

using bigtool::Bytes;
using GridRun = gridtool::Run;

// Builds small grids in memory, writes them into a bigfile, loads them back and checks what the
// grid code makes of them. A shape holds its cells in row order; the fixture cuts them into groups
// and writes three files under neighbouring keys, and a test then opens the bigfile, loads the
// group and registers its grid before using cells, window or way search. Loaded groups stay with
// the fixture until teardown, and the registry is global, so both are emptied after a test. The
// way tests share a point buffer in which the target comes first and the start last.
constexpr u32 kWorld = 0x3A000001u;

// A grid of gx x gy groups of `size` cells; cells in grid row order (empty:
// all zero). Non-zero values are fixed once decoded.
struct GridShape {
  i16 gx = 2, gy = 2, wgx = 2, wgy = 2;
  i8 size = 8;
  float ox = 0, oy = 0, h = 0;
  // Stays empty until the first call of At; an empty list is written as a grid of zero cells.
  std::vector<u8> cells;
  // Makes the cells on the first call from the sizes set at that moment, so gx, gy and size must
  // be final before it; changing them later would misplace the rows. With the default sizes a row
  // has 16 cells, and At(7, 7) is index 7 + 7 * 16 = 119.
  u8& At(i32 x, i32 y) {
    if (cells.empty()) cells.assign(static_cast<size_t>(gx * size) * (gy * size), 0);
    return cells[static_cast<size_t>(x + y * gx * size)];
  }
};

// Fixture that owns the groups it loads. A test fills a builder with Add, opens it, and then takes
// a listed grid from Registered or an unlisted one from LoadGrid, which it must free itself.
class GridTest : public bigtest::BigTest {
 protected:
  void TearDown() override {
    // The groups are freed first, and the loop then drops whatever is still listed. It takes entry
    // 0 each time because a removal moves the later entries down, so the count falls until the
    // list is empty.
    for (P32<GRID_tdst_Group>& g : groups_) GRID_FreeGroup(&g);
    while (GRID_guc_AllGrids_Count) GRID_RemoveGrid(GRID_gapst_AllGrids[0], 1);
    // This global outlives the test that sets it; left on, it would make the next test read its
    // files in the wrong byte order.
    LOA_gb_BigEndianData = 0;
    BigTest::TearDown();
  }
  // Writes the grid, its cell data and a one-grid group file under key,
  // key + 1 and key + 2.
  static void Add(bigtool::BigFileBuilder& b, u32 key, GridShape s) {
    // One run list per group, group rows first, in the order in which the grid file lists its
    // offsets.
    std::vector<std::vector<GridRun>> groups;
    const i32 w = s.gx * s.size;
    for (i32 gy = 0; gy < s.gy; ++gy)
      for (i32 gx = 0; gx < s.gx; ++gx) {
        std::vector<u8> cells;
        bool any = false;
        for (i32 y = 0; y < s.size; ++y)
          for (i32 x = 0; x < s.size; ++x) {
            // Turns a place inside a group into an index of the row-ordered cells. With groups of
            // 8 and a row of 16, cell (2, 3) of group (1, 0) is 8 + 2 + 3 * 16 = 58.
            const u8 v = s.cells.empty() ? 0 : s.cells[static_cast<size_t>(gx * s.size + x + (gy * s.size + y) * w)];
            any = any || v;
            cells.push_back(v);
          }
        // A group of zeros alone gets an empty run list instead of one long run of zeros.
        groups.push_back(any ? gridtool::RunsOf(cells) : std::vector<GridRun>{});
      }
    gridtool::Grid g;
    g.cellDataKey = key + 1;
    g.groupsX = s.gx, g.groupsY = s.gy, g.windowGroupsX = s.wgx, g.windowGroupsY = s.wgy;
    g.groupSize = s.size;
    g.originX = g.windowOriginX = s.ox;
    g.originY = g.windowOriginY = s.oy;
    g.height = s.h;
    // The cell data must be written before the grid: this call fills g.offsets, which the grid
    // file on the next line stores.
    b.AddFile(key + 1, gridtool::WriteCellData(groups, &g.offsets));
    b.AddFile(key, gridtool::WriteGrid(g));
    b.AddFile(key + 2, gridtool::WriteGroupFile({{key, ".gri"}}));
  }
  // The request is resolved before the function returns. A request left pending would hold the
  // address of an element that the next emplace_back may move.
  GRID_tdst_Group* LoadGroup(u32 key) {
    groups_.emplace_back();
    LOA_AddRequest(key, LOA_Slot(&groups_.back()), GRID_LoadGroup, LOA_kMustExist);
    LOA_Resolve();
    return groups_.back().get();
  }
  // Loads and registers the one-grid group of Add.
  GRID_tdst_Grid* Registered(u32 key) {
    // Takes the key that was given to Add, whose group file lies at key + 2. The group must hold a
    // grid, since entry 0 is read without a check.
    GRID_tdst_Group* g = LoadGroup(key + 2);
    GRID_AddGroupGrids(g);
    return g->ppst_AllGrids[0].get();
  }
  // Loads a grid outside any group and without registering it, so TearDown does not know it and
  // the caller has to free it. A file that is there but refused gives null.
  static GRID_tdst_Grid* LoadGrid(u32 key) {
    P32<GRID_tdst_Grid> slot;
    LOA_AddRequest(key, LOA_Slot(&slot), GRID_LoadGrid, LOA_kMustExist);
    LOA_Resolve();
    return slot.get();
  }
  // Takes window coordinates, not grid coordinates: once the window has moved, (0, 0) is the first
  // cell of its new first group.
  static u8 Cell(const GRID_tdst_Grid* g, i32 x, i32 y) { return GRID_GetWindowCell(g, x, y); }
  static MATH_tdst_Vector At(float x, float y, float z = 0) { return {x, y, z}; }

  // Keeps each group from LoadGroup alive until TearDown, so grid pointers taken from it last
  // through the test body.
  std::vector<P32<GRID_tdst_Group>> groups_;
};

// ---------------------------------------------------------------------------
// Files.

TEST_F(GridTest, GroupFiles) {
  // Each case is a group file and the number of grids it must yield. Key 0 and unknown extensions
  // are passed over, and a repeated key counts once wherever the repeat stands, next to the first
  // or after another grid.
  struct Case {
    const char* name;
    Bytes bytes;
    u32 grids;
  } cases[] = {
      {"short", Bytes{1, 2, 3, 4, 5, 6, 7}, 0},
      {"empty and unknown", gridtool::WriteGroupFile({{0, ".gri"}, {0x50000001u, ".xyz"}}), 0},
      {"one grid", gridtool::WriteGroupFile({{0, ".gri"}, {0x50000100u, ".gri"}, {7, ".abc"}}), 1},
      {"listed twice", gridtool::WriteGroupFile({{0x50000100u, ".gri"}, {0x50000100u, ".gri"}}), 1},
      {"the second listed twice",
       gridtool::WriteGroupFile({{0x50000100u, ".gri"}, {0x50000110u, ".gri"}, {0x50000110u, ".gri"}}), 2},
      {"the first listed again last",
       gridtool::WriteGroupFile({{0x50000100u, ".gri"}, {0x50000110u, ".gri"}, {0x50000100u, ".gri"}}), 2},
  };
  constexpr u32 kCases = sizeof cases / sizeof cases[0];
  bigtool::BigFileBuilder b;
  // Add uses three keys in a row, so the two grids are spaced 0x10 apart to keep their files from
  // colliding.
  Add(b, 0x50000100u, GridShape{});
  Add(b, 0x50000110u, GridShape{});
  for (u32 i = 0; i < kCases; ++i) b.AddFile(0x50000010u + i, cases[i].bytes);
  Open(b);
  for (u32 i = 0; i < kCases; ++i) {
    SCOPED_TRACE(cases[i].name);
    GRID_tdst_Group* g = LoadGroup(0x50000010u + i);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ul_NbGrids, cases[i].grids);
    // The array is null exactly when the count is zero. Even a file of seven bytes gives a group
    // object, just one without grids.
    EXPECT_EQ(g->ppst_AllGrids.get() == nullptr, cases[i].grids == 0);
    for (u32 k = 0; k < g->ul_NbGrids; ++k) EXPECT_NE(g->ppst_AllGrids[k].get(), nullptr) << k;
    if (g->ul_NbGrids == 2) {
      EXPECT_NE(g->ppst_AllGrids[0].get(), g->ppst_AllGrids[1].get());
    }
  }
}

TEST_F(GridTest, LinkFilesStop) {
  bigtool::BigFileBuilder b;
  b.AddFile(0x50000001u, gridtool::WriteGroupFile({{0x50000002u, ".lkg"}}));
  b.AddFile(0x50000002u, Bytes(8, 0));
  Open(b);
  // EXPECT_EXIT runs its statement in a child process, so the exit and the half-done load do not
  // touch this process or its teardown.
  EXPECT_EXIT(LoadGroup(0x50000001u), ::testing::ExitedWithCode(255), "");
}

TEST_F(GridTest, HeightsBeyondFiveHundredLoadAsZero) {
  // Pairs of stored and loaded height. Both limits are inclusive: 500 and -500 are kept, while 600
  // and -500.5 become 0.
  const float cases[][2] = {{600.0f, 0.0f}, {-500.0f, -500.0f}, {500.0f, 500.0f}, {-500.5f, 0.0f}, {3.0f, 3.0f}};
  bigtool::BigFileBuilder b;
  for (u32 i = 0; i < 5; ++i) {
    GridShape s;
    s.h = cases[i][0];
    Add(b, 0x50000100u + 0x10 * i, s);
  }
  Open(b);
  for (u32 i = 0; i < 5; ++i) {
    GRID_tdst_Grid* g = Registered(0x50000100u + 0x10 * i);
    EXPECT_EQ(g->f_Height, cases[i][1]) << cases[i][0];
  }
}

TEST_F(GridTest, BigfileAndStreamLayoutsGiveTheSameGrid) {
  // A grid of 3 x 2 groups of 4 x 4 cells, with values that differ from field to field where
  // possible, so that a field read from the wrong place shows up.
  gridtool::Grid g;
  g.cellDataKey = 0x50000002u;
  g.height = -7.5f, g.originX = 10, g.originY = -20, g.windowOriginX = 1, g.windowOriginY = 2;
  g.groupsX = 3, g.groupsY = 2, g.windowGroupsX = 2, g.windowGroupsY = 1, g.firstX = 1, g.firstY = 0;
  g.groupSize = 4;
  // Each inner list is one group as pairs of length and value, and the lengths of a filled group
  // add up to 16. The call also sets g.offsets, so it has to come before both grid files are
  // written.
  const Bytes cells = gridtool::WriteCellData(
      {{{16, 5}}, {}, {{8, 1}, {8, 2}}, {}, {{1, 3}, {15, 0}}, {}}, &g.offsets);
  const Bytes plain = gridtool::WriteGrid(g), stream = gridtool::WriteGrid(g, true);
  // The 24 bytes are the six group offsets of four bytes each; only the part before them differs
  // in size between the two layouts.
  ASSERT_EQ(plain.size(), 60u + 24u);
  ASSERT_EQ(stream.size(), 37u + 24u);
  bigtool::BigFileBuilder b;
  b.AddFile(0x50000001u, plain);
  b.AddFile(0x50000002u, cells);
  // The stream holds the same two keys as the plain files, so one LoadGrid call can serve both
  // layouts, depending on the loading mode.
  b.AddFile(bigtool::StreamKeyFor(kWorld, false),
            bigtool::CompressedStreamFile(bigtool::StreamRecords({{0x50000001u, stream}, {0x50000002u, cells}}),
                                          bigtool::BlockMode::kBest));
  Open(b);
  // Frees the grid it is given. A failed ASSERT leaves only this lambda, not the test, and would
  // skip that release.
  auto check = [&](GRID_tdst_Grid* x) {
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->f_Height, -7.5f);
    EXPECT_EQ(x->f_OriginX, 10.0f);
    EXPECT_EQ(x->f_OriginY, -20.0f);
    EXPECT_EQ(x->f_WindowOriginY, 2.0f);
    EXPECT_EQ(x->w_NbGroupsX, 3);
    EXPECT_EQ(x->w_WindowGroupsX, 2);
    EXPECT_EQ(x->w_WindowFirstX, 1);
    EXPECT_EQ(x->c_GroupSize, 4);
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(x->pul_GroupOffsets[i], g.offsets[i]);
    ASSERT_EQ(GRID_CellDataSize(x->puc_CellData.get()), cells.size());
    EXPECT_EQ(std::memcmp(x->puc_CellData.get(), cells.data(), cells.size()), 0);
    GRID_ResetWindow(x);
    // 0x85 is the stored 5 with the fixed bit 0x80 added by decoding. It belongs to group (0, 0),
    // so the reset window starts there although the file gave 1 as the first group.
    EXPECT_EQ(Cell(x, 0, 0), 0x85);
    EXPECT_EQ(Cell(x, 4, 0), 0);  // group (1, 0) is empty
    GRID_FreeGrid(x);
  };
  check(LoadGrid(0x50000001u));
  LOA_CloseTables();
  LOA_InitTables();
  // From here to LOA_EndSpeedMode the load goes through the stream written for kWorld, so the
  // world passed here must match the one in the stream's key.
  LOA_BeginSpeedMode(kWorld, 0);
  check(LoadGrid(0x50000001u));
  LOA_EndSpeedMode();
}

TEST_F(GridTest, BadGridFilesGiveNoGrid) {
  struct Case {
    const char* name;
    // Spoils one field of a grid that is otherwise valid, so a refusal can come only from that
    // field. The wide window is 259 * 127 = 32893 cells, just above the i16 maximum of 32767; 258
    // groups would make 32766.
    void (*edit)(gridtool::Grid&);
  } cases[] = {
      {"no groups", [](gridtool::Grid& g) { g.groupsX = 0; }},
      {"negative groups", [](gridtool::Grid& g) { g.groupsY = -2; }},
      {"no window", [](gridtool::Grid& g) { g.windowGroupsY = 0; }},
      {"no group size", [](gridtool::Grid& g) { g.groupSize = 0; }},
      {"negative group size", [](gridtool::Grid& g) { g.groupSize = -4; }},
      {"window too wide", [](gridtool::Grid& g) { g.windowGroupsX = 259, g.groupSize = 127; }},
      {"offsets cut short", [](gridtool::Grid& g) { g.offsets.pop_back(); }},
  };
  bigtool::BigFileBuilder b;
  b.AddFile(0x50000002u, Bytes());
  u32 key = 0x50000010u;
  for (const Case& c : cases) {
    gridtool::Grid g;
    g.cellDataKey = 0x50000002u;
    g.groupsX = g.groupsY = 2;
    // One offset for each of the 2 x 2 groups; the last case drops one and leaves three.
    g.offsets.assign(4, gridtool::kEmptyGroup);
    c.edit(g);
    b.AddFile(key++, gridtool::WriteGrid(g));
  }
  b.AddFile(0x50000001u, gridtool::WriteGroupFile({{0x50000010u, ".gri"}}));
  Open(b);
  // The second loop walks the cases in the same order as the first, so counting the key up again
  // pairs each file with its name.
  key = 0x50000010u;
  for (const Case& c : cases) EXPECT_EQ(LoadGrid(key++), nullptr) << c.name;
  // Such a grid in a group stops its registration.
  GRID_tdst_Group* group = LoadGroup(0x50000001u);
  // The refused grid still counts as an entry of the group, but its slot is null, and registering
  // such an entry ends the program.
  ASSERT_EQ(group->ul_NbGrids, 1u);
  EXPECT_EXIT(GRID_AddGroupGrids(group), ::testing::ExitedWithCode(255), "");
}

// Blocks written by hand: one item of each form, in both byte orders.
TEST_F(GridTest, HandWrittenBlocksDecode) {
  // The count word 14 includes its own four bytes. Then 05 is a single cell of 5, C3 07 a run of
  // three 7s, 80 04 09 a run of four 9s with a one-byte length, and 40 08 00 0B a run of eight 0Bs
  // with a two-byte length: 1 + 3 + 4 + 8 = 16 cells. Only the count word and the two-byte length
  // depend on the byte order.
  const Bytes little = {14, 0, 0, 0, 0x05, 0xC3, 0x07, 0x80, 0x04, 0x09, 0x40, 0x08, 0x00, 0x0B};
  const Bytes big = {0, 0, 0, 14, 0x05, 0xC3, 0x07, 0x80, 0x04, 0x09, 0x40, 0x00, 0x08, 0x0B};
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    // Must be set before the load, and must match the order in which this pass writes its files.
    LOA_gb_BigEndianData = bigEndian;
    gridtool::Grid g;
    g.cellDataKey = 0x50000002u;
    g.groupsX = 2, g.groupsY = 1, g.windowGroupsX = 2, g.windowGroupsY = 1;
    g.groupSize = 4;
    g.offsets = {0, gridtool::kEmptyGroup};
    bigtool::BigFileBuilder b;
    b.AddFile(0x50000001u, gridtool::WriteGrid(g, false, bigEndian));
    b.AddFile(0x50000002u, bigEndian ? big : little);
    Open(b);
    GRID_tdst_Grid* grid = LoadGrid(0x50000001u);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->pul_GroupOffsets[1], gridtool::kEmptyGroup);
    GRID_ResetWindow(grid);
    // The decoded values carry the fixed bit, so 5 reads as 0x85 and 0x0B as 0x8B.
    const u8 expected[16] = {0x85, 0x87, 0x87, 0x87, 0x89, 0x89, 0x89, 0x89,
                             0x8B, 0x8B, 0x8B, 0x8B, 0x8B, 0x8B, 0x8B, 0x8B};
    for (i32 k = 0; k < 16; ++k) EXPECT_EQ(Cell(grid, k % 4, k / 4), expected[k]) << k;
    for (i32 k = 0; k < 16; ++k) EXPECT_EQ(Cell(grid, 4 + k % 4, k / 4), 0) << k;
    GRID_FreeGrid(grid);
    // Each pass writes a new bigfile under the same keys, so the file and the load tables are
    // closed before the next one starts.
    BIG_Close();
    LOA_CloseTables();
    LOA_InitTables();
  }
  // The loop has closed its bigfiles itself, so the fixture must not count one as open.
  opened_ = false;
}

TEST_F(GridTest, BadBlocksReadAsEmpty) {
  // Group 1 is good; group 0 is damaged in each case.
  struct Case {
    const char* name;
    // A whole block here is a count word of 6 and one run of 16 cells. The two wrong cell counts
    // come to 15 and to 15 + 2 = 17, and the cut run ends before its two-byte length is complete.
    Bytes block0;
    u32 offset0;
  } cases[] = {
      {"count word below 4", {3, 0, 0, 0, 0xC0 | 16, 1}, 0},
      {"count past the end", {200, 0, 0, 0, 0xC0 | 16, 1}, 0},
      {"too few cells", {6, 0, 0, 0, 0xC0 | 15, 1}, 0},
      {"too many cells", {8, 0, 0, 0, 0xC0 | 15, 1, 0xC2, 1}, 0},
      {"run cut by the block", {6, 0, 0, 0, 0x40, 16}, 0},
      {"offset past the end", {6, 0, 0, 0, 0xC0 | 16, 1}, 1000},
  };
  bigtool::BigFileBuilder b;
  u32 key = 0x50000100u;
  for (const Case& c : cases) {
    Bytes cells = c.block0;
    // Group 1 starts right behind the damaged block, so its offset stays right whatever the length
    // of block 0.
    const u32 second = static_cast<u32>(cells.size());
    const Bytes block1 = {6, 0, 0, 0, 0xC0 | 16, 2};
    cells.insert(cells.end(), block1.begin(), block1.end());
    gridtool::Grid g;
    g.cellDataKey = key + 1;
    g.groupsX = 2, g.windowGroupsX = 2;
    g.offsets = {c.offset0, second};
    b.AddFile(key, gridtool::WriteGrid(g));
    b.AddFile(key + 1, cells);
    b.AddFile(key + 2, gridtool::WriteGroupFile({{key, ".gri"}}));
    key += 0x10;
  }
  Open(b);
  key = 0x50000100u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GRID_tdst_Grid* g = Registered(key);
    key += 0x10;
    // The damage is recorded in the offset itself: by the time the grid is registered, the bad
    // group is marked as empty and the good one beside it still decodes.
    EXPECT_EQ(g->pul_GroupOffsets[0], gridtool::kEmptyGroup);
    for (i32 k = 0; k < 16; ++k) {
      EXPECT_EQ(Cell(g, k % 4, k / 4), 0);
      EXPECT_EQ(Cell(g, 4 + k % 4, k / 4), 0x82);
    }
  }
}

TEST_F(GridTest, AnEmptyCellDataFileIsOneZeroWord) {
  gridtool::Grid g;
  g.cellDataKey = 0x50000002u;
  g.offsets = {gridtool::kEmptyGroup};
  bigtool::BigFileBuilder b;
  b.AddFile(0x50000001u, gridtool::WriteGrid(g));
  b.AddFile(0x50000002u, Bytes());
  Open(b);
  GRID_tdst_Grid* grid = LoadGrid(0x50000001u);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(GRID_CellDataSize(grid->puc_CellData.get()), 4u);
  // Starts at 1 so that the zero checked below must come from the cell data.
  u32 word = 1;
  std::memcpy(&word, grid->puc_CellData.get(), 4);
  EXPECT_EQ(word, 0u);
  GRID_ResetWindow(grid);
  for (i32 k = 0; k < 16; ++k) EXPECT_EQ(Cell(grid, k % 4, k / 4), 0);
  GRID_FreeGrid(grid);
}

// ---------------------------------------------------------------------------
// Registry.

TEST_F(GridTest, RemovingGridsFromTheList) {
  bigtool::BigFileBuilder b;
  for (u32 i = 0; i < 3; ++i) Add(b, 0x50000100u + 0x10 * i, GridShape{});
  Open(b);
  GRID_tdst_Grid* g[3];
  for (u32 i = 0; i < 3; ++i) g[i] = Registered(0x50000100u + 0x10 * i);
  ASSERT_EQ(GRID_guc_AllGrids_Count, 3);
  // With 0 as the second argument the grid only leaves the list. Its memory stays with the group,
  // which is why g[0] and g[2] may still be used below.
  GRID_RemoveGrid(g[2], 0);
  EXPECT_EQ(GRID_guc_AllGrids_Count, 2);
  EXPECT_EQ(GRID_gapst_AllGrids[2], nullptr);
  GRID_RemoveGrid(g[0], 0);
  EXPECT_EQ(GRID_guc_AllGrids_Count, 1);
  // The entries behind a removed grid move down one place and the freed last slot becomes null, so
  // the list has no gaps.
  EXPECT_EQ(GRID_gapst_AllGrids[0], g[1]);
  EXPECT_EQ(GRID_gapst_AllGrids[1], nullptr);
  GRID_RemoveGrid(g[0], 0);  // not listed: nothing
  EXPECT_EQ(GRID_guc_AllGrids_Count, 1);
  // The groups release the unregistered grids too (TearDown).
}

TEST_F(GridTest, RegistryStops) {
  bigtool::BigFileBuilder b;
  Add(b, 0x50000100u, GridShape{});
  Open(b);
  GRID_tdst_Group* group = LoadGroup(0x50000102u);
  // The group was loaded but not registered. With 1 as the second argument, removing an unlisted
  // grid ends the program, whereas with 0 it does nothing.
  EXPECT_EXIT(GRID_RemoveGrid(group->ppst_AllGrids[0].get(), 1), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
      {
        static GRID_tdst_Grid others[100];
        for (u32 i = 0; i < 100; ++i) GRID_gapst_AllGrids[i] = &others[i];
        GRID_guc_AllGrids_Count = 100;
        GRID_AddGroupGrids(group);
      },
      ::testing::ExitedWithCode(255), "");
  WOR_tdst_World* world = nullptr;
  // The hundred filled entries existed only in the child process. Here the registry is still
  // empty, and that is what makes the position lookup below stop.
  EXPECT_EXIT(GRID_ClearGroup(world), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(GRID_FindGridAtPosition(&MATH_gst_ZeroVector), ::testing::ExitedWithCode(255), "");
}

// ---------------------------------------------------------------------------
// Cells and window.

TEST_F(GridTest, PositionsToCells) {
  bigtool::BigFileBuilder b;
  GridShape s;
  // The grid is 32 x 16 cells starting at (100, 50), and the window covers the first 16 x 16 of
  // them.
  s.gx = 4, s.wgx = 2, s.ox = 100, s.oy = 50;
  Add(b, 0x50000100u, s);
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  i32 x, y;
  // Exactly on the far edge: in the grid (index 32), not in the window.
  MATH_tdst_Vector edge = At(132, 60);
  EXPECT_EQ(GRID_GetCellCoords(g, &edge, &x, &y), 1);
  // 132 - 100 = 32 is one past the last column, yet it is accepted and not clamped. Callers that
  // index with the result must allow for this one value.
  EXPECT_EQ(x, 32);
  EXPECT_EQ(GRID_GetWindowCellCoords(g, &edge, &x, &y), 0);
  // A refused position still yields usable coordinates, clamped to the nearest cell: 15 for the
  // window here, 31 or 0 for the grid below.
  EXPECT_EQ(x, 15);
  MATH_tdst_Vector beyond = At(132.01f, 60), below = At(99.9f, 49);
  EXPECT_EQ(GRID_GetCellCoords(g, &beyond, &x, &y), 0);
  EXPECT_EQ(x, 31);
  EXPECT_EQ(GRID_GetCellCoords(g, &below, &x, &y), 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  MATH_tdst_Vector nan = At(std::nanf(""), 55);
  EXPECT_EQ(GRID_GetCellCoords(g, &nan, &x, &y), 0);
  // A NaN fails the range test and ends at 0 instead of being turned into an undefined integer.
  EXPECT_EQ(x, 0);
  MATH_tdst_Vector inside = At(103.7f, 55.2f);
  EXPECT_EQ(GRID_GetWindowCellCoords(g, &inside, &x, &y), 1);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(GRID_GetWindowCell(g, -1, 0), 0);
  // The index is 16 + 15 * 16 = 256, the number of cells in the window, so it is the first one
  // outside. A cell read gives 0 there, and a node lookup falls back to the first node.
  EXPECT_EQ(GRID_GetWindowCell(g, 16, 15), 0);  // past the last cell
  EXPECT_EQ(GRID_GetNode(g, 16, 15), GRID_GetNode(g, 0, 0));
}

TEST_F(GridTest, ChangingCellValues) {
  bigtool::BigFileBuilder b;
  GridShape s;
  s.At(7, 7) = 9;  // fixed after decoding
  Add(b, 0x50000100u, s);
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  // Values are clamped to 0 and 63, and the bit 0x40 is left alone: 0x45 plus 3 is 0x48. A wall,
  // 32, ignores both directions unless flag 1 is set; then it can be lowered, 32 - 5 = 27, but
  // still not raised.
  struct Case {
    u8 start;
    i8 amount;
    u32 flags;
    u8 result;
  } cases[] = {
      {60, 10, 0, 63}, {5, -10, 0, 0}, {0x45, 3, 0, 0x48}, {0, -1, 0, 0},
      {32, 5, 0, 32},  {32, -5, 0, 32}, {32, 5, 1, 32},    {32, -5, 1, 27},
  };
  MATH_tdst_Vector p = At(2.5f, 2.5f);
  for (const Case& c : cases) {
    GRID_gul_Flags = c.flags;
    GRID_SetCellValue(g, &p, c.start);
    // The return value is 1 even when the cell keeps its value, as the wall cases show.
    EXPECT_EQ(GRID_AddCellValue(g, &p, c.amount), 1);
    EXPECT_EQ(Cell(g, 2, 2), c.result) << int(c.start) << " " << int(c.amount) << " " << c.flags;
  }
  // The flags are global, so they are cleared before the checks on fixed cells and for the tests
  // that follow.
  GRID_gul_Flags = 0;
  MATH_tdst_Vector fixed = At(7.5f, 7.5f);
  GRID_AddCellValue(g, &fixed, 5);
  GRID_SetCellValue(g, &fixed, 3);
  // A cell with the fixed bit takes neither the addition nor the new value. The window shows the
  // bit, while GRID_GetCellValue returns the 9 without it.
  EXPECT_EQ(Cell(g, 7, 7), 0x89);
  EXPECT_EQ(GRID_GetCellValue(g, &fixed), 9);
  MATH_tdst_Vector out = At(-1, 0);
  EXPECT_EQ(GRID_GetCellValue(g, &out), 0);
}

TEST_F(GridTest, AWindowMoveKeepsOnlyFixedCells) {
  bigtool::BigFileBuilder b;
  GridShape s;
  s.gx = 4, s.wgx = 2;  // the window covers groups 0-1 of 4
  Add(b, 0x50000100u, s);
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  MATH_tdst_Vector fixed = At(9.5f, 1.5f), plain = At(10.5f, 1.5f), edge = At(11.5f, 1.5f);
  // Columns 9 to 11 all lie in group 1, which stays in view during the first move. 0x93 is fixed
  // with a value, 7 is not fixed, and 0x80 has the fixed bit but the value 0.
  GRID_SetCellValue(g, &fixed, 0x93);
  GRID_SetCellValue(g, &plain, 7);
  GRID_SetCellValue(g, &edge, 0x80);
  GRID_CentreWindow(g, 17, 0);  // first group 1: group 1 stays in the window
  EXPECT_EQ(g->w_WindowFirstX, 1);
  // One group of eight cells further right, with cells one unit wide.
  EXPECT_EQ(g->f_WindowOriginX, 8.0f);
  // With group 1 first, window column 1 is grid column 8 + 1 = 9. Only the fixed cell with a value
  // comes back; the other two read as 0.
  EXPECT_EQ(Cell(g, 1, 1), 0x93);
  EXPECT_EQ(Cell(g, 2, 1), 0);
  EXPECT_EQ(Cell(g, 3, 1), 0);
  GRID_CentreWindow(g, 1, 0);  // back: still kept
  EXPECT_EQ(g->w_WindowFirstX, 0);
  EXPECT_EQ(Cell(g, 9, 1), 0x93);
  // The reset drops the saved changes as well, which a plain move of the window does not.
  GRID_ResetWindow(g);  // the file's data again
  EXPECT_EQ(Cell(g, 9, 1), 0);
}

// A group whose every cell is fixed and differs from the one before
// compresses to its largest form, three bytes a cell; a window move that
// keeps the group saves it whole and decodes it at its new place.
TEST_F(GridTest, AWindowMoveKeepsAGroupOfTheLargestCompressedForm) {
  bigtool::BigFileBuilder b;
  GridShape s;
  s.gx = 3, s.wgx = 2, s.gy = s.wgy = 1, s.size = 127;  // the window covers groups 0-1 of 3
  Add(b, 0x50000100u, s);
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  const i32 size = 127, w = 2 * size;
  // Reads group 1 from wherever it stands in the window: from column 127 while group 0 is first,
  // from column 0 once group 1 is first.
  auto group1 = [&](i32 firstX) {
    std::vector<u8> cells;
    for (i32 y = 0; y < size; ++y)
      for (i32 x = 0; x < size; ++x) cells.push_back(Cell(g, firstX + x, y));
    return cells;
  };
  // Writes the window directly, 254 cells to a row, in a chessboard pattern. As 127 is odd, the
  // last cell of a group row also differs from the first of the next, so no two cells in group
  // order form a run.
  for (i32 y = 0; y < size; ++y)
    for (i32 x = 0; x < size; ++x) g->puc_Window.get()[size + x + y * w] = static_cast<u8>((x + y) % 2 ? 0x81 : 0xBE);
  const std::vector<u8> before = group1(size);
  GRID_CentreWindow(g, 2 * size + 60, 60);  // first group 1: group 1 stays
  ASSERT_EQ(g->w_WindowFirstX, 1);
  // Saved blocks are indexed by grid group, not by place in the window.
  const u8* saved = g->ppuc_SavedGroups[1].get();
  ASSERT_NE(saved, nullptr);
  u32 bytes;
  std::memcpy(&bytes, saved, 4);
  // 4 + 3 * 127 * 127 = 48387 + 4 = 48391 bytes, the count word included.
  EXPECT_EQ(bytes, 4u + 3u * size * size);
  // Asks the allocator to check its heap, which would show a write past the end of the saved
  // block.
  EXPECT_TRUE(MEM_GetDefaultAllocator()->Validate());
  EXPECT_EQ(group1(0), before);
  GRID_CentreWindow(g, 60, 60);  // back
  ASSERT_EQ(g->w_WindowFirstX, 0);
  EXPECT_EQ(group1(size), before);
  EXPECT_TRUE(MEM_GetDefaultAllocator()->Validate());
}

TEST_F(GridTest, CentringPastTheEdgeDecodesNothingThere) {
  bigtool::BigFileBuilder b;
  GridShape s;
  s.gx = s.gy = s.wgx = s.wgy = 4;  // the window covers all 32 x 32 cells
  for (i32 y = 0; y < 32; ++y)
    for (i32 x = 0; x < 32; ++x) s.At(x, y) = 4;
  Add(b, 0x50000100u, s);
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  EXPECT_EQ(Cell(g, 28, 3), 0x84);
  // Cell 28 lies in group 3. The window then spans groups 1 to 4, but the grid ends with group 3.
  GRID_CentreWindow(g, 28, 3);  // right half: the first group moves right
  EXPECT_EQ(g->w_WindowFirstX, 1);
  EXPECT_EQ(g->w_WindowFirstY, 0);
  for (i32 y = 0; y < 32; ++y) {
    // Columns 0 to 23 show groups 1 to 3, all filled with 4 and marked as fixed.
    for (i32 x = 0; x < 24; ++x) ASSERT_EQ(Cell(g, x, y), 0x84) << x << "," << y;
    // The last window group lies beyond the grid: nothing of the old window stays.
    for (i32 x = 24; x < 32; ++x) ASSERT_EQ(Cell(g, x, y), 0) << x << "," << y;
  }
}

TEST_F(GridTest, AddingInRectangles) {
  bigtool::BigFileBuilder b;
  GridShape s;
  s.gx = s.gy = 32, s.wgx = s.wgy = 32, s.size = 8;  // 256 x 256 cells
  Add(b, 0x50000100u, s);
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  MATH_tdst_Vector a = At(0.5f, 0.5f), c = At(9.5f, 19.5f);
  // The corners span 10 x 20 = 200 cells. That is refused as a whole with 0, and no cell changes.
  EXPECT_EQ(GRID_AddValueInRect(g, &a, &c, 5), 0);
  for (i32 x = 0; x < 10; ++x)
    for (i32 y = 0; y < 20; ++y) ASSERT_EQ(Cell(g, x, y), 0);
  MATH_tdst_Vector d = At(3.5f, 198.5f);
  MATH_tdst_Vector e = At(3.5f, 0.2f);
  // Here the span is 1 x 199 cells, just below the refused size, and it is accepted. The second
  // corner has the smaller y, so the corners may come in either order.
  EXPECT_EQ(GRID_AddValueInRect(g, &d, &e, 5), 1);
  for (i32 y = 0; y < 199; ++y) ASSERT_EQ(Cell(g, 3, y), 5) << y;
  EXPECT_EQ(Cell(g, 3, 199), 0);
  EXPECT_EQ(Cell(g, 4, 0), 0);
}

// Adding over a footprint adds the amount to each cell of it and to no other.
TEST_F(GridTest, AddingOverPairsAndDiscs) {
  bigtool::BigFileBuilder b;
  Add(b, 0x50000100u, GridShape{});  // 16 x 16 cells, the window over all of it
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  enum Kind { kPair, kDisc };
  struct Case {
    const char* name;
    Kind kind;
    float x, y;
    i32 mode;
    MATH_tdst_Vector dir;
    // Listed row by row with x rising, the order in which the loop below collects the changed
    // cells.
    std::vector<std::pair<i32, i32>> cells;
  } cases[] = {
      {"pair along x, left half", kPair, 2.3f, 2.5f, 0, {1, 0, 0}, {{1, 2}, {2, 2}}},
      {"pair along y, upper half", kPair, 2.5f, 2.7f, 0, {0, -1, 0}, {{2, 2}, {2, 3}}},
      {"pair, other mode: one cell", kPair, 2.3f, 2.5f, 1, {1, 0, 0}, {{2, 2}}},
      {"disc near a corner", kDisc, 2.9f, 2.9f, 0, {}, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
      {"disc in the middle", kDisc, 2.5f, 2.5f, 0, {}, {{2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the additions of the case before, so each case starts from zero cells.
    std::memset(g->puc_Window.get(), 0, 16 * 16);
    MATH_tdst_Vector p = At(c.x, c.y);
    // Room for the most cells a disc takes here: its own, one beside it on each axis, and the one
    // across the corner.
    MATH_tdst_Vector buffer[4];
    // A disc of radius 0.3 at 2.9 reaches 3.2 and so enters cell 3; at 2.5 it spans 2.2 to 2.8 and
    // stays in its cell.
    EXPECT_EQ(c.kind == kPair ? GRID_AddValueInPair(g, &p, c.mode, 3, &c.dir) : GRID_AddValueInDisc(g, &p, 0.3f, buffer, 3), 1);
    std::vector<std::pair<i32, i32>> got;
    for (i32 y = 0; y < 16; ++y)
      for (i32 x = 0; x < 16; ++x) {
        if (!Cell(g, x, y)) continue;
        EXPECT_EQ(Cell(g, x, y), 3) << x << "," << y;
        got.emplace_back(x, y);
      }
    EXPECT_EQ(got, c.cells);
  }
}

TEST_F(GridTest, FootprintsAndSnapping) {
  bigtool::BigFileBuilder b;
  GridShape s;
  // Set in the shape, these two walls come from the file and are therefore fixed after decoding.
  s.At(5, 5) = 32;  // a fixed wall
  s.At(4, 5) = 32;
  Add(b, 0x50000100u, s);
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  MATH_tdst_Vector cells[9];
  MATH_tdst_Vector p = At(2.9f, 2.9f);
  EXPECT_EQ(GRID_GetDiscCells(g, &p, 0.3f, cells), 4u);  // near a corner
  MATH_tdst_Vector q = At(2.5f, 2.5f);
  EXPECT_EQ(GRID_GetDiscCells(g, &q, 0.3f, cells), 1u);
  MATH_tdst_Vector dir{1, 0, 0};
  EXPECT_EQ(GRID_GetPairCells(g, &q, 0, &dir, cells), 2u);
  // In the exact middle of a cell the lower neighbour is taken, hence 1.5 and not 3.5.
  EXPECT_EQ(cells[1].x, 1.5f);
  // The pair's second cell lies along the larger component of the
  // direction, along y when the direction has no x.
  struct PairCase {
    MATH_tdst_Vector dir;
    // The sizes of the components are compared without their signs: (-2, 1) goes along x and still
    // picks the cell at x - 1, since the side depends on the position alone.
    float x, y;
  } pairs[] = {{{0.5f, 2, 0}, q.x, q.y - 1}, {{-2, 1, 0}, q.x - 1, q.y}, {{0, 0, 0}, q.x, q.y - 1}};
  for (const PairCase& c : pairs) {
    EXPECT_EQ(GRID_GetPairCells(g, &q, 0, &c.dir, cells), 2u);
    EXPECT_EQ(cells[1].x, c.x) << c.dir.x << " " << c.dir.y;
    EXPECT_EQ(cells[1].y, c.y) << c.dir.x << " " << c.dir.y;
  }
  EXPECT_EQ(GRID_GetBlockCells(g, &p, 0, cells), 4u);
  // The block's points are the position moved by whole cells, 2.9 + 1 = 3.9, not cell centres.
  EXPECT_EQ(cells[2].x, 3.9f);
  EXPECT_EQ(GRID_GetBlockCells(g, &p, 2, cells), 9u);
  // Mode 2 covers the 3 x 3 cells around (2, 2); the checks below look at two opposite corners of
  // it.
  GRID_AddValueInBlock(g, &q, 2, 1);
  EXPECT_EQ(Cell(g, 1, 1), 1);
  EXPECT_EQ(Cell(g, 3, 3), 1);
  MATH_tdst_Vector wall = At(5.2f, 5.7f, 9);
  EXPECT_EQ(GRID_SnapToFreeCell(g, &wall), 1);
  EXPECT_EQ(wall.x, 4.5f);  // (-1, 0) is a wall too; (-1, -1) is taken
  EXPECT_EQ(wall.y, 4.5f);
  EXPECT_EQ(wall.z, 9.0f);
  EXPECT_EQ(GRID_ProbeSideCells(g, &p, &dir), 0);
}

// A position in a wall moves to the first free cell of the eight around,
// tried from the left cell (-1, 0) round through (-1, -1), (0, -1), ... to
// (-1, 1).
TEST_F(GridTest, SnappingTriesTheCellsAroundInTurn) {
  bigtool::BigFileBuilder b;
  Add(b, 0x50000100u, GridShape{});
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  const i32 around[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  // The counter is the number of walls in front of the first free cell: 0 leaves all eight free, 8
  // closes the ring.
  for (i32 free = 0; free <= 8; ++free) {
    SCOPED_TRACE(free);
    MATH_tdst_Vector centre = At(5.5f, 5.5f);
    // Walls set this way are not fixed, so the next pass can overwrite all nine cells and start
    // afresh.
    GRID_SetCellValue(g, &centre, GRID_C_Wall);
    // The cells before the free one are walls, those after it are free.
    for (i32 k = 0; k < 8; ++k) {
      const MATH_tdst_Vector c = At(5.5f + static_cast<float>(around[k][0]), 5.5f + static_cast<float>(around[k][1]));
      GRID_SetCellValue(g, &c, k < free ? GRID_C_Wall : 0);
    }
    MATH_tdst_Vector p = At(5.2f, 5.7f, 3);
    if (free == 8) {
      EXPECT_EQ(GRID_SnapToFreeCell(g, &p), 0);  // walled in
      continue;
    }
    EXPECT_EQ(GRID_SnapToFreeCell(g, &p), 1);
    // The result is the centre of the free cell, not the old position shifted, and the height is
    // kept.
    EXPECT_EQ(p.x, 5.5f + static_cast<float>(around[free][0]));
    EXPECT_EQ(p.y, 5.5f + static_cast<float>(around[free][1]));
    EXPECT_EQ(p.z, 3.0f);
  }
}

// A disc of radius 0.25 in the cell (2, 2) takes the cells beside when it
// reaches past 0.25 from the centre; exactly 0.25 stays within.
TEST_F(GridTest, ADiscTakesTheCellsItReachesInto) {
  bigtool::BigFileBuilder b;
  Add(b, 0x50000100u, GridShape{});
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  struct Case {
    float x, y;
    // The expected order is the own cell, the one beside it in x, the one beside it in y, then the
    // diagonal one. The axes are tested separately: at (2.8, 2.8) the corner (3, 3) is about 0.283
    // away, more than the radius, and the diagonal cell is taken all the same. 2.25 and 2.75 are
    // exact as floats, so these cases meet the limit precisely.
    std::vector<std::pair<float, float>> cells;
  } cases[] = {
      {2.5f, 2.5f, {{2.5f, 2.5f}}},
      {2.75f, 2.5f, {{2.5f, 2.5f}}},
      {2.25f, 2.5f, {{2.5f, 2.5f}}},
      {2.5f, 2.75f, {{2.5f, 2.5f}}},
      {2.5f, 2.25f, {{2.5f, 2.5f}}},
      {2.8f, 2.5f, {{2.5f, 2.5f}, {3.5f, 2.5f}}},
      {2.2f, 2.5f, {{2.5f, 2.5f}, {1.5f, 2.5f}}},
      {2.5f, 2.8f, {{2.5f, 2.5f}, {2.5f, 3.5f}}},
      {2.5f, 2.2f, {{2.5f, 2.5f}, {2.5f, 1.5f}}},
      {2.8f, 2.8f, {{2.5f, 2.5f}, {3.5f, 2.5f}, {2.5f, 3.5f}, {3.5f, 3.5f}}},
      {2.2f, 2.2f, {{2.5f, 2.5f}, {1.5f, 2.5f}, {2.5f, 1.5f}, {1.5f, 1.5f}}},
      {2.8f, 2.2f, {{2.5f, 2.5f}, {3.5f, 2.5f}, {2.5f, 1.5f}, {3.5f, 1.5f}}},
      {2.75f, 2.8f, {{2.5f, 2.5f}, {2.5f, 3.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const MATH_tdst_Vector p = At(c.x, c.y);
    MATH_tdst_Vector out[9];
    const u32 n = GRID_GetDiscCells(g, &p, 0.25f, out);
    std::vector<std::pair<float, float>> got;
    for (u32 i = 0; i < n; ++i) got.emplace_back(out[i].x, out[i].y);
    EXPECT_EQ(got, c.cells);
  }
}

TEST_F(GridTest, TheGridUnderAPosition) {
  bigtool::BigFileBuilder b;
  GridShape low, high, apart;
  high.h = 3;
  apart.ox = 100;
  Add(b, 0x50000100u, low);
  Add(b, 0x50000110u, high);
  Add(b, 0x50000120u, apart);
  Open(b);
  GRID_tdst_Grid* a = Registered(0x50000100u);
  GRID_tdst_Grid* h = Registered(0x50000110u);
  Registered(0x50000120u);
  // The first two grids cover the same cells at heights 0 and 3. At z 2 the upper one is nearer,
  // at z 1 the lower one.
  MATH_tdst_Vector p = At(4, 4, 2), q = At(4, 4, 1), nowhere = At(-50, -50, 0);
  EXPECT_EQ(GRID_FindGridAtPosition(&p), h);
  EXPECT_EQ(GRID_FindGridAtPosition(&q), a);
  // A position outside all three grids still gives a grid, here the one registered first.
  EXPECT_EQ(GRID_FindGridAtPosition(&nowhere), a);
}

TEST_F(GridTest, CompressingGroups) {
  bigtool::BigFileBuilder b;
  GridShape s;
  s.gx = s.gy = s.wgx = s.wgy = 1, s.size = 127;
  Add(b, 0x50000100u, s);
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  // Large enough for the biggest block a group of 127 x 127 cells can need: the count word and
  // three bytes a cell.
  std::vector<u8> out(4 + 3 * 127 * 127);
  // With no cell filled there is nothing to save, which is reported as 0 bytes.
  EXPECT_EQ(GRID_CompressGroup(g, 0, 0, out.data()), 0u);
  // Runs of every length class, as fixed cells: 1, 2-63, up to 255, longer.
  const u32 lengths[] = {1, 2, 40, 63, 64, 200, 255, 256, 1000, 3000};
  u8* w = g->puc_Window.get();
  u32 k = 0;
  u8 v = 0x81;
  for (u32 n : lengths) {
    for (u32 i = 0; i < n; ++i, ++k) w[k] = v;
    v = v == 0x81 ? 0x9F : 0x81;
    w[k++] = 0;  // a single zero between runs
  }
  std::vector<u8> before(w, w + 127 * 127);
  const u32 bytes = GRID_CompressGroup(g, 0, 0, out.data());
  ASSERT_GT(bytes, 4u);
  u32 count;
  std::memcpy(&count, out.data(), 4);
  // The first word holds the size of the whole block, itself included, just as in the cell data
  // file.
  EXPECT_EQ(count, bytes);
  // Decoded from the saved block, the window is the same.
  g->ppuc_SavedGroups[0] = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), bytes));
  // The block now stands in the slot for saved changes of group 0. Decoding prefers it to the
  // file, which has that group as empty.
  std::memcpy(g->ppuc_SavedGroups[0].get(), out.data(), bytes);
  // Overwrites the window with a value that is in none of the runs, so a cell that decoding leaves
  // out would be noticed.
  std::memset(w, 0x33, 127 * 127);
  GRID_DecompressWindow(g, 1, 1);
  EXPECT_EQ(std::vector<u8>(w, w + 127 * 127), before);
}

// ---------------------------------------------------------------------------
// Way search.

class GridWay : public GridTest {
 protected:
  // 32 x 32 cells, the window over all of it.
  GRID_tdst_Grid* Open32(GridShape s = GridShape{}) {
    // Sets the group counts itself, so a shape passed in must not have used At yet: its cells
    // would be laid out for rows of 16.
    s.gx = s.gy = s.wgx = s.wgy = 4;
    bigtool::BigFileBuilder b;
    Add(b, 0x50000100u, s);
    Open(b);
    return Registered(0x50000100u);
  }
  // Two 16 x 16 grids side by side, the second 3 higher; with transition
  // cells (2 at the end of the lower one, 4 at the start of the upper one)
  // when asked. Gives the lower grid in first, the upper one in second.
  void OpenTwoGrids(bool transition, GRID_tdst_Grid** first, GRID_tdst_Grid** second) {
    bigtool::BigFileBuilder b;
    GridShape a, c;
    a.gx = a.gy = a.wgx = a.wgy = 2;  // 16 x 16 at height 0
    // Copied before either shape has cells, so the two transition cells below end up in separate
    // lists.
    c = a;
    c.ox = 16, c.h = 3;
    if (transition) {
      // Column 15 of the lower grid and column 0 of the upper one meet at x = 16, so the two
      // transition cells touch.
      a.At(15, 8) = 2;  // the lower end
      c.At(0, 8) = 4;   // the upper end
    }
    Add(b, 0x50000100u, a);
    Add(b, 0x50000110u, c);
    Open(b);
    *first = Registered(0x50000100u);
    *second = Registered(0x50000110u);
  }
  i32 Way(GRID_tdst_Grid* g, MATH_tdst_Vector from, MATH_tdst_Vector to, i32 radius = 50, i32 maxPoints = 100,
          float maxDistance = 99.0f) {
    // Fills the buffer with -1 first, so points left by an earlier search cannot be mistaken for
    // new ones.
    way_.assign(100, MATH_tdst_Vector{-1, -1, -1});
    // Passing the same grid twice asks for a search within one grid. The result is the number of
    // points, with the target at index 0.
    return GRID_ComputeShortWay(nullptr, g, g, &from, &to, way_.data(), 100, 0, 1, maxDistance, radius, maxPoints);
  }
  static void Wall(GRID_tdst_Grid* g, i32 x, i32 y) {
    MATH_tdst_Vector p = At(x + 0.5f, y + 0.5f);
    // Unlike a wall from the file this one is not fixed, so a test can clear it again by setting
    // 0.
    GRID_SetCellValue(g, &p, 32);
  }
  std::vector<MATH_tdst_Vector> way_;
};

TEST_F(GridWay, SimpleAnswers) {
  GridShape s;
  s.h = 2;
  GRID_tdst_Grid* g = Open32(s);
  // A start outside the grid gives no way.
  EXPECT_EQ(Way(g, At(-3, 4), At(5, 5)), 0);
  // Start and target share a cell, so the way is one point: the cell's centre at the height of the
  // grid.
  EXPECT_EQ(Way(g, At(4.1f, 4.9f), At(4.8f, 4.2f)), 1);
  EXPECT_EQ(way_[0].x, 4.5f);
  EXPECT_EQ(way_[0].y, 4.5f);
  EXPECT_EQ(way_[0].z, 2.0f);
  // Max points 3 on a straight way of 10 nodes: the 3 nearest the start.
  EXPECT_EQ(Way(g, At(2.5f, 2.5f), At(11.5f, 2.5f), 50, 3), 3);
  EXPECT_EQ(way_[2].x, 2.5f);
  EXPECT_EQ(way_[1].x, 3.5f);
  EXPECT_EQ(way_[0].x, 4.5f);
  EXPECT_EQ(Way(g, At(2.5f, 2.5f), At(11.5f, 2.5f)), 10);
  EXPECT_EQ(way_[0].x, 11.5f);
  // The way array's room bounds max points.
  const MATH_tdst_Vector start = way_[9], end = way_[0];
  EXPECT_EQ(GRID_ComputeShortWay(nullptr, g, g, &start, &end, way_.data(), 4, 0, 1, 99.0f, 50, 100), 4);
  EXPECT_EQ(GRID_ComputeShortWay(nullptr, g, g, &start, &end, way_.data(), 0, 0, 1, 99.0f, 50, 100), 0);
  // Beyond max distance: the way heads for the point at that distance.
  EXPECT_GT(Way(g, At(2.5f, 2.5f), At(30.5f, 2.5f), 50, 100, 10.0f), 0);
  // 2.5 + 10 = 12.5, a point on the straight line towards the target at 30.5.
  EXPECT_EQ(way_[0].x, 12.5f);
  EXPECT_EQ(way_[0].y, 2.5f);
  // A target outside the search radius is never reached.
  EXPECT_EQ(Way(g, At(2.5f, 2.5f), At(20.5f, 2.5f), 5), 0);
}

TEST_F(GridWay, WalledTargets) {
  GRID_tdst_Grid* g = Open32();
  for (i32 x = 9; x <= 11; ++x)
    for (i32 y = 9; y <= 11; ++y) Wall(g, x, y);
  // The target is a wall and so are all eight cells around it, so there is no cell at which the
  // way could end.
  EXPECT_EQ(Way(g, At(2.5f, 2.5f), At(10.5f, 10.5f)), 0);
  // One free neighbour: the way ends there. (0, -1) comes first in the table.
  MATH_tdst_Vector open = At(10.5f, 9.5f);
  GRID_SetCellValue(g, &open, 0);
  const i32 n = Way(g, At(2.5f, 2.5f), At(10.5f, 10.5f));
  ASSERT_GT(n, 0);
  EXPECT_EQ(way_[0].x, 10.5f);
  EXPECT_EQ(way_[0].y, 9.5f);
}

TEST_F(GridWay, NoDiagonalBetweenWallsTouchingAtACorner) {
  GRID_tdst_Grid* g = Open32();
  Wall(g, 5, 4);
  Wall(g, 4, 5);
  const i32 n = Way(g, At(4.5f, 4.5f), At(5.5f, 5.5f));
  // The direct way would have two points, so a longer one means that the search went round.
  EXPECT_GT(n, 2);
  for (i32 i = 1; i < n; ++i) {
    const float dx = std::fabs(way_[i].x - way_[i - 1].x), dy = std::fabs(way_[i].y - way_[i - 1].y);
    EXPECT_LE(dx, 1.0f);
    EXPECT_LE(dy, 1.0f);
    // The way runs from the target back to the start, so the forbidden step appears as (5.5, 5.5)
    // followed by (4.5, 4.5).
    EXPECT_FALSE(way_[i].x == 4.5f && way_[i].y == 4.5f && way_[i - 1].x == 5.5f && way_[i - 1].y == 5.5f);
  }
  // One wall beside the diagonal is enough to forbid it; without the walls
  // the step is direct.
  MATH_tdst_Vector a = At(5.5f, 4.5f), c = At(4.5f, 5.5f);
  for (const MATH_tdst_Vector& freed : {a, c}) {
    // Both walls are set again in each pass, since the pass before has cleared one of them.
    Wall(g, 5, 4);
    Wall(g, 4, 5);
    GRID_SetCellValue(g, &freed, 0);
    // Three points: the start, the freed cell and the target.
    EXPECT_EQ(Way(g, At(4.5f, 4.5f), At(5.5f, 5.5f)), 3) << freed.x;
  }
  GRID_SetCellValue(g, &a, 0);
  GRID_SetCellValue(g, &c, 0);
  EXPECT_EQ(Way(g, At(4.5f, 4.5f), At(5.5f, 5.5f)), 2);
}

TEST_F(GridWay, ASearchThatRanOutLeavesTheGridAsNew) {
  // 128 x 128 cells; the target is ringed by walls two cells away, so the
  // search runs until its lists are full.
  GridShape s;
  s.gx = s.gy = s.wgx = s.wgy = 16;
  for (i32 i = -2; i <= 2; ++i) {
    // The four sides form a closed square from 98 to 102 around the target at (100, 100), which
    // itself stays free.
    s.At(100 + i, 98) = s.At(100 + i, 102) = 32;
    s.At(98, 100 + i) = s.At(102, 100 + i) = 32;
  }
  bigtool::BigFileBuilder b;
  Add(b, 0x50000100u, s);
  Open(b);
  GRID_tdst_Grid* g = Registered(0x50000100u);
  // The target is 90 cells away on each axis, about 127.3 in all. Way's default max distance of 99
  // would move the goal to a point before the ring, so a larger one is given.
  EXPECT_EQ(Way(g, At(10.5f, 10.5f), At(100.5f, 100.5f), 127, 100, 999.0f), 0);
  // The search must clear the state of the nodes it visited even when it fails, because the next
  // search starts from the same nodes.
  for (i32 i = 0; i < 128 * 128; ++i) ASSERT_EQ(g->pst_Nodes[i].uc_State, 0) << i;
  const i32 after = Way(g, At(10.5f, 10.5f), At(40.5f, 30.5f), 127);
  ASSERT_GT(after, 0);
  // A copy, since the second search refills way_.
  const std::vector<MATH_tdst_Vector> afterWay = way_;
  // The same search on wiped nodes serves as the reference: equal ways show that the failed search
  // left nothing behind that matters.
  std::memset(g->pst_Nodes.get(), 0, 128 * 128 * sizeof(GRID_tdst_Node));
  EXPECT_EQ(Way(g, At(10.5f, 10.5f), At(40.5f, 30.5f), 127), after);
  for (i32 i = 0; i < after; ++i) {
    EXPECT_EQ(way_[i].x, afterWay[i].x);
    EXPECT_EQ(way_[i].y, afterWay[i].y);
  }
}

TEST_F(GridWay, TheClearIndexStopsAtAWall) {
  GRID_tdst_Grid* g = Open32();
  const i32 n = Way(g, At(2.5f, 2.5f), At(12.5f, 2.5f));
  ASSERT_EQ(n, 11);
  // 0 means that the whole way is clear, up to the target at index 0.
  EXPECT_EQ(GRID_GetWayClearIndex(nullptr, g, way_.data(), n, 100), 0);
  Wall(g, 8, 3);  // beside the point at x 7.5, 8.5 and 9.5 (indices 5, 4, 3)
  // The way has x 12.5 at index 0 and 2.5 at index 10. Seen from the start, the first point beside
  // the wall is index 5, so 6 is the last one that can be reached clear.
  EXPECT_EQ(GRID_GetWayClearIndex(nullptr, g, way_.data(), n, 100), 6);
  // Only indices 0 to 2 are looked at, and these lie beyond the wall.
  EXPECT_EQ(GRID_GetWayClearIndex(nullptr, g, way_.data(), n, 3), 0);  // the room bounds the count
  MATH_tdst_Vector off = At(-5, 2);
  way_[n - 1] = off;
  // The start is outside the grid, so not even the first point is clear and the result is the full
  // count.
  EXPECT_EQ(GRID_GetWayClearIndex(nullptr, g, way_.data(), n, 100), n);
}

// A point of the way is clear when none of its eight neighbours is a wall;
// a wall two cells away does not count.
TEST_F(GridWay, EveryNeighbourOfAWayPointIsLookedAt) {
  GRID_tdst_Grid* g = Open32();
  // The first eight are the ring around (5, 5); the last three lie two cells away and must not
  // count.
  const i32 walls[][2] = {{4, 4}, {5, 4}, {6, 4}, {6, 5}, {6, 6}, {5, 6}, {4, 6}, {4, 5}, {7, 5}, {3, 3}, {5, 7}};
  for (const auto& w : walls) {
    SCOPED_TRACE(testing::Message() << w[0] << ", " << w[1]);
    Wall(g, w[0], w[1]);
    const MATH_tdst_Vector point = At(5.5f, 5.5f);
    const bool near = std::abs(w[0] - 5) <= 1 && std::abs(w[1] - 5) <= 1;
    // For a way of one point, 1 is the full count, meaning not clear, and 0 means clear.
    EXPECT_EQ(GRID_GetWayClearIndex(nullptr, g, &point, 1, 1), near ? 1 : 0);
    MATH_tdst_Vector cell = At(w[0] + 0.5f, w[1] + 0.5f);
    // Removes the wall again, so that a single one stands in each pass.
    GRID_SetCellValue(g, &cell, 0);
  }
}

TEST_F(GridWay, TheSpecialActorCrossesTwoGrids) {
  GRID_tdst_Grid *ga, *gc;
  OpenTwoGrids(true, &ga, &gc);
  OBJ_tdst_GameObject* actor = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* other = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  // The search compares the actor it is given with this global. It is set back to null before the
  // actor is removed, so it does not point to a released object.
  OBJ_gpst_SpecialActor = actor;
  MATH_tdst_Vector from = At(2.5f, 8.5f, 0), to = At(28.5f, 8.5f, 3);
  MATH_tdst_Vector way[100];
  const i32 n = GRID_ComputeShortWay(actor, ga, gc, &from, &to, way, 100, 0, 1, 99.0f, 50, 100);
  ASSERT_GT(n, 0);
  EXPECT_EQ(way[0].x, 28.5f);
  EXPECT_EQ(way[0].z, 3.0f);
  EXPECT_EQ(way[n - 1].x, 2.5f);
  EXPECT_EQ(way[n - 1].z, 0.0f);
  bool crossed = false;
  // Going from the target to the start, the height falls from 3 to 0 between two neighbouring
  // points.
  for (i32 i = 0; i + 1 < n; ++i) crossed = crossed || (way[i].z == 3.0f && way[i + 1].z == 0.0f);
  EXPECT_TRUE(crossed);
  // One point for each column from 2 to 28: 14 on the lower grid and 13 on the upper.
  EXPECT_EQ(n, 27);
  // Another object searches the first grid alone.
  const i32 m = GRID_ComputeShortWay(other, ga, gc, &from, &to, way, 100, 0, 1, 99.0f, 50, 100);
  for (i32 i = 0; i < m; ++i) EXPECT_EQ(way[i].z, 0.0f);
  OBJ_gpst_SpecialActor = nullptr;
  OBJ_GameObject_Remove(actor, 0);
  OBJ_GameObject_Remove(other, 0);
}

// Without a pair of transition cells the special actor's way between two
// grids falls back to a search of the grid it stands on.
TEST_F(GridWay, WithoutTransitionCellsTheSpecialActorSearchesItsOwnGrid) {
  GRID_tdst_Grid *ga, *gc;
  OpenTwoGrids(false, &ga, &gc);
  OBJ_tdst_GameObject* actor = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  OBJ_gpst_SpecialActor = actor;
  // The target lies on the lower grid although the upper one is passed as the second grid, so the
  // fallback search can reach it: columns 2 to 12 make 11 points.
  MATH_tdst_Vector from = At(2.5f, 8.5f, 0), to = At(12.5f, 8.5f, 0);
  MATH_tdst_Vector way[100];
  EXPECT_EQ(GRID_ComputeShortWay(actor, ga, gc, &from, &to, way, 100, 0, 1, 99.0f, 50, 100), 11);
  EXPECT_EQ(way[0].x, 12.5f);
  EXPECT_EQ(way[10].x, 2.5f);
  OBJ_gpst_SpecialActor = nullptr;
  OBJ_GameObject_Remove(actor, 0);
}

}  // namespace

}  // namespace grid_test

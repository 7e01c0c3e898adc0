// The soldier on the navigation grid: its cell mark, the free-place search
// and the place it wants to stand, its grid paths, the teleport request and
// the landing, the movement bits, the navigation and engagement tracks, the
// side steps and push-out, the five-sample averages, the goal and the push.
// Grids are painted from ASCII maps (line y gives the cells (x, y)); the
// frame time is 1/60 s.
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/global/global.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "platform/crt.h"
#include "models/enemies/sand_grid_map.h"
#include "models/enemies/sand_man_blade.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"

extern const MOD_tdst_LinkTable MOD_gst_SandManLinkTable;

namespace sand_man_paths_test {

namespace {

namespace SV = SandManVar;
using Vec = MATH_tdst_Vector;
using Map = std::vector<std::string>;

constexpr u32 kList = 0x08002717u, kListModel = 0x6E530000u, kListVars = 0x6E530001u, kListInstance = 0x6E530002u;
constexpr u32 kRegistry = 0x080003b6u, kRegistryModel = 0x6E530010u, kRegistryVars = 0x6E530011u,
              kRegistryInstance = 0x6E530012u;
constexpr u32 kGrid = 0x6E530100u;
// An object running the network model.
constexpr u32 kNetModel = 0x08002881u, kNetInstance = 0x6E530020u;
constexpr u32 kNavigate = 0x320007cfu, kEngage = 0x320007d9u, kDecision2 = 0x320007d5u,
              kTransition1 = 0x320007d8u;
constexpr float kDt = 1.0f / 60.0f;
constexpr char kNullBest[] = "AI_ModelErrorReport AI Error: Cannot have a NullVector as The Best Target Position";

std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

class SandManGround : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override { WriteGlobalObject(b); }
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({kList, {0, 0, 0, 0}});
    extraFiles_.push_back({kRegistry, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      sandgrid::Write(b, kGrid);
      aitool::Vars list, reg;
      std::string error;
      const std::vector<aitool::LayoutVar> rows = soldiertest::ActorListLayout();
      EXPECT_TRUE(aitool::LayoutVars(rows, &list, &error)) << error;
      b.AddFile(kListVars, aitool::VarsFile(list));
      b.AddFile(kListModel, aitool::ModelFile({{kListVars, ".ova"}}));
      b.AddFile(kListInstance, aitool::InstanceFile(kListModel, 0));
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(ACTORMANAGER_gst_Model, {}), &reg, &error)) << error;
      b.AddFile(kRegistryVars, aitool::VarsFile(reg));
      b.AddFile(kRegistryModel, aitool::ModelFile({{kRegistryVars, ".ova"}}));
      b.AddFile(kRegistryInstance, aitool::InstanceFile(kRegistryModel, 0));
      b.AddFile(kNetModel, aitool::ModelFile({{kRegistryVars, ".ova"}}));
      b.AddFile(kNetInstance, aitool::InstanceFile(kNetModel, 0));
    };
    const std::vector<modtest::Row> rows = soldiertest::SandManRows();
    LoadModel(SANDMAN_gst_Model, {}, rows, {0, 0, 0, 0, 0}, 2);
    LoadGlobalObject();
    a_ = objects_[0];
    b_ = objects_[1];
    list_ = Object(AI_LoadUniverseInstance(kListInstance));
    LOA_AddAddress(BIG_KeyToPos(kList), list_);
    registry_ = Object(AI_LoadUniverseInstance(kRegistryInstance));
    LOA_AddAddress(BIG_KeyToPos(kRegistry), registry_);
    grid_.Load(kGrid);
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = kDt;
    for (OBJ_tdst_GameObject* o : {a_, b_}) {
      SetI(o, SV::o_Self, static_cast<i32>(plat::PtrToWord(o)));
      SetI(o, SV::i_Mode, 2);
      SetI(o, SV::i_Life, 3);
      SetI(o, SV::b_UseGrid, 1);
      SetI(o, SV::i_PathIndex, -1);
      SetI(o, SV::a_PathPoints, 100);
    }
    plat::SRand(7);
    calls_.Clear();
    calls_.answers.clear();
  }
  void TearDown() override {
    grid_.Free();
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  static u8* V(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  static void SetI(OBJ_tdst_GameObject* o, u32 at, i32 v) { MOD_SetInt(V(o), at, v); }
  static i32 GetI(OBJ_tdst_GameObject* o, u32 at) { return MOD_GetInt(V(o), at); }
  i32 Int(u32 at) const { return MOD_GetInt(V(a_), at); }
  float Float(u32 at) const { return MOD_GetFloat(V(a_), at); }
  Vec Vector(u32 at) const {
    Vec v;
    MOD_GetVector(V(a_), at, &v);
    return v;
  }
  void Set(u32 at, i32 v) { MOD_SetInt(V(a_), at, v); }
  void SetF(u32 at, float v) { MOD_SetFloat(V(a_), at, v); }
  void SetV(u32 at, Vec v) { MOD_SetVector(V(a_), at, &v); }
  Vec Point(i32 i) const { return Vector(SV::a_PathPoints + 4 + 12 * static_cast<u32>(i)); }
  void SetPoint(i32 i, Vec v) { SetV(SV::a_PathPoints + 4 + 12 * static_cast<u32>(i), v); }
  i32 Cell(Vec at) { return AI_EvalFunc_GRIDGetCellValue_C(a_, &at); }
  // The soldier stands there (object and variables).
  void Place(OBJ_tdst_GameObject* o, Vec at) {
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    MOD_SetVector(V(o), SV::v_Position, &at);
  }
  Global_tdst_Vars* Global() { return Global_Vars(global_->pst_Behaviour->pst_AIInstance); }
  size_t Called(const std::string& name) const { return calls_.Named(name).size(); }
  size_t Reported(const std::string& text) const { return calls_.Named("AI_ModelErrorReport " + text).size(); }
  i32 ListInt(u32 at) { return MOD_GetInt(V(list_), at); }
  void SetTrack(i32 track, u32 key) { a_->pst_Behaviour->pst_AIInstance->apst_Tracks[track] = Function(key); }
  AI_tdst_Function* Track(i32 track) { return a_->pst_Behaviour->pst_AIInstance->apst_Tracks[track].get(); }
  void Engage() {
    AI_gpst_CurrentGameObject = a_;
    AI_gpst_CurrentInstance = a_->pst_Behaviour->pst_AIInstance;
    SandMan_bhv_Engage();
  }
  void Run(u32 key) {
    SetTrack(2, key);
    Step();
  }

  OBJ_tdst_GameObject* a_ = nullptr;
  OBJ_tdst_GameObject* b_ = nullptr;
  OBJ_tdst_GameObject* list_ = nullptr;
  OBJ_tdst_GameObject* registry_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  sandgrid::Loaded grid_;
};

void ExpectVec(const Vec& v, const Vec& e, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, e.x, tolerance);
  EXPECT_NEAR(v.y, e.y, tolerance);
  EXPECT_NEAR(v.z, e.z, tolerance);
}

// ---------------------------------------------------------------------------
// The cell mark

// The first soldier marks its cell; a second one in that cell finds the
// mark and marks nothing; leaving restores what the cell held.
TEST_F(SandManGround, TwoSoldiersNeverMarkOneCell) {
  sandgrid::Paint(a_, {"", "", "", "...8"});
  Place(a_, {3.5f, 3.5f, 0});
  SandMan_fn_UpdateCellMark(a_);
  EXPECT_EQ(Int(SV::b_CellMarked), 1);
  EXPECT_EQ(Int(SV::i_SavedCellValue), 8);
  EXPECT_EQ(Cell({3.5f, 3.5f, 0}), 32);
  Place(b_, {3.2f, 3.7f, 0});
  SetI(b_, SV::b_CellMarked, 1);
  SetI(b_, SV::i_SavedCellValue, 0);
  SandMan_fn_UpdateCellMark(b_);
  EXPECT_EQ(GetI(b_, SV::b_CellMarked), 0);
  EXPECT_EQ(Cell({3.5f, 3.5f, 0}), 32);
  // The first leaves: its cell gets its 8 back, the next cell the mark.
  Place(a_, {4.5f, 3.5f, 0});
  SandMan_fn_UpdateCellMark(a_);
  EXPECT_EQ(Cell({3.5f, 3.5f, 0}), 8);
  EXPECT_EQ(Cell({4.5f, 3.5f, 0}), 32);
  ExpectVec(Vector(SV::v_MarkedCell), {4.5f, 3.5f, 0});
  // Release and mark bracket a look at the grid.
  SandMan_fn_ReleaseCell(a_);
  EXPECT_EQ(Cell({4.5f, 3.5f, 0}), 0);
  SandMan_fn_MarkCell(a_);
  EXPECT_EQ(Cell({4.5f, 3.5f, 0}), 32);
  // Without grid bookkeeping nothing is written.
  Set(SV::b_UseGrid, 0);
  SandMan_fn_ReleaseCell(a_);
  EXPECT_EQ(Cell({4.5f, 3.5f, 0}), 32);
}

// A soldier that starts on a 32 cell leaves it as it is and marks the next
// free cell it enters.
TEST_F(SandManGround, StartOnAWallMarksTheNextFreeCell) {
  sandgrid::Paint(a_, {"", "", "", "...#"});
  Place(a_, {3.3f, 3.6f, 0});
  SetV(SV::v_MarkedCell, {3.3f, 3.6f, 0});  // the raw start position
  SandMan_fn_UpdateCellMark(a_);
  EXPECT_EQ(Int(SV::b_CellMarked), 0);
  EXPECT_EQ(Cell({3.5f, 3.5f, 0}), 32);
  Place(a_, {2.5f, 3.5f, 0});
  SandMan_fn_UpdateCellMark(a_);
  EXPECT_EQ(Int(SV::b_CellMarked), 1);
  EXPECT_EQ(Cell({3.5f, 3.5f, 0}), 32);
  EXPECT_EQ(Cell({2.5f, 3.5f, 0}), 32);
  Place(a_, {1.5f, 3.5f, 0});
  SandMan_fn_UpdateCellMark(a_);
  EXPECT_EQ(Cell({2.5f, 3.5f, 0}), 0);
  EXPECT_EQ(Cell({3.5f, 3.5f, 0}), 32);
}

TEST_F(SandManGround, NearObstacle) {
  const struct {
    u32 at;
    i32 value, expect;
  } cases[] = {{SV::i_CellFront, 1, 1}, {SV::i_CellLeft, 8, 1}, {SV::i_CellRight, 16, 1}, {SV::i_CellBack, 2, 1},
               {SV::i_CellHere, 0x20, 1}, {SV::i_CellHere, 0x18, 1}, {SV::i_CellHere, 0x10, 0},
               {SV::i_CellHere, 0x08, 0}};
  for (const auto& c : cases) {
    for (u32 at : {SV::i_CellFront, SV::i_CellLeft, SV::i_CellRight, SV::i_CellBack, SV::i_CellHere}) Set(at, 0);
    Set(c.at, c.value);
    i32 r = -1;
    SandMan_fn_IsNearObstacle(a_, &r);
    EXPECT_EQ(r, c.expect) << c.at << " " << c.value;
  }
}

// ---------------------------------------------------------------------------
// Free places

TEST_F(SandManGround, FindFreeSpot) {
  const Map around9_5 = {"", "", "", "", "........###", "........###", "........###"};
  const struct {
    const char* what;
    Map map;
    Vec a, b;
    float ring;
    Vec expect;
  } cases[] = {
      // 9 samples of 0.9 from A; the last one 0.8 short of B.
      {"free line", {}, {1.5f, 1.5f, 0}, {9.5f, 1.5f, 0}, 25, {8.7f, 1.5f, 0}},
      // F = (1, 0, 0), R = (0, -1, 0): ring 1 at l = -1 is B - F + R.
      // (The walk never samples B itself: its last sample must be blocked.)
      {"B blocked, ring 1 free", {"", "", "", "", "", "........##"}, {1.5f, 5.5f, 0}, {9.5f, 5.5f, 0}, 25,
       {8.5f, 4.5f, 0}},
      // Ring 1 blocked all round: ring 2's corner l = -2.
      {"ring 1 blocked", around9_5, {1.5f, 5.5f, 0}, {9.5f, 5.5f, 0}, 25, {7.5f, 3.5f, 0}},
      {"no free cell below the ring", around9_5, {1.5f, 5.5f, 0}, {9.5f, 5.5f, 0}, 2, {0, 0, 0}},
      // A wall cell on the line sends the search round B.
      {"wall on the line", {"", "", "", "", "", "....W"}, {1.5f, 5.5f, 0}, {9.5f, 5.5f, 0}, 25, {8.5f, 4.5f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sandgrid::Paint(a_, Map(16, std::string(16, '.')));
    sandgrid::Paint(a_, c.map);
    Vec out{9, 9, 9};
    calls_.Clear();
    SandMan_fn_FindFreeSpot(a_, &out, c.ring, 0, &c.a, &c.b);
    char line[160];
    plat::Format(line, sizeof(line), "SandMan_fn_FindFreeSpot %u %.9g %.9g %.9g %.9g %.9g %.9g %.9g",
                 plat::PtrToWord(a_), c.ring, c.a.x, c.a.y, c.a.z, c.b.x, c.b.y, c.b.z);
    EXPECT_EQ(calls_.Named("SandMan_fn_FindFreeSpot"), std::vector<std::string>{line});
    ExpectVec(out, c.expect);
    EXPECT_FALSE(out.x == c.b.x && out.y == c.b.y);
  }
}

// From a point to itself the search goes round the point at once (no
// direction: the soldier's sight) and answers a finite free place.
TEST_F(SandManGround, FindFreeSpotFromAPointToItself) {
  sandgrid::Paint(a_, {"", "", "", "", "", ".....#"});
  const Vec p{5.5f, 5.5f, 0};
  SetV(SV::v_Sight, {0, -1, 0});
  Vec out{};
  SandMan_fn_FindFreeSpot(a_, &out, 25, 0, &p, &p);
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
  EXPECT_FALSE(out.x == 0 && out.y == 0);
  EXPECT_EQ(Cell(out), 0);
  // F = -y, R = (-1, 0, 0): ring 1, l = -1 gives p + F... - F + R.
  ExpectVec(out, {4.5f, 6.5f, 0});
}

// The goal's neighbours are tried in their fixed order; the first without
// bit 0x20 wins.
TEST_F(SandManGround, BestTargetPosNeighbourOrder) {
  OBJ_tdst_GameObject* goal = Loose();
  const Vec g{5.5f, 5.5f, 0};
  AI_EvalFunc_OBJSetPosition_C(goal, &g);
  const Vec order[8] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 1, 0}, {-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}};
  for (int blocked = 0; blocked <= 8; ++blocked) {
    SCOPED_TRACE(blocked);
    sandgrid::Paint(a_, Map(16, std::string(16, '.')));
    const Vec goalCell = g;
    AI_EvalFunc_GRIDSetCellValue_C(a_, &goalCell, 32);
    for (int i = 0; i < blocked; ++i) {
      const Vec n{g.x + order[i].x, g.y + order[i].y, 0};
      AI_EvalFunc_GRIDSetCellValue_C(a_, &n, 33);
    }
    calls_.Clear();
    Vec out{};
    SandMan_fn_GetBestTargetPos(a_, &out, goal);
    if (blocked < 8) {
      ExpectVec(out, {g.x + order[blocked].x, g.y + order[blocked].y, 0});
      EXPECT_EQ(Reported("AI Error: Cannot find anyplace Where to place the actor"), 0u);
    } else {
      ExpectVec(out, g);
      EXPECT_EQ(Reported("AI Error: Cannot find anyplace Where to place the actor"), 1u);
    }
  }
}

// With a target the point is the slot, or the target's position, blocked
// or not; with neither target nor goal the null vector is reported and
// returned.
TEST_F(SandManGround, BestTargetPosWithATargetOrNothing) {
  sandgrid::Paint(a_, {"", "", "", "", "", ".....#"});
  OBJ_tdst_GameObject* target = Loose();
  Set(SV::o_Target, static_cast<i32>(plat::PtrToWord(target)));
  SetV(SV::v_TargetPos, {5.5f, 5.5f, 0});
  Vec out{};
  SandMan_fn_GetBestTargetPos(a_, &out, nullptr);
  ExpectVec(out, {5.5f, 5.5f, 0});
  SetV(SV::v_LayoutSlotPos, {7, 2, 0});
  SandMan_fn_GetBestTargetPos(a_, &out, nullptr);
  ExpectVec(out, {7, 2, 0});
  Set(SV::o_Target, 0);
  calls_.Clear();
  out = {1, 1, 1};
  SandMan_fn_GetBestTargetPos(a_, &out, nullptr);
  ExpectVec(out, {0, 0, 0});
  EXPECT_EQ(calls_.Named(kNullBest).size(), 1u);
}

// ---------------------------------------------------------------------------
// Paths

TEST_F(SandManGround, SimplifyPath) {
  const struct {
    const char* what;
    std::vector<Vec> points;
    i32 expect;
    std::vector<Vec> kept;
  } cases[] = {
      {"one point", {{1, 1, 0}}, 0, {{1, 1, 0}}},
      {"straight run", {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}, {6, 1, 0}}, 1, {{1, 1, 0}, {6, 1, 0}}},
      // The corner and the point after it (the turn differs from the
      // straight run that follows).
      {"one corner",
       {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 0}, {3, 3, 0}, {3, 4, 0}},
       3,
       {{1, 1, 0}, {3, 1, 0}, {3, 2, 0}, {3, 4, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t i = 0; i < c.points.size(); ++i) SetPoint(static_cast<i32>(i), c.points[i]);
    i32 k = -9;
    SandMan_fn_SimplifyPath(a_, &k, static_cast<i32>(c.points.size()));
    EXPECT_EQ(k, c.expect);
    for (size_t i = 0; i < c.kept.size(); ++i) ExpectVec(Point(static_cast<i32>(i)), c.kept[i]);
  }
  for (i32 n : {0, -3}) {
    i32 k = 7;
    SandMan_fn_SimplifyPath(a_, &k, n);
    EXPECT_EQ(k, n);
  }
  // A zigzag of 100 points keeps all but its second point: the last index
  // is 98.
  for (i32 i = 0; i < 100; ++i) SetPoint(i, {static_cast<float>(i), (i % 2) ? 1.0f : 0.0f, 0});
  i32 k = 0;
  SandMan_fn_SimplifyPath(a_, &k, 100);
  EXPECT_EQ(k, 98);
  ExpectVec(Point(98), {99, 1, 0});
  // A point before a wall cell is kept on a straight run.
  sandgrid::Paint(a_, {"", "...W"});
  for (i32 i = 0; i < 6; ++i) SetPoint(i, {static_cast<float>(i) + 0.5f, 1.5f, 0});
  SandMan_fn_SimplifyPath(a_, &k, 6);
  EXPECT_EQ(k, 2);
  ExpectVec(Point(1), {2.5f, 1.5f, 0});
}

// A destination in the own cell leaves the path; a search takes the turn,
// finds the way and walks it at once.
TEST_F(SandManGround, RequestPathAroundAWall) {
  Place(a_, {2.5f, 2.5f, 0});
  Set(SV::i_PathIndex, 3);
  SetPoint(0, {7, 7, 7});
  const Vec same{2.9f, 2.1f, 0};
  SandMan_fn_RequestPath(a_, &same);
  EXPECT_EQ(Int(SV::i_PathIndex), 3);
  ExpectVec(Point(0), {7, 7, 7});
  EXPECT_EQ(ListInt(ACTORLIST_C_FrameSignal), 0);
  // A wall between: the way goes round it and ends in the destination's
  // cell.
  sandgrid::Paint(a_, {"", "", "", "....W", "....W", "....W", "....W"});
  Set(SV::i_PathIndex, -1);
  SetPoint(0, {0, 0, 0});
  const Vec to{8.5f, 4.5f, 0};
  SandMan_fn_RequestPath(a_, &to);
  EXPECT_EQ(ListInt(ACTORLIST_C_FrameSignal), 1);
  EXPECT_GE(Int(SV::i_PathIndex), 0);
  EXPECT_LE(Int(SV::i_PathIndex), 99);
  EXPECT_LT(std::fabs(Point(0).x - 8.5f), 0.6f);
  EXPECT_LT(std::fabs(Point(0).y - 4.5f), 0.6f);
  EXPECT_EQ(Called("SandMan_fn_FollowPath"), 1u);
  // The soldier's mark is back on its cell.
  EXPECT_EQ(Called("SandMan_fn_ReleaseCell"), Called("SandMan_fn_MarkCell"));
}

// A search that finds no way walks straight at the destination's cell; far
// away, the navigating soldier also asks for a teleport.
TEST_F(SandManGround, UnreachableDestination) {
  // The soldier walled in at (2, 2): the search finds nothing.
  const Map walled = {"", ".###", ".#.#", ".###"};
  const struct {
    const char* what;
    Vec to;
    bool navigating;
    i32 index;
    bool teleport;
  } cases[] = {
      {"two cells, navigating", {4.5f, 2.5f, 0}, true, 0, false},
      {"beyond two cells, not navigating", {6.5f, 2.5f, 0}, false, 0, false},
      {"beyond two cells, navigating", {6.5f, 2.5f, 0}, true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sandgrid::Paint(a_, walled);
    Place(a_, {2.5f, 2.5f, 0});
    Set(SV::b_CanTeleport, 1);
    Set(SV::b_TeleportRequested, 0);
    Set(SV::i_PathIndex, -1);
    SetPoint(0, {0, 0, 0});
    SetTrack(2, c.navigating ? kNavigate : 0);
    if (!c.navigating) a_->pst_Behaviour->pst_AIInstance->apst_Tracks[2] = nullptr;
    SandMan_fn_RequestPath(a_, &c.to);
    EXPECT_EQ(Int(SV::i_PathIndex), c.index);
    ExpectVec(Point(0), c.to);
    EXPECT_EQ(Int(SV::b_TeleportRequested), c.teleport ? 1 : 0);
  }
}

// Way points are reached within 0.35 (slow, under 0.75 a second) or 0.5,
// 0.35 near an obstacle, and 1.5 walking head-on into a wall this frame.
TEST_F(SandManGround, FollowPathTolerance) {
  const struct {
    const char* what;
    float offset;
    bool near;
    float wallTime;  // seconds before now of the wall contact (-1 none)
    Vec normal;
    bool reached;
    float speed = 0.0f;
  } cases[] = {
      {"slow, 0.34", 0.34f, false, -1, {}, true},
      {"slow, 0.36", 0.36f, false, -1, {}, false},
      {"speed 0.74, 0.45", 0.45f, false, -1, {}, false, 0.74f},
      {"speed 0.75, 0.45", 0.45f, false, -1, {}, true, 0.75f},
      {"speed 0.75, 0.55", 0.55f, false, -1, {}, false, 0.75f},
      {"near, speed 0.75, 0.45", 0.45f, true, -1, {}, false, 0.75f},
      {"near, 0.36", 0.36f, true, -1, {}, false},
      {"near, head-on into a wall now, 1.4", 1.4f, true, 0, {0, 1, 0}, true},
      {"near, wall at 20 degrees, 1.4", 1.4f, true, 0, {0.34202f, 0.939693f, 0}, false},
      {"near, wall a frame ago, 1.4", 1.4f, true, kDt, {0, 1, 0}, false},
      {"near, head-on, 1.6", 1.6f, true, 0, {0, 1, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place(a_, {5.5f, 5.5f, 0});
    SetV(SV::v_Sight, {0, -1, 0});
    SetPoint(0, {5.5f, 5.5f - c.offset, 3});
    SetPoint(1, {5.5f, 9.5f, 0});
    Set(SV::i_PathIndex, 1);
    Set(SV::i_CellFront, c.near ? 32 : 0);
    SetF(SV::f_LastWallTime, c.wallTime < 0 ? 0.0f : ENG_gf_GameTime - c.wallTime);
    SetV(SV::v_WallNormal, c.normal);
    const Vec speed{c.speed, 0, 0};
    AI_EvalFunc_DYNSetSpeed_C(a_, &speed);
    SandMan_fn_FollowPath(a_);  // way point 1 lies 4 units off
    EXPECT_EQ(Int(SV::i_PathIndex), 1);
    Set(SV::i_PathIndex, 0);
    SandMan_fn_FollowPath(a_);
    EXPECT_EQ(Int(SV::i_PathIndex), c.reached ? -1 : 0);
  }
}

TEST_F(SandManGround, PathEndAndPathWhenNeeded) {
  Place(a_, {5.5f, 5.5f, 0});
  const struct {
    i32 index, nav;
    Vec p0;
    i32 atEnd, hasPath;
  } cases[] = {{-1, 2, {5, 5, 0}, 1, 0}, {0, 2, {5.1f, 5.9f, 0}, 1, 1}, {0, 2, {6.5f, 5.5f, 0}, 0, 1},
               {0, 2, {0, 0, 0}, 0, 0},  {0, 1, {0, 0, 0}, 0, 1},       {-1, 0, {0, 0, 0}, 1, 1}};
  for (const auto& c : cases) {
    Set(SV::i_PathIndex, c.index);
    Set(SV::i_NavFlags, c.nav);
    SetPoint(0, c.p0);
    i32 end = -1, has = -1;
    SandMan_fn_IsAtPathEnd(a_, &end);
    SandMan_fn_HasPathWhenNeeded(a_, &has);
    EXPECT_EQ(end, c.atEnd) << c.index << " " << c.p0.x;
    EXPECT_EQ(has, c.hasPath) << c.index << " " << c.p0.x;
  }
}

// ---------------------------------------------------------------------------
// Teleport

TEST_F(SandManGround, TeleportRequestDelays) {
  const struct {
    const char* what;
    bool target, locked;
    float after;
    bool fires;
  } cases[] = {
      {"target, 0.24 s", true, false, 0.24f, false}, {"target, 0.25 s", true, false, 0.25f, true},
      {"none, 9.9 s", false, false, 9.9f, false},     {"none, 10 s", false, false, 10.0f, true},
      {"target, locked", true, true, 0.3f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ENG_gf_GameTime = 100.0f;
    Global()->mi_SequenceCount = 0;
    Set(SV::b_TeleportRequested, 0);
    Set(SV::b_CanTeleport, 1);
    Set(SV::o_Target, c.target ? static_cast<i32>(plat::PtrToWord(Loose())) : 0);
    SandMan_fn_RequestTeleport(a_);
    ASSERT_EQ(Int(SV::b_TeleportRequested), 1);
    EXPECT_EQ(Float(SV::f_TeleportRequestTime), 100.0f);
    ENG_gf_GameTime = 100.0f + c.after;
    Global()->mi_SequenceCount = c.locked ? 1 : 0;
    SandMan_fn_UpdateTeleportRequest(a_);
    EXPECT_EQ(Int(SV::b_TeleportRequested), c.fires ? 0 : 1);
    if (c.locked) EXPECT_EQ(Float(SV::f_TeleportRequestTime), ENG_gf_GameTime);  // waits again
  }
  Global()->mi_SequenceCount = 0;
  // Refused: no switch, another mode, one pending; the cancel clears it.
  Set(SV::b_TeleportRequested, 0);
  Set(SV::b_CanTeleport, 0);
  SandMan_fn_RequestTeleport(a_);
  EXPECT_EQ(Int(SV::b_TeleportRequested), 0);
  Set(SV::b_CanTeleport, 1);
  Set(SV::i_Mode, 1);
  SandMan_fn_RequestTeleport(a_);
  EXPECT_EQ(Int(SV::b_TeleportRequested), 0);
  Set(SV::i_Mode, 2);
  SandMan_fn_RequestTeleport(a_);
  i32 blocked = 0;
  SandMan_fn_IsTeleportBlocked(a_, &blocked);
  EXPECT_EQ(blocked, 1);
  SandMan_fn_CancelTeleport(a_);
  EXPECT_EQ(Int(SV::b_TeleportRequested), 0);
  EXPECT_EQ(Float(SV::f_TeleportRequestTime), 0.0f);
  SandMan_fn_IsTeleportBlocked(a_, &blocked);
  EXPECT_EQ(blocked, 0);
}

// Landing on a marked cell moves one unit right, else left, front, back;
// no ground under the point leaves the object.
TEST_F(SandManGround, LandAt) {
  HeroWorld::Box({0, 0, -1}, {16, 16, 0});
  const struct {
    const char* what;
    Map map;
    Vec expect;
    i32 ok;
  } cases[] = {
      {"free", {}, {5.5f, 5.5f, 0}, 1},
      // Sight (0, -1, 0): right is -x, left +x, front -y, back +y.
      {"marked", {"", "", "", "", "", ".....#"}, {4.5f, 5.5f, 0}, 1},
      {"marked, right blocked", {"", "", "", "", "", "....##"}, {6.5f, 5.5f, 0}, 1},
      {"marked, both sides blocked", {"", "", "", "", "", "....###"}, {5.5f, 4.5f, 0}, 1},
      {"marked, only back free", {"", "", "", "", ".....#", "....###"}, {5.5f, 6.5f, 0}, 1},
      {"nowhere free", {"", "", "", "", ".....#", "....###", ".....#"}, {5.5f, 5.5f, 0}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sandgrid::Paint(a_, Map(16, std::string(16, '.')));
    sandgrid::Paint(a_, c.map);
    Place(a_, {1.5f, 1.5f, 0});
    const Vec p{5.5f, 5.5f, 0};
    i32 ok = -1;
    SandMan_fn_LandAt(a_, &ok, a_, &p, 15.0f);
    EXPECT_EQ(ok, c.ok);
    Vec at{};
    AI_EvalFunc_OBJGetPosition_C(a_, &at);
    ExpectVec(at, c.expect, 1e-3f);
  }
  // No ground within the depth.
  Place(a_, {1.5f, 1.5f, 0});
  const Vec high{5.5f, 5.5f, 30.0f};
  i32 ok = -1;
  SandMan_fn_LandAt(a_, &ok, a_, &high, 15.0f);
  EXPECT_EQ(ok, 0);
  Vec at{};
  AI_EvalFunc_OBJGetPosition_C(a_, &at);
  ExpectVec(at, {1.5f, 1.5f, 0});
}

// ---------------------------------------------------------------------------
// Movement bits

TEST_F(SandManGround, GroundAndWallBits) {
  const struct {
    float land, wall;
    i32 expect;
  } cases[] = {{0.01f, 1, 0x2}, {0.025f, 1, 0}, {1, 0.24f, 0x1}, {1, 0.26f, 0}, {0, 0, 0x3}};
  for (const auto& c : cases) {
    SetF(SV::f_LandTime, ENG_gf_GameTime - c.land);
    SetF(SV::f_LastWallTime, ENG_gf_GameTime - c.wall);
    Set(SV::i_StateFlags, 0x40000);
    SandMan_fn_UpdateMoveFlags(a_);
    EXPECT_EQ(Int(SV::i_StateFlags) & 0x3, c.expect) << c.land << " " << c.wall;
    EXPECT_EQ(Int(SV::i_PrevStateFlags), 0x40000);
    EXPECT_EQ(Int(SV::i_StateFlags) & 0x40000, 0x40000);
  }
}

// The front probe runs on alternate frames (every frame with the switch):
// no ground ahead sets 0x400000, ground clears it.
TEST_F(SandManGround, FrontProbeAlternates) {
  Place(a_, {5.5f, 5.5f, 0});
  SetV(SV::v_Sight, {0, -1, 0});
  Set(SV::i_StateFlags, 0);
  std::vector<i32> bits;
  for (int f = 0; f < 4; ++f) {
    AI_guc_FrameCounter = static_cast<u8>(f);
    SandMan_fn_UpdateMoveFlags(a_);
    bits.push_back((Int(SV::i_StateFlags) & 0x400000) ? 1 : 0);
  }
  // Set on the first probe frame (frame 0 when the soldier's phase is even),
  // kept on the frame between.
  const bool probesFirst = (plat::PtrToWord(a_) / 4) % 2 == 0;
  EXPECT_EQ(bits[0], probesFirst ? 1 : 0);
  EXPECT_EQ(bits[1], 1);
  EXPECT_EQ(bits[3], 1);
  // Ground under the probe clears it on the next probe frame.
  HeroWorld::Box({0, 0, -1}, {16, 16, 0});
  Set(SV::b_CheckEveryFrame, 1);
  SandMan_fn_UpdateMoveFlags(a_);
  EXPECT_EQ(Int(SV::i_StateFlags) & 0x400000, 0);
  // The back probe only for behaviour 150 with a target.
  EXPECT_EQ(Int(SV::i_StateFlags) & 0x800000, 0);
}

// ---------------------------------------------------------------------------
// Navigation and engagement

TEST_F(SandManGround, NavigationChangesNothingWhenItMayNot) {
  const struct {
    const char* what;
    bool locked;
    i32 life, mode;
  } cases[] = {{"scene lock", true, 3, 2}, {"dead", false, 0, 2}, {"another mode", false, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Global()->mi_SequenceCount = c.locked ? 1 : 0;
    Set(SV::i_Life, c.life);
    Set(SV::i_Mode, c.mode);
    calls_.Clear();
    Run(kNavigate);
    EXPECT_EQ(Called("SandMan_fn_FollowPath"), 0u);
    EXPECT_EQ(Called("ActorList_SelectTarget"), 0u);
  }
  Global()->mi_SequenceCount = 0;
}

// A target found while o_NextTarget is held replaces it without the rush
// draw; a found target takes a slot (flags 63) and queues a kind-2 order.
TEST_F(SandManGround, NavigationFindsATarget) {
  OBJ_tdst_GameObject* held = Loose();
  OBJ_tdst_GameObject* found = Loose();
  Set(SV::o_Goal, static_cast<i32>(plat::PtrToWord(Loose())));
  Set(SV::i_StateFlags, 0);
  Set(SV::b_LinkDirect, 1);
  Set(SV::i_LinkFlags, 0x40);
  Set(SV::o_NextTarget, static_cast<i32>(plat::PtrToWord(held)));
  Set(SV::i_Action, 51);  // action 51 playing holds the offer
  // On its way: a way point far off, no path needed.
  Set(SV::i_NavFlags, 0);
  Set(SV::i_PathIndex, 0);
  SetPoint(0, {12.5f, 12.5f, 0});
  Place(a_, {2.5f, 2.5f, 0});
  // The found actor is a layout target of the list: the search of an enemy
  // (actor type 1) keeps it.
  Set(SV::i_ActorType, 1);
  i32 layout = -1;
  MatrixLayout_AddTarget(list_, &layout, found);
  Run(kNavigate);
  EXPECT_EQ(static_cast<u32>(Int(SV::o_NextTarget)), plat::PtrToWord(found));
  EXPECT_EQ(Int(SV::b_WatchTarget), 1);
  // Without the held target: the draw, no rush (no chance set), and the
  // offer: the order of kind 2 queued, picked and processed.
  Set(SV::o_NextTarget, 0);
  Set(SV::b_LinkDirect, 1);
  Set(SV::i_PathIndex, 0);
  // The goal's height band holds the soldier.
  MOD_SetInt(V(list_), MATRIXLAYOUT_C_SlotCount + 8, 5);
  MOD_SetFloat(V(list_), MATRIXLAYOUT_C_OuterDistance + 8, 3.0f);
  SetF(SV::f_HeightMin, -1.0f);
  SetF(SV::f_HeightMax, 1.0f);
  SetF(SV::f_ApproachRange, 100.0f);
  calls_.Clear();
  Run(kNavigate);
  EXPECT_EQ(Int(SV::b_LinkDirect), 0);
  const auto queued = calls_.Named("SandMan_fn_QueueOrder");
  EXPECT_EQ(ListInt(MATRIXLAYOUT_C_ChosenLayout), 0);
  EXPECT_EQ(layout, 0);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_NE(queued[0].find(" 2048 2 "), std::string::npos) << queued[0];
  EXPECT_EQ(calls_.Named("SandMan_fn_PickOrder"), std::vector<std::string>{"SandMan_fn_PickOrder " + W(a_) + " 0 0"});
}

// Engaging with neither target nor next target puts the transition on
// track 4 and leaves track 2.
TEST_F(SandManGround, EngageWithoutAnyTarget) {
  Set(SV::b_ActionDone, 1);
  Set(SV::o_Target, 0);
  Set(SV::o_NextTarget, 0);
  SetTrack(2, kEngage);
  Engage();
  EXPECT_EQ(Track(2), Function(kEngage));
  EXPECT_EQ(Track(4), Function(kTransition1));
  // With a next target: taken, track 2 the fight decision, track 4 stopped.
  OBJ_tdst_GameObject* next = Loose();
  Set(SV::o_NextTarget, static_cast<i32>(plat::PtrToWord(next)));
  Engage();
  EXPECT_EQ(static_cast<u32>(Int(SV::o_Target)), plat::PtrToWord(next));
  EXPECT_EQ(Track(2), Function(kDecision2));
  EXPECT_EQ(Int(SV::b_WeaponsDrawn), 1);
  EXPECT_EQ(Int(SV::i_NavFlags) & 0x1, 0);
}

// The nearest hero-side actor is taken only within f_EntrySpeed, and never
// the excluded one.
TEST_F(SandManGround, AcquireNearestHeroSide) {
  OBJ_tdst_GameObject* hero = Loose();
  const Vec at{3, 0, 0};
  AI_EvalFunc_OBJSetPosition_C(hero, &at);
  Actor_Manager_AddActor(registry_, 0, hero);
  Place(a_, {0, 0, 0});
  const struct {
    float reach;
    bool excluded;
    i32 expect;
  } cases[] = {{0, false, 0}, {2.9f, false, 0}, {3, false, 1}, {10, true, 0}};
  for (const auto& c : cases) {
    Set(SV::o_NextTarget, 0);
    SetF(SV::f_EntrySpeed, c.reach);
    i32 r = -1;
    SandMan_fn_AcquireNearestHeroSide(a_, &r, c.excluded ? hero : nullptr);
    EXPECT_EQ(r, c.expect) << c.reach;
    EXPECT_EQ(static_cast<u32>(Int(SV::o_NextTarget)), c.expect ? plat::PtrToWord(hero) : 0u);
  }
}

// ---------------------------------------------------------------------------
// Movement procedures

// Both side cells blocked: the soldier asks for a path instead of stepping.
TEST_F(SandManGround, DodgeAsksForAPathWhenBothSidesAreBlocked) {
  const struct {
    i32 left, right;
    const char* report;
    bool path;
  } cases[] = {{32, 32, nullptr, true},
               {0, 32, "AI Action Request: Strafe Left", false},
               {32, 0, "AI Action Request: Strafe Right", false}};
  for (const auto& c : cases) {
    OBJ_tdst_GameObject* target = Loose();
    Set(SV::o_Target, static_cast<i32>(plat::PtrToWord(target)));
    Place(a_, {5.5f, 5.5f, 0});
    SetV(SV::v_Sight, {0, -1, 0});
    SetV(SV::v_TargetPos, {5.5f, 3.5f, 0});
    SetV(SV::v_LayoutSlotPos, {5.5f, 4.5f, 0});
    SetV(SV::v_FromTarget, {0, 2, 0});
    Set(SV::b_DodgeMove, 0);
    Set(SV::i_Action, 19);
    Set(SV::i_CellFront, 32);
    Set(SV::i_CellLeft, c.left);
    Set(SV::i_CellRight, c.right);
    Set(SV::i_StateFlags, 0);
    // In the fight band with no sight of the target.
    Set(SV::i_LayoutSlot, 0);
    Set(SV::o_Goal, static_cast<i32>(plat::PtrToWord(target)));
    SetF(SV::f_HeightMin, -1.0f);
    SetF(SV::f_HeightMax, 1.0f);
    SetF(SV::f_TargetDistAvg, 2.0f);
    SetF(SV::f_AttackReach, 3.0f);
    SetF(SV::f_ZoneReachMargin, 1.0f);
    AI_guc_FrameCounter = static_cast<u8>((5 - plat::PtrToWord(a_) / 4 % 5) % 5);
    calls_.Clear();
    SandMan_fn_UpdateDodge(a_);
    i32 band = 0;
    SandMan_fn_IsInFightBand(a_, &band, 0);
    ASSERT_EQ(band, 1);
    EXPECT_EQ(Called("SandMan_fn_RequestPath"), c.path ? 1u : 0u);
    if (c.report) EXPECT_EQ(Reported(c.report), 1u);
  }
}

TEST_F(SandManGround, FiveSampleAverages) {
  const Vec v{1.5f, -2.0f, 0.25f};
  SandMan_fn_ResetSpeedHistory(a_, &v);
  for (int i = 0; i < 7; ++i) {
    SandMan_fn_SmoothSpeed(a_, &v);
    ExpectVec(Vector(SV::v_TargetSpeedAvg), v, 0.0f);
  }
  Vec avg{};
  SandMan_fn_GetAverageSpeed(a_, &avg);
  ExpectVec(avg, v, 0.0f);
  // A new speed counts one fifth, then two fifths ...
  const Vec w{6.5f, -2.0f, 0.25f};
  SandMan_fn_SmoothSpeed(a_, &w);
  ExpectVec(Vector(SV::v_TargetSpeedAvg), {2.5f, -2.0f, 0.25f});
  SandMan_fn_SmoothSpeed(a_, &w);
  ExpectVec(Vector(SV::v_TargetSpeedAvg), {3.5f, -2.0f, 0.25f});
  // The direction keeps no height; its length is kept with it.
  const Vec to{3, 4, 9};
  SandMan_fn_ResetToTargetHistory(a_, &to);
  SandMan_fn_SmoothMoveDir(a_, &to);
  ExpectVec(Vector(SV::v_TargetDirAvg), {3, 4, 7.2f});
  const Vec flat{3, 4, 0};
  SandMan_fn_ResetToTargetHistory(a_, &flat);
  for (int i = 0; i < 5; ++i) SandMan_fn_SmoothMoveDir(a_, &to);
  ExpectVec(Vector(SV::v_TargetDirAvg), {3, 4, 0});
  EXPECT_FLOAT_EQ(Float(SV::f_TargetDistAvg), 5.0f);
}

// A soldier in a blocked cell is put just over the border on its side,
// 0.50005 from the cell's centre; at the very centre it goes along -sight.
TEST_F(SandManGround, PushOutOfABlockedCell) {
  const struct {
    const char* what;
    Vec at;
    Vec expect;
  } cases[] = {
      // d = (-0.3, -0.1): scaled to reach 0.50005 along its larger part.
      {"east part", {5.8f, 5.6f, 0}, {6.00005f, 5.5f + 0.1f * 0.50005f / 0.3f, 0}},
      {"west part", {5.1f, 5.5f, 0}, {4.99995f, 5.5f, 0}},
      {"centre", {5.5f, 5.5f, 0}, {5.5f, 6.00005f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sandgrid::Paint(a_, Map(16, std::string(16, '.')));
    sandgrid::Paint(a_, {"", "", "", "", "", ".....#"});
    Place(a_, c.at);
    SetV(SV::v_Sight, {0, -1, 0});
    Set(SV::b_CellMarked, 0);
    SandMan_fn_PushOutOfBlockedCell(a_);
    Vec at{};
    AI_EvalFunc_OBJGetPosition_C(a_, &at);
    ExpectVec(at, c.expect, 2e-6f);
    ExpectVec(Vector(SV::v_LastFreePos), c.expect, 2e-6f);
  }
}

// ---------------------------------------------------------------------------
// Goal, height band and push

TEST_F(SandManGround, GoalFollowsAFarSlot) {
  Set(SV::o_Target, static_cast<i32>(plat::PtrToWord(Loose())));
  const struct {
    Vec slot;
    Vec expect;
  } cases[] = {{{3, 0, 0}, {0, 0, 0}}, {{5, 0, 0}, {5, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}};
  for (const auto& c : cases) {
    SetV(SV::v_GoalPos, {0, 0, 0});
    SetV(SV::v_LayoutSlotPos, c.slot);
    SandMan_fn_UpdateGoalPos(a_);
    ExpectVec(Vector(SV::v_GoalPos), c.expect, 0.0f);
  }
}

TEST_F(SandManGround, HeightBand) {
  OBJ_tdst_GameObject* goal = Loose();
  const Vec g{0, 0, 10};
  AI_EvalFunc_OBJSetPosition_C(goal, &g);
  Set(SV::o_Goal, static_cast<i32>(plat::PtrToWord(goal)));
  SetF(SV::f_HeightMin, -1.0f);
  SetF(SV::f_HeightMax, 2.0f);
  const struct {
    float z;
    size_t reports;
  } cases[] = {{8.9f, 1}, {9.0f, 0}, {12.0f, 0}, {12.1f, 1}};
  for (const auto& c : cases) {
    calls_.Clear();
    SetV(SV::v_Position, {0, 0, c.z});
    SandMan_fn_CheckAllowedZone(a_);
    EXPECT_EQ(Reported("AI Error: Actor is outside of allowed zone"), c.reports) << c.z;
  }
}

// A push of 0.2 s at speed 10: the ramp reaches 1 after 6 frames; the push
// ends when its time reaches 0, on frame 13 in single precision.
TEST_F(SandManGround, PushRampsAndEnds) {
  const Vec d{3, 4, 7};
  SandMan_fn_StartPush(a_, &d, 0.2f, 10.0f);
  ExpectVec(Vector(SV::v_PushDir), {0.6f, 0.8f, 0});
  int rampFrames = 0, frames = 0;
  while (Int(SV::b_PushActive) && frames < 100) {
    AI_gpst_CurrentGameObject = a_;
    SandMan_fn_UpdatePush(a_);
    ++frames;
    if (Float(SV::f_PushRamp) < 1.0f) rampFrames = frames;
  }
  EXPECT_EQ(rampFrames + 1, 6);
  EXPECT_EQ(frames, 13);
  // A second push while one runs, or in a special state, is ignored.
  SandMan_fn_StartPush(a_, &d, 0.2f, 10.0f);
  const Vec e{1, 0, 0};
  SandMan_fn_StartPush(a_, &e, 1.0f, 5.0f);
  EXPECT_EQ(Float(SV::f_PushSpeed), 10.0f);
  Set(SV::b_PushActive, 0);
  Set(SV::i_SpecialState, 3);
  SandMan_fn_StartPush(a_, &e, 1.0f, 5.0f);
  EXPECT_EQ(Int(SV::b_PushActive), 0);
}

// Near an obstacle, a navigating soldier whose next way points lie on wall
// cells asks for a teleport; off the navigation track it does not.
TEST_F(SandManGround, FollowPathTowardsWallCellsAsksForATeleport) {
  sandgrid::Paint(a_, {"", "", "", "", "", ".......WW"});
  const struct {
    bool navigating;
    i32 index;
    i32 requested;
  } cases[] = {{true, 1, 1}, {false, 1, 0}, {true, 0, 0}, {true, 2, 1}};
  for (const auto& c : cases) {
    Place(a_, {2.5f, 2.5f, 0});
    Set(SV::b_CanTeleport, 1);
    Set(SV::b_TeleportRequested, 0);
    Set(SV::i_CellFront, 32);
    SetPoint(0, {7.5f, 5.5f, 0});
    SetPoint(1, {8.5f, 5.5f, 0});
    SetPoint(2, {12.5f, 12.5f, 0});
    Set(SV::i_PathIndex, c.index);
    a_->pst_Behaviour->pst_AIInstance->apst_Tracks[2] = c.navigating ? Function(kNavigate) : nullptr;
    calls_.Clear();
    AI_gpst_CurrentInstance = a_->pst_Behaviour->pst_AIInstance;
    SandMan_fn_FollowPath(a_);
    EXPECT_EQ(Int(SV::b_TeleportRequested), c.requested) << c.navigating << " " << c.index;
    EXPECT_EQ(Reported("AI DEBUG: Request a Teleport since we are going to our original spot, but cant"),
              static_cast<size_t>(c.requested));
  }
}

// The weapon contact runs for each present and active weapon in slot order
// with its tip, and stops at the first contact.
TEST_F(SandManGround, WeaponContactBit) {
  OBJ_tdst_GameObject* w1 = Loose();
  OBJ_tdst_GameObject* w2 = Loose();
  Set(SV::a_Weapons + 4, static_cast<i32>(plat::PtrToWord(w1)));
  Set(SV::a_Weapons + 8, static_cast<i32>(plat::PtrToWord(w2)));
  OBJ_tdst_GameObject* w3 = Loose();
  Set(SV::a_Weapons + 12, static_cast<i32>(plat::PtrToWord(w3)));
  Set(SV::a_WeaponActive + 4, 0);
  Set(SV::a_WeaponActive + 8, 1);
  Set(SV::a_WeaponActive + 12, 1);
  SetV(SV::a_WeaponTips + 4 + 12, {1, 2, 3});
  // Only the active weapons are checked, at their tips; nothing crosses the
  // blade here, so the contact bit is cleared.
  Set(SV::i_StateFlags, 0x4);
  SandMan_fn_UpdateMoveFlags(a_);
  EXPECT_EQ(calls_.Named("SandMan_fn_CheckForWeaponCollision"),
            (std::vector<std::string>{"SandMan_fn_CheckForWeaponCollision " + W(a_) + " " + W(w2) + " 1 2 3",
                                      "SandMan_fn_CheckForWeaponCollision " + W(a_) + " " + W(w3) + " 0 0 0"}));
  EXPECT_EQ(Int(SV::i_StateFlags) & 0x4, 0);
  // The second weapon's blade crosses the other soldier: the contact bit is
  // set and the third weapon is not asked.
  OBJ_tdst_GameObject* blade = Object(nullptr);
  bladetest::MakeBlade(blade, {0, 2, 0}, {0, 0, -1}, {0, 0, 1});
  bladetest::MakeBody(World(), b_, {0, 2, 0});
  Set(SV::a_Weapons + 8, static_cast<i32>(plat::PtrToWord(blade)));
  calls_.Clear();
  SandMan_fn_UpdateMoveFlags(a_);
  EXPECT_EQ(calls_.Named("SandMan_fn_CheckForWeaponCollision"),
            (std::vector<std::string>{"SandMan_fn_CheckForWeaponCollision " + W(a_) + " " + W(blade) + " 1 2 3"}));
  EXPECT_EQ(Int(SV::i_StateFlags) & 0x4, 0x4);
}

// A far slot asks for a path, except while an attack plays.
TEST_F(SandManGround, GoalPathNotDuringAnAttack) {
  Set(SV::o_Target, static_cast<i32>(plat::PtrToWord(Loose())));
  Set(SV::i_NavFlags, 0x2);
  const struct {
    i32 action;
    size_t paths;
  } cases[] = {{0x01000000 | 23, 0}, {0x01000000 | 19, 1}};
  for (const auto& c : cases) {
    SetV(SV::v_GoalPos, {0, 0, 0});
    SetV(SV::v_LayoutSlotPos, {9.5f, 2.5f, 0});
    Set(SV::i_Action, c.action);
    calls_.Clear();
    SandMan_fn_UpdateGoalPos(a_);
    ExpectVec(Vector(SV::v_GoalPos), {9.5f, 2.5f, 0});
    EXPECT_EQ(Called("SandMan_fn_RequestPath"), c.paths) << c.action;
  }
}

// The teleport puts the soldier on the ground two units from its target,
// towards its slot, on a free cell.
TEST_F(SandManGround, TeleportNextToTheTarget) {
  HeroWorld::Box({0, 0, -1}, {16, 16, 0});
  OBJ_tdst_GameObject* target = Loose();
  const Vec t{8.5f, 8.5f, 0};
  AI_EvalFunc_OBJSetPosition_C(target, &t);
  Set(SV::o_Target, static_cast<i32>(plat::PtrToWord(target)));
  SetV(SV::v_TargetPos, t);
  Place(a_, {2.5f, 2.5f, 0});
  SetV(SV::v_LayoutSlotPos, {12.5f, 8.5f, 0});
  Set(SV::i_PathIndex, -1);
  SandMan_fn_Teleport(a_);
  Vec at{};
  AI_EvalFunc_OBJGetPosition_C(a_, &at);
  const float dx = at.x - t.x, dy = at.y - t.y;
  EXPECT_LT(std::sqrt(dx * dx + dy * dy), 2.0f);
  EXPECT_GT(std::sqrt(dx * dx + dy * dy), 0.5f);
  EXPECT_EQ(Reported("AI Error: The Teleport Target position is ON the target"), 0u);
  EXPECT_EQ(Int(SV::i_PathIndex), 0);
  ExpectVec(Point(0), at, 1e-4f);
}

// The sight bit follows the sight test with a target and goes without one;
// no other bit comes with it.
TEST_F(SandManGround, SightBit) {
  Set(SV::o_Target, static_cast<i32>(plat::PtrToWord(Loose())));
  Set(SV::b_WatchTarget, 1);
  SetV(SV::v_ToTarget, {0, 0, 0});  // the sight test keeps the bit as it was
  Set(SV::i_StateFlags, 0x1000);
  SandMan_fn_UpdateMoveFlags(a_);
  EXPECT_EQ(Int(SV::i_StateFlags) & 0x1FFF, 0x1000);
  Set(SV::o_Target, 0);
  SandMan_fn_UpdateMoveFlags(a_);
  EXPECT_EQ(Int(SV::i_StateFlags) & 0x1FFF, 0);
}

// A goal that carries a network, or runs the network model, stands for the
// stored goal position.
TEST_F(SandManGround, BestTargetPosOfANetworkGoal) {
  OBJ_tdst_GameObject* net = Object(AI_LoadUniverseInstance(kNetInstance));
  const Vec g{3.5f, 3.5f, 0};
  AI_EvalFunc_OBJSetPosition_C(net, &g);
  SetV(SV::v_GoalPos, {6.5f, 2.5f, 0});
  Vec out{};
  SandMan_fn_GetBestTargetPos(a_, &out, net);
  ExpectVec(out, {6.5f, 2.5f, 0});
  // A plain goal object still stands for its own position.
  OBJ_tdst_GameObject* plain = Loose();
  const Vec p{9.5f, 9.5f, 0};
  AI_EvalFunc_OBJSetPosition_C(plain, &p);
  SandMan_fn_GetBestTargetPos(a_, &out, plain);
  ExpectVec(out, p);
  // Without a stored position: the null vector, reported twice.
  SetV(SV::v_GoalPos, {0, 0, 0});
  calls_.Clear();
  SandMan_fn_GetBestTargetPos(a_, &out, net);
  ExpectVec(out, {0, 0, 0});
  EXPECT_EQ(calls_.Named(kNullBest).size(), 2u);
}

// Engaging with a target and no next one gives up the slot; the stance
// timer runs out.
TEST_F(SandManGround, EngageWithATargetDropsTheSlot) {
  Set(SV::b_ActionDone, 1);
  Set(SV::o_Target, static_cast<i32>(plat::PtrToWord(Loose())));
  Set(SV::o_NextTarget, 0);
  Set(SV::i_LayoutSlot, 0);
  SetV(SV::v_LayoutSlotPos, {4, 4, 0});
  SetF(SV::f_StanceDuration, 5.0f);
  SetTrack(2, kEngage);
  Engage();
  EXPECT_EQ(Int(SV::i_LayoutSlot), -1);
  EXPECT_EQ(Float(SV::f_StanceDuration), 0.0f);
  EXPECT_EQ(Track(2), Function(kDecision2));
}

// Outside the fight band the soldier plans a path when it has none, or when
// its way point lies on the other side of its sight than the cell in front.
TEST_F(SandManGround, DodgeByTheWayPointSide) {
  const struct {
    i32 index;
    Vec point;
    size_t paths;
  } cases[] = {{0, {6.5f, 4.5f, 0}, 0}, {0, {4.5f, 4.5f, 0}, 1}, {-1, {6.5f, 4.5f, 0}, 1}};
  for (const auto& c : cases) {
    Set(SV::o_Target, static_cast<i32>(plat::PtrToWord(Loose())));
    Place(a_, {5.5f, 5.5f, 0});
    SetV(SV::v_Sight, {0, -1, 0});
    SetV(SV::v_TargetPos, {5.5f, 3.5f, 0});
    SetV(SV::v_LayoutSlotPos, {5.5f, 4.5f, 0});
    Set(SV::i_LayoutSlot, -1);  // outside the fight band
    Set(SV::b_DodgeMove, 0);
    Set(SV::i_Action, 19);
    Set(SV::i_CellFront, 32);
    Set(SV::i_PathIndex, c.index);
    SetPoint(0, c.point);
    AI_guc_FrameCounter = static_cast<u8>((5 - plat::PtrToWord(a_) / 4 % 5) % 5);
    // A new frame: the path-search turn is free again.
    soldiertest::SetQuietFrame(list_, true);
    calls_.Clear();
    SandMan_fn_UpdateDodge(a_);
    EXPECT_EQ(Called("SandMan_fn_RequestPath"), c.paths) << c.index << " " << c.point.x;
  }
}

}  // namespace

}  // namespace sand_man_paths_test

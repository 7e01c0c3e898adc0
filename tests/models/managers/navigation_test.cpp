// The navigation objects: start-up, the network queries on a small
// waypoint network, and the free-ground walk and combat point search on a
// navigation grid of 16 x 16 cells of 1 m at the origin.
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_grid.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/gao_load.h"
#include "collision/grid/grid.h"
#include "grid/grid_writer.h"
#include "models/managers/navigation/navigation.h"
#include "models/runtime/small_model_world.h"

namespace navigation_test {

namespace {

using V = MATH_tdst_Vector;
using Strings = std::vector<std::string>;
constexpr u32 kGrid = 0x6E620100u;
constexpr u32 kInit = 0x0800287eu, kPark = 0x0800287fu;

class Navigation : public smalltest::SmallModelWorld {
 protected:
  void TearDown() override {
    for (OBJ_tdst_GameObject* w : waypoints_) w->pst_Behaviour->pst_NetworkLinks = nullptr;
    for (P32<GRID_tdst_Group>& g : groups_) GRID_FreeGroup(&g);
    groups_.clear();
    while (GRID_guc_AllGrids_Count) GRID_RemoveGrid(GRID_gapst_AllGrids[0], 1);
    SmallModelWorld::TearDown();
  }

  void LoadNav(i32 mode, float radius = 4.0f, i32 indexedOnly = 0) {
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      gridtool::Grid g;
      g.cellDataKey = kGrid + 1;
      g.groupsX = 2, g.groupsY = 2, g.windowGroupsX = 2, g.windowGroupsY = 2;
      g.groupSize = 8;
      g.height = 0.0f;
      std::vector<std::vector<gridtool::Run>> groups(4);
      b.AddFile(kGrid + 1, gridtool::WriteCellData(groups, &g.offsets));
      b.AddFile(kGrid, gridtool::WriteGrid(g));
      b.AddFile(kGrid + 2, gridtool::WriteGroupFile({{kGrid, ".gri"}}));
    };
    LoadModel(NAVIGATION_gst_Model,
              {{"i_NavMode", {static_cast<u32>(mode)}}, {"f_Radius", {aitool::FloatWord(radius)}},
               {"b_IndexedOnly", {static_cast<u32>(indexedOnly)}}},
              {{kInit, MOD_Native<Navigation_Init>}, {kPark, MOD_Native<Navigation_Park>}}, {0, 0, 0, 0, 0});
    nav_ = hero_;
    v_ = Instance()->pc_VarsBuffer.get();
    groups_.emplace_back();
    LOA_AddRequest(kGrid + 2, LOA_Slot(&groups_.back()), GRID_LoadGroup, LOA_kMustExist);
    LOA_Resolve();
    GRID_AddGroupGrids(groups_.back().get());
    ASSERT_EQ(GRID_guc_AllGrids_Count, 1);
    calls_.Clear();
  }

  OBJ_tdst_GameObject* Waypoint() {
    OBJ_tdst_GameObject* w = Loose();
    waypoints_.push_back(w);
    return w;
  }
  // Links from the waypoint to the targets with their flags, all in the
  // network.
  void Links(OBJ_tdst_GameObject* from, const std::vector<std::pair<OBJ_tdst_GameObject*, u16>>& to) {
    OBJ_tdst_BehaviourParts* b = OBJ_EnsureBehaviourParts(from);
    auto* parts = static_cast<OBJ_tdst_NetworkLinks*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinks)));
    auto* entry = static_cast<OBJ_tdst_NetworkLinkEntry*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinkEntry)));
    auto* link = static_cast<OBJ_tdst_NetworkLink*>(MEM_AllocZeroed(to.size() * sizeof(OBJ_tdst_NetworkLink)));
    for (size_t i = 0; i < to.size(); ++i) {
      link[i].pst_Target = to[i].first;
      link[i].uw_Value = to[i].second;
      link[i].f_Length = 1.0f;
    }
    entry->pst_Network = network_;
    entry->ul_NbLinks = static_cast<u32>(to.size());
    entry->dst_Links = link;
    parts->p_Entries = entry;
    parts->ul_Count = 1;
    b->pst_NetworkLinks = parts;
  }
  void MakeNetwork() {
    network_ = static_cast<WOR_tdst_Network*>(MEM_AllocZeroed(sizeof(WOR_tdst_Network)));
    root_ = Waypoint();
    network_->pst_Root = root_;
    MOD_SetObjectWord(v_, NAVIGATION_C_Network, plat::PtrToWord(network_));
  }
  OBJ_tdst_GameObject* Next(OBJ_tdst_GameObject* from) {
    OBJ_tdst_GameObject* out = nav_;
    Navigation_GetNextNode(nav_, &out, from);
    return out;
  }
  void SetCell(float x, float y, i32 value) {
    const V at{x, y, 0};
    AI_EvalFunc_GRIDSetCellValue_C(nav_, &at, value);
  }
  void Block(i32 value) {
    for (i32 x = 0; x < 16; ++x)
      for (i32 y = 0; y < 16; ++y) SetCell(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, value);
  }

  OBJ_tdst_GameObject* nav_ = nullptr;
  OBJ_tdst_GameObject* root_ = nullptr;
  u8* v_ = nullptr;
  WOR_tdst_Network* network_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> waypoints_;
  std::vector<P32<GRID_tdst_Group>> groups_;
};

// Start-up: priority 64, no message box; network mode takes the network of
// the object's own links, combat mode raises the radius to 8. Park sets
// type flag 0x4000.
TEST_F(Navigation, StartUp) {
  LoadNav(2, 3.0f);
  nav_->ul_IdentityFlags |= 0x8000u;
  Instance()->apst_Tracks[0] = Function(kInit);
  Instance()->apst_Tracks[1] = Function(kPark);
  Step();
  EXPECT_EQ(nav_->pst_Behaviour->uc_AIPriority, 64);
  EXPECT_EQ(nav_->ul_IdentityFlags & 0x8000u, 0u);
  EXPECT_FLOAT_EQ(MOD_GetFloat(v_, NAVIGATION_C_Radius), 8.0f);
  EXPECT_NE(AI_EvalFunc_OBJTestTypeFlags_C(nav_, 0x4000u), 0u);
}

// A node's kind is its mode word, whatever it holds; an object without the
// node's variables, or none, is of kind 0.
TEST_F(Navigation, TheKindIsTheModeWord) {
  LoadNav(2);
  for (i32 mode : {2, 0, 7}) {
    MOD_SetInt(v_, NAVIGATION_C_NavMode, mode);
    i32 kind = -1;
    NetworkNode_GetKind(nav_, &kind);
    EXPECT_EQ(kind, mode);
    kind = -1;
    NetworkNode_GetKind(Waypoint(), &kind);
    EXPECT_EQ(kind, 0);
    kind = -1;
    NetworkNode_GetKind(nullptr, &kind);
    EXPECT_EQ(kind, 0);
  }
}

// The next waypoint by the flags of the indexed link: 0x1 keeps `from`,
// 0x1 with 0x4 gives the next one, 0x1 clear a random link of `from`.
TEST_F(Navigation, TheNextNodeFollowsTheLinkFlags) {
  LoadNav(0);
  MakeNetwork();
  OBJ_tdst_GameObject* from = Waypoint();
  OBJ_tdst_GameObject* next = Waypoint();
  OBJ_tdst_GameObject* other = Waypoint();
  Links(from, {{next, 0x1}, {other, 0}});
  EXPECT_EQ(Next(from), from);
  Links(from, {{next, 0x5}, {other, 0}});
  EXPECT_EQ(Next(from), next);
  Links(from, {{next, 0x4}, {other, 0}});
  for (int i = 0; i < 8; ++i) {
    OBJ_tdst_GameObject* got = Next(from);
    EXPECT_TRUE(got == next || got == other);
  }
  // A waypoint without links: a random link from the network's start.
  Links(root_, {{next, 0}});
  EXPECT_EQ(Next(other), root_);
  EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
}

TEST_F(Navigation, IndexedOnlyAnswersTheIndexedLink) {
  LoadNav(0, 4.0f, 1);
  MakeNetwork();
  OBJ_tdst_GameObject* from = Waypoint();
  OBJ_tdst_GameObject* next = Waypoint();
  Links(from, {{next, 0x1}});
  EXPECT_EQ(Next(from), next);
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
  EXPECT_EQ(Next(next), nullptr);
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
}

// A combat-mode object asked for a next node reports and answers `from`.
TEST_F(Navigation, ACombatObjectRefusesNetworkQueries) {
  LoadNav(2);
  MakeNetwork();
  OBJ_tdst_GameObject* from = Waypoint();
  OBJ_tdst_GameObject* next = Waypoint();
  Links(from, {{next, 0x5}});
  EXPECT_EQ(Next(from), from);
  EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{"AIC_ReportError AI Error: Invalid Navigation query"});
  i32 flags = -1;
  Navigation_GetLinkFlags(nav_, &flags, from, next);
  EXPECT_EQ(flags, 0);
}

TEST_F(Navigation, LinkFlagsOfAnExistingLink) {
  LoadNav(0);
  MakeNetwork();
  OBJ_tdst_GameObject* from = Waypoint();
  OBJ_tdst_GameObject* next = Waypoint();
  Links(from, {{next, 0x15}});
  i32 flags = -1;
  Navigation_GetLinkFlags(nav_, &flags, from, next);
  EXPECT_EQ(flags, 0x15);
  Navigation_GetLinkFlags(nav_, &flags, next, from);
  EXPECT_EQ(flags, 0);
  Navigation_GetLinkFlags(nav_, &flags, nullptr, next);
  EXPECT_EQ(flags, 0);
}

// The walk stops before a blocked cell (bit 0x20, or both 0x08 and 0x10)
// and at the grid's edge; a start equal to the end moves the end.
TEST_F(Navigation, TheWalkStopsAtBlockedGround) {
  LoadNav(2);
  const struct {
    const char* what;
    i32 cell;
    V from, to, want;
  } cases[] = {
      {"0x20", 0x20, {2, 2.5f, 0}, {10, 2.5f, 0}, {5.75f, 2.5f, 0}},
      {"0x18", 0x18, {2, 2.5f, 0}, {10, 2.5f, 0}, {5.75f, 2.5f, 0}},
      {"0x08 alone", 0x08, {2, 2.5f, 0}, {10, 2.5f, 0}, {9.5f, 2.5f, 0}},
      {"edge", 0, {12, 2.5f, 0}, {20, 2.5f, 0}, {15.75f, 2.5f, 0}},
      {"too short", 0x20, {2, 2.5f, 0}, {3, 2.5f, 0}, {2, 2.5f, 0}},
      {"0x20 along y", 0x20, {6.5f, 0, 0}, {6.5f, 8, 0}, {6.5f, 1.5f, 0}},
      {"same x, other y: not the same point", 0, {2, 2.5f, 0}, {2, 9.5f, 0}, {2, 9.25f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Block(0);
    SetCell(6.5f, 2.5f, c.cell);
    V to = c.to, out{};
    Navigation_WalkGrid(nav_, &out, &c.from, &to);
    EXPECT_NEAR(out.x, c.want.x, 1e-5f);
    EXPECT_NEAR(out.y, c.want.y, 1e-5f);
  }
  V from{2, 2.5f, 0}, to = from, out{};
  Navigation_WalkGrid(nav_, &out, &from, &to);
  EXPECT_FLOAT_EQ(to.x, 7.0f);
  EXPECT_FLOAT_EQ(to.y, 7.5f);
}

// A target straight above a blocked centre: C + (0.1, 0.1, 0) and the
// report; a target beside it (off in x, or in y only): 2.5 from C toward it.
TEST_F(Navigation, ADegenerateTargetIsBad) {
  LoadNav(2, 8.0f);
  OBJ_pst_GetAbsoluteMatrix(nav_)->T = {8, 8, 0};
  Block(0x20);
  const V above{8, 8, 1};
  V out{};
  Navigation_FindCombatPoint(nav_, &out, &above);
  EXPECT_FLOAT_EQ(out.x, 8.1f);
  EXPECT_FLOAT_EQ(out.y, 8.1f);
  EXPECT_FLOAT_EQ(out.z, 0.0f);
  EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{"AIC_ReportError AI Error: Combat Navigation AI - Is Bad"});
  const V beside{9, 8, 0};
  Navigation_FindCombatPoint(nav_, &out, &beside);
  EXPECT_FLOAT_EQ(out.x, 10.5f);
  EXPECT_FLOAT_EQ(out.y, 8.0f);
  const V behind{8, 7, 0};
  Navigation_FindCombatPoint(nav_, &out, &behind);
  EXPECT_FLOAT_EQ(out.x, 8.0f);
  EXPECT_FLOAT_EQ(out.y, 5.5f);
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
}

// On free ground a far target takes the first free candidate: a point of
// the area at least 4 from the target.
TEST_F(Navigation, AFarTargetTakesTheFirstCandidate) {
  LoadNav(2, 6.0f);
  OBJ_pst_GetAbsoluteMatrix(nav_)->T = {8, 8, 0};
  Block(0);
  const V target{8, 40, 0};
  V out{};
  Navigation_FindCombatPoint(nav_, &out, &target);
  const float fromCentre = std::hypot(out.x - 8.0f, out.y - 8.0f);
  EXPECT_GT(fromCentre, 4.0f);
  EXPECT_LE(fromCentre, 6.0f + 1e-4f);  // a point on the rim counts
  EXPECT_GE(std::hypot(out.x - target.x, out.y - target.y), 4.0f);
}

}  // namespace

}  // namespace navigation_test

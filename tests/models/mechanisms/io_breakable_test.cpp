// The breakable obstacle: set-up by size class, the grid cell and the hub
// registration, the hits and messages that break it (and those that do
// not), the hub's segment test with the hero's queue entries, the saved
// state, the per-frame sync and the vanishing.
#include "ai/library/ai_fact.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_time.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_breakable/io_breakable.h"
#include "models/enemies/sand_grid_map.h"

namespace io_breakable_test {

namespace {

using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr u32 kInit = 0x0800146Bu, kMessages = 0x0800146Au, kSync = 0x3200C22Cu, kVanish = 0x3300015Fu,
              kLeave = 0x32001165u, kSave = 0x32034339u;
constexpr u32 kHeroKey = 0xCC000431u, kQueueKey = 0x320031FAu, kGridKey = 0x6E000780u;
constexpr i32 kOwner = 0x2B0B;
const MATH_tdst_Vector kAt{3.5f, 3.5f, 0.0f};

class Breakable : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 10.0f;
    for (u32 key : {kHeroKey, kQueueKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
    auto base = extraWriter_;
    extraWriter_ = [base](bigtool::BigFileBuilder& b) {
      base(b);
      sandgrid::Write(b, kGridKey);
    };
  }
  void TearDown() override {
    grid_.Free();
    GRID_gul_Flags = 0;
    ENG_gf_GameTime = savedTime_;
    IoWorld::TearDown();
  }

  // The obstacle at kAt (the fixture's object), the hero and the queue
  // object under their keys, the grid when asked; the set-up runs once.
  void LoadObstacle(std::map<std::string, std::vector<u32>> initial = {}, bool grid = true, i32 hubEnabled = 1,
                    MATH_tdst_Vector heroAt = {3.5f, 6.0f, 0.0f}) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    LoadIo(IOBREAK_gst_Model, initial,
           {{kInit, MOD_Native<IO_Breakable_Init>},
            {kMessages, MOD_Native<IO_Breakable_HandleMessages>},
            {kSync, MOD_Native<IO_Breakable_SyncState>},
            {kVanish, MOD_Native<IO_Breakable_Vanish>},
            {kLeave, MOD_Native<IO_Breakable_Leave>},
            {kSave, MOD_Native<IO_Breakable_Save>}},
           {kInit, 0, 0, 0, 0}, hubEnabled);
    obstacle_ = hero_;
    Unmark(obstacle_);
    AI_EvalFunc_OBJSetPosition_C(obstacle_, &kAt);
    player_ = Thing(heroAt);
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), player_);
    queue_ = Thing();
    LOA_AddAddress(BIG_KeyToPos(kQueueKey), queue_);
    if (grid) grid_.Load(kGridKey);
    Step();
  }
  i32 Cell() { return AI_EvalFunc_GRIDGetCellValue_C(obstacle_, &kAt); }
  bool Hidden(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0; }
  float BreakTime() { return MOD_GetFloat(Buf(), IOBREAK_C_BreakTime); }
  Strings Queue() {
    Strings out = calls_.Named("TimedQueue_AddEntry");
    return out;
  }
  std::string Entry(const char* rest) { return "TimedQueue_AddEntry " + W(queue_) + " 1 " + rest; }
  void Frame() {
    ENG_gf_GameTime += 0.02f;
    Step();
  }

  float savedTime_ = 0.0f;
  sandgrid::Loaded grid_;
  OBJ_tdst_GameObject* obstacle_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
  OBJ_tdst_GameObject* queue_ = nullptr;
};

// Classes 4-7 take the large sound; B follows the class within its group of
// four; another class is reported and takes the small sound.
TEST_F(Breakable, SetUpBySizeClass) {
  struct Case {
    i32 size;
    u32 sound;
    float b;
    bool reported;
  } cases[] = {{0, 0xF006001Eu, 10.0f, false},   {3, 0xF006001Eu, 1000.0f, false}, {4, 0xF006001Du, 10.0f, false},
               {5, 0xF006001Du, 50.0f, false},   {7, 0xF006001Du, 1000.0f, false}, {8, 0xF006001Eu, 10.0f, false},
               {10, 0xF006001Eu, 200.0f, false}, {11, 0xF006001Eu, 1000.0f, false}, {12, 0xF006001Eu, 0.0f, true},
               {-1, 0xF006001Eu, 0.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    AI_FactoryReset(1);
    grid_.Free();
    calls_.Clear();
    LoadObstacle({{"mi_SizeClass", {U(c.size)}}});
    EXPECT_EQ(static_cast<u32>(MOD_GetInt(Buf(), IOBREAK_C_BreakSound)), MOD_ResolveSound(c.sound));
    EXPECT_EQ(MOD_GetFloat(Buf(), IOBREAK_C_BreakParamB), c.b);
    EXPECT_EQ(MOD_GetFloat(Buf(), IOBREAK_C_BreakParamA), c.reported ? 0.0f : 4.0f);
    EXPECT_EQ(MOD_GetFloat(Buf(), IOBREAK_C_BreakParamC), c.reported ? 0.0f : 20.0f);
    EXPECT_EQ(calls_.Named("AIC_ReportError IO_Breakable : invalid size class").size(), c.reported ? 1u : 0u);
  }
}

// A whole obstacle blocks its cell (32) and registers as a breakable; out of
// every grid it only registers; the track 0 handler is set.
TEST_F(Breakable, SetUpBlocksTheCellAndRegisters) {
  for (bool grid : {true, false}) {
    SCOPED_TRACE(grid);
    AI_FactoryReset(1);
    grid_.Free();
    LoadObstacle({}, grid);
    EXPECT_EQ(MOD_GetInt(Buf(), IOBREAK_C_CellBlocked), grid ? 1 : 0);
    if (grid) EXPECT_EQ(Cell(), 32);
    EXPECT_EQ(Registry(), (std::vector<std::pair<u32, i32>>{{plat::PtrToWord(obstacle_), 10}}));
    EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(kMessages));
    EXPECT_EQ(BreakTime(), 0.0f);
  }
}

// Only hits with bits 0-3 = 4 and bits 4-7 = 1 break it; trap hits carry 1 in
// bits 0-3. A second break of any kind does nothing.
TEST_F(Breakable, HitsOfTheRightTypeBreakIt) {
  struct Case {
    i32 type;
    bool breaks;
  } cases[] = {{0x14, true}, {0x714, true}, {0x11, false}, {0x24, false}, {0x04, false}, {0x10, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    AI_FactoryReset(1);
    grid_.Free();
    LoadObstacle();
    Instance()->apst_Tracks[0] = Function(kMessages);
    calls_.Clear();
    Send(obstacle_, 1, c.type);
    Frame();
    EXPECT_EQ(BreakTime() != 0.0f, c.breaks);
    EXPECT_EQ(Cell(), c.breaks ? 0 : 32);
    EXPECT_EQ(Registry().size(), c.breaks ? 0u : 1u);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), c.breaks ? Function(kVanish) : nullptr);
    if (!c.breaks) continue;
    // Broken is final: another hit, a message or the hub change nothing.
    const float when = BreakTime();
    Frame();
    calls_.Clear();
    Send(obstacle_, 1, 0x14);
    Send(obstacle_, 110, 0);
    Frame();
    IO_Breakable_fn_Break(obstacle_);
    EXPECT_EQ(BreakTime(), when);
    EXPECT_TRUE(Queue().empty());
  }
}

// The hero within 3 (squared distance below 9) feels the break: 0.15 s / 150
// for a hit, 0.125 s / 140 through the hub; message 110 adds nothing.
TEST_F(Breakable, TheHeroNearbyGetsAQueueEntry) {
  struct Case {
    const char* how;
    float heroDistance;
    const char* entry;  // null: none
  } cases[] = {{"hit", 2.99f, "0.150000006 150 150"}, {"hit", 3.01f, nullptr},
               {"hub", 2.5f, "0.125 140 140"},       {"hub", 3.01f, nullptr},
               {"message", 1.0f, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.heroDistance));
    AI_FactoryReset(1);
    grid_.Free();
    LoadObstacle({}, true, 1, {kAt.x, kAt.y + c.heroDistance, 0.0f});
    calls_.Clear();
    const std::string how = c.how;
    if (how == "hub") {
      // The hero's sword segment through the obstacle, as the hub tests it.
      obstacle_->pst_BV->st_Min = MATH_tdst_Vector{-0.5f, -0.5f, -0.5f};
      obstacle_->pst_BV->st_Max = MATH_tdst_Vector{0.5f, 0.5f, 0.5f};
      const MATH_tdst_Vector a{kAt.x - 1.0f, kAt.y, 0.0f}, b{kAt.x + 1.0f, kAt.y, 0.0f};
      IO_ListenerHub_BreakObjectsNearSegment(hub_, &a, &b);
    } else {
      Send(obstacle_, how == "hit" ? 1 : 110, how == "hit" ? 0x14 : 0);
      Frame();
    }
    EXPECT_NE(BreakTime(), 0.0f);
    EXPECT_EQ(Queue(), c.entry ? Strings{Entry(c.entry)} : Strings{});
    // The obstacle left the hub and freed its cell either way.
    EXPECT_TRUE(Registry().empty());
    EXPECT_EQ(Cell(), 0);
  }
}

// Through the hub: only the obstacles near the segment break, each once, and
// the type flag 0x4000 goes; the far one stays whole and registered.
TEST_F(Breakable, TheHubBreaksTheNearOnesOnce) {
  LoadObstacle();
  obstacle_->pst_BV->st_Min = MATH_tdst_Vector{-0.5f, -0.5f, -0.5f};
  obstacle_->pst_BV->st_Max = MATH_tdst_Vector{0.5f, 0.5f, 0.5f};
  OBJ_tdst_GameObject* plain = Thing({kAt.x, kAt.y + 0.2f, 0.0f});  // no breakable model: only reported
  plain->pst_BV->st_Min = obstacle_->pst_BV->st_Min;
  plain->pst_BV->st_Max = obstacle_->pst_BV->st_Max;
  IO_ListenerHub_RegisterObject(hub_, 10, plain);
  AI_EvalFunc_OBJSetTypeFlags_C(obstacle_, 0x4000, 0);
  calls_.Clear();
  const MATH_tdst_Vector a{kAt.x, kAt.y - 1.0f, 0.0f}, b{kAt.x, kAt.y + 1.0f, 0.0f};
  IO_ListenerHub_BreakObjectsNearSegment(hub_, &a, &b);
  IO_ListenerHub_BreakObjectsNearSegment(hub_, &a, &b);
  EXPECT_EQ(calls_.Named("IO_Breakable_fn_Break"),
            (Strings{"IO_Breakable_fn_Break " + W(obstacle_), "IO_Breakable_fn_Break " + W(plain),
                     "IO_Breakable_fn_Break " + W(plain)}));
  EXPECT_EQ(Registry(), (std::vector<std::pair<u32, i32>>{{plat::PtrToWord(plain), 10}}));
  EXPECT_EQ(obstacle_->pst_Behaviour->uw_BehaviourFlags & 0x4000u, 0u);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kVanish));
}

// Broken, it disappears 3 s later (not before) and its track ends.
TEST_F(Breakable, VanishesThreeSecondsAfterBreaking) {
  LoadObstacle();
  Send(obstacle_, 110, 0);
  Frame();
  const float broke = BreakTime();
  ASSERT_NE(broke, 0.0f);
  EXPECT_FALSE(Hidden(obstacle_));
  int frames = 0;
  while (!Hidden(obstacle_) && frames < 10000) {
    Frame();
    ++frames;
  }
  EXPECT_GE(ENG_gf_GameTime - broke, 3.0f);
  EXPECT_LT(ENG_gf_GameTime - broke, 3.03f);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
}

// The cell is freed with the grid's override on, and the override is 0
// afterwards whatever it was; nothing happens while the cell is not blocked.
TEST_F(Breakable, FreeingTheCellResetsTheOverride) {
  LoadObstacle();
  ASSERT_EQ(Cell(), 32);
  GRID_gul_Flags = 1;
  IO_Breakable_fn_FreeGridCell(obstacle_);
  EXPECT_EQ(Cell(), 0);
  EXPECT_EQ(GRID_gul_Flags, 0u);
  EXPECT_EQ(MOD_GetInt(Buf(), IOBREAK_C_CellBlocked), 0);
  // Not blocked: the cell and the flag are left alone.
  AI_EvalFunc_GRIDSetCellValue_C(obstacle_, &kAt, 32);
  GRID_gul_Flags = 1;
  IO_Breakable_fn_FreeGridCell(obstacle_);
  EXPECT_EQ(Cell(), 32);
  EXPECT_EQ(GRID_gul_Flags, 1u);
  // Blocking twice writes once.
  AI_EvalFunc_GRIDSetCellValue_C(obstacle_, &kAt, 0);
  IO_Breakable_fn_BlockGridCell(obstacle_);
  EXPECT_EQ(Cell(), 32);
  AI_EvalFunc_GRIDSetCellValue_C(obstacle_, &kAt, 5);
  IO_Breakable_fn_BlockGridCell(obstacle_);
  EXPECT_EQ(Cell(), 5);
}

// The broken state is saved by owner key and comes back broken and hidden,
// neither blocking nor registering; without a key nothing is kept.
TEST_F(Breakable, TheBrokenStateSurvivesALoad) {
  for (i32 owner : {kOwner, -1}) {
    SCOPED_TRACE(owner);
    AI_FactoryReset(1);
    grid_.Free();
    LoadObstacle({{"mk_owner", {U(owner)}}});
    Send(obstacle_, 110, 0);
    Frame();
    Send(obstacle_, 7, 1);
    Frame();
    if (owner == -1) EXPECT_FALSE(AI_EvalFunc_FACTFind_C(static_cast<u32>(-1)));
    grid_.Free();
    LoadObstacle({{"mk_owner", {U(owner)}}});
    const bool kept = owner != -1;
    EXPECT_EQ(BreakTime() != 0.0f, kept);
    EXPECT_EQ(Hidden(obstacle_), kept);
    EXPECT_EQ(Cell(), kept ? 0 : 32);
    EXPECT_EQ(Registry().size(), kept ? 0u : 1u);
  }
}

// Leaving saves; a whole obstacle leaves the hub (while it is on) and frees
// its cell.
TEST_F(Breakable, LeavingSavesAndFreesTheCell) {
  for (i32 hubOn : {1, 0}) {
    SCOPED_TRACE(hubOn);
    AI_FactoryReset(1);
    grid_.Free();
    LoadObstacle({}, true, hubOn);
    MOD_SetInt(StateVars(), IOHUB_C_GsHubEnabled, hubOn);
    Instance()->apst_Tracks[0] = Function(kLeave);
    Frame();
    EXPECT_EQ(Cell(), 0);
    EXPECT_EQ(Registry().size(), hubOn ? 0u : 1u);
    EXPECT_TRUE(AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)));
    EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 0);
  }
}

// The sync re-applies a state changed under the model (a rewind): broken
// while blocking frees and hides; whole while not blocking blocks, shows and
// registers again.
TEST_F(Breakable, SyncAppliesTheStateThatChangedUnderIt) {
  LoadObstacle();
  // The obstacle's visual, whose flag 0x08 the sync clears and sets again.
  OBJ_ChangeIdentityFlags(obstacle_, obstacle_->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, obstacle_->ul_IdentityFlags);
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(obstacle_);
  ASSERT_NE(visual, nullptr);
  visual->uc_VisualFlags = 0x18;
  Instance()->apst_Tracks[1] = Function(kSync);
  MOD_SetFloat(Buf(), IOBREAK_C_BreakTime, 5.0f);
  Frame();
  EXPECT_EQ(Cell(), 0);
  EXPECT_TRUE(Hidden(obstacle_));
  EXPECT_EQ(visual->uc_VisualFlags, 0x10);
  EXPECT_EQ(MOD_GetInt(Buf(), IOBREAK_C_CellBlocked), 0);
  IO_ListenerHub_UnregisterObject(hub_, 10, obstacle_);
  MOD_SetFloat(Buf(), IOBREAK_C_BreakTime, 0.0f);
  Frame();
  EXPECT_EQ(Cell(), 32);
  EXPECT_FALSE(Hidden(obstacle_));
  EXPECT_EQ(visual->uc_VisualFlags, 0x18);
  EXPECT_EQ(Registry(), (std::vector<std::pair<u32, i32>>{{plat::PtrToWord(obstacle_), 10}}));
  // In step: nothing more happens.
  calls_.Clear();
  Frame();
  EXPECT_EQ(Registry().size(), 1u);
}

}  // namespace

}  // namespace io_breakable_test

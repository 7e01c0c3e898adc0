// The grid blocker and the linked breakable pieces: selectors, automatic
// switching, the grid changes by kind, and pieces that bring each other down
// once each, rings included.
#include "ai/library/ai_grid.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_grid_blocker/io_grid_blocker.h"
#include "models/mechanisms/io_linked_breakable/io_linked_breakable.h"
#include "models/enemies/sand_grid_map.h"

namespace io_grid_blocker_test {

namespace {

using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr u32 kInit = 0x32003671u, kStart = 0x32003672u, kRun = 0x3200366Eu;
constexpr u32 kListen = 0x33001182u;
constexpr u32 kGridKey = 0x6E000790u;

class GridBlocker : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 10.0f;
    auto base = extraWriter_;
    extraWriter_ = [base](bigtool::BigFileBuilder& b) {
      base(b);
      sandgrid::Write(b, kGridKey);
    };
  }
  void TearDown() override {
    grid_.Free();
    ENG_gf_GameTime = savedTime_;
    IoWorld::TearDown();
  }
  // The blocker over the cells (2, 2) to (4, 3); set-up and start run once.
  void LoadBlocker(const std::map<std::string, std::vector<u32>>& initial, bool grid = true) {
    grid_.Free();
    LoadIo(IOGRIDBLOCK_gst_Model, initial,
           {{kInit, MOD_Native<IO_GridBlocker_fn_Init>},
            {kStart, MOD_Native<IO_GridBlocker_fn_Start>},
            {kRun, MOD_Native<IO_GridBlocker_fn_Run>}},
           {kInit, kStart, 0, 0, 0});
    Unmark(hero_);
    const MATH_tdst_Vector at{3.5f, 3.0f, 0.0f};
    AI_EvalFunc_OBJSetPosition_C(hero_, &at);
    hero_->pst_BV->st_Min = hero_->pst_BV->st_BoxMin = MATH_tdst_Vector{-1.0f, -0.5f, 0.0f};
    hero_->pst_BV->st_Max = hero_->pst_BV->st_BoxMax = MATH_tdst_Vector{1.0f, 0.5f, 0.0f};
    if (grid) grid_.Load(kGridKey);
    Step();
  }
  // The cells (2..4, 2..3) as one string per row.
  Strings Cells() {
    Strings out;
    for (int y = 2; y <= 3; ++y) {
      std::string row;
      for (int x = 2; x <= 4; ++x) {
        const MATH_tdst_Vector p{x + 0.5f, y + 0.5f, 0.0f};
        row += std::to_string(AI_EvalFunc_GRIDGetCellValue_C(hero_, &p)) + (x < 4 ? " " : "");
      }
      out.push_back(row);
    }
    return out;
  }
  i32 IsOn() { return MOD_GetInt(Buf(), IOGRIDBLOCK_C_IsOn); }
  float SwitchTime() { return MOD_GetFloat(Buf(), IOGRIDBLOCK_C_SwitchTime); }
  void Frame() {
    ENG_gf_GameTime += 0.02f;
    Step();
  }

  float savedTime_ = 0.0f;
  sandgrid::Loaded grid_;
};

TEST_F(GridBlocker, SetUpReadsTheBoxAndTheSelectors) {
  LoadBlocker({{"mi_OnSelector", {999999}}, {"mi_OffSelector", {U(0x30000 | 120)}}});
  MATH_tdst_Vector lo, hi;
  MOD_GetVector(Buf(), IOGRIDBLOCK_C_RectMin, &lo);
  MOD_GetVector(Buf(), IOGRIDBLOCK_C_RectMax, &hi);
  EXPECT_EQ(lo.x, 2.5f);
  EXPECT_EQ(lo.y, 2.5f);
  EXPECT_EQ(hi.x, 4.5f);
  EXPECT_EQ(hi.y, 3.5f);
  EXPECT_EQ(MOD_GetInt(Buf(), IOGRIDBLOCK_C_OnSelector), 110);
  EXPECT_EQ(MOD_GetInt(Buf(), IOGRIDBLOCK_C_AutoOn), 1);
  EXPECT_EQ(MOD_GetInt(Buf(), IOGRIDBLOCK_C_OffSelector), 0x30000 | 120);
  EXPECT_EQ(MOD_GetInt(Buf(), IOGRIDBLOCK_C_AutoOff), 0);
  EXPECT_EQ(SwitchTime(), 10.0f);
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(kRun));
}

// Kind 1 adds 24 and takes it off again; kind 2 adds 32; another kind only
// toggles. A second on message adds nothing.
TEST_F(GridBlocker, KindsChangeTheGrid) {
  struct Case {
    i32 kind;
    Strings on, off;
  } cases[] = {{1, {"24 24 24", "24 24 24"}, {"0 0 0", "0 0 0"}},
               {2, {"32 32 32", "32 32 32"}, {"32 32 32", "32 32 32"}},  // the grid keeps walls of 32
               {3, {"0 0 0", "0 0 0"}, {"0 0 0", "0 0 0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    LoadBlocker({{"mi_OnSelector", {110}}, {"mi_OffSelector", {111}}, {"mi_BlockKind", {U(c.kind)}}});
    Send(hero_, 110, 0);
    Frame();
    EXPECT_EQ(IsOn(), 1);
    EXPECT_EQ(Cells(), c.on);
    EXPECT_EQ(SwitchTime(), ENG_gf_GameTime);
    Send(hero_, 110, 0);
    Frame();
    EXPECT_EQ(Cells(), c.on);
    Send(hero_, 111, 0);
    Frame();
    EXPECT_EQ(IsOn(), 0);
    EXPECT_EQ(Cells(), c.off);
  }
}

// A selector above 0xFFFF also asks for the type; other messages are dropped.
TEST_F(GridBlocker, SelectorsWithATypeMatchIt) {
  LoadBlocker({{"mi_OnSelector", {U(0x50000 | 300)}},
               {"mi_OffSelector", {301}},
               {"mi_BlockKind", {1}},
               {"mf_AutoOnDelay", {iotest::F(0.1f)}}});
  // Without 999999 no delay switches it.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(IsOn(), 0);
  Send(hero_, 300, 4);
  Send(hero_, 110, 0);
  Frame();
  EXPECT_EQ(IsOn(), 0);
  Send(hero_, 300, 5);
  Frame();
  EXPECT_EQ(IsOn(), 1);
  Send(hero_, 301, 77);
  Frame();
  EXPECT_EQ(IsOn(), 0);
}

// Without a grid a switch message leaves the state and the switch time.
TEST_F(GridBlocker, NoGridNoSwitch) {
  LoadBlocker({{"mi_OnSelector", {110}}, {"mi_OffSelector", {111}}, {"mi_BlockKind", {1}}}, false);
  const float before = SwitchTime();
  Send(hero_, 110, 0);
  Frame();
  EXPECT_EQ(IsOn(), 0);
  EXPECT_EQ(SwitchTime(), before);
}

// 999999 on both: 110 and 111 answer, and the blocker switches itself back
// after its delay (not before); a delay of 0 never switches back.
TEST_F(GridBlocker, AutomaticSwitchingAfterTheDelay) {
  for (float delay : {0.5f, 0.0f}) {
    SCOPED_TRACE(delay);
    LoadBlocker({{"mi_OnSelector", {999999}},
                 {"mi_OffSelector", {999999}},
                 {"mi_BlockKind", {1}},
                 {"mf_AutoOffDelay", {iotest::F(delay)}},
                 {"mf_AutoOnDelay", {iotest::F(100.0f)}}});
    Send(hero_, 110, 0);
    Frame();
    ASSERT_EQ(IsOn(), 1);
    const float on = SwitchTime();
    int frames = 0;
    while (IsOn() && frames < 3000) {
      Frame();
      ++frames;
    }
    if (delay > 0.0f) {
      EXPECT_EQ(IsOn(), 0);
      EXPECT_GE(ENG_gf_GameTime - on, delay);
      EXPECT_LT(ENG_gf_GameTime - on, delay + 0.05f);
      EXPECT_EQ(Cells(), (Strings{"0 0 0", "0 0 0"}));
    } else {
      EXPECT_EQ(IsOn(), 1);
    }
  }
}

// Start with mi_StartOn: the blocker is on after its first frames.
TEST_F(GridBlocker, StartsOnWhenAsked) {
  LoadBlocker({{"mi_OnSelector", {110}}, {"mi_OffSelector", {111}}, {"mi_BlockKind", {1}}, {"mi_StartOn", {1}}});
  Frame();
  EXPECT_EQ(IsOn(), 1);
  EXPECT_EQ(Cells(), (Strings{"24 24 24", "24 24 24"}));
}

// ---------------------------------------------------------------------------
// Linked pieces

class LinkedPieces : public iotest::IoWorld {
 protected:
  void LoadPieces(int n, const std::vector<i32>& states) {
    std::map<std::string, std::vector<u32>> initial{{"ai_BreakActions", {10, 11, 12, 13}}};
    LoadModel(IOLINKBREAK_gst_Model, initial, {{kListen, MOD_Native<IO_LinkedBreakable_fn_Listen>}},
              {kListen, 0, 0, 0, 0}, n);
    for (int i = 0; i < n; ++i) {
      Unmark(objects_[i]);
      MOD_SetInt(VarsOf(objects_[i]), IOLINKBREAK_C_BreakState, states[i]);
    }
  }
  // Link element (j, i) of the piece.
  void Link(int piece, int j, int i, OBJ_tdst_GameObject* to) {
    MOD_SetObjectWord(VarsOf(objects_[piece]), IOLINKBREAK_C_LinkedPieces + 8 + 4 * static_cast<u32>(j + 4 * i),
                      plat::PtrToWord(to));
  }
  i32 State(int piece) { return MOD_GetInt(VarsOf(objects_[piece]), IOLINKBREAK_C_BreakState); }
  std::string Action(int piece, int action) {
    return "AI_EvalFunc_ACTSetAction_C " + W(objects_[piece]) + " " + std::to_string(action);
  }
};

// Only bits 0-3 = 4, 4-7 = 1 and 8-10 = 1 break a piece.
TEST_F(LinkedPieces, OnlyOneHitTypeBreaks) {
  struct Case {
    i32 id, type;
    bool breaks;
  } cases[] = {{1, 0x114, true},  {1, 0xF114, true}, {1, 0x14, false}, {1, 0x214, false},
               {1, 0x514, false}, {1, 0x124, false}, {1, 0x113, false}, {2, 0x114, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << std::hex << c.type);
    LoadPieces(1, {1});
    Send(objects_[0], c.id, c.type);
    calls_.Clear();
    Step();
    EXPECT_EQ(State(0), c.breaks ? 4 : 1);
    EXPECT_EQ(calls_.Named("AI_EvalFunc_ACTSetAction_C"), c.breaks ? Strings{Action(0, 11)} : Strings{});
  }
}

// A piece plays the action of its state; linked pieces in a ring of three
// (and a piece naming itself) break once each; a piece already broken plays
// nothing; a state outside 0-3 breaks without an action.
TEST_F(LinkedPieces, AStructureComesDownOnce) {
  LoadPieces(5, {2, 0, 3, 4, 9});
  Link(0, 1, 0, objects_[1]);
  Link(1, 3, 1, objects_[2]);
  Link(2, 0, 0, objects_[0]);  // the ring closes
  Link(2, 2, 1, objects_[2]);  // itself
  Link(0, 0, 1, objects_[3]);  // already broken
  Link(1, 0, 0, objects_[4]);  // a state outside the table
  calls_.Clear();
  IO_LinkedBreakable_Break(objects_[0]);
  EXPECT_EQ(calls_.Named("AI_EvalFunc_ACTSetAction_C"), (Strings{Action(0, 12), Action(1, 10), Action(2, 13)}));
  EXPECT_EQ(calls_.Named("IO_LinkedBreakable_Break").size(), 7u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(State(i), 4) << i;
}

}  // namespace

}  // namespace io_grid_blocker_test

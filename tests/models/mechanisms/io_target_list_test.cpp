// The switch target list: the on/off message per target and state through
// the delayed-message list, the hub message of the state's key, the
// targets' switch procedure, and the plain delayed sends.
#include "models/level/gp13_puzzle/gp13_puzzle.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_target_list/io_target_list.h"

namespace io_target_list_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;

// A moon-rod puzzle model beside the list: the targets of a list that sends
// no messages are puzzles.
constexpr u32 kPuzzleVars = 0x6E000710u, kPuzzleModel = 0x6E000711u, kPuzzleInstance = 0x6E000712u;

class TargetList : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    auto base = extraWriter_;
    extraWriter_ = [base](bigtool::BigFileBuilder& b) {
      base(b);
      std::string error;
      aitool::Vars v;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(GP13PUZZLE_gst_Model), &v, &error)) << error;
      b.AddFile(kPuzzleVars, aitool::VarsFile(v));
      b.AddFile(kPuzzleModel, aitool::ModelFile({{kPuzzleVars, ".ova"}}));
      b.AddFile(kPuzzleInstance, aitool::InstanceFile(kPuzzleModel, 0));
    };
  }
  // Four targets with delays 0, 0.5, 1 and 2 s.
  void LoadList(std::map<std::string, std::vector<u32>> initial) {
    initial.try_emplace("mi_SendMessages", std::vector<u32>{1});
    initial.try_emplace("mi_OnKey", std::vector<u32>{U(-1)});
    initial.try_emplace("mi_OffKey", std::vector<u32>{U(-1)});
    LoadIo(IOTARGET_gst_Model, initial, {}, {0, 0, 0, 0, 0});
    list_ = hero_;
    const float delays[] = {0.0f, 0.5f, 1.0f, 2.0f};
    targets_.clear();
    for (i32 k = 0; k < IOTARGET_C_NbTargets; ++k) {
      targets_.push_back(Thing());
      MOD_SetObjectWord(Buf(), At(IOTARGET_C_Targets, k), plat::PtrToWord(targets_.back()));
      MOD_SetFloat(Buf(), At(IOTARGET_C_Delays, k), k < 4 ? delays[k] : 3.0f);
    }
    listener_ = Thing();
    IO_ListenerHub_AddListener(hub_, listener_);
  }
  void Actions(u32 array, const std::vector<i32>& actions) {
    for (size_t k = 0; k < actions.size(); ++k) MOD_SetInt(Buf(), At(array, static_cast<i32>(k)), actions[k]);
  }
  std::string Msg(i32 k, i32 type, const char* value, const char* delay) {
    return W(targets_[k]) + " 2 " + std::to_string(type) + " 0 " + value + " " + delay;
  }
  // The hub messages the listener got: their values.
  std::vector<i32> HubValues() {
    std::vector<i32> out;
    for (const AI_tdst_Message& m : Box(listener_)) {
      EXPECT_EQ(m.i_Id, 2);
      EXPECT_EQ(m.i_Type, 352);
      EXPECT_EQ(m.pst_Sender.get(), list_);
      out.push_back(m.i_Value);
    }
    return out;
  }
  OBJ_tdst_GameObject* list_ = nullptr;
  OBJ_tdst_GameObject* listener_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> targets_;
};

// Action 1 gives 206, 2 gives 207, anything else the previous target's type
// (0 before the first); each message carries the notify value and goes
// through the delayed list with its target's delay, 0 included.
TEST_F(TargetList, EachTargetGetsTheTypeOfItsActionAfterItsDelay) {
  LoadList({{"mi_TargetCount", {4}}, {"mf_NotifyValue", {F(2.5f)}}, {"mi_OnKey", {77}}, {"mi_OffKey", {88}}});
  Actions(IOTARGET_C_ActionsState0, {0, 1, 0, 2});
  Actions(IOTARGET_C_ActionsState1, {2, 5, 1, 0});
  Actions(IOTARGET_C_ActionsState2, {2, 1, 2, 2});
  struct Case {
    i32 state;
    std::vector<i32> types;
    std::vector<i32> hub;
  } cases[] = {
      {0, {0, 206, 206, 207}, {77}},
      {1, {207, 207, 206, 206}, {77}},
      {2, {207, 206, 207, 207}, {88}},
      {3, {0, 0, 0, 0}, {}},  // no actions for it, and no key
  };
  const char* delays[] = {"0", "0.5", "1", "2"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    IO_TargetList_Notify(list_, c.state);
    Strings want;
    for (i32 k = 0; k < 4; ++k) want.push_back(Msg(k, c.types[k], "2.5", delays[k]));
    EXPECT_EQ(Delayed(), want);
    EXPECT_EQ(HubValues(), c.hub);
  }
}

TEST_F(TargetList, NoTargetsStillTellTheHubByTheStatesKey) {
  struct Case {
    i32 count, onKey, offKey, state;
    std::vector<i32> hub;
  } cases[] = {
      {0, 5, 6, 0, {5}}, {0, 5, 6, 1, {5}}, {0, 5, 6, 2, {6}},
      {0, -1, 6, 0, {}}, {0, 5, -1, 2, {}}, {-3, 5, 6, 1, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.state);
    LoadList({{"mi_TargetCount", {U(c.count)}}, {"mi_OnKey", {U(c.onKey)}}, {"mi_OffKey", {U(c.offKey)}}});
    IO_TargetList_Notify(list_, c.state);
    EXPECT_EQ(Delayed(), Strings{});
    EXPECT_EQ(HubValues(), c.hub);
  }
}

// A count above the ten the arrays hold notifies the ten.
TEST_F(TargetList, CountsAboveTenAreClamped) {
  LoadList({{"mi_TargetCount", {50}}});
  Actions(IOTARGET_C_ActionsState0, std::vector<i32>(10, 1));
  IO_TargetList_Notify(list_, 0);
  EXPECT_EQ(Delayed().size(), 10u);
  IO_TargetList_SendDelayed(list_, 239);
  EXPECT_EQ(Delayed().size(), 10u);
}

// Without messages each target in use runs its own switch: a moon-rod
// puzzle is no longer busy; with its move still running it locks its two
// handles, else it brings their limits up to date.
TEST_F(TargetList, WithoutMessagesTheTargetsSwitchProcedureRuns) {
  LoadList({{"mi_TargetCount", {3}}, {"mi_SendMessages", {0}}, {"mi_OnKey", {9}}});
  struct Puzzle {
    OBJ_tdst_GameObject* o;
    OBJ_tdst_GameObject* lift;
    OBJ_tdst_GameObject* turn;
  };
  std::vector<Puzzle> puzzles;
  for (i32 k = 0; k < 4; ++k) {
    Puzzle p{Object(OwnInstance(kPuzzleInstance)), Object(OwnInstance(iotest::kLeverInstance)),
             Object(OwnInstance(iotest::kLeverInstance))};
    for (OBJ_tdst_GameObject* o : {p.o, p.lift, p.turn}) o->ul_StatusFlags &= ~modtest::kActiveInWorld;
    u8* v = VarsOf(p.o);
    MOD_SetInt(v, GP13_C_Busy, 1);
    MOD_SetInt(v, GP13_C_MoveRunning, k == 1 ? 0 : 1);
    MOD_SetObjectWord(v, GP13_C_LiftHandle, plat::PtrToWord(p.lift));
    MOD_SetObjectWord(v, GP13_C_TurnHandle, plat::PtrToWord(p.turn));
    MOD_SetObjectWord(Buf(), At(IOTARGET_C_Targets, k), plat::PtrToWord(p.o));
    puzzles.push_back(p);
  }
  calls_.Clear();
  IO_TargetList_Notify(list_, 1);
  for (i32 k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const Puzzle& p = puzzles[static_cast<size_t>(k)];
    // The fourth is beyond the count.
    EXPECT_EQ(MOD_GetInt(VarsOf(p.o), GP13_C_Busy), k < 3 ? 0 : 1);
    const i32 locked = k < 3 && k != 1 ? IOLEVER_C_FlagBlocked : 0;
    EXPECT_EQ(MOD_GetInt(VarsOf(p.lift), IOLEVER_C_Flags) & IOLEVER_C_FlagBlocked, locked);
    EXPECT_EQ(MOD_GetInt(VarsOf(p.turn), IOLEVER_C_Flags) & IOLEVER_C_FlagBlocked, locked);
    const std::string limits = "IO_RotatingLever_SetAngleLimits " + W(p.lift);
    bool limited = false;
    for (const std::string& c : calls_.Named("IO_RotatingLever_SetAngleLimits"))
      if (c.rfind(limits + " ", 0) == 0) limited = true;
    EXPECT_EQ(limited, k == 1);
  }
  EXPECT_EQ(Delayed(), Strings{});
  EXPECT_EQ(HubValues(), std::vector<i32>{9});
}

TEST_F(TargetList, DelayedSendsGoToEveryTargetWhileEnabled) {
  for (i32 enabled : {1, 0}) {
    SCOPED_TRACE(enabled);
    LoadList({{"mi_TargetCount", {2}}, {"mi_SwitchEnabled", {U(enabled)}}, {"mf_NotifyValue", {F(4.0f)}}});
    IO_TargetList_SendDelayed(list_, 260);
    EXPECT_EQ(Delayed(), (Strings{Msg(0, 260, "0", "0"), Msg(1, 260, "0", "0.5")}));
    IO_TargetList_SendDelayedIfEnabled(list_, 261);
    EXPECT_EQ(Delayed(), enabled ? (Strings{Msg(0, 261, "0", "0"), Msg(1, 261, "0", "0.5")}) : Strings{});
    EXPECT_EQ(HubValues(), std::vector<i32>{});
  }
}

}  // namespace

}  // namespace io_target_list_test

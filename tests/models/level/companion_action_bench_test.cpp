// The companion action bench: nothing while inactive; each active frame the
// hero and four level objects hidden and the hero told; pad buttons that
// step through the nine entries, show one again and play it.
#include "ai/library/ai_obj.h"
#include "base/input/input.h"
#include "models/level/companion_action_bench/companion_action_bench.h"
#include "models/runtime/small_model_world.h"

namespace companion_action_bench_test {

namespace {

using Strings = std::vector<std::string>;
std::string W(const OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

constexpr u32 kControl = 0x64001DB5u, kStartUp = 0x64001DB8u;

class Bench : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    for (u32 key : CABENCH_C_HiddenKeys) extraFiles_.push_back({key, {0, 0, 0, 0}});
  }
  void TearDown() override {
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    SmallModelWorld::TearDown();
  }
  // The bench with the entry and activity of the data; its start-up has
  // run once the call returns.
  void StartBench(i32 entry, i32 active) {
    if (bench_) bench_->ul_StatusFlags &= ~modtest::kActiveInWorld;  // an earlier bench leaves the AI pass
    player_ = Loose();
    player_->ul_StatusFlags |= modtest::kActiveInWorld;
    OBJ_gpst_MainActor = player_;
    companion_ = Loose();
    OBJ_gpst_SpecialActor = companion_;
    LoadModel(CABENCH_gst_Model, {{"i_Entry", {static_cast<u32>(entry)}}, {"b_Active", {static_cast<u32>(active)}}},
              {{kControl, MOD_Native<CompanionActionBench_Control>}, {kStartUp, MOD_Native<CompanionActionBench_StartUp>}},
              {kStartUp, 0, 0, 0, 0});
    bench_ = hero_;
    OBJ_SetFrameMark(bench_, World()->ul_AIPassCounter + 1, OBJ_C_Mark_AIPass);
    for (i32 k = 0; k < 4; ++k) {
      hidden_[k] = Loose();
      LOA_AddAddress(BIG_KeyToPos(CABENCH_C_HiddenKeys[k]), hidden_[k]);
    }
    u8* v = Instance()->pc_VarsBuffer.get();
    for (i32 i = 0; i < CABENCH_C_NbEntries; ++i) {
      places_[i] = Loose();
      targets_[i] = Loose();
      MOD_SetObjectWord(v, CABENCH_C_Places + 8 * static_cast<u32>(i), plat::PtrToWord(places_[i]));
      MOD_SetObjectWord(v, CABENCH_C_Targets + 8 * static_cast<u32>(i), plat::PtrToWord(targets_[i]));
    }
    for (i32 k = 0; k < 4; ++k) {
      interact_[k] = Loose();
      MOD_SetObjectWord(v, CABENCH_C_Interact0 + 4 * static_cast<u32>(k), plat::PtrToWord(interact_[k]));
    }
    Step();
    Instance()->apst_Tracks[0] = Function(kControl);
    Instance()->al_NodeSlots[0] = 0;
  }
  // One frame with the pad button just pressed (-1: none).
  void Frame(i32 button) {
    INO_gul_PrevButtons = INO_gul_Buttons;
    INO_gul_Buttons = button >= 0 ? 1u << button : 0u;
    calls_.Clear();
    Step();
  }
  Strings Orders() {
    Strings out;
    for (const std::string& c : calls_.calls)
      if (c.rfind("Selun_", 0) == 0) out.push_back(c);
    return out;
  }
  std::string O(const char* name, const OBJ_tdst_GameObject* arg = nullptr) const {
    return std::string("Selun_") + name + " " + W(companion_) + (arg ? " " + W(arg) : "");
  }
  Strings Show(i32 i) { return {O("ReleaseInteraction") + " 0", O("JoinHero"), O("GoToPosition", places_[i])}; }
  i32 Entry() { return MOD_GetInt(Instance()->pc_VarsBuffer.get(), CABENCH_C_Entry); }
  static bool Hidden(const OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0; }

  OBJ_tdst_GameObject* bench_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
  OBJ_tdst_GameObject* companion_ = nullptr;
  OBJ_tdst_GameObject* hidden_[4] = {};
  OBJ_tdst_GameObject* places_[9] = {};
  OBJ_tdst_GameObject* targets_[9] = {};
  OBJ_tdst_GameObject* interact_[4] = {};
};

// Inactive: no hiding, no message, no button heard (the start-up still
// shows the entry of the data).
TEST_F(Bench, NothingWhileInactive) {
  StartBench(4, 0);
  for (i32 button : {-1, 0, 2, 3, 1}) {
    Frame(button);
    EXPECT_EQ(Orders(), Strings{});
  }
  EXPECT_FALSE(Hidden(player_));
  for (OBJ_tdst_GameObject* o : hidden_) EXPECT_FALSE(Hidden(o));
  EXPECT_EQ(Box(player_).size(), 0u);
  EXPECT_EQ(Entry(), 4);
}

// Every active frame hides the hero and the four objects and sends the
// hero message 2 from the bench.
TEST_F(Bench, EachActiveFrameHidesAndTellsTheHero) {
  StartBench(0, 1);
  for (i32 i = 0; i < 2; ++i) {
    Frame(-1);
    EXPECT_TRUE(Hidden(player_));
    for (OBJ_tdst_GameObject* o : hidden_) EXPECT_TRUE(Hidden(o));
    const auto box = Box(player_);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 2);
    EXPECT_EQ(box[0].i_Type, 0);
    EXPECT_EQ(box[0].pst_Sender.get(), bench_);
    EXPECT_EQ(box[0].pst_Object.get(), bench_);
    AI_EvalFunc_OBJHide_C(player_, 0);
  }
  EXPECT_EQ(Orders(), Strings{});
}

// Button 2 steps forward (8 wraps to 0), button 3 back (0 wraps to 8),
// button 1 shows the entry again; each shows the entry it lands on.
TEST_F(Bench, ButtonsStepThroughTheEntries) {
  StartBench(7, 1);
  struct Beat {
    i32 button, entry;
  } script[] = {{2, 8}, {2, 0}, {1, 0}, {3, 8}, {3, 7}, {-1, 7}, {1, 7}};
  for (const Beat& b : script) {
    SCOPED_TRACE(testing::Message() << b.button << " " << b.entry);
    Frame(-1);
    Frame(b.button);
    EXPECT_EQ(Entry(), b.entry);
    EXPECT_EQ(Orders(), b.button > 0 ? Show(b.entry) : Strings{});
  }
}

// Button 0 plays the entry: 4 as an interaction with o_Interact1, 7 as a
// walk to its target; the selection stays.
TEST_F(Bench, ButtonZeroPlaysTheEntry) {
  StartBench(4, 1);
  Frame(0);
  Strings play = Show(4);
  play.push_back(O("ProcessInteraction", interact_[1]));
  EXPECT_EQ(Orders(), play);
  EXPECT_EQ(Entry(), 4);
  for (i32 i = 0; i < 3; ++i) {
    Frame(-1);
    Frame(2);
  }
  Frame(-1);
  Frame(0);
  play = Show(7);
  play.push_back(O("GoToObject", targets_[7]));
  EXPECT_EQ(Orders(), play);
  // Held down, the button does not play again.
  Frame(0);
  EXPECT_EQ(Orders(), Strings{});
}

// Entries 3-6 are interactions with o_Interact0-3; 2 and 7, on either side,
// are walks to their own target.
TEST_F(Bench, OnlyEntriesThreeToSixInteract) {
  struct Case {
    i32 entry, interact;  // interact: -1 for a walk
  } cases[] = {{2, -1}, {3, 0}, {5, 2}, {6, 3}, {7, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    AI_FactoryReset(1);
    StartBench(c.entry, 1);
    Frame(-1);
    Frame(0);
    Strings play = Show(c.entry);
    play.push_back(c.interact >= 0 ? O("ProcessInteraction", interact_[c.interact])
                                   : O("GoToObject", targets_[c.entry]));
    EXPECT_EQ(Orders(), play);
  }
}

// An entry outside 0-8 in the data is taken as entry 0.
TEST_F(Bench, AnEntryOutsideTheTableIsEntryZero) {
  for (i32 entry : {9, -1, 1000, -2147483647}) {
    SCOPED_TRACE(entry);
    AI_FactoryReset(1);
    calls_.Clear();
    StartBench(entry, 1);
    EXPECT_EQ(Orders(), Show(0));
    Frame(2);
    EXPECT_EQ(Entry(), 1);
    MOD_SetInt(Instance()->pc_VarsBuffer.get(), CABENCH_C_Entry, entry);
    Frame(-1);
    Frame(0);
    Strings play = Show(0);
    play.push_back(O("GoToObject", targets_[0]));
    EXPECT_EQ(Orders(), play);
  }
}

}  // namespace

}  // namespace companion_action_bench_test

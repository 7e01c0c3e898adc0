// Dialogue sequencer 72: the gate on the actor manager's flag word, its
// channels and one-shots with the orders to the companion, entering and
// leaving twice, and the forget step of its shutdown.
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_fact.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/level/dialogue_sequencer_72/dialogue_sequencer_72.h"
#include "models/runtime/small_model_world.h"

namespace dialogue_sequencer_72_test {

namespace {

constexpr u32 kHandle = 0x6400097Fu, kShutdown = 0x64000981u, kStartUp = 0x64000982u;
constexpr u32 kGameStateKey = 0xCC00008Eu;
constexpr u32 kStateVars = 0x6E000091u, kStateModel = 0x6E000092u, kStateInstance = 0x6E000093u;
constexpr u32 kManagerVars = 0x6E000094u, kManagerModel = 0x6E000095u, kManagerInstance = 0x6E000096u;

const MOD_tdst_VarLayout kStateLayout[] = {{260, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ManagerPresent"}};
const MOD_tdst_Model kStateModelLayout = {"GameState", kStateLayout, 1};

using Strings = std::vector<std::string>;
std::string W(OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

class Sequencer72 : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 key : {kGameStateKey, DLGSEQ72_C_ActorManagerKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars state;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(kStateModelLayout), &state, &error)) << error;
      b.AddFile(kStateVars, aitool::VarsFile(state));
      b.AddFile(kStateModel, aitool::ModelFile({{kStateVars, ".ova"}}));
      b.AddFile(kStateInstance, aitool::InstanceFile(kStateModel, 0));
      aitool::Vars manager;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(ACTORMANAGER_gst_Model), &manager, &error)) << error;
      b.AddFile(kManagerVars, aitool::VarsFile(manager));
      b.AddFile(kManagerModel, aitool::ModelFile({{kManagerVars, ".ova"}}));
      b.AddFile(kManagerInstance, aitool::InstanceFile(kManagerModel, 0));
    };
    LoadModel(DLGSEQ72_gst_Model, {{"ul_OwnerKey", {0xFFFFFFFFu}}},
              {{kHandle, MOD_Native<DialogueSequencer_72_HandleMessages>},
               {kShutdown, MOD_Native<DialogueSequencer_72_Shutdown>},
               {kStartUp, MOD_Native<DialogueSequencer_72_StartUp>}},
              {kStartUp, 0, 0, 0, 0});
    seq_ = hero_;
    OBJ_gpst_MainActor = player_ = Object(nullptr);
    player_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_AI;
    player_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    OBJ_gpst_SpecialActor = companion_ = Loose();
    actorManager_ = Object(AI_LoadUniverseInstance(kManagerInstance));
    LOA_AddAddress(BIG_KeyToPos(DLGSEQ72_C_ActorManagerKey), actorManager_);
    state_ = Object(AI_LoadUniverseInstance(kStateInstance));
    LOA_AddAddress(BIG_KeyToPos(kGameStateKey), state_);
    for (i32 i = 0; i < 3; ++i) {
      refs_[i] = Loose();
      MOD_SetObjectWord(Buf(), DLGSEQ72_C_Ref24 + 4 * static_cast<u32>(i), plat::PtrToWord(refs_[i]));
    }
    Step();
    Instance()->apst_Tracks[0] = Function(kHandle);
    Instance()->al_NodeSlots[0] = 0;
  }

  // A bit of the actor manager's flag word.
  void Gate(i32 bit, i32 on) { Actor_Manager_SetFlag(actorManager_, bit, on); }
  bool Flag(i32 bit) {
    i32 out = 0;
    Actor_Manager_TestFlag(actorManager_, &out, bit);
    return out != 0;
  }
  u8* Buf() { return Instance()->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  void Tell(i32 type, i32 value) { Send(seq_, 2, type, value); }
  // The companion's orders and the lines since the last look.
  Strings Orders() {
    Strings out;
    for (const std::string& c : calls_.calls)
      if (c.rfind("Selun_", 0) == 0 || c.rfind("AI_EvalFunc_SNDPlayVoice_C", 0) == 0)
        out.push_back(c);
    calls_.Clear();
    return out;
  }
  void HeroSpeed(float x) {
    const MATH_tdst_Vector s{x, 0.0f, 0.0f};
    AI_EvalFunc_DYNSetSpeed_C(player_, &s);
  }

  OBJ_tdst_GameObject* seq_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
  OBJ_tdst_GameObject* companion_ = nullptr;
  OBJ_tdst_GameObject* actorManager_ = nullptr;
  OBJ_tdst_GameObject* state_ = nullptr;
  OBJ_tdst_GameObject* refs_[3] = {};
};

// With the gate closed every message is dropped but the opening event:
// 352/7203 opens the gate (flag 18 on, flag 25 off) and runs one-shot 3;
// once one-shot 3 came, a closed gate stays closed.
TEST_F(Sequencer72, TheGateAndItsOpeningEvent) {
  Gate(25, 1);
  Tell(350, 7200);
  Tell(352, 7200);
  Step();
  EXPECT_EQ(Orders(), Strings{});
  EXPECT_EQ(Int(DLGSEQ72_C_Entered), 0);
  Tell(352, 7203);
  Step();
  const std::string C = W(companion_);
  EXPECT_EQ(Orders(), (Strings{"Selun_ReleaseInteraction " + C + " 0", "Selun_GoToObject " + C + " " + W(refs_[0])}));
  EXPECT_TRUE(Flag(18));
  EXPECT_FALSE(Flag(25));
  EXPECT_EQ(Int(DLGSEQ72_C_OneShot), 0x8);
  Gate(18, 0);
  Tell(352, 7203);
  Step();
  EXPECT_EQ(Orders(), Strings{});
  // 350/7204 enters channel 4; 352/7204 is past the one-shots.
  Gate(18, 1);
  Tell(350, 7204);
  Tell(352, 7204);
  Step();
  EXPECT_EQ(Int(DLGSEQ72_C_Entered), 0x10);
  EXPECT_EQ(Int(DLGSEQ72_C_OneShot), 0x8);
}

// Entering and leaving twice: channel 0's first-entry line once, channel
// 1's every-entry action each time, channel 2's leave order each time
// (toward the object at 28 while the hero goes east, else following).
TEST_F(Sequencer72, EntriesAndLeavesByScript) {
  Gate(18, 1);
  const std::string C = W(companion_);
  struct Row {
    i32 type, value;
    float heroX;
    Strings orders;
  } script[] = {
      {350, 7200, 0, {"AI_EvalFunc_SNDPlayVoice_C " + C + " 720101 0 0 0.100000001"}},
      {351, 7200, 0, {}},
      {350, 7200, 0, {}},
      {350, 7203, 0, {}},  // channel 0 entered: no placing
      {351, 7202, 1, {"Selun_ReleaseInteraction " + C + " 0", "Selun_GoToObject " + C + " " + W(refs_[1])}},
      {351, 7202, -1, {"Selun_ReleaseInteraction " + C + " 0", "Selun_FollowHero " + C}},
      {351, 7204, 1, {"Selun_ReleaseInteraction " + C + " 0", "Selun_SetCombatEnabled " + C + " 1"}},
      {351, 7204, 0, {"Selun_ReleaseInteraction " + C + " 0", "Selun_SetCombatEnabled " + C + " 0",
                      "Selun_FollowHero " + C}},
      {352, 7202, 0, {"AI_EvalFunc_SNDPlayVoice_C " + C + " 720101 2 0 1.5", "Selun_ReleaseInteraction " + C + " 0",
                      "Selun_GoToObject " + C + " " + W(refs_[1])}},
      {352, 7202, 0, {}},
      {352, 7201, 0, {}},  // one-shot 3 not done
      {350, 7305, 0, {}},
      {350, 7199, 0, {}},
  };
  for (const Row& r : script) {
    SCOPED_TRACE(testing::Message() << r.type << " " << r.value);
    HeroSpeed(r.heroX);
    Tell(r.type, r.value);
    Step();
    EXPECT_EQ(Orders(), r.orders);
  }
  // Channel 1's every entry marks bit 0 once one-shot 0 came.
  Tell(350, 7201);
  Step();
  EXPECT_EQ(Int(DLGSEQ72_C_Said), 0);
  Tell(352, 7200);
  Step();
  Orders();
  Tell(351, 7201);
  Tell(350, 7201);
  Step();
  EXPECT_EQ(Int(DLGSEQ72_C_Said), 1);
}

// Channel 3's first entry places the companion (object at 32) unless
// channel 0 was entered; one-shot 1 sends it on only once one-shot 3 came,
// toward the object at 24 before one-shot 2 and at 28 after.
TEST_F(Sequencer72, ChannelThreePlacesAndOneShotOneFollowsOneShotThree) {
  Gate(18, 1);
  const std::string C = W(companion_);
  const std::string release = "Selun_ReleaseInteraction " + C + " 0";
  const auto to = [&](i32 k) { return "Selun_GoToObject " + C + " " + W(refs_[k]); };
  struct Row {
    i32 type, value;
    Strings orders;
  } script[] = {
      {350, 7203, {release, "Selun_GoToPosition " + C + " " + W(refs_[2]), "Selun_SetCombatEnabled " + C + " 1"}},
      {351, 7203, {}},
      {350, 7203, {}},
      {352, 7201, {}},
      {352, 7203, {release, to(0)}},
      {352, 7201, {release, to(0)}},
      {352, 7202, {"AI_EvalFunc_SNDPlayVoice_C " + C + " 720101 2 0 1.5", release, to(1)}},
      {352, 7201, {release, to(1)}},
  };
  for (const Row& r : script) {
    SCOPED_TRACE(testing::Message() << r.type << " " << r.value);
    Tell(r.type, r.value);
    Step();
    EXPECT_EQ(Orders(), r.orders);
  }
}

// Without the companion every action is skipped, the bits still move.
TEST_F(Sequencer72, NoCompanionNoOrders) {
  Gate(18, 1);
  OBJ_gpst_SpecialActor = nullptr;
  Tell(350, 7200);
  Tell(352, 7202);
  Step();
  EXPECT_EQ(Orders(), Strings{});
  EXPECT_EQ(Int(DLGSEQ72_C_Entered), 0x1);
  EXPECT_EQ(Int(DLGSEQ72_C_OneShot), 0x4);
}

// The store on {7, 1} keeps the entered channels, the one-shots and the
// said bits (and nothing else); the restore brings exactly those back.
TEST_F(Sequencer72, TheStoredSlots) {
  MOD_SetInt(Buf(), DLGSEQ72_C_OwnerKey, 0x7272);
  MOD_SetInt(Buf(), DLGSEQ72_C_Entered, 0x15);
  MOD_SetInt(Buf(), DLGSEQ72_C_OneShot, 0x6);
  MOD_SetInt(Buf(), DLGSEQ72_C_Said, 0x1);
  MOD_SetInt(Buf(), DLGSEQ72_C_Inside, 0x4);
  Send(seq_, 7, 1, 0);
  Step();
  {
    MOD_ProcFrame frame(seq_);
    ASSERT_TRUE(AI_EvalFunc_FACTFind_C(0x7272));
    EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(0), 0x15);
    EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(1), 0x6);
    EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(2), 0x1);
    EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(3), 0);
  }
  for (u32 at : {DLGSEQ72_C_Entered, DLGSEQ72_C_OneShot, DLGSEQ72_C_Said, DLGSEQ72_C_Inside}) MOD_SetInt(Buf(), at, 0);
  const u32 hero = MOD_GetObjectWord(Buf(), DLGSEQ72_C_Hero);
  DialogueSequencer_72_RestoreState(seq_);
  EXPECT_EQ(Int(DLGSEQ72_C_Entered), 0x15);
  EXPECT_EQ(Int(DLGSEQ72_C_OneShot), 0x6);
  EXPECT_EQ(Int(DLGSEQ72_C_Said), 0x1);
  EXPECT_EQ(Int(DLGSEQ72_C_Inside), 0);
  EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ72_C_Hero), hero);
}

// The shutdown makes the companion forget each non-zero reference.
TEST_F(Sequencer72, TheShutdownForgetsTheReferences) {
  MOD_SetObjectWord(Buf(), DLGSEQ72_C_Ref28, 0);
  Instance()->apst_Tracks[0] = Function(kShutdown);
  Step();
  const std::string C = W(companion_);
  EXPECT_EQ(calls_.Named("Selun_ForgetObject"),
            (Strings{"Selun_ForgetObject " + C + " " + W(refs_[0]), "Selun_ForgetObject " + C + " " + W(refs_[2])}));
  calls_.Clear();
  OBJ_gpst_SpecialActor = nullptr;
  Step();
  EXPECT_EQ(calls_.Named("Selun_ForgetObject"), Strings{});
}

}  // namespace

}  // namespace dialogue_sequencer_72_test

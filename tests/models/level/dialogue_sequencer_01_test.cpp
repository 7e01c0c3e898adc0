// Dialogue sequencer 01: lines kept to once per game by story bits, the
// wait of phase 3 for the hero, the exit side of channel 4, and channel
// values that are the channels themselves.
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/dialogue_sequencer_01/dialogue_sequencer_01.h"

namespace dialogue_sequencer_01_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines k01 = {0x8A0001ADu,
                               0x8A000C35u,
                               0x8A0001B0u,
                               0x8A0001AEu,
                               0x64008E6Fu,
                               {{0x8A0001ADu, MOD_Native<DialogueSequencer_01_HandleMessages>},
                                {0x8A000C35u, MOD_Native<DialogueSequencer_01_RunPhases>},
                                {0x8A0001AEu, MOD_Native<DialogueSequencer_01_Shutdown>},
                                {0x8A0001B0u, MOD_Native<DialogueSequencer_01_StartUp>},
                                {0x64008E6Fu, MOD_Native<DialogueSequencer_01_Store>}}};

// The level object that receives the exit side: an int at 496.
constexpr u32 kExitVars = 0x6E0005C8u, kExitModel = 0x6E0005C9u, kExitInstance = 0x6E0005CAu;
inline const MOD_tdst_VarLayout kExitLayout[] = {{496, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ExitSide"}};
inline const MOD_tdst_Model kExitModelLayout = {"ExitSide", kExitLayout, 1};

class Sequencer01 : public dlgtest::SequencerWorld {
 protected:
  void SetUp() override {
    SequencerWorld::SetUp();
    extraWriter_ = [base = extraWriter_](bigtool::BigFileBuilder& b) {
      base(b);
      aitool::Vars v;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(kExitModelLayout), &v, &error)) << error;
      b.AddFile(kExitVars, aitool::VarsFile(v));
      b.AddFile(kExitModel, aitool::ModelFile({{kExitVars, ".ova"}}));
      b.AddFile(kExitInstance, aitool::InstanceFile(kExitModel, 0));
    };
  }
  void Start01(std::map<std::string, std::vector<u32>> initial = {}) {
    Start(DLGSEQ01_gst_Model, k01, std::move(initial));
    exit_ = Object(AI_LoadUniverseInstance(kExitInstance));
    exit_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(DLGSEQ01_C_ExitObjectKey), exit_);
    WOR_gi_LoadCounter = FreshLoadCounter();
  }
  i32 ExitSide() { return MOD_GetInt(exit_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 496); }
  OBJ_tdst_GameObject* exit_ = nullptr;
};

// A line whose story bit is set is never spoken, even on the channel's
// first entry; the others once, setting their bits.
TEST_F(Sequencer01, StoryBitsKeepEachLineToOncePerGame) {
  Start01();
  EXPECT_EQ(MOD_GetInt(State(), 232), 1);
  MOD_SetInt(State(), 148, 1 << 1);
  Play({{-1, 350, 0, {S(10202, 0, "8")}},
        {-1, 350, 1, {}},
        {-1, 350, 2, {S(10301, 0, "0.100000001")}},
        {-1, 350, 3, {S(10301, 1, "2")}}});
  EXPECT_EQ(StoryBits(), 0xF);
  // A loaded game whose story bits say the lines were spoken.
  AI_FactoryReset(1);
  Start01();
  MOD_SetInt(State(), 148, 0xF);
  Play({{-1, 350, 0, {}}, {-1, 350, 1, {}}, {-1, 350, 2, {}}, {-1, 350, 3, {}}});
  EXPECT_EQ(Int(DLGSEQ01_C_Entered), 0xF);
  EXPECT_EQ(Int(DLGSEQ01_C_Running), 1 << 3);
}

// Phase 3 waits while the hero is not available, pauses outside channel 3,
// and speaks as soon as the hero is available inside it.
TEST_F(Sequencer01, PhaseThreeWaitsForTheHeroInsideItsChannel) {
  Start01();
  HeroAvailable(false);
  Play({{-1, 350, 3, {}}, {-1, 0, 0, {}}, {-1, 351, 3, {}}});
  HeroAvailable(true);
  Play({{-1, 0, 0, {}}, {-1, 350, 3, {S(10301, 1, "2")}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ01_C_Running), 0);
  EXPECT_EQ(StoryBits(), 1 << 3);
  // With story bit 3 already set the phase stays and says nothing.
  AI_FactoryReset(1);
  Start01();
  MOD_SetInt(State(), 148, 1 << 3);
  Play({{-1, 350, 3, {}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Int(DLGSEQ01_C_Running), 1 << 3);
}

// Each leave of channel 4 writes the exit side: 1 unless the hero moves
// along (0, -1, 0); a sideways speed does not count.
TEST_F(Sequencer01, EveryLeaveOfChannelFourWritesTheExitSide) {
  Start01();
  struct Case {
    float x, y;
    i32 side;
  } cases[] = {{0.0f, -1.0f, 0}, {0.0f, 0.0f, 1},  {0.0f, 1.0f, 1},
               {0.0f, -0.5f, 0}, {-1.0f, 0.0f, 1}, {2.0f, -0.5f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
    MOD_SetInt(exit_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 496, 7);
    HeroSpeed(c.x, c.y);
    Play({{-1, 350, 4, {}}});
    EXPECT_EQ(ExitSide(), 7);
    Play({{-1, 351, 4, {}}});
    EXPECT_EQ(ExitSide(), c.side);
  }
}

// Values outside 0-4 (negative ones included) change nothing; one-shots
// are not heard; the entered and running words survive a store.
TEST_F(Sequencer01, ValuesOutsideTheChannelsChangeNothing) {
  Start01();
  for (i32 value : {-2, -1, 5, 100, -350}) {
    SCOPED_TRACE(value);
    Play({{-1, 350, value, {}}, {-1, 351, value, {}}, {-1, 352, value, {}}});
    EXPECT_EQ(Int(DLGSEQ01_C_Inside), 0);
    EXPECT_EQ(Int(DLGSEQ01_C_Entered), 0);
  }
  HeroAvailable(false);
  Play({{-1, 352, 0, {}}, {-1, 350, 3, {}}});
  Send(seq_, 7, 1);
  Step();
  Start01();
  EXPECT_EQ(Int(DLGSEQ01_C_Entered), 1 << 3);
  EXPECT_EQ(Int(DLGSEQ01_C_Running), 1 << 3);
  EXPECT_EQ(Int(DLGSEQ01_C_Inside), 0);
}

}  // namespace

}  // namespace dialogue_sequencer_01_test

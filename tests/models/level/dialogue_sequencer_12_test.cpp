// Dialogue sequencer 12: its two phases (channel 0's waits for the hero to
// be free inside the channel, channel 1's speaks 8.5 s after the entry and
// its second line once per game), the one-shots' game-state flags and the
// stored running bits.
#include "base/clock/engine_clock.h"
#include "models/level/dialogue_sequencer_12/dialogue_sequencer_12.h"
#include "models/managers/global/global.h"
#include "models/runtime/small_model_world.h"

namespace dialogue_sequencer_12_test {

namespace {

constexpr u32 kHandle = 0x6400092Eu, kShutdown = 0x6400092Fu, kStartUp = 0x64000930u, kPhases = 0x8A000C37u,
              kStore = 0x64008E6Eu;
constexpr u32 kGameStateKey = 0xCC00008Eu, kSpeakerKey = 0xCC000403u, kHeroKey = 0xCC000431u;
constexpr u32 kStateVars = 0x6E000084u, kStateModel = 0x6E000085u, kStateInstance = 0x6E000086u;
constexpr u32 kTarvekVars = 0x6E000087u, kTarvekModel = 0x6E000088u, kTarvekInstance = 0x6E000089u;
constexpr i32 kOwner = 0x1212;

const MOD_tdst_VarLayout kStateLayout[] = {{140, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Word140"},
                                           {148, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_StoryBits"},
                                           {232, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Stage"},
                                           {260, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ManagerPresent"},
                                           {280, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_HubPresent"}};
const MOD_tdst_Model kStateModelLayout = {"GameState", kStateLayout, 5};

using Strings = std::vector<std::string>;
std::string W(OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

class Sequencer12 : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 100.0f;
    for (u32 key : {kGameStateKey, kSpeakerKey, kHeroKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars state;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(kStateModelLayout), &state, &error)) << error;
      b.AddFile(kStateVars, aitool::VarsFile(state));
      b.AddFile(kStateModel, aitool::ModelFile({{kStateVars, ".ova"}}));
      b.AddFile(kStateInstance, aitool::InstanceFile(kStateModel, 0));
      b.AddFile(kTarvekVars, aitool::VarsFile(HeroVars({{"i_Health", {100}}, {"i_Behaviour", {3}}})));
      b.AddFile(kTarvekModel, aitool::ModelFile({{kTarvekVars, ".ova"}}));
      b.AddFile(kTarvekInstance, aitool::InstanceFile(kTarvekModel, 0));
      WriteGlobalObject(b);
    };
  }
  void TearDown() override {
    ENG_gf_GameTime = savedTime_;
    SmallModelWorld::TearDown();
  }

  // The sequencer running the routines of `tracks`; the hero (a hero-model
  // instance in actor slot 0 and under the hero object's key), the speaker,
  // the Global and game-state objects.
  void LoadSequencer(const u32 (&tracks)[5], std::map<std::string, std::vector<u32>> initial = {}) {
    for (OBJ_tdst_GameObject* old : {seq_, state_, player_})
      if (old) old->ul_StatusFlags &= ~modtest::kActiveInWorld;
    initial.try_emplace("ul_OwnerKey", std::vector<u32>{static_cast<u32>(kOwner)});
    LoadModel(DLGSEQ12_gst_Model, initial,
              {{kHandle, MOD_Native<DialogueSequencer_12_HandleMessages>},
               {kShutdown, MOD_Native<DialogueSequencer_12_Shutdown>},
               {kStartUp, MOD_Native<DialogueSequencer_12_StartUp>},
               {kPhases, MOD_Native<DialogueSequencer_12_RunPhases>},
               {kStore, MOD_Native<DialogueSequencer_12_Store>}},
              tracks);
    seq_ = hero_;
    OBJ_SetFrameMark(seq_, World()->ul_AIPassCounter + 1, OBJ_C_Mark_AIPass);
    state_ = Object(AI_LoadUniverseInstance(kStateInstance));
    LOA_AddAddress(BIG_KeyToPos(kGameStateKey), state_);
    LoadGlobalObject();
    speaker_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kSpeakerKey), speaker_);
    player_ = Object(AI_LoadUniverseInstance(kTarvekInstance));
    player_->ul_StatusFlags &= ~modtest::kActiveInWorld;  // its own routines do not run
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), player_);
    OBJ_gpst_MainActor = player_;
  }
  // Start-up on track 0, then the handler there and the phase runner on 1.
  void Start() {
    LoadSequencer({kStartUp, 0, 0, 0, 0});
    Step();
    SetTrack(0, kHandle);
    SetTrack(1, kPhases);
    calls_.Clear();
  }
  void SetTrack(i32 t, u32 key) {
    Instance()->apst_Tracks[t] = Function(key);
    Instance()->al_NodeSlots[t] = 0;
  }

  u8* Buf() { return Instance()->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  u8* State() { return state_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  u8* HeroBuf() { return player_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  void Tell(i32 type, i32 value) { Send(seq_, 2, type, value); }
  void At(float seconds) { ENG_gf_GameTime = seconds; }
  Strings Said() {
    Strings out;
    for (const std::string& c : calls_.Named("AI_EvalFunc_SNDPlayVoice_C")) out.push_back(c.substr(27));
    calls_.Clear();
    return out;
  }

  OBJ_tdst_GameObject* seq_ = nullptr;
  OBJ_tdst_GameObject* state_ = nullptr;
  OBJ_tdst_GameObject* speaker_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
  float savedTime_ = 0;
};

TEST_F(Sequencer12, TheStartUpSetsTheStageAndTheHero) {
  Start();
  EXPECT_EQ(MOD_GetInt(State(), 232), 4);
  EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ12_C_Hero), plat::PtrToWord(player_));
}

// Channel 1's phase: 8.5 s after the first entry, 120102/0 when the hero's
// sub-state is 1700, and 120102/1 too while story bit 7 is clear and the
// hero is free; the phase ends in every case.
TEST_F(Sequencer12, ChannelOnesPhaseSpeaksAfterItsWait) {
  struct Case {
    i32 subState, storyBits, health;
    bool first, second;
  } cases[] = {{1700, 0, 100, true, true},    {1700, 0x80, 100, true, false}, {1700, 0x40, 100, true, true},
               {1700, 0, 0, true, false},     {1000, 0, 100, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.subState << " " << c.storyBits << " " << c.health);
    Start();
    MOD_SetInt(HeroBuf(), 1204, c.subState);
    MOD_SetInt(HeroBuf(), 412, c.health);
    MOD_SetInt(State(), 148, c.storyBits);
    At(100.0f);
    Tell(350, 1201);
    Step();
    EXPECT_EQ(Int(DLGSEQ12_C_Running), 0x2);
    At(108.4f);
    Step();
    EXPECT_EQ(Said(), Strings{});
    EXPECT_EQ(Int(DLGSEQ12_C_Running), 0x2);
    At(108.5f);
    Step();
    Strings said;
    if (c.first) said.push_back(W(speaker_) + " 120102 0 0 0.100000001");
    if (c.second) said.push_back(W(speaker_) + " 120102 1 0 5");
    EXPECT_EQ(Said(), said);
    EXPECT_EQ(Int(DLGSEQ12_C_Running), 0);
    EXPECT_EQ(MOD_GetInt(State(), 148), c.storyBits | (c.second ? 0x80 : 0));
    // A second entry starts nothing.
    Tell(351, 1201);
    Tell(350, 1201);
    Step();
    EXPECT_EQ(Int(DLGSEQ12_C_Running), 0);
  }
}

// Channel 0's phase waits while the hero is outside the channel or busy.
TEST_F(Sequencer12, ChannelZerosPhaseWaitsForTheHero) {
  Start();
  MOD_SetInt(HeroBuf(), 412, 0);
  Tell(350, 1200);
  Step();
  Step();
  EXPECT_EQ(Said(), Strings{});
  Tell(351, 1200);
  Step();
  MOD_SetInt(HeroBuf(), 412, 100);
  Step();
  EXPECT_EQ(Said(), Strings{});
  EXPECT_EQ(Int(DLGSEQ12_C_Running), 0x1);
  Tell(350, 1200);
  Step();
  Step();
  EXPECT_EQ(Said(), Strings{W(player_) + " 120101 0 0 1"});
  EXPECT_EQ(Int(DLGSEQ12_C_Running), 0);
}

// One-shot 0 speaks once per game (story bit 6) and not after one-shot 1;
// one-shot 1 sets the game-state word at byte 140; values past 1201 and
// other ids are dropped.
TEST_F(Sequencer12, TheOneShotsSetGameStateFlags) {
  Start();
  Send(seq_, 3, 352, 1200);
  Tell(352, 1202);
  Step();
  EXPECT_EQ(Said(), Strings{});
  Tell(352, 1200);
  Step();
  EXPECT_EQ(Said(), Strings{W(speaker_) + " 120101 1 0 0.600000024"});
  EXPECT_EQ(MOD_GetInt(State(), 148), 0x40);
  MOD_SetInt(State(), 148, 0);
  Tell(352, 1201);
  Step();
  EXPECT_EQ(MOD_GetInt(State(), 140), 1);
  Tell(352, 1200);
  Step();
  EXPECT_EQ(Said(), Strings{});
  EXPECT_EQ(Int(DLGSEQ12_C_OneShot), 0x3);
}

// One-shot 0 is kept silent by its own story bit (6) only; channel 1's bit
// (7) does not count.
TEST_F(Sequencer12, OneShotZerosStoryBit) {
  for (i32 bits : {0x40, 0x80}) {
    SCOPED_TRACE(bits);
    Start();
    MOD_SetInt(State(), 148, bits);
    Tell(352, 1200);
    Step();
    EXPECT_EQ(Said(), bits == 0x40 ? Strings{} : Strings{W(speaker_) + " 120101 1 0 0.600000024"});
    EXPECT_EQ(MOD_GetInt(State(), 148), bits | 0x40);
  }
}

// Stored while both phases run, both running bits come back with the
// entered channels and the one-shots; the start time is not stored.
TEST_F(Sequencer12, BothRunningBitsComeBack) {
  LoadSequencer({kStore, 0, 0, 0, 0}, {{"ul_Running", {0x3}},
                                       {"ul_Entered", {0x1}},
                                       {"ul_OneShot", {0x2}},
                                       {"f_Ch1Start", {aitool::FloatWord(90.0f)}}});
  Step();
  LoadSequencer({kStartUp, 0, 0, 0, 0}, {{"f_Ch1Start", {aitool::FloatWord(-1.0f)}}});
  Step();
  EXPECT_EQ(Int(DLGSEQ12_C_Running), 0x3);
  EXPECT_EQ(Int(DLGSEQ12_C_Entered), 0x1);
  EXPECT_EQ(Int(DLGSEQ12_C_OneShot), 0x2);
  EXPECT_EQ(MOD_GetFloat(Buf(), DLGSEQ12_C_Ch1Start), -1.0f);
}

}  // namespace

}  // namespace dialogue_sequencer_12_test

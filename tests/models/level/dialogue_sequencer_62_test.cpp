// Dialogue sequencer 62 and the pieces every sequencer shares: channels and
// one-shots by value range, first entries, lines, the listener
// registrations of the start-up and the shutdown, and the stored slots.
#include "ai/library/ai_fact.h"
#include "base/clock/engine_clock.h"
#include "models/level/dialogue_sequencer_62/dialogue_sequencer_62.h"
#include "models/managers/global/global.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/runtime/small_model_world.h"

namespace dialogue_sequencer_62_test {

namespace {

constexpr u32 kHandle = 0x6400094Au, kShutdown = 0x6400094Bu, kStartUp = 0x6400094Cu, kStore = 0x64008E82u;
constexpr u32 kGameStateKey = 0xCC00008Eu, kSpeakerKey = 0xCC000403u, kHubKey = 0xB60024A9u;
constexpr u32 kManagerVars = 0x6E000071u, kManagerModel = 0x6E000072u, kManagerInstance = 0x6E000073u;
constexpr u32 kStateVars = 0x6E000074u, kStateModel = 0x6E000075u, kStateInstance = 0x6E000076u;
constexpr i32 kOwner = 0x6262;

const MOD_tdst_VarLayout kStateLayout[] = {{260, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ManagerPresent"},
                                           {280, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_HubPresent"}};
const MOD_tdst_Model kStateModelLayout = {"GameState", kStateLayout, 2};

using Strings = std::vector<std::string>;
std::string W(OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

class Sequencer62 : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 key : {kGameStateKey, kSpeakerKey, kHubKey, SECTORMANAGER_C_ObjectKey})
      extraFiles_.push_back({key, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars manager, state;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SECTORMANAGER_gst_Model), &manager, &error)) << error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(kStateModelLayout), &state, &error)) << error;
      b.AddFile(kManagerVars, aitool::VarsFile(manager));
      b.AddFile(kManagerModel, aitool::ModelFile({{kManagerVars, ".ova"}}));
      b.AddFile(kManagerInstance, aitool::InstanceFile(kManagerModel, 0));
      b.AddFile(kStateVars, aitool::VarsFile(state));
      b.AddFile(kStateModel, aitool::ModelFile({{kStateVars, ".ova"}}));
      b.AddFile(kStateInstance, aitool::InstanceFile(kStateModel, 0));
      WriteGlobalObject(b);
    };
  }

  // The sequencer running the routines of `tracks`; a hero in actor slot 0,
  // the speaker, the hub, the manager, the Global and game-state objects;
  // the game-state ints at 260 and 280 as given.
  void LoadSequencer(const u32 (&tracks)[5], i32 manager, i32 hub,
                     std::map<std::string, std::vector<u32>> initial = {}) {
    // The objects of an earlier load leave the AI pass.
    for (OBJ_tdst_GameObject* old : {seq_, manager_, state_})
      if (old) old->ul_StatusFlags &= ~modtest::kActiveInWorld;
    initial.try_emplace("ul_OwnerKey", std::vector<u32>{static_cast<u32>(kOwner)});
    LoadModel(DLGSEQ62_gst_Model, initial,
              {{kHandle, MOD_Native<DialogueSequencer_62_HandleMessages>},
               {kShutdown, MOD_Native<DialogueSequencer_62_Shutdown>},
               {kStartUp, MOD_Native<DialogueSequencer_62_StartUp>},
               {kStore, MOD_Native<DialogueSequencer_62_Store>}},
              tracks);
    seq_ = hero_;
    // A new object joins the AI pass on the pass's parity.
    OBJ_SetFrameMark(seq_, World()->ul_AIPassCounter + 1, OBJ_C_Mark_AIPass);
    manager_ = Object(AI_LoadUniverseInstance(kManagerInstance));
    LOA_AddAddress(BIG_KeyToPos(SECTORMANAGER_C_ObjectKey), manager_);
    state_ = Object(AI_LoadUniverseInstance(kStateInstance));
    LOA_AddAddress(BIG_KeyToPos(kGameStateKey), state_);
    MOD_SetInt(state_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 260, manager);
    MOD_SetInt(state_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 280, hub);
    LoadGlobalObject();
    speaker_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kSpeakerKey), speaker_);
    hub_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kHubKey), hub_);
    player_ = Loose();
    OBJ_gpst_MainActor = player_;
  }

  u8* Buf() { return Instance()->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  void Tell(i32 id, i32 type, i32 value) { Send(seq_, id, type, value); }
  // The lines said since the last look, as "speaker bank line delay".
  Strings Said() {
    Strings out;
    for (const std::string& c : calls_.Named("AI_EvalFunc_SNDPlayVoice_C")) out.push_back(c.substr(27));
    calls_.Clear();
    return out;
  }
  u32 Listener(i32 slot) {
    return static_cast<u32>(MOD_GetInt(SectorManager_Vars(manager_->pst_Behaviour->pst_AIInstance),
                                       SECTORMANAGER_C_Listeners + 4 * static_cast<u32>(slot)));
  }

  OBJ_tdst_GameObject* seq_ = nullptr;
  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* state_ = nullptr;
  OBJ_tdst_GameObject* speaker_ = nullptr;
  OBJ_tdst_GameObject* hub_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
};

// Messages in, lines and bits out: channel 1's first entry speaks once,
// channel 0 has no action, the one-shots speak once each, values outside
// the ranges change nothing, no leave is handled, the type counts whatever
// the id.
TEST_F(Sequencer62, ChannelsAndOneShotsByScript) {
  LoadSequencer({kStartUp, 0, 0, 0, 0}, 1, 0);
  Step();  // the start-up fills o_Hero
  Instance()->apst_Tracks[0] = Function(kHandle);
  Instance()->al_NodeSlots[0] = 0;
  const std::string S = W(speaker_), H = W(player_);
  struct Row {
    i32 id, type, value;
    Strings said;
    i32 entered, inside, oneShot;
  } script[] = {
      {2, 350, 6201, {S + " 620201 0 0 3"}, 0x2, 0x2, 0},
      {2, 350, 6201, {}, 0x2, 0x2, 0},
      {0, 350, 6200, {}, 0x3, 0x3, 0},
      {2, 351, 6201, {}, 0x3, 0x3, 0},
      {2, 350, 6205, {}, 0x3, 0x3, 0},
      {2, 350, 6199, {}, 0x3, 0x3, 0},
      {2, 350, 6300, {}, 0x3, 0x3, 0},
      {2, 350, 6204, {}, 0x13, 0x13, 0},
      {2, 352, 6202, {}, 0x13, 0x13, 0},
      {2, 352, 6200, {H + " 620102 0 0 1"}, 0x13, 0x13, 0x1},
      {2, 352, 6200, {}, 0x13, 0x13, 0x1},
      {9, 352, 6201, {S + " 620101 0 0 0"}, 0x13, 0x13, 0x3},
      {7, 2, 6201, {}, 0x13, 0x13, 0x3},
  };
  calls_.Clear();
  for (const Row& r : script) {
    SCOPED_TRACE(testing::Message() << r.id << " " << r.type << " " << r.value);
    Tell(r.id, r.type, r.value);
    Step();
    EXPECT_EQ(Said(), r.said);
    EXPECT_EQ(Int(DLGSEQ62_C_Entered), r.entered);
    EXPECT_EQ(Int(DLGSEQ62_C_Inside), r.inside);
    EXPECT_EQ(Int(DLGSEQ62_C_OneShot), r.oneShot);
  }
}

// Channel 1 speaks on the first entry ever, not the first time inside: with
// the entered bit kept from an earlier visit and the inside bit clear, an
// entry is silent; with the inside bit alone set, it speaks.
TEST_F(Sequencer62, ChannelOneAsksTheEnteredBitNotTheInsideBit) {
  struct Case {
    u32 entered, inside;
    bool speaks;
  } cases[] = {{0x2, 0x0, false}, {0x0, 0x2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entered << " " << c.inside);
    AI_FactoryReset(1);
    LoadSequencer({kHandle, 0, 0, 0, 0}, 0, 0, {{"ul_Entered", {c.entered}}, {"ul_Inside", {c.inside}}});
    calls_.Clear();
    Tell(2, 350, 6201);
    Step();
    EXPECT_EQ(Said(), c.speaks ? Strings{W(speaker_) + " 620201 0 0 3"} : Strings{});
    EXPECT_EQ(Int(DLGSEQ62_C_Entered), 0x2);
    EXPECT_EQ(Int(DLGSEQ62_C_Inside), 0x2);
  }
}

// The start-up registers with the sector manager and the hub only while the
// game state says they exist, sets the Global object's flag bit 0 and fills
// o_Hero; the shutdown withdraws under the same conditions.
TEST_F(Sequencer62, RegistrationsFollowTheGameState) {
  struct Case {
    i32 manager, hub;
  } cases[] = {{1, 1}, {0, 0}, {1, 0}, {0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.manager << " " << c.hub);
    LoadSequencer({kStartUp, 0, 0, 0, 0}, c.manager, c.hub);
    Step();
    EXPECT_EQ(Listener(0), c.manager ? plat::PtrToWord(seq_) : 0u);
    EXPECT_EQ(calls_.Named("IO_ListenerHub_AddListener"),
              c.hub ? Strings{"IO_ListenerHub_AddListener " + W(hub_) + " " + W(seq_)} : Strings{});
    i32 flag = 0;
    Global_TestFlags(global_, &flag, 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(MOD_GetObjectWord(Buf(), DLGSEQ62_C_Hero), plat::PtrToWord(player_));
    Instance()->apst_Tracks[0] = Function(kShutdown);
    Instance()->al_NodeSlots[0] = 0;
    Step();
    EXPECT_EQ(Listener(0), 0u);
    EXPECT_EQ(calls_.Named("IO_ListenerHub_RemoveListener"),
              c.hub ? Strings{"IO_ListenerHub_RemoveListener " + W(hub_) + " " + W(seq_)} : Strings{});
    calls_.Clear();
  }
}

// Entered channels, the flag word and the timer (relative) are stored under
// the owner key by the store routine, on {7, 1} and at shutdown, and come
// back at start-up; one-shots are not stored.
TEST_F(Sequencer62, TheStateComesBackAfterAStore) {
  const float savedTime = ENG_gf_GameTime;
  for (u32 store : {kStore, kHandle, kShutdown}) {
    SCOPED_TRACE(store);
    AI_FactoryReset(1);
    ENG_gf_GameTime = 50.0f;
    LoadSequencer({store, 0, 0, 0, 0}, 0, 0,
                  {{"ul_Flags", {0x55}}, {"ul_Entered", {0x12}}, {"ul_OneShot", {0x3}},
                   {"f_Timer", {aitool::FloatWord(47.0f)}}});
    if (store == kHandle) Tell(7, 1, 0);
    Step();
    ENG_gf_GameTime = 70.0f;
    LoadSequencer({kStartUp, 0, 0, 0, 0}, 0, 0);
    // The factory keeps the data of the instance's owner key across loads.
    {
      MOD_ProcFrame frame(seq_);
      ASSERT_TRUE(AI_EvalFunc_FACTFind_C(kOwner));
    }
    Step();
    EXPECT_EQ(Int(DLGSEQ62_C_Entered), 0x12);
    EXPECT_EQ(Int(DLGSEQ62_C_Flags), 0x55);
    EXPECT_EQ(Int(DLGSEQ62_C_OneShot), 0);
    EXPECT_FLOAT_EQ(MOD_GetFloat(Buf(), DLGSEQ62_C_Timer), 67.0f);
  }
  ENG_gf_GameTime = savedTime;
}

}  // namespace

}  // namespace dialogue_sequencer_62_test

// The level scripts at the head of the link table: the sound-on-signal
// object, the level key and number markers, the global flag setters, the
// companion script (hub flag bits kept in the factory, the spawner's
// last-enemy sounds) and the remark script (one hero remark per record on a
// sector's first switch-on). Every routine runs under the key its link row
// gives.
#include <string>
#include <vector>

#include "ai/library/ai_fact.h"
#include "models/level/dialogue_sequencer_world.h"
#include "models/managers/global/global.h"
#include "models/level/io_companion_script/io_companion_script.h"
#include "models/mechanisms/io_global_flag_setter/io_global_flag_setter.h"
#include "models/mechanisms/io_level_key_marker/io_level_key_marker.h"
#include "models/mechanisms/io_level_number_marker/io_level_number_marker.h"
#include "models/level/io_remark_script/io_remark_script.h"
#include "models/mechanisms/io_sound_on_signal/io_sound_on_signal.h"
#include "models/managers/spawner/spawner.h"

extern const MOD_tdst_LinkTable MOD_gst_SoundOnSignalLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_LevelKeyMarkerLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_GlobalFlagSetterLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_LevelNumberMarkerLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_CompanionScriptLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_RemarkScriptLinkTable;

namespace level_scripts_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

// The test's link table: the rows of the folders' own tables.
std::vector<modtest::Row> RowsOf(std::initializer_list<const MOD_tdst_LinkTable*> tables) {
  std::vector<modtest::Row> rows;
  for (const MOD_tdst_LinkTable* t : tables)
    for (i32 i = 0; i < t->i_NbRows; ++i) rows.push_back({t->pst_Rows[i].ul_Key, t->pst_Rows[i].pfn_Native});
  return rows;
}

// ---------------------------------------------------------------------------
// The sound-on-signal object.

class SoundOnSignal : public smalltest::SmallModelWorld {};

// A switch-on plays every non-zero sound in its own mode, in order, each
// time; other messages are taken out and play nothing.
TEST_F(SoundOnSignal, EverySwitchOnPlaysTheSoundsInTheirModes) {
  LoadModel(IOSNDSIG_gst_Model,
            {{"mi_PlayMode0", {2}},
             {"mi_PlayMode1", {3}},  // its sound slot is empty
             {"mi_PlayMode2", {0}},
             {"mi_PlayMode3", {1}},
             {"ak_Sounds", {smalltest::kSoundA, 0, smalltest::kSoundC, smalltest::kSoundD}}},
            RowsOf({&MOD_gst_SoundOnSignalLinkTable}), {IOSNDSIG_C_ActivateKey, 0, 0, 0, 0});
  StartSound();
  Step();
  Instance()->apst_Tracks[0] = Function(IOSNDSIG_C_OnMessageKey);
  struct Case {
    i32 id, type;
    Strings played;
  } cases[] = {{2, 206, {"1/2", "3/0", "4/1"}}, {2, 207, {}}, {3, 206, {}}, {7, 1, {}}, {2, 206, {"1/2", "3/0", "4/1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << "/" << c.type);
    Send(hero_, c.id, c.type, 0);
    Step();
    EXPECT_EQ(Played(), c.played);
    EXPECT_TRUE(Box(hero_).empty());
  }
}

// ---------------------------------------------------------------------------
// The markers and the global flag setters.

constexpr u32 kStateVars = 0x6E0005D0u, kStateModel = 0x6E0005D1u, kStateInstance = 0x6E0005D2u;
const MOD_tdst_VarLayout kStateLayout[] = {{232, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_LevelNumber"},
                                           {240, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_RequestedMap"}};
const MOD_tdst_Model kStateModelLayout = {"GameState", kStateLayout, 2};
const MOD_tdst_Model kNoVariables = {"LevelMarker", nullptr, 0};

class LevelMarkers : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    extraFiles_.push_back({GLOBAL_C_GameStateKey, {0, 0, 0, 0}});
    SmallModelWorld::SetUp();
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    WriteGlobalObject(b);
    aitool::Vars v;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(kStateModelLayout), &v, &error)) << error;
    b.AddFile(kStateVars, aitool::VarsFile(v));
    b.AddFile(kStateModel, aitool::ModelFile({{kStateVars, ".ova"}}));
    b.AddFile(kStateInstance, aitool::InstanceFile(kStateModel, 0));
  }
  void Load(u32 key) {
    if (hero_) hero_->ul_StatusFlags &= ~modtest::kActiveInWorld;  // the earlier load's object runs no more
    LoadModel(kNoVariables, {},
              RowsOf({&MOD_gst_LevelKeyMarkerLinkTable, &MOD_gst_GlobalFlagSetterLinkTable,
                      &MOD_gst_LevelNumberMarkerLinkTable}),
              {key, 0, 0, 0, 0});
    LoadGlobalObject();
    state_ = Object(AI_LoadUniverseInstance(kStateInstance));
    LOA_AddAddress(BIG_KeyToPos(GLOBAL_C_GameStateKey), state_);
  }
  u8* State() { return state_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  Global_tdst_Vars* Global() { return Global_Vars(global_->pst_Behaviour->pst_AIInstance.get()); }
  OBJ_tdst_GameObject* state_ = nullptr;
};

// Each routine writes its one value every run and leaves the others.
TEST_F(LevelMarkers, EachRoutineWritesItsValueEveryRun) {
  constexpr i32 kLevel = 0x7F000003, kMap = 0x7F00004D;  // every byte of a written word changes
  struct Case {
    u32 key;
    i32 level, map, flags;
  } cases[] = {
      {IOLEVELKEY_C_SetKey, kLevel, 0x0E00016C, 0x30},
      {IOLEVELNUM_C_SetKey, 8, kMap, 0x30},
      {IOGLOBFLAG_C_SetKey, kLevel, kMap, 0x31},
      {IOGLOBFLAG_C_Set2Key, kLevel, kMap, 0x31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.key);
    Load(c.key);
    ASSERT_NE(Global(), nullptr);
    for (int run = 0; run < 2; ++run) {
      MOD_SetInt(State(), 232, kLevel);
      MOD_SetInt(State(), 240, kMap);
      Global()->mi_Flags = 0x30;
      Step();
      EXPECT_EQ(MOD_GetInt(State(), 232), c.level);
      EXPECT_EQ(MOD_GetInt(State(), 240), c.map);
      EXPECT_EQ(Global()->mi_Flags, c.flags);
    }
  }
}

// The setters' message routine empties the box.
TEST_F(LevelMarkers, TheDrainRowEmptiesTheBox) {
  Load(IOGLOBFLAG_C_DrainKey);
  Send(hero_, 2, 206, 1);
  Send(hero_, 7, 1, 0);
  Step();
  EXPECT_TRUE(Box(hero_).empty());
}

// ---------------------------------------------------------------------------
// The companion script and the remark script.

constexpr u32 kSpawnerKey = 0x0B00471Au;
constexpr u32 kSpawnerVars = 0x6E0005D3u, kSpawnerModel = 0x6E0005D4u, kSpawnerInstance = 0x6E0005D5u;

class ScriptWorld : public dlgtest::SequencerWorld {
 protected:
  void SetUp() override {
    SequencerWorld::SetUp();
    extraFiles_.push_back({kSpawnerKey, {0, 0, 0, 0}});
    auto base = extraWriter_;
    extraWriter_ = [base](bigtool::BigFileBuilder& b) {
      base(b);
      aitool::Vars v;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SPAWNER_gst_Model), &v, &error)) << error;
      b.AddFile(kSpawnerVars, aitool::VarsFile(v));
      b.AddFile(kSpawnerModel, aitool::ModelFile({{kSpawnerVars, ".ova"}}));
      b.AddFile(kSpawnerInstance, aitool::InstanceFile(kSpawnerModel, 0));
    };
  }
  // The spawner loaded under its world key (it runs nothing itself).
  void LoadSpawner() {
    spawner_ = Object(AI_LoadUniverseInstance(kSpawnerInstance));
    spawner_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(kSpawnerKey), spawner_);
  }
  // Enemies alive: the total and the killed count.
  void Alive(i32 n) {
    u8* v = spawner_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    MOD_SetInt(v, SPAWNER_C_Total, 10);
    MOD_SetInt(v, SPAWNER_C_Killed, 10 - n);
  }
  Strings Sounds() {
    Strings out = calls_.Named("AI_EvalFunc_SNDPlay_C");
    calls_.Clear();
    return out;
  }
  std::string Sound(u32 event) {
    return "AI_EvalFunc_SNDPlay_C " + W(seq_) + " 3 " + std::to_string(MOD_ResolveSound(event));
  }
  // The integers of the owner's record (empty without one).
  static std::vector<i32> Record(i32 owner, i32 count) {
    std::vector<i32> out;
    if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) return out;
    for (i32 i = 0; i < count; ++i) out.push_back(AI_EvalFunc_FACTGetIntAt_C(i));
    return out;
  }
  Global_tdst_Vars* Global() { return Global_Vars(global_->pst_Behaviour->pst_AIInstance.get()); }

  OBJ_tdst_GameObject* spawner_ = nullptr;
};

const dlgtest::Routines kCompanion = {IOCOMPSCR_C_OnMessageKey, IOCOMPSCR_C_SpawnerSoundsKey, IOCOMPSCR_C_InitKey,
                                      IOCOMPSCR_C_ExitKey,      IOCOMPSCR_C_SaveKey,
                                      RowsOf({&MOD_gst_CompanionScriptLinkTable})};

class CompanionScript : public ScriptWorld {
 protected:
  void StartScript(i32 owner = dlgtest::kOwner, i32 spawnerKey = -1, i32 hub = 1) {
    Start(IOCOMPSCR_gst_Model, kCompanion,
          {{"mk_owner", {static_cast<u32>(owner)}}, {"mk_SpawnerKey", {static_cast<u32>(spawnerKey)}}}, 1, hub);
    LoadSpawner();
  }
  i32 Flags() { return Int(IOCOMPSCR_C_Flags); }
  Strings Released() {
    return {Order("ReleaseInteraction", "0"), Order("SetCombatEnabled", "1"), Order("FollowHero")};
  }
};

// Hub values 1500-1504 set flag bits 0-4, 1500 releasing the companion each
// time; other values, types and ids change nothing. A save message stores
// the bits under the owner key.
TEST_F(CompanionScript, HubValuesSetTheFlagBitsAndTheSaveStoresThem) {
  StartScript();
  struct Case {
    i32 id, type, value;
    i32 flags;
    bool released;
  } cases[] = {
      {2, 352, 1502, 0x04, false}, {2, 352, 1500, 0x05, true},  {2, 352, 1499, 0x05, false},
      {2, 352, 1505, 0x05, false}, {2, 350, 1501, 0x05, false}, {2, 206, 1501, 0x05, false},
      {3, 352, 1501, 0x05, false}, {2, 352, 1504, 0x15, false}, {2, 352, 1501, 0x17, false},
      {2, 352, 1503, 0x1F, false}, {2, 352, 1500, 0x1F, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << "/" << c.type << " " << c.value);
    Send(seq_, c.id, c.type, c.value);
    Step();
    EXPECT_EQ(Flags(), c.flags);
    EXPECT_EQ(Calls(), c.released ? Released() : Strings{});
  }
  EXPECT_EQ(Record(dlgtest::kOwner, 1), std::vector<i32>{});
  Send(seq_, 7, 1, 0);
  Step();
  EXPECT_EQ(Record(dlgtest::kOwner, 1), std::vector<i32>{0x1F});
}

// The bits come back from the record at the next start-up; the exit and
// row 89 store them; owner -1 keeps no record.
TEST_F(CompanionScript, TheBitsSurviveAReload) {
  StartScript();
  Tell(352, 1503);
  Step();
  ShutDown();
  Step();
  EXPECT_EQ(Record(dlgtest::kOwner, 1), std::vector<i32>{0x08});
  StartScript();
  EXPECT_EQ(Flags(), 0x08);
  Tell(352, 1501);
  Step();
  SetTrack(0, IOCOMPSCR_C_SaveKey);
  SetTrack(1, 0);
  Step();
  EXPECT_EQ(Record(dlgtest::kOwner, 1), std::vector<i32>{0x0A});

  constexpr i32 kOther = 0x7A7A;
  StartScript(-1);
  Tell(352, 1502);
  Step();
  Send(seq_, 7, 1, 0);
  Step();
  ShutDown();
  Step();
  EXPECT_EQ(Flags(), 0x04);
  EXPECT_EQ(Record(-1, 1), std::vector<i32>{});
  StartScript(kOther);
  EXPECT_EQ(Flags(), 0);
}

// The start-up: bit 0 of the Global flags, level number 7, the actors, and
// the hub registration only while the game state says a hub exists; the
// exit withdraws it likewise.
TEST_F(CompanionScript, StartUpAndExit) {
  for (i32 hub : {1, 0}) {
    SCOPED_TRACE(hub);
    LoadSequencer(IOCOMPSCR_gst_Model, kCompanion, {IOCOMPSCR_C_InitKey, 0, 0, 0, 0},
                  {{"mk_owner", {static_cast<u32>(dlgtest::kOwner)}}}, 1, hub);
    ASSERT_NE(Global(), nullptr);
    Global()->mi_Flags = 0x40;
    MOD_SetInt(State(), 232, 0x7F000002);  // every byte of the word rewritten
    calls_.Clear();
    Step();
    EXPECT_EQ(Global()->mi_Flags, 0x41);
    EXPECT_EQ(MOD_GetInt(State(), 232), 7);
    EXPECT_EQ(MOD_GetObjectWord(Buf(), IOCOMPSCR_C_Hero), plat::PtrToWord(player_));
    EXPECT_EQ(MOD_GetObjectWord(Buf(), IOCOMPSCR_C_Companion), plat::PtrToWord(companion_));
    EXPECT_EQ(calls_.Named("IO_ListenerHub_AddListener"),
              hub ? Strings{"IO_ListenerHub_AddListener " + W(hub_) + " " + W(seq_)} : Strings{});
    ShutDown();
    Step();
    EXPECT_EQ(calls_.Named("IO_ListenerHub_RemoveListener"),
              hub ? Strings{"IO_ListenerHub_RemoveListener " + W(hub_) + " " + W(seq_)} : Strings{});
  }
}

// One enemy alive plays the first sound once however long it stays so;
// none alive plays the second once; a count above 1 plays nothing.
TEST_F(CompanionScript, TheSpawnerSoundsPlayOncePerChange) {
  StartScript(dlgtest::kOwner, static_cast<i32>(kSpawnerKey));
  const std::string last = Sound(IOCOMPSCR_C_LastEnemySound), none = Sound(IOCOMPSCR_C_NoEnemySound);
  struct Beat {
    i32 alive;
    Strings sounds;
  } beats[] = {{3, {}},     {0, {}},     {1, {last}}, {1, {}},     {1, {}},     {2, {}},
               {1, {}},     {0, {none}}, {0, {}},     {0, {}},     {1, {last}}, {0, {none}}};
  for (size_t i = 0; i < std::size(beats); ++i) {
    SCOPED_TRACE(testing::Message() << "beat " << i << ": " << beats[i].alive);
    Alive(beats[i].alive);
    Step();
    EXPECT_EQ(Sounds(), beats[i].sounds);
  }
  EXPECT_NE(Instance()->apst_Tracks[1], nullptr);
}

// Without a spawner key or a loaded spawner nothing plays; with more than
// one enemy alive and the hero's health 0 the track ends.
TEST_F(CompanionScript, TheSpawnerTrackWithoutSpawnerOrHero) {
  for (i32 key : {-1, 0x0B00471B}) {
    SCOPED_TRACE(key);
    StartScript(dlgtest::kOwner, key);
    Alive(1);
    Step();
    EXPECT_EQ(Sounds(), Strings{});
    EXPECT_EQ(Int(IOCOMPSCR_C_SoundPlayed), 0);
  }
  struct Case {
    i32 alive;
    bool heroUp, runs;
  } cases[] = {{3, false, false}, {3, true, true}, {1, false, true}, {0, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alive << " " << c.heroUp);
    StartScript(dlgtest::kOwner, static_cast<i32>(kSpawnerKey));
    Alive(c.alive);
    HeroAvailable(c.heroUp);
    Step();
    EXPECT_EQ(Instance()->apst_Tracks[1] != nullptr, c.runs);
  }
}

const dlgtest::Routines kRemark = {IOREMSCR_C_OnMessageKey, IOREMSCR_C_UpdateKey, IOREMSCR_C_InitKey,
                                   IOREMSCR_C_ExitKey, 0, RowsOf({&MOD_gst_RemarkScriptLinkTable})};

constexpr const char* kDelay = "0.100000001";

class RemarkScript : public ScriptWorld {
 protected:
  void StartScript(i32 owner = dlgtest::kOwner, i32 manager = 1) {
    Start(IOREMSCR_gst_Model, kRemark, {{"mk_owner", {static_cast<u32>(owner)}}}, manager);
  }
  std::string Remark() { return H(IOREMSCR_C_Bank, 0, kDelay); }
  i32 Pending() { return Int(IOREMSCR_C_PendingRemarks); }
  i32 Done() { return Int(IOREMSCR_C_DoneRemarks); }
  i32 Sector() { return Int(IOREMSCR_C_SectorFlags); }
};

// Switched on twice, the sector gets its remark only the first time.
TEST_F(RemarkScript, TheRemarkIsDueOnlyAtTheFirstSwitchOn) {
  StartScript();
  Play({{-1, 350, 1300, {Remark()}}, {-1, 351, 1300, {}}, {-1, 350, 1300, {}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Done(), 1);
  EXPECT_EQ(Pending(), 0);
  EXPECT_EQ(Sector(), 1);
}

// The due remark waits until the sector is on and the hero available; the
// second switch-on neither adds nor drops it.
TEST_F(RemarkScript, TheDueRemarkWaitsForTheSectorAndTheHero) {
  StartScript();
  HeroAvailable(false);
  Play({{-1, 350, 1300, {}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Pending(), 1);
  Play({{-1, 351, 1300, {}}});
  HeroAvailable(true);
  Play({{-1, 0, 0, {}}, {-1, 350, 1300, {Remark()}}, {-1, 0, 0, {}}});
  EXPECT_EQ(Pending(), 0);
  EXPECT_EQ(Sector(), 1);
}

// Only id 2 with types 350 and 351 and the value 1300 count; the switch-on
// reports the bit number.
TEST_F(RemarkScript, OtherMessagesAreIgnored) {
  StartScript();
  struct Case {
    i32 id, type, value;
  } cases[] = {{2, 350, 1301}, {2, 350, 1299}, {2, 352, 1300}, {2, 206, 1300}, {3, 350, 1300}, {7, 2, 1300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << "/" << c.type << " " << c.value);
    Send(seq_, c.id, c.type, c.value);
    Step();
    EXPECT_EQ(Calls(), Strings{});
    EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{});
    EXPECT_EQ(Sector(), 0);
    EXPECT_EQ(Pending(), 0);
    EXPECT_EQ(Done(), 0);
  }
  Tell(350, 1300);
  Step();
  EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{"AIC_ReportError 0"});
}

// The record holds the done word then the due word; the next start-up
// reads them back, so a remark due at the save is said after the reload
// and a sector done before stays silent.
TEST_F(RemarkScript, TheRecordKeepsTheDoneAndDueBits) {
  StartScript();
  HeroAvailable(false);
  Play({{-1, 350, 1300, {}}});
  Send(seq_, 7, 1, 0);
  Step();
  EXPECT_EQ(Record(dlgtest::kOwner, 2), (std::vector<i32>{1, 1}));
  StartScript();
  EXPECT_EQ(Done(), 1);
  EXPECT_EQ(Pending(), 1);
  HeroAvailable(true);
  Play({{-1, 0, 0, {}}, {-1, 350, 1300, {Remark()}}});
  ShutDown();
  Step();
  EXPECT_EQ(Record(dlgtest::kOwner, 2), (std::vector<i32>{1, 0}));
  StartScript();
  Play({{-1, 350, 1300, {}}});
  // Owner -1: no record written, none read.
  StartScript(-1);
  Play({{-1, 350, 1300, {Remark()}}});
  ShutDown();
  Step();
  EXPECT_EQ(Record(-1, 2), std::vector<i32>{});
}

// The start-up sets level number 5 and registers with the sector manager
// only while the game state says it exists; the manager's own notice of the
// sector 1300 makes the remark.
TEST_F(RemarkScript, StartUpRegistersWithTheSectorManager) {
  for (i32 manager : {0, 1}) {
    SCOPED_TRACE(manager);
    LoadSequencer(IOREMSCR_gst_Model, kRemark, {IOREMSCR_C_InitKey, 0, 0, 0, 0},
                  {{"mk_owner", {static_cast<u32>(dlgtest::kOwner)}}}, manager);
    MOD_SetInt(State(), 232, 0x7F000002);  // every byte of the word rewritten
    calls_.Clear();
    Step();
    EXPECT_EQ(MOD_GetInt(State(), 232), 5);
    EXPECT_EQ(MOD_GetObjectWord(Buf(), IOREMSCR_C_Hero), plat::PtrToWord(player_));
    SetTrack(0, IOREMSCR_C_OnMessageKey);
    SetTrack(1, IOREMSCR_C_UpdateKey);
    calls_.Clear();
    SectorSays(IOREMSCR_C_SectorValue, 350);
    Step();
    EXPECT_EQ(Calls(), manager ? Strings{Remark()} : Strings{});
    ShutDown();
    Step();
  }
}

}  // namespace

}  // namespace level_scripts_test

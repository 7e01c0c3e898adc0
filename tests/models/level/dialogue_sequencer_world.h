// A world for the larger dialogue sequencers: the sequencer under test, a
// real sector manager with one sector zone, a real actor manager (the gate
// of some members), the game-state object (story bits at 148, ints at 180,
// 208, 232, 236, 260 and 280),
// the Global object, a hero-model instance in actor slot 0, a companion in
// slot 1, the third speaker, the listener hub and the level mechanism under
// their keys, and the game time under the test's control.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ai/library/ai_dyn.h"
#include "ai/library/ai_fact.h"
#include "base/clock/engine_clock.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/managers/sector/sector.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/runtime/small_model_world.h"

namespace dlgtest {

constexpr u32 kGameStateKey = 0xCC00008Eu, kSpeakerKey = 0xCC000403u, kHubKey = 0xB60024A9u;
constexpr u32 kActorManagerKey = 0x080003B6u, kMechanismKey = 0x0B004619u;
constexpr u32 kStateVars = 0x6E0005A0u, kStateModel = 0x6E0005A1u, kStateInstance = 0x6E0005A2u;
constexpr u32 kManagerVars = 0x6E0005A3u, kManagerModel = 0x6E0005A4u, kManagerInstance = 0x6E0005A5u;
constexpr u32 kActorsVars = 0x6E0005A6u, kActorsModel = 0x6E0005A7u, kActorsInstance = 0x6E0005A8u;
constexpr u32 kSectorVars = 0x6E0005A9u, kZoneInstance = 0x6E0005AAu;
constexpr u32 kHeroVarsKey = 0x6E0005ABu, kHeroModelKey = 0x6E0005ACu, kHeroInstanceKey = 0x6E0005ADu;
constexpr u32 kHubVars = 0x6E0005B0u, kHubModel = 0x6E0005B1u, kHubInstance = 0x6E0005B2u;
constexpr i32 kOwner = 0x5EC5;

inline const MOD_tdst_VarLayout kStateLayout[] = {{148, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_StoryBits"},
                                                  {180, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Progress"},
                                                  {208, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ProgressMode"},
                                                  {232, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Stage"},
                                                  {236, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Talk"},
                                                  {260, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ManagerPresent"},
                                                  {280, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_HubPresent"}};
inline const MOD_tdst_Model kStateModelLayout = {"GameState", kStateLayout, 7};

using Strings = std::vector<std::string>;
inline std::string W(const OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

// A member's routines by function key (0 for a routine it has not).
struct Routines {
  u32 handle, phases, startUp, shutdown, store;
  std::vector<modtest::Row> rows;
};

class SequencerWorld : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 100.0f;
    for (u32 key : {kGameStateKey, kSpeakerKey, kHubKey, kActorManagerKey, kMechanismKey, SECTORMANAGER_C_ObjectKey})
      extraFiles_.push_back({key, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      std::string error;
      auto add = [&](const MOD_tdst_Model& layout, u32 vars, u32 model, u32 instance) {
        aitool::Vars v;
        EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(layout), &v, &error)) << error;
        b.AddFile(vars, aitool::VarsFile(v));
        b.AddFile(model, aitool::ModelFile({{vars, ".ova"}}));
        b.AddFile(instance, aitool::InstanceFile(model, 0));
      };
      add(kStateModelLayout, kStateVars, kStateModel, kStateInstance);
      add(SECTORMANAGER_gst_Model, kManagerVars, kManagerModel, kManagerInstance);
      add(ACTORMANAGER_gst_Model, kActorsVars, kActorsModel, kActorsInstance);
      add(SECTOR_gst_Model, kSectorVars, SECTOR_C_ModelKey, kZoneInstance);
      add(IOHUB_gst_Model, kHubVars, kHubModel, kHubInstance);
      b.AddFile(kHeroVarsKey, aitool::VarsFile(HeroVars({{"i_Health", {100}}})));
      b.AddFile(kHeroModelKey, aitool::ModelFile({{kHeroVarsKey, ".ova"}}));
      b.AddFile(kHeroInstanceKey, aitool::InstanceFile(kHeroModelKey, 0));
      WriteGlobalObject(b);
    };
  }
  void TearDown() override {
    ENG_gf_GameTime = savedTime_;
    SmallModelWorld::TearDown();
  }

  // The sequencer of the model running the routines of `tracks`, and the
  // world around it; the game-state ints at 260 and 280 as given. The
  // factory keeps what earlier loads stored.
  void LoadSequencer(const MOD_tdst_Model& model, const Routines& r, const u32 (&tracks)[5],
                     std::map<std::string, std::vector<u32>> initial = {}, i32 manager = 1, i32 hub = 1) {
    for (OBJ_tdst_GameObject* old : {seq_, manager_, actors_, state_, player_, zone_})
      if (old) old->ul_StatusFlags &= ~modtest::kActiveInWorld;
    routines_ = r;
    initial.try_emplace("ul_OwnerKey", std::vector<u32>{static_cast<u32>(kOwner)});
    LoadModel(model, initial, r.rows, tracks);
    seq_ = hero_;
    OBJ_SetFrameMark(seq_, World()->ul_AIPassCounter + 1, OBJ_C_Mark_AIPass);
    manager_ = Object(AI_LoadUniverseInstance(kManagerInstance));
    LOA_AddAddress(BIG_KeyToPos(SECTORMANAGER_C_ObjectKey), manager_);
    actors_ = Object(AI_LoadUniverseInstance(kActorsInstance));
    LOA_AddAddress(BIG_KeyToPos(kActorManagerKey), actors_);
    state_ = Object(AI_LoadUniverseInstance(kStateInstance));
    LOA_AddAddress(BIG_KeyToPos(kGameStateKey), state_);
    MOD_SetInt(State(), 260, manager);
    MOD_SetInt(State(), 280, hub);
    LoadGlobalObject();
    speaker_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kSpeakerKey), speaker_);
    hub_ = Object(AI_LoadUniverseInstance(kHubInstance));
    hub_->ul_StatusFlags &= ~modtest::kActiveInWorld;  // its own routines do not run
    LOA_AddAddress(BIG_KeyToPos(kHubKey), hub_);
    mechanism_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kMechanismKey), mechanism_);
    player_ = Object(AI_LoadUniverseInstance(kHeroInstanceKey));
    player_->ul_StatusFlags &= ~modtest::kActiveInWorld;  // its own routines do not run
    OBJ_gpst_MainActor = player_;
    companion_ = Loose();
    OBJ_gpst_SpecialActor = companion_;
    zone_ = Object(AI_LoadUniverseInstance(kZoneInstance));
    zone_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    Sector_Manager_AddZone(manager_, zone_);
  }

  // Start-up, then the handler on track 0 and the phase runner on track 1.
  void Start(const MOD_tdst_Model& model, const Routines& r, std::map<std::string, std::vector<u32>> initial = {},
             i32 manager = 1, i32 hub = 1) {
    LoadSequencer(model, r, {r.startUp, 0, 0, 0, 0}, std::move(initial), manager, hub);
    Step();
    SetTrack(0, r.handle);
    SetTrack(1, r.phases);
    calls_.Clear();
  }
  void SetTrack(i32 t, u32 key) {
    Instance()->apst_Tracks[t] = key ? Function(key) : nullptr;
    Instance()->al_NodeSlots[t] = 0;
  }
  // The shutdown runs on the next step, alone.
  void ShutDown() {
    SetTrack(0, routines_.shutdown);
    SetTrack(1, 0);
  }

  u8* Buf() { return Instance()->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  void SetInt(u32 at, i32 value) { MOD_SetInt(Buf(), at, value); }
  void SetRef(u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(Buf(), at, plat::PtrToWord(o)); }
  u8* State() { return state_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  u8* HeroBuf() { return player_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  void Tell(i32 type, i32 value) { Send(seq_, 2, type, value); }
  void At(float seconds) { ENG_gf_GameTime = seconds; }
  void HeroSpeed(float x, float y) {
    const MATH_tdst_Vector s{x, y, 0.0f};
    AI_EvalFunc_DYNSetSpeed_C(player_, &s);
  }
  // The lines and the companion's orders since the last look, in order.
  Strings Calls() {
    Strings out;
    for (const std::string& c : calls_.calls)
      if (c.rfind("Selun_", 0) == 0 || c.rfind("AI_EvalFunc_SNDPlayVoice_C", 0) == 0) out.push_back(c);
    calls_.Clear();
    return out;
  }
  // The listener hub's key table holds the object under the key (in the
  // first free entry; an object may stand under several keys here).
  void HubHolds(i32 key, OBJ_tdst_GameObject* o) {
    u8* v = IO_ListenerHub_Vars(hub_->pst_Behaviour->pst_AIInstance);
    ASSERT_NE(v, nullptr);
    for (u32 i = 0; i < static_cast<u32>(IOHUB_C_NbKeys); ++i) {
      if (MOD_GetObjectWord(v, IOHUB_C_KeyObjects + 4 + 4 * i) != 0) continue;
      MOD_SetObjectWord(v, IOHUB_C_KeyObjects + 4 + 4 * i, plat::PtrToWord(o));
      MOD_SetInt(v, IOHUB_C_Keys + 4 + 4 * i, key);
      return;
    }
  }
  // The key table empty again.
  void HubForgets() {
    u8* v = IO_ListenerHub_Vars(hub_->pst_Behaviour->pst_AIInstance);
    ASSERT_NE(v, nullptr);
    for (u32 i = 0; i < static_cast<u32>(IOHUB_C_NbKeys); ++i) {
      MOD_SetObjectWord(v, IOHUB_C_KeyObjects + 4 + 4 * i, 0);
      MOD_SetInt(v, IOHUB_C_Keys + 4 + 4 * i, 0);
    }
  }
  // The sector manager tells its listeners that the hero entered (350) or
  // left (351) the zone of the sector id.
  void SectorSays(i32 id, i32 type) {
    MOD_SetInt(Sector_Vars(zone_->pst_Behaviour->pst_AIInstance), SECTOR_C_SectorId, id);
    Sector_Manager_NotifyListeners(manager_, 0, type);
  }
  void Gate(i32 bit, i32 on) { Actor_Manager_SetFlag(actors_, bit, on); }

  // Voice line texts as the call log gives them.
  static std::string Line(const OBJ_tdst_GameObject* who, i32 bank, i32 line, const char* delay) {
    return "AI_EvalFunc_SNDPlayVoice_C " + W(who) + " " + std::to_string(bank) + " " + std::to_string(line) + " 0 " +
           delay;
  }
  std::string Order(const char* name, const std::string& rest = "") const {
    return std::string("Selun_") + name + " " + W(companion_) + (rest.empty() ? "" : " " + rest);
  }

  // One beat of a scene's script: the game time (unchanged when negative),
  // one message (none for type 0), a step, and the lines and orders that
  // follow.
  struct Beat {
    float at;
    i32 type, value;
    Strings calls;
  };
  void Play(const std::vector<Beat>& script) {
    for (size_t i = 0; i < script.size(); ++i) {
      const Beat& b = script[i];
      SCOPED_TRACE(testing::Message() << "beat " << i << ": " << b.type << " " << b.value << " at " << b.at);
      if (b.at >= 0.0f) At(b.at);
      if (b.type) Tell(b.type, b.value);
      Step();
      EXPECT_EQ(Calls(), b.calls);
    }
  }
  // The hero can (1) or cannot (0) act: his health.
  void HeroAvailable(bool yes) { MOD_SetInt(HeroBuf(), 412, yes ? 100 : 0); }
  i32 StoryBits() { return MOD_GetInt(State(), 148); }

  std::string C(i32 bank, i32 line, const char* delay) { return Line(companion_, bank, line, delay); }
  std::string H(i32 bank, i32 line, const char* delay) { return Line(player_, bank, line, delay); }
  std::string S(i32 bank, i32 line, const char* delay) { return Line(speaker_, bank, line, delay); }
  std::string Release() { return Order("ReleaseInteraction", "0"); }
  // Loose objects at the reference positions of the sequencer.
  void SetRefs(u32 first, i32 count) {
    for (i32 k = 0; k < count; ++k) {
      refs_[k] = Loose();
      SetRef(first + 4 * static_cast<u32>(k), refs_[k]);
    }
  }
  std::string GoTo(i32 k) { return Order("GoToObject", W(refs_[k])); }
  std::string Place(i32 k) { return Order("GoToPosition", W(refs_[k])); }

  std::map<i32, OBJ_tdst_GameObject*> refs_;
  Routines routines_;
  OBJ_tdst_GameObject* seq_ = nullptr;
  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* actors_ = nullptr;
  OBJ_tdst_GameObject* state_ = nullptr;
  OBJ_tdst_GameObject* speaker_ = nullptr;
  OBJ_tdst_GameObject* hub_ = nullptr;
  OBJ_tdst_GameObject* mechanism_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
  OBJ_tdst_GameObject* companion_ = nullptr;
  OBJ_tdst_GameObject* zone_ = nullptr;
  float savedTime_ = 0;
};

}  // namespace dlgtest

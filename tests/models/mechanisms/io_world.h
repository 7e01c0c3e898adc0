// A world for the interactive-object models: the model under test loaded by
// its layout, the game-state object (the hub switch at 280) and a hub
// instance of its own under their keys, and plain objects with message
// boxes placed where a test wants them.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/level/dialogue_sequencer_22/dialogue_sequencer_22.h"
#include "models/level/dialogue_sequencer_24/dialogue_sequencer_24.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/runtime/small_model_world.h"

namespace iotest {

constexpr u32 kGameStateKey = 0xCC00008Eu;
constexpr u32 kStateVars = 0x6E000700u, kStateModel = 0x6E000701u, kStateInstance = 0x6E000702u;
constexpr u32 kHubVars = 0x6E000703u, kHubModel = 0x6E000704u, kHubInstance = 0x6E000705u;
// A rotating lever of type 0 (for objects the hub's contact search finds).
constexpr u32 kLeverVars = 0x6E000709u, kLeverModel = 0x6E00070Au, kLeverInstance = 0x6E00070Bu;
// Two of the listener models the hub asks (dialogue sequencers 22 and 24),
// with an instance each.
constexpr u32 kListener1Model = DLGSEQ22_C_ModelKey, kListener2Model = DLGSEQ24_C_ModelKey;
constexpr u32 kListener1Instance = 0x6E000707u, kListener2Instance = 0x6E000708u;
constexpr u32 kListener1Vars = 0x6E00070Cu, kListener2Vars = 0x6E00070Du;

inline const MOD_tdst_VarLayout kStateLayout[] = {{280, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_HubEnabled"}};
inline const MOD_tdst_Model kStateModelLayout = {"GameState", kStateLayout, 1};

using Strings = std::vector<std::string>;
inline std::string W(const OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }
inline u32 U(i32 v) { return static_cast<u32>(v); }
inline u32 F(float f) { return aitool::FloatWord(f); }

class IoWorld : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 key : {kGameStateKey, IOHUB_C_ObjectKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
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
      add(IOHUB_gst_Model, kHubVars, kHubModel, kHubInstance);
      add(IOLEVER_gst_Model, kLeverVars, kLeverModel, kLeverInstance);
      add(DLGSEQ22_gst_Model, kListener1Vars, kListener1Model, kListener1Instance);
      add(DLGSEQ24_gst_Model, kListener2Vars, kListener2Model, kListener2Instance);
    };
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  // The model under test (its instance on the fixture's object), then the
  // game-state object with the hub switch and the hub under their keys.
  // With `ownHub` the object under test is the hub.
  void LoadIo(const MOD_tdst_Model& model, const std::map<std::string, std::vector<u32>>& initial,
              const std::vector<modtest::Row>& rows, const u32 (&tracks)[5], i32 hubEnabled = 1,
              bool ownHub = false) {
    // The objects of an earlier load in the same test stay, inactive.
    for (OBJ_tdst_GameObject* old : {hero_, hub_, state_})
      if (old) old->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LoadModel(model, initial, rows, tracks);
    state_ = Object(AI_LoadUniverseInstance(kStateInstance));
    state_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(kGameStateKey), state_);
    MOD_SetInt(StateVars(), IOHUB_C_GsHubEnabled, hubEnabled);
    if (ownHub) {
      hub_ = hero_;
    } else {
      hub_ = Object(AI_LoadUniverseInstance(kHubInstance));
      hub_->ul_StatusFlags &= ~modtest::kActiveInWorld;  // its own routines do not run
    }
    LOA_AddAddress(BIG_KeyToPos(IOHUB_C_ObjectKey), hub_);
  }

  u8* VarsOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  u8* StateVars() { return VarsOf(state_); }
  u8* HubVars() { return VarsOf(hub_); }
  u8* Buf() { return VarsOf(hero_); }

  // A plain world object with a message box at the position.
  OBJ_tdst_GameObject* Thing(MATH_tdst_Vector at = {0.0f, 0.0f, 0.0f}) {
    OBJ_tdst_GameObject* o = Object(nullptr);
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    return o;
  }

  // Element i of a one-dimensional array variable of the buffer.
  static u32 At(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }

  // The hub's registry, oldest first: (object word, type).
  std::vector<std::pair<u32, i32>> Registry() {
    std::vector<std::pair<u32, i32>> out;
    const i32 n = MOD_GetInt(HubVars(), IOHUB_C_ObjectCount);
    for (i32 i = 0; i < n && i < IOHUB_C_NbObjects; ++i)
      out.push_back({MOD_GetObjectWord(HubVars(), At(IOHUB_C_Objects, i)),
                     MOD_GetInt(HubVars(), At(IOHUB_C_ObjectTypes, i))});
    return out;
  }

  // The delayed messages posted since the list was last emptied, oldest
  // first, as "target id type value float1 delay"; the list is emptied.
  Strings Delayed() {
    Strings out;
    AI_tdst_DelayedList* list = AI_gst_DelayedMessages;
    if (!list) return out;
    std::vector<const AI_tdst_DelayedMessage*> all;
    std::vector<OBJ_tdst_GameObject*> targets;
    for (const AI_tdst_DelayedMessage* d = list->st_Head.pst_Next; d && d != &list->st_Head; d = d->pst_Next)
      all.push_back(d);
    for (const AI_tdst_DelayedMessage* d : all) {
      char line[160];
      std::snprintf(line, sizeof(line), "%u %d %d %d %g %.3g", plat::PtrToWord(d->pst_Target), d->st_Message.i_Id,
                    d->st_Message.i_Type, d->st_Message.i_Value, static_cast<double>(d->st_Message.f_Float1),
                    static_cast<double>(d->ll_DueTime - d->ll_SendTime) / 1000000.0);
      out.push_back(line);
    }
    for (const AI_tdst_DelayedMessage* d : all) targets.push_back(d->pst_Target);
    for (OBJ_tdst_GameObject* t : targets) AI_PurgeDelayedMessages(t);
    return out;
  }

  // The engine's copies and resets give an object joining the world between
  // passes the pass mark of an object not yet run (`OBJ_Reinit`). The
  // fixture's objects are made without that reset: after an odd number of
  // AI passes they would be taken as already run in the next one, so the
  // mark is set here as the reset sets it.
  void Unmark(OBJ_tdst_GameObject* o) { OBJ_SetMarkBits(o, World()->ul_AIPassCounter, OBJ_C_Mark_AIPass); }

  // An object running an instance of one of the listener models.
  OBJ_tdst_GameObject* ListenerOf(u32 instanceKey) { return Object(OwnInstance(instanceKey)); }

  WOR_tdst_World* savedWorld_ = nullptr;
  OBJ_tdst_GameObject* state_ = nullptr;
  OBJ_tdst_GameObject* hub_ = nullptr;
};

}  // namespace iotest

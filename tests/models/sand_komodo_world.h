// A world for the sand lizard and its column node manager: a lizard of the
// lizard model (the fixture's object), a manager of the manager model, the
// hero under his key with his variables, columns and ladders as detection
// volumes, a waypoint network of loose nodes, an action kit whose actions
// can be played and finished; the real AI pass, fixed game time and seeded
// draws.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_obj.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "hero_layer_stage.h"
#include "models/sand_komodo/sand_komodo.h"
#include "platform/crt.h"
#include "segment_object.h"
#include "small_model_world.h"
#include "tarvek_instance.h"
#include "track_run.h"

namespace komodotest {

using Vec = MATH_tdst_Vector;

constexpr u32 kHeroKey = 0xcc000431u;
constexpr u32 kManagerModel = 0x6E000510u, kManagerVars = 0x6E000511u, kManagerInstance = 0x6E000512u;

inline std::vector<modtest::Row> Rows() {
  return {{COLUMNNODEMANAGER_C_KeyInit, MOD_Native<ColumnNodeManager_Init>},
          {COLUMNNODEMANAGER_C_KeyPlaceNodes, MOD_Native<ColumnNodeManager_PlaceNodes>},
          {SANDKOMODO_C_KeyInit, MOD_Native<SandKomodo_Init>},
          {SANDKOMODO_C_KeyClimbToHero, MOD_Native<SandKomodo_bhv_ClimbToHero>},
          {SANDKOMODO_C_KeyUpdate, MOD_Native<SandKomodo_Update>},
          {SANDKOMODO_C_KeyReadMessages, MOD_Native<SandKomodo_ReadMessages>},
          {SANDKOMODO_C_KeyBite, MOD_Native<SandKomodo_bhv_Bite>},
          {SANDKOMODO_C_KeyFall, MOD_Native<SandKomodo_bhv_Fall>},
          {SANDKOMODO_C_KeyExpire, MOD_Native<SandKomodo_bhv_Expire>},
          {SANDKOMODO_C_KeyDestroyLater, MOD_Native<SandKomodo_bhv_DestroyLater>},
          {SANDKOMODO_C_KeyJump, MOD_Native<SandKomodo_bhv_Jump>},
          {SANDKOMODO_C_KeyIdle, MOD_Native<SandKomodo_bhv_Idle>},
          {SANDKOMODO_C_KeyNothing, MOD_Native<SandKomodo_Nothing>},
          {SANDKOMODO_C_KeyOnGround, MOD_Native<SandKomodo_bhv_OnGround>},
          {SANDKOMODO_C_KeyVanish, MOD_Native<SandKomodo_bhv_Vanish>}};
}

class KomodoWorld : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    herotest::WriteHero(b);
    aitool::Vars vars;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(COLUMNNODEMANAGER_gst_Model, {}), &vars, &error)) << error;
    b.AddFile(kManagerVars, aitool::VarsFile(vars));
    b.AddFile(kManagerModel, aitool::ModelFile({{kManagerVars, ".ova"}}));
    b.AddFile(kManagerInstance, aitool::InstanceFile(kManagerModel, 0));
  }

  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
    const u32 tracks[5] = {0, 0, 0, 0, 0};
    LoadModel(SANDKOMODO_gst_Model, {}, Rows(), tracks);
    lizard_ = objects_[0];
    heroObject_ = Object(herotest::LoadHero());
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), heroObject_);
    manager_ = Object(OwnInstance(kManagerInstance));
    WOR_gi_LoadCounter = FreshLoadCounter();
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 0.02f;
    plat::SRand(7);
    modtest::StageKit(lizard_, 40);
    L()->o_ColumnManager.Set(manager_);
    L()->i_Facing = 1;
    RunOnTrack(lizard_, 1, SandKomodo_Init);
    calls_.Clear();
  }

  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  SandKomodo_tdst_Vars* L() { return SandKomodo_Vars(lizard_->pst_Behaviour->pst_AIInstance.get()); }
  ColumnNodeManager_tdst_Vars* M() {
    return ColumnNodeManager_Vars(manager_->pst_Behaviour->pst_AIInstance.get());
  }
  AI_tdst_Function* Track(OBJ_tdst_GameObject* o, i32 t) {
    return o->pst_Behaviour->pst_AIInstance->apst_Tracks[t].get();
  }
  void SetTrack(OBJ_tdst_GameObject* o, i32 t, u32 key) {
    o->pst_Behaviour->pst_AIInstance->apst_Tracks[t] = Function(key);
  }
  bool Runs(i32 t, u32 key) { return Track(lizard_, t) == Function(key); }

  static void Place(OBJ_tdst_GameObject* o, Vec p) { AI_EvalFunc_OBJSetPosition_C(o, &p); }
  static Vec At(OBJ_tdst_GameObject* o) {
    Vec p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }
  // The lizard where it stands, noted as its frame notes it.
  void PlaceLizard(Vec p) {
    Place(lizard_, p);
    L()->v_Position = p;
  }
  void HeroBehaviour(i32 b) { MOD_SetInt(heroObject_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 1208, b); }

  // A column (flags 32) or ladder (flags 16) from a to b, facing out along y.
  OBJ_tdst_GameObject* Element(Vec a, Vec b, u32 flags) {
    return modtest::SegmentObject(World(), {{a, b, Vec{0.0f, 1.0f, 0.0f}, flags}});
  }

  // Action `action` of the kit with item flags; finished or playing.
  void Flags(i32 action, u32 flags) { modtest::KitOneItemAction(lizard_, action, flags); }
  void Finish(bool finished = true) {
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(OBJ_pst_GetAnim(lizard_), 0);
    if (finished)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
  }
  i32 Playing() { return AI_EvalFunc_ACTGetAction_C(lizard_); }

  // The network and its nodes (loose objects at their places).
  OBJ_tdst_GameObject* Node(Vec at) {
    OBJ_tdst_GameObject* w = Loose();
    OBJ_EnsureBehaviourParts(w);
    Place(w, at);
    if (!network_) {
      network_ = static_cast<WOR_tdst_Network*>(MEM_AllocZeroed(sizeof(WOR_tdst_Network)));
      network_->pst_Root = w;
    }
    return w;
  }
  // Links from the node to the targets, each of length 1.
  void Links(OBJ_tdst_GameObject* from, const std::vector<OBJ_tdst_GameObject*>& to) {
    OBJ_tdst_BehaviourParts* b = OBJ_EnsureBehaviourParts(from);
    auto* parts = static_cast<OBJ_tdst_NetworkLinks*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinks)));
    auto* entry = static_cast<OBJ_tdst_NetworkLinkEntry*>(MEM_AllocZeroed(sizeof(OBJ_tdst_NetworkLinkEntry)));
    auto* link = static_cast<OBJ_tdst_NetworkLink*>(MEM_AllocZeroed(static_cast<u32>(to.size()) * sizeof(OBJ_tdst_NetworkLink)));
    for (size_t i = 0; i < to.size(); ++i) {
      link[i].pst_Target = to[i];
      link[i].f_Length = 1.0f;
    }
    entry->pst_Network = network_;
    entry->ul_NbLinks = static_cast<u32>(to.size());
    entry->dst_Links = link;
    parts->p_Entries = entry;
    parts->ul_Count = 1;
    b->pst_NetworkLinks = parts;
  }
  void UseNetwork() { L()->p_Network = plat::PtrToWord(network_); }

  size_t Reports(const std::string& text) const { return calls_.Named("AI_ModelErrorReport " + text).size(); }

  OBJ_tdst_GameObject* lizard_ = nullptr;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
  OBJ_tdst_GameObject* manager_ = nullptr;
  WOR_tdst_Network* network_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
};

}  // namespace komodotest

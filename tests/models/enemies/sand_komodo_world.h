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

#include "models/enemies/creature_world.h"
#include "engine/obj/gao_load.h"
#include "models/hero/hero_layer_stage.h"
#include "models/enemies/sand_komodo/sand_komodo.h"
#include "models/hero/segment_object.h"

namespace komodotest {

using creaturetest::kHeroKey;
using Vec = MATH_tdst_Vector;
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

class KomodoWorld : public creaturetest::CreatureWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    CreatureWorld::AddFiles(b);
    aitool::Vars vars;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(COLUMNNODEMANAGER_gst_Model, {}), &vars, &error)) << error;
    b.AddFile(kManagerVars, aitool::VarsFile(vars));
    b.AddFile(kManagerModel, aitool::ModelFile({{kManagerVars, ".ova"}}));
    b.AddFile(kManagerInstance, aitool::InstanceFile(kManagerModel, 0));
  }

  void SetUp() override {
    SmallModelWorld::SetUp();
    const u32 tracks[5] = {0, 0, 0, 0, 0};
    LoadWithHero(SANDKOMODO_gst_Model, Rows(), tracks);
    lizard_ = objects_[0];
    manager_ = Object(OwnInstance(kManagerInstance));
    Start(7);
    modtest::StageKit(lizard_, 40);
    L()->o_ColumnManager.Set(manager_);
    L()->i_Facing = 1;
    RunOnTrack(lizard_, 1, SandKomodo_Init);
    calls_.Clear();
  }

  SandKomodo_tdst_Vars* L() { return SandKomodo_Vars(lizard_->pst_Behaviour->pst_AIInstance.get()); }
  ColumnNodeManager_tdst_Vars* M() {
    return ColumnNodeManager_Vars(manager_->pst_Behaviour->pst_AIInstance.get());
  }
  bool Runs(i32 t, u32 key) { return Track(lizard_, t) == Function(key); }

  // The lizard where it stands, noted as its frame notes it.
  void PlaceLizard(Vec p) {
    Place(lizard_, p);
    L()->v_Position = p;
  }

  // A column (flags 32) or ladder (flags 16) from a to b, facing out along y.
  OBJ_tdst_GameObject* Element(Vec a, Vec b, u32 flags) {
    return modtest::SegmentObject(World(), {{a, b, Vec{0.0f, 1.0f, 0.0f}, flags}});
  }

  // Action `action` of the kit with item flags; finished or playing.
  void Flags(i32 action, u32 flags) { modtest::KitOneItemAction(lizard_, action, flags); }
  void Finish(bool finished = true) { creaturetest::Finish(lizard_, finished); }
  i32 Playing() { return creaturetest::Playing(lizard_); }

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
  OBJ_tdst_GameObject* manager_ = nullptr;
  WOR_tdst_Network* network_ = nullptr;
};

}  // namespace komodotest

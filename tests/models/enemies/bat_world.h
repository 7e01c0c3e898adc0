// A world for the bats and their flock manager: bats of the bat model (the
// fixture's object is the first), a flock manager, the hero under his key
// with his variables, a bat template under its key, each bat with an action
// kit whose actions can be played and finished, the real AI pass and the
// pending-call listener; fixed frame time and seeded draws.
#pragma once
#include <string>
#include <vector>

#include "models/enemies/creature_world.h"
#include "models/enemies/bat/bat.h"
#include "models/managers/flock_manager/flock_manager.h"
#include "models/enemies/sand_man_blade.h"

namespace battest {

using creaturetest::kHeroKey;
using Vec = MATH_tdst_Vector;
using Strings = std::vector<std::string>;

constexpr u32 kViewKey = 0xcc000403u, kTemplateKey = FLOCKMANAGER_C_BatTemplate;
constexpr u32 kManagerModel = 0x6E000410u, kManagerVars = 0x6E000411u, kManagerInstance = 0x6E000412u;

inline std::vector<modtest::Row> Rows() {
  return {{BAT_C_KeyDive, MOD_Native<Bat_Dive>},
          {BAT_C_KeyMain, MOD_Native<Bat_Main>},
          {BAT_C_KeyApproachHero, MOD_Native<Bat_ApproachHero>},
          {BAT_C_KeyWaitLanded, MOD_Native<Bat_WaitLanded>},
          {BAT_C_KeyFall, MOD_Native<Bat_Fall>},
          {BAT_C_KeyWander, MOD_Native<Bat_Wander>},
          {BAT_C_KeyHover, MOD_Native<Bat_Hover>},
          {BAT_C_KeyFollowPath, MOD_Native<Bat_FollowPath>},
          {BAT_C_KeyFlock, MOD_Native<Bat_Flock>},
          {BAT_C_KeyStart, MOD_Native<Bat_Start>},
          {BAT_C_KeyRemove, MOD_Native<Bat_Remove>},
          {BAT_C_KeyRegisterActor, MOD_Native<Bat_RegisterActor>},
          {BAT_C_KeyInit, MOD_Native<Bat_Init>},
          {BAT_C_KeyReadMessages, MOD_Native<Bat_ReadMessages>},
          {FLOCKMANAGER_C_KeyInit, MOD_Native<FlockManager_Init>},
          {FLOCKMANAGER_C_KeyFlock, MOD_Native<FlockManager_bhv_Flock>},
          {FLOCKMANAGER_C_KeyReadMessages, MOD_Native<FlockManager_ReadMessages>},
          {FLOCKMANAGER_C_KeyGenerate, MOD_Native<FlockManager_bhv_Generate>},
          {FLOCKMANAGER_C_KeyWaitForHero, MOD_Native<FlockManager_bhv_WaitForHero>}};
}

class BatWorld : public creaturetest::CreatureWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    CreatureWorld::AddFiles(b);
    aitool::Vars vars;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(FLOCKMANAGER_gst_Model, {}), &vars, &error)) << error;
    b.AddFile(kManagerVars, aitool::VarsFile(vars));
    b.AddFile(kManagerModel, aitool::ModelFile({{kManagerVars, ".ova"}}));
    b.AddFile(kManagerInstance, aitool::InstanceFile(kManagerModel, 0));
  }

  // `bats` bats, the manager, the hero (at the origin) and the template.
  void Build(int bats) {
    for (u32 k : {kViewKey, kTemplateKey}) extraFiles_.push_back({k, {0, 0, 0, 0}});
    LoadWithHero(BAT_gst_Model, Rows(), batTracks_, bats);
    bats_ = objects_;
    manager_ = Object(OwnInstance(kManagerInstance));
    Start(7);
    // Kits of 16 actions, item flag 1 on every item.
    for (OBJ_tdst_GameObject* b : bats_) creaturetest::GiveKit(b, 16, 1);
    calls_.Clear();
  }

  size_t Reports(const std::string& text) const { return calls_.Named("AI_ModelErrorReport " + text).size(); }

  // The bats' tracks as their variables file gives them (set before Build).
  u32 batTracks_[5] = {0, 0, 0, 0, 0};
  std::vector<OBJ_tdst_GameObject*> bats_;
  OBJ_tdst_GameObject* manager_ = nullptr;
};

}  // namespace battest

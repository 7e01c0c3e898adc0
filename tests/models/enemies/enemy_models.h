// The two enemy models the hero and the managers fight, as files of a test's
// bigfile: the soldier and the bird, each with its model's variables, one
// instance file each. Objects running them answer the actor-model questions
// through their models.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "bigfile/big_writer.h"
#include "engine/obj/obj.h"
#include "models/enemies/sand_bird/sand_bird.h"
#include "models/companion/selun/selun.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/managers/actor_manager/actor_manager.h"

namespace enemytest {

constexpr u32 kSoldierModel = 0x320007afu, kSoldierVars = 0x6E3F0001u, kSoldierInstance = 0x6E3F0002u;
constexpr u32 kBirdModel = 0x33000908u, kBirdVars = 0x6E3F0003u, kBirdInstance = 0x6E3F0004u;
// The soldier's variable that the hero reads as its interaction kind.
constexpr u32 kSoldierInteractionKind = 2176;

inline void AddEnemyModels(bigtool::BigFileBuilder& b) {
  std::string error;
  aitool::Vars soldier, bird;
  EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SANDMAN_gst_Model, {}), &soldier, &error)) << error;
  EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SANDBIRD_gst_Model, {}), &bird, &error)) << error;
  b.AddFile(kSoldierVars, aitool::VarsFile(soldier));
  b.AddFile(kSoldierModel, aitool::ModelFile({{kSoldierVars, ".ova"}}));
  b.AddFile(kSoldierInstance, aitool::InstanceFile(kSoldierModel, 0));
  b.AddFile(kBirdVars, aitool::VarsFile(bird));
  b.AddFile(kBirdModel, aitool::ModelFile({{kBirdVars, ".ova"}}));
  b.AddFile(kBirdInstance, aitool::InstanceFile(kBirdModel, 0));
}

// The actor registry that the hero and the enemies register with: its own
// variables, no factory key (-1), one instance file; with `objectKey` a file
// for the key the models find the registry object under.
constexpr u32 kRegistryKey = 0x080003b6u;
constexpr u32 kRegistryVars = 0x6E3F0005u, kRegistryModel = 0x6E3F0006u, kRegistryInstance = 0x6E3F0007u;
inline void AddRegistryModel(bigtool::BigFileBuilder& b, bool objectKey = false) {
  if (objectKey) b.AddFile(kRegistryKey, bigtool::Bytes{0, 0, 0, 0});
  std::string error;
  aitool::Vars registry;
  EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(ACTORMANAGER_gst_Model, {{"k_FactoryKey", {0xFFFFFFFFu}}}),
                                 &registry, &error))
      << error;
  b.AddFile(kRegistryVars, aitool::VarsFile(registry));
  b.AddFile(kRegistryModel, aitool::ModelFile({{kRegistryVars, ".ova"}}));
  b.AddFile(kRegistryInstance, aitool::InstanceFile(kRegistryModel, 0));
}

// The soldier ready for the hero (an owner: itself; hurtable; its weapons
// drawn; in combat mode) in a behaviour class, which is then the interaction
// state it answers (slowed, so that 256 stays 256).
inline void SetInteractionState(OBJ_tdst_GameObject* soldier, i32 state) {
  u8* v = MOD_VarsOf<u8>(SANDMAN_gst_Model, soldier->pst_Behaviour->pst_AIInstance);
  ASSERT_NE(v, nullptr);
  MOD_SetObjectWord(v, SandManVar::o_Owner, plat::PtrToWord(soldier));
  MOD_SetInt(v, SandManVar::b_Hurtable, 1);
  MOD_SetInt(v, SandManVar::b_WeaponsDrawn, 1);
  MOD_SetInt(v, SandManVar::i_Mode, 2);
  MOD_SetInt(v, SandManVar::i_BehaviorClass, state);
  MOD_SetInt(v, SandManVar::b_FastForward, 1);
}

// The companion (an object of her model with her variables) rating what she
// does as the soldiers ask it: 50 in her fighting state 5, 0 in any other.
inline void SetCompanionFighting(OBJ_tdst_GameObject* companion, bool fighting) {
  u8* v = MOD_VarsOf<u8>(SELUN_gst_Model, companion->pst_Behaviour->pst_AIInstance);
  ASSERT_NE(v, nullptr);
  MOD_SetInt(v, SelunVar::mi_State, fighting ? 5 : 0);
}

}  // namespace enemytest

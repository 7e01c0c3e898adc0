// What the soldier tests share: the soldier's link rows as a test's table,
// and the actor list's variables (the attack layout's and the hub's in one
// buffer, as the list object carries them).
#pragma once
#include <string>
#include <vector>

#include "ai/ai_layout.h"
#include "models/hero/hero_world.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/actor_list/matrix_layout_vars.h"
#include "models/runtime/models.h"
#include "models/managers/spawner/spawner.h"

extern const MOD_tdst_LinkTable MOD_gst_SandManLinkTable;

namespace soldiertest {

inline std::vector<modtest::Row> SandManRows() {
  std::vector<modtest::Row> rows;
  for (i32 i = 0; i < MOD_gst_SandManLinkTable.i_NbRows; ++i)
    rows.push_back({MOD_gst_SandManLinkTable.pst_Rows[i].ul_Key, MOD_gst_SandManLinkTable.pst_Rows[i].pfn_Native});
  return rows;
}

inline std::vector<aitool::LayoutVar> ActorListLayout() {
  std::vector<aitool::LayoutVar> rows = aitool::ModelLayout(MATRIXLAYOUT_gst_Model, {});
  for (const auto& r : aitool::ModelLayout(ACTORLIST_gst_Model, {})) rows.push_back(r);
  return rows;
}

// A spawner as the soldier's owner: its variables, model and instance for a
// fixture's bigfile (an object of it is made with `LooseEnemy`; its routines
// do not run), so that the owner's answers come from its real variables.
constexpr u32 kSpawnerVars = 0x6E7A0001u, kSpawnerModel = 0x6E7A0002u, kSpawnerInstance = 0x6E7A0003u;
inline void WriteSpawner(bigtool::BigFileBuilder& b) {
  aitool::Vars v;
  std::string error;
  EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SPAWNER_gst_Model, {}), &v, &error)) << error;
  b.AddFile(kSpawnerVars, aitool::VarsFile(v));
  b.AddFile(kSpawnerModel, aitool::ModelFile({{kSpawnerVars, ".ova"}}));
  b.AddFile(kSpawnerInstance, aitool::InstanceFile(kSpawnerModel, 0));
}
inline u8* SpawnerVars(OBJ_tdst_GameObject* spawner) {
  return Spawner_Vars(spawner->pst_Behaviour->pst_AIInstance.get());
}
// The actor list's variables (the layout's and the hub's share one buffer).
inline u8* HubVars(OBJ_tdst_GameObject* list) {
  return MOD_VarsOf<u8>(ACTORLIST_gst_Model, list->pst_Behaviour->pst_AIInstance.get());
}
inline void SetHub(OBJ_tdst_GameObject* list, u32 at, i32 v) { MOD_SetInt(HubVars(list), at, v); }
// This frame's path-search turn free (neither the frame signal nor the
// eighth-frame count set) or taken (the frame signal set).
inline void SetQuietFrame(OBJ_tdst_GameObject* list, bool quiet) {
  SetHub(list, ACTORLIST_C_FrameSignal, quiet ? 0 : 1);
  SetHub(list, ACTORLIST_C_FrameCount8, 0);
}
// A combat hub of its own: its files (the layout's and the hub's variables)
// under keys of their own; an object of it is made with `LooseEnemy`.
constexpr u32 kHubVars = 0x6E7A0004u, kHubModel = 0x6E7A0005u, kHubInstance = 0x6E7A0006u;
inline void WriteHub(bigtool::BigFileBuilder& b) {
  aitool::Vars v;
  std::string error;
  EXPECT_TRUE(aitool::LayoutVars(ActorListLayout(), &v, &error)) << error;
  b.AddFile(kHubVars, aitool::VarsFile(v));
  b.AddFile(kHubModel, aitool::ModelFile({{kHubVars, ".ova"}}));
  b.AddFile(kHubInstance, aitool::InstanceFile(kHubModel, 0));
}
inline void SetSpawner(OBJ_tdst_GameObject* spawner, u32 at, i32 v) { MOD_SetInt(SpawnerVars(spawner), at, v); }

}  // namespace soldiertest

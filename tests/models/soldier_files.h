// What the soldier tests share: the soldier's link rows as a test's table,
// and the actor list's variables (the attack layout's and the hub's in one
// buffer, as the list object carries them).
#pragma once
#include <string>
#include <vector>

#include "ai/ai_layout.h"
#include "hero_world.h"
#include "models/actor_list/actor_list_vars.h"
#include "models/actor_list/matrix_layout_vars.h"
#include "models/models.h"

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

}  // namespace soldiertest

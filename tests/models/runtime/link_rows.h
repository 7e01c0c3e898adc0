// Checks that rows of the game's link table carry the keys and names the
// data gives them, and are real (not provisional, with a routine).
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

#include "models/runtime/models.h"

namespace test {

struct ExpectedLinkRow {
  i32 row;
  u32 key;
  const char* name;
};

inline void ExpectLinkRows(std::initializer_list<ExpectedLinkRow> rows) {
  std::map<i32, const MOD_tdst_LinkRow*> byRow;
  for (i32 t = 0; t < MOD_gi_NbLinkTables; ++t)
    for (i32 i = 0; i < MOD_gapst_LinkTables[t]->i_NbRows; ++i)
      byRow[MOD_gapst_LinkTables[t]->pst_Rows[i].i_Row] = &MOD_gapst_LinkTables[t]->pst_Rows[i];
  for (const ExpectedLinkRow& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(byRow.count(r.row));
    EXPECT_EQ(byRow[r.row]->ul_Key, r.key);
    EXPECT_STREQ(byRow[r.row]->sz_Name, r.name);
    EXPECT_FALSE(byRow[r.row]->b_Provisional);
    EXPECT_NE(byRow[r.row]->pfn_Native, nullptr);
  }
}

}  // namespace test

// The demo bigfiles name every file by a key of its own: two files under one
// key would leave which one a lookup finds to the order the key table sorts
// them in.
#include <gtest/gtest.h>

#include "base/big_fixture.h"
#include "base/bigfile/bigfile.h"
#include "demo/demo_stress.h"
#include "demo/demo_tree.h"

namespace demo_bigfile_keys_test {

namespace {

class DemoBigfileKeys : public bigtest::BigTest {};

TEST_F(DemoBigfileKeys, EveryFileHasAKeyOfItsOwn) {
  struct Case {
    const char* name;
    bool loadList, movies, frontEnd;
    u32 stress;  // the stress world's scale, 0 for none
  } cases[] = {{"demo", true, true, false, 0},        {"no movies", true, false, false, 0},
               {"front end", true, false, true, 0},    {"front end with movies", true, true, true, 0},
               {"no list", false, true, false, 0},     {"stress world", true, false, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenBytes(bigtest::ToString(c.stress ? tools::DemoStressBigfile(c.stress)
                                         : tools::DemoBigfile(c.loadList, c.movies, c.frontEnd)));
    const LOA_tdst_SortedArray& keys = BIG_gst.st_KeyTable;
    ASSERT_GT(keys.i_Count, 0);
    for (i32 i = 1; i < keys.i_Count; ++i)
      EXPECT_NE(keys.dst_Pairs[i - 1].ul_Key, keys.dst_Pairs[i].ul_Key) << std::hex << keys.dst_Pairs[i].ul_Key;
    BIG_Close();
    opened_ = false;
  }
}

}  // namespace

}  // namespace demo_bigfile_keys_test

// Graphic-object files read from damaged copies of valid files: the header
// is read only when the file holds it, and the type's reader is handed a
// row of the table and the file's length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/big_fixture.h"
#include "gfx/gro/gro.h"
#include "gro/gro_writer.h"
#include "support/damage.h"

namespace gro_corrupt_test {

namespace {

using bigtool::Bytes;

std::vector<u32> g_seen;  // the file length each type reader was handed
GRO_tdst_Object g_made;

GRO_tdst_Object* Recording(GRO_tdst_Object* header, u8**, WOR_tdst_World*, u32) {
  g_seen.push_back(GRO_gul_LoadedFileLength);
  g_made = *header;
  return &g_made;
}

class GroCorrupt : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    for (i32 t = 0; t < GRO_Cl_Number; ++t) {
      saved_[t] = GRO_gast_TypeTable[t].CreateFromData;
      GRO_gast_TypeTable[t].CreateFromData = Recording;
    }
  }
  void TearDown() override {
    for (i32 t = 0; t < GRO_Cl_Number; ++t) GRO_gast_TypeTable[t].CreateFromData = saved_[t];
    BigTest::TearDown();
  }
  decltype(GRO_gast_TypeTable[0].CreateFromData) saved_[GRO_Cl_Number] = {};
};

TEST_F(GroCorrupt, DamagedHeadersGiveNothingOrATypeOfTheTable) {
  const Bytes valid[] = {grotool::GraphicObjectFile(9, 3, {1, 2, 3, 4, 5}), grotool::GraphicObjectFile(2, 0, {})};
  std::vector<std::string> what;
  std::vector<size_t> lengths;
  bigtool::BigFileBuilder b;
  u32 key = 0x100;
  for (size_t f = 0; f < std::size(valid); ++f) {
    for (test::Damaged& d : test::DamagedCopies(valid[f], 0x670u + static_cast<u32>(f), 64, 64)) {
      b.AddFile(key++, d.bytes);
      what.push_back("file " + std::to_string(f) + ": " + d.what);
      lengths.push_back(d.bytes.size());
    }
  }
  Open(b);
  for (u32 i = 0; i < what.size(); ++i) {
    SCOPED_TRACE(what[i]);
    g_seen.clear();
    void* o = GRO_Load(BIG_KeyToPos(0x100 + i));
    EXPECT_EQ(GRO_gul_LoadedFileLength, lengths[i]);
    if (lengths[i] < 8) {
      EXPECT_EQ(o, nullptr);
      EXPECT_TRUE(g_seen.empty());
      continue;
    }
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0], lengths[i]);
    const i32 type = GRO_GetTypeOf(&g_made);
    EXPECT_GE(type, 0);
    EXPECT_LT(type, GRO_Cl_Number);
  }
}

}  // namespace

}  // namespace gro_corrupt_test

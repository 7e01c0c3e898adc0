// Text banks loaded from damaged files: a bad list, bank, offsets or strings
// file loads or is refused, but never reads past its data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/big_fixture.h"
#include "engine/text/text.h"
#include "support/damage.h"
#include "text/text_writer.h"

namespace text_corrupt_test {

namespace {

using bigtool::BigFileBuilder;
using bigtool::Bytes;

constexpr u32 kNone = 0xFFFFFFFFu;

class TextCorrupt : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    LOA_gb_DynamicLoading = 0;
    AI_gb_CompiledFunctions = 0;  // a missing key stops instead of reading as a position
    TEXT_InitLanguage();
    TEXT_gul_UniverseKey = kNone;
    WOR_gul_CurrentTextKey = kNone;
  }
  void TearDown() override {
    TEXT_Close();
    TEXT_gul_UniverseKey = kNone;
    WOR_gul_CurrentTextKey = kNone;
    BigTest::TearDown();
  }
};

// The four files of a list of one bank, with the keys of set i.
struct Keys {
  u32 list, bank, offsets, strings;
};
Keys KeysOf(u32 i) { return {0x3C100000u + i, 0x3C200000u + i, 0x3D100000u + 2 * i, 0x3D100001u + 2 * i}; }
std::vector<Bytes> Files(const Keys& k) {
  std::vector<u32> offsets;
  Bytes strings = texttool::StringsFile({"first", "second text", "third"}, &offsets);
  return {
      texttool::BankListFile({{k.bank}, {k.bank, ".bra"}}),
      texttool::BankFile({{k.offsets, k.strings}, {kNone, kNone}, {k.offsets, k.strings}}),
      texttool::OffsetsFile(offsets, false),
      strings,
  };
}

TEST_F(TextCorrupt, DamagedFilesLoadOrAreRefusedWithinTheirData) {
  const char* names[] = {"list", "bank", "offsets", "strings"};
  const std::vector<Bytes> valid = Files(KeysOf(0));
  // Every damaged copy gets a set of keys of its own, all in one bigfile.
  struct Variant {
    u32 list;
    std::string what;
  };
  std::vector<Variant> variants;
  BigFileBuilder b;
  u32 set = 1;
  for (size_t f = 0; f < 4; ++f) {
    for (const test::Damaged& d : test::DamagedCopies(valid[f], 0x7E57u + static_cast<u32>(f), 40, 48)) {
      Keys k = KeysOf(set++);
      std::vector<Bytes> files = Files(k);
      // The same damage, on this set's own keys.
      Bytes& file = files[f];
      for (size_t i = 0; i < d.bytes.size() && i < file.size(); ++i) {
        if (d.bytes[i] != valid[f][i]) file[i] = d.bytes[i];
      }
      file.resize(d.bytes.size());
      const u32 keys[4] = {k.list, k.bank, k.offsets, k.strings};
      for (size_t i = 0; i < 4; ++i) b.AddFile(keys[i], files[i]);
      variants.push_back({k.list, std::string(names[f]) + ": " + d.what});
    }
  }
  Open(b);
  size_t stops = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    if (getenv("DAMAGE_TRACE")) fprintf(stderr, "variant %s\n", v.what.c_str());
    std::string stop = test::RunCatchingStops([&] { TEXT_LoadWorldBanks(v.list); });
    if (!stop.empty()) {
      // By design: a missing file that must exist, an offsets file too
      // short for one offset.
      EXPECT_TRUE(stop.find("Key does not exists") != std::string::npos || stop.find("DOH") != std::string::npos)
          << stop;
      ++stops;
      // The half-loaded list is dropped, not freed.
      LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
      TEXT_gst_WorldBanks = TEXT_tdst_BankList{};
      continue;
    }
    // Every string the loaded banks hand out lies inside their data.
    for (i32 i = 0; i < TEXT_gst_WorldBanks.l_Count; ++i) {
      TEXT_tdst_Bank* bank = TEXT_gst_WorldBanks.dpst_Banks.get()[i];
      if (!bank || !bank->pul_Offsets || !bank->pc_Strings) continue;
      for (u32 s = 0; s < bank->ul_NbEntries; ++s) {
        volatile size_t n = std::string(bank->pc_Strings.get() + bank->pul_Offsets.get()[s]).size();
        (void)n;
      }
    }
    TEXT_Close();
  }
  EXPECT_GT(variants.size() - stops, variants.size() / 2) << stops << " stops of " << variants.size();
}

}  // namespace

}  // namespace text_corrupt_test

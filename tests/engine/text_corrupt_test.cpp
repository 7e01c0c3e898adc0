// Text banks loaded from damaged files: a bad list, bank, offsets or strings
// file loads or is refused, but never reads past its data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/big_fixture.h"
#include "engine/text/text.h"
#include "support/damage.h"
#include "text/text_writer.h"

namespace {

using bigtool::BigFileBuilder;
using bigtool::Bytes;

constexpr u32 kNone = 0xFFFFFFFFu;

class TextCorrupt : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    LOA_gb_DynamicLoading = 0;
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

struct FileCase {
  const char* name;
  // Damage that makes the load stop by design (a missing file it must find,
  // an offsets file too short to hold one offset): skipped.
  bool (*stops)(const test::Damaged& d, const Bytes& valid);
};

// The byte positions where a damaged copy differs from the valid file.
bool ChangesRange(const test::Damaged& d, const Bytes& valid, size_t from, size_t to) {
  if (d.bytes.size() != valid.size()) return false;
  for (size_t i = from; i < to && i < valid.size(); ++i) {
    if (d.bytes[i] != valid[i]) return true;
  }
  return false;
}
bool ChangesKeyWord(const test::Damaged& d, const Bytes& valid, size_t stride, std::vector<size_t> keyOffsets) {
  for (size_t base = 0; base < valid.size(); base += stride) {
    for (size_t k : keyOffsets) {
      if (ChangesRange(d, valid, base + k, base + k + 4)) return true;
    }
  }
  return false;
}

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
  const FileCase cases[] = {
      {"list", [](const test::Damaged& d, const Bytes& v) { return ChangesKeyWord(d, v, 8, {0}); }},
      {"bank", [](const test::Damaged& d, const Bytes& v) { return ChangesKeyWord(d, v, 16, {0, 8}); }},
      {"offsets", [](const test::Damaged& d, const Bytes&) { return d.bytes.size() < 4; }},
      {"strings", [](const test::Damaged&, const Bytes&) { return false; }},
  };
  // Every damaged copy gets a set of keys of its own, all in one bigfile.
  struct Variant {
    u32 list;
    std::string what;
  };
  std::vector<Variant> variants;
  BigFileBuilder b;
  u32 set = 0;
  for (size_t f = 0; f < 4; ++f) {
    const size_t count = test::DamagedCopies(Files(KeysOf(0))[f], 0x7E57u + static_cast<u32>(f), 40, 40).size();
    for (size_t v = 0; v < count; ++v) {
      Keys k = KeysOf(set);
      std::vector<Bytes> files = Files(k);
      test::Damaged d = test::DamagedCopies(files[f], 0x7E57u + static_cast<u32>(f), 40, 40)[v];
      if (cases[f].stops(d, files[f])) continue;
      files[f] = d.bytes;
      const u32 keys[4] = {k.list, k.bank, k.offsets, k.strings};
      for (size_t i = 0; i < 4; ++i) b.AddFile(keys[i], files[i]);
      variants.push_back({k.list, std::string(cases[f].name) + ": " + d.what});
      ++set;
    }
  }
  Open(b);
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    TEXT_LoadWorldBanks(v.list);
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
}

}  // namespace

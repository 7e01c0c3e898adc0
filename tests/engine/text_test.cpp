/*
 * Exercises text bank loading on bigfiles that the tests build themselves. A list file names
 * banks, a bank's language record names an offsets file and a strings file, and
 * TEXT_LoadWorldBanks follows these keys for the world list and the universe list. Results are
 * read from the two global lists, from the reference counts of the banks they share and from the
 * loader's record of what is in memory. The list keys and the language are globals reset around
 * each fixture test, so a test sets them before it loads. The last test compares a command-line
 * builder with the writer used here.
 */
#include "engine/text/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/big_fixture.h"
#include "frontend/settings/settings.h"
#include "base/loader/loa_memory.h"
#include "text/text_writer.h"

namespace text_test {

namespace {

using bigtest::BigTest;
using bigtool::BigFileBuilder;
using bigtool::Bytes;
using texttool::ListEntry;
using texttool::TextBankSet;
using ::testing::ExitedWithCode;

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kWorldList = 0x3C000100u;
constexpr u32 kWorldList2 = 0x3C000101u;
constexpr u32 kUniverseList = 0x3C000200u;
constexpr u32 kBank1 = 0x3C001001u;
constexpr u32 kBank2 = 0x3C001002u;
constexpr u32 kBank3 = 0x3C001003u;

using Texts = std::vector<std::vector<std::string>>;

// Offsets and strings keys of bank b in language record r.
u32 OffsetsKey(u32 b, u32 r) { return 0x3D000000u | (b << 8) | (r << 1); }
// The record number is shifted left by one, which leaves the low bit free to tell the two files
// apart: bank 2, record 1 has its offsets at 0x3D000202 and its strings at 0x3D000203.
u32 StringsKey(u32 b, u32 r) { return OffsetsKey(b, r) | 1; }

TextBankSet::Language Lang(u32 b, u32 r, std::vector<std::string> strings) {
  return {OffsetsKey(b, r), StringsKey(b, r), std::move(strings)};
}

// Three banks, each with texts in three languages; two lists share bank 1.
TextBankSet ThreeBanks() {
  TextBankSet set;
  for (u32 b = 1; b <= 3; ++b) {
    std::vector<TextBankSet::Language> languages;
    for (u32 r = 0; r < 3; ++r) {
      // The tag makes each string tell where it came from: "b2l1 third" is the third string of
      // bank 2 in language record 1, so a wrong bank or language shows in a comparison.
      std::string tag = "b" + std::to_string(b) + "l" + std::to_string(r);
      languages.push_back(Lang(b, r, {tag + " first", tag + " second", tag + " third"}));
    }
    set.AddBank(0x3C001000u | b, languages);
  }
  // Slots follow the order of the entries, so index 1 is bank 2 in the world list but bank 3 in
  // the universe list.
  set.AddList(kWorldList, {{kBank1}, {kBank2, ".bra"}});
  set.AddList(kWorldList2, {{kBank2}});
  set.AddList(kUniverseList, {{kBank1}, {kBank3}});
  return set;
}

class TextBanks : public BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    // Plain files are read one by one; TextStreams turns this on again after calling this SetUp.
    LOA_gb_DynamicLoading = 0;
    TEXT_InitLanguage();
    TEXT_gul_UniverseKey = kNone;
    // TEXT_SetLanguage reloads the world list named here. A test that wants that reload has to set
    // the key itself, as loading a list directly does not stand in for it.
    WOR_gul_CurrentTextKey = kNone;
  }
  void TearDown() override {
    // The banks are released while the bigfile is still open, before the base class takes it down.
    TEXT_Close();
    TEXT_gi_Language = 0;
    TEXT_gul_UniverseKey = kNone;
    WOR_gul_CurrentTextKey = kNone;
    BigTest::TearDown();
  }

  void OpenSet(const TextBankSet& set) {
    BigFileBuilder b;
    set.AddTo(b);
    Open(b);
  }

  static TEXT_tdst_Bank* Bank(const TEXT_tdst_BankList& list, i32 i) {
    return list.dpst_Banks.get()[i];
  }
  static std::string String(const TEXT_tdst_Bank* bank, u32 i) {
    return std::string(bank->pc_Strings.get() + bank->pul_Offsets.get()[i]);
  }
  // Every string of every bank of a list, a null slot as an empty row.
  static Texts All(const TEXT_tdst_BankList& list) {
    Texts out;
    for (i32 i = 0; i < list.l_Count; ++i) {
      out.emplace_back();
      if (TEXT_tdst_Bank* b = Bank(list, i)) {
        for (u32 s = 0; s < b->ul_NbEntries; ++s) out.back().push_back(String(b, s));
      }
    }
    return out;
  }
  // Goes from key to file position to memory address, so it tells whether the file's data is still
  // registered with the loader, whatever the bank lists say.
  static bool Loaded(u32 key) { return LOA_PosToAddress(BIG_KeyToPos(key)) != LOA_NoAddress(); }
};

// The language code of the local settings gives the text language: codes
// 1-4 are 1, 4, 2 and 3; a missing or unknown one is 0.
TEST(TextLanguage, TheLocalSettingsCodeGivesTheLanguage) {
  PCLocalSettings settings;
  PCLocalSettings* saved = APP_gp_LocalSettings;
  // The global points to a local object from here on, so it must be given its old value before the
  // test returns.
  APP_gp_LocalSettings = &settings;
  struct Case {
    const char* code;
    i32 language;
  } cases[] = {{"1", 1}, {"2", 4}, {"3", 2}, {"4", 3}, {"0", 0}};
  for (const Case& c : cases) {
    settings.SetValue("General", "Language", c.code);
    TEXT_InitLanguage();
    EXPECT_EQ(TEXT_GetLanguage(), c.language) << c.code;
  }
  APP_gp_LocalSettings = nullptr;
  TEXT_InitLanguage();
  EXPECT_EQ(TEXT_GetLanguage(), 0);
  APP_gp_LocalSettings = saved;
}

TEST_F(TextBanks, TheWorldListNamesItsBanksAndOnlyBankTagsLoad) {
  TextBankSet set = ThreeBanks();
  constexpr u32 kMixed = 0x3C000300u;
  // Five entries give five slots, but two are filled: slots 1 and 4 have a bank tag with the keys
  // 0 and 0xFFFFFFFF, which name no file, and slot 3 has a real key under a tag that is not a
  // bank's.
  set.AddList(kMixed, {{kBank1}, {0, ".txg"}, {kBank2, ".bra"}, {kBank3, ".wav"}, {kNone, ".txg"}});
  OpenSet(set);
  TEXT_LoadWorldBanks(kMixed);

  ASSERT_EQ(TEXT_gst_WorldBanks.l_Count, 5);
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 1), nullptr);
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 3), nullptr);
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 4), nullptr);
  EXPECT_FALSE(Loaded(kBank3));
  TEXT_tdst_Bank* b1 = Bank(TEXT_gst_WorldBanks, 0);
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(b1->ul_Key, kBank1);
  EXPECT_EQ(b1->ul_NbEntries, 3u);
  EXPECT_EQ(b1->l_RefCount, 1);
  EXPECT_EQ(String(b1, 0), "b1l0 first");
  EXPECT_EQ(String(b1, 2), "b1l0 third");
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 2)->ul_Key, kBank2);
  // No universe list is named: it stays empty.
  EXPECT_EQ(TEXT_gst_UniverseBanks.dpst_Banks.get(), nullptr);
}

TEST_F(TextBanks, TheLanguageIsTheRankAmongRecordsThatNameAnOffsetsFile) {
  TextBankSet set;
  set.AddBank(kBank1, {Lang(1, 0, {"zero"}),
                       {kNone, StringsKey(1, 1), {"never"}},
                       {0, StringsKey(1, 2), {"never"}},
                       Lang(1, 3, {"two"})});
  set.AddList(kWorldList, {{kBank1}});
  OpenSet(set);
  struct Case {
    i32 language;
    const char* text;
  };
  // Records 1 and 2 name no offsets file and are not counted, so record 0 has rank 0 and record 3
  // has rank 1. Languages 2 and 4 find no record of their rank and fall back to the first usable
  // one.
  for (Case c : {Case{0, "zero"}, Case{1, "two"}, Case{2, "zero"}, Case{4, "zero"}}) {
    SCOPED_TRACE(c.language);
    TEXT_FreeBanks(1);
    // Set directly and not through TEXT_SetLanguage, which could start a reload of its own; the
    // banks were freed just before so that the load below reads them in this language.
    TEXT_gi_Language = c.language;
    TEXT_LoadWorldBanks(kWorldList);
    EXPECT_EQ(All(TEXT_gst_WorldBanks), (Texts{{c.text}}));
  }
}

TEST_F(TextBanks, ABankInBothListsCountsTwiceAndOutlivesTheWorldList) {
  OpenSet(ThreeBanks());
  TEXT_gul_UniverseKey = kUniverseList;
  TEXT_LoadWorldBanks(kWorldList);

  TEXT_tdst_Bank* shared = Bank(TEXT_gst_WorldBanks, 0);
  EXPECT_EQ(shared, Bank(TEXT_gst_UniverseBanks, 0));
  // One count for each list that holds the bank: bank 1 is in both lists, while bank 2 and bank 3
  // are in one each.
  EXPECT_EQ(shared->l_RefCount, 2);
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 1)->l_RefCount, 1);
  EXPECT_EQ(Bank(TEXT_gst_UniverseBanks, 1)->l_RefCount, 1);

  // The next world's list: the world banks are released, the universe list
  // is not loaded again.
  P32<TEXT_tdst_Bank>* universe = TEXT_gst_UniverseBanks.dpst_Banks;
  TEXT_LoadWorldBanks(kWorldList2);
  EXPECT_EQ(TEXT_gst_UniverseBanks.dpst_Banks.get(), universe);
  // The world list gave up its hold on bank 1, and the universe list's hold keeps the bank and its
  // strings in place at the same address.
  EXPECT_EQ(shared->l_RefCount, 1);
  EXPECT_EQ(String(shared, 1), "b1l0 second");
  EXPECT_EQ(Bank(TEXT_gst_UniverseBanks, 1)->l_RefCount, 1);
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 0)->ul_Key, kBank2);
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 0)->l_RefCount, 1);

  // Releasing everything forgets every loaded file.
  TEXT_FreeBanks(1);
  EXPECT_EQ(TEXT_gst_WorldBanks.l_Count, 0);
  EXPECT_EQ(TEXT_gst_UniverseBanks.l_Count, 0);
  EXPECT_EQ(TEXT_gst_UniverseBanks.dpst_Banks.get(), nullptr);
  // The check covers lists, banks and the offsets and strings files below them, since a file left
  // registered would be taken as loaded by a later load.
  for (u32 key : {kWorldList2, kUniverseList, kBank1, kBank2, kBank3, OffsetsKey(1, 0), StringsKey(3, 0)}) {
    EXPECT_FALSE(Loaded(key)) << std::hex << key;
  }
}

TEST_F(TextBanks, OneKeyForBothListsIsLoadedAndFreedOnce) {
  OpenSet(ThreeBanks());
  TEXT_gul_UniverseKey = kUniverseList;
  TEXT_LoadWorldBanks(kUniverseList);
  EXPECT_EQ(TEXT_gst_WorldBanks.dpst_Banks.get(), TEXT_gst_UniverseBanks.dpst_Banks.get());
  // The shared array is not read again, but both lists count its banks.
  EXPECT_EQ(TEXT_gst_WorldBanks.l_Count, 2);
  EXPECT_EQ(TEXT_gst_UniverseBanks.l_Count, 2);
  EXPECT_EQ(Bank(TEXT_gst_UniverseBanks, 0)->l_RefCount, 2);
  // With 0 just the world list is released. The list file and its banks stay, because the universe
  // list still uses the same array, and each count drops from 2 to 1.
  TEXT_FreeBanks(0);
  EXPECT_TRUE(Loaded(kUniverseList));
  EXPECT_TRUE(Loaded(kBank1));
  EXPECT_EQ(Bank(TEXT_gst_UniverseBanks, 0)->l_RefCount, 1);
  EXPECT_EQ(All(TEXT_gst_UniverseBanks)[1][0], "b3l0 first");
  // The world list of the same key comes back whole.
  TEXT_LoadWorldBanks(kUniverseList);
  EXPECT_EQ(TEXT_gst_WorldBanks.l_Count, 2);
  EXPECT_EQ(All(TEXT_gst_WorldBanks)[0][2], "b1l0 third");
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 1)->l_RefCount, 2);
  // With 1 the universe list goes too. The array they share must be freed a single time, after
  // which none of its files may stay registered.
  TEXT_FreeBanks(1);
  for (u32 key : {kUniverseList, kBank1, kBank3, OffsetsKey(1, 0), StringsKey(3, 0)}) {
    EXPECT_FALSE(Loaded(key)) << std::hex << key;
  }
}

TEST_F(TextBanks, SettingTheLanguageReloadsBothListsInIt) {
  OpenSet(ThreeBanks());
  TEXT_gul_UniverseKey = kUniverseList;
  // Both keys are needed: the language change frees both lists and uses these keys to load them
  // again.
  WOR_gul_CurrentTextKey = kWorldList;
  TEXT_LoadWorldBanks(kWorldList);

  TEXT_SetLanguage(2);
  EXPECT_EQ(TEXT_GetLanguage(), 2);
  EXPECT_EQ(All(TEXT_gst_WorldBanks)[1][0], "b2l2 first");
  EXPECT_EQ(All(TEXT_gst_UniverseBanks)[1][2], "b3l2 third");
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 0)->l_RefCount, 2);

  // The current language again changes nothing; out of range selects 0.
  Bank(TEXT_gst_WorldBanks, 1)->ul_Key = 0x1234;
  // The overwritten key serves as a marker: a reload would bring back kBank2, so finding 0x1234
  // shows that nothing was read.
  TEXT_SetLanguage(2);
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 1)->ul_Key, 0x1234u);
  // 7 lies outside the five languages and becomes 0. That differs from the current 2, so a real
  // reload follows and the marker is gone.
  TEXT_SetLanguage(7);
  EXPECT_EQ(TEXT_GetLanguage(), 0);
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 1)->ul_Key, kBank2);
  EXPECT_EQ(All(TEXT_gst_WorldBanks)[1][0], "b2l0 first");
  TEXT_SetLanguage(-1);
  EXPECT_EQ(TEXT_GetLanguage(), 0);
  EXPECT_EQ(TEXT_GetLanguageCount(), 5);
}

TEST_F(TextBanks, WithoutACurrentWorldListTheUniverseWaitsForTheNextLoad) {
  OpenSet(ThreeBanks());
  TEXT_gul_UniverseKey = kUniverseList;
  TEXT_LoadWorldBanks(kWorldList);
  // WOR_gul_CurrentTextKey is still kNone from SetUp, so both lists are freed and there is no
  // world list to start the reload from.
  TEXT_SetLanguage(1);
  EXPECT_EQ(TEXT_gst_WorldBanks.dpst_Banks.get(), nullptr);
  EXPECT_EQ(TEXT_gst_UniverseBanks.dpst_Banks.get(), nullptr);
  TEXT_LoadWorldBanks(kNone);  // nothing for no key
  EXPECT_EQ(TEXT_gst_UniverseBanks.dpst_Banks.get(), nullptr);
  TEXT_LoadWorldBanks(kWorldList2);
  // The universe list comes back together with the next real world list, in the language chosen
  // while nothing was loaded.
  EXPECT_EQ(All(TEXT_gst_UniverseBanks)[0][0], "b1l1 first");
}

TEST_F(TextBanks, ShortAndEmptyFiles) {
  TextBankSet set;
  set.AddBank(kBank1, {{kNone, StringsKey(1, 0), {}}});  // no record names a language
  set.AddList(kWorldList, {{kBank1}});
  BigFileBuilder b;
  set.AddTo(b);
  // Three bytes are less than one list entry, which takes eight: a four-byte key and a four-byte
  // tag.
  b.AddFile(kWorldList2, {1, 2, 3});
  Open(b);

  // The null slot is written, whatever the allocator's block held before.
  std::vector<void*> used;
  // Fills small blocks with 0xA5 and frees them, so that the four-byte slot array is likely to
  // land on a dirty one. A slot that was not written would then read as 0xA5A5A5A5 instead of
  // null.
  for (int i = 0; i < 64; ++i) {
    used.push_back(LOA_MemAlloc(4));
    std::memset(used.back(), 0xA5, 4);
  }
  // One block stays in use so that the page keeps the freed blocks.
  for (size_t i = 1; i < used.size(); ++i) LOA_MemFree(used[i]);
  TEXT_LoadWorldBanks(kWorldList2);
  EXPECT_EQ(TEXT_gst_WorldBanks.l_Count, 0);  // the count is left alone
  ASSERT_NE(TEXT_gst_WorldBanks.dpst_Banks.get(), nullptr);
  // Slot 0 exists and is null even though the count is 0, so this reads an allocated slot and not
  // past the array.
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 0), nullptr);

  LOA_MemFree(used[0]);

  TEXT_LoadWorldBanks(kWorldList);
  TEXT_tdst_Bank* b1 = Bank(TEXT_gst_WorldBanks, 0);
  // The bank itself is created although no record fits; it has no entries and null data pointers,
  // so code that uses a bank must look at the count first.
  EXPECT_EQ(b1->ul_NbEntries, 0u);
  EXPECT_EQ(b1->pul_Offsets.get(), nullptr);
  EXPECT_EQ(b1->pc_Strings.get(), nullptr);
}

TEST_F(TextBanks, AnEmptyOrShortOffsetsFileStops) {
  // Both sizes are below the four bytes of a single offset, so there is not even a first string to
  // point to.
  for (u32 size : {0u, 3u}) {
    SCOPED_TRACE(size);
    BigFileBuilder b;
    b.AddFile(kWorldList, texttool::BankListFile({{kBank1}}));
    b.AddFile(kBank1, texttool::BankFile({{OffsetsKey(1, 0), StringsKey(1, 0)}}));
    b.AddFile(OffsetsKey(1, 0), Bytes(size, 0));
    b.AddFile(StringsKey(1, 0), {'a', 0});
    Open(b);
    // The load runs in a child process that ends with code 255, so the stop leaves this process
    // and its loader state as they were.
    EXPECT_EXIT(TEXT_LoadWorldBanks(kWorldList), ExitedWithCode(255), "DOH");
    BIG_Close();
    opened_ = false;
  }
}

TEST_F(TextBanks, AMissingBankOrOffsetsFileStopsTheLoad) {
  BigFileBuilder b;
  b.AddFile(kWorldList, texttool::BankListFile({{kBank1}}));
  b.AddFile(kWorldList2, texttool::BankListFile({{kBank2}}));
  b.AddFile(kBank2, texttool::BankFile({{OffsetsKey(2, 0), StringsKey(2, 0)}}));
  b.AddFile(StringsKey(2, 0), {'a', 0});
  Open(b);
  // With this at 0 a missing key stops the load with a message instead of being read as a
  // position.
  AI_gb_CompiledFunctions = 0;
  // The first list fails at bank 1 itself. The second finds bank 2 and fails one level down, at
  // its offsets file 0x3D000200. The brackets are escaped because the expected text is a regular
  // expression.
  EXPECT_EXIT(TEXT_LoadWorldBanks(kWorldList), ExitedWithCode(255), "Key does not exists \\(3c001001\\)");
  EXPECT_EXIT(TEXT_LoadWorldBanks(kWorldList2), ExitedWithCode(255), "Key does not exists \\(3d000200\\)");
}

// Files written byte by byte from the format's tables, with an offset past
// the strings: the bank never hands out more than its data holds.
TEST_F(TextBanks, HandWrittenFiles) {
  // The key is stored low byte first: 01 10 00 3C is 0x3C001001, which is kBank1, followed by the
  // tag.
  Bytes list = {0x01, 0x10, 0x00, 0x3C, '.', 'b', 'r', 'a'};
  // One language record of 16 bytes: the offsets key 0x3D002000 and the strings key 0x3D002001,
  // each followed by four zero bytes.
  Bytes bank = {0x00, 0x20, 0x00, 0x3D, 0, 0, 0, 0, 0x01, 0x20, 0x00, 0x3D, 0, 0, 0, 0};
  // Entries are 68 bytes long and begin with a four-byte offset, so 204 bytes make three strings.
  // The first offset stays 0.
  Bytes offsets(3 * 68, 0);
  offsets[68] = 3;                  // second string at 3
  offsets[136] = 0xE8, offsets[137] = 0x03;  // third at 1000: past the strings
  offsets[4] = 'n';                 // a name field, skipped
  Bytes strings = {'a', 'b', 0, 'c', 'd', 'e'};  // the last byte becomes 0
  BigFileBuilder b;
  b.AddFile(kWorldList, list);
  b.AddFile(kBank1, bank);
  b.AddFile(0x3D002000u, offsets);
  b.AddFile(0x3D002001u, strings);
  Open(b);
  TEXT_LoadWorldBanks(kWorldList);
  // Offset 0 reads "ab" up to its zero, offset 3 reads "cd" because the final 'e' was replaced by
  // the terminator, and offset 1000 gives an empty string.
  EXPECT_EQ(All(TEXT_gst_WorldBanks), (Texts{{"ab", "cd", ""}}));
}

// Speed mode: each language's banks come from a stream of their own.
class TextStreams : public TextBanks {
 protected:
  void SetUp() override {
    TextBanks::SetUp();
    // Set after the base SetUp, which would put it back to 0.
    LOA_gb_DynamicLoading = 1;
  }
};

TEST_F(TextStreams, EveryLanguageReadsWhatThePlainFilesHold) {
  TextBankSet set = ThreeBanks();
  Texts plainWorld[3], plainUniverse[3];
  {
    BigFileBuilder b;
    set.AddTo(b);
    Open(b);
    LOA_gb_DynamicLoading = 0;
    TEXT_gul_UniverseKey = kUniverseList;
    for (i32 language = 0; language < 3; ++language) {
      // The universe list has to go as well: a load leaves an existing one alone, so it would stay
      // in the previous language and spoil the comparison.
      TEXT_FreeBanks(1);
      TEXT_gi_Language = language;
      TEXT_LoadWorldBanks(kWorldList);
      plainWorld[language] = All(TEXT_gst_WorldBanks);
      plainUniverse[language] = All(TEXT_gst_UniverseBanks);
    }
    TEXT_FreeBanks(1);
    BIG_Close();
    opened_ = false;
    // Starts the loader's tables afresh, as the next bigfile holds different files from the one
    // just closed.
    LOA_InitTables();
  }
  // The streams alone: no plain file is there to fall back on.
  BigFileBuilder b;
  for (i32 language = 0; language < 3; ++language) {
    set.AddStream(b, kWorldList, language, kUniverseList);
  }
  Open(b);
  LOA_gb_DynamicLoading = 1;
  for (i32 language = 0; language < 3; ++language) {
    SCOPED_TRACE(language);
    TEXT_FreeBanks(1);
    TEXT_gi_Language = language;
    TEXT_LoadWorldBanks(kWorldList);
    EXPECT_EQ(LOA_gi_SpeedMode, 0);  // the stream has ended
    EXPECT_EQ(All(TEXT_gst_WorldBanks), plainWorld[language]);
    EXPECT_EQ(All(TEXT_gst_UniverseBanks), plainUniverse[language]);
    EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 0)->l_RefCount, 2);
  }
  // Pins one known string, so that the comparisons above cannot pass merely because both sides are
  // empty or in the wrong language.
  EXPECT_EQ(plainWorld[1][1][2], "b2l1 third");
}

// A stream holds everything its list names; what is already loaded (here
// the universe's banks) is passed over.
TEST_F(TextStreams, WhatIsLoadedAlreadyIsPassedOver) {
  TextBankSet set = ThreeBanks();
  BigFileBuilder b;
  // This stream brings in the universe's banks 1 and 3 along with bank 2. The second stream holds
  // bank 1 again, which by then is in memory.
  set.AddStream(b, kWorldList2, 0, kUniverseList);
  set.AddStream(b, kWorldList, 0, kUniverseList);
  Open(b);
  TEXT_gul_UniverseKey = kUniverseList;
  TEXT_LoadWorldBanks(kWorldList2);
  EXPECT_EQ(All(TEXT_gst_UniverseBanks)[0][0], "b1l0 first");
  TEXT_LoadWorldBanks(kWorldList);
  EXPECT_EQ(All(TEXT_gst_WorldBanks), (Texts{{"b1l0 first", "b1l0 second", "b1l0 third"},
                                             {"b2l0 first", "b2l0 second", "b2l0 third"}}));
  // The same pointer in both lists shows that the copy of bank 1 in the second stream did not
  // become a second bank.
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 0), Bank(TEXT_gst_UniverseBanks, 0));
  EXPECT_EQ(Bank(TEXT_gst_WorldBanks, 0)->l_RefCount, 2);
}

TEST_F(TextStreams, TheStreamKeyCarriesTheLanguage) {
  EXPECT_EQ(texttool::TextStreamKey(0x3A001234u, 0), 0xFD1A1234u);
  // Language 4 puts the key 0x00400000 above that of language 0, which is 4 shifted left by 20
  // bits.
  EXPECT_EQ(texttool::TextStreamKey(0x3A001234u, 4), 0xFD5A1234u);
  TextBankSet set = ThreeBanks();
  BigFileBuilder b;
  // Just the stream of language 1 is in the bigfile, so a key built for another language would
  // find nothing to read.
  set.AddStream(b, kWorldList, 1, kNone);
  Open(b);
  TEXT_gi_Language = 1;
  TEXT_LoadWorldBanks(kWorldList);
  EXPECT_EQ(BIG_LastStreamKey(), texttool::TextStreamKey(kWorldList, 1));
  EXPECT_EQ(All(TEXT_gst_WorldBanks)[0][0], "b1l1 first");
}

// A binarized bank whose editor size promises more strings than its
// offsets file holds keeps to the offsets it has.
TEST_F(TextStreams, TheEntryCountNeverPassesTheOffsetsRead) {
  // The size given here, 680 bytes at 68 per entry, promises ten strings, while the offsets file
  // below holds the two offsets 0 and 2.
  Bytes bank = texttool::BankFile({{OffsetsKey(1, 0), StringsKey(1, 0)}}, true, 10 * 68);
  std::vector<bigtool::StreamRecord> records = {
      {kWorldList, texttool::BankListFile({{kBank1}})},
      {kBank1, bank},
      {OffsetsKey(1, 0), texttool::OffsetsFile({0, 2}, true)},
      {StringsKey(1, 0), {'x', 0, 'y', 0}},
  };
  BigFileBuilder b;
  b.AddFile(texttool::TextStreamKey(kWorldList, 0),
            bigtool::CompressedStreamFile(bigtool::StreamRecords(records), bigtool::BlockMode::kBest));
  Open(b);
  TEXT_LoadWorldBanks(kWorldList);
  // Two entries, not ten: the offsets actually read set the limit, and an entry beyond them would
  // take its offset from foreign memory.
  EXPECT_EQ(All(TEXT_gst_WorldBanks), (Texts{{"x", "y"}}));
}

}  // namespace

namespace {

bigtool::Bytes FileBytes(const std::string& path) {
  std::string s = test::ReadFile(path);
  return bigtool::Bytes(s.begin(), s.end());
}

TEST(TextFilesBuilder, WritesWhatTheWriterWrites) {
  test::TempDir dir;
  std::string tool = test::BinDir() + "/make_text_files ";
  // Keys are passed as hexadecimal without a prefix, and a tag may follow after a colon. The entry
  // without one must get the same default tag as the writer's.
  ASSERT_EQ(std::system((tool + "list " + (dir / "list") + " 3c001001 3c001002:.bra").c_str()), 0);
  EXPECT_EQ(FileBytes(dir / "list"), texttool::BankListFile({{kBank1}, {kBank2, ".bra"}}));
  ASSERT_EQ(std::system((tool + "bank " + (dir / "bank") + " 3d000100:3d000101 ffffffff:0").c_str()), 0);
  EXPECT_EQ(FileBytes(dir / "bank"),
            texttool::BankFile({{0x3D000100u, 0x3D000101u}, {kNone, 0}}));
  // The shell quotes keep 'a world' together as one string; without them the tool would see three
  // texts.
  ASSERT_EQ(std::system((tool + "texts " + (dir / "o") + " " + (dir / "s") + " 'Hello' 'a world'").c_str()), 0);
  std::vector<u32> offsets;
  EXPECT_EQ(FileBytes(dir / "s"), texttool::StringsFile({"Hello", "a world"}, &offsets));
  EXPECT_EQ(FileBytes(dir / "o"), texttool::OffsetsFile(offsets, false));
  // "Hello" takes five bytes and its terminator one, so the second string starts at 6.
  EXPECT_EQ(offsets, (std::vector<u32>{0, 6}));
  // The tag is longer than the four bytes an entry has for it, and the tool must report failure
  // instead of cutting it short.
  EXPECT_NE(std::system((tool + "list " + (dir / "x") + " 1:.toolong 2>/dev/null").c_str()), 0);
}

}  // namespace

}  // namespace text_test

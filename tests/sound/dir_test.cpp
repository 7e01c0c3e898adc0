/*
 * Exercises the lookup of sound files: the hash that puts a name in one of 256 SNDTOC buckets, the
 * reading of SNDTOC blocks, the list of master, partial and language directories, and the
 * resolving of a name to a path through these. The tests set up directories or a block, ask for
 * names and compare paths, return codes and the reports caught by log_. Directories, language and
 * SNDTOC are global, so the fixture clears them on both sides of a test. A SNDTOC must be
 * initialised before a block is loaded into it.
 */
#include "sound/snd/snd_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"
#include "sound/sndtoc_writer.h"
#include "sound/sound_fixture.h"

namespace dir_test {

namespace {

using tools::PackEntry;

class SndDirectories : public ::testing::Test {
 protected:
  SndDirectories() {
    sndtest::EnsureLocks();
    SND_fn_vPurgeAllDirectories();
    SND_fn_vSetCurrentLangDirectory("");
    SND_fn_vFreeSndToc();
  }
  ~SndDirectories() override {
    SND_fn_vPurgeAllDirectories();
    SND_fn_vSetCurrentLangDirectory("");
    SND_fn_vFreeSndToc();
  }
  static std::string Resolve(const char* name) {
    char out[256];
    SND_fn_vResolveFileName(name, out, sizeof out);
    return out;
  }
  void LoadToc(const std::vector<tools::SndTocFile>& files) {
    SND_fn_vInitSndToc();
    std::string block = tools::BuildSndToc(files);
    ASSERT_EQ(SND_fn_bLoadSndToc(reinterpret_cast<const u8*>(block.data()), static_cast<u32>(block.size())), 1);
  }
  sndtest::ReportLog log_;
};

TEST_F(SndDirectories, SndTocKeys) {
  struct Case {
    const char* name;
    i32 key;
  };
  // Both cases of a letter hash alike. The key of "ab" can be traced: "a" gives 98, 98 xor 'b'
  // (98) is 0, and the table's entry 0 is 0.
  const Case cases[] = {{"a", 98}, {"ab", 0}, {"AB", 0}, {"ba", 166}, {"", 1}, {nullptr, -1}};
  for (const Case& c : cases) EXPECT_EQ(SND_fn_lGenerateSndTocKey(c.name), c.key) << (c.name ? c.name : "null");
  EXPECT_EQ(SND_fn_lGenerateSndTocKey("Level1.SB0"), SND_fn_lGenerateSndTocKey("level1.sb0"));
  EXPECT_TRUE(log_.reports().empty());
  // A character above 127 yields -1 and a report, while the null name above yields -1 without one.
  EXPECT_EQ(SND_fn_lGenerateSndTocKey("caf\xE9.sb0"), -1);
  EXPECT_TRUE(log_.Has(12, "Filename caf\xE9.sb0 contains an invalid character for SNDTOC."));
  // Past 36 characters the name is cut (and reported) before hashing.
  std::string longName(40, 'x');
  EXPECT_EQ(SND_fn_lGenerateSndTocKey(longName.c_str()), SND_fn_lGenerateSndTocKey(std::string(36, 'x').c_str()));
  EXPECT_TRUE(log_.Has(8, "Could not copy entirely source into destination string."));
}

// Past the first character each character steps the key through the table:
// key(name + c) is the table's entry at key(name) xor c. Names of three
// characters reach every entry, and the table is a permutation: the 256
// entries give each bucket exactly once.
TEST_F(SndDirectories, SndTocKeysSpreadOverEveryBucket) {
  // Leaves out what cannot serve as a third character: 0 ends the name, values above 127 are
  // refused, and capitals are folded to lower case and so step through another entry.
  auto usable = [](int c) { return c >= 1 && c <= 127 && !(c >= 'A' && c <= 'Z'); };
  std::vector<int> hits(256, 0);
  for (int index = 0; index < 256; ++index) {
    bool found = false;
    for (int first = 'a'; first <= 'z' && !found; ++first) {
      for (int second = 'a'; second <= 'z' && !found; ++second) {
        const char prefix[3] = {static_cast<char>(first), static_cast<char>(second), 0};
        // Solves key(prefix) xor c = index for c. With a prefix key of 98 and index 5 it is 103,
        // 'g'; when the result is not usable the next prefix is tried.
        const int third = SND_fn_lGenerateSndTocKey(prefix) ^ index;
        if (!usable(third)) continue;
        const char name[4] = {prefix[0], prefix[1], static_cast<char>(third), 0};
        const i32 key = SND_fn_lGenerateSndTocKey(name);
        ASSERT_GE(key, 0) << index;
        ASSERT_LT(key, 256) << index;
        ++hits[static_cast<size_t>(key)];
        found = true;
      }
    }
    ASSERT_TRUE(found) << index;
  }
  // The 256 entries were each reached once, so one hit in each bucket means no value occurs twice
  // and none is missing.
  for (int bucket = 0; bucket < 256; ++bucket) EXPECT_EQ(hits[static_cast<size_t>(bucket)], 1) << bucket;
}

// Names that share a bucket are all found, each with its own flag, and a
// name of that bucket that is not listed is not taken for one of them.
TEST_F(SndDirectories, EveryEntryOfABucketIsFound) {
  // Spreading 676 two-letter names over 256 buckets ensures only that some bucket holds three;
  // four are wanted, three to list and one to leave out, so the find is asserted.
  std::vector<std::vector<std::string>> byKey(256);
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b) {
      const std::string name{a, b};
      byKey[static_cast<size_t>(SND_fn_lGenerateSndTocKey(name.c_str()))].push_back(name);
    }
  const std::vector<std::string>* shared = nullptr;
  for (const auto& names : byKey)
    if (names.size() >= 4) shared = &names;
  ASSERT_NE(shared, nullptr);
  const std::vector<std::string>& n = *shared;
  LoadToc({{n[0], true}, {n[1], false}, {n[2], true}});
  EXPECT_EQ(SND_fn_lLookupSndToc(n[0].c_str()), SND_C_SndTocLocalised);
  EXPECT_EQ(SND_fn_lLookupSndToc(n[1].c_str()), SND_C_SndTocNotLocalised);
  EXPECT_EQ(SND_fn_lLookupSndToc(n[2].c_str()), SND_C_SndTocLocalised);
  EXPECT_EQ(SND_fn_lLookupSndToc(n[3].c_str()), SND_C_SndTocNotListed);
}

TEST_F(SndDirectories, MasterAndPartialDirectories) {
  // A backslash is accepted at the end and stored as a slash.
  SND_fn_vSetMasterDirectory("sound\\");
  char buf[256];
  ASSERT_EQ(SND_fn_bGetMasterDirectory(buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "sound/");
  // A buffer of 4 takes three characters and the terminator.
  ASSERT_EQ(SND_fn_bGetMasterDirectory(buf, 4), 1);
  EXPECT_STREQ(buf, "sou");

  SND_fn_vSetMasterDirectory("other");
  EXPECT_TRUE(log_.Has(47, "Error in SND_fn_vSetMasterDirectory : path string must include final \\ or /."));
  SND_fn_vSetMasterDirectory(nullptr);
  EXPECT_TRUE(log_.Has(47, "Error in SND_fn_vSetMasterDirectory : Game send us a NULL pointer string"));
  SND_fn_bGetMasterDirectory(buf, sizeof buf);
  EXPECT_STREQ(buf, "sound/");  // unchanged
  EXPECT_EQ(SND_fn_bGetMasterDirectory(nullptr, 4), 0);

  SND_fn_vAddPartialDirectory("sound/level1/");
  SND_fn_vAddPartialDirectory("SOUND\\LEVEL1\\");  // the same directory
  EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 2u);
  SND_fn_vAddPartialDirectory("sound/level2/");
  SND_fn_vAddPartialDirectory("sound/");  // the master itself
  EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 3u);
  // The count includes the master but the index does not: with a count of 3, indices 0 and 1 are
  // valid and 2 is refused.
  ASSERT_EQ(SND_fn_bGetOnePartialDirectory(1, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "sound/level2/");
  EXPECT_EQ(SND_fn_bGetOnePartialDirectory(2, buf, sizeof buf), 0);
  EXPECT_TRUE(log_.Has(8, "Partial directory element number is bigger than current number of PArtial directories."));
  EXPECT_EQ(SND_fn_bGetOnePartialDirectory(0, nullptr, 4), 0);
  EXPECT_TRUE(log_.Has(8, "Invalid string pointer."));
  SND_fn_vAddPartialDirectory("sound/level3");
  EXPECT_TRUE(log_.Has(47, "Error in SND_fn_vAddPartialDirectory : path string must include final \\ or /."));

  SND_fn_vSetCurrentLangDirectory("english");
  // Master and partials count with the current language directory appended, whatever the case;
  // level4 was never added.
  EXPECT_EQ(SND_fn_bIsDataDirectory("Sound/English/"), 1);
  EXPECT_EQ(SND_fn_bIsDataDirectory("sound/level2/english/"), 1);
  EXPECT_EQ(SND_fn_bIsDataDirectory("sound/level4/"), 0);

  SND_fn_vRemovePartialDirectory("SOUND/LEVEL1/");
  EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 2u);
  // Removing level1 moves level2 down to index 0, so an index is not stable across removals.
  SND_fn_bGetOnePartialDirectory(0, buf, sizeof buf);
  EXPECT_STREQ(buf, "sound/level2/");
  SND_fn_vRemovePartialDirectory("sound/none/");
  EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 2u);

  SND_fn_vPurgeAllDirectories();
  // The master still counts as one although the purge has unset it, as the report below shows.
  EXPECT_EQ(SND_fn_ulGetNumberOfPartialDirectory(), 1u);
  log_.Clear();
  SND_fn_vAddPartialDirectory("sound/level1/");
  EXPECT_TRUE(log_.Has(47, "Error in SndFile:SND_fn_vAddPartialDirectory : Game has not set the Master Directory."));

  SND_fn_vSetSoftDirectory("Sound/");
  EXPECT_STREQ(SND_fn_szGetSoftDirectory(), "Sound/");
  SND_fn_vSetCurrentLangDirectory("portuguese");  // at most 8 characters
  EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "portugue");
}

TEST_F(SndDirectories, LanguageChangesReloadOnlyAfterAFirstLanguage) {
  // The counter is global and other tests may have raised it, so only the differences are checked.
  u32 before = SND_fn_ulGetLocalisedReloadRequests();
  SND_fn_vSetCurrentLanguage("english");  // first language: nothing to reload
  EXPECT_EQ(SND_fn_ulGetLocalisedReloadRequests(), before);
  SND_fn_vSetCurrentLanguage("ENGLISH");  // the same language
  EXPECT_EQ(SND_fn_ulGetLocalisedReloadRequests(), before);
  EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "english");
  SND_fn_vSetCurrentLanguage("french");
  EXPECT_EQ(SND_fn_ulGetLocalisedReloadRequests(), before + 1);
  EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "french");
}

TEST_F(SndDirectories, ResolutionThroughTheSndToc) {
  std::vector<PackEntry> files = {
      {"sound/level2/french/voice.sb0", "v"},   // localised, in the second partial
      {"sound/level1/music.sb0", "m"},          // listed, not localised
      {"sound/plain.sb0", "pq"},                // not listed, in the master
      {"sound/level1/french/extra.sb0", "e"},   // not listed, partial with language
      {"sound/french/only.sb0", "o"},           // not listed, master with language
  };
  sndtest::PackageDir packages(files, nullptr);
  SND_fn_vSetMasterDirectory("sound/");
  SND_fn_vAddPartialDirectory("sound/level1/");
  SND_fn_vAddPartialDirectory("sound/level2/");
  SND_fn_vSetCurrentLangDirectory("french");

  // Without a SNDTOC nothing resolves: the name itself, with a report.
  EXPECT_EQ(Resolve("plain.sb0"), "plain.sb0");
  EXPECT_TRUE(log_.Has(12, "File plain.sb0 cannot be found in any DataDirectory"));

  LoadToc({{"voice.sb0", true}, {"missing.sb0", true}, {"music.sb0", false}});
  EXPECT_EQ(SND_fn_lLookupSndToc("VOICE.SB0"), SND_C_SndTocLocalised);
  EXPECT_EQ(SND_fn_lLookupSndToc("music.sb0"), SND_C_SndTocNotLocalised);
  EXPECT_EQ(SND_fn_lLookupSndToc("plain.sb0"), SND_C_SndTocNotListed);
  log_.Clear();
  // A localised name is looked for in the partials with the language. missing.sb0 is in none of
  // them and still gets the master's language path, without a check that the file exists.
  EXPECT_EQ(Resolve("voice.sb0"), "sound/level2/french/voice.sb0");
  EXPECT_EQ(Resolve("missing.sb0"), "sound/french/missing.sb0");  // the master, untested
  EXPECT_EQ(Resolve("music.sb0"), "sound/level1/music.sb0");
  // Names that are not listed are settled by which file exists: the three land in the master, a
  // partial with language and the master with language.
  EXPECT_EQ(Resolve("plain.sb0"), "sound/plain.sb0");
  EXPECT_EQ(Resolve("extra.sb0"), "sound/level1/french/extra.sb0");
  EXPECT_EQ(Resolve("only.sb0"), "sound/french/only.sb0");
  EXPECT_TRUE(log_.reports().empty());
  EXPECT_EQ(Resolve("nowhere.sb0"), "nowhere.sb0");
  EXPECT_TRUE(log_.Has(12, "File nowhere.sb0 cannot be found in any DataDirectory"));

  // A result longer than the buffer is cut.
  char small[8];
  // Eight bytes hold seven characters and the terminator.
  SND_fn_vResolveFileName("plain.sb0", small, sizeof small);
  EXPECT_STREQ(small, "sound/p");

  // The project file: the master only.
  char out[256];
  SND_fn_vResolveFileNameInMaster("plain.sb0", out, sizeof out);
  EXPECT_STREQ(out, "sound/plain.sb0");
  // music.sb0 exists in a partial only, so the master search fails and hands back the bare name.
  SND_fn_vResolveFileNameInMaster("music.sb0", out, sizeof out);
  EXPECT_STREQ(out, "music.sb0");

  EXPECT_EQ(SND_fn_bFileNameExist("music.sb0"), 1);
  EXPECT_EQ(SND_fn_bFileNameExist("plain.sb0"), 1);
  EXPECT_EQ(SND_fn_bFileNameExist("voice.sb0"), 0);  // languages are not tried

  // The file holds the two bytes pq: offset 1 gives q, and a read that would pass the end returns
  // 0 instead of counting as a shorter read.
  char data[4] = {};
  EXPECT_EQ(SND_fn_bLoadDataInMem(data, 1, "sound/plain.sb0", 0), 1);
  EXPECT_EQ(data[0], 'p');
  EXPECT_EQ(SND_fn_bLoadDataInMem(data, 1, "sound/plain.sb0", 1), 1);  // read from the offset
  EXPECT_EQ(data[0], 'q');
  EXPECT_EQ(SND_fn_bLoadDataInMem(data, 3, "sound/plain.sb0", 0), 0);  // fewer bytes
  EXPECT_EQ(SND_fn_bLoadDataInMem(data, 2, "sound/plain.sb0", 1), 0);  // fewer bytes past the offset
  EXPECT_EQ(SND_fn_bLoadDataInMem(data, 1, "plain.sb0", 0), 0);        // not resolved
}

TEST_F(SndDirectories, HandWrittenSndTocBlock) {
  // Bucket 98 ("a") holds one localised entry; every other bucket is empty.
  std::vector<u8> block;
  // The block is 256 buckets in key order, each a 32-bit count, low byte first, followed by its
  // entries. An entry is 44 bytes: the zero-terminated name in the first 40, then the localised
  // flag at offset 40. This one takes 256 x 4 + 44 = 1068 bytes.
  for (i32 b = 0; b < 256; ++b) {
    u32 count = b == 98 ? 1 : 0;
    for (i32 i = 0; i < 4; ++i) block.push_back(static_cast<u8>(count >> (8 * i)));
    if (count) {
      u8 entry[44] = {'a'};
      entry[40] = 1;
      block.insert(block.end(), entry, entry + 44);
    }
  }
  SND_fn_vInitSndToc();
  EXPECT_EQ(SND_fn_lLookupSndToc("a"), SND_C_SndTocUnavailable);  // not loaded yet
  ASSERT_EQ(SND_fn_bLoadSndToc(block.data(), static_cast<u32>(block.size())), 1);
  EXPECT_EQ(SND_fn_bSndTocLoaded(), 1);
  EXPECT_EQ(SND_fn_lLookupSndToc("A"), SND_C_SndTocLocalised);
  EXPECT_EQ(SND_fn_lLookupSndToc("b"), SND_C_SndTocNotListed);
  SND_fn_vFreeSndToc();
  EXPECT_EQ(SND_fn_lLookupSndToc("a"), SND_C_SndTocUnavailable);
  // Freeing also undoes the init, so the same block that loaded before is now refused.
  EXPECT_EQ(SND_fn_bLoadSndToc(block.data(), static_cast<u32>(block.size())), 0);  // not initialised
}

TEST_F(SndDirectories, DamagedSndTocBlocksLoadNothing) {
  std::string good = tools::BuildSndToc({{"voice.sb0", true}});
  struct Case {
    const char* what;
    std::string block;
  };
  std::string countPastEnd = good;
  countPastEnd[0] = 1;  // bucket 0 claims an entry the block does not hold
  std::string hugeCount = good;
  // This count times the 44 bytes of an entry does not fit in 32 bits; a size worked out in 32
  // bits would wrap and look smaller than it is.
  hugeCount.replace(0, 4, std::string("\xFF\xFF\xFF\xFF", 4));
  std::string lastPastEnd = tools::BuildSndToc({});
  // Without entries the block is 256 counts, 1024 bytes, so the last count sits in the last four.
  lastPastEnd[lastPastEnd.size() - 4] = 1;  // the last bucket claims an entry after the block's end
  std::string unterminated = good;
  size_t nameAt = unterminated.find("voice.sb0");
  // Fills the whole name field, leaving no terminator inside its 40 bytes.
  unterminated.replace(nameAt, 40, std::string(40, 'n'));
  const Case cases[] = {{"count past the end", countPastEnd},
                        {"count overflowing", hugeCount},
                        {"the last count one entry past the end", lastPastEnd},
                        {"cut short", good.substr(0, good.size() - 1)},
                        {"empty", ""},
                        {"unterminated name", unterminated}};
  // One init serves the whole loop: a refused block leaves the SNDTOC ready for the next load.
  SND_fn_vInitSndToc();
  for (const Case& c : cases) {
    // Reports of earlier cases are dropped, so the code 13 found below belongs to this block.
    log_.Clear();
    EXPECT_EQ(SND_fn_bLoadSndToc(reinterpret_cast<const u8*>(c.block.data()), static_cast<u32>(c.block.size())), 0)
        << c.what;
    EXPECT_EQ(SND_fn_bSndTocLoaded(), 0) << c.what;
    ASSERT_FALSE(log_.reports().empty()) << c.what;
    EXPECT_EQ(log_.reports().back().code, 13) << c.what;
  }
  // A good block loads after the bad ones, and again over itself.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(SND_fn_bLoadSndToc(reinterpret_cast<const u8*>(good.data()), static_cast<u32>(good.size())), 1);
  EXPECT_EQ(SND_fn_lLookupSndToc("voice.sb0"), SND_C_SndTocLocalised);
}

}  // namespace

}  // namespace dir_test

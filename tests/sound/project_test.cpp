// The sound project file: header checks, load modes, names, tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data_fixture.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_settings.h"
#include "sound/sndi/sndi.h"

namespace project_test {

namespace {

using sndtest::SoundDataTest;

// Test bodies write a project file, open it with Open() or by name, then read the project state
// back and look for reports in log_.
class Project : public SoundDataTest {
 protected:
  void WriteProject(const tools::SndProjectDef& p, const std::string& name = "gamesnd") {
    Write({{"sound/" + name + ".sp0", tools::BuildSoundProject(p)}});
  }
};

// Each row differs from the first in one header property. The tag is matched without regard to
// case but over four characters: "MAP " with its trailing space opens in map mode, while "MAPS" is
// refused. The version must match as well: 0x000A0005, one above the accepted value, fails.
TEST_F(Project, HeaderChecks) {
  struct Case {
    const char* what;
    u32 version;
    const char* tag;
    u32 localised;
    bool emptyToc;
    bool ok;
    i32 mode;
    i32 code;
    const char* text;
  } cases[] = {
      {"bank", 0x000A0004, "BANK", 0, false, true, SND_C_LoadModeBank, -1, nullptr},
      {"lower-case bank", 0x000A0004, "bank", 0, false, true, SND_C_LoadModeBank, -1, nullptr},
      {"map", 0x000A0004, "MAP ", 0, false, true, SND_C_LoadModeMap, -1, nullptr},
      {"obsolete", 0x000A0005, "BANK", 0, false, false, -1, 13,
       "ERROR: Obsolet project file; KORU's version and project's version doesn't match."},
      {"MAPS tag", 0x000A0004, "MAPS", 0, false, false, -1, 8, "ERROR: Cannot initialize project."},
      {"no language", 0x000A0004, "BANK", 1, false, false, -1, 13,
       "ERROR: This project is localised and you have not set any language."},
      {"empty SNDTOC", 0x000A0004, "BANK", 0, true, false, -1, 13, "ERROR: Error reading, Size of SndToc is 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tools::SndProjectDef p;
    p.version = c.version;
    p.tag = c.tag;
    p.localised = c.localised;
    p.emptySndToc = c.emptyToc;
    WriteProject(p);
    // Cleared right before opening, so a report left by the previous row cannot satisfy the check
    // below.
    log_.Clear();
    EXPECT_EQ(Open(), c.ok);
    EXPECT_EQ(SND_fn_bProjectInitialised(), c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_EQ(SND_fn_lGetLoadMode(), c.mode);
    }
    // Rows that open have a null text, so their reports are not examined and their code of -1 is
    // unused.
    if (c.text) {
      EXPECT_TRUE(log_.Has(c.code, c.text));
    }
    // Runs after a refused open too, so every row starts from the same closed state.
    SND_fn_bCloseProject();
  }
}

TEST_F(Project, LocalisedProjectOpensOnceALanguageIsSet) {
  tools::SndProjectDef p;
  p.localised = 1;
  WriteProject(p);
  EXPECT_FALSE(Open());
  // The file is not rewritten between the two attempts; setting the language directory is the
  // whole difference between failure and success.
  SND_fn_vSetCurrentLangDirectory("french");
  EXPECT_TRUE(Open());
  EXPECT_EQ(SND_fn_bProjectLocalised(), 1);
}

// Two separate limits are pinned at their edges. Names of 37 and 40 characters get the project
// name report (code 12), 33 and 36 get the filename report (code 8), and 32 opens.
TEST_F(Project, NameLengths) {
  struct Case {
    size_t length;
    i32 code;
    const char* text;
  } cases[] = {{37, 12, "ERROR: Project name length is too long."},
               {40, 12, "ERROR: Project name length is too long."},
               {33, 8, "ERROR: Filename is too long."},
               {36, 8, "ERROR: Filename is too long."}};
  for (const Case& c : cases) {
    log_.Clear();
    EXPECT_EQ(SND_fn_bInitProject(std::string(c.length, 'a').c_str()), 0);
    EXPECT_TRUE(log_.Has(c.code, c.text)) << c.length;
  }
  // 32 characters are fine.
  const std::string name(32, 'b');
  WriteProject(tools::SndProjectDef{}, name);
  EXPECT_EQ(SND_fn_bInitProject(name.c_str()), 1);
}

TEST_F(Project, HandsItsPartsOver) {
  tools::SndProjectDef p;
  // The explicit length of 4 keeps the zero bytes, which would otherwise end the string after its
  // first byte. The four bytes are the id 7 in little-endian order, looked up below.
  p.reverbs = {std::string("\x07\0\0\0", 4)};
  p.channels = {{"music", 3}};
  p.bankSets = {{"0x00000001", {"A", "B"}}};
  p.sndToc = {{"gamesnd.sp0", false}, {"loc.sb0", true}};
  p.times[3] = tools::kSndOne / 2;
  p.curves[3] = 4;
  p.distSatur = 2 * tools::kSndOne;
  p.transit = 5 * tools::kSndOne;
  p.inaudible = 9 * tools::kSndOne;
  WriteProject(p);
  ASSERT_TRUE(Open());
  EXPECT_NE(SND_fn_pvFindReverbEffect(7), nullptr);
  EXPECT_STREQ(SND_fn_szGetChannelName(3), "music");
  SND_tdst_BankSet* set = SND_fn_pFindBankSet("0x00000001");
  ASSERT_NE(set, nullptr);
  // Opening a project only lists its bank sets; a set starts in the unloaded state.
  EXPECT_EQ(set->ul_State, SND_C_BankSetUnloaded);
  ASSERT_EQ(set->ul_EntryCount, 2u);
  EXPECT_STREQ(set->p_Entries[1].sz_BankName, "B");
  // The table holds the name in lower case, so this also shows that the lookup ignores case.
  EXPECT_EQ(SND_fn_lLookupSndToc("LOC.SB0"), SND_C_SndTocLocalised);
  EXPECT_EQ(SND_fn_lGetProjectTiming(SND_E_DefaultFadeInTime), tools::kSndOne / 2);
  EXPECT_EQ(SND_fn_lGetProjectTiming(SND_E_DefaultFadeInCurve), 4);
  SND_tdst_RollOff r;
  SND_fn_vGetDefaultRollOff(&r);
  EXPECT_EQ(r.r_DistSatur, 2 * SND_C_One);
  // The definition above gives no limit distance, and the roll-off reports it as off.
  EXPECT_EQ(r.r_Limit, SND_C_RollOffOff);
  EXPECT_EQ(r.r_Transit, 5 * SND_C_One);
  EXPECT_EQ(r.r_Inaudible, 9 * SND_C_One);
}

// A bad roll-off does not stop the project from opening: it is reported with code 8 and the
// previous default stays in force. The second row has its inaudible distance at 2, below the
// transit at 5.
TEST_F(Project, RollOffBreakingItsRulesIsIgnored) {
  struct Case {
    i32 distSatur, transit, inaudible;
    const char* text;
  } cases[] = {{0, -1, -1, "DistSatur must be greater than 0."},
               {tools::kSndOne, 5 * tools::kSndOne, 2 * tools::kSndOne,
                "DistInaudible must be greater than TransitLinear."}};
  for (const Case& c : cases) {
    SND_tdst_RollOff before;
    // Taken afresh for each row, so the comparison covers just the load that follows.
    SND_fn_vGetDefaultRollOff(&before);
    tools::SndProjectDef p;
    p.distSatur = c.distSatur;
    p.transit = c.transit;
    p.inaudible = c.inaudible;
    WriteProject(p);
    log_.Clear();
    EXPECT_TRUE(Open());
    EXPECT_TRUE(log_.Has(8, c.text));
    SND_tdst_RollOff after;
    SND_fn_vGetDefaultRollOff(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    SND_fn_bCloseProject();
  }
}

// Each row spoils one header word in a fresh copy of a valid file, so a failure can be traced to
// that word. Word 36 is the data size and word 72 the SNDTOC offset; 0x7FFFFFF0 lies 16 below the
// signed 32-bit limit, so a sum with a larger size leaves the signed range.
TEST_F(Project, TablesOutsideTheDataBlockFailTheLoad) {
  tools::SndProjectDef p;
  p.bankSets = {{"set", {"A"}}};
  std::string bytes = tools::BuildSoundProject(p);
  struct Case {
    u32 offset;  // of the header word changed
    u32 value;
  } cases[] = {{48, 1000}, {56, 0x10000000}, {64, 0x08000000}, {72, 0x7FFFFFF0}, {36, 100000}};
  for (const Case& c : cases) {
    std::string b = bytes;
    // Stores the value low byte first: 1000 is 0x3E8, so the bytes become E8 03 00 00.
    for (int i = 0; i < 4; ++i) b[c.offset + i] = static_cast<char>((c.value >> (8 * i)) & 0xFF);
    Write({{"sound/gamesnd.sp0", b}});
    log_.Clear();
    EXPECT_FALSE(Open()) << c.offset;
    EXPECT_TRUE(log_.Has(8, "ERROR: Cannot initialize project.")) << c.offset;
    EXPECT_TRUE(log_.Has(13, "ERROR: Error reading, project file is corrupted.")) << c.offset;
  }
  // A bank-set entry list that runs past the data.
  const size_t setRecord = 160 + 0;  // no reverbs or channels: the sets come first
  std::string b = bytes;
  // The word at 40 of a set record is the offset of its entry list. Setting its two low bytes to
  // 0xFFF0 moves the list at least 65520 bytes into the data block.
  b[setRecord + 40] = static_cast<char>(0xF0);
  b[setRecord + 41] = static_cast<char>(0xFF);
  Write({{"sound/gamesnd.sp0", b}});
  EXPECT_FALSE(Open());
}

// Entry lists of bank sets may each fit in the data block and still, all
// together, hold more entries than it could.
TEST_F(Project, BankSetEntriesCountAgainstTheDataBlockTogether) {
  tools::SndProjectDef p;
  p.bankSets = {{"one", {"A"}}, {"two", {"B"}}};
  const std::string bytes = tools::BuildSoundProject(p);
  u32 dataSize = 0;
  std::memcpy(&dataSize, &bytes[36], 4);
  // The division rounds down, so this many entries fit when a list starts at offset 0.
  const u32 most = dataSize / SND_C_BankSetEntrySize;
  struct Case {
    u32 first, second;  // entries of each set, both lists at the data's start
    bool opens;
  } cases[] = {{most, 0, true}, {most - 1, 1, true}, {most, 1, false}, {most, most, false}};
  // The sum of both counts decides. If most were 10, the sums would be 10, 10, 11 and 20: the
  // first two open and the last two fail, although each list alone would fit.
  for (const Case& c : cases) {
    std::string b = bytes;
    for (u32 set = 0; set < 2; ++set) {
      const size_t record = 160 + set * SND_C_BankSetRecordSize;
      // The pair written at 40 and 44 of the record is the list offset and the entry count.
      // Sharing offset 0 is allowed; overlap is not what makes a row fail.
      const u32 words[2] = {0, set == 0 ? c.first : c.second};
      std::memcpy(&b[record + 40], words, sizeof words);
    }
    Write({{"sound/gamesnd.sp0", b}});
    EXPECT_EQ(Open(), c.opens) << c.first << " + " << c.second;
    if (c.opens) SND_fn_bCloseProject();
  }
}

TEST_F(Project, HandWrittenMinimalProject) {
  // Header of 160 bytes, a data block of 1024 bytes holding only an empty
  // SNDTOC (256 zero counts).
  std::string b(160 + 1024, '\0');
  auto put = [&b](size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(0, 0x000A0004);
  // Four characters without a terminator, in mixed case, which the tag check accepts.
  std::memcpy(&b[4], "Bank", 4);
  put(32, 160);     // data offset
  put(36, 1024);    // data size
  // 256 counts of 4 bytes fill the whole data block. The sizes of the other tables stay zero,
  // which must be accepted as empty tables.
  put(68, 1024);    // SNDTOC size
  put(72, 0);       // SNDTOC offset
  put(144, 0x8000); // DistSatur 0.5
  put(148, 0xFFFFFFFF);
  put(152, 0xFFFFFFFF);
  put(156, 0xFFFFFFFF);
  Write({{"sound/gamesnd.sp0", b}});
  ASSERT_TRUE(Open());
  EXPECT_EQ(SND_fn_lGetLoadMode(), SND_C_LoadModeBank);
  EXPECT_EQ(SND_fn_bIsBankLoading(), 0);
  EXPECT_EQ(SND_fn_lUpdateBankLoading(), 0);
}

TEST_F(Project, QueriesWithoutAProject) {
  EXPECT_EQ(SND_fn_pGetBinRes(0), nullptr);
  EXPECT_TRUE(log_.Has(0, "ERROR: Cannot get binary resource, project has not been initialized yet."));
  EXPECT_EQ(SND_fn_pGetBinEvent(0), nullptr);
  EXPECT_TRUE(log_.Has(0, "ERROR: Cannot get binary event, project has not been initialized yet."));
  EXPECT_EQ(SND_fn_hGetSoundEventHandleFromEditorId(1), 0u);
}

TEST_F(Project, MapModeHandleMinusTwoIsNullWithoutAReport) {
  tools::SndProjectDef p;
  p.tag = "MAP ";
  WriteProject(p);
  ASSERT_TRUE(Open());
  // Drops whatever opening reported, so the final check sees the two queries alone.
  log_.Clear();
  EXPECT_EQ(SND_fn_pGetBinRes(-2), nullptr);
  EXPECT_EQ(SND_fn_pGetBinEvent(-2), nullptr);
  EXPECT_TRUE(log_.reports().empty());
}

}  // namespace

}  // namespace project_test

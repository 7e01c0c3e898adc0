/*
 * Checks how PCLocalSettings turns the text of a settings file into sections of keys and values,
 * and what its getters make of them. The parser tests go through Parsed, which uses a fresh object
 * for each text; the others share the fixture's s_ within one test and fill it with Feed, Set or
 * Load. Two conventions run through the cases: whatever is missing or empty reads as a single
 * blank, and section names match by exact case. The Load tests also depend on the global
 * APP_gp_DataPack, which decides whether the file comes from a pack or from the current folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "datapack/datapack_writer.h"
#include "frontend/frontend_fixture.h"
#include "frontend/frontend_writer.h"
#include "frontend/settings/settings.h"

namespace local_settings_test {

// Keeps the low byte of each unit, which loses nothing for the Latin-1 values compared here.
std::string Narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += static_cast<char>(*s);
  return out;
}

// A section that was not found comes back empty, so an expected {} does not tell a missing section
// from one without keys.
PCLocalSettings::Section Parsed(const std::string& text, const char* section) {
  PCLocalSettings s;
  s.ProcessText(text.data(), static_cast<u32>(text.size()));
  auto it = s.Sections().find(section);
  return it == s.Sections().end() ? PCLocalSettings::Section{} : it->second;
}

TEST(LocalSettingsLines, GrammarTable) {
  using Section = PCLocalSettings::Section;
  const struct {
    const char* what;
    // A std::string with an explicit length, because the NUL case must carry all its 13 bytes: 8
    // before the NUL, the NUL itself and 4 after it.
    std::string text;
    const char* section;
    Section expected;
  } cases[] = {
      {"header with blanks around", "  [  General ] trailing\nLanguage = French\n", "General",
       {{"Language", "French"}}},
      {"empty brackets are no header", "[S]\n[]\nk=v\n", "S", {{"k", "v"}}},
      {"two equals signs", "[S]\na = b = c \n", "S", {{"a", "b = c"}}},
      {"a line starting with = is ignored", "[S]\n=x\nk=\n", "S", {{"k", " "}}},
      {"comments only in the first column", "[S]\n;k=v\n k=v;w\n", "S", {{"k", "v;w"}}},
      {"key lines before any header", "k=v\n[S]\n", "S", {}},
      {"an opening bracket without a closing one", "[S]\nk=[v\n", "S", {{"k", "[v"}}},
      {"the last closing bracket ends the name", "[a]b]\nk=v\n", "a]b", {{"k", "v"}}},
      {"a line without = is ignored", "[S]\nnothing here\nk=v\n", "S", {{"k", "v"}}},
      {"CR, LF and CR LF ends", "[S]\ra=1\r\nb=2\nc=3", "S", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"a NUL ends the text", std::string("[S]\na=1\n\0b=2\n", 13), "S", {{"a", "1"}}},
      {"only blanks (32) are trimmed", "[S]\n\tk = v\t\n", "S", {{"\tk", "v\t"}}},
      {"sections are case-sensitive", "[general]\nk=v\n", "General", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.text, c.section), c.expected) << c.what;
}

TEST(LocalSettingsLines, ALongLineKeepsWhatFitsTheLineBuffer) {
  const std::string value(3000, 'v');
  const PCLocalSettings::Section s = Parsed("[S]\nk=" + value + "\nnext=1\n", "S");
  ASSERT_EQ(s.count("k"), 1u);
  // The buffer gives one place to the terminator and two to "k=", the rest to the value. What does
  // not fit is dropped up to the line end, so "next" still parses as a line of its own.
  EXPECT_EQ(s.at("k").size(), PCLocalSettings::kLineSize - 1 - 2);
  EXPECT_EQ(s.at("next"), "1");
}

class LocalSettings : public fetest::InFolder {
 protected:
  void Feed(const std::string& text) { s_.ProcessText(text.data(), static_cast<u32>(text.size())); }
  PCLocalSettings s_;
};

TEST_F(LocalSettings, ARepeatedKeyWarnsOnceAndTheLastValueWins) {
  Feed("[A]\nk=1\nk=2\n[B]\nk=3\n");
  EXPECT_STREQ(s_.Get("A", "k"), "2");
  EXPECT_STREQ(s_.Get("B", "k"), "3");
  // The whole log is compared, so this also shows that the k in [B] is no repeat: keys are only
  // checked within their section.
  EXPECT_EQ(Log(), "[Warning] PCLocalSettings::ProcessLine() - Key 'k' is already defined\n");
  // A header met again continues its section.
  Feed("[A]\nj=4\n");
  EXPECT_STREQ(s_.Get("A", "j"), "4");
  EXPECT_STREQ(s_.Get("A", "k"), "2");
}

TEST_F(LocalSettings, MissingSectionsAndKeysReadAsABlank) {
  Feed("[A]\nk=v\n");
  EXPECT_STREQ(s_.Get("A", "x"), " ");
  EXPECT_STREQ(s_.Get("Z", "k"), " ");
  EXPECT_STREQ(s_.Get("a", "k"), " ");
  EXPECT_EQ(Narrow(s_.GetWide("Z", "k")), " ");
}

TEST_F(LocalSettings, WideValuesAreLatin1AndCutTo511) {
  Feed("[A]\nk=caf\xE9\nlong=" + std::string(600, 'x') + "\n");
  // This text is compared before GetWide is called again, so the test does not need the pointer to
  // outlive the next call.
  const char16_t* w = s_.GetWide("A", "k");
  EXPECT_EQ(std::u16string(w), u"caf\u00E9");
  EXPECT_EQ(std::u16string(s_.GetWide("A", "long")).size(), 511u);
}

TEST_F(LocalSettings, LanguageAndRegionIgnoreCase) {
  const struct {
    const char* language;
    i32 expected;
  } languages[] = {{"English", 0}, {"fReNcH", 1}, {"GERMAN", 2}, {"spanish", 3},
                   {"Italian", 4}, {"Dutch", 0},  {"", 0}};
  for (const auto& c : languages) {
    s_.Set("General", "Language", c.language);
    EXPECT_EQ(s_.GetLanguage(), c.expected) << c.language;
  }
  const struct {
    const char* region;
    i32 expected;
  } regions[] = {{"EMEA", 0}, {"na", 1}, {"NA ", 0}, {"JP", 0}};
  // "NA " gives 0 because Set keeps the trailing blank, which the parser would have trimmed from a
  // file line.
  for (const auto& c : regions) {
    s_.Set("General", "Region", c.region);
    EXPECT_EQ(s_.GetRegion(), c.expected) << c.region;
    EXPECT_EQ(s_.IsRegionNA(), c.expected) << c.region;
  }
}

// The short form reads [Keys] and the long form [KeysLong], under IOD_device_code. A long name of
// 16 characters becomes its first 13 plus two dots, 15 in all. Device 255 gives a blank even for
// code 57, which device 0 defines.
TEST_F(LocalSettings, KeyNames) {
  Feed("[Keys]\nIOD_0_57=Space\nIOD_2_3=B3\nIOD_1_200=" + std::string(20, 'm') +
       "\n[KeysLong]\nIOD_0_57=Space bar\nIOD_2_3=Button 3\nIOD_1_1=abcdefghijklmnop\n"
       "IOD_1_2=abcdefghijklmno\n");
  const struct {
    u8 device, code;
    bool shortForm;
    const char* expected;
  } cases[] = {
      {255, 57, true, " "},
      {255, 57, false, " "},
      {0, 57, true, "Space"},
      {0, 57, false, "Space bar"},
      {2, 3, false, "Button 3"},
      {7, 3, true, "B3"},  // every controller is written as device 2
      {1, 1, false, "abcdefghijklm.."},
      {1, 2, false, "abcdefghijklmno"},  // 15 characters stay whole
      {1, 200, true, "mmmmmmmmmmmmmmmmmmmm"},  // the short form is never cut
      {0, 58, true, " "},
  };
  for (const auto& c : cases) {
    // The casts make the message print numbers; a u8 would be streamed as a character.
    EXPECT_STREQ(s_.GetKeyName(c.device, c.code, c.shortForm), c.expected) << int(c.device) << " " << int(c.code);
    EXPECT_EQ(Narrow(s_.GetKeyNameWide(c.device, c.code, c.shortForm)), c.expected);
  }
  // A name longer than the buffer is cut to it.
  s_.Set("Keys", "IOD_0_1", std::string(400, 'k').c_str());
  EXPECT_EQ(std::string(s_.GetKeyName(0, 1, true)), std::string(PCLocalSettings::kKeyNameSize - 1, 'k'));
}

TEST_F(LocalSettings, SetCreatesAndReplaces) {
  s_.Set("New", "k", "v");
  EXPECT_STREQ(s_.Get("New", "k"), "v");
  s_.SetValue("New", "k", "w");
  EXPECT_STREQ(s_.GetText("New", "k"), "w");
  s_.Set("New", "e", "");
  EXPECT_STREQ(s_.Get("New", "e"), " ");
}

TEST_F(LocalSettings, LoadsFromTheCurrentFolderWithoutADataPack) {
  APP_gp_DataPack = nullptr;
  // Nothing has been written to the folder yet, so the load fails; the same object can load later.
  EXPECT_FALSE(s_.Load());
  test::WriteFile(dir_ / "jix4pclocal.dat", fetool::LocalSettingsText({{"P_MainMenu", {{"Version", "1.02"}}},
                                                                     {"General", {{"Language", "German"}}}}));
  ASSERT_TRUE(s_.Load());
  EXPECT_EQ(s_.GetLanguage(), 2);
  EXPECT_EQ(Log(), "Version: 1.02\n");
  // Key lines after the load go nowhere: no section is current any more.
  s_.ProcessLine("k=v");
  EXPECT_STREQ(s_.Get("General", "k"), " ");
}

TEST_F(LocalSettings, TheDataPackHidesTheFolder) {
  test::WriteFile(dir_ / "jix4pclocal.dat", "[General]\nRegion=NA\n");
  ASSERT_TRUE(tools::WriteDataPack(dir_ / "JIXData", {{"JIX4PCLOCAL.DAT", "[General]\nRegion=EMEA\nLanguage=Spanish"}}, true));
  PCPackFile pack("JIXData", 1);
  APP_gp_DataPack = &pack;
  ASSERT_TRUE(s_.Load());
  EXPECT_EQ(s_.GetRegion(), 0);
  EXPECT_EQ(s_.GetLanguage(), 3);
  // The packed text has no Version, so the blank for a missing key follows the blank of the label.
  EXPECT_EQ(Log(), "Version:  \n");

  ASSERT_TRUE(tools::WriteDataPack(dir_ / "Other", {{"gamepads.dat", "x"}}, true));
  PCPackFile other("Other", 1);
  APP_gp_DataPack = &other;
  PCLocalSettings fresh;
  // The folder still holds its file, but a pack without one makes the load fail instead of falling
  // back.
  EXPECT_FALSE(fresh.Load());
  // The global points at a local pack, so it is cleared before that pack is destroyed at the end
  // of the test.
  APP_gp_DataPack = nullptr;
}

// Needs APP_gp_DataPack to be null on entry, since a pack would hide the file written here.
TEST_F(LocalSettings, TheDemoFileLoads) {
  test::WriteFile(dir_ / "jix4pclocal.dat", fetool::DemoLocalSettings());
  ASSERT_TRUE(s_.Load());
  EXPECT_EQ(s_.GetLanguage(), 0);
  EXPECT_STREQ(s_.GetKeyName(0, 57, false), "Space bar");
  EXPECT_EQ(Log(), "Version: Demo 1.0\n");
}

}  // namespace local_settings_test

/*
 * Runs the ini functions on a real file in a temporary folder. A test writes a text, makes its
 * calls on that path and compares the returned strings, or the whole file byte for byte, so that a
 * change to an unrelated line shows up too. The steps of a test share one file, so in the writing
 * test each expected text builds on the write before it.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/temp_dir.h"

namespace ini_test {

namespace {

class IniFile : public ::testing::Test {
 protected:
  std::string Path() const { return dir_ / "test.ini"; }
  void Write(const std::string& text) { test::WriteFile(Path(), text); }
  std::string Read() const { return test::ReadFile(Path()); }
  // The default is "dflt", so that result means no such key was found, while an empty string means
  // the key is there without a value. size is handed on as the buffer's size and must not exceed
  // the 256 bytes of buf.
  std::string Get(const char* section, const char* key, u32 size = 64) {
    char buf[256];
    plat::IniGetString(section, key, "dflt", buf, size, Path().c_str());
    return buf;
  }
  test::TempDir dir_;
};

TEST_F(IniFile, ReadingRules) {
  Write("; comment=1\n"
        "[First]\n"
        "  Key  =  spaced value  \r\n"
        "quoted=\"in quotes\"\n"
        "single='one'\n"
        "half=\"open\n"
        ";key2=commented\n"
        "dup=first\n"
        "dup=second\n"
        "empty=\n"
        "novalue\n"
        "[ Second ]\n"
        "key=other\n"
        "[first]\n"
        "late=hidden\n");
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  };
  // Names match without regard to case, and the first of two equal ones wins: dup gives "first",
  // and late, which stands under the second [first], is not found through First. Only a matching
  // pair of quotes is removed, so half keeps its opening one.
  const Case cases[] = {
      {"first", "KEY", "spaced value"},  {"First", "quoted", "in quotes"}, {"First", "single", "one"},
      {"First", "half", "\"open"},       {"First", "key2", "dflt"},        {"First", "dup", "first"},
      {"First", "empty", ""},            {"First", "novalue", "dflt"},     {"second", "key", "other"},
      {"First", "late", "dflt"},         {"Third", "key", "dflt"},         {"First", "comment", "dflt"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key), c.want) << c.section << "/" << c.key;
  EXPECT_EQ(Get("First", "Key", 6), "space");  // cut to size - 1
  EXPECT_EQ(Get("None", "key", 3), "df");      // the default too

  char names[64];
  u32 n = plat::IniGetSectionNames(names, sizeof names, Path().c_str());
  // n counts each name with its zero, 6 + 7 + 6 = 19, but not the zero that closes the list, hence
  // n + 1. A repeated section is listed again in its own spelling, and the blanks inside [ Second
  // ] are dropped.
  EXPECT_EQ(std::string(names, n + 1), std::string("First\0Second\0first\0", 20));
  n = plat::IniGetSectionNames(names, 9, Path().c_str());
  EXPECT_EQ(names[n], 0);
  // A list cut to 9 bytes must still end in two zeros. The index is held at 8, the last byte the
  // call was given.
  EXPECT_EQ(names[n + 1 < 9 ? n + 1 : 8], 0);
}

TEST_F(IniFile, MissingFilesGiveDefaults) {
  char buf[8];
  EXPECT_EQ(plat::IniGetString("a", "b", "xyz", buf, sizeof buf, (dir_ / "none.ini").c_str()), 3u);
  EXPECT_STREQ(buf, "xyz");
  char names[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(plat::IniGetSectionNames(names, sizeof names, (dir_ / "none.ini").c_str()), 0u);
  EXPECT_EQ(names[0], 0);
}

TEST_F(IniFile, WritingKeepsEveryOtherLine) {
  Write("; keep me\n[A]\nx=1\n\n[B]\ny=2");
  ASSERT_TRUE(plat::IniWriteString("a", "X", "10", Path().c_str()));  // in place
  // The line takes the key as the caller spells it, so x=1 turns into X=10, while the header [A]
  // stays although the call said "a".
  EXPECT_EQ(Read(), "; keep me\n[A]\nX=10\n\n[B]\ny=2");
  ASSERT_TRUE(plat::IniWriteString("A", "z", "3", Path().c_str()));  // after the section's last key
  EXPECT_EQ(Read(), "; keep me\n[A]\nX=10\nz=3\n\n[B]\ny=2");
  ASSERT_TRUE(plat::IniWriteString("B", "w", "4", Path().c_str()));  // a last line without an end
  EXPECT_EQ(Read(), "; keep me\n[A]\nX=10\nz=3\n\n[B]\ny=2\nw=4\n");
  ASSERT_TRUE(plat::IniWriteString("C", "v", "5", Path().c_str()));  // a new section
  EXPECT_EQ(Read(), "; keep me\n[A]\nX=10\nz=3\n\n[B]\ny=2\nw=4\n[C]\nv=5\n");
  struct stat st;
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);

  std::string fresh = dir_ / "Fresh.ini";
  ASSERT_TRUE(plat::IniWriteString("S", "k", "v", (dir_ / "FRESH.INI").c_str()));
  // A file made by the write gets CRLF line ends, whereas the LF file above kept its own kind.
  EXPECT_EQ(test::ReadFile(dir_ / "FRESH.INI"), "[S]\r\nk=v\r\n");
  EXPECT_FALSE(plat::IniWriteString("S", "k", "v", (dir_ / "nofolder/x.ini").c_str()));
  EXPECT_FALSE(plat::IniWriteString("S", nullptr, "v", Path().c_str()));
}

TEST_F(IniFile, ReadOnlyFilesAreNotWritten) {
  Write("[A]\nx=1\n");
  ::chmod(Path().c_str(), 0444);
  EXPECT_FALSE(plat::IniWriteString("A", "x", "2", Path().c_str()));
  EXPECT_EQ(Read(), "[A]\nx=1\n");
}

TEST_F(IniFile, AnyBytesAreRead) {
  std::string junk;
  // 131 is odd, so 256 steps in a row give each byte value once, zero and line ends included; 4096
  // bytes are 16 such rounds.
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
  // The length 10 is given because the text holds a zero byte, at which a plain conversion of the
  // literal would stop.
  junk += std::string("\n[S]\nk=\0v\n", 10);
  Write(junk);
  EXPECT_EQ(Get("S", "k"), "");  // the value ends at its zero byte
  char names[16];
  plat::IniGetSectionNames(names, sizeof names, Path().c_str());
  ASSERT_TRUE(plat::IniWriteString("S", "k", "ok", Path().c_str()));
  EXPECT_EQ(Get("S", "k"), "ok");
}

}  // namespace

}  // namespace ini_test

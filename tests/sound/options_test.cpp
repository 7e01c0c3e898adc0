/*
 * Checks that sound options are read from an INI file and that some missing ones are written back
 * with their defaults. Each test runs with a fresh temporary folder as the current directory,
 * since the soft directory is a relative path. The directory has to be set before the options are
 * initialised, and a test that changes it closes them first. Most tests write the file, call the
 * getters, then compare the file's whole text.
 */
#include "sound/snd/snd_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/path.h"
#include "sound/snd/snd_dir.h"
#include "sound/sound_fixture.h"
#include "support/temp_dir.h"

namespace options_test {

namespace {

// The options file lives in the soft directory "Sound/" of a fresh folder.
class SndOptions : public ::testing::Test {
 protected:
  SndOptions() : old_(plat::GetCurrentDir()) {
    sndtest::EnsureLocks();
    plat::SetCurrentDir(dir_.path());
    ::mkdir("Sound", 0755);
    SND_fn_vSetSoftDirectory("Sound/");
    SND_fn_vInitOptions();
  }
  ~SndOptions() override {
    SND_fn_vDesInitOptions();
    // The body runs before the members are destroyed, so the process has left the temporary folder
    // by the time dir_ goes.
    plat::SetCurrentDir(old_);
  }
  std::string Ini() const { return test::ReadFile(dir_ / "Sound/KORU.INI"); }

  test::TempDir dir_;
  std::string old_;
  sndtest::ReportLog log_;
};

TEST_F(SndOptions, AFirstStartWritesTheDefaults) {
  // The path joins the soft directory's slash with a backslash, yet the file is found as
  // Sound/KORU.INI, where Ini reads it.
  EXPECT_STREQ(SND_fn_szGetOptionsPath(), "Sound/\\KORU.INI");
  EXPECT_EQ(SND_fn_lGetOutputFrequencyOption(), 44100);
  EXPECT_FALSE(test::PathExists(dir_ / "Sound/KORU.INI"));  // not written back
  EXPECT_EQ(SND_fn_lGetDs3dCacheSizeOption(), 2097152);
  EXPECT_EQ(SND_fn_lGetAudibleVoicesOption(), 20);
  // The sections stand in the order the getters were called, with CRLF line ends in a newly made
  // file. The output frequency is absent because its getter returns the default without storing
  // it.
  EXPECT_EQ(Ini(),
            "[Renderer DS3D Options]\r\nDS3D_CACHE_SIZE=2097152\r\n"
            "[Sound Manager Options]\r\nNB_AUDIBLE_VOICES=20\r\n");
  EXPECT_TRUE(log_.reports().empty());
  // Read back on the next start; a new value replaces the old one in place.
  SND_fn_vSetAudibleVoicesOption(32);
  EXPECT_EQ(SND_fn_lGetAudibleVoicesOption(), 32);
  EXPECT_EQ(SND_fn_lGetDs3dCacheSizeOption(), 2097152);
  EXPECT_EQ(Ini(),
            "[Renderer DS3D Options]\r\nDS3D_CACHE_SIZE=2097152\r\n"
            "[Sound Manager Options]\r\nNB_AUDIBLE_VOICES=32\r\n");
  EXPECT_EQ(SND_fn_vGetHModuleDbg(), nullptr);
}

TEST_F(SndOptions, NoneCountsAsMissing) {
  test::WriteFile(dir_ / "Sound/KORU.INI",
                  "; sound options\n[renderer options]\nOutput frequency = 22050\n"
                  "[Sound Manager Options]\nNB_AUDIBLE_VOICES=None\n");
  char buf[16];
  // A stored None and a missing key look the same to the caller: the answer is 0 and the buffer
  // holds None. The return value, not the text, tells whether there is a value.
  EXPECT_EQ(SND_fn_bGetOptions("Sound Manager Options", "NB_AUDIBLE_VOICES", buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "None");
  EXPECT_EQ(SND_fn_bGetOptions("Options", "Nothing", buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "None");
  EXPECT_EQ(SND_fn_lGetOutputFrequencyOption(), 22050);
  EXPECT_EQ(SND_fn_lGetAudibleVoicesOption(), 20);
  // The default replaces None in place; the comment line, the section's spelling and the bare line
  // feeds survive.
  EXPECT_EQ(Ini(),
            "; sound options\n[renderer options]\nOutput frequency = 22050\n"
            "[Sound Manager Options]\nNB_AUDIBLE_VOICES=20\n");
}

// A value is found only into a buffer that can hold something; the buffer
// is left as it was otherwise.
TEST_F(SndOptions, NoBufferOrNoRoomFindsNothing) {
  test::WriteFile(dir_ / "Sound/KORU.INI", "[renderer options]\nOutput frequency = 22050\n");
  struct Case {
    bool buffer;
    i32 size;
    u8 found;
  } cases[] = {{false, 16, 0}, {true, -1, 0}, {true, 0, 0}, {true, 16, 1}};
  for (const Case& c : cases) {
    // Filled anew for each case, so a buffer that was not written still reads "kept".
    char buf[16] = "kept";
    EXPECT_EQ(SND_fn_bGetOptions("renderer options", "Output frequency", c.buffer ? buf : nullptr, c.size), c.found)
        << c.buffer << " " << c.size;
    EXPECT_STREQ(buf, c.found ? "22050" : "kept") << c.size;
  }
}

TEST_F(SndOptions, AReadOnlyFileKeepsTheDefaultsAndReports) {
  test::WriteFile(dir_ / "Sound/KORU.INI", "[Options]\n");
  ::chmod((dir_ / "Sound/KORU.INI").c_str(), 0444);
  // The getter still answers with its default when it cannot store it; the failure shows in the
  // report, and as 0 from an explicit set.
  EXPECT_EQ(SND_fn_lGetDs3dCacheSizeOption(), 2097152);
  EXPECT_TRUE(log_.Has(8, "Cannot change options in KORU.INI (check if file has write access)."));
  EXPECT_EQ(Ini(), "[Options]\n");
  EXPECT_EQ(SND_fn_vSetOptions("Options", "A", "1"), 0);
}

TEST_F(SndOptions, AMissingFolderKeepsTheDefaultsAndReports) {
  SND_fn_vDesInitOptions();
  SND_fn_vSetSoftDirectory("NoFolder/");
  SND_fn_vInitOptions();
  EXPECT_EQ(SND_fn_lGetAudibleVoicesOption(), 20);
  EXPECT_TRUE(log_.Has(8, "Cannot change options in KORU.INI (check if file has write access)."));
}

TEST_F(SndOptions, TheDebuggingSwitchIsExact) {
  test::WriteFile(dir_ / "Sound/KORU.INI", "[Options]\nSUPERVISATER_ON_OFF=on\n");
  // The switch is read at initialisation, so each rewrite of the file needs another one. The
  // value's case matters: "on" does not count.
  SND_fn_vInitOptions();
  EXPECT_EQ(SND_fn_bDebugLibraryWanted(), 0);
  test::WriteFile(dir_ / "Sound/KORU.INI", "[Options]\nSUPERVISATER_ON_OFF=ON\n");
  SND_fn_vInitOptions();
  EXPECT_EQ(SND_fn_bDebugLibraryWanted(), 1);
  EXPECT_EQ(SND_fn_vGetHModuleDbg(), nullptr);  // the library is never loaded
  // Closed and started again without the switch: not wanted any more.
  SND_fn_vDesInitOptions();
  test::WriteFile(dir_ / "Sound/KORU.INI", "[Options]\n");
  SND_fn_vInitOptions();
  EXPECT_EQ(SND_fn_bDebugLibraryWanted(), 0);
}

}  // namespace

}  // namespace options_test

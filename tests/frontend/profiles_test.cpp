// The profile list, the current profile, the profile operations and the
// default and safe-mode profiles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/frontend_fixture.h"
#include "frontend/frontend_writer.h"
#include "frontend/profile/profile.h"

namespace profiles_test {

using V = std::vector<std::string>;

// Keeps the low byte of each unit, which is enough for the plain names compared here. The pointer
// must not be null.
std::string Narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += static_cast<char>(*s);
  return out;
}

// These tests call the profile functions directly, without menu pages. Files are laid out under
// the Profiles folder, the list is built from them or filled by PCHD_EnsureProfile, and the loads
// are recorded in calls_. Loaded() gives them as text such as "VideoData 7", where the number is
// the size of the chunk, so files of different sizes show which one was read.
class Profiles : public fetest::ProfileFolder {
 protected:
  // An empty rest gives the Profiles folder itself.
  std::string P(const std::string& rest) const { return dir_ / ("Profiles/" + rest); }
  // A profile folder holding the named files (profile files carry a video
  // chunk of the given size).
  void MakeProfile(const std::string& folder, const std::vector<std::pair<std::string, u32>>& files) {
    // An empty file list makes just the folder. The profile list is not touched: a test calls
    // PCHD_BuildProfileList() afterwards to see the new folders.
    std::filesystem::create_directories(P(folder));
    for (const auto& [name, size] : files) {
      test::WriteFile(P(folder + "/" + name), fetool::ProfileFile(u"x", {{PCHD_kChunkVideo, std::string(size, 'v')}}));
    }
  }
  bool Exists(const std::string& rest) const { return test::PathExists(P(rest)); }
};

TEST_F(Profiles, TheListHoldsFoldersWithAProfileFile) {
  MakeProfile("Anna", {{"Profile.DAT", 1}});
  MakeProfile("OnlyTemp", {{"Profile.DA1", 2}});
  MakeProfile("SavesOnly", {{"Save0.SAV", 3}});
  MakeProfile("abcdefghijKL", {{"Profile.DAT", 4}});
  MakeProfile("ABCDEFGHIJmn", {{"Profile.DAT", 5}});
  test::WriteFile(P("Profile.DAT"), "");  // a file, not a folder
  PCHD_BuildProfileList();
  // "Anna", "OnlyTemp" and one entry for the two long names. "SavesOnly" has no profile file, and
  // the loose Profile.DAT is not a folder.
  EXPECT_EQ(PCHD_GetProfileCount(), 3u);
  EXPECT_TRUE(PCHD_ProfileExists(u"anna"));
  EXPECT_TRUE(PCHD_ProfileExists(u"ONLYTEMP"));
  EXPECT_FALSE(PCHD_ProfileExists(u"SavesOnly"));
  // Names share their first ten characters: the first folder listed (in the
  // order of names ignoring case) wins.
  PCHD_tdst_ProfileEntry* cut = PCHD_FindProfile(u"ABCDEFGHIJ");
  ASSERT_NE(cut, nullptr);
  // Ignoring case, the names differ first at "K" and "m", so "abcdefghijKL" is listed first.
  // Comparing plain bytes would have put the capitals first.
  EXPECT_EQ(Narrow(cut->wsz_Name), "abcdefghij");
  // The entry's name is cut to ten characters, but its folder keeps the full name on disk;
  // otherwise the files would not be found.
  EXPECT_EQ(std::string(cut->sz_Folder), std::string(APP_GetCurrentDirectory()) + "\\Profiles\\abcdefghijKL");
  EXPECT_EQ(PCHD_FindProfile(u""), nullptr);
  EXPECT_EQ(PCHD_FindProfile(nullptr), nullptr);
  // Loading the folder with only Profile.DA1 reads it.
  ASSERT_TRUE(PCHD_LoadProfile(u"onlytemp"));
  EXPECT_EQ(Loaded(), V{"VideoData 2"});
}

TEST_F(Profiles, ALoadPrefersACompleteTemporaryFile) {
  MakeProfile("Both", {{"Profile.DAT", 7}, {"Profile.DA1", 8}});
  PCHD_BuildProfileList();
  ASSERT_TRUE(PCHD_LoadProfile(u"Both"));
  // 8 is the size put into Profile.DA1, 7 the one in Profile.DAT.
  EXPECT_EQ(Loaded(), V{"VideoData 8"});
  std::remove(P("Both/Profile.DA1").c_str());
  // Forgets the first load, which would otherwise show up in the next comparison.
  calls_.Clear();
  ASSERT_TRUE(PCHD_LoadProfile(u"Both"));
  EXPECT_EQ(Loaded(), V{"VideoData 7"});
  EXPECT_FALSE(PCHD_LoadProfile(u"Nobody"));
  // The whole log is compared, so the two successful loads wrote nothing to it.
  EXPECT_EQ(Log(), "[Error] PCHD_LoadProfile() - Unable to find the profile in the profile entries\n");
}

TEST_F(Profiles, OneCurrentProfileAtATime) {
  ASSERT_EQ(PCHD_EnsureProfile(u"one"), 0);
  ASSERT_EQ(PCHD_EnsureProfile(u"two"), 0);
  // Making a profile does not make it current.
  EXPECT_EQ(PCHD_GetCurrentProfile(), nullptr);
  EXPECT_FALSE(PCHD_SetCurrentProfile(u"three"));
  EXPECT_TRUE(PCHD_SetCurrentProfile(u"ONE"));
  // "two" exists, but is refused while "one" is current. To switch, the current profile is first
  // given up with an empty or null name, which counts as success.
  EXPECT_FALSE(PCHD_SetCurrentProfile(u"two"));
  EXPECT_EQ(Narrow(PCHD_GetCurrentProfile()->wsz_Name), "one");
  EXPECT_TRUE(PCHD_SetCurrentProfile(u""));
  EXPECT_EQ(PCHD_GetCurrentProfile(), nullptr);
  EXPECT_TRUE(PCHD_SetCurrentProfile(u"two"));
  EXPECT_TRUE(PCHD_SetCurrentProfile(nullptr));
  EXPECT_EQ(PCHD_GetCurrentProfile(), nullptr);
}

// The results of PCHD_EnsureProfile seen in these tests: 0 made, 1 already there, 2 empty name, 4
// no valid folder, 5 file not written.
TEST_F(Profiles, CreateEnsureAndRecreate) {
  ASSERT_EQ(PCHD_EnsureProfile(u"Mia"), 0);
  EXPECT_TRUE(Exists("Mia/Profile.DAT"));
  // The temporary file is gone once the profile has been written completely.
  EXPECT_FALSE(Exists("Mia/Profile.DA1"));
  const std::string file = test::ReadFile(P("Mia/Profile.DAT"));
  // The length is given because the text contains zero bytes: four for "JIX4" and two for each of
  // the three letters make 10.
  EXPECT_EQ(file.substr(0, 10), std::string("JIX4M\0i\0a\0", 10));
  EXPECT_EQ(PCHD_GetProfileCount(), 1u);
  // An existing name writes nothing.
  test::WriteFile(P("Mia/Profile.DAT"), "mark");
  EXPECT_EQ(PCHD_EnsureProfile(u"MIA"), 1);
  EXPECT_EQ(test::ReadFile(P("Mia/Profile.DAT")), "mark");
  EXPECT_EQ(PCHD_EnsureProfile(u""), 2);
  // Recreating deletes the old files and saved games first.
  test::WriteFile(P("Mia/Save0.SAV"), "s");
  EXPECT_EQ(PCHD_RecreateProfile(u"Mia"), 0);
  EXPECT_FALSE(Exists("Mia/Save0.SAV"));
  EXPECT_NE(test::ReadFile(P("Mia/Profile.DAT")), "mark");
  // The old entry is replaced, not joined by a second one.
  EXPECT_EQ(PCHD_GetProfileCount(), 1u);
  // A name of more than ten characters makes a folder of ten.
  ASSERT_EQ(PCHD_EnsureProfile(u"Maximilian12"), 0);
  EXPECT_TRUE(Exists("Maximilian/Profile.DAT"));
  EXPECT_TRUE(PCHD_ProfileExists(u"maximilian"));
}

TEST_F(Profiles, NamesThatWouldLeaveTheProfilesFolderAreRefused) {
  // Separators of both kinds and the two special dot names, any of which would make the path point
  // somewhere other than a folder directly in Profiles.
  const char16_t* names[] = {u"..", u".", u"a/b", u"..\\x", u"\\", u"/tmp"};
  for (const char16_t* name : names) {
    TakeLog();
    EXPECT_EQ(PCHD_GetProfileFolder(name), nullptr) << Narrow(name);
    EXPECT_EQ(PCHD_EnsureProfile(name), 4) << Narrow(name);
    EXPECT_EQ(TakeLog(), "[Error] PCHD_CreateNewProfile() - Path creation failed\n");
  }
  EXPECT_EQ(PCHD_GetProfileCount(), 0u);
  // Where ".." would have put the profile file: one level above Profiles.
  EXPECT_FALSE(test::PathExists(dir_ / "Profile.DAT"));
  EXPECT_FALSE(test::PathExists(dir_ / "a"));
  // A dot inside a name is plain text; other characters turn into bytes.
  char folder[16];
  EXPECT_TRUE(PCHD_ProfileFolderName(u"a..b", folder, sizeof folder));
  EXPECT_STREQ(folder, "a..b");
  EXPECT_TRUE(PCHD_ProfileFolderName(u"Zo\u00EB\u4E2D", folder, sizeof folder));
  // U+00EB fits into one byte and stays EB; U+4E2D does not fit and becomes an underscore.
  EXPECT_STREQ(folder, "Zo\xEB_");
  // Asking for a folder just builds its path; no profile "Bob" has been made.
  EXPECT_EQ(std::string(PCHD_GetProfileFolder(u"Bob")), std::string(APP_GetCurrentDirectory()) + "\\Profiles\\Bob");
}

TEST_F(Profiles, DeletingKeepsForeignFiles) {
  ASSERT_EQ(PCHD_EnsureProfile(u"Del"), 0);
  test::WriteFile(P("Del/Profile.DA1"), "t");
  test::WriteFile(P("Del/Save0.SAV"), "s");
  // Lower case and two digits: saved games are matched ignoring case and with more than one digit.
  test::WriteFile(P("Del/save12.sav"), "s");
  test::WriteFile(P("Del/notes.txt"), "mine");
  // Success although notes.txt keeps the folder from going away.
  EXPECT_TRUE(PCHD_DeleteProfile(u"Del"));
  EXPECT_FALSE(Exists("Del/Profile.DAT"));
  EXPECT_FALSE(Exists("Del/Profile.DA1"));
  EXPECT_FALSE(Exists("Del/Save0.SAV"));
  EXPECT_FALSE(Exists("Del/save12.sav"));
  EXPECT_TRUE(Exists("Del/notes.txt"));
  EXPECT_TRUE(PCHD_ProfileExists(u"Del")) << "the entry stays";
  // Removing drops the entry; an empty folder goes too.
  std::remove(P("Del/notes.txt").c_str());
  // Made current on purpose, so that the removal has a current profile to clear.
  ASSERT_TRUE(PCHD_SetCurrentProfile(u"Del"));
  PCHD_RemoveProfile(u"Del");
  EXPECT_FALSE(PCHD_ProfileExists(u"Del"));
  EXPECT_FALSE(Exists("Del"));
  EXPECT_EQ(PCHD_GetCurrentProfile(), nullptr) << "no current profile is left pointing at a freed entry";
  TakeLog();
  EXPECT_FALSE(PCHD_DeleteProfile(u"Del"));
  EXPECT_EQ(TakeLog(), "[Warning] PCHD_DeleteProfile() - Profile was not found\n");
}

TEST_F(Profiles, AProfileThatCannotBeWrittenLeavesNoEntry) {
  // A folder in the way of the temporary file.
  std::filesystem::create_directories(P("Stuck/Profile.DA1"));
  // A profile is written to Profile.DA1 first. A folder of that name cannot be opened as a file,
  // so the write fails and the new entry is taken back.
  EXPECT_EQ(PCHD_EnsureProfile(u"Stuck"), 5);
  EXPECT_FALSE(PCHD_ProfileExists(u"Stuck"));
  EXPECT_NE(Log().find("[Error] PCHD_SaveProfile() - Unable to write the profile file\n"), std::string::npos);
}

TEST_F(Profiles, ResolveWritesAMissingProfileFile) {
  ASSERT_EQ(PCHD_EnsureProfile(u"Res"), 0);
  // Deleted behind the list's back: the entry stays while its folder and file are gone, and
  // resolving has to make both again.
  std::filesystem::remove_all(P("Res"));
  EXPECT_TRUE(PCHD_ResolveProfile(u"Res"));
  EXPECT_TRUE(Exists("Res/Profile.DAT"));
  EXPECT_TRUE(PCHD_UpdateProfile(u"res"));
  TakeLog();
  // Without an entry there is nothing to write for, so an unknown name is an error and not a
  // request to create it.
  EXPECT_FALSE(PCHD_ResolveProfile(u"None"));
  EXPECT_EQ(TakeLog(), "[Error] PCHD_ResolveProfile() - Unable to find the profile in the profile entries\n");
  EXPECT_FALSE(PCHD_SaveProfile(u"None", 1));
  EXPECT_EQ(TakeLog(), "[Error] PCHD_SaveProfile() - Unable to find the profile in the profile entries\n");
}

TEST_F(Profiles, ForEachFile) {
  // A folder whose name fits the pattern; it must not be reported as a file.
  std::filesystem::create_directories(P("F/Save9.SAV"));
  test::WriteFile(P("F/Save1.SAV"), "");
  test::WriteFile(P("F/SAVE2.sav"), "");
  test::WriteFile(P("F/Save.SAV.bak"), "");
  // Static because the callback is passed as a plain function pointer and so cannot capture a
  // local. It is cleared since it would keep its contents if the test were repeated in one
  // process.
  static V seen;
  seen.clear();
  const std::string folder = std::string(PCHD_GetProfilesFolder()) + "\\F";
  EXPECT_EQ(PCHD_ForEachFile(folder.c_str(), "Save*.SAV", [](const char* path) { seen.push_back(path); }), 0);
  // Full paths are passed on, with the case found on disk. "Save.SAV.bak" is left out because the
  // pattern has to match up to the end of the name.
  EXPECT_EQ(seen, (V{folder + "\\Save1.SAV", folder + "\\SAVE2.sav"}));
  // -1 stands for no file found, whether nothing matches or, as below, the folder does not exist.
  EXPECT_EQ(PCHD_ForEachFile(folder.c_str(), "Nothing*", [](const char*) {}), -1);
  EXPECT_EQ(PCHD_ForEachFile((folder + "\\missing").c_str(), "*", [](const char*) {}), -1);
}

TEST_F(Profiles, SafeModeTakesEachProfileForItsPart) {
  std::filesystem::create_directories(P(""));
  // All three files get the same three chunks, so any difference in what is loaded comes from the
  // function called and the safe mode flag.
  const std::string all = fetool::ProfileFile(
      u"x", {{2, std::string(82, 'v')}, {4, std::string(26, 'a')}, {8, std::string(18, 'g')}});
  test::WriteFile(P("DefaultProfile.DAT"), all);
  test::WriteFile(P("SafeProfile.DAT"), all);
  MakeProfile("Player", {});
  test::WriteFile(P("Player/Profile.DAT"), all);
  PCHD_BuildProfileList();
  // The default profile supplies video and audio, the safe profile just video, and a player's
  // profile everything. Safe mode takes video away from the first and the last, leaving "AudioData
  // 26" of the default, while the safe profile loads the same either way.
  const struct {
    u8 safe;
    V defaults, safeProfile, player;
  } cases[] = {
      {0, {"VideoData 82", "AudioData 26"}, {"VideoData 82"}, {"VideoData 82", "AudioData 26", "GameSettingsData 18"}},
      {1, {"AudioData 26"}, {"VideoData 82"}, {"AudioData 26", "GameSettingsData 18"}},
  };
  for (const auto& c : cases) {
    APP_gb_SafeMode = c.safe;
    calls_.Clear();
    PCHD_LoadDefaultProfile();
    EXPECT_EQ(Loaded(), c.defaults) << int(c.safe);
    calls_.Clear();
    PCHD_LoadSafeProfile();
    EXPECT_EQ(Loaded(), c.safeProfile) << int(c.safe);
    calls_.Clear();
    ASSERT_TRUE(PCHD_LoadProfile(u"Player"));
    EXPECT_EQ(Loaded(), c.player) << int(c.safe);
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(Profiles, TheDefaultProfileIsRewrittenWhenItFailsToLoad) {
  // Without a profiles folder nothing can be written.
  PCHD_LoadDefaultProfile();
  // The order shows the steps: the load fails, then a new file is attempted, which fails as well.
  EXPECT_EQ(TakeLog(),
            "[Error] PCHD_LoadProfileFile() - Unable to open the profile file\n"
            "[Error] Error while loading the default profile\n"
            "[Error] PCHD_SaveProfileFile() - Unable to create the profile file [2]\n"
            "[Error] Error while writing the default profile\n");
  // Here two messages are all there is: a safe profile that fails to load is not rewritten.
  PCHD_LoadSafeProfile();
  EXPECT_EQ(TakeLog(),
            "[Error] PCHD_LoadProfileFile() - Unable to open the profile file\n"
            "[Error] Error while loading the safe mode profile\n");
  std::filesystem::create_directories(P(""));
  test::WriteFile(P("DefaultProfile.DAT"), "broken");
  calls_.Clear();
  PCHD_LoadDefaultProfile();
  // No write errors follow this time, since the folder now exists and the file could be replaced.
  EXPECT_EQ(TakeLog(),
            "[Error] PCHD_LoadProfileFile() - Invalid profile file\n"
            "[Error] Error while loading the default profile\n");
  EXPECT_EQ(calls_.Named("GameSettingsMgr::SaveVideoData"), V{"GameSettingsMgr::SaveVideoData 1"});
  const std::string file = test::ReadFile(P("DefaultProfile.DAT"));
  // Four bytes for "JIX4" and two for each of the seven letters of "Default" make 18.
  EXPECT_EQ(file.substr(0, 18), std::string("JIX4D\0e\0f\0a\0u\0l\0t\0", 18));
  // A silent second load proves that the rewritten file is a valid profile.
  PCHD_LoadDefaultProfile();
  EXPECT_EQ(TakeLog(), "");
}

}  // namespace profiles_test

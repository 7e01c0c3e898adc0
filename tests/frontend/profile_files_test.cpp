// Profile files with their checksummed chunks, saved-game files, the save
// list and the result words.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/crc/crc32.h"
#include "base/input/input.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/frontend_fixture.h"
#include "frontend/frontend_writer.h"
#include "frontend/profile/memory_buffer.h"
#include "frontend/profile/profile.h"

namespace profile_files_test {

using fetool::ProfileChunk;
using V = std::vector<std::string>;

// Reads four bytes as a little-endian number, from the highest byte down: 5C 1F 1C 64 gives
// 0x641C1F5C. The cast to u8 stops bytes of 0x80 and above from being sign-extended into the upper
// bits. The caller makes sure that at + 4 lies within the string.
u32 Word(const std::string& s, size_t at) {
  u32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<u8>(s[at + i]);
  return v;
}

TEST(Crc, IsTheComplementOfTheCommonCrc) {
  // The common CRC-32 of these nine digits is 0xCBF43926, and its complement is 0x340BC6D9. For
  // empty input the common value is 0, hence all ones on the next line.
  EXPECT_EQ(CRC32::Compute("123456789", 9), 0x340BC6D9u);
  EXPECT_EQ(CRC32::Compute(nullptr, 0), 0xFFFFFFFFu);
  std::string bytes;
  // The shifted term keeps the bytes from simply repeating every 256 steps. The tool's Crc, which
  // the file tests below rely on, has to agree with the engine over this longer input too.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 37) ^ (i >> 3));
  EXPECT_EQ(CRC32::Compute(bytes.data(), 1000), fetool::Crc(bytes));
}

// A profile with one 4-byte video chunk, written by hand: "JIX4", "Ab" and
// zeros, then {2, 4, crc of "1234"} and "1234".
const unsigned char kHandProfile[] = {
    'J', 'I', 'X', '4', 'A', 0, 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    2,   0,   0,   0,   4,   0, 0,   0, 0x5C, 0x1F, 0x1C, 0x64, '1', '2', '3', '4'};

// Writes profile files into the test folder, loads them through the real parser and compares the
// recorded settings calls with what the chunks should have triggered.
class ProfileFiles : public fetest::ProfileFolder {
 protected:
  // The recorded calls are cleared after writing and before loading, so Loaded() tells of this
  // load alone. The default mask lets every chunk id through.
  bool Load(const std::string& bytes, u32 mask = 0xFFFFFFFFu) {
    test::WriteFile(dir_ / "p.dat", bytes);
    calls_.Clear();
    return PCHD_LoadProfileFile("p.dat", mask);
  }
  // The content is plain filler; the expectations name just the chunk's size, as in "AudioData
  // 26".
  static std::string Data(u32 size) { return std::string(size, '\x5A'); }
};

TEST_F(ProfileFiles, TheHandWrittenFileLoads) {
  // Ties the array to the tool: its stored bytes 5C 1F 1C 64 are this value in little-endian
  // order.
  ASSERT_EQ(fetool::Crc("1234"), 0x641C1F5Cu);
  // The length is passed along because the array holds zero bytes, at which a plain C string would
  // end. It is 26 bytes of header, 12 of chunk header and 4 of data, 42 in all.
  EXPECT_TRUE(Load(std::string(reinterpret_cast<const char*>(kHandProfile), sizeof kHandProfile)));
  EXPECT_EQ(Loaded(), V{"VideoData 4"});
}

// Each chunk is checked, then dispatched if its id is in the mask, before the next is read; so a
// failure leaves the earlier chunks applied. In the oversized case the data starts at 38, and 38 +
// 0xFFFFFFF0 wraps to 22 in 32 bits, so a bound taken from that sum would wrongly accept it.
TEST_F(ProfileFiles, ChunksAreCheckedAndDispatchedByMask) {
  // A profile without chunks, 26 bytes long; the last two cases spoil its magic or cut it one byte
  // short.
  const std::string header = fetool::ProfileFile(u"P", {});
  const struct {
    const char* what;
    std::string file;
    // 15 covers the four ids 1, 2, 4 and 8; 4 lets only the audio chunk through.
    u32 mask;
    bool ok;
    // The calls expected even when the load fails, in file order.
    V loaded;
    // The whole log, compared exactly. A chunk error gives two lines, the parser's and then the
    // loader's, while a bad header gives the loader's line alone.
    const char* log;
  } cases[] = {
      {"a header alone", header, 15, true, {}, ""},
      {"a chunk of size 0 is not checked", fetool::ProfileFile(u"P", {{2, "", true, 1234}, {4, Data(26)}}), 15, true,
       {"AudioData 26"}, ""},
      {"an unknown id is only checked", fetool::ProfileFile(u"P", {{16, Data(7)}, {8, Data(18)}}), 15, true,
       {"GameSettingsData 18"}, ""},
      {"a bad third chunk keeps the first two", fetool::ProfileFile(u"P", {{2, Data(82)}, {4, Data(26)}, {8, Data(18), true, 1}}),
       15, false, {"VideoData 82", "AudioData 26"},
       "[Error] PCHD_ParseChunks() - Chunk is not valid\n[Error] PCHD_LoadProfileFile() - Error while reading the file\n"},
      {"trailing bytes shorter than a header", fetool::ProfileFile(u"P", {{4, Data(26)}}) + "12345", 15, false,
       {"AudioData 26"},
       "[Error] PCHD_ParseChunks() - Error while reading a chunk header\n"
       "[Error] PCHD_LoadProfileFile() - Error while reading the file\n"},
      {"a chunk outside the mask is still checked", fetool::ProfileFile(u"P", {{2, Data(82), true, 5}, {4, Data(26)}}), 4,
       false, {}, "[Error] PCHD_ParseChunks() - Chunk is not valid\n[Error] PCHD_LoadProfileFile() - Error while reading the file\n"},
      {"and not dispatched", fetool::ProfileFile(u"P", {{2, Data(82)}, {4, Data(26)}}), 4, true, {"AudioData 26"}, ""},
      {"a size past the end of the file", fetool::ProfileFile(u"P", {{2, Data(10), false, 0, true, 0xFFFFFFF0u}}), 15, false,
       {}, "[Error] PCHD_ParseChunks() - Chunk is not valid\n[Error] PCHD_LoadProfileFile() - Error while reading the file\n"},
      {"a wrong magic", "JIX5" + header.substr(4), 15, false, {}, "[Error] PCHD_LoadProfileFile() - Invalid profile file\n"},
      {"a short header", header.substr(0, 25), 15, false, {}, "[Error] PCHD_LoadProfileFile() - Invalid profile file\n"},
  };
  for (const auto& c : cases) {
    // Drops what earlier cases logged, so that the exact comparison below sees this load only.
    TakeLog();
    EXPECT_EQ(Load(c.file, c.mask), c.ok) << c.what;
    EXPECT_EQ(Loaded(), c.loaded) << c.what;
    EXPECT_EQ(TakeLog(), c.log) << c.what;
  }
  EXPECT_FALSE(PCHD_LoadProfileFile("missing.dat", 15));
  EXPECT_EQ(TakeLog(), "[Error] PCHD_LoadProfileFile() - Unable to open the profile file\n");
}

// Ids come out in rising order whatever the mask, and mask bits without a chunk add nothing:
// 0xFFFFFFFD yields 1, 4 and 8. The input chunk makes no settings call, so saves has one entry
// fewer than ids whenever id 1 is written. The number recorded with SaveVideoData is 1 for mask 6
// but 0 for masks 15 and 2.
TEST_F(ProfileFiles, TheWriterEmitsTheChunksOfTheMaskInOrder) {
  const struct {
    u32 mask;
    std::vector<u32> ids;
    V saves;
  } cases[] = {
      {15, {1, 2, 4, 8}, {"SaveVideoData 0", "SaveAudioData", "SaveGameSettingsData"}},
      {6, {2, 4}, {"SaveVideoData 1", "SaveAudioData"}},
      {0xFFFFFFFDu, {1, 4, 8}, {"SaveAudioData", "SaveGameSettingsData"}},
      {2, {2}, {"SaveVideoData 0"}},
  };
  for (const auto& c : cases) {
    calls_.Clear();
    ASSERT_TRUE(PCHD_SaveProfileFile("out.dat", u"LongerThanTen", c.mask));
    V saves;
    for (const std::string& call : calls_.calls) saves.push_back(call.substr(std::strlen("GameSettingsMgr::")));
    EXPECT_EQ(saves, c.saves) << c.mask;
    const std::string file = test::ReadFile(dir_ / "out.dat");
    ASSERT_GE(file.size(), 26u);
    EXPECT_EQ(file.substr(0, 4), "JIX4");
    // The name field is 22 bytes: ten UTF-16 units and a terminator, so the name is cut to
    // "LongerThan". The explicit length keeps the zeros inside the literal.
    EXPECT_EQ(file.substr(4, 22), std::string("L\0o\0n\0g\0e\0r\0T\0h\0a\0n\0\0\0", 22));
    std::vector<u32> ids;
    // Walks the chunks from the end of the header. Each has three words, id, size and checksum,
    // followed by size bytes of data.
    size_t at = 26;
    while (at + 12 <= file.size()) {
      ids.push_back(Word(file, at));
      const u32 size = Word(file, at + 4);
      // The size comes from the file, so it is checked before it is used to cut out the data and
      // step on.
      ASSERT_LE(at + 12 + size, file.size());
      EXPECT_EQ(Word(file, at + 8), fetool::Crc(file.substr(at + 12, size)));
      at += 12 + size;
    }
    // Ending exactly at the file's end shows that no stray bytes follow the last chunk.
    EXPECT_EQ(at, file.size());
    EXPECT_EQ(ids, c.ids) << c.mask;
  }
}

TEST_F(ProfileFiles, TheInputChunkRoundTrips) {
  InputManagerPC* input = INO_GetManager();
  // The input manager outlives this test, so its sensitivity is kept here and put back at the end.
  const float before = input->GetSensitivity();
  input->SetSensitivity(0.9f);
  ASSERT_TRUE(PCHD_SaveProfileFile("in.dat", u"P", PCHD_kChunkInput));
  // A value other than the saved one, so that reading 0.9 afterwards can only come from the file.
  input->SetSensitivity(0.2f);
  ASSERT_TRUE(PCHD_LoadProfileFile("in.dat", PCHD_kChunkInput));
  EXPECT_FLOAT_EQ(input->GetSensitivity(), 0.9f);
  // Outside the mask the chunk is checked only.
  input->SetSensitivity(0.2f);
  ASSERT_TRUE(PCHD_LoadProfileFile("in.dat", PCHD_kChunkVideo));
  EXPECT_FLOAT_EQ(input->GetSensitivity(), 0.2f);
  input->SetSensitivity(before);
}

// Descriptor 0 is a file like any other: with the standard input closed a
// new profile file gets it, and is written all the same.
TEST_F(ProfileFiles, AFileGivenDescriptorZeroIsWritten) {
  // The copy keeps the standard input open under another number. Once 0 is closed it is the lowest
  // free descriptor, which is the one the next open receives.
  const int kept = dup(0);
  ASSERT_GE(kept, 0);
  close(0);
  const bool saved = PCHD_SaveProfileFile("zero.dat", u"P", PCHD_kChunkInput);
  // The standard input is restored before any expectation is checked, so a failing one cannot
  // leave the process without it.
  dup2(kept, 0);
  close(kept);
  EXPECT_TRUE(saved);
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(PCHD_LoadProfileFile("zero.dat", PCHD_kChunkInput));
}

// The test folder has no folder "nowhere", and saving does not make one: it fails and logs the
// reason.
TEST_F(ProfileFiles, AFileThatCannotBeCreatedIsReported) {
  EXPECT_FALSE(PCHD_SaveProfileFile("nowhere\\p.dat", u"P", 6));
  EXPECT_EQ(Log(), "[Error] PCHD_SaveProfileFile() - Unable to create the profile file [2]\n");
}

// --- Saved games ---------------------------------------------------------------

class SavedGames : public fetest::ProfileFolder {
 protected:
  // Making the profile may log lines of its own; they are dropped so that tests can compare the
  // log from here on.
  void SetUp() override {
    ProfileFolder::SetUp();
    UseProfile(u"Hero");
    TakeLog();
  }
  // The path as the host sees it, with forward slashes. The game's own messages name the same file
  // with backslashes.
  std::string SavePath(const std::string& name) const { return dir_ / ("Profiles/Hero/" + name); }
  void WriteSave(const std::string& name, const fetool::SaveGame& s) { test::WriteFile(SavePath(name), fetool::SaveFile(s)); }
  // A whole, valid save by default. The play time is ten times the value, so value 13 goes with
  // 130 and a mixed-up entry is noticed.
  static fetool::SaveGame Game(u32 value, char fill = 'g') {
    fetool::SaveGame s;
    s.value = value;
    s.playTime = value * 10;
    s.data = std::string(PCHD_kSaveDataSize, fill);
    return s;
  }
  std::vector<u32> ListedValues() {
    std::vector<u32> out;
    for (u32 i = 0; i < PCHD_GetSaveCount(); ++i) {
      u32 v = 0;
      // Null is accepted for the outputs a caller does not want.
      PCHD_GetSaveEntry(i, &v, nullptr, nullptr);
      out.push_back(v);
    }
    return out;
  }
  // The data that tests save, and the target of loads whose result does not matter.
  std::vector<u8> block_ = std::vector<u8>(PCHD_kSaveDataSize, 0x42);
};

// Numbers are filled from the lowest gap: with Save0 and Save2 present, index -1, which asks for a
// new save, creates Save1 and not Save3.
TEST_F(SavedGames, ANewSaveTakesTheFirstFreeNumber) {
  WriteSave("Save0.SAV", Game(1));
  WriteSave("Save2.SAV", Game(2));
  TIM_SetPlayTime(3723);
  ASSERT_EQ(PCHD_SaveGame(-1, 77, block_.data(), PCHD_kSaveDataSize), 1);
  EXPECT_EQ(PCHD_GetStatus(), 0u);
  const std::string file = test::ReadFile(SavePath("Save1.SAV"));
  // The header takes 36 bytes: magic at 0, value at 4, play time at 8, the 16-byte local time at
  // 12, checksum at 28 and data size at 32. The data follows.
  ASSERT_EQ(file.size(), 36u + PCHD_kSaveDataSize);
  EXPECT_EQ(file.substr(0, 4), "SAV4");
  EXPECT_EQ(Word(file, 4), 77u);
  EXPECT_EQ(Word(file, 8), 3723u);
  EXPECT_GE(Word(file, 12) & 0xFFFF, 2024u);  // the year of the local time
  // The checksum covers the data only, not the header.
  EXPECT_EQ(Word(file, 28), fetool::Crc(file.substr(36)));
  EXPECT_EQ(Word(file, 32), PCHD_kSaveDataSize);
  EXPECT_EQ(file.substr(36), std::string(PCHD_kSaveDataSize, '\x42'));
}

// Listing looks at the name, the magic and the size in the header but not at the checksum, so the
// damaged save 13 is kept beside the good 10. The others drop out: 11 for its size, 12 for its
// magic, 14 because 35 bytes are one short of a header, and 15 for its name.
TEST_F(SavedGames, TheListKeepsOnlyWholeSavesOfTheRightSize) {
  WriteSave("Save0.SAV", Game(10));
  fetool::SaveGame wrongSize = Game(11);
  wrongSize.setSize = true;
  wrongSize.size = 36219;
  WriteSave("Save1.SAV", wrongSize);
  fetool::SaveGame wrongMagic = Game(12);
  wrongMagic.magic = "SAV3";
  WriteSave("Save2.SAV", wrongMagic);
  fetool::SaveGame damaged = Game(13);
  damaged.setCrc = true;
  damaged.crc = 99;
  WriteSave("save3.sav", damaged);  // names match in any letter case
  test::WriteFile(SavePath("Save4.SAV"), fetool::SaveFile(Game(14)).substr(0, 35));
  WriteSave("Other.SAV", Game(15));
  ASSERT_EQ(mkdir(SavePath("Save5.SAV").c_str(), 0755), 0);  // a folder is no file
  PCHD_BuildSaveList();
  EXPECT_EQ(ListedValues(), (std::vector<u32>{10, 13}));
  u32 value = 0, playTime = 0;
  PCHD_tdst_SystemTime time{};
  // Entry 1 is save3.sav: indices count the listed files and are not the numbers in their names.
  PCHD_GetSaveEntry(1, &value, &playTime, &time);
  EXPECT_EQ(value, 13u);
  EXPECT_EQ(playTime, 130u);
  EXPECT_EQ(time.uw_Year, 2024);
  EXPECT_EQ(time.uw_Milliseconds, 250);
  // The damaged one is listed but does not load.
  ASSERT_EQ(PCHD_LoadGame(1, block_.data(), PCHD_kSaveDataSize), 0);
  // The checksum is first tested on loading, where a mismatch gives status 4.
  EXPECT_EQ(PCHD_GetStatus(), 4u);
  EXPECT_NE(Log().find("[Error] PCHD_LoadGame() - Invalid game data ('"), std::string::npos) << Log();
  EXPECT_EQ(PCHD_GetSaveCount(), 0u) << "every load drops the list";
}

// Status 3 stands for a file that cannot be opened or read to its end, status 4 for one whose
// content or size is not the expected one.
TEST_F(SavedGames, LoadFailuresAndTheirStatus) {
  WriteSave("Save0.SAV", Game(1, 'a'));
  const struct {
    const char* what;
    std::string file;  // replaces Save0.SAV after listing; empty: deleted
    // The size the caller asks for; only the first case differs from the real one.
    u32 size;
    u32 status;
    const char* log;
  } cases[] = {
      {"a size other than the header's", fetool::SaveFile(Game(1)), 100, 4, "Invalid game data size"},
      {"a file gone", "", PCHD_kSaveDataSize, 3, "Unable to open"},
      {"a short header", fetool::SaveFile(Game(1)).substr(0, 20), PCHD_kSaveDataSize, 3,
       "Error while reading the file header"},
      {"a wrong magic", "XAV4" + fetool::SaveFile(Game(1)).substr(4), PCHD_kSaveDataSize, 4, "Invalid save game file"},
      {"short data", fetool::SaveFile(Game(1)).substr(0, 1000), PCHD_kSaveDataSize, 3,
       "Error while reading the saved buffer"},
  };
  for (const auto& c : cases) {
    // Every load drops the list, so each case starts again from a good file and a fresh list.
    WriteSave("Save0.SAV", Game(1, 'a'));
    PCHD_BuildSaveList();
    ASSERT_EQ(PCHD_GetSaveCount(), 1u);
    // The file is spoiled after listing, since a bad magic or a short header would keep it out of
    // the list and the load would never reach it.
    if (c.file.empty()) std::remove(SavePath("Save0.SAV").c_str());
    else test::WriteFile(SavePath("Save0.SAV"), c.file);
    TakeLog();
    std::vector<u8> buffer(PCHD_kSaveDataSize, 0);
    EXPECT_EQ(PCHD_LoadGame(0, buffer.data(), c.size), 0) << c.what;
    EXPECT_EQ(PCHD_GetStatus(), c.status) << c.what;
    EXPECT_NE(TakeLog().find(c.log), std::string::npos) << c.what;
    if (c.size == 100) {
      // The replaced file is filled with 'g', so any byte copied would show here.
      EXPECT_EQ(buffer[0], 0) << "nothing read before the size check";
    }
  }
  // A good one.
  WriteSave("Save0.SAV", Game(1, 'a'));
  // The last case's load dropped the list, so it has to be built before index 0 means anything.
  PCHD_BuildSaveList();
  std::vector<u8> buffer(PCHD_kSaveDataSize, 0);
  EXPECT_EQ(PCHD_LoadGame(0, buffer.data(), PCHD_kSaveDataSize), 1);
  EXPECT_EQ(PCHD_GetStatus(), 0u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(PCHD_kSaveDataSize, 'a'));
}

// Forgetting removes the entry and leaves the file; deleting removes both. Either way the later
// entries move up, so indices taken earlier no longer fit.
TEST_F(SavedGames, ForgetDeleteAndOverwrite) {
  for (u32 i = 0; i < 3; ++i) WriteSave("Save" + std::to_string(i) + ".SAV", Game(20 + i));
  PCHD_BuildSaveList();
  PCHD_ForgetSave(0);
  EXPECT_EQ(ListedValues(), (std::vector<u32>{21, 22}));
  EXPECT_TRUE(test::PathExists(SavePath("Save0.SAV")));
  // After the forget, index 1 is value 22, which is Save2.SAV.
  EXPECT_TRUE(PCHD_DeleteSave(1));
  EXPECT_EQ(ListedValues(), (std::vector<u32>{21}));
  EXPECT_FALSE(test::PathExists(SavePath("Save2.SAV")));
  EXPECT_FALSE(PCHD_DeleteSave(5));
  // Index 0 is now Save1.SAV: it is overwritten in place.
  ASSERT_EQ(PCHD_SaveGame(0, 99, block_.data(), PCHD_kSaveDataSize), 1);
  EXPECT_EQ(Word(test::ReadFile(SavePath("Save1.SAV")), 4), 99u);
  // A successful save drops the list, just as loading does.
  EXPECT_EQ(PCHD_GetSaveCount(), 0u);
  PCHD_BuildSaveList();
  // Save0.SAV was only forgotten, so it is back after a rebuild, beside the overwritten value.
  EXPECT_EQ(ListedValues(), (std::vector<u32>{20, 99}));
}

// The status tells the failures apart: 1 when there is no entry or no profile to save to, 2 when
// the file cannot be created, and 3 for a load without an entry.
TEST_F(SavedGames, SavesThatCannotHappen) {
  WriteSave("Save0.SAV", Game(1));
  PCHD_BuildSaveList();
  // An index without an entry touches no file.
  EXPECT_EQ(PCHD_SaveGame(4, 1, block_.data(), PCHD_kSaveDataSize), 0);
  EXPECT_EQ(PCHD_GetStatus(), 1u);
  // Save1 is the number a new save would take, so its absence shows that a bad index is not
  // treated as -1.
  EXPECT_FALSE(test::PathExists(SavePath("Save1.SAV")));
  std::vector<u8> buffer(PCHD_kSaveDataSize, 0);
  // A negative index has no entry to load, and the call fails before any file is involved.
  EXPECT_EQ(PCHD_LoadGame(-2, buffer.data(), PCHD_kSaveDataSize), 0);
  EXPECT_EQ(PCHD_GetStatus(), 3u);
  // A read-only saved game.
  chmod(SavePath("Save0.SAV").c_str(), 0444);
  // The file can still be read, so it is listed and index 0 leads the save to it.
  PCHD_BuildSaveList();
  TakeLog();
  EXPECT_EQ(PCHD_SaveGame(0, 1, block_.data(), PCHD_kSaveDataSize), 0);
  EXPECT_EQ(PCHD_GetStatus(), 2u);
  EXPECT_EQ(TakeLog(), "[Error] PCHD_SaveGame() - Unable to create the file ('" + std::string(APP_GetCurrentDirectory()) +
                           "\\Profiles\\Hero\\Save0.SAV')\n");
  // The failed save left the old file whole: its value is still 1.
  EXPECT_EQ(Word(test::ReadFile(SavePath("Save0.SAV")), 4), 1u);
  // No current profile.
  PCHD_SetCurrentProfile(nullptr);
  // Even a new save needs a current profile, as its folder holds the files.
  EXPECT_EQ(PCHD_SaveGame(-1, 1, block_.data(), PCHD_kSaveDataSize), 0);
  EXPECT_EQ(PCHD_GetStatus(), 1u);
}

// Only the profile file is removed, the folder stays. The save writes Profile.DAT anew and, with
// no saves present, takes number 0.
TEST_F(SavedGames, ASaveRecreatesAMissingProfileFile) {
  std::remove((dir_ / "Profiles/Hero/Profile.DAT").c_str());
  ASSERT_EQ(PCHD_SaveGame(-1, 5, block_.data(), PCHD_kSaveDataSize), 1);
  EXPECT_TRUE(test::PathExists(dir_ / "Profiles/Hero/Profile.DAT"));
  EXPECT_TRUE(test::PathExists(SavePath("Save0.SAV")));
}

// A word reads 0 when nothing was set, 1 after a nonzero result and 2 after a zero one: (3, 0)
// reads 2 and (0, 7) reads 1. Word 1 differs in reading 1 even straight after a clear, and setting
// index 9 has no effect.
TEST_F(SavedGames, ResultWords) {
  PCHD_ClearLastResults();
  EXPECT_EQ(PCHD_GetLastResult(0), 0);
  EXPECT_EQ(PCHD_GetLastResult(1), 1);
  PCHD_SetLastResult(3, 0);
  EXPECT_EQ(PCHD_GetLastResult(3), 2);
  PCHD_SetLastResult(0, 7);
  EXPECT_EQ(PCHD_GetLastResult(0), 1);
  PCHD_SetLastResult(9, 1);
  EXPECT_EQ(PCHD_GetLastResult(9), 0);
  PCHD_ClearLastResults();
  EXPECT_EQ(PCHD_GetLastResult(0), 0);
  EXPECT_EQ(PCHD_GetLastResult(3), 0);
  PCHD_SetSaveInfo(42);
  EXPECT_EQ(PCHD_GetSaveInfo(), 42);
}

// Each call clears its own request flag and leaves the other: the save clears m_bSaveRequested,
// the load m_bLoadRequested.
TEST_F(SavedGames, TheRequestFlagsAreCleared) {
  PCMenuManager manager;
  PCMenu_gp_Manager = &manager;
  manager.m_bSaveRequested = manager.m_bLoadRequested = 1;
  PCHD_SaveGame(-1, 1, block_.data(), PCHD_kSaveDataSize);
  EXPECT_EQ(manager.m_bSaveRequested, 0);
  EXPECT_EQ(manager.m_bLoadRequested, 1);
  // No list was built in this test and a save drops any there was, so index 0 has no entry; the
  // flag is cleared all the same.
  PCHD_LoadGame(0, block_.data(), PCHD_kSaveDataSize);
  EXPECT_EQ(manager.m_bLoadRequested, 0);
  // The manager lives on this function's stack, so the global pointer is reset before it goes
  // away.
  PCMenu_gp_Manager = nullptr;
}

}  // namespace profile_files_test

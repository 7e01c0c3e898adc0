// Writers of the front end's files: the local settings text
// ("jix4pclocal.dat"), profile files with their checksummed chunks, saved
// games and the graphics capabilities file ("Hardware.INI").
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace fetool {

// One section of the local settings: its lines are "key=value".
struct LocalSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;
};

// "[name]" and "key=value" lines, each ended by eol.
std::string LocalSettingsText(const std::vector<LocalSection>& sections, const std::string& eol = "\r\n");
// The same lines serve for "Hardware.INI".
inline std::string IniText(const std::vector<LocalSection>& sections) { return LocalSettingsText(sections); }
// A "Hardware.INI" of a card offering 800 x 600 and 1024 x 768 at both
// depths, with shader constants for the full bone count.
std::string DemoHardwareIni();

// The demo tree's local settings: language, region, version and a few key
// names.
std::string DemoLocalSettings();

// The CRC of the profile and save files, computed bit by bit: the register
// starts at all ones and is not inverted at the end.
u32 Crc(const std::string& bytes);

// One chunk of a profile file; crc and size are computed unless given.
struct ProfileChunk {
  u32 id;
  std::string data;
  bool setCrc = false;
  u32 crc = 0;
  bool setSize = false;
  u32 size = 0;
};

// "JIX4", the name (UTF-16, at most 10 characters, zero-padded to 22 bytes),
// then each chunk's 12-byte header {id, size, crc} and its data.
std::string ProfileFile(const std::u16string& name, const std::vector<ProfileChunk>& chunks);

// A saved game: the 36-byte header and the data block; crc and size are
// computed unless given.
struct SaveGame {
  std::string magic = "SAV4";
  u32 value = 0;
  u32 playTime = 0;
  u16 time[8] = {2024, 5, 3, 17, 20, 15, 30, 250};  // year .. milliseconds
  std::string data;
  bool setCrc = false;
  u32 crc = 0;
  bool setSize = false;
  u32 size = 0;
};
std::string SaveFile(const SaveGame& save);

}  // namespace fetool

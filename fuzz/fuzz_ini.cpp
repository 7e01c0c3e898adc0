// libFuzzer target: a profile (INI) file of any bytes read, listed and
// written back.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/ini.h"

// Puts the input in a file named by process id, so parallel runs don't collide, and queries it
// before and after one key is written into it.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const std::string path = "/tmp/fuzz_ini_" + std::to_string(::getpid()) + ".ini";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  char value[64];
  plat::IniGetString("Sound Manager Options", "NB_AUDIBLE_VOICES", "None", value, sizeof value, path.c_str());
  // Only 4 of the 64 bytes are offered, so even the default "None" with its NUL needs one more.
  plat::IniGetString("Options", "SUPERVISATER_ON_OFF", "None", value, 4, path.c_str());
  char names[256];
  plat::IniGetSectionNames(names, sizeof names, path.c_str());
  plat::IniGetSectionNames(names, 3, path.c_str());
  plat::IniWriteString("Renderer DS3D Options", "DS3D_CACHE_SIZE", "2097152", path.c_str());
  plat::IniGetString("Renderer DS3D Options", "DS3D_CACHE_SIZE", "", value, sizeof value, path.c_str());
  std::remove(path.c_str());
  return 0;
}

// Writes a small bank-mode sound package pair (Sound/Sound.BIG and .FAT,
// with an empty local pair) into the given folder.
#include <cstdio>
#include <string>

#include "packfiles/package_writer.h"
#include "sound/sound_data_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sound_data <folder>\n");
    return 2;
  }
  const std::string base = std::string(argv[1]) + "/Sound/";
  if (!tools::WritePackage(base + "Sound", tools::DemoSoundFiles()) || !tools::WritePackage(base + "SoundLocal", {})) {
    std::fprintf(stderr, "make_sound_data: cannot write %s\n", base.c_str());
    return 1;
  }
  return 0;
}

// libFuzzer target: the PC data pack. First byte: bit 0 the single-file
// form (the rest is the ".BF" file); otherwise the pair form: a u32 length,
// that many bytes of ".FAT" table, the rest the ".BIG" data. The pack is
// opened, a few names are read whole and in pieces, it is closed and opened
// again.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "platform/path.h"

namespace {

void WriteFile(const char* path, const u8* p, size_t n) {
  if (FILE* f = std::fopen(path, "wb")) {
    if (n) std::fwrite(p, 1, n, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  // The pack is named relative to the current folder (exit codes write
  // "JIXError.DAT" there too): a folder of this process's own.
  static const bool ready = [] {
    const std::string dir = "/tmp/fuzz_datapack_" + std::to_string(::getpid());
    ::mkdir(dir.c_str(), 0700);
    // The folder goes when the run ends.
    static std::string folder = dir;
    std::atexit([] {
      const std::string& dir = folder;
      std::remove((dir + "/P.BF").c_str());
      std::remove((dir + "/P.FAT").c_str());
      std::remove((dir + "/P.BIG").c_str());
      std::remove((dir + "/JIXError.DAT").c_str());
      ::rmdir(dir.c_str());
    });
    return plat::SetCurrentDir(dir);
  }();
  if (!ready || size < 1 || size > 65536) return 0;
  const bool single = data[0] & 1;
  const u8* p = data + 1;
  size_t n = size - 1;
  if (single) {
    WriteFile("P.BF", p, n);
  } else {
    if (n < 4) return 0;
    size_t table = p[0] | p[1] << 8 | p[2] << 16 | static_cast<size_t>(p[3]) << 24;
    p += 4;
    n -= 4;
    if (table > n) table = n;
    WriteFile("P.FAT", p, table);
    WriteFile("P.BIG", p + table, n - table);
  }
  for (int round = 0; round < 2; ++round) {
    PCPackFile pack("P", single);
    for (const char* name : {"jix4pclocal.dat", "Menus/Main.xml", "empty.bin", "a"}) {
      PCPackFileData* d = pack.ReadFile(name);
      if (!d) continue;
      u8 piece[7];
      while (d->Read(sizeof piece, piece)) {
      }
      d->Release();
    }
  }
  APP_gi_ErrorCode = 0;
  return 0;
}

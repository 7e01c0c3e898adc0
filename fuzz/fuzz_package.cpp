// libFuzzer target: a sound package. The input is a u32 length, that many
// bytes of ".fat" table, the rest the ".big" data. The package is opened,
// a few names are streamed whole, from an offset and after a seek, it is
// closed and opened again.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/file/async_read_manager.h"
#include "base/file/file_manager.h"
#include "base/packfiles/pack_file.h"
#include "platform/path.h"

namespace {

void WriteFile(const char* path, const u8* p, size_t n) {
  if (FILE* f = std::fopen(path, "wb")) {
    if (n) std::fwrite(p, 1, n, f);
    std::fclose(f);
  }
}

void ReadAll(PackedFile* f) {
  u8 buffer[4096];
  while (f->Read(buffer, sizeof buffer)) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  // Packages are opened below "/disks/", the current folder: a folder of
  // this process's own.
  static const bool ready = [] {
    const std::string dir = "/tmp/fuzz_package_" + std::to_string(::getpid());
    ::mkdir(dir.c_str(), 0700);
    // The folder goes when the run ends.
    static std::string folder = dir;
    std::atexit([] {
      const std::string& dir = folder;
      std::remove((dir + "/P.fat").c_str());
      std::remove((dir + "/P.big").c_str());
      ::rmdir(dir.c_str());
    });
    if (!plat::SetCurrentDir(dir)) return false;
    zor::FileManager* files = zor::FileManager::GetInstance();
    zor::AsyncReadManager::Create(files->DeviceOf("/disks/"));
    return true;
  }();
  if (!ready || size < 4 || size > 65536) return 0;
  size_t table = data[0] | data[1] << 8 | data[2] << 16 | static_cast<size_t>(data[3]) << 24;
  const u8* p = data + 4;
  const size_t n = size - 4;
  if (table > n) table = n;
  WriteFile("P.fat", p, table);
  WriteFile("P.big", p + table, n - table);
  for (int round = 0; round < 2; ++round) {
    PackFile pack("P");
    for (const char* name : {"banks/main.bnk", "music/theme.wav", "a"}) {
      if (!pack.Exists(name)) continue;
      PackedFile* f = pack.OpenFile(name, 1024);
      if (!f) continue;
      f->StartRead(0, f->Size());
      ReadAll(f);
      f->StartRead(3, 5);
      ReadAll(f);
      f->Seek(2, 2);
      ReadAll(f);
      f->Close();
    }
  }
  return 0;
}

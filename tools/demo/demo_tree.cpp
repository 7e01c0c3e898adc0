#include "demo/demo_tree.h"

#include <filesystem>
#include <fstream>

#include "bigfile/big_writer.h"

namespace tools {
namespace {

// Files whose format has no writer yet: present, so that the start-up checks
// pass, and empty.
std::string Empty() { return {}; }

std::string Bigfile() {
  bigtool::Bytes b = bigtool::DemoBigfile();
  return std::string(b.begin(), b.end());
}

}  // namespace

const std::vector<DemoFile>& DemoFiles() {
  static const std::vector<DemoFile> files = {
      {"JIXData.BF", Empty},
      {"Sound/Sound.BIG", Empty},
      {"Sound/Sound.FAT", Empty},
      {"Sound/SoundLocal.BIG", Empty},
      {"Sound/SoundLocal.FAT", Empty},
      {"Tarvek.BF", Bigfile},
  };
  return files;
}

bool WriteDemoTree(const std::string& dir, std::string* error) {
  for (const DemoFile& f : DemoFiles()) {
    std::filesystem::path path = std::filesystem::path(dir) / f.path;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string bytes = f.make();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      if (error) *error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace tools

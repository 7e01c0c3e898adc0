#include "demo/demo_tree.h"

#include "datapack/datapack_writer.h"
#include "packfiles/package_writer.h"

#include <filesystem>
#include <fstream>

#include "bigfile/big_writer.h"

namespace tools {
namespace {

// The bigfile: a small real one.
std::string Bigfile() {
  bigtool::Bytes b = bigtool::DemoBigfile();
  return std::string(b.begin(), b.end());
}

// The PC data pack: a valid pack, still without files.
std::string DataPack() { return BuildDataPack({}); }

// The sound packages: valid pairs, still without files.
std::string PackageData() { return BuildPackage({}).big; }
std::string PackageTable() { return BuildPackage({}).fat; }

}  // namespace

const std::vector<DemoFile>& DemoFiles() {
  static const std::vector<DemoFile> files = {
      {"JIXData.BF", DataPack},
      {"Sound/Sound.BIG", PackageData},
      {"Sound/Sound.FAT", PackageTable},
      {"Sound/SoundLocal.BIG", PackageData},
      {"Sound/SoundLocal.FAT", PackageTable},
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

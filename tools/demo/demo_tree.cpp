#include "demo/demo_tree.h"

#include "datapack/datapack_writer.h"
#include "packfiles/package_writer.h"

#include <filesystem>
#include <fstream>

#include "ai/ai_writer.h"
#include "bigfile/big_writer.h"
#include "gao/gao_writer.h"
#include "world/world_writer.h"

namespace tools {

std::vector<u8> DemoBigfile(bool loadList) {
  constexpr u32 kModel = 0x6A000002u, kVars = 0x6A000003u, kTrack = 0x6A000004u;
  constexpr u32 kObjects = 0x3A000003u, kHero = 0x3C000001u, kProp = 0x3C000002u;
  bigtool::BigFileBuilder b;
  b.SetUniverseKey(kDemoUniverseInstance);
  std::string text = "Tarvek demo data";
  b.AddFile(0x01000001u, bigtool::Bytes(text.begin(), text.end()));
  b.AddLink(0x01000002u, {0x01000001u});
  b.AddKeyValue(0x01000001u, 1);

  // The universe script: the world-list key, WORLoadList, AITrackCurEnd, end.
  aitool::Function track;
  std::string source = loadList ? "const int " + std::to_string(kDemoWorldList) + "\nfunc 8006\n" : "";
  source += "func 6024\nend\n";
  std::string error;
  aitool::Assemble(source, &track, &error);
  aitool::Vars vars;
  vars.tracks[0] = kTrack;
  const std::vector<aitool::ModelEntry> model = {{kVars, ".ova"}, {kTrack, ".ofc"}};
  b.AddFile(kDemoUniverseInstance, aitool::InstanceFile(kModel, 0));
  b.AddFile(kModel, aitool::ModelFile(model));
  b.AddFile(kVars, aitool::VarsFile(vars));
  b.AddFile(kTrack, aitool::FunctionFile(track));
  // The first world's stream: the universe instance's files in the order
  // the loader asks for them, binarized.
  const aitool::Form stream{true, false};
  std::vector<bigtool::StreamRecord> records = {
      {kDemoUniverseInstance, aitool::InstanceFile(kModel, 0, stream)},
      {kModel, aitool::ModelFile(model, stream)},
      {kVars, aitool::VarsFile(vars, stream)},
      {kTrack, aitool::FunctionFile(track, stream)},
  };
  b.AddFile(bigtool::StreamKeyFor(kDemoUniverseInstance, false),
            bigtool::CompressedStreamFile(bigtool::StreamRecords(records), bigtool::BlockMode::kBest));

  // The world list: one world with two objects.
  b.AddFile(kDemoWorldList, worldtool::WorldList({worldtool::World(kDemoWorld)}));
  worldtool::WowFile w;
  w.objectCount = 2;
  w.name = "Demo";
  w.objectListKey = kObjects;
  b.AddFile(kDemoWorld, worldtool::Wow(w));
  b.AddFile(kObjects, worldtool::KeyList({kHero, kProp}));
  float x = 0.0f;
  for (const char* name : {"Hero", "Prop"}) {
    gaotool::Gao g;
    g.identity = 0x1000;  // a base object
    g.name = name;
    g.matrix = gaotool::Matrix::Translation(x, 0, 0);
    x += 2.0f;
    b.AddFile(name[0] == 'H' ? kHero : kProp, gaotool::WriteGao(g));
  }
  return b.Build();
}

namespace {

// The bigfile: a small real one.
std::string Bigfile() {
  bigtool::Bytes b = DemoBigfile();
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

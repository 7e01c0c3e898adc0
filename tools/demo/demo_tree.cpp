#include "demo/demo_tree.h"

#include "datapack/datapack_writer.h"
#include "packfiles/package_writer.h"

#include <filesystem>
#include <fstream>

#include "ai/ai_writer.h"
#include "bigfile/big_writer.h"
#include "gao/gao_writer.h"
#include "geo/geo_pc_writer.h"
#include "geo/geo_writer.h"
#include "light/light_writer.h"
#include "mat/mat_writer.h"
#include "tex/tex_writer.h"
#include "world/world_writer.h"

namespace tools {

std::vector<std::pair<u32, std::vector<u8>>> DemoPropFiles() {
  std::vector<std::pair<u32, std::vector<u8>>> files;
  // A 4 x 4 texture of one colour (32-bit, bytes B, G, R, A).
  textool::Trailer t;
  t.format = 16;
  t.width = 4;
  t.height = 4;
  bigtool::Bytes pixels;
  for (int i = 0; i < 16; ++i)
    pixels.insert(pixels.end(), {static_cast<u8>(kDemoTexel), static_cast<u8>(kDemoTexel >> 8),
                                 static_cast<u8>(kDemoTexel >> 16), static_cast<u8>(kDemoTexel >> 24)});
  files.push_back({kDemoTexture, textool::TextureFile(pixels, t)});

  // One layer: the texture, modulated by the lit vertex colours.
  mattool::SingleMaterial m;
  m.color = 0xFFFFFFFF;
  mattool::Layer layer;
  layer.flags = 0;  // colour source 0 (lit), opaque
  layer.textureKey = kDemoTexture;
  m.layers = {layer};
  files.push_back({kDemoMaterial, mattool::SingleMaterialFile(m)});

  // The square in the object's x-z plane, its normals toward the view (+y:
  // a view looks along its matrix's negative second axis).
  geotool::Geometry g;
  g.version = 7;
  g.points = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
  g.normals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
  g.uvs = {0, 1, 1, 1, 1, 0, 0, 0};
  geotool::Element e;
  e.triangles = {{{0, 2, 1}, {0, 2, 1}, 0}, {{0, 3, 2}, {0, 3, 2}, 0}};
  g.elements = {e};
  g.extraFlags = 4;
  g.bufferKey = kDemoVertexBlock;
  files.push_back({kDemoGeometry, geotool::GeometryFile(g)});
  geotool::PCVertexBlock pc;
  pc.count = 4;
  pc.stride = 32;
  pc.vertices = geotool::PlainVertices(g.points, g.normals, g.uvs);
  pc.indices = {0, 2, 1, 0, 3, 2};
  files.push_back({kDemoVertexBlock, geotool::PCVertexBlockBytes(pc)});

  lighttool::Light sun;
  sun.flags = 0x100 | 0x200 | 1;  // a directional light in the lit list (no fog volume)
  sun.color = kDemoLightColor;
  files.push_back({kDemoLightGro, lighttool::LightFile(sun)});
  return files;
}

std::vector<u8> DemoBigfile(bool loadList) {
  constexpr u32 kModel = 0x6A000002u, kVars = 0x6A000003u, kTrack = 0x6A000004u;
  constexpr u32 kObjects = 0x3A000003u, kHero = 0x3C000001u, kProp = 0x3C000002u, kDemoLight = 0x3C000003u;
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

  // The world list: one world with the hero, a lit and textured prop and a
  // directional light.
  b.AddFile(kDemoWorldList, worldtool::WorldList({worldtool::World(kDemoWorld)}));
  worldtool::WowFile w;
  w.objectCount = 3;
  w.name = "Demo";
  w.objectListKey = kObjects;
  b.AddFile(kDemoWorld, worldtool::Wow(w));
  b.AddFile(kObjects, worldtool::KeyList({kHero, kProp, kDemoLight}));

  gaotool::Gao hero;
  hero.identity = 0x1000;  // a base object
  hero.name = "Hero";
  hero.matrix = gaotool::Matrix::Translation(0, 0, -10);
  b.AddFile(kHero, gaotool::WriteGao(hero));

  // The prop: a square facing the view, its geometry drawn from a PC vertex
  // block, with one single-colour texture layer lit per vertex.
  gaotool::Gao prop;
  prop.identity = 0x1000 | 0x4000;  // base object with a visual
  prop.name = "Prop";
  prop.matrix = gaotool::Matrix::Translation(kDemoPropPosition[0], kDemoPropPosition[1], kDemoPropPosition[2]);
  prop.box = {-1, -0.1f, -1, 1, 0.1f, 1};
  prop.visual.graphicKey = kDemoGeometry;
  prop.visual.materialKey = kDemoMaterial;
  prop.visual.drawMask = kDemoPropDrawMask;
  b.AddFile(kProp, gaotool::WriteGao(prop));
  for (auto& [key, bytes] : DemoPropFiles()) b.AddFile(key, bytes);

  // The light shines along its negative second axis, away from the view,
  // so the prop's face receives it fully.
  gaotool::Gao light;
  light.identity = 0x1000 | 0x2000 | 0x10;  // base object, behaviour part, light
  light.name = "Sun";
  light.lightKey = kDemoLightGro;
  b.AddFile(kDemoLight, gaotool::WriteGao(light));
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

#include "demo/demo_tree.h"

#include "datapack/datapack_writer.h"
#include "packfiles/package_writer.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "ai/ai_writer.h"
#include "ani/ani_writer.h"
#include "bigfile/big_writer.h"
#include "col/col_writer.h"
#include "frontend/frontend_writer.h"
#include "gao/gao_writer.h"
#include "geo/geo_pc_writer.h"
#include "geo/geo_writer.h"
#include "gro/particle_writer.h"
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

std::vector<std::pair<u32, std::vector<u8>>> DemoRigFiles() {
  const anitool::RigKeys keys = anitool::DemoRigKeys();
  std::vector<std::pair<u32, std::vector<u8>>> files;
  for (auto& [key, bytes] : anitool::RigFiles(keys)) {
    if (key != keys.owner) files.push_back({key, std::move(bytes)});
  }
  // The owner as the rig writes it, with a behaviour part running the script
  // (set action 1, end the track).
  aitool::Function set;
  std::string error;
  aitool::Assemble("const int 1\nfunc 13201\nfunc 6024\nend\n", &set, &error);
  aitool::Vars vars;
  vars.tracks[0] = kDemoRigScript;
  const std::vector<aitool::ModelEntry> model = {{kDemoRigVars, ".ova"}, {kDemoRigScript, ".ofc"}};
  files.push_back({kDemoRigInstance, aitool::InstanceFile(kDemoRigModel, 0)});
  files.push_back({kDemoRigModel, aitool::ModelFile(model)});
  files.push_back({kDemoRigVars, aitool::VarsFile(vars)});
  files.push_back({kDemoRigScript, aitool::FunctionFile(set)});
  // The time recorder keeps its action, father, position and rotation.
  files.push_back({keys.owner, anitool::RigOwner(keys, {}, kDemoRigInstance, 0x0400 | 0x0001 | 0x0100 | 0x0200)});
  return files;
}

std::vector<std::pair<u32, std::vector<u8>>> DemoEmitterFiles() {
  std::vector<std::pair<u32, std::vector<u8>>> files;
  // Sparks: 20 a second from a disc, thrown up, falling back to a floor
  // that ends them.
  grotool::ParticleGeneratorFile g;
  g.particles = 64;
  g.flags = 0x40 | 0x400 | 0x20000000 | 0x8 | 0x4;  // active, floor kills, death fade, square
  g.shape = 2;
  g.speedMode = 1;
  g.rate = 20.0f;
  g.params[1] = 0.5f;                        // disc radius
  g.params[4] = 2.0f, g.params[5] = 3.0f;    // speed
  g.params[6] = 0.4f;                        // cone
  g.params[8] = g.params[9] = 0.05f;         // size
  g.params[12] = 1.0f, g.params[13] = 1.5f;  // main phase
  g.params[14] = g.params[15] = 0.3f;        // death phase
  g.params[21] = -4.0f;                      // gravity
  g.params[23] = -2.0f;                      // floor
  g.colorBirth = g.colorMain = 0xFFFFE080;
  g.colorMainEnd = 0xFFFF8040;
  g.colorDeath = 0x00FF2000;
  files.push_back({kDemoParticles, grotool::ParticleGeneratorFileBytes(g)});

  mattool::SingleMaterial m;
  m.color = 0xFFFFFFFF;
  mattool::Layer layer;
  layer.textureKey = kDemoAnimTexture;
  m.layers = {layer};
  files.push_back({kDemoParticleMaterial, mattool::SingleMaterialFile(m)});

  // Two frames of a quarter second each (15 ticks).
  textool::Trailer anim;
  anim.type = 9;
  files.push_back({kDemoAnimTexture, textool::TextureFile(textool::AnimatedData(0, {{kDemoTexture, 15},
                                                                                    {kDemoTexture2, 15}}),
                                                          anim)});
  textool::Trailer t;
  t.format = 16;
  t.width = 4;
  t.height = 4;
  bigtool::Bytes pixels;
  for (int i = 0; i < 16; ++i)
    pixels.insert(pixels.end(), {static_cast<u8>(kDemoTexel2), static_cast<u8>(kDemoTexel2 >> 8),
                                 static_cast<u8>(kDemoTexel2 >> 16), static_cast<u8>(kDemoTexel2 >> 24)});
  files.push_back({kDemoTexture2, textool::TextureFile(pixels, t)});
  return files;
}

namespace {

// An object whose behaviour part runs one interpreted function on track 0
// (its instance, model, variables and function under the given keys).
void ScriptFiles(std::vector<std::pair<u32, std::vector<u8>>>* files, u32 instance, u32 modelKey, u32 varsKey,
                 u32 scriptKey, const std::string& source) {
  aitool::Function f;
  std::string error;
  aitool::Assemble(source, &f, &error);
  aitool::Vars vars;
  vars.tracks[0] = scriptKey;
  const std::vector<aitool::ModelEntry> model = {{varsKey, ".ova"}, {scriptKey, ".ofc"}};
  files->push_back({instance, aitool::InstanceFile(modelKey, 0)});
  files->push_back({modelKey, aitool::ModelFile(model)});
  files->push_back({varsKey, aitool::VarsFile(vars)});
  files->push_back({scriptKey, aitool::FunctionFile(f)});
}

}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoGateFiles() {
  std::vector<std::pair<u32, std::vector<u8>>> files;
  // The hero: main actor (slot 0), then its track ends.
  ScriptFiles(&files, kDemoHeroInstance, kDemoHeroModel, kDemoHeroVars, kDemoHeroScript,
              "const int 0\nfunc 6031\nfunc 6024\nend\n");
  gaotool::Gao hero;
  hero.identity = 0x1000 | 0x2000 | 0x20;  // base object, behaviour part, AI
  hero.name = "Hero";
  hero.matrix = gaotool::Matrix::Translation(kDemoHeroPosition[0], kDemoHeroPosition[1], kDemoHeroPosition[2]);
  hero.aiKey = kDemoHeroInstance;
  files.push_back({kDemoHero, gaotool::WriteGao(hero)});

  // The gate: AddPortal (destination world, world list, no objects to tell,
  // yield permission 1), then its track ends. A portal object has a sphere.
  ScriptFiles(&files, kDemoGateInstance, kDemoGateModel, kDemoGateVars, kDemoGateScript,
              "const int " + std::to_string(kDemoWorld2) + "\nconst int " + std::to_string(kDemoWorldList2) +
                  "\nconst int 0\nconst int 0\nconst int 1\nfunc 8026\nfunc 6024\nend\n");
  gaotool::Gao gate;
  gate.identity = 0x1000 | 0x2000 | 0x20;
  gate.name = "Gate";
  gate.matrix = gaotool::Matrix::Translation(kDemoGatePosition[0], kDemoGatePosition[1], kDemoGatePosition[2]);
  float sphereMarker;
  const i32 marker = -1;
  std::memcpy(&sphereMarker, &marker, 4);
  gate.box = {0, 0, 0, kDemoGateRadius, 0, sphereMarker};
  gate.aiKey = kDemoGateInstance;
  files.push_back({kDemoGate, gaotool::WriteGao(gate)});

  // The far world: one plain object beyond the gate.
  gaotool::Gao far;
  far.identity = 0x1000;
  far.name = "Far";
  far.matrix = gaotool::Matrix::Translation(kDemoGatePosition[0], kDemoGatePosition[1] + 10.0f, kDemoGatePosition[2]);
  files.push_back({kDemoFar, gaotool::WriteGao(far)});
  worldtool::WowFile w;
  w.objectCount = 1;
  w.name = "Far";
  w.objectListKey = kDemoWorld2Objects;
  files.push_back({kDemoWorld2, worldtool::Wow(w)});
  files.push_back({kDemoWorld2Objects, worldtool::KeyList({kDemoFar})});
  return files;
}

std::vector<u8> DemoBigfile(bool loadList) {
  constexpr u32 kModel = 0x6A000002u, kVars = 0x6A000003u, kTrack = 0x6A000004u;
  constexpr u32 kObjects = 0x3A000003u, kProp = 0x3C000002u, kDemoLight = 0x3C000003u;
  constexpr u32 kStatusInBroadPhase = 0x80, kStatusKeepDetection = 0x00100000;
  bigtool::BigFileBuilder b;
  b.SetUniverseKey(kDemoUniverseInstance);
  std::string text = "Tarvek demo data";
  b.AddFile(0x01000001u, bigtool::Bytes(text.begin(), text.end()));
  b.AddLink(0x01000002u, {0x01000001u});
  b.AddKeyValue(0x01000001u, 1);

  // The universe script: the world-list key, WORLoadList, world 0 (the
  // container) made active, AITrackCurEnd, end.
  aitool::Function track;
  std::string source =
      loadList ? "const int " + std::to_string(kDemoWorldList) + "\nfunc 8006\nconst int 0\nfunc 8001\n" : "";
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

  // The world list: one world with the hero, a lit and textured prop, a
  // directional light and the animated rig.
  b.AddFile(kDemoWorldList, worldtool::WorldList({worldtool::World(kDemoWorld)}));
  // The second list, behind the gate: the demo world and the far world.
  b.AddFile(kDemoWorldList2, worldtool::WorldList({worldtool::World(kDemoWorld), worldtool::World(kDemoWorld2)}));
  const anitool::RigKeys rig = anitool::DemoRigKeys();
  worldtool::WowFile w;
  w.objectCount = 8;
  w.name = "Demo";
  w.objectListKey = kObjects;
  b.AddFile(kDemoWorld, worldtool::Wow(w));
  b.AddFile(kObjects, worldtool::KeyList({kDemoHero, kProp, kDemoLight, rig.owner, kDemoFloor, kDemoFaller,
                                          kDemoEmitter, kDemoGate}));

  // The hero, the gate and the far world.
  for (auto& [key, bytes] : DemoGateFiles()) b.AddFile(key, std::move(bytes));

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

  // The rig: three bones, two actions with a blended transition. Its script
  // starts in action 0 (set when the world activates it) and asks for
  // action 1 on its first run, so the transition plays in the first frames.
  for (auto& [key, bytes] : DemoRigFiles()) b.AddFile(key, std::move(bytes));

  // The floor: a 10 m square collision mesh in two triangles facing up.
  coltool::Cob floorCob;
  floorCob.type = 5;
  floorCob.vertices = {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}};
  floorCob.faceNormals = {{0, 0, 1}, {0, 0, 1}};
  coltool::Element floorElement;
  floorElement.triangles = {{{0, 1, 2}, {0xFFFF, 0xFFFF, 1}}, {{0, 2, 3}, {0, 0xFFFF, 0xFFFF}}};
  floorCob.elements = {floorElement};
  b.AddFile(kDemoFloorCob, coltool::WriteCob(floorCob));
  b.AddFile(kDemoFloorCobSet, coltool::WriteCobSet({kDemoFloorCob}));
  gaotool::Gao floor;
  floor.identity = 0x1000 | 0x2000 | 0x100;  // base object, behaviour part, collision objects
  floor.name = "Floor";
  floor.status = kStatusInBroadPhase;
  floor.matrix = gaotool::Matrix::Translation(kDemoFloorPosition[0], kDemoFloorPosition[1], kDemoFloorPosition[2]);
  floor.box = {-5, -5, -0.1f, 5, 5, 0.1f};
  floor.cobSetKey = kDemoFloorCobSet;
  b.AddFile(kDemoFloor, gaotool::WriteGao(floor));

  // The faller: one sphere zone (number 0) taking part in collisions.
  coltool::ZoneList zones;
  u32 radius;
  std::memcpy(&radius, &kDemoFallerRadius, 4);
  zones.block = {0xFFFFFF00u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // number 0 names zone 0
  zones.zones = {coltool::Zone{{0x01, 2, 0, 0}, "Body", coltool::ZoneSphere({0, 0, 0}, radius)}};
  b.AddFile(kDemoFallerZones, coltool::WriteZoneList(zones));
  coltool::ZoneSet set;
  set.listKey = kDemoFallerZones;
  set.zones = 1;
  set.shared = 1;
  set.index = {0};
  set.first = -1;  // every zone number active
  b.AddFile(kDemoFallerZoneSet, coltool::WriteZoneSet(set));
  gaotool::Gao faller;
  faller.identity = 0x1000 | 0x2000 | 0x4 | 0x200;  // base object, behaviour part, dynamics, zones
  faller.name = "Faller";
  faller.status = kStatusInBroadPhase | kStatusKeepDetection;
  faller.matrix = gaotool::Matrix::Translation(kDemoFloorPosition[0], kDemoFloorPosition[1],
                                               kDemoFloorPosition[2] + kDemoFallerHeight);
  faller.box = {-kDemoFallerRadius, -kDemoFallerRadius, -kDemoFallerRadius,
                kDemoFallerRadius,  kDemoFallerRadius,  kDemoFallerRadius};
  faller.zoneSetKey = kDemoFallerZoneSet;
  b.AddFile(kDemoFaller, gaotool::WriteGao(faller));

  // The emitter beside the prop.
  gaotool::Gao emitter;
  emitter.identity = 0x1000 | 0x4000;
  emitter.name = "Sparks";
  emitter.matrix =
      gaotool::Matrix::Translation(kDemoEmitterPosition[0], kDemoEmitterPosition[1], kDemoEmitterPosition[2]);
  emitter.visual.graphicKey = kDemoParticles;
  emitter.visual.materialKey = kDemoParticleMaterial;
  emitter.visual.drawMask = kDemoPropDrawMask;
  b.AddFile(kDemoEmitter, gaotool::WriteGao(emitter));
  for (auto& [key, bytes] : DemoEmitterFiles()) b.AddFile(key, bytes);
  return b.Build();
}

namespace {

// The bigfile: a small real one.
std::string Bigfile() {
  bigtool::Bytes b = DemoBigfile();
  return std::string(b.begin(), b.end());
}

// The PC data pack: the local settings.
std::string DataPack() { return BuildDataPack({{"jix4pclocal.dat", fetool::DemoLocalSettings()}}); }

// The graphics capabilities of a plain card.
std::string HardwareIni() { return fetool::DemoHardwareIni(); }

// The sound packages: valid pairs, still without files.
std::string PackageData() { return BuildPackage({}).big; }
std::string PackageTable() { return BuildPackage({}).fat; }

}  // namespace

const std::vector<DemoFile>& DemoFiles() {
  static const std::vector<DemoFile> files = {
      {"Hardware.INI", HardwareIni},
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

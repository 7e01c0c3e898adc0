#include "demo/demo_stress.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "ai/ai_writer.h"
#include "demo/demo_sound.h"
#include "gao/gao_writer.h"
#include "gro/particle_writer.h"
#include "packfiles/package_writer.h"
#include "sound/ima_writer.h"
#include "sound/multitrack_writer.h"
#include "sound/sound_data_writer.h"

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

// The keys of the added files: one range per kind, the object's number
// added.
constexpr u32 kCrate = 0x7C000000u;
constexpr u32 kFaller = 0x7C100000u, kFallerInstance = 0x7A100000u;
constexpr u32 kFallerModel = 0x7A000001u, kFallerVars = 0x7A000002u, kFallerScript = 0x7A000003u;
constexpr u32 kHero = 0x7C200000u, kHeroInstance = 0x7A200000u;
constexpr u32 kHeroBone = 0x7B200000u, kHeroSkeleton = 0x7B210000u, kHeroBoneTable = 0x7B220000u;
constexpr u32 kEmitter = 0x7C300000u, kEmitterParticles = 0x7B300000u;

constexpr u32 kStatusInBroadPhase = 0x80, kStatusKeepDetection = 0x00100000;

// The crates: resting bodies with the faller's sphere zone and look, in a
// lattice of 10 x 10 a layer behind the demo floor's far wall, 1.05 m
// apart (the zones do not touch), layers upward.
void AddCrates(u32 count, DemoWorldExtra* x) {
  for (u32 i = 0; i < count; ++i) {
    const u32 c = i % 10, r = (i / 10) % 10, layer = i / 100;
    gaotool::Gao g;
    // base object, behaviour part, dynamics, zones, visual
    g.identity = 0x1000 | 0x2000 | 0x4 | 0x200 | 0x4000;
    g.name = "Crate";
    g.status = kStatusInBroadPhase | kStatusKeepDetection;
    g.matrix = gaotool::Matrix::Translation(-4.725f + 1.05f * static_cast<float>(c),
                                            -14.0f - 1.05f * static_cast<float>(r),
                                            -1.5f + 1.05f * static_cast<float>(layer));
    g.box = {-kDemoFallerRadius, -kDemoFallerRadius, -kDemoFallerRadius,
             kDemoFallerRadius,  kDemoFallerRadius,  kDemoFallerRadius};
    g.zoneSetKey = kDemoFallerZoneSet;
    g.visual.graphicKey = kDemoFallerGeometry;
    g.visual.materialKey = kDemoFallerMaterial;
    g.visual.drawMask = kDemoPropDrawMask;
    x->objects.push_back(kCrate + i);
    x->files.push_back({kCrate + i, gaotool::WriteGao(g)});
  }
}

// The script-driven fallers: the demo faller's body and script, except
// that the script runs every frame (it never ends its track): forces on,
// awake, gravity. They drop from 4.5 m onto the floor, on a ring about its
// middle.
void AddFallers(u32 count, DemoWorldExtra* x) {
  aitool::Function f;
  std::string error;
  aitool::Assemble("const int " + std::to_string(0x80000004u) + "\nconst int 1\nfunc 10003\nconst float 0\n" +
                       "const float 0\nconst float " + std::to_string(kDemoGravity) + "\nfunc 6000\nfunc 10006\nend\n",
                   &f, &error);
  aitool::Vars vars;
  vars.tracks[0] = kFallerScript;
  x->files.push_back({kFallerModel, aitool::ModelFile({{kFallerVars, ".ova"}, {kFallerScript, ".ofc"}})});
  x->files.push_back({kFallerVars, aitool::VarsFile(vars)});
  x->files.push_back({kFallerScript, aitool::FunctionFile(f)});
  for (u32 i = 0; i < count; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
    const float ring = 2.0f + 2.5f * static_cast<float>(i % 2);
    gaotool::Gao g;
    g.identity = 0x1000 | 0x2000 | 0x4 | 0x200 | 0x20 | 0x4000;
    g.name = "Faller";
    g.status = kStatusInBroadPhase | kStatusKeepDetection;
    g.matrix = gaotool::Matrix::Translation(kDemoFloorPosition[0] + ring * std::cos(a),
                                            kDemoFloorPosition[1] + ring * std::sin(a),
                                            kDemoFloorPosition[2] + kDemoFallerHeight);
    g.box = {-kDemoFallerRadius, -kDemoFallerRadius, -kDemoFallerRadius,
             kDemoFallerRadius,  kDemoFallerRadius,  kDemoFallerRadius};
    g.zoneSetKey = kDemoFallerZoneSet;
    g.aiKey = kFallerInstance + i;
    g.visual.graphicKey = kDemoFallerGeometry;
    g.visual.materialKey = kDemoFallerMaterial;
    g.visual.drawMask = kDemoPropDrawMask;
    x->objects.push_back(kFaller + i);
    x->files.push_back({kFaller + i, gaotool::WriteGao(g)});
    x->files.push_back({kFallerInstance + i, aitool::InstanceFile(kFallerModel, 0)});
  }
}

// Heroes: instances of the compiled hero model as the demo's Tarvek is
// made (its model, variables, zones and kit), each with a skeleton of its
// own, standing in rows of ten near the floor's far side.
void AddHeroes(u32 count, DemoWorldExtra* x) {
  for (u32 i = 0; i < count; ++i) {
    gaotool::Gao bone;
    bone.identity = 0x1000 | 0x400000 | 0x4000;
    bone.name = "TarvekRoot";
    bone.box = {-0.3f, -0.3f, 0, 0.3f, 0.3f, 1.9f};
    bone.visual.graphicKey = kDemoTarvekGeometry;
    bone.visual.materialKey = kDemoTarvekMaterial;
    bone.visual.drawMask = kDemoPropDrawMask;
    x->files.push_back({kHeroBone + i, gaotool::WriteGao(bone)});
    x->files.push_back({kHeroSkeleton + i, gaotool::WriteGroup(kHeroBoneTable + i, 0)});
    x->files.push_back({kHeroBoneTable + i, gaotool::WriteObjectTable({kHeroBone + i})});
    x->files.push_back({kHeroInstance + i, aitool::InstanceFile(kDemoTarvekModel, 0)});
    gaotool::Gao hero;
    hero.identity = 0x1000 | 0x2000 | 0x20 | 0x4 | 0x200 | 0x2 | 0x8000 | 0x10000;
    hero.name = "Tarvek";
    hero.status = kStatusInBroadPhase | kStatusKeepDetection;
    hero.matrix = gaotool::Matrix::Translation(-4.5f + 1.0f * static_cast<float>(i % 10),
                                               -10.5f - 1.0f * static_cast<float>((i / 10) % 3),
                                               kDemoFloorPosition[2]);
    hero.box = {-0.5f, -0.5f, 0, 0.5f, 0.5f, 1.9f};
    hero.animKeys[2] = kHeroSkeleton + i;
    hero.actionKit = kDemoTarvekKit;
    hero.zoneSetKey = kDemoTarvekZoneSet;
    hero.aiKey = kHeroInstance + i;
    x->objects.push_back(kHero + i);
    x->files.push_back({kHero + i, gaotool::WriteGao(hero)});
  }
}

// Emitters of kStressEmitterParticles sparks each, the demo's sparks
// thrown at a rate that keeps about that many alive, in a row across the
// floor.
void AddEmitters(u32 count, DemoWorldExtra* x) {
  for (u32 i = 0; i < count; ++i) {
    grotool::ParticleGeneratorFile g;
    g.particles = kStressEmitterParticles;
    g.flags = 0x40 | 0x400 | 0x20000000 | 0x8 | 0x4;
    g.shape = 2;
    g.speedMode = 1;
    // Each spark lives 1.3 s to 1.8 s: this rate keeps the pool about full.
    g.rate = static_cast<float>(kStressEmitterParticles) / 1.3f;
    g.params[1] = 0.5f;
    g.params[4] = 2.0f, g.params[5] = 3.0f;
    g.params[6] = 0.4f;
    g.params[8] = g.params[9] = 0.08f;
    g.params[12] = 1.0f, g.params[13] = 1.5f;
    g.params[14] = g.params[15] = 0.3f;
    g.params[21] = -4.0f;
    g.params[23] = kDemoFloorPosition[2] - 1.0f;  // below the floor: the sparks live their whole time
    g.colorBirth = g.colorMain = g.colorMainEnd = kDemoSparkColor;
    g.colorDeath = kDemoSparkColor & 0x00FFFFFFu;
    x->files.push_back({kEmitterParticles + i, grotool::ParticleGeneratorFileBytes(g)});
    gaotool::Gao e;
    e.identity = 0x1000 | 0x4000;
    e.name = "Sparks";
    e.matrix = gaotool::Matrix::Translation(-5.0f + 10.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count),
                                            -8.0f - static_cast<float>(i % 3), kDemoFloorPosition[2] + 0.5f);
    e.visual.graphicKey = kEmitterParticles + i;
    e.visual.materialKey = kDemoParticleMaterial;
    e.visual.drawMask = 0x0D22557Fu;
    x->objects.push_back(kEmitter + i);
    x->files.push_back({kEmitter + i, gaotool::WriteGao(e)});
  }
}

// The demo's sound package with the tone looped.
std::vector<PackEntry> StressSoundFiles() {
  std::vector<PackEntry> files = DemoGameSoundFiles(kDemoWorldList);
  SndBankDef bank;
  SndSampleDef s;
  s.id = 0x10001;
  s.totalSize = s.dataSize = kDemoToneFrames * 2;
  s.totalLength = kDemoToneFrames;
  s.loop = true;
  bank.resources.push_back(SampleDesc(s));
  SndEvent tone = PlayEvent(kDemoToneEvent, 0);
  tone[5] = 0;
  bank.events.push_back(tone);
  bank.subBlocks.push_back({1, PcmBytes(DemoTone())});
  for (PackEntry& e : files)
    if (e.name == "sound/tone.sb0") e.data = BuildSoundBank(bank);
  return files;
}

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) return true;
  if (error) *error = "cannot write " + path.string();
  return false;
}

}  // namespace

DemoWorldExtra DemoStressExtra(u32 scale) {
  DemoWorldExtra x;
  if (scale < 1 || scale > kStressMaxScale) return x;
  AddCrates(kStressCrates * scale, &x);
  AddFallers(kStressScripted * scale, &x);
  AddHeroes(kStressHeroes * scale, &x);
  AddEmitters(kStressParticles * scale / kStressEmitterParticles, &x);
  // The voices: the tone, looped, played on the universe this many times.
  for (u32 i = 0; i < kStressVoices * scale; ++i)
    x.universeSource += "const int 0\nconst int " + std::to_string(kDemoToneEvent) + "\nfunc 15800\n";
  return x;
}

std::vector<u8> DemoStressBigfile(u32 scale) {
  const DemoWorldExtra x = DemoStressExtra(scale);
  return DemoBigfile(true, false, false, &x);
}

bool WriteStressTree(const std::string& dir, u32 scale, std::string* error) {
  if (scale < 1 || scale > kStressMaxScale) {
    if (error) *error = "scale out of range";
    return false;
  }
  if (!WriteDemoTree(dir, error)) return false;
  const std::vector<u8> big = DemoStressBigfile(scale);
  const Package sound = BuildPackage(StressSoundFiles());
  const std::filesystem::path d(dir);
  return WriteBytes(d / "Tarvek.BF", std::string(big.begin(), big.end()), error) &&
         WriteBytes(d / "Sound" / "Sound.BIG", sound.big, error) &&
         WriteBytes(d / "Sound" / "Sound.FAT", sound.fat, error);
}

}  // namespace tools

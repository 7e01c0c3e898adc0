#include "demo/demo_stress.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "ai/ai_writer.h"
#include "col/col_writer.h"
#include "demo/demo_builders.h"
#include "demo/demo_soldier.h"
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
constexpr u32 kCrate = 0x7C000000u, kCrateZones = 0x7B000000u;
constexpr u32 kFaller = kStressFallerKey, kFallerInstance = 0x7A100000u;
constexpr u32 kFallerZones = 0x7B100000u;
constexpr u32 kFallerModel = 0x7A000001u, kFallerVars = 0x7A000002u, kFallerScript = 0x7A000003u;
constexpr u32 kHero = 0x7C200000u, kHeroInstance = 0x7A200000u;
constexpr u32 kHeroBone = 0x7B200000u, kHeroSkeleton = 0x7B210000u, kHeroBoneTable = 0x7B220000u,
              kHeroHead = 0x7B230000u, kHeroZones = 0x7B240000u;
constexpr u32 kEmitter = 0x7C300000u, kEmitterParticles = 0x7B300000u;
constexpr u32 kSoldier = kStressSoldierKey, kSoldierInstance = 0x7A400000u;
constexpr u32 kSoldierBone = 0x7B400000u, kSoldierRefBone = 0x7B410000u, kSoldierSkeleton = 0x7B420000u,
              kSoldierBoneTable = 0x7B430000u, kSoldierZones = 0x7B440000u;
// A soldier's owner, and its instance, model, variables and script (four
// keys an owner).
constexpr u32 kSoldierOwner = 0x7C4F0000u, kSoldierOwnerInstance = 0x7A4F0000u, kSoldierOwnerModel = 0x7A4F0001u,
              kSoldierOwnerVars = 0x7A4F0002u, kSoldierOwnerScript = 0x7A4F0003u;

constexpr u32 kStatusInBroadPhase = 0x80, kStatusKeepDetection = 0x00100000;

// The crates: resting bodies with the faller's sphere zone (a zone set of
// their own) and look, in a lattice of 10 x 10 a layer behind the demo
// floor's far wall, 1.05 m apart (the zones do not touch), layers upward.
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
    g.zoneSetKey = kCrateZones + i;
    x->files.push_back({kCrateZones + i, DemoOwnZoneSet(kDemoFallerZones, 1)});
    g.visual.graphicKey = kDemoFallerGeometry;
    g.visual.materialKey = kDemoFallerMaterial;
    g.visual.drawMask = kDemoPropDrawMask;
    x->objects.push_back(kCrate + i);
    x->files.push_back({kCrate + i, gaotool::WriteGao(g)});
  }
}

// The script-driven fallers: the demo faller's body and script, except
// that the script runs every frame (it never ends its track): forces on,
// awake, gravity, and on one frame in kStressKickFrames on average a kick
// up and aside (MATHRandInt, DYNSetSpeed), so that they never come to
// rest: they keep rising, falling onto the floor and knocking into each
// other. They start 4.5 m above the floor, on a ring about its middle.
void AddFallers(u32 count, DemoWorldExtra* x) {
  aitool::Function f;
  std::string error;
  const std::string kick = "const int 0\nconst int " + std::to_string(kStressKickFrames) +
                           "\nfunc 6046\nkw 2305 rest\n"
                           "const float -1\nconst float 1\nfunc 6045\nconst float -1\nconst float 1\nfunc 6045\n"
                           "const float " + std::to_string(kStressKickSpeed) + "\nfunc 6000\nfunc 10001\nrest:\n";
  aitool::Assemble("const int " + std::to_string(0x80000004u) + "\nconst int 1\nfunc 10003\nconst float 0\n" +
                       "const float 0\nconst float " + std::to_string(kDemoGravity) + "\nfunc 6000\nfunc 10006\n" +
                       kick + "end\n",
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
    g.zoneSetKey = kFallerZones + i;
    x->files.push_back({kFallerZones + i, DemoOwnZoneSet(kDemoFallerZones, 1)});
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
// made (its model, variables, zones, shape, collision sphere and kit), each
// with a skeleton and a zone set of its own, standing on the floor in rows
// of ten near its far side (four rows at most: 40 heroes at scale 4).
void AddHeroes(u32 count, DemoWorldExtra* x) {
  for (u32 i = 0; i < count; ++i) {
    // The head bone the demo hero's shape names (channel 1).
    DemoSkeletonFiles({"TarvekRoot", kHeroBone + i, 1.9f, kDemoTarvekGeometry, kDemoTarvekMaterial},
                      {"TarvekHead", kHeroHead + i, kDemoHeroHeadHeight}, kHeroSkeleton + i, kHeroBoneTable + i,
                      &x->files);
    x->files.push_back({kHeroInstance + i, aitool::InstanceFile(kDemoTarvekModel, 0)});
    gaotool::Gao hero;
    // base object, behaviour part, AI, dynamics, collision sphere (the demo
    // hero's), zones (colliding and detected), actions, message box, and
    // its initial place
    hero.identity = 0x1000 | 0x2000 | 0x20 | 0x4 | 0x100 | 0x200 | 0x400 | 0x2 | 0x8000 | 0x10000;
    hero.name = "Tarvek";
    hero.status = kStatusInBroadPhase | kStatusKeepDetection;
    hero.matrix = gaotool::Matrix::Translation(-3.5f + 1.0f * static_cast<float>(i % 10),
                                               -12.4f + 0.95f * static_cast<float>((i / 10) % 4),
                                               kDemoFloorPosition[2]);
    hero.box = {-0.5f, -0.5f, 0, 0.5f, 0.5f, 1.9f};
    hero.animKeys[1] = kDemoHeroShape;
    hero.animKeys[2] = kHeroSkeleton + i;
    hero.cobSetKey = kDemoHeroCobSet;
    hero.actionKit = kDemoTarvekKit;
    hero.zoneSetKey = kHeroZones + i;
    x->files.push_back({kHeroZones + i, DemoOwnZoneSet(kDemoTarvekZones, 5)});
    hero.aiKey = kHeroInstance + i;
    x->objects.push_back(kHero + i);
    x->files.push_back({kHero + i, gaotool::WriteGao(hero)});
  }
}

// Sand soldiers: instances of the compiled soldier model as the demo's
// soldier is made (its model, variables, kit, zones and shape), each with
// a skeleton and a zone set of its own, in rows on the floor, facing as the
// demo's soldier does. Each has an owner that sends it the spawn
// notification the demo's owner sends its soldier (entry mode 3.0, the
// demo's way point as the goal): they register with the demo's actor
// registry and actor list, which lays them out round the hero (those it
// has no place for yet wait for one), walk the floor's grid to him and
// fight him.
void AddSoldiers(u32 count, DemoWorldExtra* x) {
  float at[3];
  DemoSoldierPosition(at);
  const float sight[3] = {-kDemoSoldierDirection[0], -kDemoSoldierDirection[1], 0.0f};
  const DemoSoldierCopyKeys keys = {kSoldier,          kSoldierInstance,  kSoldierBone,       kSoldierRefBone,
                                    kSoldierSkeleton,  kSoldierBoneTable, kSoldierZones,      kSoldierOwner,
                                    kSoldierOwnerInstance, kSoldierOwnerModel, kSoldierOwnerVars, kSoldierOwnerScript};
  for (u32 i = 0; i < count; ++i) {
    // Rows of four on the floor's left, 1.2 m apart, from its near edge
    // back (eight rows at most: 32 soldiers at scale 4).
    const float place[3] = {-5.5f + 1.2f * static_cast<float>(i % 4), -1.6f - 0.95f * static_cast<float>((i / 4) % 8),
                            at[2]};
    DemoAddSoldierCopy(keys, i, place, sight, kDemoSoldierWayPoint, &x->objects, &x->files);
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
  AddSoldiers(kStressSoldiers * scale, &x);
  AddEmitters(kStressParticles * scale / kStressEmitterParticles, &x);
  // The voices: the tone, looped, played on the universe this many times.
  const u32 voices = std::min(kStressVoices * scale, kStressVoiceLimit - kStressVoiceSpare);
  for (u32 i = 0; i < voices; ++i)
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

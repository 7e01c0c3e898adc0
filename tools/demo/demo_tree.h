// The demo data tree: every file the game reads, made by our own writers.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

// The demo game: the bigfile header names the universe instance, whose
// interpreted track-0 function loads the demo world list (a world with two
// objects) and ends its track.
constexpr u32 kDemoUniverseInstance = 0x3A000001u;
constexpr u32 kDemoWorldList = 0x3E000001u;
constexpr u32 kDemoWorld = 0x3A000002u;
// The demo world's prop: a lit, textured square in front of the first view,
// and the directional light that lights it.
constexpr u32 kDemoTexture = 0x3B000001u;
constexpr u32 kDemoMaterial = 0x3B000002u;
constexpr u32 kDemoGeometry = 0x3B000003u;
constexpr u32 kDemoVertexBlock = 0x3B000004u;
constexpr u32 kDemoLightGro = 0x3B000005u;
constexpr u32 kDemoTexel = 0xFF3C78C8u;       // 0xAARRGGBB
constexpr u32 kDemoLightColor = 0x00606060u;  // red in the low byte
constexpr float kDemoPropPosition[3] = {0.0f, -6.0f, 0.0f};
constexpr u32 kDemoPropDrawMask = 0x0D22557Fu & ~0x40u;  // lit, not prelit
// The falling block: a floor object with a mesh collision object, and 2 m
// above it an object with dynamics and a sphere zone of radius 0.5.
constexpr u32 kDemoFloor = 0x3C000004u;
constexpr u32 kDemoFaller = 0x3C000005u;
constexpr u32 kDemoFloorCob = 0x3F000001u;
constexpr u32 kDemoFloorCobSet = 0x3F000002u;
constexpr u32 kDemoFallerZones = 0x3F000003u;
constexpr u32 kDemoFallerZoneSet = 0x3F000004u;
constexpr float kDemoFloorPosition[3] = {4.0f, -6.0f, -2.0f};
constexpr float kDemoFallerHeight = 2.5f;  // the zone's lowest point 2 m above the floor
constexpr float kDemoFallerRadius = 0.5f;
// The emitter: a particle generator whose material's texture is animated
// (two frames: the prop's texture and a second one).
constexpr u32 kDemoEmitter = 0x3C000006u;  // the emitter object
constexpr u32 kDemoParticles = 0x3B000006u;
constexpr u32 kDemoParticleMaterial = 0x3B000007u;
constexpr u32 kDemoAnimTexture = 0x3B000008u;
constexpr u32 kDemoTexture2 = 0x3B000009u;
constexpr u32 kDemoTexel2 = 0xFFC8783Cu;  // 0xAARRGGBB
constexpr float kDemoEmitterPosition[3] = {3.0f, -6.0f, -1.0f};
// The emitter's files: generator, material, animated texture, second frame.
std::vector<std::pair<u32, std::vector<u8>>> DemoEmitterFiles();
// The prop's files: texture, material, geometry, its PC vertex block, light.
std::vector<std::pair<u32, std::vector<u8>>> DemoPropFiles();
// The demo world's rig (the rig writer's files under its demo keys) and its
// script: an AI instance whose model runs one function on track 0.
constexpr u32 kDemoRigInstance = 0x4A000050u;
constexpr u32 kDemoRigModel = 0x4A000051u;
constexpr u32 kDemoRigVars = 0x4A000052u;
constexpr u32 kDemoRigScript = 0x4A000053u;
std::vector<std::pair<u32, std::vector<u8>>> DemoRigFiles();
// The gate: a portal object of the demo world whose script registers a
// portal to the second world list (the demo world and the far world); the
// hero's script makes the hero the main actor. Near the gate the second list
// loads in the background; through it the hero enters the far world.
constexpr u32 kDemoWorldList2 = 0x3E000002u;
constexpr u32 kDemoWorld2 = 0x3A000004u;
constexpr u32 kDemoWorld2Objects = 0x3A000005u;
constexpr u32 kDemoGate = 0x3C000007u;
constexpr u32 kDemoFar = 0x3C000008u;
constexpr u32 kDemoHero = 0x3C000001u;
constexpr float kDemoGatePosition[3] = {0.0f, 20.0f, -10.0f};
constexpr float kDemoGateRadius = 3.0f;
constexpr float kDemoHeroPosition[3] = {0.0f, 0.0f, -10.0f};
constexpr u32 kDemoGateInstance = 0x4A000060u;
constexpr u32 kDemoGateModel = 0x4A000061u;
constexpr u32 kDemoGateVars = 0x4A000062u;
constexpr u32 kDemoGateScript = 0x4A000063u;
constexpr u32 kDemoHeroInstance = 0x4A000064u;
constexpr u32 kDemoHeroModel = 0x4A000065u;
constexpr u32 kDemoHeroVars = 0x4A000066u;
constexpr u32 kDemoHeroScript = 0x4A000067u;
// The gate's, the hero's and the far world's files.
std::vector<std::pair<u32, std::vector<u8>>> DemoGateFiles();
// The demo bigfile; without the list load the script only ends its track.
std::vector<u8> DemoBigfile(bool loadList = true);

struct DemoFile {
  const char* path;                     // relative to the tree, '/' separated
  std::string (*make)();                // the file's bytes
};

// The files of the demo tree, in the order they are written.
const std::vector<DemoFile>& DemoFiles();

// Writes every file below dir (folders are created). Returns false and sets
// error when a file cannot be written.
bool WriteDemoTree(const std::string& dir, std::string* error);

}  // namespace tools

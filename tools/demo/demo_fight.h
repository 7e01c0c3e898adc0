// The demo's combat world: a world list of its own, reached from the main
// menu's map list and through a passage in the first room (a map-change
// zone in its far right corner). It stands on the first room's floor and
// walls, so that the floor's navigation grid serves both; the hero, the
// companion, the game's camera, the interface and the heads-up display are
// the first room's objects, an actor start point puts the hero at the
// fight's start, and the universe script gives him the sword and the time
// powers (the progress word) once the combat world is the map asked for.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace tools {

constexpr u32 kDemoFightList = 0x71000001u;
constexpr u32 kDemoFightWorld = 0x71000002u, kDemoFightWorldObjects = 0x71000003u;
// The map list's entry for it (the item shows the number) and the map
// entry it starts with (none: the start point places the hero).
constexpr i32 kDemoFightMapIndex = 2;
constexpr i32 kDemoFightMapEntry = -1;

// The progress word the combat world gives (time powers and the sword),
// set by the universe script's track 2 while the combat list is the map the
// game goes to.
constexpr i32 kDemoFightProgress = 3;
constexpr u32 kDemoFightPowersTrack = 0x71000004u;
constexpr i32 kDemoFightPowersTrackNumber = 2;

// The fight's light (the first room's sun).
constexpr u32 kDemoFightLight = 0x71000010u;

// The actor start point: where the hero starts when the combat world is
// entered without a map entry, looking along -Y.
constexpr u32 kDemoFightStart = 0x71000020u;
constexpr u32 kDemoFightStartInstance = 0x71000021u, kDemoFightStartModel = 0x71000022u,
              kDemoFightStartVars = 0x71000023u;
constexpr float kDemoFightStartAt[3] = {0.0f, -7.0f, -2.0f};  // the middle of the floor
constexpr float kDemoFightStartSight[3] = {0.0f, -1.0f, 0.0f};

// The wave: five sand soldiers (copies of the first room's) on a ring round
// the hero's start, facing it, each with an owner that sends it the spawn
// notification with the first room's way point as its goal; the actor list
// lays them out round the hero (five places).
constexpr u32 kDemoFightSoldiers = 5;
constexpr u32 kDemoFightSoldier = 0x71100000u;  // + the soldier's number
constexpr float kDemoFightRingRadius = 5.0f;
// The wave's spawner: the soldiers' owner (their notifications name it),
// which counts them alive and killed.
constexpr u32 kDemoFightSpawner = 0x71000040u;
constexpr u32 kDemoFightSpawnerInstance = 0x71000041u, kDemoFightSpawnerModel = 0x71000042u,
              kDemoFightSpawnerVars = 0x71000043u;

// The passage in the first room: a map-change zone in its far right
// corner, drawn as a glowing slab on the floor, whose box the hero enters.
constexpr u32 kDemoPassage = 0x71000030u;
constexpr u32 kDemoPassageInstance = 0x71000031u, kDemoPassageModel = 0x71000032u, kDemoPassageVars = 0x71000033u;
constexpr u32 kDemoPassageTexture = 0x71000034u, kDemoPassageMaterial = 0x71000035u,
              kDemoPassageGeometry = 0x71000036u, kDemoPassageVertexBlock = 0x71000037u;
constexpr u32 kDemoPassageTexel = 0xFFF06018u;
constexpr float kDemoPassageAt[3] = {5.0f, -12.0f, -2.0f};
constexpr float kDemoPassageHalf[3] = {0.8f, 0.8f, 1.5f};

// The objects of the first room that the passage adds to it.
constexpr u32 kDemoPassageObjects[] = {kDemoPassage};

// The universe script's track that gives the progress word (interpreted).
std::string DemoFightPowersSource();
// The combat world's list, world and files (the passage's too) into the
// bigfile; fixedView says that the first room's game camera is left out.
void AddDemoFight(bigtool::BigFileBuilder& b, bool fixedView);

}  // namespace tools

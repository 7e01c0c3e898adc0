// The demo's story world: a world list of its own, reached from the main
// menu's map list and through a passage in the first room (a map-change
// zone in the far right corner of the floor). The hero starts it on a spot
// at the middle of the floor, put there by the world's checkpoint zone when
// the map change names the world's entry.
//
// The world stands on the first room's floor and walls (the two lists are
// never loaded together), with the game's camera, the Global object, the
// companion, the sector manager, the in-game interface and the heads-up
// display of every demo world.
#pragma once
#include <utility>
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace tools {

constexpr u32 kDemoStoryList = 0x73000001u;
constexpr u32 kDemoStoryWorld = 0x73000002u;
constexpr u32 kDemoStoryWorldObjects = 0x73000003u;
// The entry the map list and the passage name: the checkpoint id of the
// world's start zone.
constexpr i32 kDemoStoryEntry = 73;
// The story world's number in the main menu's map list.
constexpr i32 kDemoStoryMapNumber = 4;

// The start: the spot the hero is put on (facing -Y, as in the first room)
// and the checkpoint zone that puts him there.
constexpr u32 kDemoStoryStartSpot = 0x73000010u;
constexpr u32 kDemoStoryStartZone = 0x73000011u;
constexpr u32 kDemoStoryStartZoneVars = 0x73000012u, kDemoStoryStartZoneInstance = 0x73000013u;
constexpr u32 kDemoStoryCompanionSpot = 0x73000014u;
constexpr float kDemoStoryStartAt[3] = {0.0f, -6.0f, -2.0f};
constexpr float kDemoStoryCompanionAt[3] = {1.2f, -5.5f, -2.0f};

// The passage in the first room: a map-change zone, on from the start,
// whose box the hero walks into in the far right corner of the floor.
constexpr u32 kDemoStoryPassage = 0x73000020u;
constexpr u32 kDemoStoryPassageInstance = 0x73000021u, kDemoStoryPassageModel = 0x73000022u,
              kDemoStoryPassageVars = 0x73000023u;
constexpr float kDemoStoryPassageAt[3] = {5.0f, -12.0f, -1.0f};
constexpr float kDemoStoryPassageHalf[3] = {0.7f, 0.7f, 1.5f};

// The story world's list, world and objects' files into the bigfile, the
// passage onto the first room's objects (the other shared objects' files are
// the first room's; the game's camera's too when cameraThere says so).
void AddDemoStory(bigtool::BigFileBuilder& b, std::vector<u32>* firstRoom, bool cameraThere);

}  // namespace tools

// The demo's mechanisms world: a long hall of its own world list, reached
// from the main menu's map list and through a passage in the first room (a
// map-change zone at the room's back right corner). The hero starts at its
// near end, on the start point, and goes down the hall (along -Y) past its
// mechanisms.
#pragma once
#include <utility>
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace tools {

// The world list (the world alone) and the world.
constexpr u32 kDemoMechList = 0x72000001u;
constexpr u32 kDemoMechWorld = 0x72000002u;
constexpr u32 kDemoMechWorldObjects = 0x72000003u;
// The map list's entry for the world.
constexpr i32 kDemoMechMapNumber = 3;

// The hall: a floor of kDemoMechFloorHalf about kDemoMechFloorCentre (its
// top the first room's floor height, so the hero's own start is on it),
// walls round it. Near its start stands the first room's lever (the same
// objects, at the same place), which shows the beacon at its limit.
constexpr u32 kDemoMechFloor = 0x72000010u;
constexpr float kDemoMechFloorCentre[3] = {0.0f, -17.0f, -2.0f};
constexpr float kDemoMechFloorHalf[2] = {8.0f, 21.0f};
constexpr float kDemoMechWallHeight = 6.0f, kDemoMechWallDrawn = 0.8f;
// The gap in the floor that the crumbling floor's tiles bridge: nothing
// below it.
constexpr float kDemoMechGapCentre[2] = {0.0f, -12.0f};
constexpr float kDemoMechGapHalf[2] = {0.6f, 1.8f};
constexpr u32 kDemoMechWalls = 0x72000020u;
constexpr u32 kDemoMechLight = 0x72000030u;
// The start point: where the hero stands on entering, facing down the hall.
constexpr u32 kDemoMechStart = 0x72000050u;
constexpr float kDemoMechStartAt[3] = {0.0f, 1.5f, -2.0f};

// The passage in the first room: a map-change zone on a glowing pad in the
// back right corner; the hero walking onto it changes map to the
// mechanisms world.
constexpr u32 kDemoMechPassage = 0x72000040u;
constexpr float kDemoMechPassageAt[3] = {-4.8f, -11.8f, -2.0f};
constexpr float kDemoMechPassageHalf[3] = {0.8f, 0.8f, 1.5f};

// The world list, the world and the files of its objects, and the
// passage's files (the first room lists kDemoMechPassage).
void AddDemoMech(bigtool::BigFileBuilder& b);

}  // namespace tools

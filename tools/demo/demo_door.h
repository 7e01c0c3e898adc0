// The demo world's plate and door: a pressure plate on the floor to the
// hero's right and, beyond it, a door that the plate opens. The hero
// stepping onto the plate presses it: it sinks and tells the door (its one
// target), which rises out of the way and stays up while he stands there.
// Once he steps off, the plate tells the door it is free; the door waits its
// open time, asks the plate for leave to close, the plate answers, and the
// door comes down; closed, it releases the plate, which rises again. The
// hub they use is the lever's (demo_lever.h).
#pragma once
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

constexpr u32 kDemoPlate = 0x3C000050u;
constexpr u32 kDemoPlateInstance = 0x4A0001A0u;
constexpr u32 kDemoPlateModel = 0x4A0001A1u;
constexpr u32 kDemoPlateVars = 0x4A0001A2u;
constexpr u32 kDemoPlateZones = 0x3F000030u;
constexpr u32 kDemoPlateZoneSet = 0x3F000031u;
constexpr u32 kDemoPlateTexture = 0x3B0000A0u;
constexpr u32 kDemoPlateMaterial = 0x3B0000A1u;
constexpr u32 kDemoPlateGeometry = 0x3B0000A2u;
constexpr u32 kDemoPlateVertexBlock = 0x3B0000A3u;
constexpr u32 kDemoPlateTexel = 0xFF40A040u;  // green
constexpr u32 kDemoDoor = 0x3C000051u;
constexpr u32 kDemoDoorInstance = 0x4A0001A4u;
constexpr u32 kDemoDoorModel = 0x4A0001A5u;
constexpr u32 kDemoDoorVars = 0x4A0001A6u;
constexpr u32 kDemoDoorTexture = 0x3B0000A4u;
constexpr u32 kDemoDoorMaterial = 0x3B0000A5u;
constexpr u32 kDemoDoorGeometry = 0x3B0000A6u;
constexpr u32 kDemoDoorVertexBlock = 0x3B0000A7u;
constexpr u32 kDemoDoorTexel = 0xFF6070B0u;  // slate

// The plate lies on the floor 1.3 m to the hero's right (-x) of where he
// starts. Its detection zone sits just above the plate's origin and meets
// the hero's waist zone (zone 2, 1.0 m up), so the origin stands 0.9 m
// above the floor and the slab is drawn that far below it: its top
// kDemoPlateRise above the floor, sinking 0.15 when pressed.
constexpr float kDemoPlateFloorAt[3] = {2.0f, -3.5f, -2.0f};
constexpr float kDemoPlateOriginHeight = 0.9f;
constexpr float kDemoPlatePosition[3] = {kDemoPlateFloorAt[0], kDemoPlateFloorAt[1],
                                         kDemoPlateFloorAt[2] + kDemoPlateOriginHeight};
constexpr float kDemoPlateHalf[2] = {0.6f, 0.6f};
constexpr float kDemoPlateRise = 0.18f;
constexpr float kDemoPlateMove = 0.5f;  // seconds to sink or rise
// The door: a panel standing across the way beyond the plate, rising
// kDemoDoorLift to open.
constexpr float kDemoDoorPosition[3] = {0.6f, -3.5f, -2.0f};
constexpr float kDemoDoorHalf[3] = {0.1f, 0.9f, 1.1f};
constexpr float kDemoDoorLift = 2.3f;
constexpr float kDemoDoorOpenDuration = 1.0f, kDemoDoorCloseDuration = 1.0f, kDemoDoorOpenTime = 2.0f;
// Their keys in the hub's key table (after the lever's 1).
constexpr i32 kDemoPlateKey = 2, kDemoDoorKey = 3;

// The plate's and the door's files; the objects to list in the world (the
// hub is the lever's).
std::vector<std::pair<u32, std::vector<u8>>> DemoDoorFiles();
constexpr u32 kDemoDoorObjects[] = {kDemoDoor, kDemoPlate};

}  // namespace tools

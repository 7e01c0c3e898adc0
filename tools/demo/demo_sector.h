// The demo world's sector manager and one sector zone across the hero's
// walk, a little ahead of where the hero stands. The zone (mode 1: kind 0
// on enter, kind 1 on leave, leave actions on) tells one target object
// id 110 when the hero walks in and id 111 when it walks out. The target is
// a message switch: hidden at start, shown on 110, hidden again on 111.
#pragma once
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

constexpr u32 kDemoSectorManager = 0x080003E2u;  // the key every model resolves
constexpr u32 kDemoSectorManagerInstance = 0x4A0000D0u;
constexpr u32 kDemoSectorManagerModel = 0x4A0000D1u;
constexpr u32 kDemoSectorManagerVars = 0x4A0000D2u;
constexpr u32 kDemoSectorZone = 0x3C000011u;
constexpr u32 kDemoSectorZoneInstance = 0x4A0000D4u;
constexpr u32 kDemoSectorZoneVars = 0x4A0000D6u;  // its model is the zone model's own key
constexpr u32 kDemoSectorTarget = 0x3C000012u;
constexpr u32 kDemoSwitchInstance = 0x4A0000F4u;
constexpr u32 kDemoSwitchModel = 0x4A0000F5u;
constexpr u32 kDemoSwitchVars = 0x4A0000F6u;
constexpr i32 kDemoSectorId = 12;
// The zone's box: across the floor, from 0.3 m to 0.6 m ahead of the hero
// along its sight (-y), 2.5 m above and below the floor.
constexpr float kDemoSectorPosition[3] = {3.3f, -3.45f, -2.0f};
constexpr float kDemoSectorHalf[3] = {1.0f, 0.15f, 2.5f};

// The manager's, the zone's and the target's files; the objects to list in
// the world: the target first (the zone's variables name it).
std::vector<std::pair<u32, std::vector<u8>>> DemoSectorFiles();
constexpr u32 kDemoSectorObjects[] = {kDemoSectorTarget, kDemoSectorZone, kDemoSectorManager};

}  // namespace tools

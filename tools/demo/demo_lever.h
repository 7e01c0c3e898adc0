// The demo world's lever: the level's interactive-object hub (under the
// hub's own key), a rotating lever across the hero's walk and an effect
// trigger that the lever switches on. The lever is a wooden post with an
// arm at the hero's waist, pointing across the hero's way; the arm's line
// event (flags 0x80) is what the hero's front-contact search finds. Held
// with button 5 and pushed, the lever turns up to kDemoLeverLimit degrees
// either way; at a limit it tells its target (message 2, type 206), the
// effect trigger, which fires and finishes at once: its one slot's target,
// a cyan beacon hidden until then, appears.
#pragma once
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

constexpr u32 kDemoHub = 0xB60024A9u;  // the key every mechanism resolves
constexpr u32 kDemoHubInstance = 0x4A000160u;
constexpr u32 kDemoHubModel = 0x4A000161u;
constexpr u32 kDemoHubVars = 0x4A000162u;
constexpr u32 kDemoLever = 0x3C000030u;
constexpr u32 kDemoLeverInstance = 0x4A000164u;
constexpr u32 kDemoLeverModel = 0x4A000165u;
constexpr u32 kDemoLeverVars = 0x4A000166u;
constexpr u32 kDemoLeverCob = 0x3F000020u;
constexpr u32 kDemoLeverCobSet = 0x3F000021u;
constexpr u32 kDemoLeverTexture = 0x3B000070u;
constexpr u32 kDemoLeverMaterial = 0x3B000071u;
constexpr u32 kDemoLeverGeometry = 0x3B000072u;
constexpr u32 kDemoLeverVertexBlock = 0x3B000073u;
constexpr u32 kDemoLeverTexel = 0xFF8C503Cu;  // dark wood
constexpr u32 kDemoLeverTrigger = 0x3C000031u;
constexpr u32 kDemoLeverTriggerInstance = 0x4A000168u;
constexpr u32 kDemoLeverTriggerModel = 0x4A000169u;
constexpr u32 kDemoLeverTriggerVars = 0x4A00016Au;
constexpr u32 kDemoBeacon = 0x3C000032u;
constexpr u32 kDemoBeaconTexture = 0x3B000074u;
constexpr u32 kDemoBeaconMaterial = 0x3B000075u;
constexpr u32 kDemoBeaconGeometry = 0x3B000076u;
constexpr u32 kDemoBeaconVertexBlock = 0x3B000077u;
constexpr u32 kDemoBeaconTexel = 0xFF20E0F0u;  // cyan

// The lever's pivot stands on the floor 1.2 m to the hero's left (+x) and
// 1.2 m ahead of where it starts (-y); its arm points from there across the
// hero's way (its rest sight, -x), at the hero's waist, so that the point
// where the hero holds it (kDemoLeverHold along the arm) lies on the hero's
// walk.
constexpr float kDemoLeverPosition[3] = {4.5f, -4.2f, -2.0f};
constexpr float kDemoLeverSight[3] = {-1.0f, 0.0f, 0.0f};
constexpr float kDemoLeverArmHeight = 1.0f;
constexpr float kDemoLeverArmLength = 1.6f;
constexpr float kDemoLeverHold = 1.2f;
constexpr float kDemoLeverLimit = 30.0f;  // degrees, either way
// Its key in the hub's key table (also the value of the hub message it
// relays to the hub's listeners on reaching a limit).
constexpr i32 kDemoLeverKey = 1;
// The beacon: a cyan pillar standing by the left wall beyond the block.
constexpr float kDemoBeaconPosition[3] = {5.2f, -8.5f, -2.0f};
constexpr float kDemoBeaconHalf[3] = {0.25f, 0.25f, 1.0f};

// The hub's, the lever's, the trigger's and the beacon's files; the objects
// to list in the world, the named ones before those that name them.
std::vector<std::pair<u32, std::vector<u8>>> DemoLeverFiles();
constexpr u32 kDemoLeverObjects[] = {kDemoBeacon, kDemoLeverTrigger, kDemoLever, kDemoHub};

}  // namespace tools

// The mechanisms standing in the demo's mechanisms world, down its hall.
#pragma once
#include <utility>
#include <vector>

#include "demo/demo_builders.h"
#include "platform/types.h"

namespace tools {

// The keys of one mechanism's files: its object, its model's instance,
// model and variables, and its look.
struct DemoMechKeys {
  u32 object, instance, model, vars, texture, material, geometry, block, cob, cobSet;
};
constexpr DemoMechKeys DemoMechPartKeys(u32 n) {
  const u32 b = 0x72000100u + 0x10u * n;
  return {b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7, b + 8, b + 9};
}

// The hurt zone: a patch of floor on the right of the hall that hits every
// registered actor standing in it once a period, as a trap of the grid kind
// (one cell) does: the hero is knocked and loses the amount.
constexpr DemoMechKeys kDemoMechHurtKeys = DemoMechPartKeys(0);
constexpr float kDemoMechHurtAt[3] = {-3.0f, -7.0f, -2.0f};
constexpr float kDemoMechHurtHalf[3] = {0.7f, 0.7f, 1.0f};
constexpr float kDemoMechHurtAmount = 10.0f, kDemoMechHurtPeriod = 1.0f;

// The power source: an endless source on a pedestal on the left of the
// hall; the hero facing its front and holding the button heals.
constexpr DemoMechKeys kDemoMechPowerKeys = DemoMechPartKeys(1);
constexpr float kDemoMechPowerAt[3] = {6.0f, -12.0f, -2.0f};
constexpr float kDemoMechPowerHalf[3] = {0.4f, 0.4f, 0.5f};
constexpr float kDemoMechPowerSegmentHeight = 0.9f;
// The crumbling floor: tiles bridging the floor's gap, each its own group;
// a tile stepped on crumbles and, after the delay or once left, falls.
constexpr DemoMechKeys kDemoMechCrumbleKeys = DemoMechPartKeys(2);
constexpr u32 kDemoMechTiles = 3;
constexpr u32 kDemoMechTileFirst = 0x72000F00u;  // tile g under this + g
constexpr float kDemoMechTileHalf = 0.6f, kDemoMechTileDepth = 0.3f;
// How far a tile's bounding box reaches above its top (the hero's origin
// stands there).
constexpr float kDemoMechTileReach = 0.5f;
constexpr float kDemoMechCrumbleDelay = 1.0f;
// The line event flags of a healing source segment.
constexpr u32 kDemoMechHealingSegment = 0x200000u;

// Adds the mechanisms' objects to the world's list and their files.
void AddDemoMechParts(DemoFileList* files, std::vector<u32>* objects);

}  // namespace tools

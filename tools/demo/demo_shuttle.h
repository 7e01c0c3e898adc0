// The demo world's shuttle: a flat violet platform that hovers over the
// floor at the back of the room, ahead of the hero, and runs to and fro
// across it (the world's -x), from where it stands to kDemoShuttleDistance
// ahead of it and back, at kDemoShuttleSpeed. Its model starts on track 0 and from then on turns it
// round from its reflex of every world frame.
#pragma once
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

constexpr u32 kDemoShuttle = 0x3C000151u;
constexpr u32 kDemoShuttleInstance = 0x4A000151u;
constexpr u32 kDemoShuttleModel = 0x4A000152u;
constexpr u32 kDemoShuttleVars = 0x4A000153u;
constexpr u32 kDemoShuttleTexture = 0x3B000151u;
constexpr u32 kDemoShuttleMaterial = 0x3B000152u;
constexpr u32 kDemoShuttleGeometry = 0x3B000153u;
constexpr u32 kDemoShuttleVertexBlock = 0x3B000154u;
constexpr u32 kDemoShuttleTexel = 0xFF8040A0u;  // violet

// Its start: at the back of the room, left of the middle (the view's right
// is -x), 0.4 m over the floor; its sight along -x, toward the middle, so
// that it stays clear of the banner on the right.
constexpr float kDemoShuttlePosition[3] = {2.5f, -11.0f, -1.6f};
constexpr float kDemoShuttleSight[3] = {-1.0f, 0.0f, 0.0f};
constexpr float kDemoShuttleDistance = 4.0f;  // metres
constexpr float kDemoShuttleSpeed = 1.0f;     // metres a second
constexpr float kDemoShuttleHalf[3] = {0.5f, 0.5f, 0.05f};

// The shuttle's files: its look, its model and its object.
std::vector<std::pair<u32, std::vector<u8>>> DemoShuttleFiles();
constexpr u32 kDemoShuttleObjects[] = {kDemoShuttle};

}  // namespace tools

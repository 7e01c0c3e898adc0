// The demo world's in-game interface object (the compiled interface model,
// which keeps running while the game is paused under its pages); the
// game-state and Global objects are demo_global's.
#pragma once
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

constexpr u32 kDemoInterface = 0x0E0001F6u;
constexpr u32 kDemoInterfaceStatus = 0x08000000u;  // never suspended by a pause
// The keys of its model, variables and instance.
constexpr u32 kDemoInterfaceModel = 0x4A0000C8u, kDemoInterfaceVars = 0x4A0000C9u,
              kDemoInterfaceInstance = 0x4A0000CAu;

// The interface object's files.
std::vector<std::pair<u32, std::vector<u8>>> DemoInterfaceFiles();

}  // namespace tools

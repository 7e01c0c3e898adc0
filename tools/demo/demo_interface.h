// The demo world's game-wide objects: the game-state object (a variable at
// every word up to byte 300), the Global object (the compiled Global model)
// and the in-game interface object (the compiled interface model, which
// keeps running while the game is paused under its pages).
#pragma once
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

constexpr u32 kDemoGameState = 0xCC00008Eu;
constexpr u32 kDemoGlobal = 0x4E000254u;
constexpr u32 kDemoInterface = 0x0E0001F6u;
constexpr u32 kDemoInterfaceStatus = 0x08000000u;  // never suspended by a pause
// The keys of their models, variables and instances.
constexpr u32 kDemoGameStateModel = 0x4A0000C0u, kDemoGameStateVars = 0x4A0000C1u,
              kDemoGameStateInstance = 0x4A0000C2u;
constexpr u32 kDemoGlobalModel = 0x4A0000C4u, kDemoGlobalVars = 0x4A0000C5u, kDemoGlobalInstance = 0x4A0000C6u;
constexpr u32 kDemoInterfaceModel = 0x4A0000C8u, kDemoInterfaceVars = 0x4A0000C9u,
              kDemoInterfaceInstance = 0x4A0000CAu;

// The three objects' files; the game state's target and current map are
// the list the world is loaded from.
std::vector<std::pair<u32, std::vector<u8>>> DemoInterfaceFiles(u32 worldList);

}  // namespace tools

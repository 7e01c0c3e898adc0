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

// The heads-up display object (the compiled display model): it draws its
// elements with the materials of its own visual, whose graphic object (a
// geometry without triangles) names them all. The life bar (material 0) is
// red, the tanks and the gauge gold, the frames grey.
// The interface's own materials: the menu backdrop, a full-screen band drawn
// with its sub-material kDemoMenuBackdropSlot, dark slate under the pages.
constexpr u32 kDemoMenuMaterial = 0x4A0000E9u, kDemoMenuBackdropMaterial = 0x4A0000EAu,
              kDemoMenuBackdropTexture = 0x4A0000EBu, kDemoMenuGeometry = 0x4A0000ECu;
constexpr u32 kDemoMenuBackdropSlot = 4;
constexpr u32 kDemoMenuBackdropColour = 0xFF182028u;
constexpr u32 kDemoHud = 0x0E00027Fu;
constexpr u32 kDemoHudModel = 0x4A0000CBu, kDemoHudVars = 0x4A0000CCu, kDemoHudInstance = 0x4A0000CDu,
              kDemoHudMaterial = 0x4A0000E0u, kDemoHudGeometry = 0x4A0000E8u;
constexpr u32 kDemoHudLifeColour = 0xFFE01818u, kDemoHudGoldColour = 0xFFE0B020u,
              kDemoHudFrameColour = 0xFF707070u;
// How long the display takes to fade out after its showing.
constexpr float kDemoHudFadeOut = 1.0f;

// The interface object's files, and the display's.
std::vector<std::pair<u32, std::vector<u8>>> DemoInterfaceFiles();
std::vector<std::pair<u32, std::vector<u8>>> DemoHudFiles();

}  // namespace tools

// The demo world's game-wide objects: the Global object, whose instance
// runs the Global model (its set-up function on track 0, which hands over to
// the per-frame function that keeps the pad tables the hero's "pressed
// within" tests read), and the game-state variables the models read (the
// progress word, the debug switch, the current map...), which are the
// universe instance's.
#pragma once
#include <utility>
#include <vector>

#include "ai/ai_layout.h"
#include "platform/types.h"

namespace tools {

constexpr u32 kDemoGlobal = 0x4E000254u;  // the key every model resolves
constexpr u32 kDemoGlobalInstance = 0x4A0000B0u;
constexpr u32 kDemoGlobalModel = 0x4A0000B1u;
constexpr u32 kDemoGlobalVars = 0x4A0000B2u;
// The Global model's functions, under the keys of its link rows.
constexpr u32 kDemoGlobalInit = 0xBB000038u;
constexpr u32 kDemoGlobalUpdate = 0xBB000039u;
constexpr u32 kDemoGlobalFunctions[] = {kDemoGlobalInit, kDemoGlobalUpdate, 0xBB00003Bu, 0xBB00003Cu, 0xBB00003Du};
// Its AI priority: before every other object of the world (127), so the
// pad tables are this frame's when the hero reads them.
constexpr u8 kDemoGlobalPriority = 1;

// The game state is the universe instance: its variables are the ones every
// model reads under this key, and the saved ones go into a saved game.
constexpr u32 kDemoGameState = 0xCC00008Eu;
// An int at every word up to this byte (the last one the models read).
constexpr u32 kDemoGameStateLastWord = 304;
// The progress word (byte 172): bit 0 time powers, bit 1 the sword. The
// demo hero has neither, as before the object existed.
constexpr u32 kDemoGameStateProgressAt = 172;
// The game option that lets the heads-up display show (on).
constexpr u32 kDemoGameStateShowHud = 188;
constexpr i32 kDemoGameProgress = 0;

// The Global object's files: object, instance, model, variables and the
// Global model's function files.
std::vector<std::pair<u32, std::vector<u8>>> DemoGlobalFiles();
// The game-state variables of the universe instance, followed by the
// universe script's own (placed after the last game-state word).
aitool::Vars DemoGameStateVars(u32 worldList, const std::vector<aitool::LayoutVar>& more = {});

}  // namespace tools

// The stress worlds of the frame benchmark: the demo world with, per unit
// of scale, kStressCrates objects with collision, kStressScripted
// script-driven fallers, kStressHeroes instances of the compiled hero,
// kStressParticles particles and kStressVoices playing voices.
#pragma once
#include <string>
#include <vector>

#include "demo/demo_tree.h"
#include "platform/types.h"

namespace tools {

constexpr u32 kStressCrates = 250;
constexpr u32 kStressScripted = 20;
constexpr u32 kStressHeroes = 10;
constexpr u32 kStressParticles = 2000;
constexpr u32 kStressVoices = 32;
constexpr u32 kStressEmitterParticles = 250;  // the particles of one emitter
constexpr u32 kStressMaxScale = 16;

// The added objects, their files and the universe script's plays, at the
// given scale (1 to kStressMaxScale).
DemoWorldExtra DemoStressExtra(u32 scale);
// The bigfile of the stress world at the given scale.
std::vector<u8> DemoStressBigfile(u32 scale);
// Writes the demo tree below dir with the stress world's bigfile and a
// sound package whose tone loops, so that the voices the universe script
// starts keep playing. Returns false and sets error when a file cannot be
// written or the scale is outside 1..kStressMaxScale.
bool WriteStressTree(const std::string& dir, u32 scale, std::string* error);

}  // namespace tools

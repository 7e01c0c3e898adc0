// The stress worlds of the frame benchmark: the demo world (with its
// soldier, companion and following camera) and, per unit of scale,
// kStressCrates resting objects with collision, kStressScripted
// script-driven fallers kicked up again and again so that they keep moving
// and colliding, kStressHeroes instances of the compiled hero,
// kStressSoldiers sand soldiers sent at the hero, kStressParticles
// particles and kStressVoices playing voices (at most kStressVoiceLimit
// less kStressVoiceSpare: the sound engine plays no more at once, and the
// demo world's own sounds play besides).
#pragma once
#include <string>
#include <vector>

#include "demo/demo_tree.h"
#include "platform/types.h"

namespace tools {

// The broad phase holds 512 objects: at scale 4 the stress world's bodies
// and the demo world's all fit, so that every one of them collides.
constexpr u32 kStressCrates = 60;
constexpr u32 kStressScripted = 20;
constexpr u32 kStressHeroes = 10;
constexpr u32 kStressParticles = 2000;
constexpr u32 kStressSoldiers = 8;
constexpr u32 kStressVoices = 15;
// The sound engine's limit of sounds playing at once; the demo world plays
// a few of its own besides the stress world's.
constexpr u32 kStressVoiceLimit = 65;
constexpr u32 kStressVoiceSpare = 5;
// A faller is kicked on one frame in this many on average, at this speed
// upward (m/s; it rises about 1.8 m under the demo's slow gravity).
constexpr u32 kStressKickFrames = 60;
constexpr float kStressKickSpeed = 3.0f;
constexpr u32 kStressEmitterParticles = 250;  // the particles of one emitter
constexpr u32 kStressMaxScale = 16;

// The keys of the added fallers and soldiers (the object's number added).
constexpr u32 kStressFallerKey = 0x7C100000u;
constexpr u32 kStressSoldierKey = 0x7C400000u;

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

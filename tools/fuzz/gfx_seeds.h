// Seeds of the graphic-effects fuzz target. The input is an options byte
// (bits 0-2: the frame at which the owner leaves the game, counted from 1;
// 0 keeps it) then script calls, each an operation byte (taken modulo
// kNbOps) and its arguments; a missing byte reads as 0, a word is four
// bytes little-endian. "Effect" is an index into the keys created so far.
#pragma once
#include <vector>

#include "platform/types.h"

namespace gfxseeds {

enum Op : u8 {
  kCreate = 0,   // type, list (0 dynamic, 1 late, 2 fixed), owner (0 owner, 1 other, 2 none), fixed key byte
  kSetFloat,     // effect, parameter index, float
  kSetInt,       // effect, parameter index, word (bit 31 clear: its low 16 bits, signed)
  kSetVector,    // effect, parameter index, three floats
  kSetObject,    // effect, parameter index, object (0 owner, 1 other, 2 none)
  kSetFlag,      // effect, bit, on
  kSetLifeTime,  // effect, float
  kDestroy,      // effect
  kSetMaterial,  // effect, sub-material index
  kScreenFade,   // colour word, three floats
  kElement,      // effect, kind, slot, flags word, four floats, two material bytes
  kFrame,        // frame time in 1/60 s
  kClearAll,     //
  kNbOps
};

void PutWord(std::vector<u8>* out, u32 w);
void PutFloat(std::vector<u8>* out, float f);

std::vector<std::vector<u8>> EffectSeeds();

}  // namespace gfxseeds

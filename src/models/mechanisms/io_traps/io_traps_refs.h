// What the trap's files share: the references resolved once per world load
// and a few small steps.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

namespace iotraps {

constexpr u32 kHeroKey = 0xCC000431u, kGlobalKey = 0x4E000254u;
constexpr u32 kGraphicOff = 0x40000;

struct Refs {
  u32 hero = 0, global = 0;
  // Weapon part templates, effect object templates, particle objects.
  u32 part1D1E = 0, part1D17 = 0, part1D29 = 0, part1D1B = 0, part317E = 0, part1D26 = 0;
  u32 effect4B5D = 0, effect4B61 = 0, effect4B68 = 0, effect4B6B = 0;
  u32 particle50E2 = 0, particle50E4 = 0, particle50EB = 0, particle50E8 = 0, particle4B73 = 0, particle4B6D = 0,
      particle4B6F = 0, particle4B71 = 0;
  AI_tdst_Function* messages = nullptr;
  AI_tdst_Function* startPhase = nullptr;
  AI_tdst_Function* activePhase = nullptr;
  AI_tdst_Function* endPhase = nullptr;
};
const Refs& Resolved();

MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject* o);
MATH_tdst_Vector SightOf(OBJ_tdst_GameObject* o);
// Graphic flag 0x40000 set (off) or cleared (on); nothing for no object.
void SwitchOff(OBJ_tdst_GameObject* o);
void SwitchOn(OBJ_tdst_GameObject* o);
// Element i of an object or float array variable.
inline u32 ElementAt(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }

}  // namespace iotraps

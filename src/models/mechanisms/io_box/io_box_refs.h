// What the box's files share: the references resolved once per world load
// and a few small steps.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

namespace iobox {

constexpr u32 kHeroKey = 0xCC000431u, kGlobalKey = 0x4E000254u, kRegistryKey = 0x080003B6u;

struct Refs {
  u32 hub = 0, dust = 0, surfaceTemplate = 0, hero = 0, global = 0, registry = 0, splash = 0;
  u32 landing = 0;
  AI_tdst_Function* init = nullptr;
  AI_tdst_Function* messages = nullptr;
  AI_tdst_Function* fall = nullptr;
  AI_tdst_Function* move = nullptr;
  AI_tdst_Function* tip = nullptr;
  AI_tdst_Function* delayedFall = nullptr;
  AI_tdst_Function* scripted = nullptr;
};
const Refs& Resolved();

// The hub is on (game-state integer at 280).
bool HubEnabled();
MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject* o);
// Graphic flag 0x40000 set (off) or cleared (on); nothing for no object.
void SwitchOff(OBJ_tdst_GameObject* o);
void SwitchOn(OBJ_tdst_GameObject* o);
// The dust object and the box's surface effect off.
void EffectsOff(const u8* vars);
// Dynamics off with zone activation bits 0x13 cleared; on with every bit set.
void DynamicsOff(OBJ_tdst_GameObject* box);
void DynamicsOn(OBJ_tdst_GameObject* box);
// The support test: the box hangs over an edge.
bool Overhangs(OBJ_tdst_GameObject* box);
void SetTrack2(AI_tdst_Function* f);

}  // namespace iobox

// The objects the hint models resolve once per world load, and the
// game-state object's ints they read and write.
#pragma once
#include "platform/types.h"

// The map whose screen lets hints run while the game interface is off.
constexpr u32 HINTMGR_C_MainMenuMap = 0x0E00016Cu;

struct HintRefs_tdst {
  u32 manager = 0, gameState = 0, hero = 0, camera = 0, global = 0, gameInterface = 0, actorList = 0, hub = 0;
};
const HintRefs_tdst& HintRefs();

// An int of the game-state object (0 when it has none there), and a write.
i32 HintRefs_GameStateInt(u32 at);
void HintRefs_SetGameStateInt(u32 at, i32 value);

struct OBJ_tdst_GameObject;
// The sound event of the key queued as a voice on the object (mode 0, the
// delay); the call log sees the object, the key and the delay.
void Hint_PlayVoiceSound(OBJ_tdst_GameObject* object, u32 key, float delay);

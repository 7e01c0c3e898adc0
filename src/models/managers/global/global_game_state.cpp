/*
 * Reads and writes single ints of the game-state object by their offset. When that object does not
 * resolve, a read gives 0 and a write does nothing.
 */
#include "models/managers/global/global.h"

namespace {

u32 GameStateObject() { return MOD_ObjectOfKey<GLOBAL_C_GameStateKey>(); }

}  // namespace

i32 Global_GameStateInt(u32 at) {
  i32 value = 0;
  if (const u32 state = GameStateObject()) MOD_ReadOtherVar(state, at, &value, 4);
  return value;
}

void Global_SetGameStateInt(u32 at, i32 value) {
  if (const u32 state = GameStateObject()) MOD_WriteOtherVar(state, at, &value, 4);
}

/*
 * Reads and writes integers in the variables of a single game state object, addressed by byte
 * position. Both accessors get the object from one cached lookup; without an object a read gives 0
 * and a write does nothing.
 */
#include "models/global/global.h"

namespace {

u32 GameStateObject() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_object = 0;
  // The handle is kept between calls and looked up again only when the stamp asks for it.
  if (s_stamp.MustResolve()) s_object = MOD_ResolveObject(GLOBAL_C_GameStateKey);
  return s_object;
}

}  // namespace

i32 Global_GameStateInt(u32 at) {
  i32 value = 0;
  if (const u32 state = GameStateObject()) MOD_ReadOtherVar(state, at, &value, 4);
  return value;
}

void Global_SetGameStateInt(u32 at, i32 value) {
  if (const u32 state = GameStateObject()) MOD_WriteOtherVar(state, at, &value, 4);
}

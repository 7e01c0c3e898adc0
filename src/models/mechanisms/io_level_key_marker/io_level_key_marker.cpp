/*
 * Writes the map key into the game state object, which is looked up again only when the stamp asks
 * for it.
 */
#include "models/mechanisms/io_level_key_marker/io_level_key_marker.h"

#include "models/managers/global/global.h"

int IO_LevelKeyMarker_fn_Set() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_state = 0;
  if (s_stamp.MustResolve()) s_state = MOD_ResolveObject(GLOBAL_C_GameStateKey);
  const i32 map = static_cast<i32>(IOLEVELKEY_C_MapKey);
  if (s_state) MOD_WriteOtherVar(s_state, IOLEVELKEY_C_GsRequestedMap, &map, 4);
  return MOD_C_Done;
}

/*
 * Writes a constant level number into the game state object; a run in which that object does not
 * resolve writes nothing.
 */
#include "models/mechanisms/io_level_number_marker/io_level_number_marker.h"

#include "models/managers/global/global.h"

int IO_LevelNumberMarker_fn_Set() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_state = 0;
  if (s_stamp.MustResolve()) s_state = MOD_ResolveObject(GLOBAL_C_GameStateKey);
  const i32 level = IOLEVELNUM_C_Level;
  if (s_state) MOD_WriteOtherVar(s_state, IOLEVELNUM_C_GsLevelNumber, &level, 4);
  return MOD_C_Done;
}

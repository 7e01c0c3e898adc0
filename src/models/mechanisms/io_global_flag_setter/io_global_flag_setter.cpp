/*
 * Both routines share RaiseFlag, which finds the Global object by key and keeps its word until the
 * stamp asks for a new lookup.
 */
#include "models/mechanisms/io_global_flag_setter/io_global_flag_setter.h"

#include "models/managers/global/global.h"

namespace {

void RaiseFlag() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_global = 0;
  if (s_stamp.MustResolve()) s_global = MOD_ResolveObject(IOGLOBFLAG_C_GlobalKey);
  Global_SetFlags(MOD_Object(s_global), 1, 0);
}

}  // namespace

int IO_GlobalFlagSetter_fn_Set() {
  RaiseFlag();
  return MOD_C_Done;
}

int IO_GlobalFlagSetter2_fn_Set() {
  RaiseFlag();
  return MOD_C_Done;
}

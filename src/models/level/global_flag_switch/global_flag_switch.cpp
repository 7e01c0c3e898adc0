/*
 * Sets flag 1 on the global object, whose looked-up word is kept between calls.
 */
#include "models/level/global_flag_switch/global_flag_switch.h"

#include "models/managers/global/global.h"

int GlobalFlagSwitch_Set() {
  static u32 s_global = 0;
  if (MOD_RoutineMustResolve()) s_global = MOD_ResolveObject(GLOBALFLAGSWITCH_C_GlobalKey);
  Global_SetFlags(MOD_Object(s_global), 1, 0);
  return MOD_C_Done;
}

/*
 * Saves the switch through the shared helper, passing its moving-to-final state pairs.
 */
#include "models/io_state_switch/io_state_switch.h"

#include "models/switch_save.h"

void IO_StateSwitch_SaveState(OBJ_tdst_GameObject* object) {
  // 1 ends at 2, 3 ends at 4.
  MOD_SaveSwitchState(object, IOSTATESWITCH_C_State, IOSTATESWITCH_C_Owner, {{1, 2}, {3, 4}});
}

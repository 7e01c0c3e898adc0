/*
 * Saves the toggle through the shared switch helper, passing its moving-to-final state pairs.
 */
#include "models/io_action_toggle/io_action_toggle.h"

#include "models/switch_save.h"

void IO_ActionToggle_SaveState(OBJ_tdst_GameObject* object) {
  // 1 ends at 3, 2 ends at 0.
  MOD_SaveSwitchState(object, IOACTIONTOGGLE_C_State, IOACTIONTOGGLE_C_Owner, {{1, 3}, {2, 0}});
}

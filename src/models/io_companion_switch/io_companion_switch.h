// The switch the companion works: a level object she walks to and uses,
// which then tells its listeners.
#pragma once

struct OBJ_tdst_GameObject;

// The switch tells its listeners that the companion has used it.
void IO_CompanionSwitch_NotifyListeners(OBJ_tdst_GameObject* sw);

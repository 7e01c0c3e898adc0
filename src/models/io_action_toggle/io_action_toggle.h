// The action toggle: a small switch with four states (1 and 2 moving towards
// 3 and 0). Its save procedure; the model itself comes later.
#pragma once

struct OBJ_tdst_GameObject;

// Byte positions of the toggle's variables.
constexpr unsigned IOACTIONTOGGLE_C_State = 0, IOACTIONTOGGLE_C_Owner = 12;

// Stores the state under the owner key; a moving toggle is put at (and
// stored as) the state it is moving to.
void IO_ActionToggle_SaveState(OBJ_tdst_GameObject* object);

// The state switch: a small switch with five states (1 and 3 moving towards
// 2 and 4). Its save procedure; the model itself comes later.
#pragma once

struct OBJ_tdst_GameObject;

// Byte positions of the switch's variables.
constexpr unsigned IOSTATESWITCH_C_State = 0, IOSTATESWITCH_C_Owner = 8;

// Stores the state under the owner key; a moving switch is put at (and
// stored as) the state it is moving to.
void IO_StateSwitch_SaveState(OBJ_tdst_GameObject* object);

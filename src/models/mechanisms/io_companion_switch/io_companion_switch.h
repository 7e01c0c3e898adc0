// The companion switch: an object the companion operates. It registers with
// the interactive-object hub as type 13 under its key so that she can find
// it; once she has used it she tells the hub's listeners its key. Removed,
// it unregisters and makes her forget it.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the variables.
constexpr u32 IOCOMPSWITCH_C_User = 0;    // object: read by the companion, 0 while the switch is free
constexpr u32 IOCOMPSWITCH_C_Key = 8;     // int: the hub key, and the value told to the listeners
constexpr u32 IOCOMPSWITCH_C_Target = 16; // object: read by the companion, told 2/206 once used
constexpr i32 IOCOMPSWITCH_C_HubType = 13;

extern const MOD_tdst_Model IOCOMPSWITCH_gst_Model;
u8* IO_CompanionSwitch_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_CompanionSwitch_fn_Register();
int IO_CompanionSwitch_fn_Remove();

// Message 2/352 with the switch's key as value, from the switch, to the
// hub's listeners.
void IO_CompanionSwitch_NotifyListeners(OBJ_tdst_GameObject* object);

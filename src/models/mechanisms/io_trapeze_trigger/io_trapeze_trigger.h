// The trapeze trigger: fires when the main or the special actor hangs from
// its object (has it as father). Firing plays a sound, may lock rewinding
// for a second and take the control from the player, starts up to four
// event tracks and tells up to ten targets (each after its delay) and the
// hub's listeners. It stays fired until an off message, whose phase may run
// other event tracks and switch the targets off again. Its fired state and
// place are kept under the owner key.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr u32 IOTRAPEZE_C_Deactivating = 0, IOTRAPEZE_C_Forced = 4, IOTRAPEZE_C_Deactivated = 8;
constexpr u32 IOTRAPEZE_C_Activator = 12;  // object
constexpr u32 IOTRAPEZE_C_Fired = 16, IOTRAPEZE_C_Enabled = 20, IOTRAPEZE_C_SavedFlag = 24, IOTRAPEZE_C_State = 28;
constexpr u32 IOTRAPEZE_C_Targets = 36;      // object array of 10
constexpr u32 IOTRAPEZE_C_IOKey = 84;
constexpr u32 IOTRAPEZE_C_OffTracks = 96;    // int array of 4: event tracks, 1-based, 0 none
constexpr u32 IOTRAPEZE_C_TargetModes = 116; // int array of 10: 0 on, 1 off, 2 on then off at the off phase
constexpr u32 IOTRAPEZE_C_Owner = 172;
constexpr u32 IOTRAPEZE_C_TargetDelays = 176;  // float array of 10
constexpr u32 IOTRAPEZE_C_BlockRewind = 220, IOTRAPEZE_C_ResetHeroFlag = 224;
constexpr u32 IOTRAPEZE_C_OnTracks = 228;    // int array of 4
constexpr i32 IOTRAPEZE_C_NbTargets = 10, IOTRAPEZE_C_NbTracks = 4;
// The hub's registry type of trapeze triggers.
constexpr i32 IOTRAPEZE_C_HubType = 11;

extern const MOD_tdst_Model IOTRAPEZE_gst_Model;
u8* IO_TrapezeTrigger_Vars(AI_tdst_Instance* instance);

int IO_TrapezeTrigger_Init();
int IO_TrapezeTrigger_Messages();
int IO_TrapezeTrigger_Run();
int IO_TrapezeTrigger_End();

// Bit 0 the kept flag, bit 1 fired, bits 16-31 the state; the object's
// position beside it.
void IO_TrapezeTrigger_SaveState(OBJ_tdst_GameObject* trigger);
void IO_TrapezeTrigger_RestoreState(OBJ_tdst_GameObject* trigger);

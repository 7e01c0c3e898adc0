// The target list shared by the switch-like models: up to ten targets, each
// with a delay and an on/off action per switch state (0, 1, 2). Notifying
// sends each target its message after its delay (or calls its own switch
// procedure) and tells the interactive-object hub's listeners.
//
// Procedures take the switching object first and do nothing when its
// variables do not bind.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the variables (arrays: header word, then 10 elements).
constexpr u32 IOTARGET_C_NotifyValue = 20;    // 4-byte value: float 1 of the on/off messages
constexpr u32 IOTARGET_C_Delays = 24;         // float array of 10
constexpr u32 IOTARGET_C_OnKey = 92;          // int: hub message value of states 0 and 1, -1 none
constexpr u32 IOTARGET_C_SendMessages = 96;   // int: 1 messages, 0 the targets' switch procedure
constexpr u32 IOTARGET_C_TargetCount = 100;   // int
constexpr u32 IOTARGET_C_ActionsState0 = 124; // int array of 10: 1 on, 2 off
constexpr u32 IOTARGET_C_ActionsState2 = 188; // int array of 10
constexpr u32 IOTARGET_C_Targets = 288;       // object array of 10
constexpr u32 IOTARGET_C_ActionsState1 = 356; // int array of 10
constexpr u32 IOTARGET_C_SwitchEnabled = 400; // int
constexpr u32 IOTARGET_C_OffKey = 408;        // int: hub message value of state 2, -1 none
constexpr i32 IOTARGET_C_NbTargets = 10;

extern const MOD_tdst_Model IOTARGET_gst_Model;
u8* IO_TargetList_Vars(AI_tdst_Instance* instance);

// Tells every target the switch state and the hub's listeners the key.
void IO_TargetList_Notify(OBJ_tdst_GameObject* object, i32 state);
// Message id 2 of the type to every target after its delay.
void IO_TargetList_SendDelayed(OBJ_tdst_GameObject* object, i32 type);
// The same while the switch is enabled.
void IO_TargetList_SendDelayedIfEnabled(OBJ_tdst_GameObject* object, i32 type);

// The delayed use notice (a track routine): once the delay at byte 404 has
// passed since the time at byte 332, message 260 goes to every target after
// its own delay and the track ends.
constexpr u32 IOTARGET_C_NoticeStart = 332;   // float: game time
constexpr u32 IOTARGET_C_NoticeDelay = 404;   // float: seconds
extern const MOD_tdst_Model IOTARGET_gst_NoticeModel;
int IO_TargetList_fn_DelayedSend();

// The end of a turn (a track routine): when nothing was left to turn since
// the last run (the float at byte 4 is 0) or the turn reached its stop (bit
// 0x4 of the flags at 16), a turning object (bit 0x2) plays its stop sound
// (byte 88, with the mode at 168), the targets are told state 2, bit 0x2 is
// cleared and the track ends. The float at byte 4 is cleared every run.
constexpr u32 IOTARGET_C_TurnLeft = 4;        // float: turn left over by the last rotation
constexpr u32 IOTARGET_C_TurnFlags = 16;      // int: flag bits
constexpr u32 IOTARGET_C_TurnSound = 88;      // sound event, 0 none
constexpr u32 IOTARGET_C_TurnSoundMode = 168; // int
constexpr i32 IOTARGET_C_TurnTurning = 0x2, IOTARGET_C_TurnStopped = 0x4;
extern const MOD_tdst_Model IOTARGET_gst_TurnModel;
int IO_TargetList_fn_SwitchOff();

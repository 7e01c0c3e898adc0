// The effect trigger: a designer-filled trigger with up to 15 target slots
// (play an action, start the event tracks, or send a message), three sounds,
// an object to duplicate and attach, and five particle visuals to switch.
// Activation fires every slot, waits on track 2 for the slots it must wait
// for, then finishes: the targets take their end state and the trigger is
// marked fired, which is saved under its owner key. A rewind to the oldest
// recorded moment prepares it again.
//
// Procedures take the trigger first and do nothing when its variables do
// not bind.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the variables. Plain tables hold element i at base +
// 4i; AI arrays have header words first.
constexpr u32 IOFX_C_Running = 0;            // int
constexpr u32 IOFX_C_Fired = 4;              // int: saved
constexpr u32 IOFX_C_SlotState = 12;         // int[15]: 0 idle, 1 started, 2 done
constexpr u32 IOFX_C_Duplicate = 76;         // object
constexpr u32 IOFX_C_PrepColOn = 84;         // object[15]
constexpr u32 IOFX_C_EndTarget = 144;        // object
constexpr u32 IOFX_C_NotifyTargets = 152;    // object[2]
constexpr u32 IOFX_C_FireMessage = 160;      // AI array int[2][15]: (id, type) per slot
constexpr u32 IOFX_C_PrepGlowOn = 292;       // int[5]
constexpr u32 IOFX_C_EndMessage = 312;       // AI array int[2][15]
constexpr u32 IOFX_C_Sounds = 444;           // int[3]
constexpr u32 IOFX_C_FireGlowOn = 460;       // int[5]
constexpr u32 IOFX_C_EndSoundModes = 480;    // AI array int[3]
constexpr u32 IOFX_C_NotifyMode = 496;       // int: 1 notifies with 104, else 110
constexpr u32 IOFX_C_EndGlowOn = 504;        // int[5]
constexpr u32 IOFX_C_ActivateOnPrepare = 524;// int
constexpr u32 IOFX_C_SaveRunningAsFired = 528;// int
constexpr u32 IOFX_C_PrepHide = 536;         // int[15]
constexpr u32 IOFX_C_SoundObjects = 600;     // object[3]
constexpr u32 IOFX_C_EndHide = 616;          // int[15]
constexpr u32 IOFX_C_GlowChannel = 680;      // int[5]
constexpr u32 IOFX_C_FireSoundModes = 700;   // AI array int[3]
constexpr u32 IOFX_C_Targets = 720;          // object[15]
constexpr u32 IOFX_C_EndColOff = 784;        // object[15]
constexpr u32 IOFX_C_EndDelay = 844;         // AI array float[15]
constexpr u32 IOFX_C_DuplicateSource = 912;  // object
constexpr u32 IOFX_C_Owner = 916;            // int: factory key, -1 none
constexpr u32 IOFX_C_EndAction = 924;        // int[15]
constexpr u32 IOFX_C_GlowObjects = 988;      // object[5]
constexpr u32 IOFX_C_WaitDone = 1012;        // int[15]
constexpr u32 IOFX_C_PrepColOff = 1076;      // object[15]
constexpr u32 IOFX_C_FireDelay = 1136;       // AI array float[15]
constexpr u32 IOFX_C_PrepRestart = 1204;     // int[15]
constexpr u32 IOFX_C_SlotKind = 1268;        // int[15]: 1 action, 2 event tracks, 3 message
constexpr u32 IOFX_C_EndColOn = 1332;        // object[15]
constexpr u32 IOFX_C_VisualLinkSource = 1392;// object
constexpr u32 IOFX_C_DuplicateFather = 1400; // object
constexpr i32 IOFX_C_NbSlots = 15, IOFX_C_NbSounds = 3, IOFX_C_NbGlows = 5, IOFX_C_NbNotify = 2;
constexpr i32 IOFX_C_KindAction = 1, IOFX_C_KindEvents = 2, IOFX_C_KindMessage = 3;

extern const MOD_tdst_Model IOFX_gst_Model;
u8* IO_EffectTrigger_Vars(AI_tdst_Instance* instance);

// Table routines.
int IO_EffectTrigger_fn_Init();
int IO_EffectTrigger_fn_Start();
int IO_EffectTrigger_fn_WaitDone();
int IO_EffectTrigger_fn_Messages();
int IO_EffectTrigger_fn_Save();
int IO_EffectTrigger_fn_OnRewind();

// A cleared message of the id and type to the target, at once when the
// delay is 0; nothing when the id is 0 or there is no target.
void IO_EffectTrigger_SendMessage(OBJ_tdst_GameObject* trigger, OBJ_tdst_GameObject* target, i32 id, i32 type,
                                  float delay);
// Starts the slots, plays the sounds, makes the duplicate, switches the
// visuals.
void IO_EffectTrigger_Fire(OBJ_tdst_GameObject* trigger);
// When neither running nor fired: running, fired slots, track 2 waits.
void IO_EffectTrigger_Activate(OBJ_tdst_GameObject* trigger);
// The end state; a silent finish sends, plays and notifies nothing.
void IO_EffectTrigger_Finish(OBJ_tdst_GameObject* trigger, i32 silent);
// The start state.
void IO_EffectTrigger_Prepare(OBJ_tdst_GameObject* trigger, i32 noDuplicate);
// Finishes a trigger that has not fired, every slot done.
void IO_EffectTrigger_Stop(OBJ_tdst_GameObject* trigger);
void IO_EffectTrigger_LoadState(OBJ_tdst_GameObject* trigger);
void IO_EffectTrigger_SaveState(OBJ_tdst_GameObject* trigger);

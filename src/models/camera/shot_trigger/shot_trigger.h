// The camera shot trigger model (CAM_ShotTrigger): a trigger object that
// shows the player something with the camera through a camera zone, a
// scripted path or a viewpoint, a number of times saved per owner key.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Keys of the model's AI functions.
constexpr u32 CAM_C_KeyShotTriggerStart = 0x030040c2u, CAM_C_KeyShotTriggerRun = 0x030040c9u,
              CAM_C_KeyShotTriggerOnSaveMessage = 0x320024ffu, CAM_C_KeyShotTriggerIdle = 0x3200475eu,
              CAM_C_KeyShotTriggerCheckOwnerKey = 0x3200666au, CAM_C_KeyShotTriggerSequence = 0x55000113u;
// The custom bits every shot trigger carries.
constexpr i32 CAM_C_ShotTriggerCustomBits = 0x1000;

// The variable block (byte positions fixed by the model's variables file).
struct CAM_ShotTrigger_tdst_Vars {
  i32 mi_State;  // +0 0 wait, 1 shot running, 2-7 timed states of the sequence
  i32 mi_DelayRunning;  // +4 a trigger delay runs
  i32 mi_UsesLeft;  // +8 remaining uses (saved)
  i32 mi_WorldFrozen;  // +12 the world was frozen for the shot
  float mf_StateTime;  // +16 time the current timed state began
  i32 mi_TriggerFromObject;  // +20 the trigger message's object runs model 0x32000854
  i32 mi_Delay1State;  // +24 first-stage delay state (0 idle, 1 waiting)
  i32 mi_Stage2Value;  // +28 value of the last id-2 message of the first-stage key
  i32 mi_Delay2State;  // +32 second-stage delay state
  float mf_StartTime;  // +36 start time of delays and shots
  i32 mi_FreezeInCombat;  // +40 freeze the world when the camera is in combat
  i32 mi_ViewpointFlag;  // +44 flag handed to the viewpoint shot
  i32 mi_Bars;  // +48 show the cinematic bars during the second-stage shot
  float mf_Stage2ShotDuration;  // +52 duration of the second-stage shot
  i32 mi_Stage2Key;  // +56 trigger key of the second stage
  i32 mi_ShotType;  // +60 0 zone or scripted path, 1 viewpoint shot
  float mf_Delay1;  // +64 delay after the first trigger (0 none)
  i32 mi_LockHeroView;  // +68 take the control from the player during the shot
  MOD_tdst_ObjRef mo_ShotObject;  // +72 camera zone, scripted path or viewpoint object
  u8 ac_Pad76[4];
  MOD_tdst_Table<MOD_tdst_ObjRef, 10> mo_ResumeObjects;  // +80 objects that keep running while the world is frozen
  i32 mi_BarsOnDelay;  // +120 cinematic bars during the delayed path
  i32 mk_owner;  // +124 factory key under which the uses are saved (-1 none)
  MOD_tdst_ObjRef mo_TriggerSender;  // +128 sender of the trigger message
  float mf_ReleaseDelay;  // +132 delay before the shot object is released
  i32 mi_Stage2Shot;  // +136 1: the second stage starts a scripted shot
  float mf_MinTriggerValue;  // +140 minimum float 1 of an id-213 trigger message
  i32 mi_ZoneFlags;  // +144 1 or 3: the zone gets its cut display effect; bit 1: cleared on release
  i32 mi_Stage1Key;  // +148 trigger key of the first stage
  float mf_DelayedStart;  // +152 delay of the delayed path (> 0 enables it)
  float mf_Delay2;  // +156 delay after the second trigger
  float mf_ShotDuration;  // +160 duration of a viewpoint shot
  i32 mi_Stage2Flag;  // +164 flag handed to the scripted shot
};
static_assert(offsetof(CAM_ShotTrigger_tdst_Vars, mi_UsesLeft) == 8);
static_assert(offsetof(CAM_ShotTrigger_tdst_Vars, mf_StartTime) == 36);
static_assert(offsetof(CAM_ShotTrigger_tdst_Vars, mi_Bars) == 48);
static_assert(offsetof(CAM_ShotTrigger_tdst_Vars, mo_ShotObject) == 72);
static_assert(offsetof(CAM_ShotTrigger_tdst_Vars, mo_ResumeObjects) == 80);
static_assert(offsetof(CAM_ShotTrigger_tdst_Vars, mk_owner) == 124);
static_assert(offsetof(CAM_ShotTrigger_tdst_Vars, mi_ZoneFlags) == 144);
static_assert(offsetof(CAM_ShotTrigger_tdst_Vars, mi_Stage2Flag) == 164);
static_assert(sizeof(CAM_ShotTrigger_tdst_Vars) == 168);

extern const MOD_tdst_Model CAM_gst_ShotTriggerModel;
inline CAM_ShotTrigger_tdst_Vars* CAM_ShotTrigger_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<CAM_ShotTrigger_tdst_Vars>(CAM_gst_ShotTriggerModel, instance);
}

// Table routine: with uses left and a shot object the trigger empties its
// box, notes the start time and waits for its trigger; else the track ends.
int CAM_ShotTrigger_Start();
// The remaining uses saved under the owner key, when the factory holds them.
void CAM_ShotTrigger_RestoreSavedUses(OBJ_tdst_GameObject* trigger);
// Table routines. The main state machine: waits for the first-stage trigger,
// starts the shot, then waits for the second-stage trigger that ends it.
int CAM_ShotTrigger_Run();
// The timed states 2-7: delayed start, release delay, viewpoint shot,
// slow-motion end, second-stage shot, and the wait for the hero's event.
int CAM_ShotTrigger_Sequence();
// Empties the box, saving the uses for every save request (id 7, type 1).
int CAM_ShotTrigger_OnSaveMessage();
// Saves the uses.
int CAM_ShotTrigger_Idle();
// Reports the owner key, then restores the saved uses.
int CAM_ShotTrigger_CheckOwnerKey();

// Procedures.
// Reads the box for a trigger of the key; out = 1 when one was found.
void CAM_ShotTrigger_WaitForTrigger(OBJ_tdst_GameObject* trigger, i32* out, i32 key);
// out = 1 once more than the seconds passed since mf_StartTime.
void CAM_ShotTrigger_IsDelayOver(OBJ_tdst_GameObject* trigger, i32* out, float seconds);
// Freezes world 0 except the shot's own objects.
void CAM_ShotTrigger_FreezeWorld(OBJ_tdst_GameObject* trigger);
void CAM_ShotTrigger_ReactivateWorld(OBJ_tdst_GameObject* trigger);
// Saves mi_UsesLeft under the owner key (none without one).
void CAM_ShotTrigger_SaveUses(OBJ_tdst_GameObject* trigger);

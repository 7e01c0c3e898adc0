// The scripted path model (IO_ScriptedPath): an in-game scene played on live
// objects. The path takes up to ten actors, lends them cinematic actions,
// puts them at their start placements, takes the camera from the camera
// manager, plays its own event tracks until they stop or the player skips,
// then gives the actors back and tells the other models the scene is over.
// Whether it was played survives saves in the factory record of its owner key.
#pragma once
#include <cstddef>

#include "base/math/math.h"
#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Byte positions of the path's variables that other models read.
constexpr u32 IO_SCRIPTEDPATH_C_RequestedAt = 0, IO_SCRIPTEDPATH_C_SkippedAt = 4, IO_SCRIPTEDPATH_C_CameraFlagAt = 352,
              IO_SCRIPTEDPATH_C_StateBitsAt = 724, IO_SCRIPTEDPATH_C_PlayingAt = 728,
              IO_SCRIPTEDPATH_C_CameraHandBackAt = 800, IO_SCRIPTEDPATH_C_FinishedAt = 812,
              IO_SCRIPTEDPATH_C_NotifyObjectAt = 816;

// The state bits the reset to the start writes.
constexpr i32 IO_SCRIPTEDPATH_C_ResetStateBits = 0x41;
// Saved state bits.
constexpr i32 IO_SCRIPTEDPATH_C_BitToggle = 0x001, IO_SCRIPTEDPATH_C_BitPlayed = 0x002,
              IO_SCRIPTEDPATH_C_BitRequested = 0x004, IO_SCRIPTEDPATH_C_BitConfirmed = 0x200;

constexpr i32 IO_SCRIPTEDPATH_C_NbActors = 10, IO_SCRIPTEDPATH_C_NbSwitches = 4;

// Keys of the model's functions.
constexpr u32 IO_SCRIPTEDPATH_C_KeyIdle = 0x32000268u, IO_SCRIPTEDPATH_C_KeyInit = 0x32000269u,
              IO_SCRIPTEDPATH_C_KeyRestore = 0x3200026Au, IO_SCRIPTEDPATH_C_KeyListen = 0x3200026Bu,
              IO_SCRIPTEDPATH_C_KeyPlay = 0x32000274u, IO_SCRIPTEDPATH_C_KeyOnRemove = 0x03011BDBu,
              IO_SCRIPTEDPATH_C_KeySave = 0x32043F13u;
// The skip sound.
constexpr u32 IO_SCRIPTEDPATH_C_SkipSound = 0xF006009Cu;

using IO_ScriptedPath_tdst_Ints = MOD_tdst_Array1<i32, IO_SCRIPTEDPATH_C_NbActors>;
using IO_ScriptedPath_tdst_Objects = MOD_tdst_Array1<MOD_tdst_ObjRef, IO_SCRIPTEDPATH_C_NbActors>;

// The variable block (byte positions fixed by the model's variables file).
// Actor i is element i of ao_Actors and uses element i of every per-actor
// array.
struct IO_ScriptedPath_tdst_Vars {
  i32 mi_Requested;                                         // +0 the path has been asked to play
  i32 mi_Skipped;                                           // +4 skipped or aborted: the end notification's value
  IO_ScriptedPath_tdst_Ints ai_SlotSetByScript;             // +8 slots filled by SetActor
  IO_ScriptedPath_tdst_Ints ai_RestoreAction1;              // +52 action 1 on restore of an unconfirmed path
  MOD_tdst_Array1<i32, 4> ai_SwitchHiddenAtEnd;             // +96 per switch object
  i32 mi_FadeAtStart;                                       // +116
  float mf_MusicSyncTime;                                   // +120 track time from which the music is followed
  float mf_TimeFactorTouched;                               // +124 1.0 once the play track changed the factor
  IO_ScriptedPath_tdst_Objects ao_StartPlacements;          // +128
  IO_ScriptedPath_tdst_Ints ai_SendOffAtEnd;                // +172
  MOD_tdst_ObjRef mo_HeroWeapon;                            // +216
  i32 i_Unused220;                                          // +220
  IO_ScriptedPath_tdst_Ints ai_LastKitAction;               // +224
  i32 mi_FadeColour;                                        // +268
  MOD_tdst_Array1<MOD_tdst_ObjRef, 2> ao_LightsOn;          // +272
  i32 mi_DriveCamera;                                       // +284
  i32 mi_ListenerValue;                                     // +288 -1 none
  i32 mi_AutoStart;                                         // +292
  MOD_tdst_ObjRef mo_MutedObject;                           // +296
  i32 mi_HeroValueAtStart;                                  // +300
  i32 mi_StartMode;                                         // +304
  i32 mi_CompanionValueAtStart;                             // +308
  MOD_tdst_Array1<MOD_tdst_ObjRef, 5> ao_LightsOff;         // +312
  i32 mi_Disabled;                                          // +336
  i32 mi_DisplayFloatSet;                                   // +340
  i32 mi_BroadcastValue;                                    // +344
  i32 mi_SaveInPlayCounts;                                  // +348
  i32 mi_CameraFlag;                                        // +352 read by the camera manager
  MOD_tdst_Array1<MOD_tdst_ObjRef, 3> ao_EndListeners;      // +356
  i32 mi_HeroKeepsAction;                                   // +372
  u8 ac_Pad376[8];                                          // +376
  IO_ScriptedPath_tdst_Objects ao_ActionKits;               // +384
  IO_ScriptedPath_tdst_Ints ai_FirstKitAction;              // +428
  IO_ScriptedPath_tdst_Ints ai_VisibleAtEnd;                // +472
  MOD_tdst_Array1<i32, 4> ai_SwitchHiddenAtInit;            // +516
  IO_ScriptedPath_tdst_Ints ai_SavedActions;                // +536
  IO_ScriptedPath_tdst_Objects ao_Actors;                   // +580
  i32 mi_SkipMode;                                          // +624
  i32 mi_CameraParam;                                       // +628
  IO_ScriptedPath_tdst_Objects ao_EndPlacements;            // +632
  IO_ScriptedPath_tdst_Ints ai_ActiveAtEnd;                 // +676
  i32 mk_owner;                                             // +720 -1 not set
  i32 mi_StateBits;                                         // +724 state bits last saved or loaded
  i32 mi_Playing;                                           // +728 1 while the path plays
  i32 mi_HeroValueAtEnd;                                    // +732
  IO_ScriptedPath_tdst_Ints ai_Action2AtEnd;                // +736
  MOD_tdst_Array1<i32, 3> ai_EndListenerIds;                // +780
  i32 mi_HeroWeaponKind;                                    // +796
  i32 mi_CameraHandBack;                                    // +800 read by the camera manager
  i32 mi_SkipAllowed;                                       // +804
  float mf_SkipLock;                                        // +808 seconds left before a skip
  i32 mi_Finished;                                          // +812 the path has been played
  MOD_tdst_ObjRef mo_NotifyObject;                          // +816 object sent the end notification
  MOD_tdst_Array1<MOD_tdst_ObjRef, IO_SCRIPTEDPATH_C_NbSwitches> ao_SwitchObjects;  // +820
  MOD_tdst_ObjRef mo_AmbientReference;                      // +840
  i32 mi_CompanionValueAtEnd;                               // +844
  i32 mi_HeroValueAtEnd2;                                   // +848
};
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_Skipped) == IO_SCRIPTEDPATH_C_SkippedAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ai_RestoreAction1) == 52);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ai_SwitchHiddenAtEnd) == 96);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ao_StartPlacements) == 128);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mo_HeroWeapon) == 216);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ai_LastKitAction) == 224);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ao_LightsOn) == 272);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ao_LightsOff) == 312);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_CameraFlag) == IO_SCRIPTEDPATH_C_CameraFlagAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ao_EndListeners) == 356);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ao_ActionKits) == 384);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ai_SwitchHiddenAtInit) == 516);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ao_Actors) == 580);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ao_EndPlacements) == 632);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mk_owner) == 720);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_StateBits) == IO_SCRIPTEDPATH_C_StateBitsAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_Playing) == IO_SCRIPTEDPATH_C_PlayingAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ai_Action2AtEnd) == 736);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ai_EndListenerIds) == 780);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_CameraHandBack) == IO_SCRIPTEDPATH_C_CameraHandBackAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_Finished) == IO_SCRIPTEDPATH_C_FinishedAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mo_NotifyObject) == IO_SCRIPTEDPATH_C_NotifyObjectAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, ao_SwitchObjects) == 820);
static_assert(sizeof(IO_ScriptedPath_tdst_Vars) == 852);

extern const MOD_tdst_Model IO_gst_ScriptedPathModel;
inline IO_ScriptedPath_tdst_Vars* IO_ScriptedPath_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<IO_ScriptedPath_tdst_Vars>(IO_gst_ScriptedPathModel, instance);
}

// Table routines (rows of the model link table).
int IO_ScriptedPath_fn_Idle();
int IO_ScriptedPath_fn_Init();
int IO_ScriptedPath_fn_Restore();
int IO_ScriptedPath_fn_Listen();
int IO_ScriptedPath_fn_Play();
int IO_ScriptedPath_fn_OnRemove();
int IO_ScriptedPath_fn_Save();

// Procedures: the path first; out arguments are written only. A path
// object without the model's variables does nothing and answers 0.
// Asks the path to play (nothing while it is disabled); the notified
// object, when given, receives the end notification.
void IO_ScriptedPath_Start(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* notify);
void IO_ScriptedPath_Disable(OBJ_tdst_GameObject* path);
// Puts the object in actor slot index (0-9; another index writes nothing).
void IO_ScriptedPath_SetActor(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* actor, i32 index);
void IO_ScriptedPath_IsActor(OBJ_tdst_GameObject* path, i32* out, OBJ_tdst_GameObject* object);
void IO_ScriptedPath_GetActorStartPosition(OBJ_tdst_GameObject* path, MATH_tdst_Vector* out, i32 index);
// out = mi_Playing.
void IO_ScriptedPath_IsPlaying(OBJ_tdst_GameObject* path, i32* out);
// out = 1 when the path may still start and has been asked to.
void IO_ScriptedPath_IsStartPending(OBJ_tdst_GameObject* path, i32* out);
// The path's camera value (the field of view of a viewpoint shot).
void IO_ScriptedPath_GetCameraParam(OBJ_tdst_GameObject* path, i32* out);
// 1 when the object went into end-listener slot 0 or 1; 0 when both are taken.
void IO_ScriptedPath_AddEndListener(OBJ_tdst_GameObject* path, i32* out, OBJ_tdst_GameObject* listener);
void IO_ScriptedPath_SaveState(OBJ_tdst_GameObject* path, i32 saveRequest);
void IO_ScriptedPath_LoadState(OBJ_tdst_GameObject* path);
// out = mi_Finished.
void IO_ScriptedPath_IsFinished(OBJ_tdst_GameObject* path, i32* out);
// Puts the path back to its start: not finished, not playing, requested,
// state bits 0x41; its event tracks at their start, the object at its
// initial position and its detection zones moved there.
void IO_ScriptedPath_ResetToStart(OBJ_tdst_GameObject* path);
// Playback.
void IO_ScriptedPath_TakeActors(OBJ_tdst_GameObject* path);
void IO_ScriptedPath_ReleaseActors(OBJ_tdst_GameObject* path);
// The path object goes away while playing: tracks back to their start,
// the end broadcast, track 2 stopped; the actors are not given back.
void IO_ScriptedPath_Abort(OBJ_tdst_GameObject* path);
// The end placements, visibility, activation and switch objects of a
// finished path, applied without playing.
void IO_ScriptedPath_ApplyEndState(OBJ_tdst_GameObject* path);

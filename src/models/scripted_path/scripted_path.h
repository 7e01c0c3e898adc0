// The scripted path model (IO_ScriptedPath): an in-game scene played on live
// objects that takes the camera from the camera manager and gives it back.
// This folder holds what the camera hand-over needs of it: the variables the
// camera models read and write, and the procedures they call.
#pragma once
#include <cstddef>

#include "models/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Byte positions of the path's variables that other models read.
constexpr u32 IO_SCRIPTEDPATH_C_RequestedAt = 0, IO_SCRIPTEDPATH_C_SkippedAt = 4, IO_SCRIPTEDPATH_C_CameraFlagAt = 352,
              IO_SCRIPTEDPATH_C_StateBitsAt = 724, IO_SCRIPTEDPATH_C_PlayingAt = 728,
              IO_SCRIPTEDPATH_C_CameraHandBackAt = 800, IO_SCRIPTEDPATH_C_FinishedAt = 812,
              IO_SCRIPTEDPATH_C_NotifyObjectAt = 816;

// The state bits the reset to the start writes.
constexpr i32 IO_SCRIPTEDPATH_C_ResetStateBits = 0x41;

// The variables the camera hand-over uses (byte positions fixed by the
// model's variables file; the others belong to the playback).
struct IO_ScriptedPath_tdst_Vars {
  i32 mi_Requested;  // +0 the path has been asked to play
  i32 mi_Skipped;    // +4 the player skipped the path, or it was aborted
  u8 ac_Pad8[344];
  i32 mi_CameraFlag;  // +352 read by the camera manager
  u8 ac_Pad356[368];
  i32 mi_StateBits;  // +724 state bits last saved or loaded
  i32 mi_Playing;    // +728 1 while the path plays
  u8 ac_Pad732[68];
  i32 mi_CameraHandBack;  // +800 read by the camera manager when it takes the camera back
  u8 ac_Pad804[8];
  i32 mi_Finished;                  // +812 the path has been played
  MOD_tdst_ObjRef mo_NotifyObject;  // +816 object sent the end notification
};
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_Skipped) == IO_SCRIPTEDPATH_C_SkippedAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_CameraFlag) == IO_SCRIPTEDPATH_C_CameraFlagAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_StateBits) == IO_SCRIPTEDPATH_C_StateBitsAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_Playing) == IO_SCRIPTEDPATH_C_PlayingAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_CameraHandBack) == IO_SCRIPTEDPATH_C_CameraHandBackAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mi_Finished) == IO_SCRIPTEDPATH_C_FinishedAt);
static_assert(offsetof(IO_ScriptedPath_tdst_Vars, mo_NotifyObject) == IO_SCRIPTEDPATH_C_NotifyObjectAt);

extern const MOD_tdst_Model IO_gst_ScriptedPathModel;
inline IO_ScriptedPath_tdst_Vars* IO_ScriptedPath_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<IO_ScriptedPath_tdst_Vars>(IO_gst_ScriptedPathModel, instance);
}

// Procedures: the path first; out arguments are written only.
// out = mi_Finished (0 for an object without the path's variables).
void IO_ScriptedPath_IsFinished(OBJ_tdst_GameObject* path, i32* out);
// Puts the path back to its start: not finished, not playing, requested,
// state bits 0x41; its event tracks at their start, the object at its
// initial position and its detection zones moved there.
void IO_ScriptedPath_ResetToStart(OBJ_tdst_GameObject* path);
// The path's camera value (the field of view of a viewpoint shot).
void IO_ScriptedPath_GetCameraParam(OBJ_tdst_GameObject* path, float* out);
// out = mi_Playing.
void IO_ScriptedPath_IsPlaying(OBJ_tdst_GameObject* path, i32* out);
// out = 1 when the path may still start and has been asked to.
void IO_ScriptedPath_IsStartPending(OBJ_tdst_GameObject* path, i32* out);

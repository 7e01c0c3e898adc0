// The camera mode: which behaviour runs on the camera's behaviour track.
#include <cstddef>

#include "ai/library/ai_control.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/camera/camera_zone/camera_zone.h"
#include "models/level/scripted_path/scripted_path.h"

namespace {

// Switches the behaviour on a track when the requested camera mode differs from the current one.
// CAM_Main_ApplyMode records the new mode, sets the flags the next behaviour starts with, then
// changes the track. Refs keeps the resolved manager and functions in one static object, and its
// stamp decides when they must be looked up again, so code here reaches them through R().
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 manager = 0;
  AI_tdst_Function *freeCamera = nullptr, *zoneStandard = nullptr, *followNoZone = nullptr, *freeDebug = nullptr,
                   *scriptedHold = nullptr, *combat = nullptr;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    manager = MOD_ResolveObject(CAM_C_ManagerKey);
    freeCamera = MOD_ResolveFunction(CAM_C_KeyFreeCamera);
    zoneStandard = MOD_ResolveFunction(CAM_C_KeyZoneStandard);
    followNoZone = MOD_ResolveFunction(CAM_C_KeyFollowNoZone);
    freeDebug = MOD_ResolveFunction(CAM_C_KeyFreeDebugCamera);
    scriptedHold = MOD_ResolveFunction(CAM_C_KeyScriptedHold);
    combat = MOD_ResolveFunction(CAM_C_KeyCombat);
  }
};

Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

// Whether the scripted path the manager holds was skipped.
bool ManagerPathSkipped(u32 manager) {
  u32 path = 0;
  i32 skipped = 0;
  MOD_ReadOtherVar(manager, offsetof(CAM_Manager_tdst_Vars, mo_ScriptedObject), &path, 4);
  // A path that does not resolve, or a flag that cannot be read, counts as not skipped.
  return MOD_Object(path) && MOD_ReadOtherVar(path, IO_SCRIPTEDPATH_C_SkippedAt, &skipped, 4) && skipped != 0;
}

}  // namespace

void CAM_Main_ApplyMode(OBJ_tdst_GameObject* camera, i32 track) {
  Refs& r = R();
  OBJ_tdst_GameObject* manager = MOD_Object(r.manager);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v || v->mi_RequestedMode == v->mi_CurrentMode) return;
  // Recorded before the switch, so a repeated request does nothing, and a mode without a case is
  // stored but changes no track.
  v->mi_CurrentMode = v->mi_RequestedMode;
  switch (v->mi_CurrentMode) {
    case CAM_C_ModeNone:
      AI_EvalFunc_AITrackStop_C(3);
      AI_EvalFunc_AITrackStop_C(track);
      break;
    case CAM_C_ModeZone: {
      // This must be asked before the track change: when track is 2, the change replaces the
      // behaviour being tested.
      const bool holding = AI_EvalFunc_AITrackIs_C(2, r.scriptedHold) != 0;
      i32 type = 0, pathFlag = 0;
      CAM_Zone_GetZoneType(v->mo_CurrentZone.Get(), &type);
      if (holding) CAM_Manager_GetScriptedPathFlag(manager, &pathFlag);
      if (type == CAM_C_ZoneFreeCamera) {
        if (holding) {
          // Flag 0 or a skipped path asks for a reset; flag 1 on an unskipped path locks the
          // orientation instead. Flag 1 with a skipped path therefore resets.
          if (pathFlag == 0 || ManagerPathSkipped(r.manager))
            v->mi_FreeReset = 1;
          else if (pathFlag == 1)
            v->mi_FreeOrientLocked = 1;
        }
        // Coming from combat overrides any reset request still set.
        if (AI_EvalFunc_AITrackIs_C(2, r.combat)) {
          v->mi_FreeReset = 0;
          v->mi_FreeOrientLocked = 1;
          v->mi_ReplaceNoBlend = 1;
        }
        AI_EvalFunc_AITrackChange_C(track, r.freeCamera);
      } else {
        // The standard zone gets only the reset; the orientation lock is for free cameras.
        if (holding && pathFlag == 0) v->mi_FreeReset = 1;
        AI_EvalFunc_AITrackChange_C(track, r.zoneStandard);
      }
      break;
    }
    case CAM_C_ModeFollow:
      AI_EvalFunc_AITrackStop_C(3);
      v->mi_NoZoneFollowReset = 1;
      AI_EvalFunc_AITrackChange_C(track, r.followNoZone);
      break;
    case CAM_C_ModeFreeDebug:
      AI_EvalFunc_AITrackStop_C(3);
      AI_EvalFunc_AITrackChange_C(track, r.freeDebug);
      break;
    case CAM_C_ModeScriptedHold:
      v->mi_EventPending = 0;
      v->mi_EventPhase = 0;
      AI_EvalFunc_AITrackStop_C(3);
      AI_EvalFunc_AITrackChange_C(track, r.scriptedHold);
      break;
    default:
      break;
  }
}

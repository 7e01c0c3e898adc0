// The camera zone's life: its set-up, its registration with the camera
// manager, its message loop and its unregistration.
#include "ai/library/ai_bv.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/camera/camera_zone/camera_zone.h"

namespace {

// Runs a camera zone from its set-up to its removal. The set-up prepares the message box and the
// world box, the reference step stores the waypoint's data and hands track 0 to the message loop,
// and that loop registers, unregisters or activates the zone through the camera manager.
// mi_Registered decides whether the registration routines touch the manager, and mi_ZoneState
// remembers the last state message so that a renewed registration follows an unregistration. The
// manager, game state and function references are shared through one cache.
constexpr i32 kPriority = 32;
constexpr i32 kDetectionZone = 2, kDetectionTag = 32;
constexpr i32 kReflexEvent = 6;
constexpr u32 kGameStateKey = 0xcc00008eu;
constexpr u32 kGsZonesMayLeave = 224;
constexpr u32 kTypeFlagMessagesRead = 0x4000;
constexpr i32 kStateUnregistered = 5, kStateRegistered = 6;

struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 manager = 0, gameState = 0;
  AI_tdst_Function *unregisterOnReflex = nullptr, *registerZone = nullptr, *messages = nullptr;
  void Resolve() {
    // The lookups below are skipped unless the stamp asks for them, so R() can be called at the
    // start of any routine.
    if (!stamp.MustResolve()) return;
    manager = MOD_ResolveObject(CAM_C_ManagerKey);
    gameState = MOD_ResolveObject(kGameStateKey);
    unregisterOnReflex = MOD_ResolveFunction(CAM_C_KeyZoneUnregisterOnReflex);
    registerZone = MOD_ResolveFunction(CAM_C_KeyZoneRegister);
    messages = MOD_ResolveFunction(CAM_C_KeyZoneMessages);
  }
};

Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

OBJ_tdst_GameObject* Manager() { return MOD_Object(R().manager); }

}  // namespace

int CAM_Zone_Init() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(zone);
  AI_EvalFunc_AISetPriority_C(zone, kPriority);
  CAM_Zone_tdst_Vars* v = CAM_Zone_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MATH_tdst_Vector p{0.0f, 0.0f, 0.0f}, lo{0.0f, 0.0f, 0.0f}, hi{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetPosition_C(zone, &p);
  AI_EvalFunc_COLGetBVMin_C(zone, &lo);
  AI_EvalFunc_COLGetBVMax_C(zone, &hi);
  // The bounding-volume corners are taken as offsets from the zone's position and no rotation is
  // applied: a zone at x = 10 with corners at -3 and 3 gets a box from 7 to 13.
  v->mv_BoxMin = MATH_tdst_Vector{p.x + lo.x, p.y + lo.y, p.z + lo.z};
  v->mv_BoxMax = MATH_tdst_Vector{p.x + hi.x, p.y + hi.y, p.z + hi.z};
  // Kind 1 is the one tested through detection zone 2, so the other kinds need no tag.
  if (v->mi_DetectionKind == 1) AI_EvalFunc_COLZDESetTag_C(zone, kDetectionZone, kDetectionTag);
  return MOD_C_Done;
}

int CAM_Zone_InitReference() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  Refs& r = R();
  if (CAM_Zone_tdst_Vars* v = CAM_Zone_Vars(AI_gpst_CurrentInstance)) {
    OBJ_tdst_GameObject* reference = v->mo_Waypoint.Get();
    const i32 type = v->mi_ZoneType;
    // A standard zone may lack a waypoint and then just reports it. A reference zone without one
    // falls through to the error branch below, while a free-camera zone skips both.
    if (type == CAM_C_ZoneStandard || (type == CAM_C_ZoneReference && reference)) {
      if (reference) {
        MATH_tdst_Vector p{0.0f, 0.0f, 0.0f}, local{0.0f, 0.0f, 0.0f}, sight{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_OBJGetPosition_C(reference, &p);
        AI_EvalFunc_MATHGlobalToLocal_C(reference, &p, &local);
        AI_EvalFunc_OBJGetSight_C(reference, &sight);
        v->mv_ReferenceLocalPos = local;
        v->mv_ReferenceSight = sight;
      } else {
        CAM_Report("No waypoint associated with the zone");
      }
    } else if (type != CAM_C_ZoneFreeCamera) {
      MOD_Report("CAM_Zone_InitReference");
      MOD_Report(zone);
      AI_EvalFunc_AITrackStop_C(2);
    }
  }
  // Track 0 goes to the message loop whatever happened above, so a zone reported as wrong still
  // answers its messages.
  AI_EvalFunc_AITrackChange_C(0, r.messages);
  AI_EvalFunc_AITrackStop_C(2);
  return MOD_C_Done;
}

int CAM_Zone_Register() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  Refs& r = R();
  const CAM_Zone_tdst_Vars* v = CAM_Zone_Vars(AI_gpst_CurrentInstance);
  if (v && v->mi_Registered) CAM_Manager_AddZone(Manager(), zone);
  // The reflex is added even when the zone was not given to the manager; its function tests
  // mi_Registered again and then leaves the manager alone.
  AI_EvalFunc_AIReflexAdd_C(zone, zone, kReflexEvent, r.unregisterOnReflex);
  return MOD_C_Done;
}

int CAM_Zone_UnregisterOnReflex() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  Refs& r = R();
  const CAM_Zone_tdst_Vars* v = CAM_Zone_Vars(AI_gpst_CurrentInstance);
  i32 mayLeave = 0;
  MOD_ReadOtherVar(r.gameState, kGsZonesMayLeave, &mayLeave, 4);
  // Three conditions must hold: the game state lets zones leave, the variables exist and the zone
  // is registered. CAM_Zone_Unregister does the same without asking the game state.
  if (mayLeave && v && v->mi_Registered) CAM_Manager_RemoveZone(Manager(), zone);
  return MOD_C_Done;
}

int CAM_Zone_Unregister() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  const CAM_Zone_tdst_Vars* v = CAM_Zone_Vars(AI_gpst_CurrentInstance);
  if (v && v->mi_Registered) CAM_Manager_RemoveZone(Manager(), zone);
  return MOD_C_Done;
}

int CAM_Zone_Messages() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  Refs& r = R();
  CAM_Zone_tdst_Vars* v = CAM_Zone_Vars(AI_gpst_CurrentInstance);
  // At most 256 messages are handled in one run, so a box that keeps filling up cannot hold the
  // track here.
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(zone) != 0 && guard < 256; ++guard) {
    const AI_tdst_Message* next = AI_EvalFunc_MSGGetNext_C(zone);
    if (!next) break;
    // The message is copied first, so the cases below do not depend on the box's own entry after
    // it is cleared.
    const AI_tdst_Message m = *next;
    switch (m.i_Id) {
      case 110:
        // This adds the zone without testing mi_Registered, unlike CAM_Zone_Register.
        CAM_Manager_AddZone(Manager(), zone);
        break;
      case 111:
        CAM_Manager_RemoveZone(Manager(), zone);
        // With the flag at 0, a later state 6 message puts the reflex back but no longer adds the
        // zone to the manager.
        if (v) v->mi_Registered = 0;
        break;
      case 7:
        if (m.i_Type == 3) {
          AI_EvalFunc_MSGClearAll_C(zone);
        } else if (m.i_Type == kStateUnregistered) {
          // The reflex is taken off before its function is run by hand; state 6 adds it again
          // through the registration function.
          AI_EvalFunc_AIReflexRemove_C(zone, zone, kReflexEvent, r.unregisterOnReflex);
          const u32 result = AI_EvalFunc_AIExecute_C(r.unregisterOnReflex);
          // A result that must be passed on ends the run before mi_ZoneState changes, so the zone
          // does not yet count as unregistered.
          if (MOD_PassOn(result)) return static_cast<int>(result);
          if (v) v->mi_ZoneState = kStateUnregistered;
        } else if (m.i_Type == kStateRegistered) {
          // Registration runs again just after a state 5. A state 6 that arrives first, or twice
          // in a row, is merely recorded, which avoids adding a second reflex.
          if (v && v->mi_ZoneState == kStateUnregistered) {
            const u32 result = AI_EvalFunc_AIExecute_C(r.registerZone);
            if (MOD_PassOn(result)) return static_cast<int>(result);
          }
          if (v) v->mi_ZoneState = kStateRegistered;
        }
        break;
      case 2:
        if (m.i_Type == 206) CAM_Manager_ActivateZone(Manager(), zone, 0);
        if (m.i_Type == 207) CAM_Manager_RestoreZone(Manager(), 0);
        break;
      default:
        break;
    }
  }
  AI_EvalFunc_OBJSetTypeFlags_C(zone, kTypeFlagMessagesRead, 0);
  return MOD_C_Done;
}

void CAM_Zone_GetUsedAs(OBJ_tdst_GameObject* zone, i32* out) {
  MOD_ProcFrame frame(zone);
  const CAM_Zone_tdst_Vars* v = CAM_Zone_Vars(frame.Instance());
  *out = v ? v->mi_ZoneUsedAs : 0;
}

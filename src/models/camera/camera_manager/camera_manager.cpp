// The camera manager model: its variables, its state routines, the zone
// selection procedures and the hand-back of the camera after a scripted
// path.
#include "models/camera/camera_manager/camera_manager.h"

#include <array>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "base/log/log.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_zone/camera_zone.h"
#include "models/level/scripted_path/scripted_path.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

using K = MOD_VarKind;

// Decides what drives the camera, such as zones or a scripted path. Procedures and messages write
// mi_RequestedState; the routine on track 2 has CAM_Manager_ApplyRequestedState carry it out,
// which changes mi_State, the track's routine and, except for idle, the camera's mode. In the zone
// state the manager offers the camera zones that hold the tracked actor. Activated zones are
// entered and later restored through mi_SelectedZone, an index into mo_Zones. A scripted path ends
// in EndHandOver, which hands the camera back at once or after a delay. Start puts the first
// routines on tracks 0 and 2.
constexpr i32 kNbLayout = 17 + CAM_C_MaxZones;
// Builds the table at compile time, a row per variable with its byte offset. A new variable needs
// a row here and a higher count in kNbLayout.
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, K kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  one(0, K::Int, "mi_State");
  one(4, K::Float, "mf_HandOverTime");
  one(8, K::Float, "mf_HandOverDelay");
  one(12, K::Int, "mi_RequestedState");
  one(16, K::Int, "mi_ZoneEntered");
  one(20, K::Int, "mi_SelectedZone");
  one(24, K::Int, "mi_DebugShowZone");
  one(28, K::Object, "mo_ScriptedObject");
  one(32, K::Int, "mi_DebugTrace");
  one(36, K::Object, "mo_PreviousTrackedActor");
  one(40, K::Int, "mi_KeepBehaviour");
  one(44, K::Object, "mo_TrackedActor");
  // Slots take four bytes each from offset 52, so slot 10 sits at 92. The next row, at 1252,
  // leaves room for 300 slots.
  for (i32 i = 0; i < CAM_C_MaxZones; ++i) one(52 + 4 * static_cast<u32>(i), K::Object, "mo_Zones");
  one(1252, K::Int, "mi_ZoneCount");
  one(1256, K::Int, "mi_ZoneCursor");
  one(1264, K::Int, "mi_FieldOfViewRestored");
  one(1268, K::Object, "mo_ReturnZone");
  one(1272, K::Object, "mo_Camera");
  // A throw reached during constant evaluation stops the build, so a wrong row count cannot go
  // unnoticed.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

constexpr i32 kPriority = 30;
constexpr i32 kReflexEvent = 6;
constexpr u32 kGameStateKey = 0xcc00008eu, kRewindKey = 0x0a000411u, kHeroKey = 0xcc000431u;
constexpr u32 kGsZonesMayLeave = 224;
constexpr i32 kModeMessage = 114, kZoneMessage = 112, kStartMessage = 110;
// The object a scripted path notifies: its state and its hand-over delay.
constexpr u32 kNotifiedStateAt = 0, kNotifiedDelayAt = 52;
constexpr i32 kNotifiedDelayedState = 6;
constexpr float kRewindLockOut = 1.0f;

// Objects are kept as words and turned into pointers with MOD_Object where a pointer is needed;
// functions are kept as pointers. They are all looked up again together when the stamp asks for
// it.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 manager = 0, camera = 0, gameState = 0, rewind = 0, hero = 0;
  AI_tdst_Function *onStateMessage = nullptr, *zoneState = nullptr, *idleState = nullptr, *scriptedState = nullptr,
                   *onReflex = nullptr, *handOverDelay = nullptr;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    manager = MOD_ResolveObject(CAM_C_ManagerKey);
    camera = MOD_ResolveObject(CAM_C_MainCameraKey);
    gameState = MOD_ResolveObject(kGameStateKey);
    rewind = MOD_ResolveObject(kRewindKey);
    hero = MOD_ResolveObject(kHeroKey);
    onStateMessage = MOD_ResolveFunction(CAM_C_KeyManagerOnStateMessage);
    zoneState = MOD_ResolveFunction(CAM_C_KeyManagerZoneState);
    idleState = MOD_ResolveFunction(CAM_C_KeyManagerIdleState);
    scriptedState = MOD_ResolveFunction(CAM_C_KeyManagerScriptedState);
    onReflex = MOD_ResolveFunction(CAM_C_KeyManagerOnReflex);
    handOverDelay = MOD_ResolveFunction(CAM_C_KeyManagerHandOverDelay);
  }
};

Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

OBJ_tdst_GameObject* Camera() { return MOD_Object(R().camera); }

i32 ZoneCount(CAM_Manager_tdst_Vars* v) { return CAM_Manager_ZoneCount(v); }

// The selected zone's word (codes kept), 0 when no zone is selected.
u32 SelectedZoneWord(CAM_Manager_tdst_Vars* v) {
  const i32 i = v->mi_SelectedZone;
  // An index of -1 stands for no selection; the upper bound keeps a bad index out of the table.
  if (i < 0 || i >= CAM_C_MaxZones) return 0;
  return v->mo_Zones[i].ul_Word;
}

i32 ReadInt(u32 object, u32 at) {
  i32 value = 0;
  MOD_ReadOtherVar(object, at, &value, 4);
  return value;
}

void SendToCamera(OBJ_tdst_GameObject* camera, i32 id, OBJ_tdst_GameObject* sender, OBJ_tdst_GameObject* about,
                  i32 type) {
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = sender;
  m.pst_Object = about;
  m.i_Id = id;
  m.i_Type = type;
  AI_EvalFunc_MSGSend_C(camera, &m);
}

// The zone test of the zone search: the actor's bounding volume or its
// detection zone against the zone's; other detection kinds count as
// outside.
bool HoldsActor(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor) {
  i32 kind = -1;
  if (!MOD_ReadOtherVar(plat::PtrToWord(zone), offsetof(CAM_Zone_tdst_Vars, mi_DetectionKind), &kind, 4)) return false;
  if (kind == 0) return AI_EvalFunc_COLBVIntersect_C(actor, zone) != 0;
  if (kind == 1) return AI_EvalFunc_COLZDEIntersect_C(actor, zone, 2, 2) != 0;
  return false;
}

// The tracked actor goes back to the previous one when that resolves.
void RestoreTrackedActor(CAM_Manager_tdst_Vars* v, const char* warning) {
  if (v->mo_PreviousTrackedActor.Get())
    v->mo_TrackedActor = v->mo_PreviousTrackedActor;
  else
    CAM_Report(warning);
  CAM_Main_SetTrackedActor(Camera(), v->mo_TrackedActor.Get());
}

// The end of every hand-back: the object the path notifies may ask for a
// delay; the rewind lock-out is raised; the camera leaves its father.
void HandBack(OBJ_tdst_GameObject* manager, CAM_Manager_tdst_Vars* v, u32 path) {
  Refs& r = R();
  u32 notified = 0;
  MOD_ReadOtherVar(path, IO_SCRIPTEDPATH_C_NotifyObjectAt, &notified, 4);
  OBJ_tdst_GameObject* notifiedObject = MOD_Object(notified);
  if (notifiedObject && ReadInt(notified, kNotifiedStateAt) == kNotifiedDelayedState) {
    float delay = 0.0f;
    MOD_ReadOtherVar(notified, kNotifiedDelayAt, &delay, 4);
    v->mf_HandOverTime = AI_EvalFunc_TIMEGet_C();
    v->mf_HandOverDelay = delay;
    const i32 zones = CAM_C_ModeZone;
    MOD_WriteOtherVar(r.camera, offsetof(CAM_Main_tdst_Vars, mi_CurrentMode), &zones, 4);
    MOD_WriteOtherVar(r.camera, offsetof(CAM_Main_tdst_Vars, mi_RequestedMode), &zones, 4);
    AI_EvalFunc_AITrackChange_C(2, r.handOverDelay);
  } else {
    i32 changed = 0;
    CAM_Manager_ApplyRequestedState(manager, &changed, 2);
    // The hero's input, switched off by CAM_Manager_ScriptedState, comes back here only if the
    // state really changed and the path notifies an object.
    if (changed && notifiedObject) Tarvek_SetInputEnabled(MOD_Object(r.hero), 1);
  }
  VCR_Control_RaiseAvailableTime(MOD_Object(r.rewind), kRewindLockOut);
  AI_EvalFunc_OBJDetachFather_C(Camera());
  // While this word resolves, CAM_Manager_IdleState asks for the scripted state again, so it has
  // to be cleared once the path is done.
  v->mo_ScriptedObject.ul_Word = 0;
}

// Steps 2 to 6 of the hand-back: without a hand-back of the path (or when it
// was skipped) the zones are asked for; else the current zone's field of
// view comes back once.
void EndHandOver(OBJ_tdst_GameObject* manager, CAM_Manager_tdst_Vars* v) {
  const u32 path = v->mo_ScriptedObject.ul_Word;
  if (ReadInt(path, IO_SCRIPTEDPATH_C_CameraHandBackAt) == 0 || ReadInt(path, IO_SCRIPTEDPATH_C_SkippedAt) != 0) {
    v->mi_RequestedState = CAM_C_StateZones;
  } else if (v->mi_FieldOfViewRestored == 0) {
    v->mi_FieldOfViewRestored = 1;
    u32 zone = 0;
    MOD_ReadOtherVar(R().camera, offsetof(CAM_Main_tdst_Vars, mo_CurrentZone), &zone, 4);
    float fov = 0.0f;
    CAM_Zone_GetFieldOfViewBase(MOD_Object(zone), &fov);
    AI_EvalFunc_CAMSetFieldOfView_C(0, fov);
  }
  HandBack(manager, v, path);
}

}  // namespace

const MOD_tdst_Model CAM_gst_ManagerModel = {"CAM_Manager", kLayout.data(), kNbLayout};

// Writes the corrected count back, so a bad value is logged once and loops over mo_Zones stay
// inside the table: -3 becomes 0, and a count above CAM_C_MaxZones becomes CAM_C_MaxZones.
i32 CAM_Manager_ZoneCount(CAM_Manager_tdst_Vars* v) {
  const i32 n = v->mi_ZoneCount;
  if (n >= 0 && n <= CAM_C_MaxZones) return n;
  const i32 clamped = n < 0 ? 0 : CAM_C_MaxZones;
  LOG_Printf("[Error] CAM_Manager - mi_ZoneCount %d is outside 0-%d: %d is used\n", n, CAM_C_MaxZones, clamped);
  v->mi_ZoneCount = clamped;
  return clamped;
}

void CAM_Report(const char* text) {
  MOD_LogCall("CAM_Report %s", text);
  MOD_Report(text);
}

// ---------------------------------------------------------------------------
// Table routines.

int CAM_Manager_OnStateMessage() {
  OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
  MOD_Report("CAM_Manager_OnStateMessage");
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(manager, [&](const AI_tdst_Message& m) {
    // Messages from other senders are passed over: a state is taken only when the manager sent it
    // to itself. The message type carries the state.
    if (m.i_Id != kModeMessage || MOD_Object(m.pst_Sender.word()) != manager) return;
    v->mi_RequestedState = m.i_Type;
    i32 changed = 0;
    CAM_Manager_ApplyRequestedState(manager, &changed, 2);
  });
  return MOD_C_Done;
}

// Stops track 2 when the camera or the tracked actor is missing. With both present it restarts the
// routine on that track, unless mi_KeepBehaviour is set.
int CAM_Manager_CheckActors() {
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const bool camera = v->mo_Camera.Get() != nullptr, actor = v->mo_TrackedActor.Get() != nullptr;
  if (camera && actor) {
    if (v->mi_KeepBehaviour == 0) {
      // Has to be read before the stop, so that the same routine can be put back.
      AI_tdst_Function* running = AI_EvalFunc_AITrackGet_C(2);
      AI_EvalFunc_AITrackStop_C(2);
      AI_EvalFunc_AITrackChange_C(2, running);
    }
    return MOD_C_Done;
  }
  if (!camera) CAM_Report("CAM_Manager: no camera");
  if (!actor) CAM_Report("CAM_Manager: no tracked actor");
  AI_EvalFunc_AITrackStop_C(2);
  return MOD_C_Done;
}

// Without an entered zone it searches and offers candidates to the camera; with one it makes the
// camera agree with the selection. A new request is applied before either.
int CAM_Manager_ZoneState() {
  OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (v->mi_DebugTrace) MOD_Report("CAM_Manager_ZoneState");
  i32 changed = 0;
  CAM_Manager_ApplyRequestedState(manager, &changed, 2);
  // Track 2 has just been given a routine for the requested state, so the zone work below must not
  // run any more.
  if (changed) return MOD_C_Done;
  OBJ_tdst_GameObject* camera = Camera();
  if (v->mi_ZoneEntered == 0) {
    CAM_Manager_FindZoneForCamera(manager, 0);
    if (v->mi_DebugShowZone == 1) {
      u32 zone = 0;
      MOD_ReadOtherVar(plat::PtrToWord(camera), offsetof(CAM_Main_tdst_Vars, mo_CurrentZone), &zone, 4);
      CAM_Zone_DrawDebug(MOD_Object(zone));
    }
  }
  if (v->mi_ZoneEntered == 1) {
    OBJ_tdst_GameObject* current = nullptr;
    CAM_Main_GetCurrentZoneIfZoneMode(camera, &current);
    OBJ_tdst_GameObject* selected = MOD_Object(SelectedZoneWord(v));
    // Sent again on each run until the camera reports the selected zone as its current one.
    if (current != selected) SendToCamera(camera, kZoneMessage, selected, selected, 0);
  }
  return MOD_C_Done;
}

// A scripted object set by CAM_Manager_StartScriptedCamera turns the request into the scripted
// state; without one, the request is applied as it stands.
int CAM_Manager_IdleState() {
  OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  i32 changed = 0;
  if (v->mo_ScriptedObject.Get()) {
    v->mi_RequestedState = CAM_C_StateScripted;
    CAM_Manager_ApplyRequestedState(manager, &changed, 2);
  }
  CAM_Manager_ApplyRequestedState(manager, &changed, 2);
  return MOD_C_Done;
}

// Waits for the path to finish. As long as it neither plays nor has finished, a pending start is
// sent to it and the hero's input is switched off; once it has finished, EndHandOver takes over.
int CAM_Manager_ScriptedState() {
  OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* path = v->mo_ScriptedObject.Get();
  i32 playing = 0, finished = 0;
  IO_ScriptedPath_IsPlaying(path, &playing);
  IO_ScriptedPath_IsFinished(path, &finished);
  if (!finished) {
    if (playing) return MOD_C_Done;
    i32 pending = 0;
    IO_ScriptedPath_IsStartPending(path, &pending);
    if (pending) AI_EvalFunc_MSGSendId_C(path, kStartMessage, 0);
    Tarvek_SetInputEnabled(MOD_Object(R().hero), 0);
    return MOD_C_Done;
  }
  EndHandOver(manager, v);
  return MOD_C_Done;
}

int CAM_Manager_Init() {
  OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
  Refs& r = R();
  AI_EvalFunc_MSGActivate_C(manager);
  AI_EvalFunc_AISetPriority_C(manager, kPriority);
  if (CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(AI_gpst_CurrentInstance)) {
    for (i32 i = 0; i < CAM_C_MaxZones; ++i) v->mo_Zones[i].ul_Word = 0;
    v->mi_ZoneCursor = 0;
  }
  // A mismatch is only reported; the set-up goes on with the current object.
  if (MOD_Object(r.manager) != manager) CAM_Report("CAM_Manager: the manager is not the object 0xB60024ED");
  const i32 on = 1;
  MOD_WriteOtherVar(r.gameState, kGsZonesMayLeave, &on, 4);
  return MOD_C_Done;
}

// The camera is given its actor before the tracks are assigned. Track 2 begins in the idle state,
// and track 0 goes to the message routine through the return value.
int CAM_Manager_Start() {
  OBJ_tdst_GameObject* manager = AI_gpst_CurrentGameObject;
  Refs& r = R();
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(AI_gpst_CurrentInstance);
  CAM_Main_SetTrackedActor(Camera(), v ? v->mo_TrackedActor.Get() : nullptr);
  AI_EvalFunc_AIReflexAdd_C(manager, manager, kReflexEvent, r.onReflex);
  AI_EvalFunc_AITrackChange_C(2, r.idleState);
  return MOD_SwitchTrack(0, r.onStateMessage);
}

// The address of the flag is cached between calls and looked up again when routines must resolve;
// with a null address nothing is written.
int CAM_Manager_OnReflex() {
  static u8* s_flag = nullptr;
  if (MOD_RoutineMustResolve()) s_flag = MOD_CacheOtherVar(MOD_ResolveObject(kGameStateKey), kGsZonesMayLeave, K::Int);
  if (s_flag) MOD_SetInt(s_flag, 0, 0);
  return MOD_C_Done;
}

int CAM_Manager_HandOverDelay() {
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // The comparison is strict: handed over at 100 s with a delay of 2 s, the zones start on the
  // first run after 102 s, not at 102 s itself.
  if (AI_EvalFunc_TIMEGet_C() - v->mf_HandOverTime > v->mf_HandOverDelay) {
    // Set directly, since HandBack has already put the camera in zone mode. CAM_Manager_ZoneState
    // applies mi_RequestedState on its first run, should that ask for another state.
    v->mi_State = CAM_C_StateZones;
    AI_EvalFunc_AITrackChange_C(2, R().zoneState);
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures.

void CAM_Manager_fn_SetSelectedZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone) {
  MOD_ProcFrame frame(manager);
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  OBJ_tdst_GameObject* z = MOD_Object(plat::PtrToWord(zone));
  if (!z) {
    CAM_Report("CAM_Manager: fn_SetSelectedZone(), Trying to set a NULL zone");
    return;
  }
  if (!v) return;
  const i32 count = ZoneCount(v);
  // The first slot that holds the zone wins. If none does, the old selection stays and the failure
  // is reported.
  for (i32 i = 0; i < count; ++i) {
    if (v->mo_Zones[i].Get() == z) {
      v->mi_SelectedZone = i;
      return;
    }
  }
  CAM_Report("CAM_Manager: fn_SetSelectedZone(), Invalid Index");
  CAM_Report("CAM_Manager: fn_SetSelectedZone(), Invalid Index");
  MOD_Report(z);
}

// Slot order decides between several free camera zones; out is null when there is none.
void CAM_Manager_GetFirstFreecamZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(manager);
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  *out = nullptr;
  if (!v) return;
  const i32 count = ZoneCount(v);
  for (i32 i = 0; i < count; ++i) {
    OBJ_tdst_GameObject* zone = v->mo_Zones[i].Get();
    if (!zone) continue;
    i32 type = 0;
    CAM_Zone_GetZoneType(zone, &type);
    if (type == CAM_C_ZoneFreeCamera) {
      *out = zone;
      return;
    }
  }
}

void CAM_Manager_GetScriptedPathFlag(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  const CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  *out = 0;
  if (v && v->mo_ScriptedObject.Get()) *out = ReadInt(v->mo_ScriptedObject.ul_Word, IO_SCRIPTEDPATH_C_CameraFlagAt);
}

// Selects a zone, switches the tracked actor to the zone's target and has the camera enter it.
// Nothing happens unless the zone state is requested.
void CAM_Manager_ActivateZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone, i32 noEnter) {
  OBJ_tdst_GameObject* camera = Camera();
  MOD_ProcFrame frame(manager);
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  if (!v || !MOD_Object(plat::PtrToWord(zone)) || v->mi_RequestedState != CAM_C_StateZones) return;
  // Without a selected zone the zone selected so far is none.
  if (ReadInt(plat::PtrToWord(zone), offsetof(CAM_Zone_tdst_Vars, mi_IsReturnZone)))
    v->mo_ReturnZone.Set(zone);
  else
    v->mo_ReturnZone.ul_Word = SelectedZoneWord(v);
  // Must follow the storing of the return zone, because it overwrites the index that
  // SelectedZoneWord reads. With slot 2 selected, activating an ordinary zone in slot 5 keeps the
  // zone of slot 2 to return to.
  CAM_Manager_fn_SetSelectedZone(manager, zone);
  // Saved for CAM_Manager_RestoreZone, and for a zone without a target actor, where
  // mo_TrackedActor is cleared below and then taken back from here.
  v->mo_PreviousTrackedActor = v->mo_TrackedActor;
  OBJ_tdst_GameObject* target = nullptr;
  CAM_Zone_GetTargetActor(zone, &target);
  v->mo_TrackedActor.Set(target);
  if (target)
    CAM_Main_SetTrackedActor(camera, target);
  else
    v->mo_TrackedActor = v->mo_PreviousTrackedActor;
  if (noEnter) return;
  v->mi_ZoneEntered = 1;
  // Read back from the table, so a zone that is not listed makes the camera enter the one selected
  // before.
  OBJ_tdst_GameObject* selected = MOD_Object(SelectedZoneWord(v));
  CAM_Main_EnterZone(camera, selected, selected, 1);
}

void CAM_Manager_IsRequestedStateZone(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  const CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  *out = v && v->mi_RequestedState == CAM_C_StateZones ? 1 : 0;
}

// Offers the camera the listed zones that hold the tracked actor, as candidates rather than as a
// final choice. With needFreeCamera set, the first free camera zone is offered when none of them
// was accepted.
void CAM_Manager_FindZoneForCamera(OBJ_tdst_GameObject* manager, i32 needFreeCamera) {
  OBJ_tdst_GameObject* camera = Camera();
  MOD_ProcFrame frame(manager);
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  if (!v) return;
  bool found = false;
  OBJ_tdst_GameObject* actor = v->mo_TrackedActor.Get();
  const i32 count = ZoneCount(v);
  if (actor && count > 0) {
    for (i32 i = 0; i < count; ++i) {
      v->mi_ZoneCursor = i;
      OBJ_tdst_GameObject* zone = v->mo_Zones[i].Get();
      if (!zone || !HoldsActor(zone, actor)) continue;
      // With nothing selected, the first match becomes the selection and skips the link test.
      // Other matches are dropped when the camera's current zone is linked to them.
      if (v->mi_SelectedZone == -1) {
        v->mi_SelectedZone = i;
      } else {
        OBJ_tdst_GameObject* current = nullptr;
        CAM_Main_GetCurrentZoneIfZoneMode(camera, &current);
        i32 linked = 0;
        if (current && current != zone) CAM_Zone_HasLinkedObject(current, &linked, zone);
        if (linked) continue;
      }
      i32 accepted = 0;
      CAM_Main_AddActiveZone(camera, &accepted, zone);
      if (accepted) found = true;
    }
    v->mi_ZoneCursor = 0;
  }
  if (found || !needFreeCamera) return;
  OBJ_tdst_GameObject* freeZone = nullptr;
  CAM_Manager_GetFirstFreecamZone(manager, &freeZone);
  if (freeZone) {
    i32 accepted = 0;
    CAM_Main_AddActiveZone(camera, &accepted, freeZone);
  } else {
    CAM_Report("==> CamWarning: Cannot find any Freecam zone to return after a rewind, camera may stall <==");
  }
}

// Gives the routine of the requested state to the given track and sets changed, which tells a
// calling state routine to stop. An unknown state leaves changed at 0 and mi_State as it was.
void CAM_Manager_ApplyRequestedState(OBJ_tdst_GameObject* manager, i32* changed, i32 track) {
  Refs& r = R();
  OBJ_tdst_GameObject* camera = Camera();
  MOD_ProcFrame frame(manager);
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  *changed = 0;
  if (!v) return;
  const i32 wanted = v->mi_RequestedState;
  // Both sides have to agree: if the manager is in the zone state but the camera has been asked
  // for another mode, the zone state is set up again.
  if (v->mi_State == wanted && ReadInt(r.camera, offsetof(CAM_Main_tdst_Vars, mi_RequestedMode)) == wanted) return;
  switch (wanted) {
    case CAM_C_StateIdle:
      v->mi_State = wanted;
      AI_EvalFunc_AITrackChange_C(track, r.idleState);
      break;
    case CAM_C_StateZones:
      v->mi_State = wanted;
      // Zone mode is set by a direct call, while modes 2, 3 and scripted reach the camera as a
      // message whose type is the state.
      CAM_Main_SetMainState(camera, CAM_C_ModeZone);
      AI_EvalFunc_AITrackChange_C(track, r.zoneState);
      break;
    case CAM_C_StateMode2:
    case CAM_C_StateMode3:
      v->mi_State = wanted;
      SendToCamera(camera, kModeMessage, camera, frame.Object(), wanted);
      AI_EvalFunc_AITrackChange_C(track, r.idleState);
      break;
    case CAM_C_StateScripted:
      v->mi_State = wanted;
      SendToCamera(camera, kModeMessage, camera, frame.Object(), wanted);
      AI_EvalFunc_AITrackChange_C(track, r.scriptedState);
      break;
    default:
      return;
  }
  *changed = 1;
}

void CAM_Manager_GetRequestedState(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  const CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  *out = v ? v->mi_RequestedState : 0;
}

// Records the request without switching; the change comes when CAM_Manager_ApplyRequestedState is
// next called.
void CAM_Manager_StartScriptedCamera(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* path) {
  MOD_ProcFrame frame(manager);
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  if (!v) return;
  v->mo_ScriptedObject.Set(path);
  v->mi_RequestedState = CAM_C_StateScripted;
}

// Goes back to the zone and the actor that CAM_Manager_ActivateZone stored. mi_ZoneEntered drops
// to 0 with or without a return zone, so CAM_Manager_ZoneState searches for zones again.
void CAM_Manager_RestoreZone(OBJ_tdst_GameObject* manager, i32 noEnter) {
  OBJ_tdst_GameObject* camera = Camera();
  MOD_ProcFrame frame(manager);
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* returnZone = v->mo_ReturnZone.Get();
  if (!returnZone) {
    RestoreTrackedActor(
        v, "===> Cam warning, Previous actor is NULL, would have lost sight of tarvek, letting it to current actor <===");
    v->mi_ZoneEntered = 0;
    return;
  }
  // Taken before the selection changes, because the zone being left is passed to
  // CAM_Main_EnterZone below.
  OBJ_tdst_GameObject* remembered = MOD_Object(SelectedZoneWord(v));
  CAM_Manager_fn_SetSelectedZone(manager, returnZone);
  RestoreTrackedActor(
      v, "===> Cam warning, Previous actor is NULL, would have lost sight of tarvek, not setting it back to NULL <===");
  v->mi_ZoneEntered = 0;
  if (!noEnter) CAM_Main_EnterZone(camera, MOD_Object(SelectedZoneWord(v)), remembered, 0);
}

// Ends the scripted camera in the same way as CAM_Manager_ScriptedState does, but without testing
// whether the path has finished.
void CAM_Manager_EndScriptedCamera(OBJ_tdst_GameObject* manager) {
  MOD_ProcFrame frame(manager);
  CAM_Manager_tdst_Vars* v = CAM_Manager_Vars(frame.Instance());
  if (v) EndHandOver(frame.Object(), v);
}

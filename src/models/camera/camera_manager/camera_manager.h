// The camera manager model (CAM_Manager, the one manager object of key
// 0xB60024ED): the registered camera zones, the selected zone, the actor the
// camera tracks, and the five manager states that decide who drives the
// camera: the zones (1), nothing special (0, 2, 3) or a scripted path (4).
// The manager never moves the camera: it calls the camera's procedures and
// sends it messages 112 (go to a zone) and 114 (camera mode).
#pragma once
#include <cstddef>

#include "models/runtime/models.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

constexpr u32 CAM_C_ManagerKey = 0xb60024edu;
constexpr i32 CAM_C_MaxZones = 300;

// Manager states (mi_State, mi_RequestedState).
constexpr i32 CAM_C_StateIdle = 0, CAM_C_StateZones = 1, CAM_C_StateMode2 = 2, CAM_C_StateMode3 = 3,
              CAM_C_StateScripted = 4;

// Keys of the model's AI functions.
constexpr u32 CAM_C_KeyManagerOnStateMessage = 0xb60024f7u, CAM_C_KeyManagerCheckActors = 0xb60024f8u,
              CAM_C_KeyManagerZoneState = 0xb6002509u, CAM_C_KeyManagerIdleState = 0x08000398u,
              CAM_C_KeyManagerScriptedState = 0x320002edu, CAM_C_KeyManagerInit = 0x32000454u,
              CAM_C_KeyManagerStart = 0x32000455u, CAM_C_KeyManagerOnReflex = 0x32002f96u,
              CAM_C_KeyManagerHandOverDelay = 0x55000124u;

// The variable block (byte positions fixed by the model's variables file).
struct CAM_Manager_tdst_Vars {
  i32 mi_State;  // +0 current manager state 0-4
  float mf_HandOverTime;  // +4 game time at which a scripted path handed the camera back
  float mf_HandOverDelay;  // +8 seconds to wait before returning to state 1 after a hand-back
  i32 mi_RequestedState;  // +12 requested manager state 0-4
  i32 mi_ZoneEntered;  // +16 1 after an activation made the camera enter a zone; 0 after a restore
  i32 mi_SelectedZone;  // +20 index of the selected zone in mo_Zones, -1 none
  i32 mi_DebugShowZone;  // +24 1: the zone state traces the camera's current zone
  MOD_tdst_ObjRef mo_ScriptedObject;  // +28 scripted path that holds the camera in state 4
  i32 mi_DebugTrace;  // +32 1: the zone state writes diagnostic texts
  MOD_tdst_ObjRef mo_PreviousTrackedActor;  // +36 tracked actor before the last zone activation
  i32 mi_KeepBehaviour;  // +40 1: the actor check leaves track 2 running
  MOD_tdst_ObjRef mo_TrackedActor;  // +44 actor the camera tracks
  u8 ac_Pad48[4];
  MOD_tdst_Table<MOD_tdst_ObjRef, CAM_C_MaxZones> mo_Zones;  // +52 registered zones, packed from index 0
  i32 mi_ZoneCount;  // +1252 entries used in mo_Zones
  i32 mi_ZoneCursor;  // +1256 index of the zone being examined by the zone search
  u8 ac_Pad1260[4];
  i32 mi_FieldOfViewRestored;  // +1264 1 once the field of view was reset to the current zone's after a hand-back
  MOD_tdst_ObjRef mo_ReturnZone;  // +1268 zone to return to with CAM_Manager_RestoreZone
  MOD_tdst_ObjRef mo_Camera;  // +1272 the main camera object
};
static_assert(offsetof(CAM_Manager_tdst_Vars, mf_HandOverTime) == 4);
static_assert(offsetof(CAM_Manager_tdst_Vars, mi_RequestedState) == 12);
static_assert(offsetof(CAM_Manager_tdst_Vars, mi_SelectedZone) == 20);
static_assert(offsetof(CAM_Manager_tdst_Vars, mo_ScriptedObject) == 28);
static_assert(offsetof(CAM_Manager_tdst_Vars, mo_PreviousTrackedActor) == 36);
static_assert(offsetof(CAM_Manager_tdst_Vars, mo_TrackedActor) == 44);
static_assert(offsetof(CAM_Manager_tdst_Vars, mo_Zones) == 52);
static_assert(offsetof(CAM_Manager_tdst_Vars, mi_ZoneCount) == 1252);
static_assert(offsetof(CAM_Manager_tdst_Vars, mi_ZoneCursor) == 1256);
static_assert(offsetof(CAM_Manager_tdst_Vars, mi_FieldOfViewRestored) == 1264);
static_assert(offsetof(CAM_Manager_tdst_Vars, mo_ReturnZone) == 1268);
static_assert(offsetof(CAM_Manager_tdst_Vars, mo_Camera) == 1272);
static_assert(sizeof(CAM_Manager_tdst_Vars) == 1276);

extern const MOD_tdst_Model CAM_gst_ManagerModel;
inline CAM_Manager_tdst_Vars* CAM_Manager_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<CAM_Manager_tdst_Vars>(CAM_gst_ManagerModel, instance);
}

// The camera models' diagnostics: the text goes to the model diagnostics
// report (which shows nothing) and to the call log.
void CAM_Report(const char* text);

// Table routines (rows of the model link table).
int CAM_Manager_OnStateMessage();
int CAM_Manager_CheckActors();
int CAM_Manager_ZoneState();
int CAM_Manager_IdleState();
int CAM_Manager_ScriptedState();
int CAM_Manager_Init();
int CAM_Manager_Start();
int CAM_Manager_OnReflex();
int CAM_Manager_HandOverDelay();

// Procedures: the manager first; out arguments are written only. A zone
// count outside 0-300 in the variables is brought back into that range.
// Selects the zone by its index among the registered zones; a null or
// unregistered zone changes nothing.
void CAM_Manager_fn_SetSelectedZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
// The first registered zone of type 4 (free camera), or none.
void CAM_Manager_GetFirstFreecamZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out);
// 0 without a scripted path, else the path's camera flag.
void CAM_Manager_GetScriptedPathFlag(OBJ_tdst_GameObject* manager, i32* out);
// Makes the zone the selected one and, unless flagged, the camera enters it.
void CAM_Manager_ActivateZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone, i32 noEnter);
void CAM_Manager_IsRequestedStateZone(OBJ_tdst_GameObject* manager, i32* out);
// Offers the camera every registered zone that holds the tracked actor.
void CAM_Manager_FindZoneForCamera(OBJ_tdst_GameObject* manager, i32 needFreeCamera);
// Switches to the requested state on the given track of the manager; out 1
// when it did.
void CAM_Manager_ApplyRequestedState(OBJ_tdst_GameObject* manager, i32* changed, i32 track);
void CAM_Manager_GetRequestedState(OBJ_tdst_GameObject* manager, i32* out);
// A scripted path asks for the camera (state 4 on the next run).
void CAM_Manager_StartScriptedCamera(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* path);
// Returns to the remembered zone.
void CAM_Manager_RestoreZone(OBJ_tdst_GameObject* manager, i32 noEnter);
// Ends a hand-over to a scripted path at once.
void CAM_Manager_EndScriptedCamera(OBJ_tdst_GameObject* manager);

// Adds the zone to the registered zones: once, never an alternative zone,
// at most 300.
void CAM_Manager_AddZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
// Removes the zone: the last entry takes its place; the camera forgets it.
void CAM_Manager_RemoveZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
// The used entries of mo_Zones: a count from the data outside 0-300 is
// brought into that range (written back), with one error line.
i32 CAM_Manager_ZoneCount(CAM_Manager_tdst_Vars* v);


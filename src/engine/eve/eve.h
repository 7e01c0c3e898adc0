// Event tracks: the engine's timelines.
//
// An object's events data holds a shared list of tracks and one play state
// per track. Each track is a sequence of timed events played forwards or
// backwards once per frame: AI calls, interpolation keys, jumps to labels and
// states restored by the time recorder. Animations play the same tracks.
//
// Every record here may be referenced through 4-byte words (behaviour parts,
// animation blend entries, the recorder), so they come from the default
// allocator and hold P32 words.
#pragma once
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/types.h"

struct WOR_tdst_World;
struct OBJ_tdst_GameObject;

// ---------------------------------------------------------------------------
// Records.

struct EVE_tdst_Event {
  u16 uw_NumFrames;  // duration in 1/60 s
  u16 uw_Flags;      // type (0x17C0), label (0xF000) and the flags below
  u32 p_Data;        // data address, or a packed word (bit 0 set) on compact tracks
};
static_assert(sizeof(EVE_tdst_Event) == 8);

struct EVE_tdst_Track {
  P32<OBJ_tdst_GameObject> pst_GO;  // null: the owner
  P32<EVE_tdst_Event> dst_Event;
  P32<u8> p_Data;  // one block: event data, then the event array when both exist
  u16 uw_NbEvents;
  u16 uw_Flags;
  i16 w_TrackNumber;  // -1: the object itself; else a bone index
  i16 w_Extra;
};
static_assert(sizeof(EVE_tdst_Track) == 20);

struct EVE_tdst_ListTracks {
  P32<EVE_tdst_Track> dst_Track;
  u16 uw_NbTracks;
  u16 uw_Flags;
  u32 ul_RefCount;
};
static_assert(sizeof(EVE_tdst_ListTracks) == 12);

struct EVE_tdst_TrackState {
  float f_Time;
  u16 uw_RingSize;   // ring tracks: capacity; else low half of the AI result word
  u16 uw_RingStart;  // ring tracks: oldest event; else high half of the AI result word
  u16 uw_CurrentEvent;
  u16 uw_Flags;
};
static_assert(sizeof(EVE_tdst_TrackState) == 12);

struct EVE_tdst_ObjectEvents {
  P32<EVE_tdst_ListTracks> pst_ListTracks;
  P32<EVE_tdst_TrackState> pst_States;
  u16 uw_NbStates;
  u16 uw_Pad;
};
static_assert(sizeof(EVE_tdst_ObjectEvents) == 12);

// Event types (uw_Flags & EVE_C_EventTypeMask).
constexpr u16 EVE_C_EventTypeMask = 0x17C0;
constexpr u16 EVE_C_EventLabelMask = 0xF000;
constexpr u16 EVE_C_EventType_Plain = 0x0000;
constexpr u16 EVE_C_EventType_AICall = 0x0040;
constexpr u16 EVE_C_EventType_InterpolationKey = 0x0080;
constexpr u16 EVE_C_EventType_TrackStates = 0x0100;
constexpr u16 EVE_C_EventType_GotoLabel = 0x0200;
constexpr u16 EVE_C_EventType_GotoLabelRestart = 0x0400;
constexpr u16 EVE_C_EventType_RecordedState = 0x1000;

// Event flags.
constexpr u16 EVE_C_EventFlag_RunOnce = 0x0001;
constexpr u16 EVE_C_EventFlag_LoadCleared = 0x0002;
constexpr u16 EVE_C_EventFlag_RootMatrix = 0x0004;
constexpr u16 EVE_C_EventFlag_WaitFalse = 0x0008;
constexpr u16 EVE_C_EventFlag_WaitTrue = 0x0010;
constexpr u16 EVE_C_EventFlag_Symetric = 0x0020;
constexpr u16 EVE_C_EventFlag_Hold = 0x0800;

// Track flags.
constexpr u16 EVE_C_Track_RunningInit = 0x0001;
constexpr u16 EVE_C_Track_Loop = 0x0002;
constexpr u16 EVE_C_Track_StopOnLast = 0x0004;
constexpr u16 EVE_C_Track_AIEvenAnimDriven = 0x0008;
constexpr u16 EVE_C_Track_NeedResolve = 0x0010;
constexpr u16 EVE_C_Track_Ring = 0x0040;
constexpr u16 EVE_C_Track_FileKept = 0x4000;

// List flags.
constexpr u16 EVE_C_List_NoRootMatrix = 0x0001;
constexpr u16 EVE_C_List_Resolved = 0x0002;

// State flags.
constexpr u16 EVE_C_State_Running = 0x1;
constexpr u16 EVE_C_State_Suspended = 0x2;
constexpr u16 EVE_C_State_Done = 0x4;

// Capacities of the recorder's ring tracks.
constexpr u16 EVE_C_RingCapacityLong = 151;
constexpr u16 EVE_C_RingCapacityShort = 27;

inline u16 EVE_w_EventType(const EVE_tdst_Event* e) { return e->uw_Flags & EVE_C_EventTypeMask; }

// ---------------------------------------------------------------------------
// The player context.

extern OBJ_tdst_GameObject* EVE_gpst_CurrentOwner;
extern OBJ_tdst_GameObject* EVE_gpst_CurrentGO;
extern EVE_tdst_ObjectEvents* EVE_gpst_CurrentData;
extern EVE_tdst_ListTracks* EVE_gpst_CurrentListTracks;
extern EVE_tdst_Track* EVE_gpst_CurrentTrack;
extern EVE_tdst_TrackState* EVE_gpst_CurrentState;
extern EVE_tdst_Event* EVE_gpst_CurrentEvent;
extern MATH_tdst_Matrix* EVE_gpst_RootMatrix;
extern float EVE_gf_TimeInEvent;
extern float EVE_gf_TimeBefore;
extern u8 EVE_gb_Restart;
extern u8 EVE_gb_RecorderPlayback;
extern u8 EVE_gb_AnimDriven;
extern float* EVE_gpf_OutQuaternion;
extern MATH_tdst_Vector* EVE_gpst_OutPosition;
extern u32* EVE_gpul_TrackSkipMask;
extern u8 EVE_gb_CaptureRootMatrix;
extern u8 EVE_gb_WriteBoneLocal;
extern u8 EVE_gb_WorldUpdate;

// ---------------------------------------------------------------------------
// Events of a track: the ring rule.

// i modulo n, for n > 0. The ring's indices stay below twice the capacity, so
// one subtraction nearly always does; the division is left for the rest.
inline u32 EVE_Wrap(u32 i, u32 n) {
  if (i < n) return i;
  i -= n;
  return i < n ? i : i % n;
}

// Logical event i of a track (ring tracks map it through the state's ring).
inline EVE_tdst_Event* EVE_GetEvent(EVE_tdst_Track* track, EVE_tdst_TrackState* state, u32 index) {
  if (state && (track->uw_Flags & EVE_C_Track_Ring) && state->uw_RingSize != 0)
    index = EVE_Wrap(index + state->uw_RingStart, state->uw_RingSize);
  return track->dst_Event.get() + index;
}

// Appends a slot to a ring track (oldest overwritten when full); returns it.
inline EVE_tdst_Event* EVE_AppendRingEvent(EVE_tdst_Track* track, EVE_tdst_TrackState* state) {
  EVE_tdst_Event* slot = EVE_GetEvent(track, state, track->uw_NbEvents);
  slot->uw_NumFrames = 0;
  if (track->uw_NbEvents < state->uw_RingSize) {
    track->uw_NbEvents++;
  } else {
    // The start stays below the capacity so that the order survives the
    // 16-bit wrap of a plain counter.
    state->uw_RingStart = static_cast<u16>(EVE_Wrap(state->uw_RingStart + 1u, state->uw_RingSize));
  }
  return slot;
}

// ---------------------------------------------------------------------------
// Playing.

void EVE_UpdateWorld(WOR_tdst_World* world);
i32 EVE_PlayObjectEvents(EVE_tdst_ObjectEvents* data, float* leftover);
i32 EVE_PlayTrack(EVE_tdst_Track* track, EVE_tdst_TrackState* state, i32 bAnimStep, float* leftover);
i32 EVE_PlayRecordedTrack(OBJ_tdst_GameObject* owner, EVE_tdst_ListTracks* list, EVE_tdst_TrackState* state,
                          EVE_tdst_Track* track, float frameTime);
// First event of the label that is not itself a goto; -1 when none.
i32 EVE_FindLabel(EVE_tdst_Track* track, u16 label, float* timeBefore);
// The event holding time t of a track, and the time inside it.
void EVE_FindEventAtTime(EVE_tdst_Track* track, EVE_tdst_TrackState* state, float t, u16* index, float* time);
void EVE_SetAllTracksToLabelTime(float t);
void EVE_RunAICall(EVE_tdst_Event* event);

// Track operations.
void EVE_ResetTrack(EVE_tdst_ObjectEvents* data, u32 index);
void EVE_ResetAllTracks(EVE_tdst_ObjectEvents* data);
void EVE_ActivateTrack(EVE_tdst_TrackState* state, i32 bActive);
void EVE_ActivateAllTracks(EVE_tdst_ObjectEvents* data, i32 bActive);
void EVE_SuspendTrack(EVE_tdst_TrackState* state, i32 bSuspend);
void EVE_SuspendAllTracks(EVE_tdst_ObjectEvents* data, i32 bSuspend);
u16 EVE_GetTrackFrameCount(EVE_tdst_ListTracks* list, u32 index);
void EVE_GetTrackTime(EVE_tdst_ObjectEvents* data, u32 index, float* current, float* total);
void EVE_SetAllTracksTime(EVE_tdst_ObjectEvents* data, float t);
void EVE_SetAllTracksToEnd(EVE_tdst_ObjectEvents* data);

// ---------------------------------------------------------------------------
// Lifetime.

// A new events data for the object (an empty list with one owner, no
// states), stored in its behaviour part.
EVE_tdst_ObjectEvents* EVE_CreateObjectEvents(OBJ_tdst_GameObject* object);
// A state array of one state per track, zeroed, on the holder.
void EVE_AllocStates(EVE_tdst_ObjectEvents* holder, EVE_tdst_ListTracks* list);
void EVE_ReleaseListTracks(EVE_tdst_ListTracks* list);
void EVE_FreeObjectEvents(OBJ_tdst_GameObject* object);
EVE_tdst_ObjectEvents* EVE_CreateRingTracks(u32 countA, u16 capacityA, u32 countB, u16 capacityB);
void EVE_FreeRecorderEvents(EVE_tdst_ObjectEvents* data);
void EVE_PreallocTrackEvent(EVE_tdst_Track* track, EVE_tdst_TrackState* state, u16 type, u16 flags,
                            OBJ_tdst_GameObject* object);

// ---------------------------------------------------------------------------
// Event-track files and post-load steps.

// Loader callback of event-track lists: the EVE_tdst_ListTracks read from the
// file at position, or null for an empty or bad file.
void* EVE_LoadListTracks(u32 position);
void EVE_AttachListTracks(OBJ_tdst_GameObject* object, i32 bAddRef);
void EVE_ResolveListTracks(EVE_tdst_ListTracks* list);
void EVE_ResolveTrack(EVE_tdst_ListTracks* list, EVE_tdst_Track* track);
void EVE_ResolveAICallNodes(EVE_tdst_Event* event);
void EVE_DuplicateEvents(OBJ_tdst_GameObject* source, OBJ_tdst_GameObject* target);
EVE_tdst_ObjectEvents* EVE_DuplicateObjectEvents(EVE_tdst_ObjectEvents* data);

// ---------------------------------------------------------------------------
// Interpolation keys.

constexpr u16 EVE_C_Key_Invalid = 0xFFFF;
constexpr u16 EVE_C_Key_PointMask = 0x0003;
constexpr u16 EVE_C_Key_Matrix = 0x0004;
constexpr u16 EVE_C_Key_SpeedCurve = 0x0008;
constexpr u16 EVE_C_Key_Quaternion = 0x0010;
constexpr u16 EVE_C_Key_BoneAttach = 0x0020;
constexpr u16 EVE_C_Key_OwnEnd = 0x0040;
constexpr u16 EVE_C_Key_Quat8 = 0x0800;
constexpr u16 EVE_C_Key_Quat16 = 0x1000;
constexpr u16 EVE_C_Key_Quat24 = 0x2000;

u16 EVE_GetKeyType(EVE_tdst_Event* event);
MATH_tdst_Vector* EVE_GetKeyPosition(EVE_tdst_Event* event);
MATH_tdst_Matrix* EVE_GetKeyMatrix(EVE_tdst_Event* event);
void* EVE_GetKeyQuaternionData(EVE_tdst_Event* event, u16 type);
void* EVE_GetKeyEnd(EVE_tdst_Event* event);
u32* EVE_GetKeySpeedCurve(EVE_tdst_Event* event);
void EVE_GetKeyQuaternion(MATH_tdst_Quaternion* out, EVE_tdst_Event* event);
void EVE_SetKeyQuaternion(EVE_tdst_Event* event, const MATH_tdst_Quaternion* q);
float EVE_EvalSpeedCurve(EVE_tdst_Event* event, float t);
void EVE_InterpolateKeyRotation(OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out, EVE_tdst_Event* event,
                                EVE_tdst_Event* next, float t);
void EVE_SetKeyRotation(MATH_tdst_Matrix* out, EVE_tdst_Event* event, i32 bEnd);
void EVE_PlayKey(EVE_tdst_Event* event);
void EVE_PreallocKeyEvents(EVE_tdst_Track* track, EVE_tdst_TrackState* state, u16 eventType, u16 keyType);

// Recorded states (restored while the recorder rewinds).
void EVE_PlayStateEvent(EVE_tdst_Event* event, EVE_tdst_TrackState* state);
void EVE_PlayTrackStatesEvent(EVE_tdst_Event* event);
void EVE_PreallocStateEvents(EVE_tdst_Track* track, EVE_tdst_TrackState* state, u16 type, u16 subtype,
                             OBJ_tdst_GameObject* object);

/*
 * Moves a door between a closed and an open placement, by sliding or turning, under a state
 * machine fed by messages and the clock. Setup works out both placements, Init restores the saved
 * state and may start the run function on track 2, Messages changes state and flags, and Run moves
 * the door by elapsed time. They share the instance's variable block, read through fixed offsets.
 * Setup must come before Init, since restoring an open door uses the placement Setup stored.
 * Sounds, collision, grid marks and the hub's listeners follow the state changes.
 */
#include "models/mechanisms/io_door/io_door.h"

#include <array>
#include <cmath>

#include "ai/library/ai_bv.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "sound/sndi/sndi.h"

namespace {

// Keys by which Resolved finds the two functions that are put on tracks: the message handler on
// track 0 and the run function on track 2.
constexpr u32 kMessages = 0x080013D8u, kRun = 0x080013DAu;
constexpr i32 kFactInteger = 0x20;
// Recorder bits that Setup tests: the first for every door, the second for a sliding one, the
// third for a turning one. A missing bit is reported, but setup goes on.
constexpr i32 kCustomTrigger = 4096, kCustomMove = 256, kCustomTurn = 512;
constexpr u32 kTypeFlagDoor = 1, kTypeFlagIdle = 0x4000;
constexpr i32 kAllCollision = 255;
// A type has meaning only together with its id: type 1 is a save under id 7 and a drive under id
// 213. Ids 110 and 111 are handled without looking at the type.
constexpr i32 kSwitchId = 2, kSaveId = 7, kOpenId = 110, kStopId = 111, kDriveId = 213, kAskId = 252;
constexpr i32 kOpenType = 206, kCloseType = 207, kFreeType = 250, kAnsweredType = 251, kClosedType = 253,
              kHubType = 352, kSaveType = 1, kDriveType = 1;
// Run goes through these in the order 4, 5, 6, 1, 2, 3 and back to 0, not in numeric order.
// SaveState keeps the value in four bits, so a new state must stay below 16.
constexpr i32 kClosed = 0, kCloseStart = 1, kClosing = 2, kClosedAgain = 3, kOpenStart = 4, kOpening = 5,
              kOpen = 6;
// Distance between two neighbouring marks when a line is written to the grid.
constexpr float kGridStep = 0.2f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

using K = MOD_VarKind;
// The size is written by hand and handed on through kLayout.size(). A row too many does not
// compile, but a row too few leaves an empty entry that is still counted, so change the number
// together with the rows.
constexpr std::array<MOD_tdst_VarLayout, 52> kLayout = {{
    {IODOOR_C_AnswerRequested, K::Int, K::Int, {}, "mi_AnswerRequested"},
    {IODOOR_C_PlateFree, K::Int, K::Int, {}, "mi_PlateFree"},
    {IODOOR_C_Locked, K::Int, K::Int, {}, "mi_Locked"},
    {IODOOR_C_State, K::Int, K::Int, {}, "mi_State"},
    {IODOOR_C_StateTime, K::Float, K::Float, {}, "mf_StateTime"},
    {IODOOR_C_ReopenRequested, K::Int, K::Int, {}, "mi_ReopenRequested"},
    {IODOOR_C_GridAxis, K::Vector, K::Vector, {}, "mv_GridAxis"},
    {IODOOR_C_CollisionWhenOpen, K::Int, K::Int, {}, "mi_CollisionWhenOpen"},
    {IODOOR_C_CollisionWhileOpening, K::Int, K::Int, {}, "mi_CollisionWhileOpening"},
    {IODOOR_C_OpenTime, K::Float, K::Float, {}, "mf_OpenTime"},
    {IODOOR_C_StopSound, K::Int, K::Int, {}, "mi_StopSound"},
    {IODOOR_C_ToggleCollision, K::Int, K::Int, {}, "mi_ToggleCollision"},
    {IODOOR_C_GridClosedValue, K::Int, K::Int, {}, "mi_GridClosedValue"},
    {IODOOR_C_MoveSound, K::Int, K::Int, {}, "mi_MoveSound"},
    {IODOOR_C_CloseStartHandle, K::Int, K::Int, {}, "mi_CloseStartHandle"},
    {IODOOR_C_OpenStartSound, K::Int, K::Int, {}, "mi_OpenStartSound"},
    {IODOOR_C_IOKey, K::Int, K::Int, {}, "mi_IOKey"},
    {IODOOR_C_Enabled, K::Int, K::Int, {}, "mi_Enabled"},
    {IODOOR_C_ClosedSoundHandle, K::Int, K::Int, {}, "mi_ClosedSoundHandle"},
    {IODOOR_C_OpenAtStart, K::Int, K::Int, {}, "mi_OpenAtStart"},
    {IODOOR_C_ModelActivated, K::Int, K::Int, {}, "mi_ModelActivated"},
    {IODOOR_C_CollisionWhenClosed, K::Int, K::Int, {}, "mi_CollisionWhenClosed"},
    {IODOOR_C_RotationAxis, K::Vector, K::Vector, {}, "mv_RotationAxis"},
    {IODOOR_C_CloseStartSound, K::Int, K::Int, {}, "mi_CloseStartSound"},
    {IODOOR_C_ClosedSoundMode, K::Int, K::Int, {}, "mi_ClosedSoundMode"},
    {IODOOR_C_OpenPlacement, K::Vector, K::Vector, {}, "mv_OpenPlacement"},
    {IODOOR_C_Translation, K::Vector, K::Vector, {}, "mv_Translation"},
    {IODOOR_C_StopSoundMode, K::Int, K::Int, {}, "mi_StopSoundMode"},
    {IODOOR_C_RotationAngle, K::Float, K::Float, {}, "mf_RotationAngle"},
    {IODOOR_C_GridMode, K::Int, K::Int, {}, "mi_GridMode"},
    {IODOOR_C_CloseMoveHandle, K::Int, K::Int, {}, "mi_CloseMoveHandle"},
    {IODOOR_C_AskBeforeClosing, K::Int, K::Int, {}, "mi_AskBeforeClosing"},
    {IODOOR_C_LocalOffset, K::Vector, K::Vector, {}, "mv_LocalOffset"},
    {IODOOR_C_GridHalfLength, K::Float, K::Float, {}, "mf_GridHalfLength"},
    {IODOOR_C_GridOpenValue, K::Int, K::Int, {}, "mi_GridOpenValue"},
    {IODOOR_C_Activators, K::Array1, K::Object, {IODOOR_C_NbActivators, 0, 0}, "ao_Activators"},
    {IODOOR_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IODOOR_C_WaitForPlate, K::Int, K::Int, {}, "mi_WaitForPlate"},
    {IODOOR_C_CloseDuration, K::Float, K::Float, {}, "mf_CloseDuration"},
    {IODOOR_C_ClosedPlacement, K::Vector, K::Vector, {}, "mv_ClosedPlacement"},
    {IODOOR_C_ClosedEffect, K::Int, K::Int, {}, "mi_ClosedEffect"},
    {IODOOR_C_CollisionWhileClosing, K::Int, K::Int, {}, "mi_CollisionWhileClosing"},
    {IODOOR_C_CloseStartSoundMode, K::Int, K::Int, {}, "mi_CloseStartSoundMode"},
    {IODOOR_C_OpenDuration, K::Float, K::Float, {}, "mf_OpenDuration"},
    {IODOOR_C_GridBoxMin, K::Vector, K::Vector, {}, "mv_GridBoxMin"},
    {IODOOR_C_StopSoundHandle, K::Int, K::Int, {}, "mi_StopSoundHandle"},
    {IODOOR_C_GridBoxMax, K::Vector, K::Vector, {}, "mv_GridBoxMax"},
    {IODOOR_C_MoveSoundMode, K::Int, K::Int, {}, "mi_MoveSoundMode"},
    {IODOOR_C_OpenMoveHandle, K::Int, K::Int, {}, "mi_OpenMoveHandle"},
    {IODOOR_C_ClosedSound, K::Int, K::Int, {}, "mi_ClosedSound"},
    {IODOOR_C_OpenStartSoundMode, K::Int, K::Int, {}, "mi_OpenStartSoundMode"},
    {IODOOR_C_OpenStartHandle, K::Int, K::Int, {}, "mi_OpenStartHandle"},
}};

// Results of the lookups, shared by all doors. The hub and the effect are held as words and turned
// into pointers at each use, while the model and the functions are held as pointers.
struct Refs {
  u32 hub = 0;
  u32 effect = 0;
  AI_tdst_Model* asking = nullptr;
  AI_tdst_Function* messages = nullptr;
  AI_tdst_Function* run = nullptr;
};
// Looks everything up again whenever the stamp asks for it, and otherwise returns the stored
// results. Callers ask here at each use, so they do not hold on to results from before a refresh.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.asking = MOD_ResolveModel(IODOOR_C_AskingModel);
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.effect = MOD_ResolveObject(IODOOR_C_ClosedEffectObject);
    s_refs.messages = MOD_ResolveFunction(kMessages);
    s_refs.run = MOD_ResolveFunction(kRun);
  }
  return s_refs;
}

i32 Int(const u8* v, u32 at) { return MOD_GetInt(v, at); }
void Set(u8* v, u32 at, i32 value) { MOD_SetInt(v, at, value); }
float Float(const u8* v, u32 at) { return MOD_GetFloat(v, at); }
// Returns a copy, so a vector read earlier keeps its value when the block is written afterwards.
MATH_tdst_Vector Vec(const u8* v, u32 at) {
  MATH_tdst_Vector out;
  MOD_GetVector(v, at, &out);
  return out;
}
// The test is exact: an axis of length 0.001 counts as set, and so does one holding a value that
// is not a number.
bool IsNull(const MATH_tdst_Vector& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
MATH_tdst_Vector Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MATH_tdst_Vector Scale(const MATH_tdst_Vector& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Length(const MATH_tdst_Vector& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// The factor is not clamped here. Going from 2 to 6 with t = 0.25 gives 3, while t = 1.5 would
// give 8, beyond the end. Run clamps its factor before it calls Place.
MATH_tdst_Vector Lerp(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector s{};
  AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}
// Decides whether the two placements are read as sights or as positions. Setup chooses by
// translation and offset instead, so the data must give an axis exactly when both of those are
// null, or the placements are misread.
bool Rotates(const u8* v) { return !IsNull(Vec(v, IODOOR_C_RotationAxis)); }

// The sight t of the way from a to b along the arc between them (a half
// turn goes round a perpendicular axis, never through a null sight).
MATH_tdst_Vector Slerp(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float t) {
  MATH_tdst_Vector out;
  AI_EvalFunc_MATHVecSlerp_C(&a, &b, t, &out);
  return out;
}

// The door t of the way from one placement to the other; placements that are
// not numbers (bad data) leave it where it is.
void Place(OBJ_tdst_GameObject* door, const u8* v, u32 from, u32 to, float t) {
  const MATH_tdst_Vector a = Vec(v, from), b = Vec(v, to);
  const MATH_tdst_Vector p = Rotates(v) ? Slerp(a, b, t) : Lerp(a, b, t);
  if (!MATH_IsFiniteVector(&p)) return;
  // Both branches set an absolute placement computed from the two ends, so repeated calls do not
  // add up rounding errors.
  if (Rotates(v))
    AI_EvalFunc_OBJOrientBySight_C(door, &p, &kUp);
  else
    AI_EvalFunc_OBJSetPosition_C(door, &p);
}

// The share of the way from the placement `from` that a translating door
// has gone.
float Travelled(OBJ_tdst_GameObject* door, const u8* v, u32 from) {
  // With closed at x = 0, open at x = 4 and the door at x = 1, the result is 0.25 from the closed
  // end and 0.75 from the open end. Equal placements return 0 rather than divide by zero.
  const float whole = Length(Sub(Vec(v, IODOOR_C_ClosedPlacement), Vec(v, IODOOR_C_OpenPlacement)));
  if (whole == 0.0f) return 0.0f;
  return Length(Sub(Position(door), Vec(v, from))) / whole;
}

// A sound of the door: its handle, or -1 when the door has none.
i32 Play(OBJ_tdst_GameObject* door, const u8* v, u32 sound, u32 mode) {
  const i32 event = Int(v, sound);
  if (event == 0) return -1;
  return AI_EvalFunc_SNDPlayMenuSound_C(door, Int(v, mode), static_cast<u32>(event));
}
// Skips -1, the value Play returns when there is no sound. The stored handle is left as it was, so
// a caller that tests for -1 later must write it itself.
void Stop(const u8* v, u32 handle) {
  const i32 h = Int(v, handle);
  if (h != -1) SNDI_Stop(h, 0.0f);
}

// The word before the elements is skipped, so slot 2 lies 12 bytes after the array's start.
// Callers treat a null result as a free slot.
OBJ_tdst_GameObject* Activator(const u8* v, i32 k) {
  return MOD_Object(MOD_GetObjectWord(v, IODOOR_C_Activators + 4 + 4 * static_cast<u32>(k)));
}

// Run calls this when an opening completes. A value of -1 means the door has no key, and nothing
// is sent.
void TellHub(OBJ_tdst_GameObject* door, i32 value) {
  if (value == -1) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kSwitchId;
  m.i_Type = kHubType;
  m.i_Value = value;
  m.pst_Sender = door;
  IO_ListenerHub_SendToListeners(MOD_Object(Resolved().hub), &m);
}

// Mode 1 marks a line centred on the door and mode 2 a box; other modes mark nothing. With a unit
// axis and a half length of 1.5, the line starts 1.5 behind the door and is 3 long.
void MarkGrid(OBJ_tdst_GameObject* door, const u8* v, i32 value) {
  const i32 mode = Int(v, IODOOR_C_GridMode);
  if (mode == 1) {
    MATH_tdst_Vector axis, local = Vec(v, IODOOR_C_GridAxis);
    AI_EvalFunc_MATHLocalToGlobal_C(door, &local, &axis);
    const float h = Float(v, IODOOR_C_GridHalfLength);
    const MATH_tdst_Vector start = Sub(Position(door), Scale(axis, h)), along = Scale(axis, 2.0f * h);
    IO_Door_MarkGridLine(door, &start, &along, value);
  } else if (mode == 2) {
    // Setup stored this box around the closed door, so it stays there when the door has moved.
    const MATH_tdst_Vector lo = Vec(v, IODOOR_C_GridBoxMin), hi = Vec(v, IODOOR_C_GridBoxMax);
    AI_EvalFunc_GRIDAddValueInRect_C(door, &lo, &hi, value);
  }
}

// The drive to a fraction of the way (message 213).
void Drive(OBJ_tdst_GameObject* door, u8* v, float t) {
  const bool rotates = Rotates(v);
  const MATH_tdst_Vector closed = Vec(v, IODOOR_C_ClosedPlacement), open = Vec(v, IODOOR_C_OpenPlacement);
  // A turning door's placements are sights: it is driven to the sight t of
  // the way, never to a sight taken as a position.
  const MATH_tdst_Vector target = rotates ? Slerp(closed, open, t) : Lerp(closed, open, t);
  if (!MATH_IsFiniteVector(&target)) return;
  const MATH_tdst_Vector now = rotates ? Sight(door) : Position(door);
  // The door is already at the target, so its motion has ended. Clearing the handles to -1
  // matters, because the move sound below starts only when no close-move handle is stored.
  if (AIC_VectorsEqual(&target, &now)) {
    Stop(v, IODOOR_C_CloseMoveHandle);
    Stop(v, IODOOR_C_OpenMoveHandle);
    Set(v, IODOOR_C_CloseMoveHandle, -1);
    Set(v, IODOOR_C_OpenMoveHandle, -1);
    return;
  }
  // Compares the distances from the closed placement: with closed at 0, the door at 1 and the
  // target at 3, d1 = 3 exceeds d0 = 1 and the door is moving towards open.
  const float d1 = Length(Sub(closed, target)), d0 = Length(Sub(closed, now));
  const bool open6 = Int(v, IODOOR_C_State) == kOpen;
  // The handle test keeps a series of drive messages from starting the sound again at each one.
  // The two ends of the way are left out.
  auto moveSound = [&]() {
    if (open6 && t != 0.0f && t != 1.0f && Int(v, IODOOR_C_CloseMoveHandle) == -1 && Int(v, IODOOR_C_StopSound) != 0)
      Set(v, IODOOR_C_CloseMoveHandle, Play(door, v, IODOOR_C_MoveSound, IODOOR_C_MoveSoundMode));
  };
  if (d1 > d0) {
    moveSound();
  } else {
    Set(v, IODOOR_C_OpenMoveHandle, -1);
    if (open6) {
      if (t == 1.0f || t == 0.0f) {
        if (t == 1.0f)
          Set(v, IODOOR_C_CloseStartHandle, Play(door, v, IODOOR_C_CloseStartSound, IODOOR_C_CloseStartSoundMode));
        else
          Set(v, IODOOR_C_ClosedSoundHandle, Play(door, v, IODOOR_C_ClosedSound, IODOOR_C_ClosedSoundMode));
        Set(v, IODOOR_C_OpenMoveHandle, -1);
        Set(v, IODOOR_C_CloseMoveHandle, -1);
      } else {
        moveSound();
      }
    }
  }
  // Drive changes neither State nor StateTime. If Run is opening or closing the door, its next
  // pass places the door by its own clock and overrides this placement.
  if (rotates)
    AI_EvalFunc_OBJOrientBySight_C(door, &target, &kUp);
  else
    AI_EvalFunc_OBJSetPosition_C(door, &target);
}

}  // namespace

const MOD_tdst_Model IODOOR_gst_Model = {"IO_Door", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_Door_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IODOOR_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_Door_Setup() {
  OBJ_tdst_GameObject* door = AI_gpst_CurrentGameObject;
  AI_EvalFunc_AISetPriority_C(door, 64);
  AI_EvalFunc_MSGActivate_C(door);
  AI_EvalFunc_OBJSetTypeFlags_C(door, kTypeFlagDoor, 0);
  u8* v = IO_Door_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(door, kCustomTrigger))
    AIC_ReportError("IO_Door : the door is not kept by the recorder", door);
  if (Int(v, IODOOR_C_Owner) == -1) AIC_ReportError("IO_Door : the owner key is not set", door);
  // RestoreState sets flags for the saved bits that are 1 but does not clear the others, so these
  // three must be zero before Init calls it.
  Set(v, IODOOR_C_Locked, 0);
  Set(v, IODOOR_C_PlateFree, 0);
  Set(v, IODOOR_C_ReopenRequested, 0);
  // The door must stand closed when Setup runs, since its present position, or its present sight
  // for a turning door, becomes the closed placement.
  const MATH_tdst_Vector at = Position(door);
  MOD_SetVector(v, IODOOR_C_ClosedPlacement, &at);
  const MATH_tdst_Vector translation = Vec(v, IODOOR_C_Translation), offset = Vec(v, IODOOR_C_LocalOffset);
  MATH_tdst_Vector open;
  // A translation wins over a local offset, and the door turns only when both are null. A door at
  // (10, 0, 0) with translation (0, 0, 3) opens at (10, 0, 3).
  if (!IsNull(translation)) {
    open = Add(at, translation);
    if (!AI_EvalFunc_VCRObjectHasCustomBits_C(door, kCustomMove))
      AIC_ReportError("IO_Door : the moving door is not kept by the recorder", door);
  } else if (IsNull(offset)) {
    // A turning door keeps sights instead of positions: the open one is the present sight turned
    // about the world axis by the given angle. The closed position stored above is replaced by the
    // sight.
    const MATH_tdst_Vector sight = Sight(door), localAxis = Vec(v, IODOOR_C_RotationAxis);
    MATH_tdst_Vector axis;
    AI_EvalFunc_MATHLocalToGlobal_C(door, &localAxis, &axis);
    AI_EvalFunc_MATHVecRotate_C(&sight, &axis, Float(v, IODOOR_C_RotationAngle), &open);
    MOD_SetVector(v, IODOOR_C_ClosedPlacement, &sight);
    if (!AI_EvalFunc_VCRObjectHasCustomBits_C(door, kCustomTurn))
      AIC_ReportError("IO_Door : the turning door is not kept by the recorder", door);
  } else {
    MATH_tdst_Vector world;
    // This offset is given in the door's own frame, so it is converted before it is added to the
    // position.
    AI_EvalFunc_MATHLocalToGlobal_C(door, &offset, &world);
    open = Add(at, world);
    if (!AI_EvalFunc_VCRObjectHasCustomBits_C(door, kCustomMove))
      AIC_ReportError("IO_Door : the moving door is not kept by the recorder", door);
  }
  MOD_SetVector(v, IODOOR_C_OpenPlacement, &open);
  if (Int(v, IODOOR_C_GridMode) != 0) {
    MATH_tdst_Vector lo, hi;
    // The bounds are relative to the door, so its position is added to get the world box that
    // MarkGrid uses in mode 2.
    AI_EvalFunc_COLGetBVMin_C(door, &lo);
    AI_EvalFunc_COLGetBVMax_C(door, &hi);
    lo = Add(at, lo);
    hi = Add(at, hi);
    MOD_SetVector(v, IODOOR_C_GridBoxMin, &lo);
    MOD_SetVector(v, IODOOR_C_GridBoxMax, &hi);
  }
  return MOD_C_Done;
}

// Restores the saved state first, then brings collision and sounds in line with it, so the order
// of the calls matters. A result from SyncState other than done ends Init early and is passed on.
int IO_Door_Init() {
  OBJ_tdst_GameObject* door = AI_gpst_CurrentGameObject;
  u8* v = IO_Door_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  IO_Door_RestoreState(door);
  AI_EvalFunc_AITrackChange_C(0, refs.messages);
  // Sets the closed collision as a base; SyncState then replaces it with the value for the
  // restored state, such as the open one for a door saved open.
  IO_Door_SetCollision(door, Int(v, IODOOR_C_CollisionWhenClosed));
  const int synced = IO_Door_SyncState();
  if (synced != MOD_C_Done) return synced;
  IO_Door_MarkGridClosed(door);
  // A disabled door returns before it gets its hub key or opens at start. Its message function is
  // already on track 0 by then.
  if (!Int(v, IODOOR_C_Enabled)) {
    AI_EvalFunc_OBJSetTypeFlags_C(door, kTypeFlagIdle, 0);
    return MOD_C_Done;
  }
  if (IO_ListenerHub_IsEnabled()) IO_ListenerHub_SetKey(MOD_Object(refs.hub), door, Int(v, IODOOR_C_IOKey));
  // Entering at the open-start state rather than at closed skips the start sound and the collision
  // change that Run makes for a closed door.
  if (Int(v, IODOOR_C_OpenAtStart)) {
    Set(v, IODOOR_C_State, kOpenStart);
    AI_EvalFunc_AITrackChange_C(2, refs.run);
  } else {
    AI_EvalFunc_OBJSetTypeFlags_C(door, kTypeFlagIdle, 0);
  }
  return MOD_C_Done;
}

// Turns each message into changes of state, flags and StateTime, and leaves the motion to Run,
// except for a drive, which moves the door at once.
int IO_Door_Messages() {
  OBJ_tdst_GameObject* door = AI_gpst_CurrentGameObject;
  u8* v = IO_Door_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  const bool wait = Int(v, IODOOR_C_WaitForPlate) != 0;
  MOD_ForEachMessage(door, [&](const AI_tdst_Message& m) {
    // Read anew for each message, because an earlier one in the same pass may have changed it.
    // Within one message it keeps the value from before that message.
    const i32 state = Int(v, IODOOR_C_State);
    if (m.i_Id == kSwitchId) {
      if (m.i_Type == kOpenType) {
        OBJ_tdst_GameObject* sender = m.pst_Sender.get();
        bool known = false;
        // A sender already stored is not stored twice, so it is told of a closing once. When all
        // slots are taken, a new sender is not remembered.
        for (i32 k = 0; k < IODOOR_C_NbActivators; ++k) known = known || (sender && Activator(v, k) == sender);
        if (!known) {
          for (i32 k = 0; k < IODOOR_C_NbActivators; ++k)
            if (!Activator(v, k)) {
              MOD_SetObjectWord(v, IODOOR_C_Activators + 4 + 4 * static_cast<u32>(k), plat::PtrToWord(sender));
              break;
            }
        }
        // A sender with this model makes Run skip the wait for the plate and ask before closing,
        // whatever the door's own settings are.
        if (sender && refs.asking && AI_EvalFunc_AIHasModel_C(sender, refs.asking)) Set(v, IODOOR_C_ModelActivated, 1);
        // Without this, Run would carry out the last closing step and stop its track instead of
        // opening the door.
        if (state == kClosedAgain) Set(v, IODOOR_C_State, kClosed);
        // If Run is already on the track, a flag asks it to turn the door round from where it is;
        // otherwise the track is started. Testing refs.run as well keeps a missing function from
        // matching an empty track.
        if (AI_EvalFunc_AITrackGet_C(2) == refs.run && refs.run)
          Set(v, IODOOR_C_ReopenRequested, 1);
        else
          AI_EvalFunc_AITrackChange_C(2, refs.run);
      } else if (m.i_Type == kCloseType || m.i_Type == kAnsweredType) {
        // Only a fully open door reacts. It goes straight to closing, without waiting for the
        // plate or for the rest of the open time.
        if (state == kOpen) Set(v, IODOOR_C_State, kCloseStart);
      } else if (m.i_Type == kFreeType) {
        Set(v, IODOOR_C_PlateFree, 1);
      } else if (m.i_Type == kClosedType) {
        Set(v, IODOOR_C_State, kClosedAgain);
      }
    } else if (m.i_Id == kSaveId) {
      if (m.i_Type == kSaveType) IO_Door_SaveState(door);
    } else if (m.i_Id == kOpenId) {
      // The door has not begun to move, so it simply stays open for one more period. Opened at
      // time 10 with an open time of 3, StateTime becomes 13 and Run holds the door until 16.
      if (state == kCloseStart) {
        if (wait) Set(v, IODOOR_C_PlateFree, 0);
        MOD_SetFloat(v, IODOOR_C_StateTime, Float(v, IODOOR_C_StateTime) + Float(v, IODOOR_C_OpenTime));
        Stop(v, IODOOR_C_StopSoundHandle);
        Stop(v, IODOOR_C_CloseStartHandle);
        Set(v, IODOOR_C_State, kOpen);
      } else if (state == kClosing) {
        if (Rotates(v)) {
          AIC_ReportError("IO_Door : a turning door cannot turn back", door);
        } else {
          // Dates the start back so that Run continues from the present place. A door 0.25 of the
          // way from closed, with a duration of 2 at time 10, gets StateTime 9.5, and Run computes
          // 0.5 / 2 = 0.25 again.
          const float f = Travelled(door, v, IODOOR_C_ClosedPlacement);
          MOD_SetFloat(v, IODOOR_C_StateTime, AI_EvalFunc_TIMEGet_C() - f * Float(v, IODOOR_C_OpenDuration));
        }
        if (wait) Set(v, IODOOR_C_PlateFree, 0);
        Set(v, IODOOR_C_State, kOpening);
      }
      // Done whatever the state, so this id also opens a closed door unless it is locked.
      AI_EvalFunc_AITrackChange_C(2, refs.run);
    } else if (m.i_Id == kStopId) {
      // A closed door is locked: Run then stops its track at each start. Here only Setup clears
      // the flag.
      if (state == kClosed) {
        Set(v, IODOOR_C_Locked, 1);
      } else if (state == kOpenStart) {
        MOD_SetFloat(v, IODOOR_C_StateTime, AI_EvalFunc_TIMEGet_C());
        Stop(v, IODOOR_C_OpenMoveHandle);
        Stop(v, IODOOR_C_StopSoundHandle);
        if (wait) Set(v, IODOOR_C_PlateFree, 1);
        Set(v, IODOOR_C_State, kClosedAgain);
      } else if (state == kOpening) {
        if (Rotates(v)) {
          AIC_ReportError("IO_Door : a turning door cannot turn back", door);
        } else {
          // The same back-dating, measured from the open end: a door 0.25 of the way from open,
          // with a duration of 4 at time 20, gets StateTime 19.
          const float f = Travelled(door, v, IODOOR_C_OpenPlacement);
          MOD_SetFloat(v, IODOOR_C_StateTime, AI_EvalFunc_TIMEGet_C() - f * Float(v, IODOOR_C_CloseDuration));
        }
        if (wait) Set(v, IODOOR_C_PlateFree, 1);
        Set(v, IODOOR_C_State, kClosing);
      } else {
        // For an open door that waits for its plate, this ends the wait and lets its open time
        // begin.
        Set(v, IODOOR_C_PlateFree, 1);
      }
    } else if (m.i_Id == kDriveId && m.i_Type == kDriveType) {
      Drive(door, v, m.f_Float1);
    }
  });
  return MOD_C_Done;
}

// Works on a local copy of the state and falls from one block into the next, so one call can pass
// through several states. Each block leaves when its time or condition is not met, and StateTime
// marks when the present phase began.
int IO_Door_Run() {
  OBJ_tdst_GameObject* door = AI_gpst_CurrentGameObject;
  u8* v = IO_Door_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (Int(v, IODOOR_C_Locked)) {
    AI_EvalFunc_AITrackStop_C(2);
    return MOD_C_Done;
  }
  const float now = AI_EvalFunc_TIMEGet_C();
  i32 state = Int(v, IODOOR_C_State);
  // A request that arrives while the door closes turns it back from its present place. For a
  // turning door the share is its angle from the closed sight over the full angle: a third of the
  // way with a duration of 3 dates the start back by 1.
  if (Int(v, IODOOR_C_ReopenRequested) == 1 && state != kOpenStart && state != kOpening) {
    if (state != kOpen) state = kOpening;
    float f;
    if (Rotates(v)) {
      const MATH_tdst_Vector sight = Sight(door), closed = Vec(v, IODOOR_C_ClosedPlacement);
      const float angle = Float(v, IODOOR_C_RotationAngle);
      f = angle != 0.0f ? AI_EvalFunc_MATHVecAngle_C(&sight, &closed) / angle : 0.0f;
    } else {
      f = Travelled(door, v, IODOOR_C_ClosedPlacement);
    }
    MOD_SetFloat(v, IODOOR_C_StateTime, now - f * Float(v, IODOOR_C_OpenDuration));
    Set(v, IODOOR_C_ReopenRequested, 0);
  }
  // Early exits must go through this, since changes to the local state are otherwise lost.
  auto finish = [&](i32 at) {
    Set(v, IODOOR_C_State, at);
    return MOD_C_Done;
  };
  if (state == kClosed) {
    Set(v, IODOOR_C_OpenStartHandle, Play(door, v, IODOOR_C_OpenStartSound, IODOOR_C_OpenStartSoundMode));
    IO_Door_SetCollision(door, Int(v, IODOOR_C_CollisionWhileOpening));
    state = kOpenStart;
  }
  // The clock starts here and the grid is marked open before the first movement, which follows in
  // the same call.
  if (state == kOpenStart) {
    MOD_SetFloat(v, IODOOR_C_StateTime, now);
    IO_Door_MarkGridOpen(door);
    Set(v, IODOOR_C_OpenStartHandle, -1);
    Set(v, IODOOR_C_OpenMoveHandle, Play(door, v, IODOOR_C_MoveSound, IODOOR_C_MoveSoundMode));
    state = kOpening;
  }
  if (state == kOpening) {
    const float elapsed = now - Float(v, IODOOR_C_StateTime), duration = Float(v, IODOOR_C_OpenDuration);
    // A duration of zero or less opens the door at once. With a duration of 2 and 0.5 elapsed, t
    // is 0.25.
    float t = duration > 0.0f ? elapsed / duration : 1.0f;
    // Written as a negated comparison so that a value that is not a number also becomes 0.
    t = !(t > 0.0f) ? 0.0f : (t > 1.0f ? 1.0f : t);
    Place(door, v, IODOOR_C_ClosedPlacement, IODOOR_C_OpenPlacement, t);
    if (elapsed < duration) return finish(state);
    // From here StateTime counts the time the door has been open.
    MOD_SetFloat(v, IODOOR_C_StateTime, now);
    Set(v, IODOOR_C_OpenMoveHandle, -1);
    Set(v, IODOOR_C_StopSoundHandle, Play(door, v, IODOOR_C_StopSound, IODOOR_C_StopSoundMode));
    TellHub(door, Int(v, IODOOR_C_IOKey));
    IO_Door_SetCollision(door, Int(v, IODOOR_C_CollisionWhenOpen));
    state = kOpen;
  }
  if (state == kOpen) {
    const bool model = Int(v, IODOOR_C_ModelActivated) != 0;
    // The clock is reset on each pass while the plate is occupied, so the open time runs in full
    // from the moment the plate is free.
    if (Int(v, IODOOR_C_WaitForPlate) && !Int(v, IODOOR_C_PlateFree) && !model) {
      MOD_SetFloat(v, IODOOR_C_StateTime, now);
      return finish(state);
    }
    if (now - Float(v, IODOOR_C_StateTime) < Float(v, IODOOR_C_OpenTime)) return finish(state);
    // The question goes once to the first stored activator, and the flag prevents a repeat. The
    // door then stays open until a close or answer message moves it to the close-start state.
    if (Int(v, IODOOR_C_AskBeforeClosing) || model) {
      if (!Int(v, IODOOR_C_AnswerRequested)) {
        for (i32 k = 0; k < IODOOR_C_NbActivators; ++k)
          if (OBJ_tdst_GameObject* a = Activator(v, k)) {
            AI_EvalFunc_MSGSendId_C(a, kAskId, 0);
            break;
          }
        Set(v, IODOOR_C_AnswerRequested, 1);
      }
      return finish(state);
    }
    state = kCloseStart;
  }
  // Grid and collision are switched before the door moves, and the answer flag is cleared so that
  // the next opening can ask again.
  if (state == kCloseStart) {
    Set(v, IODOOR_C_AnswerRequested, 0);
    MOD_SetFloat(v, IODOOR_C_StateTime, now);
    IO_Door_MarkGridClosed(door);
    IO_Door_SetCollision(door, Int(v, IODOOR_C_CollisionWhileClosing));
    // Only forgets the handle; the sound itself is not stopped here.
    Set(v, IODOOR_C_StopSoundHandle, -1);
    Set(v, IODOOR_C_CloseMoveHandle, Play(door, v, IODOOR_C_MoveSound, IODOOR_C_MoveSoundMode));
    Set(v, IODOOR_C_CloseStartHandle, Play(door, v, IODOOR_C_CloseStartSound, IODOOR_C_CloseStartSoundMode));
    state = kClosing;
  }
  if (state == kClosing) {
    const float elapsed = now - Float(v, IODOOR_C_StateTime), duration = Float(v, IODOOR_C_CloseDuration);
    float t = duration > 0.0f ? elapsed / duration : 1.0f;
    t = !(t > 0.0f) ? 0.0f : (t > 1.0f ? 1.0f : t);
    // The placements are swapped compared with opening, so t counts from the open end.
    Place(door, v, IODOOR_C_OpenPlacement, IODOOR_C_ClosedPlacement, t);
    if (elapsed < duration) return finish(state);
    Set(v, IODOOR_C_CloseMoveHandle, -1);
    Set(v, IODOOR_C_CloseStartHandle, -1);
    Set(v, IODOOR_C_ClosedSoundHandle, Play(door, v, IODOOR_C_ClosedSound, IODOOR_C_ClosedSoundMode));
    if (Int(v, IODOOR_C_ClosedEffect)) {
      // The effect is placed 0.1 in front of the closed door along its sight, with axes turned a
      // quarter about the world x axis.
      const MATH_tdst_Vector at = Add(Position(door), Scale(Sight(door), 0.1f));
      const MATH_tdst_Vector i{1.0f, 0.0f, 0.0f}, j{0.0f, 0.0f, -1.0f}, k{0.0f, 1.0f, 0.0f};
      if (OBJ_tdst_GameObject* effect = MOD_Object(Resolved().effect))
        AI_EvalFunc_GROAddElement_C(effect, &at, &i, &j, &k, nullptr);
    }
    state = kClosedAgain;
  }
  if (state == kClosedAgain) {
    // The slots are not emptied, so an activator from one opening is told of later closings too.
    for (i32 k = 0; k < IODOOR_C_NbActivators; ++k)
      if (OBJ_tdst_GameObject* a = Activator(v, k)) AI_EvalFunc_MSGSendId_C(a, kCloseType, 0);
    IO_Door_SetCollision(door, Int(v, IODOOR_C_CollisionWhenClosed));
    Set(v, IODOOR_C_PlateFree, 0);
    Set(v, IODOOR_C_ReopenRequested, 0);
    Set(v, IODOOR_C_AnswerRequested, 0);
    // Stored directly, because the local state still holds the previous step. After the track
    // stops, nothing moves the door by time until a message starts the track again.
    Set(v, IODOOR_C_State, kClosed);
    AI_EvalFunc_OBJSetTypeFlags_C(door, kTypeFlagIdle, 0);
    AI_EvalFunc_AITrackStop_C(2);
    Set(v, IODOOR_C_ClosedSoundHandle, -1);
    return MOD_C_Done;
  }
  // Reached only with a value outside the seven states, which is stored back unchanged.
  return finish(state);
}

// Brings sounds and collision in line with the stored state without moving the door or changing
// the state. The handles are only read, so they keep their values after the sounds stop.
int IO_Door_SyncState() {
  OBJ_tdst_GameObject* door = AI_gpst_CurrentGameObject;
  const u8* v = IO_Door_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const u32 all[] = {IODOOR_C_OpenMoveHandle,   IODOOR_C_OpenStartHandle,  IODOOR_C_StopSoundHandle,
                     IODOOR_C_CloseStartHandle, IODOOR_C_CloseMoveHandle,  IODOOR_C_ClosedSoundHandle};
  switch (Int(v, IODOOR_C_State)) {
    case kClosed:
    case kClosedAgain:
      // A door that has just closed may still be playing its closing sound, so that one is spared
      // in the closed-again state.
      for (u32 h : all)
        if (!(h == IODOOR_C_ClosedSoundHandle && Int(v, IODOOR_C_State) == kClosedAgain)) Stop(v, h);
      IO_Door_SetCollision(door, Int(v, IODOOR_C_CollisionWhenClosed));
      break;
    // Motion has not begun in this state, so the opening move sound is stopped as well, before the
    // steps shared with opening.
    case kOpenStart:
      Stop(v, IODOOR_C_OpenMoveHandle);
      [[fallthrough]];
    case kOpening:
      for (u32 h : {IODOOR_C_StopSoundHandle, IODOOR_C_CloseStartHandle, IODOOR_C_CloseMoveHandle,
                    IODOOR_C_ClosedSoundHandle})
        Stop(v, h);
      IO_Door_SetCollision(door, Int(v, IODOOR_C_CollisionWhileOpening));
      break;
    case kOpen:
      for (u32 h : all) Stop(v, h);
      IO_Door_SetCollision(door, Int(v, IODOOR_C_CollisionWhenOpen));
      break;
    // Likewise, a door about to close first stops the opening move sound, then shares the steps
    // for closing.
    case kCloseStart:
      Stop(v, IODOOR_C_OpenMoveHandle);
      [[fallthrough]];
    case kClosing:
      Stop(v, IODOOR_C_StopSoundHandle);
      Stop(v, IODOOR_C_ClosedSoundHandle);
      IO_Door_SetCollision(door, Int(v, IODOOR_C_CollisionWhileClosing));
      break;
    default: break;
  }
  return MOD_C_Done;
}

// Saves the state under the owner key, then takes back the hub key that Init may have set.
int IO_Door_End() {
  OBJ_tdst_GameObject* door = AI_gpst_CurrentGameObject;
  IO_Door_SaveState(door);
  if (IO_ListenerHub_IsEnabled()) IO_ListenerHub_RemoveKey(MOD_Object(Resolved().hub), door);
  return MOD_C_Done;
}

// Makes the same save as message 7.
int IO_Door_OnSave() {
  IO_Door_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_Door_MarkGridLine(OBJ_tdst_GameObject* door, const MATH_tdst_Vector* start,
                          const MATH_tdst_Vector* direction, i32 value) {
  // The frame gives the variables of the door passed in, which need not be those of the object now
  // running.
  MOD_ProcFrame frame(door);
  const u8* v = IO_Door_Vars(frame.Instance());
  if (!v || Int(v, IODOOR_C_GridMode) == 0 || AI_EvalFunc_GRIDGetGridCount_C() <= 0) return;
  const float length = Length(*direction);
  // The negated comparison rejects a length that is not a number as well as zero, before the
  // division below.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  const MATH_tdst_Vector unit = Scale(*direction, 1.0f / length);
  // A line from data is marked over at most this many steps.
  constexpr i32 kMostGridSteps = 1 << 16;
  i32 steps = 0;
  // The start is marked and the end is not: a length of 0.5 gives marks at 0, 0.2 and 0.4. The
  // step limit ends a line after about 13107 units.
  for (float d = 0.0f; d < length && steps < kMostGridSteps; d += kGridStep, ++steps) {
    const MATH_tdst_Vector cell = Add(*start, Scale(unit, d));
    AI_EvalFunc_GRIDSetCellValue_C(door, &cell, value);
  }
}

// Does nothing unless the door is set to toggle its collision and has the identity flag for it.
// The same mask is passed either in the first place or in the second.
void IO_Door_SetCollision(OBJ_tdst_GameObject* door, i32 on) {
  MOD_ProcFrame frame(door);
  const u8* v = IO_Door_Vars(frame.Instance());
  if (!v || !Int(v, IODOOR_C_ToggleCollision) || !(door->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs)) return;
  if (on)
    AI_EvalFunc_COLSetCobFlags_C(door, kAllCollision, 0);
  else
    AI_EvalFunc_COLSetCobFlags_C(door, 0, kAllCollision);
}

// Differs from MarkGridClosed only in the value written; the shape comes from the grid mode.
void IO_Door_MarkGridOpen(OBJ_tdst_GameObject* door) {
  MOD_ProcFrame frame(door);
  if (const u8* v = IO_Door_Vars(frame.Instance())) MarkGrid(door, v, Int(v, IODOOR_C_GridOpenValue));
}

void IO_Door_MarkGridClosed(OBJ_tdst_GameObject* door) {
  MOD_ProcFrame frame(door);
  if (const u8* v = IO_Door_Vars(frame.Instance())) MarkGrid(door, v, Int(v, IODOOR_C_GridClosedValue));
}

// Packs the state and six flags into one integer under the owner key. A door without an owner key
// is not saved.
void IO_Door_SaveState(OBJ_tdst_GameObject* door) {
  MOD_LogCall("IO_Door_SaveState %u", plat::PtrToWord(door));
  MOD_ProcFrame frame(door);
  const u8* v = IO_Door_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = Int(v, IODOOR_C_Owner);
  if (owner == -1) return;
  // A door caught in motion is saved at the end it was heading for, since neither its place nor
  // its time is kept. One activated by the asking model is saved as closed again, whatever its
  // state.
  i32 state = Int(v, IODOOR_C_State);
  if (Int(v, IODOOR_C_ModelActivated)) state = kClosedAgain;
  else if (state == kCloseStart || state == kClosing) state = kClosedAgain;
  else if (state == kOpenStart || state == kOpening) state = kOpen;
  // An opening door with the plate free and the wait set is saved as 6 + 0x10 + 0x200 = 0x216.
  // RestoreState uses the same bits, so both must change together.
  const i32 word = (state & 0xF) | (Int(v, IODOOR_C_PlateFree) ? 0x10 : 0) |
                   (Int(v, IODOOR_C_ReopenRequested) ? 0x20 : 0) | (Int(v, IODOOR_C_Locked) ? 0x40 : 0) |
                   (Int(v, IODOOR_C_AnswerRequested) ? 0x80 : 0) | (Int(v, IODOOR_C_ModelActivated) ? 0x100 : 0) |
                   (Int(v, IODOOR_C_WaitForPlate) ? 0x200 : 0);
  // The fact must be found or attached first, because the write that follows names no key.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  AI_EvalFunc_FACTSetInteger_C(word);
}

// Needs the placements from Setup, and starts Run unless the door is restored closed.
void IO_Door_RestoreState(OBJ_tdst_GameObject* door) {
  MOD_LogCall("IO_Door_RestoreState %u", plat::PtrToWord(door));
  MOD_ProcFrame frame(door);
  u8* v = IO_Door_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = Int(v, IODOOR_C_Owner);
  if (owner == -1) {
    AIC_ReportError("The owner key is not set for this object", door);
    return;
  }
  // With nothing saved yet, the door keeps the values it already has.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  const i32 word = AI_EvalFunc_FACTGetInteger_C();
  const std::pair<i32, u32> flags[] = {{0x10, IODOOR_C_PlateFree},       {0x20, IODOOR_C_ReopenRequested},
                                       {0x40, IODOOR_C_Locked},          {0x80, IODOOR_C_AnswerRequested},
                                       {0x100, IODOOR_C_ModelActivated}, {0x200, IODOOR_C_WaitForPlate}};
  // Bits are only set: a saved 0 leaves the present value, so a wait for the plate given in the
  // data stays on.
  for (const auto& [bit, at] : flags)
    if (word & bit) Set(v, at, 1);
  // Only the states a save writes come back; anything else restores closed.
  i32 state = word & 0xF;
  if (state != kClosed && state != kClosedAgain && state != kOpen) state = kClosed;
  Set(v, IODOOR_C_State, state);
  if (state == kClosed) return;
  // An open door needs Run to count its open time, and a closed-again one to carry out the last
  // closing step.
  AI_EvalFunc_AITrackChange_C(2, Resolved().run);
  if (state != kOpen) return;
  const MATH_tdst_Vector open = Vec(v, IODOOR_C_OpenPlacement);
  if (Rotates(v)) {
    AI_EvalFunc_OBJOrientBySight_C(door, &open, &kUp);
  } else {
    AI_EvalFunc_OBJSetPosition_C(door, &open);
    AI_EvalFunc_COLSetZDEMatrixPos_C(door, &open);
  }
  // No time is saved, so a restored open door begins its open time afresh.
  MOD_SetFloat(v, IODOOR_C_StateTime, AI_EvalFunc_TIMEGet_C());
}

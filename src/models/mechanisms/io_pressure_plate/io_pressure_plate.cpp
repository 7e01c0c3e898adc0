/*
 * Drives a plate that sinks under an object, messages its targets and rises again when asked. Init
 * records the up and down positions and the zone, restores the stored state, puts Messages on
 * track 0 and, for an active plate, switches to Run. Run detects objects and steps through State:
 * 0 idle, 1 pressed, 2 sinking, 3 held, 4 waiting for a release request, 5 rising, 6 done.
 * Messages does not move the plate; it sets flags and counters that Run reads later. Up to four of
 * these values are packed into one stored integer by SaveState and unpacked by RestoreState.
 */
#include "models/mechanisms/io_pressure_plate/io_pressure_plate.h"

#include <array>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

constexpr u32 kMessages = 0x08001388u, kRun = 0x080013CDu;
constexpr u32 kHeroKey = 0xCC000431u, kPressSound = 0xF0040007u;
constexpr i32 kFactInteger = 0x20;
constexpr i32 kCustomTrigger = 4096, kCustomAction = 256;
constexpr i32 kSaveId = 7, kSaveType = 1, kResumeId = 104, kOnId = 110, kOffId = 111, kReleaseId = 207,
              kAnswerId = 252, kSwitchId = 2;
// Types sent under id 2. The number 207 has two roles: as an id it is a release request to the
// plate, as a type it is the release message to the targets.
constexpr i32 kOnType = 206, kFreeType = 250, kOffType = 207, kAnsweredType = 251, kHubType = 352;
constexpr i32 kAllZones = 0xFFFF;
constexpr i32 kZone = 2;
// The zone height is half of the 0.2939 in kZoneSize; change the two together.
constexpr float kSink = -0.15f, kZoneHeight = 0.14695f;
constexpr MATH_tdst_Vector kZoneSize{1.5f, 1.5f, 0.2939f};

using K = MOD_VarKind;
// The three arrays share the length IOPLATE_C_NbTargets and are read with the same index, so entry
// k of each delay array belongs to target k.
constexpr std::array<MOD_tdst_VarLayout, 19> kLayout = {{
    {IOPLATE_C_PendingAnswers, K::Int, K::Int, {}, "mi_PendingAnswers"},
    {IOPLATE_C_ObjectsOnPlate, K::Int, K::Int, {}, "mi_ObjectsOnPlate"},
    {IOPLATE_C_Disabled, K::Int, K::Int, {}, "mi_Disabled"},
    {IOPLATE_C_ReleaseRequested, K::Int, K::Int, {}, "mi_ReleaseRequested"},
    {IOPLATE_C_FollowsCarrier, K::Int, K::Int, {}, "mi_FollowsCarrier"},
    {IOPLATE_C_PressingObject, K::Object, K::Object, {}, "mo_PressingObject"},
    {IOPLATE_C_State, K::Int, K::Int, {}, "mi_State"},
    {IOPLATE_C_StateTime, K::Float, K::Float, {}, "mf_StateTime"},
    {IOPLATE_C_ReleaseDelays, K::Array1, K::Float, {IOPLATE_C_NbTargets, 0, 0}, "af_ReleaseDelays"},
    {IOPLATE_C_IOKey, K::Int, K::Int, {}, "mi_IOKey"},
    {IOPLATE_C_Active, K::Int, K::Int, {}, "mi_Active"},
    {IOPLATE_C_DownPosition, K::Vector, K::Vector, {}, "mv_DownPosition"},
    {IOPLATE_C_Targets, K::Array1, K::Object, {IOPLATE_C_NbTargets, 0, 0}, "ao_Targets"},
    {IOPLATE_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IOPLATE_C_ReleaseKey, K::Int, K::Int, {}, "mi_ReleaseKey"},
    {IOPLATE_C_UpPosition, K::Vector, K::Vector, {}, "mv_UpPosition"},
    {IOPLATE_C_PressDelays, K::Array1, K::Float, {IOPLATE_C_NbTargets, 0, 0}, "af_PressDelays"},
    {IOPLATE_C_ZoneCentre, K::Vector, K::Vector, {}, "mv_ZoneCentre"},
    {IOPLATE_C_MoveDuration, K::Float, K::Float, {}, "mf_MoveDuration"},
}};

struct Refs {
  u32 hero = 0;
  u32 hub = 0;
  u32 sound = 0;
  AI_tdst_Model* quiet = nullptr;
  AI_tdst_Function* messages = nullptr;
  AI_tdst_Function* run = nullptr;
};
// Shared by all plates and refreshed when the stamp asks for it.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.sound = MOD_ResolveSound(kPressSound);
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.quiet = MOD_ResolveModel(IOPLATE_C_QuietModel);
    s_refs.messages = MOD_ResolveFunction(kMessages);
    s_refs.run = MOD_ResolveFunction(kRun);
  }
  return s_refs;
}

// An array begins with a 4-byte header, followed by 4-byte elements: element 0 lies at array + 4,
// element 2 at array + 12.
u32 At(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }
OBJ_tdst_GameObject* Target(const u8* v, i32 k) { return MOD_Object(MOD_GetObjectWord(v, At(IOPLATE_C_Targets, k))); }

MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
// The position plus the local offset turned into world axes.
MATH_tdst_Vector Offset(OBJ_tdst_GameObject* o, const MATH_tdst_Vector& at, const MATH_tdst_Vector& local) {
  MATH_tdst_Vector w{};
  AI_EvalFunc_MATHLocalToGlobal_C(o, &local, &w);
  return {at.x + w.x, at.y + w.y, at.z + w.z};
}
// Left squared to save the root, so limits compared with it are squares: 25 means 5 units.
float SqrDist(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

// Zone 2 centred on the world point, given in the plate's own frame.
void CentreZone(OBJ_tdst_GameObject* plate, const u8* v) {
  MATH_tdst_Vector centre, from = Position(plate), local;
  MOD_GetVector(v, IOPLATE_C_ZoneCentre, &centre);
  const MATH_tdst_Vector d{centre.x - from.x, centre.y - from.y, centre.z - from.z};
  AI_EvalFunc_MATHGlobalToLocal_C(plate, &d, &local);
  AI_EvalFunc_COLZDESetCenter_C(plate, kZone, &local);
}

void Send(OBJ_tdst_GameObject* plate, const u8* v, OBJ_tdst_GameObject* to, i32 type, float delay) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kSwitchId;
  m.i_Type = type;
  m.pst_Sender = plate;
  // Every message names the object that pressed the plate, so Run stores it before sending.
  m.pst_Object = MOD_Object(MOD_GetObjectWord(v, IOPLATE_C_PressingObject));
  if (delay == 0.0f)
    AI_EvalFunc_MSGSend_C(to, &m);
  else
    AI_EvalFunc_MSGSendDelayed_C(to, &m, delay);
}
void SendToAll(OBJ_tdst_GameObject* plate, const u8* v, i32 type) {
  for (i32 k = 0; k < IOPLATE_C_NbTargets; ++k)
    if (OBJ_tdst_GameObject* t = Target(v, k)) Send(plate, v, t, type, 0.0f);
}
void TellHub(OBJ_tdst_GameObject* plate, i32 value) {
  // A key of -1 means none is set, and the hub is not told.
  if (value == -1) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kSwitchId;
  m.i_Type = kHubType;
  m.i_Value = value;
  m.pst_Sender = plate;
  IO_ListenerHub_SendToListeners(MOD_Object(Resolved().hub), &m);
}

// The plate between the two positions, t of the way from `from` (the
// duration's share of the time since the movement started, within [0, 1]);
// true once the duration has passed.
bool Move(OBJ_tdst_GameObject* plate, u8* v, u32 from, u32 to) {
  const float now = AI_EvalFunc_TIMEGet_C();
  const float elapsed = now - MOD_GetFloat(v, IOPLATE_C_StateTime);
  const float duration = MOD_GetFloat(v, IOPLATE_C_MoveDuration);
  // A duration of 2 with 0.5 elapsed gives t = 0.25, so a plate sinking by 0.15 has gone down
  // 0.0375. A duration of zero or less goes straight to the end, and the same call returns true.
  float t = duration > 0.0f ? elapsed / duration : 1.0f;
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  MATH_tdst_Vector a, b;
  MOD_GetVector(v, from, &a);
  MOD_GetVector(v, to, &b);
  const MATH_tdst_Vector p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  AI_EvalFunc_OBJSetPosition_C(plate, &p);
  if (elapsed < duration) return false;
  MOD_SetFloat(v, IOPLATE_C_StateTime, now);
  return true;
}

// The detection of step 3 and 4: the objects on the plate counted on every
// other frame while an actor is near. Answers the first object found by a
// detection run this frame (null when none ran or none was found).
OBJ_tdst_GameObject* Detect(OBJ_tdst_GameObject* plate, u8* v, const MATH_tdst_Vector& at) {
  OBJ_tdst_GameObject* main = MOD_Object(1);
  OBJ_tdst_GameObject* special = MOD_Object(2);
  // With the second actor present, a plate already holding something counts as near at any
  // distance. The first actor is judged by distance alone.
  const bool near = (main && SqrDist(Position(main), at) < 25.0f) ||
                    (special && (SqrDist(Position(special), at) < 5.0f || MOD_GetInt(v, IOPLATE_C_ObjectsOnPlate) > 0));
  if (!near) {
    AI_EvalFunc_COLSetZDEActivation_C(plate, 1, kAllZones);
    return nullptr;
  }
  // On frames without a detection ObjectsOnPlate keeps its last value, so Run must not read a null
  // answer as an empty plate.
  if (!AI_EvalFunc_AIEvery2Frames_C(plate)) return nullptr;
  AI_EvalFunc_COLSetZDEActivation_C(plate, kAllZones, 0);
  // The zone's list: its header word, then room for the objects found.
  std::array<u32, 1 + IOPLATE_C_NbFound> list{};
  // The first word tells the query how many objects fit; the results start at index 1.
  list[0] = IOPLATE_C_NbFound;
  i32 found = AI_EvalFunc_COLQueryObjects_C(plate, reinterpret_cast<u8*>(list.data()), kZone, kZone, 0x81, 0, 1);
  OBJ_tdst_GameObject* first = found > 0 ? MOD_Object(list[1]) : nullptr;
  OBJ_tdst_GameObject* hero = MOD_Object(Resolved().hero);
  if (first && first == hero) {
    // Starts at 1, so the hero may press unless Tarvek_IsPressingAllowed clears it. He must also
    // reach above the plate: his height plus IOPLATE_C_HeroReach has to exceed the plate's.
    i32 allowed = 1;
    if (!(Position(hero).z + IOPLATE_C_HeroReach > at.z)) {
      found = 0;
    } else {
      Tarvek_IsPressingAllowed(hero, &allowed);
      if (allowed == 0) found = 0;
    }
  }
  MOD_SetInt(v, IOPLATE_C_ObjectsOnPlate, found);
  return found > 0 ? first : nullptr;
}

}  // namespace

const MOD_tdst_Model IOPLATE_gst_Model = {"IO_PressurePlate", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_PressurePlate_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOPLATE_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_PressurePlate_Init() {
  OBJ_tdst_GameObject* plate = AI_gpst_CurrentGameObject;
  AI_EvalFunc_AISetPriority_C(plate, 64);
  AI_EvalFunc_MSGActivate_C(plate);
  u8* v = IO_PressurePlate_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  MOD_SetInt(v, IOPLATE_C_Disabled, 0);
  MOD_SetInt(v, IOPLATE_C_ReleaseRequested, 0);
  // Read before RestoreState, which may put the plate at its down position; reading it later would
  // record the sunk place as the up position.
  const MATH_tdst_Vector at = Position(plate);
  const MATH_tdst_Vector down = Offset(plate, at, {0.0f, 0.0f, kSink});
  const MATH_tdst_Vector centre = Offset(plate, at, {0.0f, 0.0f, kZoneHeight});
  MOD_SetVector(v, IOPLATE_C_UpPosition, &at);
  MOD_SetVector(v, IOPLATE_C_DownPosition, &down);
  MOD_SetVector(v, IOPLATE_C_ZoneCentre, &centre);
  // Needs ZoneCentre, stored just above.
  CentreZone(plate, v);
  AI_EvalFunc_COLZDESetSize_C(plate, kZone, &kZoneSize);
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(plate, kCustomTrigger) ||
      !AI_EvalFunc_VCRObjectHasCustomBits_C(plate, kCustomAction))
    AIC_ReportError("IO_PressurePlate : the plate is not kept by the recorder", plate);
  if (MOD_GetInt(v, IOPLATE_C_Owner) == -1) AIC_ReportError("IO_PressurePlate : the owner key is not set", plate);
  // Comes after the positions are stored, because it uses DownPosition, and before the Active
  // test, because it can set Active.
  IO_PressurePlate_RestoreState(plate);
  // Installed even for an inactive plate, so a later resume or on message can still start Run.
  AI_EvalFunc_AITrackChange_C(0, refs.messages);
  if (!MOD_GetInt(v, IOPLATE_C_Active)) {
    AI_EvalFunc_AITrackCurEnd_C();
    return MOD_C_Done;
  }
  if (IO_ListenerHub_IsEnabled()) IO_ListenerHub_SetKey(MOD_Object(refs.hub), plate, MOD_GetInt(v, IOPLATE_C_IOKey));
  return MOD_SwitchCurrentTrack(refs.run);
}

int IO_PressurePlate_Messages() {
  OBJ_tdst_GameObject* plate = AI_gpst_CurrentGameObject;
  u8* v = IO_PressurePlate_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  MOD_ForEachMessage(plate, [&](const AI_tdst_Message& m) {
    switch (m.i_Id) {
      case kSaveId:
        if (m.i_Type == kSaveType) IO_PressurePlate_SaveState(plate);
        break;
      case kResumeId:
      case kOnId:
        // Run stops track 2 when it finds the plate disabled, so clearing the flag is not enough
        // and the track is started again.
        MOD_SetInt(v, IOPLATE_C_Disabled, 0);
        AI_EvalFunc_AITrackChange_C(2, refs.run);
        break;
      case kOffId: MOD_SetInt(v, IOPLATE_C_Disabled, 1); break;
      // The request waits in the flag until Run reaches state 4, so it may arrive while the object
      // is still on the plate.
      case kReleaseId: MOD_SetInt(v, IOPLATE_C_ReleaseRequested, 1); break;
      case kAnswerId: {
        // Counts down from the number of targets messaged at the press. With three targets the
        // third answer reaches 0 and sends type 251 to all of them; a further answer gives -1 and
        // sends nothing.
        const i32 pending = MOD_GetInt(v, IOPLATE_C_PendingAnswers) - 1;
        MOD_SetInt(v, IOPLATE_C_PendingAnswers, pending);
        if (pending == 0) SendToAll(plate, v, kAnsweredType);
        break;
      }
      default: break;
    }
  });
  return MOD_C_Done;
}

// The states are a chain of separate tests, so one call can pass through several: with a move
// duration of 0 a press goes from 0 to 3 at once. The local state is written back on leaving, so
// any new early return has to store it too.
int IO_PressurePlate_Run() {
  OBJ_tdst_GameObject* plate = AI_gpst_CurrentGameObject;
  u8* v = IO_PressurePlate_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (MOD_GetInt(v, IOPLATE_C_Disabled)) {
    AI_EvalFunc_AITrackStop_C(2);
    return MOD_C_Done;
  }
  const MATH_tdst_Vector at = Position(plate);
  if (MOD_GetInt(v, IOPLATE_C_State) != 0) CentreZone(plate, v);
  OBJ_tdst_GameObject* first = Detect(plate, v, at);
  const float now = AI_EvalFunc_TIMEGet_C();
  i32 state = MOD_GetInt(v, IOPLATE_C_State);
  if (state == 0 && MOD_GetInt(v, IOPLATE_C_ObjectsOnPlate) > 0) {
    // A press on a frame without detection keeps the object of the last.
    if (first) MOD_SetObjectWord(v, IOPLATE_C_PressingObject, plat::PtrToWord(first));
    // A plate that follows a carrier may have moved since Init, so both ends of its travel are
    // taken from where it is now. Its stroke is 0.14695 instead of 0.15.
    if (MOD_GetInt(v, IOPLATE_C_FollowsCarrier)) {
      const MATH_tdst_Vector down = Offset(plate, at, {0.0f, 0.0f, -kZoneHeight});
      MOD_SetVector(v, IOPLATE_C_UpPosition, &at);
      MOD_SetVector(v, IOPLATE_C_DownPosition, &down);
    }
    state = 1;
  }
  if (state == 1) {
    // Move measures its progress from this time, so it is set before state 2 begins.
    MOD_SetFloat(v, IOPLATE_C_StateTime, now);
    AI_EvalFunc_SNDPlay_C(plate, 2, Resolved().sound);
    i32 pending = 0;
    for (i32 k = 0; k < IOPLATE_C_NbTargets; ++k) {
      OBJ_tdst_GameObject* t = Target(v, k);
      if (!t) continue;
      // Empty target entries are skipped and not counted, since no answer can come from them.
      ++pending;
      Send(plate, v, t, kOnType, MOD_GetFloat(v, At(IOPLATE_C_PressDelays, k)));
    }
    MOD_SetInt(v, IOPLATE_C_PendingAnswers, pending);
    TellHub(plate, MOD_GetInt(v, IOPLATE_C_IOKey));
    state = 2;
  }
  if (state == 2) {
    if (!Move(plate, v, IOPLATE_C_UpPosition, IOPLATE_C_DownPosition)) {
      MOD_SetInt(v, IOPLATE_C_State, state);
      return MOD_C_Done;
    }
    state = 3;
  }
  if (state == 3) {
    // Stays down while anything is counted on the plate. Once it is empty, the targets get type
    // 250 without delay and the plate waits in state 4.
    if (MOD_GetInt(v, IOPLATE_C_ObjectsOnPlate) > 0) {
      MOD_SetInt(v, IOPLATE_C_State, state);
      return MOD_C_Done;
    }
    SendToAll(plate, v, kFreeType);
    state = 4;
  }
  if (state == 4 && MOD_GetInt(v, IOPLATE_C_ReleaseRequested)) {
    TellHub(plate, MOD_GetInt(v, IOPLATE_C_ReleaseKey));
    MOD_SetFloat(v, IOPLATE_C_StateTime, now);
    AI_tdst_Model* quiet = Resolved().quiet;
    for (i32 k = 0; k < IOPLATE_C_NbTargets; ++k) {
      OBJ_tdst_GameObject* t = Target(v, k);
      // Targets with the quiet model get no release message. If that model could not be resolved,
      // no target is left out.
      if (!t || (quiet && AI_EvalFunc_AIHasModel_C(t, quiet))) continue;
      Send(plate, v, t, kOffType, MOD_GetFloat(v, At(IOPLATE_C_ReleaseDelays, k)));
    }
    state = 5;
    AI_EvalFunc_SNDPlay_C(plate, 2, Resolved().sound);
  }
  if (state == 5) {
    if (!Move(plate, v, IOPLATE_C_DownPosition, IOPLATE_C_UpPosition)) {
      MOD_SetInt(v, IOPLATE_C_State, state);
      return MOD_C_Done;
    }
    state = 6;
  }
  if (state == 6) {
    // Clears the request at the end of the cycle; otherwise the next press would be released as
    // soon as the plate was empty.
    MOD_SetInt(v, IOPLATE_C_ReleaseRequested, 0);
    state = 0;
  }
  MOD_SetInt(v, IOPLATE_C_State, state);
  return MOD_C_Done;
}

// Stores the state, then takes the plate's key out of the hub.
int IO_PressurePlate_End() {
  OBJ_tdst_GameObject* plate = AI_gpst_CurrentGameObject;
  IO_PressurePlate_SaveState(plate);
  if (IO_ListenerHub_IsEnabled()) IO_ListenerHub_RemoveKey(MOD_Object(Resolved().hub), plate);
  return MOD_C_Done;
}

int IO_PressurePlate_OnSave() {
  IO_PressurePlate_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_PressurePlate_SaveState(OBJ_tdst_GameObject* plate) {
  MOD_LogCall("IO_PressurePlate_SaveState %u", plat::PtrToWord(plate));
  MOD_ProcFrame frame(plate);
  const u8* v = IO_PressurePlate_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOPLATE_C_Owner);
  if (owner == -1) {
    AIC_ReportError("IO_PressurePlate : the owner key is not set", plate);
    return;
  }
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  // Each field inside its bits: a count the field cannot hold is kept as
  // its largest value rather than spilling into the flags above it.
  auto field = [](i32 value, i32 max) { return value < 0 ? 0 : (value > max ? max : value); };
  // Bits 0-3 hold the pending answers, 4-7 the object count, 8 the release request and 9 the
  // disabled flag. Two answers, one object and a disabled plate give 2 + 16 + 512 = 530.
  const i32 word = field(MOD_GetInt(v, IOPLATE_C_PendingAnswers), 15) +
                   field(MOD_GetInt(v, IOPLATE_C_ObjectsOnPlate), 15) * 16 +
                   (MOD_GetInt(v, IOPLATE_C_ReleaseRequested) != 0 ? 256 : 0) +
                   (MOD_GetInt(v, IOPLATE_C_Disabled) != 0 ? 512 : 0);
  AI_EvalFunc_FACTSetInteger_C(word);
}

void IO_PressurePlate_RestoreState(OBJ_tdst_GameObject* plate) {
  MOD_LogCall("IO_PressurePlate_RestoreState %u", plat::PtrToWord(plate));
  MOD_ProcFrame frame(plate);
  u8* v = IO_PressurePlate_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOPLATE_C_Owner);
  // The fact has to be found before it can be asked for an integer. Without an owner key or a
  // stored value, the plate keeps its current variables.
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  const u32 word = static_cast<u32>(AI_EvalFunc_FACTGetInteger_C());
  // Reverses the packing: 530 gives 2 pending answers, 1 object, no release request and a disabled
  // plate.
  MOD_SetInt(v, IOPLATE_C_PendingAnswers, static_cast<i32>(word & 0xF));
  MOD_SetInt(v, IOPLATE_C_ObjectsOnPlate, static_cast<i32>((word >> 4) & 0xF));
  MOD_SetInt(v, IOPLATE_C_ReleaseRequested, static_cast<i32>((word >> 8) & 1));
  MOD_SetInt(v, IOPLATE_C_Disabled, static_cast<i32>((word >> 9) & 1));
  // An occupied plate resumes in state 3, already down, so Run repeats neither the press messages
  // nor the sound. Setting Active lets Init go on to Run.
  if (MOD_GetInt(v, IOPLATE_C_ObjectsOnPlate) > 0) {
    MOD_SetInt(v, IOPLATE_C_Active, 1);
    MATH_tdst_Vector down;
    MOD_GetVector(v, IOPLATE_C_DownPosition, &down);
    AI_EvalFunc_OBJSetPosition_C(plate, &down);
    MOD_SetFloat(v, IOPLATE_C_StateTime, AI_EvalFunc_TIMEGet_C());
    MOD_SetInt(v, IOPLATE_C_State, 3);
  }
}

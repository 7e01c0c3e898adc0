/*
 * Runs a trapeze that sinks when an actor hangs on it, sends that step's messages, waits low for
 * an off message and rises again. Init records the top and low positions, restores saved progress
 * and starts two tracks: messages are handled on track 0, motion on track 2. The two share the
 * State variable, which goes 0 waiting, 1 sending, 2 sinking, 3 resting low, 4 starting to rise, 5
 * rising, 6 back at the top. When the step counter equals the step count the motion track stops,
 * and the finished flag and position are what saving keeps under the owner key.
 */
#include "models/mechanisms/io_dipping_trapeze/io_dipping_trapeze.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

constexpr u32 kListen = 0x32002570u, kRun = 0x3200256Fu, kRemove = 0x3200256Eu;
constexpr u32 kSound = 0xF0060094u, kRewindControl = 0x0A000411u, kHeroKey = 0xCC000431u;
constexpr i32 kFactInteger = 0x20, kFactPosition = 8;
constexpr i32 kCustomTrigger = 0x1000, kCustomAction = 0x100;
constexpr i32 kOnId = 110, kOffId = 111, kSwitchId = 2, kSaveId = 7;
constexpr i32 kOnType = 206, kOffType = 207, kHubType = 352, kSaveType = 1, kRemoveType = 5;
constexpr float kRewindLock = 1.0f;

using K = MOD_VarKind;
// The count 18 must follow the list: with fewer rows the code still compiles, but empty entries
// would be handed to the model. The two-dimensional arrays give steps first, then targets, which
// is the order At2 relies on.
constexpr std::array<MOD_tdst_VarLayout, 18> kLayout = {{
    {IODIP_C_OffRequested, K::Int, K::Int, {}, "mi_OffRequested"},
    {IODIP_C_MessageObject, K::Int, K::Int, {}, "mi_MessageObject"},
    {IODIP_C_Finished, K::Int, K::Int, {}, "mi_Finished"},
    {IODIP_C_State, K::Int, K::Int, {}, "mi_State"},
    {IODIP_C_StateTime, K::Float, K::Float, {}, "mf_StateTime"},
    {IODIP_C_Step, K::Int, K::Int, {}, "mi_Step"},
    {IODIP_C_Targets, K::Array2, K::Object, {IODIP_C_NbSteps, IODIP_C_NbTargets, 0}, "ao_Targets"},
    {IODIP_C_ListenerValues, K::Array1, K::Int, {IODIP_C_NbListenerValues, 0, 0}, "ai_ListenerValues"},
    {IODIP_C_FireAtStart, K::Int, K::Int, {}, "mi_FireAtStart"},
    {IODIP_C_LowPosition, K::Vector, K::Vector, {}, "mv_LowPosition"},
    {IODIP_C_TargetSwitch, K::Array2, K::Int, {IODIP_C_NbSteps, IODIP_C_NbTargets, 0}, "ai_TargetSwitch"},
    {IODIP_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IODIP_C_TargetDelays, K::Array2, K::Float, {IODIP_C_NbSteps, IODIP_C_NbTargets, 0}, "af_TargetDelays"},
    {IODIP_C_TopPosition, K::Vector, K::Vector, {}, "mv_TopPosition"},
    {IODIP_C_BlockRewind, K::Int, K::Int, {}, "mi_BlockRewind"},
    {IODIP_C_TakeHeroControl, K::Int, K::Int, {}, "mi_TakeHeroControl"},
    {IODIP_C_DipDepth, K::Float, K::Float, {}, "mf_DipDepth"},
    {IODIP_C_StepCount, K::Int, K::Int, {}, "mi_StepCount"},
}};

// Objects are held as words and turned into pointers by MOD_Object at each use.
struct Refs {
  u32 rewind = 0, hero = 0, hub = 0, sound = 0;
  AI_tdst_Function* listen = nullptr;
  AI_tdst_Function* run = nullptr;
  AI_tdst_Function* remove = nullptr;
};
// One static copy serves all trapezes and is refilled only when the stamp asks for it.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.sound = MOD_ResolveSound(kSound);
    s_refs.rewind = MOD_ResolveObject(kRewindControl);
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.listen = MOD_ResolveFunction(kListen);
    s_refs.run = MOD_ResolveFunction(kRun);
    s_refs.remove = MOD_ResolveFunction(kRemove);
  }
  return s_refs;
}

i32 Int(const u8* v, u32 at) { return MOD_GetInt(v, at); }
void Set(u8* v, u32 at, i32 value) { MOD_SetInt(v, at, value); }
// Element (target i, step s) of a 2-D array: two header words, then the
// targets of step 0, of step 1 ...
u32 At2(u32 array, i32 i, i32 s) { return array + 8 + 4 * static_cast<u32>(i + IODIP_C_NbTargets * s); }
MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// The messages of step s to its targets, then to the hub's listeners. Only
// the steps the arrays hold send anything.
void SendStep(OBJ_tdst_GameObject* trapeze, const u8* v, i32 s) {
  if (s < 0 || s >= IODIP_C_NbSteps) return;
  for (i32 i = 0; i < IODIP_C_NbTargets; ++i) {
    OBJ_tdst_GameObject* target = MOD_Object(MOD_GetObjectWord(v, At2(IODIP_C_Targets, i, s)));
    if (!target) continue;
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = kSwitchId;
    // A switch value of 1 sends the off type; every other value sends the on type.
    m.i_Type = Int(v, At2(IODIP_C_TargetSwitch, i, s)) == 1 ? kOffType : kOnType;
    m.pst_Sender = trapeze;
    m.pst_Object = MOD_Object(MOD_GetObjectWord(v, IODIP_C_MessageObject));
    const float delay = MOD_GetFloat(v, At2(IODIP_C_TargetDelays, i, s));
    if (delay == 0.0f)
      AI_EvalFunc_MSGSend_C(target, &m);
    else
      AI_EvalFunc_MSGSendDelayed_C(target, &m, delay);
  }
  // The listener values have a length of their own, so this second bound is needed even though s
  // passed the first. The targets have already had their messages by now.
  if (s >= IODIP_C_NbListenerValues) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kSwitchId;
  m.i_Type = kHubType;
  // A one-dimensional array has a single header word, hence 4 here against the 8 in At2.
  m.i_Value = Int(v, IODIP_C_ListenerValues + 4 + 4 * static_cast<u32>(s));
  m.pst_Sender = trapeze;
  IO_ListenerHub_SendToListeners(MOD_Object(Resolved().hub), &m);
}

// The object between the two positions, (now - start) / duration of the way
// (at most all of it); true once there.
bool Move(OBJ_tdst_GameObject* trapeze, const u8* v, u32 from, u32 to, float duration) {
  float t = (AI_EvalFunc_TIMEGet_C() - MOD_GetFloat(v, IODIP_C_StateTime)) / duration;
  if (t > 1.0f) t = 1.0f;
  // Written as a negated test so that a NaN, such as 0 / 0 from a zero duration, also becomes 0,
  // as does a start time later than now.
  if (!(t >= 0.0f)) t = 0.0f;
  MATH_tdst_Vector a, b;
  MOD_GetVector(v, from, &a);
  MOD_GetVector(v, to, &b);
  const MATH_tdst_Vector p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
  AI_EvalFunc_OBJSetPosition_C(trapeze, &p);
  return t >= 1.0f;
}

}  // namespace

const MOD_tdst_Model IODIP_gst_Model = {"IO_DippingTrapeze", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_DippingTrapeze_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IODIP_gst_Model, instance); }

int IO_DippingTrapeze_fn_Init() {
  OBJ_tdst_GameObject* trapeze = AI_gpst_CurrentGameObject;
  AI_EvalFunc_AISetPriority_C(trapeze, 64);
  AI_EvalFunc_MSGActivate_C(trapeze);
  AI_EvalFunc_OBJSetTypeFlags_C(trapeze, 1, 0);
  u8* v = IO_DippingTrapeze_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  Set(v, IODIP_C_OffRequested, 0);
  // Missing recorder bits or an unset owner key are only reported; set-up goes on.
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(trapeze, kCustomTrigger) ||
      !AI_EvalFunc_VCRObjectHasCustomBits_C(trapeze, kCustomAction))
    AIC_ReportError("IO_DippingTrapeze : the object is not kept by the recorder", trapeze);
  if (Int(v, IODIP_C_Owner) == -1) AIC_ReportError("IO_DippingTrapeze : the owner key is not set", trapeze);
  // The top is read before LoadState, which may move the object to its saved position; read
  // afterwards, the dip would be measured from there.
  const MATH_tdst_Vector top = Position(trapeze);
  const float depth = MOD_GetFloat(v, IODIP_C_DipDepth);
  // The comparison of depth with itself fails only for NaN, which then gives no dip at all. A top
  // z of 12 and a depth of 3 give a low z of 9.
  const MATH_tdst_Vector low{top.x, top.y, depth == depth ? top.z - depth : top.z};
  MOD_SetVector(v, IODIP_C_TopPosition, &top);
  MOD_SetVector(v, IODIP_C_LowPosition, &low);
  i32 loaded = 0;
  IO_DippingTrapeze_LoadState(trapeze, &loaded);
  if (IO_ListenerHub_IsEnabled()) {
    IO_ListenerHub_RegisterObject(MOD_Object(refs.hub), IODIP_C_HubType, trapeze);
    // The key set at the hub is the first listener value, element 0 after the header word. The
    // remove routine undoes both this and the registration.
    IO_ListenerHub_SetKey(MOD_Object(refs.hub), trapeze, Int(v, IODIP_C_ListenerValues + 4));
  }
  // Listening has its own track, so messages are still handled after the run routine has stopped
  // track 2.
  AI_EvalFunc_AITrackChange_C(0, refs.listen);
  AI_EvalFunc_AITrackChange_C(2, refs.run);
  // Starting in state 1 sends the messages of the current step without a grab and without raising
  // the counter. With Step at 0, step 0 goes out here and the first grab sends step 1.
  if (Int(v, IODIP_C_FireAtStart)) Set(v, IODIP_C_State, 1);
  return MOD_C_Done;
}

int IO_DippingTrapeze_fn_Listen() {
  OBJ_tdst_GameObject* trapeze = AI_gpst_CurrentGameObject;
  u8* v = IO_DippingTrapeze_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  u32 result = MOD_C_Done;
  MOD_ForEachMessage(trapeze, [&](const AI_tdst_Message& m) {
    // Once the remove routine has returned something other than MOD_C_Done, the remaining messages
    // are passed over and that value is returned.
    if (result != static_cast<u32>(MOD_C_Done)) return;
    const bool on = m.i_Id == kOnId || (m.i_Id == kSwitchId && m.i_Type == kOnType);
    const bool off = m.i_Id == kOffId || (m.i_Id == kSwitchId && m.i_Type == kOffType);
    if (on) {
      // Back to waiting for a grab; the track change brings the run routine back if the last step
      // had stopped it.
      Set(v, IODIP_C_State, 0);
      AI_EvalFunc_AITrackChange_C(2, refs.run);
    } else if (off) {
      Set(v, IODIP_C_OffRequested, 1);
      // The rise starts only from the low rest; in other states this leaves State as it is.
      if (Int(v, IODIP_C_State) == 3) {
        Set(v, IODIP_C_State, 4);
        AI_tdst_Instance* instance = AI_gpst_CurrentInstance;
        // Track 2 is changed only if it does not already hold the run routine, or if there is no
        // instance to ask.
        if (!instance || instance->apst_Tracks[2].get() != refs.run) AI_EvalFunc_AITrackChange_C(2, refs.run);
      }
    } else if (m.i_Id == kSaveId && m.i_Type == kSaveType) {
      IO_DippingTrapeze_SaveState(trapeze);
    } else if (m.i_Id == kSaveId && m.i_Type == kRemoveType) {
      AIC_ReportError("IO_DippingTrapeze_fn_Listen : removed", trapeze);
      result = AI_EvalFunc_AIExecute_C(refs.remove);
    }
  });
  return static_cast<int>(result);
}

int IO_DippingTrapeze_fn_Run() {
  OBJ_tdst_GameObject* trapeze = AI_gpst_CurrentGameObject;
  u8* v = IO_DippingTrapeze_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  OBJ_tdst_GameObject* main = MOD_Object(1);
  OBJ_tdst_GameObject* special = MOD_Object(2);
  // Hanging means being attached: object 1 or object 2 has the trapeze as its father.
  const bool hanging = (main && AI_EvalFunc_OBJGetFather_C(main) == trapeze) ||
                       (special && AI_EvalFunc_OBJGetFather_C(special) == trapeze);
  i32 state = Int(v, IODIP_C_State);
  // A grab counts only in state 0. Just the local state becomes 1, so the switch below sends the
  // messages in this same pass and then stores 2.
  if (state == 0 && hanging) {
    Set(v, IODIP_C_MessageObject, 0);
    // Raised before sending, so a grab with Step at 0 sends the messages of step 1.
    Set(v, IODIP_C_Step, Int(v, IODIP_C_Step) + 1);
    state = 1;
    if (Int(v, IODIP_C_BlockRewind)) VCR_Control_RaiseAvailableTime(MOD_Object(refs.rewind), kRewindLock);
    if (Int(v, IODIP_C_TakeHeroControl)) Tarvek_SetControlEnabled(MOD_Object(refs.hero), 0);
    AI_EvalFunc_SNDPlay_C(trapeze, 2, refs.sound);
  }
  switch (state) {
    // The start time is taken here and the motion begins on the next pass.
    case 1:
      SendStep(trapeze, v, Int(v, IODIP_C_Step));
      Set(v, IODIP_C_State, 2);
      MOD_SetFloat(v, IODIP_C_StateTime, AI_EvalFunc_TIMEGet_C());
      return MOD_C_Done;
    case 2:
      if (Move(trapeze, v, IODIP_C_TopPosition, IODIP_C_LowPosition, IODIP_C_SinkTime)) Set(v, IODIP_C_State, 3);
      return MOD_C_Done;
    case 4:
      Set(v, IODIP_C_State, 5);
      MOD_SetFloat(v, IODIP_C_StateTime, AI_EvalFunc_TIMEGet_C());
      return MOD_C_Done;
    case 5:
      if (Move(trapeze, v, IODIP_C_LowPosition, IODIP_C_TopPosition, IODIP_C_RiseTime)) Set(v, IODIP_C_State, 6);
      return MOD_C_Done;
    // With a step count of 2 and Step starting at 0, the second rise ends the run. Before that, an
    // actor still attached when State returns to 0 starts the next step on the next pass.
    case 6:
      Set(v, IODIP_C_State, 0);
      if (Int(v, IODIP_C_Step) == Int(v, IODIP_C_StepCount)) {
        Set(v, IODIP_C_Finished, 1);
        AI_EvalFunc_AITrackStop_C(2);
      }
      return MOD_C_Done;
    // States 0 and 3 come here and simply wait, for a grab and for an off message.
    default:
      Set(v, IODIP_C_State, state);
      return MOD_C_Done;
  }
}

// Leaves the hub, under the same condition as the registration in Init, and then saves, so the
// progress outlasts the object's removal.
int IO_DippingTrapeze_fn_Remove() {
  OBJ_tdst_GameObject* trapeze = AI_gpst_CurrentGameObject;
  if (IO_ListenerHub_IsEnabled()) {
    IO_ListenerHub_UnregisterObject(MOD_Object(Resolved().hub), IODIP_C_HubType, trapeze);
    IO_ListenerHub_RemoveKey(MOD_Object(Resolved().hub), trapeze);
  }
  IO_DippingTrapeze_SaveState(trapeze);
  return MOD_C_Done;
}

// The variables are those of the frame opened on the given object, not of the current instance.
// With no owner key or no stored integer, they and the position stay as they were.
void IO_DippingTrapeze_LoadState(OBJ_tdst_GameObject* trapeze, i32* out) {
  MOD_LogCall("IO_DippingTrapeze_LoadState %u", plat::PtrToWord(trapeze));
  if (out) *out = 0;
  MOD_ProcFrame frame(trapeze);
  u8* v = IO_DippingTrapeze_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = Int(v, IODIP_C_Owner);
  if (owner == -1) {
    AIC_ReportError("IO_DippingTrapeze", trapeze);
    AIC_ReportError("The owner key is not set for this object [IO_TrapezeTrigger]", trapeze);
    return;
  }
  // The find must come first: the later FACT calls take no key and work on the entry it selected.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  const i32 finished = AI_EvalFunc_FACTGetInteger_C();
  Set(v, IODIP_C_Finished, finished);
  // The position is restored only for a finished trapeze; an unfinished one stays where it was
  // placed.
  if (finished != 0 && AI_EvalFunc_FACTHas_C(kFactPosition)) {
    MATH_tdst_Vector at;
    AI_EvalFunc_FACTGetPosition_C(&at);
    AI_EvalFunc_OBJSetPosition_C(trapeze, &at);
  }
}

void IO_DippingTrapeze_SaveState(OBJ_tdst_GameObject* trapeze) {
  MOD_LogCall("IO_DippingTrapeze_SaveState %u", plat::PtrToWord(trapeze));
  MOD_ProcFrame frame(trapeze);
  const u8* v = IO_DippingTrapeze_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = Int(v, IODIP_C_Owner);
  if (owner == -1) {
    AIC_ReportError("The Direction & Current Stack Size is NOT Saved", trapeze);
    return;
  }
  // An entry is attached when none is found, so that the calls below, which take no key, have one
  // to write to.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  const i32 finished = Int(v, IODIP_C_Finished);
  AI_EvalFunc_FACTSetInteger_C(finished);
  // The position is written only along with a finished flag, matching the condition under which
  // LoadState reads it.
  if (finished) {
    const MATH_tdst_Vector at = Position(trapeze);
    AI_EvalFunc_FACTSetPosition_C(&at);
  }
}

/*
 * Runs a state machine that fires once when an actor hangs from the trigger's object or a message
 * forces it, then waits for an off message before it can fire again. Init restores the kept state,
 * installs the message routine and hands its own track to Run. The message routine mainly sets
 * variables and restarts Run, which acts on them. Fired is the latch between the two halves: on
 * messages count only while it is 0, off messages only while it is 1. State goes 0, 1, 2 and back
 * to 0 for firing, then 4, 5, 6 and 0 for the off phase.
 */
#include "models/mechanisms/io_trapeze_trigger/io_trapeze_trigger.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_eve.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_vcr.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

// These two keys must equal the ones in the trapeze trigger's link rows, since the tracks are
// started through the functions resolved from them.
constexpr u32 kMessages = 0x080015A8u, kRun = 0x080015AAu;
constexpr u32 kSound = 0xF0060094u, kRewindControl = 0x0A000411u, kHeroKey = 0xCC000431u;
constexpr i32 kFactInteger = 0x20, kFactPosition = 8;
constexpr i32 kCustomTrigger = 4096, kCustomAction = 256, kCustomEvents = 0x8000;
constexpr i32 kOnId = 110, kOffId = 111, kForcedId = 119, kSwitchId = 2, kSaveId = 7;
constexpr i32 kOnType = 206, kOffType = 207, kHubType = 352, kSaveType = 1;
constexpr float kRewindLock = 1.0f;

using K = MOD_VarKind;
// Offsets are fixed positions, not a running sum: nothing is declared at 32, between the state and
// the targets. The array size must follow the rows, because a row too many fails to compile while
// a row too few leaves an empty one at the end.
constexpr std::array<MOD_tdst_VarLayout, 17> kLayout = {{
    {IOTRAPEZE_C_Deactivating, K::Int, K::Int, {}, "mi_Deactivating"},
    {IOTRAPEZE_C_Forced, K::Int, K::Int, {}, "mi_ForcedBySpecialActor"},
    {IOTRAPEZE_C_Deactivated, K::Int, K::Int, {}, "mi_Deactivated"},
    {IOTRAPEZE_C_Activator, K::Object, K::Object, {}, "mo_Activator"},
    {IOTRAPEZE_C_Fired, K::Int, K::Int, {}, "mi_Fired"},
    {IOTRAPEZE_C_Enabled, K::Int, K::Int, {}, "mi_Enabled"},
    {IOTRAPEZE_C_SavedFlag, K::Int, K::Int, {}, "mi_SavedFlag"},
    {IOTRAPEZE_C_State, K::Int, K::Int, {}, "mi_State"},
    {IOTRAPEZE_C_Targets, K::Array1, K::Object, {IOTRAPEZE_C_NbTargets, 0, 0}, "ao_Targets"},
    {IOTRAPEZE_C_IOKey, K::Int, K::Int, {}, "mi_IOKey"},
    {IOTRAPEZE_C_OffTracks, K::Array1, K::Int, {IOTRAPEZE_C_NbTracks, 0, 0}, "ai_OffTracks"},
    {IOTRAPEZE_C_TargetModes, K::Array1, K::Int, {IOTRAPEZE_C_NbTargets, 0, 0}, "ai_TargetModes"},
    {IOTRAPEZE_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IOTRAPEZE_C_TargetDelays, K::Array1, K::Float, {IOTRAPEZE_C_NbTargets, 0, 0}, "af_TargetDelays"},
    {IOTRAPEZE_C_BlockRewind, K::Int, K::Int, {}, "mi_BlockRewind"},
    {IOTRAPEZE_C_ResetHeroFlag, K::Int, K::Int, {}, "mi_ResetHeroFlag"},
    {IOTRAPEZE_C_OnTracks, K::Array1, K::Int, {IOTRAPEZE_C_NbTracks, 0, 0}, "ai_OnTracks"},
}};

struct Refs {
  u32 rewind = 0, hero = 0, hub = 0, sound = 0;
  AI_tdst_Function* messages = nullptr;
  AI_tdst_Function* run = nullptr;
};
// Keys are looked up again only when the stamp asks for it, and all trapeze triggers share the one
// result. Objects are kept as words and turned into pointers at each use.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.sound = MOD_ResolveSound(kSound);
    s_refs.rewind = MOD_ResolveObject(kRewindControl);
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.messages = MOD_ResolveFunction(kMessages);
    s_refs.run = MOD_ResolveFunction(kRun);
  }
  return s_refs;
}

// Skips the array's header word: target 3 lies at 36 + 4 + 12 = 52.
u32 At(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }
i32 Int(const u8* v, u32 at) { return MOD_GetInt(v, at); }
void Set(u8* v, u32 at, i32 value) { MOD_SetInt(v, at, value); }

// Sends target k a switch message of the given type, at once when its delay is 0 and otherwise
// after the delay. An empty target slot is passed over. Id 2 with type 206 or 207 is also what the
// message routine here accepts, so one trapeze trigger can switch another.
void Tell(OBJ_tdst_GameObject* trigger, const u8* v, i32 k, i32 type) {
  OBJ_tdst_GameObject* target = MOD_Object(MOD_GetObjectWord(v, At(IOTRAPEZE_C_Targets, k)));
  if (!target) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kSwitchId;
  m.i_Type = type;
  m.pst_Sender = trigger;
  m.pst_Object = MOD_Object(MOD_GetObjectWord(v, IOTRAPEZE_C_Activator));
  const float delay = MOD_GetFloat(v, At(IOTRAPEZE_C_TargetDelays, k));
  if (delay == 0.0f)
    AI_EvalFunc_MSGSend_C(target, &m);
  else
    AI_EvalFunc_MSGSendDelayed_C(target, &m, delay);
}

// The second argument is the whole variable block and the third the array's place in it. Entries
// are 1-based so that 0 can mean none: an entry of 3 starts track 2.
void StartTracks(OBJ_tdst_GameObject* trigger, const u8* tracks, u32 at) {
  for (i32 i = 0; i < IOTRAPEZE_C_NbTracks; ++i)
    if (const i32 n = Int(tracks, At(at, i)); n != 0) AI_EvalFunc_EVEStartTrack_C(trigger, n - 1);
}
// With four empty entries the answer is false, so a phase without tracks is over at the next run.
bool AnyRunning(OBJ_tdst_GameObject* trigger, const u8* tracks, u32 at) {
  for (i32 i = 0; i < IOTRAPEZE_C_NbTracks; ++i)
    if (const i32 n = Int(tracks, At(at, i)); n != 0 && !AI_EvalFunc_EVETrackStopped_C(trigger, n - 1)) return true;
  return false;
}

// Makes the trigger ready but does not fire it; Run still waits for a hanging actor unless the
// forced mark is set. An earlier forced mark is left standing when the argument is false.
void Arm(u8* v, bool forced) {
  Set(v, IOTRAPEZE_C_Enabled, 1);
  Set(v, IOTRAPEZE_C_Deactivating, 0);
  Set(v, IOTRAPEZE_C_State, 0);
  if (forced) Set(v, IOTRAPEZE_C_Forced, 1);
}

}  // namespace

const MOD_tdst_Model IOTRAPEZE_gst_Model = {"IO_TrapezeTrigger", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_TrapezeTrigger_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOTRAPEZE_gst_Model, instance); }

int IO_TrapezeTrigger_Init() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  AI_EvalFunc_AISetPriority_C(trigger, 64);
  AI_EvalFunc_MSGActivate_C(trigger);
  AI_EvalFunc_OBJSetTypeFlags_C(trigger, 1, 0);
  u8* v = IO_TrapezeTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  if (Int(v, IOTRAPEZE_C_Owner) == -1) AIC_ReportError("IO_TrapezeTrigger : the owner key is not set", trigger);
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(trigger, kCustomTrigger) ||
      !AI_EvalFunc_VCRObjectHasCustomBits_C(trigger, kCustomAction))
    AIC_ReportError("IO_TrapezeTrigger : the trigger is not kept by the recorder", trigger);
  // Tests the value Enabled had on entry, so it has to come before Enabled is set to 1 below.
  if (Int(v, IOTRAPEZE_C_Enabled) && !AI_EvalFunc_VCRObjectHasCustomBits_C(trigger, kCustomEvents))
    AIC_ReportError("IO_TrapezeTrigger : the events are not kept by the recorder", trigger);
  Set(v, IOTRAPEZE_C_Deactivated, 0);
  Set(v, IOTRAPEZE_C_Enabled, 1);
  Set(v, IOTRAPEZE_C_Deactivating, 0);
  IO_TrapezeTrigger_RestoreState(trigger);
  if (IO_ListenerHub_IsEnabled()) {
    IO_ListenerHub_RegisterObject(MOD_Object(refs.hub), IOTRAPEZE_C_HubType, trigger);
    IO_ListenerHub_SetKey(MOD_Object(refs.hub), trigger, Int(v, IOTRAPEZE_C_IOKey));
  }
  AI_EvalFunc_AITrackChange_C(0, refs.messages);
  return MOD_SwitchCurrentTrack(refs.run);
}

int IO_TrapezeTrigger_Messages() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  u8* v = IO_TrapezeTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  MOD_ForEachMessage(trigger, [&](const AI_tdst_Message& m) {
    const bool on = m.i_Id == kOnId || (m.i_Id == kSwitchId && m.i_Type == kOnType);
    const bool off = m.i_Id == kOffId || (m.i_Id == kSwitchId && m.i_Type == kOffType);
    // A plain on message only arms the trigger, while id 119 also makes Run fire with no actor
    // attached. Both are ignored once it has fired.
    if ((on || m.i_Id == kForcedId) && !Int(v, IOTRAPEZE_C_Fired)) {
      Arm(v, m.i_Id == kForcedId);
      AI_EvalFunc_AITrackChange_C(2, refs.run);
    } else if (off && Int(v, IOTRAPEZE_C_Fired)) {
      // This only reports; the off phase starts all the same and overwrites the state in progress.
      if (Int(v, IOTRAPEZE_C_State) != 0) AIC_ReportError("IO_TrapezeTrigger : switched off while busy", trigger);
      Set(v, IOTRAPEZE_C_Deactivated, 1);
      Set(v, IOTRAPEZE_C_Deactivating, 1);
      Set(v, IOTRAPEZE_C_Enabled, 0);
      Set(v, IOTRAPEZE_C_State, 4);
      AI_EvalFunc_AITrackChange_C(2, refs.run);
    } else if (m.i_Id == kSaveId && m.i_Type == kSaveType) {
      IO_TrapezeTrigger_SaveState(trigger);
    }
  });
  return MOD_C_Done;
}

int IO_TrapezeTrigger_Run() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  u8* v = IO_TrapezeTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  OBJ_tdst_GameObject* main = MOD_Object(1);
  OBJ_tdst_GameObject* special = MOD_Object(2);
  const bool attached = (main && AI_EvalFunc_OBJGetFather_C(main) == trigger) ||
                        (special && AI_EvalFunc_OBJGetFather_C(special) == trigger);
  const bool forced = Int(v, IOTRAPEZE_C_Forced) != 0;
  i32 state = Int(v, IOTRAPEZE_C_State);
  // State 0 means both armed and fired-and-idle. Without the Fired test, an actor that keeps
  // hanging would set everything off again each time the on tracks end.
  if (state == 0 && (attached || forced) && !Int(v, IOTRAPEZE_C_Fired)) {
    // Must be set before Tell, which puts it in each target's message. Only a forced firing names
    // the special actor; otherwise the word is 0.
    MOD_SetObjectWord(v, IOTRAPEZE_C_Activator, forced ? plat::PtrToWord(special) : 0);
    AI_EvalFunc_SNDPlay_C(trigger, 2, refs.sound);
    if (Int(v, IOTRAPEZE_C_BlockRewind)) VCR_Control_RaiseAvailableTime(MOD_Object(refs.rewind), kRewindLock);
    if (Int(v, IOTRAPEZE_C_ResetHeroFlag)) Tarvek_SetInputEnabled(MOD_Object(refs.hero), 0);
    state = 1;
  }
  if (state == 1) {
    if (Int(v, IOTRAPEZE_C_Enabled)) {
      if (!(trigger->ul_IdentityFlags & OBJ_C_IdentityFlag_Events))
        AIC_ReportError("IO_TrapezeTrigger : the trigger has no events", trigger);
      StartTracks(trigger, v, IOTRAPEZE_C_OnTracks);
      // Modes 0 and 2 both switch on here; mode 2 differs only in state 6, where the target is
      // switched off again.
      for (i32 k = 0; k < IOTRAPEZE_C_NbTargets; ++k)
        Tell(trigger, v, k, Int(v, At(IOTRAPEZE_C_TargetModes, k)) == 1 ? kOffType : kOnType);
      if (!forced) {
        AI_tdst_Message m = MOD_NewMessage();
        m.i_Id = kSwitchId;
        m.i_Type = kHubType;
        m.i_Value = Int(v, IOTRAPEZE_C_IOKey);
        m.pst_Sender = trigger;
        IO_ListenerHub_SendToListeners(MOD_Object(refs.hub), &m);
      }
    }
    Set(v, IOTRAPEZE_C_Fired, 1);
    Set(v, IOTRAPEZE_C_State, 2);
    // The forced mark is used up by this firing; left at 1 it would make the trigger fire again by
    // itself after the off phase.
    Set(v, IOTRAPEZE_C_Forced, 0);
    return MOD_C_Done;
  }
  if (state == 2) {
    if (Int(v, IOTRAPEZE_C_Enabled) && AnyRunning(trigger, v, IOTRAPEZE_C_OnTracks)) return MOD_C_Done;
    state = 0;  // through 3
  }
  if (state == 4) {
    if (Int(v, IOTRAPEZE_C_Deactivating)) StartTracks(trigger, v, IOTRAPEZE_C_OffTracks);
    // State 5 waits for a later run, so the tracks just started are not polled in the same call.
    Set(v, IOTRAPEZE_C_State, 5);
    return MOD_C_Done;
  }
  if (state == 5) {
    if (Int(v, IOTRAPEZE_C_Deactivating) && AnyRunning(trigger, v, IOTRAPEZE_C_OffTracks)) {
      Set(v, IOTRAPEZE_C_State, state);
      return MOD_C_Done;
    }
    state = 6;
  }
  if (state == 6) {
    if (Int(v, IOTRAPEZE_C_Deactivating)) {
      for (i32 k = 0; k < IOTRAPEZE_C_NbTargets; ++k)
        if (Int(v, At(IOTRAPEZE_C_TargetModes, k)) == 2) Tell(trigger, v, k, kOffType);
      // Clearing the latch re-arms the trigger, and an actor still hanging there fires it again at
      // the next run.
      Set(v, IOTRAPEZE_C_Fired, 0);
    }
    state = 0;
    Set(v, IOTRAPEZE_C_Deactivated, 0);
    Set(v, IOTRAPEZE_C_Deactivating, 0);
    Set(v, IOTRAPEZE_C_Enabled, 1);
  }
  Set(v, IOTRAPEZE_C_State, state);
  return MOD_C_Done;
}

int IO_TrapezeTrigger_End() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  if (IO_ListenerHub_IsEnabled()) {
    IO_ListenerHub_UnregisterObject(MOD_Object(Resolved().hub), IOTRAPEZE_C_HubType, trigger);
    IO_ListenerHub_RemoveKey(MOD_Object(Resolved().hub), trigger);
  }
  IO_TrapezeTrigger_SaveState(trigger);
  return MOD_C_Done;
}

void IO_TrapezeTrigger_SaveState(OBJ_tdst_GameObject* trigger) {
  MOD_LogCall("IO_TrapezeTrigger_SaveState %u", plat::PtrToWord(trigger));
  MOD_ProcFrame frame(trigger);
  const u8* v = IO_TrapezeTrigger_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = Int(v, IOTRAPEZE_C_Owner);
  if (owner == -1) return;
  // The calls that follow take no key and work on the fact found or attached here, so this has to
  // come first.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  // A fired trigger in state 5 with the kept flag clear gives 5 * 65536 + 2 = 327682.
  const u32 word = (Int(v, IOTRAPEZE_C_Fired) != 0 ? 2u : 0u) | (Int(v, IOTRAPEZE_C_SavedFlag) != 0 ? 1u : 0u) |
                   (static_cast<u32>(Int(v, IOTRAPEZE_C_State)) << 16);
  AI_EvalFunc_FACTSetInteger_C(static_cast<i32>(word));
  MATH_tdst_Vector at;
  AI_EvalFunc_OBJGetPosition_C(trigger, &at);
  AI_EvalFunc_FACTSetPosition_C(&at);
}

void IO_TrapezeTrigger_RestoreState(OBJ_tdst_GameObject* trigger) {
  MOD_LogCall("IO_TrapezeTrigger_RestoreState %u", plat::PtrToWord(trigger));
  MOD_ProcFrame frame(trigger);
  u8* v = IO_TrapezeTrigger_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = Int(v, IOTRAPEZE_C_Owner);
  if (owner == -1) {
    AIC_ReportError("The owner key is not set for this object [IO_TrapezeTrigger]", trigger);
    return;
  }
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) return;
  if (AI_EvalFunc_FACTHas_C(kFactInteger)) {
    const u32 word = static_cast<u32>(AI_EvalFunc_FACTGetInteger_C());
    Set(v, IOTRAPEZE_C_SavedFlag, static_cast<i32>(word & 1));
    Set(v, IOTRAPEZE_C_Fired, static_cast<i32>((word >> 1) & 1));
    // Only the trigger's own states come back; anything else restores armed.
    const i32 state = static_cast<i32>(word >> 16);
    // Run has no branch for 3 and would carry it along unchanged, so it is replaced by 0 like a
    // value above 6.
    Set(v, IOTRAPEZE_C_State, state <= 6 && state != 3 ? state : 0);
  }
  if (AI_EvalFunc_FACTHas_C(kFactPosition)) {
    MATH_tdst_Vector at;
    AI_EvalFunc_FACTGetPosition_C(&at);
    AI_EvalFunc_OBJSetPosition_C(trigger, &at);
  }
}

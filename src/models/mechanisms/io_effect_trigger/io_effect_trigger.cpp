/*
 * Runs a one-shot trigger from its start state through firing and waiting to its end state. Init
 * reads the saved Fired word; Start then either restores the end state silently or prepares the
 * start state, and puts the message routine on track 0. An activating message leads to Activate,
 * which fires the slots and puts WaitDone on track 2; once the slots are done, WaitDone sets Fired
 * and calls Finish. The routines share the variable block: SlotState links Fire, the message
 * routine and WaitDone, while Running and Fired keep a second activation out.
 */
#include "models/mechanisms/io_effect_trigger/io_effect_trigger.h"

#include <array>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_eve.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_vcr.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/runtime/model_reports.h"

namespace {

constexpr u32 kWaitDone = 0x320028A8u, kMessages = 0x320028AAu;
constexpr i32 kFactInteger = 0x20;
constexpr i32 kAllCollision = 255;
constexpr i32 kVisualOff = 0x40000;
constexpr i32 kCustomTrigger = 4096, kCustomAction = 1024, kCustomEvents = 0x8000;
constexpr u32 kIdentityEvents = 0x2000000, kIdentityAI = 0x20;
constexpr i32 kActivateId = 110, kStopId = 111, kDoneId = 104, kSaveId = 7, kSwitchId = 2;
constexpr i32 kOnType = 206, kClearCollisionType = 711;

// The count adds 7 int and 5 object tables of 15, 4 int tables and 1 object table of 5, two tables
// of 3, one of 2, and 17 single rows (11 plain variables and 6 AI arrays): 105 + 75 + 20 + 5 + 3 +
// 3 + 2 + 17 = 230. A new variable must be added both here and in MakeLayout.
constexpr i32 kNbLayout = 7 * IOFX_C_NbSlots + 5 * IOFX_C_NbSlots + 4 * IOFX_C_NbGlows + IOFX_C_NbGlows +
                          IOFX_C_NbSounds + IOFX_C_NbSounds + IOFX_C_NbNotify + 17;
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, MOD_VarKind kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  // A plain table takes one row per element, 4 bytes apart and all under the same name, whereas an
  // AI array takes a single row that carries its dimensions.
  auto table = [&](u32 at, i32 count, MOD_VarKind kind, const char* name) {
    for (i32 i = 0; i < count; ++i) one(at + 4 * static_cast<u32>(i), kind, name);
  };
  auto array1 = [&](u32 at, u32 count, MOD_VarKind kind, const char* name) {
    out[n++] = {at, MOD_VarKind::Array1, kind, {count, 0, 0}, name};
  };
  auto messages = [&](u32 at, const char* name) {
    out[n++] = {at, MOD_VarKind::Array2, MOD_VarKind::Int, {IOFX_C_NbSlots, 2, 0}, name};
  };
  constexpr MOD_VarKind I = MOD_VarKind::Int, O = MOD_VarKind::Object, F = MOD_VarKind::Float;
  one(IOFX_C_Running, I, "mi_Running");
  one(IOFX_C_Fired, I, "mi_Fired");
  table(IOFX_C_SlotState, IOFX_C_NbSlots, I, "ai_SlotState");
  one(IOFX_C_Duplicate, O, "mo_Duplicate");
  table(IOFX_C_PrepColOn, IOFX_C_NbSlots, O, "ao_PrepColOn");
  one(IOFX_C_EndTarget, O, "mo_EndTarget");
  table(IOFX_C_NotifyTargets, IOFX_C_NbNotify, O, "ao_NotifyTargets");
  messages(IOFX_C_FireMessage, "ai_FireMessage");
  table(IOFX_C_PrepGlowOn, IOFX_C_NbGlows, I, "ai_PrepGlowOn");
  messages(IOFX_C_EndMessage, "ai_EndMessage");
  table(IOFX_C_Sounds, IOFX_C_NbSounds, I, "ai_Sounds");
  table(IOFX_C_FireGlowOn, IOFX_C_NbGlows, I, "ai_FireGlowOn");
  array1(IOFX_C_EndSoundModes, IOFX_C_NbSounds, I, "ai_EndSoundModes");
  one(IOFX_C_NotifyMode, I, "mi_NotifyMode");
  table(IOFX_C_EndGlowOn, IOFX_C_NbGlows, I, "ai_EndGlowOn");
  one(IOFX_C_ActivateOnPrepare, I, "mi_ActivateOnPrepare");
  one(IOFX_C_SaveRunningAsFired, I, "mi_SaveRunningAsFired");
  table(IOFX_C_PrepHide, IOFX_C_NbSlots, I, "ai_PrepHide");
  table(IOFX_C_SoundObjects, IOFX_C_NbSounds, O, "ao_SoundObjects");
  table(IOFX_C_EndHide, IOFX_C_NbSlots, I, "ai_EndHide");
  table(IOFX_C_GlowChannel, IOFX_C_NbGlows, I, "ai_GlowChannel");
  array1(IOFX_C_FireSoundModes, IOFX_C_NbSounds, I, "ai_FireSoundModes");
  table(IOFX_C_Targets, IOFX_C_NbSlots, O, "ao_Targets");
  table(IOFX_C_EndColOff, IOFX_C_NbSlots, O, "ao_EndColOff");
  array1(IOFX_C_EndDelay, IOFX_C_NbSlots, F, "af_EndDelay");
  one(IOFX_C_DuplicateSource, O, "mo_DuplicateSource");
  one(IOFX_C_Owner, I, "mk_owner");
  table(IOFX_C_EndAction, IOFX_C_NbSlots, I, "ai_EndAction");
  table(IOFX_C_GlowObjects, IOFX_C_NbGlows, O, "ao_GlowObjects");
  table(IOFX_C_WaitDone, IOFX_C_NbSlots, I, "ai_WaitDone");
  table(IOFX_C_PrepColOff, IOFX_C_NbSlots, O, "ao_PrepColOff");
  array1(IOFX_C_FireDelay, IOFX_C_NbSlots, F, "af_FireDelay");
  table(IOFX_C_PrepRestart, IOFX_C_NbSlots, I, "ai_PrepRestart");
  table(IOFX_C_SlotKind, IOFX_C_NbSlots, I, "ai_SlotKind");
  table(IOFX_C_EndColOn, IOFX_C_NbSlots, O, "ao_EndColOn");
  one(IOFX_C_VisualLinkSource, O, "mo_VisualLinkSource");
  one(IOFX_C_DuplicateFather, O, "mo_DuplicateFather");
  // MakeLayout is evaluated at compile time, so reaching this throw stops the build instead of
  // leaving empty rows at the end of the table.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

struct Refs {
  AI_tdst_Function* waitDone = nullptr;
  AI_tdst_Function* messages = nullptr;
};
// Keeps the two track routines between calls and looks them up again only when the stamp asks for
// it, so callers should fetch them through here each time.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.waitDone = MOD_ResolveFunction(kWaitDone);
    s_refs.messages = MOD_ResolveFunction(kMessages);
  }
  return s_refs;
}

// Byte position of element i in a plain table, with no range check: slot 14 of the targets is 720
// + 4 * 14 = 776.
u32 Slot(u32 table, i32 i) { return table + 4 * static_cast<u32>(i); }
i32 Int(const u8* v, u32 table, i32 i) { return MOD_GetInt(v, Slot(table, i)); }
void SetInt(u8* v, u32 table, i32 i, i32 value) { MOD_SetInt(v, Slot(table, i), value); }
OBJ_tdst_GameObject* Obj(const u8* v, u32 table, i32 i = 0) { return MOD_Object(MOD_GetObjectWord(v, Slot(table, i))); }
// Element i of a one-dimensional AI array.
i32 ArrayInt(const u8* v, u32 array, i32 i) { return MOD_GetInt(v, array + 4 + 4 * static_cast<u32>(i)); }
// The first 4 bytes of a one-dimensional array are its header, so the delay of slot 2 in FireDelay
// lies at 1136 + 4 + 8 = 1148.
float ArrayFloat(const u8* v, u32 array, i32 i) { return MOD_GetFloat(v, array + 4 + 4 * static_cast<u32>(i)); }
// (id, type) of slot i in a message array: j 0 the id, 1 the type.
i32 MessageWord(const u8* v, u32 array, i32 j, i32 i) {
  // Two header words come first, then the id and type of each slot side by side. The type of slot
  // 3 in FireMessage is at 160 + 8 + 4 * (1 + 6) = 196.
  return MOD_GetInt(v, array + 8 + 4 * static_cast<u32>(j + 2 * i));
}

i32 Kind(const u8* v, i32 i) { return Int(v, IOFX_C_SlotKind, i); }
OBJ_tdst_GameObject* Target(const u8* v, i32 i) { return Obj(v, IOFX_C_Targets, i); }

// The visual object k: its bone on the channel when the channel is positive.
OBJ_tdst_GameObject* GlowObject(OBJ_tdst_GameObject* trigger, const u8* v, i32 k) {
  OBJ_tdst_GameObject* o = Obj(v, IOFX_C_GlowObjects, k);
  const i32 channel = Int(v, IOFX_C_GlowChannel, k);
  // A channel of 0 or less leaves the object itself as the visual. A missing bone is reported and
  // gives null, so callers must test the result before switching it.
  if (o && channel > 0) {
    o = AI_EvalFunc_ANIGetBoneByChannel_C(o, channel);
    if (!o) AIC_ReportError("AI Error: Bad Setup", trigger);
  }
  return o;
}

// The flag marks a visual as off, so switching on puts it in the last argument, the reverse of
// Collision below. There is no null test here; callers make it.
void SetVisual(OBJ_tdst_GameObject* o, bool on) {
  if (on)
    AI_EvalFunc_GROSetFlags_C(o, 0, kVisualOff);
  else
    AI_EvalFunc_GROSetFlags_C(o, kVisualOff, 0);
}

// Null is accepted, so the collision tables can be passed entry by entry without a test, empty
// entries included.
void Collision(OBJ_tdst_GameObject* o, bool on) {
  if (!o) return;
  if (on)
    AI_EvalFunc_COLSetCobFlags_C(o, kAllCollision, 0);
  else
    AI_EvalFunc_COLSetCobFlags_C(o, 0, kAllCollision);
}

// A message from the trigger about itself.
void Notify(OBJ_tdst_GameObject* trigger, OBJ_tdst_GameObject* to, i32 id) {
  // The trigger is both sender and object. When the receiver is another effect trigger, 110
  // activates it, and 104 is matched by sender against its slot targets, which is how one trigger
  // can wait for another.
  if (!to) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = id;
  m.pst_Sender = trigger;
  m.pst_Object = trigger;
  AI_EvalFunc_MSGSend_C(to, &m);
}

}  // namespace

const MOD_tdst_Model IOFX_gst_Model = {"IO_EffectTrigger", kLayout.data(), kNbLayout};

u8* IO_EffectTrigger_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOFX_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_EffectTrigger_fn_Init() {
  // Setup faults are only reported; the routine carries on with them. Start depends on this
  // routine having loaded Fired.
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(trigger);
  u8* v = IO_EffectTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (MOD_GetInt(v, IOFX_C_Owner) == -1)
    AIC_ReportError("IO_EffectTrigger : The Owner's Key is not set", trigger);
  else if (!MOD_IsOwnKey(trigger, MOD_GetInt(v, IOFX_C_Owner)))
    AIC_ReportError("IO_EffectTrigger : the owner's key is not the object's key", trigger);
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(trigger, kCustomTrigger))
    AIC_ReportError("IO_EffectTrigger : the trigger is not kept by the recorder", trigger);
  // Only action and event targets are checked against the recorder, each for its own custom bit.
  // Message targets and empty slots pass without a check.
  for (i32 i = 0; i < IOFX_C_NbSlots; ++i) {
    OBJ_tdst_GameObject* t = Target(v, i);
    if (!t) continue;
    if (Kind(v, i) == IOFX_C_KindAction && !AI_EvalFunc_VCRObjectHasCustomBits_C(t, kCustomAction))
      AIC_ReportError("IO_EffectTrigger : an action target is not kept by the recorder", t);
    if (Kind(v, i) == IOFX_C_KindEvents && !AI_EvalFunc_VCRObjectHasCustomBits_C(t, kCustomEvents))
      AIC_ReportError("IO_EffectTrigger : an event target is not kept by the recorder", t);
  }
  // Fired keeps its current value when there is no owner key or no saved integer under it.
  IO_EffectTrigger_LoadState(trigger);
  // The targets in all slots get the visual link of this one source object; without a source, or
  // when it has no link, theirs are left as they are.
  if (OBJ_tdst_GameObject* source = Obj(v, IOFX_C_VisualLinkSource)) {
    if (OBJ_tdst_GameObject* link = AI_EvalFunc_OBJGetVisualLink_C(source)) {
      for (i32 i = 0; i < IOFX_C_NbSlots; ++i)
        if (OBJ_tdst_GameObject* t = Target(v, i)) AI_EvalFunc_OBJSetVisualLink_C(t, link);
    }
  }
  for (i32 i = 0; i < IOFX_C_NbSlots; ++i) SetInt(v, IOFX_C_SlotState, i, 0);
  MOD_SetObjectWord(v, IOFX_C_Duplicate, 0);
  return MOD_C_Done;
}

// A trigger loaded as fired goes straight to its end state with silent = 1, so its messages,
// sounds and notifications are not repeated. Otherwise it is prepared and, if so set up, activated
// at once. Track 0 goes over to the message routine even when the variables do not bind.
int IO_EffectTrigger_fn_Start() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  const u8* v = IO_EffectTrigger_Vars(AI_gpst_CurrentInstance);
  if (v) {
    if (MOD_GetInt(v, IOFX_C_Fired)) {
      IO_EffectTrigger_Finish(trigger, 1);
    } else {
      IO_EffectTrigger_Prepare(trigger, 0);
      if (MOD_GetInt(v, IOFX_C_ActivateOnPrepare)) IO_EffectTrigger_Activate(trigger);
    }
  }
  AI_EvalFunc_AITrackChange_C(0, Resolved().messages);
  return MOD_C_Done;
}

// Polls the slots in order and returns at the first unfinished one, leaving the later ones for the
// next pass. With no slot to wait for, the first pass already finishes the trigger.
int IO_EffectTrigger_fn_WaitDone() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  u8* v = IO_EffectTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  for (i32 i = 0; i < IOFX_C_NbSlots; ++i) {
    OBJ_tdst_GameObject* t = Target(v, i);
    if (!t) continue;
    // A slot that is not waited for counts as done whatever its target is still doing.
    if (!Int(v, IOFX_C_WaitDone, i)) {
      SetInt(v, IOFX_C_SlotState, i, 2);
      continue;
    }
    bool done;
    switch (Kind(v, i)) {
      case IOFX_C_KindAction: done = AI_EvalFunc_ACTIsActionFinished_C(t) != 0; break;
      case IOFX_C_KindEvents: done = AI_EvalFunc_EVEAllTracksStopped_C(t) != 0; break;
      // A message slot is done when its target answers (message 104).
      case IOFX_C_KindMessage: done = false; break;
      default: done = true; break;
    }
    // State 2 overrides the poll. It is the only way past for a message slot, set by the 104
    // answer, and Stop uses it to end the wait for actions and events still playing.
    if (!done && Int(v, IOFX_C_SlotState, i) != 2) return MOD_C_Done;
  }
  // From here on Activate and Stop do nothing, 104 answers are dropped, and a rewind callback that
  // still reads Fired as set does not prepare the trigger again.
  MOD_SetInt(v, IOFX_C_Fired, 1);
  IO_EffectTrigger_Finish(trigger, 0);
  AI_EvalFunc_AITrackStop_C(2);
  return MOD_C_Done;
}

int IO_EffectTrigger_fn_Messages() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  u8* v = IO_EffectTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  // Handles two ways to activate (110, or 2 with type 206), the stop, the answer of a message
  // target, a request to clear collision, and a save request. Other messages fall through without
  // effect.
  MOD_ForEachMessage(trigger, [&](const AI_tdst_Message& m) {
    if (m.i_Id == kActivateId || (m.i_Id == kSwitchId && m.i_Type == kOnType)) {
      IO_EffectTrigger_Activate(trigger);
    } else if (m.i_Id == kStopId) {
      IO_EffectTrigger_Stop(trigger);
    } else if (m.i_Id == kDoneId) {
      // Once the trigger has fired no slot is waiting, so a late answer is dropped.
      if (MOD_GetInt(v, IOFX_C_Fired)) return;
      OBJ_tdst_GameObject* sender = MOD_Object(plat::PtrToWord(m.pst_Sender.get()));
      if (!sender) return;
      for (i32 i = 0; i < IOFX_C_NbSlots; ++i) {
        // The answer goes to the lowest slot whose target is the sender, and the search ends
        // there. A slot of another kind is reported but still marked done.
        if (Target(v, i) != sender) continue;
        if (Kind(v, i) != IOFX_C_KindMessage) AIC_ReportError("IO_EffectTrigger : 104 from a slot without a message", trigger);
        SetInt(v, IOFX_C_SlotState, i, 2);
        break;
      }
    } else if (m.i_Id == kSwitchId && m.i_Type == kClearCollisionType) {
      // Clears the collision of the sender, or of the trigger itself when the message names no
      // sender.
      OBJ_tdst_GameObject* sender = m.pst_Sender.get();
      Collision(sender ? sender : trigger, false);
    } else if (m.i_Id == kSaveId && m.i_Type == 1) {
      IO_EffectTrigger_SaveState(trigger);
    }
  });
  return MOD_C_Done;
}

int IO_EffectTrigger_fn_Save() {
  IO_EffectTrigger_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// Restores the start state only when the rewind has run out and Fired is 0; a trigger that still
// counts as fired keeps its end state.
int IO_EffectTrigger_fn_OnRewind() {
  OBJ_tdst_GameObject* trigger = AI_gpst_CurrentGameObject;
  const u8* v = IO_EffectTrigger_Vars(AI_gpst_CurrentInstance);
  if (v && AI_EvalFunc_VCRIsRewindExhausted_C() && !MOD_GetInt(v, IOFX_C_Fired)) IO_EffectTrigger_Prepare(trigger, 0);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_EffectTrigger_SendMessage(OBJ_tdst_GameObject* trigger, OBJ_tdst_GameObject* target, i32 id, i32 type,
                                  float delay) {
  MOD_LogCall("IO_EffectTrigger_SendMessage %u %u %d %d %.9g", plat::PtrToWord(trigger), plat::PtrToWord(target), id,
              type, delay);
  MOD_ProcFrame frame(trigger);
  OBJ_tdst_GameObject* to = MOD_Object(plat::PtrToWord(target));
  // Slots with id 0 are thereby silent, so callers can pass their table entries without testing
  // them.
  if (id == 0 || !to) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = id;
  m.i_Type = type;
  if (delay == 0.0f)
    AI_EvalFunc_MSGSend_C(to, &m);
  else
    AI_EvalFunc_MSGSendDelayed_C(to, &m, delay);
}

// Starts the slots and records in SlotState what WaitDone must still wait for. Called by Activate,
// which guards against a second firing; this procedure has no such guard of its own.
void IO_EffectTrigger_Fire(OBJ_tdst_GameObject* trigger) {
  MOD_LogCall("IO_EffectTrigger_Fire %u", plat::PtrToWord(trigger));
  MOD_ProcFrame frame(trigger);
  u8* v = IO_EffectTrigger_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < IOFX_C_NbSlots; ++i) {
    OBJ_tdst_GameObject* t = Target(v, i);
    const i32 kind = Kind(v, i);
    const bool waited = Int(v, IOFX_C_WaitDone, i) != 0;
    if (kind == IOFX_C_KindMessage) {
      // A message slot always sends; waited for, it stays started until its
      // target answers.
      if (!t || !AI_EvalFunc_OBJTestIdentityFlags_C(t, kIdentityAI))
        AIC_ReportError("AI Error: Bad Setup - Object has no AI assocaited", trigger);
      IO_EffectTrigger_SendMessage(trigger, t, MessageWord(v, IOFX_C_FireMessage, 0, i),
                                   MessageWord(v, IOFX_C_FireMessage, 1, i), ArrayFloat(v, IOFX_C_FireDelay, i));
      // A slot with a target and WaitDone set becomes 1 and holds the trigger until message 104
      // arrives; without either it is 2 at once. A delayed message does not change this.
      SetInt(v, IOFX_C_SlotState, i, t && waited ? 1 : 2);
      continue;
    }
    // An action or event slot is started here only when it is waited for. One skipped here keeps
    // its state until WaitDone marks it 2, if it has a target.
    if (!t || !waited) continue;
    if (kind == IOFX_C_KindAction) {
      if (AI_EvalFunc_ACTHasActionKit_C(t) != 1)
        AIC_ReportError("AI Error: Bad Setup - Object has no ActionKit to play an action", trigger);
      // The slot's action number follows the phase: Prepare sets 0, firing sets 1 and Finish sets
      // 2.
      AI_EvalFunc_ACTSetAction_C(t, 1);
    } else if (kind == IOFX_C_KindEvents) {
      if (!AI_EvalFunc_OBJTestIdentityFlags_C(t, kIdentityEvents))
        AIC_ReportError("AI Error: Bad Setup - Object has no Event associated", trigger);
      AI_EvalFunc_EVEStartAllTracks_C(t);
    }
    SetInt(v, IOFX_C_SlotState, i, 1);
  }
  // The play mode is the int of the first table, the event the element of
  // the second, as the firing step has always read them.
  for (i32 k = 0; k < IOFX_C_NbSounds; ++k)
    if (OBJ_tdst_GameObject* o = Obj(v, IOFX_C_SoundObjects, k))
      AI_EvalFunc_SNDPlay_C(o, Int(v, IOFX_C_Sounds, k), static_cast<u32>(ArrayInt(v, IOFX_C_FireSoundModes, k)));
  // The copy is made at the father's position and then attached to it. Its word is kept in
  // Duplicate because Finish needs it to detach and destroy the copy.
  if (OBJ_tdst_GameObject* source = Obj(v, IOFX_C_DuplicateSource)) {
    OBJ_tdst_GameObject* father = Obj(v, IOFX_C_DuplicateFather);
    if (!father) AIC_ReportError("The FX has not reference WP to be applied to", trigger);
    MATH_tdst_Vector at{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJGetPosition_C(father, &at);
    OBJ_tdst_GameObject* dup = AI_EvalFunc_OBJDuplicate_C(source, &at, trigger);
    MOD_SetObjectWord(v, IOFX_C_Duplicate, plat::PtrToWord(dup));
    if (dup) AI_EvalFunc_OBJSetFather_C(dup, father);
  }
  for (i32 k = 0; k < IOFX_C_NbGlows; ++k) {
    if (!Obj(v, IOFX_C_GlowObjects, k)) continue;
    if (OBJ_tdst_GameObject* o = GlowObject(trigger, v, k)) SetVisual(o, Int(v, IOFX_C_FireGlowOn, k) != 0);
  }
}

// Running is set before the slots fire, so a further activation returns at the test above it.
// Track 2 starts after Fire, when the slot states WaitDone reads have been written.
void IO_EffectTrigger_Activate(OBJ_tdst_GameObject* trigger) {
  MOD_LogCall("IO_EffectTrigger_Activate %u", plat::PtrToWord(trigger));
  MOD_ProcFrame frame(trigger);
  u8* v = IO_EffectTrigger_Vars(frame.Instance());
  if (!v || MOD_GetInt(v, IOFX_C_Running) || MOD_GetInt(v, IOFX_C_Fired)) return;
  MOD_SetInt(v, IOFX_C_Running, 1);
  IO_EffectTrigger_Fire(trigger);
  AI_EvalFunc_AITrackChange_C(2, Resolved().waitDone);
}

// Puts targets, collision and visuals in their end state and removes the duplicate. Silent calls
// come from Start for a trigger already fired; WaitDone and Stop call it with 0. It does not set
// Fired itself.
void IO_EffectTrigger_Finish(OBJ_tdst_GameObject* trigger, i32 silent) {
  MOD_LogCall("IO_EffectTrigger_Finish %u %d", plat::PtrToWord(trigger), silent);
  MOD_ProcFrame frame(trigger);
  u8* v = IO_EffectTrigger_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < IOFX_C_NbSlots; ++i) {
    if (OBJ_tdst_GameObject* t = Target(v, i)) {
      if (Kind(v, i) == IOFX_C_KindAction && Int(v, IOFX_C_EndAction, i)) AI_EvalFunc_ACTSetAction_C(t, 2);
      if (Kind(v, i) == IOFX_C_KindMessage && !silent)
        IO_EffectTrigger_SendMessage(trigger, t, MessageWord(v, IOFX_C_EndMessage, 0, i),
                                     MessageWord(v, IOFX_C_EndMessage, 1, i), ArrayFloat(v, IOFX_C_EndDelay, i));
      // Off comes before on, so an object listed in both tables of one slot ends with collision
      // on. Both entries are used only when the slot has a target, unlike in Prepare.
      Collision(Obj(v, IOFX_C_EndColOff, i), false);
      Collision(Obj(v, IOFX_C_EndColOn, i), true);
      AI_EvalFunc_OBJHide_C(t, Int(v, IOFX_C_EndHide, i));
    }
  }
  if (!silent)
    for (i32 k = 0; k < IOFX_C_NbSounds; ++k)
      if (OBJ_tdst_GameObject* o = Obj(v, IOFX_C_SoundObjects, k))
        AI_EvalFunc_SNDPlay_C(o, ArrayInt(v, IOFX_C_EndSoundModes, k), static_cast<u32>(Int(v, IOFX_C_Sounds, k)));
  if (OBJ_tdst_GameObject* dup = Obj(v, IOFX_C_Duplicate)) {
    AI_EvalFunc_OBJDetachFather_C(dup);
    // If MOD_PassOn returns true, the procedure ends here: the Duplicate word stays set, and the
    // end target, visuals and notify targets are not reached. Otherwise the word is cleared so
    // that a later Finish does not destroy the same object again.
    if (MOD_PassOn(AI_EvalFunc_OBJDestroy_C(dup))) return;
    MOD_SetObjectWord(v, IOFX_C_Duplicate, 0);
  }
  if (!silent) Notify(trigger, Obj(v, IOFX_C_EndTarget), kActivateId);
  for (i32 k = 0; k < IOFX_C_NbGlows; ++k) {
    if (!Obj(v, IOFX_C_GlowObjects, k)) continue;
    if (OBJ_tdst_GameObject* o = GlowObject(trigger, v, k)) SetVisual(o, Int(v, IOFX_C_EndGlowOn, k) != 0);
  }
  if (!silent) {
    // Any nonzero mode sends 104, which answers a trigger waiting on this one; 0 sends 110, which
    // activates the next.
    const i32 id = MOD_GetInt(v, IOFX_C_NotifyMode) ? kDoneId : kActivateId;
    for (i32 k = 0; k < IOFX_C_NbNotify; ++k) Notify(trigger, Obj(v, IOFX_C_NotifyTargets, k), id);
  }
}

// Used by Start and by the rewind callback. It changes only the objects, not the variables:
// Running, Fired and the slot states stay as they are.
void IO_EffectTrigger_Prepare(OBJ_tdst_GameObject* trigger, i32 noDuplicate) {
  MOD_LogCall("IO_EffectTrigger_Prepare %u %d", plat::PtrToWord(trigger), noDuplicate);
  MOD_ProcFrame frame(trigger);
  const u8* v = IO_EffectTrigger_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < IOFX_C_NbSlots; ++i) {
    OBJ_tdst_GameObject* t = Target(v, i);
    if (!t) continue;
    // Only the value 1 restarts. Without it an event target has its tracks stopped, while an
    // action target keeps its present action.
    if (Int(v, IOFX_C_PrepRestart, i) == 1) {
      if (Kind(v, i) == IOFX_C_KindAction) AI_EvalFunc_ACTSetAction_C(t, 0);
      if (Kind(v, i) == IOFX_C_KindEvents) AI_EvalFunc_EVEStartAllTracks_C(t);
    } else if (Kind(v, i) == IOFX_C_KindEvents) {
      AI_EvalFunc_EVEStopAllTracks_C(t);
    }
    AI_EvalFunc_OBJHide_C(t, Int(v, IOFX_C_PrepHide, i));
  }
  // A loop of its own, since these entries count even for slots without a target. Here on comes
  // before off, so an object in both tables of one slot ends with collision off.
  for (i32 i = 0; i < IOFX_C_NbSlots; ++i) {
    Collision(Obj(v, IOFX_C_PrepColOn, i), true);
    Collision(Obj(v, IOFX_C_PrepColOff, i), false);
  }
  for (i32 k = 0; k < IOFX_C_NbGlows; ++k) {
    if (!Obj(v, IOFX_C_GlowObjects, k)) continue;
    OBJ_tdst_GameObject* o = GlowObject(trigger, v, k);
    if (!o) continue;
    // A visual that firing will switch on is passed to GRODuplicate first, unless noDuplicate is
    // nonzero; this happens before its flag is changed.
    if (Int(v, IOFX_C_FireGlowOn, k) == 1 && !noDuplicate) AI_EvalFunc_GRODuplicate_C(o);
    SetVisual(o, Int(v, IOFX_C_PrepGlowOn, k) != 0);
  }
}

// Marks the slots that have a target as done, so that WaitDone no longer holds on them, then
// finishes with messages and sounds. It also works on a trigger that was not activated.
void IO_EffectTrigger_Stop(OBJ_tdst_GameObject* trigger) {
  MOD_LogCall("IO_EffectTrigger_Stop %u", plat::PtrToWord(trigger));
  MOD_ProcFrame frame(trigger);
  u8* v = IO_EffectTrigger_Vars(frame.Instance());
  if (!v || MOD_GetInt(v, IOFX_C_Fired)) return;
  for (i32 i = 0; i < IOFX_C_NbSlots; ++i)
    if (Target(v, i)) SetInt(v, IOFX_C_SlotState, i, 2);
  IO_EffectTrigger_Finish(trigger, 0);
}

// The find must come first: the has and get calls take no key and work on the entry it found.
void IO_EffectTrigger_LoadState(OBJ_tdst_GameObject* trigger) {
  MOD_ProcFrame frame(trigger);
  u8* v = IO_EffectTrigger_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOFX_C_Owner);
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  MOD_SetInt(v, IOFX_C_Fired, AI_EvalFunc_FACTGetInteger_C());
}

void IO_EffectTrigger_SaveState(OBJ_tdst_GameObject* trigger) {
  MOD_LogCall("IO_EffectTrigger_SaveState %u", plat::PtrToWord(trigger));
  MOD_ProcFrame frame(trigger);
  const u8* v = IO_EffectTrigger_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOFX_C_Owner);
  if (owner == -1) return;
  // The entry is attached on the first save, so that the integer set below has a place under the
  // owner key.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  // With SaveRunningAsFired at 1, a save made while track 2 is in WaitDone writes 1, and the next
  // load goes silently to the end state. With it at 0 the same save writes 0, and the trigger
  // loads as not fired.
  i32 word = MOD_GetInt(v, IOFX_C_Fired);
  if (word == 0 && MOD_GetInt(v, IOFX_C_SaveRunningAsFired) == 1 &&
      AI_EvalFunc_AITrackIs_C(2, Resolved().waitDone))
    word = 1;
  AI_EvalFunc_FACTSetInteger_C(word);
}

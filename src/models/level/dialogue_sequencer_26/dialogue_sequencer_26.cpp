/*
 * Turns sector and one-shot messages into spoken lines and moves for a short scene of six channels
 * and six one-shots. The message handler passes each number to the channel or one-shot procedure
 * and then records it in plain int arrays, so the procedures still see the state from before the
 * message. One-shot 1 starts a clock and a timed walk, which the phase routine advances on its
 * later runs until the walk clears its running flag. One-shot 0 has no action of its own; its
 * record unlocks channel 2.
 */
#include "models/level/dialogue_sequencer_26/dialogue_sequencer_26.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

constexpr i32 kBank = 260101;
// Sizes the per-number arrays and bounds both channels and one-shots, so valid indices are 0 to 5.
constexpr i32 kCount = 6;
constexpr i32 kHubInteraction = 2601;

constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ26_C_Inside, MOD_VarKind::Array1, MOD_VarKind::Int, {kCount, 0, 0}, "ai_Inside"},
    {DLGSEQ26_C_PhaseRunning, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_PhaseRunning"},
    {DLGSEQ26_C_EnteredTime, MOD_VarKind::Array1, MOD_VarKind::Float, {kCount, 0, 0}, "af_EnteredTime"},
    {DLGSEQ26_C_OneShot, MOD_VarKind::Array1, MOD_VarKind::Int, {kCount, 0, 0}, "ai_OneShot"},
    {DLGSEQ26_C_Entered, MOD_VarKind::Array1, MOD_VarKind::Int, {kCount, 0, 0}, "ai_Entered"},
    {DLGSEQ26_C_Interacted, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_Interacted"},
    {DLGSEQ26_C_Time0, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time0"},
    {DLGSEQ26_C_Ref0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref0"},
    {DLGSEQ26_C_Ref0 + 4, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref1"},
    {DLGSEQ26_C_Ref0 + 8, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref2"},
    {DLGSEQ26_C_Ref0 + 12, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref3"},
    {DLGSEQ26_C_Ref0 + 16, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref4"},
    {DLGSEQ26_C_Ref0 + 20, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref5"},
    {DLGSEQ26_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ26_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
    {DLGSEQ26_C_Moved, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_Moved"},
};

constexpr u32 kForgotten[] = {DLGSEQ26_C_Ref0,      DLGSEQ26_C_Ref0 + 4,  DLGSEQ26_C_Ref0 + 8,
                              DLGSEQ26_C_Ref0 + 12, DLGSEQ26_C_Ref0 + 16, DLGSEQ26_C_Ref0 + 20};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ26_gst_Member, instance); }

OBJ_tdst_GameObject* Ref(const Scene& s, i32 k) { return DLGSEQ_Ref(s, DLGSEQ26_C_Ref0 + 4 * static_cast<u32>(k)); }
// Neither this nor Put checks the index; callers must keep it within 0 to 5.
i32 At(const u8* v, u32 array, i32 i) { return MOD_GetInt(v, DLGSEQ26_Element(array, i)); }
void Put(u8* v, u32 array, i32 i, i32 value) { MOD_SetInt(v, DLGSEQ26_Element(array, i), value); }

void Ch0First(Scene& s) {
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 1));
  DLGSEQ_Set120(s, 0);
  DLGSEQ_Say(s.hero, kBank, 0, 0.1f);
}
void Ch1First(Scene& s) { DLGSEQ_Say(s.companion, kBank, 1, 0.1f); }
// Needs one-shot 0 on record and runs only on an entry message, so if the one-shot comes while the
// hero is already inside, nothing happens until the next entry.
void Ch2Every(Scene& s) {
  if (!At(s.v, DLGSEQ26_C_OneShot, 0) || MOD_GetInt(s.v, DLGSEQ26_C_Interacted)) return;
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(kHubInteraction);
  // Leaving before the flag is set lets a later entry try again when the object is not found.
  if (!x) return;
  DLGSEQ_Interact(s, x);
  DLGSEQ_Say(s.companion, kBank, 2, 0.1f);
  MOD_SetInt(s.v, DLGSEQ26_C_Interacted, 1);
}
void Ch4First(Scene& s) {
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 0));
}
void Ch5First(Scene& s) { DLGSEQ_Set120(s, 1); }

// Indexed by channel number, with null for a hook that does nothing. Channel 3 is wholly empty,
// yet its entries are still recorded. Channel 2 uses the every-entry hook because its condition
// may not hold the first time.
constexpr DLGSEQ_tdst_Channel kChannelTable[kCount] = {
    {Ch0First, nullptr, nullptr, nullptr}, {Ch1First, nullptr, nullptr, nullptr},
    {nullptr, nullptr, Ch2Every, nullptr}, {},
    {Ch4First, nullptr, nullptr, nullptr}, {Ch5First, nullptr, nullptr, nullptr},
};

void Os1(Scene& s) {
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 2));
  // Walk measures both of its moves from this start, so the clock must be set before the running
  // flag lets the phase routine in.
  DLGSEQ_StartClock(s, DLGSEQ26_C_Time0);
  DLGSEQ_Say(s.companion, kBank, 3, 3.0f);
  DLGSEQ_Say(s.hero, kBank, 4, 0.1f);
  DLGSEQ_Say(s.companion, kBank, 5, 0.1f);
  DLGSEQ_Say(s.hero, kBank, 6, 5.0f);
  DLGSEQ_Say(s.companion, kBank, 7, 0.1f);
  MOD_SetInt(s.v, DLGSEQ26_C_PhaseRunning, 1);
}

// Two timed moves on one clock: past 3.0 to place 3, past 15.0 to place 1, where the phase ends.
// If the first run comes at 16.0, both happen in the same call and place 1 is the last target
// given.
void Walk(Scene& s) {
  if (!MOD_GetInt(s.v, DLGSEQ26_C_Moved) && DLGSEQ_Since(s, DLGSEQ26_C_Time0, 3.0f)) {
    DLGSEQ_Release(s);
    DLGSEQ_GoTo(s, Ref(s, 3));
    // Without this latch, the release and the move would be repeated on each run between 3.0 and
    // 15.0.
    MOD_SetInt(s.v, DLGSEQ26_C_Moved, 1);
  }
  if (!DLGSEQ_Since(s, DLGSEQ26_C_Time0, 15.0f)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 1));
  MOD_SetInt(s.v, DLGSEQ26_C_PhaseRunning, 0);
}

}  // namespace

const MOD_tdst_Model DLGSEQ26_gst_Model = {"DialogueSequencer_26", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// The shared bit words are not used here: the arrays stand in for them, and
// there are no slots to store.
const DLGSEQ_tdst_Member DLGSEQ26_gst_Member = {
    &DLGSEQ26_gst_Model,
    2600,
    kCount,
    kCount,
    DLGSEQ_C_None,
    DLGSEQ_C_None,
    DLGSEQ_C_None,
    DLGSEQ_C_None,
    DLGSEQ26_C_Hero,
    DLGSEQ26_C_Companion,
    nullptr,
    0,
    DialogueSequencer_26_ChannelSwitch,
    DialogueSequencer_26_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_26_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // Without variables there is nowhere to record anything, so the messages are handed to the drain
  // routine instead.
  if (!v) return AIC_DrainMessages();
  const DLGSEQ_tdst_Member& m = DLGSEQ26_gst_Member;
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    if (msg.i_Id != 2) return;
    const bool channel = msg.i_Type == DLGSEQ_C_Entered || msg.i_Type == DLGSEQ_C_Left;
    if (!channel && msg.i_Type != DLGSEQ_C_OneShot) return;
    const i32 n = DLGSEQ_Number(m, msg.i_Value, kCount);
    if (n < 0) return;
    if (msg.i_Type == DLGSEQ_C_Entered) {
      // Must come before the Entered write below: the procedure reads that array to recognise a
      // first entry, and with the order reversed the first-entry hooks would never run.
      DialogueSequencer_26_ChannelSwitch(object, n, 1);
      Put(v, DLGSEQ26_C_Inside, n, 1);
      Put(v, DLGSEQ26_C_Entered, n, 1);
    } else if (msg.i_Type == DLGSEQ_C_Left) {
      DialogueSequencer_26_ChannelSwitch(object, n, 0);
      // Only Inside is cleared; Entered stays 1, so coming back does not replay the first-entry
      // hook.
      Put(v, DLGSEQ26_C_Inside, n, 0);
    } else {
      DialogueSequencer_26_OneShot(object, n);
      Put(v, DLGSEQ26_C_OneShot, n, 1);
    }
  });
  return MOD_C_Done;
}

int DialogueSequencer_26_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v || !MOD_GetInt(v, DLGSEQ26_C_PhaseRunning)) return MOD_C_Done;
  Scene s = DLGSEQ_Scene(DLGSEQ26_gst_Member, AI_gpst_CurrentGameObject, v);
  Walk(s);
  return MOD_C_Done;
}

int DialogueSequencer_26_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ26_gst_Member, AI_gpst_CurrentGameObject, kForgotten,
                  static_cast<i32>(sizeof(kForgotten) / sizeof(kForgotten[0])));
  return MOD_C_Done;
}

int DialogueSequencer_26_StartUp() {
  DLGSEQ_StartUp(DLGSEQ26_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_26_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v || channel < 0 || channel >= kCount) return;
  Scene s = DLGSEQ_Scene(DLGSEQ26_gst_Member, object, v);
  // Stays true until an entry is recorded, since a leave message does not set Entered.
  const bool first = At(v, DLGSEQ26_C_Entered, channel) == 0;
  if (first) MOD_SetFloat(v, DLGSEQ26_Element(DLGSEQ26_C_EnteredTime, channel), AI_EvalFunc_TIMEGet_C());
  const DLGSEQ_tdst_Channel& c = kChannelTable[channel];
  if (!on) {
    if (c.pfn_Leave) c.pfn_Leave(s);
    return;
  }
  // On a first entry this hook runs ahead of the every-entry one; later entries run only the
  // latter.
  if (first && c.pfn_First) c.pfn_First(s);
  if (c.pfn_Every) c.pfn_Every(s);
}

void DialogueSequencer_26_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // Only number 1 has an action; the handler still records the others after this returns.
  if (!v || n != 1) return;
  Scene s = DLGSEQ_Scene(DLGSEQ26_gst_Member, object, v);
  Os1(s);
}

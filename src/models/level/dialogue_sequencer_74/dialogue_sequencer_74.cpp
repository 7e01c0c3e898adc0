/*
 * Drives a small dialogue scene in which channel entries move the companion and make it or the
 * hero speak from one voice bank. Messages reach the actions through the shared dispatcher, which
 * calls ChannelSwitch and OneShot by way of the member record. Channel 2 opens a hint phase by
 * setting a running bit and starting a clock; RunPhases then calls Phase2 for as long as the bit
 * is set. Channel 5 or a said bit closes the phase. All state lies in the instance's variable
 * block.
 */
#include "models/level/dialogue_sequencer_74/dialogue_sequencer_74.h"

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "engine/obj/obj.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

constexpr i32 kBank = 740101;
// Bit number in the running mask, shared by channels 2 and 5, Hint and RunPhases.
constexpr i32 kHintPhase = 2;
// The limit is a float because the hint count is stored as one; whole numbers this small are
// exact, so the comparison is reliable.
constexpr float kHintEvery = 30.0f, kMostHints = 2.0f;

constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ74_C_HintCount, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_HintCount"},
    {DLGSEQ74_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ74_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ74_C_Stored12, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Stored12"},
    {DLGSEQ74_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ74_C_Said, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said"},
    {DLGSEQ74_C_Time0, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time0"},
    {DLGSEQ74_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ74_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ74_C_Ref0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref0"},
    {DLGSEQ74_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ74_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};

// The hint count is stored along with the running bit and the clock, so hints given before a
// restore still count toward the limit.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ74_C_Entered, MOD_SlotKind::Int},  {DLGSEQ74_C_Running, MOD_SlotKind::Int},
    {DLGSEQ74_C_Stored12, MOD_SlotKind::Int}, {DLGSEQ74_C_OneShot, MOD_SlotKind::Int},
    {DLGSEQ74_C_Said, MOD_SlotKind::Int},     {DLGSEQ74_C_Time0, MOD_SlotKind::Time},
    {DLGSEQ74_C_HintCount, MOD_SlotKind::Float},
};

constexpr u32 kForgotten[] = {DLGSEQ74_C_Ref0};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ74_gst_Member, instance); }

void Ch0First(Scene& s) {
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
}
void Ch1First(Scene& s) {
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
  DLGSEQ_Say(s.hero, kBank, 1, 0.1f);
}
void Ch2First(Scene& s) {
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, DLGSEQ_Ref(s, DLGSEQ74_C_Ref0));
  DLGSEQ_Say(s.companion, kBank, 2, 3.0f);
  // Starts the phase and its wait but leaves the hint count alone, so hints given earlier still
  // count.
  DLGSEQ_SetBit(s.v, DLGSEQ74_C_Running, kHintPhase, true);
  DLGSEQ_StartClock(s, DLGSEQ74_C_Time0);
}
// The companion remarks on the hero's current action.
void Remark(const Scene& s) { DLGSEQ_Say(s.companion, kBank, 4, 0.5f); }
// Nothing is recorded when the remark is made, so it can come again each time this action runs and
// the hero's action is 59.
void Ch3Every(Scene& s) {
  if (AI_EvalFunc_ACTGetAction_C(MOD_Object(s.hero)) == 59) Remark(s);
}
void Ch4Every(Scene& s) {
  // Read once, so that the three comparisons look at the same action.
  const i32 action = AI_EvalFunc_ACTGetAction_C(MOD_Object(s.hero));
  if (action == 59 || action == 162 || action == 159) Remark(s);
}
void Ch5First(Scene& s) { DLGSEQ_SetBit(s.v, DLGSEQ74_C_Running, kHintPhase, false); }

constexpr i32 kChannels = 6;
// Channels 3 and 4 have no first-entry action; theirs stand in the third column.
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    {Ch0First, nullptr, nullptr, nullptr}, {Ch1First, nullptr, nullptr, nullptr},
    {Ch2First, nullptr, nullptr, nullptr}, {nullptr, nullptr, Ch3Every, nullptr},
    {nullptr, nullptr, Ch4Every, nullptr}, {Ch5First, nullptr, nullptr, nullptr},
};

void Hint(Scene& s) {
  const float count = MOD_GetFloat(s.v, DLGSEQ74_C_HintCount);
  // With the clock started at 0, the first hint falls due at 30 and raises the count from 0 to 1.
  // The clock restarts, the second hint follows 30 later and makes the count 2, and then 2 < 2
  // fails. No further hint is given, although the running bit stays set.
  if (DLGSEQ_Since(s, DLGSEQ74_C_Time0, kHintEvery) && count < kMostHints) {
    MOD_SetFloat(s.v, DLGSEQ74_C_HintCount, count + 1.0f);
    DLGSEQ_Say(s.companion, kBank, 3, 0.1f);
    DLGSEQ_StartClock(s, DLGSEQ74_C_Time0);
  }
  // Tested after the hint, so a run in which both conditions hold still speaks before the phase
  // ends.
  if (DLGSEQ_Bit(s.v, DLGSEQ74_C_Said, 1)) DLGSEQ_SetBit(s.v, DLGSEQ74_C_Running, kHintPhase, false);
}

}  // namespace

const MOD_tdst_Model DLGSEQ74_gst_Model = {"DialogueSequencer_74", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Filled by position. It gives one value more than the records of sequencers 73 and 81, the
// closing false, which those leave to its default.
const DLGSEQ_tdst_Member DLGSEQ74_gst_Member = {
    &DLGSEQ74_gst_Model,
    7400,
    kChannels,
    1,
    DLGSEQ74_C_OneShot,
    DLGSEQ74_C_Inside,
    DLGSEQ74_C_Entered,
    DLGSEQ74_C_OwnerKey,
    DLGSEQ74_C_Hero,
    DLGSEQ74_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_74_ChannelSwitch,
    DialogueSequencer_74_OneShot,
    false,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_74_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // The messages are drained even when there are no variables to act on.
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    DLGSEQ_Dispatch(DLGSEQ74_gst_Member, object, v, msg, DialogueSequencer_74_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_74_RunPhases() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const u8* v = Vars(AI_gpst_CurrentInstance);
  // With a single phase the bit is tested directly, without a phase table. Phase2 looks up the
  // variables and builds the scene itself.
  if (v && DLGSEQ_Bit(v, DLGSEQ74_C_Running, kHintPhase)) DialogueSequencer_74_Phase2(object);
  return MOD_C_Done;
}

int DialogueSequencer_74_Shutdown() {
  // The 1 is the length of kForgotten written by hand; it must grow with the array.
  DLGSEQ_Shutdown(DLGSEQ74_gst_Member, AI_gpst_CurrentGameObject, kForgotten, 1);
  return MOD_C_Done;
}

int DialogueSequencer_74_StartUp() {
  DLGSEQ_ReportFirstString();
  DLGSEQ_StartUp(DLGSEQ74_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_74_Store() {
  DialogueSequencer_74_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_74_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // Keeps the table index within 0 to 5.
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ74_gst_Member, object, v);
  DLGSEQ_RunChannel(DLGSEQ74_gst_Member, kChannelTable[channel], s, channel, on);
}

void DialogueSequencer_74_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  // Only a handle is needed to speak, so it is read straight from the variables and no scene is
  // built. The member record announces one one-shot, hence the single number accepted.
  if (v && n == 0) DLGSEQ_Say(MOD_GetObjectWord(v, DLGSEQ74_C_Companion), kBank, 0, 0.1f);
}

void DialogueSequencer_74_Phase2(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // Tested again here because the variables come from this procedure's own frame and not from its
  // caller.
  if (!v) return;
  Scene s = DLGSEQ_Scene(DLGSEQ74_gst_Member, object, v);
  Hint(s);
}

void DialogueSequencer_74_StoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_StoreState(DLGSEQ74_gst_Member, object);
}

void DialogueSequencer_74_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ74_gst_Member, object);
}

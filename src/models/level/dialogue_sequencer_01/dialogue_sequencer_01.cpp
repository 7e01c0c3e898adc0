/*
 * Runs one sequencer on the shared dialogue code by supplying a member record, a channel table and
 * a single waiting phase. Messages go through DLGSEQ_Dispatch to
 * DialogueSequencer_01_ChannelSwitch, which picks the channel's row. Channels 0-2 speak on first
 * entry, while channel 3 only sets a running bit and leaves the speaking to
 * DialogueSequencer_01_RunPhases, which waits for the hero. Story bits on the Global object keep
 * lines from being repeated, separately from the entered and running words stored for this object.
 */
#include "models/level/dialogue_sequencer_01/dialogue_sequencer_01.h"

#include "ai/library/ai_control.h"
#include "engine/obj/obj.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

// Serves as the bit number in both the running and the inside word, so it must stay equal to the
// channel that starts the phase.
constexpr i32 kWaitPhase = 3;
// Byte position of the game-state int that the start-up sets to 1.
constexpr u32 kStage = 232;

// There is no one-shot word and no companion, so the member record gives DLGSEQ_C_None for both.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ01_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ01_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ01_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ01_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ01_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
};

// The inside word is not stored. A stored running bit lets an unfinished wait go on after a
// restore.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ01_C_Entered, MOD_SlotKind::Int},
    {DLGSEQ01_C_Running, MOD_SlotKind::Int},
};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ01_gst_Member, instance); }

// May give null, so the caller tests it before writing.
OBJ_tdst_GameObject* ExitObject() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_object = 0;
  if (s_stamp.MustResolve()) s_object = MOD_ResolveObject(DLGSEQ01_C_ExitObjectKey);
  return MOD_Object(s_object);
}

// The third voice's line of the story bit, once per game.
void SayOnce(i32 bit, i32 bank, i32 line, float delay) {
  // The bit is set as soon as the line is requested, without waiting for it to be spoken.
  if (DLGSEQ_StoryBit(bit)) return;
  DLGSEQ_Say(DLGSEQ_Refs().speaker, bank, line, delay);
  DLGSEQ_SetStoryBit(bit);
}

void Ch0First(Scene&) { SayOnce(0, 10202, 0, 8.0f); }
void Ch1First(Scene&) { SayOnce(1, 10202, 1, 0.1f); }
void Ch2First(Scene&) { SayOnce(2, 10301, 0, 0.1f); }
void Ch3First(Scene& s) { DLGSEQ_SetBit(s.v, DLGSEQ01_C_Running, kWaitPhase, true); }
// 1 when the hero does not leave along (0, -1, 0), else 0.
void Ch4Leave(Scene& s) {
  // A hero speed of (0, -3, 0) gives 3 along the direction, so side is 0. A hero that stands still
  // or is missing gives 1.
  const i32 side = DLGSEQ_HeroMoves(s, MATH_tdst_Vector{0.0f, -1.0f, 0.0f}) ? 0 : 1;
  if (OBJ_tdst_GameObject* o = ExitObject()) MOD_WriteOtherVar(plat::PtrToWord(o), DLGSEQ01_C_ExitSide, &side, 4);
}

// Both the table size and the member's channel limit, so value 4 is accepted and 5 is dropped.
constexpr i32 kChannels = 5;
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    {Ch0First, nullptr, nullptr, nullptr}, {Ch1First, nullptr, nullptr, nullptr},
    {Ch2First, nullptr, nullptr, nullptr}, {Ch3First, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, Ch4Leave},
};

// The hero's line inside channel 3 once he is available.
void Wait(Scene& s) {
  if (DLGSEQ_StoryBit(3) || !DLGSEQ_HeroAvailable(s)) return;
  DLGSEQ_Say(DLGSEQ_Refs().speaker, 10301, 1, 2.0f);
  DLGSEQ_SetStoryBit(3);
  // Ends the phase. Channel 3 will not start it again, since its action runs on a first entry
  // only.
  DLGSEQ_SetBit(s.v, DLGSEQ01_C_Running, kWaitPhase, false);
}

// Fills the member's slot only: with a one-shot limit of 0, DLGSEQ_Number gives -1 for every value
// and dispatch never gets here.
void NoOneShot(OBJ_tdst_GameObject*, i32) {}

}  // namespace

const MOD_tdst_Model DLGSEQ01_gst_Model = {"DialogueSequencer_01", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Channel values are the channels themselves; a negative value is none.
const DLGSEQ_tdst_Member DLGSEQ01_gst_Member = {
    &DLGSEQ01_gst_Model,
    0,
    kChannels,
    0,
    DLGSEQ_C_None,
    DLGSEQ01_C_Inside,
    DLGSEQ01_C_Entered,
    DLGSEQ01_C_OwnerKey,
    DLGSEQ01_C_Hero,
    DLGSEQ_C_None,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_01_ChannelSwitch,
    NoOneShot,
    false,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_01_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // The messages are still drained when the variables do not bind.
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    DLGSEQ_Dispatch(DLGSEQ01_gst_Member, object, v, msg, DialogueSequencer_01_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_01_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ01_gst_Member, AI_gpst_CurrentGameObject, nullptr, 0);
  return MOD_C_Done;
}

int DialogueSequencer_01_StartUp() {
  DLGSEQ_ReportFirstString();
  // Set before the shared start-up, so it happens even if the variables do not bind there.
  DLGSEQ_SetGameState(kStage, 1);
  DLGSEQ_StartUp(DLGSEQ01_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_01_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  // Both bits are needed: leaving channel 3 clears the inside bit and pauses the wait, and coming
  // back resumes it because the running bit is still set.
  if (!v || !DLGSEQ_Bit(v, DLGSEQ01_C_Running, kWaitPhase) || !DLGSEQ_Bit(v, DLGSEQ01_C_Inside, kWaitPhase))
    return MOD_C_Done;
  Scene s = DLGSEQ_Scene(DLGSEQ01_gst_Member, AI_gpst_CurrentGameObject, v);
  Wait(s);
  return MOD_C_Done;
}

int DialogueSequencer_01_Store() {
  DialogueSequencer_01_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_01_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // The range test protects the table index for calls that do not come through the dispatch.
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ01_gst_Member, object, v);
  DLGSEQ_RunChannel(DLGSEQ01_gst_Member, kChannelTable[channel], s, channel, on);
}

void DialogueSequencer_01_StoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_StoreState(DLGSEQ01_gst_Member, object);
}

// The start-up does not call this; it reaches the same restore through DLGSEQ_StartUp.
void DialogueSequencer_01_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ01_gst_Member, object);
}

/*
 * Has the hero and the third voice speak directly when a channel is first entered or a one-shot
 * arrives, with no phases to wait in. Messages pass through the shared dispatcher, which has the
 * member record with its two callbacks. Which line of bank 450101 is used, if one is, depends on
 * the talk value in the game state, and a story bit guards the third voice's line. Start-up and
 * shutdown leave the common work to the shared code.
 */
#include "models/level/dialogue_sequencer_14/dialogue_sequencer_14.h"

#include "ai/library/ai_control.h"
#include "engine/obj/obj.h"

namespace {

// Game-state positions: the first is set to 6 at start-up, the second is read to choose the talk
// line.
constexpr u32 kStage = 232, kTalk = 236;
constexpr i32 kStoryBit = 9;

constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ14_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ14_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ14_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ14_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ14_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
};

// Without phases there are no running bits or clocks to keep, so two words describe the progress.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ14_C_Entered, MOD_SlotKind::Int},
    {DLGSEQ14_C_OneShot, MOD_SlotKind::Int},
};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ14_gst_Member, instance); }

}  // namespace

const MOD_tdst_Model DLGSEQ14_gst_Model = {"DialogueSequencer_14", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Base value 1400 with two channels and two one-shots; no companion variable.
const DLGSEQ_tdst_Member DLGSEQ14_gst_Member = {
    &DLGSEQ14_gst_Model,
    1400,
    2,
    2,
    DLGSEQ14_C_OneShot,
    DLGSEQ14_C_Inside,
    DLGSEQ14_C_Entered,
    DLGSEQ14_C_OwnerKey,
    DLGSEQ14_C_Hero,
    DLGSEQ_C_None,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_14_ChannelSwitch,
    DialogueSequencer_14_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_14_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // The null test comes first because the dispatcher is given v for the whole loop.
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    DLGSEQ_Dispatch(DLGSEQ14_gst_Member, object, v, msg, DialogueSequencer_14_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_14_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ14_gst_Member, AI_gpst_CurrentGameObject, nullptr, 0);
  return MOD_C_Done;
}

int DialogueSequencer_14_StartUp() {
  DLGSEQ_ReportFirstString();
  // Written before the shared start-up runs.
  DLGSEQ_SetGameState(kStage, 6);
  DLGSEQ_StartUp(DLGSEQ14_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_14_Store() {
  DialogueSequencer_14_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_14_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  // Ignores leaving and repeated entries, so the lines below belong to the first entry. The
  // Entered bit must therefore still be clear when this is called.
  if (!v || !on || DLGSEQ_Bit(v, DLGSEQ14_C_Entered, channel)) return;
  const u32 hero = MOD_GetObjectWord(v, DLGSEQ14_C_Hero);
  if (channel == 0) {
    // Both lines are requested at once and set apart by their delays, 0.1 s and 2.0 s.
    DLGSEQ_Say(hero, 140102, 0, 0.1f);
    DLGSEQ_Say(hero, 140102, 1, 2.0f);
  } else if (channel == 1 && DLGSEQ_GameState(kTalk) == 0) {
    DLGSEQ_Say(hero, 450101, 0, 0.1f);
  }
}

void DialogueSequencer_14_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  if (!v) return;
  if (n == 0) {
    // The bit is set after the line is requested, so a repeat of the message returns here.
    if (DLGSEQ_StoryBit(kStoryBit)) return;
    DLGSEQ_Say(DLGSEQ_Refs().speaker, 140101, 0, 0.1f);
    DLGSEQ_SetStoryBit(kStoryBit);
  } else if (n == 1) {
    const i32 talk = DLGSEQ_GameState(kTalk);
    if (talk == 0 || talk == 1) DLGSEQ_Say(MOD_GetObjectWord(v, DLGSEQ14_C_Hero), 450101, 1 + talk, 0.1f);
  }
}

void DialogueSequencer_14_StoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_StoreState(DLGSEQ14_gst_Member, object);
}

void DialogueSequencer_14_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ14_gst_Member, object);
}

/*
 * Plays one spoken line in answer to a one-shot message, guarded by a story bit so that it is not
 * repeated. The member record ties the variable layout, the saved slot and the callbacks together
 * for the shared DLGSEQ_ code, which gets it with the messages and the save and restore calls.
 * Start-up looks up the hero, joins the listener hub and restores the saved state; shutdown leaves
 * the hub and stores that state again.
 */
#include "models/level/dialogue_sequencer_02/dialogue_sequencer_02.h"

#include "ai/library/ai_control.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"

namespace {

// Positions in the game-state object: 232 receives 2 at start-up, and 280 is tested before the
// listener hub is used.
constexpr u32 kStage = 232, kHubPresent = 280;
constexpr i32 kStoryBit = 4;

constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ02_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ02_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ02_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
};

// The hero reference is not saved, since start-up fetches it again from actor slot 0.
constexpr MOD_tdst_SavedSlot kSlots[] = {{DLGSEQ02_C_OneShot, MOD_SlotKind::Int}};

// May give null, so callers test the result before they read or write a variable.
u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ02_gst_Member, instance); }

// Fills the member's channel callback; with a channel count of 0 there is nothing for it to
// switch.
void NoChannel(OBJ_tdst_GameObject*, i32, i32) {}

}  // namespace

const MOD_tdst_Model DLGSEQ02_gst_Model = {"DialogueSequencer_02", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// One one-shot at value 200 and no channels.
const DLGSEQ_tdst_Member DLGSEQ02_gst_Member = {
    &DLGSEQ02_gst_Model,
    200,
    0,
    1,
    DLGSEQ02_C_OneShot,
    DLGSEQ_C_None,
    DLGSEQ_C_None,
    DLGSEQ02_C_OwnerKey,
    DLGSEQ02_C_Hero,
    DLGSEQ_C_None,
    kSlots,
    1,
    NoChannel,
    DialogueSequencer_02_OneShot,
    false,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_02_HandleMessages() {
  // Without variables there is nothing to dispatch to, so the queue is handed to AIC_DrainMessages
  // and its result returned.
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    DLGSEQ_Dispatch(DLGSEQ02_gst_Member, object, v, msg, DialogueSequencer_02_StoreState);
  });
  return MOD_C_Done;
}

// Only the listener hub is left; the sector manager never knew this member.
int DialogueSequencer_02_Shutdown() {
  // The hub is touched under the same game-state test that guards joining it in start-up.
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  if (DLGSEQ_GameState(kHubPresent)) IO_ListenerHub_RemoveListener(MOD_Object(DLGSEQ_Refs().hub), object);
  DialogueSequencer_02_StoreState(object);
  return MOD_C_Done;
}

int DialogueSequencer_02_StartUp() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  DLGSEQ_ReportFirstString();
  DLGSEQ_SetGameState(kStage, 2);
  {
    // The frame gives access to this object's instance and ends with the block, before the hub
    // call and the restore.
    MOD_ProcFrame frame(object);
    if (u8* v = Vars(frame.Instance()))
      MOD_SetObjectWord(v, DLGSEQ02_C_Hero, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(0)));
  }
  if (DLGSEQ_GameState(kHubPresent)) IO_ListenerHub_AddListener(MOD_Object(DLGSEQ_Refs().hub), object);
  DialogueSequencer_02_RestoreState(object);
  return MOD_C_Done;
}

int DialogueSequencer_02_Store() {
  DialogueSequencer_02_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_02_OneShot(OBJ_tdst_GameObject*, i32 n) {
  // The one-shot count is 1, so n = 0 is the sole valid number. The story bit is set after the
  // line is requested, which makes a second message return here.
  if (n != 0 || DLGSEQ_StoryBit(kStoryBit)) return;
  DLGSEQ_Say(DLGSEQ_Refs().speaker, 20101, 2, 1.5f);
  DLGSEQ_SetStoryBit(kStoryBit);
}

void DialogueSequencer_02_StoreState(OBJ_tdst_GameObject* object) { DLGSEQ_StoreState(DLGSEQ02_gst_Member, object); }

void DialogueSequencer_02_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ02_gst_Member, object);
}

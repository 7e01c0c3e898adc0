/*
 * Plays three voice lines, one for a sector channel and two for one-shots, and gives no orders to
 * actors. HandleMessages sorts each message by type, turns its value into an index and passes it
 * to the shared DLGSEQ code with a member record that carries ChannelSwitch and OneShot. These two
 * read the received bits to keep a line from being repeated, so the bits must still be clear when
 * they are called for the first time.
 */
#include "models/level/dialogue_sequencer_62/dialogue_sequencer_62.h"

#include "ai/library/ai_msg.h"
#include "engine/obj/obj.h"

namespace {

constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ62_C_Flags, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Flags"},
    {DLGSEQ62_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ62_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ62_C_Timer, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Timer"},
    {DLGSEQ62_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ62_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ62_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
};

// The timer uses the Time kind, unlike the two bit words, because it holds a game time.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ62_C_Entered, MOD_SlotKind::Int},
    {DLGSEQ62_C_Flags, MOD_SlotKind::Int},
    {DLGSEQ62_C_Timer, MOD_SlotKind::Time},
};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ62_gst_Member, instance); }

}  // namespace

const MOD_tdst_Model DLGSEQ62_gst_Model = {"DialogueSequencer_62", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Five channels are accepted from 6200 although only channel 1 has a line; the others just leave
// their bits. DLGSEQ_C_None stands in the companion's place, as this layout has no such variable.
const DLGSEQ_tdst_Member DLGSEQ62_gst_Member = {
    &DLGSEQ62_gst_Model,
    6200,
    5,
    2,
    DLGSEQ62_C_OneShot,
    DLGSEQ62_C_Inside,
    DLGSEQ62_C_Entered,
    DLGSEQ62_C_OwnerKey,
    DLGSEQ62_C_Hero,
    DLGSEQ_C_None,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_62_ChannelSwitch,
    DialogueSequencer_62_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_62_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // Without variables the messages are still drained instead of being handled.
  if (!v) return AIC_DrainMessages();
  const DLGSEQ_tdst_Member& m = DLGSEQ62_gst_Member;
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    // The type decides first: a channel or a one-shot whatever the id.
    if (msg.i_Type == DLGSEQ_C_Entered) {
      // A negative number means the value is outside the range: with five channels 6204 gives 4,
      // while 6205 is ignored.
      const i32 n = DLGSEQ_Number(m, msg.i_Value, m.i_Channels);
      if (n >= 0) DLGSEQ_Enter(m, object, v, n);
    } else if (msg.i_Type == DLGSEQ_C_OneShot) {
      // The same base with a smaller limit: 6201 is one-shot 1, but 6202 is ignored here though it
      // is a valid channel.
      const i32 n = DLGSEQ_Number(m, msg.i_Value, m.i_OneShots);
      if (n >= 0) DLGSEQ_TakeOneShot(m, object, v, n);
    } else if (msg.i_Id == 7 && msg.i_Type == 1) {
      // Reached only when the type is neither of the two above; this is the request to store the
      // state.
      DialogueSequencer_62_StoreState(object);
    }
  });
  return MOD_C_Done;
}

int DialogueSequencer_62_Shutdown() {
  // There are no reference objects in this layout, hence the null list with count 0.
  DLGSEQ_Shutdown(DLGSEQ62_gst_Member, AI_gpst_CurrentGameObject, nullptr, 0);
  return MOD_C_Done;
}

int DialogueSequencer_62_StartUp() {
  DLGSEQ_StartUp(DLGSEQ62_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// The script tests its bit word and calls a procedure with an empty body.
int DialogueSequencer_62_Idle() { return MOD_C_Done; }

int DialogueSequencer_62_Store() {
  DialogueSequencer_62_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_62_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  if (!v || !on) return;
  // Speaks on the first entry only, which works as long as the entered bit is set after this call.
  if (channel == 1 && !DLGSEQ_Bit(v, DLGSEQ62_C_Entered, 1)) DLGSEQ_Say(DLGSEQ_Refs().speaker, 620201, 0, 3.0f);
}

void DialogueSequencer_62_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  // A one-shot whose bit is already set stays silent, so a repeated message plays nothing.
  if (!v || DLGSEQ_Bit(v, DLGSEQ62_C_OneShot, n)) return;
  // The hero's word comes from this sequencer's variables, the other speaker's from the shared
  // references.
  if (n == 0) DLGSEQ_Say(MOD_GetObjectWord(v, DLGSEQ62_C_Hero), 620102, 0, 1.0f);
  if (n == 1) DLGSEQ_Say(DLGSEQ_Refs().speaker, 620101, 0, 0.0f);
}

void DialogueSequencer_62_StoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_StoreState(DLGSEQ62_gst_Member, object);
}

void DialogueSequencer_62_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ62_gst_Member, object);
}

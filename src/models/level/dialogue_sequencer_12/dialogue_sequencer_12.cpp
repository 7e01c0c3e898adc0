/*
 * Plays lines for two channels and two one-shots, with the timing kept in running bits. The
 * message handler sorts messages itself and passes valid numbers to the shared enter, leave and
 * one-shot code. ChannelSwitch arms a phase on a first entry, and RunPhases later tests its
 * conditions, requests the lines and clears the bit. Story bits go through the global object,
 * while plain game-state values are written straight into their object.
 */
#include "models/level/dialogue_sequencer_12/dialogue_sequencer_12.h"

#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/global/global.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

constexpr u32 kHeroObjectKey = 0xCC000431u;
constexpr u32 kHeroSubState = 1204;
constexpr i32 kSubStateSpoken = 1700;
constexpr u32 kGsStage = 232;     // game-state int set at start-up
constexpr i32 kStage = 4;
constexpr u32 kGsArrayWord = 140;  // game-state int array at byte 28, element 27
constexpr float kCh1Wait = 8.5f;
constexpr i32 kStoryBitOneShot = 6, kStoryBitCh1 = 7;

constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ12_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ12_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ12_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ12_C_Ch1Start, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Ch1Start"},
    {DLGSEQ12_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ12_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ12_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
};

// With Entered saved next to Running, a channel already entered before a restore does not arm its
// phase again.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ12_C_Entered, MOD_SlotKind::Int},
    {DLGSEQ12_C_OneShot, MOD_SlotKind::Int},
    {DLGSEQ12_C_Running, MOD_SlotKind::Int},
};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ12_gst_Member, instance); }

OBJ_tdst_GameObject* Global() { return MOD_Object(DLGSEQ_Refs().global); }

// Starts from 0, so the bit reads as unset if the call leaves the result untouched.
bool StoryBit(i32 bit) {
  i32 out = 0;
  Global_GetGameStateBit(Global(), &out, bit);
  return out != 0;
}

// As with the story bit, an untouched result counts as no: the hero is then not available.
bool Available(u32 hero) {
  i32 out = 0;
  Tarvek_IsAvailable(MOD_Object(hero), &out);
  return out != 0;
}

i32 HeroSubState() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_hero = 0;
  // The object is looked up when the stamp asks for it and kept in a static between calls. If it
  // isn't found, the result is 0, which differs from 1700 and so keeps phase 1 silent.
  if (s_stamp.MustResolve()) s_hero = MOD_ResolveObject(kHeroObjectKey);
  i32 value = 0;
  if (s_hero) MOD_ReadOtherVar(s_hero, kHeroSubState, &value, 4);
  return value;
}

}  // namespace

const MOD_tdst_Model DLGSEQ12_gst_Model = {"DialogueSequencer_12", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Base value 1200 with two channels and two one-shots. There is no companion variable, and the
// last field, written out as false for sequencers 02 and 11, is left to its default.
const DLGSEQ_tdst_Member DLGSEQ12_gst_Member = {
    &DLGSEQ12_gst_Model,
    1200,
    2,
    2,
    DLGSEQ12_C_OneShot,
    DLGSEQ12_C_Inside,
    DLGSEQ12_C_Entered,
    DLGSEQ12_C_OwnerKey,
    DLGSEQ12_C_Hero,
    DLGSEQ_C_None,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_12_ChannelSwitch,
    DialogueSequencer_12_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_12_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  const DLGSEQ_tdst_Member& m = DLGSEQ12_gst_Member;
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    // Id 7 with type 1 is the request to save. Other ids than 2 are ignored below.
    if (msg.i_Id == 7 && msg.i_Type == 1) {
      DialogueSequencer_12_StoreState(object);
      return;
    }
    if (msg.i_Id != 2) return;
    if (msg.i_Type == DLGSEQ_C_Entered || msg.i_Type == DLGSEQ_C_Left) {
      const i32 n = DLGSEQ_Number(m, msg.i_Value, m.i_Channels);
      // A negative number means the value is not one of this member's channels. The return leaves
      // the lambda, so it skips this message without ending the routine.
      if (n < 0) return;
      if (msg.i_Type == DLGSEQ_C_Entered)
        DLGSEQ_Enter(m, object, v, n);
      else
        DLGSEQ_Leave(m, object, v, n);
    } else if (msg.i_Type == DLGSEQ_C_OneShot) {
      const i32 n = DLGSEQ_Number(m, msg.i_Value, m.i_OneShots);
      if (n >= 0) DLGSEQ_TakeOneShot(m, object, v, n);
    }
  });
  return MOD_C_Done;
}

int DialogueSequencer_12_Shutdown() {
  // No extra references to forget, hence the null list with count 0.
  DLGSEQ_Shutdown(DLGSEQ12_gst_Member, AI_gpst_CurrentGameObject, nullptr, 0);
  return MOD_C_Done;
}

int DialogueSequencer_12_StartUp() {
  const i32 stage = kStage;
  // The stage is written before the shared start-up; the call takes an address and a size of 4
  // bytes.
  MOD_WriteOtherVar(DLGSEQ_Refs().gameState, kGsStage, &stage, 4);
  DLGSEQ_StartUp(DLGSEQ12_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_12_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const u32 hero = MOD_GetObjectWord(v, DLGSEQ12_C_Hero);
  const u32 speaker = DLGSEQ_Refs().speaker;
  // The bit is cleared after the line is requested, so the phase keeps waiting until the hero is
  // both inside channel 0 and available.
  if (DLGSEQ_Bit(v, DLGSEQ12_C_Running, 0) && DLGSEQ_Bit(v, DLGSEQ12_C_Inside, 0) && Available(hero)) {
    DLGSEQ_Say(hero, 120101, 0, 1.0f);
    DLGSEQ_SetBit(v, DLGSEQ12_C_Running, 0, false);
  }
  if (DLGSEQ_Bit(v, DLGSEQ12_C_Running, 1) &&
      AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, DLGSEQ12_C_Ch1Start), kCh1Wait)) {
    // The sub-state is checked once, on the first run after 8.5 s. If it isn't 1700 then, both
    // lines are lost, because the bit is cleared below in either case.
    if (HeroSubState() == kSubStateSpoken) {
      DLGSEQ_Say(speaker, 120102, 0, 0.1f);
      // The second line follows on a 5 s delay against 0.1 s for the first. If the hero is not
      // available, story bit 7 stays unset.
      if (!StoryBit(kStoryBitCh1) && Available(hero)) {
        DLGSEQ_Say(speaker, 120102, 1, 5.0f);
        Global_SetGameStateBit(Global(), kStoryBitCh1, 1);
      }
    }
    DLGSEQ_SetBit(v, DLGSEQ12_C_Running, 1, false);
  }
  return MOD_C_Done;
}

int DialogueSequencer_12_Store() {
  DialogueSequencer_12_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_12_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // Reacts to a first entry: leaving has on = 0, and a later entry finds the Entered bit set. This
  // relies on that bit still being clear when the switch is called.
  if (!v || !on || DLGSEQ_Bit(v, DLGSEQ12_C_Entered, channel)) return;
  if (channel == 0) DLGSEQ_SetBit(v, DLGSEQ12_C_Running, 0, true);
  if (channel == 1) {
    DLGSEQ_SetBit(v, DLGSEQ12_C_Running, 1, true);
    // The clock starts together with the running bit; RunPhases measures the 8.5 s from here.
    MOD_SetFloat(v, DLGSEQ12_C_Ch1Start, AI_EvalFunc_TIMEGet_C());
  }
}

void DialogueSequencer_12_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  if (!v) return;
  // One-shot 1 silences this line if it arrived first, even with story bit 6 unset.
  if (n == 0 && !DLGSEQ_Bit(v, DLGSEQ12_C_OneShot, 1) && !StoryBit(kStoryBitOneShot)) {
    DLGSEQ_Say(DLGSEQ_Refs().speaker, 120101, 1, 0.6f);
    Global_SetGameStateBit(Global(), kStoryBitOneShot, 1);
  }
  // Has no guard here: a repeated message writes the same 1 again.
  if (n == 1) {
    const i32 one = 1;
    MOD_WriteOtherVar(DLGSEQ_Refs().gameState, kGsArrayWord, &one, 4);
  }
}

void DialogueSequencer_12_StoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_StoreState(DLGSEQ12_gst_Member, object);
}

void DialogueSequencer_12_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ12_gst_Member, object);
}

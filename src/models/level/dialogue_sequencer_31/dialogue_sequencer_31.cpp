/*
 * Plays a scripted conversation that advances by channel entries and by timers. Messages are
 * dispatched to ChannelSwitch or OneShot, and a channel's first-entry action sets running bits and
 * usually starts a clock. RunPhases then calls the phase of each set bit, which moves the
 * companion or speaks lines and clears its own bit when it is finished. Bits in the Said word keep
 * one-time steps from repeating. The progress lives in the variable block of the model instance,
 * so the routines themselves keep nothing between calls.
 */
#include "models/level/dialogue_sequencer_31/dialogue_sequencer_31.h"

#include "ai/library/ai_control.h"
#include "engine/obj/obj.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

constexpr i32 kNotifyId = 110;

constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ31_C_Time0, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time0"},
    {DLGSEQ31_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ31_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ31_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ31_C_Said, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said"},
    {DLGSEQ31_C_Time1, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time1"},
    {DLGSEQ31_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ31_C_Time2, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time2"},
    {DLGSEQ31_C_Phase3Armed, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_Phase3Armed"},
    {DLGSEQ31_C_Notify, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify"},
    {DLGSEQ31_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ31_C_Ref0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref0"},
    {DLGSEQ31_C_Ref0 + 4, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref1"},
    {DLGSEQ31_C_Ref0 + 8, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref2"},
    {DLGSEQ31_C_Ref0 + 12, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref3"},
    {DLGSEQ31_C_Ref0 + 16, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref4"},
    {DLGSEQ31_C_Ref0 + 20, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref5"},
    {DLGSEQ31_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ31_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};

// What is stored for this scene: four bit words and the start times of phases 1 and 2, which are
// marked Time rather than Float. The Inside word is not among them.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ31_C_Entered, MOD_SlotKind::Int}, {DLGSEQ31_C_Running, MOD_SlotKind::Int},
    {DLGSEQ31_C_OneShot, MOD_SlotKind::Int}, {DLGSEQ31_C_Said, MOD_SlotKind::Int},
    {DLGSEQ31_C_Time1, MOD_SlotKind::Time},  {DLGSEQ31_C_Time2, MOD_SlotKind::Time},
};

// Positions of the six o_Ref words that Shutdown passes on; the hero, companion and notify words
// are not in the list.
constexpr u32 kForgotten[] = {DLGSEQ31_C_Ref0,      DLGSEQ31_C_Ref0 + 4,  DLGSEQ31_C_Ref0 + 8,
                              DLGSEQ31_C_Ref0 + 12, DLGSEQ31_C_Ref0 + 16, DLGSEQ31_C_Ref0 + 20};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ31_gst_Member, instance); }

u32 H(const Scene& s) { return s.hero; }
u32 C(const Scene& s) { return s.companion; }
// Tied to bank 310101. The one-shot's line comes from 310201 and therefore calls DLGSEQ_Say
// directly.
void V(u32 who, i32 line, float delay) { DLGSEQ_Say(who, 310101, line, delay); }
// Object words lie 4 bytes apart, so k = 3 reads position 52 + 12 = 64, which is o_Ref3. k must
// stay within 0 to 5: 6 would give 76, the hero's word.
OBJ_tdst_GameObject* Ref(const Scene& s, i32 k) { return DLGSEQ_Ref(s, DLGSEQ31_C_Ref0 + 4 * static_cast<u32>(k)); }
bool Said(const Scene& s, i32 b) { return DLGSEQ_Bit(s.v, DLGSEQ31_C_Said, b); }
void SetSaid(Scene& s, i32 b) { DLGSEQ_SetBit(s.v, DLGSEQ31_C_Said, b, true); }
bool Entered(const Scene& s, i32 c) { return DLGSEQ_Bit(s.v, DLGSEQ31_C_Entered, c); }
void Run(Scene& s, i32 k, bool on) { DLGSEQ_SetBit(s.v, DLGSEQ31_C_Running, k, on); }

// ---------------------------------------------------------------------------
// Channels

void DialogueSequencer_31_StartPhase0(Scene& s) {
  if (!C(s)) return;
  // Release comes before each placing or walk in this scene; keep that order when adding a move.
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 3));
  DLGSEQ_GoTo(s, Ref(s, 0));
  DLGSEQ_Set120(s, 0);
  DLGSEQ_Notify(s, MOD_GetObjectWord(s.v, DLGSEQ31_C_Notify), kNotifyId);
  // Phase 0 measures its 7 s and 10 s steps from here. Running bit 3 is cleared below, so phase 3
  // stays off until channel 1 or 3 sets it again.
  DLGSEQ_StartClock(s, DLGSEQ31_C_Time0);
  Run(s, 0, true);
  Run(s, 3, false);
  V(C(s), 0, 2.0f);
  V(C(s), 2, 2.5f);
  V(H(s), 3, 1.0f);
}
void DialogueSequencer_31_StartPhase1(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_StartClock(s, DLGSEQ31_C_Time1);
  Run(s, 1, true);
  // Phase 3 is switched on along with phase 1, but it does nothing until channel 3 has set
  // Phase3Armed.
  Run(s, 3, true);
  V(C(s), 4, 3.0f);
  V(H(s), 5, 1.0f);
}
// Phase 2 starts once, from channel 2 or from the end of phase 1.
void StartPhase2Once(Scene& s) {
  // Said bit 6 is the lock: whichever caller comes first starts the clock, and a later one cannot
  // restart it.
  if (Said(s, 6)) return;
  Run(s, 2, true);
  SetSaid(s, 6);
  DLGSEQ_StartClock(s, DLGSEQ31_C_Time2);
}
void DialogueSequencer_31_StartPhase2(Scene& s) {
  if (Said(s, 6)) return;
  Run(s, 1, false);
  StartPhase2Once(s);
}
void DialogueSequencer_31_ArmPhase3(Scene& s) {
  // Arms phase 3 only while its lines are unspoken and channel 2 has not been entered. Otherwise
  // the running bit is dropped, which also undoes the start made by channel 1.
  if (!Said(s, 5) && !Entered(s, 2)) {
    MOD_SetInt(s.v, DLGSEQ31_C_Phase3Armed, 1);
    Run(s, 3, true);
  } else {
    Run(s, 3, false);
  }
}

constexpr i32 kChannels = 6;
// Indexed by channel number. Channels 4 and 5 have empty rows: they are in range but carry no
// scripted action.
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    {DialogueSequencer_31_StartPhase0, nullptr, nullptr, nullptr},
    {DialogueSequencer_31_StartPhase1, nullptr, nullptr, nullptr},
    {DialogueSequencer_31_StartPhase2, nullptr, nullptr, nullptr},
    {DialogueSequencer_31_ArmPhase3, nullptr, nullptr, nullptr},
    {},
    {},
};

// ---------------------------------------------------------------------------
// Phases

void DialogueSequencer_31_Phase0(Scene& s) {
  if (!C(s)) return;
  // Both steps count from the start of the phase, and Said bits 0 and 1 let each happen once
  // although the phase runs repeatedly. A call at 8 s sends the companion to o_Ref3, later calls
  // skip that, and the first one past 10 s places it at o_Ref2 and ends the phase.
  if (!Said(s, 0) && DLGSEQ_Since(s, DLGSEQ31_C_Time0, 7.0f)) {
    DLGSEQ_Release(s);
    DLGSEQ_GoTo(s, Ref(s, 3));
    DLGSEQ_Set120(s, 0);
    SetSaid(s, 0);
  }
  if (!Said(s, 1) && DLGSEQ_Since(s, DLGSEQ31_C_Time0, 10.0f)) {
    DLGSEQ_Release(s);
    DLGSEQ_Place(s, Ref(s, 2));
    DLGSEQ_GoTo(s, Ref(s, 1));
    SetSaid(s, 1);
    Run(s, 0, false);
  }
}
void DialogueSequencer_31_Phase1(Scene& s) {
  // Waits out 30 s from channel 1's entry, then speaks the closing lines and starts phase 2 itself
  // unless channel 2 already did.
  if (!C(s) || !DLGSEQ_Since(s, DLGSEQ31_C_Time1, 30.0f)) return;
  V(C(s), 10, 0.1f);
  V(H(s), 11, 1.0f);
  Run(s, 1, false);
  StartPhase2Once(s);
}
void DialogueSequencer_31_Phase2(Scene& s) {
  if (!C(s)) return;
  // The talk comes at 5 s and the move at 20 s. The move needs no Said bit, because clearing
  // running bit 2 ends the phase in the same call.
  if (!Said(s, 3) && DLGSEQ_Since(s, DLGSEQ31_C_Time2, 5.0f)) {
    V(C(s), 12, 2.0f);
    V(H(s), 13, 0.1f);
    V(C(s), 14, 0.1f);
    SetSaid(s, 3);
  }
  if (!DLGSEQ_Since(s, DLGSEQ31_C_Time2, 20.0f)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 2));
  V(H(s), 15, 5.0f);
  V(H(s), 16, 3.0f);
  Run(s, 2, false);
}
void DialogueSequencer_31_Phase3(Scene& s) {
  // Returning here leaves running bit 3 set, so the phase goes on waiting for Phase3Armed. Past
  // this line the bit is cleared whether or not the lines were spoken.
  if (!C(s) || Said(s, 5) || !MOD_GetInt(s.v, DLGSEQ31_C_Phase3Armed)) return;
  if (!Entered(s, 2) && !Entered(s, 3)) {
    V(C(s), 6, 0.1f);
    V(H(s), 8, 0.1f);
    V(C(s), 9, 0.1f);
    SetSaid(s, 5);
  }
  Run(s, 3, false);
}

constexpr DLGSEQ_tdpfn_Action kPhases[4] = {DialogueSequencer_31_Phase0, DialogueSequencer_31_Phase1,
                                            DialogueSequencer_31_Phase2, DialogueSequencer_31_Phase3};

}  // namespace

const MOD_tdst_Model DLGSEQ31_gst_Model = {"DialogueSequencer_31", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

const DLGSEQ_tdst_Member DLGSEQ31_gst_Member = {
    &DLGSEQ31_gst_Model,
    3100,
    kChannels,
    2,
    DLGSEQ31_C_OneShot,
    DLGSEQ31_C_Inside,
    DLGSEQ31_C_Entered,
    DLGSEQ31_C_OwnerKey,
    DLGSEQ31_C_Hero,
    DLGSEQ31_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_31_ChannelSwitch,
    DialogueSequencer_31_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_31_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // Without variables the messages are still drained, not left waiting.
  if (!v) return AIC_DrainMessages();
  // Done before dispatch, since the channel actions return early when the companion word is zero.
  DLGSEQ_RefreshCompanion(DLGSEQ31_gst_Member, v);
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    DLGSEQ_Dispatch(DLGSEQ31_gst_Member, object, v, msg, DialogueSequencer_31_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_31_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Scene s = DLGSEQ_Scene(DLGSEQ31_gst_Member, AI_gpst_CurrentGameObject, v);
  // Bit k of Running selects entry k of kPhases, so the 4 must match that array's length.
  DLGSEQ_RunPhases(s, DLGSEQ31_C_Running, kPhases, 4);
  return MOD_C_Done;
}

int DialogueSequencer_31_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ31_gst_Member, AI_gpst_CurrentGameObject, kForgotten,
                  static_cast<i32>(sizeof(kForgotten) / sizeof(kForgotten[0])));
  return MOD_C_Done;
}

int DialogueSequencer_31_StartUp() {
  DLGSEQ_StartUp(DLGSEQ31_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_31_Store() {
  DialogueSequencer_31_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_31_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // The range check must come before kChannelTable is indexed below.
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ31_gst_Member, object, v);
  DLGSEQ_RunChannel(DLGSEQ31_gst_Member, kChannelTable[channel], s, channel, on);
}

void DialogueSequencer_31_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  // The member announces two one-shots; number 1 has no action and is ignored here.
  if (n == 0) DialogueSequencer_31_OneShot0(object);
}

void DialogueSequencer_31_OneShot0(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  if (!v) return;
  DLGSEQ_Say(MOD_GetObjectWord(v, DLGSEQ31_C_Hero), 310201, 0, 1.0f);
}

void DialogueSequencer_31_StoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_StoreState(DLGSEQ31_gst_Member, object);
}

void DialogueSequencer_31_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ31_gst_Member, object);
}

/*
 * Leads the companion through a scene and plays its voice lines as the hero crosses sectors and
 * one-shot events arrive. HandleMessages passes each message to the shared DLGSEQ dispatcher with
 * a member record that carries ChannelSwitch and OneShot, and these two look up the action in
 * kChannelTable or kOneShotTable. Some actions only set a running bit and start a clock; RunPhases
 * polls those bits and finishes the work once the time has passed. All state lives in the model's
 * variable block as bit words, start times and object words, so the actions influence each other
 * only through it.
 */
#include "models/level/dialogue_sequencer_61/dialogue_sequencer_61.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_snd.h"
#include "engine/obj/obj.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

// Shares the Said word with bits 2 and 3, which record spoken lines, so a new line bit must not
// reuse it.
constexpr i32 kReadyBit = 1;
constexpr i32 kHubInteraction = 6105;
constexpr i32 kNbRefs = 11;

// Builds the layout entry of reference k at byte 52 + 4k: k = 10 gives 92, right below the hero's
// word at 96.
#define DLGSEQ61_REF(k) \
  { DLGSEQ61_C_Ref0 + 4 * (k), MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref" #k }
// Offsets must agree with the header's constants. Bytes 0 and 48 have no entry.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ61_C_Time0, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time0"},
    {DLGSEQ61_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ61_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ61_C_Running2, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running2"},
    {DLGSEQ61_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ61_C_Said, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said"},
    {DLGSEQ61_C_Time1, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time1"},
    {DLGSEQ61_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ61_C_Time2, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time2"},
    {DLGSEQ61_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ61_C_ReadyRequest, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_ReadyRequest"},
    DLGSEQ61_REF(0),
    DLGSEQ61_REF(1),
    DLGSEQ61_REF(2),
    DLGSEQ61_REF(3),
    DLGSEQ61_REF(4),
    DLGSEQ61_REF(5),
    DLGSEQ61_REF(6),
    DLGSEQ61_REF(7),
    DLGSEQ61_REF(8),
    DLGSEQ61_REF(9),
    DLGSEQ61_REF(10),
    {DLGSEQ61_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ61_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};
#undef DLGSEQ61_REF

// The clocks of phases 5, 7 and 8 use the Time kind instead of a plain number, because a start
// time means something only relative to the game clock. Inside is not among the saved words.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ61_C_Entered, MOD_SlotKind::Int},  {DLGSEQ61_C_Running, MOD_SlotKind::Int},
    {DLGSEQ61_C_Running2, MOD_SlotKind::Int}, {DLGSEQ61_C_OneShot, MOD_SlotKind::Int},
    {DLGSEQ61_C_Said, MOD_SlotKind::Int},     {DLGSEQ61_C_Time1, MOD_SlotKind::Time},
    {DLGSEQ61_C_Time2, MOD_SlotKind::Time},
};

// Byte offsets of o_Ref0 to o_Ref10, written out as 52 + 4k; they must follow if DLGSEQ61_C_Ref0
// moves. Shutdown hands them over with kNbRefs as the count.
constexpr u32 kForgotten[kNbRefs] = {52, 56, 60, 64, 68, 72, 76, 80, 84, 88, 92};

// May give null, so each caller tests the result before it touches a variable.
u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ61_gst_Member, instance); }

u32 H(const Scene& s) { return s.hero; }
u32 C(const Scene& s) { return s.companion; }
// The third voice is read from the shared references at each call, not from the scene.
u32 S() { return DLGSEQ_Refs().speaker; }
void V(u32 who, i32 bank, i32 line, float delay) { DLGSEQ_Say(who, bank, line, delay); }
OBJ_tdst_GameObject* Ref(const Scene& s, i32 k) { return DLGSEQ_Ref(s, DLGSEQ61_C_Ref0 + 4 * static_cast<u32>(k)); }
bool Said(const Scene& s, i32 b) { return DLGSEQ_Bit(s.v, DLGSEQ61_C_Said, b); }
void SetSaid(Scene& s, i32 b) { DLGSEQ_SetBit(s.v, DLGSEQ61_C_Said, b, true); }
bool Entered(const Scene& s, i32 c) { return DLGSEQ_Bit(s.v, DLGSEQ61_C_Entered, c); }
bool Done(const Scene& s, i32 n) { return DLGSEQ_Bit(s.v, DLGSEQ61_C_OneShot, n); }
// Covers only the phases in the Running word; phase 5 has its bit in Running2 and is switched with
// DLGSEQ_SetBit directly.
void Run(Scene& s, i32 k, bool on) { DLGSEQ_SetBit(s.v, DLGSEQ61_C_Running, k, on); }

// ---------------------------------------------------------------------------
// Channels

void Ch0First(Scene& s) { V(C(s), 610101, 1, 1.0f); }
void Ch1First(Scene& s) {
  V(C(s), 610101, 2, 5.0f);
  V(H(s), 610101, 3, 1.0f);
}
void Ch2First(Scene& s) {
  DLGSEQ_Release(s);
  DLGSEQ_Set120(s, 1);
  DLGSEQ_GoTo(s, Ref(s, 6));
  // Channel 13 has an empty table row; its entered bit has an effect only here, where it unlocks
  // these two lines.
  if (Entered(s, 13)) {
    V(C(s), 610102, 0, 3.0f);
    V(H(s), 610102, 1, 1.0f);
  }
  DLGSEQ_Follow(s);
}
// Picks the companion's next order from the hero's direction when leaving: along +x it follows,
// otherwise it goes back to o_Ref6. Once channel 6 has been entered this does nothing, so the
// interaction begun there is not released.
void Ch2Leave(Scene& s) {
  if (Entered(s, 6)) return;
  const bool east = DLGSEQ_HeroMoves(s, MATH_tdst_Vector{1.0f, 0.0f, 0.0f});
  DLGSEQ_Release(s);
  if (east) {
    DLGSEQ_Follow(s);
    DLGSEQ_Set120(s, 1);
  } else {
    DLGSEQ_Set120(s, 1);
    DLGSEQ_GoTo(s, Ref(s, 6));
  }
}
void Ch3First(Scene& s) {
  DLGSEQ_Set120(s, 1);
  V(H(s), 610103, 0, 1.0f);
}
void Ch4First(Scene& s) { V(H(s), 610103, 1, 0.1f); }
void Ch5First(Scene&) { V(S(), 610201, 0, 5.0f); }
void Ch6First(Scene& s) {
  DLGSEQ_Release(s);
  DLGSEQ_Set120(s, 0);
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(kHubInteraction);
  // Without the object the companion stays released with no new order, and the line below is not
  // spoken either.
  if (!x) return;
  DLGSEQ_Release(s);
  DLGSEQ_Interact(s, x);
  // One-shot 6 has no action of its own; its received bit only decides whether this line is heard.
  if (Done(s, 6)) V(C(s), 610202, 0, 6.0f);
}
// Arms phase 7. Time1 also serves phase 8, so whichever of channels 7 and 8 is entered last
// restarts the wait for both.
void Ch7First(Scene& s) {
  AI_EvalFunc_SNDVoiceSkip_C();
  Run(s, 7, true);
  DLGSEQ_StartClock(s, DLGSEQ61_C_Time1);
}
void Ch8First(Scene& s) {
  Run(s, 8, true);
  DLGSEQ_StartClock(s, DLGSEQ61_C_Time1);
}
void Ch9First(Scene& s) { DLGSEQ_Place(s, Ref(s, 8)); }
void Ch10First(Scene& s) {
  Run(s, 10, true);
  DLGSEQ_StartClock(s, DLGSEQ61_C_Time0);
}
void Ch11Leave(Scene& s) {
  // Acts only after channel 2 or one-shot 1, the two events that send the companion to o_Ref6, and
  // no longer once channel 6 was entered.
  if (Entered(s, 6) || !(Entered(s, 2) || Done(s, 1))) return;
  const bool south = DLGSEQ_HeroMoves(s, MATH_tdst_Vector{0.0f, -1.0f, 0.0f});
  DLGSEQ_Release(s);
  DLGSEQ_Set120(s, 1);
  if (south)
    DLGSEQ_Follow(s);
  else
    DLGSEQ_GoTo(s, Ref(s, 8));
}
// Keeps sending the companion to o_Ref10; Ch14Leave returns it to following the hero. Both stand
// back once channel 6 was entered.
void Ch14Every(Scene& s) {
  if (Entered(s, 6)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 10));
}
void Ch14Leave(Scene& s) {
  if (Entered(s, 6)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
}

constexpr i32 kChannels = 15;
// Indexed by channel number. The empty rows 12 and 13 must stay: their entered bits are read by
// Os5, Phase5 and Ch2First.
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    /* 0 */ {Ch0First, nullptr, nullptr, nullptr},
    /* 1 */ {Ch1First, nullptr, nullptr, nullptr},
    /* 2 */ {Ch2First, nullptr, nullptr, Ch2Leave},
    /* 3 */ {Ch3First, nullptr, nullptr, nullptr},
    /* 4 */ {Ch4First, nullptr, nullptr, nullptr},
    /* 5 */ {Ch5First, nullptr, nullptr, nullptr},
    /* 6 */ {Ch6First, nullptr, nullptr, nullptr},
    /* 7 */ {Ch7First, nullptr, nullptr, nullptr},
    /* 8 */ {Ch8First, nullptr, nullptr, nullptr},
    /* 9 */ {Ch9First, nullptr, nullptr, nullptr},
    /* 10 */ {Ch10First, nullptr, nullptr, nullptr},
    /* 11 */ {nullptr, nullptr, nullptr, Ch11Leave},
    /* 12 */ {},
    /* 13 */ {},
    /* 14 */ {nullptr, nullptr, Ch14Every, Ch14Leave},
};

// ---------------------------------------------------------------------------
// One-shots

void Os1(Scene& s) {
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 6));
  V(C(s), 610101, 4, 1.0f);
  DLGSEQ_Set120(s, 0);
}
void Os2(Scene& s) {
  DLGSEQ_Set120(s, 1);
  V(H(s), 610101, 5, 5.0f);
}
// Has two outcomes. If channel 7 was already entered, the companion goes straight to o_Ref9 and
// the lines are spoken now; otherwise it goes to o_Ref5 and phase 5 is armed to speak 6.5 seconds
// later.
void Os5(Scene& s) {
  if (Entered(s, 7)) {
    DLGSEQ_GoTo(s, Ref(s, 9));
    // Said bits 2 and 3 are shared with Phase7, which has the same two lines, so neither line is
    // spoken twice.
    if (!Said(s, 2)) {
      V(C(s), 610202, 3, 0.7f);
      SetSaid(s, 2);
    }
    if (!Entered(s, 12) && !Said(s, 3)) {
      V(H(s), 610202, 4, 0.1f);
      SetSaid(s, 3);
    }
    return;
  }
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 5));
  DLGSEQ_SetBit(s.v, DLGSEQ61_C_Running2, 5, true);
  DLGSEQ_StartClock(s, DLGSEQ61_C_Time2);
}

constexpr i32 kOneShots = 7;
// Indexed by one-shot number; OneShot returns on the null entries.
constexpr DLGSEQ_tdpfn_Action kOneShotTable[kOneShots] = {nullptr, Os1, Os2, nullptr, nullptr, Os5, nullptr};

// ---------------------------------------------------------------------------
// Phases

// The wait starts only when one-shot 5 has come.
void Phase7(Scene& s) {
  // Restarting the clock on each run holds the elapsed time near zero. If one-shot 5 comes at
  // 10.0, the last restart was just before it and the phase goes on at about 12.0.
  if (!Done(s, 5)) DLGSEQ_StartClock(s, DLGSEQ61_C_Time1);
  if (!DLGSEQ_Since(s, DLGSEQ61_C_Time1, 2.0f)) return;
  if (!Said(s, 2)) {
    V(C(s), 610202, 3, 0.1f);
    SetSaid(s, 2);
  }
  if (!Said(s, 3)) {
    V(H(s), 610202, 4, 0.1f);
    SetSaid(s, 3);
  }
  DLGSEQ_GoTo(s, Ref(s, 9));
  // Clearing the bit ends the phase; without it the go-to order would be repeated on each run.
  Run(s, 7, false);
}
void Phase8(Scene& s) {
  if (!DLGSEQ_Since(s, DLGSEQ61_C_Time1, 7.0f)) return;
  DLGSEQ_Release(s);
  V(S(), 610101, 0, 2.0f);
  // Placing comes before the go-to order, so the walk to o_Ref2 starts from o_Ref0.
  DLGSEQ_Place(s, Ref(s, 0));
  DLGSEQ_GoTo(s, Ref(s, 2));
  Run(s, 8, false);
}
void Phase10(Scene& s) {
  if (!DLGSEQ_Since(s, DLGSEQ61_C_Time0, 1.0f)) return;
  AI_EvalFunc_SNDVoiceSkip_C();
  Run(s, 10, false);
}
// While channel 7 was entered the phase waits without end.
void Phase5(Scene& s) {
  if (!DLGSEQ_Since(s, DLGSEQ61_C_Time2, 6.5f) || Entered(s, 7)) return;
  V(C(s), 610202, 1, 0.1f);
  // The hero's reply is dropped if channel 12 was entered; the companion's line is spoken either
  // way.
  if (!Entered(s, 12)) V(H(s), 610202, 2, 0.1f);
  DLGSEQ_SetBit(s.v, DLGSEQ61_C_Running2, 5, false);
}

// The index is the bit number in Running, hence the null padding. The sizes 11 and 6 are repeated
// as literals in RunPhases and must change with them.
constexpr DLGSEQ_tdpfn_Action kPhases[11] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, Phase7,  Phase8,  nullptr, Phase10};
constexpr DLGSEQ_tdpfn_Action kPhases2[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, Phase5};

// Writes the bit both ways, so a bit left from before one-shot 5 is cleared as well as a new one
// set.
void UpdateReady(u8* v) {
  DLGSEQ_SetBit(v, DLGSEQ61_C_Said, kReadyBit,
                DLGSEQ_Bit(v, DLGSEQ61_C_Entered, 6) && !DLGSEQ_Bit(v, DLGSEQ61_C_OneShot, 5));
}

}  // namespace

const MOD_tdst_Model DLGSEQ61_gst_Model = {"DialogueSequencer_61", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Channels and one-shots both count from 6100, and the message type tells them apart: 6105 is
// channel 5 or one-shot 5.
const DLGSEQ_tdst_Member DLGSEQ61_gst_Member = {
    &DLGSEQ61_gst_Model,
    6100,
    kChannels,
    kOneShots,
    DLGSEQ61_C_OneShot,
    DLGSEQ61_C_Inside,
    DLGSEQ61_C_Entered,
    DLGSEQ61_C_OwnerKey,
    DLGSEQ61_C_Hero,
    DLGSEQ61_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_61_ChannelSwitch,
    DialogueSequencer_61_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_61_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  // A pending request is served before the messages and then cleared even if the ready bit was not
  // set, so a request that comes too early is dropped, not kept.
  if (MOD_GetInt(v, DLGSEQ61_C_ReadyRequest)) {
    DialogueSequencer_61_ReadyAction(object);
    MOD_SetInt(v, DLGSEQ61_C_ReadyRequest, 0);
  }
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    DLGSEQ_Dispatch(DLGSEQ61_gst_Member, object, v, msg, DialogueSequencer_61_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_61_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Scene s = DLGSEQ_Scene(DLGSEQ61_gst_Member, AI_gpst_CurrentGameObject, v);
  DLGSEQ_RunPhases(s, DLGSEQ61_C_Running, kPhases, 11);
  DLGSEQ_RunPhases(s, DLGSEQ61_C_Running2, kPhases2, 6);
  return MOD_C_Done;
}

int DialogueSequencer_61_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ61_gst_Member, AI_gpst_CurrentGameObject, kForgotten, kNbRefs);
  return MOD_C_Done;
}

int DialogueSequencer_61_StartUp() {
  DLGSEQ_StartUp(DLGSEQ61_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_61_Store() {
  DialogueSequencer_61_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_61_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  // The variables come from the frame built on the object passed in, not from the current
  // instance, as the table routines do it.
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ61_gst_Member, object, v);
  DLGSEQ_RunChannel(DLGSEQ61_gst_Member, kChannelTable[channel], s, channel, on);
}

void DialogueSequencer_61_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // The range tests must precede the table lookup, since n is used as an index.
  if (!v || n < 0 || n >= kOneShots || !kOneShotTable[n]) return;
  Scene s = DLGSEQ_Scene(DLGSEQ61_gst_Member, object, v);
  kOneShotTable[n](s);
}

void DialogueSequencer_61_ReadyAction(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  Scene s = DLGSEQ_Scene(DLGSEQ61_gst_Member, object, v);
  if (!Said(s, kReadyBit)) return;
  DLGSEQ_Release(s);
  // The companion is placed at o_Ref7 first; Os5 then sends it on from there.
  DLGSEQ_Place(s, Ref(s, 7));
  Os5(s);
  // Os5 was called directly and not through a message, so its received bit is set by hand. That
  // bit lets Phase7's wait run and makes UpdateReady yield 0 from now on.
  DLGSEQ_SetBit(v, DLGSEQ61_C_OneShot, 5, true);
  DLGSEQ_SetBit(v, DLGSEQ61_C_Said, kReadyBit, false);
}

void DialogueSequencer_61_UpdateReady(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  if (u8* v = Vars(frame.Instance())) UpdateReady(v);
}

// Reports the bit as last computed and does not refresh it. Without variables it gives 0; out is
// written in every case and must not be null.
void DialogueSequencer_61_IsReady(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  *out = v && DLGSEQ_Bit(v, DLGSEQ61_C_Said, kReadyBit) ? 1 : 0;
}

void DialogueSequencer_61_StoreState(OBJ_tdst_GameObject* object) {
  // The ready bit lies in Said, a saved word, so it has to be refreshed before the slots are
  // stored.
  DialogueSequencer_61_UpdateReady(object);
  DLGSEQ_StoreState(DLGSEQ61_gst_Member, object);
}

void DialogueSequencer_61_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ61_gst_Member, object);
}

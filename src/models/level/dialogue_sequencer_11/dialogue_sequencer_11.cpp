/*
 * Steers the companion between reference objects and plays voice lines as the hero moves through
 * sector channels. Messages go through the shared dispatcher to ChannelSwitch and OneShot, which
 * look up an action by number in a table. Channel actions may also set a running bit and start a
 * clock; RunPhases then calls the phase of that number until it clears its bit. The bit words in
 * the instance variables connect these parts: Entered, Inside, OneShot, Said and Running. Progress
 * and story bits live outside the instance, in the game state.
 */
#include "models/level/dialogue_sequencer_11/dialogue_sequencer_11.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_snd.h"
#include "engine/obj/obj.h"
#include "models/companion/selun/selun.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

constexpr i32 kNbRefs = 10;

// Builds the layout row of reference k; k = 3 gives byte 44 + 12 = 56 and the name o_Ref3.
#define DLGSEQ11_REF(k) \
  { DLGSEQ11_C_Ref0 + 4 * (k), MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref" #k }
constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ11_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ11_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ11_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ11_C_Said, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said"},
    {DLGSEQ11_C_Time0, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time0"},
    {DLGSEQ11_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ11_C_Time1, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time1"},
    {DLGSEQ11_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    DLGSEQ11_REF(0),
    DLGSEQ11_REF(1),
    DLGSEQ11_REF(2),
    DLGSEQ11_REF(3),
    DLGSEQ11_REF(4),
    DLGSEQ11_REF(5),
    DLGSEQ11_REF(6),
    DLGSEQ11_REF(7),
    DLGSEQ11_REF(8),
    DLGSEQ11_REF(9),
    {DLGSEQ11_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ11_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};
#undef DLGSEQ11_REF

// Both clocks are saved as Time rather than Int, along with the Running bits whose phases measure
// against them. Inside is left out, as are the object references.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ11_C_Entered, MOD_SlotKind::Int}, {DLGSEQ11_C_Running, MOD_SlotKind::Int},
    {DLGSEQ11_C_OneShot, MOD_SlotKind::Int}, {DLGSEQ11_C_Said, MOD_SlotKind::Int},
    {DLGSEQ11_C_Time0, MOD_SlotKind::Time},  {DLGSEQ11_C_Time1, MOD_SlotKind::Time},
};

// Byte positions of o_Ref0 to o_Ref9, handed to the shared shutdown. They must follow
// DLGSEQ11_C_Ref0 if it moves: the last is 44 + 4 * 9 = 80. Hero at 84 and companion at 88 are not
// listed.
constexpr u32 kForgotten[kNbRefs] = {44, 48, 52, 56, 60, 64, 68, 72, 76, 80};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ11_gst_Member, instance); }

// Short forms for the action tables below; the bit helpers take the number of a channel, one-shot
// or phase as the bit index.
u32 H(const Scene& s) { return s.hero; }
u32 C(const Scene& s) { return s.companion; }
u32 S() { return DLGSEQ_Refs().speaker; }
void V(u32 who, i32 bank, i32 line, float delay) { DLGSEQ_Say(who, bank, line, delay); }
OBJ_tdst_GameObject* Ref(const Scene& s, i32 k) { return DLGSEQ_Ref(s, DLGSEQ11_C_Ref0 + 4 * static_cast<u32>(k)); }
bool Said(const Scene& s, i32 b) { return DLGSEQ_Bit(s.v, DLGSEQ11_C_Said, b); }
void SetSaid(Scene& s, i32 b) { DLGSEQ_SetBit(s.v, DLGSEQ11_C_Said, b, true); }
bool Entered(const Scene& s, i32 c) { return DLGSEQ_Bit(s.v, DLGSEQ11_C_Entered, c); }
bool Inside(const Scene& s, i32 c) { return DLGSEQ_Bit(s.v, DLGSEQ11_C_Inside, c); }
bool Done(const Scene& s, i32 n) { return DLGSEQ_Bit(s.v, DLGSEQ11_C_OneShot, n); }
void Run(Scene& s, i32 k, bool on) { DLGSEQ_SetBit(s.v, DLGSEQ11_C_Running, k, on); }
// The hero's line of bank 450101 by the game-state int at 236 (0: line 0 or
// 1 as given, 1: line 2 where there is one).
void TalkLine(const Scene& s, i32 whenZero, i32 whenOne) {
  // Values other than 0 and 1 say nothing. A negative whenOne means there is no line for 1:
  // channel 12 passes 0 and -1, one-shot 4 passes 1 and 2.
  const i32 talk = DLGSEQ_GameState(DLGSEQ11_C_Talk);
  if (talk == 0) V(H(s), 450101, whenZero, 0.1f);
  if (talk == 1 && whenOne >= 0) V(H(s), 450101, whenOne, 0.1f);
}

// ---------------------------------------------------------------------------
// Channels (companion actions need the companion)

void Ch0First(Scene& s) {
  // Sends the companion to reference 0 and arms phase 0, which moves it on to reference 1 half a
  // second later. Without a companion the phase is not armed.
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 0));
  DLGSEQ_Set120(s, 0);
  Run(s, 0, true);
  DLGSEQ_StartClock(s, DLGSEQ11_C_Time0);
}
void Ch1Every(Scene& s) {
  // One-shot 0 has no action of its own, but its received bit ends this channel's work and also
  // cancels phases 0 and 1.
  if (!C(s) || Done(s, 0)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 0));
  DLGSEQ_Set120(s, 0);
}
void Ch1Leave(Scene& s) {
  // Leaving arms phase 1, which sends the companion to reference 1 after 5 s. Leaving again
  // restarts that wait. Once channel 2 has been entered the companion has moved further on, so
  // nothing is armed.
  if (!C(s) || Done(s, 0) || Entered(s, 2)) return;
  Run(s, 1, true);
  DLGSEQ_StartClock(s, DLGSEQ11_C_Time1);
}
void Ch2First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 3));
  DLGSEQ_Set120(s, 0);
  // A progress of 3 shuts off the remarks of one-shot 3, which returns at 3 or more.
  DLGSEQ_SetGameState(DLGSEQ11_C_Progress, 3);
}
void Ch3First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 5));
  // The remark is dropped, not postponed, when other voices are still queued; the companion has
  // been sent off either way.
  if (AI_EvalFunc_SNDVoiceQueueEmpty_C()) V(H(s), 110201, 0, 1.0f);
}
void Ch3Repeat(Scene& s) {
  // Puts the companion back at reference 5 on later entries, until channel 4 has been entered and
  // takes over.
  if (!C(s) || Entered(s, 4)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 5));
}
void Ch4First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 5));
  if (AI_EvalFunc_SNDVoiceQueueEmpty_C()) V(H(s), 110201, 1, 2.0f);
}
void Ch5Every(Scene& s) {
  // Holds the companion at reference 6 until channel 6 is entered, from where that channel sends
  // it to reference 7.
  if (!C(s) || Entered(s, 6)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 6));
}
void Ch6First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  // Place comes before GoTo so that the way to reference 7 starts at reference 6, wherever the
  // companion was.
  DLGSEQ_Place(s, Ref(s, 6));
  DLGSEQ_GoTo(s, Ref(s, 7));
  V(H(s), 110204, 1, 1.5f);
  Run(s, 6, true);
}
// Needs no companion, since phase 7 only has the hero speak.
void Ch7First(Scene& s) { Run(s, 7, true); }
void Ch8First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 4));
}
void Ch11First(Scene& s) {
  // Time0 is also phase 0's clock, so starting it here replaces the start time a still running
  // phase 0 would measure from.
  Run(s, 11, true);
  DLGSEQ_StartClock(s, DLGSEQ11_C_Time0);
}
void Ch12First(Scene& s) { TalkLine(s, 0, -1); }

constexpr i32 kChannels = 13;
// Indexed by channel number, so the empty entry 10 has to stay or 11 and 12 would shift. The slots
// hold the first, repeat, every and leave actions in that order; channels 8 and 9 share one
// action.
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    /* 0 */ {Ch0First, nullptr, nullptr, nullptr},
    /* 1 */ {nullptr, nullptr, Ch1Every, Ch1Leave},
    /* 2 */ {Ch2First, nullptr, nullptr, nullptr},
    /* 3 */ {Ch3First, Ch3Repeat, nullptr, nullptr},
    /* 4 */ {Ch4First, nullptr, nullptr, nullptr},
    /* 5 */ {nullptr, nullptr, Ch5Every, nullptr},
    /* 6 */ {Ch6First, nullptr, nullptr, nullptr},
    /* 7 */ {Ch7First, nullptr, nullptr, nullptr},
    /* 8 */ {Ch8First, nullptr, nullptr, nullptr},
    /* 9 */ {Ch8First, nullptr, nullptr, nullptr},
    /* 10 */ {},
    /* 11 */ {Ch11First, nullptr, nullptr, nullptr},
    /* 12 */ {Ch12First, nullptr, nullptr, nullptr},
};

// ---------------------------------------------------------------------------
// One-shots

void Os1(Scene& s) {
  // The third voice speaks once by story bit 14, but the companion is placed at reference 2 on
  // later calls too, until channel 2 has been entered.
  if (!C(s)) return;
  if (!DLGSEQ_StoryBit(14)) {
    V(S(), 110101, 14, 1.5f);
    DLGSEQ_SetStoryBit(14);
  }
  if (Entered(s, 2)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 2));
}
void Os2(Scene&) {
  if (DLGSEQ_StoryBit(8)) return;
  V(S(), 110202, 0, 1.0f);
  DLGSEQ_SetStoryBit(8);
}
// The progress counter steps 0 -> 1 -> 2 with the hero's remarks; once
// channel 2 set it to 3 it stays.
void Os3(Scene& s) {
  const i32 progress = DLGSEQ_GameState(DLGSEQ11_C_Progress);
  if (progress >= 3) return;
  const i32 mode = DLGSEQ_GameState(DLGSEQ11_C_ProgressMode);
  if (mode == -1 && progress == 0) {
    V(H(s), 110101, 8, 0.1f);
    DLGSEQ_SetGameState(DLGSEQ11_C_Progress, 1);
  } else if ((mode == -1 || mode == 0) && progress == 1) {
    V(H(s), 110101, 9, 0.1f);
    DLGSEQ_SetGameState(DLGSEQ11_C_Progress, 2);
  }
}
void Os4(Scene& s) { TalkLine(s, 1, 2); }

constexpr i32 kOneShots = 5;
// Indexed by one-shot number. Entry 0 is null because that one-shot counts through its received
// bit alone; OneShot tests for null before calling.
constexpr DLGSEQ_tdpfn_Action kOneShotTable[kOneShots] = {nullptr, Os1, Os2, Os3, Os4};

// ---------------------------------------------------------------------------
// Phases

void Phase0(Scene& s) {
  if (!C(s)) return;
  // One-shot 0 or channel 2 makes the move pointless, so the phase ends without it.
  if (Done(s, 0) || Entered(s, 2)) {
    Run(s, 0, false);
    return;
  }
  // Returning here leaves the running bit set, so the phase is tried again on later runs. Said bit
  // 0 limits the move to one time, and entering channel 1 holds it back because that channel
  // directs the companion itself.
  if (!DLGSEQ_Since(s, DLGSEQ11_C_Time0, 0.5f) || Said(s, 0) || Entered(s, 1)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 1));
  DLGSEQ_Set120(s, 0);
  SetSaid(s, 0);
  Run(s, 0, false);
}
void Phase1(Scene& s) {
  if (!C(s)) return;
  // One-shot 0 cancels the wait; otherwise the companion is sent to reference 1 once 5 s have
  // passed since channel 1 was left.
  if (Done(s, 0)) {
    Run(s, 1, false);
    return;
  }
  if (!DLGSEQ_Since(s, DLGSEQ11_C_Time1, 5.0f)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 1));
  Run(s, 1, false);
}
void Phase6(Scene& s) {
  // The running bit stays set while the hero is outside channel 6 or not available, so the line
  // waits for a fitting moment.
  if (!Inside(s, 6) || DLGSEQ_StoryBit(5) || !DLGSEQ_HeroAvailable(s)) return;
  V(S(), 110204, 0, 3.5f);
  DLGSEQ_SetStoryBit(5);
  Run(s, 6, false);
}
void Phase7(Scene& s) {
  if (!Inside(s, 7) || !DLGSEQ_HeroAvailable(s)) return;
  // Both lines are requested in one call; their delays of 10 and 13 s put the second 3 s after the
  // first.
  V(H(s), 110205, 0, 10.0f);
  V(H(s), 110205, 1, 13.0f);
  Run(s, 7, false);
}
void Phase11(Scene& s) {
  // Outside channel 11 nothing is said, though the clock keeps its start time and the phase stays
  // armed.
  if (!Inside(s, 11)) return;
  if (!DLGSEQ_StoryBit(10) && DLGSEQ_HeroAvailable(s)) {
    V(S(), 110203, 0, 1.0f);
    DLGSEQ_SetStoryBit(10);
  } else if (DLGSEQ_Since(s, DLGSEQ11_C_Time0, 33.0f) && !Said(s, 2) && DLGSEQ_StoryBit(10)) {
    if (DLGSEQ_HeroAvailable(s)) {
      V(H(s), 110203, 1, 1.0f);
      SetSaid(s, 2);
    }
  } else if (DLGSEQ_Since(s, DLGSEQ11_C_Time0, 41.0f)) {
    if (DLGSEQ_HeroAvailable(s)) V(H(s), 110203, 2, 1.0f);
    Run(s, 11, false);
  }
}

// The index is the phase's bit in Running, so Phase11 needs eleven entries before it. The size
// must match the 12 passed in RunPhases.
constexpr DLGSEQ_tdpfn_Action kPhases[12] = {Phase0,  Phase1,  nullptr, nullptr, nullptr, nullptr,
                                             Phase6,  Phase7,  nullptr, nullptr, nullptr, Phase11};

}  // namespace

const MOD_tdst_Model DLGSEQ11_gst_Model = {"DialogueSequencer_11", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

const DLGSEQ_tdst_Member DLGSEQ11_gst_Member = {
    &DLGSEQ11_gst_Model,
    1100,
    kChannels,
    kOneShots,
    DLGSEQ11_C_OneShot,
    DLGSEQ11_C_Inside,
    DLGSEQ11_C_Entered,
    DLGSEQ11_C_OwnerKey,
    DLGSEQ11_C_Hero,
    DLGSEQ11_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_11_ChannelSwitch,
    DialogueSequencer_11_OneShot,
    false,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_11_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  // Comes before the messages, because most channel actions return at once without a companion.
  DLGSEQ_RefreshCompanion(DLGSEQ11_gst_Member, v);
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    DLGSEQ_Dispatch(DLGSEQ11_gst_Member, object, v, msg, DialogueSequencer_11_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_11_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // The scene is built anew on each call from the current variables, so nothing is kept between
  // runs except what the instance holds.
  Scene s = DLGSEQ_Scene(DLGSEQ11_gst_Member, AI_gpst_CurrentGameObject, v);
  DLGSEQ_RunPhases(s, DLGSEQ11_C_Running, kPhases, 12);
  return MOD_C_Done;
}

int DialogueSequencer_11_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ11_gst_Member, AI_gpst_CurrentGameObject, kForgotten, kNbRefs);
  return MOD_C_Done;
}

int DialogueSequencer_11_StartUp() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  DLGSEQ_ReportFirstString();
  DLGSEQ_SetGameState(DLGSEQ11_C_Stage, 3);
  DLGSEQ_StartUp(DLGSEQ11_gst_Member, object);
  // Reads the companion after the shared start-up has run; with no companion there is nothing to
  // hide.
  MOD_ProcFrame frame(object);
  if (const u8* v = Vars(frame.Instance()))
    if (OBJ_tdst_GameObject* companion = MOD_Object(MOD_GetObjectWord(v, DLGSEQ11_C_Companion)))
      Selun_ShowBoneObjects(companion, 0);
  return MOD_C_Done;
}

int DialogueSequencer_11_Store() {
  DialogueSequencer_11_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_11_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // Channels 0 to 12 index the table; 13 or a negative number is refused before the lookup.
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ11_gst_Member, object, v);
  DLGSEQ_RunChannel(DLGSEQ11_gst_Member, kChannelTable[channel], s, channel, on);
}

void DialogueSequencer_11_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // Number 0 passes the range check and stops at its null entry; 1 to 4 reach Os1 to Os4.
  if (!v || n < 0 || n >= kOneShots || !kOneShotTable[n]) return;
  Scene s = DLGSEQ_Scene(DLGSEQ11_gst_Member, object, v);
  kOneShotTable[n](s);
}

void DialogueSequencer_11_StoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_StoreState(DLGSEQ11_gst_Member, object);
}

void DialogueSequencer_11_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ11_gst_Member, object);
}

/*
 * Plays a scripted scene in which the hero and a companion talk while the companion is placed,
 * walked and sent to interactions. HandleMessages passes messages on with the member record, whose
 * callbacks ChannelSwitch and OneShot pick a handler from a table by number. Handlers read bit
 * words in the model's variables to see what has already happened, then speak, move the companion
 * or start the clock and set a running bit. RunPhases carries on the steps whose running bit is
 * set. A store first derives two resume bits, from which Resume later puts the companion back on
 * its way.
 */
#include "models/level/dialogue_sequencer_51/dialogue_sequencer_51.h"

#include "ai/library/ai_control.h"
#include "engine/obj/obj.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

// Said bits that a store derives: an interaction to take up again.
constexpr i32 kResumeFirst = 12, kResumeSecond = 13;
// Said bits of the two interactions that the resume bits watch.
constexpr i32 kFirstBegun = 14, kSecondBegun = 15;
// The notice the told objects get.
constexpr i32 kNotice = 110;

// The argument must be a plain number, because #k pastes it into the variable's name:
// DLGSEQ51_REF(3) gives byte position 52 + 12 = 64 and the name o_Ref3.
#define DLGSEQ51_REF(k) \
  { DLGSEQ51_C_Ref0 + 4 * (k), MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref" #k }
constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ51_C_Time0, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time0"},
    {DLGSEQ51_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ51_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ51_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ51_C_Running2, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running2"},
    {DLGSEQ51_C_Said, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said"},
    {DLGSEQ51_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ51_C_Notify24, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify24"},
    {DLGSEQ51_C_Notify16, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify16"},
    {DLGSEQ51_C_Notify7, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify7"},
    {DLGSEQ51_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ51_C_ResumePending, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_ResumePending"},
    DLGSEQ51_REF(0),
    DLGSEQ51_REF(1),
    DLGSEQ51_REF(2),
    DLGSEQ51_REF(3),
    DLGSEQ51_REF(4),
    DLGSEQ51_REF(5),
    DLGSEQ51_REF(6),
    DLGSEQ51_REF(7),
    DLGSEQ51_REF(8),
    DLGSEQ51_REF(9),
    DLGSEQ51_REF(10),
    DLGSEQ51_REF(11),
    DLGSEQ51_REF(12),
    DLGSEQ51_REF(13),
    DLGSEQ51_REF(14),
    DLGSEQ51_REF(15),
    DLGSEQ51_REF(16),
    DLGSEQ51_REF(17),
    DLGSEQ51_REF(18),
    DLGSEQ51_REF(19),
    DLGSEQ51_REF(20),
    DLGSEQ51_REF(21),
    DLGSEQ51_REF(22),
    DLGSEQ51_REF(23),
    DLGSEQ51_REF(24),
    DLGSEQ51_REF(25),
    DLGSEQ51_REF(26),
    DLGSEQ51_REF(27),
    DLGSEQ51_REF(28),
    DLGSEQ51_REF(29),
    {DLGSEQ51_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ51_C_Notify11, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify11"},
    {DLGSEQ51_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
    {DLGSEQ51_C_Notify22, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify22"},
};
#undef DLGSEQ51_REF

// The running words are kept together with the clock, so a phase that was under way still has its
// start time after a restore. The Inside word and the object variables are not in the list.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ51_C_Entered, MOD_SlotKind::Int}, {DLGSEQ51_C_Running2, MOD_SlotKind::Int},
    {DLGSEQ51_C_Running, MOD_SlotKind::Int}, {DLGSEQ51_C_OneShot, MOD_SlotKind::Int},
    {DLGSEQ51_C_Said, MOD_SlotKind::Int},    {DLGSEQ51_C_Time0, MOD_SlotKind::Time},
};

// Byte positions of the o_Ref variables, worked out at compile time for Shutdown: 52, 56 and so on
// up to 52 + 4 * 29 = 168, just below o_Hero at 172.
struct Forgotten {
  u32 at[DLGSEQ51_C_NbRefs];
  constexpr Forgotten() : at() {
    for (i32 k = 0; k < DLGSEQ51_C_NbRefs; ++k) at[k] = DLGSEQ51_C_Ref0 + 4 * static_cast<u32>(k);
  }
};
constexpr Forgotten kForgotten;

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ51_gst_Member, instance); }

u32 H(const Scene& s) { return s.hero; }
u32 C(const Scene& s) { return s.companion; }
// The third voice comes from the shared references, not from the scene as the hero and the
// companion do.
u32 S() { return DLGSEQ_Refs().speaker; }
void V(u32 who, i32 bank, i32 line, float delay) { DLGSEQ_Say(who, bank, line, delay); }
void Report() { DLGSEQ_ReportFirstString(); }
OBJ_tdst_GameObject* Ref(const Scene& s, i32 k) { return DLGSEQ_Ref(s, DLGSEQ51_C_Ref0 + 4 * static_cast<u32>(k)); }
bool Said(const Scene& s, i32 b) { return DLGSEQ_Bit(s.v, DLGSEQ51_C_Said, b); }
// Said bits have their own numbering: channel 3 uses bit 2 and channel 12 uses bit 16. Bits 12 to
// 15 belong to the resume logic, so a new line must not take one of them.
void SetSaid(Scene& s, i32 b) { DLGSEQ_SetBit(s.v, DLGSEQ51_C_Said, b, true); }
bool Entered(const Scene& s, i32 c) { return DLGSEQ_Bit(s.v, DLGSEQ51_C_Entered, c); }
bool Inside(const Scene& s, i32 c) { return DLGSEQ_Bit(s.v, DLGSEQ51_C_Inside, c); }
// A one-shot's own bit is still clear while it runs for the first time, so a handler that tests
// its own number acts on the first arrival and skips repeats.
bool Done(const Scene& s, i32 n) { return DLGSEQ_Bit(s.v, DLGSEQ51_C_OneShot, n); }
void Run(Scene& s, i32 k, bool on) { DLGSEQ_SetBit(s.v, DLGSEQ51_C_Running, k, on); }
// Takes the byte position of an object variable, not the object itself; the object is read from
// the variables at the moment of the call.
void Tell(const Scene& s, u32 at) { DLGSEQ_Notify(s, MOD_GetObjectWord(s.v, at), kNotice); }
void StartClock(const Scene& s) { DLGSEQ_StartClock(s, DLGSEQ51_C_Time0); }
// PhaseB and phases 11, 14 and 16 all measure from the one Time0. Starting the clock for one of
// them also restarts the wait of another that is still running.
bool Since(const Scene& s, float seconds) { return DLGSEQ_Since(s, DLGSEQ51_C_Time0, seconds); }
// The companion sent to carry out the interaction of the hub's object.
void Interact(const Scene& s, OBJ_tdst_GameObject* x) {
  DLGSEQ_Release(s);
  DLGSEQ_Interact(s, x);
}
// Released and made to follow the hero again.
void Regroup(const Scene& s) {
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
}

// ---------------------------------------------------------------------------
// Channels

void ReportOnly(Scene&) { Report(); }

void Ch0First(Scene& s) {
  if (!C(s)) return;
  Regroup(s);
  DLGSEQ_Set120(s, 0);
  V(C(s), 510201, 0, 0.1f);
  V(H(s), 510201, 1, 0.1f);
}
void Ch1First(Scene& s) {
  if (!C(s)) return;
  V(S(), 510202, 0, 0.1f);
  V(S(), 510202, 1, 5.0f);
  V(S(), 510202, 2, 0.1f);
  DLGSEQ_Set120(s, 1);
}
// The report goes out on every call, but the lines play once, and only between one-shot 0 and
// one-shot 2. Done(s, 0) and Said(s, 0) are bits of different words and have nothing to do with
// each other.
void Ch2Every(Scene& s) {
  Report();
  if (!C(s) || !Done(s, 0) || Done(s, 2) || Said(s, 0)) return;
  V(C(s), 510202, 3, 0.1f);
  V(H(s), 510202, 4, 0.1f);
  SetSaid(s, 0);
}
// Same window as channel 2, but one-shot 17 closes it as well.
void Ch3Every(Scene& s) {
  Report();
  if (!C(s) || !Done(s, 0) || Done(s, 2) || Done(s, 17) || Said(s, 2)) return;
  V(C(s), 510202, 5, 0.1f);
  SetSaid(s, 2);
}
// Same window again, closed early by one-shot 4, whose own handler plays another line of this
// bank.
void Ch4Every(Scene& s) {
  Report();
  if (!C(s) || !Done(s, 0) || Done(s, 2) || Done(s, 4) || Said(s, 3)) return;
  V(C(s), 510202, 7, 0.1f);
  SetSaid(s, 3);
}
void Ch6First(Scene& s) {
  if (!C(s) || !Done(s, 0) || Done(s, 2)) return;
  V(C(s), 510202, 11, 3.0f);
  V(H(s), 510202, 12, 0.1f);
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 1));
}
void Ch7Every(Scene& s) {
  Report();
  if (!C(s) || !Done(s, 3) || Said(s, 4)) return;
  // The lookup comes before the line, the notice and the said bit. While the hub has no object
  // under 5108 nothing is used up, and a later call can try again.
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(5108);
  if (!x) return;
  V(C(s), 510202, 15, 0.1f);
  Interact(s, x);
  Tell(s, DLGSEQ51_C_Notify7);
  SetSaid(s, 4);
}
// The interaction of hub key 5103, from channel 8 or one-shot 2.
void FirstInteraction(Scene& s, OBJ_tdst_GameObject* x) {
  V(C(s), 510202, 6, 0.1f);
  V(H(s), 510202, 13, 6.5f);
  Interact(s, x);
  // This bit stops the other trigger from starting the interaction a second time, and
  // UpdateResumeBits reads it to see that the interaction began.
  SetSaid(s, kFirstBegun);
}
// Catches the case where one-shot 2 came too early. If it arrived before one-shot 0, or while the
// hub had no 5103, Os2 did nothing but its bit was still set afterwards; this handler then starts
// the interaction once both bits are there.
void Ch8Every(Scene& s) {
  Report();
  if (Said(s, kFirstBegun) || !Done(s, 2) || !Done(s, 0)) return;
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(5103)) FirstInteraction(s, x);
}
void Ch9First(Scene& s) {
  if (!C(s)) return;
  V(C(s), 510301, 2, 1.0f);
  V(H(s), 510301, 3, 0.5f);
  V(C(s), 510301, 4, 0.5f);
  V(H(s), 510301, 5, 0.5f);
  V(C(s), 510301, 6, 0.5f);
  V(H(s), 510301, 7, 1.0f);
}
void Ch10First(Scene& s) {
  if (C(s)) V(H(s), 510301, 1, 2.0f);
}
void Ch11First(Scene& s) {
  if (!C(s)) return;
  V(C(s), 510202, 27, 1.5f);
  V(C(s), 510202, 32, 2.0f);
  V(H(s), 510202, 33, 0.1f);
}
// Needs channel 11 to have been entered before, because its line belongs after the lines of
// Ch11First; said bit 16 keeps it to one playing.
void Ch12Every(Scene& s) {
  Report();
  if (!C(s) || Said(s, 16) || !Entered(s, 11)) return;
  V(C(s), 510202, 31, 0.1f);
  SetSaid(s, 16);
}
void Ch14Leave(Scene& s) {
  if (!C(s)) return;
  // The hero's direction on leaving decides: moving towards negative x sends the companion on to
  // o_Ref3, any other way brings it back to following.
  if (DLGSEQ_HeroMoves(s, MATH_tdst_Vector{-1.0f, 0.0f, 0.0f})) {
    DLGSEQ_Release(s);
    DLGSEQ_GoTo(s, Ref(s, 3));
  } else {
    Regroup(s);
  }
}
// The interaction of hub key 5111, from channel 15 or one-shot 1 (the
// hero's line waits the delay given).
void SecondInteraction(Scene& s, OBJ_tdst_GameObject* x, float heroDelay) {
  V(H(s), 510401, 2, heroDelay);
  V(C(s), 510401, 3, 0.1f);
  Interact(s, x);
  // Marks the interaction as begun for both triggers and for the resume logic, like bit 14 in
  // FirstInteraction.
  SetSaid(s, kSecondBegun);
}
// Channel 15 and one-shot 1 may come in either order. Each handler checks that the other has
// already happened, so the later of the two starts the interaction.
void Ch15First(Scene& s) {
  if (!C(s) || !Done(s, 1) || Said(s, kSecondBegun)) return;
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(5111)) SecondInteraction(s, x, 0.1f);
}
void Ch17First(Scene& s) {
  if (C(s)) V(H(s), 510401, 12, 0.1f);
}
// The line waits until one-shot 13 has come; leaving before that uses nothing up, since said bit 8
// stays clear.
void Ch18Leave(Scene& s) {
  if (!C(s) || Said(s, 8) || !Done(s, 13)) return;
  V(C(s), 510401, 13, 1.5f);
  SetSaid(s, 8);
}
void Ch19First(Scene& s) {
  if (C(s) && !Done(s, 13)) V(H(s), 510401, 14, 0.1f);
}
void Ch20First(Scene& s) {
  if (!C(s)) return;
  V(H(s), 510401, 10, 0.1f);
  // The hero speaks in either case; the companion's answer is dropped once one-shot 13 has come.
  if (!Done(s, 13)) V(C(s), 510401, 11, 0.1f);
}
void Ch21First(Scene& s) {
  if (!C(s)) return;
  V(C(s), 510501, 0, 0.1f);
  V(H(s), 510501, 1, 0.1f);
  DLGSEQ_Set1604(s, 0);
}
void Ch22First(Scene& s) {
  if (!C(s)) return;
  // Set before the lookup, so it takes effect even when the hub has no object under 5114 and the
  // rest is skipped.
  DLGSEQ_Set1604(s, 1);
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(5114);
  if (!x) return;
  V(H(s), 510501, 2, 1.0f);
  V(C(s), 510501, 3, 2.0f);
  Interact(s, x);
  Tell(s, DLGSEQ51_C_Notify22);
}
// Places the companion at o_Ref9 and starts the timed step that PhaseB ends. Its running bit is in
// Running2 under the channel's number, 24, while Running is indexed by one-shot numbers.
void Ch24First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 9));
  V(C(s), 510502, 0, 0.1f);
  V(H(s), 510502, 1, 0.1f);
  Tell(s, DLGSEQ51_C_Notify24);
  StartClock(s);
  DLGSEQ_SetBit(s.v, DLGSEQ51_C_Running2, 24, true);
}
// Matters only after one-shot 13 and before channel 22 has been entered, since channel 22 sends
// the companion to an interaction that a regroup here would break off.
void Ch26Leave(Scene& s) {
  if (!C(s) || !Done(s, 13) || Entered(s, 22)) return;
  if (DLGSEQ_HeroMoves(s, MATH_tdst_Vector{0.0f, 1.0f, 0.0f}))
    DLGSEQ_GoTo(s, Ref(s, 12));
  else
    Regroup(s);
}

constexpr i32 kChannels = 30;
// The index is the channel number. The first, third and fourth columns hold the First, Every and
// Leave handlers; a null entry means no action for that event.
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    /* 0 */ {Ch0First, nullptr, nullptr, nullptr},
    /* 1 */ {Ch1First, nullptr, nullptr, nullptr},
    /* 2 */ {nullptr, nullptr, Ch2Every, ReportOnly},
    /* 3 */ {nullptr, nullptr, Ch3Every, ReportOnly},
    /* 4 */ {nullptr, nullptr, Ch4Every, ReportOnly},
    /* 5 */ {nullptr, nullptr, ReportOnly, ReportOnly},
    /* 6 */ {Ch6First, nullptr, nullptr, nullptr},
    /* 7 */ {nullptr, nullptr, Ch7Every, ReportOnly},
    /* 8 */ {nullptr, nullptr, Ch8Every, ReportOnly},
    /* 9 */ {Ch9First, nullptr, nullptr, nullptr},
    /* 10 */ {Ch10First, nullptr, nullptr, nullptr},
    /* 11 */ {Ch11First, ReportOnly, ReportOnly, ReportOnly},
    /* 12 */ {nullptr, nullptr, Ch12Every, ReportOnly},
    /* 13 */ {nullptr, nullptr, ReportOnly, nullptr},
    /* 14 */ {nullptr, nullptr, ReportOnly, Ch14Leave},
    /* 15 */ {Ch15First, nullptr, nullptr, nullptr},
    /* 16 */ {nullptr, nullptr, ReportOnly, nullptr},
    /* 17 */ {Ch17First, nullptr, nullptr, nullptr},
    /* 18 */ {nullptr, nullptr, ReportOnly, Ch18Leave},
    /* 19 */ {Ch19First, nullptr, nullptr, nullptr},
    /* 20 */ {Ch20First, nullptr, nullptr, nullptr},
    /* 21 */ {Ch21First, nullptr, nullptr, nullptr},
    /* 22 */ {Ch22First, nullptr, nullptr, nullptr},
    /* 23 */ {nullptr, nullptr, ReportOnly, nullptr},
    /* 24 */ {Ch24First, nullptr, nullptr, nullptr},
    /* 25 */ {ReportOnly, nullptr, nullptr, nullptr},
    /* 26 */ {nullptr, nullptr, ReportOnly, Ch26Leave},
    /* 27 */ {nullptr, nullptr, ReportOnly, ReportOnly},
    /* 28 */ {nullptr, nullptr, ReportOnly, nullptr},
    /* 29 */ {nullptr, nullptr, ReportOnly, nullptr},
};

// ---------------------------------------------------------------------------
// One-shots (each runs before its received bit is set)

void Os1(Scene& s) {
  // The counterpart of Ch15First, for when channel 15 was entered before this one-shot came. The
  // hero's line waits 3.5 here instead of 0.1.
  if (!C(s) || Said(s, kSecondBegun) || !Entered(s, 15)) return;
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(5111)) SecondInteraction(s, x, 3.5f);
}
// Does nothing if one-shot 0 has not come or the hub lacks 5103; Ch8Every can make up for it
// later.
void Os2(Scene& s) {
  if (!C(s) || !Done(s, 0) || Said(s, kFirstBegun)) return;
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(5103)) FirstInteraction(s, x);
}
void Os3(Scene& s) {
  if (!C(s)) return;
  V(C(s), 510202, 14, 0.1f);
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 0));
}
void Os4(Scene& s) {
  if (C(s) && !Done(s, 4)) V(C(s), 510202, 10, 5.0f);
}
void Os5(Scene& s) {
  if (!Done(s, 5)) V(H(s), 510202, 22, 2.5f);
}
void Os6(Scene& s) {
  if (!C(s)) return;
  // A repeat must not pull the companion back to o_Ref2 or play the line again, so only the call
  // to DLGSEQ_Set1604 below is made each time.
  if (!Done(s, 6)) {
    DLGSEQ_Release(s);
    DLGSEQ_Place(s, Ref(s, 2));
    V(C(s), 510301, 8, 12.0f);
  }
  DLGSEQ_Set1604(s, 0);
}
void Os8(Scene& s) {
  if (!C(s)) return;
  V(C(s), 510202, 16, 2.5f);
  V(H(s), 510202, 22, 0.1f);
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 0));
}
// One-shots 5 and 7 close this exchange for good, and its own bit prevents a repeat.
void Os9(Scene& s) {
  if (!C(s) || Done(s, 5) || Done(s, 7) || Done(s, 9)) return;
  V(C(s), 510202, 18, 1.0f);
  V(H(s), 510202, 19, 0.1f);
}
void Os10(Scene& s) {
  if (!C(s) || Done(s, 10)) return;
  V(C(s), 510203, 0, 5.0f);
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 3));
  DLGSEQ_Set1604(s, 0);
}
// The line plays even if the hub has no object under 5112, but the walk, the clock and phase 11
// start only with it. Resume calls this directly as well.
void Os11(Scene& s) {
  if (!C(s)) return;
  V(C(s), 510401, 4, 1.0f);
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(5112);
  if (!x) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, x);
  StartClock(s);
  Run(s, 11, true);
}
void Os12(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 4));
}
void Os13(Scene& s) {
  if (!C(s)) return;
  V(C(s), 510401, 9, 7.5f);
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 5));
}
// The companion is put at o_Ref6 first, so without an object under 5115 it just stays there and no
// phase starts. Otherwise it walks to that object, and Phase14 begins the interaction 6.5 s later.
void Os14(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 6));
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(5115);
  if (!x) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, x);
  V(C(s), 510501, 4, 3.0f);
  StartClock(s);
  Run(s, 14, true);
}
void Os15(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 7));
}
// Acts on the first arrival only, because a repeat would put the companion back at o_Ref10 and
// restart the clock. Phase16 walks it on after 3 s.
void Os16(Scene& s) {
  if (!C(s) || Done(s, 16)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 10));
  V(H(s), 510502, 3, 2.0f);
  V(C(s), 510502, 4, 0.1f);
  V(H(s), 510502, 5, 0.1f);
  StartClock(s);
  Run(s, 16, true);
  Tell(s, DLGSEQ51_C_Notify16);
}
void Os18(Scene& s) {
  if (!C(s) || Done(s, 18) || Done(s, 5)) return;
  V(C(s), 510202, 20, 1.5f);
  V(H(s), 510202, 21, 0.1f);
}

constexpr i32 kOneShots = 19;
// The index is the one-shot number. Numbers 0, 7 and 17 only report here, but their received bits
// still steer other handlers.
constexpr DLGSEQ_tdpfn_Action kOneShotTable[kOneShots] = {
    ReportOnly, Os1,  Os2,  Os3,  Os4,  Os5,  Os6,  ReportOnly, Os8, Os9,
    Os10,       Os11, Os12, Os13, Os14, Os15, Os16, ReportOnly, Os18};

// ---------------------------------------------------------------------------
// Phases

void PhaseA(Scene& s) {
  if (Inside(s, 11)) Report();
  Report();
}
// Ends the step begun by Ch24First: after 4 s the companion leaves o_Ref9 for o_Ref8. Clearing bit
// 24 keeps the walk and the line from being ordered again on the next run.
void PhaseB(Scene& s) {
  if (!C(s) || !Since(s, 4.0f)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 8));
  V(H(s), 510502, 2, 1.5f);
  DLGSEQ_SetBit(s.v, DLGSEQ51_C_Running2, 24, false);
}
// Inside channel 16 the companion takes up the interaction of hub key 5112
// at once; elsewhere the hero calls at once and the companion answers 15 s
// later, each once.
void Phase11(Scene& s) {
  if (!C(s)) return;
  if (Inside(s, 16)) {
    OBJ_tdst_GameObject* x = DLGSEQ_Lookup(5112);
    // The phase stays on while the object is missing, so each later run inside channel 16 tries
    // again.
    if (!x) return;
    Interact(s, x);
    Run(s, 11, false);
    V(H(s), 510401, 5, 0.1f);
    Tell(s, DLGSEQ51_C_Notify11);
    return;
  }
  // A wait of zero makes the hero call on the first run outside channel 16. Said bits 6 and 7 are
  // saved, so when Resume plays Os11 again the calls already made are not repeated.
  if (Since(s, 0.0f) && !Said(s, 6)) {
    V(H(s), 510401, 6, 0.1f);
    SetSaid(s, 6);
  }
  if (Since(s, 15.0f) && !Said(s, 7)) {
    V(C(s), 510401, 7, 0.1f);
    V(C(s), 510401, 6, 0.1f);
    SetSaid(s, 7);
  }
}
// Two steps on one clock: the hero's line at 4.5 s, kept to once by said bit 9, and the
// interaction at 6.5 s. If the hub lacks 5115 by then, the running bit stays set and the lookup is
// repeated on later runs.
void Phase14(Scene& s) {
  if (!C(s)) return;
  if (Since(s, 4.5f) && !Said(s, 9)) {
    V(H(s), 510501, 5, 0.1f);
    SetSaid(s, 9);
  }
  if (!Since(s, 6.5f)) return;
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(5115)) {
    Interact(s, x);
    Run(s, 14, false);
  }
}
void Phase16(Scene& s) {
  if (!C(s) || !Since(s, 3.0f)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 11));
  Run(s, 16, false);
}

// The second running word first (A, B), then the first (11, 14, 16).
constexpr DLGSEQ_tdpfn_Action kPhases2[25] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, PhaseA, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, PhaseB};
// The index is the bit number in the running word, so the size is the highest used bit plus one:
// 16 + 1 here, 24 + 1 above. RunPhases passes the same sizes as literals, which must change with
// the tables.
constexpr DLGSEQ_tdpfn_Action kPhases[17] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr, Phase11,
                                             nullptr, nullptr, Phase14, nullptr, Phase16};

// Both bits are written whether true or false, so a stale one disappears at the next store. With
// said bit 14 set and one-shot 3 not received, bit 12 becomes 1; once one-shot 3 has come, the
// next update makes it 0.
void UpdateResumeBits(u8* v) {
  const bool first = DLGSEQ_Bit(v, DLGSEQ51_C_Said, kFirstBegun) && !DLGSEQ_Bit(v, DLGSEQ51_C_OneShot, 3);
  const bool second = DLGSEQ_Bit(v, DLGSEQ51_C_Said, kSecondBegun) && !DLGSEQ_Bit(v, DLGSEQ51_C_OneShot, 11);
  DLGSEQ_SetBit(v, DLGSEQ51_C_Said, kResumeFirst, first);
  DLGSEQ_SetBit(v, DLGSEQ51_C_Said, kResumeSecond, second);
}

}  // namespace

const MOD_tdst_Model DLGSEQ51_gst_Model = {"DialogueSequencer_51", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// The fields are filled by position, so their order must follow the struct. One-shot values start
// at 5100, and with 19 one-shots they run up to 5118.
const DLGSEQ_tdst_Member DLGSEQ51_gst_Member = {
    &DLGSEQ51_gst_Model,
    5100,
    kChannels,
    kOneShots,
    DLGSEQ51_C_OneShot,
    DLGSEQ51_C_Inside,
    DLGSEQ51_C_Entered,
    DLGSEQ51_C_OwnerKey,
    DLGSEQ51_C_Hero,
    DLGSEQ51_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_51_ChannelSwitch,
    DialogueSequencer_51_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_51_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // Without variables there is nothing to act on, but the waiting messages are still drained.
  if (!v) return AIC_DrainMessages();
  DLGSEQ_RefreshCompanion(DLGSEQ51_gst_Member, v);
  // The companion is refreshed first because Resume moves it, and the resume comes before the
  // messages so that they meet the scene already put right. Clearing the flag makes it happen
  // once.
  if (MOD_GetInt(v, DLGSEQ51_C_ResumePending)) {
    DialogueSequencer_51_Resume(object);
    MOD_SetInt(v, DLGSEQ51_C_ResumePending, 0);
  }
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    DLGSEQ_Dispatch(DLGSEQ51_gst_Member, object, v, msg, DialogueSequencer_51_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_51_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // One scene serves both words, and Running2 goes first, so PhaseB acts before phases 11, 14 and
  // 16 in the same run.
  Scene s = DLGSEQ_Scene(DLGSEQ51_gst_Member, AI_gpst_CurrentGameObject, v);
  DLGSEQ_RunPhases(s, DLGSEQ51_C_Running2, kPhases2, 25);
  DLGSEQ_RunPhases(s, DLGSEQ51_C_Running, kPhases, 17);
  return MOD_C_Done;
}

// Hands over the positions in kForgotten along with their count, so a change in the number of
// o_Ref variables has to reach DLGSEQ51_C_NbRefs and the layout rows too.
int DialogueSequencer_51_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ51_gst_Member, AI_gpst_CurrentGameObject, kForgotten.at, DLGSEQ51_C_NbRefs);
  return MOD_C_Done;
}

int DialogueSequencer_51_StartUp() {
  DLGSEQ_StartUp(DLGSEQ51_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_51_Store() {
  DialogueSequencer_51_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_51_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  // The procedures take their instance from a frame on the given object, whereas the table
  // routines use the current one.
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // The channel number indexes kChannelTable directly, so anything outside 0 to 29 is turned away
  // first.
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ51_gst_Member, object, v);
  DLGSEQ_RunChannel(DLGSEQ51_gst_Member, kChannelTable[channel], s, channel, on);
}

// Runs the handler only; it does not set the received bit, which is why handlers can still test
// their own number.
void DialogueSequencer_51_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v || n < 0 || n >= kOneShots || !kOneShotTable[n]) return;
  Scene s = DLGSEQ_Scene(DLGSEQ51_gst_Member, object, v);
  kOneShotTable[n](s);
}

void DialogueSequencer_51_Resume(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  Scene s = DLGSEQ_Scene(DLGSEQ51_gst_Member, object, v);
  if (Said(s, kResumeFirst)) {
    DLGSEQ_Release(s);
    DLGSEQ_Place(s, Ref(s, 0));
    // Marking one-shot 3 as received matters as much as clearing the bit: said bit 14 stays set,
    // so otherwise the next store would derive the same resume again.
    DLGSEQ_SetBit(v, DLGSEQ51_C_OneShot, 3, true);
    DLGSEQ_SetBit(v, DLGSEQ51_C_Said, kResumeFirst, false);
  } else if (Said(s, kResumeSecond)) {
    DLGSEQ_Release(s);
    DLGSEQ_Place(s, Ref(s, 4));
    // Played directly, with the received bit set afterwards, as for a one-shot that arrives
    // normally. It starts the clock and phase 11 afresh from o_Ref4.
    Os11(s);
    DLGSEQ_SetBit(v, DLGSEQ51_C_OneShot, 11, true);
    DLGSEQ_SetBit(v, DLGSEQ51_C_Said, kResumeSecond, false);
  }
}

void DialogueSequencer_51_UpdateResumeBits(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  if (u8* v = Vars(frame.Instance())) UpdateResumeBits(v);
}

// Reads the bits as they stand and does not derive them, so the answer is as recent as the last
// update. Without variables the result is 0.
void DialogueSequencer_51_IsReady(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  *out = v && (DLGSEQ_Bit(v, DLGSEQ51_C_Said, kResumeFirst) || DLGSEQ_Bit(v, DLGSEQ51_C_Said, kResumeSecond)) ? 1 : 0;
}

// The bits must be derived before the slots are written, because they are part of the saved Said
// word.
void DialogueSequencer_51_StoreState(OBJ_tdst_GameObject* object) {
  DialogueSequencer_51_UpdateResumeBits(object);
  DLGSEQ_StoreState(DLGSEQ51_gst_Member, object);
}

void DialogueSequencer_51_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ51_gst_Member, object);
}

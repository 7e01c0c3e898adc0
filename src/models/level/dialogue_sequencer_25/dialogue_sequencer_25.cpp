/*
 * Plays a scripted scene in which messages about the hero entering or leaving numbered channels,
 * and numbered one-shots, trigger spoken lines and orders to the companion. HandleMessages passes
 * each message to Dispatch, which runs the matching table action first and sets the inside,
 * entered or received bit afterwards. Actions that need a delay start a clock and set a running
 * bit; RunPhases then polls those bits until a phase step clears its own. Progress lives in 64-bit
 * sets split over two words, and it is stored half under the owner key and half in a separate
 * holder object. Shutdown must store before it destroys that holder.
 */
#include "models/level/dialogue_sequencer_25/dialogue_sequencer_25.h"

#include <cstdio>

#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/level/dialogue_sequencer_25/state_holder.h"
#include "models/companion/selun/selun.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

// 45 channels do not fit one 32-bit word, which is why the sets below have a high word. Both
// counts also size the action tables and bound the numbers accepted from messages.
constexpr i32 kChannels = 45, kOneShots = 25;
// A running bit set for channels 40-44 would have no effect, because the loop in RunPhases stops
// before them. A phase for one of those needs this count and kChannelPhases to grow together.
constexpr i32 kPhaseChannels = 40;  // the phase runner looks at channels 0-39
// This and the next constant are byte positions inside other objects' variables, not this model's,
// so they have to follow the layouts of the hero and the companion.
constexpr u32 kHeroState = 1204;     // the hero's int: its state number
constexpr u32 kCompanionDodge = 1604;  // the companion's int set by channel 35

// A 64-bit set: its low and its high word.
struct Set64 {
  u32 lo, hi;
};
// Each set names the byte positions of its two words explicitly, so nothing here relies on the low
// and high words being neighbours in the variable block.
constexpr Set64 kOneShot{DLGSEQ25_C_OneShotLo, DLGSEQ25_C_OneShotHi};
constexpr Set64 kRunning{DLGSEQ25_C_RunningLo, DLGSEQ25_C_RunningHi};
constexpr Set64 kInside{DLGSEQ25_C_InsideLo, DLGSEQ25_C_InsideHi};
constexpr Set64 kSaid{DLGSEQ25_C_SaidLo, DLGSEQ25_C_SaidHi};
constexpr Set64 kEntered{DLGSEQ25_C_EnteredLo, DLGSEQ25_C_EnteredHi};
constexpr Set64 kRunningOneShot{DLGSEQ25_C_RunningOneShotLo, DLGSEQ25_C_RunningOneShotHi};

// The position serves both as the offset and, turned into text, as the name: 84 gives "o_Ref84".
// The argument therefore has to be a plain number, since a constant's name would end up in the
// text instead.
#define DLGSEQ25_REF(at) \
  { at, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref" #at }
// The reference rows run from 84 to 200 in steps of 4, which makes (200 - 84) / 4 + 1 = 30
// objects. The channel and one-shot actions address them by these raw byte positions, so moving a
// row means changing the numbers in those actions too.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ25_C_Ch16Time, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Ch16Time"},
    {DLGSEQ25_C_Ch20Time, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Ch20Time"},
    {DLGSEQ25_C_RunningOneShotHi, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_RunningOneShot_Hi"},
    {DLGSEQ25_C_RunningHi, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running_Hi"},
    {DLGSEQ25_C_OneShotHi, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot_Hi"},
    {DLGSEQ25_C_OneShotLo, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot_Lo"},
    {DLGSEQ25_C_InsideHi, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside_Hi"},
    {DLGSEQ25_C_InsideLo, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside_Lo"},
    {DLGSEQ25_C_RunningOneShotLo, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_RunningOneShot_Lo"},
    {DLGSEQ25_C_RunningLo, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running_Lo"},
    {DLGSEQ25_C_EnteredHi, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered_Hi"},
    {DLGSEQ25_C_SaidHi, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said_Hi"},
    {DLGSEQ25_C_SaidLo, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said_Lo"},
    {DLGSEQ25_C_PhaseTimeA, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_PhaseTimeA"},
    {DLGSEQ25_C_EnteredLo, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered_Lo"},
    {DLGSEQ25_C_PhaseTimeB, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_PhaseTimeB"},
    {DLGSEQ25_C_StateHolder, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_StateHolder"},
    {DLGSEQ25_C_Notify206A, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify206A"},
    {DLGSEQ25_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ25_C_ResumePending, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_ResumePending"},
    DLGSEQ25_REF(84),
    DLGSEQ25_REF(88),
    DLGSEQ25_REF(92),
    DLGSEQ25_REF(96),
    DLGSEQ25_REF(100),
    DLGSEQ25_REF(104),
    DLGSEQ25_REF(108),
    DLGSEQ25_REF(112),
    DLGSEQ25_REF(116),
    DLGSEQ25_REF(120),
    DLGSEQ25_REF(124),
    DLGSEQ25_REF(128),
    DLGSEQ25_REF(132),
    DLGSEQ25_REF(136),
    DLGSEQ25_REF(140),
    DLGSEQ25_REF(144),
    DLGSEQ25_REF(148),
    DLGSEQ25_REF(152),
    DLGSEQ25_REF(156),
    DLGSEQ25_REF(160),
    DLGSEQ25_REF(164),
    DLGSEQ25_REF(168),
    DLGSEQ25_REF(172),
    DLGSEQ25_REF(176),
    DLGSEQ25_REF(180),
    DLGSEQ25_REF(184),
    DLGSEQ25_REF(188),
    DLGSEQ25_REF(192),
    DLGSEQ25_REF(196),
    DLGSEQ25_REF(200),
    {DLGSEQ25_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ25_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
    {DLGSEQ25_C_Notify206B, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify206B"},
};
#undef DLGSEQ25_REF

// The own half of the state, under ul_OwnerKey.
constexpr MOD_tdst_SavedSlot kOwnSlots[] = {
    {DLGSEQ25_C_EnteredLo, MOD_SlotKind::Int},   {DLGSEQ25_C_RunningLo, MOD_SlotKind::Int},
    {DLGSEQ25_C_RunningOneShotLo, MOD_SlotKind::Int}, {DLGSEQ25_C_OneShotLo, MOD_SlotKind::Int},
    {DLGSEQ25_C_SaidLo, MOD_SlotKind::Int},      {DLGSEQ25_C_PhaseTimeA, MOD_SlotKind::Time},
    {DLGSEQ25_C_PhaseTimeB, MOD_SlotKind::Time},
};
// The holder's half: five high words, then two times.
constexpr u32 kHolderWords[] = {DLGSEQ25_C_EnteredHi, DLGSEQ25_C_RunningHi, DLGSEQ25_C_RunningOneShotHi,
                                DLGSEQ25_C_OneShotHi, DLGSEQ25_C_SaidHi};
// The restore reads the holder in the same order as the store writes it, so reordering either list
// would mix up states already held. The inside set is in neither half: after a restore it is not
// brought back from storage, unlike the entered, running, received and said sets.
constexpr u32 kHolderTimes[] = {DLGSEQ25_C_Ch16Time, DLGSEQ25_C_Ch20Time};

// The result can be null when the instance has no variables of this model; the callers below test
// for that before they touch a bit.
u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ25_gst_Member, instance); }

// ---------------------------------------------------------------------------
// The 64-bit sets

// The bit as it stands in its word (0 outside 0-63).
u32 BitValue(const u8* v, Set64 set, i32 n) {
  // Numbers outside the set read as clear, which also keeps the shift below within its word.
  if (n < 0 || n > 63) return 0;
  const u32 word = static_cast<u32>(MOD_GetInt(v, n < 32 ? set.lo : set.hi));
  // The result keeps the bit's own weight instead of 1. For n = 37 the high word is read with the
  // mask 1 << 5, so a set bit gives 32; Bit() reduces that to true or false.
  return word & (1u << (n & 31));
}
bool Bit(const u8* v, Set64 set, i32 n) { return BitValue(v, set, n) != 0; }
void SetBit(u8* v, Set64 set, i32 n, bool on) {
  // An out-of-range number is ignored, so it cannot spill into a neighbouring variable.
  if (n < 0 || n > 63) return;
  DLGSEQ_SetBit(v, n < 32 ? set.lo : set.hi, n & 31, on);
}

// Shared body of the Test procedures. The caller gets the raw bit value, for example 32 for bit 37
// and a negative int for bit 31, so it has to compare with zero and not with 1. Without variables
// the answer is 0.
void TestProc(OBJ_tdst_GameObject* object, Set64 set, i32* out, i32 n) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  *out = v ? static_cast<i32>(BitValue(v, set, n)) : 0;
}
// Shared body of the Set procedures: any nonzero value of on sets the bit. It changes the bit
// alone and runs no channel or one-shot action.
void SetProc(OBJ_tdst_GameObject* object, Set64 set, i32 n, i32 on) {
  MOD_ProcFrame frame(object);
  if (u8* v = Vars(frame.Instance())) SetBit(v, set, n, on != 0);
}

// ---------------------------------------------------------------------------
// The scene's words

bool Said(const Scene& s, i32 b) { return Bit(s.v, kSaid, b); }
// Most said bits mark a line or move as done so that it is not repeated, but some are switched
// back: 16 by one-shot 5, and 23 as the companion's orders change.
void SetSaid(Scene& s, i32 b, bool on = true) { SetBit(s.v, kSaid, b, on); }
// True once the one-shot's message has been handled. While the one-shot's own action runs from
// Dispatch on first receipt it is still false, which Os1 and Os4 use to ignore repeats.
bool Done(const Scene& s, i32 n) { return Bit(s.v, kOneShot, n); }
bool Entered(const Scene& s, i32 c) { return Bit(s.v, kEntered, c); }
// Follows the hero in and out, whereas the entered bit stays set after leaving.
bool Inside(const Scene& s, i32 c) { return Bit(s.v, kInside, c); }
void Run(Scene& s, i32 c, bool on) { SetBit(s.v, kRunning, c, on); }
void RunOneShot(Scene& s, i32 n, bool on) { SetBit(s.v, kRunningOneShot, n, on); }
// The clocks are shared. PhaseTimeA serves channels 9, 11 and 19 and one-shots 1, 3, 4, 6, 7, 9
// and 19; PhaseTimeB serves channel 30 and one-shots 5, 8 and 10. A new start moves the wait of
// any phase still running on the same clock: with one-shot 7 started at 100 and channel 9 entered
// at 104, the 6 second wait ends at 110, not 106.
void Clock(Scene& s, u32 at) { DLGSEQ_StartClock(s, at); }
bool Since(const Scene& s, u32 at, float seconds) { return DLGSEQ_Since(s, at, seconds); }

// Lines of the hero, the companion (none without her) and the third voice.
void H(const Scene& s, i32 bank, i32 line, float delay) { DLGSEQ_Say(s.hero, bank, line, delay); }
void C(const Scene& s, i32 bank, i32 line, float delay) {
  if (s.companion) DLGSEQ_Say(s.companion, bank, line, delay);
}
void S(i32 bank, i32 line, float delay) { DLGSEQ_Say(DLGSEQ_Refs().speaker, bank, line, delay); }

// The companion's orders toward the reference at a byte position.
void GoTo(const Scene& s, u32 at) { DLGSEQ_GoTo(s, DLGSEQ_Ref(s, at)); }
void Place(const Scene& s, u32 at) { DLGSEQ_Place(s, DLGSEQ_Ref(s, at)); }
void Release(const Scene& s) { DLGSEQ_Release(s); }
void Follow(const Scene& s) { DLGSEQ_Follow(s); }

// The hero moves along the axis.
bool Dir(const Scene& s, float x, float y) { return DLGSEQ_HeroMoves(s, MATH_tdst_Vector{x, y, 0.0f}); }

void Notify(const Scene& s, u32 at) { DLGSEQ_Notify(s, MOD_GetObjectWord(s.v, at), DLGSEQ25_C_NotifyId); }

OBJ_tdst_GameObject* ActorManager() {
  // The resolved word is kept across calls and looked up again only when the stamp asks for it;
  // the word is turned into an object pointer on each call.
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_manager = 0;
  if (s_stamp.MustResolve()) s_manager = MOD_ResolveObject(DLGSEQ25_C_ActorManagerKey);
  return MOD_Object(s_manager);
}

// The companion stands near the hero: less than 1.0 apart in height and
// less than 5.0 apart.
bool CompanionNear(const Scene& s) {
  OBJ_tdst_GameObject* hero = MOD_Object(s.hero);
  OBJ_tdst_GameObject* companion = MOD_Object(s.companion);
  if (!hero || !companion) return false;
  MATH_tdst_Vector a{}, b{};
  AI_EvalFunc_OBJGetPosition_C(hero, &a);
  AI_EvalFunc_OBJGetPosition_C(companion, &b);
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  // The distance is compared squared, so no root is needed. Offsets of 3, 3 and 0.5 give 18.25 and
  // count as near; 4, 3 and 0 give exactly 25 and do not, because the test is strict.
  return (dz < 0.0f ? -dz : dz) < 1.0f && dx * dx + dy * dy + dz * dz < 25.0f;
}

// ---------------------------------------------------------------------------
// Channels

void Ch0First(Scene& s) {
  Release(s);
  GoTo(s, 92);
}
void Ch1First(Scene& s) {
  // Runs on the first entry only, so the flag bit is cleared once by this channel. The entered bit
  // that Dispatch sets afterwards also turns off channel 7's leave action.
  Actor_Manager_SetFlag(ActorManager(), DLGSEQ25_C_Gate24Bit, 0);
  H(s, 250102, 0, 0.1f);
  Release(s);
  GoTo(s, 88);
  DLGSEQ_Set1604(s, 0);
}
void Ch2First(Scene& s) { H(s, 250105, 2, 0.1f); }
void Ch3First(Scene& s) {
  Release(s);
  GoTo(s, 144);
}
void Ch4First(Scene& s) {
  // Entering before one-shot 16 uses up this first action without a line, since Dispatch marks the
  // channel entered either way.
  if (Done(s, 16)) C(s, 250103, 1, 0.1f);
}
void Ch5Every(Scene& s) {
  // Tried on each entry until its conditions hold: channel 4 already entered and one-shot 20 not
  // yet received. Said 5 then keeps the exchange from being repeated.
  if (Done(s, 20) || Said(s, 5) || !Entered(s, 4)) return;
  C(s, 250103, 2, 1.0f);
  H(s, 250103, 3, 0.1f);
  SetSaid(s, 5);
}
void Ch6First(Scene& s) { C(s, 250104, 0, 0.1f); }
void Ch6Leave(Scene& s) {
  // Stays quiet before one-shot 3, while said 16 is set, after channel 21 was entered, and between
  // one-shots 4 and 5.
  if (!Done(s, 3) || Said(s, 16) || Entered(s, 21) || (Done(s, 4) && !Done(s, 5))) return;
  const bool five = Done(s, 5);
  Release(s);
  // One-shot 5 reverses the meaning of the direction. Before it, leaving along -y gives true ==
  // false, so the companion follows, and any other way sends it to reference 100. After it,
  // leaving along -y sends it to 100 and any other way makes it follow.
  if (Dir(s, 0.0f, -1.0f) == five)
    GoTo(s, 100);
  else
    Follow(s);
}
void Ch7Leave(Scene& s) {
  if (Entered(s, 1)) return;
  Release(s);
  if (Dir(s, 1.0f, 0.0f))
    GoTo(s, 188);
  else
    Follow(s);
}
void Ch8First(Scene& s) {
  C(s, 250302, 0, 3.0f);
  Release(s);
  GoTo(s, 184);
}
void Ch9First(Scene& s) {
  C(s, 250302, 3, 0.1f);
  Clock(s, DLGSEQ25_C_PhaseTimeA);
  Run(s, 9, true);
}
void Ch11First(Scene& s) {
  C(s, 250302, 8, 0.1f);
  Clock(s, DLGSEQ25_C_PhaseTimeA);
  Run(s, 11, true);
}
void Ch12First(Scene& s) {
  // An entry before one-shot 9 returns here but still gets marked as entered, so the first action
  // is not offered again on the next entry.
  if (!Done(s, 9)) return;
  C(s, 250302, 10, 0.5f);
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2508)) {
    Release(s);
    DLGSEQ_Interact(s, x);
    Notify(s, DLGSEQ25_C_Notify206B);
  }
}
void Ch14Every(Scene& s) {
  if (!Done(s, 10) || Said(s, 9)) return;
  H(s, 250302, 13, 0.1f);
  H(s, 250302, 14, 3.5f);
  // Said 9 is set only when the hub has object 2513. If it has none, the next entry speaks both
  // lines again and retries the interaction.
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2513)) {
    DLGSEQ_Interact(s, x);
    Run(s, 14, false);
    SetSaid(s, 9);
  }
}
void Ch16Every(Scene& s) {
  // Needs one-shot 3 without one-shot 5 and the companion close by. Said 16 then blocks a second
  // start and also holds back the leave actions of channels 6 and 37.
  if (!Done(s, 3) || Done(s, 5) || Said(s, 16) || !CompanionNear(s)) return;
  Clock(s, DLGSEQ25_C_Ch16Time);
  Run(s, 16, true);
  SetSaid(s, 16);
}
void Ch17First(Scene& s) {
  Release(s);
  Place(s, 96);
}
void Ch17Every(Scene& s) {
  // On a first entry this runs right after Ch17First, so the companion has already been placed at
  // reference 96 when the hero's line is requested.
  if (!Done(s, 3) || Done(s, 5) || Said(s, 22)) return;
  H(s, 250105, 2, 1.5f);
  SetSaid(s, 22);
}
void Ch18Every(Scene& s) { SetSaid(s, 14); }
void Ch19First(Scene& s) {
  Run(s, 19, true);
  Clock(s, DLGSEQ25_C_PhaseTimeA);
}
void Ch20First(Scene& s) {
  Run(s, 20, true);
  // Zero means that the hero-state watch has not fired yet. Ch20Inside starts the clock from that
  // value, and Ch20Phase does nothing until it changes.
  MOD_SetFloat(s.v, DLGSEQ25_C_Ch20Time, 0.0f);
}
void Ch21First(Scene& s) { DLGSEQ_Set1604(s, 1); }
void Ch22Leave(Scene& s) {
  if (!Done(s, 5) || Entered(s, 21)) return;
  Release(s);
  if (Dir(s, 0.0f, -1.0f))
    GoTo(s, 136);
  else
    Follow(s);
}
void Ch23Leave(Scene& s) {
  if (!Done(s, 5) || Entered(s, 39)) return;
  Release(s);
  const bool east = Dir(s, 1.0f, 0.0f);
  if (east)
    GoTo(s, 128);
  else
    Follow(s);
  // Remembers whether the companion was sent to reference 128. Os20 reads this: with channel 21
  // entered, it moves the companion only while the mark is set.
  SetSaid(s, 23, east);
}
// Channels 27 and 40 alike.
void FollowAgain(Scene& s) {
  // Acts only between the first entry of channel 21 and that of channel 39. Clearing said 23
  // records that the companion is no longer under channel 23's order.
  if (Entered(s, 39) || !Entered(s, 21)) return;
  Release(s);
  Follow(s);
  SetSaid(s, 23, false);
}
void Ch29First(Scene& s) {
  Release(s);
  Follow(s);
}
void Ch30First(Scene& s) {
  Clock(s, DLGSEQ25_C_PhaseTimeB);
  Run(s, 30, true);
  DLGSEQ_Set120(s, 0);
  H(s, 260101, 0, 2.5f);
}
void Ch31First(Scene& s) {
  C(s, 260101, 1, 0.1f);
  DLGSEQ_Set120(s, 0);
}
void Ch32Every(Scene& s) {
  DLGSEQ_Set120(s, 0);
  // Until object 2519 is found, each entry tries again. Said 18 matters beyond this channel:
  // together with a missing one-shot 19 it makes UpdateResume set the resume mark.
  if (Said(s, 18)) return;
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2519)) {
    DLGSEQ_Interact(s, x);
    SetSaid(s, 18);
  }
}
void Ch33First(Scene& s) {
  Release(s);
  GoTo(s, 156);
}
void Ch34First(Scene& s) { DLGSEQ_Set120(s, 1); }
void Ch35First(Scene& s) {
  constexpr i32 kStoryBit = 15;
  // The story bit lies outside this model's variables, so the line depends on it as well as on the
  // channel's entered bit. The companion's variable below is written whether or not the line is
  // spoken.
  if (!DLGSEQ_StoryBit(kStoryBit)) {
    S(250103, 0, 2.0f);
    DLGSEQ_SetStoryBit(kStoryBit);
  }
  const i32 one = 1;
  if (s.companion) MOD_WriteOtherVar(s.companion, kCompanionDodge, &one, 4);
}
void Ch36Leave(Scene& s) {
  if (!Done(s, 16)) DLGSEQ_Timer(s, Dir(s, -1.0f, 0.0f) ? 1 : 0);
}
void Ch37Leave(Scene& s) {
  // Unlike channel 6's leave, this one ends for good with one-shot 4 or 5, so clearing said 16 in
  // Os5 does not bring it back.
  if (!Done(s, 3) || Said(s, 16) || Entered(s, 21) || Done(s, 4) || Done(s, 5)) return;
  Release(s);
  if (Dir(s, 0.0f, 1.0f))
    Follow(s);
  else
    GoTo(s, 176);
}
void Ch38Leave(Scene& s) {
  if (Entered(s, 8)) return;
  Release(s);
  if (Dir(s, 0.0f, 1.0f))
    Follow(s);
  else
    GoTo(s, 180);
}
// Once this channel is marked entered, channel 23's leave and FollowAgain return early, so they no
// longer replace the order given here.
void Ch39First(Scene& s) {
  Release(s);
  GoTo(s, 180);
  DLGSEQ_Set120(s, 0);
  DLGSEQ_Set1604(s, 0);
}

// {first entry, (unused), every entry, leave}.
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    /* 0 */ {Ch0First, nullptr, nullptr, nullptr},
    /* 1 */ {Ch1First, nullptr, nullptr, nullptr},
    /* 2 */ {Ch2First, nullptr, nullptr, nullptr},
    /* 3 */ {Ch3First, nullptr, nullptr, nullptr},
    /* 4 */ {Ch4First, nullptr, nullptr, nullptr},
    /* 5 */ {nullptr, nullptr, Ch5Every, nullptr},
    /* 6 */ {Ch6First, nullptr, nullptr, Ch6Leave},
    /* 7 */ {nullptr, nullptr, nullptr, Ch7Leave},
    /* 8 */ {Ch8First, nullptr, nullptr, nullptr},
    /* 9 */ {Ch9First, nullptr, nullptr, nullptr},
    /* 10 */ {},
    /* 11 */ {Ch11First, nullptr, nullptr, nullptr},
    /* 12 */ {Ch12First, nullptr, nullptr, nullptr},
    /* 13 */ {},
    /* 14 */ {nullptr, nullptr, Ch14Every, nullptr},
    /* 15 */ {},
    /* 16 */ {nullptr, nullptr, Ch16Every, nullptr},
    /* 17 */ {Ch17First, nullptr, Ch17Every, nullptr},
    /* 18 */ {nullptr, nullptr, Ch18Every, nullptr},
    /* 19 */ {Ch19First, nullptr, nullptr, nullptr},
    /* 20 */ {Ch20First, nullptr, nullptr, nullptr},
    /* 21 */ {Ch21First, nullptr, nullptr, nullptr},
    /* 22 */ {nullptr, nullptr, nullptr, Ch22Leave},
    /* 23 */ {nullptr, nullptr, nullptr, Ch23Leave},
    /* 24 */ {},
    /* 25 */ {},
    /* 26 */ {},
    /* 27 */ {nullptr, nullptr, FollowAgain, nullptr},
    /* 28 */ {},
    /* 29 */ {Ch29First, nullptr, nullptr, nullptr},
    /* 30 */ {Ch30First, nullptr, nullptr, nullptr},
    /* 31 */ {Ch31First, nullptr, nullptr, nullptr},
    /* 32 */ {nullptr, nullptr, Ch32Every, nullptr},
    /* 33 */ {Ch33First, nullptr, nullptr, nullptr},
    /* 34 */ {Ch34First, nullptr, nullptr, nullptr},
    /* 35 */ {Ch35First, nullptr, nullptr, nullptr},
    /* 36 */ {nullptr, nullptr, nullptr, Ch36Leave},
    /* 37 */ {nullptr, nullptr, nullptr, Ch37Leave},
    /* 38 */ {nullptr, nullptr, nullptr, Ch38Leave},
    /* 39 */ {Ch39First, nullptr, nullptr, nullptr},
    /* 40 */ {nullptr, nullptr, FollowAgain, nullptr},
    /* 41 */ {},
    /* 42 */ {},
    /* 43 */ {},
    /* 44 */ {},
};

// ---------------------------------------------------------------------------
// Channel phases

void Ch9Phase(Scene& s) {
  // If one-shot 7 comes first, the line is skipped and the running bit stays set, so the test is
  // simply repeated on later passes. Channel 11 behaves the same way with one-shot 9.
  if (!Since(s, DLGSEQ25_C_PhaseTimeA, 10.0f) || Done(s, 7)) return;
  C(s, 250104, 4, 0.1f);
  Run(s, 9, false);
}
void Ch11Phase(Scene& s) {
  if (!Since(s, DLGSEQ25_C_PhaseTimeA, 10.0f) || Done(s, 9)) return;
  C(s, 250302, 9, 0.1f);
  Run(s, 11, false);
}
void Ch16Phase(Scene& s) {
  // The hero's line and the interaction have separate marks. If object 2512 is not there yet, the
  // line is not repeated while the interaction is retried on each pass; only its success ends the
  // phase.
  if (!Since(s, DLGSEQ25_C_Ch16Time, 0.0f)) return;
  if (!Said(s, 10)) {
    H(s, 250104, 3, 0.1f);
    SetSaid(s, 10);
  }
  if (Said(s, 11)) return;
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2512)) {
    DLGSEQ_Interact(s, x);
    SetSaid(s, 11);
    Run(s, 16, false);
  }
}
void Ch19Phase(Scene& s) {
  // The wait alone is not enough: the phase keeps running until the hero is also inside channel
  // 14.
  if (!Since(s, DLGSEQ25_C_PhaseTimeA, 2.0f) || !Inside(s, 14)) return;
  C(s, 250104, 0, 0.1f);
  Run(s, 19, false);
}
// The hero-state watch while the hero is inside channel 20: once one-shot 7
// came and until one-shot 14 does, the hero must be seen outside the states
// 1070-1074, then inside 1071-1073, then outside again; that sets the
// channel's signal time once and tells o_Notify206A.
void Ch20Inside(Scene& s) {
  if (!Done(s, 7) || Done(s, 14)) return;
  i32 h = 0;
  if (!MOD_ReadOtherVar(s.hero, kHeroState, &h, 4)) return;
  // States 1070 and 1074 count neither as outside nor as inside, so they advance nothing. For
  // example 1200, 1072, 1200 on successive passes sets said 17, then said 20, then starts the
  // clock, whereas 1200, 1070, 1200 stops after said 17.
  const bool outside = h < 1070 || h > 1074;
  if (!Said(s, 17)) {
    if (outside) SetSaid(s, 17);
    return;
  }
  if (!Said(s, 20)) {
    if (h > 1070 && h < 1074) SetSaid(s, 20);
    return;
  }
  // A nonzero time shows that the signal was already given. Without this test each later pass
  // outside would restart the clock and notify again.
  if (!outside || MOD_GetFloat(s.v, DLGSEQ25_C_Ch20Time) != 0.0f) return;
  Clock(s, DLGSEQ25_C_Ch20Time);
  Notify(s, DLGSEQ25_C_Notify206A);
}
void Ch20Phase(Scene& s) {
  if (MOD_GetFloat(s.v, DLGSEQ25_C_Ch20Time) == 0.0f) return;
  // Two steps hang on one clock: the line after 2.5 seconds, guarded by said 15, and the
  // interaction after 6. If object 2506 is missing, the second step is retried and the phase stays
  // on.
  if (Since(s, DLGSEQ25_C_Ch20Time, 2.5f) && !Said(s, 15)) {
    H(s, 250302, 2, 0.1f);
    SetSaid(s, 15);
  }
  if (!Since(s, DLGSEQ25_C_Ch20Time, 6.0f)) return;
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2506)) {
    DLGSEQ_Interact(s, x);
    Run(s, 20, false);
  }
}
void Ch30Phase(Scene& s) {
  if (!Since(s, DLGSEQ25_C_PhaseTimeB, 0.5f)) return;
  Release(s);
  GoTo(s, 156);
  Run(s, 30, false);
}

// {inside step, phase step} of channels 0-39.
struct ChannelPhase {
  // Either step may be null. The inside step needs both the running and the inside bit, the phase
  // step just the running bit.
  DLGSEQ_tdpfn_Action pfn_Inside, pfn_Phase;
};
// The position in the list is the channel number, so an empty entry added or removed would shift
// the later phases onto other channels.
constexpr ChannelPhase kChannelPhases[kPhaseChannels] = {
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {nullptr, Ch9Phase}, {}, {nullptr, Ch11Phase}, {}, {}, {}, {},
    {nullptr, Ch16Phase}, {}, {}, {nullptr, Ch19Phase}, {Ch20Inside, Ch20Phase}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {nullptr, Ch30Phase}, {}, {}, {}, {}, {}, {}, {}, {}, {},
};

// ---------------------------------------------------------------------------
// One-shots (the received bit is set after the action)

void Os0(Scene& s) { C(s, 250101, 0, 0.1f); }
void Os1(Scene& s) {
  // The received bit is set after this action, so the first message passes and a repeat neither
  // moves the companion nor restarts the clock.
  if (Done(s, 1)) return;
  Release(s);
  GoTo(s, 92);
  C(s, 250201, 1, 0.1f);
  H(s, 250201, 2, 0.1f);
  DLGSEQ_Set120(s, 0);
  Clock(s, DLGSEQ25_C_PhaseTimeA);
  RunOneShot(s, 1, true);
}
void Os3(Scene& s) {
  DLGSEQ_Set1604(s, 0);
  C(s, 250104, 1, 13.0f);
  H(s, 250104, 2, 1.0f);
  Clock(s, DLGSEQ25_C_PhaseTimeA);
  RunOneShot(s, 3, true);
}
void Os4(Scene& s) {
  if (Done(s, 4)) return;
  RunOneShot(s, 4, true);
  Clock(s, DLGSEQ25_C_PhaseTimeA);
  DLGSEQ_Set1604(s, 0);
}
void Os5(Scene& s) {
  RunOneShot(s, 5, true);
  Clock(s, DLGSEQ25_C_PhaseTimeB);
  DLGSEQ_Set1604(s, 1);
  // Reopens channel 6's leave action, which said 16 holds back. Channel 16 itself does not start
  // again, because it also tests one-shot 5.
  SetSaid(s, 16, false);
}
void Os6(Scene& s) {
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2506);
  // Without the object no phase starts, yet Dispatch still marks the one-shot as received.
  // One-shots 7 and 8 do the same.
  if (!x) return;
  Release(s);
  DLGSEQ_GoTo(s, x);
  RunOneShot(s, 6, true);
  Clock(s, DLGSEQ25_C_PhaseTimeA);
}
void Os7(Scene& s) {
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2506);
  if (!x) return;
  Release(s);
  Place(s, 184);
  DLGSEQ_GoTo(s, x);
  RunOneShot(s, 7, true);
  Clock(s, DLGSEQ25_C_PhaseTimeA);
}
void Os8(Scene& s) {
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2508);
  if (!x) return;
  Release(s);
  DLGSEQ_GoTo(s, x);
  Clock(s, DLGSEQ25_C_PhaseTimeB);
  RunOneShot(s, 8, true);
}
void Os9(Scene& s) {
  Clock(s, DLGSEQ25_C_PhaseTimeA);
  RunOneShot(s, 9, true);
}
void Os10(Scene& s) {
  C(s, 250302, 12, 0.1f);
  Clock(s, DLGSEQ25_C_PhaseTimeB);
  RunOneShot(s, 10, true);
}
void Os12(Scene& s) {
  H(s, 250104, 4, 0.1f);
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2504)) DLGSEQ_GoTo(s, x);
}
// The hub object of the key: released and sent to walk to it.
void WalkToKey(Scene& s, i32 key) {
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(key)) {
    Release(s);
    DLGSEQ_GoTo(s, x);
  }
}
void Os13(Scene& s) { WalkToKey(s, 2511); }
void Os14(Scene& s) {
  C(s, 250302, 5, 3.5f);
  C(s, 250302, 6, 15.0f);
  // This is channel 20's clock. If channel 20's phase is still running, it counts from this start
  // as well, while its hero-state watch stops once one-shot 14 is marked received.
  Clock(s, DLGSEQ25_C_Ch20Time);
  RunOneShot(s, 14, true);
}
void Os17(Scene& s) { WalkToKey(s, 2508); }
void Os19(Scene& s) {
  Release(s);
  GoTo(s, 160);
  Clock(s, DLGSEQ25_C_PhaseTimeA);
  C(s, 260101, 3, 3.0f);
  H(s, 260101, 4, 0.1f);
  C(s, 260101, 5, 0.1f);
  H(s, 260101, 6, 5.0f);
  C(s, 260101, 7, 0.1f);
  RunOneShot(s, 19, true);
}
void Os20(Scene& s) {
  // After channel 21, a repeat is accepted only if channel 23's leave has set said 23 again.
  // Before channel 21, one-shot 5 is the sole condition.
  if (Entered(s, 21) && !Said(s, 23)) return;
  if (!Done(s, 5)) return;
  Release(s);
  Place(s, 132);
  SetSaid(s, 23, false);
  // Marking channel 21 as entered by hand skips its first action later on. It also shuts the leave
  // actions of channels 6, 22 and 37 and enables FollowAgain.
  SetBit(s.v, kEntered, 21, true);
}

// Indexed by one-shot number. A null entry has no action but its message still counts: one-shot 16
// has none, yet channels 4 and 36 test its received bit.
constexpr DLGSEQ_tdpfn_Action kOneShotTable[kOneShots] = {
    Os0,     Os1,  nullptr, Os3,  Os4,     Os5,  Os6,     Os7,     Os8,     Os9,     Os10,    nullptr, Os12,
    Os13,    Os14, nullptr, nullptr, Os17, nullptr, Os19, Os20, nullptr, nullptr, nullptr, nullptr,
};

// ---------------------------------------------------------------------------
// One-shot phases (a step clears its bit only where it says so)

void Os1Phase(Scene& s) {
  if (!Since(s, DLGSEQ25_C_PhaseTimeA, 5.5f)) return;
  // The companion's line is dropped if channel 35 was entered during the wait; the rest of the
  // step happens regardless.
  if (!Entered(s, 35)) C(s, 250102, 1, 0.1f);
  DLGSEQ_Set120(s, 1);
  RunOneShot(s, 1, false);
}
void Os3Phase(Scene& s) {
  if (!Since(s, DLGSEQ25_C_PhaseTimeA, 3.5f)) return;
  Release(s);
  GoTo(s, 176);
  RunOneShot(s, 3, false);
}
void Os4Phase(Scene& s) {
  // Besides the 5 seconds this waits for channel 18 to have been entered once; the hero need not
  // still be inside.
  if (!Since(s, DLGSEQ25_C_PhaseTimeA, 5.0f) || Said(s, 1) || !Entered(s, 18)) return;
  SetSaid(s, 1);
  RunOneShot(s, 4, false);
}
void Os5Phase(Scene& s) {
  if (Since(s, DLGSEQ25_C_PhaseTimeB, 5.0f) && !Said(s, 2)) {
    S(250105, 0, 0.1f);
    GoTo(s, 100);
    SetSaid(s, 2);
  }
  // After the 5 second step the phase lingers until 10 seconds have passed and the hero is inside
  // channel 16.
  if (Since(s, DLGSEQ25_C_PhaseTimeB, 10.0f) && Inside(s, 16)) RunOneShot(s, 5, false);
}
void Os6Phase(Scene& s) {
  if (!Since(s, DLGSEQ25_C_PhaseTimeA, 5.0f) || Said(s, 3)) return;
  Release(s);
  GoTo(s, 148);
  SetSaid(s, 3);
  RunOneShot(s, 6, false);
}
void Os7Phase(Scene& s) {
  if (!Since(s, DLGSEQ25_C_PhaseTimeA, 6.0f)) return;
  C(s, 250302, 1, 0.1f);
  RunOneShot(s, 7, false);
}
void Os8Phase(Scene& s) {
  // An entry into channel 10 before the 15 seconds are up cancels the line for good, because the
  // entered bit is not cleared by leaving.
  if (!Since(s, DLGSEQ25_C_PhaseTimeB, 15.0f) || Entered(s, 10)) return;
  C(s, 250302, 7, 0.1f);
  RunOneShot(s, 8, false);
}
void Os9Phase(Scene& s) {
  if (Since(s, DLGSEQ25_C_PhaseTimeA, 10.0f) && !Entered(s, 12)) RunOneShot(s, 9, false);
}
void Os10Phase(Scene& s) {
  if (!Since(s, DLGSEQ25_C_PhaseTimeB, 1.5f)) return;
  Release(s);
  GoTo(s, 172);
  RunOneShot(s, 10, false);
}
void Os14Phase(Scene& s) {
  if (!Since(s, DLGSEQ25_C_Ch20Time, 5.0f)) return;
  // A missing object leaves the running bit set, so the interaction is tried again on the next
  // pass.
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2508)) {
    Release(s);
    DLGSEQ_Interact(s, x);
    RunOneShot(s, 14, false);
  }
}
void Os19Phase(Scene& s) {
  // The companion goes to reference 160 in Os19 and on to 164 here. Said 19 keeps that second move
  // from being ordered on each pass until the 10 second end.
  if (Since(s, DLGSEQ25_C_PhaseTimeA, 3.0f) && !Said(s, 19)) {
    Release(s);
    GoTo(s, 164);
    SetSaid(s, 19);
  }
  if (Since(s, DLGSEQ25_C_PhaseTimeA, 10.0f)) RunOneShot(s, 19, false);
}

// In the runner's order 1, 3-10, 13 (no step), 14, 19.
constexpr i32 kOneShotPhaseCount = 20;
// Indexed by one-shot number. The 20 steps fit in the low running word, which is the one RunPhases
// hands to the shared runner.
constexpr DLGSEQ_tdpfn_Action kOneShotPhases[kOneShotPhaseCount] = {
    nullptr, Os1Phase, nullptr, Os3Phase, Os4Phase, Os5Phase,  Os6Phase, Os7Phase, Os8Phase, Os9Phase,
    Os10Phase, nullptr, nullptr, nullptr,  Os14Phase, nullptr,  nullptr,  nullptr,  nullptr,  Os19Phase,
};

// ---------------------------------------------------------------------------
// Storing

void UpdateResume(u8* v) {
  // The mark is written both ways: said 18 without one-shot 19 sets it, and one-shot 19 clears it
  // again. Calling this repeatedly is therefore harmless.
  SetBit(v, kSaid, DLGSEQ25_C_ResumeBit, Bit(v, kSaid, 18) && !Bit(v, kOneShot, 19));
}

// The diagnostic of a channel entry: its number as text.
void ReportChannel(i32 n) {
  // Sixteen characters hold any 32-bit number: a sign, ten digits and the terminator need 12.
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  AIC_ReportError(text);
}

// One message of the handler's loop; values outside the ranges are dropped.
void Dispatch(OBJ_tdst_GameObject* object, u8* v, const AI_tdst_Message& msg) {
  const DLGSEQ_tdst_Member& m = DLGSEQ25_gst_Member;
  // This message asks for a store straight away, so bits changed by messages earlier in the same
  // loop are included.
  if (msg.i_Id == 7 && msg.i_Type == 1) {
    DialogueSequencer_25_StoreState(object);
    return;
  }
  if (msg.i_Id != 2) return;
  if (msg.i_Type == DLGSEQ_C_Entered || msg.i_Type == DLGSEQ_C_Left) {
    const i32 n = DLGSEQ_Number(m, msg.i_Value, kChannels);
    if (n < 0) return;
    if (msg.i_Type == DLGSEQ_C_Left) {
      // The leave action still sees the channel as inside; the bit is cleared after it.
      DialogueSequencer_25_ChannelSwitch(object, n, 0);
      SetBit(v, kInside, n, false);
      return;
    }
    ReportChannel(n);
    // The switch has to come before the two bits below. ChannelSwitch runs the first-entry action
    // only while the entered bit is clear, so setting it earlier would suppress that action
    // altogether.
    DialogueSequencer_25_ChannelSwitch(object, n, 1);
    SetBit(v, kInside, n, true);
    SetBit(v, kEntered, n, true);
  } else if (msg.i_Type == DLGSEQ_C_OneShot) {
    const i32 n = DLGSEQ_Number(m, msg.i_Value, kOneShots);
    if (n < 0) return;
    DialogueSequencer_25_OneShot(object, n);
    // Set even when the table has no action or the action returned early, since other channels and
    // phases depend on the message having come.
    SetBit(v, kOneShot, n, true);
  }
}

}  // namespace

// The row count is computed from kLayout, so a new variable needs no separate number here.
const MOD_tdst_Model DLGSEQ25_gst_Model = {"DialogueSequencer_25", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// The member's 64-bit sets and its two-half state are handled here, not by
// the shared pieces: the member names the low words and no slots.
const DLGSEQ_tdst_Member DLGSEQ25_gst_Member = {
    &DLGSEQ25_gst_Model,
    2500,
    kChannels,
    kOneShots,
    DLGSEQ25_C_OneShotLo,
    DLGSEQ25_C_InsideLo,
    DLGSEQ25_C_EnteredLo,
    DLGSEQ25_C_OwnerKey,
    DLGSEQ25_C_Hero,
    DLGSEQ25_C_Companion,
    nullptr,
    0,
    DialogueSequencer_25_ChannelSwitch,
    DialogueSequencer_25_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_25_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // Without variables the messages are still drained, not left in the queue.
  if (!v) return AIC_DrainMessages();
  DLGSEQ_RefreshCompanion(DLGSEQ25_gst_Member, v);
  // The resume step comes before the message loop, so that the new messages already see one-shot
  // 19 as received. The request is cleared even if Resume found no mark to act on.
  if (MOD_GetInt(v, DLGSEQ25_C_ResumePending)) {
    DialogueSequencer_25_Resume(object);
    MOD_SetInt(v, DLGSEQ25_C_ResumePending, 0);
  }
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) { Dispatch(object, v, msg); });
  return MOD_C_Done;
}

int DialogueSequencer_25_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Scene s = DLGSEQ_Scene(DLGSEQ25_gst_Member, AI_gpst_CurrentGameObject, v);
  for (i32 i = 0; i < kPhaseChannels; ++i) {
    if (!Bit(v, kRunning, i)) continue;
    const ChannelPhase& p = kChannelPhases[i];
    // The inside step goes first, so a clock started by Ch20Inside is visible to Ch20Phase in the
    // same pass.
    if (p.pfn_Inside && Bit(v, kInside, i)) p.pfn_Inside(s);
    if (p.pfn_Phase) p.pfn_Phase(s);
  }
  DLGSEQ_RunPhases(s, DLGSEQ25_C_RunningOneShotLo, kOneShotPhases, kOneShotPhaseCount);
  return MOD_C_Done;
}

int DialogueSequencer_25_Shutdown() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // Unregistering does not depend on the variables, so it happens before the null test.
  DLGSEQ_Register(object, false);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1);
  MOD_SetObjectWord(v, DLGSEQ25_C_Companion, plat::PtrToWord(companion));
  // The companion is read afresh from actor slot 1 and told to forget each reference that is set,
  // so that it does not keep pointing at objects of this scene.
  if (companion)
    for (i32 k = 0; k < DLGSEQ25_C_NbRefs; ++k)
      if (const u32 r = MOD_GetObjectWord(v, DLGSEQ25_C_Refs + 4 * static_cast<u32>(k)))
        Selun_ForgetObject(companion, MOD_Object(r));
  // Has to precede the destruction below, because StoreState writes the high words and two of the
  // times into the holder.
  DialogueSequencer_25_StoreState(object);
  OBJ_tdst_GameObject* holder = MOD_Object(MOD_GetObjectWord(v, DLGSEQ25_C_StateHolder));
  if (!holder) return MOD_C_Done;
  return static_cast<int>(AI_EvalFunc_OBJDestroy_C(holder));
}

int DialogueSequencer_25_StartUp() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  // The actor slots, the registrations and the Global flag (the member has
  // no shared slots: the restore below is the model's own).
  DLGSEQ_StartUp(DLGSEQ25_gst_Member, object);
  // The holder is moved before RestoreState reads it. Without a holder the start-up continues, and
  // the restore covers just the half kept under the owner key.
  if (const u8* v = Vars(AI_gpst_CurrentInstance))
    if (OBJ_tdst_GameObject* holder = MOD_Object(MOD_GetObjectWord(v, DLGSEQ25_C_StateHolder)))
      AI_EvalFunc_OBJMoveToGlobalWorld_C(holder);
  DialogueSequencer_25_RestoreState(object);
  return MOD_C_Done;
}

int DialogueSequencer_25_Store() {
  DialogueSequencer_25_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_25_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ25_gst_Member, object, v);
  const DLGSEQ_tdst_Channel& c = kChannelTable[channel];
  // No bits change in this procedure. A caller other than Dispatch has to set the inside and
  // entered bits itself, or the first-entry action will run again.
  if (!on) {
    if (c.pfn_Leave) c.pfn_Leave(s);
    return;
  }
  // On a first entry both actions run, first-entry before every-entry; channel 17 uses both.
  if (c.pfn_First && !Entered(s, channel)) c.pfn_First(s);
  if (c.pfn_Every) c.pfn_Every(s);
}

void DialogueSequencer_25_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v || n < 0 || n >= kOneShots || !kOneShotTable[n]) return;
  Scene s = DLGSEQ_Scene(DLGSEQ25_gst_Member, object, v);
  kOneShotTable[n](s);
}

void DialogueSequencer_25_StoreState(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  const i32 key = MOD_GetInt(v, DLGSEQ25_C_OwnerKey);
  // A key of -1 skips the own half and the refresh of the resume mark, but the holder's half below
  // is still written. The refresh comes before the said words are copied, so that the stored mark
  // is current.
  if (key != -1) {
    UpdateResume(v);
    MOD_StoreState(v, key, kOwnSlots, MOD_C_SavedSlots);
  }
  OBJ_tdst_GameObject* holder = MOD_Object(MOD_GetObjectWord(v, DLGSEQ25_C_StateHolder));
  if (!holder) return;
  // Slots 0-4 take the five high words and slots 5 and 6 the two times; one counter runs through
  // both loops.
  i32 slot = 0;
  for (u32 at : kHolderWords) StateHolder_SetInt(holder, slot++, MOD_GetInt(v, at));
  for (u32 at : kHolderTimes) {
    float t = MOD_GetFloat(v, at);
    // Times are kept relative to now, because the clock may read differently after a restore. A
    // start at 100 stored at 130 becomes -30; restored when the clock reads 12 it becomes -18,
    // still 30 seconds ago. Zero means not started and is kept as it is.
    if (t != 0.0f) t -= AI_EvalFunc_TIMEGet_C();
    StateHolder_SetFloat(holder, slot++, t);
  }
}

void DialogueSequencer_25_RestoreState(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  MOD_RestoreState(v, MOD_GetInt(v, DLGSEQ25_C_OwnerKey), kOwnSlots, MOD_C_SavedSlots);
  OBJ_tdst_GameObject* holder = MOD_Object(MOD_GetObjectWord(v, DLGSEQ25_C_StateHolder));
  if (!holder) return;
  i32 slot = 0;
  for (u32 at : kHolderWords) {
    // Preset to 0, so that a getter that leaves it untouched yields an empty set and not an
    // undefined value.
    i32 word = 0;
    StateHolder_GetInt(holder, &word, slot++);
    MOD_SetInt(v, at, word);
  }
  for (u32 at : kHolderTimes) {
    float t = 0.0f;
    StateHolder_GetFloat(holder, &t, slot++);
    if (t != 0.0f) t += AI_EvalFunc_TIMEGet_C();
    MOD_SetFloat(v, at, t);
  }
}

void DialogueSequencer_25_UpdateResume(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  if (u8* v = Vars(frame.Instance())) UpdateResume(v);
}

void DialogueSequencer_25_Resume(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  Scene s = DLGSEQ_Scene(DLGSEQ25_gst_Member, object, v);
  // The mark stands for a store taken after channel 32's interaction but before one-shot 19 came.
  if (!Said(s, DLGSEQ25_C_ResumeBit)) return;
  Release(s);
  // Puts the companion straight at reference 160, the place Os19 then sends it to, so the scene
  // carries on from there.
  Place(s, 160);
  Os19(s);
  // Os19 does not set its received bit; Dispatch normally does. Here it is set by hand, which also
  // keeps the next UpdateResume from setting the mark again.
  SetBit(v, kOneShot, 19, true);
  SetSaid(s, DLGSEQ25_C_ResumeBit, false);
}

void DialogueSequencer_25_TestOneShot(OBJ_tdst_GameObject* o, i32* out, i32 n) { TestProc(o, kOneShot, out, n); }
void DialogueSequencer_25_SetOneShot(OBJ_tdst_GameObject* o, i32 n, i32 on) { SetProc(o, kOneShot, n, on); }
void DialogueSequencer_25_TestRunning(OBJ_tdst_GameObject* o, i32* out, i32 n) { TestProc(o, kRunning, out, n); }
// Setting a running bit this way starts no clock, so the phase measures its wait from whatever
// time its clock already holds.
void DialogueSequencer_25_SetRunning(OBJ_tdst_GameObject* o, i32 n, i32 on) { SetProc(o, kRunning, n, on); }
void DialogueSequencer_25_TestInside(OBJ_tdst_GameObject* o, i32* out, i32 n) { TestProc(o, kInside, out, n); }
void DialogueSequencer_25_SetInside(OBJ_tdst_GameObject* o, i32 n, i32 on) { SetProc(o, kInside, n, on); }
void DialogueSequencer_25_TestSaid(OBJ_tdst_GameObject* o, i32* out, i32 n) { TestProc(o, kSaid, out, n); }
void DialogueSequencer_25_SetSaid(OBJ_tdst_GameObject* o, i32 n, i32 on) { SetProc(o, kSaid, n, on); }
void DialogueSequencer_25_TestEntered(OBJ_tdst_GameObject* o, i32* out, i32 n) { TestProc(o, kEntered, out, n); }
void DialogueSequencer_25_SetEntered(OBJ_tdst_GameObject* o, i32 n, i32 on) { SetProc(o, kEntered, n, on); }
void DialogueSequencer_25_TestRunningOneShot(OBJ_tdst_GameObject* o, i32* out, i32 n) {
  TestProc(o, kRunningOneShot, out, n);
}

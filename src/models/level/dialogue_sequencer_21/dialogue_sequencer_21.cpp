/*
 * Plays the scene of voice series 21: messages sent to the sequencer become spoken lines and moves
 * of the companion. HandleMessages gives a message to the shared dispatcher only while the gate is
 * open; the actions themselves are found through kChannelTable and kOneShotTable by the two
 * procedures named in DLGSEQ21_gst_Member. The actions share bit words (entered, received, said,
 * running) and clocks in the model's variables. An action that needs time starts a clock and sets
 * a running bit, and RunPhases then calls its phase until that bit is cleared.
 */
#include "models/level/dialogue_sequencer_21/dialogue_sequencer_21.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_manager/io_manager.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

constexpr u32 kGsStage = 232, kGsTalk = 236;  // game-state ints
constexpr i32 kStage = 8;
constexpr u32 kHeroHealth = 412;  // the hero's int
constexpr i32 kReadyBit = 21;
constexpr i32 kNotifyId = 110, kSpeakerId = 116;

// Rows go by rising byte position, as in the header. Some positions, such as 64 and 68, have no
// row.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ21_C_FollowStart, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_FollowStart"},
    {DLGSEQ21_C_WaitStart15, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_WaitStart15"},
    {DLGSEQ21_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ21_C_Ch9Start, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Ch9Start"},
    {DLGSEQ21_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ21_C_Ch13Start, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Ch13Start"},
    {DLGSEQ21_C_Ch24Start, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Ch24Start"},
    {DLGSEQ21_C_RunningOneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_RunningOneShot"},
    {DLGSEQ21_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ21_C_WaitStart, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_WaitStart"},
    {DLGSEQ21_C_Ch10Start, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Ch10Start"},
    {DLGSEQ21_C_Ch29Start, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Ch29Start"},
    {DLGSEQ21_C_Said, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said"},
    {DLGSEQ21_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ21_C_Notify, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify"},
    {DLGSEQ21_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ21_C_Ref72, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref72"},
    {DLGSEQ21_C_Ref76, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref76"},
    {DLGSEQ21_C_Place80, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Place80"},
    {DLGSEQ21_C_Ref84, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref84"},
    {DLGSEQ21_C_Ref88, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref88"},
    {DLGSEQ21_C_Ref96, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref96"},
    {DLGSEQ21_C_Ref104, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref104"},
    {DLGSEQ21_C_Ref108, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref108"},
    {DLGSEQ21_C_Ref120, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref120"},
    {DLGSEQ21_C_Ref132, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref132"},
    {DLGSEQ21_C_Ref136, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref136"},
    {DLGSEQ21_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ21_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};

// Ch10Start and WaitStart have kind Time because they hold clock readings, unlike the bit words.
// The Inside word has no slot, so the stored state does not tell which channels the hero stands
// in.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ21_C_Entered, MOD_SlotKind::Int},   {DLGSEQ21_C_Running, MOD_SlotKind::Int},
    {DLGSEQ21_C_RunningOneShot, MOD_SlotKind::Int}, {DLGSEQ21_C_OneShot, MOD_SlotKind::Int},
    {DLGSEQ21_C_Said, MOD_SlotKind::Int},      {DLGSEQ21_C_Ch10Start, MOD_SlotKind::Time},
    {DLGSEQ21_C_WaitStart, MOD_SlotKind::Time},
};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ21_gst_Member, instance); }

// The key is resolved again only when the stamp asks for it. Stamp and word must therefore stay a
// pair, kept in statics and used for a single key; two keys sharing a pair would get each other's
// object.
OBJ_tdst_GameObject* Cached(u32 key, MOD_tdst_ProcStamp& stamp, u32& word) {
  if (stamp.MustResolve()) word = MOD_ResolveObject(key);
  return MOD_Object(word);
}

// The answer comes back through out, which starts at 0, so an answer that is not written counts as
// a closed gate.
bool GateOpen() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_manager = 0;
  i32 out = 0;
  Actor_Manager_TestFlag(Cached(DLGSEQ21_C_ActorManagerKey, s_stamp, s_manager), &out, DLGSEQ21_C_GateBit);
  return out != 0;
}

bool HeroInAction382Or383() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_mechanism = 0;
  i32 out = 0;
  IO_HeroInAction382Or383(Cached(DLGSEQ21_C_MechanismKey, s_stamp, s_mechanism), &out);
  return out != 0;
}

// The words the lines name.
u32 H(const Scene& s) { return s.hero; }
// A zero word means there is no companion, which is why many actions test it before they do
// anything else.
u32 C(const Scene& s) { return s.companion; }
u32 S() { return DLGSEQ_Refs().speaker; }
void V(u32 who, i32 bank, i32 line, float delay) { DLGSEQ_Say(who, bank, line, delay); }

bool Said(const Scene& s, i32 b) { return DLGSEQ_Bit(s.v, DLGSEQ21_C_Said, b); }
void SetSaid(Scene& s, i32 b) { DLGSEQ_SetBit(s.v, DLGSEQ21_C_Said, b, true); }
// A one-shot's received bit is set after its action has run. Inside Os1, for example, Done(s, 1)
// is false at the first receipt and true at a repeat.
bool Done(const Scene& s, i32 n) { return DLGSEQ_Bit(s.v, DLGSEQ21_C_OneShot, n); }
bool Entered(const Scene& s, i32 c) { return DLGSEQ_Bit(s.v, DLGSEQ21_C_Entered, c); }
void Run(Scene& s, i32 c, bool on) { DLGSEQ_SetBit(s.v, DLGSEQ21_C_Running, c, on); }
void RunOneShot(Scene& s, i32 n, bool on) { DLGSEQ_SetBit(s.v, DLGSEQ21_C_RunningOneShot, n, on); }
void StartClock(Scene& s, u32 at) { MOD_SetFloat(s.v, at, AI_EvalFunc_TIMEGet_C()); }
// A clock holds the time at which it was started. One started at 100.0 and asked for 20 seconds
// answers yes from about 120.0 on.
bool Since(const Scene& s, u32 at, float seconds) {
  return AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(s.v, at), seconds) != 0;
}
OBJ_tdst_GameObject* Ref(const Scene& s, u32 at) { return MOD_Object(MOD_GetObjectWord(s.v, at)); }
void GoTo(const Scene& s, u32 at) { DLGSEQ_GoTo(s, Ref(s, at)); }
// Tests the hero's movement against the positive x axis. Leave actions use it to choose between
// sending the companion to a fixed target and letting it follow.
bool East(const Scene& s) { return DLGSEQ_HeroMoves(s, MATH_tdst_Vector{1.0f, 0.0f, 0.0f}); }
bool QueueEmpty() { return AI_EvalFunc_SNDVoiceQueueEmpty_C() != 0; }

// The hub object of the key: released and sent to walk to it.
void WalkToKey(Scene& s, i32 key) {
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(key)) {
    DLGSEQ_Release(s);
    DLGSEQ_GoTo(s, x);
  }
}

// ---------------------------------------------------------------------------
// Channels

void Ch0First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  GoTo(s, DLGSEQ21_C_Ref72);
  DLGSEQ_Set120(s, 0);
}
void Ch1First(Scene& s) { V(H(s), 210101, 5, 4.0f); }
void Ch2First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Set120(s, 1);
  V(C(s), 210101, 3, 0.1f);
  V(H(s), 210101, 4, 0.1f);
}
// The target depends on one-shots 13 and 15. Before both it is Ref72, and after 15 alone it is
// Ref76. Once 13 has come, the companion goes to Ref76 only if the hero leaves along positive x,
// and otherwise follows him.
void Ch2Leave(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  if (Done(s, 13)) {
    if (East(s))
      GoTo(s, DLGSEQ21_C_Ref76);
    else
      DLGSEQ_Follow(s);
  } else {
    GoTo(s, Done(s, 15) ? DLGSEQ21_C_Ref76 : DLGSEQ21_C_Ref72);
  }
}
void Ch3Every(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  if (Done(s, 13)) {
    GoTo(s, DLGSEQ21_C_Ref84);
  } else {
    DLGSEQ_Set120(s, 0);
    GoTo(s, DLGSEQ21_C_Ref136);
  }
}
void Ch4First(Scene& s) {
  if (!C(s)) return;
  if (Done(s, 13)) {
    V(C(s), 210102, 14, 1.0f);
    DLGSEQ_Release(s);
    GoTo(s, DLGSEQ21_C_Ref88);
  } else {
    DLGSEQ_Timer(s, 1);
  }
  V(H(s), 210102, 15, 0.1f);
}
// A first entry comes once, so entering before one-shot 13 uses up this action without a line. The
// same holds for Ch6First.
void Ch5First(Scene& s) {
  if (!C(s) || !Done(s, 13)) return;
  V(C(s), 210201, 2, 0.1f);
  DLGSEQ_Notify(s, S(), kSpeakerId);
}
void Ch6First(Scene& s) {
  if (Done(s, 13)) V(H(s), 210201, 1, 1.5f);
}
void Ch7First(Scene& s) {
  if (Global_GameStateInt(kGsTalk) == 0) V(H(s), 450101, 0, 0.1f);
}
void Ch8First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, DLGSEQ21_C_Place80));
  V(C(s), 210301, 0, 0.1f);
}
// Waits for one-shot 1 and then acts on a single entry, with bit 9 as the guard. Bit 9 also turns
// off Ch10Leave, so the companion is not called away from the interaction begun here.
void Ch8Every(Scene& s) {
  if (!Done(s, 1) || Said(s, 9)) return;
  SetSaid(s, 9);
  SetSaid(s, 10);
  // Os1 clears these two bits as well. Clearing them again covers a phase that was armed by a
  // first entry to channel 9 or 10 made after that one-shot.
  Run(s, 9, false);
  Run(s, 10, false);
  V(C(s), 210301, 8, 0.1f);
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2)) {
    DLGSEQ_Release(s);
    DLGSEQ_Interact(s, x);
    Run(s, 12, false);
    DLGSEQ_Notify(s, MOD_GetObjectWord(s.v, DLGSEQ21_C_Notify), kNotifyId);
  }
}
void Ch9First(Scene& s) { Run(s, 9, true); }
void Ch9Every(Scene& s) {
  if (!C(s)) return;
  if (Entered(s, 10) && !Done(s, 1)) {
    if (!Said(s, 8)) {
      V(C(s), 210301, 3, 0.1f);
      SetSaid(s, 8);
    }
    StartClock(s, DLGSEQ21_C_Ch9Start);
    SetSaid(s, 15);
  }
  // Bit 6 tells which of channels 9 and 10 was entered last: Ch10Every sets it and this clears it.
  // Ch9Phase needs it clear and Ch10Phase needs it set, so the two are never due together.
  DLGSEQ_SetBit(s.v, DLGSEQ21_C_Said, 6, false);
}
void Ch9Phase(Scene& s) {
  if (!C(s) || Said(s, 6) || !Said(s, 15) || !Since(s, DLGSEQ21_C_Ch9Start, 20.0f) || Said(s, 5)) return;
  V(C(s), 210301, 4, 0.1f);
  Run(s, 9, false);
  SetSaid(s, 5);
}
void Ch10First(Scene& s) {
  if (!C(s)) return;
  V(C(s), 210301, 1, 0.1f);
  Run(s, 10, true);
}
void Ch10Every(Scene& s) {
  SetSaid(s, 6);
  StartClock(s, DLGSEQ21_C_Ch10Start);
}
// Acts only after one-shot 1 and before one-shot 18, while channel 13 has not been entered.
// Outside that stretch the companion's moves belong to other actions.
void Ch10Leave(Scene& s) {
  if (Done(s, 18) || !Done(s, 1) || Said(s, 9) || Entered(s, 13)) return;
  DLGSEQ_Release(s);
  if (East(s)) {
    GoTo(s, DLGSEQ21_C_Ref132);
  } else {
    DLGSEQ_Follow(s);
    DLGSEQ_Set1604(s, 1);
  }
}
// The wait counts from the latest entry to channel 10, since Ch10Every restarts the clock each
// time. Entries at seconds 5 and 18 put the line at second 38, if the hero has not gone to channel
// 9 meanwhile.
void Ch10Phase(Scene& s) {
  if (!C(s) || !Said(s, 6) || !Since(s, DLGSEQ21_C_Ch10Start, 20.0f)) return;
  V(C(s), 210301, 2, 0.1f);
  Run(s, 10, false);
}
// One-shots 1 and 18 may come in either order. The first entry after both speaks, as long as
// channel 13 has not been entered, and bit 7 keeps later entries silent.
void Ch11Every(Scene& s) {
  if (!C(s) || Entered(s, 13) || !Done(s, 1) || !Done(s, 18) || Said(s, 7)) return;
  V(C(s), 210301, 7, 1.0f);
  SetSaid(s, 7);
}
void Ch12First(Scene& s) {
  if (!Done(s, 18) || Entered(s, 13) || !Done(s, 1)) return;
  DLGSEQ_Release(s);
  GoTo(s, DLGSEQ21_C_Ref96);
}
void Ch13First(Scene& s) {
  if (!C(s)) return;
  V(S(), 210401, 0, 2.0f);
  V(S(), 210401, 1, 0.1f);
  DLGSEQ_Set1604(s, 0);
}
// Entries before one-shot 19 pass without effect and do not use the action up. The first one after
// it speaks, sets bit 11 and arms phase 13.
void Ch13Repeat(Scene& s) {
  if (!C(s) || !Done(s, 19) || Said(s, 11)) return;
  V(C(s), 210401, 6, 0.1f);
  V(H(s), 210401, 7, 0.1f);
  StartClock(s, DLGSEQ21_C_Ch13Start);
  Run(s, 13, true);
  SetSaid(s, 11);
}
// One-shot 5 makes the speaker's line needless, so it is checked when the 15 seconds are over. The
// running bit is cleared in both cases, which makes this a single decision.
void Ch13Phase(Scene& s) {
  if (!C(s) || !Since(s, DLGSEQ21_C_Ch13Start, 15.0f)) return;
  if (!Done(s, 5)) V(S(), 210401, 8, 0.1f);
  Run(s, 13, false);
}
void Ch14First(Scene& s) {
  if (!C(s)) return;
  V(C(s), 210401, 2, 1.0f);
  V(H(s), 210401, 3, 0.1f);
  DLGSEQ_Release(s);
  GoTo(s, DLGSEQ21_C_Ref96);
  DLGSEQ_Set120(s, 0);
}
void Ch15Leave(Scene& s) {
  DLGSEQ_Release(s);
  if (East(s))
    GoTo(s, DLGSEQ21_C_Ref120);
  else
    DLGSEQ_Follow(s);
}
void Ch17First(Scene& s) { DLGSEQ_Set120(s, 1); }
void Ch18First(Scene& s) {
  if (!C(s) || Said(s, 1)) return;
  V(C(s), 210101, 0, 0.1f);
  SetSaid(s, 1);
}
void Ch19First(Scene& s) {
  if (C(s) && !Done(s, 13)) V(C(s), 210102, 2, 0.1f);
}
void Ch20Every(Scene& s) {
  if (!C(s) || !Done(s, 13) || Said(s, 2)) return;
  V(C(s), 210102, 8, 0.1f);
  SetSaid(s, 2);
}
// One-shot 14 removes only the two lines; the companion walks to Ref108 either way.
void Ch21First(Scene& s) {
  if (!C(s)) return;
  if (!Done(s, 14)) {
    V(C(s), 210401, 28, 1.5f);
    V(H(s), 210401, 13, 1.0f);
  }
  DLGSEQ_Release(s);
  GoTo(s, DLGSEQ21_C_Ref108);
  DLGSEQ_Set120(s, 1);
}
// Needs one-shot 14 without one-shot 12, and bit 3 limits it to one entry. It then arms the 30
// second wait of Ch21Phase.
void Ch21Every(Scene& s) {
  if (!C(s) || Done(s, 12) || !Done(s, 14) || Said(s, 3)) return;
  V(C(s), 210401, 16, 0.1f);
  SetSaid(s, 3);
  Run(s, 21, true);
  StartClock(s, DLGSEQ21_C_WaitStart);
}
// WaitStart is also restarted by one-shots 3, 5, 7 and 9. If channel 21 arms this wait at second 0
// and one-shot 9 comes at second 10, the line is due at second 40 and not 30.
void Ch21Phase(Scene& s) {
  if (!Since(s, DLGSEQ21_C_WaitStart, 30.0f) || Done(s, 12)) return;
  V(C(s), 210401, 30, 0.1f);
  Run(s, 21, false);
}
// One-shots 21 and 22 have no action of their own; their received bits are what this entry waits
// for, together with 14.
void Ch23First(Scene& s) {
  if (!C(s) || !Done(s, 21) || !Done(s, 22) || !Done(s, 14) || Said(s, 22)) return;
  V(C(s), 210401, 15, 0.6f);
  SetSaid(s, 22);
}
// Bit 16 limits the line to one entry after one-shot 13, and bit 17 does the same for arming phase
// 24.
void Ch24Every(Scene& s) {
  if (!C(s) || !Done(s, 13) || Said(s, 16)) return;
  V(C(s), 210102, 3, 0.1f);
  SetSaid(s, 16);
  if (Said(s, 17)) return;
  Run(s, 24, true);
  SetSaid(s, 17);
  StartClock(s, DLGSEQ21_C_Ch24Start);
}
void Ch24Phase(Scene& s) {
  if (!Since(s, DLGSEQ21_C_Ch24Start, 3.0f) || Said(s, 18) || Done(s, 20)) return;
  V(C(s), 210102, 7, 0.1f);
  SetSaid(s, 18);
  Run(s, 24, false);
}
void Ch25Every(Scene& s) {
  if (!Done(s, 13) || Said(s, 19)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
  V(C(s), 210102, 4, 0.1f);
  SetSaid(s, 19);
}
void Ch26First(Scene& s) { V(C(s), 210201, 0, 1.0f); }
// The two lines are dropped when other voices are still queued, but the phase is armed either way,
// so the later lines can still come.
void Ch27First(Scene& s) {
  if (QueueEmpty()) {
    V(C(s), 210001, 0, 0.1f);
    V(C(s), 210001, 1, 0.1f);
  }
  Run(s, 27, true);
}
// Runs only while the hero is inside the channel; the running bit stays.
void Ch27Phase(Scene& s) {
  if (!DLGSEQ_Bit(s.v, DLGSEQ21_C_Inside, 27)) return;
  if (Said(s, 20) || !HeroInAction382Or383()) return;
  // A busy queue drops these lines too. Bit 20 is set all the same, so they are not tried again.
  if (QueueEmpty()) {
    V(C(s), 210001, 2, 0.1f);
    V(H(s), 210001, 3, 2.5f);
  }
  SetSaid(s, 20);
  Run(s, 27, false);
}
void Ch28Every(Scene& s) {
  if (Said(s, 20)) return;
  V(C(s), 210001, 0, 0.1f);
  V(C(s), 210001, 1, 1.0f);
  if (!HeroInAction382Or383()) return;
  V(C(s), 210001, 2, 0.1f);
  V(H(s), 210001, 3, 0.1f);
  V(H(s), 210001, 4, 3.0f);
  SetSaid(s, 20);
}
void Ch29First(Scene& s) {
  V(S(), 210401, 19, 0.1f);
  StartClock(s, DLGSEQ21_C_Ch29Start);
}
// No phase watches this clock, so the line needs a new entry at least 25 seconds after the first
// one. With the first at second 0, an entry at second 10 is silent and one at second 40 speaks,
// unless channel 30 has been entered or bit 23 is set.
void Ch29Repeat(Scene& s) {
  if (Entered(s, 30) || Said(s, 23) || !Since(s, DLGSEQ21_C_Ch29Start, 25.0f)) return;
  V(S(), 210401, 25, 0.1f);
  SetSaid(s, 23);
}
// Before one-shot 13 each entry puts the companion back to following the hero.
void Ch31Every(Scene& s) {
  if (Done(s, 13)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
}

constexpr i32 kChannels = 32;
// The index is the channel number, so rows must keep their places. An empty row does not make a
// channel useless: Ch29Repeat reads the entered bit of channel 30.
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    /* 0 */ {Ch0First, nullptr, nullptr, nullptr},
    /* 1 */ {Ch1First, nullptr, nullptr, nullptr},
    /* 2 */ {Ch2First, nullptr, nullptr, Ch2Leave},
    /* 3 */ {nullptr, nullptr, Ch3Every, nullptr},
    /* 4 */ {Ch4First, nullptr, nullptr, nullptr},
    /* 5 */ {Ch5First, nullptr, nullptr, nullptr},
    /* 6 */ {Ch6First, nullptr, nullptr, nullptr},
    /* 7 */ {Ch7First, nullptr, nullptr, nullptr},
    /* 8 */ {Ch8First, nullptr, Ch8Every, nullptr},
    /* 9 */ {Ch9First, nullptr, Ch9Every, nullptr},
    /* 10 */ {Ch10First, nullptr, Ch10Every, Ch10Leave},
    /* 11 */ {nullptr, nullptr, Ch11Every, nullptr},
    /* 12 */ {Ch12First, nullptr, nullptr, nullptr},
    /* 13 */ {Ch13First, Ch13Repeat, nullptr, nullptr},
    /* 14 */ {Ch14First, nullptr, nullptr, nullptr},
    /* 15 */ {nullptr, nullptr, nullptr, Ch15Leave},
    /* 16 */ {},
    /* 17 */ {Ch17First, nullptr, nullptr, nullptr},
    /* 18 */ {Ch18First, nullptr, nullptr, nullptr},
    /* 19 */ {Ch19First, nullptr, nullptr, nullptr},
    /* 20 */ {nullptr, nullptr, Ch20Every, nullptr},
    /* 21 */ {Ch21First, nullptr, Ch21Every, nullptr},
    /* 22 */ {},
    /* 23 */ {Ch23First, nullptr, nullptr, nullptr},
    /* 24 */ {nullptr, nullptr, Ch24Every, nullptr},
    /* 25 */ {nullptr, nullptr, Ch25Every, nullptr},
    /* 26 */ {Ch26First, nullptr, nullptr, nullptr},
    /* 27 */ {Ch27First, nullptr, nullptr, nullptr},
    /* 28 */ {nullptr, nullptr, Ch28Every, nullptr},
    /* 29 */ {Ch29First, Ch29Repeat, nullptr, nullptr},
    /* 30 */ {},
    /* 31 */ {nullptr, nullptr, Ch31Every, nullptr},
};

// The index is again the channel number. Each channel whose running bit is set by an action has
// its phase here: 9, 10, 13, 21, 24 and 27.
constexpr DLGSEQ_tdpfn_Action kChannelPhases[kChannels] = {
    nullptr, nullptr, nullptr,   nullptr, nullptr,   nullptr,   nullptr, nullptr,   nullptr, Ch9Phase, Ch10Phase,
    nullptr, nullptr, Ch13Phase, nullptr, nullptr,   nullptr,   nullptr, nullptr,   nullptr, nullptr,  Ch21Phase,
    nullptr, nullptr, Ch24Phase, nullptr, nullptr,   Ch27Phase, nullptr, nullptr,   nullptr, nullptr,
};

// ---------------------------------------------------------------------------
// One-shots (the received bit is set after the action)

void Os1(Scene& s) {
  if (!C(s) || Done(s, 1)) return;
  if (Said(s, 5)) {
    V(C(s), 210301, 6, 0.1f);
  } else {
    V(C(s), 210301, 5, 0.1f);
    SetSaid(s, 5);
  }
  // This is where the ready bit is set, together with its two lines. DialogueSequencer_21_IsReady
  // answers 1 from then on.
  if (!Said(s, kReadyBit)) {
    V(C(s), 210301, 11, 2.0f);
    V(H(s), 210301, 10, 0.1f);
    SetSaid(s, kReadyBit);
  }
  DLGSEQ_Release(s);
  GoTo(s, DLGSEQ21_C_Ref132);
  DLGSEQ_Set1604(s, 0);
  Run(s, 9, false);
  Run(s, 10, false);
}
void Os2(Scene& s) {
  if (!C(s)) return;
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(18)) {
    DLGSEQ_Release(s);
    DLGSEQ_Interact(s, x);
    V(H(s), 210301, 9, 0.3f);
  }
}
// One-shots 3, 5, 7 and 9 each arm a phase that ends in an interaction with the hub object one
// number higher: 4, 6, 8 and 10. The one-shots with those even numbers walk the companion to the
// same object.
void Os3(Scene& s) {
  V(S(), 210401, 5, 5.0f);
  RunOneShot(s, 3, true);
  StartClock(s, DLGSEQ21_C_WaitStart);
}
void Os4(Scene& s) {
  if (C(s)) WalkToKey(s, 4);
}
void Os5(Scene& s) {
  RunOneShot(s, 5, true);
  // Stopping phase 13 keeps its waiting line from following the one spoken here.
  Run(s, 13, false);
  StartClock(s, DLGSEQ21_C_WaitStart);
  V(S(), 210401, 9, 5.0f);
}
void Os6(Scene& s) {
  if (!C(s)) return;
  V(S(), 210401, 10, 2.0f);
  WalkToKey(s, 6);
}
void Os7(Scene& s) {
  RunOneShot(s, 7, true);
  StartClock(s, DLGSEQ21_C_WaitStart);
}
void Os8(Scene& s) {
  if (!C(s)) return;
  V(S(), 210401, 27, 2.0f);
  WalkToKey(s, 8);
}
void Os9(Scene& s) {
  RunOneShot(s, 9, true);
  StartClock(s, DLGSEQ21_C_WaitStart);
}
void Os10(Scene& s) {
  if (!C(s)) return;
  V(S(), 210401, 10, 2.0f);
  WalkToKey(s, 10);
}
void Os11(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  GoTo(s, DLGSEQ21_C_Ref104);
}
// Only the first receipt moves the companion. Phase 21 is stopped because the line it waits to
// speak is meant for the time before this one-shot.
void Os12(Scene& s) {
  if (!C(s) || Done(s, 12)) return;
  DLGSEQ_Release(s);
  GoTo(s, DLGSEQ21_C_Ref120);
  DLGSEQ_Set120(s, 0);
  Run(s, 21, false);
}
void Os13(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
  RunOneShot(s, 13, true);
  StartClock(s, DLGSEQ21_C_FollowStart);
}
// Uses its own clock, so the one-shots that share WaitStart cannot delay the phase. The value
// passed to DLGSEQ_Set120 is 0 now and 1 once Os15Phase finds 8 seconds gone.
void Os15(Scene& s) {
  if (!C(s) || Done(s, 15)) return;
  DLGSEQ_Release(s);
  GoTo(s, DLGSEQ21_C_Ref76);
  DLGSEQ_Set120(s, 0);
  V(H(s), 210102, 0, 6.7f);
  V(C(s), 210102, 1, 0.1f);
  StartClock(s, DLGSEQ21_C_WaitStart15);
  RunOneShot(s, 15, true);
}
void Os16(Scene& s) {
  if (!C(s) || Done(s, 16)) return;
  V(H(s), 210102, 9, 0.1f);
  V(C(s), 210102, 10, 0.6f);
  V(H(s), 210102, 11, 1.0f);
  V(C(s), 210102, 12, 0.6f);
  V(H(s), 210102, 13, 0.6f);
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
}
// With a companion present, each receipt cuts the current voice line, but only the first one adds
// the two new lines.
void Os17(Scene& s) {
  if (!C(s)) return;
  MOD_LogCall("AI_EvalFunc_SNDVoiceSkip_C");
  AI_EvalFunc_SNDVoiceSkip_C();
  if (Done(s, 17)) return;
  V(H(s), 210401, 29, 2.0f);
  V(C(s), 210401, 17, 1.0f);
}
void Os18(Scene& s) {
  if (C(s)) WalkToKey(s, 18);
}
// Only the values 0 and 1 of the talk int have a line; with another value the hero stays silent.
void Os23(Scene& s) {
  const i32 talk = Global_GameStateInt(kGsTalk);
  if (talk == 0) V(H(s), 450101, 1, 0.1f);
  if (talk == 1) V(H(s), 450101, 2, 0.1f);
}

constexpr i32 kOneShots = 30;
// The index is the one-shot number. Numbers without an action still matter, because channels test
// the received bits of 14, 19, 20, 21 and 22.
constexpr DLGSEQ_tdpfn_Action kOneShotTable[kOneShots] = {
    nullptr, Os1,  Os2,     Os3,  Os4,  Os5,     Os6,     Os7,     Os8,     Os9,     Os10,    Os11,    Os12,    Os13,    nullptr,
    Os15,    Os16, Os17,    Os18, nullptr, nullptr, nullptr, nullptr, Os23,  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// One-shot phases: the hub object of the key, interacted with once found
// (a key without an object leaves the phase running), after the speaker's
// line when there is one.
struct Voice {
  i32 bank, line;
  float delay;
};
// The object is looked up before the line is spoken, so a phase that has to try again does not
// repeat the line. Callers pass key and n separately since the key is a hub number and n the
// running bit to clear, for example 4 and 3.
void InteractWithKey(Scene& s, i32 key, i32 n, const Voice* say = nullptr) {
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(key);
  if (!x) return;
  if (say) V(S(), say->bank, say->line, say->delay);
  DLGSEQ_Release(s);
  DLGSEQ_Interact(s, x);
  RunOneShot(s, n, false);
}
void Os3Phase(Scene& s) {
  if (C(s) && Since(s, DLGSEQ21_C_WaitStart, 2.0f)) InteractWithKey(s, 4, 3);
}
void Os5Phase(Scene& s) {
  if (Since(s, DLGSEQ21_C_WaitStart, 3.5f) && C(s)) InteractWithKey(s, 6, 5);
}
// The speaker's line waits for the object here, while for one-shots 3 and 5 it is already asked
// for by the one-shot itself.
void Os7Phase(Scene& s) {
  static constexpr Voice kSay{210401, 26, 4.5f};
  if (C(s) && Since(s, DLGSEQ21_C_WaitStart, 4.0f)) InteractWithKey(s, 8, 7, &kSay);
}
void Os9Phase(Scene& s) {
  static constexpr Voice kSay{210401, 5, 3.0f};
  if (C(s) && Since(s, DLGSEQ21_C_WaitStart, 2.0f)) InteractWithKey(s, 10, 9, &kSay);
}
// A busy voice queue drops the line; the phase ends either way.
void Os13Phase(Scene& s) {
  if (!C(s) || !Since(s, DLGSEQ21_C_FollowStart, 5.0f)) return;
  if (QueueEmpty()) {
    i32 health = 0;
    MOD_ReadOtherVar(s.hero, kHeroHealth, &health, 4);
    V(C(s), 210102, health < 75 ? 5 : 6, 0.1f);
  }
  RunOneShot(s, 13, false);
}
void Os15Phase(Scene& s) {
  if (!C(s) || !Since(s, DLGSEQ21_C_WaitStart15, 8.0f)) return;
  DLGSEQ_Set120(s, 1);
  RunOneShot(s, 15, false);
}

// Fifteen is the highest one-shot with a phase, so 16 entries are enough. RunPhases passes the
// same 16 as the count, and the two must change together.
constexpr DLGSEQ_tdpfn_Action kOneShotPhases[16] = {
    nullptr, nullptr, nullptr, Os3Phase, nullptr, Os5Phase,  nullptr, Os7Phase,
    nullptr, Os9Phase, nullptr, nullptr, nullptr, Os13Phase, nullptr, Os15Phase,
};

}  // namespace

const MOD_tdst_Model DLGSEQ21_gst_Model = {"DialogueSequencer_21", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Channel values 32-34 would mark bits 0-2 through the shift mask and
// silence those channels' first entries: the range ends at 32.
const DLGSEQ_tdst_Member DLGSEQ21_gst_Member = {
    &DLGSEQ21_gst_Model,
    0,
    kChannels,
    kOneShots,
    DLGSEQ21_C_OneShot,
    DLGSEQ21_C_Inside,
    DLGSEQ21_C_Entered,
    DLGSEQ21_C_OwnerKey,
    DLGSEQ21_C_Hero,
    DLGSEQ21_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_21_ChannelSwitch,
    DialogueSequencer_21_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_21_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // Without variables no message can be acted on, so the queue is emptied instead.
  if (!v) return AIC_DrainMessages();
  // The companion is read from its actor slot on each call and before the dispatch, so that the
  // actions below work with the present one.
  MOD_SetObjectWord(v, DLGSEQ21_C_Companion, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(1)));
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    // The gate is asked again for each message, so an action that closes it also stops the
    // messages behind it.
    if (GateOpen()) DLGSEQ_Dispatch(DLGSEQ21_gst_Member, object, v, msg, DialogueSequencer_21_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_21_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // One scene serves both passes. Bits changed by a channel phase are therefore already in place
  // when the one-shot phases run.
  Scene s = DLGSEQ_Scene(DLGSEQ21_gst_Member, AI_gpst_CurrentGameObject, v);
  DLGSEQ_RunPhases(s, DLGSEQ21_C_Running, kChannelPhases, kChannels);
  DLGSEQ_RunPhases(s, DLGSEQ21_C_RunningOneShot, kOneShotPhases, 16);
  return MOD_C_Done;
}

int DialogueSequencer_21_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ21_gst_Member, AI_gpst_CurrentGameObject, nullptr, 0);
  return MOD_C_Done;
}

int DialogueSequencer_21_StartUp() {
  const i32 stage = kStage;
  MOD_WriteOtherVar(DLGSEQ_Refs().gameState, kGsStage, &stage, 4);
  DLGSEQ_StartUp(DLGSEQ21_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_21_Store() {
  DialogueSequencer_21_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_21_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // The tables have no guard of their own, so a channel outside 0 to 31 must be turned away before
  // it is used as an index.
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ21_gst_Member, object, v);
  DLGSEQ_RunChannel(DLGSEQ21_gst_Member, kChannelTable[channel], s, channel, on);
}

void DialogueSequencer_21_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // A number without an action returns here. The received bit is not touched in this procedure,
  // with or without an action.
  if (!v || n < 0 || n >= kOneShots || !kOneShotTable[n]) return;
  Scene s = DLGSEQ_Scene(DLGSEQ21_gst_Member, object, v);
  kOneShotTable[n](s);
}

void DialogueSequencer_21_StoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_StoreState(DLGSEQ21_gst_Member, object);
}

void DialogueSequencer_21_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ21_gst_Member, object);
}

// The result is written on every path, and an object without variables reports 0.
void DialogueSequencer_21_IsReady(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  *out = v && DLGSEQ_Bit(v, DLGSEQ21_C_Said, kReadyBit) ? 1 : 0;
}

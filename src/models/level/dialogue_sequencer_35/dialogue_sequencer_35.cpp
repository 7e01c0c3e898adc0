/*
 * Runs a scripted scene in which channel entries, one-shot events and clocks steer a companion and
 * trigger lines. Dispatched messages reach ChannelSwitch and OneShot, whose table entries act at
 * once or set a running bit; RunPhases then carries on the timed parts, including the hero's idle
 * lines, until the bit is cleared. Progress is shared through bit words, so a one-shot received
 * earlier can open a later channel action. A ready flag, worked out from two of those bits, lets
 * the companion be put in its later place on request, and it is refreshed just before the state is
 * stored.
 */
#include "models/level/dialogue_sequencer_35/dialogue_sequencer_35.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/companion/selun/selun.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

// Bit of the Said word that holds the ready flag. UpdateReady derives it from other bits, whereas
// the remaining Said bits are set by the steps they record.
constexpr i32 kReadyBit = 2;
constexpr i32 kNotifyId = 110;
// Keys for DLGSEQ_Lookup. When a lookup gives null, its callers here return before releasing the
// companion or marking progress.
constexpr i32 kHubPlace = 3502, kHubHandOver = 3501, kHubChannel12 = 3503;
constexpr float kFirstChatter = 13.0f;

constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ35_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ35_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ35_C_Running2, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running2"},
    {DLGSEQ35_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ35_C_Said, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said"},
    {DLGSEQ35_C_Time0, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time0"},
    {DLGSEQ35_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ35_C_Ch7Time, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Ch7Time"},
    {DLGSEQ35_C_ChatterRoll, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_ChatterRoll"},
    {DLGSEQ35_C_Notify, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify"},
    {DLGSEQ35_C_ChatterDelay, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_ChatterDelay"},
    {DLGSEQ35_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ35_C_ReadyRequest, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_ReadyRequest"},
    {DLGSEQ35_C_Ref56, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref56"},
    {DLGSEQ35_C_Ref60, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref60"},
    {DLGSEQ35_C_Ref64, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref64"},
    {DLGSEQ35_C_Ref68, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref68"},
    {DLGSEQ35_C_Ref72, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref72"},
    {DLGSEQ35_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ35_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
    {DLGSEQ35_C_Notify2, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify2"},
};

// Said is among the stored words, so the ready bit travels with it. StoreState passes this table
// directly, and the member refers to the same one.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ35_C_Entered, MOD_SlotKind::Int}, {DLGSEQ35_C_Running, MOD_SlotKind::Int},
    {DLGSEQ35_C_Running2, MOD_SlotKind::Int}, {DLGSEQ35_C_OneShot, MOD_SlotKind::Int},
    {DLGSEQ35_C_Said, MOD_SlotKind::Int},    {DLGSEQ35_C_Time0, MOD_SlotKind::Time},
    {DLGSEQ35_C_Ch7Time, MOD_SlotKind::Time},
};

constexpr u32 kForgotten[] = {DLGSEQ35_C_Ref56, DLGSEQ35_C_Ref60, DLGSEQ35_C_Ref64, DLGSEQ35_C_Ref68,
                              DLGSEQ35_C_Ref72};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ35_gst_Member, instance); }

u32 H(const Scene& s) { return s.hero; }
u32 C(const Scene& s) { return s.companion; }
u32 S() { return DLGSEQ_Refs().speaker; }
void V(u32 who, i32 bank, i32 line, float delay) { DLGSEQ_Say(who, bank, line, delay); }

bool Said(const Scene& s, i32 b) { return DLGSEQ_Bit(s.v, DLGSEQ35_C_Said, b); }
void SetSaid(Scene& s, i32 b, bool on = true) { DLGSEQ_SetBit(s.v, DLGSEQ35_C_Said, b, on); }
bool Done(const Scene& s, i32 n) { return DLGSEQ_Bit(s.v, DLGSEQ35_C_OneShot, n); }
bool Entered(const Scene& s, i32 c) { return DLGSEQ_Bit(s.v, DLGSEQ35_C_Entered, c); }
bool Inside(const Scene& s, i32 c) { return DLGSEQ_Bit(s.v, DLGSEQ35_C_Inside, c); }
void Run(Scene& s, i32 c, bool on) { DLGSEQ_SetBit(s.v, DLGSEQ35_C_Running, c, on); }
// Time0 serves the phases of channels 3 and 4 and the idle chatter alike, so starting it for one
// restarts the count for the others. Channel 7 has a clock of its own.
void StartClock(Scene& s, u32 at) { MOD_SetFloat(s.v, at, AI_EvalFunc_TIMEGet_C()); }
bool Since(const Scene& s, u32 at, float seconds) {
  return AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(s.v, at), seconds) != 0;
}
OBJ_tdst_GameObject* Ref(const Scene& s, u32 at) { return MOD_Object(MOD_GetObjectWord(s.v, at)); }

// ---------------------------------------------------------------------------
// Channels

void Ch0First(Scene&) {
  V(S(), 350101, 0, 0.1f);
  V(S(), 350101, 1, 0.1f);
}
void Ch1First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, DLGSEQ35_C_Ref60));
  V(H(s), 350102, 1, 1.0f);
  V(C(s), 350102, 2, 2.0f);
  V(C(s), 350102, 3, 1.0f);
  V(H(s), 350102, 4, 1.0f);
}
void Ch3First(Scene& s) {
  if (!C(s)) return;
  const float x = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
  V(H(s), 350103, x >= 0.5f ? 1 : 0, 0.5f);
  V(C(s), 350103, 2, 1.0f);
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, DLGSEQ35_C_Ref64));
  DLGSEQ_Set120(s, 0);
}
void Ch3Repeat(Scene& s) {
  // Waits for one-shot 4, whose action places the companion at o_Ref68, and happens once because
  // of Said bit 1. The walk back to o_Ref64 is followed by a 7 s phase.
  if (!C(s) || Said(s, 1) || !Done(s, 4)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Set120(s, 0);
  DLGSEQ_GoTo(s, Ref(s, DLGSEQ35_C_Ref64));
  SetSaid(s, 1);
  V(H(s), 350103, 3, 2.5f);
  Run(s, 3, true);
  StartClock(s, DLGSEQ35_C_Time0);
}
void Ch3Phase(Scene& s) {
  if (!C(s) || !Since(s, DLGSEQ35_C_Time0, 7.0f)) return;
  // Replaces the value 0 given when the phase was started, then ends the phase.
  DLGSEQ_Set120(s, 1);
  Run(s, 3, false);
}
void Ch4First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, DLGSEQ35_C_Ref64));
  DLGSEQ_Set120(s, 0);
  V(H(s), 350104, 0, 4.0f);
  V(H(s), 350104, 2, 2.0f);
  Run(s, 4, true);
  StartClock(s, DLGSEQ35_C_Time0);
}
void Ch4Phase(Scene& s) {
  // The walk is ordered again on each run of the phase, ahead of the time check; the 10 s only
  // decide when the phase ends.
  DLGSEQ_GoTo(s, Ref(s, DLGSEQ35_C_Ref68));
  if (!Since(s, DLGSEQ35_C_Time0, 10.0f)) return;
  DLGSEQ_Set120(s, 1);
  Run(s, 4, false);
}
void Ch5Every(Scene& s) {
  // Acts only after channel 7's exchange has begun and while one-shot 1 is still unmarked.
  if (!Said(s, 3) || Done(s, 1)) return;
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(kHubPlace);
  if (!x) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, x);
  // Marking one-shot 1 here keeps this action from repeating and makes UpdateReady yield false.
  // Stopping phase 7 below cancels the hand-over that would otherwise follow 16 s after the
  // exchange.
  DLGSEQ_SetBit(s.v, DLGSEQ35_C_OneShot, 1, true);
  SetSaid(s, 3);
  SetSaid(s, 4);
  Run(s, 7, false);
}
void Ch6First(Scene& s) {
  if (!C(s)) return;
  // The lines are skipped unless mode comes back above 1, but the companion is told to follow in
  // either case.
  i32 mode = 0;
  Selun_GetLife(MOD_Object(C(s)), &mode);
  if (mode > 1) {
    V(C(s), 350105, 0, 0.1f);
    V(H(s), 350105, 1, 0.1f);
    V(C(s), 350105, 2, 0.1f);
  }
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
}
void Ch6Leave(Scene& s) {
  // Once channel 7's exchange has begun, leaving channel 6 must not give the companion a new
  // order.
  if (Said(s, 3)) return;
  DLGSEQ_Release(s);
  // If the hero's movement matches the direction (0, -1, 0) the companion goes to o_Ref68;
  // otherwise it follows.
  if (DLGSEQ_HeroMoves(s, MATH_tdst_Vector{0.0f, -1.0f, 0.0f}))
    DLGSEQ_GoTo(s, Ref(s, DLGSEQ35_C_Ref68));
  else
    DLGSEQ_Follow(s);
}
void Ch7First(Scene& s) { Run(s, 7, true); }
// The exchange while the hero is inside, then the hand-over 16 s after it.
void Ch7Phase(Scene& s) {
  // The hero must be inside while one-shots 0 and 7 have both been received, in whichever order
  // these come about. Said bit 3 lets the exchange start once; until then the phase simply checks
  // again on each run.
  if (Inside(s, 7) && Done(s, 0) && Done(s, 7) && !Said(s, 3)) {
    DLGSEQ_Release(s);
    DLGSEQ_GoTo(s, Ref(s, DLGSEQ35_C_Ref72));
    V(H(s), 350105, 3, 2.0f);
    V(C(s), 350105, 6, 0.5f);
    V(H(s), 350105, 4, 0.5f);
    V(C(s), 350105, 7, 0.5f);
    V(H(s), 350105, 5, 0.5f);
    V(C(s), 350105, 8, 0.5f);
    StartClock(s, DLGSEQ35_C_Ch7Time);
    SetSaid(s, 3);
  }
  // Being inside no longer matters here: an exchange started at 100 s leads to the hand-over from
  // 116 s on. If the lookup fails, running bit 7 stays set and the next run tries again.
  if (!Said(s, 3) || !Since(s, DLGSEQ35_C_Ch7Time, 16.0f)) return;
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(kHubHandOver);
  if (!x) return;
  DLGSEQ_Release(s);
  DLGSEQ_Interact(s, x);
  SetSaid(s, 4);
  Run(s, 7, false);
}
void Ch8First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, DLGSEQ35_C_Ref56));
  DLGSEQ_Set120(s, 0);
}
void Ch9First(Scene& s) { V(H(s), 350100, 0, 0.6f); }
void Ch10First(Scene& s) { V(H(s), 350100, 1, 0.6f); }
void Ch11First(Scene& s) {
  if (!C(s)) return;
  // Stops the idle chatter before the check on channel 3, so it ends even when the lines below are
  // skipped.
  DLGSEQ_SetBit(s.v, DLGSEQ35_C_Running2, 6, false);
  if (Entered(s, 3)) return;
  V(H(s), 350106, 0, 0.1f);
  V(C(s), 350106, 1, 2.0f);
  V(C(s), 350106, 2, 0.1f);
  V(H(s), 350106, 3, 0.4f);
}
void Ch12First(Scene& s) {
  if (!C(s)) return;
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(kHubChannel12);
  // Interaction and notification belong together: without the looked-up object neither takes
  // place.
  if (!x) return;
  DLGSEQ_Release(s);
  DLGSEQ_Interact(s, x);
  DLGSEQ_Notify(s, MOD_GetObjectWord(s.v, DLGSEQ35_C_Notify), kNotifyId);
}
// Channels 13 and 14 lie past the accepted range: no message reaches them.
void Ch13Every(Scene& s) {
  if (!Done(s, 7)) DLGSEQ_Timer(s, 0);
}
void Ch14Every(Scene& s) {
  if (!Done(s, 7)) DLGSEQ_Timer(s, 1);
}

// kChannels is the message range given to the member, while kSwitchChannels bounds ChannelSwitch
// itself, so a direct call can still reach rows 13 and 14.
constexpr i32 kChannels = 13, kSwitchChannels = 15;
// Going by the functions placed in them, the four columns are the actions for first entry,
// repeated entry, every entry and leaving. The row position is the channel number, so rows must
// not be reordered.
constexpr DLGSEQ_tdst_Channel kChannelTable[kSwitchChannels] = {
    /* 0 */ {Ch0First, nullptr, nullptr, nullptr},
    /* 1 */ {Ch1First, nullptr, nullptr, nullptr},
    /* 2 */ {},
    /* 3 */ {Ch3First, Ch3Repeat, nullptr, nullptr},
    /* 4 */ {Ch4First, nullptr, nullptr, nullptr},
    /* 5 */ {nullptr, nullptr, Ch5Every, nullptr},
    /* 6 */ {Ch6First, nullptr, nullptr, Ch6Leave},
    /* 7 */ {Ch7First, nullptr, nullptr, nullptr},
    /* 8 */ {Ch8First, nullptr, nullptr, nullptr},
    /* 9 */ {Ch9First, nullptr, nullptr, nullptr},
    /* 10 */ {Ch10First, nullptr, nullptr, nullptr},
    /* 11 */ {Ch11First, nullptr, nullptr, nullptr},
    /* 12 */ {Ch12First, nullptr, nullptr, nullptr},
    /* 13 */ {nullptr, nullptr, Ch13Every, nullptr},
    /* 14 */ {nullptr, nullptr, Ch14Every, nullptr},
};

// Entry k belongs to bit k of Running. The code sets bits 3, 4 and 7 only, which are the entries
// holding a function.
constexpr DLGSEQ_tdpfn_Action kChannelPhases[8] = {nullptr, nullptr, nullptr, Ch3Phase,
                                                   Ch4Phase, nullptr, nullptr, Ch7Phase};

// The hero's idle lines: the first interval 13 s, later ones 5-15 s; inside
// channel 2 or once channel 11 was entered the interval passes silently.
void Chatter(Scene& s) {
  // Said bit 0 records that the first delay was set, so later runs keep the delay drawn at the end
  // of this function.
  if (!Said(s, 0)) {
    MOD_SetFloat(s.v, DLGSEQ35_C_ChatterDelay, kFirstChatter);
    SetSaid(s, 0);
  }
  if (!Since(s, DLGSEQ35_C_Time0, MOD_GetFloat(s.v, DLGSEQ35_C_ChatterDelay))) return;
  if (!Inside(s, 2) && !Entered(s, 11)) {
    const float x = AI_EvalFunc_MATHRandFloat_C(0.0f, 9.0f);
    MOD_SetFloat(s.v, DLGSEQ35_C_ChatterRoll, x);
    static constexpr i32 kLines[9] = {1, 6, 5, 7, 5, 7, 8, 7, 5};
    i32 line = 5;
    for (i32 i = 0; i < 8; ++i)
      if (x < static_cast<float>(i + 1)) {
        line = kLines[i];
        break;
      }
    V(H(s), 350102, line, 0.1f);
  }
  // Restarted after a silent interval too; otherwise a line would come out as soon as the hero
  // left channel 2.
  StartClock(s, DLGSEQ35_C_Time0);
  MOD_SetFloat(s.v, DLGSEQ35_C_ChatterDelay, AI_EvalFunc_MATHRandFloat_C(5.0f, 15.0f));
}

// Bit 6 of Running2 is switched on by one-shot 6 and off by channel 11.
constexpr DLGSEQ_tdpfn_Action kChatterPhases[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Chatter};

// ---------------------------------------------------------------------------
// One-shots (the received bit is set after the action)

void Os1(Scene& s) {
  if (!C(s)) return;
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(kHubPlace)) {
    DLGSEQ_Release(s);
    DLGSEQ_GoTo(s, x);
  }
}
void Os2(Scene& s) {
  // Since the received bit is set only afterwards, the first call passes this test and a repeated
  // one-shot stays silent.
  if (!C(s) || Done(s, 2)) return;
  V(C(s), 350105, 9, 1.0f);
  V(H(s), 350105, 11, 3.0f);
  DLGSEQ_Notify(s, MOD_GetObjectWord(s.v, DLGSEQ35_C_Notify2), kNotifyId);
}
void Os3(Scene& s) {
  if (C(s)) V(C(s), 350105, 12, 5.0f);
}
void Os4(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, DLGSEQ35_C_Ref68));
}
void Os6(Scene& s) {
  // Starting the clock together with the bit makes the first chatter interval count from this
  // event.
  DLGSEQ_SetBit(s.v, DLGSEQ35_C_Running2, 6, true);
  StartClock(s, DLGSEQ35_C_Time0);
}

constexpr i32 kOneShots = 8;
// One-shots 0, 5 and 7 have no action, yet 0 and 7 still matter: channel 7's phase tests their
// received bits.
constexpr DLGSEQ_tdpfn_Action kOneShotTable[kOneShots] = {nullptr, Os1, Os2, Os3, Os4, nullptr, Os6, nullptr};

// Ready means that channel 7's exchange has begun (Said bit 3) but one-shot 1 is not marked yet.
// With both bits set the flag is cleared again, so a stale flag cannot outlast the move.
void UpdateReady(u8* v) {
  DLGSEQ_SetBit(v, DLGSEQ35_C_Said, kReadyBit,
                DLGSEQ_Bit(v, DLGSEQ35_C_Said, 3) && !DLGSEQ_Bit(v, DLGSEQ35_C_OneShot, 1));
}

}  // namespace

const MOD_tdst_Model DLGSEQ35_gst_Model = {"DialogueSequencer_35", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

const DLGSEQ_tdst_Member DLGSEQ35_gst_Member = {
    &DLGSEQ35_gst_Model,
    3500,
    kChannels,
    kOneShots,
    DLGSEQ35_C_OneShot,
    DLGSEQ35_C_Inside,
    DLGSEQ35_C_Entered,
    DLGSEQ35_C_OwnerKey,
    DLGSEQ35_C_Hero,
    DLGSEQ35_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_35_ChannelSwitch,
    DialogueSequencer_35_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_35_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  // Refreshed first, because both the ready action and the dispatched actions check for a
  // companion.
  MOD_SetObjectWord(v, DLGSEQ35_C_Companion, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(1)));
  // The request is served ahead of the messages and cleared whether or not ReadyAction could do
  // anything, so one request gives one try.
  if (MOD_GetInt(v, DLGSEQ35_C_ReadyRequest)) {
    DialogueSequencer_35_ReadyAction(object);
    MOD_SetInt(v, DLGSEQ35_C_ReadyRequest, 0);
  }
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    DLGSEQ_Dispatch(DLGSEQ35_gst_Member, object, v, msg, DialogueSequencer_35_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_35_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Scene s = DLGSEQ_Scene(DLGSEQ35_gst_Member, AI_gpst_CurrentGameObject, v);
  // Two separate words are run, so the same bit number can mean different things in each. The
  // counts 8 and 7 must match the array lengths.
  DLGSEQ_RunPhases(s, DLGSEQ35_C_Running, kChannelPhases, 8);
  DLGSEQ_RunPhases(s, DLGSEQ35_C_Running2, kChatterPhases, 7);
  return MOD_C_Done;
}

int DialogueSequencer_35_StartUp() {
  DLGSEQ_StartUp(DLGSEQ35_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_35_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ35_gst_Member, AI_gpst_CurrentGameObject, kForgotten,
                  static_cast<i32>(sizeof(kForgotten) / sizeof(kForgotten[0])));
  return MOD_C_Done;
}

int DialogueSequencer_35_Store() {
  DialogueSequencer_35_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_35_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v || channel < 0 || channel >= kSwitchChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ35_gst_Member, object, v);
  DLGSEQ_RunChannel(DLGSEQ35_gst_Member, kChannelTable[channel], s, channel, on);
}

void DialogueSequencer_35_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // Empty table entries are caught here, before the call through the pointer.
  if (!v || n < 0 || n >= kOneShots || !kOneShotTable[n]) return;
  Scene s = DLGSEQ_Scene(DLGSEQ35_gst_Member, object, v);
  kOneShotTable[n](s);
}

// Puts the companion at the looked-up place without waiting for channel 5. It relies on the stored
// ready bit and does not work it out anew, so UpdateReady or StoreState must have run since the
// exchange began.
void DialogueSequencer_35_ReadyAction(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  Scene s = DLGSEQ_Scene(DLGSEQ35_gst_Member, object, v);
  if (!C(s) || !Said(s, kReadyBit)) return;
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(kHubPlace);
  if (!x) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, x);
  SetSaid(s, 3);
  // Marked as received so that channel 5 does not place the companion again and a later
  // UpdateReady keeps the flag off.
  DLGSEQ_SetBit(v, DLGSEQ35_C_OneShot, 1, true);
  SetSaid(s, kReadyBit, false);
}

void DialogueSequencer_35_UpdateReady(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  if (u8* v = Vars(frame.Instance())) UpdateReady(v);
}

// Gives the masked bit, not 0 or 1: ready yields 1 << 2 = 4, so callers should test for nonzero.
// Without variables the answer is 0. The flag is read as last computed.
void DialogueSequencer_35_IsReady(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  *out = v ? static_cast<i32>(static_cast<u32>(MOD_GetInt(v, DLGSEQ35_C_Said)) & (1u << kReadyBit)) : 0;
}

void DialogueSequencer_35_StoreState(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, DLGSEQ35_C_OwnerKey);
  // An owner key of -1 means nothing is stored, and the ready bit is left as it was.
  if (owner == -1) return;
  // Must come before the store, because Said is one of the saved slots and would otherwise carry
  // an outdated ready bit.
  UpdateReady(v);
  MOD_StoreState(v, owner, kSlots, static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])));
}

void DialogueSequencer_35_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ35_gst_Member, object);
}

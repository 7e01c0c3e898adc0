/*
 * Turns messages with values from 2400 into voice lines and companion moves for one level scene.
 * The handler tests the gate and dispatches each message, which reaches a channel's row or a
 * one-shot's action; these speak, move the companion, or set a running bit that RunPhases serves
 * later. Progress lives in bit words: one-shots received, channels entered, channels the hero is
 * inside, phases running, and lines said. Those bits are how one action holds back or unlocks
 * another. Storing first derives two resume bits, and Resume uses them to replay companion moves
 * that were still due.
 */
#include "models/level/dialogue_sequencer_24/dialogue_sequencer_24.h"

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_snd.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

constexpr u32 kGsTalk = 236;  // game-state int
// The companion's ints written directly.
constexpr u32 kCompanionCombat = 120, kCompanionLevelFollow = 1604;
// Bits 0 and 22 are derived by UpdateResume. Bit 22 has two names because the same bit also
// answers IsReady, so clearing it in Resume ends the ready answer too.
constexpr float kRaisedLevel = 5.0f;
// Said bits with a role of their own.
constexpr i32 kResume14 = 0, kResume17 = 22, kReady = 22;
// These bits remember that the hero was in the watched action at the last look, so that
// WatchAction can notice when it ends.
constexpr i32 kWatch2 = 1, kWatch26 = 25;
// Set while the hero is in the area of one-shot 2, 3 or 4, and cleared by one-shot 5, 6 or 7
// respectively.
constexpr i32 kArea2 = 13, kArea3 = 14, kArea4 = 15;
constexpr i32 kAction2 = 88, kAction26 = 593;
constexpr i32 kOneShotPhase = 8;

// Builds one object variable whose name carries its byte position: DLGSEQ24_REF(56) gives position
// 56 and the name o_Ref56.
#define DLGSEQ24_REF(at) {at, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref" #at}
constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ24_C_Ch26Count, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Ch26Count"},
    {DLGSEQ24_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ24_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ24_C_Ch2Count, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Ch2Count"},
    {DLGSEQ24_C_RunningOneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_RunningOneShot"},
    {DLGSEQ24_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ24_C_Said, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said"},
    {DLGSEQ24_C_PhaseTime, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_PhaseTime"},
    {DLGSEQ24_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ24_C_StoredTime, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_StoredTime"},
    {DLGSEQ24_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ24_C_ResumePending, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_ResumePending"},
    DLGSEQ24_REF(56),
    DLGSEQ24_REF(60),
    DLGSEQ24_REF(64),
    DLGSEQ24_REF(68),
    DLGSEQ24_REF(72),
    DLGSEQ24_REF(76),
    DLGSEQ24_REF(80),
    DLGSEQ24_REF(84),
    DLGSEQ24_REF(88),
    DLGSEQ24_REF(92),
    DLGSEQ24_REF(96),
    DLGSEQ24_REF(100),
    DLGSEQ24_REF(104),
    DLGSEQ24_REF(108),
    DLGSEQ24_REF(112),
    DLGSEQ24_REF(116),
    DLGSEQ24_REF(120),
    DLGSEQ24_REF(124),
    DLGSEQ24_REF(128),
    DLGSEQ24_REF(132),
    {DLGSEQ24_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ24_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};
#undef DLGSEQ24_REF

// The inside bits and the two action counters are not listed here, so they are not among the
// values handed over for storing.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ24_C_Entered, MOD_SlotKind::Int},  {DLGSEQ24_C_Running, MOD_SlotKind::Int},
    {DLGSEQ24_C_RunningOneShot, MOD_SlotKind::Int}, {DLGSEQ24_C_OneShot, MOD_SlotKind::Int},
    {DLGSEQ24_C_Said, MOD_SlotKind::Int},     {DLGSEQ24_C_PhaseTime, MOD_SlotKind::Time},
    {DLGSEQ24_C_StoredTime, MOD_SlotKind::Time},
};

// Twenty positions, 56 to 132 in steps of 4, matching the object references in kLayout. The bound
// comes from the header, so a larger bound without new entries would pad the list with zeros, and
// position 0 is not one of these references.
constexpr u32 kForgotten[DLGSEQ24_C_NbRefs] = {56, 60, 64, 68, 72, 76, 80, 84, 88, 92,
                                               96, 100, 104, 108, 112, 116, 120, 124, 128, 132};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ24_gst_Member, instance); }

// The resolved manager is kept between calls and looked up again only when the stamp asks for it.
OBJ_tdst_GameObject* ActorManager() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_manager = 0;
  if (s_stamp.MustResolve()) s_manager = MOD_ResolveObject(DLGSEQ24_C_ActorManagerKey);
  return MOD_Object(s_manager);
}

bool GateOpen() {
  // Starting from 0 makes the gate read as closed if the test writes no answer.
  i32 out = 0;
  Actor_Manager_TestFlag(ActorManager(), &out, DLGSEQ24_C_GateBit);
  return out != 0;
}

u32 H(const Scene& s) { return s.hero; }
u32 C(const Scene& s) { return s.companion; }
u32 S() { return DLGSEQ_Refs().speaker; }
void V(u32 who, i32 bank, i32 line, float delay) { DLGSEQ_Say(who, bank, line, delay); }
// A companion line: none while there is no companion.
void VC(const Scene& s, i32 bank, i32 line, float delay) {
  if (C(s)) V(C(s), bank, line, delay);
}

bool Said(const Scene& s, i32 b) { return DLGSEQ_Bit(s.v, DLGSEQ24_C_Said, b); }
void SetSaid(Scene& s, i32 b, bool on = true) { DLGSEQ_SetBit(s.v, DLGSEQ24_C_Said, b, on); }
bool Done(const Scene& s, i32 n) { return DLGSEQ_Bit(s.v, DLGSEQ24_C_OneShot, n); }
void SetDone(Scene& s, i32 n) { DLGSEQ_SetBit(s.v, DLGSEQ24_C_OneShot, n, true); }
bool Entered(const Scene& s, i32 c) { return DLGSEQ_Bit(s.v, DLGSEQ24_C_Entered, c); }
void Run(Scene& s, i32 c, bool on) { DLGSEQ_SetBit(s.v, DLGSEQ24_C_Running, c, on); }
OBJ_tdst_GameObject* Ref(const Scene& s, u32 at) { return DLGSEQ_Ref(s, at); }
void GoTo(const Scene& s, u32 at) { DLGSEQ_GoTo(s, Ref(s, at)); }
void Place(const Scene& s, u32 at) { DLGSEQ_Place(s, Ref(s, at)); }
void CompanionInt(const Scene& s, u32 at, i32 value) {
  if (C(s)) MOD_WriteOtherVar(C(s), at, &value, 4);
}

// The hero's speed along the direction.
float Dir(const Scene& s, float x, float y) {
  OBJ_tdst_GameObject* hero = MOD_Object(s.hero);
  if (!hero) return 0.0f;
  MATH_tdst_Vector speed{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  return speed.x * x + speed.y * y;
}

i32 AreasInside(const Scene& s) {
  return (Said(s, kArea2) ? 1 : 0) + (Said(s, kArea3) ? 1 : 0) + (Said(s, kArea4) ? 1 : 0);
}

// The count rises each time the hero leaves the action.
void WatchAction(Scene& s, i32 action, u32 counter, i32 bit) {
  if (AI_EvalFunc_ACTGetAction_C(MOD_Object(s.hero)) == action) {
    SetSaid(s, bit);
  } else if (Said(s, bit)) {
    SetSaid(s, bit, false);
    MOD_SetInt(s.v, counter, MOD_GetInt(s.v, counter) + 1);
  }
}

// ---------------------------------------------------------------------------
// One-shots (the received bit is set after the action)

void Os1(Scene& s) { SetSaid(s, 24); }
// One-shots 2-4: the hero inside one more area.
void AreaRemark(Scene& s, i32 n) {
  if (!Done(s, n) && !Said(s, 9)) {
    VC(s, 240202, 4, 4.0f);
    SetSaid(s, 9);
    return;
  }
  const i32 inside = AreasInside(s);
  if (inside == 2 && !Said(s, 10)) {
    VC(s, 240202, 5, 4.0f);
    SetSaid(s, 10);
  }
  if (inside == 3 && !Said(s, 12)) {
    VC(s, 240202, 7, 4.0f);
    SetSaid(s, 12);
  }
}
void EnterArea(Scene& s, i32 n, i32 area) {
  if (!C(s)) return;
  // The area bit must be set before the remark, because AreaRemark counts the area just entered.
  SetSaid(s, area);
  AreaRemark(s, n);
}
void Os2(Scene& s) { EnterArea(s, 2, kArea2); }
void Os3(Scene& s) { EnterArea(s, 3, kArea3); }
void Os4(Scene& s) { EnterArea(s, 4, kArea4); }
// One area left: line 6 once.
void OneAreaLeft(Scene& s) {
  if (AreasInside(s) != 1 || Said(s, 11)) return;
  VC(s, 240202, 6, 0.1f);
  SetSaid(s, 11);
}
void Os5(Scene& s) {
  if (!C(s)) return;
  // Cleared ahead of the progress tests, so the area count stays right even when one-shot 8 has
  // come or one-shot 19 has not and the rest is skipped.
  SetSaid(s, kArea2, false);
  if (Done(s, 8) || !Done(s, 19)) return;
  OneAreaLeft(s);
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2402)) {
    DLGSEQ_Release(s);
    DLGSEQ_GoTo(s, x);
  }
}
void Os6(Scene& s) {
  if (!C(s)) return;
  SetSaid(s, kArea3, false);
  OneAreaLeft(s);
}
void Os7(Scene& s) {
  if (!C(s)) return;
  SetSaid(s, kArea4, false);
  OneAreaLeft(s);
}
void Os8(Scene& s) {
  // The received bit is set only after the action, so the first arrival passes this test and a
  // repeat cannot restart the 60 s wait. The clock is the one channels 3 and 13 also start, so a
  // later start of either moves this wait as well.
  if (!C(s) || Done(s, 8)) return;
  DLGSEQ_StartClock(s, DLGSEQ24_C_PhaseTime);
  DLGSEQ_SetBit(s.v, DLGSEQ24_C_RunningOneShot, kOneShotPhase, true);
}
void Os9Or10(Scene& s) {
  if (!C(s)) return;
  if (Said(s, 19)) {
    VC(s, 240202, 23, 0.6f);
    return;
  }
  VC(s, 240202, 10, 5.0f);
  DLGSEQ_Release(s);
  GoTo(s, 68);
  SetSaid(s, 19);
}
void Os11(Scene& s) {
  if (!C(s)) return;
  VC(s, 240302, 1, 1.0f);
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2412)) {
    DLGSEQ_Release(s);
    DLGSEQ_Interact(s, x);
  }
}
void Os12(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  GoTo(s, 100);
}
void Os14(Scene& s) {
  if (!C(s)) return;
  // The line depends on the object too: if key 2425 finds nothing, she neither moves nor speaks.
  // Resume makes the same lookup before it calls this.
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2425)) {
    DLGSEQ_Release(s);
    DLGSEQ_GoTo(s, x);
    VC(s, 240303, 6, 1.0f);
  }
}
void Os15(Scene& s) { V(H(s), 240202, 24, 5.0f); }
void Os16(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
}
// Channel 23 and Resume also call this directly. They set the received bit themselves, since no
// one-shot message does it for them.
void Os17(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  Place(s, 64);
  DLGSEQ_Set120(s, 1);
}
void Os19(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
  VC(s, 240202, 1, 10.0f);
}
void Os21(Scene& s) {
  // Once channel 24's handover is done (bit 27) nothing here may run, as releasing the companion
  // would undo it.
  if (!C(s) || Said(s, 27)) return;
  MOD_LogCall("AI_EvalFunc_SNDVoiceSkip_C");
  AI_EvalFunc_SNDVoiceSkip_C();
  // The two speaker lines belong to the first arrival; a repeat still skips the current voice and
  // makes her follow.
  if (!Done(s, 21)) {
    V(S(), 240102, 8, 1.5f);
    V(S(), 240102, 9, 0.1f);
  }
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
}
void Os22(Scene& s) { SetSaid(s, 24, false); }
void Os23(Scene& s) { VC(s, 240202, 19, 0.1f); }
void Os24(Scene& s) { VC(s, 240202, 18, 1.0f); }
void Os25(Scene& s) {
  if (Done(s, 25)) return;
  VC(s, 240303, 1, 3.0f);
  V(H(s), 240303, 2, 1.0f);
}
void Os27(Scene& s) {
  const i32 talk = DLGSEQ_GameState(kGsTalk);
  if (talk == 0) V(H(s), 450101, 1, 0.1f);
  if (talk == 1) V(H(s), 450101, 2, 0.1f);
}

constexpr i32 kOneShots = 30;
// The index is the one-shot number. An empty entry means no action, but its received bit can still
// matter: channels 2 and 22 wait for one-shot 18, and channel 15 for one-shots 13 and 26.
constexpr DLGSEQ_tdpfn_Action kOneShotTable[kOneShots] = {
    nullptr, Os1,  Os2,  Os3,  Os4,     Os5,  Os6,  Os7,     Os8,  Os9Or10, Os9Or10, Os11,    Os12,    nullptr, Os14,
    Os15,    Os16, Os17, nullptr, Os19, nullptr, Os21, Os22, Os23, Os24,    Os25,    nullptr, Os27,    nullptr, nullptr,
};

// ---------------------------------------------------------------------------
// Channels

void Ch0First(Scene& s) {
  if (!C(s)) return;
  CompanionInt(s, kCompanionCombat, 1);
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
}
void Ch1Every(Scene& s) {
  if (!Done(s, 9) || !Done(s, 10) || !Done(s, 19) || !Done(s, 15) || Said(s, 2)) return;
  VC(s, 240202, 12, 0.1f);
  SetSaid(s, 2);
}
void Ch1Leave(Scene& s) {
  if (!C(s) || !Done(s, 19)) return;
  // Three cases leave the companion where she is: one-shot 5 came but channel 29 has not yet
  // spoken (bit 6), one-shot 9 or 10 sent her off and channel 6 or 21 has not freed her (bit 8),
  // or channel 20 was entered.
  if (Done(s, 5) && !Said(s, 6)) return;
  if ((Said(s, 19) && !Said(s, 8)) || Entered(s, 20)) return;
  DLGSEQ_Release(s);
  // Movement towards positive x makes her follow. Zero speed counts as the other side and sends
  // her to the object at 96.
  if (Dir(s, 1.0f, 0.0f) > 0.0f)
    DLGSEQ_Follow(s);
  else
    GoTo(s, 96);
}
void Ch2First(Scene& s) { Run(s, 2, true); }
void Ch3First(Scene& s) {
  if (!C(s) || Said(s, 27)) return;
  VC(s, 240102, 2, 2.0f);
  DLGSEQ_Release(s);
  GoTo(s, 56);
  DLGSEQ_StartClock(s, DLGSEQ24_C_PhaseTime);
  Run(s, 3, true);
}
void Ch3Repeat(Scene& s) {
  if (Said(s, 27)) return;
  DLGSEQ_Release(s);
  GoTo(s, 56);
}
void Ch4Every(Scene& s) {
  if (!C(s)) return;
  // The opening exchange plays once, and not at all after one-shot 0. Later entries give one hero
  // line, 3 or 4 with about equal chance, also once (bit 30). Bit 24, set by one-shot 1 and
  // cleared by one-shot 22, holds that line back meanwhile.
  if (Done(s, 0) || Said(s, 31)) {
    if (Said(s, 24) || Said(s, 30)) return;
    const i32 line = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f) < 0.5f ? 3 : 4;
    V(H(s), 240201, line, 1.0f);
    SetSaid(s, 30);
    return;
  }
  VC(s, 240201, 0, 1.0f);
  V(H(s), 240201, 1, 0.1f);
  SetSaid(s, 31);
}
void Ch5Every(Scene& s) {
  if (!C(s) || Entered(s, 27) || !Done(s, 19) || Said(s, 29)) return;
  VC(s, 240202, 2, 0.5f);
  V(H(s), 240202, 3, 0.5f);
  SetSaid(s, 29);
}
void Ch6Every(Scene& s) {
  if (!C(s) || !Entered(s, 27) || Entered(s, 20)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
  // Bit 8 frees channel 1's leave step after one-shot 9 or 10, and lets channel 21 send her to the
  // object at 92.
  SetSaid(s, 8);
}
void Ch7Every(Scene& s) {
  if (!C(s) || !Done(s, 9) || !Done(s, 10) || Said(s, 23)) return;
  VC(s, 240202, 11, 0.1f);
  SetSaid(s, 23);
}
void Ch8First(Scene& s) { VC(s, 2, 5, 0.1f); }
void Ch9First(Scene& s) { VC(s, 240202, Done(s, 19) ? 14 : 15, 0.1f); }
void Ch10First(Scene& s) {
  if (!C(s)) return;
  V(H(s), 240202, 16, 2.0f);
  VC(s, 240202, 17, 0.1f);
}
void Ch11First(Scene& s) {
  if (!C(s)) return;
  VC(s, 240301, 0, 1.0f);
  V(H(s), 240301, 1, 0.1f);
}
void Ch11Every(Scene& s) {
  // Stands in for one-shot 12: if one-shot 11 has come without it, the companion is put at the
  // object at 100 directly and the bit is set, so channel 13 does not place her again.
  if (!Done(s, 11) || Done(s, 12)) return;
  DLGSEQ_Release(s);
  Place(s, 100);
  SetDone(s, 12);
}
void Ch12First(Scene& s) { VC(s, 240302, 0, 3.5f); }
void Ch13First(Scene& s) {
  if (!C(s)) return;
  // She must have reached the object at 100 before going on to the one at 80, so a missing
  // one-shot 12 is made good here first.
  if (!Done(s, 12)) {
    DLGSEQ_Release(s);
    Place(s, 100);
    SetDone(s, 12);
  }
  DLGSEQ_Release(s);
  GoTo(s, 80);
  VC(s, 240302, 2, 1.5f);
  V(H(s), 240302, 4, 0.1f);
  Run(s, 13, true);
  DLGSEQ_StartClock(s, DLGSEQ24_C_PhaseTime);
}
// Reaching channel 14 cancels the reminder that channel 13 would give after 20 s.
void Ch14First(Scene& s) { Run(s, 13, false); }
void Ch15First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  GoTo(s, 88);
  Run(s, 15, true);
}
void Ch16First(Scene& s) {
  if (!C(s)) return;
  VC(s, 240303, 3, 1.5f);
  Global_HoldHeroFor(MOD_Object(DLGSEQ_Refs().global), kRaisedLevel);
  DLGSEQ_Release(s);
  GoTo(s, 104);
  DLGSEQ_Set1604(s, 1);
}
void Ch17Leave(Scene& s) {
  if (!C(s) || Entered(s, 15)) return;
  DLGSEQ_Release(s);
  // The axis is reversed, so a speed of -2 along x gives 2 and she follows. Zero also means follow
  // here, unlike in channel 1. Once channel 15 is entered the step no longer applies.
  if (Dir(s, -1.0f, 0.0f) >= 0.0f)
    DLGSEQ_Follow(s);
  else
    GoTo(s, 112);
}
void Ch18First(Scene& s) { VC(s, 240202, 0, 3.5f); }
void Ch19First(Scene& s) {
  VC(s, 240302, 5, 0.1f);
  CompanionInt(s, kCompanionLevelFollow, 0);
}
void Ch19Leave(Scene& s) {
  if (!C(s) || Entered(s, 15)) return;
  DLGSEQ_Release(s);
  if (Dir(s, -1.0f, 0.0f) > 0.0f)
    GoTo(s, 80);
  else
    DLGSEQ_Follow(s);
}
void Ch20First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  GoTo(s, 84);
}
void Ch21Leave(Scene& s) {
  if (!C(s) || !Entered(s, 27) || Entered(s, 20)) return;
  // Going towards positive y, or standing still, she follows. Going back sends her to the object
  // at 92, but only if bit 8 shows she had been following.
  if (Dir(s, 0.0f, 1.0f) >= 0.0f) {
    DLGSEQ_Release(s);
    DLGSEQ_Follow(s);
    SetSaid(s, 20);
    SetSaid(s, 8);
  } else if (Said(s, 8)) {
    DLGSEQ_Release(s);
    GoTo(s, 92);
  }
}
void Ch22Every(Scene& s) {
  if (Said(s, 27) || !Done(s, 18) || Said(s, 16)) return;
  V(H(s), 240102, 6, 0.1f);
  VC(s, 240102, 7, 0.6f);
  SetSaid(s, 16);
}
void Ch23First(Scene&) { V(S(), 240101, 0, 2.5f); }
void Ch23Every(Scene& s) {
  // Covers the case where the handover of channel 24 is done but one-shot 17 has not come:
  // entering this channel then places her as that one-shot would.
  if (!Said(s, 27) || Done(s, 17)) return;
  Os17(s);
  SetDone(s, 17);
}
void Ch24First(Scene& s) { Run(s, 24, true); }
void Ch25First(Scene& s) {
  if (DLGSEQ_GameState(kGsTalk) == 0) V(H(s), 450101, 0, 0.1f);
}
void Ch26First(Scene& s) { Run(s, 26, true); }
void Ch27First(Scene& s) {
  if (!C(s)) return;
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2402)) {
    DLGSEQ_Release(s);
    DLGSEQ_Place(s, x);
  }
}
void Ch28Leave(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  if (Dir(s, 1.0f, 0.0f) > 0.0f)
    GoTo(s, 104);
  else
    DLGSEQ_Follow(s);
}
void Ch29Every(Scene& s) {
  // Bit 6 keeps this to one time and also lifts channel 1's block after one-shot 5.
  if (!Done(s, 8) || Said(s, 6)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
  VC(s, 240202, 8, 1.0f);
  SetSaid(s, 6);
}

constexpr i32 kChannels = 31;
// The index is the channel number. The four places hold the steps for the first entry, a repeated
// entry, every entry, and leaving; channel 30 has none.
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    /* 0 */ {Ch0First, nullptr, nullptr, nullptr},
    /* 1 */ {nullptr, nullptr, Ch1Every, Ch1Leave},
    /* 2 */ {Ch2First, nullptr, nullptr, nullptr},
    /* 3 */ {Ch3First, Ch3Repeat, nullptr, nullptr},
    /* 4 */ {nullptr, nullptr, Ch4Every, nullptr},
    /* 5 */ {nullptr, nullptr, Ch5Every, nullptr},
    /* 6 */ {nullptr, nullptr, Ch6Every, nullptr},
    /* 7 */ {nullptr, nullptr, Ch7Every, nullptr},
    /* 8 */ {Ch8First, nullptr, nullptr, nullptr},
    /* 9 */ {Ch9First, nullptr, nullptr, nullptr},
    /* 10 */ {Ch10First, nullptr, nullptr, nullptr},
    /* 11 */ {Ch11First, nullptr, Ch11Every, nullptr},
    /* 12 */ {Ch12First, nullptr, nullptr, nullptr},
    /* 13 */ {Ch13First, nullptr, nullptr, nullptr},
    /* 14 */ {Ch14First, nullptr, nullptr, nullptr},
    /* 15 */ {Ch15First, nullptr, nullptr, nullptr},
    /* 16 */ {Ch16First, nullptr, nullptr, nullptr},
    /* 17 */ {nullptr, nullptr, nullptr, Ch17Leave},
    /* 18 */ {Ch18First, nullptr, nullptr, nullptr},
    /* 19 */ {Ch19First, nullptr, nullptr, Ch19Leave},
    /* 20 */ {Ch20First, nullptr, nullptr, nullptr},
    /* 21 */ {nullptr, nullptr, nullptr, Ch21Leave},
    /* 22 */ {nullptr, nullptr, Ch22Every, nullptr},
    /* 23 */ {Ch23First, nullptr, Ch23Every, nullptr},
    /* 24 */ {Ch24First, nullptr, nullptr, nullptr},
    /* 25 */ {Ch25First, nullptr, nullptr, nullptr},
    /* 26 */ {Ch26First, nullptr, nullptr, nullptr},
    /* 27 */ {Ch27First, nullptr, nullptr, nullptr},
    /* 28 */ {nullptr, nullptr, nullptr, Ch28Leave},
    /* 29 */ {nullptr, nullptr, Ch29Every, nullptr},
    /* 30 */ {},
};

// ---------------------------------------------------------------------------
// Phases: a channel's inside step (while the hero is inside its sector),
// then its phase step.

void Ch2Inside(Scene& s) {
  if (!Done(s, 18)) return;
  if (Done(s, 0)) {
    // One-shot 0 ends the watch for good, without the exchange.
    Run(s, 2, false);
    return;
  }
  WatchAction(s, kAction2, DLGSEQ24_C_Ch2Count, kWatch2);
  // The exchange needs two endings of the action: after the first the count is 1 and this returns,
  // after the second it is 2 and the lines play.
  if (MOD_GetInt(s.v, DLGSEQ24_C_Ch2Count) <= 1 || Said(s, 21)) return;
  VC(s, 240102, 0, 0.1f);
  V(H(s), 240102, 1, 0.1f);
  Run(s, 2, false);
  SetSaid(s, 21);
}
void Ch3Phase(Scene& s) {
  // The line waits for 30 s on the shared clock, and one-shot 0 keeps it from being said.
  if (!DLGSEQ_Since(s, DLGSEQ24_C_PhaseTime, 30.0f) || Done(s, 0)) return;
  V(H(s), 240102, 3, 0.1f);
  Run(s, 3, false);
}
void Ch13Phase(Scene& s) {
  if (!DLGSEQ_Since(s, DLGSEQ24_C_PhaseTime, 20.0f)) return;
  VC(s, 240302, 3, 0.1f);
  Run(s, 13, false);
}
void Ch15Inside(Scene& s) {
  if (!C(s) || !Done(s, 26) || !Done(s, 13) || Said(s, 28)) return;
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2414);
  // The running bit is still set at this point, so a missing object only means another try at the
  // next run with the hero inside.
  if (!x) return;
  DLGSEQ_Release(s);
  DLGSEQ_Interact(s, x);
  VC(s, 240303, 0, 1.0f);
  Run(s, 15, false);
  SetSaid(s, 28);
}
// Until the hub holds the object of key 2417, the lines and the gate's
// clearing come again each frame.
void Ch24Inside(Scene& s) {
  // Comes before the tests, so it is repeated at each run while this phase is active and the hero
  // is inside, even before one-shot 0.
  DLGSEQ_Set1604(s, 0);
  if (!Done(s, 0) || Said(s, 27)) return;
  VC(s, 240102, 4, 1.0f);
  VC(s, 240102, 5, 3.0f);
  Actor_Manager_SetFlag(ActorManager(), DLGSEQ24_C_NextGateBit, 0);
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2417);
  if (!x) return;
  DLGSEQ_Release(s);
  DLGSEQ_Interact(s, x);
  Run(s, 24, false);
  // Bit 27 marks the handover. It silences channels 3 and 22 and one-shot 21, and makes one-shot
  // 17 due for UpdateResume and channel 23.
  SetSaid(s, 27);
}
void Ch26Inside(Scene& s) {
  // Entering channel 27 makes the hint pointless and ends the watch; otherwise it comes after the
  // second ending of the action, as in channel 2.
  if (Entered(s, 27)) {
    Run(s, 26, false);
    return;
  }
  WatchAction(s, kAction26, DLGSEQ24_C_Ch26Count, kWatch26);
  if (MOD_GetInt(s.v, DLGSEQ24_C_Ch26Count) <= 1 || Said(s, 26)) return;
  V(H(s), 240202, 22, 0.1f);
  SetSaid(s, 26);
  Run(s, 26, false);
}

constexpr i32 kPhasedChannels = 28;
struct ChannelPhase {
  DLGSEQ_tdpfn_Action pfn_Inside, pfn_Phase;
};
// Indexed by channel, 0 to 27. RunPhases reads it at the number of the running bit, so a new phase
// needs its row at that very place.
constexpr ChannelPhase kChannelPhases[kPhasedChannels] = {
    {}, {}, {Ch2Inside, nullptr}, {nullptr, Ch3Phase}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {nullptr, Ch13Phase},
    {}, {Ch15Inside, nullptr}, {}, {}, {}, {}, {}, {}, {}, {}, {Ch24Inside, nullptr}, {}, {Ch26Inside, nullptr}, {},
};

// One-shot 8's phase: the reminder when neither one-shot 9 nor 10 came in
// 60 s; once one of them came the bit stays and nothing more happens.
void Os8Phase(Scene& s) {
  if (!C(s) || !DLGSEQ_Since(s, DLGSEQ24_C_PhaseTime, 60.0f)) return;
  if (Done(s, 9) || Done(s, 10)) return;
  VC(s, 240202, 9, 0.1f);
  DLGSEQ_SetBit(s.v, DLGSEQ24_C_RunningOneShot, kOneShotPhase, false);
}

// Both bits are written either way, so an old resume bit is cleared once its one-shot has come.
// With bit 27 set and one-shot 17 missing, bit 22 becomes 1; after one-shot 17 it becomes 0. Bit 0
// follows bit 28 and one-shot 14 in the same way.
void UpdateResume(u8* v) {
  DLGSEQ_SetBit(v, DLGSEQ24_C_Said, kResume17,
                DLGSEQ_Bit(v, DLGSEQ24_C_Said, 27) && !DLGSEQ_Bit(v, DLGSEQ24_C_OneShot, 17));
  DLGSEQ_SetBit(v, DLGSEQ24_C_Said, kResume14,
                DLGSEQ_Bit(v, DLGSEQ24_C_Said, 28) && !DLGSEQ_Bit(v, DLGSEQ24_C_OneShot, 14));
}

}  // namespace

const MOD_tdst_Model DLGSEQ24_gst_Model = {"DialogueSequencer_24", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// The value 2400 is the first message value of this sequencer, the same base the handler uses for
// its gate test. The bit word positions must match those the helpers above use.
const DLGSEQ_tdst_Member DLGSEQ24_gst_Member = {
    &DLGSEQ24_gst_Model,
    2400,
    kChannels,
    kOneShots,
    DLGSEQ24_C_OneShot,
    DLGSEQ24_C_Inside,
    DLGSEQ24_C_Entered,
    DLGSEQ24_C_OwnerKey,
    DLGSEQ24_C_Hero,
    DLGSEQ24_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_24_ChannelSwitch,
    DialogueSequencer_24_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_24_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // Without variables the messages are still drained, so they do not pile up.
  if (!v) return AIC_DrainMessages();
  DLGSEQ_RefreshCompanion(DLGSEQ24_gst_Member, v);
  // Runs ahead of the messages, so that new events act on a companion already brought back to her
  // place.
  if (MOD_GetInt(v, DLGSEQ24_C_ResumePending)) {
    DialogueSequencer_24_Resume(object);
    MOD_SetInt(v, DLGSEQ24_C_ResumePending, 0);
  }
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    // Only the sequencer's own range is subject to the gate; other values are dispatched even
    // while it is closed. A gated message that meets a closed gate is dropped, not kept for later.
    const bool gated = msg.i_Value >= 2400 && msg.i_Value < 2400 + DLGSEQ_C_Span;
    if (gated && !GateOpen()) return;
    DLGSEQ_Dispatch(DLGSEQ24_gst_Member, object, v, msg, DialogueSequencer_24_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_24_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Scene s = DLGSEQ_Scene(DLGSEQ24_gst_Member, AI_gpst_CurrentGameObject, v);
  for (i32 c = 0; c < kPhasedChannels; ++c) {
    // Inside steps need the hero in the sector, while phase steps run wherever he is, so the waits
    // of channels 3 and 13 go on after he leaves. The gate is not tested here, so a phase once
    // started continues while it is closed.
    if (!DLGSEQ_Bit(v, DLGSEQ24_C_Running, c)) continue;
    const ChannelPhase& p = kChannelPhases[c];
    if (p.pfn_Inside && DLGSEQ_Bit(v, DLGSEQ24_C_Inside, c)) p.pfn_Inside(s);
    if (p.pfn_Phase) p.pfn_Phase(s);
  }
  if (DLGSEQ_Bit(v, DLGSEQ24_C_RunningOneShot, kOneShotPhase)) Os8Phase(s);
  return MOD_C_Done;
}

int DialogueSequencer_24_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ24_gst_Member, AI_gpst_CurrentGameObject, kForgotten, DLGSEQ24_C_NbRefs);
  return MOD_C_Done;
}

int DialogueSequencer_24_StartUp() {
  DLGSEQ_StartUp(DLGSEQ24_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_24_Store() {
  DialogueSequencer_24_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_24_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ24_gst_Member, object, v);
  // The bounds test above protects the table lookup; the row and the on value then decide which
  // step runs.
  DLGSEQ_RunChannel(DLGSEQ24_gst_Member, kChannelTable[channel], s, channel, on);
}

void DialogueSequencer_24_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v || n < 0 || n >= kOneShots || !kOneShotTable[n]) return;
  Scene s = DLGSEQ_Scene(DLGSEQ24_gst_Member, object, v);
  // Runs the action alone. The received bit is not set here, which is why actions can test Done to
  // tell a first arrival from a repeat.
  kOneShotTable[n](s);
}

// The inner block ends the procedure frame before the shared store is called. An owner key of -1
// means there is nothing to store under, and the resume bits are left as they were.
void DialogueSequencer_24_StoreState(OBJ_tdst_GameObject* object) {
  {
    MOD_ProcFrame frame(object);
    u8* v = Vars(frame.Instance());
    if (!v || MOD_GetInt(v, DLGSEQ24_C_OwnerKey) == -1) return;
    UpdateResume(v);
  }
  DLGSEQ_StoreState(DLGSEQ24_gst_Member, object);
}

void DialogueSequencer_24_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ24_gst_Member, object);
}

void DialogueSequencer_24_UpdateResume(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  if (u8* v = Vars(frame.Instance())) UpdateResume(v);
}

// Replays what was due when the resume bits were last derived. One-shot 17's placing comes first,
// so if both are due, one-shot 14's later position is the one that holds.
void DialogueSequencer_24_Resume(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  Scene s = DLGSEQ_Scene(DLGSEQ24_gst_Member, object, v);
  if (Said(s, kResume17)) {
    Os17(s);
    SetDone(s, 17);
    SetSaid(s, kResume17, false);
  }
  if (!Said(s, kResume14)) return;
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2425);
  // Without the object of key 2425 bit 0 stays set and one-shot 14 stays open.
  if (!x) return;
  DLGSEQ_Release(s);
  // Placed at the object first, since Os14 alone would make her walk there from wherever she was
  // restored.
  DLGSEQ_Place(s, x);
  Os14(s);
  SetDone(s, 14);
  SetSaid(s, kResume14, false);
}

// Reports the bit as last derived; it does not call UpdateResume, so a change in bit 27 or
// one-shot 17 shows only after the next update.
void DialogueSequencer_24_IsReady(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  *out = v && DLGSEQ_Bit(v, DLGSEQ24_C_Said, kReady) ? 1 : 0;
}

void DialogueSequencer_24_CountAreasInside(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // Without variables the count is 0; otherwise it lies between 0 and 3.
  if (!v) {
    *out = 0;
    return;
  }
  const Scene s = DLGSEQ_Scene(DLGSEQ24_gst_Member, object, v);
  *out = AreasInside(s);
}

/*
 * Plays a scene of voice lines and companion moves over 31 channels and 25 one-shots, with message
 * values from 2200. TakeMessage holds back the sequencer's own messages while the gate is closed,
 * keeps the two floats a one-shot may carry, and leaves the rest to the shared dispatcher. Actions
 * work together through said, received and entered bits, and through clocks that RunPhases checks
 * on later calls. When the state is stored, a ready bit notes that the companion still has to
 * regroup, and HandleMessages acts on it once after a resume.
 */
#include "models/level/dialogue_sequencer_22/dialogue_sequencer_22.h"

#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/call_log.h"
#include "models/companion/selun/selun.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

constexpr u32 kGsStage = 232;  // game-state int
constexpr i32 kStage = 9;
constexpr i32 kReadyBit = 27;
// The names carry the channel that uses the bit, 14 or 20, while the values are the bit numbers.
constexpr i32 kStoryBit14 = 12, kStoryBit20 = 13;  // the game's story bits
constexpr i32 kNotifyId = 110, kSpeakerId = 116, kRegroupId = 119;
constexpr i32 kOneShotPhase = 16;
constexpr float kNear = 25.0f;

// The variable's name is built from the argument as written, so 68 gives o_Ref68. Pass plain
// numbers: a named constant would put its own name into the string.
#define DLGSEQ22_REF(at) {at, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref" #at}
constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ22_C_ExchangeCount, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ExchangeCount"},
    {DLGSEQ22_C_FullTime, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_FullTime"},
    {DLGSEQ22_C_DrainCount, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_DrainCount"},
    {DLGSEQ22_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ22_C_HintValue, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_HintValue"},
    {DLGSEQ22_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ22_C_HintValue2, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_HintValue2"},
    {DLGSEQ22_C_RunningOneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_RunningOneShot"},
    {DLGSEQ22_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ22_C_Said, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said"},
    {DLGSEQ22_C_Time0, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time0"},
    {DLGSEQ22_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ22_C_Time1, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time1"},
    {DLGSEQ22_C_Notify, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Notify"},
    {DLGSEQ22_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ22_C_ResumePending, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_ResumePending"},
    DLGSEQ22_REF(68),
    DLGSEQ22_REF(72),
    DLGSEQ22_REF(76),
    DLGSEQ22_REF(80),
    DLGSEQ22_REF(84),
    DLGSEQ22_REF(88),
    DLGSEQ22_REF(92),
    DLGSEQ22_REF(96),
    DLGSEQ22_REF(100),
    DLGSEQ22_REF(104),
    DLGSEQ22_REF(108),
    DLGSEQ22_REF(112),
    DLGSEQ22_REF(116),
    DLGSEQ22_REF(120),
    DLGSEQ22_REF(124),
    {DLGSEQ22_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ22_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};
#undef DLGSEQ22_REF

// The two clocks have kind Time and are kept beside the running bits. Inside, the counts and the
// hint values have no slot.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ22_C_Entered, MOD_SlotKind::Int},  {DLGSEQ22_C_Running, MOD_SlotKind::Int},
    {DLGSEQ22_C_RunningOneShot, MOD_SlotKind::Int}, {DLGSEQ22_C_OneShot, MOD_SlotKind::Int},
    {DLGSEQ22_C_Said, MOD_SlotKind::Int},     {DLGSEQ22_C_Time0, MOD_SlotKind::Time},
    {DLGSEQ22_C_Time1, MOD_SlotKind::Time},
};

// Lists the same 15 positions as the reference rows of the layout, for Shutdown. If the declared
// size grew without new entries, the rest would be filled with zeros and name byte position 0.
constexpr u32 kForgotten[DLGSEQ22_C_NbRefs] = {68, 72, 76, 80, 84, 88, 92, 96, 100, 104, 108, 112, 116, 120, 124};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ22_gst_Member, instance); }

// GateOpen and Ch9First both come here, so they share one stamp and one resolved word.
OBJ_tdst_GameObject* ActorManager() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_manager = 0;
  if (s_stamp.MustResolve()) s_manager = MOD_ResolveObject(DLGSEQ22_C_ActorManagerKey);
  return MOD_Object(s_manager);
}

bool GateOpen() {
  i32 out = 0;
  Actor_Manager_TestFlag(ActorManager(), &out, DLGSEQ22_C_GateBit);
  return out != 0;
}

u32 H(const Scene& s) { return s.hero; }
u32 S() { return DLGSEQ_Refs().speaker; }
void V(u32 who, i32 bank, i32 line, float delay) { DLGSEQ_Say(who, bank, line, delay); }
// A companion line: none while there is no companion.
void VC(const Scene& s, i32 bank, i32 line, float delay) {
  if (s.companion) V(s.companion, bank, line, delay);
}

bool Said(const Scene& s, i32 b) { return DLGSEQ_Bit(s.v, DLGSEQ22_C_Said, b); }
void SetSaid(Scene& s, i32 b, bool on = true) { DLGSEQ_SetBit(s.v, DLGSEQ22_C_Said, b, on); }
bool Done(const Scene& s, i32 n) { return DLGSEQ_Bit(s.v, DLGSEQ22_C_OneShot, n); }
// For one-shots whose effect is produced here without a message, so that later tests of Done treat
// them as received.
void SetDone(Scene& s, i32 n) { DLGSEQ_SetBit(s.v, DLGSEQ22_C_OneShot, n, true); }
bool Entered(const Scene& s, i32 c) { return DLGSEQ_Bit(s.v, DLGSEQ22_C_Entered, c); }
void Run(Scene& s, i32 c, bool on) { DLGSEQ_SetBit(s.v, DLGSEQ22_C_Running, c, on); }
void GoTo(const Scene& s, u32 at) { DLGSEQ_GoTo(s, DLGSEQ_Ref(s, at)); }
void Place(const Scene& s, u32 at) { DLGSEQ_Place(s, DLGSEQ_Ref(s, at)); }
bool Moves(const Scene& s, float x, float y) { return DLGSEQ_HeroMoves(s, MATH_tdst_Vector{x, y, 0.0f}); }
float Float(const Scene& s, u32 at) { return MOD_GetFloat(s.v, at); }
i32 Count(const Scene& s, u32 at) { return MOD_GetInt(s.v, at); }
void CountUp(Scene& s, u32 at) { MOD_SetInt(s.v, at, Count(s, at) + 1); }
void SkipLine() {
  MOD_LogCall("AI_EvalFunc_SNDVoiceSkip_C");
  AI_EvalFunc_SNDVoiceSkip_C();
}

// The companion's distance to the hero, and their height difference.
struct Gap {
  float d, dz;
};
// If either object is missing, both values are so large that no nearness test passes: Os16Phase
// then takes its far lines and Ch22Every makes no handover. The distance covers all three axes, so
// offsets of 3, 4 and 0 give 5.
Gap CompanionGap(const Scene& s) {
  OBJ_tdst_GameObject* c = MOD_Object(s.companion);
  OBJ_tdst_GameObject* h = MOD_Object(s.hero);
  if (!c || !h) return {1e30f, 1e30f};
  MATH_tdst_Vector a{}, b{};
  AI_EvalFunc_OBJGetPosition_C(c, &a);
  AI_EvalFunc_OBJGetPosition_C(h, &b);
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return {std::sqrt(dx * dx + dy * dy + dz * dz), std::fabs(dz)};
}

// Shared by one-shot 14, BackToRegroup and the public procedure. It does not mark one-shot 14
// itself; each caller has to see to that where it matters.
void Regroup(Scene& s) {
  VC(s, 220101, 27, 0.1f);
  DLGSEQ_Notify(s, S(), kSpeakerId);
  DLGSEQ_Release(s);
  GoTo(s, 92);
}

// The companion placed back at 92 with one-shot 14 marked; with the hub's
// object of key 2201 message 119 to it and the regroup too (true then).
bool BackToRegroup(Scene& s) {
  DLGSEQ_Release(s);
  Place(s, 92);
  SetDone(s, 14);
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2201);
  if (!x) return false;
  DLGSEQ_Notify(s, plat::PtrToWord(x), kRegroupId);
  Regroup(s);
  return true;
}

// The handover to the hub object of key 2216 (after one-shots 3, 11 and
// 19): the companion's line by said 11, her interaction, said 19.
void HandOver(Scene& s, OBJ_tdst_GameObject* x) {
  VC(s, 220201, Said(s, 11) ? 1 : 2, 0.1f);
  DLGSEQ_Interact(s, x);
  SetSaid(s, 19);
}

// ---------------------------------------------------------------------------
// One-shots (the received bit is set after the action)

void Os16(Scene& s);

void Os0(Scene& s) {
  if (Done(s, 17) && !Entered(s, 9)) GoTo(s, 84);
}
void Os1(Scene& s) {
  if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2214)) {
    DLGSEQ_Interact(s, x);
    VC(s, 220101, 26, 1.0f);
  }
}
void Os2(Scene& s) {
  VC(s, 220101, 28, 0.1f);
  if (!Done(s, 3)) GoTo(s, 96);
}
// Ends the wait of channel 19, whose line is for the time before this one-shot. If the hero has
// already been in channel 20 he and the companion both speak, otherwise only the companion does.
void Os3(Scene& s) {
  Run(s, 19, false);
  if (Entered(s, 20)) {
    V(H(s), 220101, 33, 3.5f);
    VC(s, 220101, 32, 0.1f);
  } else {
    VC(s, 220101, 31, 3.5f);
  }
  DLGSEQ_SetBit(s.v, DLGSEQ22_C_RunningOneShot, 3, false);
  SetSaid(s, 15);
  DLGSEQ_Release(s);
  GoTo(s, 80);
}
void Os4(Scene& s) {
  if (!Done(s, 3) || !Done(s, 19) || !Done(s, 4) || Done(s, 11) || Said(s, 19)) return;
  DLGSEQ_Release(s);
  GoTo(s, 100);
}
// Notes that the value has been full. TakeMessage stores the new HintValue before this runs, so
// the test sees the value that came with this message. Ch25Phase later uses the nonzero clock as
// its sign that a drain may be reported.
void Os6(Scene& s) {
  if (Float(s, DLGSEQ22_C_HintValue) > 0.9999f) DLGSEQ_StartClock(s, DLGSEQ22_C_FullTime);
}
void Os9(Scene& s) {
  GoTo(s, 120);
  VC(s, 220302, 0, 0.1f);
  DLGSEQ_Set120(s, 0);
}
// Handles one-shot 10 when the conditions are already met. If they are not, Ch11Every makes the
// same interaction on a later entry, and bit 16 keeps it from happening twice.
void Os10(Scene& s) {
  if (!Done(s, 23) || !Entered(s, 9) || Said(s, 16)) return;
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2212);
  if (!x) return;
  VC(s, 220101, 21, 0.1f);
  DLGSEQ_Interact(s, x);
  SetSaid(s, 16);
}
// With Os19 this covers both orders of one-shots 11 and 19 once 3 has come: the later of the two
// makes the handover. If 3 comes last, or the object was not there yet, Ch22Every makes it.
void Os11(Scene& s) {
  if (!Done(s, 3) || !Done(s, 19)) return;
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2216);
  if (x && !Said(s, 19)) HandOver(s, x);
}
void Os12(Scene& s) {
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2201);
  if (!x) return;
  DLGSEQ_Interact(s, x);
  VC(s, 220101, 25, 0.1f);
  DLGSEQ_Notify(s, S(), kSpeakerId);
}
void Os14(Scene& s) { Regroup(s); }
// Also called directly by Ch20Every. It arms Os16Phase, which measures its steps from the Time0
// clock started here.
void Os16(Scene& s) {
  VC(s, 220201, 3, 0.1f);
  DLGSEQ_SetBit(s.v, DLGSEQ22_C_RunningOneShot, kOneShotPhase, true);
  DLGSEQ_StartClock(s, DLGSEQ22_C_Time0);
  GoTo(s, 104);
}
void Os17(Scene& s) {
  DLGSEQ_Release(s);
  GoTo(s, 72);
}
// Each receipt cuts the current voice line, but only the first adds new ones, as the received bit
// is still clear then. Os21 works the same way.
void Os18(Scene& s) {
  SkipLine();
  if (Done(s, 18)) return;
  VC(s, 220101, 24, 1.0f);
  V(H(s), 220101, 12, 0.1f);
}
void Os19(Scene& s) {
  if (Done(s, 3) && Done(s, 11)) {
    OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2216);
    if (x && !Said(s, 19)) HandOver(s, x);
  } else if (Done(s, 3) && !Done(s, 4)) {
    // Bit 10 is shared with Ch22Every, so the companion says this line once whichever of the two
    // comes first.
    if (!Said(s, 10)) {
      VC(s, 220201, 0, 2.0f);
      SetSaid(s, 10);
    }
  } else if (Done(s, 3) && Done(s, 19) && !Done(s, 11) && !Said(s, 19)) {
    DLGSEQ_Release(s);
    GoTo(s, 100);
  }
}
void Os21(Scene& s) {
  SkipLine();
  if (!Done(s, 21)) VC(s, 220302, 0, 1.0f);
}

constexpr i32 kOneShots = 25;
// The index is the one-shot number. Number 23 has no action, yet Os10, Ch10Every and Ch11Every
// wait for its received bit.
constexpr DLGSEQ_tdpfn_Action kOneShotTable[kOneShots] = {
    Os0,  Os1,     Os2,  Os3,  Os4,  nullptr, Os6,  nullptr, nullptr, Os9,     Os10,    Os11, Os12,
    nullptr, Os14, nullptr, Os16, Os17, Os18, Os19, nullptr, Os21, nullptr, nullptr, nullptr,
};

// ---------------------------------------------------------------------------
// Channels

void Ch0First(Scene& s) {
  VC(s, 220101, 0, 1.0f);
  V(H(s), 220101, 1, 0.1f);
  DLGSEQ_Set120(s, 1);
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
}
// Bit 16 without one-shot 14 means the interaction at key 2212 has begun but the regroup has not
// been made. Entering channel 1 then makes it up.
void Ch1Every(Scene& s) {
  if (Said(s, 16) && !Done(s, 14)) BackToRegroup(s);
}
void Ch1Leave(Scene& s) {
  if (Entered(s, 9)) return;
  DLGSEQ_Release(s);
  if (Moves(s, -1.0f, 0.0f))
    GoTo(s, 72);
  else
    DLGSEQ_Follow(s);
}
void Ch2Every(Scene& s) {
  if (!Done(s, 17)) return;
  if (Said(s, 4) && !Done(s, 0)) VC(s, 220101, 7, 0.1f);
  if (!Entered(s, 7) && Count(s, DLGSEQ22_C_ExchangeCount) < 2) {
    if (Count(s, DLGSEQ22_C_ExchangeCount) == 0) {
      VC(s, 220101, 3, 0.1f);
      V(H(s), 220101, 4, 0.1f);
    } else {
      V(H(s), 220101, 5, 0.1f);
    }
    CountUp(s, DLGSEQ22_C_ExchangeCount);
  }
  SetSaid(s, 4, false);
}
void Ch3Every(Scene& s) { DLGSEQ_Set120(s, 1); }
// Leaving along positive x makes the companion follow; any other way out sends it to 120, the same
// target as in Os9.
void Ch3Leave(Scene& s) {
  DLGSEQ_Release(s);
  if (Moves(s, 1.0f, 0.0f))
    DLGSEQ_Follow(s);
  else
    GoTo(s, 120);
}
void Ch4First(Scene& s) {
  VC(s, 220301, 11, 0.1f);
  DLGSEQ_Set120(s, 0);
}
void Ch7Every(Scene& s) { SetSaid(s, 4); }
void Ch8First(Scene& s) {
  if (Done(s, 17)) VC(s, 220101, 11, 1.0f);
}
// Bit 28 limits this to the first entry after one-shot 17, so later entries do not restart the
// wait of Ch8Phase.
void Ch8Every(Scene& s) {
  if (Said(s, 28) || !Done(s, 17)) return;
  DLGSEQ_StartClock(s, DLGSEQ22_C_Time0);
  Run(s, 8, true);
  SetSaid(s, 28);
}
void Ch9First(Scene& s) {
  Actor_Manager_SetFlag(ActorManager(), DLGSEQ22_C_NextGateBit, 0);
  DLGSEQ_Set120(s, 1);
  VC(s, 220101, 17, 0.1f);
  V(H(s), 220101, 18, 0.1f);
  VC(s, 220101, 19, 0.1f);
}
void Ch10Every(Scene& s) {
  if (Said(s, 23) || Done(s, 1) || Said(s, 16) || !Done(s, 23)) return;
  VC(s, 220101, 22, 0.1f);
  SetSaid(s, 23);
}
// Before one-shot 10 the companion is only sent to wait at 88. After it the interaction is started
// here, and a missing object leaves bit 16 clear so that the next entry tries again.
void Ch11Every(Scene& s) {
  if (!Done(s, 23) || !Entered(s, 9) || Said(s, 16)) return;
  if (Done(s, 10)) {
    if (OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2212)) {
      VC(s, 220101, 21, 0.1f);
      DLGSEQ_Interact(s, x);
      SetSaid(s, 16);
    }
  } else {
    GoTo(s, 88);
  }
}
// The mark is a story bit and not a said bit, so it lies outside this sequencer's own variables
// and does not depend on its saved state.
void Ch14First(Scene&) {
  if (DLGSEQ_StoryBit(kStoryBit14)) return;
  V(S(), 220101, 6, 2.0f);
  DLGSEQ_SetStoryBit(kStoryBit14);
}
void Ch15Every(Scene& s) {
  if (Said(s, 8) || Done(s, 3)) return;
  V(H(s), 220101, 16, 0.1f);
  SetSaid(s, 8);
}
void Ch17First(Scene& s) {
  DLGSEQ_Release(s);
  GoTo(s, 96);
}
void Ch18Every(Scene& s) {
  if (Said(s, 24) || !Entered(s, 12)) return;
  VC(s, 220101, 30, 0.1f);
  SetSaid(s, 24);
}
void Ch19First(Scene& s) {
  DLGSEQ_StartClock(s, DLGSEQ22_C_Time0);
  Run(s, 19, true);
}
// Records that the hero was here before one-shot 3. HandOver reads this bit when it picks the
// companion's line.
void Ch20First(Scene& s) {
  if (!Done(s, 3)) SetSaid(s, 11);
}
// Two separate steps. The first entry after one-shot 3 gives the speaker a line unless its story
// bit is set; an entry after the handover puts the companion at 104 and starts one-shot 16.
void Ch20Every(Scene& s) {
  if (Done(s, 3) && !Said(s, 9)) {
    if (!DLGSEQ_StoryBit(kStoryBit20)) {
      V(S(), 220102, 2, 0.1f);
      DLGSEQ_SetStoryBit(kStoryBit20);
    }
    SetSaid(s, 9);
  }
  if (Said(s, 19) && !Done(s, 16)) {
    DLGSEQ_Release(s);
    Place(s, 104);
    // The action is called directly and not through the dispatcher, so the received bit must be
    // set by hand. Without it each entry would start the sequence again.
    Os16(s);
    SetDone(s, 16);
  }
}
void Ch20Leave(Scene& s) {
  if (!Done(s, 3) || Said(s, 19)) return;
  DLGSEQ_Release(s);
  if (Moves(s, 0.0f, -1.0f))
    GoTo(s, 80);
  else
    DLGSEQ_Follow(s);
}
// The channel's one first entry is spent even when one-shot 3 has already come, and then there is
// no line.
void Ch21First(Scene& s) {
  if (!Done(s, 3)) VC(s, 220102, 1, 0.1f);
}
void Ch22Every(Scene& s) {
  if (Done(s, 3) && Done(s, 11) && Done(s, 19)) {
    OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2216);
    if (!x || Said(s, 19)) return;
    const Gap g = CompanionGap(s);
    // The companion must be almost level with the hero and close to him. A gap of 4.9 with a
    // height difference of 0.2 passes, while a distance of exactly 5 does not; a later entry then
    // tries again.
    if (g.dz < 0.5f && g.d < 5.0f) HandOver(s, x);
  } else if (Done(s, 3) && Done(s, 19) && !Done(s, 4)) {
    if (!Said(s, 10)) {
      VC(s, 220201, 0, 7.0f);
      SetSaid(s, 10);
    }
  } else if (Done(s, 3) && Done(s, 19) && Done(s, 4) && !Done(s, 11)) {
    DLGSEQ_Release(s);
    GoTo(s, 100);
  }
}
void Ch23First(Scene& s) { VC(s, 220301, 2, 1.0f); }
// The remark fits only a partly used value, so both ends are left out: 0.5 passes, while 0.03 and
// 0.97 do not. It is spoken once, when the hero leaves along positive y after one-shot 6.
void Ch23Leave(Scene& s) {
  const float hint = Float(s, DLGSEQ22_C_HintValue);
  if (!Moves(s, 0.0f, 1.0f) || !Done(s, 6) || Said(s, 30) || !(hint > 0.05f && hint < 0.95f)) return;
  VC(s, 220301, 5, 1.0f);
  SetSaid(s, 30);
}
void Ch24First(Scene& s) {
  VC(s, 220202, 0, 0.1f);
  V(H(s), 220202, 1, 0.1f);
  DLGSEQ_Release(s);
  Place(s, 104);
  SetSaid(s, 12);
  DLGSEQ_Notify(s, MOD_GetObjectWord(s.v, DLGSEQ22_C_Notify), kNotifyId);
}
// The two lines need channel 24 to have set bit 12 and one-shot 6 to be still missing. The phase
// is armed in any case, and its bit is not cleared here, so it can report several drains.
void Ch25First(Scene& s) {
  if (!Done(s, 6) && Said(s, 12)) {
    V(H(s), 220301, 4, 0.1f);
    VC(s, 220301, 3, 0.1f);
    SetSaid(s, 13);
  }
  Run(s, 25, true);
}
void Ch26First(Scene& s) { GoTo(s, 112); }
void Ch27First(Scene& s) { Run(s, 27, true); }
void Ch27Every(Scene& s) { Place(s, 108); }
void Ch28Every(Scene& s) {
  if (!Done(s, 17) || Said(s, 29)) return;
  VC(s, 220101, 10, 0.1f);
  SetSaid(s, 29);
}
void Ch29First(Scene& s) { VC(s, 220303, 0, 1.0f); }
void Ch30First(Scene& s) { VC(s, 220302, 3, 0.1f); }

constexpr i32 kChannels = 31;
// The index is the channel number, so rows must keep their places. Channel 12 has an empty row,
// but Ch18Every reads its entered bit.
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    /* 0 */ {Ch0First, nullptr, nullptr, nullptr},
    /* 1 */ {nullptr, nullptr, Ch1Every, Ch1Leave},
    /* 2 */ {nullptr, nullptr, Ch2Every, nullptr},
    /* 3 */ {nullptr, nullptr, Ch3Every, Ch3Leave},
    /* 4 */ {Ch4First, nullptr, nullptr, nullptr},
    /* 5 */ {},
    /* 6 */ {},
    /* 7 */ {nullptr, nullptr, Ch7Every, nullptr},
    /* 8 */ {Ch8First, nullptr, Ch8Every, nullptr},
    /* 9 */ {Ch9First, nullptr, nullptr, nullptr},
    /* 10 */ {nullptr, nullptr, Ch10Every, nullptr},
    /* 11 */ {nullptr, nullptr, Ch11Every, nullptr},
    /* 12 */ {},
    /* 13 */ {},
    /* 14 */ {Ch14First, nullptr, nullptr, nullptr},
    /* 15 */ {nullptr, nullptr, Ch15Every, nullptr},
    /* 16 */ {},
    /* 17 */ {Ch17First, nullptr, nullptr, nullptr},
    /* 18 */ {nullptr, nullptr, Ch18Every, nullptr},
    /* 19 */ {Ch19First, nullptr, nullptr, nullptr},
    /* 20 */ {Ch20First, nullptr, Ch20Every, Ch20Leave},
    /* 21 */ {Ch21First, nullptr, nullptr, nullptr},
    /* 22 */ {nullptr, nullptr, Ch22Every, nullptr},
    /* 23 */ {Ch23First, nullptr, nullptr, Ch23Leave},
    /* 24 */ {Ch24First, nullptr, nullptr, nullptr},
    /* 25 */ {Ch25First, nullptr, nullptr, nullptr},
    /* 26 */ {Ch26First, nullptr, nullptr, nullptr},
    /* 27 */ {Ch27First, nullptr, Ch27Every, nullptr},
    /* 28 */ {nullptr, nullptr, Ch28Every, nullptr},
    /* 29 */ {Ch29First, nullptr, nullptr, nullptr},
    /* 30 */ {Ch30First, nullptr, nullptr, nullptr},
};

// ---------------------------------------------------------------------------
// Phases

// Runs whether the hero is inside channel 8 or not.
void Ch8Phase(Scene& s) {
  if (Entered(s, 9)) Run(s, 8, false);
  if (DLGSEQ_Since(s, DLGSEQ22_C_Time0, 15.0f) && !Said(s, 5)) {
    VC(s, 220101, 8, 0.1f);
    SetSaid(s, 5);
  } else if (DLGSEQ_Since(s, DLGSEQ22_C_Time0, 30.0f) && !Said(s, 6)) {
    VC(s, 220101, 9, 0.1f);
    SetSaid(s, 6);
    SetSaid(s, 22);
    Run(s, 8, false);
  }
}
// RunPhases calls this only while the hero is inside channel 19, but the clock runs on outside. If
// he returns after the 20 seconds, the line comes at once.
void Ch19Phase(Scene& s) {
  if (Done(s, 3) || !DLGSEQ_Since(s, DLGSEQ22_C_Time0, 20.0f)) return;
  VC(s, 220101, 29, 0.1f);
  Run(s, 19, false);
}
void Ch25Phase(Scene& s) {
  if (!(Float(s, DLGSEQ22_C_HintValue) <= 0.1f) || Float(s, DLGSEQ22_C_FullTime) == 0.0f) return;
  const i32 n = Count(s, DLGSEQ22_C_DrainCount);
  if (n == 0) {
    VC(s, 220301, 7, 0.1f);
    V(H(s), 220301, 8, 0.1f);
  } else {
    V(H(s), 220301, n == 1 ? 9 : 10, 0.1f);
  }
  // Zero means no full value is waiting to be reported. Without this reset the phase would speak
  // again on the next call, as the hint value is still low.
  MOD_SetFloat(s.v, DLGSEQ22_C_FullTime, 0.0f);
  CountUp(s, DLGSEQ22_C_DrainCount);
}

// One-shot 16's phase: the companion kept at 104 for 1.5 s, her line at 2
// s and the hero's at 4.5 s (each by her distance to him), then at 7 s her
// walk to the hub object of key 2205 once it is there.
void Os16Phase(Scene& s) {
  // Time0 can be restarted by channels 8 and 19, so t may jump back. Bits 17 and 18 then keep the
  // lines from being spoken twice.
  const float t = AI_EvalFunc_TIMEGet_C() - Float(s, DLGSEQ22_C_Time0);
  if (t >= 0.0f && t < 1.5f) GoTo(s, 104);
  if (t >= 2.0f && !Said(s, 17)) {
    VC(s, 220201, CompanionGap(s).d < kNear ? 4 : 5, 0.1f);
    GoTo(s, 104);
    SetSaid(s, 17);
  }
  if (t >= 4.5f && !Said(s, 18)) {
    V(H(s), 220201, CompanionGap(s).d < kNear ? 6 : 7, 0.1f);
    SetSaid(s, 18);
  }
  if (t >= 7.0f) {
    OBJ_tdst_GameObject* x = DLGSEQ_Lookup(2205);
    // The running bit stays set here, so the lookup is made again on the next call until the
    // object exists.
    if (!x) return;
    if (s.companion) Selun_GoToObject(MOD_Object(s.companion), x);
    DLGSEQ_SetBit(s.v, DLGSEQ22_C_RunningOneShot, kOneShotPhase, false);
  }
}

// The bit is worked out afresh and not only switched on. With bit 16 set it is 1 until one-shot 14
// is received and 0 afterwards.
void UpdateReady(u8* v) {
  DLGSEQ_SetBit(v, DLGSEQ22_C_Said, kReadyBit,
                DLGSEQ_Bit(v, DLGSEQ22_C_Said, 16) && !DLGSEQ_Bit(v, DLGSEQ22_C_OneShot, 14));
}

void TakeMessage(OBJ_tdst_GameObject* object, u8* v, const AI_tdst_Message& msg) {
  const DLGSEQ_tdst_Member& m = DLGSEQ22_gst_Member;
  // The gate holds back only messages with id 2 whose value lies in this sequencer's range; others
  // go on to the dispatcher.
  if (msg.i_Id == 2 && msg.i_Value >= m.i_Base && msg.i_Value < m.i_Base + DLGSEQ_C_Span && !GateOpen()) return;
  if (msg.i_Id == 2 && msg.i_Type == DLGSEQ_C_OneShot) {
    const i32 n = DLGSEQ_Number(m, msg.i_Value, m.i_OneShots);
    if (n < 0) return;
    // A zero first float means the message brings no values, so the last pair is kept. The store
    // comes before the one-shot is taken because Os6 reads HintValue at once.
    if (msg.f_Float1 != 0.0f) {
      MOD_SetFloat(v, DLGSEQ22_C_HintValue, msg.f_Float1);
      MOD_SetFloat(v, DLGSEQ22_C_HintValue2, msg.f_Float2);
    }
    DLGSEQ_TakeOneShot(m, object, v, n);
    return;
  }
  DLGSEQ_Dispatch(m, object, v, msg, DialogueSequencer_22_StoreState);
}

}  // namespace

const MOD_tdst_Model DLGSEQ22_gst_Model = {"DialogueSequencer_22", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

const DLGSEQ_tdst_Member DLGSEQ22_gst_Member = {
    &DLGSEQ22_gst_Model,
    2200,
    kChannels,
    kOneShots,
    DLGSEQ22_C_OneShot,
    DLGSEQ22_C_Inside,
    DLGSEQ22_C_Entered,
    DLGSEQ22_C_OwnerKey,
    DLGSEQ22_C_Hero,
    DLGSEQ22_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_22_ChannelSwitch,
    DialogueSequencer_22_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_22_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  // Done before the messages, so that they already meet the regrouped companion. The flag is
  // cleared whatever the outcome, while the ready bit stays set if the hub object was missing.
  if (MOD_GetInt(v, DLGSEQ22_C_ResumePending)) {
    Scene s = DLGSEQ_Scene(DLGSEQ22_gst_Member, object, v);
    if (Said(s, kReadyBit) && BackToRegroup(s)) SetSaid(s, kReadyBit, false);
    MOD_SetInt(v, DLGSEQ22_C_ResumePending, 0);
  }
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) { TakeMessage(object, v, msg); });
  return MOD_C_Done;
}

int DialogueSequencer_22_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Scene s = DLGSEQ_Scene(DLGSEQ22_gst_Member, AI_gpst_CurrentGameObject, v);
  const auto running = [&](i32 c) { return DLGSEQ_Bit(v, DLGSEQ22_C_Running, c); };
  const auto inside = [&](i32 c) { return DLGSEQ_Bit(v, DLGSEQ22_C_Inside, c); };
  // Phase 8 runs wherever the hero is, while 19 and 25 also need him inside their channel. Their
  // running bits stay set while he is away.
  if (running(8)) Ch8Phase(s);
  if (running(19) && inside(19)) Ch19Phase(s);
  if (running(25) && inside(25)) Ch25Phase(s);
  if (DLGSEQ_Bit(v, DLGSEQ22_C_RunningOneShot, kOneShotPhase)) Os16Phase(s);
  return MOD_C_Done;
}

int DialogueSequencer_22_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ22_gst_Member, AI_gpst_CurrentGameObject, kForgotten, DLGSEQ22_C_NbRefs);
  return MOD_C_Done;
}

int DialogueSequencer_22_StartUp() {
  DLGSEQ_StartUp(DLGSEQ22_gst_Member, AI_gpst_CurrentGameObject);
  DLGSEQ_SetGameState(kGsStage, kStage);
  return MOD_C_Done;
}

int DialogueSequencer_22_Store() {
  DialogueSequencer_22_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_22_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // The tables have no guard of their own, so a channel outside 0 to 30 must be turned away before
  // it is used as an index.
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ22_gst_Member, object, v);
  DLGSEQ_RunChannel(DLGSEQ22_gst_Member, kChannelTable[channel], s, channel, on);
}

void DialogueSequencer_22_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v || n < 0 || n >= kOneShots || !kOneShotTable[n]) return;
  Scene s = DLGSEQ_Scene(DLGSEQ22_gst_Member, object, v);
  kOneShotTable[n](s);
}

void DialogueSequencer_22_StoreState(OBJ_tdst_GameObject* object) {
  // The ready bit is part of the said word, so it has to be brought up to date before that word is
  // stored.
  DialogueSequencer_22_UpdateReady(object);
  DLGSEQ_StoreState(DLGSEQ22_gst_Member, object);
}

void DialogueSequencer_22_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ22_gst_Member, object);
}

void DialogueSequencer_22_UpdateReady(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  if (u8* v = Vars(frame.Instance())) UpdateReady(v);
}

// Reports the bit as it was last worked out; call DialogueSequencer_22_UpdateReady first if a
// fresh answer is needed. An object without variables gives 0.
void DialogueSequencer_22_IsReady(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  *out = v && DLGSEQ_Bit(v, DLGSEQ22_C_Said, kReadyBit) ? 1 : 0;
}

// Starts the regroup without placing the companion first and without marking one-shot 14, in
// contrast to BackToRegroup.
void DialogueSequencer_22_Regroup(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  Scene s = DLGSEQ_Scene(DLGSEQ22_gst_Member, object, v);
  Regroup(s);
}

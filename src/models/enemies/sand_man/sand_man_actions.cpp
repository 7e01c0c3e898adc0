// The soldier's action words: their registration and look-ups, the
// classification of action numbers, the action setter, the animation
// frequency that follows the soldier's speed and the two stances.
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "platform/crt.h"
#include "platform/p32.h"

using namespace SandManVar;
using sandman::Soldier;

namespace {

constexpr u32 kDecision3Key = 0x320007c0u;  // the fight decision routine of track 2
// Bit 31 of an action number. SetAction ignores it when checking the range, and with it set runs
// InitAnimFrequency even if the same action is already playing.
constexpr i32 kRestart = static_cast<i32>(0x80000000u);
constexpr i32 kFrozenAction = 130, kAlertIdle = 16, kToFirstStance = 113, kToSecondStance = 114;
constexpr i32 kBankOffset = 150, kHighestAction = 500;
constexpr float kFreqStep = 50.0f;       // units per second
constexpr float kFreqTolerance = 0.0001f;

u32 W(const void* p) { return plat::PtrToWord(p); }

// Packs an action word: flags in bits 24 to 31, priority in bits 16 to 23, action number in the
// low 16. Word(94, 0x04, 8) gives 0x0408005E, 94 being 0x5E. The action must be non-negative and
// fit in 16 bits, or it spills into the priority and flags.
i32 Word(i32 action, u32 flags, u32 priority) {
  return static_cast<i32>((flags << 24) | (priority << 16) | static_cast<u32>(action));
}

// The registered count, checked before it indexes the words: a count from
// the data outside the array is reported and taken as 0.
i32 WordCount(const Soldier& s) {
  const i32 n = s.Int(i_ActionWordCount);
  if (n >= 0 && n <= C_NbActionWords) return n;
  char text[80];
  plat::Format(text, sizeof(text), "AI Error: Invalid action word count %d", n);
  sandman::Report(text);
  s.SetInt(i_ActionWordCount, 0);
  return 0;
}

// Adds the word behind those already held, with no test for duplicates. GetActionWord stops at its
// first match, so the earliest registration of an action number decides its flags and priority.
// When the array is full the word is reported and dropped.
void Append(const Soldier& s, i32 word) {
  const i32 n = WordCount(s);
  if (n >= C_NbActionWords) {
    sandman::Report("Array is full");
    return;
  }
  s.SetAt(a_ActionWords, n, word);
  s.SetInt(i_ActionWordCount, n + 1);
}

void AppendAll(const Soldier& s, std::initializer_list<i32> actions, u32 flags, u32 priority) {
  for (i32 a : actions) Append(s, Word(a, flags, priority));
}

// The index of a non-zero action number among the attack slots, -1 none.
i32 AttackIndex(const Soldier& s, i32 action) {
  // 0 marks an empty slot, so without this test action 0 would match the first unused slot and
  // count as an attack.
  if (action == 0) return -1;
  for (i32 i = 0; i < C_NbAttackSlots; ++i)
    if (s.IntAt(a_AttackActions, i) == action) return i;
  return -1;
}

bool IsIdle(const Soldier& s, i32 action) {
  if (action == 0) return true;
  for (i32 i = 0; i < 3; ++i)
    if (s.IntAt(a_IdleActions, i) == action) return true;
  return false;
}

float Now() { return AI_EvalFunc_TIMEGet_C(); }

// The range depends on b_SecondActionSet as it stands at the call, so a stance change must write
// that flag before drawing. In the first set a fighting soldier gets 2 to 4 and any other 35 to
// 60; in the second set it is 35 to 40 against 25 to 40.
float DrawStanceDuration(const Soldier& s) {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_decision3 = nullptr;
  // The resolved routine is kept in a static that all soldiers share, and is looked up again only
  // when the stamp asks for it.
  if (s_stamp.MustResolve()) s_decision3 = MOD_ResolveFunction(kDecision3Key);
  const bool fighting = AI_EvalFunc_AITrackIs_C(2, s_decision3) != 0;
  if (!s.Int(b_SecondActionSet)) return fighting ? AI_EvalFunc_MATHRandFloat_C(2.0f, 4.0f)
                                                 : AI_EvalFunc_MATHRandFloat_C(35.0f, 60.0f);
  return fighting ? AI_EvalFunc_MATHRandFloat_C(35.0f, 40.0f) : AI_EvalFunc_MATHRandFloat_C(25.0f, 40.0f);
}

// The stance change's action: the behaviour of the alert idle (16) when the
// actor list is alert or the soldier waits on a link, else of the idle 0.
void PlayStanceChange(const Soldier& s, i32 action) {
  i32 alert = 0;
  ActorList_GetValue(sandman::References().actorList, &alert);
  if (!alert) SandMan_fn_IsWaitingOnLink(s.o, &alert);
  i32 word = -1, applied = -1;
  SandMan_fn_GetActionWord(s.o, &word, alert ? kAlertIdle : 0);
  SandMan_fn_SetBehaviorForAction(s.o, &applied, word);
  // Only the top byte of the word is kept: for idle 0, registered as 0x08000000, the flags become
  // 0x08000000. They come from the idle's word, while the action set next is the stance change
  // itself, passed as a plain number.
  s.SetInt(i_ActionFlags, static_cast<i32>(static_cast<u32>(word) & 0xFF000000u));
  SandMan_fn_SetAction(s.o, action);
}

}  // namespace

// ---------------------------------------------------------------------------
// Registration and look-ups.

void SandMan_fn_RegisterActionWord(OBJ_tdst_GameObject* soldier, i32 word) {
  MOD_ProcFrame frame(soldier);
  if (u8* v = sandman::SoldierVars(frame)) Append(Soldier{{soldier, v}}, word);
}

// Registration order matters because look-ups take the first match. An idle slot holding 94, for
// example, would give that action flags 0x08 and priority 0, ahead of the 0x04 and 8 listed after
// it.
void SandMan_fn_RegisterActions(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_RegisterActions %u", W(soldier));
  MOD_ProcFrame frame(soldier);
  u8* v = sandman::SoldierVars(frame);
  if (!v) return;
  const Soldier s{soldier, v};
  // Called for its repair of an out-of-range count; the result is not needed. A valid count is
  // kept, so words registered earlier stay in front and a second call appends the whole list
  // again.
  WordCount(s);
  AppendAll(s, {0}, 0x08, 0);
  AppendAll(s, {1, 3}, 0x08, 2);
  // -1 marks an unused idle slot. Packing it would set all 32 bits of the word.
  for (i32 i = 0; i < 3; ++i)
    if (s.IntAt(a_IdleActions, i) != -1) Append(s, Word(s.IntAt(a_IdleActions, i), 0x08, 0));
  AppendAll(s, {94}, 0x04, 8);
  AppendAll(s, {18, 19, 20, 21}, 0x02, 2);
  AppendAll(s, {30}, 0x08, 4);
  AppendAll(s, {58, 59, 60}, 0x04, 4);
  // The history is emptied first, then refilled below with the soldier's non-empty attack slots,
  // so it holds nothing from before this registration.
  SandMan_fn_ClearAttackHistory(soldier);
  for (i32 i = 0; i < C_NbAttackSlots; ++i) {
    const i32 attack = s.IntAt(a_AttackActions, i);
    if (attack == 0) continue;
    Append(s, Word(attack, 0x04, 4));
    SandMan_fn_AddToAttackHistory(soldier, attack);
  }
  AppendAll(s, {24, 23, 27, 28, 126}, 0x02, 8);
  AppendAll(s, {25, 120, 121, 122, 46}, 0x02, 4);
  AppendAll(s, {84, 96}, 0x08, 8);
  AppendAll(s, {87}, 0x02, 8);
  AppendAll(s, {88}, 0x08, 8);
  AppendAll(s, {89, 124, 125, 95, 74, 76}, 0x02, 8);
  AppendAll(s, {43, 91, 97, 42, 44, 41, 90}, 0x04, 8);
  AppendAll(s, {63}, 0x08, 8);
  AppendAll(s, {39}, 0x04, 8);
  AppendAll(s, {50, 51}, 0x02, 4);
  AppendAll(s, {78, 79, 81}, 0x02, 2);
  AppendAll(s, {80}, 0x08, 0);
  AppendAll(s, {7, 4, 128}, 0x08, 4);
  AppendAll(s, {130}, 0x02, 8);
  AppendAll(s, {34}, 0x04, 4);
  AppendAll(s, {113, 114}, 0x02, 4);
}

// Expects a bare action number: only the low 16 bits of the stored words are compared, so an
// argument that still carries flags, priority or the restart bit finds nothing. The result is then
// -1, with a report.
void SandMan_fn_GetActionWord(OBJ_tdst_GameObject* soldier, i32* out, i32 action) {
  MOD_ProcFrame frame(soldier);
  *out = -1;
  u8* v = sandman::SoldierVars(frame);
  if (!v) return;
  const Soldier s{soldier, v};
  const i32 n = WordCount(s);
  for (i32 i = 0; i < n; ++i) {
    const i32 word = s.IntAt(a_ActionWords, i);
    if ((word & 0xFFFF) == action) {
      *out = word;
      return;
    }
  }
  sandman::Report("Action was not registered as a valid action");
}

// ---------------------------------------------------------------------------
// Classification and attack parameters.

#define SANDMAN_QUERY(name, body)                                     \
  void name(OBJ_tdst_GameObject* soldier, i32* out, i32 action) {     \
    MOD_ProcFrame frame(soldier);                                     \
    *out = 0;                                                         \
    u8* v = sandman::SoldierVars(frame);                              \
    if (!v) return;                                                   \
    const Soldier s{soldier, v};                                      \
    const i32 n = sandman::Unbanked(s, action);                       \
    body;                                                             \
  }

// These queries compare the result of Unbanked, not the raw argument, and leave 0 when the soldier
// has no variables. GetAttackFollowUp therefore has two empty answers: 0 without variables, and -1
// when the action is no attack or its follow-up is below 1.
SANDMAN_QUERY(SandMan_fn_IsAttackAction, *out = AttackIndex(s, n) >= 0 ? 1 : 0)
SANDMAN_QUERY(SandMan_fn_IsIdleAction, *out = IsIdle(s, n) ? 1 : 0)
SANDMAN_QUERY(SandMan_fn_IsCloseAttack, *out = n == 23 || n == 24 || n == 27 || n == 28 ? 1 : 0)
SANDMAN_QUERY(SandMan_fn_IsReactionAction, *out = n == 25 || n == 46 || n == 84 || n == 96 || n == 122 ? 1 : 0)
SANDMAN_QUERY(SandMan_fn_GetAttackFlags, {
  const i32 i = AttackIndex(s, n);
  *out = i >= 0 ? s.IntAt(a_AttackFlags, i) : 0;
})
SANDMAN_QUERY(SandMan_fn_GetAttackFollowUp, {
  const i32 i = AttackIndex(s, n);
  *out = i >= 0 && s.IntAt(a_AttackFollowUps, i) >= 1 ? s.IntAt(a_AttackFollowUps, i) : -1;
})
#undef SANDMAN_QUERY

void SandMan_fn_GetAttackDelay(OBJ_tdst_GameObject* soldier, float* out, i32 action) {
  MOD_ProcFrame frame(soldier);
  *out = 0.0f;
  u8* v = sandman::SoldierVars(frame);
  if (!v) return;
  const Soldier s{soldier, v};
  // The number is compared as given, without the Unbanked step of the queries above. No match
  // leaves the delay at 0.
  const i32 i = AttackIndex(s, action);
  if (i >= 0) *out = s.FloatAt(a_AttackDelays, i);
}

void SandMan_fn_CheckAttackTarget(OBJ_tdst_GameObject* soldier, i32* out, i32 value) {
  MOD_ProcFrame frame(soldier);
  *out = -1;
  u8* v = sandman::SoldierVars(frame);
  if (!v) return;
  const Soldier s{soldier, v};
  *out = AttackIndex(s, value);
  // The slot index is returned even when the target is missing; the report does not cancel the
  // attack.
  if (*out >= 0 && !s.Obj(o_Target)) sandman::Report("AI Error: Attack Wanted in a BAD behavior. See an engineer");
}

void SandMan_fn_CheckAttackNotWanted(OBJ_tdst_GameObject* soldier, i32* out, i32 value) {
  MOD_ProcFrame frame(soldier);
  *out = -1;
  u8* v = sandman::SoldierVars(frame);
  if (!v) return;
  *out = AttackIndex(Soldier{{soldier, v}}, value);
  if (*out >= 0) sandman::Report("AI Error: Attack Wanted in a BAD behavior. See an engineer");
}

// ---------------------------------------------------------------------------
// The action setter.

void SandMan_fn_SetAction(OBJ_tdst_GameObject* soldier, i32 action) {
  MOD_LogCall("SandMan_fn_SetAction %u %d", W(soldier), action);
  MOD_ProcFrame frame(soldier);
  u8* v = sandman::SoldierVars(frame);
  if (!v) return;
  const Soldier s{soldier, v};
  // No action at all: reported, and nothing starts.
  if (action == -1) {
    sandman::Report("AI Error: Invalid Action");
    return;
  }
  // Catches a whole action word passed where a bare number belongs: 0x0408005E is far above 500,
  // while 94 with the restart bit passes as 94. The call only reports and carries on with the
  // value.
  if ((action & 0x7FFFFFFF) > kHighestAction) {
    char text[120];
    plat::Format(text, sizeof(text), "AI Error: Invalid Action: The Action mask was probably not called %d %d",
                 action & 0xFFFF, action >> 16);
    sandman::Report(text);
  }
  // Read before the new action is set, since the comparison at the end needs the previous one.
  const i32 playing = AI_EvalFunc_ACTGetAction_C(soldier);
  i32 n = action;
  // Action 130 is accepted only when the full value, restart bit included, equals i_FreezeAction.
  // Otherwise the alert idle replaces it, and a restart bit on the request is lost.
  if ((n & 0xFFFF) == kFrozenAction && n != s.Int(i_FreezeAction)) {
    sandman::Report("AI Error: trying to setup a cinematic action who's not existing");
    n = kAlertIdle;
  }
  // The second stance's actions lie 150 above the first's, so 16 becomes 166. The addition leaves
  // the restart bit in place. Callers pass first-set numbers; one already shifted would be shifted
  // twice.
  if (s.Int(b_SecondActionSet)) n += kBankOffset;
  AI_EvalFunc_ACTSetAction_C(soldier, n);
  SandMan_fn_UpdateTurnSpeeds(soldier, AI_EvalFunc_ACTTestItemFlags_C(soldier, 1));
  // Setting the action that is already playing, without the restart bit, skips the init and so
  // keeps the frequency reached by easing.
  if (playing != n || (n & kRestart)) SandMan_fn_InitAnimFrequency(soldier);
}

// ---------------------------------------------------------------------------
// Animation frequency (the value of animation layer 0).

void SandMan_fn_InitAnimFrequency(OBJ_tdst_GameObject* soldier) {
  // Carries the soldier's relative speed over to a new action. With an old base of 20 and a
  // frequency of 30, r is 1.5; if layer 0 now holds 40, the frequency becomes 60. A base of 0
  // means nothing to carry over, and r stays 1.
  MOD_ProcFrame frame(soldier);
  u8* v = sandman::SoldierVars(frame);
  if (!v) return;
  const Soldier s{soldier, v};
  // UpdateAnimFrequency compares this pair with what is playing to notice a change of action or
  // item.
  s.SetInt(i_FreqAction, AI_EvalFunc_ACTGetAction_C(soldier));
  s.SetInt(i_FreqItem, AI_EvalFunc_ACTGetActionItem_C(soldier));
  const float ratio = s.Float(f_AnimRatio);
  float r = 1.0f;
  if (s.Float(f_AnimBaseFreq) == 0.0f) {
    const float layer = AI_EvalFunc_ANIGetLayerWeight_C(soldier, 0);
    s.SetFloat(f_AnimBaseFreq, layer);
    s.SetFloat(f_AnimFreq, layer);
  } else {
    r = s.Float(f_AnimFreq) / s.Float(f_AnimBaseFreq);
    if (r > ratio) sandman::Report("Invalid Anim Ratio");
  }
  const float b = AI_EvalFunc_ANIGetLayerWeight_C(soldier, 0);
  s.SetFloat(f_AnimBaseFreq, b);
  // f_AnimRatio is the highest allowed multiple of the base. A soldier whose animation follows its
  // speed aims at that ceiling, and f_AnimSpeedFactor scales the aim down or up in each update.
  s.SetFloat(f_AnimTargetFreq, s.Int(b_AnimFollowsSpeed) ? b * ratio : b);
  s.SetFloat(f_AnimFreq, b * r);
  if (b * ratio < s.Float(f_AnimFreq) - kFreqTolerance) sandman::Report("Invalid Anim Frequency");
}

void SandMan_fn_UpdateAnimFrequency(OBJ_tdst_GameObject* soldier) {
  MOD_ProcFrame frame(soldier);
  u8* v = sandman::SoldierVars(frame);
  if (!v || sandman::SceneLocked()) return;
  const Soldier s{soldier, v};
  // Also catches changes that did not pass through SetAction, such as a new item within the same
  // action.
  if (AI_EvalFunc_ACTGetAction_C(soldier) != s.Int(i_FreqAction) ||
      AI_EvalFunc_ACTGetActionItem_C(soldier) != s.Int(i_FreqItem))
    SandMan_fn_InitAnimFrequency(soldier);
  const float base = s.Float(f_AnimBaseFreq);
  if (base == 0.0f) return;
  const float t = s.Float(f_AnimTargetFreq) * s.Float(f_AnimSpeedFactor);
  // Scaling by the frame time makes the easing independent of frame rate: a frame of 0.02 s allows
  // a change of 1. The branches below stop at the target, so 20.5 heading for 20 lands on 20
  // instead of overshooting to 19.5.
  const float step = kFreqStep * AI_EvalFunc_TIMEGetDt_C();
  float f = s.Float(f_AnimFreq);
  if (t < f) {
    const float down = f - step;
    f = t > down ? t : down;
  } else {
    const float up = f + step;
    f = t < up ? t : up;
  }
  const float m = base * s.Float(f_AnimRatio);
  // An excess within the tolerance is treated as rounding and cut back to the ceiling. A larger
  // one is reported, and the value is stored and applied uncut.
  if (f - m > kFreqTolerance) {
    char text[120];
    plat::Format(text, sizeof(text), "Invalid Anim Frequency Processing %.9g %.9g %.9g", f, base,
                 s.Float(f_AnimRatio));
    sandman::Report(text);
  } else if (f > m) {
    f = m;
  }
  s.SetFloat(f_AnimFreq, f);
  AI_EvalFunc_ANISetLayerWeight_C(soldier, 0, f);
}

// ---------------------------------------------------------------------------
// Stances.

void SandMan_fn_GetStanceDuration(OBJ_tdst_GameObject* soldier, float* out) {
  MOD_ProcFrame frame(soldier);
  *out = 0.0f;
  if (u8* v = sandman::SoldierVars(frame)) *out = DrawStanceDuration(Soldier{{soldier, v}});
}

void SandMan_fn_StampStanceTime(OBJ_tdst_GameObject* soldier) {
  MOD_ProcFrame frame(soldier);
  u8* v = sandman::SoldierVars(frame);
  if (v && MOD_GetInt(v, b_TwoStances)) MOD_SetFloat(v, f_StanceTime, Now());
}

// A zero duration lets UpdateStance pass its elapsed-time test without waiting.
void SandMan_fn_ExpireStanceTimer(OBJ_tdst_GameObject* soldier) {
  MOD_ProcFrame frame(soldier);
  if (u8* v = sandman::SoldierVars(frame)) MOD_SetFloat(v, f_StanceDuration, 0.0f);
}

void SandMan_fn_RestartStanceTimer(OBJ_tdst_GameObject* soldier) {
  MOD_ProcFrame frame(soldier);
  u8* v = sandman::SoldierVars(frame);
  if (!v || !MOD_GetInt(v, b_TwoStances)) return;
  const Soldier s{soldier, v};
  if (s.Int(b_SecondActionSet)) {
    // The timer is expired first because UpdateStance does nothing until the duration has run out.
    // Mode 1 with play 0 then returns the soldier to the first set without the transition action.
    SandMan_fn_ExpireStanceTimer(soldier);
    SandMan_fn_UpdateStance(soldier, 0, 1);
  } else {
    s.SetFloat(f_StanceTime, Now());
  }
  // Drawn last so that it uses the stance now in force. If UpdateStance declined, for instance in
  // a locked scene, that is still the second set.
  s.SetFloat(f_StanceDuration, DrawStanceDuration(s));
}

// Mode 0 asks for the second stance, 1 for the first, and 2 lets the soldier's situation choose.
// Nothing happens before the current duration has elapsed; after that, the timer restarts even if
// the stance stays the same.
void SandMan_fn_UpdateStance(OBJ_tdst_GameObject* soldier, i32 play, i32 mode) {
  MOD_ProcFrame frame(soldier);
  u8* v = sandman::SoldierVars(frame);
  if (!v || sandman::SceneLocked()) return;
  const Soldier s{soldier, v};
  if (!s.Int(b_TwoStances) || s.Int(b_UnfreezeDeferred) ||
      !AI_EvalFunc_TIMEElapsed_C(s.Float(f_StanceTime), s.Float(f_StanceDuration)))
    return;
  // The tests run in order of precedence: a special state forces the first stance, surface 53 the
  // second, and otherwise being in the fight band selects the second.
  if (mode == 2) {
    if (s.Int(i_SpecialState) != 0) {
      mode = 1;
    } else if (s.Int(b_OnSurface53) == 1) {
      mode = 0;
    } else {
      i32 inBand = 0;
      SandMan_fn_IsInFightBand(soldier, &inBand, 0);
      mode = inBand ? 0 : 1;
    }
  }
  const bool second = s.Int(b_SecondActionSet) != 0;
  if (second && mode == 1) {
    // Cleared before the action plays, because SetAction adds 150 while the flag is set and would
    // turn 113 into 263. The duration drawn next also needs the new value.
    s.SetInt(b_SecondActionSet, 0);
    s.SetFloat(f_StanceDuration, DrawStanceDuration(s));
    if (play) PlayStanceChange(s, kToFirstStance);
    SandMan_fn_ShowStanceFx(soldier);
    s.SetFloat(f_StanceTime, Now());
    return;
  }
  // The soldier is already in the requested stance, so only a fresh duration is drawn.
  if (second || mode != 0) {
    s.SetFloat(f_StanceDuration, DrawStanceDuration(s));
  } else {
    // Played while the flag is still clear, so 114 is not shifted to 264. The flag must then be
    // set before the draw, which would otherwise use the first stance's range.
    if (play) PlayStanceChange(s, kToSecondStance);
    s.SetInt(b_SecondActionSet, 1);
    s.SetFloat(f_StanceDuration, DrawStanceDuration(s));
    SandMan_fn_ShowStanceFx(soldier);
  }
  s.SetFloat(f_StanceTime, Now());
}

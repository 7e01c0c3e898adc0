// The soldier's fighting rhythm: the attack history, the attack and block
// wishes that tick at the designer periods with their accumulators, the
// side of the target it stands on (with the chances of that side), the
// hit-sequence word that follows the hits taken and dealt, and the action
// counters.
#include <algorithm>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "platform/p32.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

u32 W(const void* o) { return plat::PtrToWord(o); }
constexpr u32 kDecision3Key = 0x320007c0u;     // the fight decision of track 2
constexpr u32 kAttackActionKey = 0x320007beu;  // the attack routine of track 3
// The clear and add routines both walk these eleven pairs, so the number has to agree with the
// second word of the array's header.
constexpr i32 kHistoryPairs = 11;

float Now() { return AI_EvalFunc_TIMEGet_C(); }

// A stamp and its cached pointer belong to one key. Decision3 and AttackAction therefore keep a
// static pair each; with a shared pair, the key resolved first would also answer for the other.
AI_tdst_Function* FunctionOf(MOD_tdst_ProcStamp& stamp, AI_tdst_Function*& cached, u32 key) {
  if (stamp.MustResolve()) cached = MOD_ResolveFunction(key);
  return cached;
}
AI_tdst_Function* Decision3() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_function = nullptr;
  return FunctionOf(s_stamp, s_function, kDecision3Key);
}
AI_tdst_Function* AttackAction() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_function = nullptr;
  return FunctionOf(s_stamp, s_function, kAttackActionKey);
}

// Element [which][pair] of the attack history: the pair index runs along
// the header's second word (11), the member of the pair along its first (2).
i32& History(const Soldier& s, i32 which, i32 pair) {
  return *reinterpret_cast<i32*>(MOD_Element2D(1, s.v + a_AttackHistory, pair, which));
}

bool Elapsed(float since, float seconds) { return AI_EvalFunc_TIMEElapsed_C(since, seconds) != 0; }

// One tick of an accumulator: a full one keeps its remainder, then the
// chance is added.
float Tick(float accumulator, float chance) {
  // The wrap comes before the addition, so a total of 100 or more stays readable until the next
  // tick. With a chance of 25, 90 becomes 115, which counts as full; the next tick keeps 15 and
  // gives 40.
  if (accumulator >= 100.0f) accumulator = AI_EvalFunc_MATHFModulo_C(accumulator, 100.0f);
  return accumulator + chance;
}

// The frame of a procedure on the soldier; Ok() when its variables bind.
struct Proc {
  MOD_ProcFrame frame;
  Soldier s;
  explicit Proc(OBJ_tdst_GameObject* soldier) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {}
  bool Ok() const { return s.v != nullptr; }
};

}  // namespace

void SandMan_fn_ClearAttackHistory(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_ClearAttackHistory %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  for (i32 i = 0; i < kHistoryPairs; ++i) {
    // -1 in the first member marks a free pair, and SandMan_fn_AddToAttackHistory looks for
    // exactly that value, so a zero here would make the pair look taken.
    History(p.s, 0, i) = -1;
    History(p.s, 1, i) = 0;
  }
}

void SandMan_fn_AddToAttackHistory(OBJ_tdst_GameObject* soldier, i32 action) {
  MOD_LogCall("SandMan_fn_AddToAttackHistory %u %d", W(soldier), action);
  Proc p(soldier);
  // Action 0 is ignored and takes no pair.
  if (!p.Ok() || action == 0) return;
  bool stored = false;
  for (i32 i = 0; i < kHistoryPairs && !stored; ++i) {
    if (History(p.s, 0, i) != -1) continue;
    History(p.s, 0, i) = action;
    // The count rises only when a pair was really filled.
    p.s.SetInt(i_AttackCount, p.s.Int(i_AttackCount) + 1);
    stored = true;
  }
  // Counting from zero, the eleventh stored action makes the count 11 and raises this report
  // although it still fitted in the last pair. The report after it means that no pair was free and
  // the action was dropped.
  if (p.s.Int(i_AttackCount) > 10) sandman::Report("Attack History array is Too Small");
  if (!stored) sandman::Report("Missing some space to fill the attack history");
}

void SandMan_fn_SetBlockChance(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_SetBlockChance %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  // The floor at zero keeps a negative side bonus from draining the accumulator: an ability of 20
  // with a bonus of -35 gives 0, not -15. The result is a stored copy, so it must be computed
  // again whenever either term changes, as SandMan_fn_GetAttackSide does.
  p.s.SetFloat(f_BlockChance, std::max(0.0f, p.s.Float(f_BlockAbility) + p.s.Float(f_BlockSideBonus)));
}

void SandMan_fn_SetAttackChance(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_SetAttackChance %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  p.s.SetFloat(f_AttackChance, std::max(0.0f, p.s.Float(f_AttackChanceBase) + p.s.Float(f_AttackSideBonus)));
}

void SandMan_fn_AddAttackChance(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  if (!p.Ok()) return;
  p.s.SetFloat(f_AttackAccumulator, Tick(p.s.Float(f_AttackAccumulator), p.s.Float(f_AttackChance)));
}

void SandMan_fn_AddBlockChance(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  if (!p.Ok()) return;
  p.s.SetFloat(f_BlockAccumulator, Tick(p.s.Float(f_BlockAccumulator), p.s.Float(f_BlockChance)));
}

void SandMan_fn_RewindBlockTimer(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  if (!p.Ok()) return;
  // Moving the last tick back by one period makes that period count as over, so
  // SandMan_fn_UpdateBlockWish can tick as soon as it reaches its timer step, without waiting out
  // the rest.
  p.s.SetFloat(f_BlockTickTime, p.s.Float(f_BlockTickTime) - p.s.Float(f_BlockTickPeriod));
}

void SandMan_fn_UpdateAttackWish(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_UpdateAttackWish %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  if (!s.Int(b_ZoneFight)) {
    s.SetInt(b_AttackAllowed, 0);
    return;
  }
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  // Each of these conditions withdraws the permission at once, without waiting for a tick. The
  // attack timer and accumulator stay untouched, so the rhythm goes on from where it was when the
  // conditions hold again.
  if (!target || s.Int(i_SpecialState) != 0 || s.Int(i_LayoutSlot) != 0 ||
      !AI_EvalFunc_AITrackIs_C(2, Decision3()) || !Elapsed(s.Float(f_BlockStartTime), s.Float(f_BlockHold))) {
    s.SetInt(b_AttackAllowed, 0);
    return;
  }
  // Between two ticks the last answer stays in force.
  if (!Elapsed(s.Float(f_AttackTickTime), s.Float(f_AttackTickPeriod))) return;
  SandMan_fn_AddAttackChance(soldier);
  float crowd = 0.0f;
  ActorList_GetCrowdRatio(sandman::References().actorList, &crowd, target, s.Int(i_CrowdRule));
  // The wait since the last attack shrinks with the crowd ratio and with the accumulator, where
  // 100 points are worth two seconds. An interval of 4, a crowd of 0.25 and an accumulator of 50
  // give 4 * 0.75 - 1 = 2 seconds. The floor covers the case where the reduction exceeds the
  // interval.
  const float wait =
      std::max(0.0f, s.Float(f_AttackInterval) * (1.0f - crowd) - 2.0f * s.Float(f_AttackAccumulator) / 100.0f);
  s.SetInt(b_AttackAllowed, Elapsed(s.Float(f_LastAttackTime), wait) ? 1 : 0);
  s.SetFloat(f_AttackTickTime, Now());
}

// The tests form a ladder in which the first one that applies decides, so their order is their
// priority. The accumulator only moves on the last step; when that tick is not yet due, b_Blocked
// keeps its former value.
void SandMan_fn_UpdateBlockWish(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_UpdateBlockWish %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  const sandman::Refs& r = sandman::References();
  auto Block = [&](bool on) { s.SetInt(b_Blocked, on ? 1 : 0); };
  i32 queue = 0;
  SandMan_fn_HasSpawnerQueue(soldier, &queue);
  // A spawner queue forces the block before the target is even looked at.
  if (queue == 1) return Block(true);
  if (s.Word(o_Target) == 2u || (s.Obj(o_Target) && s.Obj(o_Target) == AI_EvalFunc_AIGetActorSlot_C(1)))
    return Block(false);
  // The two list queries run only while the answer is still open. A skipped query leaves its zero,
  // which counts as a no in the test below.
  i32 engaged = 0, fastForward = 0;
  if (s.Int(i_SpecialState) == 0) ActorList_IsEngagedWithHero(r.actorList, &engaged);
  if (s.Int(i_SpecialState) == 0 && engaged != 1) ActorList_GetFastSpawn(r.actorList, &fastForward);
  if (s.Int(i_SpecialState) != 0 || engaged == 1 || fastForward != 0 || s.Float(f_BlockAbility) == 0.0f)
    return Block(false);
  // This property bit demands a block regardless of the chances. The entry steps of the block
  // behaviour clear it again, so one request does not hold for good.
  if (s.Int(i_Properties) & 0x20000) return Block(true);
  if (AI_EvalFunc_AITrackIs_C(3, AttackAction())) return Block(false);
  if (AI_EvalFunc_ACTTestNextItemFlags_C(soldier, 0x8000)) return Block(true);
  i32 scaled = 0;
  SandMan_fn_IsTimeScaleActive(soldier, &scaled);
  if (scaled) return Block(false);
  if (!Elapsed(s.Float(f_BlockReadyTime), s.Float(f_BlockDelay))) return Block(false);
  s.SetFloat(f_BlockReadyTime, 0.0f);
  // A block that has started is kept for its whole hold time, and no chance is added meanwhile.
  if (!Elapsed(s.Float(f_BlockStartTime), s.Float(f_BlockHold))) return Block(true);
  if (Elapsed(s.Float(f_BlockTickTime), s.Float(f_BlockTickPeriod))) {
    SandMan_fn_AddBlockChance(soldier);
    // The test follows the tick directly, while a full accumulator still shows 100 or more. The
    // next tick wraps it, so a chance below 100 leaves gaps between the blocks.
    Block(s.Float(f_BlockAccumulator) >= 100.0f);
    s.SetFloat(f_BlockTickTime, Now());
  }
}

// The result is the new side: 1 in front of the target, 2 at its flank, 3 behind it. It stays 0
// when the side has not changed, so 0 does not mean that the old side is lost. i_AttackSide is
// only compared here, not written.
void SandMan_fn_GetAttackSide(OBJ_tdst_GameObject* soldier, i32* out, const MATH_tdst_Vector* targetSight,
                              const MATH_tdst_Vector* fromTarget) {
  MOD_LogCall("SandMan_fn_GetAttackSide %u %.9g %.9g %.9g %.9g %.9g %.9g", W(soldier), targetSight->x, targetSight->y,
              targetSight->z, fromTarget->x, fromTarget->y, fromTarget->z);
  *out = 0;
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  const V& a = *targetSight;
  const V& b = *fromTarget;
  // The limits of 0.707107 are the cosine of 45 degrees, so both vectors need unit length for the
  // quarters to be right. A product of 0.9 is the front, 0.3 the flank and -0.8 the back.
  const float d = a.x * b.x + a.y * b.y + a.z * b.z;
  V cross{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_MATHVecCross_C(&a, &b, &cross);
  const bool level = cross.z >= -0.785398f && cross.z <= 0.785398f;
  i32 side = 0;
  if (d >= 0.707107f && level)
    side = 1;
  else if (d < -0.707107f && level)
    side = 3;
  else if (d >= -0.707107f && d <= 0.707107f)
    side = 2;
  if (side == s.Int(i_AttackSide)) return;
  // The three tables are indexed by side - 1, so their order must stay front, flank, back.
  static const u32 kDamage[] = {f_DamageScaleFront, f_DamageScaleFlank, f_DamageScaleBack};
  static const u32 kAttack[] = {f_AttackBonusFront, f_AttackBonusFlank, f_AttackBonusBack};
  static const u32 kBlock[] = {f_BlockBonusFront, f_BlockBonusFlank, f_BlockBonusBack};
  // With side 0 the damage scale and the bonuses of the previous side remain.
  if (side >= 1) {
    const size_t i = static_cast<size_t>(side - 1);
    s.SetFloat(f_DamageScale, s.Float(kDamage[i]));
    s.SetFloat(f_AttackSideBonus, s.Float(kAttack[i]));
    // The block bonus counts only in behaviour class 512, the class of the block row; in other
    // classes it is zeroed so that no old bonus lingers.
    s.SetFloat(f_BlockSideBonus, s.Int(i_BehaviorClass) == 512 ? s.Float(kBlock[i]) : 0.0f);
  }
  // Both chances are derived from the bonuses written above and would be out of date if they were
  // computed earlier.
  SandMan_fn_SetBlockChance(soldier);
  SandMan_fn_SetAttackChance(soldier);
  *out = side;
}

// The word gathers one bit for each accepted step. From 0, kind 0x10000000 opens 0x90000000, a
// kind 1 gives 0x90002000 and another kind 1 gives 0x90002400. A further kind 1 finds no free step
// and returns the word to 0.
void SandMan_fn_AdvanceHitSequence(OBJ_tdst_GameObject* soldier, i32 kind) {
  MOD_LogCall("SandMan_fn_AdvanceHitSequence %u %d", W(soldier), kind);
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  // The time is renewed even when the hit breaks the sequence, so the timeout counts from the last
  // call.
  s.SetFloat(f_HitSequenceTime, Now());
  const u32 k = static_cast<u32>(kind);
  u32 a = static_cast<u32>(s.Int(i_HitSequence));
  auto has = [&](u32 bits) { return (a & bits) != 0; };
  auto Done = [&](u32 value) { s.SetInt(i_HitSequence, static_cast<i32>(value)); };
  // Each rule ends the walk when it applies; a rule whose bit is present but
  // whose kind fits none of its cases passes on to the next.
  if (has(0x80000) && k == 1 && !has(0x10000)) return Done(a | 0x10000);
  // Opening with 0x20000000 discards whatever was gathered before. The same kind sent again during
  // that sequence matches nothing and ends at 0.
  if (has(0x20000000)) {
    if (k == 1 && !has(0x80000)) return Done(a | 0x80000);
    if (k == 2 && !has(0x40000)) return Done(a | 0x40000);
  } else if (k == 0x20000000) {
    return Done(0xA0000000u);
  }
  if (has(0x8000000)) {
    if (k == 1 && !has(0x1000000)) return Done(a | 0x1000000);
    if (k == 2 && !has(0x800000)) return Done(a | 0x800000);
  }
  if (has(0x4000000) && k == 1 && !has(0x200000)) return Done(a | 0x200000);
  // Unlike the other openings, 0x40000000 starts afresh at 0xC0000000 even when its own sequence
  // is already running.
  if (has(0x40000000)) {
    if (k == 1 && !has(0x8000000)) return Done(a | 0x8000000);
    if (k == 3 && !has(0x4000000)) return Done(a | 0x4000000);
    if (k == 0x40000000) return Done(0xC0000000u);
  } else if (k == 0x40000000) {
    return Done(0xC0000000u);
  }
  if (has(0x2000)) {
    if (k == 1 && !has(0x400)) return Done(a | 0x400);
    if (k == 2 && !has(0x200)) return Done(a | 0x200);
  }
  if (has(0x1000) && k == 1 && !has(0x80)) return Done(a | 0x80);
  if (has(0x10000000)) {
    if (k == 1) return Done(has(0x2000) ? 0 : a | 0x2000);
    if (k == 3) return Done(has(0x1000) ? 0 : a | 0x1000);
  }
  if (k == 0x10000000) return Done(has(0x10000000) ? 0 : 0x90000000u);
  if (k == 32 && !has(0x20)) return Done(0x80000020u);
  // A kind that no rule accepts breaks the sequence.
  Done(0);
}

// Every bit of the mask must be present, not just one of them; a mask of 0 is therefore met by any
// word.
void SandMan_fn_TestHitSequence(OBJ_tdst_GameObject* soldier, i32* out, i32 mask) {
  MOD_LogCall("SandMan_fn_TestHitSequence %u %d", W(soldier), mask);
  *out = 0;
  Proc p(soldier);
  if (!p.Ok()) return;
  *out = (p.s.Int(i_HitSequence) & mask) == mask ? 1 : 0;
}

void SandMan_fn_CheckHitSequenceTimeout(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_CheckHitSequenceTimeout %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  const u32 a = static_cast<u32>(s.Int(i_HitSequence));
  // The sequence survives for three seconds while there is a target. One opened by 0x40000000 ends
  // sooner, as soon as the target has report 0x40, unless bit 0x8000000 has already been won.
  if (!Elapsed(s.Float(f_HitSequenceTime), 3.0f) && target &&
      (!AI_EvalFunc_COLHasReport_C(target, 0x40) || !(a & 0x40000000u) || (a & 0x8000000u)))
    return;
  s.SetFloat(f_HitSequenceTime, Now());
  s.SetInt(i_HitSequence, 0);
  s.SetInt(i_CounterCount, 0);
}

void SandMan_fn_CountAction(OBJ_tdst_GameObject* soldier, i32 kind) {
  MOD_LogCall("SandMan_fn_CountAction %u %d", W(soldier), kind);
  Proc p(soldier);
  if (!p.Ok()) return;
  // The position in this list is the kind number, so the order matters to callers: a move passes 0
  // and an attack passes 2. A kind outside 0 to 2 resets nothing and raises all three.
  const u32 counters[] = {i_ActionsSinceMove, i_ActionsSinceKind1, i_ActionsSinceAttack};
  for (i32 i = 0; i < 3; ++i) {
    const u32 at = counters[i];
    p.s.SetInt(at, i == kind ? 0 : p.s.Int(at) + 1);
  }
}

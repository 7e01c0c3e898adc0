// The yes/no questions the soldier's decisions are built from (about the
// soldier, its target, its spawn order and the layout around the target),
// the few settings they read back, and the track routines of actions 34/35
// and of the stop on a block.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "models/managers/spawner/spawner.h"
#include "platform/p32.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

// Answers the soldier's decision questions, mostly as 0 or 1 written through an out pointer. Most
// functions open a Query, which zeroes the answer and binds the soldier's variables, so an early
// return means "no". The answers come from variables that other routines keep up to date, joined
// with questions to the actor list, the target's layout and the spawner. Not all of it is
// read-only: the cooldown and sight queries stamp times, the setters change attack and block
// state, and the track routines at the end write the action flags or stop the soldier.
constexpr u32 kDecision3Key = 0x320007c0u;
constexpr i32 kNeighbourRoom = 20;  // entries of the neighbour query's result array

float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
float Length(const V& a) { return std::sqrt(Dot(a, a)); }
// A zero vector comes back as zero instead of being divided by its length, so a dot product with
// it is 0 and passes no "less than 0" test.
V Normalised(const V& a) {
  const float l = Length(a);
  return l > 0.0f ? V{a.x / l, a.y / l, a.z / l} : V{0.0f, 0.0f, 0.0f};
}
// An exact comparison, because an all-zero vector is read below as "no position" or "no
// direction", not as a place near the origin.
bool IsZero(const V& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
// A null object gives the origin, so callers for whom that would be a wrong answer must test the
// object first.
V PositionOf(OBJ_tdst_GameObject* o) {
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
float Now() { return AI_EvalFunc_TIMEGet_C(); }

OBJ_tdst_GameObject* List() { return sandman::References().actorList; }

// A query's frame on the soldier: out = 0 until the rule answers.
struct Query {
  // Must stay declared before s: members are initialised in declaration order, and s takes its
  // variables out of this frame.
  MOD_ProcFrame frame;
  Soldier s;
  Query(OBJ_tdst_GameObject* soldier, i32* out) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {
    *out = 0;
  }
  // False when the object is not a bound soldier. The answer is already 0 by then, so callers can
  // simply return.
  bool Ok() const { return s.v != nullptr; }
};

OBJ_tdst_GameObject* Target(const Soldier& s) { return s.Obj(o_Target); }
bool TargetClosed(OBJ_tdst_GameObject* target) {
  i32 closed = 0;
  MatrixLayout_IsTargetClosed(List(), &closed, target);
  return closed != 0;
}
bool TeleportBlocked(const Soldier& s) {
  i32 r = 0;
  SandMan_fn_IsTeleportBlocked(s.o, &r);
  return r != 0;
}
// Callers test the owner for null before asking, and read any nonzero flag as one case.
i32 SpawnerFlag(OBJ_tdst_GameObject* owner) {
  i32 flag = 0;
  Spawner_GetChildren(owner, &flag);
  return flag;
}
bool Ask(void (*query)(OBJ_tdst_GameObject*, i32*, i32), OBJ_tdst_GameObject* o, i32 action) {
  i32 r = 0;
  query(o, &r, action);
  return r != 0;
}
// The action number is the low 16 bits of the word; the upper half is dropped before any
// comparison.
i32 CurrentAction(const Soldier& s) { return s.Int(i_Action) & 0xFFFF; }

// Inside the height band above the goal; never without a goal.
bool InHeightBand(const Soldier& s) {
  OBJ_tdst_GameObject* goal = s.Obj(o_Goal);
  if (!goal) return false;
  const float g = PositionOf(goal).z, z = s.Vec(v_Position).z;
  // Both ends count as inside. With the goal at height 10, a minimum of -1 and a maximum of 2, the
  // soldier passes from 9 up to 12.
  return g + s.Float(f_HeightMin) <= z && z <= g + s.Float(f_HeightMax);
}

AI_tdst_Function* Decision3() {
  // The function is looked up by key only when the stamp asks for it and is kept in between. Fetch
  // it through here each time, since a pointer kept elsewhere would miss a new lookup.
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_function = nullptr;
  if (s_stamp.MustResolve()) s_function = MOD_ResolveFunction(kDecision3Key);
  return s_function;
}

// The soldier's own state, height, facing and slot distances are tested first; the actor list is
// asked for a turn only when those pass. The threshold and reach can still refuse after a turn was
// given.
i32 CanAttackNow(const Soldier& s, float distance, float heightDiff, float threshold) {
  OBJ_tdst_GameObject* target = Target(s);
  if (!target || s.Int(b_InSpawnZone) || !s.Int(b_AttackAllowed)) return 0;
  if (heightDiff < s.Float(f_AttackDeltaZMin) || heightDiff > s.Float(f_AttackDeltaZMax)) return 0;
  // A positive product means the soldier looks the same way as the direction leading away from the
  // target, so it has its back to it. Exactly sideways gives 0 and still passes.
  if (Dot(s.Vec(v_Sight), s.Vec(v_FromTargetDir)) > 0.0f) return 0;
  // Only the first attack slot whose distance covers the target is judged.
  bool covered = false;
  // Action 0 marks an empty slot. At distance 2.5, slots reaching 2.0 and 3.0 are covered by the
  // second, and the loop ends there.
  for (i32 i = 0; i < C_NbAttackSlots && !covered; ++i)
    covered = s.IntAt(a_AttackActions, i) != 0 && s.FloatAt(a_AttackDistances, i) >= distance;
  if (!covered) return 0;
  i32 turn = 0;
  ActorList_GrantAttack(List(), &turn, s.Obj(o_Self), target);
  // The caller's threshold must lie strictly below the soldier's own; equal values refuse.
  if (!turn || s.Float(f_AttackThreshold) <= threshold) return 0;
  return distance < s.Float(f_AttackReach) ? 1 : 0;
}

i32 InFightBand(const Soldier& s, i32 wide) {
  OBJ_tdst_GameObject* target = Target(s);
  if (!target || s.Int(b_InSpawnZone)) return 0;
  const i32 b = s.Int(i_Behavior);
  // Half a unit is taken off the reach, so a nonzero wide asks for a closer target. With reach 4.0
  // and average distance 3.7 the plain test passes, but 3.5 against 3.7 fails.
  const float d = wide || b == 11 || b == 12 || b == 90 ? 0.5f : 0.0f;
  if (s.Float(f_AttackReach) - d < s.Float(f_TargetDistAvg)) return 0;
  if (s.Int(i_LayoutSlot) != 0 || TargetClosed(target)) return 0;
  return InHeightBand(s) ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Simple queries.

void SandMan_fn_IsOrderedAttackStarted(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (q.Ok()) *out = q.s.Int(b_OrderedAttack) != 0 ? 1 : 0;
}

// The answer is "no" only on a direct link that carries neither bit 0x40 nor bit 0x80; off such a
// link it is "yes".
void SandMan_fn_MayRunOnLink(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  *out = q.s.Int(b_LinkDirect) && !(q.s.Int(i_LinkFlags) & 0xC0) ? 0 : 1;
}

void SandMan_fn_IsStandFamily(OBJ_tdst_GameObject* soldier, i32* out, i32) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const i32 b = q.s.Int(i_Behavior);
  *out = b == 10 || b == 11 || b == 12 || b == 15 || b == 90 || b == 120 ? 1 : 0;
}

void SandMan_fn_TestChance(OBJ_tdst_GameObject* soldier, i32* out, float roll) {
  Query q(soldier, out);
  // The chance must be strictly above the roll: a chance of 0.3 passes a roll of 0.2 but not one
  // of 0.3.
  if (q.Ok()) *out = q.s.Float(f_Action41Chance) > roll ? 1 : 0;
}

void SandMan_fn_IsRetreatLimitReached(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  // Reaching the limit is enough here, while IsReadyForOrderedAttack wants the same count to go
  // past it.
  if (q.Ok()) *out = q.s.Int(i_RetreatCount) >= q.s.Int(i_RetreatLimit) ? 1 : 0;
}

void SandMan_fn_IsAction51Playing(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (q.Ok()) *out = CurrentAction(q.s) == 51 && !AI_EvalFunc_ACTIsActionFinished_C(soldier) ? 1 : 0;
}

void SandMan_fn_IsFaceContactRecent(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (q.Ok()) *out = AI_EvalFunc_TIMEElapsed_C(q.s.Float(f_FaceContactTime), 1.0f) ? 0 : 1;
}

void SandMan_fn_IsDead(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (q.Ok()) *out = q.s.Int(i_Life) == 0 ? 1 : 0;
}

void SandMan_fn_Always(OBJ_tdst_GameObject*, i32* out) { *out = 1; }

void SandMan_fn_IsActionNumber(OBJ_tdst_GameObject* soldier, i32* out, i32 action, i32 number) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  // In the second set these numbers are shifted down by 150 before the comparison. Action 263 then
  // counts as 113, while a raw 113 becomes -37 and no longer matches 113.
  if (q.s.Int(b_SecondActionSet) && (action == 113 || action == 114 || action >= 150)) action -= 150;
  *out = action == number ? 1 : 0;
}

void SandMan_fn_ShouldGuard(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  // A broken guard answers "yes" before anything else. Otherwise hurt reaction 3 keeps the answer
  // at 0, and a limit below 1 switches the engage count off.
  if (s.Int(b_GuardBroken)) {
    *out = 1;
  } else if (s.Int(i_HurtReaction) != 3) {
    const i32 after = s.Int(i_GuardAfterEngages);
    *out = after >= 1 && s.Int(i_EngageCount) >= after ? 1 : 0;
  }
}

void SandMan_fn_HasSpawnerQueue(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  OBJ_tdst_GameObject* owner = q.s.Obj(o_Owner);
  if (!(q.s.Int(i_Defence) & 0x2000000) || !owner) return;
  i32 pending = 0;
  // One remaining entry is not a queue; the answer needs at least two.
  Spawner_GetRemaining(owner, &pending);
  *out = pending > 1 ? 1 : 0;
}

void SandMan_fn_IsFacingTargetAttack(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  *out = q.s.Int(b_Blocked) && !q.s.Int(b_TwoStances) && Dot(q.s.Vec(v_Sight), q.s.Vec(v_TargetSight)) < 0.0f;
}

void SandMan_fn_IsWaitingOnLink(OBJ_tdst_GameObject* soldier, i32* out) {
  MOD_LogCall("SandMan_fn_IsWaitingOnLink %u", plat::PtrToWord(soldier));
  Query q(soldier, out);
  if (!q.Ok() || !q.s.Int(b_LinkDirect)) return;
  const i32 flags = q.s.Int(i_LinkFlags);
  // The bits add up instead of excluding each other: 0x400 and 0x1000 together give 2 + 8 = 10,
  // counted from the link time.
  float wait = 0.0f;
  if (flags & 0x400) wait += 2.0f;
  if (flags & 0x800) wait += 5.0f;
  if (flags & 0x1000) wait += 8.0f;
  if (flags & 0x2000) wait += 11.0f;
  *out = AI_EvalFunc_TIMEElapsed_C(q.s.Float(f_LinkTime), wait) ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Compound queries.

void SandMan_fn_MayTeleportTo(OBJ_tdst_GameObject* soldier, i32* out, const MATH_tdst_Vector* point, float value) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  if (!s.Int(b_CanTeleport) || (s.Int(i_Properties) & 0x400)) return;
  const i32 current = CurrentAction(s);
  // A close attack or a reaction must play out, so neither is cut short by a teleport.
  if (Ask(SandMan_fn_IsCloseAttack, soldier, current) || Ask(SandMan_fn_IsReactionAction, soldier, current)) return;
  if (TeleportBlocked(s)) return;
  const i32 b = s.Int(i_Behavior);
  OBJ_tdst_GameObject* target = Target(s);
  if (b == 13 || b == 14 || !target || s.Int(i_LayoutSlot) != 0) return;
  if (TargetClosed(target)) return;
  i32 free = 0;
  // A teleport needs somewhere to stand at the target, so a layout without a free slot refuses it.
  MatrixLayout_CountFreeSlotsForActor(List(), target, s.Obj(o_Self), &free);
  if (free == 0) return;
  // While the hold is in force, short teleports are allowed too. Otherwise a point nearer than 8.5
  // is refused unless the layout slot lies more than 1.5 above the soldier. With a hold of 2.0, a
  // value of 1.5 is held and 2.5 is not.
  const float hold = s.Float(f_TeleportHold);
  const bool held = hold > 0.0f && hold > value && s.Int(b_TeleportNoHold) == 0;
  if (!held && Length(Sub(*point, s.Vec(v_Position))) < 8.5f &&
      !(s.Vec(v_LayoutSlotPos).z - s.Vec(v_Position).z > 1.5f))
    return;
  i32 rested = 0;
  ActorList_TargetTimeElapsed(List(), &rested, target);
  *out = rested ? 1 : 0;
}

void SandMan_fn_MayUseAction7(OBJ_tdst_GameObject* soldier, i32* out, i32) {
  Query q(soldier, out);
  if (!q.Ok() || !q.s.Int(b_CanLeap)) return;
  const i32 b = q.s.Int(i_Behavior);
  // Bit 23 opens the action to every behavior except 13. Without it only behavior 14 may use it,
  // and not while action 6 is current.
  if (q.s.Int(i_StateFlags) & (1 << 23))
    *out = b != 13 ? 1 : 0;
  else
    *out = b == 14 && CurrentAction(q.s) != 6 ? 1 : 0;
}

void SandMan_fn_MayParry(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  if (Target(s) == AI_EvalFunc_AIGetActorSlot_C(1)) return;
  const i32 defence = s.Int(i_Defence);
  // Coming straight out of action 39 with this defence bit, the soldier may parry whatever its
  // current action and without being blocked. The general rule below demands both.
  if ((defence & 0x1000000) && (s.Int(i_PrevAction) & 0xFFFF) == 39) {
    *out = 1;
    return;
  }
  if (!(defence & 0x40000) && !(s.Int(i_Properties) & 0x20000)) return;
  const i32 current = CurrentAction(s);
  if (Ask(SandMan_fn_IsIdleAction, soldier, current) || current == 19 || current == 20 || current == 21)
    *out = s.Int(b_Blocked) != 0 ? 1 : 0;
}

void SandMan_fn_MayJump(OBJ_tdst_GameObject* soldier, i32* out, i32) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  const i32 b = s.Int(i_Behavior);
  if (!s.Int(b_CanLeap) || !(s.Int(i_StateFlags) & (1 << 22)) || b == 150 || s.Int(i_SpecialState) != 0 || b == 14)
    return;
  // On a direct link the cell in front and the teleport block are not consulted; elsewhere either
  // one refuses the jump.
  if (s.Int(b_LinkDirect)) {
    *out = 1;
    return;
  }
  if (s.Int(i_CellFront) != 0 || TeleportBlocked(s)) return;
  *out = 1;
}

// A "yes" uses the cooldown up, because it restarts the clock. Ask only when the answer will be
// acted on; a "no" leaves the start time as it was.
void SandMan_fn_TryCooldown(OBJ_tdst_GameObject* soldier, i32* out, float value) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  if (AI_EvalFunc_TIMEElapsed_C(q.s.Float(f_CooldownStart), q.s.Float(f_CooldownTime)) &&
      q.s.Float(f_CooldownRange) > value) {
    q.s.SetFloat(f_CooldownStart, Now());
    *out = 1;
  }
}

void SandMan_fn_MayRush(OBJ_tdst_GameObject* soldier, i32* out, float value) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  const i32 b = s.Int(i_Behavior);
  // Despite its name, f_RushMinRange works as an upper limit on the value passed in: a larger
  // value refuses the rush.
  if (b == 13 || b == 14 || (s.Int(b_NoRushAfter51) && s.Int(b_Action51)) || s.Int(b_InSpawnZone) ||
      s.Float(f_RushMinRange) < value || !Target(s))
    return;
  // Compared as a squared length, so 100 stands for 10 units: the rush needs at least that much
  // room to the target.
  const V from = s.Vec(v_FromTarget);
  *out = Dot(from, from) < 100.0f ? 0 : 1;
}

void SandMan_fn_IsDeadlyHit(OBJ_tdst_GameObject* soldier, i32* out, float damage) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  // For soldiers that count life the damage argument is ignored and the remaining total decides.
  // For the others only damage of exactly 1000 kills, and only when they are not blocked.
  if (q.s.Int(b_CountsLife)) {
    i32 total = 0;
    SandMan_fn_GetTotalLife(soldier, &total);
    *out = total == 0 ? 1 : 0;
  } else {
    *out = damage == 1000.0f && !q.s.Int(b_Blocked) ? 1 : 0;
  }
}

void SandMan_fn_MayFightInZone(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  OBJ_tdst_GameObject* target = Target(s);
  if (!s.Int(b_ZoneFight) || !target || s.Int(b_InSpawnZone)) return;
  if (s.Float(f_ZoneReachMargin) + s.Float(f_AttackReach) < s.Float(f_TargetDistAvg)) return;
  if (s.Int(i_LayoutSlot) != 0 || TargetClosed(target)) return;
  // A target more than 2 units higher is out of reach as long as f_Disintegrate is 0.
  if (s.Word(o_Target) && s.Float(f_Disintegrate) == 0.0f && s.Float(f_TargetHeightDiff) > 2.0f) return;
  *out = InHeightBand(s) ? 1 : 0;
}

void SandMan_fn_CanAttackNow(OBJ_tdst_GameObject* soldier, i32* out, float distance, float heightDiff,
                             float threshold) {
  Query q(soldier, out);
  if (q.Ok()) *out = CanAttackNow(q.s, distance, heightDiff, threshold);
}

void SandMan_fn_MayApproach(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* who, i32 busy) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  OBJ_tdst_GameObject* whom = MOD_Object(plat::PtrToWord(who));
  if (!whom || s.Int(i_DeathState) != 0) return;
  OBJ_tdst_GameObject* owner = s.Obj(o_Owner);
  // The range binds only a soldier whose owner has a zero spawner flag. Without an owner, distance
  // does not matter here, unlike in MayChaseTarget.
  if (Length(Sub(PositionOf(whom), s.Vec(v_Position))) > s.Float(f_ApproachRange) && owner && SpawnerFlag(owner) == 0)
    return;
  if (busy != 0 || sandman::SceneLocked() || s.Int(b_LinkDirect) || s.Int(b_InSpawnZone) || TargetClosed(whom))
    return;
  if (s.Word(o_Target) && s.Float(f_Disintegrate) == 0.0f && s.Float(f_TargetHeightDiff) > 2.0f) return;
  if (!s.Obj(o_Goal)) return;
  *out = InHeightBand(s) ? 1 : 0;
}

void SandMan_fn_IsInFightBand(OBJ_tdst_GameObject* soldier, i32* out, i32 wide) {
  Query q(soldier, out);
  if (q.Ok()) *out = InFightBand(q.s, wide);
}

void SandMan_fn_MayChaseTarget(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  OBJ_tdst_GameObject* target = Target(s);
  if (!target || !(s.Int(i_StateFlags) & 0x1000) || sandman::SceneLocked() || s.Int(b_LinkDirect) ||
      s.Int(b_InSpawnZone) || s.Int(i_LayoutSlot) != 0 || TargetClosed(target))
    return;
  OBJ_tdst_GameObject* owner = s.Obj(o_Owner);
  // The limit is f_EntrySpeed, the same variable GetSpawnMoveVector uses as a speed, so changing
  // it alters both. It also applies to a soldier without an owner.
  if ((!owner || SpawnerFlag(owner) == 0) &&
      Length(Sub(s.Vec(v_Position), s.Vec(v_TargetPos))) > s.Float(f_EntrySpeed))
    return;
  *out = InHeightBand(s) ? 1 : 0;
}

void SandMan_fn_MayBlock(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  if (Target(s) == AI_EvalFunc_AIGetActorSlot_C(1)) return;
  const i32 after = s.Int(i_GuardAfterEngages);
  // The same count that makes ShouldGuard answer "yes" rules blocking out, so the two do not
  // compete once the limit is reached.
  if (after > 0 && s.Int(i_EngageCount) >= after) return;
  i32 breaking = 0;
  SandMan_fn_TestHitSequence(soldier, &breaking, static_cast<i32>(0x80000000u));
  // Blocking has to be earned: the retreat count must first reach its own limit,
  // i_BlockRetreatLimit, and no hit sequence, special state or time scale may be active.
  if (breaking || s.Int(i_RetreatCount) < s.Int(i_BlockRetreatLimit) || s.Int(i_SpecialState) != 0) return;
  *out = s.Int(i_TimeScaleCount) == 0 ? 1 : 0;
}

void SandMan_fn_CanWalkOn(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  if (s.Int(b_LinkDirect)) {
    *out = 1;
    return;
  }
  if (TeleportBlocked(s)) return;
  // Only a cell in front with bit 0x20 needs the path check below, and a dodging soldier skips
  // even that.
  if (s.Int(b_DodgeMove) || !(s.Int(i_CellFront) & 0x20)) {
    *out = 1;
    return;
  }
  if (s.Int(i_PathIndex) == -1) return;
  // The waypoint's cell refuses when bits 0x10 and 0x08 are both set, or when 0x20 is. So 0x08
  // alone may be walked on, while 0x18 may not.
  const i32 cell = s.Int(i_WaypointCell);
  *out = (cell & 0x18) == 0x18 || (cell & 0x20) ? 0 : 1;
}

void SandMan_fn_CanAttackOnLevelSignal(OBJ_tdst_GameObject* soldier, i32* out, float distance, float heightDiff,
                                       float threshold) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  i32 signal = 0;
  Global_TestFlags(sandman::References().sceneLock, &signal, 1);
  if (!signal || !CanAttackNow(q.s, distance, heightDiff, threshold)) return;
  // Any filled slot with flag bit 0 is enough; it need not be the slot whose distance covered the
  // target in CanAttackNow.
  for (i32 i = 0; i < C_NbAttackSlots; ++i)
    if (q.s.IntAt(a_AttackActions, i) != 0 && (q.s.IntAt(a_AttackFlags, i) & 0x1)) *out = 1;
}

void SandMan_fn_IsReadyForOrderedAttack(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  if (s.Int(i_SpecialMode) == 2) return;
  const i32 special = s.Int(i_SpecialState);
  // In these two states only the retreat count matters, and it must pass the limit: with a limit
  // of 3, a count of 3 says "no" and 4 says "yes".
  if (special == 1 || special == 2) {
    *out = s.Int(i_RetreatCount) > s.Int(i_RetreatLimit) ? 1 : 0;
    return;
  }
  if (special != 0 || s.Int(i_TimeScaleCount) != 0) return;
  const i32 b = s.Int(i_Behavior);
  if (b == 13 || b == 14) return;
  i32 flag = 0;
  ActorList_GetFastSpawn(List(), &flag);
  if (flag) return;
  // The flag can be used again without a reset, since a nonzero first answer has already returned.
  ActorList_IsEngagedWithHero(List(), &flag);
  if (flag || s.Float(f_TargetHeightDiff) > 3.0f || s.Float(f_TargetDistXY) > 6.0f) return;
  *out = AI_EvalFunc_AITrackIs_C(2, Decision3()) ? 1 : 0;
}

void SandMan_fn_ShouldMoveToSlot(OBJ_tdst_GameObject* soldier, i32* out, i32, i32) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  if (TeleportBlocked(s) || s.Int(i_LayoutSlot) == -1) return;
  const V slot = s.Vec(v_LayoutSlotPos);
  // A zero position means that no slot place is known, so there is nowhere to move to.
  if (IsZero(slot)) return;
  // A goto already under way, a low f_SlotCos or a place outside the fight band is each reason
  // enough to move. Past this point the soldier stands well, and only the side of the target still
  // counts.
  if (s.Int(b_GotoActive) || s.Float(f_SlotCos) < 0.825467f || !InFightBand(s, 1)) {
    *out = 1;
    return;
  }
  // Seen from the target, a negative product means the slot lies more than 90 degrees round from
  // the soldier, on the far side.
  const V target = s.Vec(v_TargetPos);
  *out = Dot(Normalised(Sub(slot, target)), Normalised(Sub(s.Vec(v_Position), target))) < 0.0f ? 1 : 0;
}

void SandMan_fn_GetSpawnMoveVector(OBJ_tdst_GameObject* soldier, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(soldier);
  *out = V{0.0f, 0.0f, 0.0f};
  u8* v = sandman::SoldierVars(frame);
  if (!v) return;
  const Soldier s{soldier, v};
  const V sight = s.Vec(v_Sight);
  const bool direct = s.Int(b_LinkDirect) != 0;
  const float speed = s.Float(f_EntrySpeed);
  float scale = 0.0f;
  OBJ_tdst_GameObject* owner = nullptr;
  // The owner is fetched inside the condition, so the branches below run only with an owner whose
  // spawner flag is nonzero. In this branch a speed of 6 gives 6, or 3 on a direct link.
  if ((s.Int(i_Properties) & 0x2) || !(owner = s.Obj(o_Owner)) || SpawnerFlag(owner) == 0) {
    scale = direct ? speed * 0.5f : speed;
  } else if (!direct) {
    scale = 100.0f;
  } else {
    const i32 flags = s.Int(i_LinkFlags);
    // Bit 0x80 wins over 0x40, and with neither set the vector stays zero, so the soldier gets no
    // spawn movement.
    scale = (flags & 0x80) ? 100.0f : (flags & 0x40) ? speed * 0.5f : 0.0f;
  }
  *out = V{sight.x * scale, sight.y * scale, sight.z * scale};
}

void SandMan_fn_GetSpawnModeFlags(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  i32 flags = s.Int(i_SpawnModeFlags);
  OBJ_tdst_GameObject* owner = s.Obj(o_Owner);
  // From flags 0x3, a soldier without a spawning owner gets 0x807. With one, f_Disintegrate above
  // 0 and property 0x2 unset, both low bits go and 0x800 is left.
  if (owner && SpawnerFlag(owner) != 0) {
    if (s.Float(f_Disintegrate) > 0.0f) flags &= ~0x2;
    if (!(s.Int(i_Properties) & 0x2)) flags &= ~0x1;
  } else {
    flags |= 0x4;
  }
  *out = flags | 0x800;
}

void SandMan_fn_GetNeighbourTag(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  // An AI array of 20 objects: its count word, then the objects.
  u32 found[1 + kNeighbourRoom] = {kNeighbourRoom};
  i32 n = AI_EvalFunc_COLQueryObjects_C(soldier, reinterpret_cast<u8*>(found), 2, 2, -1, 0, 0);
  // The loop trusts n as an index limit, so it is cut to the array's room before anything is read.
  if (n > kNeighbourRoom) n = kNeighbourRoom;
  for (i32 i = 0; i < n; ++i) {
    OBJ_tdst_GameObject* o = MOD_Object(found[1 + i]);
    if (!o) continue;
    const i32 tag = AI_EvalFunc_COLZDEGetTag_C(o, 2);
    // The first neighbour tagged 1 or 2 decides, in the order the query returned them; other tags
    // are passed over. Without a match the answer stays 0.
    if (tag == 2 || tag == 1) {
      *out = tag == 2 ? 16 : 8;
      return;
    }
  }
}

void SandMan_fn_CanSeeTarget(OBJ_tdst_GameObject* soldier, i32* out) {
  Query q(soldier, out);
  if (!q.Ok()) return;
  const Soldier& s = q.s;
  const V toTarget = s.Vec(v_ToTarget);
  const V cell = s.Vec(v_TargetCell), prevCell = s.Vec(v_PrevTargetCell);
  const bool cellMoved = cell.x != prevCell.x || cell.y != prevCell.y || cell.z != prevCell.z;
  // The ray is cast only when the target has changed cell or 1.5 has passed since the last one. In
  // between, the answer is repeated from state bit 0x1000, which is read here but not written.
  if (IsZero(toTarget) || !s.Word(o_Target) ||
      !(cellMoved || AI_EvalFunc_TIMEElapsed_C(s.Float(f_SightRayTime), 1.5f))) {
    *out = (s.Int(i_StateFlags) & 0x1000) ? 1 : 0;
    return;
  }
  // Stamped before the cast, so the wait restarts whatever the ray hits.
  s.SetFloat(f_SightRayTime, Now());
  const V at = s.Vec(v_Position);
  // The ray starts half a unit above the soldier's position, with the direction left as it is.
  // Only a hit on the target itself counts, so anything standing between gives "no".
  const V origin{at.x, at.y, at.z + 0.5f};
  OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCast_C(soldier, &origin, &toTarget, -1, 0, 0, 1);
  *out = hit && MOD_Object(plat::PtrToWord(hit)) == Target(s) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Settings.

void SandMan_fn_EndOrderedAttackByHit(OBJ_tdst_GameObject* soldier) {
  MOD_ProcFrame frame(soldier);
  if (u8* v = sandman::SoldierVars(frame)) {
    MOD_SetInt(v, b_OrderedAttack, 0);
    // This mark is the difference from EndOrderedAttack, which clears it: both end the attack, but
    // only here is a hit recorded as the cause.
    MOD_SetInt(v, b_OrderedAttackHit, 1);
    MOD_SetInt(v, b_OrderedAttackOver, 1);
  }
}

void SandMan_fn_EndOrderedAttack(OBJ_tdst_GameObject* soldier) {
  MOD_ProcFrame frame(soldier);
  if (u8* v = sandman::SoldierVars(frame)) {
    MOD_SetInt(v, b_OrderedAttack, 0);
    MOD_SetInt(v, b_OrderedAttackHit, 0);
    MOD_SetInt(v, b_OrderedAttackOver, 1);
  }
}

void SandMan_fn_SetBlockPause(OBJ_tdst_GameObject* soldier, float seconds) {
  MOD_ProcFrame frame(soldier);
  if (u8* v = sandman::SoldierVars(frame)) {
    MOD_SetInt(v, b_Blocked, 0);
    MOD_SetInt(v, i_RetreatCount, 0);
    MOD_SetInt(v, i_AttackStep, 0);
    // Stored as a moment in the future. At time 100 a pause of 2 gives 102, and the block routine
    // then adds its own delay on top before it holds the soldier again.
    MOD_SetFloat(v, f_BlockReadyTime, Now() + seconds);
  }
}

void SandMan_fn_ResetMark2156(OBJ_tdst_GameObject* soldier) {
  MOD_ProcFrame frame(soldier);
  if (u8* v = sandman::SoldierVars(frame)) MOD_SetInt(v, i_Mark2156, 0);
}

// ---------------------------------------------------------------------------
// Track routines.

int SandMan_bhv_Action34() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  u8* v = sandman::SoldierVars(frame);
  if (!v) return MOD_C_Done;
  // Polled until the action ends. Only then are the busy mark cleared and the current track ended;
  // before that b_ActionDone is pushed back to 0 on each pass.
  if (AI_EvalFunc_ACTIsActionFinished_C(soldier)) {
    MOD_SetInt(v, b_ActionDone, 1);
    MOD_SetInt(v, b_Action34Busy, 0);
    AI_EvalFunc_AITrackCurEnd_C();
  } else {
    MOD_SetInt(v, b_ActionDone, 0);
  }
  return MOD_C_Done;
}

int SandMan_bhv_StopOnBlock() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  u8* v = sandman::SoldierVars(frame);
  if (!v || !MOD_GetInt(v, b_StopOnBlock)) return MOD_C_Done;
  // Only an attack is stopped; during any other action the setting has no effect here.
  if (Ask(SandMan_fn_IsAttackAction, soldier, MOD_GetInt(v, i_Action) & 0xFFFF)) {
    const V still{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSetSpeed_C(soldier, &still);
    AI_EvalFunc_ANISetLayerMode_C(soldier, 0, 3);
  }
  return MOD_C_Done;
}

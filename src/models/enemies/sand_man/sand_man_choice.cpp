// The soldier's action choice: the decision category, the idle, attack,
// move, turn and approach choices, the best action while moving to a goal
// and the small look-ups of single actions. Every choice answers an action
// word (the registered word of the chosen action number; -1 when the
// soldier does not own that action).
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/global/global.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

constexpr i32 kRestart = static_cast<i32>(0x80000000u);
constexpr i32 kForward = 19, kSideL = 20, kSideR = 21, kClosing = 16;
constexpr i32 kBlockedCell = 0x20;
constexpr float kWallSide = 0.523599f;
// Read as cosines these are about 34, 24 and 42 degrees, so a larger value is a tighter angle.
// Most tests use the absolute value, which lets the opposite direction pass too.
constexpr float kSlotCosNarrow = 0.825467f, kSlotCosWide = 0.912734f, kSlotCosTurn = 0.738201f;
constexpr float kSectorCos = 0.707107f, kSectorZ = 0.785398f;

float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(const V& a, const V& b) { return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(const V& a) { return std::sqrt(Dot(a, a)); }
float LengthXY(const V& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// A zero vector stays zero instead of being divided by its length, so dot products with it come
// out as 0.
V Normalised(const V& a) {
  const float l = Length(a);
  return l > 0.0f ? V{a.x / l, a.y / l, a.z / l} : V{0.0f, 0.0f, 0.0f};
}
// Exact comparison, which detects a copied position; a point merely close by does not match.
bool Same(const V& a, const V& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
float Now() { return AI_EvalFunc_TIMEGet_C(); }
OBJ_tdst_GameObject* List() { return sandman::References().actorList; }
// The level's hold test: it never holds the current action.
bool HoldsAction() { return false; }

// A choice's frame on the soldier: out = -1 until the rule answers.
struct Choice {
  // The frame has to be declared before s: members are built in declaration order, and s takes its
  // variables from the frame.
  MOD_ProcFrame frame;
  Soldier s;
  Choice(OBJ_tdst_GameObject* soldier, i32* out) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {
    *out = -1;
  }
  bool Ok() const { return s.v != nullptr; }
};

i32 WordOf(OBJ_tdst_GameObject* o, i32 action) {
  i32 w = -1;
  SandMan_fn_GetActionWord(o, &w, action);
  return w;
}
bool Yes(void (*query)(OBJ_tdst_GameObject*, i32*), OBJ_tdst_GameObject* o) {
  i32 r = 0;
  query(o, &r);
  return r != 0;
}
bool YesFor(void (*query)(OBJ_tdst_GameObject*, i32*, i32), OBJ_tdst_GameObject* o, i32 action) {
  i32 r = 0;
  query(o, &r, action);
  return r != 0;
}
// Drops the upper half of the word and the bank offset, so the result can be compared with plain
// action numbers.
i32 Current(const Soldier& s) { return sandman::Unbanked(s, s.Int(i_Action) & 0xFFFF); }
bool InBand(const Soldier& s, i32 wide) {
  i32 r = 0;
  SandMan_fn_IsInFightBand(s.o, &r, wide);
  return r != 0;
}
i32 Idle(OBJ_tdst_GameObject* o) {
  i32 w = -1;
  SandMan_fn_ChooseIdleAction(o, &w);
  return w;
}

// ---------------------------------------------------------------------------
// The decision category.

i32 Decide(const Soldier& s, float percent) {
  // Turns the list's rating for the target into a category: 90 move to slot, 50 or 51 attack, 70
  // facing the target, 210 wait. No target means wait, and a rating without a case gives 0.
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  if (!target) return 210;
  i32 rating = 0;
  ActorModels_GetActionFromHero(List(), &rating, target);
  s.SetInt(i_CrowdRule, rating);
  const V here = s.Vec(v_Position), there = s.Vec(v_TargetPos);
  // d is the distance in the ground plane, and h is positive when the target stands higher.
  const float d = LengthXY(Sub(here, there)), h = there.z - here.z;
  OBJ_tdst_GameObject* o = s.o;
  // The queries are lambdas so that each runs only when the rule reaches it; once slot says yes,
  // attack is not asked.
  auto slot = [&] {
    i32 r = 0;
    SandMan_fn_ShouldMoveToSlot(o, &r, 0, 0);
    return r != 0;
  };
  auto attack = [&] {
    i32 r = 0;
    SandMan_fn_CanAttackNow(o, &r, d, h, percent);
    return r != 0;
  };
  auto special = [&] {
    i32 r = 0;
    SandMan_fn_CanAttackOnLevelSignal(o, &r, d, h, percent);
    return r != 0;
  };
  auto facing = [&] { return Yes(SandMan_fn_IsFacingTargetAttack, o); };
  auto wait = [&] {
    if (Yes(SandMan_fn_Always, o)) return 210;
    sandman::Report("Error: WAIT???");
    return 0;
  };
  // In most groups the slot goes first: a soldier who should move to his slot gets 90 even if he
  // could attack now.
  switch (rating) {
    case 0:
    case 70:
    case 110:
      return slot() ? 90 : attack() ? 50 : wait();
    case 20:
      // HoldsAction answers false, so rating 20 ends up with the same rule as the group above.
      if (HoldsAction()) return 20;
      return slot() ? 90 : attack() ? 50 : wait();
    case 50:
      // Facing the target beats the slot only while the next action item carries 0x8000. Without
      // that flag the slot is tried first and facing comes second.
      if (facing() && AI_EvalFunc_ACTTestNextItemFlags_C(o, 0x8000)) return 70;
      if (slot()) return 90;
      if (facing()) return 70;
      return attack() ? 50 : wait();
    // These ratings never lead to an attack: the soldier takes his slot or waits.
    case 156:
    case 190:
    case 211:
      return slot() ? 90 : wait();
    case 220:
    case 230:
      return slot() ? 90 : special() ? 51 : wait();
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Idle and attack.

i32 IdleNumber(const Soldier& s) {
  // Idle variety needs a nonzero list value or a wait on a link. Without either the answer is
  // plain action 0.
  i32 guard = 0;
  ActorList_GetValue(List(), &guard);
  if (!guard) SandMan_fn_IsWaitingOnLink(s.o, &guard);
  if (!guard) return 0;
  const i32 current = Current(s);
  if (!YesFor(SandMan_fn_IsIdleAction, s.o, current)) {
    // Entry 0 is the default. Another entry needs the first draw and then its own draw to come up
    // 1, and -1 marks an empty entry.
    i32 chosen = s.IntAt(a_IdleActions, 0);
    if (AI_EvalFunc_MATHRandInt_C(0, 4) == 1) {
      for (i32 i = 1; i <= 2; ++i) {
        const i32 a = s.IntAt(a_IdleActions, i);
        if (a != -1 && AI_EvalFunc_MATHRandInt_C(0, 3) == 1) {
          chosen = a;
          break;
        }
      }
    }
    // The stamp is set up to 10 s ahead, so the 15 s test below passes after 15 to 25 s. At time
    // 100 a draw of 4 stores 104, and the change is due at 119. Soldiers thus do not switch in
    // step.
    s.SetFloat(f_IdleChangeTime, Now() + AI_EvalFunc_MATHRandFloat_C(0.0f, 10.0f));
    return chosen;
  }
  if (!AI_EvalFunc_TIMEElapsed_C(s.Float(f_IdleChangeTime), 15.0f)) return current;
  i32 chosen = current;
  // Only entries 1 and 2 are candidates, and not the one now playing. If neither is drawn the
  // current idle goes on, but the timer restarts all the same.
  for (i32 i = 1; i <= 2; ++i) {
    const i32 a = s.IntAt(a_IdleActions, i);
    if (a != -1 && a != current && AI_EvalFunc_MATHRandInt_C(0, 2) == 1) {
      chosen = a;
      break;
    }
  }
  s.SetFloat(f_IdleChangeTime, Now() + AI_EvalFunc_MATHRandFloat_C(0.0f, 15.0f));
  return chosen;
}

// The attack slots walked: i_AttackCount, never more than the array holds.
i32 AttackSlots(const Soldier& s) {
  const i32 n = s.Int(i_AttackCount);
  return n < 0 ? 0 : n > C_NbAttackSlots ? C_NbAttackSlots : n;
}

// Picks at random among up to three attacks whose registered distance is nearest to the target's,
// leaving out the last one used. When none qualifies, the looser rules at the end take over.
i32 AttackNumber(const Soldier& s, i32 mask) {
  // Distances below 1.5 count as 1.5, so a target at 0.6 still matches an attack registered for
  // 1.5 with no gap.
  const float d = std::fmax(Length(Sub(s.Vec(v_Position), s.Vec(v_TargetPos))), 1.5f);
  i32 level = 0;
  Global_TestFlags(sandman::References().sceneLock, &level, 1);
  const i32 last = s.Int(i_LastAttack), n = AttackSlots(s);
  i32 held[3];
  float gaps[3];
  i32 count = 0;
  for (i32 i = 0; i < n; ++i) {
    const i32 flags = s.IntAt(a_AttackFlags, i);
    // An attack must carry all bits of the mask, not just one, and those flagged 0x20 are skipped
    // while the scene lock test gives 0.
    if (s.IntAt(a_AttackActions, i) == last || (flags & mask) != mask || ((flags & 0x20) && !level)) continue;
    const float gap = std::fabs(s.FloatAt(a_AttackDistances, i) - d);
    if (count < 3) {
      held[count] = i, gaps[count] = gap, ++count;
      continue;
    }
    // With three held, a new one replaces the worst if it is closer. For distance 2 and entries
    // 1.5, 4, 2.5 and 2, the gaps are 0.5, 2, 0.5 and 0, so the fourth entry pushes out the
    // second.
    i32 worst = 0;
    for (i32 k = 1; k < 3; ++k)
      if (gaps[k] > gaps[worst]) worst = k;
    if (gap < gaps[worst]) held[worst] = i, gaps[worst] = gap;
  }
  // Relies on the random call leaving out its upper bound: with three held the index must stay
  // within 0 to 2. A single candidate needs no draw.
  if (count > 0) return s.IntAt(a_AttackActions, held[count == 1 ? 0 : AI_EvalFunc_MATHRandInt_C(0, count)]);
  // With one registered attack at most, repeating it is allowed, and entry 0 serves when there was
  // no last attack.
  if (s.Int(i_AttackCount) <= 1) return last == -1 ? s.IntAt(a_AttackActions, 0) : last;
  // Takes the first attack that fits the mask, now without the bans on the last attack and on
  // 0x20.
  for (i32 i = 0; i < n; ++i)
    if ((s.IntAt(a_AttackFlags, i) & mask) == mask) return s.IntAt(a_AttackActions, i);
  sandman::Report("Action was not registered as a valid action");
  return -1;
}

// ---------------------------------------------------------------------------
// The move choice. Each step answers a word; the exits below.

struct Move {
  // Holds a reference to the caller's Soldier, so a Move must not outlive it. R, L and F start
  // open; ChooseMove closes the blocked ones before it calls an exit.
  const Soldier& s;
  bool R = true, L = true, F = true;
  i32 Word(i32 action) const { return WordOf(s.o, action); }
  i32 IdleWord() const { return Idle(s.o); }
  i32 Step9() const { return F ? Word(kForward) : IdleWord(); }
  i32 Step10() const {
    // Borrows the idle choice as a move: a directional answer is used if that way is open,
    // otherwise idle is asked again and may give a different answer.
    const i32 v = IdleWord();
    // The -1 test comes before the mask, because -1 masked to 16 bits would become 65535 and pass
    // for an action number.
    const i32 n = v == -1 ? -1 : v & 0xFFFF;
    if (n == kForward) return Step9();
    if (n == kSideL) return L ? v : IdleWord();
    if (n == kSideR) return R ? v : IdleWord();
    return v != -1 ? v : IdleWord();
  }
  i32 Step8() const {
    const float t = s.Float(f_MoveThreshold), e = s.Float(f_LayoutDistance);
    // The threshold sets how far off the layout place he must be before walking: more than 0.75
    // from 0.35 upwards, else more than 1.25. With threshold 0.25 and distance 1.0 he does not
    // walk and Step10 decides. Values below 0.2 other than -1 are reported and give idle.
    if (t == -1.0f) return e > 1.25f ? Step9() : IdleWord();
    if (t >= 0.35f) return e > 0.75f ? Step9() : Step10();
    if (t >= 0.2f) return e > 1.25f ? Step9() : Step10();
    sandman::Report("AI Error");
    return IdleWord();
  }
  i32 LayoutExit() const {
    // With a slot or inside the band he sidesteps when the layout offset passes 0.75, right for
    // negative and left for positive values. A smaller offset or a blocked side goes on to Step8.
    if (s.Int(i_LayoutSlot) != 0 || InBand(s, 1)) {
      const float side = s.Float(f_LayoutSide);
      if (side < -0.75f && R) return Word(kSideR);
      if (side > 0.75f && L) return Word(kSideL);
      return Step8();
    }
    return F ? Word(kForward) : Step8();
  }
  // The exits fall back in one direction, side to forward to layout. LayoutExit never calls these
  // exits, so the chain ends even with all three ways blocked.
  i32 FExit() const { return F ? Word(kForward) : LayoutExit(); }
  i32 RExit() const { return R ? Word(kSideR) : FExit(); }
  i32 LExit() const { return L ? Word(kSideL) : FExit(); }
  // The range test (tolerance 0 or 1): the closing-in move, else the F-exit.
  i32 Close(i32 wide) const { return InBand(s, wide) ? Word(kClosing) : FExit(); }
};

// Narrows the move step by step: blocked ways, a single way left, a goto point, a pending request,
// and last the position relative to the layout slot. The first rule that answers wins.
i32 ChooseMove(const Soldier& s) {
  Move m{s};
  if (s.Int(i_StateFlags) & 0x1) {
    const V n = s.Vec(v_WallNormal);
    // Compares the sight with the direction into the wall. Sight (1,0) and normal (-1,0) give z 0,
    // a wall straight ahead, so F is closed; beyond 0.5236 to either side one of the sidesteps is
    // closed instead.
    const float z = Cross(s.Vec(v_Sight), V{-n.x, -n.y, -n.z}).z;
    if (z < -kWallSide)
      m.R = false;
    else if (z > kWallSide)
      m.L = false;
    else
      m.F = false;
  }
  if (s.Int(i_CellRight) & kBlockedCell) m.R = false;
  if (s.Int(i_CellLeft) & kBlockedCell) m.L = false;
  // A dodge move may go into a blocked front cell, while the side cells have no such exception.
  if ((s.Int(i_CellFront) & kBlockedCell) && !s.Int(b_DodgeMove)) m.F = false;
  // When exactly one way is open it is taken at once. With two or more open, or none, the rules
  // below decide.
  if (!m.R) {
    if (!m.L && m.F) return m.Word(kForward);
    if (!m.F && m.L) return m.Word(kSideL);
  } else if (!m.L && !m.F) {
    return m.Word(kSideR);
  }
  if (s.Int(b_GotoActive)) {
    // Works on copies because GetDirectionSector flattens and normalises both vectors in place.
    // The flattened sight is then written back on purpose of the line below, so v_Sight loses its
    // z part here.
    V sight = s.Vec(v_Sight), to = Sub(s.Vec(v_GotoPoint), s.Vec(v_Position));
    i32 sector = 0;
    SandMan_fn_GetDirectionSector(s.o, &sector, &sight, &to, 1);
    s.SetVec(v_Sight, sight);
    if (sector == 3 && m.F) return m.Word(kForward);
    if (sector == 1 && m.L) return m.Word(kSideL);
    if (sector == 2 && m.R) return m.Word(kSideR);
  }
  if (const i32 request = s.Int(i_MoveRequest); request != 0) {
    // A request is obeyed at most once every half second; calls in between use the layout rule.
    // The stamp is renewed only when the request is acted on.
    if (!AI_EvalFunc_TIMEElapsed_C(s.Float(f_MoveRequestTime), 0.5f)) return m.LayoutExit();
    s.SetFloat(f_MoveRequestTime, Now());
    switch (request) {
      case 1: return m.RExit();
      case 2: return m.LExit();
      case 3: return m.FExit();
      case 4:
        sandman::Report("AI Error: No Move Back Available");
        return m.RExit();
      default: return m.LayoutExit();
    }
  }
  const i32 current = Current(s);
  if (current != kSideL && current != kSideR && !InBand(s, 1)) return m.FExit();
  const float q = s.Float(f_SlotCos), k = s.Vec(v_SlotCross).z;
  const V target = s.Vec(v_TargetPos);
  // Cosine, seen from the target, between slot and soldier. Below 0 they are more than 90 degrees
  // apart around the target.
  const float uw = Dot(Normalised(Sub(s.Vec(v_LayoutSlotPos), target)), Normalised(Sub(s.Vec(v_Position), target)));
  switch (current) {
    case kForward:
      // The sign of k chooses the side, left for positive and right for negative. A slot nearly in
      // line by q makes him close in instead.
      if (k > 0.0f) return std::fabs(q) < kSlotCosNarrow ? m.LExit() : m.Close(1);
      if (k == 0.0f) return m.LayoutExit();
      return std::fabs(q) >= kSlotCosNarrow ? m.Close(1) : m.RExit();
    case kSideR:
      // A running sidestep goes on until the slot lines up, then he closes in. While uw is
      // negative the direction is kept, whatever k says, which stops him from swinging back and
      // forth.
      if (uw >= 0.0f && std::fabs(q) > kSlotCosWide) return m.Close(0);
      if (uw >= 0.0f && k > 0.0f) return m.LExit();
      return m.RExit();
    case kSideL:
      if (uw < 0.0f) return m.LExit();
      if (std::fabs(q) > kSlotCosWide) return m.Close(0);
      return k >= 0.0f ? m.LExit() : m.RExit();
    default: {
      bool go = k >= 0.0f;
      // Starting from some other action, he closes in only with q itself above the narrow limit,
      // so a negative q does not count here.
      if (std::fabs(q) > kSlotCosTurn) {
        if (uw < 0.0f) {
          go = k > 0.0f;
        } else {
          if (!InBand(s, 0)) return m.FExit();
          if (q > kSlotCosNarrow) return m.Word(kClosing);
        }
      }
      if (go && k > 0.0f) return m.LExit();
      if (go) return m.LayoutExit();
      return m.RExit();
    }
  }
}

// ---------------------------------------------------------------------------
// Approach and the goal variant.

i32 ApproachNumber(const Soldier& s, bool* restart) {
  *restart = false;
  // Answers -2 for idle, a value apart from action numbers and from the -1 of a missing word.
  // Teleport is tried first, ahead of the test for the path end.
  const float percent = AI_EvalFunc_MATHRandFloat_C(0.0f, 100.0f);
  float near = 1.5f, far = 0.25f;
  const V p = s.Vec(a_PathPoints + 4);
  i32 r = 0;
  SandMan_fn_MayTeleportTo(s.o, &r, &p, percent);
  if (r) return 94;
  if (Yes(SandMan_fn_IsAtPathEnd, s.o)) return -2;
  if (s.Int(b_LinkDirect) && (s.Int(i_Properties) & 0x1000000)) return 3;
  if (!Yes(SandMan_fn_CanWalkOn, s.o)) return -2;
  // If the path point is the target itself, far rises to 2.5 and rules out the case that keeps
  // action 3 going below. At distance 2.0 he then changes to kForward, while towards another point
  // action 3 may continue.
  if (Same(p, s.Vec(v_TargetPos))) near = 2.0f, far = 2.5f;
  const float e = LengthXY(Sub(s.Vec(v_Position), p));
  if (!s.Obj(o_Target)) return 1;
  if (e > far && e > 2.5f) return 3;
  if (e > far && e > near && Current(s) == 3) {
    // Action 3 is kept once its animation is past the halfway frame. The count test avoids a
    // division by zero.
    const i32 frames = AI_EvalFunc_ANIGetLayerFrameCount_C(s.o, 0);
    if (frames > 0 && AI_EvalFunc_ANIGetLayerFrame_C(s.o, 0) / static_cast<float>(frames) > 0.5f)
      return 3;
  }
  *restart = true;
  return kForward;
}

i32 Approach(const Soldier& s) {
  bool restart = false;
  const i32 n = ApproachNumber(s, &restart);
  if (n == -2) return Idle(s.o);
  const i32 w = WordOf(s.o, n);
  return restart && w != -1 ? (w | kRestart) : w;
}

// An attack is never kept, a close attack or reaction is kept until its animation ends, and
// anything else while a state bit or special state holds it.
bool KeepsAtPoint(const Soldier& s, i32 g) {
  const i32 n = sandman::Unbanked(s, g & 0xFFFF);
  if (YesFor(SandMan_fn_IsAttackAction, s.o, n)) return false;
  if (YesFor(SandMan_fn_IsCloseAttack, s.o, n) || YesFor(SandMan_fn_IsReactionAction, s.o, n))
    return !AI_EvalFunc_ACTIsActionFinished_C(s.o);
  return (s.Int(i_StateFlags) & (0x40000 | 0x6000)) || s.Int(i_SpecialState) != 0;
}

i32 AtPoint(const Soldier& s, i32 g) {
  // One roll serves the cooldown, teleport and decision tests of this call; Approach makes its
  // own.
  const float percent = AI_EvalFunc_MATHRandFloat_C(0.0f, 100.0f);
  if (sandman::SceneLocked() || KeepsAtPoint(s, g)) return g;
  OBJ_tdst_GameObject* o = s.o;
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  if (!target && (s.Int(i_Properties) & 0x10000000)) return Idle(o);
  // The order is the priority: 7, 4, 50, then 94. Each nonzero answer returns at once, so r enters
  // the next query as 0.
  i32 r = 0;
  SandMan_fn_MayUseAction7(o, &r, 0);
  if (r) return WordOf(o, 7);
  SandMan_fn_MayJump(o, &r, 0);
  if (r) return WordOf(o, 4);
  SandMan_fn_TryCooldown(o, &r, percent);
  if (r) return WordOf(o, 50);
  V best{0.0f, 0.0f, 0.0f};
  SandMan_fn_GetBestTargetPos(o, &best, s.Obj(o_Goal));
  SandMan_fn_MayTeleportTo(o, &r, &best, percent);
  if (r) return WordOf(o, 94);
  if (Yes(SandMan_fn_IsFaceContactRecent, o) || Yes(SandMan_fn_IsWaitingOnLink, o)) return Idle(o);
  if (!Yes(SandMan_fn_IsAtPathEnd, o) || Yes(SandMan_fn_MayFightInZone, o) || !target) return Approach(s);
  // Reached at the path end with a target and outside the zone fight. The category is stored in
  // i_Decision, while the action returned still comes from Approach, with idle if it has no word.
  i32 decision = 0;
  SandMan_fn_ChooseDecision(o, &decision, 0, percent);
  s.SetInt(i_Decision, decision);
  if (HoldsAction()) return g;
  const i32 w = Approach(s);
  return w != -1 ? w : Idle(o);
}

}  // namespace

// ---------------------------------------------------------------------------

void SandMan_fn_ChooseDecision(OBJ_tdst_GameObject* actor, i32* out, i32, float percent) {
  Choice c(actor, out);
  *out = 0;
  if (c.Ok()) *out = Decide(c.s, percent);
}

void SandMan_fn_ChooseIdleAction(OBJ_tdst_GameObject* actor, i32* out) {
  Choice c(actor, out);
  if (c.Ok()) *out = WordOf(actor, IdleNumber(c.s));
}

void SandMan_fn_ChooseAttackAction(OBJ_tdst_GameObject* actor, i32* out, i32, i32, i32 mask) {
  Choice c(actor, out);
  if (c.Ok()) *out = WordOf(actor, AttackNumber(c.s, mask));
}

void SandMan_fn_ChooseMoveAction(OBJ_tdst_GameObject* actor, i32* out, i32) {
  Choice c(actor, out);
  if (c.Ok()) *out = ChooseMove(c.s);
}

// Changes both vectors: z is dropped and the rest normalised, so pass copies if the originals
// matter. Sectors are 3 ahead, 1 for negative z of the cross product, 2 otherwise.
void SandMan_fn_GetDirectionSector(OBJ_tdst_GameObject* actor, i32* out, MATH_tdst_Vector* a, MATH_tdst_Vector* b,
                                   i32) {
  MOD_ProcFrame frame(actor);
  a->z = 0.0f;
  b->z = 0.0f;
  AI_EvalFunc_MATHVecNormalizeXY_C(a);
  AI_EvalFunc_MATHVecNormalizeXY_C(b);
  const float c = Dot(*a, *b), z = Cross(*a, *b).z;
  // For unit vectors a cosine of 0.7071 already keeps z within about 0.7071, so the cosine settles
  // sector 3. Sight (1,0) and goal (0,1) give cosine 0 and z 1, which is sector 2.
  if (c >= kSectorCos && z >= -kSectorZ && z <= kSectorZ)
    *out = 3;
  else
    *out = z < 0.0f ? 1 : 2;
}

void SandMan_fn_ChooseTurnAction(OBJ_tdst_GameObject* actor, i32* out) {
  Choice c(actor, out);
  if (!c.Ok()) return;
  const Soldier& s = c.s;
  i32 n = 0;
  // Special state 1 has its own pair of actions. Otherwise a negative dot product, the sight
  // pointing against v_FromTargetDirXY, selects 25, and zero or more selects 120.
  if (s.Int(i_SpecialState) == 1)
    n = s.Float(f_Disintegrate) > 0.0f ? 121 : 125;
  else
    n = Dot(s.Vec(v_Sight), s.Vec(v_FromTargetDirXY)) < 0.0f ? 25 : 120;
  *out = WordOf(actor, n);
}

void SandMan_fn_ChooseApproachAction(OBJ_tdst_GameObject* actor, i32* out, i32) {
  Choice c(actor, out);
  if (c.Ok()) *out = Approach(c.s);
}

void SandMan_fn_GetBestActionAtPoint(OBJ_tdst_GameObject* actor, i32* out, i32 current, i32) {
  Choice c(actor, out);
  if (c.Ok()) *out = AtPoint(c.s, current);
}

void SandMan_fn_GetAttackMask(OBJ_tdst_GameObject* actor, i32* out) {
  // The -1 set here never reaches the caller: a soldier without variables gets 2.
  Choice c(actor, out);
  *out = c.Ok() && c.s.Int(b_SecondActionSet) ? 16 : 2;
}

void SandMan_fn_KeepAction(OBJ_tdst_GameObject*, i32* out, i32 value) { *out = value; }

// Generates look-ups that differ only in the action number; each leaves -1 when the soldier has no
// variables.
#define SANDMAN_SINGLE(name, action)                     \
  void name(OBJ_tdst_GameObject* actor, i32* out) {      \
    Choice c(actor, out);                                \
    if (c.Ok()) *out = WordOf(actor, action);            \
  }
SANDMAN_SINGLE(SandMan_fn_GetStandAction, 50)
SANDMAN_SINGLE(SandMan_fn_GetJumpAction, 4)
SANDMAN_SINGLE(SandMan_fn_GetBlockAction, 30)
SANDMAN_SINGLE(SandMan_fn_GetAction41, 41)
SANDMAN_SINGLE(SandMan_fn_GetAction51, 51)
SANDMAN_SINGLE(SandMan_fn_GetAction94, 94)
SANDMAN_SINGLE(SandMan_fn_GetFallAction, 7)
#undef SANDMAN_SINGLE

void SandMan_fn_GetFaceAction(OBJ_tdst_GameObject* actor, i32* out) {
  Choice c(actor, out);
  // Without state bit 0x2000 the answer stays -1 and the stance timer is not touched.
  if (!c.Ok() || !(c.s.Int(i_StateFlags) & 0x2000)) return;
  *out = WordOf(actor, 39);
  // Asking has a side effect, unlike the look-ups above: the stance timer expires, even if the
  // soldier does not own action 39.
  SandMan_fn_ExpireStanceTimer(actor);
}

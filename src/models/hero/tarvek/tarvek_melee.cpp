// The hero under a melee blow: what the blow does (counter, block, guard
// break, ignored, hurt, knocked off a hold, knocked back from a column, the
// hit on the beam), the damage of a blow and the catch on the nearest beam.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/global/global.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hang_common.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_hurt.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/level/timed_queue/timed_queue.h"

using namespace tarvek_hang;
using namespace tarvek_hurt;

namespace {

// The sector bounds in radians, 45 and 135 degrees, used by SideOf to sort the attacker into
// front, either flank or back.
constexpr float kQuarter = 0.785398f;
constexpr float kThreeQuarters = 2.356194f;
constexpr i32 kDeathAction = 402;
// Doubles as a marker: Tarvek_BeamHitReaction passes it as both hurt and death action, and
// Tarvek_TakeMeleeHit compares deathAction with it to choose the way of dying.
constexpr i32 kBeamAction = 346;
constexpr u32 kBeamSegments = 0x80400;
constexpr i32 kSegment = 1;
constexpr i32 kCounter = 1;

struct MeleeRefs {
  u32 dispatcher = 0, global = 0, queue = 0;
  u32 counterSound = 0, guardBreakSound = 0, hurtSound = 0;
  AI_tdst_Function *retrieve = nullptr, *weaponReady = nullptr, *hurt = nullptr, *knockDown = nullptr,
                   *beamWalk = nullptr;
};

// The lookups are kept in a function static and repeated only when the stamp asks for it, so
// callers share one instance and must treat it as read-only.
const MeleeRefs& Refs() {
  static MOD_tdst_ProcStamp stamp;
  static MeleeRefs r;
  if (stamp.MustResolve()) {
    r.dispatcher = MOD_ResolveObject(0x08002717u);
    r.global = MOD_ResolveObject(0x4e000254u);
    r.queue = MOD_ResolveObject(0x320031fau);
    r.counterSound = MOD_ResolveSound(0xf00300ecu);
    r.guardBreakSound = MOD_ResolveSound(0xf00300ebu);
    r.hurtSound = MOD_ResolveSound(0xf003010au);
    // The hero link table lists this key with Tarvek_DrainEnemy, the next one with
    // Tarvek_FightStance, 0x330008d9 with Tarvek_GuardStance and 0xbb000019 with Tarvek_Hang. Look
    // functions up by key, not by the member names here.
    r.retrieve = MOD_ResolveFunction(0x0a000529u);
    r.weaponReady = MOD_ResolveFunction(0x057ccb4du);
    r.hurt = MOD_ResolveFunction(0xfe000191u);
    r.knockDown = MOD_ResolveFunction(0x330008d9u);
    r.beamWalk = MOD_ResolveFunction(0xbb000019u);
  }
  return r;
}

float Now() { return AI_EvalFunc_TIMEGet_C(); }

// The feedback pair of counters, blocks, guard breaks and ripostes.
void Feedback(const MeleeRefs& r, float duration) {
  TimedQueue_AddEntry(MOD_Object(r.queue), 0, duration, 0.0f, 0.0f);
  TimedQueue_AddEntry(MOD_Object(r.queue), 1, duration, 140.0f, 140.0f);
}

// Where the attacker stands seen from the hero.
enum class Side { kFront, kPositive, kNegative, kBack };

Side SideOf(float a) {
  if (std::fabs(a) < kQuarter) return Side::kFront;
  if (a >= kQuarter && a < kThreeQuarters) return Side::kPositive;
  if (a > -kThreeQuarters && a <= -kQuarter) return Side::kNegative;
  return Side::kBack;
}

// The blow as the message and the hero's situation give it.
struct Blow {
  OBJ_tdst_GameObject* attacker = nullptr;
  float damage = 0;
  i32 kind = 0, direction = 0, blockType = 0;
  V toward{};  // D: horizontal unit direction toward the attacker
  float angle = 0;
  Side side = Side::kFront;
  i32 hurt = 0;  // H
  // Not filled by Read: it stays 0 until the message procedure asks the dispatcher, and Counter
  // then tests it for 2 and 3.
  i32 interaction = 0;  // Q
  bool special() const { return kind >= 3 && kind <= 5; }
};

// Special kinds 3 to 5 map straight to 417 to 419, whatever the side. Otherwise a frontal blow is
// chosen by its direction, while a blow from a flank or the back ignores the direction.
i32 HurtAction(const Blow& b) {
  if (b.special()) return 414 + b.kind;
  switch (b.side) {
    case Side::kFront: return b.direction == 1 ? 413 : b.direction == 2 ? 411 : 409;
    case Side::kPositive: return 411;
    case Side::kNegative: return 413;
    case Side::kBack: return 415;
  }
  return 409;
}

Blow Read(OBJ_tdst_GameObject* hero, const AI_tdst_Message& m) {
  Blow b;
  b.attacker = m.pst_Sender.get();
  b.damage = m.f_Float1;
  // The message type packs three fields. For example 0x102300 gives kind 3 (bits 8 to 10),
  // direction 2 (bits 12 to 14) and block type 1 (bits 20 and 21).
  const u32 type = static_cast<u32>(m.i_Type);
  b.kind = static_cast<i32>((type >> 8) & 7u);
  b.direction = static_cast<i32>((type >> 12) & 7u);
  b.blockType = static_cast<i32>((type >> 20) & 3u);
  const V sight = Sight(hero);
  V d = b.attacker ? Sub(Position(b.attacker), Position(hero)) : kZero;
  d.z = 0.0f;
  const float l = HorizontalLength(d);
  // With no attacker, or one standing exactly above or below, there is no direction to normalise.
  // Using the hero's own sight avoids a division by zero and makes the blow count as frontal.
  b.toward = l > 0.0f && std::isfinite(l) ? Mul(d, 1.0f / l) : sight;
  V up = kUp;
  b.angle = AI_EvalFunc_MATHVecAngleSigned_C(&sight, &b.toward, &up);
  b.side = SideOf(b.angle);
  // Must come last, since HurtAction reads the kind, direction and side set above.
  b.hurt = HurtAction(b);
  return b;
}

// Bundles what the reactions share for one blow. It holds the Blow and the refs by reference, so
// it must not outlive the procedure that built it.
struct Melee {
  OBJ_tdst_GameObject* hero;
  Tarvek_tdst_Vars* v;
  const MeleeRefs& r;
  const Blow& b;

  bool Button5() const { return tarvek::Down(hero, v, 5); }
  void Face() const {
    AI_EvalFunc_OBJOrientBySight_C(hero, &b.toward, &kUp);
    v->o_FightTarget.Set(b.attacker);
  }
  // The restart flag lets the same hurt action begin again while it is already playing;
  // Tarvek_TakeMeleeHit strips it only for its comparisons.
  void Hurt(i32 action) const { Tarvek_TakeMeleeHit(hero, b.damage, action | kForceRestart, kDeathAction); }
  // The ordinary hurt: the attacker faced first for the special blows.
  void HurtByBlow() const {
    if (b.special()) Face();
    Hurt(b.hurt);
  }
  void KnockOff() const {
    v->b_Dead = 0;
    Tarvek_TakeHitAndFall(hero, b.damage);
  }
};

// The counter when the hero's next action item allows it against its target.
bool Counter(const Melee& m, i32 act) {
  Tarvek_tdst_Vars* v = m.v;
  const Blow& b = m.b;
  // The tests down to the target check change nothing, so a false return leaves the caller free to
  // try another reaction. After them the counter is committed.
  if (!AI_EvalFunc_ACTTestNextItemFlags_C(m.hero, 0x400)) return false;
  // Interaction 2 rules out a counter altogether, interaction 3 only during actions 582 and 583.
  if (b.interaction == 2 || (b.interaction == 3 && (act == 582 || act == 583))) return false;
  if (!b.attacker || v->o_FightTarget.Get() != b.attacker) return false;
  Tarvek_ClearAttackQueue(m.hero);
  v->i_FightHoldMark = 0;
  v->o_FightTarget.Set(b.attacker);
  i32 answer = 0;
  ActorModels_HeroInteraction(MOD_Object(m.r.dispatcher), m.hero, b.attacker, kCounter, &answer);
  Play(m.hero, m.r.counterSound);
  if (OBJ_tdst_GameObject* sword = v->o_MainWeapon.Get()) {
    V z;
    AI_EvalFunc_OBJGetBanking_C(sword, &z);
    // The particles start 0.7 along the sword's banking axis and are given the direction opposite
    // to the hero's sight.
    const V at = Add(Position(sword), Mul(z, 0.7f));
    const V back = Neg(Sight(m.hero));
    Global_fn_GenerateEnvironmentParticles(MOD_Object(m.r.global), 1, 64, &at, &back);
  }
  const bool valid = b.direction >= 1 && b.direction <= 6;
  if (!valid) MOD_Report("Tarvek -> fn_ProcessMeeleeWeaponHits : Invalid attack direction in counter");
  // Directions 1, 2 and 3 to 6 give rows 0, 1 and 2, which count down from the base action:
  // direction 2 plays transition 585 here or 589 in the other branch. An invalid direction also
  // gives row 2, but no action is set for it.
  const i32 row = b.direction == 1 ? 0 : b.direction == 2 ? 1 : 2;
  // Coming from 580 or 581 the counter leaves track 2 as it is; from other actions it also
  // switches that track.
  if (act == 580 || act == 581) {
    if (valid) AI_EvalFunc_ACTSetActionWithTransition_C(m.hero, 587 | kForceRestart, static_cast<u16>(586 - row), 16, 2);
    Feedback(m.r, 0.15f);
    v->i_SubState = 1124;
  } else {
    if (valid) AI_EvalFunc_ACTSetActionWithTransition_C(m.hero, 591, static_cast<u16>(590 - row), 16, 0);
    Feedback(m.r, 0.15f);
    v->i_SubState = 1143;
    AI_EvalFunc_AITrackChange_C(2, m.r.retrieve);
  }
  return true;
}

// Only a frontal blow looks at the direction, and there 0 and 7 give kNoAction, which the caller
// must test before setting an action.
i32 BlockAction(const Blow& b) {
  switch (b.side) {
    case Side::kFront:
      switch (b.direction) {
        case 1: return 448;
        case 2: return 447;
        case 3: return 446;
        case 4:
        case 5:
        case 6: return 445;
        default: return kNoAction;
      }
    case Side::kPositive: return 447;
    case Side::kNegative: return 448;
    case Side::kBack: return 449;
  }
  return kNoAction;
}

void Guarded(const Melee& m) {
  Tarvek_tdst_Vars* v = m.v;
  const Blow& b = m.b;
  // Types 0 and 1 cost no life here: the blow is blocked or breaks the guard. Type 2 goes through
  // the guard as an ordinary hurt, and 3 is only reported.
  switch (b.blockType) {
    case 0: {
      v->i_Behaviour = 10;
      v->i_SubState = 1120;
      const i32 action = BlockAction(b);
      // An unknown direction skips only the animation; the block state, reaction, feedback and
      // track change still apply.
      if (action == kNoAction)
        MOD_Report("Tarvek -> fn_ProcessMeeleeWeaponHits : Invalid attack direction in block");
      else
        AI_EvalFunc_ACTSetAction_C(m.hero, action | kForceRestart);
      Tarvek_fn_PlayReaction(m.hero, 3, 0.5f);
      Feedback(m.r, 0.1f);
      v->o_FightTarget.Set(b.attacker);
      AI_EvalFunc_AITrackChange_C(2, m.r.weaponReady);
      return;
    }
    case 1:
      v->o_FightTarget.Set(b.attacker);
      m.Face();
      Feedback(m.r, 0.15f);
      Play(m.hero, m.r.guardBreakSound);
      v->i_FightHoldMark = 0;
      v->i_Behaviour = 10;
      v->i_SubState = 1121;
      Tarvek_fn_PlayReaction(m.hero, 3, 0.5f);
      AI_EvalFunc_ACTSetAction_C(m.hero, 444);
      AI_EvalFunc_AITrackChange_C(2, m.r.weaponReady);
      return;
    case 2:
      v->i_FightHoldMark = 0;
      m.HurtByBlow();
      return;
    default: MOD_Report("Tarvek : Invalid block type"); return;
  }
}

void Fighting(const Melee& m, i32 act, bool in619) {
  Tarvek_tdst_Vars* v = m.v;
  // The counter is tried before all else, so it can answer a blow even while the hero is guarding
  // or already hurt.
  if (Counter(m, act)) return;
  const i32 state = v->i_SubState;
  // Behaviour 18 is the one Tarvek_TakeMeleeHit sets, so this branch handles a blow that lands
  // during the reaction to an earlier one.
  if (v->i_Behaviour == 18) {
    switch (state) {
      case 1801:
      // Leaves the switch only: these ordinary hurt states go on to the guard tests below and may
      // take a fresh hurt.
      case 1802: break;
      case 1805:
      case 1806:
        // State 1806 blocks without input, while 1805 needs an enabled sword and button 5 held.
        // Otherwise the blow lands as action 425, which puts the hero back in 1805.
        if (state == 1806 || (v->b_SwordEnabled && m.Button5())) {
          Tarvek_fn_PlayReaction(m.hero, 3, 0.5f);
          Feedback(m.r, 0.1f);
          v->f_BlockBlend = 0.0f;
          AI_EvalFunc_ACTSetActionWithTransition_C(m.hero, 423 | kForceRestart, 424, 16, 0);
        } else {
          m.Hurt(425);
        }
        return;
      case 1803:
      case 1804: m.Hurt(425); return;
      default: m.Hurt(m.b.hurt); return;
    }
  }
  if (state == 1103 || state == 1107 || state == 1120) return Guarded(m);
  const bool guardHeld = m.Button5();
  // Here the blow is dropped whole, with no damage, sound or animation. Both cases need the guard
  // button held.
  if ((v->b_SwordDrawn && (state == 1801 || state == 1802) && v->b_SwordEnabled && guardHeld) ||
      (in619 && guardHeld))
    return;
  if (state == 1142) {
    AI_EvalFunc_AITrackChange_C(2, m.r.weaponReady);
  } else if (state >= 1143 && state <= 1145) {
    i32 answer = 0;
    // The dispatcher is told that the exchange under way is cut short, with 8 when the hero is in
    // action 591, which Counter sets, and 5 otherwise. The answer is not used.
    ActorModels_HeroInteraction(MOD_Object(m.r.dispatcher), m.hero, v->o_FightTarget.Get(), act == 591 ? 8 : 5,
                                &answer);
    AI_EvalFunc_AITrackChange_C(2, m.r.weaponReady);
  }
  Play(m.hero, m.r.hurtSound);
  if (state == 1601 || state == 1602) {
    AI_EvalFunc_DYNSetFlags_C(m.hero, kSweptCollision, 0);
    AI_EvalFunc_AITrackChange_C(2, m.r.weaponReady);
  }
  v->i_FightHoldMark = 0;
  // Runs after the track changes above because Tarvek_TakeMeleeHit may set track 2 again for the
  // hurt or knock-down, and that later choice has to win.
  m.HurtByBlow();
}

// The hit mark of a blow: its first two axes by the hurt's side.
void MeleeMark(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 g) {
  V x, s = Sight(hero), z;
  AI_EvalFunc_OBJGetHorizontal_C(hero, &x);
  AI_EvalFunc_OBJGetBanking_C(hero, &z);
  // The default pair is the horizontal axis and the sight. Hurt 411 swaps them, 413 swaps and
  // negates them, and 415 only negates them, so the mark turns with the side of the blow.
  V a = x, b = s;
  if (g == 411) {
    a = s;
    b = x;
  } else if (g == 413) {
    a = Neg(s);
    b = Neg(x);
  } else if (g == 415) {
    a = Neg(x);
    b = Neg(s);
  }
  HitMark(MarkPoint(v), a, b, z, nullptr);
}

// The nearest beam segment around the hero: its ends in the hero's sight
// order and its flags; false when none.
bool NearestBeam(OBJ_tdst_GameObject* hero, V* a, V* b, u32* flags) {
  const V pos = Position(hero);
  // The sphere test has to run first: the nearest-segment search and the end and flag queries read
  // the results it leaves in slot 0.
  if (AI_EvalFunc_COLDetectSphere_C(hero, 0, &pos, 1.0f) <= 0) {
    MOD_Report("No edge detected while beam walking !");
    return false;
  }
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &pos, kSegment, static_cast<i32>(kBeamSegments));
  if (e < 0) return false;
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, a);
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 1, b);
  // Orders the ends so that going from a to b never points against the hero's sight; the caller
  // takes its facing from that order.
  if (Dot(Sub(*b, *a), Sight(hero)) < 0.0f) std::swap(*a, *b);
  *flags = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e));
  return true;
}

}  // namespace

void Tarvek_TakeMeleeHit(OBJ_tdst_GameObject* hero, float damage, i32 hurtAction, i32 deathAction) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const MeleeRefs& r = Refs();
  // The hurt kinds are compared by bare action number, while the unstripped hurtAction is what
  // gets played below.
  const i32 g = WithoutForce(hurtAction);
  Tarvek_fn_SetWeaponActivation(hero, -1, 0);
  Tarvek_fn_SetWeaponModifierActivation(hero, -1, 0);
  MeleeMark(hero, v, g);
  LoseLife(v, damage);
  HitFeedback();
  NewFallStart(hero, v);
  if (v->i_Health == 0) {
    v->b_Dead = 0;
    // The caller's death action is used only for an ordinary hurt. On the beam, in a knock-down or
    // after 425 the hero dies through action 426 instead, with the hurt action as its transition.
    if (deathAction != kBeamAction && !KnockDown(g) && g != 425) {
      v->i_DeathAction = 427;
      v->i_DeathLyingAction = 428;
      Tarvek_StartDeath(hero, deathAction, kNoAction, 0, 0, 4.0f, 0);
      return;
    }
    v->i_DeathAction = 429;
    v->i_DeathLyingAction = 430;
    Tarvek_StartDeath(hero, 426, g, 16, 2, 4.0f, 0);
    Tarvek_fn_StartFootPlacementBlend(hero, 0, 5.0f, 0.0f);
    return;
  }
  // With kNoAction the caller wants only the damage, mark and feedback, and keeps its own action
  // and behaviour. The column case relies on this.
  if (hurtAction == kNoAction) return;
  float strength = damage;
  // Written as a negated test so that a NaN damage also becomes 5.
  if (!(strength >= 5.0f)) strength = 5.0f;
  if (strength > 20.0f) strength = 20.0f;
  // Maps damage 5 to 20 onto 0 to 1: 12.5 gives 0.5, and anything outside the range is clamped to
  // an end.
  v->mf_KnockDownHold = (strength - 5.0f) / 15.0f;
  AI_EvalFunc_ACTSetAction_C(hero, hurtAction);
  v->i_Behaviour = 18;
  v->i_MoveSpeed = 2;
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  // Only the vertical speed is dropped; the horizontal speed carries on into the hurt.
  speed.z = 0.0f;
  AI_EvalFunc_DYNSetSpeed_C(hero, &speed);
  if (KnockDown(g)) {
    v->o_FightTarget.ul_Word = 0;
    v->b_GuardTargetLock = 0;
    v->i_SubState = 1803;
    Tarvek_fn_StartFootPlacementBlend(hero, 0, 5.0f, 0.0f);
    Tarvek_fn_PlayReaction(hero, 3, 1.5f);
    AI_EvalFunc_AITrackChange_C(2, r.knockDown);
  } else if (g == 425) {
    Tarvek_fn_PlayReaction(hero, 3, 0.6f);
    // Unlike the other two branches this one leaves track 2 alone.
    v->i_SubState = 1805;
  } else {
    Tarvek_fn_PlayReaction(hero, 3, 0.5f);
    v->i_SubState = 1801;
    AI_EvalFunc_AITrackChange_C(2, r.hurt);
  }
}

void Tarvek_BeamHitReaction(OBJ_tdst_GameObject* hero, float attackerAngle, float damage) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const MeleeRefs& r = Refs();
  // Applies damage, mark and possible death first. If the hero lives, the behaviour and substate
  // it sets are overwritten at the end, once a beam has been caught.
  Tarvek_TakeMeleeHit(hero, damage, kBeamAction, kBeamAction);
  if (v->i_Health < 1) {
    v->i_SubState = 2101;
    AI_EvalFunc_DYNSetFlags_C(hero, 0, kSweptCollision);
    const V p = Position(hero);
    SetPosition(hero, V{p.x, p.y, p.z + 0.1f});
    V up = kUp, turned;
    const V sight = Sight(hero);
    // A quarter turn about the up axis, so the hero dies facing across his former sight.
    AI_EvalFunc_MATHVecRotate_C(&sight, &up, 1.5707964f, &turned);
    AI_EvalFunc_OBJOrientBySight_C(hero, &turned, &kUp);
    AI_EvalFunc_ACTSetActionWithTransition_C(hero, 399, kBeamAction, 16, 4);
    return;
  }
  V a, b;
  u32 flags = 0;
  if (!NearestBeam(hero, &a, &b, &flags)) {
    // No beam to catch the hero: it falls off.
    Tarvek_fn_TransitionToFall(hero, 59, 0, 0, kNoAction, 0, 0, 0);
    return;
  }
  V dir = Sub(b, a);
  dir.z = 0.0f;
  const float l = HorizontalLength(dir);
  // A segment with no horizontal extent gives no heading, so the hero keeps his own sight.
  dir = l > 0.0f ? Mul(dir, 1.0f / l) : Sight(hero);
  AI_EvalFunc_COLSetZDEActivation_C(hero, 0, 0x13);
  // The search mask accepts 0x400 and 0x80000. Only flags of exactly 0x400 count as plain; one
  // extra bit selects hang type 8 and the shifted actions below.
  const bool plain = flags == 0x400;
  Tarvek_fn_SetupHangType(hero, plain ? 4 : 8);
  V c;
  const V pos = Position(hero);
  AI_EvalFunc_MATHSegmentClosestPointMargin_C(&pos, &a, &b, 0.6f, &c);
  AI_EvalFunc_DYNSetFlags_C(hero, 0, kSweptCollision);
  Tarvek_fn_SnapSword(hero, 0, 3);
  Tarvek_fn_StartFootPlacementBlend(hero, 0, 5.0f, 0.0f);
  const V offset{0.0f, 0.3f, 0.0f};
  Tarvek_fn_StartZdeCentreBlend(hero, &offset, 0.2f);
  // The sign of the attacker's angle picks the side: 142 or 143 on a plain segment, 174 or 175
  // otherwise. An angle of 0 takes the second of each pair.
  const i32 action = (attackerAngle > 0.0f ? 142 : 143) + (plain ? 0 : 32);
  // The count, the transition in slot 0 and the start belong together and run in this order.
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &c, &dir, &kUp, 0.1f, action, 0, r.beamWalk, kNoAction);
  Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
  v->f_HangEnterTime = Now();
  v->i_HangSide = 0;
  v->b_HangSettled = 0;
  v->i_Behaviour = 7;
  v->i_SubState = 1073;
}

// Entry point for a melee message. It disarms the hero, decodes the blow, then branches on the
// behaviour: column first, then fighting and hurt states, holds and air, the beam, and last a
// plain hurt. The order matters, since the first match decides.
void Tarvek_fn_ProcessMeeleeWeaponHits(OBJ_tdst_GameObject* hero, const AI_tdst_Message* message) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || !message) return;
  const MeleeRefs& r = Refs();
  Tarvek_RemoveWeaponOnEvents(hero);
  Tarvek_fn_SetWeaponActivation(hero, -1, 0);
  Tarvek_fn_SetWeaponModifierActivation(hero, -1, 0);
  Blow b = Read(hero, *message);
  ActorModels_GetInteraction(MOD_Object(r.dispatcher), b.attacker, &b.interaction);
  // Read before any reaction runs, because the reactions replace the action and Counter and
  // Fighting need the one the blow interrupted.
  const i32 act = v->i_CurrentAction;
  const bool in619 = act == 619;
  Tarvek_fn_SetCameraFocusPoint(hero, &kZero);
  Tarvek_fn_SnapSword(hero, v->b_SwordDrawn ? 1 : 0, 3);
  const Melee m{hero, v, r, b};
  const i32 behaviour = v->i_Behaviour;
  if (behaviour == 9) {
    Tarvek_fn_ReleaseFromColumn(hero, 396);
    v->f_KnockOffTime = Now();
    // Three units of speed directly away from the attacker, as toward points at him.
    const V speed = Mul(b.toward, -3.0f);
    AI_EvalFunc_DYNSetSpeed_C(hero, &speed);
    // Passing kNoAction keeps the hurt from replacing the release from the column started above; a
    // fatal blow still starts the death.
    Tarvek_TakeMeleeHit(hero, b.damage, kNoAction, kDeathAction);
    v->b_Dead = 0;
    if (v->i_Health < 1) {
      v->i_SubState = 2101;
      AI_EvalFunc_ACTSetActionWithTransition_C(hero, 399, 73, 16, 4);
    }
    return;
  }
  if (behaviour == 10 || behaviour == 16 || behaviour == 18 || behaviour == 19) return Fighting(m, act, in619);
  if (behaviour == 7 || behaviour == 8) return m.KnockOff();
  // Covers a hero who is landing, already knocked off or playing his pole landing: he falls as if
  // struck off a hold.
  if (v->i_AirLandingMark || v->b_KnockedOff || act == v->i_PoleLandAction) return m.KnockOff();
  if (behaviour == 15) {
    v->b_Dead = 0;
    Tarvek_BeamHitReaction(hero, b.angle, b.damage);
    return;
  }
  // Reached by a hero in none of the states above; he is hurt with no chance to counter or block.
  m.HurtByBlow();
}

// The hero's targeted attacks: the best actor in the stick's direction is
// attacked with an action chosen by its side, its distance and what its model
// answers; the walling attack that flies at the target from above; and the
// attacks made with button 5 right after a strike.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_fight.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace tarvek {

namespace {

// Turns a button press plus a stick direction into an attack on one actor.
// Tarvek_TryStartTargetedAttack reads the direction, derives an attack kind from the button,
// searches for the best actor along it and picks the action by side, flat distance and interaction
// answer; kind 4 goes on to Tarvek_StartWallingAttack. The two Try functions write 0 to out first
// and 1 only once an action has begun. Results pass on through the hero's variables: the track
// functions later read o_FightTarget, i_SubState and f_VaultTurn.
constexpr float kQuarter = 0.785398f, kThreeQuarters = 2.356194f;
constexpr float kHalfPi = 1.570796f, kPi = 3.141593f;
constexpr float kDeadZone = 0.25f, kGestureAge = 0.3f;
constexpr i32 kAnyGesture = 5;

FightRefs g_fight;

}  // namespace

FightSide SideOf(float a) {
  // The ranges leave no gap: an angle of exactly kThreeQuarters fails both side tests and falls
  // through to the back. For example -0.5 is front, 1.0 positive and 2.5 back.
  if (std::fabs(a) < kQuarter) return kSideFront;
  if (a >= kQuarter && a < kThreeQuarters) return kSidePositive;
  if (a > -kThreeQuarters && a <= -kQuarter) return kSideNegative;
  return kSideBack;
}

i32 TurnSideOf(FightSide side) {
  static constexpr i32 kTurnSide[4] = {0, 2, 2, 1};
  return kTurnSide[side];
}

float TurnAngleOf(FightSide side) {
  static constexpr float kTurnAngle[4] = {0.0f, kPi, -kHalfPi, kHalfPi};
  return kTurnAngle[side];
}

const FightRefs& Fight() {
  // The references are kept until the stamp asks for a new resolve. Objects are held as handles
  // that MOD_Object turns into pointers at each use, while functions and the model are plain
  // pointers, so read them through this call rather than keeping a copy.
  if (g_fight.stamp.MustResolve()) {
    g_fight.actorManager = MOD_ResolveObject(0x080003b6u);
    g_fight.dispatcher = MOD_ResolveObject(0x08002717u);
    g_fight.registry = MOD_ResolveObject(0xb60024a9u);
    g_fight.walling = MOD_ResolveFunction(0x33000166u);
    g_fight.drain = MOD_ResolveFunction(0x0a000529u);
    g_fight.wallMove = MOD_ResolveFunction(0x33000f22u);
    g_fight.stance = MOD_ResolveFunction(0x057ccb4du);
    g_fight.powerState = MOD_ResolveFunction(0x33000f7eu);
    g_fight.comboModel = MOD_ResolveModel(0x33000908u);
  }
  return g_fight;
}

bool AttackStickAngle(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, float* angle) {
  i32 gesture = 0;
  Tarvek_fn_bIsButtonEventRecent(hero, kGestureAge, kAnyGesture, &gesture);
  // A recent gesture wins over the stick's present position. When neither applies, angle is left
  // unwritten and must not be read.
  if (gesture) {
    *angle = v->f_InputEventAngle;
    return true;
  }
  if (v->f_StickRatio > kDeadZone) {
    *angle = v->f_StickAngle;
    return true;
  }
  return false;
}

MATH_tdst_Vector SightTurnedBy(OBJ_tdst_GameObject* hero, float angle) {
  MATH_tdst_Vector sight = Sight(hero), axis = MATH_gst_BaseVectorK, out;
  AI_EvalFunc_MATHVecRotate_C(&sight, &axis, -angle, &out);
  return out;
}

MATH_tdst_Vector FlatDirectionTo(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object) {
  MATH_tdst_Vector d = Sub(Position(object), Position(hero));
  d.z = 0.0f;
  // A zero vector cannot be normalised, so an object straight above yields the sight, and a
  // vertical sight yields +Y.
  if (d.x == 0.0f && d.y == 0.0f) {
    d = Sight(hero);
    d.z = 0.0f;
    if (d.x == 0.0f && d.y == 0.0f) return V(0.0f, 1.0f, 0.0f);
  }
  MATH_NormalizeVector(&d, &d);
  return d;
}

float SignedAngleTo(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object) {
  const MATH_tdst_Vector sight = Sight(hero), d = FlatDirectionTo(hero, object);
  return AI_EvalFunc_MATHVecAngleSigned_C(&sight, &d, &MATH_gst_BaseVectorK);
}

float FlatDistance(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  MATH_tdst_Vector d = Sub(Position(b), Position(a));
  d.z = 0.0f;
  return MATH_NormVector(&d);
}

i32 InteractionOf(OBJ_tdst_GameObject* actor) {
  i32 answer = 0;
  ActorModels_DoInteraction(MOD_Object(Fight().dispatcher), actor, &answer);
  return answer;
}

bool HeroInteraction(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* actor, i32 kind) {
  i32 yes = 0;
  ActorModels_HeroInteraction(MOD_Object(Fight().dispatcher), hero, actor, kind, &yes);
  return yes != 0;
}

void Face(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& direction) {
  if (MATH_IsFiniteVector(&direction) && !IsNull(direction))
    AI_EvalFunc_OBJOrientBySight_C(hero, &direction, &MATH_gst_BaseVectorK);
}

void LeapTo(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& goal, float seconds) {
  if (!MATH_IsFiniteVector(&goal)) return;
  MATH_tdst_Vector gravity;
  AI_EvalFunc_DYNGetGravity_C(hero, &gravity);
  // The hero rises for half the flight and falls for the other half, so the apex is g (t/2)^2 / 2
  // = g t^2 / 8. With a gravity of 10 and 0.6 s that is 10 * 0.36 / 8 = 0.45.
  const float apex = MATH_NormVector(&gravity) * seconds * seconds / 8.0f;
  AI_EvalFunc_DYNSetBallisticSpeed_C(hero, &goal, apex);
}

}  // namespace tarvek

namespace {

using tarvek::Add;
using tarvek::Down;
using tarvek::FightSide;
using tarvek::FlatDirectionTo;
using tarvek::FlatDistance;
using tarvek::Face;
using tarvek::Fight;
using tarvek::HeroInteraction;
using tarvek::InteractionOf;
using tarvek::LeapTo;
using tarvek::Position;
using tarvek::Pressed;
using tarvek::PressedWithin;
using tarvek::Scale;
using tarvek::SideOf;
using tarvek::SignedAngleTo;
using tarvek::SightTurnedBy;
using tarvek::Sub;
using tarvek::TurnAngleOf;
using tarvek::TurnSideOf;
using tarvek::AttackStickAngle;
using tarvek::kSideFront;
using tarvek::kSideBack;
using tarvek::kSidePositive;
using Vec = MATH_tdst_Vector;

constexpr float kSearchCone = 1.0472f;
constexpr float kTurnPi = 3.141593f, kTurnHalfPi = 1.570796f;
constexpr i32 kStateOnly5And6 = 1804;
constexpr i32 kAttackState = 1136, kRetrieveState = 1143, kWallingState = 1601, kButton5State = 1124;
constexpr i32 kWallingBehaviour = 16;
constexpr float kLeapTime = 0.6f;  // the walling attack's flight to its target

// Actions of the tables by side (front, back, positive, negative).
using Row = i32[4];
// Taken on answer 256; the one kind 1 row played without kForceRestart.
constexpr Row kKind1Asked = {565, 566, 567, 568};
constexpr Row kKind1FrozenNear = {557, 558, 559, 560}, kKind1Frozen = {561, 562, 563, 564};
constexpr Row kKind1OneNear = {546, 546, 544, 545}, kKind1One = {547, 548, 549, 550};
constexpr Row kKind1Near = {536, 536, 534, 535}, kKind1Mid = {597, 539, 537, 538}, kKind1Far = {540, 541, 542, 543};
constexpr Row kKind3GrabNear = {605, 607, 608, 609}, kKind3GrabMid = {610, 612, 613, 614},
              kKind3GrabFar = {615, 616, 617, 618};
constexpr Row kKind3Near = {569, 570, 571, 572}, kKind3Far = {573, 574, 575, 576};
constexpr Row kKind5 = {551, 552, 553, 554};
constexpr Row kKind6 = {555, 556, 555, 555};
// Maps a side to the 1-based quarter of Tarvek_StartWallingAttack, which subtracts 1 again, so the
// column in ai_VaultActions equals the side.
constexpr i32 kWallingQuarter[4] = {1, 2, 3, 4};
// -1 marks the back, where action 434 is set without a transition; the other sides enter 435
// through the transition listed.
constexpr i32 kKind6GrabTransition[4] = {431, -1, 432, 433};

bool Within(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button, float seconds) {
  return PressedWithin(hero, v, button, seconds);
}

OBJ_tdst_GameObject* BestActor(OBJ_tdst_GameObject* hero, const Vec& direction, float radius, i32 kind) {
  OBJ_tdst_GameObject* actor = nullptr;
  Actor_Manager_fno_GetBestActorForMultiTarget(MOD_Object(Fight().actorManager), 1, hero, 0, &direction, kSearchCone,
                                               radius, kind, &actor);
  return actor;
}

// The facing of a turned attack: the target direction turned by the side's angle.
Vec SideFacing(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* target, FightSide side) {
  Vec d = FlatDirectionTo(hero, target), axis = MATH_gst_BaseVectorK, out;
  // Places the target exactly at the side's angle instead of facing it. A target 80 degrees round
  // on the positive side gives 80 - 90 = -10 degrees from the old sight, a small correction.
  AI_EvalFunc_MATHVecRotate_C(&d, &axis, TurnAngleOf(side), &out);
  return out;
}

void StartRetrieve(Tarvek_tdst_Vars* v) {
  // Tarvek_DrainEnemy begins from this substate and takes its target from o_FightTarget, so the
  // target must be stored before this call.
  v->i_SubState = kRetrieveState;
  AI_EvalFunc_AITrackChange_C(2, Fight().drain);
}

bool AcceptsRetrieve(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* target) {
  return InteractionOf(target) == 2 && HeroInteraction(hero, target, tarvek::kRetrieveRequest);
}

}  // namespace

void Tarvek_StartWallingAttack(OBJ_tdst_GameObject* hero, i32 quarter) {
  Fight();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // Checked before anything changes, because quarter - 1 indexes the action table here and, as
  // i_VaultVariant, again in Tarvek_VaultOverEnemy.
  if (quarter < 1 || quarter > 4) {
    MOD_Report("Invalid quarter for walling attack");
    return;
  }
  v->i_VaultVariant = quarter - 1;
  Tarvek_fn_SetWeaponModifierActivation(hero, -1, 0);
  Tarvek_fn_StartFootPlacementBlend(hero, 0, 10.0f, 0.0f);
  AI_EvalFunc_DYNSetFlags_C(hero, 0, 0x40000000);
  AI_EvalFunc_ACTSetAction_C(hero, v->ai_VaultActions(0, quarter - 1));

  const Vec at = Position(hero);
  Vec d{0.0f, 0.0f, 0.0f};
  if (OBJ_tdst_GameObject* target = v->o_FightTarget.Get()) {
    d = Sub(Position(target), at);
    d.z = 0.0f;
    // The goal lies 0.5 beyond the target, so the path crosses it: a distance of 3 is scaled by
    // 3.5 / 3 to 3.5. The zero test avoids dividing when the target is straight above or below;
    // then, as with no target, the hero leaps on the spot.
    const float length = MATH_NormVector(&d);
    if (AI_EvalFunc_MATHIsZero_C(length))
      d = Vec{0.0f, 0.0f, 0.0f};
    else
      d = Scale(d, (length + 0.5f) / length);
  }
  LeapTo(hero, Add(at, d), kLeapTime);

  v->i_Behaviour = kWallingBehaviour;
  v->i_SubState = kWallingState;
  // Tarvek_VaultOverEnemy turns a queued kind 2 into a strike, so entries from before the leap are
  // cleared.
  v->ai_QueuedAttackKind[0] = v->ai_QueuedAttackKind[1] = -1;
  v->v_JumpStartPos = at;
  AI_EvalFunc_AITrackChange_C(2, Fight().walling);
}

void Tarvek_TryStartTargetedAttack(OBJ_tdst_GameObject* hero, i32* out) {
  Fight();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  float s = 0.0f;
  if (!AttackStickAngle(hero, v, &s)) return;

  // In this substate, the waiting state of Tarvek_GuardStance, buttons 2 and 3 give kinds 5 and 6
  // with half the search radius. A button 0 press still gives kind 4 and is turned away below.
  const bool only5And6 = v->i_SubState == kStateOnly5And6;
  i32 kind = 0;
  float radius = 6.0f;
  if (Within(hero, v, 2, 0.3f)) {
    kind = only5And6 ? 5 : 1;
    radius = only5And6 ? 3.0f : 6.0f;
  } else if (v->b_TimePowersEnabled && Within(hero, v, 3, 0.3f)) {
    kind = only5And6 ? 6 : 3;
    radius = only5And6 ? 3.0f : 6.0f;
  } else if (Within(hero, v, 0, 0.3f)) {
    kind = 4;
    radius = 3.0f;
  }
  if (kind == 0 || (only5And6 && kind != 5 && kind != 6)) return;

  OBJ_tdst_GameObject* target = BestActor(hero, SightTurnedBy(hero, s), radius, kind);
  // Only a change of target starts an attack here. The same target again answers 0, which lets
  // Tarvek_ProcessFightInput go on to its jump, side-weapon and combo steps.
  if (!target || target == v->o_FightTarget.Get()) return;
  const float d = FlatDistance(hero, target);
  const FightSide side = SideOf(SignedAngleTo(hero, target));
  v->o_FightTarget.Set(target);
  v->i_FightResetMark = TurnSideOf(side);

  i32 action = 0;
  float turn = TurnAngleOf(side);
  switch (kind) {
    case 1: {
      const i32 answer = InteractionOf(target);
      // The first match wins: answer 256, frozen status, answer 1, then the plain rows. Limits are
      // strict: a plain target 3.0 away on the positive side is not under 2.5 but is under 4.5, so
      // it gets kKind1Mid[2] = 537.
      if (answer == 256)
        action = kKind1Asked[side];
      else if (HeroInteraction(hero, target, tarvek::kFrozenStatus))
        action = (d < 2.5f ? kKind1FrozenNear : kKind1Frozen)[side] | tarvek::kForceRestart;
      else if (answer == 1)
        action = (d < 3.0f ? kKind1OneNear : kKind1One)[side] | tarvek::kForceRestart;
      else
        action = (d < 2.5f ? kKind1Near : d < 4.5f ? kKind1Mid : kKind1Far)[side] | tarvek::kForceRestart;
      break;
    }
    case 3:
      // An accepted retrieve returns early, because the code after the switch would overwrite
      // StartRetrieve's substate with kAttackState.
      if (AcceptsRetrieve(hero, target)) {
        AI_EvalFunc_ACTSetAction_C(hero, (d < 2.0f ? kKind3GrabNear : d < 4.0f ? kKind3GrabMid : kKind3GrabFar)[side] |
                                             tarvek::kForceRestart);
        Face(hero, SideFacing(hero, target, side));
        StartRetrieve(v);
        *out = 1;
        return;
      }
      action = (d < 3.0f ? kKind3Near : kKind3Far)[side] | tarvek::kForceRestart;
      break;
    case 4:
      Tarvek_StartWallingAttack(hero, kWallingQuarter[side]);
      Face(hero, SideFacing(hero, target, side));
      // Tarvek_VaultOverEnemy turns the sight back by this angle to find the direction to the
      // target, so it must be the angle SideFacing used.
      v->f_VaultTurn = turn;
      *out = 1;
      return;
    case 5:
      action = kKind5[side] | tarvek::kForceRestart;
      // Equals TurnAngleOf except in front, where kind 5 uses pi in place of 0.
      turn = side == kSideFront || side == kSideBack ? kTurnPi : side == kSidePositive ? -kTurnHalfPi : kTurnHalfPi;
      break;
    case 6:
      if (AcceptsRetrieve(hero, target)) {
        const i32 transition = kKind6GrabTransition[side];
        if (transition < 0)
          AI_EvalFunc_ACTSetAction_C(hero, 434);
        else
          AI_EvalFunc_ACTSetActionWithTransition_C(hero, 435, static_cast<u16>(transition), 0x50, 10);
        StartRetrieve(v);
        *out = 1;
        return;
      }
      action = kKind6[side] | tarvek::kForceRestart;
      turn = side == kSideBack ? kTurnPi : 0.0f;
      break;
    default:
      return;
  }
  AI_EvalFunc_ACTSetAction_C(hero, action);
  v->f_VaultTurn = turn;
  v->i_SubState = kAttackState;
  *out = 1;
}

void Tarvek_TryStartButton5Attack(OBJ_tdst_GameObject* hero, i32* out) {
  Fight();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const float now = AI_EvalFunc_TIMEGet_C();
  // In substate 1139 with mb_HitBlocked set, pressing button 2 or 3 while holding 5 stamps the
  // time, and the test below then refuses this attack for 0.5 s. Other substates clear the flag so
  // that it cannot carry over.
  if (v->i_SubState == 1139) {
    if (v->mb_HitBlocked && Down(hero, v, 5) && (Pressed(hero, v, 2) || Pressed(hero, v, 3)))
      v->mf_MultiBlockTime = now;
  } else {
    v->mb_HitBlocked = 0;
  }
  if (now - v->mf_MultiBlockTime < 0.5f) return;

  const bool afterStrike = now - v->f_GuardReactTime < 0.2f || v->i_SubState == 1107 || v->i_SubState == 1103;
  if (!afterStrike || !(Within(hero, v, 5, 0.2f) || Down(hero, v, 5))) return;
  bool side = false;
  if (Within(hero, v, 2, 0.2f)) {
    side = false;
  } else if (v->b_TimePowersEnabled && Within(hero, v, 3, 0.2f)) {
    side = true;
    v->b_DrainStrikeSeen = 1;
  } else {
    return;
  }

  float s = 0.0f;
  // Without a stick direction the search runs along the sight, whereas
  // Tarvek_TryStartTargetedAttack gives up.
  if (!AttackStickAngle(hero, v, &s)) s = 0.0f;
  OBJ_tdst_GameObject* actor = BestActor(hero, SightTurnedBy(hero, s), 6.0f, 1);
  bool behind = false;
  // No actor is required: without one the previous target stays and the front action is played.
  if (actor) {
    v->o_FightTarget.Set(actor);
    behind = std::fabs(SignedAngleTo(hero, actor)) > 2.356194f;
  }
  // 580 and 582 are the bases for buttons 2 and 3, plus 1 for an actor behind. Button 3 with an
  // actor at 3.0 radians gives 582 + 1 = 583.
  AI_EvalFunc_ACTSetAction_C(hero, (side ? 582 : 580) + (behind ? 1 : 0));
  v->i_SubState = kButton5State;
  *out = 1;
}

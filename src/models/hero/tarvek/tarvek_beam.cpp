// The hero on a narrow beam (behaviour 15): walking with a balance that
// drifts at random and that the stick pushes, turning round, side and
// forward jumps, jumps to edges, the ends of the beam, dropping to a hang
// when the balance is lost, and the sword attack on the beam.
#include <cmath>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "models/hero/tarvek/tarvek_support_common.h"
#include "sound/sndi/sndi.h"

using namespace tarvek_support;

namespace {

constexpr u32 kBeamKinds = 0x80400u, kNarrowBeam = 1024u, kEndKinds = 0x43e00fu, kClimbable = 0x1000au;
constexpr i32 kSegment = 1;
// Marks "no edge found" in Jump, which compares all three coordinates exactly, so it has to equal
// what the edge search writes in that case.
constexpr V kNoPoint{100000.0f, 100000.0f, 100000.0f};
// Jump's answer that no jump was made and Walk should continue. It must stay different from the
// values of Done and Restart, which Walk passes on.
constexpr int kWalkOn = -100;
constexpr i32 kAtEndB = 0;  // the chain search's end: at the entry's end 1  // a step that leaves the frame going on

struct Refs {
  AI_tdst_Function* attack = nullptr;
  AI_tdst_Function* hold = nullptr;
  AI_tdst_Function* movement = nullptr;
  AI_tdst_Function* hang = nullptr;
  AI_tdst_Function* walk = nullptr;
  u32 heroObject = 0, rayOwner = 0;
};
Refs g_Refs;

void Resolve() {
  g_Refs.attack = MOD_ResolveFunction(0x33000dd2u);
  g_Refs.hold = MOD_ResolveFunction(0x4e000910u);
  g_Refs.movement = MOD_ResolveFunction(0xbb000013u);
  g_Refs.hang = MOD_ResolveFunction(0xbb000019u);
  g_Refs.walk = MOD_ResolveFunction(0x057cca46u);
  g_Refs.heroObject = MOD_ResolveObject(0xcc000431u);
  g_Refs.rayOwner = MOD_ResolveObject(0x330057fdu);
}

V End(i32 e, i32 k) {
  // Reads detection list 0, so the answer belongs to the last sphere detection; Walk fills that
  // list before it asks for an end.
  V p;
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, k, &p);
  return p;
}

// The point of a-b at distance r from c farthest along, not before the
// parameter `from`; false when the sphere holds the rest of the segment.
bool LeavesSphere(const V& c, float r, const V& a, const V& b, float from, V* out) {
  // Solves |a + t*d - c| = r for t and takes the larger root, where the line leaves the sphere.
  // For a = 0, b = 2, c = 0.5 on one axis and r = 0.4: dd = 4, half = -1, cc = 0.09, disc = 0.64,
  // t = 1.8 / 4 = 0.45, which is the point 0.9.
  const V d = Sub(b, a), f = Sub(a, c);
  const float dd = Dot(d, d);
  // A segment without length would divide by zero below.
  if (dd <= 0.0f) return false;
  const float half = Dot(f, d), cc = Dot(f, f) - r * r;
  const float disc = half * half - dd * cc;
  // A negative value means that the line misses the sphere altogether.
  if (disc < 0.0f) return false;
  const float t = (-half + std::sqrt(disc)) / dd;
  if (t < from || t > 1.0f) return false;
  *out = Add(a, Mul(d, t));
  return true;
}

// The parameter of p's projection on a-b, within 0..1.
float Projection(const V& p, const V& a, const V& b) {
  const V d = Sub(b, a);
  const float dd = Dot(d, d);
  // A segment without length gives 0, its first end.
  return dd > 0.0f ? Clamp(Dot(Sub(p, a), d) / dd, 0.0f, 1.0f) : 0.0f;
}

void Idle(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  const i32 idle = v->b_SwordDrawn ? 339 : 323;
  // Asking first keeps an idle that is already playing from starting again each frame.
  if (Action(hero) != idle) Play(hero, idle);
  v->f_MoveBlend = 0.0f;
}

void ClearForAttack(Tarvek_tdst_Vars* v) {
  v->i_HangCornerPending = 0;
  v->i_HangSide = 0;
  v->f_MoveBlend = 0.0f;
  // A balance left at 1 or -1 would make Walk drop the hero as soon as the attack hands back to
  // it.
  v->f_BalanceValue = 0.0f;
}

void ZonesOff(OBJ_tdst_GameObject* hero) { AI_EvalFunc_COLSetZDEActivation_C(hero, 0, 19); }

// The beam segment under the hero for this frame. Walk orients the segment before copying its
// ends, so b is the end in the direction being turned to and a the one behind.
struct Beam {
  i32 entry = -1;
  u32 flags = 0;
  V a{}, b{};
};

// Here a is the stick angle without its sign. With the stick pushed, under 45 degrees asks for a
// forward jump, 45 to 135 for a side jump and more for none. A stick at rest, or a forward jump
// that is blocked, goes on to the hang point and edge searches. The sheathing comes first in each
// case, even when the walk goes on.
int Jump(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, float a) {
  Tarvek_fn_SheatheWithAction(hero, 437);
  if (v->f_MoveStickRatio > 0.25f) {
    if (a >= 0.785385f && a < 2.356155f) {
      v->f_BalanceValue = 0.0f;
      ZonesOff(hero);
      // The sign of the stick angle picks the side: 336 for a negative angle, 337 otherwise.
      Tarvek_fn_TransitionToFall(hero, 54, 1, 0, v->f_MoveStickAngle < 0.0f ? 336 : 337, 0, 0, 4);
      AI_EvalFunc_ANIBlendSetEntryFlags_C(hero, 1, 1, 0);
      AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, 1.0f);
      AI_EvalFunc_ANIRefreshPose_C(hero);
      return Restart();
    }
    if (a < 0.785385f) {
      const V from = Add(Position(hero), kUp), ray = Mul(Sight(hero), 1.2f);
      // A clear path ahead gives the plain forward jump. A hit falls through to the searches
      // below, since there may be something to grab.
      if (!AI_EvalFunc_COLRayCastEx_C(MOD_Object(g_Refs.rayOwner), &from, &ray, -1, 0, 0, 1,
                                      AI_EvalFunc_COLGetZDEFlags_C(hero), MOD_Object(g_Refs.heroObject))) {
        Face(hero, v->v_TurnToSight);
        Tarvek_fn_TransitionToFall(hero, 54, 1, 0, kNoTransition, 0, 0, 0);
        return Restart();
      }
    } else {
      return kWalkOn;  // the stick backward: no jump, the walk goes on
    }
  }
  // Cleared first because the value is handed to the fall at the end; one left from an earlier
  // jump would make a jump without an edge ballistic.
  v->b_BallisticJump = 0;
  i32 grabbed = 0;
  Tarvek_TryGrabHangPoint(hero, -1, &grabbed);
  if (grabbed) return Restart();
  V point;
  Tarvek_FindEdgeInFront(hero, -0.5f, 1.5f, 1.5f, 3.2f, &point);
  i32 action = 333;
  if (!(point.x == kNoPoint.x && point.y == kNoPoint.y && point.z == kNoPoint.z)) {
    v->b_BallisticJump = 1;
    v->b_OrientAfterTakeOff = 1;
    v->v_HangOffset = V{0.0f, -0.5f, 1.4f};
    v->v_EdgeGrabPoint = point;
    Tarvek_fn_SetupHangType(hero, v->i_EdgeKind);
    action = (v->i_EdgeKind & 5) ? 121 : 150;
    // The target lies half a unit along the edge direction and 1.4 below the edge: point (2, 0, 3)
    // with direction (1, 0, 0) gives (2.5, 0, 1.6).
    v->v_JumpTarget = Sub(Add(point, Mul(v->v_EdgeDirection, 0.5f)), V{0.0f, 0.0f, 1.4f});
  }
  Tarvek_fn_TransitionToFall(hero, action, 1, v->b_BallisticJump, kNoTransition, 0, 0, 0);
  return Restart();
}

// Losing the balance, or the drop asked for: with the sword only the
// sword goes; without it the hero drops to hang from the beam.
int DropOrSheathe(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Beam& m, bool lost) {
  if (v->b_SwordDrawn) {
    v->f_MoveBlend = 0.0f;
    Tarvek_fn_SheatheWithAction(hero, 437);
    Tarvek_fn_SetExpression(hero, 3, 1, 3.0f);
    // Done tells Walk to carry on to the balance step in the same frame; the drop below returns
    // Restart instead.
    return Done();
  }
  ZonesOff(hero);
  const bool narrow = (m.flags & kNarrowBeam) != 0;
  Tarvek_fn_SetupHangType(hero, narrow ? 4 : 8);
  const V here = Position(hero);
  V p;
  AI_EvalFunc_MATHSegmentClosestPointMargin_C(&here, &m.a, &m.b, 0.7f, &p);
  const V along = FlatUnit(Sub(m.b, m.a));
  const bool first = v->f_MoveStickAngle < 0.0f;
  // The stick's sign chooses the side of the beam, a quarter turn either way from its direction,
  // and the same choice selects the action below.
  const V n = Rotate(along, kUp, first ? -1.570796f : 1.570796f);
  SweptOff(hero);
  // The probe starts below the beam and half a unit back against n, so it passes underneath
  // towards the chosen side.
  const V probe = Sub(Sub(p, kUp), Mul(n, 0.5f));
  Tarvek_fn_ProbeSurfaceAlongRay(hero, &probe, &n, 1);
  Tarvek_fn_StartFootPlacementBlend(hero, 0, 5.0f, 0.0f);
  const i32 base = narrow ? (lost ? 142 : 144) : (lost ? 174 : 176);
  // The second action of each pair is for a stick angle of zero or more: losing the balance on a
  // narrow beam with the stick at 0.6 gives 142 + 1 = 143.
  const i32 action = first ? base : base + 1;
  // The count of transitions is set, transition 0 described, and then the behaviour started; the
  // climbable end of the beam in Walk uses the same order.
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &p, &along, &kUp, 0.1f, action, 0, g_Refs.hang, -2);
  Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
  v->f_HangEnterTime = Now();
  v->i_HangSide = 0;
  v->b_HangSettled = 0;
  v->i_Behaviour = 7;
  v->i_SubState = 1073;
  return Restart();
}

void Balance(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, float a) {
  const float dt = Dt();
  // A stick between about 15 and 165 degrees to either side pushes the balance by 1 per second,
  // against the sign of its angle. Nearly straight ahead or back it does not count as a push.
  if (v->f_MoveStickRatio > 0.25f && a > 0.261795f && a < 2.879745f) {
    const float s = v->f_MoveStickAngle > 0.0f ? -1.0f : 1.0f;
    v->f_BalanceValue = Clamp(v->f_BalanceValue + s * dt, -1.0f, 1.0f);
  } else {
    const float now = Now();
    if (now - v->f_BalanceTime >= v->f_BalancePeriod) {
      v->f_BalanceTime = now;
      v->f_BalancePeriod = AI_EvalFunc_MATHRandFloat_C(0.2f, 1.5f);
      // Drift targets stay within half of the range, so drifting alone does not bring a centred
      // hero to the loss at 1; that takes the stick.
      v->f_BalanceTarget = AI_EvalFunc_MATHRandFloat_C(-0.5f, 0.5f);
    }
    // The cap on the factor stops a long frame from overshooting: 0.1 s closes 30 percent of the
    // gap, 0.4 s closes it exactly.
    v->f_BalanceValue += (v->f_BalanceTarget - v->f_BalanceValue) * Clamp(3.0f * dt, 0.0f, 1.0f);
  }
  // Entry 1 shows a positive balance and entry 2 a negative one, with the sign turned so that the
  // weight is not below zero. The reset comes before the new weight, which would otherwise be
  // lost.
  if (AI_EvalFunc_ANIBlendHasEntry_C(hero, 1)) {
    AI_EvalFunc_ANIBlendReset_C(hero);
    if (v->f_BalanceValue > 0.0f)
      AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, v->f_BalanceValue);
    else
      AI_EvalFunc_ANIBlendSetWeight_C(hero, 2, -v->f_BalanceValue);
    AI_EvalFunc_ANIBlendSetFlag2_C(hero, 1);
  }
}

// Runs the beam for one frame: read the stick, find the segment, aim along it, then test the end,
// attack, jump and turn before moving. Balance comes last, so the test for losing it sees the
// value left by the frame before.
int Walk(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  ZonesOff(hero);
  const float a = std::fabs(v->f_MoveStickAngle);
  const V sight = Sight(hero);
  v->v_RefSight = sight;
  const bool pushed = v->f_MoveStickRatio > 0.25f;
  V turn = kZero;
  if (pushed) {
    turn = Rotate(v->v_RefSight, kUp, -v->f_MoveStickAngle);
    v->v_TurnToSight = turn;
  } else {
    v->v_TurnToSight = sight;
  }
  const i32 act = v->i_CurrentAction;

  // An attack pressed just before or during the first two frames of the turn with the sword cuts
  // the turn short. This has to precede the wait below, which would hold it until the turn ended.
  if (act == 327 && AI_EvalFunc_ANIGetLayerFrame_C(hero, 0) < 2.0f && PressedWithin(hero, v, 2, 0.2f)) {
    ClearForAttack(v);
    PlayThrough(hero, 341, 341, 17, 6);
    v->i_SubState = 1502;
    return SwitchTo(g_Refs.attack);
  }
  if (Item(hero, 1) && !Finished(hero)) return Done();

  const V here = Position(hero);
  // Fills detection list 0, which the segment queries below read; moving one of them above this
  // line would give it old entries.
  AI_EvalFunc_COLDetectSphere_C(hero, 0, &here, 1.0f);
  Beam m;
  m.entry = AI_EvalFunc_COLDetectFindNearest_C(0, &here, kSegment, static_cast<i32>(kBeamKinds));
  // No usable beam within 1.0 of the hero means it has left the beam, and it falls.
  if (m.entry < 0 || !FiniteSegment(m.entry)) {
    v->v_TurnToSight = kZero;
    Tarvek_fn_TransitionToFall(hero, 59, 0, 0, 59, 16, 10, 0);
    return Restart();
  }
  m.flags = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, m.entry));
  SNDI_SetSoundParamValue(hero, AI_EvalFunc_COLDetectGetSegmentData_C(0, m.entry));
  // Orients the segment by the stick's direction, or by the sight when the stick rests, so that
  // end 1 is the end ahead. It must happen before the ends are read.
  AI_EvalFunc_COLDetectOrientSegment_C(0, m.entry, &v->v_TurnToSight);
  m.a = End(m.entry, 0);
  m.b = End(m.entry, 1);
  {
    V exit;
    const i32 next = AI_EvalFunc_COLDetectFindConnectedAlong_C(0, m.entry, kSegment, static_cast<i32>(kBeamKinds),
                                                               &v->v_TurnToSight, kAtEndB);
    // Aims at the point where the beam leaves a sphere of 0.4 round the hero. If this segment ends
    // inside the sphere, the connected one is tried from its start, which carries the hero round a
    // bend.
    bool found = LeavesSphere(here, 0.4f, m.a, m.b, Projection(here, m.a, m.b), &exit);
    if (!found && next >= 0) {
      AI_EvalFunc_COLDetectOrientSegment_C(0, next, &v->v_TurnToSight);
      found = LeavesSphere(here, 0.4f, End(next, 0), End(next, 1), 0.0f, &exit);
    }
    if (found) {
      const V w = FlatUnit(Sub(exit, here));
      // Replaces the stick's direction, so the hero turns along the beam and not off it. A zero
      // direction is skipped and leaves the earlier value.
      if (Length(w) > 0.0f) v->v_TurnToSight = w;
    }
  }

  const float toB = Length(Sub(m.b, here));
  // Within 0.5 of the end ahead, a connected segment of another kind takes the hero off the beam:
  // a climbable one through an orient step into the hold routine, others straight into the
  // movement routine.
  if (toB < 0.5f) {
    const i32 e = AI_EvalFunc_COLDetectFindConnectedAlong_C(0, m.entry, kSegment, static_cast<i32>(kEndKinds), &sight, kAtEndB);
    if (e >= 0 && FiniteSegment(e)) {
      ZonesOff(hero);
      v->v_RefSight = sight;
      v->i_PrevMoveMode = -2;
      v->f_HorizontalSpeed = 0.0f;
      if (static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e)) & kClimbable) {
        AI_EvalFunc_COLDetectOrientSegment_C(0, e, &sight);
        const V along = FlatUnit(Sub(End(e, 1), End(e, 0)));
        Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
        Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &m.b, &along, &kUp,
                                                 AI_EvalFunc_ACTGetActionDuration_C(hero, 331), 331, 0, g_Refs.hold,
                                                 197);
        Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
        Tarvek_fn_SetExpression(hero, 4, 1, 3.0f);
        Tarvek_fn_SheatheWithAction(hero, 437);
        v->i_MoveSpeed = 197;
        v->i_Behaviour = 8;
        v->i_SubState = 1081;
      } else {
        v->i_IdleStep = 0;
        v->i_IdleRepeat = 0;
        v->b_IdleHealthChecked = 0;
        Tarvek_fn_ChangeBehaviour(hero, g_Refs.movement, 330, 3, 1031);
        Tarvek_fn_SetExpression(hero, 0, 1, 3.0f);
      }
      return Restart();
    }
  }

  if (JustPressed(hero, v, 2)) {
    ClearForAttack(v);
    if (!v->b_SwordDrawn) {
      // With the sword still away, the attack is marked as pending and the drawing action plays
      // first.
      v->b_SwordAttackPending = 1;
      Play(hero, 338);
    }
    v->b_SwordDrawn = 1;
    Tarvek_fn_SetExpression(hero, 6, 1, 3.0f);
    v->i_SubState = 1502;
    return SwitchTo(g_Refs.attack);
  }
  if (JustPressed(hero, v, 0)) {
    const int r = Jump(hero, v, a);
    if (r != kWalkOn) return r;
  }

  if (pushed && a > 1.39624f && a < 2.356155f) Idle(hero, v);
  // Past 135 degrees the hero turns round. Here the stick's own direction is used, since
  // v_TurnToSight may by now follow the beam.
  if (pushed && a > 2.356155f) {
    v->v_RefSight = turn;
    v->f_MoveBlend = 0.0f;
    Play(hero, (v->b_SwordDrawn ? 327 : 326) | kForced);
    return Restart();
  }
  // With no further beam segment connected the hero idles within 0.5 of the end, even with the
  // stick pushed, and does not walk off.
  const bool atEnd =
      toB < 0.5f &&
      AI_EvalFunc_COLDetectFindConnectedAlong_C(0, m.entry, kSegment, static_cast<i32>(kBeamKinds), &sight, kAtEndB) < 0;
  if (atEnd) {
    Idle(hero, v);
  } else if (pushed) {
    const i32 walk = v->b_SwordDrawn ? 325 : 324;
    if (Action(hero) != walk) Play(hero, walk);
    // Rescales the stick from its dead zone to 0..1: 0.625 gives 0.5.
    const float r = (v->f_MoveStickRatio - 0.25f) / 0.75f;
    const float dt = Dt();
    // Within 1.2 of the end it faces, the hero eases down to 0.2, three times as fast as it
    // otherwise follows the stick.
    if (toB < 1.2f && Dot(Sub(m.b, here), sight) > 0.0f)
      v->f_MoveBlend += (0.2f - v->f_MoveBlend) * Clamp(3.0f * dt, 0.0f, 1.0f);
    else
      v->f_MoveBlend += (r - v->f_MoveBlend) * Clamp(dt, 0.0f, 1.0f);
    float w = 0.0f;
    Tarvek_fn_fGetCoefNormWithBoundary(hero, v->f_MoveBlend, 15.0f, Action(hero) == 325 ? 45.0f : 60.0f, &w);
    AI_EvalFunc_ANISetLayerWeight_C(hero, 0, w);
  } else if (!Item(hero, 2) || Finished(hero)) {
    Idle(hero, v);
  }
  V s;
  AI_EvalFunc_MATHVecSlerp_C(&sight, &v->v_TurnToSight, 0.2f, &s);
  if (Length(Flat(s)) > 0.0f) Face(hero, s);

  const float size = std::fabs(v->f_BalanceValue);
  // The exact comparison works because the balance is clamped to -1..1 and so stops on 1 itself.
  // Asking for the drop with button 1 works while the balance is below half.
  if (size == 1.0f || (JustPressed(hero, v, 1) && size < 0.5f)) {
    const int r = DropOrSheathe(hero, v, m, size == 1.0f);
    if (r != Done()) return r;
  }
  Balance(hero, v, a);
  return Done();
}

// 341, 342 or 343 for a queued command 2, 3 or 4, else 340.
i32 QueuedStrike(OBJ_tdst_GameObject* hero) {
  // The lowest queued command wins: with 3 and 4 both queued the result is 342.
  for (i32 command = 2; command <= 4; ++command) {
    i32 queued = 0;
    Tarvek_fn_bIsQueuedCommand(hero, command, &queued);
    if (queued) return 339 + command;
  }
  return 340;
}

int Attack(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  i32 event = 0;
  // Noted before the early returns, so a press made during a running strike is not missed.
  Tarvek_fn_bIsButtonEventRecent(hero, 0.02f, 5, &event);
  if (event) v->i_HangCornerPending = 1;
  if (Item(hero, 1) && !Finished(hero)) return Done();
  if (Strike(hero, v, QueuedStrike)) return Done();
  // A pushed stick ends the attack without waiting for the action to finish, but a new strike is
  // tried first.
  if (Finished(hero) || v->f_StickRatio > 0.25f) {
    v->b_SwordAttackPending = 0;
    Play(hero, 339);
    v->i_SubState = 1501;
    return SwitchTo(g_Refs.walk);
  }
  return Done();
}

}  // namespace

int Tarvek_BeamWalk() { return RunRoutine<Resolve, Walk>(); }
int Tarvek_BeamAttack() { return RunRoutine<Resolve, Attack>(); }

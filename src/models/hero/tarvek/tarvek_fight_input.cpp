// The hero's fighting input while it stands ready to fight: targeted
// attacks, the wall move, jumps and evasions with their follow-up strikes,
// the side-weapon strike and the sword combo; and the wall move itself, a
// leap at a wall in the stick's direction.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_fight.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

using tarvek::Add;
using tarvek::Down;
using tarvek::FlatDirectionTo;
using tarvek::FlatDistance;
using tarvek::Face;
using tarvek::Fight;
using tarvek::GameStateInt;
using tarvek::HeroInteraction;
using tarvek::InteractionOf;
using tarvek::LeapTo;
using tarvek::Position;
using tarvek::Pressed;
using tarvek::PressedWithin;
using tarvek::Scale;
using tarvek::Sight;
using tarvek::SightTurnedBy;
using tarvek::Sub;
using Vec = MATH_tdst_Vector;

// Decides which move the player's buttons start on each call of Tarvek_ProcessFightInput. After
// the press bookkeeping and a gate on the playing action's flags, it tries targeted attacks, Jump,
// the strikes that follow an evasion, SideWeaponStrike and Combo in that order, and the first to
// take the press ends the call. i_SubState and i_ComboStep carry the outcome between calls, so an
// evasion begun by Jump allows its follow-up strike later. Tarvek_TryStartWalling, reached from
// Jump, probes for a wall and launches the hero at it.
constexpr float kDeadZone = 0.25f;
constexpr float kQuarter = 0.785398f, kThreeQuarters = 2.356194f, kHalfPi = 1.570796f;
// The link search asks the hub for a breakable (type 10) through the height
// band and the distance filters (0x26), within 3 m of the hero.
constexpr i32 kLinkFilter = 38, kLinkType = 10;
constexpr float kLinkRange = 3.0f;
constexpr i32 kNoWallMoveKey = 0x0e00016c;
constexpr u32 kProgressAt = 296;
constexpr i32 kLastRayHit = 0xffff;

// While either substate lasts, presses are not counted and no targeted attack starts; the same two
// open Tarvek_TryStartButton5Attack.
bool Locked(const Tarvek_tdst_Vars* v) { return v->i_SubState == 1107 || v->i_SubState == 1103; }

// Height counts here, unlike in FlatDistance: a target 2 m away and 3 m up is about 3.6 m off,
// outside the combo's 3 m.
float Distance3(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  const Vec d = Sub(Position(b), Position(a));
  return MATH_NormVector(&d);
}

// Step 6: jumps, the wall move, the walling attack and the evasions; 1 or 0
// when the call ends with that answer, -1 to go on.
i32 Jump(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, float stickAmount, float absStickAngle) {
  if (AI_EvalFunc_TIMEGet_C() - v->f_SwordToggleTime < 0.5f || !PressedWithin(hero, v, 0, 0.2f)) return -1;
  v->b_GuardEntry = 0;
  v->i_FightHoldMark = 0;
  if (stickAmount <= kDeadZone) {
    v->i_SubState = 1113;
    Tarvek_fn_TransitionToFall(hero, 479, 0, 0, -2, 0, 0, 0);
    Tarvek_fn_StartFootPlacementBlend(hero, 0, 5.0f, 0.0f);
    return 1;
  }
  // The wall move has first claim on a pushed stick; the directional moves follow only when it
  // does not start.
  i32 started = 0;
  Tarvek_TryStartWalling(hero, &started);
  if (started) return 1;
  if (absStickAngle < kQuarter) {
    i32 inFront = 0;
    Tarvek_IsTargetInFront(hero, &inFront);
    if (inFront) {
      v->i_FightResetMark = 0;
      // Quarter 1 is the front column, whose turn angle is 0; Tarvek_VaultOverEnemy reads this
      // value to find the target's direction.
      v->f_VaultTurn = 0.0f;
      v->b_FightLanding = 0;
      Tarvek_StartWallingAttack(hero, 1);
      return 1;
    }
    v->i_SubState = 1131;
    AI_EvalFunc_ACTSetAction_C(hero, 460);
    // Ends the caller's chain but answers 0, as the evasions below do; the neutral jump and the
    // walling moves answer 1.
    return 0;
  }
  const float a = v->f_StickAngle;
  // The substate remembers the side for the follow-up: 1111 leads to strike 477 and 1110 to 472 in
  // Tarvek_ProcessFightInput. An angle of 1.2 is below 2.356 and takes 1111.
  if (a > 0.0f && a < kThreeQuarters) {
    v->i_SubState = 1111;
    AI_EvalFunc_ACTSetAction_C(hero, 474);
    return 0;
  }
  if (a > -kThreeQuarters && a < 0.0f) {
    v->i_SubState = 1110;
    AI_EvalFunc_ACTSetAction_C(hero, 469);
    return 0;
  }
  if (absStickAngle >= kThreeQuarters) {
    v->i_SubState = 1112;
    AI_EvalFunc_ACTSetAction_C(hero, 466);
    Tarvek_fn_StartFootPlacementBlend(hero, 0, 5.0f, 0.0f);
    return 0;
  }
  return -1;
}

// Step 8: the side-weapon strike.
void SideWeaponStrike(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  OBJ_tdst_GameObject* target = v->o_FightTarget.Get();
  if (!target) {
    AI_EvalFunc_ACTSetAction_C(hero, 569 | tarvek::kForceRestart);
  } else if (const float d = FlatDistance(hero, target); d < 6.0f) {
    // Combo adds 1 before it strikes, so -1 makes the next combo begin at step 0.
    v->i_ComboStep = -1;
    if (InteractionOf(target) == 2 && HeroInteraction(hero, target, tarvek::kRetrieveRequest)) {
      // A draw of 1 picks the alternate action, 606 for 605 or 611 for 610; from 4 m on there is
      // only 615.
      const i32 second = AI_EvalFunc_MATHRandInt_C(0, 2) == 1 ? 1 : 0;
      const i32 action = d < 2.0f ? 605 + second : d < 4.0f ? 610 + second : 615;
      AI_EvalFunc_ACTSetAction_C(hero, action | tarvek::kForceRestart);
      Face(hero, FlatDirectionTo(hero, target));
      v->i_SubState = 1143;
      AI_EvalFunc_AITrackChange_C(2, Fight().drain);
      return;
    }
    AI_EvalFunc_ACTSetAction_C(hero, (d < 3.0f ? 569 : 573) | tarvek::kForceRestart);
  }
  v->i_SubState = 1101;
}

// Step 9 without a target: the breakable ahead, or the special actor near.
void LookForLink(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  const Vec at = Position(hero), sight = Sight(hero);
  OBJ_tdst_GameObject* linked = nullptr;
  IO_ListenerHub_FindNearestObject(MOD_Object(Fight().registry), &linked, kLinkFilter, kLinkType, &at, &sight,
                                   kLinkRange, 0.0f, at.z - 0.3f, at.z + 0.7f);
  // Holds the found object as a word, so a search that finds nothing also drops an earlier link.
  v->b_GuardTargetLock = static_cast<i32>(plat::PtrToWord(linked));
  if (linked) {
    v->f_GuardTargetTime = AI_EvalFunc_TIMEGet_C();
    // Combo has already advanced the step and reads its action after this: coming from step 2, the
    // step is now 3 and becomes 5, while any other step becomes 2.
    v->i_ComboStep = v->i_ComboStep == 3 ? 5 : 2;
    return;
  }
  OBJ_tdst_GameObject* special = AI_EvalFunc_AIGetActorSlot_C(1);
  if (!special) return;
  Vec offset = Sub(Position(special), at);
  const float height = offset.z;
  offset.z = 0.0f;
  const float flat = MATH_NormVector(&offset);
  // The offset keeps its length, so the product is a distance along the sight: an actor 2 m
  // straight ahead gives 2 and passes, one 2 m to the side gives 0 and fails.
  if (flat > 0.1f && flat < 3.0f && std::fabs(height) < 1.5f && MATH_DotProduct(&offset, &sight) > 0.173648f)
    Tarvek_fn_NotifySpecialActor(hero, 337, nullptr);
}

// Step 9: the combo; false when button 2 was not pressed within the window.
bool Combo(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  if (!PressedWithin(hero, v, 2, v->f_FightBlend)) {
    if (AI_EvalFunc_ACTIsActionFinished_C(hero) && v->i_CurrentAction == 598 && Down(hero, v, 2)) {
      v->b_GuardEntry = 0;
      v->i_FightHoldMark = 1;
    }
    return false;
  }
  // Steps run from 0 to 5 and wrap: -1 gives 0, 4 gives 5 and 5 gives 0.
  v->i_ComboStep = v->i_ComboStep >= 5 ? 0 : v->i_ComboStep + 1;
  if (OBJ_tdst_GameObject* target = v->o_FightTarget.Get()) {
    const float d = Distance3(hero, target);
    const i32 answer = InteractionOf(target);
    i32 doubled = 0;
    if (answer == 256) {
      AI_EvalFunc_ACTSetAction_C(hero, 565);
    } else if (HeroInteraction(hero, target, tarvek::kFrozenStatus)) {
      AI_EvalFunc_ACTSetAction_C(hero, d < 2.5f ? 557 : 561);
    } else if (answer == 1 || (Tarvek_fn_bIsDoubleButtonEvent(hero, 0.3f, 0.3f, 1, &doubled), doubled)) {
      // Reached by answer 1 or by a double press. The double press is queried only when the answer
      // is not 1, and the comma makes the test read the value after the call.
      v->mi_AttackFlagC = 0;
      AI_EvalFunc_ACTSetAction_C(hero, d < 3.0f ? 604 : 547);
    } else if ((Fight().comboModel && AI_EvalFunc_AIHasModel_C(target, Fight().comboModel)) || d <= 3.0f) {
      // A target with the combo model gets the combo at any distance, others only up to 3 m. The
      // null test keeps an unresolved model out of the query.
      AI_EvalFunc_ACTSetAction_C(hero, v->ai_ActionSetB[v->i_ComboStep] | tarvek::kForceRestart);
    } else {
      AI_EvalFunc_ACTSetAction_C(hero, 597);
      // The approach counts as step 0, so the next press continues with step 1.
      v->i_ComboStep = 0;
    }
  } else {
    if (!v->i_PerFrameFlag) LookForLink(hero, v);
    AI_EvalFunc_ACTSetAction_C(hero, v->ai_ActionSetB[v->i_ComboStep] | tarvek::kForceRestart);
  }
  v->i_FightResetMark = 0;
  v->i_SubState = 1101;
  return true;
}

}  // namespace

void Tarvek_ProcessFightInput(OBJ_tdst_GameObject* hero, i32* out, float stickAmount, float absStickAngle) {
  Fight();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const float now = AI_EvalFunc_TIMEGet_C();
  v->mf_FightInputTime = now;
  if (!Locked(v) && Pressed(hero, v, 2)) {
    v->mi_AttackPresses = std::min(v->mi_AttackPresses + 1, 10);
    if (v->i_SubState != 1120) v->b_GuardEntry = v->i_FightHoldMark = 0;
  }
  const i32 flags = AI_EvalFunc_ACTGetItemFlags_C(hero);
  // A timer of -1 stands for unset and is filled once flag 0x01 is clear or 0x02 is set. While
  // b_AttackStarted is 0 the timer simply follows the clock.
  if (v->b_AttackStarted == 0 || (v->mf_AttackTimer == -1.0f && (!(flags & 0x01) || (flags & 0x02))))
    v->mf_AttackTimer = now;
  const bool chainWindow = (flags & 0x20) && (flags & 0x80) && now - v->f_GuardReactTime >= 0.65f;
  // Flag 0x01 blocks every move below unless 0x02 or the chain window lifts it. With flags 0xA1
  // (0x80, 0x20 and 0x01) input is refused until 0.65 s after f_GuardReactTime. The press count
  // and timers above must stay ahead of this return to be updated during a blocked action.
  if ((flags & 0x01) && !(flags & 0x02) && !chainWindow) return;

  if (!Locked(v)) {
    i32 started = 0;
    Tarvek_TryStartTargetedAttack(hero, &started);
    if (started) {
      Tarvek_ClearAttackQueue(hero);
      v->i_AttackPhase = -1;
      v->f_FightBlend = 0.3f;
      *out = 1;
      return;
    }
  }
  if (!(flags & 0x40)) v->i_StanceItemMark = 0;

  if (const i32 jumped = Jump(hero, v, stickAmount, absStickAngle); jumped >= 0) {
    *out = jumped;
    return;
  }

  // Either the action or the substate is enough to recognise the evasion. The 0.5 s window is
  // wider than the 0.2 s of the jump and of button 3.
  if (PressedWithin(hero, v, 2, 0.5f)) {
    const i32 action = v->i_CurrentAction;
    if (action == 470 || action == 471 || v->i_SubState == 1110) {
      Tarvek_ClearAttackQueue(hero);
      v->i_SubState = 1128;
      v->i_FightResetMark = 0;
      AI_EvalFunc_ACTSetAction_C(hero, 472);
      *out = 1;
      return;
    }
    if (action == 475 || action == 476 || v->i_SubState == 1111) {
      Tarvek_ClearAttackQueue(hero);
      v->i_SubState = 1129;
      v->i_FightResetMark = 0;
      AI_EvalFunc_ACTSetAction_C(hero, 477);
      *out = 1;
      return;
    }
  }

  if (v->b_TimePowersEnabled && PressedWithin(hero, v, 3, 0.2f)) {
    SideWeaponStrike(hero, v);
    *out = 1;
    return;
  }
  *out = Combo(hero, v) ? 1 : 0;
}

void Tarvek_TryStartWalling(OBJ_tdst_GameObject* hero, i32* out) {
  Fight();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  // Only the four stick pushes (1..4) choose a wall move.
  if (!v || GameStateInt(kProgressAt) == kNoWallMoveKey || v->i_QueuedCommand < 1 || v->i_QueuedCommand > 4) return;

  const Vec at = Position(hero);
  const Vec origin = Add(at, Vec{0.0f, 0.0f, 0.9f});
  const Vec r = SightTurnedBy(hero, v->f_StickAngle);
  const Vec ray = Scale(r, 2.5f);
  if (!MATH_IsFiniteVector(&ray) || !AI_EvalFunc_COLRayCast_C(hero, &origin, &ray, -1, 0, 0, 1)) return;
  if (AI_EvalFunc_COLGetReportSurfaceFlags_C(hero, kLastRayHit) & 0x20) return;
  Vec n{0.0f, 0.0f, 0.0f}, point{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_COLGetRayHitNormal_C(hero, &n);
  AI_EvalFunc_COLGetRayHitPoint_C(hero, &point);
  // The horizontal part of the normal; a level floor or ceiling has none and is refused.
  Vec h{n.x, n.y, 0.0f};
  if (h.x == 0.0f && h.y == 0.0f) return;
  MATH_NormalizeVector(&h, &h);
  Vec unit = r;
  MATH_NormalizeVector(&unit, &unit);
  // The wall must lean less than 30 degrees from vertical (cos 30 = 0.866) and the push must lie
  // within 45 degrees of straight into it (cos 45 = 0.707). A slope with normal (0.6, 0, 0.8) has
  // h = (1, 0, 0) and a product of 0.6, so it is refused. The negated comparisons refuse NaN too.
  if (!(MATH_DotProduct(&n, &h) > 0.866025f) || !(MATH_DotProduct(&unit, &h) < -0.707107f)) return;

  // The refusals all lie above this point, so a failed attempt leaves the action, facing and
  // variables unchanged.
  Tarvek_fn_SetWeaponModifierActivation(hero, -1, 0);
  Tarvek_fn_StartFootPlacementBlend(hero, 0, 10.0f, 0.0f);
  v->i_VaultVariant = v->i_QueuedCommand - 1;
  static constexpr float kPushTurn[5] = {0.0f, 0.0f, 0.0f, -kHalfPi, kHalfPi};
  Vec facing = unit;
  if (v->i_QueuedCommand == 2) {
    facing = Scale(unit, -1.0f);
  } else if (v->i_QueuedCommand == 3 || v->i_QueuedCommand == 4) {
    Vec axis = MATH_gst_BaseVectorK;
    AI_EvalFunc_MATHVecRotate_C(&unit, &axis, kPushTurn[v->i_QueuedCommand], &facing);
  }
  Face(hero, facing);
  AI_EvalFunc_DYNSetFlags_C(hero, 0, 0x40000000);
  AI_EvalFunc_ACTSetAction_C(hero, v->ai_ActionGridB(0, v->i_VaultVariant));

  Vec d = Sub(point, origin);
  d.z = 0.0f;
  const float length = MATH_NormVector(&d);
  // Aims 0.5 m past the wall so that the hero meets it in flight: with the wall 2 m away the
  // factor is 2.5 / 2 = 1.25.
  d = AI_EvalFunc_MATHIsZero_C(length) ? Vec{0.0f, 0.0f, 0.0f} : Scale(d, (length + 0.5f) / length);
  LeapTo(hero, Add(at, d), 0.6f);

  v->v_JumpStartPos = at;
  v->mb_WallJumpPressed = 0;
  v->b_FightLanding = 0;
  v->i_FightResetMark = 0;
  v->i_Behaviour = 22;
  v->i_SubState = 2201;
  AI_EvalFunc_AITrackChange_C(2, Fight().wallMove);
  *out = 1;
}

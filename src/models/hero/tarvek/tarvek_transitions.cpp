// The hero's changes of behaviour: back to ground movement, into the air
// (a jump take-off or a fall), into the fight, a generic switch on the
// current track, the life upgrade, the turn in place a camera hand-back asks
// for. Each sets the behaviour and sub-state, the action, the zones and the
// dynamics, and puts the function of the new behaviour on track 2.
#include <cmath>

#include "ai/interp/ai_exec.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr i32 kNone = -2;
constexpr i32 kSpecialTransition = 23;
constexpr i32 kSweptCollision = static_cast<i32>(0x40000000u);
constexpr MATH_tdst_Vector kZero{0, 0, 0};
constexpr MATH_tdst_Vector kDown{0, 0, -1};
constexpr MATH_tdst_Vector kUp{0, 0, 1};

// The functions that the transitions put on track 2, with the objects and the sound they use. Each
// transition takes them through Get, so they are current before use.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  AI_tdst_Function *movement = nullptr, *takeOff = nullptr, *inAir = nullptr, *fight = nullptr, *upgrade = nullptr;
  u32 actorManager = 0, global = 0, flashSound = 0;

  const Refs& Get() {
    if (stamp.MustResolve()) {
      movement = MOD_ResolveFunction(0xbb000013u);
      takeOff = MOD_ResolveFunction(0xbb000028u);
      inAir = MOD_ResolveFunction(0xbb000016u);
      fight = MOD_ResolveFunction(0x057ccb4du);
      upgrade = MOD_ResolveFunction(0x33001341u);
      actorManager = MOD_ResolveObject(0x080003b6u);
      global = MOD_ResolveObject(0x4e000254u);
      flashSound = MOD_ResolveSound(0xf0030024u);
    }
    return *this;
  }
};
Refs g_Refs;

// An exact comparison is enough, because "no turn wanted" is stored as a plain zero vector.
bool IsZero(const MATH_tdst_Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

MATH_tdst_Vector TurnAboutZ(const MATH_tdst_Vector& v, float angle) {
  MATH_tdst_Vector axis = kUp, out;
  AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
  return out;
}

// The action plainly without a transition value, else blended in with it.
void SetAction(OBJ_tdst_GameObject* hero, i32 action, i32 transition, i32 flags, i32 blend) {
  if (transition == kNone) {
    AI_EvalFunc_ACTSetAction_C(hero, action);
  } else {
    AI_EvalFunc_ACTSetActionWithTransition_C(hero, action, static_cast<u16>(transition), static_cast<u8>(flags),
                                             static_cast<u8>(blend));
  }
}

void ClearIdleSequence(Tarvek_tdst_Vars* v) {
  v->i_IdleStep = 0;
  v->i_IdleRepeat = 0;
  v->b_IdleHealthChecked = 0;
}

// Swept collision on, the pull down, no forces.
void GroundDynamics(OBJ_tdst_GameObject* hero) {
  AI_EvalFunc_DYNSetFlags_C(hero, kSweptCollision, 0);
  AI_EvalFunc_DYNSetExtraVector_C(hero, &kDown);
  AI_EvalFunc_DYNSetForcesVector_C(hero, &kZero);
}

// The hero faces the direction, flattened, with (0, 0, 1) up; both turn
// references take it.
void FaceFlat(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const MATH_tdst_Vector& direction) {
  MATH_tdst_Vector flat{direction.x, direction.y, 0.0f};
  if (flat.x == 0.0f && flat.y == 0.0f) return;  // nothing to face: the sight stays
  MATH_NormalizeEqualVector(&flat);
  // A direction that is not a number is dropped here, before it can reach the stored references or
  // the hero's orientation.
  if (!std::isfinite(flat.x) || !std::isfinite(flat.y)) return;
  // This reference keeps the direction as given, height included, while v_RefSight gets the
  // flattened unit vector.
  v->v_TurnToSight = direction;
  v->v_RefSight = flat;
  AI_EvalFunc_OBJOrientBySight_C(hero, &flat, &kUp);
}

}  // namespace

void Tarvek_fn_StopSecondaryAction222(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  if (AI_EvalFunc_ANIGetSecondaryAction_C(hero) == 222) AI_EvalFunc_ANIStopSecondaryAction_C(hero);
}

// Picks the move set, then the action from the speed and that set, and last the collision,
// dynamics and movement function. It ends in behaviour 3, sub-state 1031.
void Tarvek_fn_TransitionToMovement(OBJ_tdst_GameObject* hero, i32 speed, i32 transition, i32 transitionFlags,
                                    i32 transitionBlend) {
  const Refs& r = g_Refs.Get();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  Tarvek_fn_StopSecondaryAction222(hero);
  // Set 2 wins whenever b_OnSurface53 is set. Otherwise a drawn sword gives set 1, except with
  // transition 23, which gives set 0 like an undrawn one.
  v->i_MoveSet = v->b_OnSurface53 ? 2 : (v->b_SwordDrawn && transition != kSpecialTransition ? 1 : 0);
  // Speed -1 asks for the speed that fits the stick, written back into the parameter. A speed
  // above 2 is reported but still used.
  if (speed == -1) {
    Tarvek_fn_iGetMovementActionBasedOnJoy(hero, v->f_StickRatio, &speed);
  } else if (speed > 2) {
    MOD_Report("Tarvek->fn_TransitionToMovement : Action is not wait walk or run");
  }
  v->i_MoveSpeed = speed;
  v->i_PrevMoveMode = transition == kSpecialTransition ? 0 : -2;
  AI_EvalFunc_OBJGetSight_C(hero, &v->v_RefSight);
  v->f_MoveBlend = 0.0f;
  v->f_HorizontalSpeed = 0.0f;
  v->b_PushingWall = 0;
  // Only the set with the drawn sword starts the 10 second idle timer; the other sets leave it
  // untouched.
  if (v->i_MoveSet == 1) {
    v->f_IdleTimerStart = AI_EvalFunc_TIMEGet_C();
    v->f_IdleTimerLength = 10.0f;
  }
  ClearIdleSequence(v);
  // Speed -2 (none: a landing whose own action plays on) keeps the action.
  // A speed above the table reads the checked addressing's 0 (with its error
  // line), never a neighbouring entry.
  if (speed != kNone)
    SetAction(hero, v->ai_MoveActions(speed, v->i_MoveSet), transition, transitionFlags, transitionBlend);
  // Read before the behaviour is overwritten below: 4 is what Tarvek_fn_TransitionToFall sets, so
  // a hero coming out of the air gets his own expression and reaction.
  if (v->i_Behaviour == 4) {
    Tarvek_fn_SetExpression(hero, 0, 0, -1.0f);
    Tarvek_fn_PlayReaction(hero, 0, 0.5f);
  } else {
    Tarvek_fn_SetExpression(hero, 0, 1, 1.0f);
  }
  v->i_Behaviour = 3;
  v->i_SubState = 1031;
  Tarvek_SetupZde(hero, 0);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 0, 544);
  GroundDynamics(hero);
  AI_EvalFunc_AITrackChange_C(2, r.movement);
}

// Both ways into the air set behaviour 4. A jump starts in sub-state 1041 with the take-off
// function, anything else in 1042 with the in-air function.
void Tarvek_fn_TransitionToFall(OBJ_tdst_GameObject* hero, i32 action, i32 jump, i32 ballistic, i32 transition,
                                i32 transitionFlags, i32 transitionBlend, i32 flags) {
  MOD_LogCall("Tarvek_fn_TransitionToFall %u %d %d %d %d %d %d %d", plat::PtrToWord(hero), action, jump, ballistic,
              transition, transitionFlags, transitionBlend, flags);
  const Refs& r = g_Refs.Get();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const float now = AI_EvalFunc_TIMEGet_C();
  Tarvek_SetupZde(hero, 0);
  AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 0, 32);
  v->b_AirReachDone = 0;
  // Flags 0 store the start and clear b_Descending, and flags 2 store it and set b_Descending.
  // With bit 1 set, as in flags 1, all three values stay as the caller left them.
  if (!(flags & 1)) {
    AI_EvalFunc_OBJGetPosition_C(hero, &v->v_JumpStartPos);
    v->f_FallStartZ = v->v_JumpStartPos.z;
    v->b_Descending = (flags >> 1) & 1;
  }
  v->b_FallCryPlayed = 0;
  v->b_BallisticJump = ballistic;
  v->i_StillFrameCount = 0;
  v->i_Behaviour = 4;
  if (jump) {
    // Without a movement function (not loaded) nothing runs it.
    if (r.movement && AI_EvalFunc_AITrackIs_C(2, r.movement)) {
      // A turn that is already wanted is kept. Otherwise the stick gives the direction, and an
      // object found by the scan around it replaces that direction.
      if (IsZero(v->v_TurnToSight)) {
        AI_EvalFunc_OBJGetSight_C(hero, &v->v_RefSight);
        v->v_TurnToSight = TurnAboutZ(v->v_RefSight, -v->f_StickAngle);
        v->f_TurnStartTime = now;
        MATH_tdst_Vector found{0, 0, 0};
        const MATH_tdst_Vector scan = v->v_TurnToSight;
        Tarvek_fn_vScanForNearbyAutoOrientObject(hero, &scan, 3.0f, 8.0f, 0.52358997f, 624, &found);
        if (!IsZero(found)) v->v_TurnToSight = found;
      }
    } else {
      v->v_TurnToSight = kZero;
    }
    v->i_SubState = 1041;
    AI_EvalFunc_AITrackChange_C(2, r.takeOff);
  } else {
    v->f_AirStartTime = now;
    // Only this branch lets go of the hero's father and turns swept collision off; b_KeepFather
    // lets him go on moving with the father.
    if (!v->b_KeepFather) AI_EvalFunc_OBJDetachFather_C(hero);
    AI_EvalFunc_DYNSetFlags_C(hero, 0, kSweptCollision);
    v->i_SubState = 1042;
    AI_EvalFunc_AITrackChange_C(2, r.inAir);
  }
  // With -2, or while action 42 is current, the playing action stays. The behaviour and track have
  // changed all the same.
  if (action != kNone && v->i_CurrentAction != 42) SetAction(hero, action, transition, transitionFlags, transitionBlend);
  // Asked after the action is set, so a transition started by the line above counts too.
  if (AI_EvalFunc_ACTIsInTransition_C(hero)) v->af_TurnDuration[0] = 0.1f;
}

// Settles the action first, perhaps turning it into a run-in at a target. The sub-state, the way
// the sword is drawn and the fight function follow from that action.
void Tarvek_fn_TransitionToFight(OBJ_tdst_GameObject* hero, i32 action) {
  const Refs& r = g_Refs.Get();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const float now = AI_EvalFunc_TIMEGet_C();
  // Kept from before the reset and before b_SwordDrawn is set below, because three later steps
  // depend on whether the sword was out on entry.
  const bool wasDrawn = v->b_SwordDrawn != 0;
  Tarvek_ResetAttackState(hero);
  v->i_ComboStep = -1;
  v->f_SecondBlendWeight = 15.0f;
  v->b_RunInAttack = 0;
  v->i_FightResetMark = 0;

  if (!wasDrawn && action != 451) {
    // A target already held is kept; the search within 6 units runs only without one.
    if (!v->o_FightTarget.Get()) {
      OBJ_tdst_GameObject* best = nullptr;
      MATH_tdst_Vector sight;
      AI_EvalFunc_OBJGetSight_C(hero, &sight);
      Actor_Manager_fno_GetBestActorForMultiTarget(MOD_Object(r.actorManager), 1, hero,
                                                   static_cast<i32>(v->o_FightTarget.ul_Word), &sight, 3.1415929f,
                                                   6.0f, 1, &best);
      v->o_FightTarget.Set(best);
    }
    // The distance is squared, so 16 means closer than 4 units across the ground. Only then is the
    // action asked for replaced.
    if (OBJ_tdst_GameObject* target = v->o_FightTarget.Get();
        target && AI_EvalFunc_OBJSqrDistHorizontal_C(hero, target) < 16.0f) {
      v->b_RunInAttack = 1;
      MATH_tdst_Vector speed;
      AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
      // Height does not count in the speed: (3, 1) is about 3.16 and gives 455, while (2, 2) is
      // about 2.83 and gives 454.
      action = std::sqrt(speed.x * speed.x + speed.y * speed.y) > 3.0f ? 455 : 454;
    }
  }

  v->i_Behaviour = 10;
  v->b_GuardEntry = 0;
  // Works on the action after a possible replacement. Actions without a case keep the old
  // sub-state here; 454, 455 and 598 get theirs further down.
  switch (action) {
    case 450:
      v->i_SubState = 1106;
      break;
    case 451:
      v->b_GuardEntry = 1;
      break;
    case 523:
    case 524:
      v->i_SubState = 1131;
      break;
    case 593:
    case 594: {
      // Action 593 uses the main weapon and 594 the second. Without the weapon only the particles
      // are left out; the sound and the sub-state still follow.
      OBJ_tdst_GameObject* weapon = (action == 593 ? v->o_MainWeapon : v->o_SecondWeapon).Get();
      if (weapon) {
        MATH_tdst_Vector at, z, sight;
        AI_EvalFunc_OBJGetPosition_C(weapon, &at);
        AI_EvalFunc_OBJGetBanking_C(weapon, &z);
        AI_EvalFunc_OBJGetSight_C(weapon, &sight);
        // The particles start half a banking vector away from the weapon's position.
        const MATH_tdst_Vector point{at.x + 0.5f * z.x, at.y + 0.5f * z.y, at.z + 0.5f * z.z};
        Global_fn_GenerateEnvironmentParticles(MOD_Object(r.global), 1, 64, &point, &sight);
      }
      AI_EvalFunc_SNDPlay_C(hero, 2, r.flashSound);
      v->i_SubState = 1139;
      v->f_WeaponFxTime = now;
      break;
    }
    default:
      break;
  }
  v->i_FightHoldMark = 0;
  AI_EvalFunc_ACTSetAction_C(hero, action);
  if (!wasDrawn) {
    Tarvek_fn_NotifySpecialActor(hero, 330, nullptr);
    v->f_SwordToggleTime = now;
  }
  // These actions begin as an attack at once: the queue is emptied, the combo starts at step 0,
  // and the sword counts as drawn without action 439.
  if (action == 454 || action == 455 || action == 598) {
    if (AI_EvalFunc_ANIGetSecondaryAction_C(hero) == 437) AI_EvalFunc_ANIStopSecondaryAction_C(hero);
    Tarvek_ClearAttackQueue(hero);
    v->i_SubState = 1101;
    v->b_AttackStarted = 1;
    v->i_AttackPhase = 0;
    v->i_ComboStep = 0;
    v->b_SwordDrawn = 1;
  } else if (!wasDrawn) {
    // Any other entry with the sword away draws it through a secondary action, so the main action
    // set above goes on playing.
    AI_EvalFunc_ANIPlaySecondaryAction_C(hero, 439);
    v->b_SwordDrawn = 1;
  }
  Tarvek_fn_SetExpression(hero, 6, 1, 5.0f);
  // Has to come after the choices above, since it replaces whatever sub-state they set.
  if (v->i_CurrentAction == 420) v->i_SubState = 1807;
  GroundDynamics(hero);
  AI_EvalFunc_AITrackChange_C(2, r.fight);
}

// Changes the function of the track that is running, not of track 2 by number, so it must be
// called from the track that is meant to change.
void Tarvek_fn_ChangeBehaviour(OBJ_tdst_GameObject* hero, AI_tdst_Function* function, i32 action, i32 behaviour,
                               i32 subState) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  AI_EvalFunc_ACTSetAction_C(hero, action);
  v->i_Behaviour = behaviour;
  v->i_SubState = subState;
  AI_EvalFunc_AITrackCurChange_C(function);
}

// Only opens the sequence: Tarvek_Bhv_LifeUpgrade counts its first second from the time stored
// here, and gives input back in its last step.
void Tarvek_fn_StartLifeUpgrade(OBJ_tdst_GameObject* hero) {
  const Refs& r = g_Refs.Get();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  v->b_InputEnabled = 0;
  v->f_UpgradeStartTime = AI_EvalFunc_TIMEGet_C();
  v->i_Behaviour = 24;
  v->i_SubState = 2401;
  AI_EvalFunc_AITrackChange_C(2, r.upgrade);
}

// Faces the direction first, then lets the stick override it. The output is 1 only in behaviour 3,
// where the standing action is also started anew.
void Tarvek_fn_bFaceDirection(OBJ_tdst_GameObject* hero, i32* out, const MATH_tdst_Vector* direction) {
  MOD_ProcFrame frame(hero);
  *out = 0;
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // Outside behaviours 3 and 10 the direction is ignored, though the stick below can still turn
  // the hero.
  if (v->i_Behaviour == 3 || v->i_Behaviour == 10) FaceFlat(hero, v, *direction);
  float unused = 0.0f;
  Tarvek_fn_fGetStickAngle(hero, 0, &unused);
  if (v->f_StickRatio > 0.25f) {
    v->b_StickHold = 0;
    // A rate of 1 applies the whole stick angle in one step: an angle of 0.5 turns the sight by
    // -0.5 about Z.
    v->f_TurnRate = 1.0f;
    MATH_tdst_Vector sight;
    AI_EvalFunc_OBJGetSight_C(hero, &sight);
    FaceFlat(hero, v, TurnAboutZ(sight, -(v->f_MoveStickAngle * v->f_TurnRate)));
  }
  if (v->i_Behaviour != 3) return;
  // Passing through action 3 makes the next call a real change to action 1, even when 1 was
  // already set.
  AI_EvalFunc_ACTSetAction_C(hero, 3);
  AI_EvalFunc_ACTSetAction_C(hero, 1);
  v->i_MoveSpeed = 0;
  v->i_PrevMoveMode = -2;
  if (v->b_SwordDrawn) v->f_IdleTimerStart = AI_EvalFunc_TIMEGet_C();
  ClearIdleSequence(v);
  *out = 1;
}

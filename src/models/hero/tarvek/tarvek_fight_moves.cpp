// Track functions of the hero's short fight moves: the finishing move that
// drains the combat target, the guard stance after a landing, the vault over
// the combat target, the end of a slide action and the short run at a wall
// that climbs onto its edge.
#include <algorithm>
#include <cmath>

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
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_fight.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/level/timed_queue/timed_queue.h"

namespace {

using tarvek::Down;
using tarvek::Fight;
using tarvek::FlatDirectionTo;
using tarvek::Position;
using tarvek::PressedWithin;
using tarvek::Scale;
using tarvek::Sight;
using tarvek::Sub;
using Vec = MATH_tdst_Vector;

// Runs the hero's short moves as functions called repeatedly, which find their place again from
// i_SubState or the current action. The drain goes from 1143 to 1144 and hands over to the stance
// track at 1106. The guard stance lands in 1803, waits in 1804 and holds 1806 while button 5 is
// down, until an attack or a button ends it. The vault passes through 1601, 1602 and 1603: flight,
// placement by the target, then a strike or a fall. The slide and wall-run functions have no
// substates and leave for a fall, an edge move or plain movement.
constexpr i32 kGround = 64, kWall = 128;
constexpr i32 kNone = -2;
constexpr Vec kZero{0.0f, 0.0f, 0.0f};

// Handles and sounds of these moves, resolved again when the stamp asks. Repulse reads g_refs
// without calling Get, so a track function that can reach it must call g_refs.Get() first.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 heroObject = 0, timedQueue = 0;
  u32 drainSound = 0, brokenSound = 0;
  const Refs& Get() {
    if (stamp.MustResolve()) {
      heroObject = MOD_ResolveObject(0xcc000431u);
      timedQueue = MOD_ResolveObject(0x320031fau);
      drainSound = MOD_ResolveSound(0xf00300edu);
      brokenSound = MOD_ResolveSound(0xf003010au);
    }
    return *this;
  }
};
Refs g_refs;

// The hero's interaction of a kind with the combat target; its answer.
i32 Tell(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, i32 kind) {
  i32 answer = 0;
  ActorModels_HeroInteraction(MOD_Object(Fight().dispatcher), hero, v->o_FightTarget.Get(), kind, &answer);
  return answer;
}

bool Ground(OBJ_tdst_GameObject* hero) { return AI_EvalFunc_COLHasReport_C(hero, kGround) != 0; }

// Layer 0's frame over its frame count (0 without frames).
float Progress(OBJ_tdst_GameObject* hero) {
  const i32 count = AI_EvalFunc_ANIGetLayerFrameCount_C(hero, 0);
  return count > 0 ? AI_EvalFunc_ANIGetLayerFrame_C(hero, 0) / static_cast<float>(count) : 0.0f;
}

void Repulse(OBJ_tdst_GameObject* hero) {
  const Vec at = Position(hero);
  OBJ_tdst_GameObject* self = MOD_Object(g_refs.heroObject);
  Actor_Manager_fn_Repulse_At(MOD_Object(Fight().actorManager), self ? self : hero, &at, 1.3f, 0.1f, 100.0f, -3.0f,
                              3.0f);
}

// A fall with the action, no transition.
void Fall(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, i32 action, i32 flags) {
  Tarvek_fn_TransitionToFall(hero, action, 0, 0, kNone, 0, 0, flags);
  // Tarvek_DrainEnemy and Tarvek_ApproachWallForClimb keep a direction in this field; zeroing it
  // stops that direction from outliving the move.
  v->v_TurnToSight = kZero;
}

void Exert(Tarvek_tdst_Vars* v, float now) {
  if (v->b_OnSurface53) v->f_ExertionTime = now;
}

bool Finished(OBJ_tdst_GameObject* hero) { return AI_EvalFunc_ACTIsActionFinished_C(hero) != 0; }

}  // namespace

// Waits out the strike, starts the drain in 1143 and keeps it up in 1144 until the action ends or
// the target is out of reach. Action 591 marks the second variant, which sends interactions 7, 8
// and 10 where the first sends 3, 5 and 11.
int Tarvek_DrainEnemy() {
  const Refs& r = g_refs.Get();
  Fight();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  const i32 flags = AI_EvalFunc_ACTGetItemFlags_C(hero);
  const bool second = v->i_CurrentAction == 591;
  OBJ_tdst_GameObject* target = v->o_FightTarget.Get();

  if (target && !(flags & 4)) {
    v->v_TurnToSight = FlatDirectionTo(hero, target);
    const Vec sight = Sight(hero);
    // Covers 30 percent of the remaining angle per call, which eases the turn: 60 degrees off
    // becomes 42, then about 29.
    AI_EvalFunc_MATHVecSlerp_C(&sight, &v->v_TurnToSight, 0.3f, &v->v_RefSight);
    tarvek::Face(hero, v->v_RefSight);
  }
  i32 fell = 0;
  Tarvek_CheckFallOff(hero, 1, &fell);
  if (fell) {
    // A fall sends the same interaction as a broken drain, so the target is told on this exit too.
    Tell(hero, v, second ? 8 : 5);
    return MOD_Return();
  }
  if ((flags & 1) && !Finished(hero)) return MOD_C_Done;
  v->b_DrainStrikeDone = 1;
  v->b_DrainStrikeSeen = 1;

  if (v->i_SubState == 1143) {
    v->f_DrainStartTime = now;
    if (second) {
      // An answer of 0 cancels the second drain before its sound, glow or queue entries begin.
      if (Tell(hero, v, 7) == 0) {
        Tarvek_fn_TransitionToFight(hero, 594);
        return MOD_Return();
      }
    } else {
      Tell(hero, v, 3);
    }
    AI_EvalFunc_SNDPlay_C(hero, 2, r.drainSound);
    Tarvek_fn_SetGlowLayer(hero, 1, -1.0f);
    Tarvek_fn_PlayReaction(hero, 1, 0.0f);
    TimedQueue_AddEntry(MOD_Object(r.timedQueue), 0, 0.1f, 0.0f, 0.0f);
    // There is no return here, so the first 1144 step runs in this same call.
    v->i_SubState = 1144;
  }
  if (v->i_SubState != 1144) return MOD_C_Done;

  // Starts as true so that a target that is gone ends the drain as broken.
  bool broken = true;
  if (target) {
    const Vec d = Sub(Position(target), Position(hero));
    broken = std::sqrt(d.x * d.x + d.y * d.y) > 2.0f || std::fabs(d.z) > 1.0f;
    // Rises from 80 to 160 with the action, 120 half way; the clamp holds it in that range.
    const float level = 80.0f + 80.0f * std::clamp(Progress(hero), 0.0f, 1.0f);
    TimedQueue_AddEntry(MOD_Object(r.timedQueue), 1, 0.05f, level, level);
    // -1 records that interaction 12 has been sent, so it goes out once per drain, 0.3 s after the
    // start.
    if (v->f_DrainStartTime != -1.0f && now - v->f_DrainStartTime >= 0.3f) {
      Tell(hero, v, 12);
      v->f_DrainStartTime = -1.0f;
    }
  }
  const bool finished = Finished(hero);
  if (!finished && !broken) return MOD_C_Done;
  // The power unit is collected only when the action ends with the target within 2 m flat and 1 m
  // in height. A break on the last frame still counts as broken.
  if (!broken) {
    Tarvek_fn_CollectPowerUnit(hero);
    Tell(hero, v, second ? 10 : 11);
  } else {
    Tell(hero, v, second ? 8 : 5);
    AI_EvalFunc_SNDPlay_C(hero, 2, r.brokenSound);
  }
  Tarvek_fn_SetGlowLayer(hero, 0, -1.0f);
  Tarvek_fn_SetExpression(hero, 6, 1, 5.0f);
  AI_EvalFunc_ACTSetAction_C(hero, 450);
  v->i_AttackPhase = -1;
  v->i_ComboStep = -1;
  v->f_FightBlend = 0.3f;
  v->f_SecondBlendWeight = 15.0f;
  v->f_FightEntryTime = now;
  v->i_SubState = 1106;
  return MOD_SwitchCurrentTrack(Fight().stance);
}

int Tarvek_GuardStance() {
  g_refs.Get();
  Fight();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  const i32 flags = AI_EvalFunc_ACTGetItemFlags_C(hero);
  const i32 item = AI_EvalFunc_ACTGetActionItem_C(hero);

  if (v->i_SubState != 1803 && (AI_EvalFunc_COLHasReport_C(hero, kGround) || AI_EvalFunc_COLHasReport_C(hero, kWall)))
    Repulse(hero);

  switch (v->i_SubState) {
    case 1803: {
      const bool ground = Ground(hero);
      // Action 419 may be off the ground up to frame 4; after that, or once item 1 plays, missing
      // ground means a fall.
      if ((v->i_CurrentAction == 419 && AI_EvalFunc_ANIGetLayerFrame_C(hero, 0) > 4.0f && !ground) ||
          (item == 1 && !ground)) {
        Fall(hero, v, 399, 1);
        return MOD_Return();
      }
      if (item == 1) {
        i32 stopped = 0;
        // Tested before 1804 is set, so a hero stopped at an edge does not go on into the waiting
        // state.
        Tarvek_TryStopAtEdgeMoving(hero, &stopped);
        if (stopped) return MOD_Return();
        Tarvek_SetupZde(hero, 5);
        v->f_GuardStartTime = now;
        v->i_SubState = 1804;
      }
      return MOD_C_Done;
    }
    case 1806: {
      // A release of button 5 counts only once flag 1 is clear and no cross-fade runs; until then
      // the hold continues.
      if (!(flags & 1) && !AI_EvalFunc_ANIIsCrossFading_C(hero) && !Down(hero, v, 5)) {
        AI_EvalFunc_ACTSetAction_C(hero, 422);
        v->i_SubState = 1804;
      }
      if (AI_EvalFunc_ANIBlendHasEntry_C(hero, 1)) {
        const float aim = v->f_StickRatio > 0.25f ? (v->f_StickAngle > 0.0f   ? -1.0f
                                                     : v->f_StickAngle < 0.0f ? 1.0f
                                                                              : 0.0f)
                                                  : 0.0f;
        // Moves by 7 dt of the remaining gap: with dt 0.02 that is 14 percent, so the first call
        // goes from 0 to 0.14 toward an aim of 1.
        v->f_BlockBlend += (aim - v->f_BlockBlend) * (7.0f * AI_EvalFunc_TIMEGetDt_C());
        AI_EvalFunc_ANIBlendReset_C(hero);
        // The sign chooses the entry and the size its weight: -0.4 becomes entry 2 at 0.4. The
        // reset above comes first so that the opposite entry does not keep its old weight.
        if (v->f_BlockBlend < 0.0f)
          AI_EvalFunc_ANIBlendSetWeight_C(hero, 2, -v->f_BlockBlend);
        else
          AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, v->f_BlockBlend);
      }
      return MOD_C_Done;
    }
    case 1805:
      if (Finished(hero)) {
        AI_EvalFunc_ACTSetAction_C(hero, 422);
        v->i_SubState = 1804;
      }
      return MOD_C_Done;
    case 1804:
      break;
    default:
      return MOD_C_Done;
  }

  const bool drawn = v->b_SwordDrawn != 0;
  const bool sword = PressedWithin(hero, v, 2, 0.2f);
  const bool side = v->b_TimePowersEnabled && PressedWithin(hero, v, 3, 0.2f);
  bool leave = false;
  // Tested ahead of the attacks, so holding button 5 wins over buttons 2 and 3. An undrawn sword
  // goes through transition 441, chosen from the state read before b_SwordDrawn is set.
  if (v->b_SwordEnabled && !(flags & 1) && Down(hero, v, 5)) {
    v->f_BlockBlend = 0.0f;
    if (drawn)
      AI_EvalFunc_ACTSetAction_C(hero, 423);
    else
      AI_EvalFunc_ACTSetActionWithTransition_C(hero, 423, 441, 64, 6);
    v->b_SwordDrawn = 1;
    v->i_SubState = 1806;
    return MOD_Return();
  }
  if (!drawn) {
    if (v->b_SwordEnabled && (sword || side)) {
      AI_EvalFunc_ACTSetActionWithTransition_C(hero, 442, 441, 16, 6);
      return MOD_Return();
    }
    leave = true;
  } else {
    i32 started = 0;
    // The substate is still 1804 here, which limits this call to kinds 5 and 6.
    Tarvek_TryStartTargetedAttack(hero, &started);
    if (!started) {
      if (!sword && !side) {
        leave = true;
      } else {
        // With no new target, the front actions of kinds 5 and 6 are played, and the best actor
        // found within 4.5 becomes the target; finding none empties it.
        AI_EvalFunc_ACTSetAction_C(hero, sword ? 551 : 555);
        Exert(v, now);
        const Vec sight = Sight(hero);
        OBJ_tdst_GameObject* best = nullptr;
        Actor_Manager_fno_GetBestActorForMultiTarget(MOD_Object(Fight().actorManager), 1, hero, 0, &sight, 3.141593f,
                                                     4.5f, 5, &best);
        v->o_FightTarget.Set(best);
      }
    } else {
      Exert(v, now);
      // An accepted retrieve has already put the drain on the track with substate 1143. Going on
      // would overwrite both.
      if (AI_EvalFunc_AITrackIs_C(2, Fight().drain)) return MOD_Return();
    }
  }

  if (leave) {
    // sword can be true here only with no sword drawn and b_SwordEnabled at 0; otherwise the
    // button 2 press was taken above.
    if (PressedWithin(hero, v, 0, 0.2f) || sword) {
      v->o_FightTarget.ul_Word = 0;
      v->b_GuardTargetLock = 0;
      Exert(v, now);
      if (!drawn)
        Tarvek_fn_TransitionToMovement(hero, 0, 421, 80, 12);
      else
        Tarvek_fn_TransitionToFight(hero, 450);
      Tarvek_fn_PlayReaction(hero, 0, 1.0f);
      return MOD_Return();
    }
    if (Finished(hero)) AI_EvalFunc_ACTSetAction_C(hero, 422);
    return MOD_C_Done;
  }

  // Reached only after an attack has begun with the sword drawn. The 1808 set below replaces the
  // 1136 that a targeted attack left.
  Tarvek_ResetAttackState(hero);
  v->f_SecondBlendWeight = 15.0f;
  v->b_GuardEntry = 0;
  v->i_FightHoldMark = 0;
  if (!drawn) v->f_SwordToggleTime = now;
  Tarvek_fn_PlayReaction(hero, 0, 1.0f);
  v->i_Behaviour = 10;
  v->i_SubState = 1808;
  AI_EvalFunc_DYNSetFlags_C(hero, 0x40000000, 0);
  const Vec down{0.0f, 0.0f, -1.0f};
  AI_EvalFunc_DYNSetExtraVector_C(hero, &down);
  return MOD_SwitchCurrentTrack(Fight().stance);
}

// Carries on the attack launched by Tarvek_StartWallingAttack, which played row 0 of
// ai_VaultActions; rows 1 to 3 follow here in the column i_VaultVariant.
int Tarvek_VaultOverEnemy() {
  g_refs.Get();
  Fight();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  Tarvek_BufferAttackButton(hero);
  OBJ_tdst_GameObject* target = v->o_FightTarget.Get();

  switch (v->i_SubState) {
    case 1601:
      if (AI_EvalFunc_COLHasReport_C(hero, kWall)) {
        Tell(hero, v, 2);
        v->v_VaultStartPos = Position(hero);
        AI_EvalFunc_ACTSetAction_C(hero, v->ai_VaultActions(1, v->i_VaultVariant));
        v->i_SubState = 1602;
      }
      // Checked after the wall contact, so touching the ground ends the vault even in the call
      // that has just set 1602.
      if (Ground(hero)) {
        Tarvek_fn_TransitionToFall(hero, 59, 0, 0, 59, 16, 10, 1);
        return MOD_Return();
      }
      return MOD_C_Done;
    case 1602: {
      if (target) {
        Vec sight = Sight(hero), axis = MATH_gst_BaseVectorK, d;
        // The attack faced the hero f_VaultTurn away from the target, so turning the sight back
        // gives the direction to it.
        AI_EvalFunc_MATHVecRotate_C(&sight, &axis, -v->f_VaultTurn, &d);
        const Vec at = Position(target);
        // The goal is 1.25 short of the target along d and 1.62 above it: a target at (0, 4, 0)
        // with d = (0, 1, 0) gives (0, 2.75, 1.62). It is worked out on each call, so it follows a
        // moving target.
        Vec landing = Sub(at, Scale(d, 1.25f));
        landing.z = at.z + 1.62f;
        Vec place;
        AI_EvalFunc_MATHVecLerp_C(&v->v_VaultStartPos, &landing, Progress(hero), &place);
        if (MATH_IsFiniteVector(&place)) AI_EvalFunc_OBJSetPosition_C(hero, &place);
      }
      if (Finished(hero)) {
        AI_EvalFunc_ACTSetAction_C(hero, v->ai_VaultActions(2, v->i_VaultVariant));
        // The position was set directly during 1602; clearing the speed keeps leftover motion out
        // of the next action.
        AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
        v->i_SubState = 1603;
        return MOD_Return();
      }
      return MOD_C_Done;
    }
    case 1603: {
      if (AI_EvalFunc_COLHasReport_C(hero, kWall)) Repulse(hero);
      if (AI_EvalFunc_ACTGetActionItem_C(hero) == 1 || v->i_CurrentAction == 522) {
        // A queued kind 2 wins over button 3, whose action is 508 for a target that answers 2 and
        // 507 otherwise. Without either, the vault ends in row 3's fall.
        if (v->ai_QueuedAttackKind[0] == 2) {
          Fall(hero, v, 506, 0);
          return MOD_Return();
        }
        if (v->b_TimePowersEnabled && PressedWithin(hero, v, 3, 0.3f)) {
          v->v_TurnToSight = kZero;
          const bool retrieve = target && tarvek::InteractionOf(target) == 2;
          Fall(hero, v, retrieve ? 508 : 507, 0);
          return MOD_Return();
        }
      }
      if (Finished(hero)) {
        Fall(hero, v, v->ai_VaultActions(3, v->i_VaultVariant), 0);
        return MOD_Return();
      }
      return MOD_C_Done;
    }
    default:
      return MOD_C_Done;
  }
}

int Tarvek_FinishSlideAction() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (v->i_CurrentAction == 385) Tarvek_fn_SlideToTarget(hero, 2.0f);
  if (v->i_CurrentAction == 388) AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
  if (!Finished(hero)) return MOD_C_Done;
  // Done before the exits below, so the fall, the edge stop and the movement all begin upright.
  AI_EvalFunc_OBJSetBanking_C(hero, &MATH_gst_BaseVectorK);
  if (!Ground(hero)) {
    Fall(hero, v, 399, 1);
    return MOD_Return();
  }
  i32 stopped = 0;
  Tarvek_TryStopAtEdgeMoving(hero, &stopped);
  if (!stopped) {
    Tarvek_fn_TransitionToMovement(hero, 0, kNone, 0, 0);
    return MOD_C_Done;
  }
  return MOD_Return();
}

// The caller that starts this run must have set v_TurnToSight to its direction and
// f_ClimbStartTime to its start; both are read here and neither is written.
int Tarvek_ApproachWallForClimb() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  Vec normal;
  // 0.766044 is the cosine of 40 degrees, the limit for matching the wall's normal with the run's
  // direction. A matching wall ends the run whether or not the climb succeeds.
  if (AI_EvalFunc_COLHasReport_C(hero, kWall) &&
      AI_EvalFunc_COLFindReportNormal_C(hero, kWall, &v->v_TurnToSight, 0.766044f, &normal)) {
    i32 climbed = 0;
    Tarvek_TryClimbOntoEdge(hero, 0x40101, &climbed);
    if (!climbed) Tarvek_fn_TransitionToMovement(hero, 0, kNone, 0, 0);
    return MOD_Return();
  }
  // At speed 5 for at most 0.25 s the hero covers about 1.25 m before giving up and returning to
  // movement.
  if (AI_EvalFunc_TIMEGet_C() - v->f_ClimbStartTime < 0.25f) {
    const Vec speed = Scale(v->v_TurnToSight, 5.0f);
    if (MATH_IsFiniteVector(&speed)) AI_EvalFunc_DYNSetSpeed_C(hero, &speed);
    return MOD_C_Done;
  }
  Tarvek_fn_TransitionToMovement(hero, 0, kNone, 0, 0);
  return MOD_Return();
}

// Track functions of short hero states: the life upgrade, the end of a
// knock-down, carrying on a support, the wall move, and the end of the run
// effect.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/global/global.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hang_common.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

using namespace tarvek_hang;

namespace {

constexpr i32 kGroundReport = 0x40;
constexpr i32 kWallReport = 0x80;
constexpr i32 kNoAction = -2;

struct StateRefs {
  u32 global = 0;
  u32 actorManager = 0;
  u32 dispatcher = 0;
  u32 interface = 0;
  u32 rewind = 0;
  AI_tdst_Function* afterWall = nullptr;
  AI_tdst_Function* carrying = nullptr;
};

// The stamp and the table are static, so the routines share one set of references, filled on the
// first call that the stamp asks for.
const StateRefs& Refs() {
  static MOD_tdst_ProcStamp stamp;
  static StateRefs r;
  if (stamp.MustResolve()) {
    r.global = MOD_ResolveObject(0x4e000254u);
    r.actorManager = MOD_ResolveObject(0x080003b6u);
    r.dispatcher = MOD_ResolveObject(0x08002717u);
    r.interface = MOD_ResolveObject(0x0e00027fu);
    r.rewind = MOD_ResolveObject(0x0a000411u);
    r.afterWall = MOD_ResolveFunction(0x33000166u);
    r.carrying = MOD_ResolveFunction(0x057cc71eu);
  }
  return r;
}

float Now() { return AI_EvalFunc_TIMEGet_C(); }

// Passes 0 for jump and ballistic, so Tarvek_fn_TransitionToFall takes its branch without a
// take-off and sets sub-state 1042. Flag 1 keeps the stored start position and fall height; flag 0
// records them anew.
void Fall(OBJ_tdst_GameObject* hero, i32 action, i32 transition, i32 transitionFlags, i32 transitionBlend,
          i32 flags) {
  Tarvek_fn_TransitionToFall(hero, action, 0, 0, transition, transitionFlags, transitionBlend, flags);
}

// The track ends; the frame goes on to its end.
int EndTrack() {
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

// Down with action 59 when the ground is gone.
int FallFromKnockDown(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  // A fall without a jump does not touch v_TurnToSight, so an old turn would stay in it if it were
  // not cleared after this call.
  Fall(hero, 59, 59, 16, 4, 1);
  v->v_TurnToSight = kZero;
  return EndTrack();
}

bool SlidesOff(OBJ_tdst_GameObject* hero) {
  i32 slid = 0;
  Tarvek_TryStopAtEdgeMoving(hero, &slid);
  return slid != 0;
}

// Pairs each lying action with the one that gets up from it. An action outside the pairs comes
// back unchanged, which the caller reads as having no get-up action.
i32 GetUpAction(i32 action) {
  switch (action) {
    case 409: return 410;
    case 415: return 416;
    case 411: return 412;
    case 413: return 414;
    default: return action;
  }
}

// The best opponent in front of the hero within 6 m, or null.
OBJ_tdst_GameObject* BestTarget(OBJ_tdst_GameObject* hero, const StateRefs& r) {
  OBJ_tdst_GameObject* best = nullptr;
  const V sight = Sight(hero);
  Actor_Manager_fno_GetBestActorForMultiTarget(MOD_Object(r.actorManager), 1, hero, 0, &sight, 3.14159f, 6.0f, 1,
                                               &best);
  return best;
}

// The hero turned to face the object across the ground.
void FaceFlat(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* target) {
  V to = Sub(Position(target), Position(hero));
  to.z = 0.0f;
  // A target straight above or below leaves no direction across the ground, so the hero keeps his
  // facing.
  if (HorizontalLength(to) > 0.0f) Face(hero, to);
}

}  // namespace

// Runs three timed steps, 2401 to 2403, of 1, 2 and 1.5 seconds. The first two write
// f_UpgradeStartTime again, so each wait counts from the end of the one before.
// Tarvek_fn_StartLifeUpgrade sets the first time and sub-state.
int Tarvek_Bhv_LifeUpgrade() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const StateRefs& r = Refs();
  switch (v->i_SubState) {
    case 2401:
      if (!AI_EvalFunc_TIMEElapsed_C(v->f_UpgradeStartTime, 1.0f)) break;
      v->f_UpgradeStartTime = Now();
      v->i_Health = v->i_MaxHealth;
      GameInterfaceManager_Sync(MOD_Object(r.interface), 1);
      GameInterfaceManager_FadeIn(MOD_Object(r.interface), 0.5f);
      v->i_SubState = 2402;
      break;
    case 2402:
      if (!AI_EvalFunc_TIMEElapsed_C(v->f_UpgradeStartTime, 2.0f)) break;
      // Adds 15 up to a ceiling of 250: a maximum of 230 becomes 245, and 240 becomes 250 instead
      // of 255. Health is then filled a second time, to the new maximum.
      v->i_MaxHealth = v->i_MaxHealth + 15 < 250 ? v->i_MaxHealth + 15 : 250;
      v->i_Health = v->i_MaxHealth;
      v->f_UpgradeStartTime = Now();
      v->i_SubState = 2403;
      break;
    case 2403:
      if (!AI_EvalFunc_TIMEElapsed_C(v->f_UpgradeStartTime, 1.5f)) break;
      VCR_Control_SetAvailableTime(MOD_Object(r.rewind), 0.5f);
      // Tarvek_fn_StartLifeUpgrade turned input off, and the transition to movement does not turn
      // it on, so it has to happen here.
      v->b_InputEnabled = 1;
      Tarvek_fn_TransitionToMovement(hero, 0, -2, 0, 0);
      break;
    default: break;
  }
  return MOD_C_Done;
}

// Sub-state 1801 holds the hero down and 1802 plays the get-up. Sliding off an edge, losing the
// ground or finishing the get-up ends the track.
int Tarvek_Bhv_KnockDownEnd() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const bool ground = AI_EvalFunc_COLHasReport_C(hero, kGroundReport) != 0;
  if (v->i_SubState == 1801) {
    if (ground && SlidesOff(hero)) return EndTrack();
    if (AI_EvalFunc_ACTGetActionItem_C(hero) != 1) return MOD_C_Done;
    // The hold is a share of the animation's length: with 40 frames and a hold of 0.5 the hero
    // stays down until the frame is past 20.
    const float held = static_cast<float>(AI_EvalFunc_ANIGetLayerFrameCount_C(hero, 0)) * v->mf_KnockDownHold;
    if (!(AI_EvalFunc_ANIGetLayerFrame_C(hero, 0) > held)) return MOD_C_Done;
    // The missing ground is acted on only once the hold is over; in 1802 it is tested on every
    // run, before anything else.
    if (!ground) return FallFromKnockDown(hero, v);
    const i32 action = AI_EvalFunc_ACTGetAction_C(hero);
    // An action without a pair is not set again; it plays on and 1802 waits for its end.
    if (GetUpAction(action) != action) AI_EvalFunc_ACTSetAction_C(hero, GetUpAction(action));
    v->i_SubState = 1802;
    return MOD_C_Done;
  }
  if (v->i_SubState == 1802) {
    if (!ground) return FallFromKnockDown(hero, v);
    if (SlidesOff(hero)) return EndTrack();
    if (!Finished(hero)) return MOD_C_Done;
    // With the sword already drawn, Tarvek_fn_TransitionToFight keeps action 450 and does not swap
    // it for a run-in.
    if (v->b_SwordDrawn)
      Tarvek_fn_TransitionToFight(hero, 450);
    else
      Tarvek_fn_TransitionToMovement(hero, 0, -2, 0, 0);
    return EndTrack();
  }
  return MOD_C_Done;
}

// Looks for a segment close to the hero and puts him beside its middle, or drops the held object
// when there is none.
int Tarvek_Bhv_CarryOnSupport() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const StateRefs& r = Refs();
  // Once another behaviour or another function on track 2 has taken over, this track must stop, or
  // it would still move the hero or drop his object.
  if (v->i_Behaviour != 25 || !AI_EvalFunc_AITrackIs_C(2, r.carrying)) return EndTrack();
  const V centre{0.0f, 0.0f, 0.75f};
  if (AI_EvalFunc_COLDetectOrientedBox_C(hero, 0, &centre, 1.0f, 0.5f) > 0) {
    const V pos = Position(hero);
    const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &pos, 1, 0x100100);
    if (e >= 0) {
      V e0, e1, n;
      AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, &e0);
      AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 1, &e1);
      AI_EvalFunc_COLDetectGetDirection_C(0, e, &n);
      // Takes the middle of the segment and goes 0.6 along its direction vector. Ends (0, 0, 1)
      // and (2, 0, 1) with direction (0, 1, 0) give (1, 0.6, 1); only x and y are used, and the
      // hero keeps his height.
      const V middle = Add(Add(e0, Mul(Sub(e1, e0), 0.5f)), Mul(n, 0.6f));
      OBJ_tdst_GameObject* held = v->o_InteractionObject.Get();
      // The held object is detached before the hero is moved and made his child again after, so
      // the jump in position does not carry it along.
      if (held) AI_EvalFunc_OBJDetachFather_C(held);
      SetPosition(hero, V{middle.x, middle.y, pos.z});
      if (held) AI_EvalFunc_OBJSetFather_C(held, hero);
      return EndTrack();
    }
  }
  // Reached when the box finds nothing or no entry is nearest. The track is not ended here; the
  // test at the top does that on a later run.
  Tarvek_DropHeldObject(hero);
  return MOD_C_Done;
}

namespace {

// State 2202 once the wall action is over: an attack, a plain drop, or the
// jump off the wall toward the best opponent.
void WallActionDone(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const StateRefs& r) {
  // Button 2 wins over button 3 when both were pressed, giving action 523 instead of 524. Button 3
  // counts only while b_TimePowersEnabled is set.
  const bool sword = PressedWithin(hero, v, 2, 0.3f) != 0;
  if (sword || (v->b_TimePowersEnabled && PressedWithin(hero, v, 3, 0.3f))) {
    OBJ_tdst_GameObject* target = BestTarget(hero, r);
    v->o_FightTarget.Set(target);
    if (target) FaceFlat(hero, target);
    // The small step is given in the hero's own frame and converted after he has turned, so it
    // follows the new facing.
    const V back{0.0f, -0.1f, 0.0f};
    V moved;
    AI_EvalFunc_MATHLocalToGlobal_C(hero, &back, &moved);
    SetPosition(hero, Add(Position(hero), moved));
    AI_EvalFunc_ACTSetAction_C(hero, sword ? 523 : 524);
    v->i_SubState = 2204;
    return;
  }
  // The press may have come on any earlier frame, since Tarvek_Bhv_Walling keeps it in this flag.
  // Without one the hero just drops, and flags 0 make the fall record its start here.
  if (!v->mb_WallJumpPressed) {
    v->v_TurnToSight = kZero;
    Fall(hero, 520, kNoAction, 0, 0, 0);
    return;
  }
  // These values stand when there is no usable target: an even blend weight and no rise.
  float w = 0.5f;
  v->mf_WallRiseGoal = 0.0f;
  v->mf_WallRisen = 0.0f;
  OBJ_tdst_GameObject* target = BestTarget(hero, r);
  v->o_FightTarget.Set(target);
  if (target) {
    i32 kind = 0;
    ActorModels_GetInteraction(MOD_Object(r.dispatcher), target, &kind);
    // A target of kind 3 is not jumped at: it is cleared again and the default weight and goal
    // stay.
    if (kind != 3) {
      const V from = Position(hero), to = Position(target);
      v->mf_WallRiseGoal = to.z - from.z + 0.5f;
      // The clamp keeps the weight between 0 and 1, as 4.67 - 1.27 is 3.4. A target 3.47 away
      // gives a reach of 2.97 and a weight of 0.5.
      const float reach = AI_EvalFunc_MATHClamp_C(HorizontalLength(Sub(to, from)) - 0.5f, 1.27f, 4.67f);
      w = (reach - 1.27f) / 3.4f;
      FaceFlat(hero, target);
      i32 agreed = 0;
      ActorModels_HeroInteraction(MOD_Object(r.dispatcher), hero, target, 9, &agreed);
    } else {
      v->o_FightTarget.Set(nullptr);
    }
  }
  AI_EvalFunc_ACTSetAction_C(hero, 521);
  AI_EvalFunc_ANIBlendReset_C(hero);
  AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, w);
  AI_EvalFunc_ANIBlendSetEntryFlags_C(hero, 1, 1, 0);
  // Both slots are reset before sub-state 2203 starts buffering the attack button, so an attack
  // queued earlier does not carry over into the jump.
  v->ai_QueuedAttackKind[0] = -1;
  v->ai_QueuedAttackKind[1] = -1;
  v->v_JumpStartPos = Position(hero);
  v->i_SubState = 2203;
}

// State 2203: the rise toward the goal, never past it.
void Rise(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  // Moves at 3 units a second and stops on the goal. With goal 2.5, 2.48 risen and a step of 0.02
  // s, the sum 2.54 is cut to 2.5 and the hero moves 0.02. A negative goal works the same way
  // downward, and a zero goal gives no movement.
  const float goal = v->mf_WallRiseGoal;
  const i32 s = goal > 0.0f ? 1 : goal < 0.0f ? -1 : 0;
  float r = static_cast<float>(s) * AI_EvalFunc_TIMEGetDt_C() * 3.0f + v->mf_WallRisen;
  if (s == 1)
    r = r < goal ? r : goal;
  else
    r = r > goal ? r : goal;
  const float delta = r - v->mf_WallRisen;
  v->mf_WallRisen += delta;
  if (delta != 0.0f) {
    V p = Position(hero);
    p.z += delta;
    SetPosition(hero, p);
  }
}

}  // namespace

// Goes from 2201, waiting for the wall, to 2202, the action on it. WallActionDone then picks 2203
// for the jump, 2204 for an attack, or a fall.
int Tarvek_Bhv_Walling() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const StateRefs& r = Refs();
  // The press is kept for the whole move, because it is read only when the wall action finishes.
  if (JustPressed(hero, v, 0)) v->mb_WallJumpPressed = 1;
  switch (v->i_SubState) {
    case 2201: {
      if (AI_EvalFunc_COLHasReport_C(hero, kWallReport)) {
        const i32 surface = AI_EvalFunc_COLGetReportSurfaceType_C(hero, kWallReport);
        if (surface != -1) {
          const V at = Position(hero);
          V along;
          AI_EvalFunc_OBJGetHorizontal_C(hero, &along);
          Global_fn_GenerateEnvironmentParticles(MOD_Object(r.global), 0, surface, &at, &along);
          AI_EvalFunc_ACTSetAction_C(hero, v->ai_ActionGridB(1, v->i_VaultVariant));
          v->i_SubState = 2202;
        }
      }
      // Tested after the wall on purpose of order: with both reports in one frame, the fall
      // overwrites the sub-state 2202 just set.
      if (AI_EvalFunc_COLHasReport_C(hero, kGroundReport)) Fall(hero, 59, 59, 16, 10, 1);
      break;
    }
    case 2202:
      if (Finished(hero)) WallActionDone(hero, v, r);
      break;
    case 2203:
      Tarvek_BufferAttackButton(hero);
      Rise(hero, v);
      // The end of the animation, not the goal height, ends the jump. Behaviour 16 and sub-state
      // 1603 are set before the function on this track changes.
      if (Finished(hero)) {
        v->i_VaultVariant = 0;
        AI_EvalFunc_ACTSetAction_C(hero, 522);
        v->i_Behaviour = 16;
        v->i_SubState = 1603;
        AI_EvalFunc_AITrackCurChange_C(r.afterWall);
      }
      break;
    case 2204:
      if (AI_EvalFunc_ANIGetLayerFrame_C(hero, 0) > 6.0f) {
        // The fall below is called with flag 1, which makes it keep the start position, height and
        // descending flag, so they must be written here first.
        v->v_JumpStartPos = Position(hero);
        v->b_Descending = 1;
        v->f_FallStartZ = v->v_JumpStartPos.z;
        AI_EvalFunc_DYNSetFlags_C(hero, 0, 0x40000);
        v->v_TurnToSight = kZero;
        // With no action given, the attack that is playing goes on into the fall.
        Fall(hero, kNoAction, kNoAction, 0, 0, 1);
        return EndTrack();
      }
      break;
    default: break;
  }
  return MOD_C_Done;
}

// The value -1 means that no effect is held, so a second run changes nothing on the graphics side.
int Tarvek_StopRunEffect() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  v->o_InteractionObject.Set(nullptr);
  if (v->i_TimeEffectGfx != -1) {
    AI_EvalFunc_GFXSetInt_C(hero, v->i_TimeEffectGfx, 26100, 2);
    v->i_TimeEffectGfx = -1;
  }
  return MOD_C_Done;
}

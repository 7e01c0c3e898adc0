// The hero's ground movement: the stick becomes wait, walk or run with
// their actions and blends; the hero turns toward the stick, turns around,
// slides along walls, follows platforms and walks to interaction targets;
// the pad starts jumps, rolls, climbs, grabs, the sword and fights.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "models/hero/tarvek/tarvek_hero.h"

using namespace tarvek;

namespace {

// A stick ratio must exceed this to count; exactly 0.25 is still rest.
constexpr float kDeadZone = 0.25f;
constexpr float kHalfPi = 1.570796f;

// Functions are kept as pointers, objects as words that Obj() turns into a pointer at each use.
// That pointer can be null, and the places that need it check.
struct MovementRefs {
  AI_tdst_Function *walkToArrived, *movingJump, *approachWall, *debugDisplay;
  u32 actorGroup, actorManager, global, marker, heroObject, rayCaster, rollObject;
};
MovementRefs g_refs;

void Resolve() {
  g_refs.walkToArrived = MOD_ResolveFunction(0x33000fe7u);
  g_refs.actorGroup = MOD_ResolveObject(0x08002717u);
  g_refs.actorManager = MOD_ResolveObject(0x080003b6u);
  g_refs.global = MOD_ResolveObject(0x4e000254u);
  g_refs.marker = MOD_ResolveObject(0xbb0000ddu);
  g_refs.movingJump = MOD_ResolveFunction(0x0a00077du);
  g_refs.heroObject = MOD_ResolveObject(0xcc000431u);
  g_refs.rayCaster = MOD_ResolveObject(0x330057fdu);
  g_refs.approachWall = MOD_ResolveFunction(0x33000f20u);
  g_refs.rollObject = MOD_ResolveObject(0x33000d47u);
  g_refs.debugDisplay = MOD_ResolveFunction(0xbb000023u);
}

MATH_tdst_Vector RotateZ(const MATH_tdst_Vector& v, float angle) {
  MATH_tdst_Vector axis = MATH_gst_BaseVectorK, out;
  AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
  return out;
}

// The angle is signed: callers take its absolute value to judge how sharp a turn is and its sign
// to pick a side.
float AngleZ(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  return AI_EvalFunc_MATHVecAngleSigned_C(&a, &b, &MATH_gst_BaseVectorK);
}

// Plays the secondary action and nothing more. b_SwordDrawn stays as it was, so code that really
// puts the sword away must clear it too.
void Sheathe(OBJ_tdst_GameObject* hero, i32 secondary) { AI_EvalFunc_ANIPlaySecondaryAction_C(hero, secondary); }

void ClearIdleState(Tarvek_tdst_Vars* v) {
  v->i_IdleRepeat = 0;
  v->i_IdleStep = 0;
  // This counter is reached by its byte offset in the variables, not by name. Changing the layout
  // of Tarvek_tdst_Vars means checking this number.
  MOD_SetInt(reinterpret_cast<u8*>(v), 1792, 0);
}

// The row of the move-action table for a movement mode: the modes that
// stand for no movement of the table's own (-2 just landed or rolled, -1,
// and the modes other behaviours leave) read as waiting, as the behaviour
// itself reads a mode of -2.
i32 TableMoveMode(i32 mode) { return mode >= 0 && mode <= 2 ? mode : 0; }

// One frame of the behaviour, with the wanted direction kept between frames.
class Frame {
 public:
  // The time and the frame length are read once, so all steps of a frame compare against the same
  // moment.
  Frame(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v)
      : hero_(hero), v_(v), dt_(AI_EvalFunc_TIMEGetDt_C()), now_(AI_EvalFunc_TIMEGet_C()) {}

  int Run();

 private:
  // Every early end: the wanted direction kept, -1 into the node slot.
  int End() {
    // WantedDirection reads this back next frame, so End may be used only once j_ has been loaded.
    // Before that it would overwrite the kept direction with zero.
    v_->v_TurnToSight = j_;
    return MOD_Return();
  }
  void Housekeeping();
  void SidePush();
  // The wanted direction; true when the walk-to approach ended the frame.
  bool WantedDirection(int* result);
  // True means that another action or behaviour has taken over and the rest of the frame must be
  // skipped.
  bool ModeAndActions();
  void MoveSetFromGround();
  void PlayModeChange();
  void PerMode();
  void Turn();
  // The result is written only when this returns true.
  bool InputActions(int* result);
  bool Jump(int* result);
  void StartJump(i32 action, bool toEdge, float distance);
  bool Sword();
  void RunLean();
  void Finish();

  OBJ_tdst_GameObject* hero_;
  Tarvek_tdst_Vars* v_;
  float dt_, now_;
  MATH_tdst_Vector j_ = {0.0f, 0.0f, 0.0f};
  // The action running when Run reads it, after WantedDirection. Actions set later in the frame
  // don't change it, so PlayModeChange and Turn judge by the action the frame began with.
  i32 action_ = 0;
};

void Frame::Housekeeping() {
  // Halves the rate of the edge-climb search in ModeAndActions, which runs on odd frames.
  v_->b_OddFrame = v_->b_OddFrame ? 0 : 1;
  MATH_tdst_Vector extra;
  AI_EvalFunc_DYNGetExtraVector_C(hero_, &extra);
  const MATH_tdst_Vector down = V(0.0f, 0.0f, -1.0f);
  // Keeps the extra vector at straight down with length one, writing it just when something has
  // changed it.
  if (extra.x != down.x || extra.y != down.y || extra.z != down.z) AI_EvalFunc_DYNSetExtraVector_C(hero_, &down);
}

// While the contact report lasts, each frame adds one length of the other object's horizontal axis
// to the hero's speed, on the side leading away from it.
void Frame::SidePush() {
  if (!AI_EvalFunc_COLHasReport_C(hero_, 0x100000)) return;
  OBJ_tdst_GameObject* other = AI_EvalFunc_COLGetReportOther_C(hero_, 0x100000);
  if (!other) return;
  MATH_tdst_Vector h;
  AI_EvalFunc_OBJGetHorizontal_C(other, &h);
  MATH_tdst_Vector e = Sub(Position(other), Position(hero_));
  e.z = 0.0f;
  // With both at the same flat position there is no direction between them, so the axis itself
  // stands in and the push goes against it.
  if (IsNull(e))
    e = h;
  else
    MATH_NormalizeEqualVector(&e);
  MATH_tdst_Vector speed;
  AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
  // With the other object at (1, 0, 0) from the hero and its axis (1, 0, 0), the dot product is 1,
  // the sign -1, and the hero gains (-1, 0, 0).
  const MATH_tdst_Vector pushed = Add(speed, Scale(h, AI_EvalFunc_MATHSign_C(-MATH_DotProduct(&h, &e))));
  AI_EvalFunc_DYNSetSpeed_C(hero_, &pushed);
}

// The direction comes from the walk target if there is one, otherwise from the stick. It also sets
// f_MoveRatio, from which the mode is chosen later.
bool Frame::WantedDirection(int* result) {
  // Starting from last frame's direction is what lets b_StickHold keep the hero on course: the
  // stick branch then leaves j_ as it is.
  j_ = v_->v_TurnToSight;
  if (v_->b_WalkToTarget) {
    OBJ_tdst_GameObject* target = v_->o_InteractionObject.Get();
    // The target has vanished, so the walk is closed as done; otherwise whoever waits for it would
    // wait for good.
    if (!target) {
      v_->b_WalkToTarget = 0;
      v_->b_InteractionDone = 1;
      *result = End();
      return true;
    }
    const MATH_tdst_Vector targetPos = Position(target);
    j_ = Sub(targetPos, Position(hero_));
    // Distance is measured flat, so a target above or below still counts as reached.
    j_.z = 0.0f;
    const float g = MATH_NormVector(&j_);
    // Standing exactly on the target gives no direction, and the division would be by zero, so he
    // keeps his sight.
    j_ = g == 0.0f ? Sight(hero_) : Scale(j_, 1.0f / g);
    if (AI_EvalFunc_COLHasReport_C(hero_, 128)) {
      i32 pushed = 0;
      Tarvek_fn_bPushTouchedObjects(hero_, 192, &pushed);
    }
    // Starts the sheathing motion during the walk. The sword's real state changes on arrival,
    // through Tarvek_fn_SnapSword.
    if (v_->b_SwordDrawn && (v_->i_WalkToFlags & 0x10) && v_->i_MoveSpeed == 1) Sheathe(hero_, 437);
    if (g < 0.4f) {
      Tarvek_fn_ResetInputState(hero_);
      AI_EvalFunc_OBJSetBanking_C(hero_, &MATH_gst_BaseVectorK);
      const i32 flags = v_->i_WalkToFlags;
      // With flag 1 the hero first turns to the wanted sight, and walkToArrived is handed over as
      // the function to follow. The walk flag and the link stay set, and flags 2, 8 and 0x10 are
      // not looked at here.
      if (flags & 1) {
        const MATH_tdst_Vector here = Position(hero_);
        Tarvek_fn_TransitionToBhv_OrientToObject(hero_, 0, &here, &v_->v_WalkToSight, &MATH_gst_BaseVectorK, 0.3f,
                                                 1, 0, g_refs.walkToArrived, -2);
        Tarvek_fn_StartBhv_OrientToObject(hero_, 0, 0);
      } else {
        v_->b_WalkToTarget = 0;
        v_->o_InteractionObject.ul_Word = 0;
        v_->b_InteractionDone = 1;
        if (flags & 0x10) {
          AI_EvalFunc_ANIStopSecondaryAction_C(hero_);
          Tarvek_fn_SnapSword(hero_, 0, 1);
        }
        // Closes the last stretch, up to 0.4, by placing him exactly on the target. The position
        // was read before the link was cleared, so it is still at hand.
        if (flags & 8) {
          AI_EvalFunc_OBJSetPosition_C(hero_, &targetPos);
          if (MATH_IsFiniteVector(&v_->v_WalkToSight))
            AI_EvalFunc_OBJSetSightAndBanking_C(hero_, &v_->v_WalkToSight, &MATH_gst_BaseVectorK);
          v_->v_RefSight = v_->v_WalkToSight;
        }
        // Current and previous mode agree with the waiting action set here, so a stick at rest
        // doesn't start that action again next frame.
        v_->i_MoveSpeed = 0;
        v_->i_PrevMoveMode = 0;
        AI_EvalFunc_ACTSetAction_C(hero_, 1);
        const MATH_tdst_Vector still = V(0.0f, 0.0f, 0.0f);
        AI_EvalFunc_DYNSetSpeed_C(hero_, &still);
        // The track is ended after everything else has been written, so the next function starts
        // from a finished state.
        if (flags & 2) AI_EvalFunc_AITrackCurEnd_C();
      }
      *result = End();
      return true;
    }
    // Stands in for the stick during a walk to a target. With thresholds of 0, 0.3 and 0.8, for
    // instance, it would select mode 1.
    v_->f_MoveRatio = 0.7f;
    return false;
  }
  // The turn rate climbs by 2 per second up to 1, so from 0 it takes half a second until the stick
  // steers fully.
  if (!v_->b_StickHold) v_->f_TurnRate = std::min(v_->f_TurnRate + 2.0f * dt_, 1.0f);
  if (v_->f_MoveStickRatio > kDeadZone) {
    if (!v_->b_StickHold) {
      const MATH_tdst_Vector sight = Sight(hero_);
      // The stick angle runs opposite to rotation about the up axis, hence the minus. An angle of
      // 1.0 at rate 0.5 turns the sight by -0.5.
      const float angle = -(v_->f_MoveStickAngle * v_->f_TurnRate);
      if (angle == 0.0f) {
        j_ = sight;
      } else {
        j_ = RotateZ(sight, angle);
        MATH_NormalizeEqualVector(&j_);
      }
    }
    v_->f_MoveRatio = v_->f_MoveStickRatio;
  } else {
    // A zero direction tells the later steps that no turn is wanted: the turn-around test is
    // skipped and Turn keeps the present sight.
    j_ = V(0.0f, 0.0f, 0.0f);
    v_->f_MoveRatio = 0.0f;
  }
  return false;
}

// Move set 2 belongs to surface 53 and wins over the sword. A previous mode of -2 can't equal a
// freshly chosen mode, so PlayModeChange runs in the same frame and fetches the action of the new
// set.
void Frame::MoveSetFromGround() {
  if (v_->b_OnSurface53) {
    if (v_->i_MoveSet != 2) {
      v_->i_MoveSet = 2;
      v_->i_PrevMoveMode = -2;
    }
  } else if (v_->i_MoveSet == 2) {
    v_->i_MoveSet = v_->b_SwordDrawn ? 1 : 0;
    v_->i_PrevMoveMode = -2;
  }
}

void Frame::PlayModeChange() {
  const i32 mode = v_->i_MoveSpeed, prev = v_->i_PrevMoveMode;
  if (mode == 2) v_->f_RunAnimRate = 12.0f;
  const bool walkToWait = prev == 1 && mode == 0;
  const i32 stance = v_->i_MoveSet;
  // Walking aims the blend at 0.5 at most, while running sets it to 1. A value above 0.55 is
  // therefore a run still fading out, and the stop gets its own transition.
  if (walkToWait && v_->f_MoveBlend > 0.55f) {
    if (stance == 2 && v_->b_SwordDrawn)
      AI_EvalFunc_ACTSetActionWithTransition_C(hero_, 2, 18, 8, 10);
    else
      AI_EvalFunc_ACTSetActionWithTransition_C(hero_, v_->ai_MoveActions(0, stance), stance == 1 ? 18 : 17, 8, 10);
  } else {
    v_->f_ModeChangeTime = now_;
    // Stopping from action 9 while it is still on item 0 goes through a transition; other changes
    // set the table's action directly.
    if (!(walkToWait && action_ == 9 && AI_EvalFunc_ACTGetActionItem_C(hero_) == 0)) {
      v_->i_MoveSet = Stance(v_);
      const i32 s = v_->i_MoveSet;
      AI_EvalFunc_ACTSetAction_C(hero_, s == 2 && v_->b_SwordDrawn && mode == 0 ? 2 : v_->ai_MoveActions(mode, s));
    } else {
      AI_EvalFunc_ACTSetActionWithTransition_C(hero_, v_->ai_MoveActions(0, stance), 8, 81, 0);
    }
  }
  if (mode == 0) {
    // The idle wait is ten seconds. Its start is renewed here just with the sword drawn; without
    // it the earlier start goes on counting.
    v_->f_IdleTimerLength = 10.0f;
    if (v_->b_SwordDrawn) v_->f_IdleTimerStart = now_;
    ClearIdleState(v_);
  }
}

// Upkeep that runs each frame ModeAndActions gets this far, whether or not the mode has just
// changed.
void Frame::PerMode() {
  switch (v_->i_MoveSpeed) {
    case 0:
      // With input disabled the idle sequence rests, and action 1 is simply started again whenever
      // it ends.
      if (v_->b_InputEnabled)
        Tarvek_fn_UpdateIdleSequence(hero_);
      else if (AI_EvalFunc_ACTGetAction_C(hero_) == 1 && AI_EvalFunc_ACTIsActionFinished_C(hero_))
        AI_EvalFunc_ACTSetAction_C(hero_, 1);
      v_->f_MoveBlend = 0.0f;
      break;
    case 2: {
      const i32 action = AI_EvalFunc_ACTGetAction_C(hero_);
      if (action == 4 || action == 5) {
        float s = 0.0f;
        if (AI_EvalFunc_COLHasReport_C(hero_, 64)) {
          MATH_tdst_Vector normal, x;
          AI_EvalFunc_COLGetReportNormal_C(hero_, 64, &normal);
          AI_EvalFunc_OBJGetHorizontal_C(hero_, &x);
          const MATH_tdst_Vector sight = Sight(hero_);
          // The quarter turn added makes level ground come out as zero. The result is limited to
          // 30 degrees either way and scaled to -1 to 1, so a 15 degree slope counts as half.
          s = AI_EvalFunc_MATHVecAngleSigned_C(&sight, &normal, &x) + kHalfPi;
          s = AI_EvalFunc_MATHClamp_C(s, -0.523599f, 0.523599f) / 0.523599f;
        }
        // On level ground the rate climbs from 12 to 16 in two seconds, and a full slope shifts it
        // by 2 either way. The shifted value is stored and clamped again next frame before the
        // slope is added.
        v_->f_RunAnimRate = AI_EvalFunc_MATHClamp_C(v_->f_RunAnimRate + 2.0f * dt_, 12.0f, 16.0f) + 2.0f * s;
        AI_EvalFunc_ANISetLayerWeight_C(hero_, 0, v_->f_RunAnimRate);
      }
      v_->f_MoveBlend = 1.0f;
      break;
    }
    case 1: {
      // During a transition, or without blend entry 1, there is nothing to weight, so the blend
      // keeps its value.
      if (AI_EvalFunc_ACTIsInTransition_C(hero_) || !AI_EvalFunc_ANIBlendHasEntry_C(hero_, 1)) break;
      float goal = 0.0f;
      if (!v_->b_OnSurface53) {
        const float t = v_->af_MoveSpeedThresholds[v_->i_MoveSpeed];
        // A walk threshold of 1 or more leaves no range to scale: the blend aims at its top.
        goal = t < 1.0f ? std::min(1.2f * (v_->f_MoveRatio - t) / (1.0f - t), 0.5f) : 0.5f;
      }
      // Stays 0 when the global object can't be found, which leaves blending on. When set, the
      // blend fades quickly to zero.
      i32 blendOff = 0;
      if (g_refs.global) MOD_ReadOtherVar(g_refs.global, 120, &blendOff, 4);
      if (blendOff)
        v_->f_MoveBlend = AI_EvalFunc_MATHLerp_C(v_->f_MoveBlend, 0.0f, 15.0f * dt_);
      else
        v_->f_MoveBlend = AI_EvalFunc_MATHLerp_C(v_->f_MoveBlend, goal, (v_->f_MoveBlend > 0.5f ? 3.0f : 5.0f) * dt_);
      // The walk's blend tops out at 0.5, so doubling it uses the whole weight range; the cap
      // covers the remains of a run.
      AI_EvalFunc_ANIBlendSetWeight_C(hero_, 1, std::min(2.0f * v_->f_MoveBlend, 1.0f));
      AI_EvalFunc_ANIBlendSetFlag2_C(hero_, 1);
      float layer = 0.0f;
      Tarvek_fn_fGetCoefNormWithBoundary(hero_, v_->f_MoveBlend, 20.0f, 75.0f, &layer);
      AI_EvalFunc_ANISetLayerWeight_C(hero_, 0, layer);
      break;
    }
    default: break;
  }
}

// Tries, in order, a turn-around, edge, column and hang point, then chooses the mode, corrects it
// at walls and plays its action.
bool Frame::ModeAndActions() {
  // An unfinished action whose item has flag 1 can't be replaced by anything in here. The false
  // result still lets Turn and InputActions run.
  if (AI_EvalFunc_ACTTestItemFlags_C(hero_, 1) && !AI_EvalFunc_ACTIsActionFinished_C(hero_)) return false;
  // Turn-around.
  if (!IsNull(v_->v_RefSight) && !IsNull(j_)) {
    const float a = AngleZ(v_->v_RefSight, j_);
    // 2.181662 radians is 125 degrees; smaller changes of direction are left to Turn.
    if (std::fabs(a) > 2.181662f) {
      // Taking the new direction as reference at once brings the next frame's angle near zero, so
      // the same turn isn't started twice.
      v_->v_RefSight = j_;
      if (v_->b_ClearModeOnTurn) {
        v_->b_ClearModeOnTurn = 0;
        v_->i_MoveSpeed = 0;
      }
      // A hero still moving fast turns as a runner even if the stick has already dropped to a
      // slower mode.
      if (v_->f_HorizontalSpeed > 3.3f) v_->i_MoveSpeed = 2;
      // The mode indexes ai_TurnActions below, and -2 has no row there.
      if (v_->i_MoveSpeed == -2) v_->i_MoveSpeed = 0;
      const i32 mode = v_->i_MoveSpeed;
      // A second running turn within 0.7 seconds, or one out of action 11, uses action 14 in place
      // of the table's.
      if (mode == 2 && (action_ == 11 || now_ - v_->f_RunTurnTime < 0.7f)) {
        v_->f_RunTurnTime = now_;
        AI_EvalFunc_ACTSetAction_C(hero_, 14);
      } else {
        if (mode == 2) v_->f_RunTurnTime = now_;
        AI_EvalFunc_ACTSetAction_C(hero_, v_->ai_TurnActions[mode]);
      }
      // With the mode at -2, the next frame leaves the previous mode at -2 as well, so whatever
      // mode the stick gives counts as new and its action is played.
      v_->i_MoveSpeed = v_->i_PrevMoveMode = -2;
      return true;
    }
  }
  i32 ok = 0;
  if (v_->b_OddFrame && v_->f_MoveStickRatio > 0.99f) {
    Tarvek_TryClimbOntoEdge(hero_, 0x40103, &ok);
    if (ok) return true;
  }
  if (v_->f_MoveStickRatio > kDeadZone) {
    Tarvek_TryGrabColumn(hero_, -1, &ok);
    if (ok) {
      Sheathe(hero_, 437);
      return true;
    }
  }
  // Tested before InputActions, so when a hang point is in reach button 0 grabs it and doesn't
  // jump.
  if (Pressed(hero_, v_, 0)) {
    Tarvek_TryGrabHangPoint(hero_, -1, &ok);
    if (ok) {
      Sheathe(hero_, 437);
      return true;
    }
  }
  if (v_->i_MoveSpeed != -2) v_->i_PrevMoveMode = v_->i_MoveSpeed;
  Tarvek_fn_iGetMovementActionBasedOnJoy(hero_, v_->f_MoveRatio, &v_->i_MoveSpeed);

  // Against a wall: stop when pushing straight in, slide along it otherwise.
  if (AI_EvalFunc_COLHasReport_C(hero_, 128) && !(AI_EvalFunc_COLGetReportSurfaceFlags_C(hero_, 128) & 0x220)) {
    const MATH_tdst_Vector sight = Sight(hero_);
    // With the stick at rest the wall is judged along the hero's sight.
    if (IsNull(j_)) j_ = sight;
    MATH_tdst_Vector o;
    AI_EvalFunc_COLGetReportsMeanNormal_C(hero_, 128, &o);
    o.z = 0.0f;
    // A purely vertical normal leaves nothing after flattening; the wall is then taken to face him
    // squarely.
    if (IsNull(o)) o = Scale(sight, -1.0f);
    MATH_NormalizeEqualVector(&o);
    const float a = AngleZ(Scale(o, -1.0f), j_);
    // Within 45 degrees of straight into the wall he is pushing. The time is noted on the first
    // such frame; after one second a run drops to mode 1, after two seconds he stops.
    if (std::fabs(a) < 0.785398f) {
      if (!v_->b_PushingWall) {
        v_->b_PushingWall = 1;
        v_->f_WallPushTime = now_;
      }
      const float pushing = now_ - v_->f_WallPushTime;
      if (pushing > 2.0f)
        v_->i_MoveSpeed = 0;
      else if (pushing > 1.0f && v_->i_MoveSpeed > 1)
        v_->i_MoveSpeed = 1;
    } else {
      v_->b_PushingWall = 0;
      // Between 45 and 90 degrees the direction becomes the wall's own line, on the side he leans
      // to. With the normal at (-1, 0, 0) and a direction 60 degrees left of straight in, he goes
      // along (0, 1, 0). Beyond 90 degrees he is already leaving the wall.
      if (std::fabs(a) <= kHalfPi) j_ = RotateZ(o, -AI_EvalFunc_MATHSign_C(a) * kHalfPi);
    }
  }

  Tarvek_TryDropToHangOrGrab(hero_, Pressed(hero_, v_, 1) ? 1 : 0, &ok);
  if (ok) return true;

  MoveSetFromGround();

  // An action whose item has flag 8 is cut short for action 1 once the manager returns a target
  // within 15. The manager is asked only when there are live actors.
  if (AI_EvalFunc_ACTTestItemFlags_C(hero_, 8)) {
    i32 count = 0;
    ActorList_GetLiveActors(Obj(g_refs.actorGroup), &count);
    OBJ_tdst_GameObject* granted = nullptr;
    if (count > 0) Actor_Manager_GetNearestTarget(Obj(g_refs.actorManager), &granted, 1, hero_, 15.0f);
    if (granted) {
      AI_EvalFunc_ACTSetAction_C(hero_, 1);
      ClearIdleState(v_);
    }
  }

  if (v_->i_MoveSpeed != v_->i_PrevMoveMode) PlayModeChange();
  PerMode();
  return false;
}

void Frame::Turn() {
  if (AI_EvalFunc_ACTTestItemFlags_C(hero_, 4)) return;
  const MATH_tdst_Vector sight = Sight(hero_);
  if (IsNull(j_)) {
    v_->v_RefSight = sight;
  } else {
    // Turning speed per second: fastest on the way to a target, slowest during action 42, the
    // roll. At 5 and a frame of 0.02 seconds a tenth of the way is covered, and the cap at 1 keeps
    // long frames from overshooting.
    const float k = v_->b_WalkToTarget ? 10.0f : action_ == 42 ? 3.0f : 5.0f;
    AI_EvalFunc_MATHVecLerp_C(&sight, &j_, std::min(k * dt_, 1.0f), &v_->v_RefSight);
    // Exactly opposite sights meet at nothing halfway: the hero keeps his.
    if (!IsDirection(v_->v_RefSight)) v_->v_RefSight = sight;
  }
  if (IsDirection(v_->v_RefSight))
    AI_EvalFunc_OBJSetSightAndBanking_C(hero_, &v_->v_RefSight, &MATH_gst_BaseVectorK);
}

// Hands the hero to the fall behaviour with the given jump action. b_BallisticJump must be set
// before the call; the distance matters just for action 54.
void Frame::StartJump(i32 action, bool toEdge, float distance) {
  Tarvek_fn_TransitionToFall(hero_, action, 1, v_->b_BallisticJump, -2, 0, 0, 2);
  Sheathe(hero_, toEdge ? 438 : 437);
  if (action != 54) return;
  const float lo = v_->f_JumpMinDist, hi = v_->f_JumpMaxDist;
  // An empty range gives no blend rather than a quotient of zero by zero.
  const float r = hi > lo ? (AI_EvalFunc_MATHClamp_C(distance, lo, hi) - lo) / (hi - lo) : 0.0f;
  AI_EvalFunc_ANIBlendSetEntryFlags_C(hero_, 1, 1, 0);
  // The blend grows with distance and is full at five sixths of the range. For a range of 2 to 6 a
  // distance of 5 gives r = 0.75 and a weight of 0.9.
  AI_EvalFunc_ANIBlendSetWeight_C(hero_, 1, std::min(1.0f, 1.2f * r));
}

// Tries walling, an edge, a standing jump, a target to jump at, the nested jump, a roll, a jump on
// the spot and last the approach to a wall. Every path returns true, so a press of button 0
// doesn't reach Sword in the same frame.
bool Frame::Jump(int* result) {
  // Cleared first so that nothing of an earlier jump remains; the edge case sets it again.
  v_->b_BallisticJump = 0;
  v_->f_JumpHeight = 0.0f;
  i32 ok = 0;
  if (v_->b_SwordDrawn && v_->f_MoveStickRatio > kDeadZone) {
    Tarvek_TryStartWalling(hero_, &ok);
    if (ok) {
      *result = End();
      return true;
    }
  }
  MATH_tdst_Vector edge;
  Tarvek_FindEdgeInFront(hero_, -0.5f, 1.5f, 2.5f, 3.2f, &edge);
  // The search reports no edge as 100000 in all three coordinates.
  const bool found = !(edge.x == 100000.0f && edge.y == 100000.0f && edge.z == 100000.0f);
  if (found) {
    v_->b_BallisticJump = 1;
    v_->b_OrientAfterTakeOff = 1;
    v_->v_HangOffset = V(0.0f, -0.5f, 1.4f);
    v_->v_EdgeGrabPoint = edge;
    Tarvek_fn_SetupHangType(hero_, v_->i_EdgeKind);
    // The target is half a unit back along the edge direction and 1.4 below the edge, matching the
    // hang offset. An edge at (10, 0, 3) with direction (1, 0, 0) gives (9.5, 0, 1.6).
    v_->v_JumpTarget = Sub(Add(edge, Scale(v_->v_EdgeDirection, 0.5f)), V(0.0f, 0.0f, 1.4f));
    OBJ_tdst_GameObject* marker = Obj(g_refs.marker);
    if (marker && MATH_IsFiniteVector(&v_->v_JumpTarget)) AI_EvalFunc_OBJSetPosition_C(marker, &v_->v_JumpTarget);
    StartJump(v_->i_EdgeKind & 5 ? 121 : 150, true, 0.0f);
    *result = End();
    return true;
  }
  if (v_->i_MoveSpeed == 0) {
    StartJump(48, false, 0.0f);
    *result = End();
    return true;
  }
  const MATH_tdst_Vector sight = Sight(hero_);
  MATH_tdst_Vector d;
  Tarvek_fn_vScanForNearbyAutoOrientObject(hero_, &sight, 1.0f, 6.0f, 0.52359f, 624, &d);
  // The second scan, with other limits and flags, runs just when the first finds nothing.
  if (IsNull(d)) Tarvek_fn_vScanForNearbyAutoOrientObject(hero_, &sight, 2.0f, 8.0f, 0.52359f, 64, &d);
  const MATH_tdst_Vector here = Position(hero_);
  if (!IsNull(d)) {
    // He aims 6 lengths along the direction found, not at the object's own position.
    v_->v_JumpTarget = Add(here, Scale(d, 6.0f));
    v_->f_JumpHeight = v_->f_JumpHeightDefault;
    MATH_tdst_Vector level = Sub(v_->v_JumpTarget, here);
    level.z = 0.0f;
    StartJump(54, false, MATH_NormVector(&level));
    *result = End();
    return true;
  }
  const u32 nested = AI_EvalFunc_AIExecute_C(g_refs.movingJump);
  // The nested function has taken over, and its own value must go up unchanged. End would replace
  // it, so the direction is saved by hand.
  if (MOD_PassOn(nested)) {
    v_->v_TurnToSight = j_;
    *result = static_cast<int>(nested);
    return true;
  }
  // No target at all: roll when nothing stands at chest height ahead.
  const MATH_tdst_Vector origin = Add(here, V(0.0f, 0.0f, 0.9f));
  const MATH_tdst_Vector ray = Scale(sight, 1.5f);
  OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCastEx_C(Obj(g_refs.rayCaster), &origin, &ray, -1, 0, 0, 1,
                                                        AI_EvalFunc_COLGetZDEFlags_C(hero_), Obj(g_refs.heroObject));
  // An object with type flag 4 doesn't block the roll.
  if (!hit || AI_EvalFunc_OBJTestTypeFlags_C(hit, 4)) {
    AI_EvalFunc_COLSetZDEActivation_C(hero_, 1, 18);
    Tarvek_SetupZde(hero_, 4);
    if (v_->b_OnSurface53) {
      const MATH_tdst_Vector at = Add(Add(here, sight), V(0.0f, 0.0f, 0.25f));
      if (OBJ_tdst_GameObject* source = Obj(g_refs.rollObject))
        if (OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(source, &at, hero_))
          AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
      for (i32 mark = 0; mark < 6; ++mark) Tarvek_fn_ReduceBodyMark(hero_, mark, 50.0f);
    } else {
      Tarvek_fn_ChangeBodyMarks(hero_, 1);
    }
    v_->i_PrevMoveMode = -2;
    v_->i_MoveSpeed = 2;
    AI_EvalFunc_ACTSetAction_C(hero_, 42);
    *result = End();
    return true;
  }
  // The box search fills the list that the next call reads, so the two belong together. A negative
  // result means nothing was found, and he jumps on the spot.
  AI_EvalFunc_COLDetectOrientedBox_C(hero_, 0, &here, 2.0f, 2.5f);
  if (AI_EvalFunc_COLDetectFindNearest_C(0, &here, 1, 0x40101) < 0) {
    StartJump(48, false, 0.0f);
    *result = End();
    return true;
  }
  v_->f_ClimbStartTime = now_;
  j_ = sight;
  v_->v_TurnToSight = j_;
  *result = MOD_SwitchCurrentTrack(g_refs.approachWall);
  return true;
}

// Handles drawing, using an object, starting a fight and putting the sword away. True means a
// fight or a use has begun and the frame must end.
bool Frame::Sword() {
  // After each toggle the sword rests for 0.2 seconds. Drawing stores the present time, so the
  // test further down can't put it away again in the same frame.
  const bool elapsed = now_ - v_->f_SwordToggleTime >= 0.2f;
  if (GameStateInt(68) != static_cast<i32>(0x0b0044c9u) && elapsed) {
    const bool powerButton = Pressed(hero_, v_, 3);
    const bool wants = (v_->b_SwordEnabled && Pressed(hero_, v_, 2)) || (v_->b_TimePowersEnabled && powerButton);
    if (wants) {
      i32 used = 0;
      if (v_->b_SwordDrawn) {
        OBJ_tdst_GameObject* best = nullptr;
        const MATH_tdst_Vector sight = Sight(hero_);
        Actor_Manager_fno_GetBestActorForMultiTarget(Obj(g_refs.actorManager), 1, hero_,
                                                     static_cast<i32>(v_->o_FightTarget.ul_Word), &sight, 3.141593f,
                                                     6.0f, 1, &best);
        // With the sword out and no actor to fight, button 3 tries a nearby object first. If that
        // fails the fight behaviour starts anyway, even without a target.
        if (!best && v_->b_TimePowersEnabled && powerButton) {
          Tarvek_TryUseNearbyObject(hero_, &used);
          if (used) return true;
        }
        Tarvek_fn_TransitionToFight(hero_, 450);
        return true;
      }
      Tarvek_fn_NotifySpecialActor(hero_, 330, nullptr);
      AI_EvalFunc_ANIPlaySecondaryAction_C(hero_, 440);
      v_->b_SwordDrawn = 1;
      v_->f_SwordToggleTime = now_;
      ClearIdleState(v_);
      v_->i_MoveSet = v_->b_OnSurface53 ? 2 : 1;
      const i32 mode = TableMoveMode(v_->i_MoveSpeed);
      AI_EvalFunc_ACTSetAction_C(hero_, v_->i_MoveSet == 2 && mode == 0 ? 2 : v_->ai_MoveActions(mode, v_->i_MoveSet));
      // One press of button 3 can both draw the sword and use an object.
      if (v_->b_TimePowersEnabled && powerButton) {
        Tarvek_TryUseNearbyObject(hero_, &used);
        if (used) return true;
      }
    }
  }
  if (!v_->b_SwordDrawn) return false;
  // The search for a target runs at intervals, not each frame. A target within 6 starts a fight
  // without any button.
  if (AI_EvalFunc_AIEvery5Frames_C(hero_)) {
    OBJ_tdst_GameObject* target = nullptr;
    Actor_Manager_GetNearestTarget(Obj(g_refs.actorManager), &target, 1, hero_, 6.0f);
    if (target) {
      v_->o_FightTarget.Set(target);
      Tarvek_fn_TransitionToFight(hero_, 450);
      return true;
    }
  }
  if (now_ - v_->f_SwordToggleTime >= 0.2f && Pressed(hero_, v_, 1)) {
    Sheathe(hero_, 437);
    v_->b_SwordDrawn = 0;
    v_->f_SwordToggleTime = now_;
    // Set back by the whole length so the idle wait counts as over at once: at time 50 with a
    // length of 10 the start becomes 40.
    v_->f_IdleTimerStart = now_ - v_->f_IdleTimerLength;
    ClearIdleState(v_);
    v_->i_MoveSet = v_->b_OnSurface53 ? 2 : 0;
    AI_EvalFunc_ACTSetAction_C(hero_, v_->ai_MoveActions(TableMoveMode(v_->i_MoveSpeed), v_->i_MoveSet));
  }
  return false;
}

// Order gives priority: walling, push or pull, healing, jump, then sword. Item flag 2 of the
// running action or a cleared b_ActionsEnabled blocks them all.
bool Frame::InputActions(int* result) {
  if (AI_EvalFunc_ACTTestItemFlags_C(hero_, 2) || !v_->b_ActionsEnabled) return false;
  i32 ok = 0;
  if (v_->b_WallRunAllowed) {
    Tarvek_fn_GotoWallingEntry(hero_, &ok);
    if (ok) {
      Sheathe(hero_, 437);
      // End stores j_, so it is zeroed first to keep the old direction from being carried on.
      j_ = V(0.0f, 0.0f, 0.0f);
      *result = End();
      return true;
    }
  }
  if (Pressed(hero_, v_, 5)) {
    Tarvek_TryStartPushPull(hero_, &ok);
    if (ok) Sheathe(hero_, 437);
    // Healing is the second choice for button 5, tried only when there was nothing to push or
    // pull.
    if (!ok) Tarvek_fn_bBeginHealing(hero_, &ok);
    if (ok) {
      *result = End();
      return true;
    }
  }
  if (Pressed(hero_, v_, 0) && Jump(result)) return true;
  if (Sword()) {
    *result = End();
    return true;
  }
  return false;
}

void Frame::RunLean() {
  if (v_->i_MoveSpeed != 2 || !AI_EvalFunc_ANIBlendHasEntry_C(hero_, 1)) {
    // Reset so that the next run starts upright.
    v_->f_RunLean = 0.0f;
    return;
  }
  // The turn made since last frame, times 15 and limited to a quarter turn. A turn of 0.05 gives
  // 0.75, a lean of about 0.48 and a goal of about 0.33. Scaled angles under 10 degrees count as
  // running straight.
  const float a = AI_EvalFunc_MATHClamp_C(AngleZ(v_->v_LastSight, v_->v_RefSight) * 15.0f, -kHalfPi, kHalfPi);
  const float lean = std::fabs(a) < 0.174533f ? 0.0f : a / kHalfPi;
  v_->f_RunLean = AI_EvalFunc_MATHLerp_C(v_->f_RunLean, 0.7f * lean, 5.0f * dt_);
  // Both sides are cleared before one is weighted, so a lean to the left and one to the right are
  // not mixed.
  AI_EvalFunc_ANIBlendReset_C(hero_);
  AI_EvalFunc_ANIBlendSetWeight_C(hero_, v_->f_RunLean < 0.0f ? 1 : 2, std::fabs(v_->f_RunLean));
  AI_EvalFunc_ANIBlendSetFlag2_C(hero_, 1);
}

void Frame::Finish() {
  // RunLean compares against this value, so it must be renewed after RunLean has run.
  v_->v_LastSight = v_->v_RefSight;
  MATH_tdst_Vector speed;
  AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
  speed.z = 0.0f;
  float h = MATH_NormVector(&speed);
  // A rising speed is taken at once, a falling one eased: from 4 to 0 with a frame of 0.02 seconds
  // it reads 3.2. This lets a turn-around shortly after letting go still count as one from a run.
  if (h < v_->f_HorizontalSpeed) h = AI_EvalFunc_MATHLerp_C(v_->f_HorizontalSpeed, h, 10.0f * dt_);
  v_->f_HorizontalSpeed = h;
  v_->v_TurnToSight = j_;
}

int Frame::Run() {
  Housekeeping();
  SidePush();
  i32 flag = 0;
  Tarvek_fn_bHitTouchedObjects(hero_, 64, 0, &flag);
  Tarvek_CheckFallOff(hero_, 1, &flag);
  // Returns without End because j_ hasn't been loaded yet; End would wipe the direction kept from
  // last frame.
  if (flag) return MOD_Return();

  int result = MOD_C_Done;
  if (WantedDirection(&result)) return result;

  action_ = AI_EvalFunc_ACTGetAction_C(hero_);
  // These actions get their drop test here, without the button, since ModeAndActions may stop at
  // its first line before reaching its own.
  if (action_ == 11 || action_ == 42 || action_ == 60) {
    i32 ok = 0;
    Tarvek_TryDropToHangOrGrab(hero_, 0, &ok);
    if (ok) return End();
  }
  if (ModeAndActions()) return End();
  Turn();
  if (InputActions(&result)) return result;
  RunLean();
  if (AI_EvalFunc_COLHasReport_C(hero_, 64))
    Tarvek_fn_AttachToPlatform(hero_, AI_EvalFunc_COLGetReportOther_C(hero_, 64));
  if (v_->b_DebugDisplay) {
    const u32 r = AI_EvalFunc_AIExecute_C(g_refs.debugDisplay);
    // When the display function takes over, its value is passed up and Finish is skipped, so the
    // direction is stored here.
    if (MOD_PassOn(r)) {
      v_->v_TurnToSight = j_;
      return static_cast<int>(r);
    }
  }
  Finish();
  return MOD_C_Done;
}

}  // namespace

// Builds a new Frame on each call, so whatever must last from one frame to the next has to be in
// the hero's variables.
int Tarvek_Movement() {
  if (MOD_RoutineMustResolve()) Resolve();
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  return Frame(AI_gpst_CurrentGameObject, v).Run();
}

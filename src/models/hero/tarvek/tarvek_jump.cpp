// The jump take-off (a timed turn toward the jump direction while the
// take-off action blends in, then the launch) and the pivot turn that swings
// the hero round a point before it flies off.
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/camera/camera/camera.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr u32 kInAirKey = 0xbb000016u;
constexpr u32 kCameraKey = 0xcc000403u;
constexpr float kPivotRadius = 0.7f;
constexpr float kQuickJumpGap = 2.0f;
constexpr i32 kQuickJumpsNotified = 4;  // the count past which the special actor hears of it
constexpr i32 kQuickJumpMessage = 333;
constexpr MATH_tdst_Vector kUp{0, 0, 1};
constexpr MATH_tdst_Vector kKeepPosition{100000.0f, 100000.0f, 100000.0f};

bool IsZero(const MATH_tdst_Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
// Values from the variables that are not numbers stay out of positions,
// orientations and speeds.
bool Finite(const MATH_tdst_Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The share of a timed turn done: (now - start) / duration, at most 1. A
// duration of 0 or less (or a quotient that is no number) counts as done.
float TurnShare(float now, float start, float duration) {
  const float t = (now - start) / duration;
  if (!(duration > 0.0f) || !(t < 1.0f)) return 1.0f;
  return t;
}

}  // namespace

int Tarvek_JumpTakeOff() {
  static AI_tdst_Function* s_InAir = nullptr;
  if (MOD_RoutineMustResolve()) s_InAir = MOD_ResolveFunction(kInAirKey);
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();

  // The turn toward the jump direction.
  if (!IsZero(v->v_TurnToSight)) {
    MATH_tdst_Vector sight;
    AI_EvalFunc_MATHVecLerp_C(&v->v_RefSight, &v->v_TurnToSight,
                              TurnShare(now, v->f_TurnStartTime, v->af_TurnDuration[0]), &sight);
    if (tarvek::IsDirection(sight)) AI_EvalFunc_OBJSetSightAndBanking_C(hero, &sight, &kUp);
  }
  if (AI_EvalFunc_ACTIsInTransition_C(hero)) return MOD_C_Done;

  // The launch.
  v->v_TurnToSight = {0, 0, 0};
  AI_EvalFunc_DYNSetFlags_C(hero, 0, static_cast<i32>(0x40000000u));
  Tarvek_fn_StartFootPlacementBlend(hero, 0, 10.0f, 0.0f);
  if (!v->b_KeepFather) AI_EvalFunc_OBJDetachFather_C(hero);
  AI_EvalFunc_OBJGetPosition_C(hero, &v->v_JumpStartPos);
  v->f_AirStartTime = now;
  if (v->b_BallisticJump && Finite(v->v_JumpTarget) && std::isfinite(v->f_JumpHeight))
    AI_EvalFunc_DYNSetBallisticSpeed_C(hero, &v->v_JumpTarget, v->f_JumpHeight);
  v->i_Behaviour = 4;
  v->i_SubState = 1042;
  Tarvek_fn_PlayReaction(hero, 0, 0.5f);

  if (v->b_OrientAfterTakeOff) {
    // A jump aimed at an edge: one orient step facing the edge, keeping the
    // position, then the air behaviour. Both start flags stay 0: holding the
    // hero still would cancel the ballistic speed just given.
    v->i_CurrentStep = 0;
    v->i_NbTransitions = 1;
    const MATH_tdst_Vector facing{-v->v_EdgeDirection.x, -v->v_EdgeDirection.y, -v->v_EdgeDirection.z};
    Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &kKeepPosition, &facing, &kUp, 0.1f, -2, 0, s_InAir, -2);
    Tarvek_fn_StartBhv_OrientToObject(hero, 0, 0);
    return MOD_Return();
  }

  if (AI_EvalFunc_TIMEElapsed_C(v->f_LastJumpTime, kQuickJumpGap)) {
    v->i_QuickJumpCount = 0;
  } else if (++v->i_QuickJumpCount > kQuickJumpsNotified) {
    Tarvek_fn_NotifySpecialActor(hero, kQuickJumpMessage, hero);
    v->i_QuickJumpCount = 0;
  }
  v->f_LastJumpTime = now;
  return MOD_SwitchTrack(2, s_InAir);
}

int Tarvek_CircleAroundPivot() {
  static AI_tdst_Function* s_InAir = nullptr;
  static u32 s_Camera = 0;
  if (MOD_RoutineMustResolve()) {
    s_InAir = MOD_ResolveFunction(kInAirKey);
    s_Camera = MOD_ResolveObject(kCameraKey);
  }
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  const float duration = v->af_TurnDuration[0];
  float t = TurnShare(now, v->f_TurnStartTime, duration);
  if (t < 0.0f) t = 0.0f;

  MATH_tdst_Vector d;
  AI_EvalFunc_MATHVecSlerp_C(&v->v_OrientStartSight, &v->av_StepSight[0], t, &d);
  AI_EvalFunc_MATHVecNormalizeXY_C(&d);
  const MATH_tdst_Vector at{v->v_OrientStartPos.x - kPivotRadius * d.x, v->v_OrientStartPos.y - kPivotRadius * d.y,
                            v->v_OrientStartPos.z - kPivotRadius * d.z};
  if (!IsZero(d) && Finite(d) && Finite(at)) {
    AI_EvalFunc_OBJSetSightAndBanking_C(hero, &d, &kUp);
    AI_EvalFunc_OBJSetPosition_C(hero, &at);
  }

  if (!(duration > 0.0f) || AI_EvalFunc_TIMEElapsed_C(v->f_TurnStartTime, duration)) {
    AI_EvalFunc_OBJDetachFather_C(hero);
    const MATH_tdst_Vector none{0, 0, 0};
    Tarvek_fn_SetCameraFocusPoint(hero, &none);
    CAM_Main_SetRequestFlag(MOD_Object(s_Camera), 0);
    return MOD_SwitchTrack(2, s_InAir);
  }
  return MOD_C_Done;
}

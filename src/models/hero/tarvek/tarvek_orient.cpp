// The steps of an orient-to-object sequence: the callers set the number of
// steps, fill each step (target position, sight and up, time, actions, the
// function to install after the last step) and start the sequence, which the
// orient-to-object track function then plays.
#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr i32 kMaxTransitionSteps = 2;
constexpr i32 kNoAction = -2;
constexpr u32 kOrientToObject = 0xbb000014u;

bool IsMarker(const MATH_tdst_Vector& p) { return p.x == 100000.0f && p.y == 100000.0f && p.z == 100000.0f; }

}  // namespace

void Tarvek_fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject* hero, i32 count) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // Kept within 1..2: no steps at all would leave the orient track running
  // for ever, more than two would read past the step tables.
  if (count < 1 || count > kMaxTransitionSteps) {
    MOD_Report(
        "Tarvek->fn_SetNbBhv_OrientToObjectTransitions : i_NbTransitions > 0 && i_NbTransitions <= "
        "C_MaxTransitionSteps");
    count = count < 1 ? 1 : kMaxTransitionSteps;
  }
  v->i_NbTransitions = count;
  v->i_CurrentStep = 0;
}

void Tarvek_fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* hero, i32 step, const MATH_tdst_Vector* position,
                                              const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, float time,
                                              i32 action, i32 fitFrequency, AI_tdst_Function* function,
                                              i32 endAction) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // A step outside the tables would write over the variables after them.
  if (step < 0 || step >= kMaxTransitionSteps) {
    MOD_Report("Tarvek->fn_TransitionToBhv_OrientToObject : invalid step.", step);
    return;
  }
  if (time <= 0.0f) MOD_Report("Tarvek->fn_TransitionToBhv_OrientToObject : f_Time <= 0.0.");
  MATH_tdst_Vector stored = *position;
  if (OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(hero); father && !IsMarker(stored)) {
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJGetPosition_C(father, &at);
    MATH_SubEqualVector(&stored, &at);
  }
  v->av_StepPosition[step] = stored;
  v->av_StepSight[step] = *sight;
  v->av_StepUp[step] = *up;
  v->af_TurnDuration[step] = time;
  v->ai_StepAction[step] = action;
  v->ai_StepFitFrequency[step] = fitFrequency;
  v->ai_StepEndAction[step] = endAction;
  v->ao_StepFunction[step] = function;
}

void Tarvek_fn_StartBhv_OrientToObject(OBJ_tdst_GameObject* hero, i32 zeroSpeedNow, i32 holdStill) {
  static MOD_tdst_ProcStamp stamp;
  static AI_tdst_Function* orient = nullptr;
  if (stamp.MustResolve()) orient = MOD_ResolveFunction(kOrientToObject);
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  v->f_TurnStartTime = AI_EvalFunc_TIMEGet_C();
  MATH_tdst_Vector position;
  AI_EvalFunc_OBJGetPosition_C(hero, &position);
  if (OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(hero)) {
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJGetPosition_C(father, &at);
    MATH_SubEqualVector(&position, &at);
    AI_EvalFunc_OBJGetSight_C(father, &v->v_OrientFatherSight);
  }
  v->v_OrientStartPos = position;
  AI_EvalFunc_OBJGetSight_C(hero, &v->v_OrientStartSight);
  AI_EvalFunc_OBJGetBanking_C(hero, &v->v_OrientStartUp);
  // A step outside the tables has no action to set or fit.
  const i32 s = v->i_CurrentStep;
  if (s >= 0 && s < kMaxTransitionSteps) {
    if (v->ai_StepAction[s] != kNoAction) AI_EvalFunc_ACTSetAction_C(hero, v->ai_StepAction[s]);
    if (v->ai_StepFitFrequency[s]) Tarvek_fn_FitAnimFrequencyToTime(hero, 0, v->af_TurnDuration[s]);
  } else {
    MOD_Report("Tarvek->fn_StartBhv_OrientToObject : invalid step.", s);
  }
  if (zeroSpeedNow == 1) {
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSetSpeed_C(hero, &zero);
  }
  v->b_OrientHoldStill = holdStill;
  AI_EvalFunc_AITrackChange_C(2, orient);
}

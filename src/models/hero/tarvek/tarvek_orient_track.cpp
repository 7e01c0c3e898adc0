// The orient-to-object behaviour: plays the stored orient steps one after
// another, moving and turning the hero from its pose at the start of a step
// to the step's target, then sets the step's end action and starts the next
// step or installs the function the last step names. In the wall-run entry
// it also watches the wall and can hand over to the wall run at once.
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr i32 kReportWall = 128;
constexpr i32 kMaxSteps = 2;
constexpr MATH_tdst_Vector kUp{0, 0, 1};
constexpr MATH_tdst_Vector kZero{0, 0, 0};

bool IsMarker(const MATH_tdst_Vector& p) { return p.x == 100000.0f && p.y == 100000.0f && p.z == 100000.0f; }
bool Finite(const MATH_tdst_Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

MATH_tdst_Vector Lerp(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float t) {
  return MATH_tdst_Vector{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

MATH_tdst_Vector TurnAboutZ(const MATH_tdst_Vector& v, float angle) {
  MATH_tdst_Vector axis = kUp, out;
  AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
  return out;
}

// The signed angle about (0, 0, 1) from one sight to another, both seen from
// above (0 when either has no horizontal part).
float AngleAboutZ(const MATH_tdst_Vector& from, const MATH_tdst_Vector& to) {
  const float cross = from.x * to.y - from.y * to.x;
  const float dot = from.x * to.x + from.y * to.y;
  if (cross == 0.0f && dot == 0.0f) return 0.0f;
  return std::atan2(cross, dot);
}

struct Refs {
  AI_tdst_Function* wallRun = nullptr;
};
Refs g_Refs;

// The wall-run watch of sub-state 1051. True when the frame ends here, with
// the result in *result.
bool WatchWall(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, i32 s, float now, int* result) {
  if (AI_EvalFunc_COLFindReportBySurface_C(hero, kReportWall, 0x10000) != -1) {
    v->b_WallRunAllowed = 0;
    Tarvek_fn_TransitionToFall(hero, 59, 0, 0, -2, 0, 0, 0);
    *result = MOD_Return();
    return true;
  }
  if (v->i_CurrentAction == 47) {
    v->f_SideWallRunTime = now;
    return false;
  }
  if (!AI_EvalFunc_TIMEElapsed_C(v->f_SideWallRunTime, v->af_TurnDuration[s]) ||
      !AI_EvalFunc_COLHasReport_C(hero, kReportWall))
    return false;
  MATH_tdst_Vector n;
  AI_EvalFunc_COLGetReportNormal_C(hero, kReportWall, &n);
  n.z = 0.0f;
  if (n.x != 0.0f || n.y != 0.0f) MATH_NormalizeEqualVector(&n);
  const MATH_tdst_Vector w{-v->v_WallRunSight.x, -v->v_WallRunSight.y, -v->v_WallRunSight.z};
  const float d = MATH_DotProduct(&w, &n);
  if ((v->b_WallRunUp == 0 && d < 0.866025f) || (v->b_WallRunUp == 1 && d > 0.866025f)) {
    const u32 r = AI_EvalFunc_AITrackCurChangeNow_C(g_Refs.wallRun);
    if (MOD_PassOn(r)) {
      *result = static_cast<int>(r);
      return true;
    }
  }
  return false;
}

}  // namespace

int Tarvek_OrientToObject() {
  if (MOD_RoutineMustResolve()) g_Refs.wallRun = MOD_ResolveFunction(0xbb00001cu);
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  const i32 s = v->i_CurrentStep;
  // A step outside the tables (a corrupt count or step) ends the sequence
  // where it stands rather than reading past them.
  if (s < 0 || s >= kMaxSteps) {
    MOD_Report("Tarvek->OrientToObject : invalid step.", s);
    return MOD_C_Done;
  }

  if (v->i_SubState == 1051) {
    int result = MOD_C_Done;
    if (WatchWall(hero, v, s, now, &result)) return result;
  }

  const float duration = v->af_TurnDuration[s];
  float t = (now - v->f_TurnStartTime) / duration;
  if (!(t > 0.0f)) t = 0.0f;  // NaN (a zero duration at its start) counts as the start
  if (t > 1.0f) t = 1.0f;

  MATH_tdst_Vector sight, up;
  AI_EvalFunc_OBJGetSight_C(hero, &sight);
  AI_EvalFunc_OBJGetBanking_C(hero, &up);
  MATH_tdst_Vector& targetPos = v->av_StepPosition[s];
  MATH_tdst_Vector& targetSight = v->av_StepSight[s];
  const MATH_tdst_Vector& targetUp = v->av_StepUp[s];
  if (OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(hero)) {
    MATH_tdst_Vector fatherSight, fatherPos;
    AI_EvalFunc_OBJGetSight_C(father, &fatherSight);
    AI_EvalFunc_OBJGetPosition_C(father, &fatherPos);
    const float a = AngleAboutZ(v->v_OrientFatherSight, fatherSight);
    if (!IsMarker(targetPos)) {
      v->v_OrientStartPos = TurnAboutZ(v->v_OrientStartPos, a);
      targetPos = TurnAboutZ(targetPos, a);
      const MATH_tdst_Vector at = Lerp(v->v_OrientStartPos, targetPos, t);
      const MATH_tdst_Vector placed{fatherPos.x + at.x, fatherPos.y + at.y, fatherPos.z + at.z};
      if (Finite(placed)) AI_EvalFunc_OBJSetPosition_C(hero, &placed);
    }
    if (!IsMarker(targetSight)) {
      v->v_OrientStartSight = TurnAboutZ(v->v_OrientStartSight, a);
      targetSight = TurnAboutZ(targetSight, a);
      AI_EvalFunc_MATHVecSlerp_C(&v->v_OrientStartSight, &targetSight, t, &sight);
    }
    v->v_OrientFatherSight = fatherSight;
  } else {
    if (!IsMarker(targetPos)) {
      const MATH_tdst_Vector at = Lerp(v->v_OrientStartPos, targetPos, t);
      if (Finite(at)) AI_EvalFunc_OBJSetPosition_C(hero, &at);
    }
    if (!IsMarker(targetSight)) AI_EvalFunc_MATHVecSlerp_C(&v->v_OrientStartSight, &targetSight, t, &sight);
  }
  if (!IsMarker(targetUp)) AI_EvalFunc_MATHVecSlerp_C(&v->v_OrientStartUp, &targetUp, t, &up);
  if (Finite(sight) && Finite(up)) AI_EvalFunc_OBJOrientBySight_C(hero, &sight, &up);

  if (v->b_OrientHoldStill) AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);

  if (AI_EvalFunc_TIMEElapsed_C(v->f_TurnStartTime, duration)) {
    const i32 e = v->ai_StepEndAction[s];
    if (e == -1) {
      i32 speed = 0;
      Tarvek_fn_iGetMovementActionBasedOnJoy(hero, v->f_StickRatio, &speed);
      AI_EvalFunc_ACTSetAction_C(hero, v->ai_MoveActions(speed, v->i_MoveSet));
    } else if (e != -2) {
      AI_EvalFunc_ACTSetAction_C(hero, e);
    }
    v->i_CurrentStep = s + 1;
    // A count beyond the tables ends the sequence with this step.
    if (s + 1 < v->i_NbTransitions && s + 1 < kMaxSteps) {
      Tarvek_fn_StartBhv_OrientToObject(hero, 0, v->b_OrientHoldStill);
    } else {
      AI_EvalFunc_AITrackChange_C(2, v->ao_StepFunction[s].get());
    }
  }
  return MOD_C_Done;
}

// The hero's collision zones: zone 2 by mode, zones 0, 1 and 4 back to their
// default centres at once or through a timed blend, and the foot collision
// object snapped to a foot.
#include "ai/library/ai_col.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr i32 kMaxZdeMode = 5;
constexpr u32 kFootCollisionObject = 0x33000a12u;

// Blend slots 0, 1, 2 stand for zones 0, 1, 4 in this order.
constexpr i32 kBlendZones[3] = {0, 1, 4};
constexpr MATH_tdst_Vector kDefaultCentres[3] = {{0.0f, 0.0f, 0.5f}, {0.0f, -0.1f, 1.6f}, {0.0f, -0.1f, 1.2f}};

// The three centres at progress t of the blend.
void PlaceBlend(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, float t) {
  for (i32 slot = 0; slot < 3; ++slot) {
    MATH_tdst_Vector centre;
    AI_EvalFunc_MATHVecLerp_C(&v->av_ZdeBlendFrom[slot], &v->av_ZdeBlendTo[slot], t, &centre);
    AI_EvalFunc_COLZDESetCenter_C(hero, kBlendZones[slot], &centre);
  }
}

}  // namespace

void Tarvek_SetupZde(OBJ_tdst_GameObject* hero, i32 mode) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // Used anyway: the checked array addressing reads zeros outside the tables.
  if (mode > kMaxZdeMode) MOD_Report("Tarvek->SetupZde : invalid mode index.");
  v->i_ZdeMode = mode;
  // The tables are data: a centre or size that is not a number moves nothing.
  const MATH_tdst_Vector centre = v->av_ZdeModeCentre[mode], size = v->av_ZdeModeSize[mode];
  if (!MATH_IsFiniteVector(&centre) || !MATH_IsFiniteVector(&size)) {
    MOD_Report("Tarvek->SetupZde : the mode's centre or size is not a number.");
    return;
  }
  AI_EvalFunc_COLZDESetCenter_C(hero, 2, &centre);
  AI_EvalFunc_COLZDESetSize_C(hero, 2, &size);
}

void Tarvek_fn_ResetZdeCentres(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  AI_EvalFunc_COLZDESetCenter_C(hero, 0, &kDefaultCentres[0]);
  AI_EvalFunc_COLZDESetCenter_C(hero, 4, &kDefaultCentres[2]);
  AI_EvalFunc_COLZDESetCenter_C(hero, 1, &kDefaultCentres[1]);
}

void Tarvek_fn_StartZdeCentreBlend(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* offset, float duration) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  v->f_ZdeBlend = 0.0f;
  v->f_ZdeBlendStart = AI_EvalFunc_TIMEGet_C();
  MATH_tdst_Vector position;
  AI_EvalFunc_OBJGetPosition_C(hero, &position);
  for (i32 slot = 0; slot < 3; ++slot) {
    MATH_tdst_Vector centre;
    AI_EvalFunc_COLZDEGetCenter_C(hero, kBlendZones[slot], &centre);
    MATH_SubEqualVector(&centre, &position);
    AI_EvalFunc_MATHGlobalToLocal_C(hero, &centre, &v->av_ZdeBlendFrom[slot]);
    MATH_AddVector(&v->av_ZdeBlendTo[slot], offset, &kDefaultCentres[slot]);
  }
  v->f_ZdeBlendDuration = duration;
}

void Tarvek_fn_UpdateZdeCentreBlend(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || !(v->f_ZdeBlend < 1.0f)) return;
  // A blend without length ends at once (it would divide by zero).
  float t = 1.0f;
  if (v->f_ZdeBlendDuration > 0.0f) t = (AI_EvalFunc_TIMEGet_C() - v->f_ZdeBlendStart) / v->f_ZdeBlendDuration;
  t = AI_EvalFunc_MATHClamp_C(t, 0.0f, 1.0f);
  v->f_ZdeBlend = t;
  PlaceBlend(hero, v, t);
}

void Tarvek_fn_ApplyZdeCentreBlend(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (v) PlaceBlend(hero, v, v->f_ZdeBlend);
}

void Tarvek_fn_SnapFootZDE(OBJ_tdst_GameObject* hero, i32 foot) {
  static MOD_tdst_ProcStamp stamp;
  static u32 footObject = 0;
  if (stamp.MustResolve()) footObject = MOD_ResolveObject(kFootCollisionObject);
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  if (foot != 1 && foot != 2) MOD_Report("Tarvek->fn_SnapFootZDE : Invalid foor index");
  OBJ_tdst_GameObject* target = foot == 1 ? v->o_Foot1.Get() : v->o_Foot2.Get();
  OBJ_tdst_GameObject* collision = MOD_Object(footObject);
  if (!collision) return;
  AI_EvalFunc_OBJSetFather_C(collision, target);
  const MATH_tdst_Vector position{0.3f, 0.0f, 0.0f}, xAxis{0.0f, 0.0f, 1.0f}, sight{0.0f, 1.0f, 0.0f},
      zAxis{1.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJSetLocalMatrix_C(collision, &position, &xAxis, &sight, &zAxis);
}

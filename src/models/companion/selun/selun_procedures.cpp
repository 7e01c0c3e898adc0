// The companion's procedures for other models: her life, the danger timer,
// her dodge and look object, the side step out of the hero's way, and the
// point where a line meets a plane.
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {

constexpr i32 kSideStep = 95;
// Along the step, the ray covers the stretch from 0.41 to 1.91 away from her. The ray down from
// its end starts 0.75 above her position and reaches 0.75 below it, so a deeper drop counts as no
// ground.
constexpr float kRayStart = 0.41f, kRayHeight = 0.75f, kRayLength = 1.5f;

u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
V Scale(const V& a, float s) { return V{a.x * s, a.y * s, a.z * s}; }
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Nothing in the way of the step along e, and ground where it ends.
bool StepIsFree(OBJ_tdst_GameObject* companion, const V& here, const V& e) {
  const V origin = Add(Add(here, Scale(e, kRayStart)), V{0.0f, 0.0f, kRayHeight});
  const V along = Scale(e, kRayLength);
  if (AI_EvalFunc_COLRayCast_C(companion, &origin, &along, -1, 0, 0, 1)) return false;
  const V end = Add(origin, along), down{0.0f, 0.0f, -kRayLength};
  return AI_EvalFunc_COLRayCast_C(companion, &end, &down, -1, 0, 0, 1) != nullptr;
}

}  // namespace

// Missing variables give 0, which a caller can't tell from a life of 0.
void Selun_GetLife(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  const u8* v = Vars(frame);
  *out = v ? Int(v, mi_Life) : 0;
}

// A start time of -1 marks the timer as off. Switching it on while it runs keeps the old start
// time, so repeated calls don't prolong it. The argument is returned unchanged.
i32 Selun_SetTimerActive(OBJ_tdst_GameObject* companion, i32 on) {
  MOD_LogCall("Selun_SetTimerActive %u %d", W(companion), on);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return on;
  if (!on)
    SetFloat(v, mf_LifeTimer, -1.0f);
  else if (Float(v, mf_LifeTimer) == -1.0f)
    SetFloat(v, mf_LifeTimer, AI_EvalFunc_TIMEGet_C());
  return on;
}

// Read from the current action alone, with 71 to 73 counting as dodging, so it works without her
// variables.
void Selun_IsDodging(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  const i32 action = AI_EvalFunc_ACTGetAction_C(companion);
  *out = action >= 71 && action <= 73 ? 1 : 0;
}

void Selun_GetLookObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(companion);
  const u8* v = Vars(frame);
  *out = v ? Obj(v, mo_LookObject) : nullptr;
}

// Tries to step straight away from the hero, then to either side, and takes the first direction
// that StepIsFree accepts. If all three are blocked, nothing changes.
void Selun_StepAside(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_LogCall("Selun_StepAside %u", W(companion));
  MOD_ProcFrame frame(companion);
  *out = 0;
  u8* v = Vars(frame);
  if (!v || Int(v, mi_State) == SELUN_C_StateDead || Int(v, mi_CanDodge) == 0) return;
  const i32 action = AI_EvalFunc_ACTGetAction_C(companion);
  // A side step already under way is not restarted, which would overwrite the saved sight and
  // start time.
  if (action == 2 || action == 89 || action == kSideStep) return;
  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  if (!main) return;
  const V here = PositionOf(companion);
  V a = Sub(PositionOf(main), here);
  a.z = 0.0f;
  // Standing right on her, the hero gives her no direction to step away in.
  if (AI_EvalFunc_MATHVecIsNull_C(&a)) return;
  AI_EvalFunc_MATHVecNormalize_C(&a, &a);
  // This is a turned a quarter left seen from above: (1, 0) gives (0, 1).
  const V l{-a.y, a.x, 0.0f};
  for (const V& e : {Scale(a, -1.0f), l, Scale(l, -1.0f)}) {
    if (!StepIsFree(companion, here, e)) continue;
    V sight{0.0f, 1.0f, 0.0f};
    AI_EvalFunc_OBJGetSight_C(companion, &sight);
    // Her sight is saved before the action starts, so it is the facing she had before the step.
    MOD_SetVector(v, mv_SavedSight, &sight);
    // The stored direction is the reverse of the step, so when she backs straight off it points at
    // the hero.
    const V back = Scale(e, -1.0f);
    MOD_SetVector(v, mv_WantedDirection, &back);
    AI_EvalFunc_ACTSetAction_C(companion, kSideStep);
    SetFloat(v, mf_StepAsideStart, AI_EvalFunc_TIMEGet_C());
    SetInt(v, mi_StepAsideTurning, 1);
    return;
  }
}

// Slides p along the direction until it lies on the plane. The distance may be negative, since
// this is a line and not a ray.
void Selun_ComputeAvoidance(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* p, const MATH_tdst_Vector* planePoint,
                            const MATH_tdst_Vector* normal, const MATH_tdst_Vector* direction,
                            MATH_tdst_Vector* out) {
  MOD_LogCall("Selun_ComputeAvoidance %g %g %g", p->x, p->y, p->z);
  MOD_ProcFrame frame(object);
  const V n = *normal, u = *direction;
  // Equal vectors skip the dot product and count as 1, which fits unit vectors.
  const bool same = n.x == u.x && n.y == u.y && n.z == u.z;
  const float g = same ? 1.0f : Dot(n, u);
  // A line parallel to the plane never meets it: the point stays.
  if (g == 0.0f) {
    *out = *p;
    return;
  }
  // For p at height 5, a plane at height 1 with its normal up and a direction straight down, g is
  // -1 and t is 4, so the result lies at height 1.
  const float t = -Dot(Sub(*p, *planePoint), n) / g;
  *out = Add(*p, Scale(u, t));
}

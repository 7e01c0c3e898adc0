// The camera's trajectory settings: the height shift from the trajectory
// distance, the limit on that distance and the position used for an actor.
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera.h"
#include "models/camera_zone/camera_zone.h"

namespace {

// Derives trajectory values from the camera's variable block, filling in a few from the current
// zone. Each procedure writes a neutral result first, so an early return leaves 0 or the origin
// behind. The shared state is mf_TrajDistance: the limit procedure changes it and the height shift
// reads it, so a shift computed after a limit uses the limited distance.
constexpr u32 kHeroModelKey = 0xcc000230u;
constexpr i32 kSourceZone = 0, kSourceCombat = 1;

struct Refs {
  MOD_tdst_ProcStamp stamp;
  AI_tdst_Model* heroModel = nullptr;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    heroModel = MOD_ResolveModel(kHeroModelKey);
  }
};

Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

CAM_Main_tdst_Vars* VarsOf(const MOD_ProcFrame& frame) { return CAM_Main_Vars(frame.Instance()); }

float ZoneFloat(OBJ_tdst_GameObject* zone, u32 at) {
  float value = 0.0f;
  MOD_ReadOtherVar(plat::PtrToWord(zone), at, &value, 4);
  return value;
}

}  // namespace

// Adds a straight ramp of up to 3 units to a power term that steepens near the maximum.
// Subtracting the same power term taken at the minimum makes the curve start from 0 there. With
// minimum 2, maximum 10, offset 1, exponent 1 and distance 6, the result is 3 * 4 / 8 + 1/5 - 1/9,
// about 1.59.
void fnf_ComputeZShift(OBJ_tdst_GameObject* camera, float* out, i32 source) {
  MOD_ProcFrame frame(camera);
  *out = 0.0f;
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  float mx = 0.0f, mn = 0.0f, b = 0.0f, e = 0.0f;
  if (source == kSourceCombat) {
    mx = v->mf_Cur_Combat_TrajMax;
    mn = v->mf_Cur_Combat_TrajMin;
    b = v->mf_Cur_ZShiftOffset;
    e = v->mf_Cur_ZShiftExponent;
  } else if (source == kSourceZone) {
    OBJ_tdst_GameObject* zone = v->mo_CurrentZone.Get();
    if (!zone) {
      AIC_ReportError("Cam Warning:fnf_ComputeZShift() No active zones, can't evaluate ZShift");
      return;
    }
    mx = ZoneFloat(zone, offsetof(CAM_Zone_tdst_Vars, mf_TrajMax));
    mn = ZoneFloat(zone, offsetof(CAM_Zone_tdst_Vars, mf_TrajMin));
    CAM_Zone_GetZShiftOffset(zone, &b);
    CAM_Zone_GetZShiftExponent(zone, &e);
  } else {
    AIC_ReportError("Cam Error:fnf_ComputeZShift() Unknown ZShift type, trying to recuperate");
    return;
  }
  const float x = v->mf_TrajDistance;
  // The curve holds strictly between the limits; at either limit or beyond it the shift stays 0.
  if (x <= mn || x >= mx) return;
  const float g = mx - x + b;
  if (g <= 0.0f) {
    AIC_ReportError("ComputeZShift,fnf_ComputeZShift() Division by 0, first part of exponent");
    return;
  }
  const float t = mx - mn;
  const float h = t + b;
  if (h <= 0.0f) {
    AIC_ReportError("ComputeZShift,fnf_ComputeZShift() Division by 0, second part of exponent");
    return;
  }
  if (t <= 0.0f) {
    AIC_ReportError("ComputeZShift,fnf_ComputeZShift() Division by 0, lineat part");
    return;
  }
  *out = 3.0f * (x - mn) / t + AI_EvalFunc_MATHPow_C(1.0f / g, e) - AI_EvalFunc_MATHPow_C(1.0f / h, e);
}

void CAM_Main_LimitTrajDistance(OBJ_tdst_GameObject* camera, i32* out, float minimum, float maximum) {
  MOD_ProcFrame frame(camera);
  *out = 0;
  CAM_Main_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  // The maximum applies in every case, the minimum only while one of the two flags is set. The
  // result says that the minimum was in force, not that the distance changed: with limits 3 and 8,
  // a distance of 2 stays 2 and gives 0 without a flag, but becomes 3 and gives 1 with one.
  if (v->mf_TrajDistance > maximum) v->mf_TrajDistance = maximum;
  if (!v->mi_FreeReset && !v->mi_FreeOrientLocked) return;
  if (v->mf_TrajDistance < minimum) v->mf_TrajDistance = minimum;
  *out = 1;
}

void CAM_Main_GetActorPosition(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(camera);
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  OBJ_tdst_GameObject* o = MOD_Object(plat::PtrToWord(object));
  if (!o) return;
  Refs& r = R();
  const CAM_Main_tdst_Vars* v = VarsOf(frame);
  // An object with the hero model is represented by the point the camera keeps for it, not by its
  // object position.
  if (v && r.heroModel && AI_EvalFunc_AIHasModel_C(o, r.heroModel)) {
    *out = v->mv_HeroPoint;
    return;
  }
  AI_EvalFunc_OBJGetPosition_C(o, out);
}

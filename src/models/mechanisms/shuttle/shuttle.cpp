// The shuttle.
#include "models/mechanisms/shuttle/shuttle.h"

#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"

namespace {

using K = MOD_VarKind;
// Runs an object to and fro at a steady speed between two ends. Shuttle_Start derives both ends
// from the object's position and sight, sets the speed and registers Shuttle_Bounce as a reflex,
// which swaps the ends whenever the object has gone too far. The distance and speed variables must
// be set before the start.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {0, K::Vector, K::Vector, {}, "v_From"},
    {12, K::Vector, K::Vector, {}, "v_To"},
    {24, K::Float, K::Float, {}, "f_Distance"},
    {28, K::Float, K::Float, {}, "f_Speed"},
};

constexpr u32 kTypeFlagMoving = 0x1u;

AI_tdst_Function* Bounce() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_bounce = nullptr;
  if (s_stamp.MustResolve()) s_bounce = MOD_ResolveFunction(SHUTTLE_C_KeyBounce);
  return s_bounce;
}

// The speed toward v_To from v_From; two equal ends give no speed.
void Head(OBJ_tdst_GameObject* o, const Shuttle_tdst_Vars* v) {
  MATH_tdst_Vector d{v->v_To.x - v->v_From.x, v->v_To.y - v->v_From.y, v->v_To.z - v->v_From.z};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // The offset is scaled to the wanted speed: (3, 4, 0) has length 5, so speed 10 gives k = 2 and
  // (6, 8, 0).
  const float k = length > 0.0f ? v->f_Speed / length : 0.0f;
  d = {d.x * k, d.y * k, d.z * k};
  AI_EvalFunc_DYNSetSpeed_C(o, &d);
}

}  // namespace

const MOD_tdst_Model SHUTTLE_gst_Model = {"Shuttle", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int Shuttle_Start() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  Shuttle_tdst_Vars* v = Shuttle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  AI_tdst_Function* bounce = Bounce();
  AI_EvalFunc_OBJSetTypeFlags_C(o, kTypeFlagMoving, 0);
  MATH_tdst_Vector p, s;
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  AI_EvalFunc_OBJGetSight_C(o, &s);
  v->v_From = {p.x, p.y, p.z};
  v->v_To = {p.x + v->f_Distance * s.x, p.y + v->f_Distance * s.y, p.z + v->f_Distance * s.z};
  Head(o, v);
  AI_EvalFunc_AIReflexAdd_C(o, o, SHUTTLE_C_FrameEvent, bounce);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int Shuttle_Bounce() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  Shuttle_tdst_Vars* v = Shuttle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MATH_tdst_Vector p;
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  const float dx = p.x - v->v_From.x, dy = p.y - v->v_From.y, dz = p.z - v->v_From.z;
  // The distance is taken from the end being left. With a distance of 10 the object turns at, say,
  // 10.3; after the swap it is only 0.3 from its new v_From, so it does not turn again at once.
  if (std::sqrt(dx * dx + dy * dy + dz * dz) > v->f_Distance) {
    const MOD_tdst_Vector from = v->v_From;
    v->v_From = v->v_To;
    v->v_To = from;
    Head(o, v);
  }
  return MOD_C_Done;
}

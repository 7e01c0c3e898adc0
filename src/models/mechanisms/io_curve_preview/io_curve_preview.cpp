/*
 * Samples a quadratic curve and passes each point, with the three control points, to MOD_Report in
 * world coordinates. The start routine puts the draw routine on track 4 when the show variable is
 * set, and otherwise ends its own track. Both routines read the object's variables through the
 * layout table, so its byte positions must match the header's.
 */
#include "models/mechanisms/io_curve_preview/io_curve_preview.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/mechanisms/io_bezier_path/io_bezier_path.h"

namespace {

constexpr u32 kDraw = 0x0A000447u;
constexpr i32 kDrawTrack = 4;
constexpr float kStep = 0.05f;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 4> kLayout = {{
    {IOCURVE_C_Control0, K::Vector, K::Vector, {}, "mv_Control0"},
    {IOCURVE_C_Control1, K::Vector, K::Vector, {}, "mv_Control1"},
    {IOCURVE_C_Control2, K::Vector, K::Vector, {}, "mv_Control2"},
    {IOCURVE_C_ShowCurve, K::Int, K::Int, {}, "mi_ShowCurve"},
}};

// The looked-up function is kept in a static and resolved again only when the stamp asks for it.
// The key must equal the draw row's key in the links table.
AI_tdst_Function* DrawFunction() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Function* s_draw = nullptr;
  if (s_stamp.MustResolve()) s_draw = MOD_ResolveFunction(kDraw);
  return s_draw;
}

// A local point as a world position.
MATH_tdst_Vector World(OBJ_tdst_GameObject* o, const MATH_tdst_Vector& at, const MATH_tdst_Vector& local) {
  MATH_tdst_Vector w{};
  AI_EvalFunc_MATHLocalToGlobal_C(o, &local, &w);
  return {at.x + w.x, at.y + w.y, at.z + w.z};
}

}  // namespace

const MOD_tdst_Model IOCURVE_gst_Model = {"IO_CurvePreview", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_CurvePreview_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOCURVE_gst_Model, instance); }

int IO_CurvePreview_fn_Start() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  AI_EvalFunc_AISetPriority_C(object, 255);
  const u8* v = IO_CurvePreview_Vars(AI_gpst_CurrentInstance);
  if (v && MOD_GetInt(v, IOCURVE_C_ShowCurve)) {
    AI_EvalFunc_AITrackChange_C(kDrawTrack, DrawFunction());
    return MOD_C_Done;
  }
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int IO_CurvePreview_fn_Draw() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const u8* v = IO_CurvePreview_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MATH_tdst_Vector c0, c1, c2, at{};
  MOD_GetVector(v, IOCURVE_C_Control0, &c0);
  MOD_GetVector(v, IOCURVE_C_Control1, &c1);
  MOD_GetVector(v, IOCURVE_C_Control2, &c2);
  AI_EvalFunc_OBJGetPosition_C(object, &at);
  // The curve is evaluated in local axes and converted afterwards. The test is strict, so t = 1
  // itself is not sampled.
  for (float t = 0.0f; t < 1.0f; t += kStep) {
    MATH_tdst_Vector point{};
    IO_BezierPath_GetPoint(object, &point, t, &c0, &c1, &c2);
    const MATH_tdst_Vector p = World(object, at, point), a = World(object, at, c0), b = World(object, at, c1),
                           c = World(object, at, c2);
    MOD_Report(p.x, p.y, p.z, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
  }
  return MOD_C_Done;
}

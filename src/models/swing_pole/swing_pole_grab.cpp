// The pole's response to a grab: its bend and wobble coefficients by the
// grab type, then the grip puff.
#include "ai/library/ai_gro.h"
#include "ai/library/ai_obj.h"
#include "models/call_log.h"
#include "models/swing_pole/swing_pole.h"

namespace {

// Answers a grab by writing the pole's swing coefficients and then adding one particle element
// just ahead of it. SwingPole_SetGrabType writes the variables through kLayout, then calls
// SwingPole_EmitAtGrip, which can also be called alone and gets its particle object from Emitter.
constexpr u32 kGripEmitter = 0x2E005B37u;
constexpr MOD_tdst_VarLayout kLayout[] = {
    {SWINGPOLE_C_Bend, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_Bend"},
    {SWINGPOLE_C_Amplitude, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_Amplitude"},
    {SWINGPOLE_C_Phase, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mf_Phase"},
};

OBJ_tdst_GameObject* Emitter() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_emitter = 0;
  // The resolved word is kept between calls and looked up again only when the stamp asks for it.
  if (s_stamp.MustResolve()) s_emitter = MOD_ResolveObject(kGripEmitter);
  return MOD_Object(s_emitter);
}

}  // namespace

const MOD_tdst_Model SWINGPOLE_gst_GrabModel = {"SwingPole", kLayout, 3};

void SwingPole_EmitAtGrip(OBJ_tdst_GameObject* pole) {
  MOD_LogCall("SwingPole_EmitAtGrip %u", plat::PtrToWord(pole));
  MOD_ProcFrame frame(pole);
  if (!pole) return;
  MATH_tdst_Vector p, s;
  AI_EvalFunc_OBJGetPosition_C(pole, &p);
  AI_EvalFunc_OBJGetSight_C(pole, &s);
  // A pole at (2, 0, 1) with sight (1, 0, 0) emits at (2.1, 0, 1).
  MATH_tdst_Vector at{p.x + 0.1f * s.x, p.y + 0.1f * s.y, p.z + 0.1f * s.z};
  // Fixed world axes, with y and z exchanged, so the element does not turn with the pole.
  const MATH_tdst_Vector x{1.0f, 0.0f, 0.0f}, y{0.0f, 0.0f, 1.0f}, z{0.0f, 1.0f, 0.0f};
  AI_EvalFunc_GROAddElement_C(Emitter(), &at, &x, &y, &z, nullptr);
}

void SwingPole_SetGrabType(OBJ_tdst_GameObject* pole, i32 type) {
  MOD_LogCall("SwingPole_SetGrabType %u %d", plat::PtrToWord(pole), type);
  {
    // The inner block closes this frame before SwingPole_EmitAtGrip opens its own on the same
    // pole.
    MOD_ProcFrame frame(pole);
    if (u8* v = MOD_VarsOf<u8>(SWINGPOLE_gst_GrabModel, frame.Instance())) {
      if (type == 0 || type == 1 || type == 2) {
        const float c = type == 2 ? 1.0f : 0.0f;
        MOD_SetFloat(v, SWINGPOLE_C_Bend, c);
        MOD_SetFloat(v, SWINGPOLE_C_Amplitude, c);
        MOD_SetInt(v, SWINGPOLE_C_Phase, 0);
      } else {
        AIC_ReportError("SwingPole : Invalid grab type recieved.", pole);
      }
    }
  }
  SwingPole_EmitAtGrip(pole);
}

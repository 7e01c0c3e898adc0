// The pole's bend towards the hanging hero, its damped wobble, the grab
// coefficients and the grip puff.
#include "models/mechanisms/swing_pole/swing_pole.h"

#include <cmath>
#include <iterator>

#include "ai/library/ai_control.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"

namespace {

// Tilts a pole by small angles about its rest sight, which SwingPole_fn_Init stores and every tilt
// starts from, so errors do not add up. SwingPole_SetGrabType sets the bend and wobble for a grab,
// and SwingPole_BendTowards then follows the hero step by step. SwingPole_StartWobble hands over
// to SwingPole_fn_Wobble on track 2 until the swing has died out. Both movers advance the same
// phase and amplitude through Oscillate, so running both in one frame would make the wobble turn
// and fade twice as fast.
constexpr u32 kWobbleKey = 0x33000F9Bu;
constexpr u32 kTypeFlags = 0x4010u;
constexpr float kTwoPi = 6.283185f;
constexpr float kPhaseSpeed = 30.0f;     // radians a second
constexpr float kAmplitudeFall = 2.0f;   // a second
constexpr float kBendReach = 2.5f;       // the distance of the full bend
constexpr float kBendFollow = 5.0f;      // blend rate of the bend a second
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

using K = MOD_VarKind;
constexpr MOD_tdst_VarLayout kLayout[] = {
    {SWINGPOLE_C_Bend, K::Float, K::Float, {}, "mf_Bend"},
    {SWINGPOLE_C_Amplitude, K::Float, K::Float, {}, "mf_Amplitude"},
    {SWINGPOLE_C_BendSight, K::Vector, K::Vector, {}, "mv_BendSight"},
    {SWINGPOLE_C_Phase, K::Float, K::Float, {}, "mf_Phase"},
    {SWINGPOLE_C_RestSight, K::Vector, K::Vector, {}, "mv_RestSight"},
};

OBJ_tdst_GameObject* Emitter() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_emitter = 0;
  // The object word is kept between calls and resolved again only when the stamp asks for it.
  if (s_stamp.MustResolve()) s_emitter = MOD_ResolveObject(SWINGPOLE_C_EmitterKey);
  return MOD_Object(s_emitter);
}

u8* Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(SWINGPOLE_gst_Model, instance); }

// One step of the oscillation: the phase turns, the amplitude falls (never
// below 0); the result is amplitude x cos(phase).
float Oscillate(u8* v) {
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  // A frame of 0.02 s turns the phase by 0.6 radians, so a full swing takes about 0.21 s. The
  // modulo keeps the phase from growing without end.
  MOD_SetFloat(v, SWINGPOLE_C_Phase,
               AI_EvalFunc_MATHFModulo_C(MOD_GetFloat(v, SWINGPOLE_C_Phase) + kPhaseSpeed * dt, kTwoPi));
  float amplitude = MOD_GetFloat(v, SWINGPOLE_C_Amplitude) - kAmplitudeFall * dt;
  // The clamp gives an exact 0, which SwingPole_fn_Wobble tests for. From 1 the amplitude reaches
  // it after half a second.
  if (amplitude < 0.0f) amplitude = 0.0f;
  MOD_SetFloat(v, SWINGPOLE_C_Amplitude, amplitude);
  return amplitude * std::cos(MOD_GetFloat(v, SWINGPOLE_C_Phase));
}

}  // namespace

const MOD_tdst_Model SWINGPOLE_gst_Model = {"SwingPole", kLayout, static_cast<i32>(std::size(kLayout))};

// ---------------------------------------------------------------------------
// Table routines

int SwingPole_fn_Init() {
  OBJ_tdst_GameObject* pole = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MATH_tdst_Vector sight{};
  AI_EvalFunc_OBJGetSight_C(pole, &sight);
  // Whatever sight the pole has now becomes its rest sight, so this must run before anything tilts
  // it.
  MOD_SetVector(v, SWINGPOLE_C_RestSight, &sight);
  AI_EvalFunc_OBJSetTypeFlags_C(pole, kTypeFlags, 0);
  return MOD_C_Done;
}

int SwingPole_fn_Wobble() {
  OBJ_tdst_GameObject* pole = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float osc = Oscillate(v);
  MATH_tdst_Vector rest{}, bent{}, axis{}, sight{};
  MOD_GetVector(v, SWINGPOLE_C_RestSight, &rest);
  MOD_GetVector(v, SWINGPOLE_C_BendSight, &bent);
  // The stored bent sight supplies only the axis of the swing; the angle comes from the bend
  // variable.
  AI_EvalFunc_MATHVecCross_C(&rest, &bent, &axis);
  // The oscillation runs between -1 and 1, so the pole swings to both sides of rest. Bend 0.6 and
  // osc -0.5 give about -0.026 radians, 1.5 degrees to the far side.
  AI_EvalFunc_MATHVecRotate_C(&rest, &axis, osc * MOD_GetFloat(v, SWINGPOLE_C_Bend) * SWINGPOLE_C_MaxBend, &sight);
  AI_EvalFunc_OBJOrientBySight_C(pole, &sight, &kUp);
  if (MOD_GetFloat(v, SWINGPOLE_C_Amplitude) == 0.0f) {
    // Puts the pole exactly on its rest sight before the track ends, leaving no rounding from the
    // rotation.
    AI_EvalFunc_OBJOrientBySight_C(pole, &rest, &kUp);
    AI_EvalFunc_AITrackCurEnd_C();
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void SwingPole_BendTowards(OBJ_tdst_GameObject* pole, const MATH_tdst_Vector* position) {
  MOD_LogCall("SwingPole_BendTowards %u %.9g %.9g %.9g", plat::PtrToWord(pole), position->x, position->y,
              position->z);
  MOD_ProcFrame frame(pole);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  const float osc = Oscillate(v);
  MATH_tdst_Vector at{};
  AI_EvalFunc_OBJGetPosition_C(pole, &at);
  const MATH_tdst_Vector d{position->x - at.x, position->y - at.y, position->z - at.z};
  // The target bend grows with distance: 1 unit away gives 0.4, and 2.5 units or more give 1.
  float target = MATH_NormVector(&d) / kBendReach;
  if (target > 1.0f) target = 1.0f;
  // The share of the target blended in this frame. At 0.02 s it is 0.1, so bend 0.5 with target 1
  // becomes 0.55. The limits keep a long frame from overshooting the target.
  float k = kBendFollow * AI_EvalFunc_TIMEGetDt_C();
  if (k < 0.0f) k = 0.0f;
  if (k > 1.0f) k = 1.0f;
  const float bend = (1.0f - k) * MOD_GetFloat(v, SWINGPOLE_C_Bend) + k * target;
  MOD_SetFloat(v, SWINGPOLE_C_Bend, bend);
  // A position at the pole's own gives no direction, hence no axis: the
  // rotations leave the rest sight as it is.
  MATH_tdst_Vector n{}, rest{}, axis{}, s1{}, s2{};
  AI_EvalFunc_MATHVecNormalize_C(&d, &n);
  MOD_GetVector(v, SWINGPOLE_C_RestSight, &rest);
  AI_EvalFunc_MATHVecCross_C(&rest, &n, &axis);
  AI_EvalFunc_MATHVecRotate_C(&rest, &axis, bend * SWINGPOLE_C_MaxBend, &s1);
  // The wobble is added about the same axis, for a total of bend x full bend x (1 + osc). At full
  // bend and amplitude the pole thus swings between rest and twice the full bend.
  AI_EvalFunc_MATHVecRotate_C(&s1, &axis, bend * SWINGPOLE_C_MaxBend * osc, &s2);
  AI_EvalFunc_OBJOrientBySight_C(pole, &s2, &kUp);
}

void SwingPole_StartWobble(OBJ_tdst_GameObject* pole) {
  MOD_LogCall("SwingPole_StartWobble %u", plat::PtrToWord(pole));
  // Comes before the variables are looked up, so the puff does not depend on them.
  SwingPole_EmitEffect(pole);
  MOD_ProcFrame frame(pole);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  MATH_tdst_Vector sight{};
  AI_EvalFunc_OBJGetSight_C(pole, &sight);
  MOD_SetVector(v, SWINGPOLE_C_BendSight, &sight);
  // Amplitude 1 at phase 0 starts the cosine at its peak, so the swing begins on the bent side.
  // The bend itself is kept from the last SwingPole_BendTowards and sets the width of the swing.
  MOD_SetFloat(v, SWINGPOLE_C_Amplitude, 1.0f);
  MOD_SetFloat(v, SWINGPOLE_C_Phase, 0.0f);
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kWobbleKey>());
}

void SwingPole_EmitEffect(OBJ_tdst_GameObject* pole) {
  MOD_LogCall("SwingPole_EmitEffect %u", plat::PtrToWord(pole));
  MOD_ProcFrame frame(pole);
  if (!pole) return;
  MATH_tdst_Vector p, s;
  AI_EvalFunc_OBJGetPosition_C(pole, &p);
  AI_EvalFunc_OBJGetSight_C(pole, &s);
  MATH_tdst_Vector at{p.x + 0.1f * s.x, p.y + 0.1f * s.y, p.z + 0.1f * s.z};
  // The element gets fixed axes, not the pole's own, with y and z exchanged.
  const MATH_tdst_Vector x{1.0f, 0.0f, 0.0f}, y{0.0f, 0.0f, 1.0f}, z{0.0f, 1.0f, 0.0f};
  AI_EvalFunc_GROAddElement_C(Emitter(), &at, &x, &y, &z, nullptr);
}

void SwingPole_SetGrabType(OBJ_tdst_GameObject* pole, i32 type) {
  MOD_LogCall("SwingPole_SetGrabType %u %d", plat::PtrToWord(pole), type);
  {
    // The inner block closes this frame before SwingPole_EmitEffect opens its own.
    MOD_ProcFrame frame(pole);
    if (u8* v = Vars(frame.Instance())) {
      if (type == 0 || type == 1 || type == 2) {
        const float c = type == 2 ? 1.0f : 0.0f;
        MOD_SetFloat(v, SWINGPOLE_C_Bend, c);
        MOD_SetFloat(v, SWINGPOLE_C_Amplitude, c);
        MOD_SetFloat(v, SWINGPOLE_C_Phase, 0.0f);
      } else {
        AIC_ReportError("SwingPole : Invalid grab type recieved.", pole);
      }
    }
  }
  SwingPole_EmitEffect(pole);
}

/*
 * Moves an object through small steps: the message routine on track 0 picks a motion, and the
 * motion routine on track 2 advances it on each run. Init starts the message routine; an arrival,
 * an animated quarter turn and a tilt each start their own motion. Levelling and the quarter turn
 * end by replacing themselves with the sway, while the tilt ends its track. The routines share
 * only the object's variables and its sight and banking, so the message code stores heading,
 * direction and turn target before the motion that reads them starts.
 */
#include "models/mechanisms/io_tilter/io_tilter.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"

namespace {

// The same keys stand in the rows of io_tilter_links.cpp; a key changed in one place only would no
// longer lead to its routine.
constexpr u32 kMessagesKey = 0x057CCA82u, kLevelKey = 0x057CCA7Fu, kQuarterTurnKey = 0x057CCA81u,
              kSwayKey = 0x057CCA9Fu, kTiltKey = 0x057CCA7Eu;
constexpr i32 kPriority = 210;
constexpr float kDegree = 0.017453f;
constexpr float kMinStep = 0.003f;     // radians a frame
constexpr float kStepRate = 2.5f;      // of the angle reached, a second
constexpr float kSwayFollow = 3.0f;    // a second
constexpr float kHalfPi = 1.570796f, kPi = 3.141593f;
constexpr float kSwayLow = 0.0610855f;    // 3.5 degrees
constexpr float kSwayHigh = 0.226889f;    // 13 degrees
constexpr float kSwayHighUp = 0.0261795f; // 1.5 degrees
constexpr float kActorHeightFull = 10.0f;
constexpr float kTurnDone = 0.05f;
// Share of the remaining angle covered on each run of the quarter turn; unlike the other rates it
// is not multiplied by the frame time.
constexpr float kSlerp = 0.1f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

using K = MOD_VarKind;
// The size is written out, so an extra row fails to compile, but a missing one would leave an
// empty entry that the model still counts.
constexpr std::array<MOD_tdst_VarLayout, 11> kLayout = {{
    {IOTILT_C_SwayInterval, K::Float, K::Float, {}, "mf_SwayInterval"},
    {IOTILT_C_TurnTarget, K::Vector, K::Vector, {}, "mv_TurnTarget"},
    {IOTILT_C_SwayTime, K::Float, K::Float, {}, "mf_SwayTime"},
    {IOTILT_C_Heading, K::Int, K::Int, {}, "mi_Heading"},
    {IOTILT_C_ActorHeight, K::Float, K::Float, {}, "mf_ActorHeight"},
    {IOTILT_C_Reversed, K::Int, K::Int, {}, "mi_Reversed"},
    {IOTILT_C_State, K::Int, K::Int, {}, "mi_State"},
    {IOTILT_C_SwaySign, K::Int, K::Int, {}, "mi_SwaySign"},
    {IOTILT_C_TiltAngles, K::Array1, K::Float, {4}, "af_TiltAngles"},
    {IOTILT_C_SwayTarget, K::Float, K::Float, {}, "mf_SwayTarget"},
    {IOTILT_C_TurnStart, K::Vector, K::Vector, {}, "mv_TurnStart"},
}};

u8* Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOTILT_gst_Model, instance); }

// Element i of the tilt angles; an index outside the four reads a scratch word.
u8* TiltAngle(u8* v, i32 i) {
  if (i < 0 || i > 3) return MOD_BadIndex("af_TiltAngles", i);
  return MOD_Element1D(2, v + IOTILT_C_TiltAngles, i);
}

MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector s{};
  AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}
MATH_tdst_Vector Banking(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector b{};
  AI_EvalFunc_OBJGetBanking_C(o, &b);
  return b;
}
// The sight in the horizontal plane, of unit length.
MATH_tdst_Vector FlatSight(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector s = Sight(o);
  AI_EvalFunc_MATHVecNormalizeXY_C(&s);
  return s;
}
// The angle between the object's banking and the vertical.
float Lean(OBJ_tdst_GameObject* o) {
  const MATH_tdst_Vector b = Banking(o);
  return AI_EvalFunc_MATHVecAngle_C(&b, &kUp);
}
// The step towards the angle of a level or a tilt: in proportion to the
// angle reached, never less than the minimum.
float Step(float lean) {
  // With a frame of 0.02 s and a lean of 0.2 the step is 0.02 * 0.2 * 2.5 = 0.01; a lean of 0.05
  // gives 0.0025, which is raised to 0.003. Without the minimum a tilt could not start from
  // upright, where the product is 0, and levelling would only creep towards zero.
  const float step = AI_EvalFunc_TIMEGetDt_C() * lean * kStepRate;
  return step < kMinStep ? kMinStep : step;
}
// The banking of the object leaning by the angle about its own X axis.
void LeanBy(OBJ_tdst_GameObject* o, float angle) {
  MATH_tdst_Vector x{}, b{};
  AI_EvalFunc_OBJGetHorizontal_C(o, &x);
  // The rotation starts from the vertical, not from the present banking, so the angle is absolute
  // and repeated calls do not add up.
  AI_EvalFunc_MATHVecRotate_C(&kUp, &x, angle, &b);
  AI_EvalFunc_OBJSetBanking_C(o, &b);
}
// The sight turned by the angle about the banking, set at once.
void TurnNow(OBJ_tdst_GameObject* o, float angle) {
  const MATH_tdst_Vector s = Sight(o);
  MATH_tdst_Vector b = Banking(o), turned{};
  AI_EvalFunc_MATHVecRotate_C(&s, &b, angle, &turned);
  // Banking is read again so that the value set does not depend on what the rotation did to its
  // axis argument.
  b = Banking(o);
  AI_EvalFunc_OBJSetSightAndBanking_C(o, &turned, &b);
}

// Records how the actor came on before levelling starts. Opposed sights, such as (0,1,0) and
// (0,-1,0) with a dot product of -1, give Reversed 1 and sway sign -1; a product of exactly 0
// counts as not reversed. The height is measured once here, so the sway does not follow the
// actor's later movement.
void Arrive(OBJ_tdst_GameObject* object, u8* v, OBJ_tdst_GameObject* actor) {
  MOD_SetInt(v, IOTILT_C_Reversed, 0);
  MOD_SetInt(v, IOTILT_C_SwaySign, 1);
  MOD_SetInt(v, IOTILT_C_State, IOTILT_C_StateLevelling);
  const MATH_tdst_Vector a = Sight(actor), s = Sight(object);
  if (MATH_DotProduct(&a, &s) < 0.0f) {
    MOD_SetInt(v, IOTILT_C_Reversed, 1);
    MOD_SetInt(v, IOTILT_C_SwaySign, -1);
  }
  float height = 0.0f;
  IO_Tilter_GetActorLocalHeight(object, &height, actor);
  MOD_SetFloat(v, IOTILT_C_ActorHeight, height);
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kLevelKey>());
}

void StartQuarterTurn(OBJ_tdst_GameObject* object, u8* v) {
  // The heading counts down because this turn is by -90 degrees; the quick turn counts up with
  // +90. Both keep the heading in step with the sight, and 0 wraps to 3.
  i32 heading = MOD_GetInt(v, IOTILT_C_Heading) - 1;
  if (heading < 0) heading = 3;
  MOD_SetInt(v, IOTILT_C_Heading, heading);
  const MATH_tdst_Vector start = FlatSight(object);
  MOD_SetVector(v, IOTILT_C_TurnStart, &start);
  MATH_tdst_Vector up = kUp, target{};
  AI_EvalFunc_MATHVecRotate_C(&start, &up, -kHalfPi, &target);
  MOD_SetVector(v, IOTILT_C_TurnTarget, &target);
  MOD_SetInt(v, IOTILT_C_State, IOTILT_C_StateTurning);
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kQuarterTurnKey>());
}

// The motion ends in the sway: target 0 and track 2's function replaced.
void ToSway(u8* v) {
  MOD_SetInt(v, IOTILT_C_State, IOTILT_C_StateSwaying);
  MOD_SetFloat(v, IOTILT_C_SwayTarget, 0.0f);
  // This replaces the function of the track now running, so it belongs in the motion routines, not
  // in the message routine on track 0.
  AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kSwayKey>());
}

}  // namespace

const MOD_tdst_Model IOTILT_gst_Model = {"IO_Tilter", kLayout.data(), static_cast<i32>(kLayout.size())};

// ---------------------------------------------------------------------------
// Table routines

int IO_Tilter_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  AIC_ReportError("IO_Tilter_Init", object);
  AI_EvalFunc_MSGActivate_C(object);
  AI_EvalFunc_AISetPriority_C(object, kPriority);
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Both angles are read before either is written. Stored angles 5, 10, 15, 20 become 5, 10, 20,
  // 15; a second Init on the same variables would swap them back.
  const float a2 = MOD_GetFloat(TiltAngle(v, 2), 0), a3 = MOD_GetFloat(TiltAngle(v, 3), 0);
  MOD_SetFloat(TiltAngle(v, 2), 0, a3);
  MOD_SetFloat(TiltAngle(v, 3), 0, a2);
  MOD_SetInt(v, IOTILT_C_State, IOTILT_C_StateIdle);
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<kMessagesKey>());
  return MOD_C_Done;
}

int IO_Tilter_Messages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  // An arrival or an unknown message lets the loop go on, while a turn or tilt returns and leaves
  // later messages for the next run. The guard ends the loop after 256 messages.
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(object) != 0 && guard < 256; ++guard) {
    AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(object);
    if (!m) break;
    switch (m->i_Id) {
      case IOTILT_C_MsgArrive:
        // An arrival names its actor; one without a sender has no actor to
        // measure and is dropped.
        if (OBJ_tdst_GameObject* actor = m->pst_Sender.get()) Arrive(object, v, actor);
        continue;
      case IOTILT_C_MsgQuarterTurn:
        StartQuarterTurn(object, v);
        return MOD_C_Done;
      case IOTILT_C_MsgQuickQuarterTurn:
        MOD_SetInt(v, IOTILT_C_Heading, (MOD_GetInt(v, IOTILT_C_Heading) + 1) % 4);
        // The sight jumps at once and track 2 is left alone, so a motion already running there
        // carries on from the new sight.
        TurnNow(object, kHalfPi);
        MOD_SetInt(v, IOTILT_C_State, IOTILT_C_StateTurning);
        return MOD_C_Done;
      case IOTILT_C_MsgHalfTurn:
        MOD_SetInt(v, IOTILT_C_Heading, (MOD_GetInt(v, IOTILT_C_Heading) + 2) % 4);
        TurnNow(object, kPi);
        MOD_SetInt(v, IOTILT_C_State, IOTILT_C_StateTurning);
        return MOD_C_Done;
      case IOTILT_C_MsgTilt:
        MOD_SetInt(v, IOTILT_C_State, IOTILT_C_StateTilting);
        AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kTiltKey>());
        return MOD_C_Done;
      default:
        continue;
    }
  }
  return MOD_C_Done;
}

int IO_Tilter_Level() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float lean = Lean(object);
  const float step = Step(lean);
  // The last step would pass the vertical, so the banking is set exactly upright instead. A lean
  // of 0.002 with the minimum step of 0.003 ends here.
  if (lean - step < 0.0f) {
    AI_EvalFunc_OBJSetBanking_C(object, &kUp);
    ToSway(v);
    return MOD_C_Done;
  }
  // Lean gives an angle without direction, so the sight's vertical part chooses the sign of the
  // rotation.
  AI_EvalFunc_OBJRotateLocalX_C(object, Sight(object).z > 0.0f ? step : -step);
  return MOD_C_Done;
}

int IO_Tilter_QuarterTurn() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const MATH_tdst_Vector s = FlatSight(object);
  MATH_tdst_Vector target{}, next{};
  MOD_GetVector(v, IOTILT_C_TurnTarget, &target);
  // Each run starts from the sight as it is now and covers a tenth of what is left: 90 degrees
  // become 81, then 72.9. That never quite arrives, hence the nearness test below, which sets the
  // exact target.
  AI_EvalFunc_MATHVecSlerp_C(&s, &target, kSlerp, &next);
  const MATH_tdst_Vector banking = Banking(object);
  if (AI_EvalFunc_MATHVectorsNearlyEqual_C(&next, &target, kTurnDone)) {
    MOD_SetFloat(v, IOTILT_C_SwayTarget, 0.0f);
    AI_EvalFunc_OBJOrientBySight_C(object, &target, &banking);
    ToSway(v);
    return MOD_C_Done;
  }
  AI_EvalFunc_OBJSetSightAndBanking_C(object, &next, &banking);
  return MOD_C_Done;
}

int IO_Tilter_Sway() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  float a = MOD_GetFloat(v, IOTILT_C_ActorHeight) / kActorHeightFull;
  // Written as a negated test so that a NaN becomes 0 as well.
  if (!(a > 0.0f)) a = 0.0f;
  if (a > 1.0f) a = 1.0f;
  // The range shrinks with the actor's height: 3.5 to 13 degrees at 0, 1.75 to 7.25 at 5, and 0 to
  // 1.5 from 10 upwards.
  const float low = (1.0f - a) * kSwayLow;
  const float high = (1.0f - a) * kSwayHigh + a * kSwayHighUp;
  float h = AI_EvalFunc_TIMEGetDt_C() * kSwayFollow;
  if (h < 0.0f) h = 0.0f;
  if (h > 1.0f) h = 1.0f;
  // Moves the lean a share h towards the target: at 0.02 s h is 0.06, so 0.1 with target 0.2
  // becomes 0.106. Clamping h to 0..1 prevents overshoot. A target drawn below counts from the
  // next run.
  const float angle = static_cast<float>(MOD_GetInt(v, IOTILT_C_SwaySign)) *
                      ((1.0f - h) * Lean(object) + h * MOD_GetFloat(v, IOTILT_C_SwayTarget));
  if (AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, IOTILT_C_SwayTime), MOD_GetFloat(v, IOTILT_C_SwayInterval))) {
    MOD_SetFloat(v, IOTILT_C_SwayTime, AI_EvalFunc_TIMEGet_C());
    MOD_SetFloat(v, IOTILT_C_SwayInterval, AI_EvalFunc_MATHRandFloat_C(0.2f, 0.6f));
    MOD_SetFloat(v, IOTILT_C_SwayTarget, AI_EvalFunc_MATHRandFloat_C(low, high));
  }
  LeanBy(object, angle);
  return MOD_C_Done;
}

int IO_Tilter_Tilt() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const bool reversed = MOD_GetInt(v, IOTILT_C_Reversed) != 0;
  const i32 heading = MOD_GetInt(v, IOTILT_C_Heading);
  // A reversed actor takes the angle of the opposite heading, so heading 3 reads element 1.
  const float target = MOD_GetFloat(TiltAngle(v, reversed ? (heading + 2) % 4 : heading), 0) * kDegree;
  const float lean = Lean(object);
  const float step = Step(lean);
  // A step is taken only if it stays within the target. Otherwise, also when the lean is already
  // too large, the exact target is set below.
  if (step + lean <= target) {
    AI_EvalFunc_OBJRotateLocalX_C(object, reversed ? -step : step);
    return MOD_C_Done;
  }
  MOD_SetInt(v, IOTILT_C_State, IOTILT_C_StateIdle);
  LeanBy(object, reversed ? -target : target);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_Tilter_GetActorLocalHeight(OBJ_tdst_GameObject* object, float* height, OBJ_tdst_GameObject* actor) {
  MOD_LogCall("IO_Tilter_GetActorLocalHeight %u %u", plat::PtrToWord(object), plat::PtrToWord(actor));
  MOD_ProcFrame frame(object);
  // On a null argument the height is left as it was, so the caller must initialise it, as Arrive
  // does with 0.
  if (!object || !actor || !height) return;
  MATH_tdst_Vector o{}, a{}, local{};
  AI_EvalFunc_OBJGetPosition_C(object, &o);
  AI_EvalFunc_OBJGetPosition_C(actor, &a);
  const MATH_tdst_Vector d{a.x - o.x, a.y - o.y, a.z - o.z};
  AI_EvalFunc_MATHGlobalToLocal_C(object, &d, &local);
  *height = local.z;
}

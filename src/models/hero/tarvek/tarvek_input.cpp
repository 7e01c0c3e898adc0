// The hero's pad tests and stick direction. Every button, event and command
// test answers 0 while the hero's input is off (b_InputEnabled = 0), so that
// switching the input off freezes every input-driven decision at once; the
// stick cone test reads the stick variables whatever the switch.
#include <cmath>
#include <cstring>

#include "ai/interp/ai_stack.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/runtime/other_arrays.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr u32 kGlobalObject = 0x4e000254u;
constexpr u32 kButtonTimesAt = 284;  // 2-D float array [button][pad] of press times
constexpr float kDeadZone = 0.25f;
constexpr float kCutTolerance = 0.5f;    // a camera axis component moving more is a cut
constexpr float kHoldTolerance = 0.1f;   // a stick component moving more releases the hold
constexpr float kCutGuardTime = 0.5f;    // no cut test this soon after an input reset
constexpr i32 kAnyKind = 5;

// A kind asked for against a stored kind: equal, or 5 for anything recorded.
bool Matches(i32 kind, i32 stored) { return kind == stored || (kind == kAnyKind && stored != 0); }

// The hero's variables when its input is on; null otherwise.
Tarvek_tdst_Vars* InputOn(const MOD_ProcFrame& frame) {
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  return v && v->b_InputEnabled ? v : nullptr;
}

// The global object's button-time table, cached per world load: null when
// the object has no variables declaring a 2-D float array there.
u8* ButtonTimes() {
  static MOD_tdst_ProcStamp stamp;
  static u8* table = nullptr;
  if (stamp.MustResolve())
    table = MOD_CacheOtherArray(MOD_ResolveObject(kGlobalObject), kButtonTimesAt, MOD_VarKind::Float, 2);
  return table;
}

struct CameraAxes {
  MATH_tdst_Vector x, sight;
};

CameraAxes AxesOf(OBJ_tdst_GameObject* camera) {
  CameraAxes a;
  AI_EvalFunc_OBJGetHorizontal_C(camera, &a.x);
  AI_EvalFunc_OBJGetSight_C(camera, &a.sight);
  return a;
}

void StoreAxes(Tarvek_tdst_Vars* v, const CameraAxes& a) {
  v->v_CamAxisX = a.x;
  v->v_CamSight = a.sight;
}

bool Differs(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float tolerance) {
  return std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance || std::fabs(a.z - b.z) > tolerance;
}

}  // namespace

void Tarvek_fn_bIsButtonJustPressed(OBJ_tdst_GameObject* hero, i32 pad, i32 button, i32* out) {
  MOD_ProcFrame frame(hero);
  *out = InputOn(frame) ? (AI_EvalFunc_INOButtonJustPressed_C(pad, button) != 0 ? 1 : 0) : 0;
}

void Tarvek_fn_bIsButtonJustReleased(OBJ_tdst_GameObject* hero, i32 pad, i32 button, i32* out) {
  MOD_ProcFrame frame(hero);
  *out = InputOn(frame) ? (AI_EvalFunc_INOButtonJustReleased_C(pad, button) != 0 ? 1 : 0) : 0;
}

void Tarvek_fn_iIsButtonDown(OBJ_tdst_GameObject* hero, i32 pad, i32 button, i32* out) {
  MOD_ProcFrame frame(hero);
  *out = InputOn(frame) ? AI_EvalFunc_INOButton_C(pad, button) : 0;
}

void Tarvek_fn_bWasButtonPressedWithin(OBJ_tdst_GameObject* hero, i32 pad, i32 button, float seconds, i32* out) {
  MOD_ProcFrame frame(hero);
  *out = 0;
  if (!InputOn(frame)) return;
  u8* table = ButtonTimes();
  if (!table) return;
  // Element (button, pad): button below the second header word, pad below the first.
  const i32 pads = MOD_GetInt(table, 0), buttons = MOD_GetInt(table, 4);
  if (button < 0 || button >= buttons || pad < 0 || pad >= pads) {
    MOD_Report("Tarvek->fn_bWasButtonPressedWithin : button or pad outside the table.", button, pad);
    return;
  }
  const float pressed = MOD_GetFloat(MOD_Element2D(AI_C_TypeRow_Float, table, button, pad), 0);
  *out = AI_EvalFunc_TIMEGet_C() - pressed < seconds ? 1 : 0;
}

void Tarvek_fn_bIsButtonEventRecent(OBJ_tdst_GameObject* hero, float seconds, i32 kind, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = InputOn(frame);
  *out = v && Matches(kind, v->i_LastInputEvent) &&
                 AI_EvalFunc_TIMEGet_C() - v->af_InputEventTimes[0] < seconds
             ? 1
             : 0;
}

void Tarvek_fn_bIsDoubleButtonEvent(OBJ_tdst_GameObject* hero, float maxGap, float maxAge, i32 kind, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = InputOn(frame);
  *out = 0;
  if (!v || v->i_LastInputEvent != v->i_PrevInputEvent || !Matches(kind, v->i_LastInputEvent)) return;
  const float last = v->af_InputEventTimes[0], previous = v->af_InputEventTimes[1];
  *out = last - previous < maxGap && AI_EvalFunc_TIMEGet_C() - last < maxAge ? 1 : 0;
}

void Tarvek_fn_bIsCommand(OBJ_tdst_GameObject* hero, i32 kind, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = InputOn(frame);
  *out = v && Matches(kind, v->i_LastCommand) ? 1 : 0;
}

void Tarvek_fn_bIsCommandRecent(OBJ_tdst_GameObject* hero, float seconds, i32 kind, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = InputOn(frame);
  *out = 0;
  if (!v || !Matches(kind, v->i_LastCommand)) return;
  const float now = AI_EvalFunc_TIMEGet_C();
  // No time at all: only the frame in which the command was recorded.
  *out = (seconds <= 0.0f ? v->f_LastCommandTime == now : now - v->f_LastCommandTime < seconds) ? 1 : 0;
}

void Tarvek_fn_bIsQueuedCommand(OBJ_tdst_GameObject* hero, i32 kind, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = InputOn(frame);
  *out = v && Matches(kind, v->i_QueuedCommand) ? 1 : 0;
}

void Tarvek_fn_bIsStickInCone(OBJ_tdst_GameObject* hero, float maxAngle, float minRatio, i32 reading, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const float ratio = reading == 1 ? v->f_MoveStickRatio : v->f_StickRatio;
  const float angle = reading == 1 ? v->f_MoveStickAngle : v->f_StickAngle;
  *out = ratio > minRatio && std::fabs(angle) < maxAngle ? 1 : 0;
}

void Tarvek_fn_fGetStickAngle(OBJ_tdst_GameObject* hero, i32 reading, float* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0.0f;
  OBJ_tdst_GameObject* camera = AI_EvalFunc_CAMGetViewObject_C(0);
  // Without a view object there is no frame to read the stick in.
  if (!v || !camera) return;
  const float ratio = reading == 1 ? v->f_MoveStickRatio : v->f_StickRatio;
  const MATH_tdst_Vector stick = reading == 1 ? v->v_MoveStickInput : v->v_StickInput;
  const CameraAxes axes = AxesOf(camera);
  if (ratio < kDeadZone) {
    StoreAxes(v, axes);
    v->b_StickHold = 0;
    return;
  }
  if (AI_EvalFunc_TIMEGet_C() - v->f_InputResetTime >= kCutGuardTime && !v->b_StickHold &&
      (Differs(axes.x, v->v_CamAxisX, kCutTolerance) || Differs(axes.sight, v->v_CamSight, kCutTolerance))) {
    // A camera cut: keep the previous answer until the stick moves.
    v->v_HeldStick = stick;
    v->b_StickHold = 1;
    v->f_TurnRate = 0.0f;
    *out = v->f_LastStickAngle;
    return;
  }
  if (v->b_StickHold && !Differs(stick, v->v_HeldStick, kHoldTolerance)) {
    *out = v->f_LastStickAngle;
    return;
  }
  MATH_tdst_Vector direction, cameraZ, axisX = axes.x;
  AI_EvalFunc_MATHLocalToGlobal_C(camera, &stick, &direction);
  AI_EvalFunc_OBJGetBanking_C(camera, &cameraZ);
  // Take the camera's pitch out of the direction.
  const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
  const float pitch = AI_EvalFunc_MATHVecAngleSigned_C(&cameraZ, &up, &axisX);
  AI_EvalFunc_MATHVecRotate_C(&direction, &axisX, pitch, &direction);
  v->b_StickHold = 0;
  StoreAxes(v, axes);
  MATH_tdst_Vector sight;
  AI_EvalFunc_OBJGetSight_C(hero, &sight);
  AI_EvalFunc_MATHVecNormalizeXY_C(&sight);
  *out = AI_EvalFunc_MATHVecAngleSigned_C(&direction, &sight, &up);
  v->f_LastStickAngle = *out;
}

void Tarvek_fn_vGetStickWorldDirection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  OBJ_tdst_GameObject* camera = AI_EvalFunc_CAMGetViewObject_C(0);
  if (!v || !camera) return;
  AI_EvalFunc_MATHLocalToGlobal_C(camera, &v->v_StickInput, out);
  AI_EvalFunc_MATHVecNormalizeXY_C(out);
}

void Tarvek_fn_ResetInputState(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
  const float now = AI_EvalFunc_TIMEGet_C();
  v->v_StickInput = zero;
  v->v_MoveStickInput = zero;
  std::memset(v->uc_Unused1800, 0, sizeof(v->uc_Unused1800));
  v->v_AuxInput = zero;
  v->v_PrevAuxInput = zero;
  v->f_StickRatio = 0.0f;
  v->f_MoveStickRatio = 0.0f;
  v->f_StickAngle = 0.0f;
  v->f_MoveStickAngle = 0.0f;
  v->f_StickWorldAngle = 0.0f;
  v->f_AuxInputValue = 0.0f;
  v->f_PrevAuxInputValue = 0.0f;
  v->f_PrevStickRatio = 0.0f;
  v->i_QueuedCommand = 0;
  v->i_LastCommand = 0;
  v->i_LastInputEvent = 0;
  v->i_PrevInputEvent = 0;
  v->af_InputEventTimes[0] = 0.0f;
  v->af_InputEventTimes[1] = 0.0f;
  v->f_InputEventAngle = 0.0f;
  v->f_LastCommandTime = 0.0f;
  v->i_HangCornerPending = 0;
  v->b_TimeEffectFlag = 0;
  v->f_LastInputResetTime = now;
  v->f_TurnRate = 1.0f;
  if (OBJ_tdst_GameObject* camera = AI_EvalFunc_CAMGetViewObject_C(0)) StoreAxes(v, AxesOf(camera));
  v->f_InputResetTime = now;
}

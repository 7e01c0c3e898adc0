// The companion's order behaviours: the wait after using a target and its
// report, the snap to the target's reference object, the end of an order
// action, the scripted action with its time-factor curve, and placing her
// for scripted paths.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_companion_switch/io_companion_switch.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {

// Runs the end of an order once the companion has used a target, and the scripted actions of an
// order. Selun_Bhv_OrderDoneWait either reports the use at once or hands over to
// Selun_Bhv_OrderSnap, which places her and passes on to Selun_Bhv_OrderDone for the report and
// the return to following. They pass the target along in mo_InteractionTarget and the start of the
// wait in mf_OrderWaitStart. Selun_Bhv_ScriptedAction works from the current order's own
// variables, some of which it uses up as it goes.
constexpr u32 kFollowKey = 0x3300068cu, kSnapKey = 0x0a00050au, kDoneKey = 0x0a0004e2u;
// Variables of a used target and of an order (beside those in the header).
constexpr u32 kTargetReference = 0, kTargetTold = 16, kTargetSnapWait = 20;
constexpr u32 kOrderWindowEnd = 4, kOrderMode = 16, kOrderPeak = 20, kOrderPercent = 40;
constexpr i32 kForcedRestart = static_cast<i32>(0x80000000u);
const V kUp{0.0f, 0.0f, 1.0f};

u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }

// An object word of 0 fails before any read and leaves the output as the caller set it, so callers
// give their variables a usable default first.
bool ReadInt(u32 object, u32 at, i32* out) { return object && MOD_ReadOtherVar(object, at, out, 4); }
bool ReadFloat(u32 object, u32 at, float* out) { return object && MOD_ReadOtherVar(object, at, out, 4); }
void WriteInt(u32 object, u32 at, i32 value) {
  if (object) MOD_WriteOtherVar(object, at, &value, 4);
}
void WriteFloat(u32 object, u32 at, float value) {
  if (object) MOD_WriteOtherVar(object, at, &value, 4);
}

// The current order object (resolved), 0 without one.
u32 CurrentOrder(const u8* v) {
  const i32 slot = Int(v, mi_CurrentOrder);
  // A slot outside the table means no order. The 0 returned passes through the read and write
  // helpers without effect, so callers need no test of their own.
  if (slot < 0 || slot >= SELUN_C_OrderSlots) return 0;
  return AIC_ResolveSpecialActor(MOD_GetObjectWord(v, SlotAt(mo_Orders, slot)));
}

// The used target tells whom it names of the end, completes a kind-1 order
// whose object it is, and tells its listeners.
void ReportUse(OBJ_tdst_GameObject* companion, u8* v, OBJ_tdst_GameObject* target) {
  const u32 t = plat::PtrToWord(target);
  i32 told = 0;
  if (ReadInt(t, kTargetTold, &told))
    if (OBJ_tdst_GameObject* o = MOD_Object(static_cast<u32>(told))) AI_EvalFunc_MSGSendId_C(o, 2, 206);
  const u32 order = CurrentOrder(v);
  // Starting from -1 keeps an order that cannot be read from passing as kind 1.
  i32 kind = -1, object = 0;
  if (ReadInt(order, SelunOrderVar::i_OrderKind, &kind) && kind == 1 &&
      ReadInt(order, SelunOrderVar::o_OrderObject, &object) && MOD_Object(static_cast<u32>(object)) == target)
    WriteInt(order, SelunOrderVar::b_OrderDone, 1);
  // Telling the listeners may lead to a new target for her. The word is compared before and after,
  // and the target is cleared only if it is unchanged, so a different one given during the call is
  // kept.
  const u32 before = MOD_GetObjectWord(v, mo_InteractionTarget);
  IO_CompanionSwitch_NotifyListeners(target);
  if (MOD_GetObjectWord(v, mo_InteractionTarget) == before) SetObj(v, mo_InteractionTarget, nullptr);
  (void)companion;
}

// Her zone and collision objects back on, and the follow behaviour.
void BackToFollow(OBJ_tdst_GameObject* companion) {
  // Undoes the switched-off collision before the track changes, so the follow behaviour starts
  // with it working.
  AI_EvalFunc_COLSetZDEActivation_C(companion, 1, 0);
  AI_EvalFunc_COLSetCobFlags_C(companion, 255, 0);
  AI_EvalFunc_COLSetZDEActivation_C(companion, 4, 0);
  AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kFollowKey>());
}

bool Finished(OBJ_tdst_GameObject* o) { return AI_EvalFunc_ACTIsActionFinished_C(o) != 0; }

}  // namespace

int Selun_Bhv_OrderDoneWait() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  SetFloat(v, mf_AlertTime, 1.0f);
  if (!Finished(self)) return MOD_C_Done;
  OBJ_tdst_GameObject* target = Obj(v, mo_InteractionTarget);
  i32 reference = 0;
  // A target without a reference object needs no snap, so the use is reported now. With no target
  // at all she takes the longer way: the snap does nothing, and Selun_Bhv_OrderDone returns her to
  // following once her action has finished.
  if (target && (!ReadInt(W(target), kTargetReference, &reference) || reference == 0)) {
    ReportUse(self, v, target);
    BackToFollow(self);
    return MOD_C_Done;
  }
  // The snap measures its wait from this stamp, so it must be set before the track changes.
  SetFloat(v, mf_OrderWaitStart, AI_EvalFunc_TIMEGet_C());
  SetInt(v, mi_OrderStarted, 0);
  AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kSnapKey>());
  return MOD_C_Done;
}

int Selun_Bhv_OrderSnap() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  SetFloat(v, mf_AlertTime, 1.0f);
  if (OBJ_tdst_GameObject* target = Obj(v, mo_InteractionTarget)) {
    float wait = 0.0f;
    ReadFloat(W(target), kTargetSnapWait, &wait);
    // The target itself says how long to wait. If that cannot be read, the wait stays 0.
    if (!AI_EvalFunc_TIMEElapsed_C(Float(v, mf_OrderWaitStart), wait)) return MOD_C_Done;
    SetInt(v, mi_OrderStarted, 0);
    i32 reference = 0;
    ReadInt(W(target), kTargetReference, &reference);
    if (OBJ_tdst_GameObject* r = MOD_Object(static_cast<u32>(reference))) {
      // Two units along the reference object's negative local Y axis, turned into world axes and
      // added to its position. For an unrotated object at (10, 5, 0) she is put at (10, 3, 0).
      const V ahead{0.0f, -2.0f, 0.0f};
      V offset{0.0f, 0.0f, 0.0f}, sight{0.0f, 1.0f, 0.0f};
      AI_EvalFunc_MATHLocalToGlobal_C(r, &ahead, &offset);
      const V p = PositionOf(r);
      const V at{p.x + offset.x, p.y + offset.y, p.z + offset.z};
      AI_EvalFunc_OBJSetPosition_C(self, &at);
      AI_EvalFunc_VCRSampleObjectNow_C(self);
      AI_EvalFunc_OBJGetSight_C(r, &sight);
      // She faces against the reference object's sight: (0, 1, 0) there becomes (0, -1, 0) for
      // her. A null sight leaves her facing as it was.
      const V back{-sight.x, -sight.y, -sight.z};
      if (!AI_EvalFunc_MATHVecIsNull_C(&back)) AI_EvalFunc_OBJOrientBySight_C(self, &back, &kUp);
    }
    float lever = 0.0f;
    // Read from the target, not from an order, though the offset is the one named for orders.
    ReadFloat(W(target), SelunOrderVar::f_OrderAction, &lever);
    // The top bit is set beside the action number, so 24 is passed as 0x80000018 and 25 as
    // 0x80000019.
    AI_EvalFunc_ACTSetAction_C(self, (lever != 0.0f ? 25 : 24) | kForcedRestart);
  }
  AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<kDoneKey>());
  return MOD_C_Done;
}

int Selun_Bhv_OrderDone() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  SetFloat(v, mf_AlertTime, 1.0f);
  if (!Finished(self)) return MOD_C_Done;
  // Reported only after the action has finished, and before following starts, since the report may
  // clear or replace the target.
  if (OBJ_tdst_GameObject* target = Obj(v, mo_InteractionTarget)) ReportUse(self, v, target);
  BackToFollow(self);
  return MOD_C_Done;
}

int Selun_Bhv_ScriptedAction() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  u8* v = Vars(frame);
  if (!v) return MOD_C_Done;
  const u32 order = CurrentOrder(v);
  const float now = AI_EvalFunc_TIMEGet_C();
  float wait = 0.0f;
  // The remaining wait is kept in the order and shrinks by one frame time per run. A wait of 0.05
  // with frames of 0.02 holds her idle for three runs, and the fourth goes on with -0.01 left.
  if (ReadFloat(order, SelunOrderVar::f_OrderWaitTime, &wait) && wait > 0.0f) {
    i32 idle = 1;
    Selun_GetIdleAction(self, &idle);
    SetInt(v, mi_MoveAction, idle);
    AI_EvalFunc_ACTSetAction_C(self, idle);
    WriteFloat(order, SelunOrderVar::f_OrderWaitTime, wait - AI_EvalFunc_TIMEGetDt_C());
    return MOD_C_Done;
  }
  float action = -1.0f;
  if (ReadFloat(order, SelunOrderVar::f_OrderAction, &action) && action != -1.0f) {
    // Only a whole-number range value names an action.
    if (std::isfinite(action) && action >= -2147483648.0f && action < 2147483648.0f) {
      // The range is checked first because casting a float that does not fit an i32 is undefined
      // in C++. A fraction is cut off, so 12.7 starts action 12.
      const i32 a = static_cast<i32>(action);
      AI_EvalFunc_ACTSetAction_C(self, a);
      SetFloat(v, mf_ScriptedActionStart, now);
      SetFloat(v, mf_ScriptedActionDuration, AI_EvalFunc_ACTGetActionDuration_C(self, a));
    }
    // Writing -1 uses the action up, so it starts once and is not restarted every frame. A value
    // that failed the range check is cleared as well.
    WriteFloat(order, SelunOrderVar::f_OrderAction, -1.0f);
  }
  i32 mode = 0, percent = 0;
  if (ReadInt(order, kOrderMode, &mode) && mode != 0) {
    ReadInt(order, kOrderPercent, &percent);
    float peak = 0.0f, end = 0.0f;
    ReadFloat(order, kOrderPeak, &peak);
    ReadFloat(order, kOrderWindowEnd, &end);
    const float d = static_cast<float>(percent) / 100.0f;
    const float duration = Float(v, mf_ScriptedActionDuration);
    // An action of no length is taken as played through.
    const float t = duration != 0.0f ? std::clamp((now - Float(v, mf_ScriptedActionStart)) / duration, 0.0f, 1.0f)
                                     : 1.0f;
    // Keeping the peak off 0 and 1 means the division t / h below cannot be by zero.
    const float h = std::clamp(peak, 0.01f, 0.99f);
    if (mode == 1) {
      AI_EvalFunc_TIMESetFactor_C(d);
    } else if (mode == 2) {
      // Slides from normal speed to d over the action: with d = 0.5, halfway through gives 0.75.
      if (duration != 0.0f) AI_EvalFunc_TIMESetFactor_C(t * d + (1.0f - t));
    } else if (mode == 3) {
      // The weight rises to 1 at the peak and falls back to 0 at the window's end. With d = 0.5, a
      // peak of 0.4 and an end of 0.8, both t = 0.2 and t = 0.6 give a weight of 0.5 and a factor
      // of 0.75. If the end is not after the peak, any later t takes the zero branch, so end - h
      // is never a zero divisor.
      float w;
      if (t < h)
        w = t / h;
      else if (t == h)
        w = 1.0f;
      else if (t > end)
        w = 0.0f;
      else
        w = 1.0f - (t - h) / (end - h);
      AI_EvalFunc_TIMESetFactor_C(w * d + (1.0f - w));
    }
  }
  if (Finished(self)) {
    WriteInt(order, SelunOrderVar::b_OrderDone, 1);
    // The factor must go back to 1 before she leaves this behaviour, or the changed speed would
    // stay on after the action.
    AI_EvalFunc_TIMESetFactor_C(1.0f);
    Selun_ReturnToFollow(self, 1);
  }
  return MOD_C_Done;
}

// Frees her from any father object, then applies position and sight separately, so either may be
// null and is then left as it was. She returns to following in every case that has a variable
// block.
void Selun_PlaceAt(OBJ_tdst_GameObject* companion, const MATH_tdst_Vector* position, const MATH_tdst_Vector* sight) {
  MOD_LogCall("Selun_PlaceAt %u %.9g %.9g %.9g %.9g %.9g %.9g", W(companion), position ? position->x : 0.0f,
              position ? position->y : 0.0f, position ? position->z : 0.0f, sight ? sight->x : 0.0f,
              sight ? sight->y : 0.0f, sight ? sight->z : 0.0f);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  if (AI_EvalFunc_OBJGetFather_C(companion)) AI_EvalFunc_OBJDetachFather_C(companion);
  // An all-zero position counts as none given, so this call cannot place her exactly at the
  // origin.
  if (position && !AI_EvalFunc_MATHVecIsNull_C(position) && std::isfinite(position->x) &&
      std::isfinite(position->y) && std::isfinite(position->z)) {
    AI_EvalFunc_OBJSetPosition_C(companion, position);
    AI_EvalFunc_COLSetZDEMatrixPos_C(companion, position);
  }
  if (sight && !AI_EvalFunc_MATHVecIsNull_C(sight)) {
    // Dropping the height keeps her upright: (3, 4, 5) becomes (0.6, 0.8, 0) once normalized. A
    // sight straight up or down leaves nothing and is ignored.
    V s{sight->x, sight->y, 0.0f};
    if (!AI_EvalFunc_MATHVecIsNull_C(&s) && std::isfinite(s.x) && std::isfinite(s.y)) {
      AI_EvalFunc_MATHVecNormalize_C(&s, &s);
      AI_EvalFunc_OBJOrientBySight_C(companion, &s, &kUp);
      // The wanted direction and the facing both take the new sight, so neither still holds the
      // old one when following starts.
      MOD_SetVector(v, mv_WantedDirection, &s);
      MOD_SetVector(v, mv_Facing, &s);
    }
  }
  AI_EvalFunc_COLSetZDEActivation_C(companion, 1, 0);
  Selun_ReturnToFollow(companion, 1);
}

/*
 * Turns an object about the vertical by rotating the sight it had at set-up, so the stored angle
 * alone decides where it faces and rounding does not build up. Set-up records that sight, converts
 * the limits, restores a saved angle and registers the leave routine as a reflex on the removal
 * event. The message routine then applies turn messages and save requests. The leave routine takes
 * the object out of the listener hub and saves angle and flags under the owner key.
 */
#include "models/mechanisms/io_linked_turner/io_linked_turner.h"

#include <array>
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"

namespace {

constexpr u32 kLeave = 0x330009F2u;
constexpr i32 kRemovalEvent = 6;
constexpr i32 kHubType = 2;
constexpr i32 kFactInteger = 0x20, kFactPosition = 0x08;
constexpr float kDegToRad = 0.017453f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};
constexpr const char* kNoOwner =
    "The Owner's Key is not set. The object will not be where it is currently, but will be replace to it's original "
    "position";

const MOD_tdst_VarLayout kLayout[] = {
    {IOTURNER_C_BaseSight, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "mv_BaseSight"},
    {IOTURNER_C_TurnFlags, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_TurnFlags"},
    {IOTURNER_C_Angle, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_Angle"},
    {IOTURNER_C_MaxAngle, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_MaxAngle"},
    {IOTURNER_C_AngleFactor, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_AngleFactor"},
    {IOTURNER_C_MinAngle, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_MinAngle"},
    {IOTURNER_C_Owner, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mk_owner"},
};

struct Refs {
  u32 hub = 0;
  AI_tdst_Function* leave = nullptr;
};
// The references are looked up again whenever the stamp asks for it, so callers come through here
// each time instead of keeping a copy.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.leave = MOD_ResolveFunction(kLeave);
  }
  return s_refs;
}

// The object faces its base sight turned by -angle about the vertical.
void Orient(OBJ_tdst_GameObject* object, const u8* v) {
  MATH_tdst_Vector base, axis = kUp, sight;
  MOD_GetVector(v, IOTURNER_C_BaseSight, &base);
  AI_EvalFunc_MATHVecRotate_C(&base, &axis, -MOD_GetFloat(v, IOTURNER_C_Angle), &sight);
  AI_EvalFunc_OBJOrientBySight_C(object, &sight, &kUp);
}

void SetFlag(u8* v, i32 bit, bool on) {
  const i32 f = MOD_GetInt(v, IOTURNER_C_TurnFlags);
  MOD_SetInt(v, IOTURNER_C_TurnFlags, on ? f | bit : f & ~bit);
}

// Message 213: the new angle from the type and the value, limited, the flags
// and the orientation.
void Turn(OBJ_tdst_GameObject* object, u8* v, const AI_tdst_Message& m) {
  const float maxAngle = MOD_GetFloat(v, IOTURNER_C_MaxAngle), minAngle = MOD_GetFloat(v, IOTURNER_C_MinAngle);
  const float factor = static_cast<float>(MOD_GetInt(v, IOTURNER_C_AngleFactor));
  float angle = MOD_GetFloat(v, IOTURNER_C_Angle);
  float value = 0.0f;
  if (m.i_Type == 1) {
    // Type 1 is absolute. With limits 0 and 1.5, a progress of 0.5 gives the value 0.75; a factor
    // of -1 makes the angle -0.75, which the limits below pull back to 0.
    value = minAngle + m.f_Float1 * (maxAngle - minAngle);
    angle = factor * value;
  } else if (m.i_Type == 3) {
    value = m.f_Float1;
    // Type 3 builds on the stored angle: from 0.2, a step of 0.1 with factor 2 gives 0.4.
    angle = angle + factor * value;
  } else {
    // The value stays 0 and the angle keeps its stored amount, so the rest of the routine only
    // refreshes flags and orientation.
    AIC_ReportError("IO_LinkedTurner : unknown turn message type", object);
  }
  // Two limits of 0 mean free turning, and the two end flags are then left alone.
  const bool limited = maxAngle != 0.0f || minAngle != 0.0f;
  if (limited) {
    // NaN fails both comparisons and goes on to the finiteness test, while an infinite angle is
    // pulled to a limit.
    if (angle > maxAngle) angle = maxAngle;
    else if (angle < minAngle) angle = minAngle;
  }
  // A value that is not a number (a message or a limit from bad data)
  // leaves the turner where it is, its flags included.
  if (!std::isfinite(angle)) {
    AIC_ReportError("IO_LinkedTurner : the angle is not a number", object);
    return;
  }
  if (limited) {
    // An end is flagged only when its limit lies off 0: with limits 0 and 1.5 the lower flag stays
    // clear even at angle 0.
    SetFlag(v, IOTURNER_C_FlagAtMax, maxAngle > 0.0f && angle >= maxAngle);
    SetFlag(v, IOTURNER_C_FlagAtMin, minAngle < 0.0f && minAngle >= angle);
  }
  MOD_SetFloat(v, IOTURNER_C_Angle, angle);
  // Read after the end flags have been updated, because reaching an end also clears the turning
  // flag.
  const i32 flags = MOD_GetInt(v, IOTURNER_C_TurnFlags);
  SetFlag(v, IOTURNER_C_FlagTurning,
          !(AI_EvalFunc_MATHIsZero_C(value) || (flags & (IOTURNER_C_FlagAtMax | IOTURNER_C_FlagAtMin))));
  Orient(object, v);
}

}  // namespace

const MOD_tdst_Model IOTURNER_gst_Model = {"IO_LinkedTurner", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* IO_LinkedTurner_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOTURNER_gst_Model, instance); }

int IO_LinkedTurner_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(object);
  u8* v = IO_LinkedTurner_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MATH_tdst_Vector sight{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(object, &sight);
  // The base sight must be recorded before the first orientation, which would otherwise replace
  // the sight it is measured from.
  MOD_SetVector(v, IOTURNER_C_BaseSight, &sight);
  // Limits and a starting angle that are not numbers count as 0.
  for (const u32 at : std::array<u32, 3>{IOTURNER_C_MaxAngle, IOTURNER_C_MinAngle, IOTURNER_C_Angle})
    if (!std::isfinite(MOD_GetFloat(v, at))) {
      AIC_ReportError("IO_LinkedTurner : a limit or the angle is not a number", object);
      MOD_SetFloat(v, at, 0.0f);
    }
  const float maxAngle = MOD_GetFloat(v, IOTURNER_C_MaxAngle), minAngle = MOD_GetFloat(v, IOTURNER_C_MinAngle);
  if (maxAngle < 0.0f) AIC_ReportError("IO_LinkedTurner : the upper limit is below 0", object);
  if (minAngle > 0.0f) AIC_ReportError("IO_LinkedTurner : the lower limit is above 0", object);
  // The conversion is done in place (90 becomes about 1.571), so it may run only once on the same
  // data. The angle itself is already in radians and is not converted.
  MOD_SetFloat(v, IOTURNER_C_MaxAngle, maxAngle * kDegToRad);
  MOD_SetFloat(v, IOTURNER_C_MinAngle, minAngle * kDegToRad);
  // Without a usable saved state this leaves angle and flags as they are, so the orientation that
  // follows is right in both cases.
  IO_LinkedTurner_fn_LoadState(object);
  Orient(object, v);
  AI_EvalFunc_AIReflexAdd_C(object, object, kRemovalEvent, Resolved().leave);
  return MOD_C_Done;
}

int IO_LinkedTurner_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_LinkedTurner_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  int result = MOD_C_Done;
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    // Once the leave routine has returned something to pass on, the remaining messages are still
    // walked but no longer acted on.
    if (result != MOD_C_Done) return;
    if (m.i_Id == 213) {
      Turn(object, v, m);
    } else if (m.i_Id == 7 && m.i_Type == 1) {
      IO_LinkedTurner_fn_SaveState(object);
    } else if (m.i_Id == 7 && m.i_Type == 5) {
      AIC_ReportError("IO_LinkedTurner : removed", object);
      // The reflex is taken off before the leave routine is run directly, so that the removal
      // event does not run it a second time.
      AI_EvalFunc_AIReflexRemove_C(object, object, kRemovalEvent, Resolved().leave);
      const u32 r = AI_EvalFunc_AIExecute_C(Resolved().leave);
      if (MOD_PassOn(r)) result = static_cast<int>(r);
    }
  });
  return result;
}

int IO_LinkedTurner_Leave() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  // The hub lowers its enabled flag when it is removed itself, so the test keeps this from calling
  // on a hub that has already gone.
  if (IO_ListenerHub_IsEnabled()) IO_ListenerHub_UnregisterObject(MOD_Object(Resolved().hub), kHubType, object);
  IO_LinkedTurner_fn_SaveState(object);
  return MOD_C_Done;
}

void IO_LinkedTurner_fn_SaveState(OBJ_tdst_GameObject* object) {
  MOD_LogCall("IO_LinkedTurner_fn_SaveState %u", plat::PtrToWord(object));
  MOD_ProcFrame frame(object);
  const u8* v = IO_LinkedTurner_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOTURNER_C_Owner);
  if (owner == -1) {
    AIC_ReportError(kNoOwner, object);
    return;
  }
  // The set calls below name no key: they work on the record that the find or the attach has made
  // current.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  AI_EvalFunc_FACTSetInteger_C(MOD_GetInt(v, IOTURNER_C_TurnFlags));
  // The angle travels in the x of the record's position; loading reads it back from there.
  const MATH_tdst_Vector saved{MOD_GetFloat(v, IOTURNER_C_Angle), 0.0f, 0.0f};
  AI_EvalFunc_FACTSetPosition_C(&saved);
}

void IO_LinkedTurner_fn_LoadState(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = IO_LinkedTurner_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOTURNER_C_Owner);
  if (owner == -1) {
    AIC_ReportError(kNoOwner, object);
    return;
  }
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  const i32 flags = AI_EvalFunc_FACTGetInteger_C();
  MATH_tdst_Vector saved{0.0f, 0.0f, 0.0f};
  // A record with an integer but no position loads as angle 0 with the saved flags.
  if (AI_EvalFunc_FACTHas_C(kFactPosition)) AI_EvalFunc_FACTGetPosition_C(&saved);
  // A saved angle that is not a number leaves the rest state.
  if (!std::isfinite(saved.x)) return;
  // Flags and angle are written only after both have been read and checked, so they change
  // together or not at all.
  MOD_SetInt(v, IOTURNER_C_TurnFlags, flags);
  MOD_SetFloat(v, IOTURNER_C_Angle, saved.x);
}

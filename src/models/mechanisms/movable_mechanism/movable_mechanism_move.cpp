// The mechanism's movement: the begin procedures of its kinds, the
// out-and-back step and the zone arming.
#include "ai/library/ai_col.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/movable_mechanism/movable_mechanism.h"

namespace {

using K = MOD_VarKind;
// Moves an object out from its start position along its own local y axis and back again, keeping
// its state in the instance's variable block, which is read by byte offset. A begin procedure must
// run first: through CommonStart it records the start position and sight and aims the offset at
// the full travel. Movable_Mechanism_StepMove then does one step per call: it advances the offset,
// places the object and, at an end, picks the next target or reports the move done. The begin
// procedures other than kind 1 also arm the collision zones.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {MOVMECH_C_Armed, K::Int, K::Int, {}, "i_Armed"},
    {MOVMECH_C_StartTime, K::Float, K::Float, {}, "f_StartTime"},
    {MOVMECH_C_Position, K::Vector, K::Vector, {}, "v_Position"},
    {MOVMECH_C_TargetOffset, K::Float, K::Float, {}, "f_TargetOffset"},
    {MOVMECH_C_Offset, K::Float, K::Float, {}, "f_Offset"},
    {MOVMECH_C_StopAtStart, K::Int, K::Int, {}, "i_StopAtStart"},
    {MOVMECH_C_Watched, K::Object, K::Object, {}, "o_Watched"},
    {MOVMECH_C_StartSight, K::Vector, K::Vector, {}, "v_StartSight"},
    {MOVMECH_C_SoundState, K::Int, K::Int, {}, "i_SoundState"},
    {MOVMECH_C_StartPosition, K::Vector, K::Vector, {}, "v_StartPosition"},
    {MOVMECH_C_Kind3Started, K::Int, K::Int, {}, "i_Kind3Started"},
    {MOVMECH_C_Rate, K::Float, K::Float, {}, "f_Rate"},
    {MOVMECH_C_ZoneObjects, K::Object, K::Object, {}, "o_Zone0"},
    {MOVMECH_C_ZoneObjects + 4, K::Object, K::Object, {}, "o_Zone1"},
    {MOVMECH_C_ZoneObjects + 8, K::Object, K::Object, {}, "o_Zone2"},
    {MOVMECH_C_Emitter, K::Object, K::Object, {}, "o_Emitter"},
    {MOVMECH_C_StepState, K::Int, K::Int, {}, "i_StepState"},
    {MOVMECH_C_BehindSide, K::Int, K::Int, {}, "i_BehindSide"},
    {MOVMECH_C_ZonesArmed, K::Int, K::Int, {}, "i_ZonesArmed"},
    {MOVMECH_C_Travel, K::Float, K::Float, {}, "f_Travel"},
    {MOVMECH_C_FrontSide, K::Int, K::Int, {}, "i_FrontSide"},
};

constexpr i32 kSoundVolumeModifier = 15, kAllModifiers = -1;
constexpr i32 kAllCobFlags = 255, kZoneBit = 8;
constexpr i32 kEmitterOff = 0x40000;

// The start every kind shares; the variables when they bind.
u8* CommonStart(MOD_ProcFrame& frame) {
  // A null return means the variables did not bind and nothing was written, so every begin
  // procedure stops there.
  u8* v = Movable_Mechanism_Vars(frame.Instance());
  if (!v) return nullptr;
  OBJ_tdst_GameObject* o = frame.Object();
  // With the offset at 0 and the target at the travel, the first step goes outwards. The travel
  // must therefore be set before a begin procedure runs; a later change is picked up only when the
  // target is next set from it.
  MOD_SetFloat(v, MOVMECH_C_TargetOffset, MOD_GetFloat(v, MOVMECH_C_Travel));
  MOD_SetFloat(v, MOVMECH_C_Offset, 0.0f);
  MATH_tdst_Vector p, s;
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  // Start and current position begin equal. The start stays fixed during the steps, since each new
  // position is worked out from it.
  MOD_SetVector(v, MOVMECH_C_StartPosition, &p);
  MOD_SetVector(v, MOVMECH_C_Position, &p);
  AI_EvalFunc_OBJGetSight_C(o, &s);
  MOD_SetVector(v, MOVMECH_C_StartSight, &s);
  return v;
}

// Sound volumes on and the step's state words cleared (kinds 5 and 9).
void WakeSounds(OBJ_tdst_GameObject* o, u8* v) {
  AI_EvalFunc_OBJSetModifierInactive_C(o, kSoundVolumeModifier, kAllModifiers, 0);
  MOD_SetInt(v, MOVMECH_C_SoundState, 0);
  MOD_SetInt(v, MOVMECH_C_StepState, 0);
}

}  // namespace

const MOD_tdst_Model MOVMECH_gst_Model = {"Movable_Mechanism", kLayout,
                                          static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* Movable_Mechanism_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(MOVMECH_gst_Model, instance); }

// The one begin procedure here that stores the start time, and the one that does not arm the
// zones.
void Movable_Mechanism_BeginKind1(OBJ_tdst_GameObject* mechanism) {
  MOD_LogCall("Movable_Mechanism_BeginKind1 %u", plat::PtrToWord(mechanism));
  MOD_ProcFrame frame(mechanism);
  if (u8* v = CommonStart(frame)) MOD_SetFloat(v, MOVMECH_C_StartTime, AI_EvalFunc_TIMEGet_C());
}

void Movable_Mechanism_BeginKind3(OBJ_tdst_GameObject* mechanism) {
  MOD_LogCall("Movable_Mechanism_BeginKind3 %u", plat::PtrToWord(mechanism));
  MOD_ProcFrame frame(mechanism);
  u8* v = CommonStart(frame);
  if (!v) return;
  MOD_SetInt(v, MOVMECH_C_Kind3Started, 1);
  Movable_Mechanism_ArmZones(mechanism);
}

void Movable_Mechanism_BeginKind4(OBJ_tdst_GameObject* mechanism) {
  MOD_LogCall("Movable_Mechanism_BeginKind4 %u", plat::PtrToWord(mechanism));
  MOD_ProcFrame frame(mechanism);
  if (!CommonStart(frame)) return;
  Movable_Mechanism_ArmZones(mechanism);
}

void Movable_Mechanism_BeginKind5(OBJ_tdst_GameObject* mechanism) {
  MOD_LogCall("Movable_Mechanism_BeginKind5 %u", plat::PtrToWord(mechanism));
  MOD_ProcFrame frame(mechanism);
  u8* v = CommonStart(frame);
  if (!v) return;
  WakeSounds(mechanism, v);
  AI_EvalFunc_COLSetCobFlags_C(mechanism, kAllCobFlags, 0);
  Movable_Mechanism_ArmZones(mechanism);
}

void Movable_Mechanism_BeginKind6(OBJ_tdst_GameObject* mechanism) {
  MOD_LogCall("Movable_Mechanism_BeginKind6 %u", plat::PtrToWord(mechanism));
  MOD_ProcFrame frame(mechanism);
  if (!CommonStart(frame)) return;
  // The side is worked out before the zones are armed, so the side flags are already up to date
  // when Armed becomes 1.
  Movable_Mechanism_CheckSide(mechanism);
  Movable_Mechanism_ArmZones(mechanism);
}

void Movable_Mechanism_BeginKind8(OBJ_tdst_GameObject* mechanism) {
  MOD_LogCall("Movable_Mechanism_BeginKind8 %u", plat::PtrToWord(mechanism));
  MOD_ProcFrame frame(mechanism);
  if (!CommonStart(frame)) return;
  AI_EvalFunc_COLSetCobFlags_C(mechanism, kAllCobFlags, 0);
  Movable_Mechanism_ArmZones(mechanism);
}

void Movable_Mechanism_BeginKind9(OBJ_tdst_GameObject* mechanism) {
  MOD_LogCall("Movable_Mechanism_BeginKind9 %u", plat::PtrToWord(mechanism));
  MOD_ProcFrame frame(mechanism);
  u8* v = CommonStart(frame);
  if (!v) return;
  WakeSounds(mechanism, v);
  // The emitter is optional: without one the flag change is skipped and the zones are still armed.
  if (OBJ_tdst_GameObject* emitter = MOD_Object(MOD_GetObjectWord(v, MOVMECH_C_Emitter)))
    AI_EvalFunc_GROSetFlags_C(emitter, 0, kEmitterOff);
  Movable_Mechanism_ArmZones(mechanism);
}

// Moves the offset towards its target by rate times frame time, then derives the position from it.
// It only stores the position; Movable_Mechanism_StepMove applies it to the object.
void Movable_Mechanism_UpdateOffset(OBJ_tdst_GameObject* mechanism) {
  MOD_ProcFrame frame(mechanism);
  u8* v = Movable_Mechanism_Vars(frame.Instance());
  if (!v) return;
  const float target = MOD_GetFloat(v, MOVMECH_C_TargetOffset);
  float offset = MOD_GetFloat(v, MOVMECH_C_Offset);
  if (offset != target) {
    // The sign gives the direction: target 2 and offset 1.9 give +1, target 0 and offset 1.9 give
    // -1.
    const float m = AI_EvalFunc_MATHSign_C(target - offset);
    offset += m * MOD_GetFloat(v, MOVMECH_C_Rate) * AI_EvalFunc_TIMEGetDt_C();
    if (m > 0.0f) {
      // Clamping puts the offset exactly on the target. With offset 1.9, target 2, rate 3 and a
      // frame of 0.05 s the sum is 2.05, stored as 2. Movable_Mechanism_OffsetReached compares for
      // equality and relies on this.
      if (offset > target) offset = target;
    } else if (offset < 0.0f) {
      // The way back is clamped at 0, the target Movable_Mechanism_StepMove sets for the return.
      offset = 0.0f;
    }
    MOD_SetFloat(v, MOVMECH_C_Offset, offset);
  }
  // Outwards is the negative local y direction, turned into world space with the mechanism's
  // present orientation.
  const MATH_tdst_Vector local{0.0f, -offset, 0.0f};
  MATH_tdst_Vector world, start;
  AI_EvalFunc_MATHLocalToGlobal_C(mechanism, &local, &world);
  MOD_GetVector(v, MOVMECH_C_StartPosition, &start);
  // Adding to the stored start, not to the last position, keeps rounding errors from piling up
  // over many steps.
  const MATH_tdst_Vector p{start.x + world.x, start.y + world.y, start.z + world.z};
  MOD_SetVector(v, MOVMECH_C_Position, &p);
}

// Writes 1 or 0 to out, but leaves it untouched when the variables do not bind, so the caller must
// give it a value first.
void Movable_Mechanism_OffsetReached(OBJ_tdst_GameObject* mechanism, i32* out) {
  MOD_ProcFrame frame(mechanism);
  const u8* v = Movable_Mechanism_Vars(frame.Instance());
  if (!v) return;
  *out = MOD_GetFloat(v, MOVMECH_C_Offset) == MOD_GetFloat(v, MOVMECH_C_TargetOffset) ? 1 : 0;
}

// When the variables do not bind, done is left as the caller set it.
void Movable_Mechanism_StepMove(OBJ_tdst_GameObject* mechanism, i32* done) {
  MOD_ProcFrame frame(mechanism);
  u8* v = Movable_Mechanism_Vars(frame.Instance());
  if (!v) return;
  Movable_Mechanism_UpdateOffset(mechanism);
  MATH_tdst_Vector p;
  MOD_GetVector(v, MOVMECH_C_Position, &p);
  // The object is placed before the end test, so it stands exactly on the end in the step that
  // turns it round.
  AI_EvalFunc_OBJSetPosition_C(mechanism, &p);
  // Starts at 0 because Movable_Mechanism_OffsetReached may return without writing.
  i32 reached = 0;
  Movable_Mechanism_OffsetReached(mechanism, &reached);
  *done = 0;
  if (!reached) return;
  // A target above 0 that has been reached is the far end. With a travel of 2 the target runs 2,
  // 0, 2 and so on, unless StopAtStart is set. In that case the target stays 0 at the start, and
  // further calls keep reporting done until something sets a new target.
  if (MOD_GetFloat(v, MOVMECH_C_TargetOffset) > 0.0f) {
    MOD_SetFloat(v, MOVMECH_C_TargetOffset, 0.0f);
  } else if (MOD_GetInt(v, MOVMECH_C_StopAtStart) != 0) {
    *done = 1;
  } else {
    MOD_SetFloat(v, MOVMECH_C_TargetOffset, MOD_GetFloat(v, MOVMECH_C_Travel));
  }
}

void Movable_Mechanism_ArmZones(OBJ_tdst_GameObject* mechanism) {
  MOD_LogCall("Movable_Mechanism_ArmZones %u", plat::PtrToWord(mechanism));
  MOD_ProcFrame frame(mechanism);
  u8* v = Movable_Mechanism_Vars(frame.Instance());
  if (!v) return;
  AI_EvalFunc_COLSetZDEActivation_C(mechanism, kZoneBit, 0);
  for (i32 i = 0; i < MOVMECH_C_NbZoneObjects; ++i) {
    // The zone object words lie 4 bytes apart, so i = 2 reads the word at +8, o_Zone2. Empty slots
    // are skipped.
    OBJ_tdst_GameObject* o = MOD_Object(MOD_GetObjectWord(v, MOVMECH_C_ZoneObjects + 4 * static_cast<u32>(i)));
    if (o) AI_EvalFunc_COLSetZDEActivation_C(o, kZoneBit, 0);
  }
  // Both flags are set even if no zone object is bound, since the mechanism's own zone has been
  // handled above.
  MOD_SetInt(v, MOVMECH_C_Armed, 1);
  MOD_SetInt(v, MOVMECH_C_ZonesArmed, 1);
}

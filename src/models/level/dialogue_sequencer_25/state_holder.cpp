#include "models/level/dialogue_sequencer_25/state_holder.h"

#include "ai/library/ai_fact.h"

namespace {

constexpr MOD_tdst_VarLayout kLayout[] = {
    {STATEHOLDER_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
};

// The holder's owner key inside a frame on it; -1 when it has none or its
// variables do not bind.
i32 OwnerKey(const MOD_ProcFrame& frame) {
  const u8* v = MOD_VarsOf<u8>(STATEHOLDER_gst_Model, frame.Instance());
  return v ? MOD_GetInt(v, STATEHOLDER_C_OwnerKey) : -1;
}

// Inside a frame on the holder: its factory data found or attached; false
// for key -1.
bool Attach(const MOD_ProcFrame& frame) {
  const i32 key = OwnerKey(frame);
  if (key == -1) return false;
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(key))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(key));
  return true;
}

// Inside a frame on the holder: its factory data found.
bool Find(const MOD_ProcFrame& frame) {
  const i32 key = OwnerKey(frame);
  return key != -1 && AI_EvalFunc_FACTFind_C(static_cast<u32>(key)) != 0;
}

}  // namespace

const MOD_tdst_Model STATEHOLDER_gst_Model = {"StateHolder", kLayout,
                                              static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

void StateHolder_SetInt(OBJ_tdst_GameObject* holder, i32 slot, i32 value) {
  if (!holder) return;
  MOD_ProcFrame frame(holder);
  if (Attach(frame)) AI_EvalFunc_FACTSetIntAt_C(slot, value);
}

void StateHolder_SetFloat(OBJ_tdst_GameObject* holder, i32 slot, float value) {
  if (!holder) return;
  MOD_ProcFrame frame(holder);
  if (Attach(frame)) AI_EvalFunc_FACTSetFloatAt_C(slot, value);
}

void StateHolder_GetInt(OBJ_tdst_GameObject* holder, i32* out, i32 slot) {
  *out = 0;
  if (!holder) return;
  MOD_ProcFrame frame(holder);
  if (Find(frame)) *out = AI_EvalFunc_FACTGetIntAt_C(slot);
}

void StateHolder_GetFloat(OBJ_tdst_GameObject* holder, float* out, i32 slot) {
  *out = 0.0f;
  if (!holder) return;
  MOD_ProcFrame frame(holder);
  if (Find(frame)) *out = AI_EvalFunc_FACTGetFloatAt_C(slot);
}

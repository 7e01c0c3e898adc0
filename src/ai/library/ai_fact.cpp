/*
 * Gives scripts a small record on the applied instance: words 0 to 2 hold a position, 3 to 5 a
 * sight vector and 6 an integer, with one flag for each of the three. The _C functions do the work
 * and put the applied pair back to the current one, even when they fail. The handlers below only
 * move arguments and results between the script stack and those functions. Attach, find, store and
 * reset pass on to the AI_Factory calls, which work with records by key or as a whole.
 */
#include "ai/library/ai_fact.h"

#include <cstring>

#include "ai/interp/ai.h"
#include "ai/interp/ai_factory.h"
#include "ai/interp/ai_records.h"
#include "ai/library/ai_frame.h"
#include "base/log/log.h"

using namespace ailib;

// Script errors of the factory are reported and the call is ignored.
namespace {

void Report(const char* module, const char* message) { LOG_Printf("[Error] %s - %s\n", module, message); }

// The applied instance (the applied pair goes back to the current pair).
AI_tdst_Instance* TakeInstance() {
  // Read before the reset, which replaces the applied pair. A second call in the same function
  // would therefore get a different instance.
  AI_tdst_Instance* instance = AI_gpst_ApplyInstance;
  AI_ResetApplied();
  return instance;
}

// The applied instance's working copy; reported when it has none.
AI_tdst_FactoryData* Data() {
  AI_tdst_Instance* instance = TakeInstance();
  auto* d = instance ? static_cast<AI_tdst_FactoryData*>(instance->pst_FactoryData.get()) : nullptr;
  // The same report covers a missing instance and an instance without a record.
  if (!d) Report("AIfunctions_fact", "Factory Not initialize");
  return d;
}

// Offsets 0 to 6 reach the two vectors and the integer; anything else is reported and refused.
bool OffsetOk(i32 offset) {
  if (offset >= 0 && offset <= 6) return true;
  Report("AIfactory", "Incorrect offset");
  return false;
}

void SetVector(const MATH_tdst_Vector* v, u32 first, u8 flag) {
  AI_tdst_FactoryData* d = Data();
  if (!d) return;
  // The float's bits are copied unconverted into the integer word, so 1.0 is stored as 0x3F800000.
  std::memcpy(&d->al_Words[first], &v->x, 4);
  std::memcpy(&d->al_Words[first + 1], &v->y, 4);
  std::memcpy(&d->al_Words[first + 2], &v->z, 4);
  d->uc_Flag |= flag;
}

void GetVector(MATH_tdst_Vector* out, u32 first, u8 flag, const char* missing) {
  *out = {0, 0, 0};
  AI_tdst_FactoryData* d = Data();
  if (!d) return;
  // The flag tells a vector that was never set from one set to zero. In both cases the caller gets
  // zeros, but only the first is reported.
  if (!(d->uc_Flag & flag)) {
    Report("AIfactory", missing);
    return;
  }
  std::memcpy(&out->x, &d->al_Words[first], 4);
  std::memcpy(&out->y, &d->al_Words[first + 1], 4);
  std::memcpy(&out->z, &d->al_Words[first + 2], 4);
}

bool KeyOk(u32 key) {
  // All bits set is the one key value refused; a script passing -1 arrives here as 0xFFFFFFFF.
  if (key != 0xFFFFFFFFu) return true;
  Report("AIfactory", "Invalid Key used");
  return false;
}

}  // namespace

void AI_EvalFunc_FACTSetPosition_C(const MATH_tdst_Vector* position) {
  SetVector(position, 0, AI_C_FactoryPosition);
}

void AI_EvalFunc_FACTSetSight_C(const MATH_tdst_Vector* sight) { SetVector(sight, 3, AI_C_FactorySight); }

void AI_EvalFunc_FACTSetInteger_C(i32 value) {
  if (AI_tdst_FactoryData* d = Data()) {
    d->al_Words[6] = static_cast<u32>(value);
    d->uc_Flag |= AI_C_FactoryInteger;
  }
}

void AI_EvalFunc_FACTGetPosition_C(MATH_tdst_Vector* out) {
  GetVector(out, 0, AI_C_FactoryPosition, "No position available in the factory");
}

void AI_EvalFunc_FACTGetSight_C(MATH_tdst_Vector* out) {
  GetVector(out, 3, AI_C_FactorySight, "No sight available in the factory");
}

i32 AI_EvalFunc_FACTGetInteger_C() {
  AI_tdst_FactoryData* d = Data();
  if (!d) return 0;
  // A stored 0 and a missing integer both return 0; FACTHas can tell them apart without a report.
  if (!(d->uc_Flag & AI_C_FactoryInteger)) {
    Report("AIfactory", "No Integer available in the factory");
    return 0;
  }
  return static_cast<i32>(d->al_Words[6]);
}

i32 AI_EvalFunc_FACTHas_C(i32 mask) {
  // Goes round Data() so that asking an instance without a record gives a quiet 0 instead of an
  // error.
  AI_tdst_Instance* instance = TakeInstance();
  auto* d = instance ? static_cast<AI_tdst_FactoryData*>(instance->pst_FactoryData.get()) : nullptr;
  // Only the low 8 bits of the mask count, and one matching flag is enough for 1.
  return d && (static_cast<u32>(mask) & 0xFFu & d->uc_Flag) ? 1 : 0;
}

void AI_EvalFunc_FACTAttach_C(u32 key) {
  AI_tdst_Instance* instance = TakeInstance();
  // The instance's own pointer is handed over by address, so the callee works on the field itself
  // and not on a copy. The key is checked only when there is an instance.
  if (instance && KeyOk(key)) AI_FactoryAttach(key, &instance->pst_FactoryData);
}

i32 AI_EvalFunc_FACTFind_C(u32 key) {
  AI_tdst_Instance* instance = TakeInstance();
  if (!instance || !KeyOk(key)) return 0;
  return AI_FactoryFind(key, &instance->pst_FactoryData);
}

void AI_EvalFunc_FACTStoreAll_C() {
  // No instance is used here, but the applied pair must still be given back.
  AI_ResetApplied();
  AI_FactoryStoreAll();
}

void AI_EvalFunc_FACTSetIntAt_C(i32 offset, i32 value) {
  AI_tdst_FactoryData* d = Data();
  // Writes the word without raising a flag: an integer put at offset 6 this way does not by itself
  // make FACTGetInteger accept it.
  if (d && OffsetOk(offset)) d->al_Words[offset] = static_cast<u32>(value);
}

i32 AI_EvalFunc_FACTGetIntAt_C(i32 offset) {
  AI_tdst_FactoryData* d = Data();
  return d && OffsetOk(offset) ? static_cast<i32>(d->al_Words[offset]) : 0;
}

void AI_EvalFunc_FACTSetFloatAt_C(i32 offset, float value) {
  AI_tdst_FactoryData* d = Data();
  // Stores raw float bits; reading the same offset as an integer after writing 1.0 gives
  // 1065353216, not 1.
  if (d && OffsetOk(offset)) std::memcpy(&d->al_Words[offset], &value, 4);
}

float AI_EvalFunc_FACTGetFloatAt_C(i32 offset) {
  AI_tdst_FactoryData* d = Data();
  float f = 0.0f;
  if (d && OffsetOk(offset)) std::memcpy(&f, &d->al_Words[offset], 4);
  return f;
}

void AI_EvalFunc_FACTReset_C() {
  AI_ResetApplied();
  AI_FactoryReset(1);
}

void AI_EvalFunc_FACTStore_C() {
  AI_tdst_Instance* instance = TakeInstance();
  auto* d = instance ? static_cast<AI_tdst_FactoryData*>(instance->pst_FactoryData.get()) : nullptr;
  // Without a record there is nothing to store, and no report is made.
  if (d) AI_FactoryStore(d);
}

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(FACTSetPosition) {
  const MATH_tdst_Vector v = TakeVector();
  AI_EvalFunc_FACTSetPosition_C(&v);
  return Next(node);
}

H(FACTSetSight) {
  const MATH_tdst_Vector v = TakeVector();
  AI_EvalFunc_FACTSetSight_C(&v);
  return Next(node);
}

H(FACTSetInteger) {
  AI_EvalFunc_FACTSetInteger_C(AI_TakeInt());
  return Next(node);
}

H(FACTGetPosition) {
  MATH_tdst_Vector v;
  AI_EvalFunc_FACTGetPosition_C(&v);
  PushVector(v);
  return Next(node);
}

H(FACTGetSight) {
  MATH_tdst_Vector v;
  AI_EvalFunc_FACTGetSight_C(&v);
  PushVector(v);
  return Next(node);
}

H(FACTGetInteger) {
  AI_PushInt(AI_EvalFunc_FACTGetInteger_C());
  return Next(node);
}

H(FACTHas) {
  // The mask is popped before the call runs, so the result is pushed onto a stack already clear of
  // it.
  AI_PushInt(AI_EvalFunc_FACTHas_C(AI_TakeInt()));
  return Next(node);
}

H(FACTAttach) {
  AI_EvalFunc_FACTAttach_C(static_cast<u32>(AI_TakeInt()));
  return Next(node);
}

H(FACTClear) {
  // Runs the same reset as FACTReset.
  AI_EvalFunc_FACTReset_C();
  return Next(node);
}

H(FACTFind) {
  AI_PushInt(AI_EvalFunc_FACTFind_C(static_cast<u32>(AI_TakeInt())));
  return Next(node);
}

H(FACTStoreAll) {
  AI_EvalFunc_FACTStoreAll_C();
  return Next(node);
}

H(FACTSetIntAt) {
  // The value lies on top of the stack with the offset under it, so it must be popped first.
  const i32 value = AI_TakeInt();
  AI_EvalFunc_FACTSetIntAt_C(AI_TakeInt(), value);
  return Next(node);
}

H(FACTGetIntAt) {
  AI_PushInt(AI_EvalFunc_FACTGetIntAt_C(AI_TakeInt()));
  return Next(node);
}

H(FACTSetFloatAt) {
  const float value = AI_TakeFloat();
  AI_EvalFunc_FACTSetFloatAt_C(AI_TakeInt(), value);
  return Next(node);
}

H(FACTGetFloatAt) {
  AI_PushFloat(AI_EvalFunc_FACTGetFloatAt_C(AI_TakeInt()));
  return Next(node);
}

H(FACTReset) {
  AI_EvalFunc_FACTReset_C();
  return Next(node);
}

H(FACTStore) {
  AI_EvalFunc_FACTStore_C();
  return Next(node);
}

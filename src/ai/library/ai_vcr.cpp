/*
 * Lets scripts drive the time recorder: start and stop recording, rewind, and spend or query the
 * recorded time. Plain _C functions do the work, and the handlers below them move values between
 * the AI stack and those functions. The recorder pointer may be null, so code here that touches
 * its fields tests it first and then answers 0 or does nothing. The remaining calls go straight to
 * the VCR module.
 */
#include "ai/library/ai_vcr.h"

#include "ai/library/ai_frame.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"

using namespace ailib;

namespace {
// A missing recorder counts as off, so the state queries below need no null test of their own.
i32 State() { return VCR_gpst_Recorder ? VCR_gpst_Recorder->l_State : VCR_C_Off; }
}  // namespace

u32 AI_ObjectCustomBitsAnd(OBJ_tdst_GameObject* object, u32 mask) {
  if (!object || !object->pst_Behaviour) return 0;
  return mask & object->pst_Behaviour->uw_AIFlags;
}

void AI_EvalFunc_VCRStartRewind_C() { VCR_StartRewind(); }

void AI_EvalFunc_VCRReset_C() { VCR_Reset(); }

void AI_EvalFunc_VCRAdvanceRewindState_C() {
  // Only a running rewind is moved on, so a second call changes nothing. This merely files the
  // request; the state is not set to off here.
  if (VCR_gpst_Recorder && VCR_gpst_Recorder->l_State == VCR_C_Rewinding)
    VCR_gpst_Recorder->l_State = VCR_C_StopRequested;
}

i32 AI_EvalFunc_VCRIsRewinding_C() { return VCR_IsRewinding() ? 1 : 0; }

void AI_EvalFunc_VCRSampleObjectNow_C(OBJ_tdst_GameObject* object) { VCR_SampleObjectNow(object); }

void AI_EvalFunc_VCRSetRewindSpeed_C(float speed) {
  if (VCR_gpst_Recorder) VCR_gpst_Recorder->f_RewindSpeed = speed;
}

float AI_EvalFunc_VCRGetRecordedRatio_C() {
  if (!VCR_gpst_Recorder) return 0.0f;
  // Both sides become floats before the division, since whole-number division would give 0 for
  // anything below the maximum. Half the maximum gives 0.5.
  return static_cast<float>(VCR_gpst_Recorder->ll_RecordedTime) / static_cast<float>(VCR_C_MaxRecordedTime);
}

void AI_EvalFunc_VCRStopRecording_C() { VCR_StopRecording(); }
void AI_EvalFunc_VCRStartRecording_C() { VCR_StartRecording(); }
void AI_EvalFunc_VCRPause_C() { VCR_Pause(); }
void AI_EvalFunc_VCRResume_C() { VCR_Resume(); }

i32 AI_EvalFunc_VCRObjectHasCustomBits_C(OBJ_tdst_GameObject* object, i32 mask) {
  // The upper 16 bits of the mask are dropped, and all remaining bits must be present: mask 6
  // against bits 2 gives 0, against bits 7 gives 1. A mask of 0 gives 1 even for an object without
  // a behaviour part, because 0 equals 0.
  const u32 bits = static_cast<u32>(mask) & 0xFFFFu;
  return AI_ObjectCustomBitsAnd(object, bits) == bits ? 1 : 0;
}

void AI_EvalFunc_VCRClearRecordedTime_C() { VCR_ClearRecordedTime(); }

i32 AI_EvalFunc_VCRConsumeRecordedTime_C(float seconds) {
  // The budget is kept in microseconds: 1.5 s becomes 1,500,000. The 1 returned below is constant
  // and says nothing about how much time was left.
  VCR_ConsumeRecordedTime(static_cast<i64>(seconds * 1000000.0f));
  return 1;
}

void AI_EvalFunc_VCRRemoveObject_C(OBJ_tdst_GameObject* object) { VCR_RemoveObject(object); }
i32 AI_EvalFunc_VCRIsRecording_C() { return State() == VCR_C_Recording ? 1 : 0; }
i32 AI_EvalFunc_VCRIsRewindExhausted_C() { return State() == VCR_C_RewindEnd ? 1 : 0; }

// Builds the full handler name, so a search for AI_EvalFunc_VCRReset finds the declaration in the
// header but not the definition below.
#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(VCRStartRewind) {
  AI_EvalFunc_VCRStartRewind_C();
  return Next(node);
}

H(VCRReset) {
  AI_EvalFunc_VCRReset_C();
  return Next(node);
}

H(VCRAdvanceRewindState) {
  AI_EvalFunc_VCRAdvanceRewindState_C();
  return Next(node);
}

H(VCRIsRewinding) {
  AI_PushInt(AI_EvalFunc_VCRIsRewinding_C());
  return Next(node);
}

H(VCRSampleObjectNow) {
  AI_EvalFunc_VCRSampleObjectNow_C(TakeApplied());
  return Next(node);
}

H(VCRGetRewindSpeed) {
  // The speed is read straight from the recorder, as this getter has no _C form.
  AI_PushFloat(VCR_gpst_Recorder ? VCR_gpst_Recorder->f_RewindSpeed : 0.0f);
  return Next(node);
}

H(VCRSetRewindSpeed) {
  AI_EvalFunc_VCRSetRewindSpeed_C(AI_TakeFloat());
  return Next(node);
}

H(VCRGetRecordedRatio) {
  AI_PushFloat(AI_EvalFunc_VCRGetRecordedRatio_C());
  return Next(node);
}

H(VCRStopRecording) {
  AI_EvalFunc_VCRStopRecording_C();
  return Next(node);
}

H(VCRStartRecording) {
  AI_EvalFunc_VCRStartRecording_C();
  return Next(node);
}

H(VCRPause) {
  AI_EvalFunc_VCRPause_C();
  return Next(node);
}

H(VCRResume) {
  AI_EvalFunc_VCRResume_C();
  return Next(node);
}

H(VCRObjectHasCustomBits) {
  // The mask is taken in a statement of its own because C++ leaves open the order in which call
  // arguments are evaluated.
  const i32 mask = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_VCRObjectHasCustomBits_C(TakeApplied(), mask));
  return Next(node);
}

H(VCRClearRecordedTime) {
  AI_EvalFunc_VCRClearRecordedTime_C();
  return Next(node);
}

H(VCRConsumeRecordedTime) {
  // The result is dropped and not pushed, so a script gets no value back from this call.
  AI_EvalFunc_VCRConsumeRecordedTime_C(AI_TakeFloat());
  return Next(node);
}

H(VCRRemoveObject) {
  AI_EvalFunc_VCRRemoveObject_C(TakeApplied());
  return Next(node);
}

H(VCRIsRecording) {
  AI_PushInt(AI_EvalFunc_VCRIsRecording_C());
  return Next(node);
}

H(VCRIsRewindExhausted) {
  AI_PushInt(AI_EvalFunc_VCRIsRewindExhausted_C());
  return Next(node);
}

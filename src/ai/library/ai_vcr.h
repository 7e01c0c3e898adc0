// The time recorder for scripts: recording, rewinding, the recorded time
// budget, the rewind speed and the per-object custom bits.
#pragma once
#include "platform/types.h"

struct AI_tdst_Node;
struct OBJ_tdst_GameObject;

// mask AND the custom bits (uw_AIFlags) of the object's behaviour part; 0
// when it has none.
u32 AI_ObjectCustomBitsAnd(OBJ_tdst_GameObject* object, u32 mask);

void AI_EvalFunc_VCRStartRewind_C();
// The recorded span dropped; every object records again from now.
void AI_EvalFunc_VCRReset_C();
void AI_EvalFunc_VCRAdvanceRewindState_C();
i32 AI_EvalFunc_VCRIsRewinding_C();
void AI_EvalFunc_VCRSampleObjectNow_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_VCRSetRewindSpeed_C(float speed);
float AI_EvalFunc_VCRGetRecordedRatio_C();
void AI_EvalFunc_VCRStopRecording_C();
void AI_EvalFunc_VCRStartRecording_C();
void AI_EvalFunc_VCRPause_C();
void AI_EvalFunc_VCRResume_C();
i32 AI_EvalFunc_VCRObjectHasCustomBits_C(OBJ_tdst_GameObject* object, i32 mask);
void AI_EvalFunc_VCRClearRecordedTime_C();
i32 AI_EvalFunc_VCRConsumeRecordedTime_C(float seconds);
void AI_EvalFunc_VCRRemoveObject_C(OBJ_tdst_GameObject* object);
i32 AI_EvalFunc_VCRIsRecording_C();
i32 AI_EvalFunc_VCRIsRewindExhausted_C();

AI_tdst_Node* AI_EvalFunc_VCRStartRewind(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRReset(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRAdvanceRewindState(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRIsRewinding(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRSampleObjectNow(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRGetRewindSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRSetRewindSpeed(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRGetRecordedRatio(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRStopRecording(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRStartRecording(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRPause(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRResume(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRObjectHasCustomBits(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRClearRecordedTime(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRConsumeRecordedTime(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRRemoveObject(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRIsRecording(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_VCRIsRewindExhausted(AI_tdst_Node* node);

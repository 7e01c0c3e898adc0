// Library functions not built yet: a zero answer and no effect; the calls
// without an answer are reported to the pending-call listener.
#include <cstdio>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_world.h"
#include "base/math/math.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void AI_EvalFunc_ANISetChannelGroup_C(OBJ_tdst_GameObject* object, i32 channel, OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "AI_EvalFunc_ANISetChannelGroup_C %p %d %p", static_cast<void*>(object), channel,
                   static_cast<void*>(source));
}

void AI_EvalFunc_OBJCopyVisual_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "AI_EvalFunc_OBJCopyVisual_C %p %p", static_cast<void*>(object), static_cast<void*>(source));
}

// Identity flag 0x100 with the collision data's value-2 mark: not read yet,
// so never.
i32 AI_EvalFunc_OBJHasFlag2_C(OBJ_tdst_GameObject* object) {
  return static_cast<i32>(PLAT_PendingCall(0, "AI_EvalFunc_OBJHasFlag2_C %p", static_cast<void*>(object)));
}

void AI_EvalFunc_DYNGetExternalVector_C(OBJ_tdst_GameObject*, MATH_tdst_Vector* out) { *out = {0.0f, 0.0f, 0.0f}; }
void AI_EvalFunc_DYNSetDynamicsParam_C(OBJ_tdst_GameObject*, float) {}

// Bit 1 of the animation data's flag word: clear, unless the pending-call
// listener answers.
i32 AI_EvalFunc_ANIGetFlagBit1_C(OBJ_tdst_GameObject* object) {
  return static_cast<i32>(PLAT_PendingCall(0, "AI_EvalFunc_ANIGetFlagBit1_C %p", static_cast<void*>(object)));
}


// The enemy models' library services not built yet: no effect, state byte 0;
// the calls are reported to the pending-call listener (which may answer the
// byte).
void AI_GROSetParticleSource(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "AI_GROSetParticleSource %u %u", plat::PtrToWord(object), plat::PtrToWord(source));
}
void AI_CopyMatrixState(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "AI_CopyMatrixState %u %u", plat::PtrToWord(object), plat::PtrToWord(source));
}
i32 AI_GetAnimStateByte(OBJ_tdst_GameObject* object, i32 index) {
  return static_cast<i32>(PLAT_PendingCall(0, "AI_GetAnimStateByte %u %d", plat::PtrToWord(object), index));
}

void AI_EvalFunc_OBJSetVisualFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear) {
  PLAT_PendingCall(0, "AI_EvalFunc_OBJSetVisualFlags_C %u %d %d", plat::PtrToWord(object), set, clear);
}


// Library functions not built yet: no effect; the calls are reported to the
// pending-call listener.
#include "ai/library/ai_ani.h"
#include "ai/library/ai_obj.h"
#include "platform/pending_trace.h"

void AI_EvalFunc_ANISetChannelGroup_C(OBJ_tdst_GameObject* object, i32 channel, OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "AI_EvalFunc_ANISetChannelGroup_C %p %d %p", static_cast<void*>(object), channel,
                   static_cast<void*>(source));
}

void AI_EvalFunc_OBJCopyVisual_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  PLAT_PendingCall(0, "AI_EvalFunc_OBJCopyVisual_C %p %p", static_cast<void*>(object), static_cast<void*>(source));
}

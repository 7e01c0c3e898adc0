// Scripted path procedures not built yet: the neutral answer; the calls are
// reported to the pending-call listener.
#include "models/scripted_path/scripted_path.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void IO_ScriptedPath_IsPlaying(OBJ_tdst_GameObject* path, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_ScriptedPath_IsPlaying %u", plat::PtrToWord(path)));
}

void IO_ScriptedPath_IsStartPending(OBJ_tdst_GameObject* path, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_ScriptedPath_IsStartPending %u", plat::PtrToWord(path)));
}

void IO_ScriptedPath_GetCameraParam(OBJ_tdst_GameObject* path, float* out) {
  *out = static_cast<float>(PLAT_PendingCall(0, "IO_ScriptedPath_GetCameraParam %u", plat::PtrToWord(path)));
}

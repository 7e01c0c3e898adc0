// Lever procedures not built yet: zero answers, no turn; the calls are
// reported to the pending-call listener, which may answer.
#include "models/io_rotating_lever/io_rotating_lever.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

namespace {
u32 W(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }
}  // namespace

void IO_RotatingLever_Rotate(OBJ_tdst_GameObject* lever, i32* out, float angle, i32 flag) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_RotatingLever_Rotate %u %.9g %d", W(lever), angle, flag));
}


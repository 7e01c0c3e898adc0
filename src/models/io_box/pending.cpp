// Box procedures not built yet: not settled, unless the pending-call
// listener answers.
#include "models/io_box/io_box.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void IO_Box_fn_IsSettled(OBJ_tdst_GameObject* box, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_Box_fn_IsSettled %u", plat::PtrToWord(box)));
}

// Interactive-object manager procedures not built yet: neutral answers; the
// calls are reported to the pending-call listener.
#include "models/io_manager/io_manager.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

// 0, unless the pending-call listener answers 1.
void IO_HeroInAction382Or383(OBJ_tdst_GameObject* object, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_HeroInAction382Or383 %u", plat::PtrToWord(object)));
}

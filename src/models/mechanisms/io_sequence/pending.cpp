// Procedures not built yet: each does nothing and reports the call.
#include "models/mechanisms/io_sequence/io_sequence.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void IO_SequenceBegin(OBJ_tdst_GameObject* object) {
  PLAT_PendingCall(0, "IO_SequenceBegin %u", plat::PtrToWord(object));
}

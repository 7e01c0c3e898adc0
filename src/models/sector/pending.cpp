// Sector zone procedures of the checkpoint zones not built yet: no effect;
// the calls are reported to the pending-call listener.
#include "models/sector/sector.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Sector_StoreCheckpoint(OBJ_tdst_GameObject* zone) {
  PLAT_PendingCall(0, "Sector_StoreCheckpoint %u", plat::PtrToWord(zone));
}

void Sector_RestartAtCheckpoint(OBJ_tdst_GameObject* zone) {
  PLAT_PendingCall(0, "Sector_RestartAtCheckpoint %u", plat::PtrToWord(zone));
}

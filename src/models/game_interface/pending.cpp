// Procedures of the display that its rows do not describe: no effect; the
// calls are reported to the pending-call listener.
#include "models/game_interface/game_interface.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void GameInterfaceManager_SetStateWord(OBJ_tdst_GameObject* manager, i32 value) {
  PLAT_PendingCall(0, "GameInterfaceManager_SetStateWord %u %d", plat::PtrToWord(manager), value);
}
void GameInterfaceManager_UpdateHeroGauges(OBJ_tdst_GameObject*, i32) {}

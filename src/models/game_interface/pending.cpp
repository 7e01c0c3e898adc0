// Procedures of the display that its rows do not describe: no effect; the
// calls are reported to the pending-call listener.
#include "models/game_interface/game_interface.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void GameInterfaceManager_SetStateWord(OBJ_tdst_GameObject* manager, i32 value) {
  PLAT_PendingCall(0, "GameInterfaceManager_SetStateWord %u %d", plat::PtrToWord(manager), value);
}
void GameInterfaceManager_UpdateHeroGauges(OBJ_tdst_GameObject*, i32) {}
void GameInterfaceManager_Deactivate(OBJ_tdst_GameObject* manager) {
  PLAT_PendingCall(0, "GameInterfaceManager_Deactivate %u", plat::PtrToWord(manager));
}
void GameInterfaceManager_Activate(OBJ_tdst_GameObject* manager) {
  PLAT_PendingCall(0, "GameInterfaceManager_Activate %u", plat::PtrToWord(manager));
}

// Reported to the pending-call listener.
void GameInterfaceManager_Refresh(OBJ_tdst_GameObject* manager, i32 value) {
  PLAT_PendingCall(0, "GameInterfaceManager_Refresh %u %d", plat::PtrToWord(manager), value);
}
void GameInterfaceManager_StartTimer(OBJ_tdst_GameObject* manager, float seconds) {
  PLAT_PendingCall(0, "GameInterfaceManager_StartTimer %u %g", plat::PtrToWord(manager), seconds);
}
void GameInterfaceManager_SetGaugeMode(OBJ_tdst_GameObject* manager, i32 mode) {
  PLAT_PendingCall(0, "GameInterfaceManager_SetGaugeMode %u %d", plat::PtrToWord(manager), mode);
}

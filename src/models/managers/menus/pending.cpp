// Procedures of the menu pages not built yet: no effect, no item (unless
// the pending-call listener answers one).
#include "models/managers/menus/menus.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void Menus_fn_PageAddFadableItem(OBJ_tdst_GameObject* page, i32* out, OBJ_tdst_GameObject* owner, i32 list) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "Menus_fn_PageAddFadableItem %u %u %d", plat::PtrToWord(page),
                                           plat::PtrToWord(owner), list));
}

void InterfaceMenu_UpdateScreen(OBJ_tdst_GameObject* menu) {
  PLAT_PendingCall(0, "InterfaceMenu_UpdateScreen %u", plat::PtrToWord(menu));
}

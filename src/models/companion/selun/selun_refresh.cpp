// The companion's order refresh: the finished orders freed, then the order
// slot of highest priority applied.
#include "models/runtime/call_log.h"
#include "models/companion/selun/selun.h"
#include "platform/p32.h"

void Selun_fn_RefreshOrders(OBJ_tdst_GameObject* companion) {
  MOD_LogCall("Selun_fn_RefreshOrders %u", plat::PtrToWord(companion));
  MOD_ProcFrame frame(companion);
  i32 freed = 0;
  Selun_FreeDoneOrders(companion, &freed);
  Selun_FreeDoneOrders(companion, &freed);
  while (freed) Selun_FreeDoneOrders(companion, &freed);
  i32 best = -1;
  Selun_GetBestOrderSlot(companion, &best);
  Selun_SelectOrder(companion, best);
}

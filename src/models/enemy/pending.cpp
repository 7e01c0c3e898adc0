// Procedures not built yet: each does nothing and reports the call.
#include "models/enemy/enemy.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void Enemy_Unregister(OBJ_tdst_GameObject* enemy, i32 fast) {
  PLAT_PendingCall(0, "Enemy_Unregister %u %d", plat::PtrToWord(enemy), fast);
}
void Enemy_DropCarried(OBJ_tdst_GameObject* enemy, i32 unused) {
  PLAT_PendingCall(0, "Enemy_DropCarried %u %d", plat::PtrToWord(enemy), unused);
}

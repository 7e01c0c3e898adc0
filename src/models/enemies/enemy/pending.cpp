// Procedures not built yet: each does nothing and reports the call.
#include "models/enemies/enemy/enemy.h"

#include "platform/p32.h"
#include "platform/pending_trace.h"

void Enemy_Unregister(OBJ_tdst_GameObject* enemy, i32 fast) {
  PLAT_PendingCall(0, "Enemy_Unregister %u %d", plat::PtrToWord(enemy), fast);
}
void Enemy_DropCarried(OBJ_tdst_GameObject* enemy, i32 unused) {
  PLAT_PendingCall(0, "Enemy_DropCarried %u %d", plat::PtrToWord(enemy), unused);
}

// The arena manager's calls on its members, not built yet: no effect.
#include "models/managers/arena_manager/arena_manager.h"
void Enemy_ForgetManager(OBJ_tdst_GameObject* member, OBJ_tdst_GameObject* manager) {
  PLAT_PendingCall(0, "Enemy_ForgetManager %u %u", plat::PtrToWord(member), plat::PtrToWord(manager));
}
void Enemy_ReleaseFromGroup(OBJ_tdst_GameObject* member, i32 flag) {
  PLAT_PendingCall(0, "Enemy_ReleaseFromGroup %u %d", plat::PtrToWord(member), flag);
}

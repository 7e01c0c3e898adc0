// The companion lets go of an object that leaves the level.
#include "models/runtime/call_log.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace selun;
using namespace SelunVar;

// Clears her combat target when it is the leaving object, so combat no longer aims at it.
// Selun_ForgetObject runs first, even when her variables do not bind.
void Selun_DropObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object) {
  MOD_LogCall("Selun_DropObject %u %u", plat::PtrToWord(companion), plat::PtrToWord(object));
  Selun_ForgetObject(companion, object);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  if (Obj(v, mo_CombatTarget) == MOD_Object(plat::PtrToWord(object))) SetObj(v, mo_CombatTarget, nullptr);
}

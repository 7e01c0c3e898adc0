// The order object's withdrawal: out of every order slot of the companion.
#include "models/companion/order_object/order_object.h"

#include "ai/library/ai_control.h"
#include "models/companion/selun/selun.h"

int OrderObject_Withdraw() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  if (OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1)) Selun_RemoveOrder(companion, self);
  return MOD_C_Done;
}

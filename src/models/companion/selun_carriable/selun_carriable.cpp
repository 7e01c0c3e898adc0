// The carriable object: into and out of the companion's hand.
#include "models/companion/selun_carriable/selun_carriable.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "models/companion/selun/selun.h"

// Hangs an object on the companion's look object and records it as carried, or undoes both. Taking
// needs a companion in slot 1 and a look object, and changes nothing without them. Releasing
// detaches the object even when there is no companion to tell.
void SelunCarriable_fn_Take(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1);
  if (!companion) return;
  OBJ_tdst_GameObject* hand = nullptr;
  Selun_GetLookObject(companion, &hand);
  if (!hand) return;
  AI_EvalFunc_OBJSetFather_C(object, hand);
  const MATH_tdst_Vector origin{0.0f, 0.0f, 0.0f}, xAxis{0.0f, 0.0f, 1.0f}, sight{0.0f, -1.0f, 0.0f},
      zAxis{1.0f, 0.0f, 0.0f};
  // Set after the father, since the matrix is local to it: no offset, only a fixed turn in the
  // hand.
  AI_EvalFunc_OBJSetLocalMatrix_C(object, &origin, &xAxis, &sight, &zAxis);
  Selun_SetCarriedObject(companion, object);
}

void SelunCarriable_fn_Release(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  AI_EvalFunc_OBJDetachFather_C(object);
  if (OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1)) Selun_SetCarriedObject(companion, nullptr);
}

int SelunCarriable_Release() {
  SelunCarriable_fn_Release(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int SelunCarriable_Take() {
  SelunCarriable_fn_Take(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

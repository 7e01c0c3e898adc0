// Moving an object's animation along with the object.
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"

void OBJ_TranslateAnimation(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* delta, i32 which) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)) return;
  if (!OBJ_pst_GetAnim(object)) return;
  ANI_ShiftRootMatrices(object, delta, which);
}

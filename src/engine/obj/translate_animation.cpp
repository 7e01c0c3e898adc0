// Moving an object's animation along with the object.
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"

void OBJ_TranslateAnimation(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* delta, i32 which) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)) return;
  ANI_tdst_Anim* anim = OBJ_pst_GetAnim(object);
  if (!anim) return;
  if (which & 1)
    if (MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(object)) MATH_AddEqualVector(&root->T, delta);
  if ((which & 2) && ANI_HasSecondLayerMatrix(anim)) ANI_ShiftLayerPositions(anim, delta);
}

// Interactive-object manager procedures not built yet: neutral answers.
#include "models/io_manager/io_manager.h"

void IoManager_FindObjectInFront(OBJ_tdst_GameObject*, i32, i32, const MATH_tdst_Vector*, const MATH_tdst_Vector*,
                                 float, float, float, float, OBJ_tdst_GameObject** out) {
  *out = nullptr;
}

// The view object's flag that other models set.
#include "models/runtime/models.h"
#include "models/camera/view_object/view_object.h"
#include "platform/p32.h"

void ViewObject_SetFlag664(OBJ_tdst_GameObject* view) {
  const i32 on = 1;
  MOD_WriteOtherVar(plat::PtrToWord(view), 664, &on, 4);
}

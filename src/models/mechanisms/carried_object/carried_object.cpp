// The carried object the hero drops is a movable box (model 0xB6002471): it
// settles where it stands, or tips when it hangs over an edge.
#include "models/mechanisms/carried_object/carried_object.h"

#include "models/runtime/call_log.h"
#include "models/mechanisms/io_box/io_box.h"
#include "platform/p32.h"

void CarriedObject_Release(OBJ_tdst_GameObject* object) {
  MOD_LogCall("CarriedObject_Release %u", plat::PtrToWord(object));
  IO_Box_fn_Settle(object);
}

// Least forms: the tool layer's multitrack channel value, and a play at a
// position given by a sound volume.
#include "sound/sndi/sndi.h"

#include "platform/pending_trace.h"

i32 SNDI_PlayEventAt(i32 positionMode, OBJ_tdst_GameObject* object, i32 soundType, u32 event, i32 flag) {
  return static_cast<i32>(PLAT_PendingCall(-1, "SNDI_PlayEventAt %d %p %d %u %d", positionMode,
                                           static_cast<void*>(object), soundType, event, flag));
}
void SNDI_SetToolParam(float value, float value2, i32 index) {
  PLAT_PendingCall(0, "SNDI_SetToolParam %g %g %d", value, value2, index);
}

// Least form: the tool layer's multitrack channel value.
#include "sound/sndi/sndi.h"

#include "platform/pending_trace.h"

void SNDI_SetToolParam(float value, float value2, i32 index) {
  PLAT_PendingCall(0, "SNDI_SetToolParam %g %g %d", value, value2, index);
}

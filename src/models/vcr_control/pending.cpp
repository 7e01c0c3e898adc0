// Procedures not built yet: no effect; no rewind starts.
#include "models/vcr_control/vcr_control.h"

void VCR_Control_RaiseAvailableTime(OBJ_tdst_GameObject*, float) {}
void TimeRewind_Start(OBJ_tdst_GameObject*, float, i32, i32, i32* out) { *out = 0; }

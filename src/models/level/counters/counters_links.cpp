// The counters' row.
#include "models/level/counters/counters.h"
#include "models/runtime/models.h"

namespace {
// Ties row 305 and the key from the header to the tick routine.
const MOD_tdst_LinkRow kRows[] = {
    {305, COUNTERS_C_KeyTick, false, MOD_Native<Counters_Tick>, "Counters_Tick"},
};
}  // namespace
MOD_LINK_TABLE(Counters, kRows);

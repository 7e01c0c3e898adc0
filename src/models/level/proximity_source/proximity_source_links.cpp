// Rows 278-281 of the model link table: the proximity source.
#include "models/runtime/models.h"
#include "models/level/proximity_source/proximity_source.h"

namespace {

// Init and Start carry literal keys, while Messages and Update use the header constants, because
// the model also resolves those two by key to put them on tracks; row and lookup must agree.
const MOD_tdst_LinkRow kRows[] = {
    {278, PROXIMITYSOURCE_C_MessagesKey, false, MOD_Native<ProximitySource_Messages>, "ProximitySource_Messages"},
    {279, 0x3200364cu, false, MOD_Native<ProximitySource_Init>, "ProximitySource_Init"},
    {280, 0x3200364du, false, MOD_Native<ProximitySource_Start>, "ProximitySource_Start"},
    {281, PROXIMITYSOURCE_C_UpdateKey, false, MOD_Native<ProximitySource_Update>, "ProximitySource_Update"},
};

}  // namespace

MOD_LINK_TABLE(ProximitySource, kRows);

// Rows 326-329 of the model link table: the vizier combat manager.
#include "models/runtime/models.h"
#include "models/managers/vizier_combat_manager/vizier_combat_manager.h"

namespace {
// Two rows point at general message routines and two at the manager's own. The procedures that
// take arguments, such as registering a drone or asking for a place, have no row here.
const MOD_tdst_LinkRow kRows[] = {
    {326, 0x70000478u, false, MOD_Native<AIC_DrainMessages>, "AIC_DrainMessages"},
    {327, 0x7000047bu, false, MOD_Native<AIC_InitMessages>, "AIC_InitMessages"},
    {328, 0x7000047cu, false, MOD_Native<Vizier_Combat_Manager_SetTarget>, "Vizier_Combat_Manager_SetTarget"},
    {329, 0x7000137eu, false, MOD_Native<Vizier_Combat_Manager_Update>, "Vizier_Combat_Manager_Update"},
};
}  // namespace
MOD_LINK_TABLE(VizierCombatManager, kRows);

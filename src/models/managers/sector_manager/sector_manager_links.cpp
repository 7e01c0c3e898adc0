// Rows 318-323 of the model link table: the sector manager.
#include "models/runtime/models.h"
#include "models/managers/sector_manager/sector_manager.h"

// Ties each sector manager routine to its numeric key; sector_manager.cpp looks up the drain,
// update and removal routines by these same keys, so a change here must be made there too.
const MOD_tdst_LinkRow MOD_gast_SectorManagerLinks[] = {
    {318, 0x080003cdu, false, MOD_Native<Sector_Manager_DrainMessages>, "Sector_Manager_DrainMessages"},
    {319, 0x080003d0u, false, MOD_Native<Sector_Manager_Start>, "Sector_Manager_Start"},
    {320, 0x080003d1u, false, MOD_Native<Sector_Manager_Update>, "Sector_Manager_Update"},
    {321, 0x08002827u, false, MOD_Native<Sector_Manager_Init>, "Sector_Manager_Init"},
    {322, 0x08002828u, false, MOD_Native<Sector_Manager_Setup>, "Sector_Manager_Setup"},
    {323, 0x32002f98u, false, MOD_Native<Sector_Manager_OnRemoved>, "Sector_Manager_OnRemoved"},
};
// Derived from the array size, so it follows when rows change; here it is 6.
const i32 MOD_gi_NbSectorManagerLinks = static_cast<i32>(sizeof(MOD_gast_SectorManagerLinks) / sizeof(MOD_gast_SectorManagerLinks[0]));
MOD_LINK_TABLE(SectorManager, MOD_gast_SectorManagerLinks);

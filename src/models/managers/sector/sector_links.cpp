// Rows 310-317 of the model link table: the sector zone.
#include "models/runtime/models.h"
#include "models/managers/sector/sector.h"

// Ties each sector routine to its numeric key, with a row number, a native wrapper and the
// routine's name beside it, and hands the finished table to the link macro.
const MOD_tdst_LinkRow MOD_gast_SectorLinks[] = {
    {310, 0x080003ebu, false, MOD_Native<Sector_HandleMessages>, "Sector_HandleMessages"},
    {311, 0x080003f6u, false, MOD_Native<Sector_OnEnter>, "Sector_OnEnter"},
    {312, 0x080003f7u, false, MOD_Native<Sector_OnLeave>, "Sector_OnLeave"},
    {313, 0x6400782bu, false, MOD_Native<Sector_Resync>, "Sector_Resync"},
    {314, 0x08002823u, false, MOD_Native<Sector_Init>, "Sector_Init"},
    {315, 0x08002824u, false, MOD_Native<Sector_Start>, "Sector_Start"},
    {316, 0x32000f9cu, false, MOD_Native<Sector_OnRemoved>, "Sector_OnRemoved"},
    {317, 0x32041f0fu, false, MOD_Native<Sector_OnSave>, "Sector_OnSave"},
};
// Derived from the array size, so it follows when a row is added or dropped; here it is 8.
const i32 MOD_gi_NbSectorLinks = static_cast<i32>(sizeof(MOD_gast_SectorLinks) / sizeof(MOD_gast_SectorLinks[0]));
MOD_LINK_TABLE(Sector, MOD_gast_SectorLinks);

// The tilting object's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_tilter/io_tilter.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_TilterLinks[] = {
    {-1, 0x057CCA80u, false, MOD_Native<IO_Tilter_Init>, "IO_Tilter_Init"},
    {-1, 0x057CCA82u, false, MOD_Native<IO_Tilter_Messages>, "IO_Tilter_Messages"},
    {-1, 0x057CCA7Fu, false, MOD_Native<IO_Tilter_Level>, "IO_Tilter_Level"},
    {-1, 0x057CCA81u, false, MOD_Native<IO_Tilter_QuarterTurn>, "IO_Tilter_QuarterTurn"},
    {-1, 0x057CCA9Fu, false, MOD_Native<IO_Tilter_Sway>, "IO_Tilter_Sway"},
    {-1, 0x057CCA7Eu, false, MOD_Native<IO_Tilter_Tilt>, "IO_Tilter_Tilt"},
};
MOD_LINK_TABLE(Tilter, MOD_gast_TilterLinks);

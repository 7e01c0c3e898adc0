// The save point's rows (445-448).
#include "models/runtime/models.h"
#include "models/managers/save_point/save_point.h"

// Two of these keys, Watch and Steps, are the ones save_point.cpp resolves to start its tracks, so
// their rows must keep matching the header constants.
const MOD_tdst_LinkRow MOD_gast_SavePointLinks[] = {
    {445, SAVEPOINT_C_Watch, false, MOD_Native<SavePoint_fn_Watch>, "SavePoint_fn_Watch"},
    {446, SAVEPOINT_C_Init, false, MOD_Native<SavePoint_fn_Init>, "SavePoint_fn_Init"},
    {447, SAVEPOINT_C_Start, false, MOD_Native<SavePoint_fn_Start>, "SavePoint_fn_Start"},
    {448, SAVEPOINT_C_Steps, false, MOD_Native<SavePoint_fn_Steps>, "SavePoint_fn_Steps"},
};
MOD_LINK_TABLE(SavePoint, MOD_gast_SavePointLinks);

// The ballistic spray's rows: their keys are known, their row numbers are
// not (row -1).
#include "models/mechanisms/io_ballistic_spray/io_ballistic_spray.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_BallisticSprayLinks[] = {
    {-1, IOSPRAY_C_InitKey, false, MOD_Native<IO_BallisticSpray_fn_Init>, "IO_BallisticSpray_fn_Init"},
    {-1, IOSPRAY_C_OnRemoveKey, false, MOD_Native<IO_BallisticSpray_fn_OnRemove>, "IO_BallisticSpray_fn_OnRemove"},
    {-1, IOSPRAY_C_RunKey, false, MOD_Native<IO_BallisticSpray_fn_Run>, "IO_BallisticSpray_fn_Run"},
    {-1, IOSPRAY_C_CreateCopiesKey, false, MOD_Native<IO_BallisticSpray_fn_CreateCopies>,
     "IO_BallisticSpray_fn_CreateCopies"},
};
MOD_LINK_TABLE(BallisticSpray, MOD_gast_BallisticSprayLinks);

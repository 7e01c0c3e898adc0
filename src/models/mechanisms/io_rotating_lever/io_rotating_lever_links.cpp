// The rotating lever's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_RotatingLeverLinks[] = {
    {-1, 0x0A00068Fu, false, MOD_Native<IO_RotatingLever_fn_Init>, "IO_RotatingLever_fn_Init"},
    {-1, 0x0A000694u, false, MOD_Native<IO_RotatingLever_fn_Messages>, "IO_RotatingLever_fn_Messages"},
    {-1, 0x0A000697u, false, MOD_Native<IO_RotatingLever_fn_Register>, "IO_RotatingLever_fn_Register"},
    {-1, 0x0A000698u, false, MOD_Native<IO_RotatingLever_fn_OnRemove>, "IO_RotatingLever_fn_OnRemove"},
};
MOD_LINK_TABLE(RotatingLever, MOD_gast_RotatingLeverLinks);

/*
 * Binds the gate's init and update routines to their function keys in table rows 78 and 79.
 */
#include "models/level/io_vis_gate/io_vis_gate.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_VisGateLinks[] = {
    {78, IOVISGATE_C_KeyInit, false, MOD_Native<IO_VisGate_fn_Init>, "IO_VisGate_fn_Init"},
    {79, IOVISGATE_C_KeyUpdate, false, MOD_Native<IO_VisGate_fn_Update>, "IO_VisGate_fn_Update"},
};
MOD_LINK_TABLE(VisGate, MOD_gast_VisGateLinks);

// The staged breakable's rows.
#include "models/mechanisms/io_staged_breakable/io_staged_breakable.h"
#include "models/runtime/models.h"

// Binds the staged breakable's five native routines to rows 793 to 797 of the model link table,
// pairing a row number and a function key with a wrapped routine and its name; the keys do not
// rise in row order.
const MOD_tdst_LinkRow MOD_gast_StagedBreakableLinks[] = {
    {793, 0x32002A3Bu, false, MOD_Native<IO_StagedBreakable_fn_Init>, "IO_StagedBreakable_fn_Init"},
    {794, 0x32002A3Au, false, MOD_Native<IO_StagedBreakable_fn_Listen>, "IO_StagedBreakable_fn_Listen"},
    {795, 0x32002A3Du, false, MOD_Native<IO_StagedBreakable_fn_Stages>, "IO_StagedBreakable_fn_Stages"},
    {796, 0x32002A43u, false, MOD_Native<IO_StagedBreakable_fn_Save>, "IO_StagedBreakable_fn_Save"},
    {797, 0x3200E610u, false, MOD_Native<IO_StagedBreakable_fn_Restore>, "IO_StagedBreakable_fn_Restore"},
};
MOD_LINK_TABLE(StagedBreakable, MOD_gast_StagedBreakableLinks);

// The paired actions' rows.
#include "models/mechanisms/io_paired_actions/io_paired_actions.h"
#include "models/runtime/models.h"

// Each row ties a row number and a function key to a native routine wrapped by MOD_Native; the
// string repeats the routine's identifier, so renaming a routine means changing both columns.
const MOD_tdst_LinkRow MOD_gast_PairedActionsLinks[] = {
    {900, 0x32002B55u, false, MOD_Native<IO_PairedActions_fn_Init>, "IO_PairedActions_fn_Init"},
    {901, 0x32002B54u, false, MOD_Native<IO_PairedActions_fn_MessagesOn>, "IO_PairedActions_fn_MessagesOn"},
    {902, 0x32002B5Au, false, MOD_Native<IO_PairedActions_fn_Messages>, "IO_PairedActions_fn_Messages"},
    {903, 0x32002B5Cu, false, MOD_Native<IO_PairedActions_fn_Play>, "IO_PairedActions_fn_Play"},
};
MOD_LINK_TABLE(PairedActions, MOD_gast_PairedActionsLinks);

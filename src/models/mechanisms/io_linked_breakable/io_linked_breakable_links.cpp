// The linked breakable piece's row.
#include "models/mechanisms/io_linked_breakable/io_linked_breakable.h"
#include "models/runtime/models.h"

// Only the message routine has a row; breaking and spreading are ordinary calls that start from
// it.
const MOD_tdst_LinkRow MOD_gast_LinkedBreakableLinks[] = {
    {770, 0x33001182u, false, MOD_Native<IO_LinkedBreakable_fn_Listen>, "IO_LinkedBreakable_fn_Listen"},
};
MOD_LINK_TABLE(LinkedBreakable, MOD_gast_LinkedBreakableLinks);

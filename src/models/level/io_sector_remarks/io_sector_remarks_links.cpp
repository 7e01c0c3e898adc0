// Rows 104-107 of the model link table: the sector first-visit remarks.
#include "models/level/io_sector_remarks/io_sector_remarks.h"
#include "models/runtime/models.h"

namespace {

// Unlike the companion and remark scripts, the keys are written out here, not named in the header.
// Row 106 is the shared activation routine, which is why the header lists only three table
// routines.
const MOD_tdst_LinkRow kRows[] = {
    {104, 0x8A000480u, false, MOD_Native<IO_SectorRemarks_fn_OnMessage>, "IO_SectorRemarks_fn_OnMessage"},
    {105, 0x8A000481u, false, MOD_Native<IO_SectorRemarks_fn_Exit>, "IO_SectorRemarks_fn_Exit"},
    {106, 0x8A000482u, false, MOD_Native<Shared_ActivateMessagesPriority100>, "Shared_ActivateMessagesPriority100"},
    {107, 0x8A000483u, false, MOD_Native<IO_SectorRemarks_fn_Init>, "IO_SectorRemarks_fn_Init"},
};

}  // namespace

MOD_LINK_TABLE(SectorRemarks, kRows);

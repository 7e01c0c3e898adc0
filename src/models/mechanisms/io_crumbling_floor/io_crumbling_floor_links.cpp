// The crumbling floor's rows: their keys are known, their row numbers are
// not (row -1). Both save rows run the one save body.
#include "models/mechanisms/io_crumbling_floor/io_crumbling_floor.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_CrumblingFloorLinks[] = {
    {-1, 0x080013E7u, false, MOD_Native<IO_CrumblingFloor_Init>, "IO_CrumblingFloor_Init"},
    {-1, 0x080013E8u, false, MOD_Native<IO_CrumblingFloor_Messages>, "IO_CrumblingFloor_Messages"},
    {-1, 0x080013E9u, false, MOD_Native<IO_CrumblingFloor_Run>, "IO_CrumblingFloor_Run"},
    {-1, 0x32003475u, false, MOD_Native<IO_CrumblingFloor_Resync>, "IO_CrumblingFloor_Resync"},
    {-1, 0x320017A0u, false, MOD_Native<IO_CrumblingFloor_OnSave>, "IO_CrumblingFloor_OnSave"},
    {-1, 0x32034337u, false, MOD_Native<IO_CrumblingFloor_OnSave>, "IO_CrumblingFloor_OnSave"},
};
MOD_LINK_TABLE(CrumblingFloor, MOD_gast_CrumblingFloorLinks);

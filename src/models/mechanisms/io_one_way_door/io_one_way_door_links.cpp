// The one-way door's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_one_way_door/io_one_way_door.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_OneWayDoorLinks[] = {
    {-1, 0x3200258Au, false, MOD_Native<IO_OneWayDoor_fn_Messages>, "IO_OneWayDoor_fn_Messages"},
    {-1, 0x3200258Bu, false, MOD_Native<IO_OneWayDoor_fn_Init>, "IO_OneWayDoor_fn_Init"},
    {-1, 0x3200258Cu, false, MOD_Native<IO_OneWayDoor_fn_GridBlock>, "IO_OneWayDoor_fn_GridBlock"},
    {-1, 0x3200258Du, false, MOD_Native<IO_OneWayDoor_fn_Open>, "IO_OneWayDoor_fn_Open"},
    {-1, 0x3200289Au, false, MOD_Native<IO_OneWayDoor_fn_Save>, "IO_OneWayDoor_fn_Save"},
};
MOD_LINK_TABLE(OneWayDoor, MOD_gast_OneWayDoorLinks);

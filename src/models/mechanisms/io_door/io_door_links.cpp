// The door's rows: their keys are known, their row numbers are not (row -1).
#include "models/mechanisms/io_door/io_door.h"
#include "models/runtime/models.h"

// Ties seven key numbers to the door routines declared in io_door.h, each wrapped by MOD_Native
// and paired with its name as text, then hands the rows to MOD_LINK_TABLE under the name Door.
const MOD_tdst_LinkRow MOD_gast_DoorLinks[] = {
    {-1, 0x3200E618u, false, MOD_Native<IO_Door_Setup>, "IO_Door_Setup"},
    {-1, 0x3200E619u, false, MOD_Native<IO_Door_Init>, "IO_Door_Init"},
    {-1, 0x080013D8u, false, MOD_Native<IO_Door_Messages>, "IO_Door_Messages"},
    {-1, 0x080013DAu, false, MOD_Native<IO_Door_Run>, "IO_Door_Run"},
    {-1, 0x7B000A07u, false, MOD_Native<IO_Door_SyncState>, "IO_Door_SyncState"},
    {-1, 0x3200115Eu, false, MOD_Native<IO_Door_End>, "IO_Door_End"},
    {-1, 0x32040AA2u, false, MOD_Native<IO_Door_OnSave>, "IO_Door_OnSave"},
};
MOD_LINK_TABLE(Door, MOD_gast_DoorLinks);

// The pressure plate's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_pressure_plate/io_pressure_plate.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_PressurePlateLinks[] = {
    {-1, 0x08001389u, false, MOD_Native<IO_PressurePlate_Init>, "IO_PressurePlate_Init"},
    {-1, 0x08001388u, false, MOD_Native<IO_PressurePlate_Messages>, "IO_PressurePlate_Messages"},
    {-1, 0x080013CDu, false, MOD_Native<IO_PressurePlate_Run>, "IO_PressurePlate_Run"},
    {-1, 0x640006E1u, false, MOD_Native<IO_PressurePlate_End>, "IO_PressurePlate_End"},
    {-1, 0x320476D0u, false, MOD_Native<IO_PressurePlate_OnSave>, "IO_PressurePlate_OnSave"},
};
MOD_LINK_TABLE(PressurePlate, MOD_gast_PressurePlateLinks);

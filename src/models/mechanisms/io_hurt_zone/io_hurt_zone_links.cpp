// The hurt zone's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_hurt_zone/io_hurt_zone.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_HurtZoneLinks[] = {
    {-1, 0x3200249Au, false, MOD_Native<IO_HurtZone_fn_Init>, "IO_HurtZone_fn_Init"},
    {-1, 0x3200249Bu, false, MOD_Native<IO_HurtZone_fn_Start>, "IO_HurtZone_fn_Start"},
    {-1, 0x32002496u, false, MOD_Native<IO_HurtZone_fn_Listen>, "IO_HurtZone_fn_Listen"},
    {-1, 0x32002497u, false, MOD_Native<IO_HurtZone_fn_Hurt>, "IO_HurtZone_fn_Hurt"},
    {-1, 0x3201C926u, false, MOD_Native<IO_HurtZone_fn_Save>, "IO_HurtZone_fn_Save"},
};
MOD_LINK_TABLE(HurtZone, MOD_gast_HurtZoneLinks);

// The linked turner's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_linked_turner/io_linked_turner.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_LinkedTurnerLinks[] = {
    {-1, 0x330009ECu, false, MOD_Native<IO_LinkedTurner_HandleMessages>, "IO_LinkedTurner_HandleMessages"},
    {-1, 0x330009F1u, false, MOD_Native<IO_LinkedTurner_Init>, "IO_LinkedTurner_Init"},
    {-1, 0x330009F2u, false, MOD_Native<IO_LinkedTurner_Leave>, "IO_LinkedTurner_Leave"},
};
MOD_LINK_TABLE(LinkedTurner, MOD_gast_LinkedTurnerLinks);

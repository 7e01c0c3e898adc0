// The spot populator's rows: their keys are known, their row numbers are
// not (row -1).
#include "models/mechanisms/io_spot_populator/io_spot_populator.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_SpotPopulatorLinks[] = {
    {-1, IOSPOT_C_MessagesKey, false, MOD_Native<IO_SpotPopulator_fn_Messages>, "IO_SpotPopulator_fn_Messages"},
    {-1, IOSPOT_C_InitKey, false, MOD_Native<IO_SpotPopulator_fn_Init>, "IO_SpotPopulator_fn_Init"},
    {-1, IOSPOT_C_UpdateKey, false, MOD_Native<IO_SpotPopulator_fn_Update>, "IO_SpotPopulator_fn_Update"},
};
MOD_LINK_TABLE(SpotPopulator, MOD_gast_SpotPopulatorLinks);

// The companion's rows of the model link table.
#include "models/models.h"
#include "models/selun/selun.h"

const MOD_tdst_LinkRow MOD_gast_SelunLinks[] = {
    {686, 0x33000689u, false, MOD_Native<Selun_Init>, "Selun_Init"},
};
MOD_LINK_TABLE(Selun, MOD_gast_SelunLinks);

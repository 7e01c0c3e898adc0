// The carriable object's rows of the model link table.
#include "models/runtime/models.h"
#include "models/companion/selun_carriable/selun_carriable.h"

const MOD_tdst_LinkRow MOD_gast_SelunCarriableLinks[] = {
    {667, 0x64008ca4u, false, MOD_Native<SelunCarriable_Release>, "SelunCarriable_Release"},
    {668, 0x64008ca5u, false, MOD_Native<SelunCarriable_Take>, "SelunCarriable_Take"},
};
MOD_LINK_TABLE(SelunCarriable, MOD_gast_SelunCarriableLinks);

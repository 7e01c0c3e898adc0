// The point of interest's rows of the model link table.
#include "models/companion/interest_point/interest_point.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_InterestPointLinks[] = {
    {680, 0x64000504u, false, MOD_Native<InterestPoint_Unregister>, "InterestPoint_Unregister"},
    {681, 0x64000505u, false, MOD_Native<InterestPoint_Register>, "InterestPoint_Register"},
};
MOD_LINK_TABLE(InterestPoint, MOD_gast_InterestPointLinks);

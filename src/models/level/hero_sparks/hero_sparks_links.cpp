// Rows 286-288 of the model link table: the hero sparks.
#include "models/level/hero_sparks/hero_sparks.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {286, 0x330012d0u, false, MOD_Native<HeroSparks_Messages>, "HeroSparks_Messages"},
    {287, 0x330012d3u, false, MOD_Native<AIC_InitMessages>, "AIC_InitMessages"},
    {288, 0x330012d4u, false, MOD_Native<HeroSparks_Init>, "HeroSparks_Init"},
};

}  // namespace

MOD_LINK_TABLE(HeroSparks, kRows);

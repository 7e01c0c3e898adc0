// Rows 564-569 of the model link table: the routine that ends its track and
// the death double.
#include "models/enemies/death_double/death_double.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {564, DEATHDOUBLE_C_KeyEndCurrentTrack, false, MOD_Native<EndCurrentTrack>, "EndCurrentTrack"},
    {565, DEATHDOUBLE_C_KeyReadMessages, false, MOD_Native<DeathDouble_ReadMessages>, "DeathDouble_ReadMessages"},
    {566, DEATHDOUBLE_C_KeyInit, false, MOD_Native<DeathDouble_Init>, "DeathDouble_Init"},
    {567, DEATHDOUBLE_C_KeyStart, false, MOD_Native<DeathDouble_Start>, "DeathDouble_Start"},
    {568, DEATHDOUBLE_C_KeyDestroyLater, false, MOD_Native<DeathDouble_bhv_DestroyLater>,
     "DeathDouble_bhv_DestroyLater"},
    {569, DEATHDOUBLE_C_KeyPlayDeath, false, MOD_Native<DeathDouble_bhv_PlayDeath>, "DeathDouble_bhv_PlayDeath"},
};

}  // namespace

MOD_LINK_TABLE(DeathDouble, kRows);

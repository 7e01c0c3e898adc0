// Rows 618-627 of the model link table: the thrown object.
#include "models/runtime/models.h"
#include "models/enemies/projectile/projectile.h"

namespace {

// Ties ten keys to the thrown object's table routines. projectile.cpp finds seven of them by key
// when it changes tracks or runs the detach, so those keys must stay equal to its constants:
// 0x32000f95, for example, is its flight key and row 622 here. Init, Visibility and
// RegisterWithTarget are not looked up there.
const MOD_tdst_LinkRow kRows[] = {
    {618, 0x32000f91u, false, MOD_Native<Projectile_bhv_Init>, "Projectile_bhv_Init"},
    {619, 0x32000f92u, false, MOD_Native<Projectile_bhv_Detach>, "Projectile_bhv_Detach"},
    {620, 0x32000f93u, false, MOD_Native<Projectile_bhv_Launch>, "Projectile_bhv_Launch"},
    {621, 0x32000f94u, false, MOD_Native<Projectile_bhv_MessageLoop>, "Projectile_bhv_MessageLoop"},
    {622, 0x32000f95u, false, MOD_Native<Projectile_bhv_Flight>, "Projectile_bhv_Flight"},
    {623, 0x32000f96u, false, MOD_Native<Projectile_bhv_Impact>, "Projectile_bhv_Impact"},
    {624, 0x32000f97u, false, MOD_Native<Projectile_bhv_ImpactFx>, "Projectile_bhv_ImpactFx"},
    {625, 0x32001fb7u, false, MOD_Native<Projectile_bhv_Expire>, "Projectile_bhv_Expire"},
    {626, 0x3200347au, false, MOD_Native<Projectile_bhv_Visibility>, "Projectile_bhv_Visibility"},
    {627, 0x330011afu, false, MOD_Native<Projectile_bhv_RegisterWithTarget>, "Projectile_bhv_RegisterWithTarget"},
};

}  // namespace

MOD_LINK_TABLE(Projectile, kRows);

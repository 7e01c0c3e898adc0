// The flash sphere's rows.
#include "models/level/flash_sphere/flash_sphere.h"
#include "models/runtime/models.h"

namespace {
// The track switches in flash_sphere.cpp use these same two constants, so key and row stay in
// step.
const MOD_tdst_LinkRow kRows[] = {
    {354, FLASHSPHERE_C_KeyWait, false, MOD_Native<FlashSphere_WaitTrigger>, "FlashSphere_WaitTrigger"},
    {355, FLASHSPHERE_C_KeyAnimate, false, MOD_Native<FlashSphere_Animate>, "FlashSphere_Animate"},
};
}  // namespace
MOD_LINK_TABLE(FlashSphere, kRows);

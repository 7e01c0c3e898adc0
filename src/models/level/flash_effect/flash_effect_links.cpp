// Rows 289-292 of the model link table: the flash effect.
#include "models/level/flash_effect/flash_effect.h"
#include "models/runtime/models.h"

namespace {

// flash_effect.cpp switches tracks by the keys of Animate (0x33000d4f) and DestroyLater
// (0x33000d46), which it spells out itself; change both places together.
const MOD_tdst_LinkRow kRows[] = {
    {289, 0x33000d3fu, false, MOD_Native<FlashEffect_InitKeys>, "FlashEffect_InitKeys"},
    {290, 0x33000d44u, false, MOD_Native<FlashEffect_Spawn>, "FlashEffect_Spawn"},
    {291, 0x33000d46u, false, MOD_Native<FlashEffect_DestroyLater>, "FlashEffect_DestroyLater"},
    {292, 0x33000d4fu, false, MOD_Native<FlashEffect_Animate>, "FlashEffect_Animate"},
};

}  // namespace

MOD_LINK_TABLE(FlashEffect, kRows);

// The hero action overlay's rows.
#include "models/hero/hero_action_overlay/hero_action_overlay.h"
#include "models/runtime/models.h"

namespace {
// The two keys differ only in their last digit, E for lending and F for taking back; each must
// stay beside its own routine.
const MOD_tdst_LinkRow kRows[] = {
    {351, HEROOVERLAY_C_KeyLend, false, MOD_Native<HeroActionOverlay_Lend>, "HeroActionOverlay_Lend"},
    {352, HEROOVERLAY_C_KeyTakeBack, false, MOD_Native<HeroActionOverlay_TakeBack>, "HeroActionOverlay_TakeBack"},
};
}  // namespace
MOD_LINK_TABLE(HeroActionOverlay, kRows);

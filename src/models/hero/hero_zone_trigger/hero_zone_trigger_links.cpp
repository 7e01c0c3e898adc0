// Rows 418-419 of the model link table: the hero zone and interaction
// triggers (row 417 has neither key nor routine).
#include "models/hero/hero_zone_trigger/hero_zone_trigger.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {418, 0x33001303u, false, MOD_Native<HeroInteractionTrigger_WaitDone>, "HeroInteractionTrigger_WaitDone"},
    {419, 0x33001309u, false, MOD_Native<HeroZoneTrigger_WaitForHero>, "HeroZoneTrigger_WaitForHero"},
};

}  // namespace

MOD_LINK_TABLE(HeroZoneTrigger, kRows);

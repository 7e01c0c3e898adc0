// Table routines not built yet: each ends its frame normally and does nothing.
#include "models/hero/hero_zone_trigger/hero_zone_trigger.h"

#include "models/runtime/models.h"

int HeroZoneTrigger_Row417() { return MOD_C_Done; }

// Least forms until the link tables land.
#include "engine/world/world.h"

// No collision report lists the sectors the hero touches yet: every sector
// is outside the list.
i32 WOR_SectorFilter(i32) { return 1; }

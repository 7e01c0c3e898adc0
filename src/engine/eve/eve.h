// Event tracks of a world.
#pragma once
#include "platform/types.h"

struct WOR_tdst_World;

extern u8 EVE_gb_WorldUpdate;

void EVE_UpdateWorld(WOR_tdst_World* world);

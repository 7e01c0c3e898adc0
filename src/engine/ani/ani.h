// Actions, animation and skeletons of a world.
#pragma once

struct WOR_tdst_World;

void ANI_UpdateWorldActions(WOR_tdst_World* world);
void ANI_RefreshWorldSkeletons(WOR_tdst_World* world);

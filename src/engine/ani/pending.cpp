// Least form until animation lands: nothing animates.
#include "engine/ani/ani.h"

void ANI_UpdateWorldActions(WOR_tdst_World*) {}
void ANI_RefreshWorldSkeletons(WOR_tdst_World*) {}

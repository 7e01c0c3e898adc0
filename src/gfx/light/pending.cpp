// Least form until the renderer's shared lighting records land: none.
#include "gfx/light/light.h"

void LIGHT_RefreshLightingObject(OBJ_tdst_GameObject*, void**) {}

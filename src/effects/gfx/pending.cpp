// Least forms until the special layers and the letter effects land: no
// special layers, no letter effects.
#include "effects/gfx/gfx.h"

void GFX_DrawSpecialLayer(GDI_tdst_DisplayData*, GRO_tdst_Geometry*, GRO_tdst_MaterialLayer*, GRO_tdst_Element*) {}


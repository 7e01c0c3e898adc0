// Least forms until the effect manager and the letter effects land: no
// effect lists, no special layers, no letter effects.
#include "effects/gfx/gfx.h"

void GFX_DrawSpecialLayer(GDI_tdst_DisplayData*, GRO_tdst_Geometry*, GRO_tdst_MaterialLayer*, GRO_tdst_Element*) {}
void GFX_ResetLists(WOR_tdst_World*, i32) {}
void GFX_RefreshList(void**) {}
void GFX_DrawList(void**, i32) {}
void GFX_ApplyLetterEffects(STR_tdst_Text*) {}

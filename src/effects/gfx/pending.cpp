// Least forms until the effect types, the special layers and the letter
// effects land: no type yields a data record (so no effect is created), no
// special layers, no letter effects.
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_types.h"

void GFX_DrawSpecialLayer(GDI_tdst_DisplayData*, GRO_tdst_Geometry*, GRO_tdst_MaterialLayer*, GRO_tdst_Element*) {}
void GFX_ApplyLetterEffects(STR_tdst_Text*) {}

void* GFX_SunRaysCreate() { return nullptr; }
void GFX_SunRaysSetParam(void*, i32, i32) {}
void GFX_SunRaysDraw(void*) {}

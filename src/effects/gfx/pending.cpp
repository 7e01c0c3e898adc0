// Least form until the graphic effects land: there is no shared geometry.
#include "effects/gfx/gfx.h"

void GFX_FreeSharedGeometry() {}
void GFX_PrepareSharedGeometry1(u32, u32, u32, u32) {}
void GFX_DrawSpecialLayer(GDI_tdst_DisplayData*, GRO_tdst_Geometry*, GRO_tdst_MaterialLayer*, GRO_tdst_Element*) {}
void GFX_ResetLists(WOR_tdst_World*, i32) {}
void GFX_RefreshList(void**) {}
void GFX_DrawList(void**, i32) {}

// Graphic effects as the graphics core calls them.
#pragma once
#include "platform/types.h"

// Releases the geometry that the effects share.
void GFX_FreeSharedGeometry();
// Makes the shared effect geometry (one element) large enough for the counts.
void GFX_PrepareSharedGeometry1(u32 points, u32 uvs, u32 triangles, u32 colors);

struct GDI_tdst_DisplayData;
struct GRO_tdst_Geometry;
struct GRO_tdst_MaterialLayer;
struct GRO_tdst_Element;
// Draws an element whose layer texture is a special (descriptor) texture, in
// place of the ordinary DrawElement of the layer.
void GFX_DrawSpecialLayer(GDI_tdst_DisplayData* dd, GRO_tdst_Geometry* geometry, GRO_tdst_MaterialLayer* layer,
                          GRO_tdst_Element* element);
struct WOR_tdst_World;
// Resets the world's three graphic-effect lists with a reason (0: closing).
void GFX_ResetLists(WOR_tdst_World* world, i32 reason);
// Brings one of a world's graphic-effect lists up to date when the world is
// attached to a display.
void GFX_RefreshList(void** list);
// Draws one of a world's three graphic-effect lists (mode 0, 1 or 2).
void GFX_DrawList(void** list, i32 mode);

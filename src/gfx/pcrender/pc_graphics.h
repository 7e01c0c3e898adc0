// The renderer's entries of the graphics core's driver table and the few
// drawing helpers beside them: screen rectangles, sprites, fog, letterbox
// bars, the second-stream pass and the drawing of geometry elements.
#pragma once
#include <cstdint>

#include "base/math/math.h"
#include "platform/gpu/device.h"
#include "platform/types.h"

namespace plat {
struct Window;
}
struct GDI_tdst_DisplayData;
struct GDI_tdst_Fog;
struct CAM_tdst_Camera;
struct TEX_tdst_Texture;
struct TEX_tdst_FileInfo;
struct TEX_tdst_Palette;
struct GRO_tdst_Element;
struct GRO_tdst_Geometry;
struct OBJ_tdst_Visual;
class GameSettingsMgr;

// The driver table's entries (GDI_InstallPCDriver).
i32 Xbox_l_Init(plat::Window* window, GDI_tdst_DisplayData* dd);
i32 Xbox_l_Close(GDI_tdst_DisplayData* dd);
// flags: 1 colour, 2 depth and stencil; colour with red in the low byte.
i32 Xbox_l_Clear(u32 flags, u32 color);
// x, y in pixels; width and height fractions of the back buffer.
i32 Xbox_l_DrawRectangle(float x, float y, float width, float height, u32 color, u32 blendMode);
void Xbox_Flip();
i32 Xbox_SetMatrix(const MATH_tdst_Matrix* matrix);
void Xbox_SetCamera(CAM_tdst_Camera* camera);
// The point count bounds the element's point indices.
i32 Xbox_l_DrawElement(const void* element, const MATH_tdst_Vector* points, const void* uvs, u32 pointCount);
u32 Xbox_l_Request(u32 id, uintptr_t argument);
void Xbox_SetDrawMode(i16 texture, u32 flags, u32 color);
i32 Xbox_l_DrawSprites(const void* sprites, const MATH_tdst_Vector* points);
i32 Xbox_l_LoadTexture(GDI_tdst_DisplayData* dd, TEX_tdst_Texture* texture, TEX_tdst_FileInfo* info, i16 slot);
i32 Xbox_LoadPalette(GDI_tdst_DisplayData* dd, TEX_tdst_Palette* palette, i16 slot);
i32 Xbox_SetTexturePalette(GDI_tdst_DisplayData* dd, i16 texture, i16 baseTexture, i16 palette, i16 source);
i32 Xbox_UnloadTexture(GDI_tdst_DisplayData* dd, i16 slot);
i32 Xbox_UnloadPalette(GDI_tdst_DisplayData* dd, i16 slot);
void Xbox_SetRenderTarget(i32 target, i32 flag);

// Helpers of the front end, the world display and the second pass.
i32 Xbox_DrawRotatedRectangle(float x1, float y1, float x2, float y2, float leftU, float topV, float rightU,
                              float bottomV, u32 color0, u32 color1, u32 color2, u32 color3, float angle,
                              u32 blendMode, gpu::Texture* texture);
i32 Xbox_IsEffectAllowed(const GameSettingsMgr* settings, i32 effect);
void Xbox_SetFog(const GDI_tdst_Fog* fog);
void Xbox_DrawLetterbox(GDI_tdst_DisplayData* dd);
void Xbox_DrawSecondStream(GRO_tdst_Geometry* geometry, OBJ_tdst_Visual* visual);
// Expands an element into the dynamic vertex buffer and draws it; with copy
// set nothing is drawn and the expanded triangles (36 bytes a vertex) are
// returned in a buffer the caller frees with delete[].
u8* Xbox_DrawElementImmediate(const GRO_tdst_Element* element, const MATH_tdst_Vector* points, const void* uvs,
                              u32 pointCount, bool copy);
void Xbox_DrawStripPairs(const GRO_tdst_Element* element, const MATH_tdst_Vector* points);

// One vertex of the expanded elements (layout 6).
struct PCImmediateVertex {
  float x, y, z;
  float nx, ny, nz;
  u32 color;  // ARGB
  float u, v;
};
static_assert(sizeof(PCImmediateVertex) == 36);

// Surface sprite scatter: a material layer whose texture is a descriptor
// texture is drawn as small camera-facing sprites scattered over the
// element's triangles (grass, fur, sparkles), one per cell of a 32-per-unit
// grid in texture space, with a jitter fixed per cell, fading out between a
// near and a far distance. The sprites go to the display driver through its
// request entry (18 begin, 19 one sprite, 20 end).
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GDI_tdst_DisplayData;
struct GRO_tdst_Element;
struct GRO_tdst_Geometry;
struct GRO_tdst_MaterialLayer;
struct TEX_tdst_Descriptor;

// The scatter's view of a texture descriptor record.
struct GFX_tdst_ScatterParams {
  u16 uw_Flags;      // GFX_Cuw_Scatter_*
  u8 uc_Flags2;      // bit 0x01: corners along the texture-space gradients
  i16 w_Texture;     // the sprites' texture
  float f_Size;      // in hundredths
  float f_PushOut;   // along the vertex normals, tenths
  float f_Jitter;
  float f_SizeVariance;
  float f_BandDensity;
  float f_StretchLimit;
  float f_Lift;      // along the triangle's normal
};
constexpr u16 GFX_Cuw_Scatter_BandFade = 0x01;
constexpr u16 GFX_Cuw_Scatter_SizeByWeight = 0x02;
constexpr u16 GFX_Cuw_Scatter_SizeByAlpha = 0x08;
constexpr u16 GFX_Cuw_Scatter_ColorByAlpha = 0x10;
constexpr u16 GFX_Cuw_Scatter_NeedsAlpha = 0x38;
constexpr u16 GFX_Cuw_Scatter_AbsoluteSize = 0x40;
constexpr u8 GFX_Cuc_Scatter_GradientAxes = 0x01;

// Where each parameter lives in the 64-byte descriptor record: the flags in
// the word at 20 (flags in bits 0-15, the second flag byte in 16-23), the
// texture in the resolved slot, the size in the float at 16, the push-out at
// 28, the jitter at 32, the band density at 36, the stretch limit at 40, the
// size variance at 52 and the lift at 56.
GFX_tdst_ScatterParams GFX_ScatterParamsOf(const TEX_tdst_Descriptor* descriptor);

// A scatter vertex: 0-2 position, 3 weight, 4-7 blue, green, red, alpha
// (c x 0.9 + 0.05 of a 0-255 channel), 8-9 u and v x 32, 10 the signed
// distance to the current plane, 11 spare.
struct GFX_tdst_ScatterVertex {
  float f[12];
};
constexpr i32 GFX_Cl_ScatterPool = 32;
constexpr i32 GFX_Cl_ScatterGrid = 32;
constexpr i64 GFX_Cl_ScatterMaxCells = 65536;

// One sprite as the driver gets it: four corners in object space and an
// ARGB colour.
struct GFX_tdst_ScatterSprite {
  MATH_tdst_Vector ast_Corner[4];
  u32 ul_Color;
};
static_assert(sizeof(GFX_tdst_ScatterSprite) == 52);

// The working record of one layer draw.
struct GFX_tdst_ScatterWork {
  GDI_tdst_DisplayData* pst_DD;
  GRO_tdst_Geometry* pst_Geometry;
  u32 ul_LayerFlags;
  u16 auw_Point[3];
  u16 auw_UV[3];
  const MATH_tdst_Vector* pst_Points;
  const float (*pf_UVs)[2];
  i32 l_Sprites;
  GFX_tdst_ScatterVertex ast_Pool[GFX_Cl_ScatterPool];
  i32 l_PoolUsed;
  GFX_tdst_ScatterVertex* apst_Polygon[GFX_Cl_ScatterPool];
  i32 l_Count;
  MATH_tdst_Vector st_CameraPos;
  float f_Cot;
  MATH_tdst_Vector st_X, st_Y;  // screen axes in object space
  MATH_tdst_Vector ast_Plane[5];
  float af_PlaneDist[5];
  GFX_tdst_ScatterVertex st_Gu;  // per column (v x 32), all components
  GFX_tdst_ScatterVertex st_Gv;  // per row (u x 32), position only
  MATH_tdst_Vector st_Normal;    // the triangle's first point's normal
  float f_Cell;
  float f_Size;
  GFX_tdst_ScatterParams st_Params;
};

// Draws one layer of one element as scattered sprites; nothing when the
// geometry has no normals or the layer's texture has no descriptor.
void GFX_DrawSpriteLayer(GDI_tdst_DisplayData* dd, GRO_tdst_Geometry* geometry, GRO_tdst_MaterialLayer* layer,
                         GRO_tdst_Element* element);
// One triangle (the work record's point and UV indices).
void GFX_ScatterTriangle(GFX_tdst_ScatterWork* work);
// Splits the polygon at `threshold` of component 10: the part at or below it
// to `below`, the rest to `above` (either may be null). False when the
// work pool has no room for the new vertices.
bool GFX_ScatterClipPolygon(GFX_tdst_ScatterWork* work, GFX_tdst_ScatterVertex** polygon, i32 count,
                            float threshold, GFX_tdst_ScatterVertex** below, i32* nBelow,
                            GFX_tdst_ScatterVertex** above, i32* nAbove);
// Walks the work polygon row by row over integer u x 32.
void GFX_ScatterRasterPolygon(GFX_tdst_ScatterWork* work);
// Emits the sprites of row `row` between two vertices of equal u.
void GFX_ScatterSpan(GFX_tdst_ScatterWork* work, i32 row, const GFX_tdst_ScatterVertex& left,
                     const GFX_tdst_ScatterVertex& right);

// Component arithmetic on components 0-10.
void GFX_ScatterVertexStep(GFX_tdst_ScatterVertex* out, const GFX_tdst_ScatterVertex& a,
                           const GFX_tdst_ScatterVertex& g, float t);
void GFX_ScatterVertexGradient(GFX_tdst_ScatterVertex* out, const GFX_tdst_ScatterVertex& a,
                               const GFX_tdst_ScatterVertex& b, float s);
void GFX_ScatterVertexDelta(GFX_tdst_ScatterVertex* out, const GFX_tdst_ScatterVertex& a,
                            const GFX_tdst_ScatterVertex& b, float t, const GFX_tdst_ScatterVertex& c, float s);
void GFX_ScatterLerpVertex(GFX_tdst_ScatterVertex* out, const GFX_tdst_ScatterVertex& a,
                           const GFX_tdst_ScatterVertex& b, float t);

// The jitter tables (built on the first draw): T1, T2 within +-0.05, T3
// within +-0.5, each mirrored (entry 255 - i = entry i).
extern float GFX_gaf_ScatterT1[256];
extern float GFX_gaf_ScatterT2[256];
extern float GFX_gaf_ScatterT3[256];
extern bool GFX_gb_ScatterTablesBuilt;

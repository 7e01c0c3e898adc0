// Packed-colour arithmetic and the final colour pass of a lit geometry.
#include "gfx/color/color.h"

#include <algorithm>
#include <bit>

#include "gfx/gdi/gdi.h"
#include "gfx/mat/mat.h"

// Works on all four channels of a packed colour at once, building products from shifted copies and
// clamping sums through their carry bits. The finishing pass then applies ambient and geometry
// colours to the work buffer in place, using the same array helpers. COLOR_Scale reads the table,
// so COLOR_BuildScaleTable must have run before it.
u8 COLOR_gauc_ScaleTable[256];
bool COLOR_gb_ScaleTableBuilt = false;
u8 LIGHT_gb_RestrictDirectional = 0;

namespace {

// Keeps the low 8 - k bits of every byte after a shift right by k.
constexpr u32 kMasks[8] = {0xFFFFFFFFu, 0x7F7F7F7Fu, 0x3F3F3F3Fu, 0x1F1F1F1Fu,
                           0x0F0F0F0Fu, 0x07070707u, 0x03030303u, 0x01010101u};

// round(T x 256) mod 256: the low byte of the float T + 49152, whose last
// mantissa bit is worth 1/256.
u32 FractionBits(float t) { return std::bit_cast<u32>(t + 49152.0f) & 0xFFu; }

// Adds c / 2^k for each set bit of f. T = 0.75 gives f = 0xC0, so a channel of 200 becomes 100 +
// 50 = 150. The weights total at most 31/32, so no channel carries into the next.
u32 ScaleBits(u32 c, u32 f) {
  u32 result = 0;
  for (int k = 1; k <= 5; ++k) {
    if (f & (0x100u >> k)) result += (c >> k) & kMasks[k];
  }
  return result;
}

}  // namespace

void COLOR_BuildScaleTable() {
  for (int i = 0; i < 256; ++i) COLOR_gauc_ScaleTable[i] = static_cast<u8>(i);
  COLOR_gb_ScaleTableBuilt = true;
}

u32 COLOR_Blend(u32 a, u32 b, float t) {
  // The shifted sum never reaches a full weight, so the ends return the inputs exactly; this also
  // covers factors outside 0 to 1.
  if (t >= 0.98f) return b;
  if (t <= 0.02f) return a;
  const u32 f = FractionBits(t);
  u32 result = 0;
  for (int k = 1; k <= 7; ++k) result += (((f & (0x100u >> k)) ? b : a) >> k) & kMasks[k];
  return result;
}

u32 COLOR_Scale(u32 c, float t) {
  if (t >= 0.98f) return c;
  if (t <= 0.02f) return 0;
  return ScaleBits(c, COLOR_gauc_ScaleTable[FractionBits(t)]);
}

u32 COLOR_ScaleNoTable(u32 c, float t) {
  if (t >= 0.98f) return c;
  if (t <= 0.02f) return 0;
  return ScaleBits(c, FractionBits(t));
}

// Adds halves, so bit 7 of each byte tells of overflow and is spread over the whole byte: 200 +
// 100 gives 150, bit 7 set, result 255.
void COLOR_AddSaturate(u32* inout, u32 c) {
  const u32 b = ((c >> 1) & 0x7F7F7F7Fu) + ((*inout >> 1) & 0x7F7F7F7Fu);
  u32 s = (b & 0x80808080u) | ((b >> 1) & 0x40404040u);
  s |= s >> 2;
  *inout = s | (s >> 4) | (b << 1);
}

void COLOR_SubSaturate(u32* inout, u32 c) {
  // Complementing turns the clamp at 255 into one at 0: 100 - 150 becomes 155 + 150, clamped to
  // 255, then 0.
  u32 x = ~*inout;
  COLOR_AddSaturate(&x, c);
  *inout = ~x;
}

void COLOR_ModulateArray(const u32* src, const u32* factors, i32 count, u32* dst) {
  for (i32 i = 0; i < count; ++i) {
    const u32 s = src[i];
    const u32 f = factors[i];
    u32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const u32 channel = (((s >> shift) & 0xFFu) * ((f >> shift) & 0xFFu)) >> 8;
      result |= channel << shift;
    }
    dst[i] = result;
  }
}

void COLOR_AddArray(u32 c, const u32* src, i32 count, u32* dst) {
  for (i32 i = 0; i < count; ++i) {
    u32 x = src[i];
    COLOR_AddSaturate(&x, c);
    dst[i] = x;
  }
}

void COLOR_FinishVertexColors(i32 count, i32) {
  // Cleared before the early returns, so the restriction cannot carry over to the next object.
  LIGHT_gb_RestrictDirectional = 0;
  if (count < 1) return;
  count = std::min(count, COLOR_Cl_MaxVertexColors);
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  GRO_tdst_VertexWork* work = &GRO_gst_VertexWork;
  GRO_tdst_DrawState* ds = &GRO_gst_DrawState;
  u32* colors = work->aul_Colors;
  work->pul_Colors = colors;
  if (!dd) return;
  if ((dd->ul_CurrentDrawMask & 0x100u) && !(dd->ul_CurrentDrawMask & 0x40u)) {
    COLOR_AddArray(ds->ul_Ambient | 0xFF000000u, colors, count, colors);
  }
  if (!(dd->ul_DefaultDrawMask & 0x40u) && ds->pul_GeometryColors) {
    // The geometry's block is {count, colours}; a block shorter than the
    // points modulates only the points it has.
    const u32* block = ds->pul_GeometryColors;
    // Clamped while still unsigned, so a huge count cannot turn negative in the cast.
    const i32 n = std::min(count, static_cast<i32>(std::min<u32>(block[0], COLOR_Cl_MaxVertexColors)));
    COLOR_ModulateArray(colors, block + 1, n, colors);
  }
}

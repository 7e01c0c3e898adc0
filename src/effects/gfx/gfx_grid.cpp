// Effect type 7, the screen grid: up to 8 rows by 8 columns of flat cells,
// each showing one of eight palette colours, placed and sized in fractions
// of the viewport.
#include <cstddef>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx_overlays.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_screen_set.h"
#include "effects/gfx/gfx_types.h"

using namespace gfx_overlay;

namespace {

// The grid is kept as row heights, column widths, a palette, and one palette index per cell, so
// changing one palette entry recolours every cell that uses it. Simple parameters are described by
// table entries, while sizes and cells pass through GFX_GridSetVector, which checks their indices.
// GFX_GridDraw walks the rows and columns, adding up sizes from the origin, and puts all cells
// into one shared geometry for a single draw.
constexpr u16 Of(size_t offset) { return static_cast<u16>(offset); }
// Palette entries are 4 bytes apart, so Pal(3) lies 12 bytes past the first.
constexpr GFX_tdst_ParamEntry Pal(i32 i) {
  return {GFX_C_Field_Long, Of(offsetof(GFX_tdst_Grid, aul_Palette) + 4 * static_cast<size_t>(i))};
}
constexpr GFX_tdst_ParamEntry kSetter{GFX_C_Field_Setter, 0};

// A count as drawn: the arrays hold 8.
i32 Limited(i8 count) { return count < 0 ? 0 : (count > GFX_Cl_GridMax ? GFX_Cl_GridMax : count); }

// x = -1 sets every size; 0-7 sets one; other indices are ignored.
void SetSize(float* sizes, const MATH_tdst_Vector* v) {
  const i32 index = GFX_Truncate(v->x);
  if (index == -1) {
    for (i32 i = 0; i < GFX_Cl_GridMax; ++i) sizes[i] = v->y;
  } else if (index >= 0 && index < GFX_Cl_GridMax) {
    sizes[index] = v->y;
  }
}

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_GridInts[11] = {
    {GFX_C_Field_Short, Of(offsetof(GFX_tdst_Grid, uw_Data))},
    {GFX_C_Field_Byte, Of(offsetof(GFX_tdst_Grid, uc_NbRows))},
    {GFX_C_Field_Byte, Of(offsetof(GFX_tdst_Grid, uc_NbColumns))},
    Pal(0), Pal(1), Pal(2), Pal(3), Pal(4), Pal(5), Pal(6), Pal(7)};
// The first entry covers a whole vector, so it sets f_OriginX and the two floats after it in the
// record. The other three are ids 7201 to 7203 below.
const GFX_tdst_ParamEntry GFX_gast_GridVectors[4] = {
    {GFX_C_Field_Vector, Of(offsetof(GFX_tdst_Grid, f_OriginX))}, kSetter, kSetter, kSetter};

void* GFX_GridCreate() {
  auto* g = static_cast<GFX_tdst_Grid*>(MEM_AllocZeroed(sizeof(GFX_tdst_Grid)));
  // With these defaults the grid covers 0.8 of the viewport each way, and the zeroed cells all
  // show palette entry 0.
  g->uc_NbRows = 8;
  g->uc_NbColumns = 8;
  for (i32 i = 0; i < GFX_Cl_GridMax; ++i) {
    g->aul_Palette[i] = 0xFFFFFFFFu;
    g->af_RowHeight[i] = 0.1f;
    g->af_ColumnWidth[i] = 0.1f;
  }
  return g;
}

void GFX_GridSetVector(void* data, i32 id, const MATH_tdst_Vector* value) {
  auto* g = static_cast<GFX_tdst_Grid*>(data);
  if (id == 7201) SetSize(g->af_RowHeight, value);
  if (id == 7202) SetSize(g->af_ColumnWidth, value);
  if (id == 7203) {
    // The vector carries row, column and colour index in x, y and z. A cell outside the 8 by 8
    // array is ignored, while the colour index wraps: 9 becomes 1.
    const i32 row = GFX_Truncate(value->x), column = GFX_Truncate(value->y);
    if (row < 0 || row >= GFX_Cl_GridMax || column < 0 || column >= GFX_Cl_GridMax) return;
    g->auc_Cell[row][column] = static_cast<u8>(GFX_Truncate(value->z) & 7);
  }
}

i32 GFX_GridDraw(void* data) {
  auto* g = static_cast<GFX_tdst_Grid*>(data);
  // Limiting the counts here keeps every index below inside the arrays, and n at 64 or less. A
  // negative count draws nothing.
  const i32 rows = Limited(g->uc_NbRows), columns = Limited(g->uc_NbColumns);
  const u32 n = static_cast<u32>(rows * columns);
  Viewport v;
  if (n == 0 || !CurrentViewport(&v)) return 1;
  gfx_particles::PrepareQuads(n, 0);
  MATH_tdst_Vector* points = gfx_particles::Points();
  u32* colors = gfx_particles::Colors();
  GRO_tdst_Element* e = gfx_particles::Element();
  const float z = g->f_Depth;
  u32 q = 0;
  // In a viewport 480 high starting at 0, an origin of 0.1 and a first row height of 0.1 place
  // that row from 48 to 96.
  float y = v.T + v.H * g->f_OriginY;
  for (i32 r = 0; r < rows; ++r) {
    const float y1 = y + v.H * g->af_RowHeight[r];
    float x = v.L + v.W * g->f_OriginX;
    for (i32 c = 0; c < columns; ++c, ++q) {
      const float x1 = x + v.W * g->af_ColumnWidth[c];
      const u32 color = g->aul_Palette[g->auc_Cell[r][c] & 7];
      MATH_tdst_Vector* p = points + 4 * q;
      p[0] = ScreenPoint(x, y, z);
      p[1] = ScreenPoint(x1, y, z);
      p[2] = ScreenPoint(x1, y1, z);
      p[3] = ScreenPoint(x, y1, z);
      // The same colour on all four corners keeps the cell flat.
      for (u32 k = 0; k < 4; ++k) colors[4 * q + k] = color;
      gfx_particles::StripQuad(e, q);
      // The next cell starts at exactly the edge this one ended on, so no gap opens between
      // columns; rows do the same with y1.
      x = x1;
    }
    y = y1;
  }
  gfx_particles::DrawShared(gfx_particles::kDF_Cleared, gfx_particles::kDF_Set);
  return 1;
}

// Effect type 1, the beam ribbon: one quad textured once along its length,
// or, with end caps, a middle part and two caps whose outer edges fade out
// and whose texture repeats every 10 units.
#include "effects/gfx/gfx_beam.h"

#include <cstddef>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx_param_entry.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "effects/gfx/gfx_types.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"

using namespace gfx_entries;
using namespace gfx_particles;

namespace {

// Length over which the capped ribbon's texture repeats once.
constexpr float kTextureLength = 10.0f;

// The segment, and the side vector that turns the ribbon towards the
// camera; false when both ends coincide (nothing to draw).
bool Axes(const GFX_tdst_Beam* b, MATH_tdst_Vector* D, MATH_tdst_Vector* S) {
  *D = Sub(b->st_B, b->st_A);
  if (MATH_IsNullVector(D)) return false;
  MATH_tdst_Vector C;
  if (!CameraPosition(&C)) return false;
  const MATH_tdst_Vector AC = Sub(C, b->st_A);
  // Ends so close that D . D underflows to 0 take the first end as the
  // closest point (never 0 / 0).
  const float dd = MATH_DotProduct(D, D);
  const float t = dd > 0.0f ? MATH_DotProduct(D, &AC) / dd : 0.0f;
  MATH_tdst_Vector P;
  if (t < 0.0f)
    P = b->st_A;
  else if (t > 1.0f)
    P = b->st_B;
  else
    MATH_AddScaleVector(&P, &b->st_A, D, t);
  const MATH_tdst_Vector R = Sub(P, C);
  MATH_CrossProduct(S, D, &R);
  if (MATH_IsNullVector(S))
    *S = Scale(b->st_Side, b->f_Width);
  else
    MATH_SetNormVector(S, S, b->f_Width);
  return true;
}

// The ribbon's draw, with the shared colours lent to the shared visual.
void Draw() {
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(GFX_gpst_SharedObject);
  visual->pul_VertexColors = GFX_gpul_SharedColors;
  DrawShared(kDF_Cleared, kDF_Set);
  visual->pul_VertexColors = nullptr;
}

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_BeamFloats[2] = {F(offsetof(GFX_tdst_Beam, f_Width)),
                                                     F(offsetof(GFX_tdst_Beam, f_CapLength))};
const GFX_tdst_ParamEntry GFX_gast_BeamInts[1] = {{GFX_C_Field_Long, Of(offsetof(GFX_tdst_Beam, ul_Color))}};
const GFX_tdst_ParamEntry GFX_gast_BeamVectors[3] = {V(offsetof(GFX_tdst_Beam, st_A)), V(offsetof(GFX_tdst_Beam, st_B)),
                                                      V(offsetof(GFX_tdst_Beam, st_Side))};

void* GFX_BeamCreate() {
  auto* b = static_cast<GFX_tdst_Beam*>(MEM_AllocZeroed(sizeof(GFX_tdst_Beam)));
  b->st_A = {-10.0f, 0.0f, 0.0f};
  b->st_B = {10.0f, 10.0f, 0.0f};
  b->st_Side = {0.0f, 0.0f, 1.0f};
  b->f_Width = 0.1f;
  b->ul_Color = 0xFFFFFFFFu;
  b->f_CapLength = 0.0f;
  return b;
}

void GFX_BeamDraw(void* data) {
  auto* b = static_cast<GFX_tdst_Beam*>(data);
  if (b->f_CapLength > 0.0f) {
    GFX_BeamDrawCapped(b);
    return;
  }
  MATH_tdst_Vector D, S;
  if (!Axes(b, &D, &S)) return;
  GFX_PrepareSharedGeometry1(4, 4, 2, 1);
  Element()->l_MaterialId = 0;
  MATH_tdst_Vector* p = Points();
  p[0] = Add(b->st_A, S);
  p[1] = Sub(b->st_A, S);
  p[2] = Sub(b->st_B, S);
  p[3] = Add(b->st_B, S);
  gfx_screen::SetColors(0, 4, b->ul_Color);
  gfx_screen::SetUV(0, 0.0f, 0.0f);
  gfx_screen::SetUV(1, 0.0f, 1.0f);
  gfx_screen::SetUV(2, 1.0f, 1.0f);
  gfx_screen::SetUV(3, 1.0f, 0.0f);
  StripQuad(Element(), 0);
  Draw();
}

void GFX_BeamDrawCapped(GFX_tdst_Beam* b) {
  MATH_tdst_Vector D, S;
  if (!Axes(b, &D, &S)) return;
  const float L = MATH_NormVector(&D);
  float c = b->f_CapLength;
  float m = L - 2.0f * c;
  if (m < 0.0f) {
    m = 0.0f;
    c = L / 2.0f;
  }
  MATH_tdst_Vector U;
  MATH_SetNormVector(&U, &D, c);
  const MATH_tdst_Vector A1 = Add(b->st_A, U);
  const MATH_tdst_Vector B1 = Sub(b->st_B, U);

  GFX_PrepareSharedGeometry1(8, 8, 6, 1);
  GRO_tdst_Element* e = Element();
  e->l_MaterialId = 0;
  MATH_tdst_Vector* p = Points();
  p[0] = Add(A1, S);
  p[1] = Sub(A1, S);
  p[2] = Sub(B1, S);
  p[3] = Add(B1, S);
  p[4] = Add(b->st_A, S);
  p[5] = Sub(b->st_A, S);
  p[6] = Sub(b->st_B, S);
  p[7] = Add(b->st_B, S);
  gfx_screen::SetColors(0, 4, b->ul_Color);
  gfx_screen::SetColors(4, 8, b->ul_Color & 0x00FFFFFFu);
  const float r = m / kTextureLength;
  const float k = c / kTextureLength;
  gfx_screen::SetUV(0, 0.0f, 0.0f);
  gfx_screen::SetUV(1, 0.0f, 1.0f);
  gfx_screen::SetUV(2, r, 1.0f);
  gfx_screen::SetUV(3, r, 0.0f);
  gfx_screen::SetUV(4, -k, 0.0f);
  gfx_screen::SetUV(5, -k, 1.0f);
  gfx_screen::SetUV(6, k + r, 1.0f);
  gfx_screen::SetUV(7, k + r, 0.0f);
  static constexpr u16 kTris[6][3] = {{0, 1, 2}, {2, 3, 0}, {4, 5, 1}, {1, 0, 4}, {3, 2, 6}, {6, 7, 3}};
  for (u32 i = 0; i < 6; ++i) gfx_screen::SetTriangle(e, i, kTris[i][0], kTris[i][1], kTris[i][2]);
  Draw();
}

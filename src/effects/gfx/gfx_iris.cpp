// Effect type 15, the iris shutter: eight square blades hinged on the circle
// through the viewport's corners turn in towards the centre, hold, and turn
// back out.
#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_overlays.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_types.h"

using namespace gfx_overlay;

namespace {

// Each draw adds the frame time to the effect's own clock, turns that clock and the four phase
// values into one turning value v, and builds eight quads of side F in the shared particle
// geometry, F being half the viewport's diagonal. Points and colours must be filled in before the
// shared draw. GFX_IrisDraw returns 0 when PhaseEnvelope fails and 1 otherwise, drawn or not.
constexpr u16 Of(size_t offset) { return static_cast<u16>(offset); }
constexpr GFX_tdst_ParamEntry F(size_t offset) { return {GFX_C_Field_Float, Of(offset)}; }

constexpr float kDepth = 0.055f;
constexpr u32 kBlades = 8;

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_IrisFloats[4] = {
    F(offsetof(GFX_tdst_Iris, af_Phase[0])), F(offsetof(GFX_tdst_Iris, af_Phase[1])),
    F(offsetof(GFX_tdst_Iris, af_Phase[2])), F(offsetof(GFX_tdst_Iris, af_Phase[3]))};
const GFX_tdst_ParamEntry GFX_gast_IrisInts[1] = {{GFX_C_Field_Long, Of(offsetof(GFX_tdst_Iris, ul_Color))}};

void* GFX_IrisCreate() { return MEM_AllocZeroed(sizeof(GFX_tdst_Iris)); }

i32 GFX_IrisDraw(void* data) {
  auto* s = static_cast<GFX_tdst_Iris*>(data);
  // The clock moves before the viewport test, so the phases run on while there is no viewport.
  s->f_Time += ENG_gf_FrameTime;
  float v;
  if (!PhaseEnvelope(s->af_Phase, 4, s->f_Time, &v)) return 0;

  Viewport vp;
  if (!CurrentViewport(&vp)) return 1;
  const float cx = vp.L + vp.W / 2.0f, cy = vp.T + vp.H / 2.0f;
  const float F = MATH_FastSqrt(vp.W * vp.W + vp.H * vp.H) / 2.0f;

  gfx_particles::PrepareQuads(kBlades, 0);
  MATH_tdst_Vector* points = gfx_particles::Points();
  u32* colors = gfx_particles::Colors();
  GRO_tdst_Element* e = gfx_particles::Element();
  for (u32 j = 0; j < kBlades; ++j) {
    const float a = static_cast<float>(j) * 0.7853982f;
    // At v = 0 edge e1 points straight out from the hinge, leaving the square outside the circle.
    // At v = 1 it has turned a quarter and e2 ends on the centre: blade 0 has its hinge at (cx +
    // F, cy) and e2 = (-F, 0).
    const float b = a - v * 1.5707964f;
    const float hx = cx + F * MATH_FastCos(a), hy = cy + F * MATH_FastSin(a);
    const float e1x = F * MATH_FastCos(b), e1y = F * MATH_FastSin(b);
    const float e2x = F * MATH_FastSin(b), e2y = -(F * MATH_FastCos(b));
    MATH_tdst_Vector* p = points + 4 * j;
    p[0] = ScreenPoint(hx, hy, kDepth);
    p[1] = ScreenPoint(hx + e1x, hy + e1y, kDepth);
    p[2] = ScreenPoint(hx + e1x + e2x, hy + e1y + e2y, kDepth);
    p[3] = ScreenPoint(hx + e2x, hy + e2y, kDepth);
    for (u32 k = 0; k < 4; ++k) colors[4 * j + k] = s->ul_Color;
    gfx_particles::StripQuad(e, j);
  }
  gfx_particles::DrawShared(gfx_particles::kDF_Cleared, gfx_particles::kDF_Set);
  return 1;
}

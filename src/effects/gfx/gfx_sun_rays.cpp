// Effect type 18, sun rays.
#include "effects/gfx/gfx_sun_rays.h"

#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_occlusion.h"
#include "effects/gfx/gfx_param_entry.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "effects/gfx/gfx_screen_set.h"
#include "effects/gfx/gfx_types.h"
#include "gfx/color/color.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"

using namespace gfx_entries;
using namespace gfx_particles;

namespace {

// Generation fills a table of rays with random angle, length and width, and each draw tests the
// occlusion, eases eight sector intensities towards it and builds one triangle per visible ray.
// The link between these steps is the numbering: history bit k, intensity k and ray sector k all
// stand for the direction at k times 45 degrees. A ray between two such directions blends their
// colours. The intensities and the last position persist between draws, so the fade depends on the
// draw being called every frame.
constexpr float kTwoPi = 6.2831855f;
constexpr float kSectorAngle = 0.7853982f;
constexpr u32 kDF_SunCleared = 0x20u | 0x100u | 0x01000000u;
constexpr u32 kDF_SunSet = 0x800u;
constexpr i32 kSunSortList = 1;

struct Step {
  float x, y;
};
// From sample to sample (they add up): eight points of an octagon around
// the centre, from (1, 0) turning by about 45 degrees.
constexpr Step kRingSteps[8] = {{1, 0},     {-0.3f, 0.7f},  {-0.7f, 0.3f}, {-0.7f, -0.3f},
                                {-0.3f, -0.7f}, {0.3f, -0.7f}, {0.7f, -0.3f}, {0.7f, 0.3f}};

void MakeRay(GFX_tdst_Ray* r, float base, float jitter, float lenMin, float lenMax, float widthMin, float widthMax) {
  float angle = base + MATH_RandFloat(-jitter, jitter);
  // Jitter around a base of 0 can go negative, and one turn is added to keep the sector number
  // positive. An angle of -0.1 becomes about 6.183, which is 7.87 sectors: sector 7, next sector 0
  // and a fraction of 0.87.
  if (angle < 0.0f) angle += kTwoPi;
  const float q = angle / kSectorAngle;
  const i32 t = GFX_Truncate(q);
  r->uc_Sector = static_cast<u8>(t & 7);
  r->uc_NextSector = static_cast<u8>((t + 1) & 7);
  r->f_Frac = q - static_cast<float>(t & 7);
  r->f_Cos = MATH_FastCos(angle);
  r->f_Sin = MATH_FastSin(angle);
  r->f_Length = MATH_RandFloat(lenMin, lenMax);
  r->f_Width = MATH_RandFloat(widthMin, widthMax);
}

// The rays drawn: the count as the generation left it, or as a script set
// it, within the table.
i32 DrawnRays(const GFX_tdst_SunRays* s) {
  if (s->l_NbRays < 0) return 0;
  // A script can raise the count without a new generation; the entries then reached hold older
  // rays, or zeros, which give a triangle without area.
  return s->l_NbRays > GFX_Cl_MaxSunRays ? GFX_Cl_MaxSunRays : s->l_NbRays;
}

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_SunRaysFloats[14] = {
    F(offsetof(GFX_tdst_SunRays, f_Jitter1)),    F(offsetof(GFX_tdst_SunRays, f_LenMin1)),
    F(offsetof(GFX_tdst_SunRays, f_LenMax1)),    F(offsetof(GFX_tdst_SunRays, f_WidthMin1)),
    F(offsetof(GFX_tdst_SunRays, f_WidthMax1)),  F(offsetof(GFX_tdst_SunRays, f_Jitter2)),
    F(offsetof(GFX_tdst_SunRays, f_LenMin2)),    F(offsetof(GFX_tdst_SunRays, f_LenMax2)),
    F(offsetof(GFX_tdst_SunRays, f_WidthMin2)),  F(offsetof(GFX_tdst_SunRays, f_WidthMax2)),
    F(offsetof(GFX_tdst_SunRays, f_RayScale)),   F(offsetof(GFX_tdst_SunRays, f_RingRadius)),
    F(offsetof(GFX_tdst_SunRays, f_FadeTime)),   F(offsetof(GFX_tdst_SunRays, f_Distance))};
// The first entry has no field: it goes through the setter, which generates the rays anew. The
// others are plain fields, so a new ray count or jitter changes the layout only at the next
// generation.
const GFX_tdst_ParamEntry GFX_gast_SunRaysInts[5] = {
    {GFX_C_Field_Setter, 0}, L(offsetof(GFX_tdst_SunRays, l_NbRays)), L(offsetof(GFX_tdst_SunRays, ul_Color)),
    L(offsetof(GFX_tdst_SunRays, ul_Flags)), {GFX_C_Field_Byte, Of(offsetof(GFX_tdst_SunRays, uc_Hidden))}};
const GFX_tdst_ParamEntry GFX_gast_SunRaysVectors[1] = {{GFX_C_Field_Vector, Of(offsetof(GFX_tdst_SunRays, st_Pos))}};

void* GFX_SunRaysCreate() {
  // Zeroed: the colour (nothing drawn until a script sets it), the history
  // (every sample visible) and the last position start at 0.
  auto* s = static_cast<GFX_tdst_SunRays*>(MEM_AllocZeroed(sizeof(GFX_tdst_SunRays)));
  s->f_Jitter1 = 0.2f;
  s->f_LenMin1 = 10.0f;
  s->f_LenMax1 = 15.0f;
  s->f_WidthMin1 = 1.0f;
  s->f_WidthMax1 = 2.0f;
  s->f_Jitter2 = 0.2f;
  s->f_LenMin2 = 2.0f;
  s->f_LenMax2 = 4.0f;
  s->f_WidthMin2 = 2.0f;
  s->f_WidthMax2 = 3.0f;
  s->f_RayScale = 3.0f;
  s->f_RingRadius = 1.0f;
  s->f_FadeTime = 0.1f;
  s->f_Distance = 10.0f;
  s->l_NbRays = 32;
  s->ul_Flags = GFX_Cul_Sun_WorldPos | GFX_Cul_Sun_Occlusion;
  // Has to follow the settings above, since the table is built from them.
  GFX_SunRaysGenerate(s);
  // With the occlusion test on, the sectors start dark and fade in over the first frames.
  const float start = (s->ul_Flags & GFX_Cul_Sun_Occlusion) ? 0.0f : 1.0f;
  for (float& i : s->af_Intensity) i = start;
  return s;
}

void GFX_SunRaysSetParam(void* data, i32 id, i32) {
  // Only 18100 does anything, and its value is ignored.
  if (id == 18100) GFX_SunRaysGenerate(static_cast<GFX_tdst_SunRays*>(data));
}

void GFX_SunRaysGenerate(GFX_tdst_SunRays* s) {
  // Rays are made in pairs, so an odd count loses one: 7 becomes 6, and 1 becomes 0, which
  // generates nothing. A negative count also stops here and is drawn as 0.
  s->l_NbRays &= ~1;
  if (s->l_NbRays > GFX_Cl_MaxSunRays) s->l_NbRays = GFX_Cl_MaxSunRays;
  if (s->l_NbRays < 1) return;
  // With 32 rays there are 16 directions, 22.5 degrees apart.
  const float step = kTwoPi / static_cast<float>(s->l_NbRays / 2);
  float base = 0.0f;
  for (i32 p = 0; p < s->l_NbRays / 2; ++p) {
    // Both families share the base direction but have their own jitter, length and width; the
    // first takes the even entries and the second the odd ones.
    MakeRay(&s->ast_Rays[2 * p], base, s->f_Jitter1, s->f_LenMin1, s->f_LenMax1, s->f_WidthMin1, s->f_WidthMax1);
    MakeRay(&s->ast_Rays[2 * p + 1], base, s->f_Jitter2, s->f_LenMin2, s->f_LenMax2, s->f_WidthMin2, s->f_WidthMax2);
    base += step;
  }
}

void GFX_SunRaysTestOcclusion(GFX_tdst_SunRays* s) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  // Moves the last frame's bits into the high half and leaves the low half clear, so the code
  // below only has to set the bits of occluded samples.
  s->ul_History <<= 16;
  // Without a display every sample counts as occluded.
  if (!dd) {
    s->ul_History |= GFX_Cul_Sun_RingBits | GFX_Cul_Sun_CentreBit;
    return;
  }
  const CAM_tdst_Camera* cam = &dd->st_Camera;
  const MATH_tdst_Matrix* view = dd->st_MatrixStack.pst_Top;
  MATH_tdst_Vector screen;
  CAM_ProjectPoints(&screen, &s->st_Pos, 1, cam, view);
  if (screen.z < 0.0f) {
    // The draw returns on this bit before it touches the intensities, so they stay as they are
    // until the point is in front again.
    s->ul_Flags |= GFX_Cul_Sun_Behind;
    s->ul_History |= GFX_Cul_Sun_RingBits | GFX_Cul_Sun_CentreBit;
    return;
  }
  s->ul_Flags &= ~GFX_Cul_Sun_Behind;
  const gfx_occlusion::Rect rect = gfx_occlusion::ScreenRect(dd);
  MATH_tdst_Vector Pv;
  MATH_TransformVertex(&Pv, view, &s->st_Pos);
  if (!gfx_occlusion::Visible(dd, rect, screen, Pv.z)) s->ul_History |= GFX_Cul_Sun_CentreBit;
  // The ring is laid out in view space at the depth of the centre, so it always faces the camera.
  // Q must not be reset in the loop: with a radius of 2, sample 0 is at (2, 0) from the centre,
  // and the next step of (-0.6, 1.4) leads to (1.4, 1.4).
  MATH_tdst_Vector Q = Pv;
  for (u32 k = 0; k < 8; ++k) {
    Q.x += kRingSteps[k].x * s->f_RingRadius;
    Q.y += kRingSteps[k].y * s->f_RingRadius;
    MATH_tdst_Vector at;
    CAM_ProjectViewPoints(&at, &Q, 1, cam);
    if (!gfx_occlusion::Visible(dd, rect, at, Pv.z)) s->ul_History |= 1u << k;
  }
}

void GFX_SunRaysDraw(void* data) {
  auto* s = static_cast<GFX_tdst_SunRays*>(data);
  // Hiding marks all samples occluded instead of skipping the draw, so the rays fade out rather
  // than vanish.
  if (s->uc_Hidden)
    s->ul_History = (s->ul_History << 16) | GFX_Cul_Sun_RingBits | GFX_Cul_Sun_CentreBit;
  else if (s->ul_Flags & GFX_Cul_Sun_Occlusion)
    GFX_SunRaysTestOcclusion(s);
  if (s->ul_Flags & GFX_Cul_Sun_Behind) return;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) return;
  const MATH_tdst_Matrix& cam = dd->st_Camera.st_Matrix;

  MATH_tdst_Vector C = s->st_Pos;
  if (!(s->ul_Flags & GFX_Cul_Sun_WorldPos)) {
    // For a sky centre only the direction from the camera to st_Pos counts. With the camera at the
    // origin, st_Pos at (0, 100, 0) and a distance of 10, the rays are centred on (0, 10, 0).
    MATH_tdst_Vector dir = Sub(s->st_Pos, cam.T);
    MATH_SetNormVector(&dir, &dir, s->f_Distance);
    C = Add(cam.T, dir);
  }

  // Sector targets from this frame's bits.
  const u32 ring = s->ul_History & GFX_Cul_Sun_RingBits;
  float v[8];
  for (u32 k = 0; k < 8; ++k) v[k] = (ring & (1u << k)) ? 0.0f : 1.0f;
  // A covered centre halves all sectors but does not put them out.
  const float centre = (s->ul_History & GFX_Cul_Sun_CentreBit) ? 0.5f : 1.0f;
  const MATH_tdst_Vector moved = Sub(s->st_Pos, s->st_LastPos);
  const float d = MATH_NormVector(&moved);
  s->st_LastPos = s->st_Pos;
  // K is the number of frames the fade is spread over. At rest, or with the ring wholly clear or
  // wholly covered, it comes from time: 0.1 s at 0.02 s per frame gives 5, so a fifth of the gap
  // is closed per frame. When the point moves across an edge it comes from distance: a radius of 1
  // and a move of 0.25 give 4.
  const float K = (d == 0.0f || ring == 0 || ring == GFX_Cul_Sun_RingBits) ? s->f_FadeTime / ENG_gf_FrameTime
                                                                            : s->f_RingRadius / d;
  u32 colors[8];
  bool any = false;
  for (u32 k = 0; k < 8; ++k) {
    // Each sector is smoothed with its two neighbours. If only sample k is occluded, sector k aims
    // at 0.5, the ones beside it at 0.75 and the rest at 1, before the centre factor.
    const float target = (2.0f * v[k] + v[(k + 7) & 7] + v[(k + 1) & 7]) / 4.0f * centre;
    float& i = s->af_Intensity[k];
    // No usable time constant (a fade time of 0, or 0 over a frame time of
    // 0): the target at once, never a division by zero.
    if (!(K > 0.0f))
      i = target;
    else
      i += (target - i) / K;
    // A K below 1, from a move longer than the radius or a frame longer than the fade time, steps
    // past the target, so the result has to be clamped.
    if (i < 0.0f) i = 0.0f;
    if (i > 1.0f) i = 1.0f;
    colors[k] = COLOR_Blend(0, s->ul_Color, i);
    any = any || colors[k] != 0;
  }
  // Leaves only after the loop, so the fade goes on while nothing is bright enough to draw.
  if (!any) return;

  const i32 nbRays = DrawnRays(s);
  if (nbRays == 0) return;
  GFX_PrepareSharedGeometry1(3 * static_cast<u32>(nbRays), 3, static_cast<u32>(nbRays), 1);
  GRO_tdst_Element* e = Element();
  e->l_MaterialId = 0;
  gfx_screen::SetUV(0, 0.5f, 0.0f);
  gfx_screen::SetUV(1, 0.0f, 1.0f);
  gfx_screen::SetUV(2, 1.0f, 1.0f);
  const MATH_tdst_Vector& X = cam.I;
  const MATH_tdst_Vector& Y = cam.J;
  MATH_tdst_Vector* pts = Points();
  u32* out = Colors();
  u32 n = 0, tri = 0;
  for (i32 r = 0; r < nbRays; ++r) {
    const GFX_tdst_Ray& ray = s->ast_Rays[r];
    const u32 color = COLOR_Blend(colors[ray.uc_Sector & 7], colors[ray.uc_NextSector & 7], ray.f_Frac);
    // Dark rays take no room: n and tri advance only for rays that are written, and the triangle
    // count is cut to match after the loop.
    if (color == 0) continue;
    const MATH_tdst_Vector D = Scale(Add(Scale(Y, ray.f_Sin), Scale(X, ray.f_Cos)), ray.f_Length);
    // W is at right angles to D in the camera plane, so the base is twice the ray's width.
    const MATH_tdst_Vector W = Scale(Sub(Scale(X, ray.f_Sin), Scale(Y, ray.f_Cos)), ray.f_Width);
    const MATH_tdst_Vector tip = AddScale(C, D, s->f_RayScale);
    // The point of the triangle lies one length behind the centre and the base f_RayScale lengths
    // beyond it. A length of 10 and a scale of 3 give a sliver 40 long, which crosses the centre
    // at a quarter of its base width.
    pts[n] = Sub(C, D);
    pts[n + 1] = Sub(tip, W);
    pts[n + 2] = Add(tip, W);
    out[n] = out[n + 1] = out[n + 2] = color;
    gfx_screen::SetTriangle(e, tri++, static_cast<u16>(n), static_cast<u16>(n + 1), static_cast<u16>(n + 2), 0, 1, 2);
    n += 3;
  }
  e->l_NbTriangles = static_cast<i32>(tri);
  GDI_gpst_CurrentDisplayList = &GDI_gast_DisplayLists[kSunSortList];
  DrawShared(kDF_SunCleared, kDF_SunSet);
}

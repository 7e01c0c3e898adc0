// Effect type 2, the lightning bolt.
#include "effects/gfx/gfx_lightning.h"

#include <bit>
#include <cmath>
#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_param_entry.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "effects/gfx/gfx_types.h"
#include "engine/eng/eng.h"
#include "gfx/gdi/gdi.h"
#include "platform/crt.h"

using namespace gfx_entries;
using namespace gfx_particles;

namespace {

// Keeps an array of displaced points between two ends and turns it into a strip of vertex pairs on
// each visible draw. GFX_LightningDraw advances the clock, has GFX_LightningResize match the array
// to the wanted count, and lets GFX_LightningJitter move the points before it reads them. Pair 0
// is the start, pair k + 1 is point k and pair N + 1 is the end. Growing and vanishing leave the
// array alone: they move one pair and cut the triangle count. The midpoint scheme relies on a
// count of the form 2^k - 1.
constexpr float kPi = 6.2831855f / 2.0f;
// Ends closer than this to the camera plane count as behind it.
constexpr float kNearPlane = 0.01f;
// The drawing flags around the draw.
constexpr u32 kDF_BoltCleared = 0x20u | 0x100u;
constexpr u32 kDF_BoltSet = 0x800u;

float R01() { return static_cast<float>(plat::Rand()) / 32767.0f; }

// The nearer of 2^k - 1 and 2^(k+1) - 1 around n (2^k <= n < 2^(k+1)); the
// larger on a tie.
i32 RoundCount(i32 n) {
  // n must be above zero, or k would be -1 and the shifts invalid. For 10 the choices are 7 and
  // 15, at distances 3 and 5, giving 7; 11 is a tie and gives 15. The 64-bit shifts keep 2^31 from
  // overflowing for the largest counts.
  const i32 k = 31 - std::countl_zero(static_cast<u32>(n));
  const i64 lo = (i64{1} << k) - 1;
  const i64 hi = (i64{1} << (k + 1)) - 1;
  return static_cast<i32>(n - lo < hi - n ? lo : hi);
}

void StraightLine(GFX_tdst_BoltPoint* p, i32 n) {
  // Three points get the places 0.25, 0.5 and 0.75, leaving 0 and 1 to the ends.
  for (i32 j = 0; j < n; ++j) p[j] = {0.0f, 0.0f, static_cast<float>(j + 1) / static_cast<float>(n + 1)};
}

// Position along the line of point i, with the start (-1) and end (n).
float TAt(const GFX_tdst_Lightning* b, i32 i) {
  if (i < 0) return 0.0f;
  if (i >= b->l_NbAllocated) return 1.0f;
  return b->dst_Points[i].f_T;
}

// The first point at or past s along the line (n when none), and where s
// lies between it and the one before.
i32 PointAt(const GFX_tdst_Lightning* b, float s, float* frac) {
  i32 i = 0;
  while (i < b->l_NbAllocated && !(b->dst_Points[i].f_T >= s)) ++i;
  // With places 0.25, 0.5, 0.75 and s = 0.6, i is 2 and the fraction is (0.6 - 0.5) / 0.25 = 0.4.
  const float t0 = TAt(b, i - 1);
  *frac = (s - t0) / (TAt(b, i) - t0);
  return i;
}

bool BothBehind(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) { return a.z < kNearPlane && b.z < kNearPlane; }
// A segment with one end inside the plane is kept, as part of it may show.
bool BothOutside(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, const MATH_tdst_Vector& plane) {
  return MATH_DotProduct(&a, &plane) < 0.0f && MATH_DotProduct(&b, &plane) < 0.0f;
}

}  // namespace

// The order follows the numbers beside the fields in the header, 2000 to 2005; the next two tables
// do the same from 2100 and 2200.
const GFX_tdst_ParamEntry GFX_gast_LightningFloats[6] = {
    F(offsetof(GFX_tdst_Lightning, f_Width)),     F(offsetof(GFX_tdst_Lightning, f_Amplitude)),
    F(offsetof(GFX_tdst_Lightning, f_Clock)),     F(offsetof(GFX_tdst_Lightning, f_GrowTime)),
    F(offsetof(GFX_tdst_Lightning, f_VanishTime)), F(offsetof(GFX_tdst_Lightning, f_EndTime))};
const GFX_tdst_ParamEntry GFX_gast_LightningInts[3] = {L(offsetof(GFX_tdst_Lightning, l_NbPoints)),
                                                        L(offsetof(GFX_tdst_Lightning, ul_Flags)),
                                                        L(offsetof(GFX_tdst_Lightning, ul_Color))};
const GFX_tdst_ParamEntry GFX_gast_LightningVectors[3] = {V(offsetof(GFX_tdst_Lightning, st_Start)),
                                                           V(offsetof(GFX_tdst_Lightning, st_End)),
                                                           V(offsetof(GFX_tdst_Lightning, st_Bend))};

void* GFX_LightningCreate() {
  auto* b = static_cast<GFX_tdst_Lightning*>(MEM_AllocZeroed(sizeof(GFX_tdst_Lightning)));
  b->st_Start = {-10.0f, -10.0f, 3.0f};
  b->st_End = {10.0f, 10.0f, 3.0f};
  b->st_Bend = {0.0f, 0.0f, 1.0f};
  b->f_Width = 0.1f;
  b->f_Amplitude = 2.0f;
  b->f_Clock = 0.0f;
  b->f_GrowTime = 0.0f;
  // These two times are too large for the clock to reach, so by default the bolt neither vanishes
  // nor ends. The zero grow time makes it full length at once.
  b->f_VanishTime = 3.4028220e38f;
  b->f_EndTime = 3.4028220e38f;
  b->l_NbPoints = 15;
  b->ul_Flags = 0;
  // Differs from l_NbPoints, which makes the first draw allocate the array.
  b->l_NbAllocated = 0;
  b->ul_Color = 0xFFFFFFFFu;
  b->dst_Points = nullptr;
  return b;
}

void GFX_LightningDestroy(void* data) {
  auto* b = static_cast<GFX_tdst_Lightning*>(data);
  // Frees the point array but not the bolt itself.
  MEM_Free(b->dst_Points);
  b->dst_Points = nullptr;
  b->l_NbAllocated = 0;
}

void GFX_LightningResize(GFX_tdst_Lightning* b) {
  if (b->l_NbPoints <= 0) {
    // A negative count counts as none.
    MEM_Free(b->dst_Points);
    b->dst_Points = nullptr;
    b->l_NbPoints = 0;
    b->l_NbAllocated = 0;
    return;
  }
  const i32 n = RoundCount(b->l_NbPoints);
  // The rounded count is stored back; otherwise the draw would find a mismatch with l_NbAllocated
  // and resize again each frame.
  b->l_NbPoints = n;
  const i32 old = b->dst_Points ? b->l_NbAllocated : 0;
  if (n == old) return;
  if (old > 0 && n < old) {
    // Every step-th point of the old subdivision stays.
    const i32 step = (old + 1) / (n + 1);
    // From 15 points to 7 the step is 2 and points 1, 3, 5 up to 13 stay, with their places on the
    // line still right. The source index is ahead of i, so copying in place overwrites nothing
    // still needed. It must come before the array is cut.
    for (i32 i = 0; i < n; ++i) b->dst_Points[i] = b->dst_Points[(i + 1) * step - 1];
    b->dst_Points = static_cast<GFX_tdst_BoltPoint*>(ResizeSlots(b->dst_Points, old, n, sizeof(GFX_tdst_BoltPoint)));
  } else {
    // A new or grown array starts from the straight line; the updates bring
    // the displacements back.
    b->dst_Points = static_cast<GFX_tdst_BoltPoint*>(ResizeSlots(b->dst_Points, old, n, sizeof(GFX_tdst_BoltPoint)));
    StraightLine(b->dst_Points, n);
  }
  b->l_NbAllocated = n;
}

void GFX_LightningJitter(GFX_tdst_Lightning* b) {
  const i32 n = b->l_NbAllocated;
  if (n <= 0 || !b->dst_Points) return;
  // 15 points give 4 levels: index 7, then 3 and 11, then 1, 5, 9 and 13, then the even indices. A
  // level reads neighbours that coarser levels have already updated, so the order matters.
  const i32 levels = 32 - std::countl_zero(static_cast<u32>(n));
  static constexpr GFX_tdst_BoltPoint kStart{0.0f, 0.0f, 0.0f};
  static constexpr GFX_tdst_BoltPoint kEnd{0.0f, 0.0f, 1.0f};
  GFX_tdst_BoltPoint* p = b->dst_Points;
  for (i32 i = 0; i < levels; ++i) {
    const i32 e = 1 << (levels - 1 - i);
    const i32 g = 1 << i;
    // The blend weight m grows from coarse to fine: with 15 points it is 1/8, 1/4, 1/2 and 1.
    // Large bends therefore drift slowly while the finest points are replaced outright.
    const float m = 1.0f / static_cast<float>(e);
    const float r = 1.0f / static_cast<float>(g);
    for (i32 j = 0; j < g; ++j) {
      const i32 k = e - 1 + 2 * e * j;
      if (k >= n) break;
      const GFX_tdst_BoltPoint& left = j == 0 ? kStart : p[k - e];
      // The outermost neighbours are not in the array; the fixed ends, with zero radius, stand in
      // for them.
      const GFX_tdst_BoltPoint& right = k + e >= n ? kEnd : p[k + e];
      GFX_tdst_BoltPoint& q = p[k];
      q.f_T = (left.f_T + right.f_T) / 2.0f;
      const float r1 = R01();
      // The random part lies within a full turn either way at level 0 and halves with each level,
      // as does the amplitude's share of the radius.
      const float a = (left.f_Angle + right.f_Angle) / 2.0f - 2.0f * kPi * r + 4.0f * kPi * r * r1;
      const float r2 = R01();
      const float d = (left.f_Radius + right.f_Radius) / 2.0f + b->f_Amplitude * r * r2;
      q.f_Angle = (1.0f - m) * q.f_Angle + m * a;
      q.f_Radius = (1.0f - m) * q.f_Radius + m * d;
    }
  }
}

i32 GFX_LightningDraw(void* data) {
  auto* b = static_cast<GFX_tdst_Lightning*>(data);
  b->f_Clock += ENG_gf_FrameTime;
  if (b->f_Clock > b->f_EndTime) return 0;
  if (b->l_NbAllocated != b->l_NbPoints) GFX_LightningResize(b);
  const i32 N = b->l_NbAllocated;
  if (N <= 0) return 1;
  if (!OwnerShown(DrawnOwner())) return 1;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) return 1;
  const CAM_tdst_Camera& cam = dd->st_Camera;
  MATH_tdst_Vector vs, ve;
  MATH_TransformVertex(&vs, &cam.st_InverseMatrix, &b->st_Start);
  MATH_TransformVertex(&ve, &cam.st_InverseMatrix, &b->st_End);
  if (BothBehind(vs, ve) || BothOutside(vs, ve, cam.ast_Planes[2]) || BothOutside(vs, ve, cam.ast_Planes[3])) return 1;

  // Comes after the culling, so an unseen bolt keeps its shape, as does one drawn while the loop
  // flag is off.
  if (ENG_gb_LoopRunning) GFX_LightningJitter(b);

  const bool once = (b->ul_Flags & GFX_Cul_Bolt_MapOnce) != 0;
  // N points and two ends make N + 2 pairs and N + 1 segments of two triangles: 34 vertices and 32
  // triangles for 15 points.
  const u32 M = 2 * static_cast<u32>(N) + 4;
  const u32 nbTris = 2 * static_cast<u32>(N) + 2;
  GFX_PrepareSharedGeometry1(M, once ? M : 4, nbTris, 1);
  GRO_tdst_Element* e = Element();
  e->l_MaterialId = 0;

  const MATH_tdst_Vector dir = Sub(b->st_End, b->st_Start);
  MATH_tdst_Vector side;
  // side and st_Bend span the plane in which the polar displacement is laid out; st_Bend enters at
  // its own length.
  MATH_CrossProduct(&side, &b->st_Bend, &dir);
  MATH_NormalizeVector(&side, &side);

  // The half-width vector faces the camera from the segment's closest point.
  const MATH_tdst_Vector C = cam.st_Matrix.T;
  const MATH_tdst_Vector SC = Sub(C, b->st_Start);
  const float dd2 = MATH_DotProduct(&dir, &dir);
  // Coinciding ends have no closest point: the start stands for it.
  float t = dd2 > 0.0f ? MATH_DotProduct(&dir, &SC) / dd2 : 0.0f;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  const MATH_tdst_Vector c = AddScale(b->st_Start, dir, t);
  const MATH_tdst_Vector toC = Sub(c, C);
  MATH_tdst_Vector W;
  MATH_CrossProduct(&W, &dir, &toC);
  // The cross product is null when the line points at the camera or its ends coincide, and could
  // not be normalised.
  if (MATH_IsNullVector(&W)) {
    W = Scale(b->st_Bend, b->f_Width);
  } else {
    MATH_NormalizeVector(&W, &W);
    W = Scale(W, b->f_Width);
  }

  MATH_tdst_Vector* pts = Points();
  auto centre = [&](i32 k, const MATH_tdst_Vector& at) {
    pts[2 * k] = Add(at, W);
    pts[2 * k + 1] = Sub(at, W);
  };
  centre(0, b->st_Start);
  for (i32 k = 0; k < N; ++k) {
    const GFX_tdst_BoltPoint& q = b->dst_Points[k];
    const float ca = static_cast<float>(std::cos(static_cast<double>(q.f_Angle)));
    const float sa = static_cast<float>(std::sin(static_cast<double>(q.f_Angle)));
    MATH_tdst_Vector at = AddScale(b->st_Start, dir, q.f_T);
    at = AddScale(at, side, ca * q.f_Radius);
    at = AddScale(at, b->st_Bend, sa * q.f_Radius);
    centre(k + 1, at);
  }
  centre(N + 1, b->st_End);
  gfx_screen::SetColors(0, 2, 0);
  gfx_screen::SetColors(2, M - 2, b->ul_Color);
  gfx_screen::SetColors(M - 2, M, 0);

  auto blendCentre = [&](i32 moved, i32 from, i32 to, float s) {
    MATH_BlendVector(&pts[2 * moved], &pts[2 * from], &pts[2 * to], s);
    MATH_BlendVector(&pts[2 * moved + 1], &pts[2 * from + 1], &pts[2 * to + 1], s);
  };
  i32 count = static_cast<i32>(nbTris);
  if (b->f_Clock < b->f_GrowTime) {
    float s;
    // Point g is pair g + 1, which is pulled back to the growing tip. With g = 2 and s = 0.4 it
    // sits 0.4 of the way from pair 2 to pair 3, and 6 triangles remain.
    const i32 g = PointAt(b, b->f_Clock / b->f_GrowTime, &s);
    blendCentre(g + 1, g, g + 1, s);
    count = 2 * g + 2;
  }
  i32 a = 0;
  if (b->f_Clock > b->f_VanishTime) {
    float s;
    // The divisor is above zero here, since the clock is past the vanish time but not past the end
    // time. The a segments already gone are taken off the count.
    a = PointAt(b, (b->f_Clock - b->f_VanishTime) / (b->f_EndTime - b->f_VanishTime), &s);
    blendCentre(a, a, a + 1, s);
    count -= 2 * a;
  }
  // Vanishing past the grown part leaves nothing.
  if (count < 0) count = 0;
  e->l_NbTriangles = count;

  if (once) {
    for (i32 q = 0; q <= N; ++q) {
      // Pairs moved by growing or vanishing keep the u of their original place.
      gfx_screen::SetUV(2 * q, TAt(b, q - 1), 0.0f);
      gfx_screen::SetUV(2 * q + 1, TAt(b, q - 1), 1.0f);
    }
    gfx_screen::SetUV(2 * N + 2, 1.0f, 0.0f);
    gfx_screen::SetUV(2 * N + 3, 1.0f, 1.0f);
  } else {
    gfx_screen::SetUV(0, 0.0f, 0.0f);
    gfx_screen::SetUV(1, 1.0f, 0.0f);
    gfx_screen::SetUV(2, 0.0f, 1.0f);
    gfx_screen::SetUV(3, 1.0f, 1.0f);
  }
  u32 n = 0;
  // Starting at segment a puts the surviving triangles in the first slots, the ones l_NbTriangles
  // counts.
  for (i32 q = a; q <= N; ++q, n += 2) {
    const auto U = static_cast<u16>(2 * q);
    const auto U1 = static_cast<u16>(U + 1), U2 = static_cast<u16>(U + 2), U3 = static_cast<u16>(U + 3);
    if (once) {
      gfx_screen::SetTriangle(e, n, U, U1, U3);
      gfx_screen::SetTriangle(e, n + 1, U3, U2, U);
    } else {
      // Four shared texture corners serve all segments, so the texture repeats on each one.
      gfx_screen::SetTriangle(e, n, U, U1, U3, 2, 0, 1);
      gfx_screen::SetTriangle(e, n + 1, U3, U2, U, 1, 3, 2);
    }
  }
  DrawShared(kDF_BoltCleared, kDF_BoltSet);
  return 1;
}

// Surface sprite scatter: the layer draw sets up the camera's planes and
// axes in object space, then each triangle is turned into scatter vertices,
// clipped to the view, cut into depth bands and walked cell by cell in
// texture space; each cell gives one sprite request to the driver.
#include "effects/gfx/gfx_scatter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"
#include "platform/crt.h"

float GFX_gaf_ScatterT1[256];
float GFX_gaf_ScatterT2[256];
float GFX_gaf_ScatterT3[256];
bool GFX_gb_ScatterTablesBuilt = false;

namespace {

using SV = GFX_tdst_ScatterVertex;

constexpr i32 kComponents = 11;  // the arithmetic covers 0-10
constexpr i32 kWeight = 3, kBlue = 4, kAlpha = 7, kU = 8, kV = 9, kDist = 10;
constexpr float kNearest = 0.01f;
constexpr float kFarAway = -1e17f;

float AsFloat(u32 w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

MATH_tdst_Vector Pos(const SV& v) { return {v.f[0], v.f[1], v.f[2]}; }
float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
MATH_tdst_Vector Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MATH_tdst_Vector Scale(const MATH_tdst_Vector& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Norm(const MATH_tdst_Vector& a) { return std::sqrt(Dot(a, a)); }
bool Finite(const MATH_tdst_Vector& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

MATH_tdst_Vector Transform(const MATH_tdst_Matrix& m, const MATH_tdst_Vector& p) {
  return {p.x * m.I.x + p.y * m.J.x + p.z * m.K.x + m.T.x, p.x * m.I.y + p.y * m.J.y + p.z * m.K.y + m.T.y,
          p.x * m.I.z + p.y * m.J.z + p.z * m.K.z + m.T.z};
}

void BuildTables() {
  for (int i = 0; i < 128; ++i) {
    GFX_gaf_ScatterT1[i] = ((static_cast<float>(plat::Rand() & 255) / 255.0f) - 0.5f) * 0.1f;
    GFX_gaf_ScatterT2[i] = ((static_cast<float>(plat::Rand() & 255) / 255.0f) - 0.5f) * 0.1f;
    GFX_gaf_ScatterT3[i] = static_cast<float>(plat::Rand() & 255) / 255.0f - 0.5f;
  }
  for (int i = 0; i < 128; ++i) {
    GFX_gaf_ScatterT1[255 - i] = GFX_gaf_ScatterT1[i];
    GFX_gaf_ScatterT2[255 - i] = GFX_gaf_ScatterT2[i];
    GFX_gaf_ScatterT3[255 - i] = GFX_gaf_ScatterT3[i];
  }
  GFX_gb_ScatterTablesBuilt = true;
}

u32 BlendMode(u32 layerFlags) { return (layerFlags >> 16) & 0xFu; }

// The colour of a point as the layer's ordinary draw would give it.
u32 PointColor(u32 point) {
  const GRO_tdst_VertexWork& w = GRO_gst_VertexWork;
  u32 c = w.ul_ColorConstant;
  if (w.pul_Colors) c = point < GRO_Cul_WorkMaxPoints ? w.pul_Colors[point] : 0;
  return c ^ w.ul_AlphaOverride;
}

// n vertex pointers from one polygon list to another (n within the pool).
void CopyPolygon(SV* const* from, i32 n, SV** to) {
  for (i32 i = 0; i < n && i < GFX_Cl_ScatterPool; ++i) to[i] = from[i];
}

SV* NewVertex(GFX_tdst_ScatterWork* w) {
  if (w->l_PoolUsed >= GFX_Cl_ScatterPool) return nullptr;
  return &w->ast_Pool[w->l_PoolUsed++];
}

void SetDistances(SV** polygon, i32 count, const MATH_tdst_Vector& normal, float offset) {
  for (i32 i = 0; i < count; ++i) polygon[i]->f[kDist] = Dot(normal, Pos(*polygon[i])) - offset;
}

void Range(SV** polygon, i32 count, float* lo, float* hi) {
  *lo = HUGE_VALF;
  *hi = -HUGE_VALF;
  for (i32 i = 0; i < count; ++i) {
    *lo = std::min(*lo, polygon[i]->f[kDist]);
    *hi = std::max(*hi, polygon[i]->f[kDist]);
  }
}

// Keeps the part of the work polygon at or below `threshold` (or at or
// above it); false when nothing is left or the pool is spent.
bool Keep(GFX_tdst_ScatterWork* w, float threshold, bool keepBelow) {
  // Wholly on one side: nothing to cut.
  i32 nBelow = 0;
  for (i32 i = 0; i < w->l_Count; ++i) nBelow += w->apst_Polygon[i]->f[kDist] <= threshold;
  if (nBelow == w->l_Count) return keepBelow;
  if (nBelow == 0) return !keepBelow;
  SV* below[GFX_Cl_ScatterPool];
  SV* above[GFX_Cl_ScatterPool];
  i32 nb = 0, na = 0;
  if (!GFX_ScatterClipPolygon(w, w->apst_Polygon, w->l_Count, threshold, below, &nb, above, &na)) return false;
  SV** kept = keepBelow ? below : above;
  w->l_Count = keepBelow ? nb : na;
  CopyPolygon(kept, w->l_Count, w->apst_Polygon);
  return w->l_Count >= 3;
}

// A band vertex's weight, 1 at the band's near limit falling to 0 at its
// start (1 everywhere in a band reaching the camera); with the band fade
// the colours fade towards 0.05 by it (alpha below blend mode 4, else the
// colour channels).
void Weigh(SV* c, float start, float limit, u16 flags, u32 blend) {
  float weight = limit <= 0.0f ? 1.0f : (start - c->f[kDist]) / (start - limit);
  if (flags & GFX_Cuw_Scatter_BandFade) {
    weight = std::max(weight, 0.0f);
    const int from = blend < 4 ? kAlpha : kBlue, to = blend < 4 ? kAlpha : kAlpha - 1;
    for (int j = from; j <= to; ++j) c->f[j] = (c->f[j] - 0.05f) * weight + 0.05f;
  }
  c->f[kWeight] = weight;
}

// The component loops run over the first eight lanes (a whole number of
// vector registers) and then the three that remain; each lane gets the same
// arithmetic as one at a time. Spare lane 11 is left alone.
template <class Op>
inline void Lanes(Op op) {
  for (int k = 0; k < 8; ++k) op(k);
  op(8);
  op(9);
  op(10);
}

// a + (b - a) t over components 0-10, built in a local (no aliasing).
inline SV Lerp(const SV& a, const SV& b, float t) {
  SV r;
  Lanes([&](int k) { r.f[k] = a.f[k] + (b.f[k] - a.f[k]) * t; });
  return r;
}

// (b - a) s over components 0-10.
inline SV Gradient(const SV& a, const SV& b, float s) {
  SV r;
  Lanes([&](int k) { r.f[k] = (b.f[k] - a.f[k]) * s; });
  return r;
}

// Components 0-10 of a vertex built in a local into its place.
inline void Put(SV* out, const SV& r) { std::memcpy(out->f, r.f, kComponents * sizeof(float)); }

u32 PackColor(const SV& v) {
  u32 c = 0;
  for (int k = 0; k < 4; ++k) {
    const float f = v.f[kBlue + k];
    const u32 channel = f >= 255.0f ? 255u : f > 0.0f ? static_cast<u32>(f) : 0u;
    c |= channel << (8 * k);
  }
  return c;
}

}  // namespace

GFX_tdst_ScatterParams GFX_ScatterParamsOf(const TEX_tdst_Descriptor* d) {
  GFX_tdst_ScatterParams p{};
  if (!d) return p;
  p.uw_Flags = static_cast<u16>(d->ul_1 & 0xFFFFu);
  p.uc_Flags2 = static_cast<u8>((d->ul_1 >> 16) & 0xFFu);
  p.w_Texture = d->w_TextureSlot;
  p.f_Size = d->f_0;
  p.f_PushOut = AsFloat(d->ul_3);
  p.f_Jitter = AsFloat(d->ul_4);
  p.f_BandDensity = d->f_5;
  p.f_StretchLimit = d->f_6;
  p.f_SizeVariance = d->f_8;
  p.f_Lift = AsFloat(d->ul_9);
  return p;
}

// Each result is built in a local first: out may be one of the inputs.
void GFX_ScatterVertexStep(SV* out, const SV& a, const SV& g, float t) {
  SV r;
  Lanes([&](int k) { r.f[k] = a.f[k] + g.f[k] * t; });
  std::memcpy(out->f, r.f, kComponents * sizeof(float));
}
void GFX_ScatterVertexGradient(SV* out, const SV& a, const SV& b, float s) { Put(out, Gradient(a, b, s)); }
void GFX_ScatterVertexDelta(SV* out, const SV& a, const SV& b, float t, const SV& c, float s) {
  SV r;
  Lanes([&](int k) { r.f[k] = (a.f[k] + (b.f[k] - a.f[k]) * t - c.f[k]) * s; });
  std::memcpy(out->f, r.f, kComponents * sizeof(float));
}
void GFX_ScatterLerpVertex(SV* out, const SV& a, const SV& b, float t) { Put(out, Lerp(a, b, t)); }

bool GFX_ScatterClipPolygon(GFX_tdst_ScatterWork* w, SV** polygon, i32 count, float threshold, SV** below,
                            i32* nBelow, SV** above, i32* nAbove) {
  *nBelow = *nAbove = 0;
  for (i32 i = 0; i < count; ++i) {
    SV* prev = polygon[i == 0 ? count - 1 : i - 1];
    SV* cur = polygon[i];
    const float dp = threshold - prev->f[kDist], dc = threshold - cur->f[kDist];
    if ((dp >= 0.0f) != (dc >= 0.0f)) {
      SV* cut = NewVertex(w);
      if (!cut || *nBelow >= GFX_Cl_ScatterPool - 1 || *nAbove >= GFX_Cl_ScatterPool - 1) return false;
      Put(cut, Lerp(*prev, *cur, dp / (dp - dc)));
      cut->f[kDist] = threshold;
      below[(*nBelow)++] = cut;
      above[(*nAbove)++] = cut;
    }
    if (*nBelow >= GFX_Cl_ScatterPool || *nAbove >= GFX_Cl_ScatterPool) return false;
    if (dc >= 0.0f) below[(*nBelow)++] = cur;
    else above[(*nAbove)++] = cur;
  }
  return true;
}

namespace {

// The columns of a row from ceil(left v) up to below right v, within the
// grid unless the layer tiles in v; false when there are none.
inline bool Columns(const GFX_tdst_ScatterWork* w, float left, float right, i64* c0, i64* c1) {
  if (!(right > left)) return false;
  *c0 = static_cast<i64>(std::ceil(left));
  *c1 = static_cast<i64>(std::ceil(right));  // exclusive
  if (!(w->ul_LayerFlags & 0x02u)) {
    *c0 = std::max<i64>(*c0, 0);
    *c1 = std::min<i64>(*c1, GFX_Cl_ScatterGrid);
  }
  return *c0 < *c1;
}

// What every row of one polygon shares: the triangle's gradients, normal
// and size with the layer's parameters (set once per triangle).
struct RowShared {
  MATH_tdst_Vector gu, gv;
  // The first terms of the rows' finiteness sum.
  float sum;
  // The jitter and lift directions, and each corner's direction from the
  // centre (screen axes X, Y, or with the second flag the gradients: G_u,
  // G_v).
  MATH_tdst_Vector jitterV, jitterU, liftN, corner[4];
  bool fade, byWeight, byAlpha;
  float size0, variance;
};

RowShared ShareRows(const GFX_tdst_ScatterWork* w) {
  const GFX_tdst_ScatterParams& p = w->st_Params;
  RowShared s;
  s.gu = Pos(w->st_Gu);
  s.gv = Pos(w->st_Gv);
  const MATH_tdst_Vector &gu = s.gu, &gv = s.gv;
  s.sum = gu.x + gu.y + gu.z + gv.x + gv.y + gv.z + w->st_Normal.x + w->st_Normal.y + w->st_Normal.z + w->f_Size +
          p.f_Jitter + p.f_Lift + p.f_SizeVariance;
  s.jitterV = Scale(gv, p.f_Jitter);
  s.jitterU = Scale(gu, p.f_Jitter);
  s.liftN = Scale(w->st_Normal, p.f_Lift);
  const bool gradientAxes = (p.uc_Flags2 & GFX_Cuc_Scatter_GradientAxes) != 0;
  const MATH_tdst_Vector a = gradientAxes ? gu : w->st_X, b = gradientAxes ? gv : w->st_Y;
  const MATH_tdst_Vector sum2 = Add(a, b), diff = Sub(a, b);
  s.corner[0] = gradientAxes ? sum2 : Scale(sum2, -1.0f);
  s.corner[1] = diff;
  s.corner[2] = gradientAxes ? Scale(sum2, -1.0f) : sum2;
  s.corner[3] = Scale(diff, -1.0f);
  s.fade = (p.uw_Flags & GFX_Cuw_Scatter_BandFade) != 0;
  s.byWeight = (p.uw_Flags & GFX_Cuw_Scatter_SizeByWeight) != 0;
  s.byAlpha = (p.uw_Flags & GFX_Cuw_Scatter_SizeByAlpha) != 0;
  s.size0 = w->f_Size;
  s.variance = p.f_SizeVariance;
  return s;
}

void SpanCells(GFX_tdst_ScatterWork* w, const RowShared& shared, i32 row, const SV& left, const SV& right, i64 c0,
               i64 c1) {
  const float inv = 1.0f / (right.f[kV] - left.f[kV]);
  SV step;
  Lanes([&](int k) { step.f[k] = (right.f[k] - left.f[k]) * inv; });
  SV cur = Lerp(left, right, (static_cast<float>(c0) - left.f[kV]) * inv);
  const bool fade = shared.fade;
  const MATH_tdst_Vector gu = shared.gu;
  const u32 r = static_cast<u32>(row);
  u32 h = ((1u << (r & 15u)) + ((r >> 1) & 15u) + ((r >> 2) & 7u) + static_cast<u32>(c0)) & 255u;
  GDI_tdst_DisplayData* dd = w->pst_DD;
  // Finite inputs give finite sprites: the per-cell checks are needed only
  // when something is not.
  // (One sum: a component that is not a number, or a sum that overflows,
  // takes the checks per cell.)
  // Terms all below 1e30 in size cannot overflow in a sum of so few: then
  // the sum is finite without adding it up term after term.
  float terms[kComponents];
  Lanes([&](int k) { terms[k] = cur.f[k] + step.f[k]; });
  bool small = std::fabs(shared.sum) < 1e30f;
  for (float t : terms) small &= std::fabs(t) < 1e30f;
  bool finite = true;
  if (!small) {
    float sum = shared.sum;
    for (float t : terms) sum += t;
    finite = std::isfinite(sum);
  }
  const MATH_tdst_Vector &jitterV = shared.jitterV, &jitterU = shared.jitterU, &liftN = shared.liftN;
  const MATH_tdst_Vector* corner = shared.corner;
  const bool byWeight = shared.byWeight, byAlpha = shared.byAlpha;
  // Kept in locals: the driver's call could change anything it can reach.
  const float size0 = shared.size0, variance = shared.variance;
  u32 (*const request)(u32, uintptr_t) = dd ? dd->st_Driver.Request : nullptr;
  i32 sprites = 0;
  for (i64 c = c0; c < c1; ++c) {
    const u32 i = (h ^ (r & 255u)) & 255u;
    const float t1 = GFX_gaf_ScatterT1[i], t2 = GFX_gaf_ScatterT2[i], t3 = GFX_gaf_ScatterT3[i];
    const MATH_tdst_Vector centre =
        Add(Add(Add(Pos(cur), Scale(jitterV, t1)), Scale(jitterU, t2)), Scale(liftN, std::fabs(t2)));
    float size = size0;
    if (byWeight) size *= cur.f[kWeight];
    if (byAlpha) size *= cur.f[kAlpha] / 255.0f;
    size *= t3 * variance + 1.0f;
    if (size != 0.0f && (finite || (std::isfinite(size) && Finite(centre)))) {
      GFX_tdst_ScatterSprite sprite;
      for (int k = 0; k < 4; ++k) sprite.ast_Corner[k] = Add(centre, Scale(corner[k], size));
      sprite.ul_Color = PackColor(cur);
      if (request) request(GDI_Cul_Request_SpecialLayerPrimitive, reinterpret_cast<uintptr_t>(&sprite));
      ++sprites;
    }
    h = (h + 1u) & 255u;
    // Along the row: the position by the triangle's gradient, the weight
    // and (with the band fade) the colours by the row's.
    cur.f[0] += gu.x;
    cur.f[1] += gu.y;
    cur.f[2] += gu.z;
    cur.f[kWeight] += step.f[kWeight];
    if (fade)
      for (int k = kBlue; k <= kAlpha; ++k) cur.f[k] += step.f[k];
    cur.f[kV] += 1.0f;
  }
  w->l_Sprites += sprites;
}

}  // namespace

void GFX_ScatterSpan(GFX_tdst_ScatterWork* w, i32 row, const SV& left, const SV& right) {
  i64 c0, c1;
  if (Columns(w, left.f[kV], right.f[kV], &c0, &c1)) SpanCells(w, ShareRows(w), row, left, right, c0, c1);
}

void GFX_ScatterRasterPolygon(GFX_tdst_ScatterWork* w) {
  SV** poly = w->apst_Polygon;
  const i32 n = w->l_Count;
  if (n < 3) return;
  float umin = HUGE_VALF, umax = -HUGE_VALF;
  for (i32 i = 0; i < n; ++i) {
    umin = std::min(umin, poly[i]->f[kU]);
    umax = std::max(umax, poly[i]->f[kU]);
  }
  i64 r0 = static_cast<i64>(std::ceil(umin));
  i64 r1 = static_cast<i64>(std::ceil(umax));  // rows below the largest u
  if (!(w->ul_LayerFlags & 0x01u)) {
    r0 = std::max<i64>(r0, 0);
    r1 = std::min<i64>(r1, GFX_Cl_ScatterGrid);
  }
  if (r0 >= r1) return;
  const RowShared shared = ShareRows(w);
  for (i64 r = r0; r < r1; ++r) {
    // The polygon's edges crossing this row: the leftmost and rightmost
    // crossings in v bound the row's span.
    const float u = static_cast<float>(r);
    i32 left = -1, right = -1;
    float tLeft = 0, tRight = 0, vLeft = 0, vRight = 0;
    for (i32 i = 0; i < n; ++i) {
      const SV& a = *poly[i];
      const SV& b = *poly[i + 1 == n ? 0 : i + 1];
      const float lo = std::min(a.f[kU], b.f[kU]), hi = std::max(a.f[kU], b.f[kU]);
      if (u < lo || u > hi || hi == lo) continue;
      const float t = (u - a.f[kU]) / (b.f[kU] - a.f[kU]);
      const float v = a.f[kV] + (b.f[kV] - a.f[kV]) * t;
      if (left < 0 || v < vLeft) left = i, tLeft = t, vLeft = v;
      if (right < 0 || v > vRight) right = i, tRight = t, vRight = v;
    }
    i64 c0, c1;
    if (left < 0 || !Columns(w, vLeft, vRight, &c0, &c1)) continue;
    const SV a = Lerp(*poly[left], *poly[left + 1 == n ? 0 : left + 1], tLeft);
    const SV b = Lerp(*poly[right], *poly[right + 1 == n ? 0 : right + 1], tRight);
    SpanCells(w, shared, static_cast<i32>(r), a, b, c0, c1);
  }
}

void GFX_ScatterTriangle(GFX_tdst_ScatterWork* w) {
  const GFX_tdst_ScatterParams& p = w->st_Params;
  GRO_tdst_Geometry* g = w->pst_Geometry;
  const MATH_tdst_Vector* normals = g->dst_Normal.get();
  const u32 blend = BlendMode(w->ul_LayerFlags);
  w->l_PoolUsed = 0;
  u32 maxRGB = 0, maxA = 0;
  SV* v[3];
  for (int k = 0; k < 3; ++k) {
    v[k] = NewVertex(w);
    SV& s = *v[k];
    const u16 pi = w->auw_Point[k];
    const MATH_tdst_Vector push = Scale(normals[pi], p.f_PushOut * 0.1f);
    const MATH_tdst_Vector at = Add(w->pst_Points[pi], push);
    s.f[0] = at.x;
    s.f[1] = at.y;
    s.f[2] = at.z;
    s.f[kWeight] = 1.0f;
    const u32 c = PointColor(pi);
    u32 ch[4] = {c & 255u, (c >> 8) & 255u, (c >> 16) & 255u, c >> 24};
    if ((p.uw_Flags & GFX_Cuw_Scatter_ColorByAlpha) && blend >= 4)
      for (int j = 0; j < 3; ++j) ch[j] = ch[j] * ch[3] / 255u;
    for (int j = 0; j < 4; ++j) s.f[kBlue + j] = static_cast<float>(ch[j]) * 0.9f + 0.05f;
    maxRGB = std::max({maxRGB, ch[0], ch[1], ch[2]});
    maxA = std::max(maxA, ch[3]);
    s.f[kU] = w->pf_UVs[w->auw_UV[k]][0] * static_cast<float>(GFX_Cl_ScatterGrid);
    s.f[kV] = w->pf_UVs[w->auw_UV[k]][1] * static_cast<float>(GFX_Cl_ScatterGrid);
    s.f[kDist] = s.f[11] = 0.0f;
  }
  if (blend >= 4 && maxRGB < 4) return;
  if (maxA < 4 && (p.uw_Flags & GFX_Cuw_Scatter_NeedsAlpha)) return;

  // Gradients: along v at constant u (per column), along u at constant v
  // (per row, position only).
  SV* s[3] = {v[0], v[1], v[2]};
  std::sort(s, s + 3, [](const SV* a, const SV* b) { return a->f[kU] < b->f[kU]; });
  const float du = s[2]->f[kU] - s[0]->f[kU];
  if (du == 0.0f) return;
  const SV long1 = Lerp(*s[0], *s[2], (s[1]->f[kU] - s[0]->f[kU]) / du);
  const float dvMid = long1.f[kV] - s[1]->f[kV];
  if (dvMid == 0.0f) return;
  Put(&w->st_Gu, Gradient(*s[1], long1, 1.0f / dvMid));
  std::sort(s, s + 3, [](const SV* a, const SV* b) { return a->f[kV] < b->f[kV]; });
  const float dv = s[2]->f[kV] - s[0]->f[kV];
  if (dv == 0.0f) return;
  const SV long2 = Lerp(*s[0], *s[2], (s[1]->f[kV] - s[0]->f[kV]) / dv);
  const float duMid = long2.f[kU] - s[1]->f[kU];
  if (duMid == 0.0f) return;
  Put(&w->st_Gv, Gradient(*s[1], long2, 1.0f / duMid));
  const MATH_tdst_Vector gu = Pos(w->st_Gu), gv = Pos(w->st_Gv);
  const float m = std::sqrt(Norm(Cross(gv, gu)));
  if (!std::isfinite(m) || std::max(Norm(gu), Norm(gv)) > m * p.f_StretchLimit) return;
  // A triangle over more cells than a layer can sensibly hold is skipped.
  float vmin = HUGE_VALF, vmax = -HUGE_VALF;
  for (SV* x : v) {
    vmin = std::min(vmin, x->f[kV]);
    vmax = std::max(vmax, x->f[kV]);
  }
  if (static_cast<double>(du) * static_cast<double>(vmax - vmin) > static_cast<double>(GFX_Cl_ScatterMaxCells)) return;
  w->st_Normal = normals[w->auw_Point[0]];
  w->f_Cell = m;

  // Sizes and the clipping margin.
  const float k = m * 200.0f;
  const bool absolute = (p.uw_Flags & GFX_Cuw_Scatter_AbsoluteSize) != 0;
  w->f_Size = p.f_Size / 100.0f * (absolute ? 1.0f : k);
  const float margin = absolute ? p.f_Size / 100.0f * 0.1f + k * 0.03f / 200.0f : p.f_Size / 100.0f * k * 0.03f / 200.0f;

  // Clipped to the four side planes.
  w->l_Count = 3;
  CopyPolygon(v, 3, w->apst_Polygon);
  bool inside = true;  // wholly inside all four: nothing to cut
  for (int plane = 0; plane < 4 && inside; ++plane)
    for (SV* x : v) inside = inside && Dot(w->ast_Plane[plane], Pos(*x)) <= w->af_PlaneDist[plane] + margin;
  for (int plane = 0; plane < 4 && !inside; ++plane) {
    SetDistances(w->apst_Polygon, w->l_Count, w->ast_Plane[plane], 0.0f);
    if (!Keep(w, w->af_PlaneDist[plane] + margin, true)) return;
  }

  // Depth along the view, and the bands.
  SetDistances(w->apst_Polygon, w->l_Count, w->ast_Plane[4], w->af_PlaneDist[4]);
  float lo, hi;
  Range(w->apst_Polygon, w->l_Count, &lo, &hi);
  if (hi < kNearest) return;
  const float far = p.f_BandDensity * k * w->f_Cot * 0.8f;
  const float nearLimit = far * 0.125f;
  if (!std::isfinite(far)) return;
  // Wholly within one band: its weights, then the rows, with no cut.
  if (lo >= kNearest && hi <= far && (hi <= nearLimit || lo > nearLimit)) {
    const float start = hi <= nearLimit ? nearLimit : far;
    const float limit = hi <= nearLimit ? kFarAway : nearLimit;
    for (i32 i = 0; i < w->l_Count; ++i) Weigh(w->apst_Polygon[i], start, limit, p.uw_Flags, blend);
    GFX_ScatterRasterPolygon(w);
    return;
  }
  if (hi > far && !Keep(w, far, true)) return;
  if (lo < kNearest && lo <= far && !Keep(w, kNearest, false)) return;
  Range(w->apst_Polygon, w->l_Count, &lo, &hi);
  float start = hi <= nearLimit ? nearLimit : far;
  const float limits[2] = {nearLimit, kFarAway};
  for (int b = start == far ? 0 : 1; b < 2; ++b) {
    const float limit = limits[b];
    SV* nearer[GFX_Cl_ScatterPool];
    SV* band[GFX_Cl_ScatterPool];
    i32 nn = 0, nb = 0;
    float bandLo, bandHi;
    Range(w->apst_Polygon, w->l_Count, &bandLo, &bandHi);
    if (bandLo > limit) {  // wholly within the band
      nb = w->l_Count;
      CopyPolygon(w->apst_Polygon, nb, band);
    } else if (!GFX_ScatterClipPolygon(w, w->apst_Polygon, w->l_Count, limit, nearer, &nn, band, &nb)) {
      return;
    }
    if (nb >= 3) {
      // Weights and faded colours belong to the band: vertices it shares
      // with the nearer part are copied first.
      SV copies[GFX_Cl_ScatterPool];
      for (i32 i = 0; i < nb; ++i) {
        SV* c = band[i];
        if (nn > 0) c = &(copies[i] = *band[i]);
        Weigh(c, start, limit, p.uw_Flags, blend);
        w->apst_Polygon[i] = c;
      }
      w->l_Count = nb;
      GFX_ScatterRasterPolygon(w);
    }
    if (nn < 3) return;
    w->l_Count = nn;
    CopyPolygon(nearer, nn, w->apst_Polygon);
    Range(w->apst_Polygon, w->l_Count, &lo, &hi);
    if (lo > limit) return;
    start = limit;
  }
}

void GFX_DrawSpriteLayer(GDI_tdst_DisplayData* dd, GRO_tdst_Geometry* g, GRO_tdst_MaterialLayer* layer,
                         GRO_tdst_Element* element) {
  if (!dd || !g || !layer || !element || !g->dst_Normal || !g->dst_Point || !g->dst_UV) return;
  const TEX_tdst_Texture* texture = TEX_GetTexture(layer->w_Texture);
  if (!texture || !(texture->uw_Flags & TEX_Cuw_Descriptor)) return;
  const TEX_tdst_Descriptor* descriptor = TEX_GetTextureDescriptor(texture);
  if (!descriptor) return;
  const MATH_tdst_Matrix* top = dd->st_MatrixStack.pst_Top;
  if (!top) return;

  static GFX_tdst_ScatterWork work;
  GFX_tdst_ScatterWork* w = &work;
  std::memset(w, 0, sizeof(*w));
  w->pst_DD = dd;
  w->pst_Geometry = g;
  w->ul_LayerFlags = layer->ul_Flags;
  w->st_Params = GFX_ScatterParamsOf(descriptor);
  w->pst_Points = dd->pst_CurrentPoints ? dd->pst_CurrentPoints : g->dst_Point.get();
  w->pf_UVs = g->dst_UV.get();

  // The camera in object space.
  MATH_tdst_Matrix inverse;
  MATH_InvertMatrix(&inverse, top);
  w->st_CameraPos = Transform(inverse, {0.0f, 0.0f, 0.0f});
  const float half = dd->st_Camera.f_FieldOfVision * 0.5f;
  const float sinH = MATH_FastSin(half), cosH = MATH_FastCos(half);
  w->f_Cot = sinH != 0.0f ? cosH / sinH : 0.0f;
  w->st_X = {-top->I.x, -top->J.x, -top->K.x};
  w->st_Y = {top->I.y, top->J.y, top->K.y};
  const MATH_tdst_Vector directions[5] = {
      {0.0f, -cosH, -sinH}, {0.0f, cosH, -sinH}, {-cosH, 0.0f, -sinH}, {cosH, 0.0f, -sinH}, {0.0f, 0.0f, 1.0f}};
  for (int i = 0; i < 5; ++i) {
    w->ast_Plane[i] = Sub(Transform(inverse, directions[i]), w->st_CameraPos);
    w->af_PlaneDist[i] = Dot(w->ast_Plane[i], w->st_CameraPos);
  }
  if (!Finite(w->st_CameraPos)) return;

  // The sprites' texture must be one of the list's.
  const i16 spriteTexture = w->st_Params.w_Texture;
  if (spriteTexture != -1 && !TEX_GetTexture(spriteTexture)) return;
  if (dd->st_Driver.SetDrawMode) dd->st_Driver.SetDrawMode(spriteTexture, layer->ul_Flags, layer->ul_Flags2);
  if (dd->st_Driver.Request) dd->st_Driver.Request(GDI_Cul_Request_BeginSpecialLayers, 0);
  if (!GFX_gb_ScatterTablesBuilt) BuildTables();

  const i32 points = g->l_NbPoints;
  const i32 uvs = g->l_NbUVs;
  const bool uvByPoint = (dd->ul_DrawState & 0x2u) != 0;
  auto run = [&](u16 p0, u16 p1, u16 p2, u16 t0, u16 t1, u16 t2) {
    const u16 pi[3] = {p0, p1, p2};
    u16 ti[3] = {t0, t1, t2};
    if (uvByPoint) std::copy(pi, pi + 3, ti);
    for (int k = 0; k < 3; ++k)
      if (pi[k] >= points || ti[k] >= uvs) return;
    std::copy(pi, pi + 3, w->auw_Point);
    std::copy(ti, ti + 3, w->auw_UV);
    GFX_ScatterTriangle(w);
  };
  const GRO_tdst_Strips* strips = element->pst_Strips.get();
  if ((g->ul_StripFlags & 1u) && strips && strips->pst_Strip) {
    const GRO_tdst_Strip* list = strips->pst_Strip.get();
    for (u32 s = 0; s < strips->l_NbStrips; ++s) {
      const u32 n = list[s].l_NbVertices;
      const GRO_tdst_StripPair* pairs = list[s].pst_Pairs.get();
      if (n == 2 || n < 3 || !pairs) continue;
      for (u32 i = 0; i + 2 < n; ++i)
        run(pairs[i].uw_Point, pairs[i + 1].uw_Point, pairs[i + 2].uw_Point, pairs[i].uw_UV, pairs[i + 1].uw_UV,
            pairs[i + 2].uw_UV);
    }
  } else if (const GRO_tdst_Triangle* t = element->dst_Triangle.get()) {
    for (i32 i = 0; i < element->l_NbTriangles; ++i)
      run(t[i].auw_Index[0], t[i].auw_Index[1], t[i].auw_Index[2], t[i].auw_UV[0], t[i].auw_UV[1], t[i].auw_UV[2]);
  }
  if (dd->st_Driver.Request) dd->st_Driver.Request(GDI_Cul_Request_EndSpecialLayers, 0);
}

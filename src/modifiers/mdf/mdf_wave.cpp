// The vertex wave (type 1): sine waves added to the drawn vertices of the
// owner's geometry, travelling along one axis and moving the vertices across
// it (flags, seaweed, banners). A geometry-time modifier on the vertex work
// buffer: the stored geometry stays as it is.
//
// The restriction to one element names the element by its sub-material
// index; the element's first vertex is the first point of its strips when
// it has them (strip word bit 0), else the first point of its triangles.
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// The first point an element draws; 0 for an element without points.
u32 FirstVertex(const GRO_tdst_Element& e) {
  if (const GRO_tdst_Strips* s = e.pst_Strips.get())
    if ((s->ul_StripWord & 1u) && s->l_NbStrips > 0 && s->pst_Strip) {
      const GRO_tdst_Strip& first = s->pst_Strip.get()[0];
      if (first.l_NbVertices > 0 && first.pst_Pairs) return first.pst_Pairs.get()[0].uw_Point;
    }
  if (e.l_NbTriangles > 0 && e.dst_Triangle) return e.dst_Triangle.get()[0].auw_Index[0];
  return 0;
}

// The vertices [*begin, *end) the wave moves: all n, or the element's.
void Range(const GRO_tdst_Geometry* g, i32 element, u32 n, u32* begin, u32* end) {
  *begin = 0;
  *end = n;
  if (element == -1 || !g->dst_Element) return;
  const GRO_tdst_Element* el = g->dst_Element.get();
  for (i32 i = 0; i < g->l_NbElements; ++i) {
    if (el[i].l_MaterialId != element) continue;
    const u32 b = FirstVertex(el[i]);
    const u32 e = i + 1 < g->l_NbElements ? FirstVertex(el[i + 1]) : n;
    *begin = b < n ? b : n;
    *end = e < n ? e : n;
    if (*end < *begin) *end = *begin;
    return;
  }
}

// The weight of one vertex: the amplitude, or the amplitude scaled by the
// alpha of its colour (or by 1 - alpha). A vertex past the colours moves
// by the amplitude.
struct Weight {
  const u32* colors = nullptr;  // null: no colour weighting
  u32 count = 0;
  bool inverse = false;
  float amplitude = 0;
  float operator()(u32 v) const {
    if (!colors || v >= count) return amplitude;
    const float a = static_cast<float>(colors[v] >> 24) / 256.0f;
    return inverse ? (1.0f - a) * amplitude : a * amplitude;
  }
};

// The amplitude for every vertex (no colour weighting).
struct Flat {
  float amplitude;
  float operator()(u32) const { return amplitude; }
};

// Normal mode: the two other axes move on a circle of radius w.
template <class W>
void WaveNormal(MATH_tdst_Vector* work, u32 begin, u32 end, int axis, float k, float ph, const W& weight) {
  const int b = axis == 0 ? 1 : 0;
  const int c = axis == 2 ? 1 : 2;
  for (u32 v = begin; v < end; ++v) {
    float* p = &work[v].x;
    const float w = weight(v);
    const float angle = k * p[axis] + ph;
    p[b] += w * MATH_FastSin(angle);
    p[c] += w * MATH_FastCos(angle);
  }
}

// Cross mode: the driving axis moves by the waves of the two others.
template <class W>
void WaveCross(MATH_tdst_Vector* work, u32 begin, u32 end, int axis, float k, float ph, const W& weight) {
  const int b = axis == 0 ? 1 : 0;
  const int c = axis == 2 ? 1 : 2;
  for (u32 v = begin; v < end; ++v) {
    float* p = &work[v].x;
    const float w = weight(v);
    p[axis] += w * MATH_FastSin(k * p[b] + ph);
    p[axis] += w * MATH_FastSin(k * p[c] + ph);
  }
}

// Cross mode along Z without colour weighting: one factor for all vertices.
void WaveCrossZ(MATH_tdst_Vector* work, u32 begin, u32 end, float k, float ph, float amplitude) {
  const float f = 2.0f * amplitude * MATH_FastSin(ph);
  for (u32 v = begin; v < end; ++v) {
    MATH_tdst_Vector& p = work[v];
    p.z += f * (MATH_FastSin(k * p.x) + MATH_FastSin(k * p.y));
  }
}

}  // namespace

void MDF_VertexWave_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_VertexWave*>(MEM_AllocZeroed(sizeof(MDF_tdst_VertexWave)));
  if (source) {
    *d = *static_cast<const MDF_tdst_VertexWave*>(source);
  } else {
    d->f_Amplitude = 1.0f;
    d->f_Frequency = 1.0f;
    d->f_Speed = 0.1f;
    d->l_Element = -1;
  }
  modifier->p_Data = d;
}

void MDF_VertexWave_Apply(MDF_tdst_Modifier* modifier, void* argument) {
  auto* d = static_cast<MDF_tdst_VertexWave*>(modifier->p_Data.get());
  GRO_tdst_Geometry* g = MDF_DrawnGeometry(argument);
  if (!d || !g) return;
  d->f_Phase += d->f_Speed * 30.0f * ENG_gf_FrameTime;
  if (d->f_Phase > kTwoPi)
    d->f_Phase -= kTwoPi;
  else if (d->f_Phase < 0.0f)
    d->f_Phase += kTwoPi;
  u32 n = 0;
  MATH_tdst_Vector* work = MDF_WorkVertices(g, &n);
  if (!work) return;

  Weight weight;
  weight.amplitude = d->f_Amplitude;
  if (d->ul_Flags & MDF_C_Wave_ColorWeight) {
    OBJ_tdst_GameObject* drawn = MDF_DrawnObject(modifier);
    OBJ_tdst_Visual* visual = drawn ? OBJ_pst_GetVisual(drawn) : nullptr;
    GRO_tdst_Object* shown = visual ? visual->pst_GraphicObject.get() : nullptr;
    if (GRO_GetTypeOf(shown) == GRO_Cl_Geometry)
      if (const u32* block = reinterpret_cast<GRO_tdst_Geometry*>(shown)->pul_Colors.get()) {
        weight.count = block[0];
        weight.colors = block + 1;
        weight.inverse = (d->ul_Flags & MDF_C_Wave_InverseAlpha) != 0;
      }
  }
  u32 begin = 0, end = 0;
  Range(g, d->l_Element, n, &begin, &end);

  const int axis = (d->ul_Flags & MDF_C_Wave_AlongX)   ? 0
                   : (d->ul_Flags & MDF_C_Wave_AlongY) ? 1
                   : (d->ul_Flags & MDF_C_Wave_AlongZ) ? 2
                                                       : -1;
  if (axis < 0) return;
  const float k = d->f_Frequency;
  const float ph = d->f_Phase;
  const Flat flat{d->f_Amplitude};
  if (!(d->ul_Flags & MDF_C_Wave_Cross)) {
    if (weight.colors)
      WaveNormal(work, begin, end, axis, k, ph, weight);
    else
      WaveNormal(work, begin, end, axis, k, ph, flat);
  } else if (!weight.colors) {
    if (axis == 2)
      WaveCrossZ(work, begin, end, k, ph, d->f_Amplitude);
    else
      WaveCross(work, begin, end, axis, k, ph, flat);
  } else {
    WaveCross(work, begin, end, axis, k, ph, weight);
  }
}

u32 MDF_VertexWave_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  auto* d = static_cast<MDF_tdst_VertexWave*>(modifier->p_Data.get());
  const u32 length = MDF_ReadU32(c);
  const u32 flags = MDF_ReadU32(c);
  const float phase = MDF_ReadF32(c);
  const float amplitude = MDF_ReadF32(c);
  const float frequency = MDF_ReadF32(c);
  const float speed = MDF_ReadF32(c);
  const i32 element = static_cast<i32>(MDF_ReadU32(c));
  if (c->b_Bad) return 0;
  d->ul_Flags = flags;
  d->f_Phase = phase;
  d->f_Amplitude = amplitude;
  d->f_Frequency = frequency;
  d->f_Speed = speed;
  d->l_Element = length <= 24 ? -1 : element;
  return 28;
}

// Geometry-time modifiers that move the vertices of the geometry being
// drawn: the vertex attach (type 0), the mirror (type 12) and the morph
// (type 4). The core applies them just before the owner's geometry is drawn
// and unapplies them just after.
//
// A modifier that changes positions works on the vertex work buffer: the
// first one of a drawing copies the geometry's points into it, sets the
// display data's positions-in-work bit and makes the drawing read from it,
// so the stored geometry stays as it is. The render clears that bit before
// the modifiers run, so a second drawing of the same geometry starts again
// from the stored points.
//
// Vertex indices come from data files: an index outside the geometry (or
// outside the work buffer) is skipped at each step.
#include <cmath>
#include <cstring>

#include "ai/library/ai_time.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kNameSize = 64;
constexpr float kPi = 3.14159265f;

u32 PointCount(const GRO_tdst_Geometry* g) { return g ? static_cast<u32>(g->l_NbPoints) : 0; }

// An array of count records of size bytes, checked against the bytes the
// stored form needs per record (perRecord) and the bytes left; null with
// the cursor marked bad when they cannot be there.
void* AllocCounted(LOA_tdst_Cursor* c, u32 count, u32 perRecord, u32 size) {
  if (static_cast<u64>(count) * perRecord > c->Left()) {
    c->b_Bad = true;
    return nullptr;
  }
  const u64 bytes = static_cast<u64>(count) * size;
  if (bytes > 0xFFFFFFFFu) {
    c->b_Bad = true;
    return nullptr;
  }
  return MEM_AllocZeroed(static_cast<u32>(bytes));
}

template <class T>
T* CopyArray(const T* source, u32 count) {
  if (!source || !count) return nullptr;
  auto* a = static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(static_cast<u64>(count) * sizeof(T))));
  std::memcpy(static_cast<void*>(a), source, static_cast<size_t>(count) * sizeof(T));
  return a;
}

}  // namespace

// ---------------------------------------------------------------------------
// The vertex work buffer.

MATH_tdst_Vector* MDF_WorkVertices(GRO_tdst_Geometry* g, u32* count) {
  *count = 0;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd || !g || !g->dst_Point || g->l_NbPoints <= 0) return nullptr;
  const u32 n = PointCount(g) < GRO_Cul_WorkMaxPoints ? PointCount(g) : GRO_Cul_WorkMaxPoints;
  MATH_tdst_Vector* work = GRO_gst_VertexWork.ast_Skinned[0];
  if (!(dd->ul_DrawState & GDI_Cul_DS_PositionsInWork) || dd->pst_CurrentPoints != work) {
    std::memcpy(static_cast<void*>(work), g->dst_Point.get(), n * sizeof(MATH_tdst_Vector));
    dd->ul_DrawState |= GDI_Cul_DS_PositionsInWork;
    dd->pst_CurrentPoints = work;
  }
  *count = n;
  return work;
}

// ---------------------------------------------------------------------------
// Type 0: vertex attach.

void MDF_VertexAttach_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_VertexAttach*>(MEM_AllocZeroed(sizeof(MDF_tdst_VertexAttach)));
  if (const auto* s = static_cast<const MDF_tdst_VertexAttach*>(source)) {
    d->pst_Target = s->pst_Target;
    d->dst_Link = CopyArray(s->dst_Link.get(), s->ul_NbLinks);
    d->ul_NbLinks = d->dst_Link ? s->ul_NbLinks : 0;
  }
  modifier->p_Data = d;
}

void MDF_VertexAttach_Destroy(MDF_tdst_Modifier* modifier) {
  auto* d = static_cast<MDF_tdst_VertexAttach*>(modifier->p_Data.get());
  if (!d) return;
  if (d->ul_NbLinks && d->dst_Link) MEM_Free(d->dst_Link.get());
  MEM_Free(d);
}

void MDF_VertexAttach_Apply(MDF_tdst_Modifier* modifier, void* argument) {
  auto* d = static_cast<MDF_tdst_VertexAttach*>(modifier->p_Data.get());
  GRO_tdst_Geometry* g = MDF_DrawnGeometry(argument);
  if (!d || !d->dst_Link || !g) return;
  MDF_tdst_VertexLink* links = d->dst_Link.get();
  const MATH_tdst_Vector* own = g->dst_Point.get();
  for (u32 i = 0; i < d->ul_NbLinks; ++i)
    if (links[i].ul_Vertex < PointCount(g)) links[i].st_Saved = own[links[i].ul_Vertex];
  // The glued vertices go to the work buffer, never into the stored points:
  // two attaches on one vertex would otherwise leave the second one's glue
  // in the geometry, since the passes unapply head first.
  OBJ_tdst_GameObject* drawn = MDF_DrawnObject(modifier);
  OBJ_tdst_GameObject* target = d->pst_Target.get();
  GRO_tdst_Geometry* tg = target ? MDF_DrawnGeometry(OBJ_GetGraphicObject(target)) : nullptr;
  if (!tg || !drawn || !drawn->pst_Matrix || !target->pst_Matrix) return;
  u32 n = 0;
  MATH_tdst_Vector* dest = MDF_WorkVertices(g, &n);
  if (!dest) return;
  MATH_tdst_Matrix inv;
  MATH_InvertMatrix(&inv, OBJ_pst_GetAbsoluteMatrix(drawn));
  for (u32 i = 0; i < d->ul_NbLinks; ++i) {
    const MDF_tdst_VertexLink& l = links[i];
    if (l.ul_Vertex >= n || l.ul_TargetVertex >= PointCount(tg)) continue;
    MATH_tdst_Vector w;
    MATH_TransformVertex(&w, OBJ_pst_GetAbsoluteMatrix(target), &tg->dst_Point.get()[l.ul_TargetVertex]);
    MATH_TransformVertex(&dest[l.ul_Vertex], &inv, &w);
  }
}

void MDF_VertexAttach_Unapply(MDF_tdst_Modifier* modifier, void* argument) {
  auto* d = static_cast<MDF_tdst_VertexAttach*>(modifier->p_Data.get());
  GRO_tdst_Geometry* g = MDF_DrawnGeometry(argument);
  if (!d || !d->dst_Link || !g) return;
  // Last link first: a vertex linked twice gets back what it held first.
  // (Apply leaves the stored points as they are; this puts back what they
  // held at Apply.)
  MDF_tdst_VertexLink* links = d->dst_Link.get();
  for (u32 i = d->ul_NbLinks; i-- > 0;)
    if (links[i].ul_Vertex < PointCount(g)) g->dst_Point.get()[links[i].ul_Vertex] = links[i].st_Saved;
}

u32 MDF_VertexAttach_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  auto* d = static_cast<MDF_tdst_VertexAttach*>(modifier->p_Data.get());
  const u8* start = c->pc_Cur;
  c->Skip(4, LOA_kAbsentInStream);
  const u32 key = MDF_ReadU32(c);
  const u32 count = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  if (d->dst_Link) MEM_Free(d->dst_Link.get());
  d->dst_Link = nullptr;
  d->ul_NbLinks = 0;
  if (count) {
    auto* links = static_cast<MDF_tdst_VertexLink*>(AllocCounted(c, count, 8, sizeof(MDF_tdst_VertexLink)));
    if (!links) return 0;
    for (u32 i = 0; i < count; ++i) {
      links[i].ul_Vertex = MDF_ReadU32(c);
      links[i].ul_TargetVertex = MDF_ReadU32(c);
    }
    d->dst_Link = links;
    d->ul_NbLinks = count;
  }
  d->pst_Target = nullptr;
  if (key != 0 && key != kNone && BIG_KeyToPos(key) != kNone)
    LOA_AddRequest(key, LOA_Slot(&d->pst_Target), OBJ_LoadGaoFile, LOA_kMustExist);
  return MDF_UsedSince(c, start);
}

// ---------------------------------------------------------------------------
// Type 12: mirror.

namespace {

// The component the mirror works on: y with bit 1, else z with bit 2, else x.
float& Component(MATH_tdst_Vector& v, u32 flags) {
  if (flags & MDF_C_Mirror_AcrossY) return v.y;
  if (flags & MDF_C_Mirror_AcrossZ) return v.z;
  return v.x;
}

void FlipNormals(GRO_tdst_Geometry* g, u32 flags) {
  if (!g->dst_Normal) return;
  MATH_tdst_Vector* n = g->dst_Normal.get();
  for (u32 i = 0; i < PointCount(g); ++i) Component(n[i], flags) = -Component(n[i], flags);
}

}  // namespace

void MDF_Mirror_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_Mirror*>(MEM_AllocZeroed(sizeof(MDF_tdst_Mirror)));
  if (source) {
    *d = *static_cast<const MDF_tdst_Mirror*>(source);
  } else {
    d->ul_Flags = 1;
    d->f_Plane = 0.0f;
  }
  modifier->p_Data = d;
}

void MDF_Mirror_Apply(MDF_tdst_Modifier* modifier, void* argument) {
  auto* d = static_cast<MDF_tdst_Mirror*>(modifier->p_Data.get());
  GRO_tdst_Geometry* g = MDF_DrawnGeometry(argument);
  if (!d || !g) return;
  u32 n = 0;
  MATH_tdst_Vector* work = MDF_WorkVertices(g, &n);
  // Without a drawing there is no work buffer: the stored points stay.
  if (!work) return;
  const float twice = 2.0f * d->f_Plane;
  for (u32 i = 0; i < n; ++i) {
    float& c = Component(work[i], d->ul_Flags);
    c = d->f_Plane != 0.0f ? twice - c : -c;
  }
  FlipNormals(g, d->ul_Flags);
}

void MDF_Mirror_Unapply(MDF_tdst_Modifier* modifier, void* argument) {
  auto* d = static_cast<MDF_tdst_Mirror*>(modifier->p_Data.get());
  GRO_tdst_Geometry* g = MDF_DrawnGeometry(argument);
  // Apply flips the normals only with a work buffer.
  if (!d || !g || !GDI_gpst_CurrentDisplayData) return;
  FlipNormals(g, d->ul_Flags);
}

u32 MDF_Mirror_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  auto* d = static_cast<MDF_tdst_Mirror*>(modifier->p_Data.get());
  const u8* start = c->pc_Cur;
  c->Skip(4, LOA_kAbsentInStream);
  const u32 flags = MDF_ReadU32(c);
  const float plane = MDF_ReadF32(c);
  if (c->b_Bad) return 0;
  d->ul_Flags = flags;
  d->f_Plane = plane;
  return MDF_UsedSince(c, start);
}

// ---------------------------------------------------------------------------
// Type 4: morph.

namespace {

void FreeMorphArrays(MDF_tdst_Morph* d) {
  MDF_tdst_MorphTarget* t = d->dst_Target.get();
  for (u32 i = 0; t && i < d->ul_NbTargets; ++i) {
    MEM_Free(t[i].aul_Vertex.get());
    MEM_Free(t[i].ast_Offset.get());
  }
  MEM_Free(t);
  MDF_tdst_MorphChannel* ch = d->dst_Channel.get();
  for (u32 i = 0; ch && i < d->ul_NbChannels; ++i) MEM_Free(ch[i].al_Target.get());
  MEM_Free(ch);
  d->dst_Target = nullptr;
  d->dst_Channel = nullptr;
  d->ul_NbTargets = 0;
  d->ul_NbChannels = 0;
}

bool ValidTarget(const MDF_tdst_Morph* d, i32 index) {
  return index >= 0 && static_cast<u32>(index) < d->ul_NbTargets;
}

void AddTarget(const MDF_tdst_Morph* d, i32 index, float h, MATH_tdst_Vector* work, u32 n) {
  const MDF_tdst_MorphTarget& t = d->dst_Target.get()[index];
  if (!t.aul_Vertex || !t.ast_Offset) return;
  const u32* v = t.aul_Vertex.get();
  const MATH_tdst_Vector* o = t.ast_Offset.get();
  for (u32 k = 0; k < t.ul_NbVertices; ++k) {
    if (v[k] >= n) continue;
    if (h == 1.0f)
      MATH_AddVector(&work[v[k]], &work[v[k]], &o[k]);
    else
      MATH_AddScaleVector(&work[v[k]], &work[v[k]], &o[k], h);
  }
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// The cross-fade ramp.
float Ramp(float x, float u) { return (std::sin((x + u) / (u + 1.0f) * kPi - kPi / 2.0f) + 1.0f) * 0.5f; }

void CrossFade(MDF_tdst_Morph* d, float dt) {
  MDF_tdst_MorphChannel* ch = d->dst_Channel.get();
  const float u = d->f_FadeWidth;
  const u32 n = d->ul_NbChannels;
  d->f_Time += dt > 0.0333f ? 0.033f : dt;
  if (d->f_Time > d->f_CyclePeriod) d->f_Time -= d->f_CyclePeriod;
  float m = 2.0f * static_cast<float>(n) * d->f_Time / d->f_CyclePeriod;
  if (m > static_cast<float>(n)) {
    m -= static_cast<float>(n);
  } else {
    for (u32 i = 0; i < n; ++i, m -= 1.0f) ch[i].f_Position = m >= 1.0f ? 1.0f : m <= -u ? 0.0f : Ramp(m, u);
  }
  if (m >= -u) {
    for (u32 i = 0; i < n; ++i, m -= 1.0f) {
      if (m >= 1.0f) {
        ch[i].f_Position = 0.0f;
        continue;
      }
      if (m <= -u) break;
      ch[i].f_Position = 1.0f - Ramp(m, u);
    }
  }
  if (n > 1 && m >= -u) ch[0].f_Position = Ramp(m, u);
}

// Channel 0 running through its targets at a pace that the noise varies.
void NoisePace(MDF_tdst_Morph* d, MDF_tdst_MorphChannel* c, float dt) {
  d->f_Time += dt > 0.0333f ? 0.0333f : dt;
  if (d->f_Period == 0.0f) d->f_Period = d->f_NoiseMinPeriod;
  const float count = static_cast<float>(c->ul_NbTargets);
  c->f_Position = count * d->f_Time / d->f_Period;
  if (c->f_Position > count) {
    d->f_Time -= d->f_Period;
    const float noise = MATH_PerlinNoise1D(&MATH_gst_PerlinNoise, (ENG_gf_GameTime - AI_gf_PausedTime) * d->f_NoiseFrequency);
    d->f_Period = Clamp(d->f_Period + noise * (d->f_NoiseMaxPeriod - d->f_NoiseMinPeriod) * d->f_NoiseAmount,
                        d->f_NoiseMinPeriod, d->f_NoiseMaxPeriod);
    c->f_Position -= count;
  }
}

// Adds the channel's blend of the two listed targets around its position.
void BlendChannel(const MDF_tdst_Morph* d, const MDF_tdst_MorphChannel* c, MATH_tdst_Vector* work, u32 n) {
  const float p = c->f_Position;
  if (p == 0.0f) return;
  const i32 size = static_cast<i32>(c->ul_NbTargets);
  const i32* list = c->al_Target.get();
  // The whole part of the position, kept inside -1 .. size.
  const i32 first = !(p > -1.0f) ? -1 : p >= static_cast<float>(size) ? size : static_cast<i32>(p);
  i32 o = first;
  while (o < size && (o < 0 || !ValidTarget(d, list[o]))) ++o;
  i32 j = -1;
  float t = 1.0f;
  if (o < size) {
    for (i32 k = (first < size ? first : size) - 1; k >= 0; --k)
      if (ValidTarget(d, list[k])) {
        j = k;
        break;
      }
    t = (p - static_cast<float>(j) - 1.0f) / static_cast<float>(o - j);
    if (t > 0.0f) AddTarget(d, list[o], t * c->f_Weight, work, n);
  } else {
    o = -1;
    for (i32 k = size - 1; k >= 0; --k)
      if (ValidTarget(d, list[k])) {
        o = k;
        break;
      }
    if (o >= 0) AddTarget(d, list[o], c->f_Weight, work, n);
  }
  if (j >= 0 && 1.0f - t > 0.0f) AddTarget(d, list[j], (1.0f - t) * c->f_Weight, work, n);
}

}  // namespace

void MDF_Morph_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_Morph*>(MEM_AllocZeroed(sizeof(MDF_tdst_Morph)));
  if (const auto* s = static_cast<const MDF_tdst_Morph*>(source)) {
    *d = *s;
    d->dst_Target = nullptr;
    d->dst_Channel = nullptr;
    d->ul_NbTargets = 0;
    d->ul_NbChannels = 0;
    if (s->dst_Target && s->ul_NbTargets) {
      auto* t = static_cast<MDF_tdst_MorphTarget*>(
          MEM_AllocZeroed(static_cast<u32>(static_cast<u64>(s->ul_NbTargets) * sizeof(MDF_tdst_MorphTarget))));
      d->dst_Target = t;
      d->ul_NbTargets = s->ul_NbTargets;
      for (u32 i = 0; i < s->ul_NbTargets; ++i) {
        const MDF_tdst_MorphTarget& from = s->dst_Target.get()[i];
        t[i].aul_Vertex = CopyArray(from.aul_Vertex.get(), from.ul_NbVertices);
        t[i].ast_Offset = CopyArray(from.ast_Offset.get(), from.ul_NbVertices);
        t[i].ul_NbVertices = (t[i].aul_Vertex && t[i].ast_Offset) ? from.ul_NbVertices : 0;
      }
    }
    if (s->dst_Channel && s->ul_NbChannels) {
      auto* ch = static_cast<MDF_tdst_MorphChannel*>(
          MEM_AllocZeroed(static_cast<u32>(static_cast<u64>(s->ul_NbChannels) * sizeof(MDF_tdst_MorphChannel))));
      d->dst_Channel = ch;
      d->ul_NbChannels = s->ul_NbChannels;
      for (u32 i = 0; i < s->ul_NbChannels; ++i) {
        const MDF_tdst_MorphChannel& from = s->dst_Channel.get()[i];
        ch[i] = from;
        ch[i].al_Target = CopyArray(from.al_Target.get(), from.ul_NbTargets);
        if (!ch[i].al_Target) ch[i].ul_NbTargets = 0;
      }
    }
  } else {
    GRO_tdst_Geometry* g = object ? MDF_DrawnGeometry(OBJ_GetGraphicObject(object)) : nullptr;
    d->ul_NbVertices = PointCount(g);
  }
  modifier->p_Data = d;
}

void MDF_Morph_Destroy(MDF_tdst_Modifier* modifier) {
  auto* d = static_cast<MDF_tdst_Morph*>(modifier->p_Data.get());
  if (!d) return;
  FreeMorphArrays(d);
  MEM_Free(d);
}

void MDF_Morph_Apply(MDF_tdst_Modifier* modifier, void* argument) {
  auto* d = static_cast<MDF_tdst_Morph*>(modifier->p_Data.get());
  GRO_tdst_Geometry* g = MDF_DrawnGeometry(argument);
  if (!d || !g || !d->ul_NbChannels || !d->dst_Channel || !d->ul_NbVertices) return;
  u32 n = 0;
  MATH_tdst_Vector* work = MDF_WorkVertices(g, &n);
  if (!work) return;
  const float dt = static_cast<float>(ENG_gll_FrameMicro) * 0.000001f;
  if (d->f_CyclePeriod > 0.0f) CrossFade(d, dt);
  MDF_tdst_MorphChannel* ch = d->dst_Channel.get();
  for (u32 i = 0; i < d->ul_NbChannels; ++i) {
    MDF_tdst_MorphChannel* c = &ch[i];
    if (!c->ul_NbTargets || !c->al_Target || c->f_Weight == 0.0f) continue;
    if (i == 0 && d->f_NoiseMinPeriod > 0.0f) NoisePace(d, c, dt);
    BlendChannel(d, c, work, n);
  }
}

u32 MDF_Morph_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  auto* d = static_cast<MDF_tdst_Morph*>(modifier->p_Data.get());
  const u8* start = c->pc_Cur;
  FreeMorphArrays(d);
  d->ul_Mode = MDF_ReadU32(c);
  d->ul_Param4 = MDF_ReadU32(c);
  d->ul_NbVertices = MDF_ReadU32(c);
  const u32 nbTargets = MDF_ReadU32(c);
  const u32 nbChannels = MDF_ReadU32(c);
  d->f_CyclePeriod = d->f_FadeWidth = 0.0f;
  d->f_NoiseMinPeriod = d->f_NoiseMaxPeriod = d->f_NoiseFrequency = d->f_NoiseAmount = 0.0f;
  if (d->ul_Mode == 2 || d->ul_Mode == 3) {
    d->f_CyclePeriod = MDF_ReadF32(c);
    d->f_FadeWidth = MDF_ReadF32(c);
  }
  if (d->ul_Mode == 3) {
    d->f_NoiseMinPeriod = MDF_ReadF32(c);
    d->f_NoiseMaxPeriod = MDF_ReadF32(c);
    d->f_NoiseFrequency = MDF_ReadF32(c);
    d->f_NoiseAmount = MDF_ReadF32(c);
  }
  if (c->b_Bad) return 0;

  // Every target takes at least its count word. The counts are set as the
  // arrays come, so that a record cut short frees what it holds.
  if (nbTargets) {
    auto* t = static_cast<MDF_tdst_MorphTarget*>(AllocCounted(c, nbTargets, 4, sizeof(MDF_tdst_MorphTarget)));
    if (!t) return 0;
    d->dst_Target = t;
    d->ul_NbTargets = nbTargets;
    for (u32 i = 0; i < nbTargets; ++i) {
      const u32 n = MDF_ReadU32(c);
      c->Skip(kNameSize, LOA_kAbsentInStream);
      if (c->b_Bad || static_cast<u64>(n) * 16 > c->Left()) {
        c->b_Bad = true;
        return 0;
      }
      if (!n) continue;
      auto* v = static_cast<u32*>(MEM_AllocZeroed(n * 4));
      auto* o = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(n * 12));
      for (u32 k = 0; k < n; ++k) v[k] = MDF_ReadU32(c);
      for (u32 k = 0; k < n; ++k) {
        o[k].x = MDF_ReadF32(c);
        o[k].y = MDF_ReadF32(c);
        o[k].z = MDF_ReadF32(c);
      }
      t[i].aul_Vertex = v;
      t[i].ast_Offset = o;
      t[i].ul_NbVertices = n;
    }
  }
  // Every channel takes at least its count, weight and position.
  if (nbChannels) {
    auto* ch = static_cast<MDF_tdst_MorphChannel*>(AllocCounted(c, nbChannels, 12, sizeof(MDF_tdst_MorphChannel)));
    if (!ch) return 0;
    d->dst_Channel = ch;
    d->ul_NbChannels = nbChannels;
    for (u32 i = 0; i < nbChannels; ++i) {
      const u32 n = MDF_ReadU32(c);
      ch[i].f_Weight = MDF_ReadF32(c);
      ch[i].f_Position = MDF_ReadF32(c);
      c->Skip(kNameSize, LOA_kAbsentInStream);
      if (c->b_Bad || static_cast<u64>(n) * 4 > c->Left()) {
        c->b_Bad = true;
        return 0;
      }
      if (!n) continue;
      auto* list = static_cast<i32*>(MEM_AllocZeroed(n * 4));
      for (u32 k = 0; k < n; ++k) list[k] = static_cast<i32>(MDF_ReadU32(c));
      ch[i].al_Target = list;
      ch[i].ul_NbTargets = n;
    }
  }
  return MDF_UsedSince(c, start);
}

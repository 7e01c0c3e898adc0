// Effect type 12, the ribbon trail, such as the trace of a swung blade.
#include "effects/gfx/gfx_trail.h"

#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "base/system/exception.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_screen_draw.h"
#include "gfx/geo/geo.h"
#include "effects/gfx/gfx_types.h"
#include "platform/crt.h"

using namespace gfx_particles;

namespace {

// Rows per texture repeat once the arrays exist.
constexpr i32 kDefaultRows = 4;
// Cross-sections after the head that fade by one alpha step per accepted one.
constexpr i32 kFadedSections = 9;
constexpr u32 kAlphaStep = 0x20000000u;
constexpr u32 kAlphaSteps = 0xE0000000u;  // bits 29-31
// NewSection clears these bits so that alpha starts on one of eight levels and steps down to
// exactly 0: 0xFF becomes 0xE0, and seven subtractions of 0x20 empty it.
constexpr u32 kAlphaLowBits = 0x1F000000u;
// The drawing flags around the draw.
constexpr u32 kDF_TrailCleared = 0x100u;
constexpr u32 kDF_TrailSet = 0x800u;

float R01() { return static_cast<float>(plat::Rand()) / 32767.0f; }

// A zeroed block of count x size bytes; the size is worked out in 64 bits
// and must fit the engine's 32-bit sizes.
void* AllocArray(u64 count, u64 size) {
  // This product could wrap only for counts that the first test below refuses anyway; with a count
  // below 2^32 and these small records it is exact, so the byte test holds.
  const u64 bytes = count * size;
  if (count > 0xFFFFFFFFu || bytes > 0xFFFFFFFFu) throw zor::MemoryException("There is not enough memory!");
  return MEM_AllocZeroed(static_cast<u32>(bytes));
}

// Does nothing until all three sizes are positive, so they may arrive in any order and the last
// one triggers the allocation. b_Ready is set after the fourth block, so an exception on the way
// leaves the trail not ready.
void Allocate(GFX_tdst_Trail* t) {
  if (t->b_Ready || t->l_NbSources <= 0 || t->l_NbEdges <= 0 || t->l_NbSections <= 0) return;
  const u64 sources = static_cast<u64>(t->l_NbSources);
  const u64 sections = static_cast<u64>(t->l_NbSections);
  t->dst_Edges = static_cast<GFX_tdst_TrailEdge*>(AllocArray(static_cast<u64>(t->l_NbEdges), sizeof(GFX_tdst_TrailEdge)));
  t->dst_Sources = static_cast<GFX_tdst_TrailSource*>(AllocArray(sources, sizeof(GFX_tdst_TrailSource)));
  t->dl_Sections = static_cast<i32*>(AllocArray(sections, sizeof(i32)));
  t->dst_Points = static_cast<GFX_tdst_TrailPoint*>(AllocArray(sections * sources, sizeof(GFX_tdst_TrailPoint)));
  t->b_Ready = 1;
  // Overwrites whatever id 12111 set earlier, so a script's own row count has to follow the three
  // sizes.
  t->l_NbRows = kDefaultRows;
}

// Ids 12104 and 12105 store their index unchecked. The range is tested here and in CurEdge at each
// use, and on null the setters drop the value.
GFX_tdst_TrailSource* CurSource(GFX_tdst_Trail* t) {
  if (!t->b_Ready || t->l_CurSource < 0 || t->l_CurSource >= t->l_NbSources) return nullptr;
  return &t->dst_Sources[t->l_CurSource];
}
GFX_tdst_TrailEdge* CurEdge(GFX_tdst_Trail* t) {
  if (!t->b_Ready || t->l_CurEdge < 0 || t->l_CurEdge >= t->l_NbEdges) return nullptr;
  return &t->dst_Edges[t->l_CurEdge];
}

GFX_tdst_TrailPoint* Section(GFX_tdst_Trail* t, i32 s) { return t->dst_Points + static_cast<size_t>(s) * t->l_NbSources; }

// Offsets and velocities are given in the frame of axes.
MATH_tdst_Vector InAxes(const GFX_tdst_Trail* t, const MATH_tdst_Vector& v) {
  // The axes are used at their given length, so a longer axis also stretches the shape and the
  // speeds along it.
  MATH_tdst_Vector r = Scale(t->st_AxisX, v.x);
  r = AddScale(r, t->st_AxisY, v.y);
  return AddScale(r, t->st_AxisZ, v.z);
}
MATH_tdst_Vector Jittered(const MATH_tdst_Vector& base, const MATH_tdst_Vector& jitter) {
  MATH_tdst_Vector v;
  v.x = base.x + R01() * jitter.x;
  v.y = base.y + R01() * jitter.y;
  v.z = base.z + R01() * jitter.z;
  return v;
}

void Step(GFX_tdst_Trail* t, float dt) {
  for (i32 s = 0; s < t->l_NbSections; ++s) {
    if (!t->dl_Sections[s]) continue;
    GFX_tdst_TrailPoint* p = Section(t, s);
    for (i32 j = 0; j < t->l_NbSources; ++j) {
      GFX_tdst_TrailPoint& q = p[j];
      q.st_Speed.z += dt * t->f_Gravity;
      q.st_Pos = AddScale(q.st_Pos, q.st_Speed, dt);
      // The floor is read from the source, not from the point, so a new value of id 12003 also
      // lifts points laid earlier. The speed is left as it is.
      if (q.st_Pos.z < t->dst_Sources[j].f_Floor) q.st_Pos.z = t->dst_Sources[j].f_Floor;
      // Damping is a fraction lost per call and is not scaled by dt: 0.1 leaves 0.9 of the speed
      // after one call and 0.81 after two.
      q.st_Speed.x *= 1.0f - t->st_Damping.x;
      q.st_Speed.y *= 1.0f - t->st_Damping.y;
      q.st_Speed.z *= 1.0f - t->st_Damping.z;
    }
  }
}

// First plus last point of a cross-section (twice its midpoint).
MATH_tdst_Vector Ends(GFX_tdst_Trail* t, i32 s) {
  const GFX_tdst_TrailPoint* p = Section(t, s);
  return Add(p[0].st_Pos, p[t->l_NbSources - 1].st_Pos);
}

// Lays this frame's cross-section at the current origin and axes. The slot after the head is left
// empty as a gap, which keeps the strip from joining the newest cross-section to the oldest. If
// the last one was too close, its slot is written again.
void NewSection(GFX_tdst_Trail* t) {
  const i32 n = t->l_NbSections;
  // A zero flag at the head means that laying is off; otherwise the flag is carried along with the
  // head, so one nonzero 12103 keeps it on.
  if (!t->dl_Sections[t->l_Head]) return;
  const i32 next = (t->l_Head + 1) % n;
  t->dl_Sections[next] = t->dl_Sections[t->l_Head];
  t->l_Head = next;
  // Steps back onto the slot used last time; the flag just set on the slot ahead is cleared again
  // at the end.
  if (t->b_Reuse) t->l_Head = (t->l_Head + n - 1) % n;

  GFX_tdst_TrailPoint* p = Section(t, t->l_Head);
  for (i32 j = 0; j < t->l_NbSources; ++j) {
    const GFX_tdst_TrailSource& src = t->dst_Sources[j];
    const MATH_tdst_Vector o = Jittered(src.st_Offset, src.st_OffsetJitter);
    p[j].st_Pos = Add(t->st_Origin, InAxes(t, o));
    const MATH_tdst_Vector v = Jittered(src.st_Speed, src.st_SpeedJitter);
    p[j].st_Speed = InAxes(t, v);
    p[j].st_Normal = {0.0f, 0.0f, 1.0f};
    p[j].ul_Color = src.ul_Color & ~kAlphaLowBits;
    p[j].f_Floor = src.f_Floor;
  }

  t->b_Reuse = 0;
  if (t->l_Head != 0 && t->dl_Sections[t->l_Head - 1]) {
    // Ends gives sums of two points, hence the division by 2: if both ends move 3 units the same
    // way, the sums differ by 6 and the midpoint has moved 3.
    const MATH_tdst_Vector d = Sub(Ends(t, t->l_Head), Ends(t, t->l_Head - 1));
    if (MATH_NormVector(&d) / 2.0f < t->f_MinStep) {
      // The close cross-section is still drawn in this frame and is replaced in the next, so the
      // tip of the strip follows the origin even in slow motion.
      t->b_Reuse = 1;
    } else {
      // In a full ring the slots after the head hold the oldest cross-sections. With 32 slots and
      // the head at 10, slots 11 to 19 lose one level; slot 19, if it started at alpha 0xE0, is at
      // 0 once the head reaches 16.
      for (i32 k = 1; k <= kFadedSections; ++k) {
        GFX_tdst_TrailPoint* q = Section(t, (t->l_Head + k) % n);
        for (i32 j = 0; j < t->l_NbSources; ++j)
          if (q[j].ul_Color & kAlphaSteps) q[j].ul_Color -= kAlphaStep;
      }
    }
  }
  t->dl_Sections[(t->l_Head + 1) % n] = 0;
}

// The divisions turn the 32-bit byte limit into element counts without a product that could
// overflow. UVs need no signed test, since 0xFFFFFFFF / 8 already fits an i32.
bool FitsSharedGeometry(u64 points, u64 uvs, u64 triangles) {
  constexpr u64 kMax = 0xFFFFFFFFu;
  return points <= kMax / sizeof(MATH_tdst_Vector) && uvs <= kMax / 8 &&
         triangles < kMax / sizeof(GRO_tdst_Triangle) && points <= 0x7FFFFFFF && triangles <= 0x7FFFFFFF;
}

bool EdgeInRange(const GFX_tdst_Trail* t, const GFX_tdst_TrailEdge& e) {
  return e.uw_A < t->l_NbSources && e.uw_B < t->l_NbSources;
}

constexpr GFX_tdst_ParamEntry S{GFX_C_Field_Setter, 0};
constexpr GFX_tdst_ParamEntry I{GFX_C_Field_Ignored, 0};

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_TrailFloats[20] = {S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, I, I, I, I};
const GFX_tdst_ParamEntry GFX_gast_TrailInts[20] = {S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, I, I, I, I, I};
const GFX_tdst_ParamEntry GFX_gast_TrailVectors[20] = {S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S};

void* GFX_TrailCreate() { return MEM_AllocZeroed(sizeof(GFX_tdst_Trail)); }

void GFX_TrailDestroy(void* data) {
  auto* t = static_cast<GFX_tdst_Trail*>(data);
  MEM_Free(t->dst_Edges);
  MEM_Free(t->dst_Sources);
  MEM_Free(t->dl_Sections);
  MEM_Free(t->dst_Points);
  t->dst_Edges = nullptr;
  t->dst_Sources = nullptr;
  t->dl_Sections = nullptr;
  t->dst_Points = nullptr;
  t->b_Ready = 0;
}

void GFX_TrailSetFloat(void* data, i32 id, float value) {
  auto* t = static_cast<GFX_tdst_Trail*>(data);
  switch (id) {
    case 12000: t->f_Gravity = value; break;
    case 12001:
      if (GFX_tdst_TrailEdge* e = CurEdge(t)) e->f_V0 = value;
      break;
    case 12002:
      if (GFX_tdst_TrailEdge* e = CurEdge(t)) e->f_V1 = value;
      break;
    case 12003:
      if (GFX_tdst_TrailSource* s = CurSource(t)) s->f_Floor = value;
      break;
    case 12004: t->f_MinStep = value; break;
    default: break;
  }
}

void GFX_TrailSetInt(void* data, i32 id, i32 value) {
  auto* t = static_cast<GFX_tdst_Trail*>(data);
  switch (id) {
    // Sizes: fixed once the arrays exist; a size below 1 is refused.
    case 12100:
    case 12101:
    case 12102: {
      // The array lengths come from these sizes and the loops over the arrays read them again, so
      // a change after allocation would break the bounds.
      if (t->b_Ready || value < 1) break;
      (id == 12100 ? t->l_NbSources : id == 12101 ? t->l_NbEdges : t->l_NbSections) = value;
      Allocate(t);
      break;
    }
    case 12103:
      if (!t->b_Ready) break;
      t->dl_Sections[t->l_Head] = value;
      // A cut: the next cross-section starts a new strip.
      if (value == 0) t->l_Head = (t->l_Head + 1) % t->l_NbSections;
      break;
    case 12104: t->l_CurSource = value; break;
    case 12105: t->l_CurEdge = value; break;
    case 12106:
    case 12107: {
      GFX_tdst_TrailEdge* e = CurEdge(t);
      const u16 end = static_cast<u16>(value);
      // The cast comes first, so -1 arrives as 65535 and is refused with up to 65535 sources.
      if (!e || end >= t->l_NbSources) break;
      (id == 12106 ? e->uw_A : e->uw_B) = end;
      break;
    }
    case 12108:
      if (GFX_tdst_TrailEdge* e = CurEdge(t)) e->uw_Reserved = static_cast<u16>(value);
      break;
    case 12109:
      if (GFX_tdst_TrailSource* s = CurSource(t)) s->ul_Color = static_cast<u32>(value);
      break;
    case 12110:
      if (GFX_tdst_TrailSource* s = CurSource(t)) s->l_Reserved = value;
      break;
    case 12111:
      // GFX_TrailDraw divides by this count.
      if (value >= 1) t->l_NbRows = value;
      break;
    default: break;
  }
}

void GFX_TrailSetVector(void* data, i32 id, const MATH_tdst_Vector* v) {
  auto* t = static_cast<GFX_tdst_Trail*>(data);
  // Null before the arrays exist or with an index out of range: source values are then dropped,
  // while damping, axes and origin are still stored.
  GFX_tdst_TrailSource* s = CurSource(t);
  switch (id) {
    case 12200:
      if (s) s->st_Offset = *v;
      break;
    case 12201:
      if (s) s->st_Speed = *v;
      break;
    case 12202: t->st_Damping = *v; break;
    case 12203: t->st_AxisX = *v; break;
    case 12204: t->st_AxisY = *v; break;
    case 12205: t->st_AxisZ = *v; break;
    case 12206: t->st_Origin = *v; break;
    case 12207:
      if (s) s->st_OffsetJitter = *v;
      break;
    case 12208:
      if (s) s->st_SpeedJitter = *v;
      break;
    default: break;
  }
}

i32 GFX_TrailDraw(void* data) {
  auto* t = static_cast<GFX_tdst_Trail*>(data);
  if (!t->b_Ready) return 1;
  SubSteps(ENG_gf_FrameTime, [t](float dt) { Step(t, dt); });
  // Runs after the motion, so a fresh cross-section is drawn where it was laid and first moves in
  // the next frame.
  NewSection(t);

  // Each present entry becomes 2 x (its first point in the drawn list) + 1.
  const i32 n = t->l_NbSections;
  i32 present = 0, pairs = 0;
  bool before = t->dl_Sections[n - 1] != 0;
  for (i32 s = 0; s < n; ++s) {
    const bool here = t->dl_Sections[s] != 0;
    if (here) {
      if (before) ++pairs;
      // The added 1 keeps the flag nonzero for point base 0. With 3 sources the second present
      // entry gets 2 * 3 + 1 = 7, and 7 >> 1 gives back base 3.
      t->dl_Sections[s] = 2 * present * t->l_NbSources + 1;
      ++present;
    }
    before = here;
  }
  i32 edges = 0;
  for (i32 e = 0; e < t->l_NbEdges; ++e) edges += EdgeInRange(t, t->dst_Edges[e]);
  // Counted in 64 bits: a ring of many cross-sections and edges, or many
  // rows, may ask for more than the shared geometry's 32-bit sizes hold;
  // such a trail is not drawn.
  const u64 nbPoints = static_cast<u64>(present) * static_cast<u64>(t->l_NbSources);
  const u64 nbTriangles = static_cast<u64>(pairs) * static_cast<u64>(edges) * 2;
  const u64 nbUVs = static_cast<u64>(t->l_NbEdges) * (static_cast<u64>(t->l_NbRows) + 1) * 2;
  if (!FitsSharedGeometry(nbPoints, nbUVs, nbTriangles)) return 1;
  t->l_NbPoints = static_cast<i32>(nbPoints);
  t->l_NbTriangles = static_cast<i32>(nbTriangles);
  t->l_NbUVs = static_cast<i32>(nbUVs);
  if (t->l_NbPoints == 0 || t->l_NbTriangles == 0) return 1;

  GFX_PrepareSharedGeometry1(static_cast<u32>(t->l_NbPoints), static_cast<u32>(t->l_NbUVs),
                             static_cast<u32>(t->l_NbTriangles), 1);
  GRO_tdst_Element* element = Element();
  element->l_MaterialId = 0;
  MATH_tdst_Vector* points = Points();
  MATH_tdst_Vector* normals = GFX_gpst_SharedGeometry->dst_Normal.get();
  u32* colors = Colors();
  // The slots are walked in the same order as in the numbering above, which makes the bases stored
  // in dl_Sections match.
  u32 out = 0;
  for (i32 s = 0; s < n; ++s) {
    if (!t->dl_Sections[s]) continue;
    const GFX_tdst_TrailPoint* p = Section(t, s);
    for (i32 j = 0; j < t->l_NbSources; ++j, ++out) {
      points[out] = p[j].st_Pos;
      normals[out] = p[j].st_Normal;
      colors[out] = p[j].ul_Color;
    }
  }

  u32 uv = 0;
  // There is one row more than l_NbRows, so that a repeat can end at u = 0 before the next starts
  // again at 1; 4 rows give 1, 0.75, 0.5, 0.25 and 0.
  for (i32 i = 0; i <= t->l_NbRows; ++i) {
    const float u = 1.0f - static_cast<float>(i) / static_cast<float>(t->l_NbRows);
    for (i32 e = 0; e < t->l_NbEdges; ++e) {
      gfx_screen::SetUV(uv++, u, t->dst_Edges[e].f_V0);
      gfx_screen::SetUV(uv++, u, t->dst_Edges[e].f_V1);
    }
  }

  // Here S is the edge count and hides the parameter entry of the same name.
  const i32 S = t->l_NbEdges;
  i32 uvBase = 0;
  u32 tri = 0;
  for (i32 s = 0; s < n; ++s) {
    const i32 cur = t->dl_Sections[s];
    const i32 prev = t->dl_Sections[s == 0 ? n - 1 : s - 1];
    if (cur && prev) {
      const i32 c = cur >> 1, p = prev >> 1;
      for (i32 e = 0; e < S; ++e, uvBase += 2) {
        const GFX_tdst_TrailEdge& edge = t->dst_Edges[e];
        if (!EdgeInRange(t, edge)) continue;
        const auto ca = static_cast<u16>(c + edge.uw_A), cb = static_cast<u16>(c + edge.uw_B);
        const auto pa = static_cast<u16>(p + edge.uw_A), pb = static_cast<u16>(p + edge.uw_B);
        const auto u0 = static_cast<u16>(uvBase), u1 = static_cast<u16>(uvBase + 1);
        const auto u2 = static_cast<u16>(uvBase + 2 * S), u3 = static_cast<u16>(uvBase + 2 * S + 1);
        gfx_screen::SetTriangle(element, tri++, ca, cb, pb, u2, u3, u1);
        gfx_screen::SetTriangle(element, tri++, pb, pa, ca, u1, u0, u2);
      }
    } else {
      // A missing pair still uses up its row, so the texture stays tied to the ring slots and does
      // not shift as the gap moves.
      uvBase += 2 * S;
    }
    // With 2 edges and 4 rows a pair starts at 0, 4, 8 or 12; the row at 16 serves only as the far
    // side of the last one.
    if (uvBase == 2 * S * t->l_NbRows) uvBase = 0;
  }

  // Motion, laying and fading go on while the owner is not shown; only the draw is skipped.
  if (OwnerShown(DrawnOwner())) DrawShared(kDF_TrailCleared, kDF_TrailSet);
  return 1;
}

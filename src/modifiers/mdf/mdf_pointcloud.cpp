// The surface point cloud (type 11): right after its owner's geometry is
// drawn, every triangle of the chosen elements is subdivided until its
// pieces are small enough and each piece gives a jittered point; the
// points are drawn in batches of 256, once per layer, each layer with its
// own sub-material and size. With a path mode the cloud follows the heights
// of a path of objects linked in a waypoint network, with a wave on top.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"
#include "platform/crt.h"

// Covers a mesh with jittered sprites by walking its triangles and collecting points into one
// shared batch. MDF_PointCloud_Draw decides whether to draw and prepares material, offset and
// path; MDF_PointCloud_DrawGeometry sets up the batch and hands over the triangles; DrawTriangle
// spreads points over each and Emit stores them. Flush draws when the batch is full and after each
// chosen element. The batch and this random table are shared by all clouds, so only one cloud can
// be drawn at a time.
float MDF_gaf_PointCloudRandom[MDF_C_PointCloudBuffer];

namespace {

using V = MATH_tdst_Vector;

constexpr u32 kNone = 0xFFFFFFFFu;
// Level 8 cuts an edge into 256 parts. Each further level would give about four times as many
// points per triangle.
constexpr i32 kMaxLevel = 8;
// Stops the walk if a layer chain loops back on itself.
constexpr u32 kMaxLayersWalked = 256;

MDF_tdst_PointCloud* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_PointCloud*>(m->p_Data.get()); }

V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
V Mul(const V& a, float f) { return V{a.x * f, a.y * f, a.z * f}; }

// The batch of points being filled, and what its drawing needs.
struct Batch {
  // Only a shell around the arrays below: Flush points it at them, so it owns nothing that should
  // be freed.
  GRO_tdst_Geometry st_Geometry;
  V ast_Point[MDF_C_PointCloudBuffer];
  u32 aul_Colour[MDF_C_PointCloudBuffer + 1];  // {count, colours}
  u32 aul_Sprite[MDF_C_PointCloudBuffer];      // low 16 bits: the point
  u32 ul_Count;
  GRO_tdst_Object* pst_Material;
  const MDF_tdst_PointCloud* pst_Cloud;
  float f_SizeScale;
};
Batch g_batch;

// Draws the batch once per layer and empties it.
void Flush() {
  Batch& b = g_batch;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  // Without display data the collected points are dropped, so that Emit can start again from slot
  // 0.
  if (!b.ul_Count || !dd) {
    b.ul_Count = 0;
    return;
  }
  GRO_tdst_Geometry* g = &b.st_Geometry;
  GRO_Init(&g->st_Header, GRO_Cl_Geometry);
  g->l_NbPoints = static_cast<i32>(b.ul_Count);
  g->dst_Point = b.ast_Point;
  g->l_NbUVs = 1;
  g->b_NoDeviceBuffer = 1;
  b.aul_Colour[0] = b.ul_Count;
  // The colours go to two places: the vertex work buffer takes them bare, while the prelit pointer
  // set below needs the array with its count in front.
  std::memcpy(GRO_gst_VertexWork.aul_Colors, b.aul_Colour + 1, b.ul_Count * 4);
  GRO_gst_VertexWork.ul_ColorCount = b.ul_Count;
  const MATH_tdst_Vector* savedPoints = dd->pst_CurrentPoints;
  u32* savedColours = GRO_gst_DrawState.pul_PrelitColors;
  dd->pst_CurrentPoints = b.ast_Point;
  GRO_gst_DrawState.pul_PrelitColors = b.aul_Colour;
  // The layers reuse the same points and colours; just sub-material, size and width change.
  for (const MDF_tdst_PointCloudLayer& layer : b.pst_Cloud->ast_Layers) {
    GRO_tdst_SpriteElement s{};
    s.l_NbSprites = static_cast<i32>(b.ul_Count);
    s.l_MaterialId = static_cast<i32>(layer.ul_SubMaterial & 0xFF);
    s.pst_Sprites = reinterpret_cast<GRO_tdst_StripPair*>(b.aul_Sprite);
    const float size = b.pst_Cloud->f_PointSize * layer.f_Size * b.pst_Cloud->f_SizeFactor * b.f_SizeScale;
    // The sprite takes half the size, passed as float bits in an integer field. The default point
    // size of 0.01 with all factors at 1 gives 0.005.
    s.ul_Param1 = std::bit_cast<u32>(size * 0.5f);
    s.ul_Param2 = std::bit_cast<u32>(layer.f_Width);
    GRO_RenderSpriteElement(g, b.pst_Material, &s);
  }
  dd->pst_CurrentPoints = savedPoints;
  GRO_gst_DrawState.pul_PrelitColors = savedColours;
  b.ul_Count = 0;
}

// Colours with 15-bit channels (each 8-bit channel x 128).
struct Colour15 {
  // The seven extra bits hold the small steps between neighbouring points. From 0 to 255 over 256
  // parts, a plain division gives 0 and no gradient, while 32640 / 256 gives 127 per step.
  i32 c[4];
};
Colour15 Widen(u32 k) {
  Colour15 w;
  for (int i = 0; i < 4; ++i) w.c[i] = static_cast<i32>((k >> (8 * i)) & 0xFF) * 128;
  return w;
}
Colour15 Step(const Colour15& from, const Colour15& to, i32 n) {
  Colour15 s;
  // n is a power of two from 2 up, so never 0. The division drops the remainder, and the far end
  // can land slightly short of its colour.
  for (int i = 0; i < 4; ++i) s.c[i] = (to.c[i] - from.c[i]) / n;
  return s;
}
u32 Pack(const Colour15& base, const Colour15& sa, i32 i, const Colour15& sb, i32 j) {
  u32 k = 0;
  for (int c = 0; c < 4; ++c) {
    // Moves i steps along one edge and j along the other, then drops the extra bits. The clamp
    // keeps a channel from spilling into its neighbour.
    const i32 v = std::clamp((base.c[c] + i * sa.c[c] + j * sb.c[c]) >> 7, 0, 255);
    k |= static_cast<u32>(v) << (8 * c);
  }
  return k;
}

// One point into slot k, moved by the slot's random pair along the jitter
// axes.
void Emit(const V& lattice, u32 colour, const V& ja, const V& jb) {
  Batch& b = g_batch;
  const u32 k = b.ul_Count;
  const float* r = MDF_gaf_PointCloudRandom;
  // The jitter depends on the slot, not on the place, so points emitted in the same order get the
  // same offsets every frame. The second value is the next slot's, and the mask wraps slot 255
  // round to 0.
  b.ast_Point[k] = Add(lattice, Add(Mul(ja, r[k]), Mul(jb, r[(k + 1) & 0xFF])));
  b.aul_Colour[1 + k] = colour;
  // The high half holds the top 16 bits of 1.0f and the low half the point number, so slot 5
  // becomes 0x3F800005.
  b.aul_Sprite[k] = (std::bit_cast<u32>(1.0f) & 0xFFFF0000u) | k;
  // Flushing as soon as the batch is full means there is room whenever this function is entered.
  if (++b.ul_Count == MDF_C_PointCloudBuffer) Flush();
}

// The path work of a triangle, in world space: the corners' heights follow
// the path under the centroid, with the wave.
void BendAlongPath(const MDF_tdst_PointCloud* d, const MATH_tdst_Matrix* world, const MATH_tdst_Matrix* inverse,
                   V p[3]) {
  V w[3];
  for (int i = 0; i < 3; ++i) MATH_TransformVertex(&w[i], world, &p[i]);
  const V centre = Mul(Add(Add(w[0], w[1]), w[2]), 1.0f / 3.0f);
  // One path height serves all three corners, so the triangle differs in height only by the wave.
  const float h = MDF_PointCloud_NearestPathHeight(d, &centre) + d->f_PathHeight;
  for (int i = 0; i < 3; ++i) {
    // Replaces the world height and leaves x and y alone. The wave runs along world y, and the
    // result goes back to local space, where the points are drawn.
    w[i].z = h + d->f_WaveAmplitude * std::sin(d->f_WaveFrequency * w[i].y + d->f_WavePhase);
    MATH_TransformVertex(&p[i], inverse, &w[i]);
  }
}

// A corner's position, colour and number in the mesh; the number decides which triangle draws a
// shared edge.
struct Triangle {
  V p[3];
  u32 k[3];
  u32 index[3];
};

void DrawTriangle(const MDF_tdst_PointCloud* d, Triangle t, i32 level, const MATH_tdst_Matrix* world,
                  const MATH_tdst_Matrix* inverse) {
  // Measured before the path bends the triangle, so its level doesn't change with the bending.
  const V e1 = Sub(t.p[1], t.p[0]), e2 = Sub(t.p[2], t.p[0]);
  const i32 s = d->f_SubdivSize != 0.0f
                    ? MDF_PointCloud_SubdivisionCount(level, d->f_SubdivSize * d->f_SubdivSize, &e1, &e2)
                    : level;
  // A triangle already small enough gets no points at all, not even on its edges.
  if (s <= 0) return;
  if (d->l_PathMode && world) BendAlongPath(d, world, inverse, t.p);
  const i32 n = 1 << s;
  const float inv = 1.0f / static_cast<float>(n);
  const V a = Mul(Sub(t.p[1], t.p[0]), inv), b = Mul(Sub(t.p[2], t.p[0]), inv);
  // The jitter spans one lattice cell times the spread. As the random values lie between -0.5 and
  // 0.5, a spread of 1 moves a point by at most half a cell along each axis.
  const V ja = Mul(a, d->f_JitterSpread), jb = Mul(b, d->f_JitterSpread);
  const Colour15 k0 = Widen(t.k[0]), k1 = Widen(t.k[1]), k2 = Widen(t.k[2]);
  const Colour15 sa = Step(k0, k1, n), sb = Step(k0, k2, n);
  auto at = [&](i32 i, i32 j) {
    return Add(t.p[0], Add(Mul(a, static_cast<float>(i)), Mul(b, static_cast<float>(j))));
  };
  // Inner lattice points only. With n = 4 these are (1,1), (1,2) and (2,1); with n = 2 there are
  // none and only the edges give points. Corners are never drawn.
  for (i32 i = 1; i <= n - 2; ++i)
    for (i32 j = 1; j <= n - 1 - i; ++j) Emit(at(i, j), Pack(k0, sa, i, sb, j), ja, jb);
  // Each edge shared by two triangles runs opposite ways in them: one of
  // the two draws it.
  if (t.index[1] < t.index[0])
    for (i32 j = 1; j < n; ++j) Emit(at(j, 0), Pack(k0, sa, j, sb, 0), ja, jb);
  // This edge starts at corner 1, so the colour loses a step of the first edge for each one it
  // gains along the second.
  if (t.index[2] < t.index[1]) {
    const V c = Mul(Sub(t.p[2], t.p[1]), inv);
    for (i32 j = 1; j < n; ++j)
      Emit(Add(t.p[1], Mul(c, static_cast<float>(j))), Pack(k0, sa, n - j, sb, j), ja, jb);
  }
  if (t.index[0] < t.index[2])
    for (i32 j = 1; j < n; ++j) Emit(at(0, j), Pack(k0, sa, 0, sb, j), ja, jb);
}

// Every layer of a material (every sub-material of a multi-material).
template <class F>
void ForEachLayer(GRO_tdst_Object* material, F f) {
  auto single = [&](GRO_tdst_SingleMaterial* m) {
    if (!m || GRO_GetTypeOf(&m->st_Header) != GRO_Cl_SingleMaterial) return;
    GRO_tdst_MaterialLayer* l = m->pst_FirstLayer.get();
    // A next word of all ones ends the chain just as null does, and is tested before it is turned
    // into a pointer.
    for (u32 k = 0; l && k < kMaxLayersWalked; ++k, l = l->pst_Next.word() == kNone ? nullptr : l->pst_Next.get())
      f(l);
  };
  if (!material) return;
  if (GRO_GetTypeOf(material) == GRO_Cl_SingleMaterial) {
    single(reinterpret_cast<GRO_tdst_SingleMaterial*>(material));
  } else if (GRO_GetTypeOf(material) == GRO_Cl_MultiMaterial) {
    auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
    for (i32 i = 0; multi->dpst_SubMaterial && i < multi->l_NbSubMaterials; ++i)
      single(multi->dpst_SubMaterial.get()[i].get());
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Path.

i32 MDF_PointCloud_BuildPath(MDF_tdst_PointCloud* d, WOR_tdst_Network* network) {
  // A count of 0 or more means the work was done before, including the case where no path was
  // found. Only the initial -1 builds it.
  if (d->l_PathCount >= 0) return d->l_PathCount;
  i32 n = 0;
  // The network's first word is the first object; a value there that is no
  // live object gives no path.
  OBJ_tdst_GameObject* o = network ? network->pst_Root.get() : nullptr;
  if (!OBJ_IsLiveObject(o)) o = nullptr;
  while (o && n < MDF_C_PointCloudPath) {
    d->apst_PathObjects[n] = o;
    d->ast_PathPoints[n++] = *OBJ_pst_GetPosition(o);
    OBJ_tdst_NetworkLinkEntry* entry = OBJ_FindNetworkLinks(o, network);
    if (!entry || !entry->dst_Links || !entry->ul_NbLinks) break;
    // Only the first link of each object is followed. A network that forms a ring goes round until
    // the array is full.
    o = entry->dst_Links.get()[0].pst_Target.get();
  }
  // A single point has no segment to follow.
  if (n < 2) n = 0;
  d->l_PathCount = n;
  d->b_PathHasHeight = 0;
  if (!n) return 0;
  // Filled up to the next multiple of 4 plus one with the last point.
  const i32 filled = std::min(MDF_C_PointCloudPath, (n + 3) / 4 * 4 + 1);
  for (i32 i = n; i < filled; ++i) {
    d->ast_PathPoints[i] = d->ast_PathPoints[n - 1];
    d->apst_PathObjects[i] = d->apst_PathObjects[n - 1];
  }
  // Direction i leads from point i - 1 to point i, so the first has none. The filled entries
  // repeat a point and get a zero direction.
  d->ast_PathDirections[0] = V{0, 0, 0};
  for (i32 i = 1; i < filled; ++i) {
    const V diff = Sub(d->ast_PathPoints[i], d->ast_PathPoints[i - 1]);
    MATH_NormalizeVectorOrZero(&d->ast_PathDirections[i], &diff);
    if (std::fabs(diff.z) > 0.05f) d->b_PathHasHeight = 1;
  }
  return n;
}

float MDF_PointCloud_NearestPathHeight(const MDF_tdst_PointCloud* d, const MATH_tdst_Vector* p) {
  const i32 n = std::clamp(d->l_PathCount, 0, MDF_C_PointCloudPath);
  // With no path, or one not built yet (-1), the point keeps its own height.
  if (!n) return p->z;
  float sum = 0.0f;
  i32 hits = 0;
  for (i32 i = 0; i + 1 < n; ++i) {
    const V& a = d->ast_PathPoints[i];
    const V seg = Sub(d->ast_PathPoints[i + 1], a);
    const float len2 = MATH_SqrNormVector(&seg);
    // Repeated points would divide by zero below.
    if (!(len2 > 0.0f)) continue;
    const V rel = Sub(*p, a);
    const float t = MATH_DotProduct(&rel, &seg) / len2;
    if (t < 0.0f || t > 1.0f) continue;
    // All segments that the point projects onto count equally, however far away they are. For a
    // segment from (0,0,0) to (10,0,2), the point (5,0,1) gives t = 0.5 and a height of 1.
    sum += a.z + t * seg.z;
    ++hits;
  }
  if (hits) return sum / static_cast<float>(hits);
  // Beside no segment at all, for example past either end of the path, the nearest point gives the
  // height.
  i32 best = 0;
  float bestDist = 0.0f;
  for (i32 i = 0; i < n; ++i) {
    const V diff = Sub(*p, d->ast_PathPoints[i]);
    const float dist = MATH_SqrNormVector(&diff);
    if (i == 0 || dist < bestDist) {
      best = i;
      bestDist = dist;
    }
  }
  return d->ast_PathPoints[best].z;
}

i32 MDF_PointCloud_SubdivisionCount(i32 limit, float threshold, const MATH_tdst_Vector* edge1,
                                    const MATH_tdst_Vector* edge2) {
  // Both lengths are squared, so each halving of the edge takes a quarter. A shorter edge of 1 and
  // a threshold of 0.01 go 0.25, 0.0625, 0.0156, 0.0039 and give 4, unless the limit is lower.
  float m = std::min(MATH_SqrNormVector(edge1), MATH_SqrNormVector(edge2));
  if (m <= threshold) return 0;
  for (i32 i = 1; i <= limit; ++i) {
    m *= 0.25f;
    if (m <= threshold) return i;
  }
  return limit;
}

// ---------------------------------------------------------------------------
// Drawing.

void MDF_PointCloud_Draw(MDF_tdst_Modifier* modifier, GRO_tdst_Geometry* geometry) {
  MDF_tdst_PointCloud* d = Data(modifier);
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  if (!d || !dd || !owner || !geometry) return;
  // Distance fade.
  float v = std::clamp(static_cast<float>(owner->uc_Fade) * d->f_Visibility * 4.0f / 256.0f, 0.0f, 1.0f);
  // The squared value only decides whether to draw; it doesn't dim the points. With a visibility
  // of 1 the cloud appears from a fade of 46 up: 46 / 64 squared is 0.517, 45 / 64 squared is
  // 0.494.
  v *= v;
  if (!(v >= 0.5f)) return;
  // The secondary pass.
  const bool secondary = (dd->ul_DrawState & MDF_C_PointCloud_SecondaryState) != 0;
  // A cloud with this flag only enters its owner in the display list on the first call and draws
  // when called again with the secondary state. Others ignore that second call, so neither kind
  // draws in both.
  if (d->ul_Flags & MDF_C_PointCloud_SecondaryPass) {
    if (!secondary) {
      GDI_DisplayListAddObject(dd, owner);
      return;
    }
  } else if (secondary) {
    return;
  }
  MATH_tdst_Matrix* world = OBJ_pst_GetAbsoluteMatrix(owner);
  MATH_tdst_Matrix inverse;
  MATH_InvertMatrix(&inverse, world);
  V offset{0, 0, 0};
  if (d->f_CameraOffset != 0.0f) {
    const V along = Mul(dd->st_Camera.st_Matrix.K, d->f_CameraOffset);
    // Turned into the owner's space because it is added to local points, and transformed as a
    // vector so that the owner's position doesn't enter.
    MATH_TransformVector(&offset, &inverse, &along);
  }
  // Loading leaves all ones here for no override. It has to become null before the test below,
  // which would take it for a real pointer.
  if (d->p_MaterialOverride.word() == kNone) d->p_MaterialOverride = nullptr;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(owner);
  GRO_tdst_Object* material = d->p_MaterialOverride ? d->p_MaterialOverride.get()
                                                    : (visual ? visual->pst_Material.get() : nullptr);
  if (d->l_PathMode) {
    // The view-angle factor into the level of every layer.
    V view;
    MATH_TransformVector(&view, &inverse, &dd->st_Camera.st_Matrix.K);
    V unit;
    MATH_NormalizeVectorOrZero(&unit, &view);
    // The local z part of the camera axis blends between the two factors. The clamp also keeps the
    // level within 0 to 31, which is all that fits in its bits.
    const float k = std::clamp(d->f_AngleMin + std::fabs(unit.z) * (d->f_AngleMax - d->f_AngleMin), 0.0f, 1.0f);
    const u32 level = static_cast<u32>(k * 31.0f);
    ForEachLayer(material, [&](GRO_tdst_MaterialLayer* l) {
      // The level goes into the top five bits and the lower eleven stay: a factor of 0.5 gives 15,
      // or 0x7800. The change remains in the material after this draw.
      l->uw_Level = static_cast<u16>((l->uw_Level & 0x7FFu) | (level << 11));
    });
    // Must come before the call below, which hands over the world matrix only if the path has
    // points; a null matrix turns the bending off.
    MDF_PointCloud_BuildPath(d, d->pst_PathNetwork.get());
  }
  MDF_PointCloud_DrawGeometry(modifier, geometry, material, &offset, d->l_PathMode && d->l_PathCount > 0 ? world : nullptr,
                              &inverse);
}

void MDF_PointCloud_DrawGeometry(MDF_tdst_Modifier* modifier, GRO_tdst_Geometry* g, GRO_tdst_Object* material,
                                 const MATH_tdst_Vector* offset, const MATH_tdst_Matrix* world,
                                 const MATH_tdst_Matrix* inverse) {
  MDF_tdst_PointCloud* d = Data(modifier);
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  // Points already moved by other modifiers are preferred over the stored ones, so the cloud sits
  // on the surface as drawn.
  const MATH_tdst_Vector* points = dd->pst_CurrentPoints ? dd->pst_CurrentPoints : g->dst_Point.get();
  if (!points || g->l_NbPoints <= 0 || !g->dst_Element) return;
  const u32 nbPoints = static_cast<u32>(g->l_NbPoints);
  const u32* colours = g->pul_Colors ? g->pul_Colors.get() : nullptr;
  const u32 nbColours = colours ? colours[0] : 0;
  Batch& b = g_batch;
  b.ul_Count = 0;
  b.pst_Material = material;
  b.pst_Cloud = d;
  b.f_SizeScale = 1.0f;
  if ((d->ul_Flags & MDF_C_PointCloud_ScaleX) && owner) {
    V scale;
    MATH_GetScale(&scale, OBJ_pst_GetAbsoluteMatrix(owner));
    // Counters the owner's scale along x: an owner scaled by 2 gets a factor of 0.5. A scale of 0
    // keeps the factor at 1.
    if (scale.x != 0.0f) b.f_SizeScale = 1.0f / scale.x;
  }
  const i32 level = std::clamp(d->l_Subdivisions, 0, kMaxLevel);
  for (i32 e = 0; e < g->l_NbElements; ++e) {
    GRO_tdst_Element& el = g->dst_Element.get()[e];
    const u32 id = static_cast<u32>(el.l_MaterialId);
    // The mask has 32 bits, so larger ids can't be tested and are skipped. A negative id turns
    // into a large one by the cast and goes the same way.
    if (id >= 32 || !(d->ul_ElementMask & (1u << id)) || !el.dst_Triangle) continue;
    for (i32 t = 0; t < el.l_NbTriangles; ++t) {
      const GRO_tdst_Triangle& tri = el.dst_Triangle.get()[t];
      Triangle x;
      bool inside = true;
      for (int c = 0; c < 3; ++c) {
        const u32 i = tri.auw_Index[c];
        // One index past the points drops the whole triangle.
        inside &= i < nbPoints;
        if (!inside) break;
        x.index[c] = i;
        x.p[c] = Add(points[i], *offset);
        // Points without a stored colour get all channels at full.
        x.k[c] = i < nbColours ? colours[1 + i] : 0xFFFFFFFFu;
      }
      if (inside) DrawTriangle(d, x, level, world, inverse);
    }
    // Empties the remainder after each chosen element, so nothing is left in the batch when the
    // function returns.
    Flush();
  }
}

// ---------------------------------------------------------------------------
// The type's operations.

void MDF_PointCloud_Defaults(MDF_tdst_PointCloud* d) {
  std::memset(static_cast<void*>(d), 0, sizeof(MDF_tdst_PointCloud));
  // -1 marks the path as not built yet; 0 would mean that there is none.
  d->l_PathCount = -1;
  d->l_LoadMarker = -1;
  d->f_PointSize = 0.01f;
  d->f_SizeFactor = 1.0f;
  d->l_Subdivisions = 2;
  d->ul_ElementMask = 0xFFFFFFFFu;
  d->f_Visibility = 1.0f;
  for (MDF_tdst_PointCloudLayer& l : d->ast_Layers) l = MDF_tdst_PointCloudLayer{0, 1.0f, 0.0f, 1.0f};
  d->ul_Flags = 1;
}

void MDF_PointCloud_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  // Fills the shared table with values from -0.5 to just under 0.5. Creating any cloud gives the
  // existing ones new jitter too.
  for (float& r : MDF_gaf_PointCloudRandom)
    r = static_cast<float>(plat::Rand() & 255) / 256.0f - 0.5f;
  auto* d = static_cast<MDF_tdst_PointCloud*>(MEM_AllocZeroed(sizeof(MDF_tdst_PointCloud)));
  if (source)
    std::memcpy(static_cast<void*>(d), source, sizeof(MDF_tdst_PointCloud));
  else
    MDF_PointCloud_Defaults(d);
  modifier->p_Data = d;
  modifier->pst_Owner = object;
}

void MDF_PointCloud_Unapply(MDF_tdst_Modifier* modifier, void* argument) {
  MDF_PointCloud_Draw(modifier, MDF_DrawnGeometry(argument));
}

u32 MDF_PointCloud_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_PointCloud* d = Data(modifier);
  const u8* start = c->pc_Cur;
  // Read into a local record that replaces the real one only at the end, so data that breaks off
  // leaves the modifier unchanged.
  MDF_tdst_PointCloud r;
  MDF_PointCloud_Defaults(&r);
  // This word and the one after the size factor are read only to keep the place in the data.
  MDF_ReadU32(c);
  const u32 v = MDF_ReadU32(c);
  r.f_PointSize = MDF_ReadF32(c);
  r.f_SizeFactor = MDF_ReadF32(c);
  MDF_ReadU32(c);
  // Each version adds fields after the earlier ones, so the tests build on each other and older
  // data keeps the defaults for the rest.
  if (v >= 1) {
    r.f_PathHeight = MDF_ReadF32(c);
    r.f_SubdivSize = MDF_ReadF32(c);
    r.l_Subdivisions = static_cast<i32>(MDF_ReadU32(c));
  }
  if (v >= 2) r.ul_ElementMask = MDF_ReadU32(c);
  if (v >= 3) r.f_JitterSpread = MDF_ReadF32(c);
  if (v >= 4)
    for (auto& bytes : r.ast_LayerBytes)
      for (u8& x : bytes) x = c->U8();
  if (v >= 5)
    for (MDF_tdst_PointCloudLayer& l : r.ast_Layers) {
      l.ul_SubMaterial = MDF_ReadU32(c);
      l.f_Size = MDF_ReadF32(c);
      l.f_Param = MDF_ReadF32(c);
      l.f_Width = MDF_ReadF32(c);
    }
  if (v >= 6) r.f_Visibility = MDF_ReadF32(c);
  if (v >= 7) r.ul_Flags = MDF_ReadU32(c);
  if (v >= 8) r.f_CameraOffset = MDF_ReadF32(c);
  if (v >= 9) {
    r.f_AngleMin = MDF_ReadF32(c);
    r.f_AngleMax = MDF_ReadF32(c);
    r.l_PathMode = MDF_ReadU32(c);
    r.f_WaveAmplitude = MDF_ReadF32(c);
    r.f_WavePhase = MDF_ReadF32(c);
    r.f_Param4 = MDF_ReadF32(c);
    r.f_WaveFrequency = MDF_ReadF32(c);
  }
  if (v >= 10) {
    r.f_Param5 = MDF_ReadF32(c);
    r.f_Param6 = MDF_ReadF32(c);
    r.f_Param7 = MDF_ReadF32(c);
  }
  if (c->b_Bad || !d) return 0;
  // The values that place points: one that is no number counts as 0.
  // The angle factors become a level in the layers.
  for (float* f : {&r.f_PathHeight, &r.f_JitterSpread, &r.f_CameraOffset, &r.f_WaveAmplitude, &r.f_WavePhase,
                   &r.f_WaveFrequency, &r.f_AngleMin, &r.f_AngleMax})
    if (!std::isfinite(*f)) *f = 0.0f;
  r.p_MaterialOverride = P32<GRO_tdst_Object>::FromWord(kNone);
  // Overwrites the whole record, including the network pointer and the path count. A network set
  // before loading is lost and has to be set afterwards.
  std::memcpy(static_cast<void*>(d), &r, sizeof(r));
  return MDF_UsedSince(c, start);
}

void MDF_PointCloud_ListTextures(MDF_tdst_Modifier* modifier, u8* used) {
  MDF_tdst_PointCloud* d = Data(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  OBJ_tdst_Visual* v = owner ? OBJ_pst_GetVisual(owner) : nullptr;
  GRO_tdst_Object* material = v ? v->pst_Material.get() : nullptr;
  if (!d || !material) return;
  // Any material that isn't a multi-material is marked as a whole.
  if (GRO_GetTypeOf(material) != GRO_Cl_MultiMaterial) {
    GRO_MaterialMarkUsedTextures(material, used);
    return;
  }
  auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
  // Marks only the sub-materials that the layers draw with. The low byte gives the number, as in
  // Flush, and one past the end is skipped.
  for (const MDF_tdst_PointCloudLayer& l : d->ast_Layers) {
    const i32 i = static_cast<i32>(l.ul_SubMaterial & 0xFF);
    if (i >= multi->l_NbSubMaterials || !multi->dpst_SubMaterial) continue;
    if (GRO_tdst_SingleMaterial* s = multi->dpst_SubMaterial.get()[i].get())
      GRO_MaterialMarkUsedTextures(&s->st_Header, used);
  }
}

void MDF_PointCloud_SetPathNetwork(MDF_tdst_Modifier* modifier, WOR_tdst_Network* network) {
  // Only stores the pointer. The network is read at the next draw with a path mode, and only while
  // the path hasn't been built.
  if (MDF_tdst_PointCloud* d = modifier ? Data(modifier) : nullptr) d->pst_PathNetwork = network;
}

// The script's target of a type-11 modifier is the path's network record.
void MDF_SetTargetObject(MDF_tdst_Modifier* modifier, OBJ_tdst_GameObject* target) {
  // The type is checked first because only a point cloud's data has the field written here.
  if (!modifier || MDF_GetTypeId(modifier) != static_cast<int>(MDF_C_Type_PointCloud)) return;
  MDF_PointCloud_SetPathNetwork(modifier, reinterpret_cast<WOR_tdst_Network*>(target));
}

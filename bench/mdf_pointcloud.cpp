// Surface point-cloud benchmark: a cloud at level 4 over a grid of 1,000
// triangles with colours and jitter, drawn through the modifier's Unapply
// (batches handed to a driver that draws nothing), against a plain loop
// doing the same arithmetic into plain arrays (the floor). The "ratio"
// counter is cloud time / floor time; goal within 1.25.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"

namespace {

using Clock = std::chrono::steady_clock;
using V = MATH_tdst_Vector;

constexpr i32 kColumns = 25, kRows = 20;  // 2 x 25 x 20 = 1,000 triangles
// Level 4 cuts each triangle side into 1 << 4 = 16 steps.
constexpr i32 kLevel = 4;
constexpr float kJitter = 0.5f;

GDI_tdst_DisplayData* Display() {
  static GDI_tdst_DisplayData* dd = [] {
    MATH_InitModule();
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    GRO_GeometryRegister();
    MDF_InitTypes();
    GDI_tdst_DisplayData* d = GDI_CreateDisplayData();
    // The empty driver entries leave the cost of making the points and handing over batches,
    // without any rendering.
    d->st_Driver.SetDrawMode = [](i16, u32, u32) {};
    d->st_Driver.DrawSprites = [](const void*, const MATH_tdst_Vector*) { return 0; };
    d->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) { return 0; };
    GDI_InitMatrixStack(&d->st_MatrixStack, nullptr);
    GDI_gpst_CurrentDisplayData = d;
    return d;
  }();
  return dd;
}

// Builds 26 x 21 = 546 shared points, so neighbouring triangles use the same indices. The edge
// tests in FloorTriangle depend on that sharing.
GRO_tdst_Geometry* Grid() {
  const i32 points = (kColumns + 1) * (kRows + 1);
  GRO_tdst_Geometry* g = GRO_GeometryCreate(points, 0, 1, points);
  for (i32 y = 0; y <= kRows; ++y)
    for (i32 x = 0; x <= kColumns; ++x) {
      const i32 i = y * (kColumns + 1) + x;
      g->dst_Point.get()[i] = V{static_cast<float>(x), static_cast<float>(y), 0.0f};
      // Colours are stored from entry 1, and the benchmark skips entry 0 in the same way. The
      // largest values, 25 * 10 = 250 and 20 * 12 = 240, still fit in their bytes.
      g->pul_Colors.get()[1 + i] = 0xFF000000u | static_cast<u32>(x * 10) | static_cast<u32>(y * 12) << 8;
    }
  GRO_tdst_Element& e = g->dst_Element.get()[0];
  // The count is set before the allocation call, which receives nothing but the element.
  e.l_NbTriangles = 2 * kColumns * kRows;
  GRO_ElementAllocTriangles(&e);
  i32 t = 0;
  for (i32 y = 0; y < kRows; ++y)
    for (i32 x = 0; x < kColumns; ++x) {
      // The first cell has corners 0, 1, 26 and 27, giving triangles (0, 1, 26) and (26, 1, 27).
      // Both wind the same way, so they run along their common edge in opposite directions.
      const u16 a = static_cast<u16>(y * (kColumns + 1) + x), b = static_cast<u16>(a + 1),
                c = static_cast<u16>(a + kColumns + 1), d = static_cast<u16>(c + 1);
      e.dst_Triangle.get()[t++] = GRO_tdst_Triangle{{a, b, c}, {a, b, c}, 0};
      e.dst_Triangle.get()[t++] = GRO_tdst_Triangle{{c, b, d}, {c, b, d}, 0};
    }
  return g;
}

// The floor: the same lattice, jitter and colour arithmetic per triangle,
// into plain arrays of 256.
struct Floor {
  V points[256];
  u32 colours[256];
  u32 n = 0;
  u64 total = 0;
  // The slot number wraps at 256, so n stays between 0 and 255 and can also index the random
  // table. The total grows by full batches; a partly filled one carries over into the next
  // triangle or iteration.
  void Put(const V& p, u32 c) {
    points[n] = p;
    colours[n] = c;
    if (++n == 256) {
      benchmark::DoNotOptimize(points[255]);
      total += n;
      n = 0;
    }
  }
};

// Emits the inner lattice points, then the edges whose indices descend along the winding. A shared
// edge descends in just one of its two triangles, so it is not emitted twice: in the first cell,
// edge 1 to 26 is left to the second triangle. The two triangles of a cell give 120 and 135
// points.
void FloorTriangle(Floor& f, const V* p, const u32* k, const u16* index) {
  const i32 n = 1 << kLevel;
  const float inv = 1.0f / static_cast<float>(n);
  const V a{(p[1].x - p[0].x) * inv, (p[1].y - p[0].y) * inv, (p[1].z - p[0].z) * inv};
  const V b{(p[2].x - p[0].x) * inv, (p[2].y - p[0].y) * inv, (p[2].z - p[0].z) * inv};
  // The random values scale half a lattice step along both sides.
  const V ja{a.x * kJitter, a.y * kJitter, a.z * kJitter}, jb{b.x * kJitter, b.y * kJitter, b.z * kJitter};
  i32 base[4], sa[4], sb[4];
  for (int c = 0; c < 4; ++c) {
    // Channels carry 7 fraction bits so that integer steps keep some precision. Going from 10 to
    // 20 starts at 1280 with a step of 80; after 8 steps, 1920 >> 7 gives 15.
    base[c] = static_cast<i32>((k[0] >> (8 * c)) & 0xFF) * 128;
    sa[c] = (static_cast<i32>((k[1] >> (8 * c)) & 0xFF) * 128 - base[c]) / n;
    sb[c] = (static_cast<i32>((k[2] >> (8 * c)) & 0xFF) * 128 - base[c]) / n;
  }
  auto put = [&](const V& o, const V& u, float i, const V& w, float j, i32 ci, i32 cj) {
    const float* r = MDF_gaf_PointCloudRandom;
    // The second random value is the next table entry, and the mask wraps slot 255 round to entry
    // 0.
    const float r0 = r[f.n], r1 = r[(f.n + 1) & 0xFF];
    const V q{o.x + u.x * i + w.x * j + ja.x * r0 + jb.x * r1, o.y + u.y * i + w.y * j + ja.y * r0 + jb.y * r1,
              o.z + u.z * i + w.z * j + ja.z * r0 + jb.z * r1};
    u32 colour = 0;
    // The clamp keeps a channel from spilling into its neighbours when the four are packed.
    for (int c = 0; c < 4; ++c)
      colour |= static_cast<u32>(std::clamp((base[c] + ci * sa[c] + cj * sb[c]) >> 7, 0, 255)) << (8 * c);
    f.Put(q, colour);
  };
  // Both indices start at 1 and their sum stops at 15, which leaves out all three edges and gives
  // 105 points.
  for (i32 i = 1; i <= n - 2; ++i)
    for (i32 j = 1; j <= n - 1 - i; ++j) put(p[0], a, static_cast<float>(i), b, static_cast<float>(j), i, j);
  if (index[1] < index[0])
    for (i32 j = 1; j < n; ++j) put(p[0], a, static_cast<float>(j), b, 0.0f, j, 0);
  if (index[2] < index[1]) {
    const V c{(p[2].x - p[1].x) * inv, (p[2].y - p[1].y) * inv, (p[2].z - p[1].z) * inv};
    // The position starts from corner 1, but the colour is still counted from corner 0, where the
    // same point is n - j steps along the first side and j along the second.
    for (i32 j = 1; j < n; ++j) put(p[1], c, static_cast<float>(j), b, 0.0f, n - j, j);
  }
  if (index[0] < index[2])
    for (i32 j = 1; j < n; ++j) put(p[0], a, 0.0f, b, static_cast<float>(j), 0, j);
}

void BM_PointCloud1000TrianglesLevel4(benchmark::State& state) {
  GDI_tdst_DisplayData* dd = Display();
  static GRO_tdst_Geometry* grid = Grid();
  static OBJ_tdst_GameObject* owner = [] {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                   OBJ_C_IdentityFlag_Visu);
    OBJ_EnsureBehaviourParts(o);
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(o));
    o->uc_Fade = 255;
    MDF_tdst_Modifier* m = MDF_CreateModifier(o, 11, nullptr);
    auto* d = static_cast<MDF_tdst_PointCloud*>(m->p_Data.get());
    d->ul_Flags = 0;
    d->l_Subdivisions = kLevel;
    d->f_JitterSpread = kJitter;
    o->pst_Behaviour->pst_Modifiers = m;
    return o;
  }();
  MDF_tdst_Modifier* m = owner->pst_Behaviour->pst_Modifiers.get();
  dd->pst_CurrentObject = owner;
  // The buffer outlives the iterations, so its setup is not timed.
  Floor floor;
  const GRO_tdst_Element& e = grid->dst_Element.get()[0];
  const V* points = grid->dst_Point.get();
  const u32* colours = grid->pul_Colors.get() + 1;
  double cloud = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    dd->pst_CurrentPoints = points;
    m->pst_Type->pfn_Unapply(m, &grid->st_Header);
    auto t1 = Clock::now();
    // Fetching corners and colours by index is counted as part of the floor's work.
    for (i32 t = 0; t < e.l_NbTriangles; ++t) {
      const u16* index = e.dst_Triangle.get()[t].auw_Index;
      const V p[3] = {points[index[0]], points[index[1]], points[index[2]]};
      const u32 k[3] = {colours[index[0]], colours[index[1]], colours[index[2]]};
      FloorTriangle(floor, p, k, index);
    }
    benchmark::DoNotOptimize(floor.total);
    auto t2 = Clock::now();
    cloud += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  // An iteration draws the cloud once, so the iteration count is the divisor.
  const double runs = static_cast<double>(state.iterations());
  state.counters["cloud_us_per_draw"] = cloud * 1e6 / runs;
  state.counters["floor_us_per_draw"] = plain * 1e6 / runs;
  state.counters["ratio"] = plain > 0 ? cloud / plain : 0;
}
BENCHMARK(BM_PointCloud1000TrianglesLevel4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

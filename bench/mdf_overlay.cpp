// Light beam overlay benchmark: an overlay of 128 beams (a 8 x 16 grid with
// start, end, length, width and colour noise) generated and built through
// its Unapply and its queue emptied, against a plain loop doing the same
// arithmetic into plain arrays (the floor). The "ratio" counter is
// overlay time / floor time; goal within 1.25.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"

namespace {

using Clock = std::chrono::steady_clock;
using V = MATH_tdst_Vector;

// The product of the two, 128, sizes the scratch arrays of the floor, which hold four corners for
// every beam.
constexpr u32 kA = 8, kB = 16;
constexpr i32 kFrames = 64;

GDI_tdst_DisplayData* Display() {
  static GDI_tdst_DisplayData* dd = [] {
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_InitTypes();
    auto* d = static_cast<GDI_tdst_DisplayData*>(MEM_AllocZeroed(sizeof(GDI_tdst_DisplayData)));
    MATH_SetIdentityMatrix(&d->st_Camera.st_Matrix);
    // The camera stands outside the beams, because the quads are widened across the line of sight.
    // The floor reads this same translation as its eye point.
    d->st_Camera.st_Matrix.T = V{0.5f, -4.0f, 2.0f};
    GDI_gpst_CurrentDisplayData = d;
    return d;
  }();
  return dd;
}

float N2(float x, float y) {
  const float p[2] = {x, y};
  return MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, p);
}
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Add(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V Mul(V a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V Unit(V a) {
  V out;
  MATH_NormalizeVectorOrZero(&out, &a);
  return out;
}
V Cross(V a, V b) {
  V out;
  MATH_CrossProduct(&out, &a, &b);
  return out;
}

// Each iteration times 64 overlay builds and then 64 floor builds with its own clock reads. The
// time the library prints covers both halves, so the counters are the figures to compare.
void BM_Overlay128Beams(benchmark::State& state) {
  GDI_tdst_DisplayData* dd = Display();
  ENG_gf_FrameTime = 1.0f / 60.0f;
  // Points 0 to 2 span the start parallelogram at z = 0 and points 4 to 6 the end one at z = 5;
  // the floor does not read point 3. Without noise, the first beam (u = 1/9, v = 1/17) runs from
  // about (0.11, 0.06, 0) to (0.11, 0.06, 5).
  static GRO_tdst_Geometry* frame = [] {
    GRO_tdst_Geometry* g = GRO_GeometryCreate(7, 0, 0, 0);
    const V points[7] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
    std::memcpy(g->dst_Point.get(), points, sizeof(points));
    return g;
  }();
  static OBJ_tdst_GameObject* owner = [] {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    OBJ_EnsureBehaviourParts(o);
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(o));
    o->pst_Behaviour->pst_Modifiers = MDF_CreateModifier(o, 23, nullptr);
    return o;
  }();
  MDF_tdst_Modifier* m = owner->pst_Behaviour->pst_Modifiers.get();
  auto* d = static_cast<MDF_tdst_Overlay*>(m->p_Data.get());
  d->ul_CountA = kA;
  d->ul_CountB = kB;
  // These five clocks match the floor, which multiplies the inputs of all five of its noise
  // lookups by t.
  d->ul_Flags = MDF_C_Overlay_ClockStart | MDF_C_Overlay_ClockEnd | MDF_C_Overlay_ClockLength |
                MDF_C_Overlay_ClockWidth | MDF_C_Overlay_ClockColour;
  const float params[13] = {1, 0.3f, 2, 0.1f, 0.05f, 3, 0.1f, 1.5f, 0.1f, 1.5f, 1, 0.2f, 2};
  // The floor reads the same numbers through p, so a changed parameter reaches both sides.
  std::memcpy(d->af_Param, params, sizeof(params));
  const float* p = params;

  // Static storage keeps allocation out of the timed loops.
  static std::vector<V> starts(kA * kB), dirs(kA * kB), points(4 * kA * kB);
  static std::vector<float> lengths(kA * kB);
  static std::vector<u32> colours(4 * kA * kB);
  auto floor = [&](float t) {
    const V* P = frame->dst_Point.get();
    u32 k = 0;
    for (u32 i = 0; i < kA; ++i)
      for (u32 j = 0; j < kB; ++j, ++k) {
        // Adding 1 above and below keeps the fractions strictly between 0 and 1: u runs from 1/9
        // to 8/9. The end fractions c and e are copied before noise moves u and v.
        float u = static_cast<float>(i + 1) / (kA + 1), v = static_cast<float>(j + 1) / (kB + 1), c = u, e = v;
        float x = p[7] * u * t, y = p[7] * v * t;
        u += p[6] * N2(x, y);
        v += p[6] * N2(x, x);
        x = p[9] * c * t;
        y = p[9] * e * t;
        c += p[8] * N2(x, y);
        e += p[8] * N2(x, x);
        // The length noise is looked up at the displaced u and v, so this must follow their
        // update.
        float len = p[0] + p[1] * N2(p[2] * u * t, p[2] * v * t);
        lengths[k] = len < 0 ? 0 : len;
        starts[k] = Add(P[0], Add(Mul(Sub(P[1], P[0]), u), Mul(Sub(P[2], P[0]), v)));
        // The direction spans the full way from start to end, so a length of 1 reaches the end
        // point exactly.
        dirs[k] = Sub(Add(P[4], Add(Mul(Sub(P[5], P[4]), c), Mul(Sub(P[6], P[4]), e))), starts[k]);
      }
    const V C = dd->st_Camera.st_Matrix.T;
    for (k = 0; k < kA * kB; ++k) {
      const V s = starts[k], dir = dirs[k];
      float f = p[10] + p[11] * N2(p[12] * s.x * t, p[12] * s.y * t);
      // The factor is held within 0 to 1 before it scales white.
      f = f < 0 ? 0 : (f > 1 ? 1 : f);
      const u32 k0 = COLOR_Scale(0xFFFFFFFFu, f);
      const float h = p[3] + p[4] * N2(p[5] * s.x * t, p[5] * s.y * t);
      // The widening axis is perpendicular to both the beam and the line to the eye. It is worked
      // out again at the far end, where that line differs. Since h goes to both sides, 0.1 gives a
      // quad 0.2 wide.
      const V a = Unit(Cross(Sub(C, s), dir));
      const V end = Add(s, Mul(dir, lengths[k]));
      const V b = Unit(Cross(Sub(C, end), dir));
      points[4 * k] = Sub(s, Mul(a, h));
      points[4 * k + 1] = Add(s, Mul(a, h));
      points[4 * k + 2] = Sub(end, Mul(b, h));
      points[4 * k + 3] = Add(end, Mul(b, h));
      colours[4 * k] = colours[4 * k + 1] = k0;
      colours[4 * k + 2] = colours[4 * k + 3] = k0;
    }
    benchmark::DoNotOptimize(points[kA * kB]);
    benchmark::DoNotOptimize(colours[kA * kB]);
  };
  double modifier = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
      m->pst_Type->pfn_Unapply(m, &frame->st_Header);
      // Without a display the queue only moves its clock and empties.
      GDI_gpst_CurrentDisplayData = nullptr;
      MDF_Overlay_DrawQueue();
      // The display must be back before the next Unapply.
      GDI_gpst_CurrentDisplayData = dd;
    }
    auto t1 = Clock::now();
    // The floor's time restarts at 0 in every iteration and reaches 63/60 in the last build.
    float t = 0.0f;
    for (int f = 0; f < kFrames; ++f) {
      floor(t);
      t += ENG_gf_FrameTime;
    }
    auto t2 = Clock::now();
    modifier += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  const double frames = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
  state.counters["overlay_us_per_build"] = modifier * 1e6 / frames;
  state.counters["floor_us_per_build"] = plain * 1e6 / frames;
  state.counters["ratio"] = plain > 0 ? modifier / plain : 0;
}
BENCHMARK(BM_Overlay128Beams)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

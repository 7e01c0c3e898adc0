// Water benchmarks: the water waves' integer step on a 256 x 256 grid, and
// one 64 x 64 water-surface patch step, each against a plain loop doing the
// same arithmetic (the floor). The "ratio" counter is modifier time / floor
// time; goal within 1.2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_water.h"
#include "platform/crt.h"

namespace {

using Clock = std::chrono::steady_clock;
// Sixteen steps per reading spread the cost of the two clock reads.
constexpr int kSteps = 16;

template <class F>
double Time(F step) {
  const auto t0 = Clock::now();
  for (int f = 0; f < kSteps; ++f) step();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Modifier and floor take turns within each iteration, so a slow spell of the machine tends to hit
// both. The library's own reported time covers the two together, so the counters are what to
// compare.
template <class A, class B>
void Measure(benchmark::State& state, A modifier, B floor) {
  double m = 0, p = 0;
  for (auto _ : state) {
    m += Time(modifier);
    p += Time(floor);
  }
  const double steps = static_cast<double>(kSteps) * static_cast<double>(state.iterations());
  state.counters["modifier_us_per_step"] = m * 1e6 / steps;
  state.counters["floor_us_per_step"] = p * 1e6 / steps;
  state.counters["ratio"] = p > 0 ? m / p : 0;
}

void Init() {
  static const bool ready = [] {
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_InitTypes();
    return true;
  }();
  (void)ready;
}

// ---------------------------------------------------------------------------
// Water waves, 256 x 256.

void BM_WaterStep(benchmark::State& state) {
  Init();
  constexpr u32 W = 256, H = 256, N = W * H;
  static MDF_tdst_WaterWaves d;
  // d is static and Google Benchmark may call this function several times, so its data is set up
  // again on each call.
  MDF_Water_InitData(&d);
  // One block holds three arrays: 2N bytes of previous heights, 2N of current heights and N of
  // slopes. With N = 65536 they start at bytes 0, 131072 and 262144.
  auto* block = static_cast<u8*>(MEM_AllocZeroed(5 * N));
  d.ul_Width = W;
  d.ul_Height = H;
  d.pw_Previous = reinterpret_cast<i16*>(block);
  d.pw_Current = reinterpret_cast<i16*>(block) + N;
  d.puc_Slopes = block + 4 * N;
  d.pul_Colors = static_cast<u32*>(MEM_AllocZeroed(4 * N));
  // Start heights run from -1000 to 999: i = 60 gives 2220 % 2000 - 1000 = -780. The subtraction
  // is unsigned and wraps, and the cast to i16 brings the negative value back.
  for (u32 i = 0; i < N; ++i) d.pw_Current.get()[i] = static_cast<i16>((i * 37) % 2000 - 1000);
  std::vector<i16> a(N), b(N);
  std::vector<u8> slopes(N);
  std::vector<u32> colors(N);
  // Same pattern as above, with a zeroed previous buffer, so the floor starts from the same
  // heights as the modifier.
  for (u32 i = 0; i < N; ++i) b[i] = static_cast<i16>((i * 37) % 2000 - 1000);
  i16* prev = a.data();
  i16* cur = b.data();
  // The floor reads the size at run time, as the modifier does.
  auto floor = [&, W = d.ul_Width, H = d.ul_Height] {
    const u32 N = W * H;
    std::memset(cur, 0, W * 2);
    std::memset(prev, 0, W * 2);
    std::memset(cur + (H - 1) * W, 0, W * 2);
    std::memset(prev + (H - 1) * W, 0, W * 2);
    for (u32 y = 1; y + 1 < H; ++y) {
      for (u32 x = 1; x + 1 < W; ++x) {
        const u32 i = y * W + x;
        // Half the sum of the four neighbours, less this cell's previous height: four neighbours
        // of 100 and a previous 50 give 150.
        i32 n = ((cur[i - 1] + cur[i + 1] + cur[i - W] + cur[i + W]) >> 1) - prev[i];
        // Damping by 1/256: 1024 becomes 1020. The shift rounds down, so 1 to 255 stay as they are
        // while -1 becomes 0.
        n -= n >> 8;
        n = n < -8192 ? -8192 : n > 8192 ? 8192 : n;
        // The new height can overwrite the previous one in place, because no other cell reads
        // prev[i].
        prev[i] = static_cast<i16>(n);
      }
      cur[y * W + W - 1] = prev[y * W + W - 1] = 0;
      cur[(y + 1) * W] = prev[(y + 1) * W] = 0;
    }
    // From here cur holds the new heights and prev the ones they came from; the slopes below are
    // taken from prev.
    std::swap(prev, cur);
    for (u32 i = 0; i < N; ++i) {
      const i32 next = i + 1 < N ? prev[i + 1] : 0;
      // Level water gives 128, and a drop of 640 to the next cell gives 138. The byte indexes the
      // color table.
      slopes[i] = static_cast<u8>(((prev[i] - next) >> 6) + 128);
      colors[i] = MDF_gaul_WaterColors[slopes[i]];
    }
    benchmark::DoNotOptimize(colors[N / 2]);
  };
  Measure(state, [&] {
    MDF_Water_Step(&d);
    benchmark::DoNotOptimize(d.pul_Colors.get()[N / 2]);
  }, floor);
  // Frees both height buffers and the slopes; the colors are a separate allocation.
  MEM_Free(block);
  MEM_Free(d.pul_Colors.get());
}
BENCHMARK(BM_WaterStep)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// One 64 x 64 water-surface patch, kept moving by rain.

void BM_WaterPatchStep(benchmark::State& state) {
  Init();
  static OBJ_tdst_GameObject* owner = [] {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(o));
    return o;
  }();
  MDF_tdst_Modifier* m = MDF_CreateModifier(owner, 21, nullptr);
  auto* s = static_cast<MDF_tdst_WaterSurface*>(m->p_Data.get());
  s->l_Resolution = 300;
  s->l_RainDrops = 8;
  s->f_NearDistance = 0;
  GRO_tdst_Geometry* g = GRO_GeometryCreate(4, 0, 1, 0);
  g->dst_Point.get()[0] = {0, 0, 0};
  g->dst_Point.get()[1] = {30, 0, 0};
  g->dst_Point.get()[2] = {0, 30, 0};
  g->dst_Point.get()[3] = {30, 30, 0};
  MDF_WaterSurface_Build(s, g);
  MDF_tdst_WaterPatch* p = MDF_WaterSurface_Patch(s, 0, 0);
  const i32 W = p->uc_W, H = p->uc_H, N = W * H;
  // Must be set before c is computed below, which folds the step into the floor's arithmetic.
  MDF_gf_WaterStep = 1.0f / 60.0f;
  std::vector<float> h(N), v(N), F(N);
  float clock = 0.0f;
  i8 sign = 1;
  const float c = MDF_gf_WaterStep * s->f_Speed, keep = s->f_Keep;
  auto floor = [&] {
    float maxForce = 0.0f;
    // Forces are finished for the whole interior before any height moves, so they all see the same
    // step's heights.
    for (i32 y = 1; y < H - 1; ++y)
      for (i32 x = 1; x < W - 1; ++x) {
        const i32 i = y * W + x;
        const float k = h[i];
        const float f = (h[i - W - 1] - k) + (h[i - W] - k) + (h[i - W + 1] - k) + (h[i - 1] - k) +
                        (h[i + 1] - k) + (h[i + W - 1] - k) + (h[i + W] - k) + (h[i + W + 1] - k);
        F[i] = f;
        maxForce = f < 0 ? (-f > maxForce ? -f : maxForce) : (f > maxForce ? f : maxForce);
      }
    clock += MDF_gf_WaterStep;
    // Steps of 1/60 reach this limit after about ten, and the remainder carries over to the next
    // shower.
    while (clock >= 0.16666f) {
      clock -= 0.16666f;
      for (int d = 0; d < 8; ++d) {
        i32 u = static_cast<i32>(1.0f + static_cast<float>(plat::Rand()) / 32767.0f * static_cast<float>(W - 2));
        i32 w = static_cast<i32>(1.0f + static_cast<float>(plat::Rand()) / 32767.0f * static_cast<float>(H - 2));
        // A quotient of 1 would give W - 1, so the clamp keeps u + 1 inside the row: for W = 64,
        // 63 becomes 62.
        u = u > W - 2 ? W - 2 : u;
        w = w > H - 2 ? H - 2 : w;
        // The sign flips after each drop, so four of the eight push down and four push up.
        const float f = sign * -0.2f;
        F[w * W + u] += f;
        F[w * W + u + 1] += f;
        F[(w + 1) * W + u] += f;
        F[(w + 1) * W + u + 1] += f;
        sign = static_cast<i8>(-sign);
      }
    }
    for (i32 y = 1; y < H - 1; ++y)
      for (i32 x = 1; x < W - 1; ++x) {
        const i32 i = y * W + x;
        const float nv = c * F[i] + v[i];
        v[i] = nv;
        // The height moves by the undamped velocity; the damping on the next line only affects the
        // following step.
        h[i] += nv * c;
        v[i] *= keep;
      }
    benchmark::DoNotOptimize(h[N / 2]);
  };
  const MDF_tdst_WaterStepView view;
  Measure(state, [&] {
    MDF_WaterPatch_Step(s, p, view);
    benchmark::DoNotOptimize(p->pf_Height.get()[N / 2]);
  }, floor);
  MDF_Modifier_Delete(m);
  GRO_GeometryFree(g);
  MDF_gpst_WaterSurfaceList = nullptr;
}
BENCHMARK(BM_WaterPatchStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

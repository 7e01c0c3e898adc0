// Vertex modifier benchmark: the vertex wave over a geometry of 10,000
// vertices, and a three-channel morph over it, each drawn through the
// geometry-time pass (the copy into the work buffer included), against
// plain loops that copy the points and do the same arithmetic (the floor).
// The "ratio" counter is modifier time / floor time; goal within 1.2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"

namespace {

using Clock = std::chrono::steady_clock;
using V = MATH_tdst_Vector;

constexpr i32 kPoints = 10000;
constexpr i32 kFrames = 64;

// The setup runs on the first call only, and later calls return the same display data. Both
// benchmarks call this before Owner, which needs the type tables in place.
GDI_tdst_DisplayData* Display() {
  static GDI_tdst_DisplayData* dd = [] {
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_InitTypes();
    auto* d = static_cast<GDI_tdst_DisplayData*>(MEM_AllocZeroed(sizeof(GDI_tdst_DisplayData)));
    GDI_gpst_CurrentDisplayData = d;
    return d;
  }();
  return dd;
}

// An object whose visual is a grid of kPoints points, with one modifier.
OBJ_tdst_GameObject* Owner(u32 type) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                 OBJ_C_IdentityFlag_Visu);
  // Has to come before pst_Behaviour is used below to attach the modifier.
  OBJ_EnsureBehaviourParts(o);
  GRO_tdst_Geometry* g = GRO_GeometryCreate(kPoints, 0, 0, 0);
  // A 100 x 100 grid with a spacing of 0.1, flat in z. The row uses integer division: i = 1234
  // gives x = 3.4 and y = 1.2.
  for (i32 i = 0; i < kPoints; ++i)
    g->dst_Point.get()[i] = V{static_cast<float>(i % 100) * 0.1f, static_cast<float>(i / 100) * 0.1f, 0.0f};
  OBJ_pst_GetVisual(o)->pst_GraphicObject = &g->st_Header;
  o->pst_Behaviour->pst_Modifiers = MDF_CreateModifier(o, type, nullptr);
  return o;
}

// Undoes the step in Owner that stored the address of st_Header as the visual's graphic object.
// The cast relies on that header sitting at the start of the geometry.
GRO_tdst_Geometry* Geometry(OBJ_tdst_GameObject* o) {
  return reinterpret_cast<GRO_tdst_Geometry*>(OBJ_pst_GetVisual(o)->pst_GraphicObject.get());
}

// One drawing through the geometry-time pass.
void Draw(OBJ_tdst_GameObject* o) {
  GDI_tdst_DisplayData* dd = Display();
  dd->pst_CurrentObject = o;
  // Cleared before each pass, so that no drawing starts with the flag left set by the one before.
  dd->ul_DrawState &= ~GDI_Cul_DS_PositionsInWork;
  MDF_ApplyGeometryModifiers(o);
  // Read between apply and unapply, while the modified points are in the work buffer.
  benchmark::DoNotOptimize(GRO_gst_VertexWork.ast_Skinned[0][kPoints / 2]);
  MDF_UnapplyGeometryModifiers(o);
}

// Returns the seconds taken by kFrames calls; Measure divides by the same count to get the time
// per drawing.
template <class F>
double Time(F frame) {
  const auto t0 = Clock::now();
  for (int f = 0; f < kFrames; ++f) frame();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Times the modifier's drawings of o against the floor, kFrames of each
// per iteration.
template <class F>
void Measure(benchmark::State& state, OBJ_tdst_GameObject* o, F floor) {
  double modifier = 0, plain = 0;
  for (auto _ : state) {
    modifier += Time([&] { Draw(o); });
    plain += Time(floor);
  }
  const double frames = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
  state.counters["modifier_us_per_draw"] = modifier * 1e6 / frames;
  state.counters["floor_us_per_draw"] = plain * 1e6 / frames;
  state.counters["ratio"] = plain > 0 ? modifier / plain : 0;
}

// ---------------------------------------------------------------------------
// The wave along X in the normal mode.

void BM_VertexWave(benchmark::State& state) {
  Display();
  ENG_gf_FrameTime = 1.0f / 60.0f;
  // Static, so repeated calls by the library reuse one object, and the modifier's state carries on
  // from call to call.
  static OBJ_tdst_GameObject* o = Owner(1);
  auto* d = static_cast<MDF_tdst_VertexWave*>(o->pst_Behaviour->pst_Modifiers->p_Data.get());
  d->ul_Flags = MDF_C_Wave_AlongX;
  const V* points = Geometry(o)->dst_Point.get();
  static std::vector<V> out(kPoints);
  float phase = 0.0f;
  auto floor = [&] {
    // Advances 0.1 * 30 / 60 = 0.05 a frame, so the phase wraps after about 126 frames. One
    // subtraction is enough because the advance is far below a full turn.
    phase += 0.1f * 30.0f * ENG_gf_FrameTime;
    if (phase > 6.2831855f) phase -= 6.2831855f;
    // Starts again from the source points, otherwise the waves of successive frames would add up
    // in out.
    std::memcpy(out.data(), points, sizeof(V) * kPoints);
    const float w = 1.0f, k = 1.0f;
    for (i32 i = 0; i < kPoints; ++i) {
      // Only y and z are changed below, so x is still the source value: at phase 0.05, point 25
      // with x = 2.5 gives 2.55.
      const float a = k * out[i].x + phase;
      out[i].y += w * MATH_FastSin(a);
      out[i].z += w * MATH_FastCos(a);
    }
    benchmark::DoNotOptimize(out[kPoints / 2]);
  };
  Measure(state, o, floor);
}
BENCHMARK(BM_VertexWave)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Three channels, each between two targets of 3,000 vertex offsets.

void BM_Morph(benchmark::State& state) {
  Display();
  ENG_gll_FrameMicro = 16666;
  static OBJ_tdst_GameObject* o = Owner(4);
  auto* d = static_cast<MDF_tdst_Morph*>(o->pst_Behaviour->pst_Modifiers->p_Data.get());
  constexpr u32 kTargets = 6, kChannels = 3, kOffsets = 3000;
  // The object outlives this call, so the targets and channels are built once and found again on
  // later calls. dst_Target serves as the mark that they exist.
  if (!d->dst_Target) {
    auto* t = static_cast<MDF_tdst_MorphTarget*>(MEM_AllocZeroed(kTargets * sizeof(MDF_tdst_MorphTarget)));
    for (u32 i = 0; i < kTargets; ++i) {
      auto* v = static_cast<u32*>(MEM_AllocZeroed(kOffsets * 4));
      auto* off = static_cast<V*>(MEM_AllocZeroed(kOffsets * sizeof(V)));
      for (u32 k = 0; k < kOffsets; ++k) {
        // Every third vertex, starting 1000 further on for each target and wrapping at kPoints. In
        // target 5 the last offset lands on (8997 + 5000) % 10000 = 3997. As 8997 is below
        // kPoints, no vertex comes up twice within a target.
        v[k] = (k * 3 + i * 1000) % kPoints;
        off[k] = V{0.01f * static_cast<float>(i), 0.02f, -0.01f};
      }
      t[i].ul_NbVertices = kOffsets;
      t[i].aul_Vertex = v;
      t[i].ast_Offset = off;
    }
    auto* ch = static_cast<MDF_tdst_MorphChannel*>(MEM_AllocZeroed(kChannels * sizeof(MDF_tdst_MorphChannel)));
    for (u32 c = 0; c < kChannels; ++c) {
      // Eight bytes hold the two i32 target indices.
      auto* list = static_cast<i32*>(MEM_AllocZeroed(8));
      // Channel c blends targets 2c and 2c + 1, so the three channels use the six targets without
      // sharing: channel 2 takes 4 and 5.
      list[0] = static_cast<i32>(2 * c);
      list[1] = static_cast<i32>(2 * c + 1);
      ch[c].ul_NbTargets = 2;
      ch[c].al_Target = list;
      ch[c].f_Weight = 0.8f;
      // Gives 1.25, 1.5 and 1.75. The floor's blend counts on positions between 1 and 2.
      ch[c].f_Position = 1.25f + 0.25f * static_cast<float>(c);
    }
    d->dst_Target = t;
    d->ul_NbTargets = kTargets;
    d->dst_Channel = ch;
    d->ul_NbChannels = kChannels;
    d->ul_NbVertices = kPoints;
  }
  const V* points = Geometry(o)->dst_Point.get();
  static std::vector<V> out(kPoints);
  // Adds one target's offsets, scaled by h, onto out. Contributions pile up, so the caller must
  // refill out with the source points first.
  auto add = [&](const MDF_tdst_MorphTarget& t, float h) {
    const u32* v = t.aul_Vertex.get();
    const V* off = t.ast_Offset.get();
    for (u32 k = 0; k < t.ul_NbVertices; ++k) {
      // An index past the grid is skipped; the indices built above all stay below kPoints.
      if (v[k] >= static_cast<u32>(kPoints)) continue;
      MATH_AddScaleVector(&out[v[k]], &out[v[k]], &off[k], h);
    }
  };
  auto floor = [&] {
    std::memcpy(out.data(), points, sizeof(V) * kPoints);
    for (u32 c = 0; c < kChannels; ++c) {
      const MDF_tdst_MorphChannel& ch = d->dst_Channel.get()[c];
      // The fraction of the way from the first target to the second. Position 1.25 gives t = 0.25,
      // and with weight 0.8 the second target is scaled by 0.2 and the first by 0.6, which add up
      // to the channel's weight.
      const float t = ch.f_Position - 1.0f;
      add(d->dst_Target.get()[ch.al_Target.get()[1]], t * ch.f_Weight);
      add(d->dst_Target.get()[ch.al_Target.get()[0]], (1.0f - t) * ch.f_Weight);
    }
    benchmark::DoNotOptimize(out[kPoints / 2]);
  };
  Measure(state, o, floor);
}
BENCHMARK(BM_Morph)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Particle update benchmark: 10,000 particles (20 sources of 500) moved by
// the generator's update each frame, against a plain loop applying the same
// velocity and gravity to an array of the same size, in one run ("ratio"
// counter: update time / plain loop time; goal at most 2). A second floor
// runs the update's own per-particle steps (the time left tested and
// counted down, the attachment flags tested, the flight) over records of
// the engine's layout (48 bytes, against the plain loop's 24): the
// "algorithm_ratio" counter is update time / that floor's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "gfx/gro/particle.h"
#include "platform/crt.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSources = 20;
constexpr int kPerSource = 500;
constexpr float kDt = 1.0f / 60.0f;

struct Plain {
  MATH_tdst_Vector pos, speed;
};

struct Scene {
  GRO_tdst_ParticleGenerator* g = nullptr;
  GRO_tdst_ParticleSources* list = nullptr;
  std::vector<Plain> plain;
  std::vector<GRO_tdst_Particle> records;

  Scene() {
    std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
    g = static_cast<GRO_tdst_ParticleGenerator*>(MEM_AllocZeroed(sizeof(GRO_tdst_ParticleGenerator)));
    GRO_Init(&g->st_Header, GRO_Cl_ParticleGenerator);
    g->l_NbParticles = kPerSource;
    g->l_NbSources = kSources;
    g->ul_Flags = GRO_Cul_PG_Active;
    g->af_Param[21] = -9.8f;
    list = GRO_ParticleSourcesCreate(nullptr);
    GRO_ParticleSourcesRebuild(g, list);
    list->l_NbSources = kSources;
    plat::SRand(7);
    for (int s = 0; s < kSources; ++s) {
      GRO_tdst_ParticleSource& src = list->dst_Source[s];
      src.l_Id = s + 1;
      GRO_ParticleSourceAllocParticles(g, list, s);
      src.uw_NbParticles = kPerSource;
      for (int i = 0; i < kPerSource; ++i) {
        GRO_tdst_Particle& p = src.dst_Particle[i];
        std::memset(&p, 0, sizeof p);
        p.f_TimeLeft = 1e9f;
        p.f_InvDuration = 1e-9f;
        p.st_Speed = {GRO_ParticleRandom(-1, 1), GRO_ParticleRandom(-1, 1), GRO_ParticleRandom(0, 5)};
        plain.push_back({p.st_Pos, p.st_Speed});
        records.push_back(p);
      }
    }
  }
  ~Scene() {
    GRO_ParticleSourcesFree(list);
    MEM_Free(list);
    MEM_Free(g);
  }
  // The update's steps for particles in free flight that do not end this
  // frame, over the engine's records.
  void AlgorithmStep() {
    const MATH_tdst_Vector acc{0.0f, 0.0f, -9.8f};
    const float dt = kDt;
    for (GRO_tdst_Particle& p : records) {
      if (p.f_TimeLeft < dt) continue;
      p.f_TimeLeft -= dt;
      if (p.ul_Flags & (GRO_Cul_P_OnBone | GRO_Cul_P_OnSurface)) continue;
      p.st_Pos.x += acc.x * kDt * 0.008333f + p.st_Speed.x * kDt;
      p.st_Pos.y += acc.y * kDt * 0.008333f + p.st_Speed.y * kDt;
      p.st_Pos.z += acc.z * kDt * 0.008333f + p.st_Speed.z * kDt;
      p.st_Speed.x += acc.x * kDt;
      p.st_Speed.y += acc.y * kDt;
      p.st_Speed.z += acc.z * kDt;
    }
  }
  void PlainStep() {
    const MATH_tdst_Vector acc{0.0f, 0.0f, -9.8f};
    for (Plain& p : plain) {
      p.pos.x += acc.x * kDt * 0.008333f + p.speed.x * kDt;
      p.pos.y += acc.y * kDt * 0.008333f + p.speed.y * kDt;
      p.pos.z += acc.z * kDt * 0.008333f + p.speed.z * kDt;
      p.speed.x += acc.x * kDt;
      p.speed.y += acc.y * kDt;
      p.speed.z += acc.z * kDt;
    }
  }
};

void BM_UpdateAgainstPlainLoop(benchmark::State& state) {
  Scene scene;
  double update = 0, plain = 0, algorithm = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    GRO_ParticleUpdate(nullptr, scene.g, scene.list, kDt, false);
    const auto t1 = Clock::now();
    scene.PlainStep();
    benchmark::DoNotOptimize(scene.plain.data());
    const auto t2 = Clock::now();
    scene.AlgorithmStep();
    benchmark::DoNotOptimize(scene.records.data());
    const auto t3 = Clock::now();
    const double u = std::chrono::duration<double>(t1 - t0).count();
    update += u;
    plain += std::chrono::duration<double>(t2 - t1).count();
    algorithm += std::chrono::duration<double>(t3 - t2).count();
    state.SetIterationTime(u);
  }
  state.counters["update_us"] = 1e6 * update / static_cast<double>(state.iterations());
  state.counters["plain_us"] = 1e6 * plain / static_cast<double>(state.iterations());
  state.counters["ratio"] = update / plain;
  state.counters["algorithm_us"] = 1e6 * algorithm / static_cast<double>(state.iterations());
  state.counters["algorithm_ratio"] = update / algorithm;
}
BENCHMARK(BM_UpdateAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();

// Broad-phase benchmark: 512 boxes moving by small random steps each frame.
// One run times the sort of all three axes with overlap-list upkeep against a
// brute-force test of every pair of the same boxes ("ratio" counter: sort time
// / brute-force time; goal at most 0.2).
#include "collision/col/broad_phase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "collision/col/col.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBoxes = 512;

// Owns the world and its boxes. The generator has a fixed seed and is used for both placement and
// movement, so each run sees the same sequence of positions.
struct Scene {
  WOR_tdst_World* world = nullptr;
  std::vector<OBJ_tdst_GameObject*> boxes;
  std::mt19937 rng{42};

  Scene() {
    world = WOR_World_New();
    WOR_World_Init(world, 8, true);
    std::uniform_real_distribution<float> at(0.0f, 200.0f), size(0.5f, 3.0f);
    for (int i = 0; i < kBoxes; ++i) {
      OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
      o->pst_Matrix->T = {at(rng), at(rng), at(rng)};
      const float h = size(rng);
      // The bounds are relative to the object's position, so moving a box only means changing its
      // matrix translation.
      o->pst_BV->st_Min = {-h, -h, -h};
      o->pst_BV->st_Max = {h, h, h};
      o->ul_StatusFlags |= COL_C_StatusInBroadPhase | COL_C_StatusCollidesActively;
      COL_CreateDetectionList(o);
      COL_BroadPhaseAddObject(o, world->pst_BroadPhase);
      boxes.push_back(o);
    }
    // The first sort starts from random order and is done here, untimed. The measured sorts then
    // start from the order the previous frame left.
    COL_BroadPhaseSort(world->pst_BroadPhase, 0);
  }
  ~Scene() {
    WOR_FreeWorld(world);
    for (OBJ_tdst_GameObject* o : boxes) OBJ_GameObject_Remove(o, 0);
  }
  void Move() {
    std::uniform_real_distribution<float> step(-0.2f, 0.2f);
    for (OBJ_tdst_GameObject* o : boxes) {
      MATH_tdst_Vector& t = o->pst_Matrix->T;
      t = {t.x + step(rng), t.y + step(rng), t.z + step(rng)};
    }
  }
  // Tests each pair once, 512 * 511 / 2 = 130,816 in all. Boxes that only touch count as
  // overlapping: half-size 1 at x = 0 and x = 2 gives 1 <= 1.
  int BruteForce() const {
    int pairs = 0;
    for (int i = 0; i < kBoxes; ++i) {
      const MATH_tdst_Vector& ta = boxes[i]->pst_Matrix->T;
      const OBJ_tdst_BV* a = boxes[i]->pst_BV.get();
      for (int j = i + 1; j < kBoxes; ++j) {
        const MATH_tdst_Vector& tb = boxes[j]->pst_Matrix->T;
        const OBJ_tdst_BV* b = boxes[j]->pst_BV.get();
        if (ta.x + a->st_Min.x <= tb.x + b->st_Max.x && tb.x + b->st_Min.x <= ta.x + a->st_Max.x &&
            ta.y + a->st_Min.y <= tb.y + b->st_Max.y && tb.y + b->st_Min.y <= ta.y + a->st_Max.y &&
            ta.z + a->st_Min.z <= tb.z + b->st_Max.z && tb.z + b->st_Min.z <= ta.z + a->st_Max.z)
          ++pairs;
      }
    }
    return pairs;
  }
};

// Moves the boxes outside the timed spans, then times the sort and the brute force on the same
// positions. Only the sort is reported as iteration time.
void BM_SortAgainstBruteForce(benchmark::State& state) {
  Scene scene;
  double sort = 0, brute = 0;
  for (auto _ : state) {
    scene.Move();
    const auto t0 = Clock::now();
    COL_BroadPhaseSort(scene.world->pst_BroadPhase, 0);
    const auto t1 = Clock::now();
    // The pair count has no other use, so without this the compiler could drop the whole loop.
    benchmark::DoNotOptimize(scene.BruteForce());
    const auto t2 = Clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    sort += s;
    brute += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(s);
  }
  state.counters["brute_us"] = 1e6 * brute / static_cast<double>(state.iterations());
  state.counters["ratio"] = sort / brute;
}
BENCHMARK(BM_SortAgainstBruteForce)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();

// Ray-cast benchmark: one object with a 50,000-triangle collision mesh and
// its cell table. One run times COL_RayCastZones for a fixed set of random
// rays against a brute-force loop of COL_RayHitsTriangle over every triangle
// for the same rays ("ratio" counter: brute-force time / cast time; goal at
// least 10).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "base/memory/allocator.h"
#include "collision/col/box_tree.h"
#include "collision/col/col.h"
#include "collision/col/col_intersect.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_ray.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

using Clock = std::chrono::steady_clock;
using V = MATH_tdst_Vector;
// Triangle counts and vertex indices are stored in 16 bits, which limits this value: 181 gives
// 65,522 triangles and still fits, 182 gives 66,248 and does not.
constexpr int kSide = 159;  // squares per side: 2 x 159 x 159 = 50,562 triangles
constexpr float kCell = 1.0f;
constexpr int kRays = 200;

// Takes a number of elements, not bytes. The memory is zeroed, so fields the scene does not set
// are 0.
template <class T>
T* Alloc(size_t n) {
  return static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(T))));
}

// Builds a world with one terrain object, its mesh and a fixed set of rays. Cast and BruteForce
// both read these without changing them, so they answer the same question.
struct Scene {
  WOR_tdst_World* world = nullptr;
  OBJ_tdst_GameObject* terrain = nullptr;
  COL_tdst_CobMesh* mesh = nullptr;
  std::vector<V> origins, directions;

  Scene() {
    MATH_InitModule();
    world = WOR_World_New();
    WOR_World_Init(world, 8, true);
    terrain = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                    OBJ_C_IdentityFlag_Cobs);
    terrain->ul_StatusFlags |= OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_Active;
    const float size = kSide * kCell;
    // The heights stay within -2 and 2, so this box encloses the whole mesh with room to spare.
    terrain->pst_BV->st_Min = {0, 0, -5};
    terrain->pst_BV->st_Max = {size, size, 5};
    TAB_KeyTable_Add(&world->st_CobObjects, plat::PtrToWord(terrain), terrain->ul_IdentityFlags);

    // A bumpy height field.
    const int n = kSide + 1;
    auto* cob = Alloc<COL_tdst_Cob>(1);
    cob->uc_Type = COL_C_CobMesh;
    cob->uw_Refs = 1;
    mesh = Alloc<COL_tdst_CobMesh>(1);
    cob->p_Shape = mesh;
    mesh->ul_NbVertices = n * n;
    mesh->dst_Vertices = Alloc<V>(n * n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        mesh->dst_Vertices[y * n + x] = {x * kCell, y * kCell, std::sin(x * 0.3f) * std::cos(y * 0.2f) * 2.0f};
    const u32 count = 2 * kSide * kSide;
    mesh->ul_NbElements = 1;
    mesh->dst_Elements = Alloc<COL_tdst_CobElement>(1);
    mesh->dst_Elements[0].uw_NbTriangles = static_cast<u16>(count);
    mesh->dst_Elements[0].dst_Triangles = Alloc<COL_tdst_CobTriangle>(count);
    mesh->ul_NbTriangles = count;
    mesh->dst_FaceNormals = Alloc<V>(count);
    u32 t = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // The four corners of a square, going round it. With 160 vertices per row, the square at x
        // = 2, y = 1 has a = 162, b = 163, c = 323 and d = 322. Both triangles share the diagonal
        // from a to c and wind the same way, so their normals point up.
        const u16 a = static_cast<u16>(y * n + x), b = static_cast<u16>(a + 1), c = static_cast<u16>(a + n + 1),
                  d = static_cast<u16>(a + n);
        const u16 quads[2][3] = {{a, b, c}, {a, c, d}};
        for (const auto& q : quads) {
          COL_tdst_CobTriangle& tr = mesh->dst_Elements[0].dst_Triangles[t];
          for (int k = 0; k < 3; ++k) tr.auw_Index[k] = q[k];
          V e1, e2, nn;
          MATH_SubVector(&e1, &mesh->dst_Vertices[q[1]], &mesh->dst_Vertices[q[0]]);
          MATH_SubVector(&e2, &mesh->dst_Vertices[q[2]], &mesh->dst_Vertices[q[0]]);
          MATH_CrossProduct(&nn, &e1, &e2);
          // Normals are stored in triangle order, so t must index both arrays alike.
          MATH_NormalizeVector(&mesh->dst_FaceNormals[t], &nn);
          ++t;
        }
      }
    // Built only once vertices, triangles and normals are all in place, since the tree is made
    // from the mesh.
    COL_BuildMeshBoxTree(cob, false);
    COL_tdst_CobSet* set = COL_CreateCobSet(terrain);
    set->dpst_Cobs = Alloc<P32<COL_tdst_Cob>>(1);
    set->dpst_Cobs[0] = cob;
    set->uc_NbCobs = 1;

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(10.0f, size - 10.0f), slope(-0.5f, 0.5f);
    // Rays start at height 10, above the highest bump, and lean by at most 0.5 per unit of fall
    // along each axis. Falling 12 units to the lowest point moves them at most 6 sideways, inside
    // the margin of 10, so they cannot leave the field before meeting it.
    for (int i = 0; i < kRays; ++i) {
      origins.push_back({at(rng), at(rng), 10.0f});
      V d{slope(rng), slope(rng), -1.0f};
      MATH_NormalizeEqualVector(&d);
      directions.push_back(d);
    }
  }

  int Cast() const {
    int hits = 0;
    for (int i = 0; i < kRays; ++i)
      hits += COL_RayCastZones(world, nullptr, &origins[i], &directions[i], 100.0f, 0xFFFFFFFFu, 0, 0, nullptr, 0, 0,
                               0, 0) != nullptr;
    return hits;
  }

  // Tests every triangle for every ray, 200 * 50,562 = about 10.1 million tests, without stopping
  // at the first hit because a later triangle may be nearer. The starting distance of 100 matches
  // the range given to the cast.
  int BruteForce() const {
    int hits = 0;
    const COL_tdst_CobTriangle* tris = mesh->dst_Elements[0].dst_Triangles;
    for (int i = 0; i < kRays; ++i) {
      float best = 100.0f;
      bool hit = false;
      for (u32 t = 0; t < mesh->ul_NbTriangles; ++t) {
        float d = 0;
        V p;
        if (COL_RayHitsTriangle(&origins[i], &directions[i], &mesh->dst_Vertices[tris[t].auw_Index[0]],
                                &mesh->dst_Vertices[tris[t].auw_Index[1]], &mesh->dst_Vertices[tris[t].auw_Index[2]],
                                &d, &p, 0) &&
            d < best) {
          best = d;
          hit = true;
        }
      }
      hits += hit;
    }
    return hits;
  }
};

// Times both methods on the same rays, with only the cast as iteration time. The two hit counts
// are reported side by side so that a disagreement between the methods shows up.
void BM_RayCastAgainstBruteForce(benchmark::State& state) {
  Scene scene;
  double cast = 0, brute = 0;
  int castHits = 0, bruteHits = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    castHits = scene.Cast();
    const auto t1 = Clock::now();
    bruteHits = scene.BruteForce();
    const auto t2 = Clock::now();
    const double c = std::chrono::duration<double>(t1 - t0).count();
    cast += c;
    brute += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(c);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["brute_us"] = 1e6 * brute / n;
  // Brute force over cast, so a larger value means a faster cast.
  state.counters["ratio"] = brute / cast;
  state.counters["hits"] = castHits;
  state.counters["brute_hits"] = bruteHits;
}
BENCHMARK(BM_RayCastAgainstBruteForce)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

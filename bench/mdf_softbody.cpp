// Soft body and rope benchmarks. Soft body: one step of a body of 200 free points and 400
// constraints (integration and two rounds of two constraint passes, no
// planes and no object pass), against plain loops doing the same
// arithmetic on plain arrays (the floor). The "ratio" counter is step time
// / floor time; goal within 1.2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_rope.h"
#include "modifiers/mdf/mdf_softbody.h"
#include "modifiers/mdf/mdf_types.h"

namespace {

using Clock = std::chrono::steady_clock;
using V = MATH_tdst_Vector;

constexpr u32 kPoints = 200;
constexpr u32 kConstraints = 400;
constexpr int kSteps = 64;

// The values in a and b index pos and prev, while a, b and rest run in parallel, one entry per
// constraint.
struct Plain {
  std::vector<V> pos, prev;
  std::vector<u32> a, b;
  std::vector<float> rest;
};

// A cloth strip 2 points wide: each point tied to the next and to the one
// two further on.
void Layout(std::vector<V>* pos, std::vector<u32>* a, std::vector<u32>* b, std::vector<float>* rest) {
  // Point 5, for example, lies at (1, 0.2, 0): the remainder picks the side and the quotient the
  // row.
  for (u32 i = 0; i < kPoints; ++i) pos->push_back(V{static_cast<float>(i % 2), static_cast<float>(i / 2) * 0.1f, 0});
  for (u32 i = 0; i < kConstraints; ++i) {
    // Taking the remainder by 198 keeps the further end in range: the highest pair is 197 and 199.
    // Constraints 0 to 197 tie to the next point, 198 to 395 to the one after it, and the last
    // four repeat the first four.
    const u32 from = i % (kPoints - 2);
    a->push_back(from);
    b->push_back(from + 1 + (i / (kPoints - 2)) % 2);
    // Ties to the next point start about 1 long against a rest length of 0.1, so the solver has
    // real corrections to make.
    rest->push_back(0.1f);
  }
}

// Verlet integration: the speed is implied by the difference between pos and prev, so no speed is
// stored. The function times itself and returns seconds.
double PlainStep(Plain& p, float h) {
  const auto t0 = Clock::now();
  const float g = -5.0f * h * h;
  for (u32 i = 0; i < kPoints; ++i) {
    // The new position needs the old prev, so it is computed before prev is overwritten.
    V n{2 * p.pos[i].x - p.prev[i].x, 2 * p.pos[i].y - p.prev[i].y, 2 * p.pos[i].z - p.prev[i].z + g};
    p.prev[i] = p.pos[i];
    p.pos[i] = n;
  }
  // Four rounds stand for the two rounds of two passes in the soft body.
  for (int round = 0; round < 4; ++round)
    for (u32 k = 0; k < kConstraints; ++k) {
      // References make a correction visible to the constraints that follow in the same round, so
      // the result depends on constraint order.
      V& A = p.pos[p.a[k]];
      V& B = p.pos[p.b[k]];
      const V d{B.x - A.x, B.y - A.y, B.z - A.z};
      const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
      // Coincident points have no direction and would divide by zero; written this way, the test
      // skips a NaN as well.
      if (!(sq > 0)) continue;
      const float L = std::sqrt(sq);
      // Each end takes half of the error. With L = 1 and a rest length of 0.1, c is 0.45 and the
      // ends finish 0.1 apart.
      const float c = 0.5f * (L - p.rest[k]) / L;
      A.x += c * d.x, A.y += c * d.y, A.z += c * d.z;
      B.x -= c * d.x, B.y -= c * d.y, B.z -= c * d.z;
    }
  benchmark::DoNotOptimize(p.pos.data());
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_SoftBodyStep(benchmark::State& state) {
  MATH_InitModule();
  MDF_InitTypes();
  ENG_gf_FrameTime = 1.0f / 30.0f;
  OBJ_tdst_GameObject* owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
  OBJ_EnsureBehaviourParts(owner);
  MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(owner));
  MDF_tdst_Modifier* m = MDF_CreateModifier(owner, MDF_C_Type_SoftBody, nullptr);
  auto* body = static_cast<MDF_tdst_SoftBody*>(m->p_Data.get());
  std::vector<V> pos;
  std::vector<u32> a, b;
  std::vector<float> rest;
  Layout(&pos, &a, &b, &rest);
  // Positions live in an array of their own because the soft points refer to them by pointer. The
  // array must therefore outlive the modifier, and it is freed after the modifier is deleted.
  auto* positions = static_cast<V*>(MEM_AllocZeroed(kPoints * sizeof(V)));
  auto* points = static_cast<MDF_tdst_SoftPoint*>(MEM_AllocZeroed(kPoints * sizeof(MDF_tdst_SoftPoint)));
  auto* constraints =
      static_cast<MDF_tdst_SoftConstraint*>(MEM_AllocZeroed(kConstraints * sizeof(MDF_tdst_SoftConstraint)));
  for (u32 i = 0; i < kPoints; ++i) {
    positions[i] = pos[i];
    points[i].pst_Position = &positions[i];
    // Equal current and previous positions mean a start without speed; the plain copy starts the
    // same way.
    points[i].st_PrevPos = pos[i];
  }
  for (u32 k = 0; k < kConstraints; ++k) constraints[k] = MDF_tdst_SoftConstraint{a[k], b[k], rest[k]};
  body->ul_Flags = MDF_C_SoftBody_NoObjects | MDF_C_SoftBody_NoFather;
  body->ul_NbPoints = kPoints;
  body->ul_NbConstraints = kConstraints;
  body->dst_Point = points;
  body->dst_Constraint = constraints;
  Plain plain{pos, pos, a, b, rest};
  double modifier = 0, floor = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // Neither side is reset between iterations, so both have advanced by the same number of steps.
    for (int s = 0; s < kSteps; ++s) MDF_SoftBody_Apply(m, nullptr);
    modifier += std::chrono::duration<double>(Clock::now() - t0).count();
    for (int s = 0; s < kSteps; ++s) floor += PlainStep(plain, 1.0f / 30.0f);
  }
  const double steps = static_cast<double>(kSteps) * static_cast<double>(state.iterations());
  state.counters["step_us"] = modifier * 1e6 / steps;
  state.counters["floor_us"] = floor * 1e6 / steps;
  state.counters["ratio"] = floor > 0 ? modifier / floor : 0;
  MDF_Modifier_Delete(m);
  MEM_Free(positions);
  OBJ_GameObject_Remove(owner, 0);
}
BENCHMARK(BM_SoftBodyStep)->Unit(benchmark::kMicrosecond);

// Rope benchmark: one step of a free-hanging rope of 30 bare points (forces,
// integration, three constraint passes from the owner), against the same
// arithmetic on a plain array.
constexpr u32 kRopePoints = 30;

// Integrates like PlainStep, then walks the rope from the owner down three times, pulling
// neighbours towards 0.25 apart.
double PlainRopeStep(std::vector<V>& pos, std::vector<V>& prev, float h) {
  const auto t0 = Clock::now();
  const float g = -9.0f * h * h;
  for (u32 i = 0; i < kRopePoints; ++i) {
    const V n{2 * pos[i].x - prev[i].x, 2 * pos[i].y - prev[i].y, 2 * pos[i].z - prev[i].z + g};
    prev[i] = pos[i];
    pos[i] = n;
  }
  for (int pass = 0; pass < 3; ++pass) {
    // A fresh anchor at the origin begins every pass, and r then follows the previous point.
    V owner{0, 0, 0};
    V* r = &owner;
    for (u32 i = 0; i < kRopePoints; ++i) {
      V& q = pos[i];
      const V d{r->x - q.x, r->y - q.y, r->z - q.z};
      const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (len > 0) {
        // A positive e means the link is stretched. At length 0.5 it is 0.5, so both ends move
        // 0.125 and the link becomes 0.25.
        const float e = (len - 0.25f) / len;
        // The anchor must not move, so the first point takes the whole correction.
        if (i == 0) {
          q.x += d.x * e, q.y += d.y * e, q.z += d.z * e;
        } else {
          r->x -= 0.5f * e * d.x, r->y -= 0.5f * e * d.y, r->z -= 0.5f * e * d.z;
          q.x += 0.5f * e * d.x, q.y += 0.5f * e * d.y, q.z += 0.5f * e * d.z;
        }
      }
      // The step to the next link happens even when a zero length skipped the correction.
      r = &q;
    }
  }
  benchmark::DoNotOptimize(pos.data());
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_RopeStep(benchmark::State& state) {
  MATH_InitModule();
  MDF_InitTypes();
  ENG_gf_FrameTime = 1.0f / 30.0f;
  OBJ_tdst_GameObject* owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
  OBJ_EnsureBehaviourParts(owner);
  MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(owner));
  MDF_tdst_Modifier* m = MDF_CreateModifier(owner, MDF_C_Type_Rope, nullptr);
  auto* rope = static_cast<MDF_tdst_Rope*>(m->p_Data.get());
  auto* points = static_cast<MDF_tdst_RopePoint*>(MEM_AllocZeroed(kRopePoints * sizeof(MDF_tdst_RopePoint)));
  std::vector<V> pos, prev;
  for (u32 i = 0; i < kRopePoints; ++i) {
    // Hanging a little aside so that every pass has work to do.
    const V at{0.05f * static_cast<float>(i), 0, -0.25f * static_cast<float>(i + 1)};
    points[i].l_Kind = MDF_C_RopePoint_Bare;
    points[i].st_BarePos = points[i].st_PrevPos = at;
    points[i].pst_Pivot = owner;
    pos.push_back(at);
    prev.push_back(at);
  }
  rope->dst_Point = points;
  rope->ul_NbPoints = kRopePoints;
  // Neighbours start 0.05 aside and 0.25 down, about 0.255 apart, just over this length. The plain
  // step has the same 0.25 written into it, as it has the gravity of -9 below, so change them
  // together.
  rope->f_SegmentLength = 0.25f;
  rope->st_Gravity = V{0, 0, -9};
  double modifier = 0, floor = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int s = 0; s < kSteps; ++s) MDF_Rope_Apply(m, nullptr);
    modifier += std::chrono::duration<double>(Clock::now() - t0).count();
    // The frame time is passed by value here and must equal ENG_gf_FrameTime for the ratio to
    // compare like with like.
    for (int s = 0; s < kSteps; ++s) floor += PlainRopeStep(pos, prev, 1.0f / 30.0f);
  }
  const double steps = static_cast<double>(kSteps) * static_cast<double>(state.iterations());
  state.counters["step_us"] = modifier * 1e6 / steps;
  state.counters["floor_us"] = floor * 1e6 / steps;
  state.counters["ratio"] = floor > 0 ? modifier / floor : 0;
  MDF_Modifier_Delete(m);
  OBJ_GameObject_Remove(owner, 0);
}
BENCHMARK(BM_RopeStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

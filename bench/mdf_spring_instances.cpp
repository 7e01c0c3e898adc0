// Spring instances benchmark: one Apply of a type-34 modifier of 1,000
// entries (one spring solver step each, no pushes, no wind, drawing
// skipped), against a plain loop doing the same arithmetic on plain
// row-major 3x3-plus-translation frames (the floor). The "ratio" counter is
// Apply time / floor time; goal within 1.2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_swing.h"
#include "modifiers/mdf/mdf_types.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr u32 kEntries = 1000;

struct V3 {
  float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float f) { return {a.x * f, a.y * f, a.z * f}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Rows r[0..2] and a translation; a point p maps to p.x r0 + p.y r1 + p.z r2 + t.
struct Frame {
  V3 r[3];
  V3 t;
};
// Turns a direction and ignores the translation; callers add t themselves when they map a point.
V3 Rotate(const Frame& f, V3 p) { return f.r[0] * p.x + f.r[1] * p.y + f.r[2] * p.z; }
// The product applies a first and then b, so a local frame goes on the left and its parent on the
// right.
Frame Mul(const Frame& a, const Frame& b) {
  return {{Rotate(b, a.r[0]), Rotate(b, a.r[1]), Rotate(b, a.r[2])}, Rotate(b, a.t) + b.t};
}
// The transpose inverts the rows only while they are orthonormal, so frames must carry no scale.
Frame Inverse(const Frame& f) {
  Frame i{{{f.r[0].x, f.r[1].x, f.r[2].x}, {f.r[0].y, f.r[1].y, f.r[2].y}, {f.r[0].z, f.r[1].z, f.r[2].z}}, {}};
  i.t = Rotate(i, f.t) * -1.0f;
  return i;
}

// The tip and speed are held in the root's axes, lastFather in world space, and local is relative
// to root.
struct PlainSpring {
  Frame rest, local, root;
  V3 tip, speed, lastFather;
  float restLength;
};

// For each spring, moves the tip under root motion and gravity, pulls it back to its rest length,
// then turns the rest frame to face it. The results are stored for the next call.
double PlainApply(std::vector<PlainSpring>& springs, float dt) {
  const auto t0 = Clock::now();
  const V3 gravity{0, 0, -10};
  for (PlainSpring& s : springs) {
    Frame W = Mul(s.local, s.root);
    const Frame Ri = Inverse(s.rest);
    const float a = Dot(s.local.r[2], s.rest.r[2]);
    // Nothing later reads this dot product, so it is kept alive explicitly to stay in the measured
    // cost.
    benchmark::DoNotOptimize(a);
    const Frame I = Inverse(s.root);
    // Old root position minus new makes the tip lag behind a moving root. The part along the
    // spring is removed below, and dividing by dt turns the rest into a speed.
    V3 m = Rotate(I, s.lastFather - s.root.t);
    const float tl = std::sqrt(Dot(s.tip, s.tip));
    const V3 f = tl > 0 ? s.tip * (1.0f / tl) : V3{0, 0, 0};
    m = (m - f * Dot(m, f)) * (1.0f / dt);
    s.speed = s.speed + Rotate(I, gravity) * dt + m;
    s.tip = s.tip + s.speed * dt;
    const float len = std::sqrt(Dot(s.tip, s.tip));
    if (len > 0) {
      // The whole length error is removed at once: a tip at 1.2 with rest length 1 moves back by
      // 0.2. The speed loses the same shift divided by dt, so it agrees with the corrected
      // position.
      const V3 e = s.tip * ((len - s.restLength) / len);
      s.tip = s.tip - e;
      s.speed = s.speed - e * (1.0f / dt);
    }
    W.t = Rotate(s.root, s.tip) + s.root.t;
    const Frame K = Mul(s.rest, s.root);
    V3 d = s.root.t - W.t;
    const float dl = std::sqrt(Dot(d, d));
    // The negative factor flips the vector, which then points from the root to the tip.
    if (dl > 0) d = d * (-1.0f / dl);
    V3 c = Cross(K.r[2], d);
    const float q = Dot(c, c);
    // The cross product of two unit vectors has the sine as its length. Rounding can push it just
    // above 1, where asin would return NaN, hence the cap.
    const float sn = q > 0 ? std::fmin(std::sqrt(q), 1.0f) : 0.0f;
    const float angle = std::asin(sn);
    if (q > 0) c = c * (1.0f / std::sqrt(q));
    const float co = std::cos(angle), si = std::sin(angle), ic = 1 - co;
    // Rotation about the unit axis c, laid out for row vectors. With a zero axis the angle is 0
    // and this becomes the identity.
    const Frame M{{{co + c.x * c.x * ic, c.x * c.y * ic + c.z * si, c.x * c.z * ic - c.y * si},
                   {c.y * c.x * ic - c.z * si, co + c.y * c.y * ic, c.y * c.z * ic + c.x * si},
                   {c.z * c.x * ic + c.y * si, c.z * c.y * ic - c.x * si, co + c.z * c.z * ic}},
                  {}};
    for (int r = 0; r < 3; ++r) W.r[r] = Rotate(M, K.r[r]);
    s.lastFather = s.root.t;
    s.local = Mul(W, I);
    Frame owner = Mul(Ri, W);
    owner.t = s.root.t;
    benchmark::DoNotOptimize(owner);
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_SpringInstances(benchmark::State& state) {
  MATH_InitModule();
  MDF_InitTypes();
  ENG_gf_FrameTime = 1.0f / 30.0f;
  OBJ_gpst_MainActor = nullptr;
  // The empty draw hook keeps drawing out of the timing.
  MDF_gpfn_InstanceDraw = [](OBJ_tdst_GameObject*) {};
  OBJ_tdst_GameObject* owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
  OBJ_EnsureBehaviourParts(owner);
  MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(owner));
  MDF_tdst_Modifier* m = MDF_CreateModifier(owner, MDF_C_Type_SpringInstances, nullptr);
  auto* d = static_cast<MDF_tdst_SpringInstances*>(m->p_Data.get());
  auto* e = static_cast<MDF_tdst_SpringInstance*>(MEM_AllocZeroed(kEntries * sizeof(MDF_tdst_SpringInstance)));
  std::vector<PlainSpring> plain(kEntries);
  for (u32 i = 0; i < kEntries; ++i) {
    MATH_SetIdentityMatrix(&e[i].st_Rest);
    e[i].st_Rest.T = MATH_tdst_Vector{1, 0, 0.2f};
    e[i].st_Rest.lType = MATH_Ci_Translation;
    MATH_SetIdentityMatrix(&e[i].st_Root);
    // Roots form a grid 40 wide; entry 85 stands at (5, 2, 0).
    e[i].st_Root.T = MATH_tdst_Vector{static_cast<float>(i % 40), static_cast<float>(i / 40), 0};
    e[i].st_Root.lType = MATH_Ci_Translation;
    MDF_Spring_Init(&e[i].st_Spring);
    plain[i].rest = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0, 0.2f}};
    plain[i].root = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {static_cast<float>(i % 40), static_cast<float>(i / 40), 0}};
    plain[i].local = plain[i].rest;
    plain[i].tip = {1, 0, 0.2f};
    plain[i].speed = {0, 0, 0};
    // Starting at the root's own position gives no root motion, and the roots stay still
    // throughout the run.
    plain[i].lastFather = plain[i].root.t;
    // The length of the rest offset: 1 * 1 + 0.2 * 0.2 = 1.04.
    plain[i].restLength = std::sqrt(1.04f);
  }
  d->ul_NbEntries = kEntries;
  d->pst_Entries = e;
  // Called once the entries are attached and counted, before the first Apply.
  MDF_SpringInstances_Reinit(m);
  double modifier = 0, floor = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    MDF_SpringInstances_Apply(m, nullptr);
    modifier += std::chrono::duration<double>(Clock::now() - t0).count();
    floor += PlainApply(plain, 1.0f / 30.0f);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["apply_us"] = modifier * 1e6 / n;
  state.counters["floor_us"] = floor * 1e6 / n;
  state.counters["ratio"] = floor > 0 ? modifier / floor : 0;
  MDF_Modifier_Delete(m);
  OBJ_GameObject_Remove(owner, 0);
}
BENCHMARK(BM_SpringInstances)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

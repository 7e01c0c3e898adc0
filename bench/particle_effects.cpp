// Particle effect frames: a smoke cloud of 1,000 particles and a streak
// emitter of 1,000, one frame each (emission walk, sub-steps, quads into
// the shared geometry), against plain loops doing the same arithmetic on
// plain arrays, in one run ("ratio" counter: median effect frame / median
// plain loop frame, the medians keeping a busy machine's stalls out; goal
// at most 1.2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/math/math.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_smoke.h"
#include "effects/gfx/gfx_streaks.h"
#include "effects/gfx/gfx_types.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "platform/crt.h"

namespace {

using Clock = std::chrono::steady_clock;
// Times one frame of a particle effect against a hand-written loop that starts from the same
// particles. Each benchmark builds a Display, makes one effect in its list, sets it current and
// draws once so that its particles exist. It then copies those particles into a plain struct and
// passes both frames to Compare, which runs them in turn. The effect reads globals for the
// display, the frame time and the loop flag, so these are set before the first draw. The plain
// side gets its time step as an argument, and the two values must be kept equal.
constexpr int kCount = 1000;
constexpr int kIterations = 2000;

// Takes the samples by value, so sorting leaves the caller's vector in measured order. With an
// even count it returns the upper of the two middle values: of 4 samples it picks index 2, of 2000
// it picks index 1000.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Times the effect's frame and the plain loop's frame one after the other
// in every iteration.
template <class Effect, class Plain>
void Compare(benchmark::State& state, Effect effect, Plain plain) {
  std::vector<double> e, p;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    effect();
    const auto t1 = Clock::now();
    plain();
    const auto t2 = Clock::now();
    e.push_back(std::chrono::duration<double>(t1 - t0).count());
    p.push_back(std::chrono::duration<double>(t2 - t1).count());
    // Only the effect's time is reported to the library; the plain loop shows up in the counters
    // alone. This works together with UseManualTime at the registrations.
    state.SetIterationTime(e.back());
  }
  state.counters["plain_us"] = 1e6 * Median(p);
  state.counters["ratio"] = Median(e) / Median(p);
}

struct Display {
  GDI_tdst_DisplayData* dd = nullptr;
  OBJ_tdst_GameObject* owner = nullptr;
  GFX_tdst_Effect* list = nullptr;
  Display() {
    MATH_InitModule();
    GRO_InitTypeTable();
    GRO_GeometryRegister();
    // Replaces the geometry type's render entry with an empty function, so a call through the
    // table submits nothing. It comes after the registration calls so that it has the last word on
    // the entry.
    GRO_gast_TypeTable[GRO_Cl_Geometry].Render = [](OBJ_tdst_GameObject*) {};
    dd = GDI_CreateDisplayData();
    MATH_SetIdentityMatrix(&dd->st_Camera.st_Matrix);
    dd->st_Camera.st_Matrix.J = {0, 0, 1};
    dd->st_Camera.st_Matrix.K = {0, 1, 0};
    dd->st_Camera.st_Matrix.T = {0, -50, 0};
    GDI_gpst_CurrentDisplayData = dd;
    owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    owner->uc_Fade = 255;
    ENG_gb_LoopRunning = 1;
  }
  ~Display() {
    // The effects go first, while the owner they were created with and the display data still
    // exist.
    GFX_DestroyList(&list);
    GFX_FreeSharedGeometry();
    OBJ_GameObject_Remove(owner, 0);
    GDI_DestroyDisplayData(dd);
    GDI_gpst_CurrentDisplayData = nullptr;
  }
  // An effect of the type in the list, made current as the draw pass does.
  template <class T>
  T* Make(i32 type, u16* key) {
    *key = static_cast<u16>(GFX_Create(&list, type, owner));
    GFX_SetFlag(list, *key, 0, 1);
    // The cast is unchecked, so T has to be the structure that belongs to the type number passed
    // in.
    return static_cast<T*>(GFX_GetEffect(&list, *key)->p_Data);
  }
  // Has to be called with a key from Make before the effect is drawn, as the draw functions are
  // called here without the pass that would set this pointer.
  void Current(u16 key) { GFX_gpst_LastFound = GFX_GetEffect(&list, key); }
};

// The plain form of the smoke's arithmetic.
struct PlainSmoke {
  struct P {
    u32 color;
    u16 angle, dead;
    float size, grow, fall;
    MATH_tdst_Vector pos, speed;
    float age;
  };
  std::vector<P> p;
  std::vector<MATH_tdst_Vector> points;
  std::vector<u32> colors;
  std::vector<u16> tris;
  // All zero, so ages advance at exactly dt, but the table load and the multiplication stay in the
  // timed work.
  float jitter[256] = {};
  // Damping multiplies by 0.99 per call, whatever dt is, so the result depends on how a frame is
  // cut into steps and not only on its length.
  void Step(float dt) {
    for (int i = 0; i < kCount; ++i) {
      P& q = p[i];
      if (q.dead) continue;
      // The limit keeps the blend factor at or below 1: an age of 250,000 gives 0.25. A whole run
      // of 2000 frames at 1/30 s adds only about 67 to the age.
      if (q.age <= 1e6f) q.color = COLOR_Blend(0xFFFFFFFF, 0xFF808080, q.age * 1e-6f);
      q.pos.x += dt * (q.speed.x + 0.1f);
      q.pos.y += dt * (q.speed.y + 0.0f);
      q.pos.z += dt * (q.speed.z + 0.0f + q.fall);
      if (-1.0e11f >= q.pos.z) q.pos.z = 0;
      q.size += dt * q.grow;
      q.speed.x *= 0.99f;
      q.speed.y *= 0.99f;
      q.speed.z *= 0.99f;
      q.fall += dt * -0.5f;
      q.grow *= 0.99f;
      q.age += dt * (1.0f + jitter[i & 255] * 0.5f);
    }
  }
  // Builds the quads from the current positions first and advances the particles afterwards, so
  // what is written shows the state before this frame's steps.
  void Frame(float dt, const MATH_tdst_Vector axes[8]) {
    int n = 0;
    for (int i = 0; i < kCount; ++i) n += p[i].dead ? 0 : 1;  // the emission walk
    for (int i = 0; i < kCount; ++i) n += (!p[i].dead || p[i].color) ? 1 : 0;
    u32 q = 0;
    for (int i = 0; i < kCount; ++i) {
      const P& s = p[i];
      // Bits 5 to 7 of the angle choose one of eight axes, and the second axis lies two entries
      // further on, wrapping at eight. An angle of 230 gives 7 for A and (7 + 2) & 7 = 1 for B.
      const MATH_tdst_Vector& A = axes[(s.angle >> 5) & 7];
      const MATH_tdst_Vector& B = axes[((s.angle >> 5) + 2) & 7];
      const MATH_tdst_Vector a{s.size * A.x, s.size * A.y, s.size * A.z};
      const MATH_tdst_Vector b{s.size * B.x, s.size * B.y, s.size * B.z};
      MATH_tdst_Vector* pt = &points[4 * q];
      // The signs run a+b, a-b, -a-b, -a+b, which walks round the quad's outline; the triangle
      // indices below depend on that order.
      pt[0] = {s.pos.x + a.x + b.x, s.pos.y + a.y + b.y, s.pos.z + a.z + b.z};
      pt[1] = {s.pos.x + a.x - b.x, s.pos.y + a.y - b.y, s.pos.z + a.z - b.z};
      pt[2] = {s.pos.x - a.x - b.x, s.pos.y - a.y - b.y, s.pos.z - a.z - b.z};
      pt[3] = {s.pos.x - a.x + b.x, s.pos.y - a.y + b.y, s.pos.z - a.z + b.z};
      colors[4 * q] = colors[4 * q + 1] = colors[4 * q + 2] = colors[4 * q + 3] = s.color;
      u16* t = &tris[12 * q];
      const auto base = static_cast<u16>(4 * q);
      // Each triangle takes six entries: three point indices, then three corner numbers within the
      // quad. Particle 3 has base 12 and gives 12, 13, 14, 0, 1, 2 and 12, 14, 15, 0, 2, 3. The
      // highest index is 3999, well inside a u16.
      const u16 idx[12] = {base, static_cast<u16>(base + 1), static_cast<u16>(base + 2), 0, 1, 2,
                           base, static_cast<u16>(base + 2), static_cast<u16>(base + 3), 0, 2, 3};
      for (int k = 0; k < 12; ++k) t[k] = idx[k];
      ++q;
    }
    // Uses the count, so the compiler cannot drop the two counting walks above.
    benchmark::DoNotOptimize(n);
    float t = dt;
    // A frame of 1/30 s becomes one step of 0.02 and a rest of about 0.0133. The strict comparison
    // leaves a frame of exactly 0.02 to the final Step alone.
    while (t > 0.02f) {
      Step(0.02f);
      t -= 0.02f;
    }
    Step(t);
  }
};

void BM_SmokeFrameAgainstPlainLoop(benchmark::State& state) {
  Display display;
  u16 key;
  auto* s = display.Make<GFX_tdst_Smoke>(13, &key);
  // Several values set below, such as the -0.5, the two colours and the 0.1 in the last vector,
  // reappear as constants in PlainSmoke::Step. Change both places together, or the two sides no
  // longer do the same arithmetic.
  GFX_SmokeSetInt(s, 13100, kCount);
  GFX_SmokeSetInt(s, 13106, -1);
  GFX_SmokeSetFloat(s, 13003, 1e6f);
  GFX_SmokeSetFloat(s, 13004, 1e6f);
  GFX_SmokeSetFloat(s, 13000, 0.1f);
  GFX_SmokeSetFloat(s, 13001, 0.2f);
  GFX_SmokeSetFloat(s, 13002, 0.01f);
  GFX_SmokeSetFloat(s, 13005, 0.1f);
  GFX_SmokeSetFloat(s, 13006, 0.3f);
  GFX_SmokeSetFloat(s, 13007, -0.5f);
  GFX_SmokeSetFloat(s, 13009, 1.0f);
  GFX_SmokeSetFloat(s, 13010, 2.0f);
  GFX_SmokeSetFloat(s, 13012, 0.5f);
  GFX_SmokeSetInt(s, 13103, static_cast<i32>(0xFFFFFFFF));
  GFX_SmokeSetInt(s, 13104, static_cast<i32>(0xFF808080));
  const MATH_tdst_Vector dmin{-1, -1, 0}, dmax{1, 1, 1}, keep{0.01f, 0.01f, 0.01f}, wind{0.1f, 0, 0};
  GFX_SmokeSetVector(s, 13201, &dmin);
  GFX_SmokeSetVector(s, 13202, &dmax);
  GFX_SmokeSetVector(s, 13203, &keep);
  GFX_SmokeSetVector(s, 13204, &wind);
  display.Current(key);
  ENG_gf_FrameTime = 1.0f / 30.0f;
  GFX_SmokeDraw(s);  // fills the cloud

  PlainSmoke plain;
  // Frame writes by index and never grows the vectors, so they need their full size here: 4
  // points, 4 colours and 12 indices per particle.
  plain.p.resize(kCount);
  plain.points.resize(4 * kCount);
  plain.colors.resize(4 * kCount);
  plain.tris.resize(12 * kCount);
  for (int i = 0; i < kCount; ++i) {
    const GFX_tdst_SmokeParticle& q = s->dst_Particles[i];
    // The values are listed in the order of P's fields. They are copies, so the effect and the
    // plain loop then advance independently from the same start.
    plain.p[i] = {q.ul_Color, q.uw_Angle, q.uw_Dead, q.f_Size, q.f_Grow, q.f_Fall, q.st_Pos, q.st_Speed, q.f_Age};
  }
  MATH_tdst_Vector axes[8];
  GFX_SmokeCameraAxes({1, 0, 0}, {0, 0, 1}, axes);

  Compare(state, [&] { GFX_SmokeDraw(s); },
          [&] {
            plain.Frame(1.0f / 30.0f, axes);
            benchmark::DoNotOptimize(plain.points.data());
          });
}
BENCHMARK(BM_SmokeFrameAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kIterations);

// The plain form of the streaks' arithmetic (stretch mode 0 with factor 1,
// no fading).
struct PlainStreaks {
  struct P {
    MATH_tdst_Vector pos, speed;
    float life;
  };
  std::vector<P> p;
  std::vector<MATH_tdst_Vector> points;
  std::vector<u32> colors;
  std::vector<u16> tris;
  // Repeats the st_Accel that the streak benchmark sets on the effect; the two must stay equal.
  const MATH_tdst_Vector accel{0.5f, 0.25f, -2};
  const float keep = 0.9f, maxWidth = 2.0f;
  // Adds the acceleration, then keeps 0.9 of the sum. From rest, a step of 1/60 gives a z speed of
  // (0 - 2/60) * 0.9 = -0.03. The factor is applied per call and not scaled by dt, so the number
  // of calls matters.
  void Damp(MATH_tdst_Vector& v, float dt) const {
    v.x = (v.x + accel.x * dt) * keep;
    v.y = (v.y + accel.y * dt) * keep;
    v.z = (v.z + accel.z * dt) * keep;
  }
  // Works in two passes over the same points: the first moves each particle and parks start,
  // width, colour and end in its four slots, the second turns these into the corners of a quad.
  void Frame(float dt, const MATH_tdst_Vector& eye) {
    for (int i = 0; i < kCount; ++i) {
      P& q = p[i];
      q.life -= dt;
      float g = dt;
      // Stops once less than two sub-steps remain, so the rest can be longer than 1/60. A frame of
      // 0.05 runs one sub-step and leaves about 1/30.
      while (g >= 1.0f / 30.0f) {
        q.pos = {q.pos.x + q.speed.x / 60, q.pos.y + q.speed.y / 60, q.pos.z + q.speed.z / 60};
        Damp(q.speed, 1.0f / 60.0f);
        g -= 1.0f / 60.0f;
      }
      // Taken after the fixed sub-steps, so the streak covers only the movement of the remaining
      // time.
      const MATH_tdst_Vector start = q.pos;
      q.pos = {q.pos.x + g * q.speed.x, q.pos.y + g * q.speed.y, q.pos.z + g * q.speed.z};
      Damp(q.speed, g);
      const MATH_tdst_Vector D{start.x - q.pos.x, start.y - q.pos.y, start.z - q.pos.z};
      float L = D.x * D.x + D.y * D.y + D.z * D.z;
      const MATH_tdst_Vector end{start.x - D.x, start.y - D.y, start.z - D.z};
      L *= 1.0f;
      // L is still the squared length here, so it is compared with the squared limit and the root
      // is taken only when needed. L = 1 gives a width of 1, L = 9 is capped at 2.
      const float W = L < maxWidth * maxWidth ? std::sqrt(L) : maxWidth;
      points[4 * i] = start;
      // The colour travels as raw bits in a float slot. These bits form a NaN, so the slot may
      // only be copied and cast back, never calculated with.
      points[4 * i + 1] = {W, std::bit_cast<float>(0xFFFFFFFFu), 0};
      points[4 * i + 2] = end;
      Damp(q.speed, dt);
    }
    for (int i = 0; i < kCount; ++i) {
      MATH_tdst_Vector* pt = &points[4 * i];
      // Start, end, width and colour are read out before the corners overwrite the slots that hold
      // them.
      const MATH_tdst_Vector s = pt[0], e = pt[2];
      const float W = pt[1].x;
      const u32 c = std::bit_cast<u32>(pt[1].y);
      const MATH_tdst_Vector a{e.x - s.x, e.y - s.y, e.z - s.z}, b{e.x - eye.x, e.y - eye.y, e.z - eye.z};
      // The cross product is perpendicular to both the streak and the line from the eye to its
      // end, which turns the flat quad towards the eye.
      MATH_tdst_Vector side{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
      const float sq = side.x * side.x + side.y * side.y + side.z * side.z;
      // Scales the side vector to half the width, since it is added on one edge and subtracted on
      // the other.
      const float f = 1.0f / static_cast<float>(std::sqrt(static_cast<double>(sq))) * (W / 2);
      side = {side.x * f, side.y * f, side.z * f};
      pt[3] = {s.x - side.x, s.y - side.y, s.z - side.z};
      pt[0] = {s.x + side.x, s.y + side.y, s.z + side.z};
      pt[1] = {e.x + side.x, e.y + side.y, e.z + side.z};
      pt[2] = {e.x - side.x, e.y - side.y, e.z - side.z};
      colors[4 * i] = colors[4 * i + 1] = colors[4 * i + 2] = colors[4 * i + 3] = c;
      u16* t = &tris[12 * i];
      const auto base = static_cast<u16>(4 * i);
      // Same layout as the smoke's, but the second triangle starts at the third corner: for
      // particle 1 the points are 4, 5, 6 and 6, 7, 4.
      const u16 idx[12] = {base, static_cast<u16>(base + 1), static_cast<u16>(base + 2), 0, 1, 2,
                           static_cast<u16>(base + 2), static_cast<u16>(base + 3), base, 2, 3, 0};
      for (int k = 0; k < 12; ++k) t[k] = idx[k];
    }
  }
};

void BM_StreaksFrameAgainstPlainLoop(benchmark::State& state) {
  Display display;
  u16 key;
  auto* s = display.Make<GFX_tdst_Streaks>(9, &key);
  s->l_NbParticles = kCount;
  s->f_EmitPeriod = 0.0f;
  // The run lasts 2000 * 0.05 = 100 s of effect time, far below this lifetime. PlainStreaks relies
  // on that, as it counts the life down without testing it.
  s->f_LifeMin = s->f_LifeMax = 1e6f;
  s->f_ConeAngle = 0.5f;
  // A drift on every axis keeps the damped speeds away from denormal floats
  // (which would time the processor's slow path, not the code).
  s->st_Accel = {0.5f, 0.25f, -2.0f};
  display.Current(key);
  ENG_gf_FrameTime = 0.05f;  // one fixed sub-step and the rest
  GFX_StreaksDraw(s);        // fills the emitter

  PlainStreaks plain;
  plain.p.resize(kCount);
  plain.points.resize(4 * kCount);
  plain.colors.resize(4 * kCount);
  plain.tris.resize(12 * kCount);
  for (int i = 0; i < kCount; ++i) {
    const GFX_tdst_Streak& q = s->dst_Particles[i];
    plain.p[i] = {q.st_Pos, q.st_Speed, q.f_Life};
  }
  // Read once, because the camera stays still for the whole run.
  const MATH_tdst_Vector eye = display.dd->st_Camera.st_Matrix.T;

  Compare(state, [&] { GFX_StreaksDraw(s); },
          [&] {
            plain.Frame(0.05f, eye);
            benchmark::DoNotOptimize(plain.points.data());
          });
}
BENCHMARK(BM_StreaksFrameAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kIterations);

}  // namespace

BENCHMARK_MAIN();

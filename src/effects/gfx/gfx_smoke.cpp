// Effect type 13, smoke and fire particles: emission from a budget, the
// camera quads at eight orientations, and the simulation in steps of at
// most 0.02 s.
#include "effects/gfx/gfx_smoke.h"

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_types.h"
#include "engine/eng/eng.h"
#include "gfx/color/color.h"
#include "platform/crt.h"

using namespace gfx_particles;

// Runs smoke and fire particles held in a fixed array of reusable slots. Each draw advances the
// effect's clock, emits into dead slots while the budget lasts, writes one camera-facing quad per
// shown particle into the shared geometry, and only then simulates, so a new particle is first
// seen at its starting place. The setters fill the parameters that emission and simulation read,
// and the slot count has to be set before any particle can exist. This jitter table is shared by
// all smoke effects and refilled whenever one is created.
float GFX_gaf_SmokeJitter[256];

namespace {

constexpr GFX_tdst_ParamEntry kSetter{GFX_C_Field_Setter, 0};
constexpr GFX_tdst_ParamEntry kIgnored{GFX_C_Field_Ignored, 0};
// One over the square root of two: the sum of two perpendicular unit axes is about 1.414 long, and
// this brings it back to 1.
constexpr float kDiagonal = 0.70710677f;

float R01() { return static_cast<float>(plat::Rand()) / 32767.0f; }

// Turns a loss per step into the factor kept: a loss of 0.1 becomes 0.9, which Step can multiply
// by directly.
MATH_tdst_Vector KeepOf(const MATH_tdst_Vector* v) { return {1.0f - v->x, 1.0f - v->y, 1.0f - v->z}; }

// Step 3 of the emission: every dead slot in array order while particles
// are due.
void Emit(GFX_tdst_Smoke* s) {
  const MATH_tdst_Vector origin = EmitOrigin(s->st_Pos);
  for (i32 i = 0; i < s->l_NbParticles; ++i) {
    GFX_tdst_SmokeParticle& p = s->dst_Particles[i];
    if (!p.uw_Dead) continue;
    p.st_Pos = origin;
    p.ul_Color = s->ul_Color0;
    p.f_Grow = MATH_RandFloat(s->f_GrowMin, s->f_GrowMax);
    MATH_tdst_Vector d;
    d.x = MATH_RandFloat(s->st_DirMin.x, s->st_DirMax.x);
    d.y = MATH_RandFloat(s->st_DirMin.y, s->st_DirMax.y);
    d.z = MATH_RandFloat(s->st_DirMin.z, s->st_DirMax.z);
    // The effect's own speed is added before normalising, so it only tilts the direction; the
    // particle's speed comes entirely from the SpeedMin to SpeedMax draw.
    MATH_AddEqualVector(&d, &s->st_Speed);
    MATH_ScaleEqualVector(&d, MATH_InvNormVector(&d));
    MATH_ScaleVector(&p.st_Speed, &d, MATH_RandFloat(s->f_SpeedMin, s->f_SpeedMax));
    // A value from 0 to 255; the draw shifts it right by 5 to pick one of eight orientations, so
    // 100 gives 3.
    p.uw_Angle = static_cast<u16>(R01() * 255.0f);
    p.f_Age = 0.0f;
    p.uw_Dead = 0;
    p.f_Fall = 0.0f;
    p.f_Size = MATH_RandFloat(s->f_SizeMin, s->f_SizeMax);
    s->l_ToEmit -= 1;
    s->f_NextEmit += s->f_EmitPeriod;
    // With the next emission at 1.0, a period of 0.25 and the time at 1.6, three particles are
    // made and the next is due at 1.75. If the dead slots run out first, the due time stays behind
    // and the rest follow as slots free up. A negative budget is not stopped by the zero test.
    if (s->f_NextEmit > s->f_Time || s->l_ToEmit == 0) return;
  }
}

void Step(GFX_tdst_Smoke* s, float dt) {
  for (i32 i = 0; i < s->l_NbParticles; ++i) {
    GFX_tdst_SmokeParticle& p = s->dst_Particles[i];
    if (p.uw_Dead) continue;
    // Colour 0 blends to 1 over the first phase and 1 to 2 over the second. With phases of 0.5 and
    // 1.0, age 0.25 is halfway through the first blend, age 1.0 halfway through the second, and
    // past 1.5 the slot dies.
    if (p.f_Age <= s->f_Phase1) {
      p.ul_Color = COLOR_Blend(s->ul_Color0, s->ul_Color1, p.f_Age * s->f_InvPhase1);
    } else if (p.f_Age > s->f_Phase1 + s->f_Phase2) {
      p.uw_Dead = 1;
      // The draw also shows dead slots whose colour is not 0, so the colour must be cleared for
      // the particle to disappear.
      p.ul_Color = 0;
    } else {
      p.ul_Color = COLOR_Blend(s->ul_Color1, s->ul_Color2, (p.f_Age - s->f_Phase1) * s->f_InvPhase2);
    }
    p.st_Pos.x += dt * (p.st_Speed.x + s->st_Wind.x);
    p.st_Pos.y += dt * (p.st_Speed.y + s->st_Wind.y);
    p.st_Pos.z += dt * (p.st_Speed.z + s->st_Wind.z + p.f_Fall);
    // On contact the height is held at the ground, the fall turns into a tenth of itself upward
    // (-2 becomes 0.2) and the particle's own speed is halved.
    if (s->f_Ground >= p.st_Pos.z) {
      p.st_Pos.z = s->f_Ground;
      p.f_Fall *= -0.1f;
      p.st_Speed = Scale(p.st_Speed, 0.5f);
    }
    p.f_Size += dt * p.f_Grow;
    // The keep factors apply once per step and are not scaled by dt, so how fast speed and growth
    // die away depends on the number of steps.
    p.st_Speed.x *= s->st_ParticleKeep.x;
    p.st_Speed.y *= s->st_ParticleKeep.y;
    p.st_Speed.z *= s->st_ParticleKeep.z;
    p.f_Fall += dt * s->f_Gravity;
    p.f_Grow *= s->f_GrowKeep;
    // Each slot ages at its own rate so that particles born together do not vanish together:
    // jitter 0.5 with f_AgeJitter 1 ages 1.5 times as fast. The mask repeats the table after 256
    // slots.
    p.f_Age += dt * (1.0f + GFX_gaf_SmokeJitter[i & 255] * s->f_AgeJitter);
  }
  s->st_Pos = AddScale(s->st_Pos, s->st_Speed, dt);
  s->st_Speed.x *= s->st_SpeedKeep.x;
  s->st_Speed.y *= s->st_SpeedKeep.y;
  s->st_Speed.z *= s->st_SpeedKeep.z;
}

}  // namespace

// Every id of the three ranges: 13000-13015, 13100-13114 and 13200-13219 go
// to the setters (those without a field do nothing there), the rest are
// ignored.
#define S4 kSetter, kSetter, kSetter, kSetter
#define I4 kIgnored, kIgnored, kIgnored, kIgnored
const GFX_tdst_ParamEntry GFX_gast_SmokeFloats[20] = {S4, S4, S4, S4, I4};
const GFX_tdst_ParamEntry GFX_gast_SmokeInts[20] = {S4, S4, S4, kSetter, kSetter, kSetter, kIgnored, I4};
const GFX_tdst_ParamEntry GFX_gast_SmokeVectors[20] = {S4, S4, S4, S4, S4};
#undef S4
#undef I4

// The axes turn from R through U in steps of 45 degrees, so entry k + 2 is perpendicular to entry
// k and k + 4 is its opposite. Add depends on this spacing.
void GFX_SmokeCameraAxes(const MATH_tdst_Vector& R, const MATH_tdst_Vector& U, MATH_tdst_Vector A[8]) {
  A[0] = R;
  A[1] = {(R.x + U.x) * kDiagonal, (R.y + U.y) * kDiagonal, (R.z + U.z) * kDiagonal};
  A[2] = U;
  A[3] = {(U.x - R.x) * kDiagonal, (U.y - R.y) * kDiagonal, (U.z - R.z) * kDiagonal};
  A[4] = {-R.x, -R.y, -R.z};
  A[5] = {(-R.x - U.x) * kDiagonal, (-R.y - U.y) * kDiagonal, (-R.z - U.z) * kDiagonal};
  A[6] = {-U.x, -U.y, -U.z};
  A[7] = {(R.x - U.x) * kDiagonal, (R.y - U.y) * kDiagonal, (R.z - U.z) * kDiagonal};
}

// On false nothing has been prepared and Add must not be called. The array pointers are taken
// after PrepareQuads and hold only until the shared geometry is prepared again.
bool GFX_tdst_CameraQuads::Begin(u32 n, i32 material) {
  MATH_tdst_Vector R, U;
  if (!CameraAxes(&R, &U)) return false;
  PrepareQuads(n, material);
  GFX_SmokeCameraAxes(R, U, axes);
  points = Points();
  colors = Colors();
  element = Element();
  next = 0;
  return true;
}

// Both half-axes have length s, so the quad's side is 2s. There is no bounds check: call this at
// most n times after Begin(n).
void GFX_tdst_CameraQuads::Add(const MATH_tdst_Vector& P, float s, u32 k, u32 color) {
  const MATH_tdst_Vector a = Scale(axes[k & 7], s);
  const MATH_tdst_Vector b = Scale(axes[(k + 2) & 7], s);
  const u32 q = next++;
  MATH_tdst_Vector* pt = points + 4 * q;
  pt[0] = {P.x + a.x + b.x, P.y + a.y + b.y, P.z + a.z + b.z};
  pt[1] = {P.x + a.x - b.x, P.y + a.y - b.y, P.z + a.z - b.z};
  pt[2] = {P.x - a.x - b.x, P.y - a.y - b.y, P.z - a.z - b.z};
  pt[3] = {P.x - a.x + b.x, P.y - a.y + b.y, P.z - a.z + b.z};
  u32* c = colors + 4 * q;
  c[0] = c[1] = c[2] = c[3] = color;
  FanQuad(element, q);
}

void GFX_tdst_CameraQuads::End() {
  if (OwnerShown(DrawnOwner())) DrawShared(kDF_Cleared, kDF_Set);
}

GFX_tdst_Smoke* GFX_SmokeCreate() {
  auto* s = static_cast<GFX_tdst_Smoke*>(MEM_AllocZeroed(sizeof(GFX_tdst_Smoke)));
  for (i32 i = 255; i >= 0; --i) GFX_gaf_SmokeJitter[i] = MATH_RandFloat(0.0f, 1.0f);
  return s;
}

void GFX_SmokeDestroy(GFX_tdst_Smoke* s) {
  // Frees only the particle array; the effect block itself is not released here.
  MEM_Free(s->dst_Particles);
  s->dst_Particles = nullptr;
  s->l_NbParticles = 0;
}

void GFX_SmokeSetFloat(GFX_tdst_Smoke* s, i32 id, float v) {
  switch (id) {
    case 13000: s->f_GrowMin = v; break;
    case 13001: s->f_GrowMax = v; break;
    case 13002: s->f_GrowKeep = 1.0f - v; break;
    case 13003:
      s->f_Phase1 = v;
      // The inverse is stored along with the length because Step multiplies by it; the two must
      // change together.
      s->f_InvPhase1 = 1.0f / v;
      break;
    case 13004:
      s->f_Phase2 = v;
      s->f_InvPhase2 = 1.0f / v;
      break;
    case 13005: s->f_SizeMin = v; break;
    case 13006: s->f_SizeMax = v; break;
    case 13007: s->f_Gravity = v; break;
    case 13008: s->f_EmitPeriod = v; break;
    case 13009: s->f_SpeedMin = v; break;
    case 13010: s->f_SpeedMax = v; break;
    case 13011: s->f_Ground = v; break;
    case 13012: s->f_AgeJitter = v; break;
    default: break;
  }
}

void GFX_SmokeSetInt(GFX_tdst_Smoke* s, i32 id, i32 v) {
  switch (id) {
    case 13100: {
      GFX_tdst_SmokeParticle* old = s->dst_Particles;
      s->dst_Particles = nullptr;  // not left dangling when the new array cannot be had
      s->dst_Particles = NewDeadSlots(old, v, &s->l_NbParticles);
      // A new particle array also clears the ground, so a ground height (13011) has to be set
      // after the count.
      s->f_Ground = GFX_Cf_SmokeNoGround;
      break;
    }
    case 13101: s->l_SubMaterial = v; break;
    case 13102: s->l_Reserved = v; break;
    case 13103: s->ul_Color0 = static_cast<u32>(v); break;
    case 13104: s->ul_Color1 = static_cast<u32>(v); break;
    case 13105: s->ul_Color2 = static_cast<u32>(v); break;
    case 13106: s->l_ToEmit = v; break;
    default: break;
  }
}

void GFX_SmokeSetVector(GFX_tdst_Smoke* s, i32 id, const MATH_tdst_Vector* v) {
  switch (id) {
    case 13200: s->st_Pos = *v; break;
    case 13201: s->st_DirMin = *v; break;
    case 13202: s->st_DirMax = *v; break;
    case 13203: s->st_ParticleKeep = KeepOf(v); break;
    case 13204: s->st_Wind = *v; break;
    case 13205: s->st_Speed = *v; break;
    case 13206: s->st_SpeedKeep = KeepOf(v); break;
    default: break;
  }
}

i32 GFX_SmokeDraw(GFX_tdst_Smoke* s) {
  s->f_Time += ENG_gf_FrameTime;
  if (!(s->f_NextEmit > s->f_Time) && s->l_ToEmit != 0) Emit(s);

  i32 n = 0;
  for (i32 i = 0; i < s->l_NbParticles; ++i) {
    const GFX_tdst_SmokeParticle& p = s->dst_Particles[i];
    // This test must match the one in the quad loop below, because its count decides how many
    // quads are prepared.
    if (!p.uw_Dead || p.ul_Color != 0) ++n;
  }
  s->l_NbDrawn = n;
  // Returns 0 only when nothing is shown and the budget is spent; with particles still to emit the
  // effect stays alive while empty.
  if (n == 0) return s->l_ToEmit != 0 ? 1 : 0;

  GFX_tdst_CameraQuads quads;
  if (quads.Begin(static_cast<u32>(n), s->l_SubMaterial)) {
    for (i32 i = 0; i < s->l_NbParticles; ++i) {
      const GFX_tdst_SmokeParticle& p = s->dst_Particles[i];
      if (!p.uw_Dead || p.ul_Color != 0) quads.Add(p.st_Pos, p.f_Size, p.uw_Angle >> 5, p.ul_Color);
    }
    quads.End();
  }

  // With the loop stopped the particles are still drawn but do not move or age.
  if (ENG_gb_LoopRunning) SubSteps(ENG_gf_FrameTime, [s](float dt) { Step(s, dt); });
  return 1;
}

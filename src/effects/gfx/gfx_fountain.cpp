// Effect type 22, fountain particles: emission at a fixed period into free
// slots, upright camera quads, and the fall and bounce in steps of at most
// 0.02 s.
#include "effects/gfx/gfx_fountain.h"

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_smoke.h"
#include "effects/gfx/gfx_types.h"
#include "engine/eng/eng.h"

using namespace gfx_particles;

namespace {

// Each draw runs in a fixed order: the effect's clock moves on by the frame time, GFX_FountainDraw
// calls Emit if a release is due, the live slots are counted and drawn, and only then does Step
// move them. A new particle is therefore seen once at its origin before it falls. The slots are a
// fixed array sized through integer parameter 22100; uw_Dead hands a slot back and forth between
// Step, which retires it, and Emit, which fills it again.
constexpr GFX_tdst_ParamEntry kSetter{GFX_C_Field_Setter, 0};

void Emit(GFX_tdst_Fountain* f) {
  const MATH_tdst_Vector origin = EmitOrigin(f->st_Pos);
  for (i32 i = 0; i < f->l_NbParticles; ++i) {
    GFX_tdst_FountainParticle& p = f->dst_Particles[i];
    // A release is spent only on a free slot. With none free f_NextEmit stays behind, and the
    // arrears are released as slots die.
    if (!p.uw_Dead) continue;
    p.st_Pos = origin;
    p.st_Speed.x = MATH_RandFloat(f->st_SpeedMin.x, f->st_SpeedMax.x);
    p.st_Speed.y = MATH_RandFloat(f->st_SpeedMin.y, f->st_SpeedMax.y);
    p.st_Speed.z = MATH_RandFloat(f->st_SpeedMin.z, f->st_SpeedMax.z);
    p.uw_Angle = 0;
    p.f_Age = 0.0f;
    p.uw_Dead = 0;
    p.f_Fall = 0.0f;
    p.f_Size = MATH_RandFloat(f->f_SizeMin, f->f_SizeMax);
    f->f_NextEmit += f->f_EmitPeriod;
    // One call catches up on missed periods: at time 1.0 with f_NextEmit 0.75 and a period of 0.1,
    // the due time goes 0.85, 0.95, 1.05, so three particles leave.
    if (f->f_NextEmit > f->f_Time) return;
  }
}

void Step(GFX_tdst_Fountain* f, float dt) {
  for (i32 i = 0; i < f->l_NbParticles; ++i) {
    GFX_tdst_FountainParticle& p = f->dst_Particles[i];
    if (p.uw_Dead) continue;
    if (p.f_Age > f->f_MaxAge) {
      p.uw_Dead = 1;
      continue;
    }
    // The speed is taken before gravity is added, so this step moves with the fall gathered so
    // far.
    const float vz = p.st_Speed.z + p.f_Fall;
    p.f_Fall += dt * f->f_Gravity;
    p.st_Pos.x += dt * p.st_Speed.x;
    p.st_Pos.y += dt * p.st_Speed.y;
    p.st_Pos.z += dt * vz;
    if (f->f_Ground >= p.st_Pos.z) {
      p.st_Pos.z = f->f_Ground;
      // Only a tenth of the fall turns upward while the launch speed halves: fall -5 and launch z
      // 2 become 0.5 and 1, a rise of 1.5 in the next step.
      p.f_Fall *= -0.1f;
      MATH_ScaleEqualVector(&p.st_Speed, 0.5f);
    }
    p.f_Age += dt;
  }
}

}  // namespace

// The entries stand for ids 22000 to 22005, which GFX_FountainSetFloat handles.
const GFX_tdst_ParamEntry GFX_gast_FountainFloats[6] = {kSetter, kSetter, kSetter, kSetter, kSetter, kSetter};
const GFX_tdst_ParamEntry GFX_gast_FountainInts[3] = {kSetter, kSetter, kSetter};
const GFX_tdst_ParamEntry GFX_gast_FountainVectors[3] = {kSetter, kSetter, kSetter};

GFX_tdst_Fountain* GFX_FountainCreate() {
  return static_cast<GFX_tdst_Fountain*>(MEM_AllocZeroed(sizeof(GFX_tdst_Fountain)));
}

void GFX_FountainDestroy(GFX_tdst_Fountain* f) {
  MEM_Free(f->dst_Particles);
  f->dst_Particles = nullptr;
  f->l_NbParticles = 0;
}

void GFX_FountainSetFloat(GFX_tdst_Fountain* f, i32 id, float v) {
  switch (id) {
    case 22000: f->f_SizeMin = v; break;
    case 22001: f->f_SizeMax = v; break;
    case 22002: f->f_Gravity = v; break;
    case 22003: f->f_EmitPeriod = v; break;
    case 22004: f->f_Ground = v; break;
    case 22005: f->f_MaxAge = v; break;
    default: break;
  }
}

void GFX_FountainSetInt(GFX_tdst_Fountain* f, i32 id, i32 v) {
  switch (id) {
    case 22100: {
      GFX_tdst_FountainParticle* old = f->dst_Particles;
      f->dst_Particles = nullptr;  // not left dangling when the new array cannot be had
      f->dst_Particles = NewDeadSlots(old, v, &f->l_NbParticles);
      // Setting the particle count also resets the ground, so a ground height (22004) has to be
      // set after it to last.
      f->f_Ground = GFX_Cf_SmokeNoGround;
      break;
    }
    case 22101: f->l_SubMaterial = v; break;
    case 22102: f->l_Reserved = v; break;
    default: break;
  }
}

void GFX_FountainSetVector(GFX_tdst_Fountain* f, i32 id, const MATH_tdst_Vector* v) {
  switch (id) {
    case 22200: f->st_Pos = *v; break;
    case 22201: f->st_SpeedMin = *v; break;
    case 22202: f->st_SpeedMax = *v; break;
    default: break;
  }
}

i32 GFX_FountainDraw(GFX_tdst_Fountain* f) {
  f->f_Time += ENG_gf_FrameTime;
  if (!(f->f_NextEmit > f->f_Time)) Emit(f);

  i32 n = 0;
  for (i32 i = 0; i < f->l_NbParticles; ++i) n += f->dst_Particles[i].uw_Dead ? 0 : 1;
  f->l_NbDrawn = n;
  if (n == 0) return 1;

  GFX_tdst_CameraQuads quads;
  if (quads.Begin(static_cast<u32>(n), f->l_SubMaterial)) {
    for (i32 i = 0; i < f->l_NbParticles; ++i) {
      const GFX_tdst_FountainParticle& p = f->dst_Particles[i];
      if (!p.uw_Dead) quads.Add(p.st_Pos, p.f_Size, 0, GFX_Cul_FountainColor);
    }
    quads.End();
  }

  // Particles hold still while the loop is not running, but they are still drawn.
  if (ENG_gb_LoopRunning) SubSteps(ENG_gf_FrameTime, [f](float dt) { Step(f, dt); });
  return 1;
}

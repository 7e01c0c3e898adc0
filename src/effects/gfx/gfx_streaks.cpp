// Effect type 9, streak particles: emission in a cone, the motion with its
// fixed sub-steps for long frames, and the ribbons, whose segment ends the
// update writes straight into the shared geometry and the draw widens into
// quads facing the camera.
#include "effects/gfx/gfx_streaks.h"

#include <bit>
#include <cmath>
#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_types.h"
#include "gfx/color/color.h"
#include "platform/crt.h"

using namespace gfx_particles;

namespace {

// Each draw call fits the particle array to the capacity, emits, moves the live particles and then
// draws what is left. The live particles are the first l_NbLive entries, and points 4i to 4i + 3
// belong to entry i in both the motion pass and the drawing pass. Between these passes the shared
// points are the only store for segment, width and colour, so nothing else may write them in
// between. Emission has to come before the geometry is sized, and removal happens only while
// moving, so the room made always covers the entries written.
constexpr u16 Of(size_t offset) { return static_cast<u16>(offset); }
constexpr GFX_tdst_ParamEntry F(size_t offset) { return {GFX_C_Field_Float, Of(offset)}; }
constexpr GFX_tdst_ParamEntry L(size_t offset) { return {GFX_C_Field_Long, Of(offset)}; }
constexpr GFX_tdst_ParamEntry V(size_t offset) { return {GFX_C_Field_Vector, Of(offset)}; }
constexpr float kSubStep = 1.0f / 60.0f;
constexpr float kLongFrame = 1.0f / 30.0f;

float R01() { return static_cast<float>(plat::Rand()) / 32767.0f; }

bool IsZero(const MATH_tdst_Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

void Emit(GFX_tdst_Streaks* s) {
  // The timer holds the time until the next particle, and a negative value is emission still owed.
  // With a period of 0.1 and a frame of 0.25 from 0 it runs -0.25, -0.15, -0.05, 0.05, which gives
  // three particles. A period of 0 never pays the debt, so the loop fills the array at once.
  s->f_EmitTimer -= ENG_gf_FrameTime;
  if (!(s->f_EmitTimer < 0.0f)) return;
  while (s->l_NbLive < s->l_NbParticles) {
    s->f_EmitTimer += s->f_EmitPeriod;
    MATH_tdst_Vector P1 = Cross(s->st_Axis, MATH_gst_BaseVectorK);
    // An axis along K gives a zero cross product, so J stands in to get a usable first side
    // vector.
    if (IsZero(P1)) P1 = Cross(s->st_Axis, MATH_gst_BaseVectorJ);
    MATH_tdst_Vector P2 = Cross(P1, s->st_Axis);
    MATH_NormalizeEqualVector(&P1);
    MATH_NormalizeEqualVector(&P2);
    GFX_tdst_Streak& p = s->dst_Particles[s->l_NbLive];
    s->l_NbLive += 1;
    p.st_Pos = s->st_Pos;
    const float a = s->f_ConeAngle;
    // The tilt is spread evenly over -a to +a: a cone angle of 0.5 and a draw of 0.75 give 0.25.
    // An angle of 0 sends every particle straight along the axis.
    const float theta = -a + 2.0f * a * R01();
    const float phi = 6.2831855f * R01();
    const float speed = s->f_SpeedMin + (s->f_SpeedMax - s->f_SpeedMin) * R01();
    const float across = speed * MATH_FastSin(theta);
    const float c1 = across * MATH_FastCos(phi);
    const float c2 = across * MATH_FastSin(phi);
    const float c3 = speed * MATH_FastCos(theta);
    // P1 and P2 are unit vectors but the axis is used at its own length, so an axis that is not of
    // length 1 changes the speed along it.
    p.st_Speed = {c1 * P1.x + c2 * P2.x + c3 * s->st_Axis.x, c1 * P1.y + c2 * P2.y + c3 * s->st_Axis.y,
                  c1 * P1.z + c2 * P2.z + c3 * s->st_Axis.z};
    // Entries are reused after removals, so the fading bit of the former particle has to be
    // cleared here.
    p.ul_Flags = 0;
    p.f_InvFade = 0.0f;
    p.f_Life = s->f_LifeMin + (s->f_LifeMax - s->f_LifeMin) * R01();
    if (!(s->f_EmitTimer < 0.0f)) return;
  }
}

// Removes particle i: the last live one takes its entry.
void Remove(GFX_tdst_Streaks* s, i32 i) {
  // This breaks the order of the entries, and a caller walking the array must look at entry i
  // again instead of stepping on.
  s->l_NbLive -= 1;
  s->dst_Particles[i] = s->dst_Particles[s->l_NbLive];
}

// The emitter's motion settings, read once per update (the particle writes
// could otherwise alias them).
struct Motion {
  MATH_tdst_Vector accel;
  float keep;
  float stretch;
  float maxWidth;
  u32 mode;
  u32 color;
  // speed + accel dt, damped.
  MATH_tdst_Vector Damp(const MATH_tdst_Vector& speed, float dt) const {
    // The keep factor is applied once per call and does not depend on dt.
    return Scale(AddScale(speed, accel, dt), keep);
  }
};

// Moves every live particle and writes its segment (points 4i and 4i + 2),
// its width (x of point 4i + 1) and its colour (the bits of y of point
// 4i + 1).
void Update(GFX_tdst_Streaks* s) {
  const float dt = ENG_gf_FrameTime;
  MATH_tdst_Vector* points = GFX_gpst_SharedGeometry ? Points() : nullptr;
  const Motion m{s->st_Accel, s->f_SpeedKeep, s->f_Stretch, s->f_MaxWidth, s->ul_Flags & GFX_Cul_Streaks_StretchMode,
                 s->ul_Color};
  for (i32 i = 0; i < s->l_NbLive;) {
    GFX_tdst_Streak& p = s->dst_Particles[i];
    p.f_Life -= dt;
    if (p.f_Life < 0.0f) {
      // Out of life, a particle goes at once unless the fade-out is on and it has not faded yet;
      // bit 0 makes sure that it fades only once.
      if (!(s->ul_Flags & GFX_Cul_Streaks_FadeOut) || (p.ul_Flags & 1)) {
        Remove(s, i);
        continue;
      }
      const float d = s->f_FadeMin + (s->f_FadeMax - s->f_FadeMin) * R01();
      if (d <= 0.0f) {
        Remove(s, i);
        continue;
      }
      // The overshoot is carried into the fade: a life of -0.02 with a fade of 0.5 leaves 0.48, so
      // the first faded frame has a brightness of 0.96.
      p.f_Life += d;
      p.f_InvFade = 1.0f / d;
      p.ul_Flags |= 1;
    }
    float g = dt;
    // A frame of 0.06 s takes two steps of 1/60 and leaves about 0.027 for the last move. Only
    // that last move becomes the ribbon, so a long frame does not draw a long streak.
    while (g >= kLongFrame) {
      p.st_Pos = AddScale(p.st_Pos, p.st_Speed, kSubStep);
      p.st_Speed = m.Damp(p.st_Speed, kSubStep);
      g -= kSubStep;
    }
    MATH_tdst_Vector start = p.st_Pos;
    p.st_Pos = AddScale(p.st_Pos, p.st_Speed, g);
    MATH_tdst_Vector end = p.st_Pos;
    p.st_Speed = m.Damp(p.st_Speed, g);

    const MATH_tdst_Vector D = Sub(start, end);
    // L is the squared length; the root is taken only below the maximum width.
    float L = SqrNorm(D);
    const float k = m.stretch;
    switch (m.mode) {
      // The mode chooses which end stays put while the segment is stretched: the start in mode 0,
      // the middle in mode 1, the end in mode 2. With a stretch of 3 in mode 1 each end moves out
      // by one whole segment length. Mode 3 leaves the segment alone.
      case 0:
        end = AddScale(start, D, -k);
        L *= k;
        break;
      case 1: {
        const float h = (k - 1.0f) / 2.0f;
        start = AddScale(start, D, h);
        end = AddScale(end, D, -h);
        L *= k;
        break;
      }
      case 2:
        start = AddScale(start, D, k - 1.0f);
        L *= k;
        break;
      default:
        break;
    }
    const float W = L < m.maxWidth * m.maxWidth ? std::sqrt(L) : m.maxWidth;
    const u32 color = (p.ul_Flags & 1) ? COLOR_Scale(m.color, p.f_InvFade * p.f_Life) : m.color;
    if (points) {
      points[4 * i] = start;
      // The colour travels as raw bits: 0xFFFFFFFF is a NaN when seen as a float, so this
      // component may be copied but never calculated with or compared.
      points[4 * i + 1] = {W, std::bit_cast<float>(color), 0.0f};
      points[4 * i + 2] = end;
    }
    p.st_Speed = m.Damp(p.st_Speed, dt);
    ++i;
  }
}

void PrepareLive(GFX_tdst_Streaks* s) {
  const u32 n = static_cast<u32>(s->l_NbLive);
  // Four points and two triangles per streak, counted before the update removes any.
  GFX_PrepareSharedGeometry1(4 * n, 4, 2 * n, 1);
}

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_StreaksFloats[11] = {
    F(offsetof(GFX_tdst_Streaks, f_ConeAngle)), F(offsetof(GFX_tdst_Streaks, f_SpeedMin)),
    F(offsetof(GFX_tdst_Streaks, f_SpeedMax)),  F(offsetof(GFX_tdst_Streaks, f_SpeedKeep)),
    F(offsetof(GFX_tdst_Streaks, f_MaxWidth)),  F(offsetof(GFX_tdst_Streaks, f_LifeMin)),
    F(offsetof(GFX_tdst_Streaks, f_LifeMax)),   F(offsetof(GFX_tdst_Streaks, f_Stretch)),
    F(offsetof(GFX_tdst_Streaks, f_EmitPeriod)), F(offsetof(GFX_tdst_Streaks, f_FadeMin)),
    F(offsetof(GFX_tdst_Streaks, f_FadeMax))};
const GFX_tdst_ParamEntry GFX_gast_StreaksInts[3] = {L(offsetof(GFX_tdst_Streaks, l_NbParticles)),
                                                     L(offsetof(GFX_tdst_Streaks, ul_Color)),
                                                     L(offsetof(GFX_tdst_Streaks, ul_Flags))};
const GFX_tdst_ParamEntry GFX_gast_StreaksVectors[3] = {V(offsetof(GFX_tdst_Streaks, st_Pos)),
                                                        V(offsetof(GFX_tdst_Streaks, st_Axis)),
                                                        V(offsetof(GFX_tdst_Streaks, st_Accel))};

GFX_tdst_Streaks* GFX_StreaksCreate() {
  // The capacity starts at 0 from the zeroed memory, so nothing is emitted until it is set. The
  // cone angle, fade times and flags are 0 too.
  auto* s = static_cast<GFX_tdst_Streaks*>(MEM_AllocZeroed(sizeof(GFX_tdst_Streaks)));
  s->st_Axis = {0.0f, 0.0f, 1.0f};
  s->st_Accel = {0.0f, 0.0f, -2.0f};
  s->f_SpeedMin = 2.0f;
  s->f_SpeedMax = 4.0f;
  s->f_SpeedKeep = 0.9f;
  s->f_MaxWidth = 2.0f;
  s->f_LifeMin = 1.0f;
  s->f_LifeMax = 2.0f;
  s->f_Stretch = 1.0f;
  s->f_EmitPeriod = 0.1f;
  s->ul_Color = 0xFFFFFFFF;
  return s;
}

void GFX_StreaksDestroy(GFX_tdst_Streaks* s) {
  // Only the array is freed, not s itself; the counts go to 0 with it so that they never promise
  // entries behind a null pointer.
  MEM_Free(s->dst_Particles);
  s->dst_Particles = nullptr;
  s->l_NbAllocated = 0;
  s->l_NbLive = 0;
}

// Returns 0 only when the emitter is stopped and its last particle is gone, otherwise 1.
i32 GFX_StreaksDraw(GFX_tdst_Streaks* s) {
  // A capacity of 0 or less frees the array; particles beyond a lowered
  // capacity are dropped.
  if (s->l_NbAllocated != s->l_NbParticles)
    SetSlotCount(s->dst_Particles, s->l_NbAllocated, s->l_NbLive, s->l_NbParticles);
  if (s->l_NbAllocated == 0) return 1;

  if (s->ul_Flags & GFX_Cul_Streaks_Stopped) {
    PrepareLive(s);
    Update(s);
    if (s->l_NbLive == 0) return 0;
  } else {
    Emit(s);
    // A single burst ends when the array is full for the first time. From the next draw on, the
    // stopped branch only moves the particles left.
    if (s->l_NbLive >= s->l_NbParticles && (s->ul_Flags & GFX_Cul_Streaks_SingleBurst))
      s->ul_Flags |= GFX_Cul_Streaks_Stopped;
    PrepareLive(s);
    Update(s);
  }
  // Tested after the update, so the particles of a hidden owner go on moving and ageing.
  if (!OwnerShown(DrawnOwner())) return 1;
  const u32 n = static_cast<u32>(s->l_NbLive);
  MATH_tdst_Vector C;
  if (n == 0 || !CameraPosition(&C)) return 1;

  // The points written by the update are read below, so this call must leave their contents alone.
  PrepareQuads(n, 0);
  MATH_tdst_Vector* points = Points();
  u32* colors = Colors();
  GRO_tdst_Element* element = Element();
  for (u32 i = 0; i < n; ++i) {
    MATH_tdst_Vector* pt = points + 4 * i;
    // Both ends, the width and the colour are copied out first, because the corners overwrite the
    // same four points.
    const MATH_tdst_Vector start = pt[0];
    const MATH_tdst_Vector end = pt[2];
    const float W = pt[1].x;
    const u32 c = std::bit_cast<u32>(pt[1].y);
    // The side is at right angles to both the streak and the line to the camera, which turns the
    // ribbon's face to the viewer. It is scaled to W / 2 and applied both ways, giving a full
    // width of W.
    MATH_tdst_Vector side = Cross(Sub(end, start), Sub(end, C));
    const float sq = SqrNorm(side);
    if (sq > 0.0f && MATH_IsFiniteVector(&side)) {
      side = Scale(side, 1.0f / static_cast<float>(std::sqrt(static_cast<double>(sq))) * (W / 2));
      pt[3] = Sub(start, side);
      pt[0] = Add(start, side);
      pt[1] = Add(end, side);
      pt[2] = Sub(end, side);
    } else {
      // Seen end-on (or not moving) a streak has no side: its points sit at
      // the particle's position.
      pt[0] = pt[1] = pt[2] = pt[3] = s->dst_Particles[i].st_Pos;
    }
    colors[4 * i] = colors[4 * i + 1] = colors[4 * i + 2] = colors[4 * i + 3] = c;
    StripQuad(element, i);
  }
  DrawShared(kDF_Cleared, kDF_Set);
  return 1;
}

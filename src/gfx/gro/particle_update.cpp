// Particle emission and the per-frame update of a generator's sources.
#include <cmath>
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/particle.h"
#include "gfx/lod/lod.h"
#include "platform/crt.h"

// Creates particles in fixed-capacity sources and steps them until they die. Emission turns a rate
// or a forced count into a number of particles, makes sure the source has storage, then fills each
// new slot from the generator's parameters. The update splits frame time into whole steps, ends
// phases that run out, and then moves each particle by attachment, motion field or free flight.
// Dead particles are replaced by the last one, so indices and pointers into a source do not
// survive a phase's end. Bone emission also reads a frame held in globals, which must be set
// beforehand.
u32 GRO_gul_FloorKills = 0;
bool (*GRO_gpfn_PlayImpactSound)(u32, OBJ_tdst_GameObject*, const MATH_tdst_Vector*) = OBJ_SoundSlots_PlayAt;
// Frame that EmitInto uses to turn a new particle's position into bone offsets. It keeps its last
// value between emissions, together with the bone index below.
MATH_tdst_Matrix GRO_gst_ParticleBoneMatrix{};
u8 GRO_guc_ParticleBone = 0;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kAngleToSteps = 162.97466f;   // 1024 / 2 pi
constexpr float kSpeedToSteps = 10430.378f;   // 65536 / 2 pi
// One simulation step in seconds, about 1/60.
constexpr float kStep = 0.016667f;
// Cleared on an object when particles are emitted for it, and set again by the update once a burst
// or stopped generator has run dry.
constexpr u8 kKind_Redraw = 0x08;

using V = MATH_tdst_Vector;

V Add(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V Sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Mul(const V& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Whole part of a value that data may make huge or not a number, kept
// within the range any count or angle here needs.
i32 WholePart(float f) {
  // The test is negated so that a NaN, which fails every ordered comparison, also lands here and
  // becomes 0 instead of reaching the cast, where it would be undefined.
  if (!(f > -1073741824.0f)) return f != f ? 0 : -1073741824;
  if (!(f < 1073741824.0f)) return 1073741824;
  return static_cast<i32>(f);
}

float Unit() { return static_cast<float>(plat::Rand()) / 32767.0f; }

// A source matrix of type 0 means the source follows its object. The result points at a live
// matrix, so a caller that wants to change it must copy it first, as SpawnAt does.
const MATH_tdst_Matrix* SourceMatrix(OBJ_tdst_GameObject* object, const GRO_tdst_ParticleSource* s) {
  if (s->st_Matrix.lType == 0 && object && object->pst_Matrix) return OBJ_pst_GetAbsoluteMatrix(object);
  return &s->st_Matrix;
}

// Packs the angle into bits 22 to 31, the speed's sign into bit 15 and its size into bits 0 to 14.
// Angle 1.0 gives 162 steps and speed -0.1 gives 0x8000 | 1043, that is 0x8413. Speeds of about pi
// or more per update wrap.
u32 EncodeRotation(float angle, float speed) {
  // The mask also brings negative angles onto the circle: -1.0 gives -162, which becomes 862 of
  // 1024.
  const u32 a = static_cast<u32>(WholePart(angle * kAngleToSteps)) & 0x3FF;
  const i32 sp = WholePart(speed * kSpeedToSteps);
  const u32 mag = static_cast<u32>(sp < 0 ? -sp : sp) & 0x7FFF;
  return (a << 22) | (sp < 0 ? 0x8000u : 0u) | mag;
}

// Treats the upper 16 bits as an angle of 65536 steps a turn, whose top 10 bits are the ones
// EncodeRotation wrote. The lower half, with speed and sign, passes through unchanged, and the
// angle wraps at a full turn.
u32 AdvanceRotation(u32 word) {
  const u32 speed = word & 0x7FFF;
  u32 hi = word >> 16;
  hi = (word & 0x8000) ? hi - speed : hi + speed;
  return ((hi & 0xFFFF) << 16) | (word & 0xFFFF);
}

GRO_tdst_Geometry* ShapeGeometry(GRO_tdst_ParticleGenerator* g) {
  OBJ_tdst_GameObject* shape = g->pst_ShapeObject;
  OBJ_tdst_Visual* visual = shape ? OBJ_pst_GetVisual(shape) : nullptr;
  GRO_tdst_Object* go = visual ? GRO_GetGeometryOf(visual->pst_GraphicObject) : nullptr;
  // The cast is valid only because the type was tested first; a shape of another type gives null,
  // which callers must handle.
  return GRO_GetTypeOf(go) == GRO_Cl_Geometry ? reinterpret_cast<GRO_tdst_Geometry*>(go) : nullptr;
}

// The duration of a new phase: birth, main, then death, the first that
// lasts; the phase bits go to *flags.
float FirstPhase(const GRO_tdst_ParticleGenerator* g, u32* flags) {
  const float* p = g->af_Param;
  float d = 0.0f;
  *flags = 0;
  // The upper bound decides whether there is a birth phase at all. A random duration of exactly 0
  // falls through to the main phase, which carries neither the birth nor the death bit.
  if (p[17] != 0.0f) {
    d = GRO_ParticleRandom(p[16], p[17]);
    *flags = GRO_Cul_P_Birth;
  }
  if (d == 0.0f) {
    d = GRO_ParticleRandom(p[12], p[13]);
    *flags = 0;
    if (d == 0.0f && p[15] != 0.0f) {
      d = GRO_ParticleRandom(p[14], p[15]);
      *flags = GRO_Cul_P_Death;
    }
  }
  return d;
}

// Keeps the inverse beside the time left, so the remaining fraction is a product: with duration 2
// and 0.5 left, 0.5 * 0.5 = 0.25.
void SetPhase(GRO_tdst_Particle* p, float duration) {
  p->f_InvDuration = 1.0f / duration;
  p->f_TimeLeft = duration;
}

void Sizes(const GRO_tdst_ParticleGenerator* g, GRO_tdst_Particle* p) {
  p->f_Size1 = GRO_ParticleRandom(g->af_Param[8], g->af_Param[9]);
  // Square particles reuse the first draw; a second draw from the same range would still give
  // unequal sides.
  p->f_Size2 = (g->ul_Flags & GRO_Cul_PG_Square) ? p->f_Size1 : GRO_ParticleRandom(g->af_Param[10], g->af_Param[11]);
}

// Position by shape; *normal gets the emitting point's normal (shape 6).
void ShapePosition(GRO_tdst_ParticleGenerator* g, const MATH_tdst_Matrix* M, GRO_tdst_Particle* p, V* normal,
                   bool skinned) {
  const float* q = g->af_Param;
  const V& T = M->T;
  const V &a1 = M->I, &a2 = M->J, &a3 = M->K;
  *normal = {0.0f, 0.0f, 0.0f};
  switch (g->uc_Shape) {
    case 0:
      p->st_Pos = T;
      break;
    case 1:
    case 5: {
      const float u = Unit(), v = Unit();
      // The parameters are half extents, since 2u - 1 runs from -1 to 1: u = 0.75 with q[1] = 4
      // gives an offset of 2.
      p->st_Pos = Add(Add(T, Mul(a1, (2 * u - 1) * q[1])), Mul(a3, (2 * v - 1) * q[2]));
      if (g->uc_Shape == 5) p->st_Pos = Sub(p->st_Pos, Mul(a2, Unit() * q[3]));
      break;
    }
    case 2:
    case 3:
    case 8:
    case 9: {
      const bool circle = g->uc_Shape >= 8;
      const float a = 2 * kTwoPi * Unit();
      // Shapes 8 and 9 stay on the rim. For 2 and 3 the radius itself is uniform, so particles
      // gather towards the centre.
      const float r = circle ? q[1] : Unit() * q[1];
      p->st_Pos = Add(Add(T, Mul(a1, MATH_FastCos(a) * r)), Mul(a3, MATH_FastSin(a) * r));
      if (g->uc_Shape == 3 || g->uc_Shape == 9) p->st_Pos = Sub(p->st_Pos, Mul(a2, Unit() * q[2]));
      break;
    }
    case 4:
    case 10: {
      const float a = kTwoPi * Unit();
      // Shape 4 takes elevations from -pi/2 to pi/2, a full ball; shape 10 takes 0 to pi/2, the
      // half on the K side.
      const float b = g->uc_Shape == 4 ? kPi * Unit() - kPi / 2 : (kPi / 2) * Unit();
      const float r = Unit() * q[1];
      const float cb = MATH_FastCos(b);
      p->st_Pos = Add(Add(Add(T, Mul(a1, cb * MATH_FastCos(a) * r)), Mul(a2, cb * MATH_FastSin(a) * r)),
                      Mul(a3, MATH_FastSin(b) * r));
      break;
    }
    case 6: {
      GRO_tdst_Geometry* geo = ShapeGeometry(g);
      OBJ_tdst_GameObject* shape = g->pst_ShapeObject;
      // Without usable points the particle starts at the emitter's own position, which also keeps
      // the modulo below from dividing by zero.
      if (!geo || !geo->dst_Point || geo->l_NbPoints <= 0) {
        p->st_Pos = T;
        break;
      }
      if (g->ul_Flags & GRO_Cul_PG_Surface) {
        GRO_tdst_Element* e = geo->l_NbElements > 0 ? geo->dst_Element.get() : nullptr;
        if (!e || e->l_NbTriangles <= 0 || !e->dst_Triangle) {
          p->st_Pos = T;
          break;
        }
        // The triangle comes from the geometry's first element, the same one FollowAttachment
        // looks in later.
        const u32 tri = static_cast<u32>(plat::Rand()) % static_cast<u32>(e->l_NbTriangles);
        float w[3] = {Unit(), Unit(), Unit()};
        float sum = w[0] + w[1] + w[2];
        // Three zero draws would divide by zero, so the first corner then takes the whole weight.
        if (sum <= 0.0f) w[0] = sum = 1.0f;
        u32 bytes[3];
        // Scales the corner weights to a byte each. Draws of 0.5, 0.5 and 1 have sum 2 and give
        // 63, 63 and 127.
        for (int k = 0; k < 3; ++k) bytes[k] = static_cast<u32>(WholePart(w[k] * 255.0f / sum)) & 0xFF;
        // Surface particles get no velocity, so the speed range serves here as a distance along
        // the normal, which FollowAttachment applies for generators with SkinnedPoints.
        p->af_Data[0] = GRO_ParticleRandom(q[4], q[5]);
        p->aul_Packed[1] = tri;
        p->aul_Packed[2] = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
        p->ul_Flags |= GRO_Cul_P_OnSurface;
        // A placeholder: FollowAttachment works out the real position from the triangle and
        // weights stored above.
        p->st_Pos = T;
        break;
      }
      (void)skinned;
      const u32 i = static_cast<u32>(plat::Rand()) % static_cast<u32>(geo->l_NbPoints);
      const MATH_tdst_Matrix* sm = shape ? OBJ_pst_GetAbsoluteMatrix(shape) : nullptr;
      if (sm) {
        MATH_TransformVertex(&p->st_Pos, sm, &geo->dst_Point.get()[i]);
      } else {
        p->st_Pos = geo->dst_Point.get()[i];
      }
      if (geo->dst_Normal) *normal = geo->dst_Normal.get()[i];
      break;
    }
    default:
      break;  // not valid data: the position is left as it is
  }
}

void Velocity(GRO_tdst_ParticleGenerator* g, const MATH_tdst_Matrix* M, GRO_tdst_Particle* p, const V& normal) {
  const float* q = g->af_Param;
  const V &a1 = M->I, &a2 = M->J, &a3 = M->K;
  const float s = GRO_ParticleRandom(q[4], q[5]);
  switch (g->uc_SpeedMode) {
    case 0:
      p->st_Speed = Mul(a2, -s);
      break;
    case 1: {
      const float a = GRO_ParticleRandom(-q[6], q[6]);
      p->st_Speed = Add(Mul(a2, -MATH_FastCos(a) * s), Mul(a1, MATH_FastSin(a) * s));
      break;
    }
    case 2: {
      const float a = GRO_ParticleRandom(-q[6], q[6]);
      // The second angle tilts towards K, turning the flat fan of mode 1 into a spread in both
      // directions. The cosine factor keeps the length at s.
      const float b = GRO_ParticleRandom(-q[6], q[6]);
      const float cb = MATH_FastCos(b);
      p->st_Speed = Add(Add(Mul(a2, -MATH_FastCos(a) * cb * s), Mul(a1, MATH_FastSin(a) * cb * s)),
                        Mul(a3, MATH_FastSin(b) * s));
      break;
    }
    case 3: {
      V d = Sub(p->st_Pos, M->T);
      const float n = std::sqrt(Dot(d, d));
      // A particle exactly at the centre has no outward direction, so it gets zero speed instead
      // of a division by zero.
      p->st_Speed = n > 0.0f ? Mul(d, s / n) : V{0.0f, 0.0f, 0.0f};
      break;
    }
    case 4:
      // The normal is zero unless shape 6 found one, so with other shapes just the random part per
      // axis remains.
      p->st_Speed = Mul(normal, s);
      p->st_Speed.x += GRO_ParticleRandom(q[6], q[7]);
      p->st_Speed.y += GRO_ParticleRandom(q[6], q[7]);
      p->st_Speed.z += GRO_ParticleRandom(q[6], q[7]);
      break;
    default:
      p->st_Speed = {0.0f, 0.0f, 0.0f};
      break;
  }
}

void Rotation(GRO_tdst_ParticleGenerator* g, GRO_tdst_Particle* p, u32* extra) {
  const float* q = g->af_Param;
  if (!(g->ul_Flags & GRO_Cul_PG_Rotate)) {
    p->ul_Rotation = 0;
    if (extra) extra[0] = extra[1] = 0;
    return;
  }
  // Drawn in a statement of its own because C++ does not fix the order in which arguments are
  // evaluated; this way the angle always takes its random number before the speed.
  const float angle = GRO_ParticleRandom(q[27], q[28]);
  p->ul_Rotation = EncodeRotation(angle, GRO_ParticleRandom(q[29], q[30]));
  if (extra && (g->ul_Flags & GRO_Cul_PG_Instances)) {
    const float* r = g->af_Param2;
    const float a2 = GRO_ParticleRandom(r[0], r[1]);
    extra[0] = EncodeRotation(a2, GRO_ParticleRandom(r[2], r[3]));
    const float a3 = GRO_ParticleRandom(r[4], r[5]);
    extra[1] = EncodeRotation(a3, GRO_ParticleRandom(r[6], r[7]));
  }
}

// Emits n particles into source i from M (positions stepped from `from` when
// interpolating).
void EmitInto(GRO_tdst_ParticleGenerator* g, GRO_tdst_ParticleSources* list, i32 i, const MATH_tdst_Matrix* M,
              i32 n, bool skinned) {
  // Callers must pass n above 0 and a source whose particle storage is already allocated.
  GRO_tdst_ParticleSource* s = &list->dst_Source[i];
  V from = M->T, step{0.0f, 0.0f, 0.0f};
  if (g->ul_Flags & GRO_Cul_PG_Interpolate) {
    // On a source's first emission there is no earlier position, so the step stays zero and the
    // particles start at the current place.
    if (s->uc_SourceFlags & 1) {
      from = s->st_PrevPos;
      // Spreads the batch along the path since the last emission: 8 units moved with n = 4 gives
      // offsets of 2, 4, 6 and 8, so the last particle sits at the current position.
      step = Mul(Sub(M->T, s->st_PrevPos), 1.0f / static_cast<float>(n));
    }
    s->uc_SourceFlags |= 1;
    s->st_PrevPos = M->T;
  }
  MATH_tdst_Matrix at = *M;
  for (i32 k = 0; k < n; ++k) {
    if (s->uw_NbParticles >= list->l_Capacity) break;
    const u32 index = s->uw_NbParticles++;
    GRO_tdst_Particle* p = &s->dst_Particle[index];
    u32* extra = s->p_Extra ? s->p_Extra + 2 * index : nullptr;
    if (g->ul_Flags & GRO_Cul_PG_Interpolate) at.T = Add(from, Mul(step, static_cast<float>(k + 1)));
    u32 phase = 0;
    const float d = FirstPhase(g, &phase);
    // Must come before ShapePosition, which adds the surface bit; assigning afterwards would lose
    // the attachment. It also clears the frame and timer bits left by the slot's former particle.
    p->ul_Flags = phase;
    SetPhase(p, d);
    Sizes(g, p);
    V normal;
    ShapePosition(g, &at, p, &normal, skinned);
    p->st_Pos = Sub(p->st_Pos, Mul(at.J, g->af_Param[0]));
    if (g->ul_Flags & GRO_Cul_PG_Bone) {
      V local;
      MATH_TransformVertex(&local, &GRO_gst_ParticleBoneMatrix, &p->st_Pos);
      // Stores the local position as 16-bit fractions, so coordinates must lie within -1 to 1 to
      // survive the cast. 0.5 becomes 16383, and FollowAttachment divides by the same 32767.
      const i16 packed[3] = {static_cast<i16>(WholePart(local.x * 32767.0f)),
                             static_cast<i16>(WholePart(local.y * 32767.0f)),
                             static_cast<i16>(WholePart(local.z * 32767.0f))};
      std::memset(p->aul_Packed, 0, sizeof p->aul_Packed);
      std::memcpy(p->aul_Packed, packed, sizeof packed);
      // Byte 6 comes right after the three 2-byte offsets; FollowAttachment reads the bone index
      // from the same place.
      reinterpret_cast<u8*>(p->aul_Packed)[6] = GRO_guc_ParticleBone;
      p->ul_Flags |= GRO_Cul_P_OnBone;
    }
    // Attached particles have their position recomputed from the bone or triangle, so a speed
    // would have no use.
    if (!(g->ul_Flags & (GRO_Cul_PG_Bone | GRO_Cul_PG_Surface))) Velocity(g, &at, p, normal);
    Rotation(g, p, extra);
  }
}

// The first source of a spawning generator emits `count` particles at a
// position.
void SpawnAt(OBJ_tdst_GameObject* spawner, u16 count, const V& position) {
  if (!spawner || !count) return;
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(spawner);
  GRO_tdst_ParticleSources* list = GRO_ObjectGetParticleSources(spawner);
  if (!g || !list || list->l_NbSources < 1) return;
  GRO_tdst_ParticleSource* s = &list->dst_Source[0];
  i32 n = count;
  // Limited before the allocation, so that a full source returns without asking for storage.
  if (n > list->l_Capacity - s->uw_NbParticles) n = list->l_Capacity - s->uw_NbParticles;
  if (n <= 0) return;
  GRO_ParticleSourceAllocParticles(g, list, 0);
  if (!s->dst_Particle) return;
  spawner->uc_Kind &= static_cast<u8>(~kKind_Redraw);
  // A copy, because the next line overwrites the position and SourceMatrix may have returned the
  // object's or the source's own matrix.
  MATH_tdst_Matrix M = *SourceMatrix(spawner, s);
  M.T = position;
  EmitInto(g, list, 0, &M, n, false);
}

// Only the phase bits change; attachment and animation state carry on through death.
void EnterDeath(GRO_tdst_ParticleGenerator* g, GRO_tdst_Particle* p) {
  p->ul_Flags = (p->ul_Flags & ~GRO_Cul_P_Birth) | GRO_Cul_P_Death;
  SetPhase(p, GRO_ParticleRandom(g->af_Param[14], g->af_Param[15]));
}

void AnimateFrames(GRO_tdst_ParticleGenerator* g, GRO_tdst_Particle* p, float time) {
  const u32 F = (static_cast<u32>(g->uc_GridX) * g->uc_GridY) & 0xFF;
  // With one frame there is nothing to play, and the back-and-forth mode below needs at least two
  // to turn round.
  if (F < 2) return;
  u32 timer = (p->ul_Flags & GRO_Cul_P_TimerMask) >> GRO_Cul_P_TimerShift;
  i32 frame = static_cast<i32>((p->ul_Flags & GRO_Cul_P_FrameMask) >> GRO_Cul_P_FrameShift);
  bool down = (p->ul_Flags & GRO_Cul_P_FrameDown) != 0;
  // The timer counts in 1/120 s. With updates of 0.016667 s and a frame time of 4 it goes 0, 2, 4,
  // and the third call changes the frame and restarts it.
  if (timer < g->uc_FrameTime) {
    timer += static_cast<u32>(WholePart(time * 120.0f));
    // The frame time is a byte too, so a timer held at 255 still reaches it.
    if (timer > 255) timer = 255;
  } else {
    timer = 0;
    const u32 mode = g->ul_Flags2 & 7;
    // Plays forwards and backwards without repeating the end frames: four frames run 0, 1, 2, 3,
    // 2, 1, 0, 1.
    if (mode & 4) {
      if (down) {
        if (--frame < 0) {
          frame = 1;
          down = false;
        }
      } else if (++frame >= static_cast<i32>(F)) {
        frame = static_cast<i32>(F) - 2;
        down = true;
      }
    } else if (mode & 2) {
      frame = static_cast<i32>(static_cast<float>(F - 1) * Unit());
    } else if (++frame >= static_cast<i32>(F)) {
      // Mode bit 1 starts over from the first frame; without it the last frame stays.
      frame = (mode & 1) ? 0 : static_cast<i32>(F) - 1;
    }
  }
  p->ul_Flags &= ~(GRO_Cul_P_TimerMask | GRO_Cul_P_FrameMask | GRO_Cul_P_FrameDown);
  p->ul_Flags |= (timer << GRO_Cul_P_TimerShift) | ((static_cast<u32>(frame) << GRO_Cul_P_FrameShift) & GRO_Cul_P_FrameMask) |
                 (down ? GRO_Cul_P_FrameDown : 0u);
}

// Attached particles follow their bone or their triangle.
void FollowAttachment(GRO_tdst_ParticleGenerator* g, GRO_tdst_Particle* p) {
  OBJ_tdst_GameObject* shape = g->pst_ShapeObject;
  if (!shape) return;
  if (p->ul_Flags & GRO_Cul_P_OnBone) {
    i16 offsets[3];
    std::memcpy(offsets, p->aul_Packed, sizeof offsets);
    const u8 bone = reinterpret_cast<const u8*>(p->aul_Packed)[6];
    OBJ_tdst_GameObject* b = ANI_GetBone(shape, bone);
    if (!b || !b->pst_Matrix) return;
    const V local{offsets[0] / 32767.0f, offsets[1] / 32767.0f, offsets[2] / 32767.0f};
    MATH_TransformVertex(&p->st_Pos, OBJ_pst_GetAbsoluteMatrix(b), &local);
    return;
  }
  GRO_tdst_Geometry* geo = ShapeGeometry(g);
  GRO_tdst_Element* e = geo && geo->l_NbElements > 0 ? geo->dst_Element.get() : nullptr;
  // The geometry is looked up afresh on each call, so the triangle stored at emission is checked
  // against the present count. On failure the particle keeps its last position.
  if (!e || p->aul_Packed[1] >= static_cast<u32>(e->l_NbTriangles) || !e->dst_Triangle) return;
  const GRO_tdst_Triangle& t = e->dst_Triangle.get()[p->aul_Packed[1]];
  V pos{0.0f, 0.0f, 0.0f}, nrm{0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 3; ++k) {
    const u32 index = t.auw_Index[k];
    if (index >= static_cast<u32>(geo->l_NbPoints)) return;
    const float w = static_cast<float>((p->aul_Packed[2] >> (8 * k)) & 0xFF) / 255.0f;
    pos = Add(pos, Mul(geo->dst_Point.get()[index], w));
    if (geo->dst_Normal) nrm = Add(nrm, Mul(geo->dst_Normal.get()[index], w));
  }
  // Applied before the transform, because the points, the blended normal and so the offset are in
  // the shape's own space.
  if ((g->ul_Flags & GRO_Cul_PG_SkinnedPoints) && geo->dst_Normal) pos = Add(pos, Mul(nrm, p->af_Data[0]));
  MATH_TransformVertex(&p->st_Pos, OBJ_pst_GetAbsoluteMatrix(shape), &pos);
}

// One of the motion fields; false when the particle entered its death phase
// and must not move further this update.
void MotionField(OBJ_tdst_GameObject* object, GRO_tdst_ParticleGenerator* g, GRO_tdst_Particle* p, float t) {
  OBJ_tdst_GameObject* target = g->pst_Target;
  // The field's centre follows the target object when it has a matrix, and otherwise stays at the
  // generator's own matrix.
  const V C = target && target->pst_Matrix ? OBJ_pst_GetAbsoluteMatrix(target)->T : g->st_Matrix.T;
  const float* m = g->af_Motion;
  switch (g->uc_Motion) {
    case 1: {
      // An inward spiral: af_Data holds the radius per radian, the angle left and the height. The
      // radius is angle times af_Data[0], so winding the angle down to 0 also draws the particle
      // to the axis.
      float angle = p->af_Data[1];
      if (!(angle > 0.0f)) break;
      const V d = Sub(p->st_Pos, C);
      const float d2 = Dot(d, d);
      // Dividing by the squared distance makes particles turn faster the nearer they are to the
      // centre.
      if (d2 > 0.0f) angle -= t * m[0] * kTwoPi / d2;
      if (angle < 0.0f) angle = 0.0f;
      float h = p->af_Data[2];
      const float dh = t * m[1];
      // Moves the height towards 0 from either side without passing it: 5 with steps of 2 goes 3,
      // 1, 0.
      h = h > 0.0f ? (h - dh < 0.0f ? 0.0f : h - dh) : (h + dh > 0.0f ? 0.0f : h + dh);
      p->af_Data[1] = angle;
      p->af_Data[2] = h;
      const float r = angle * p->af_Data[0];
      const V local{MATH_FastCos(angle) * r, MATH_FastSin(angle) * r, h};
      MATH_TransformVertex(&p->st_Pos, &g->st_Matrix, &local);
      if (angle < 0.3926991f && !(p->ul_Flags & GRO_Cul_P_Death)) EnterDeath(g, p);
      break;
    }
    case 2: {
      const V d = Sub(C, p->st_Pos);
      // The limit is on the squared distance, so death begins about 0.32 units from the centre.
      // The test on the death bit keeps the phase from being restarted on each update.
      if (Dot(d, d) < 0.1f && !(p->ul_Flags & GRO_Cul_P_Death)) EnterDeath(g, p);
      const V& A = target && target->pst_Matrix ? OBJ_pst_GetAbsoluteMatrix(target)->K : g->st_Matrix.K;
      // Covers a fraction of the remaining distance on each call, whatever the frame time. With
      // m[0] = 0 and m[1] = 0.1, a distance of 10 shrinks to 9, then 8.1.
      p->st_Pos = Add(Add(p->st_Pos, Mul(A, Dot(d, A) * m[0])), Mul(d, m[1]));
      break;
    }
    case 3: {
      const V origin = object && object->pst_Matrix ? OBJ_pst_GetAbsoluteMatrix(object)->T : V{0.0f, 0.0f, 0.0f};
      if (p->ul_Flags & GRO_Cul_P_Death) {
        const V centre = Add(origin, g->st_MotionVector);
        // Dying particles leave the field's equations and close 5 percent of their distance to the
        // centre per update.
        p->st_Pos = Add(centre, Mul(Sub(p->st_Pos, centre), 0.95f));
        break;
      }
      if (g->f_Motion5 == 0.0f) break;
      const float h = t * m[0];
      const V x = Mul(Sub(p->st_Pos, origin), 1.0f / g->f_Motion5);
      // One Euler step of the Lorenz system, with m[1], m[2] and m[3] as its three coefficients.
      // Positions are divided by f_Motion5 for the equations and scaled back at the end, hence the
      // zero test above.
      const V n{x.x + (x.y - x.x) * m[1] * h, x.y + ((m[2] - x.z) * x.x - x.y) * h, x.z + (x.x * x.y - m[3] * x.z) * h};
      const V off = Sub(n, g->st_MotionVector);
      // Close to the chosen point the particle starts to die, with the fixed duration af_Param[14]
      // and not a random one.
      if (Dot(off, off) < m[4]) {
        p->ul_Flags |= GRO_Cul_P_Death | 0x4;
        p->ul_Flags &= ~GRO_Cul_P_Birth;
        SetPhase(p, g->af_Param[14]);
      }
      p->st_Pos = Add(Mul(n, g->f_Motion5), origin);
      break;
    }
    default:
      break;
  }
}

// Plain flight in k steps: no floor, ceiling or friction to check; half and
// gain are the acceleration times the step's half term and the step.
inline void PlainFlight(GRO_tdst_Particle* p, const V& half, const V& gain, i32 k) {
  V pos = p->st_Pos, speed = p->st_Speed;
  for (i32 i = 0; i < k; ++i) {
    // Uses the speed from before this step's gain; with the half term this is the exact path under
    // constant acceleration.
    pos = Add(pos, Add(half, Mul(speed, kStep)));
    speed = Add(speed, gain);
  }
  p->st_Pos = pos;
  p->st_Speed = speed;
}

// Flight in k steps with the floor, ceiling or friction; returns after a
// kill by the floor or ceiling.
void FreeFlight(OBJ_tdst_GameObject* object, GRO_tdst_ParticleGenerator* g, GRO_tdst_Particle* p, i32 k) {
  const float* q = g->af_Param;
  const V acc{q[19], q[20], q[21]};
  const bool old = (g->ul_Flags & GRO_Cul_PG_OldFile) != 0;
  for (i32 i = 0; i < k; ++i) {
    // kStep * 0.008333 is half the step squared, the same term that GRO_ParticleUpdate prepares
    // for PlainFlight.
    p->st_Pos = Add(p->st_Pos, Add(Mul(acc, kStep * 0.008333f), Mul(p->st_Speed, kStep)));
    bool hit = false;
    if ((g->ul_Flags & GRO_Cul_PG_Floor) && p->st_Pos.z - p->f_Size2 < q[23]) {
      hit = true;
      // For an OldFile generator the particle's lower edge is set on the floor; otherwise its
      // centre is.
      p->st_Pos.z = q[23] + (old ? p->f_Size2 : 0.0f);
      if (g->ul_Flags & GRO_Cul_PG_FloorKills) {
        // Kills by emptying the death phase: with no time left, the next update that covers at
        // least one step removes the particle through EndPhases, which also does the spawns on
        // death.
        p->ul_Flags = GRO_Cul_P_Death;
        p->f_TimeLeft = 0.0f;
        // The counter is shared by all generators and counts just those kills that have a sound,
        // so a sound plays on every tenth of them and a shower of particles does not flood the
        // sound slots.
        if (g->l_ImpactSound != -1 && ++GRO_gul_FloorKills % 10 == 0)
          GRO_gpfn_PlayImpactSound(static_cast<u32>(g->l_ImpactSound), object, &p->st_Pos);
        return;
      }
      // Reverses and scales the vertical speed: with q[24] = 0.5, a fall at -4 becomes a rise at
      // 2.
      p->st_Speed.z = -(q[24] * p->st_Speed.z);
    }
    if (!hit && (g->ul_Flags & GRO_Cul_PG_Ceiling) && p->st_Pos.z + p->f_Size2 > q[25]) {
      hit = true;
      p->st_Pos.z = q[25] - (old ? p->f_Size2 : 0.0f);
      if (g->ul_Flags & GRO_Cul_PG_CeilingKills) {
        p->ul_Flags = GRO_Cul_P_Death;
        p->f_TimeLeft = 0.0f;
        return;
      }
      p->st_Speed.z = -(q[26] * p->st_Speed.z);
    }
    // A step that bounced skips the acceleration, so the rebound speed is kept whole for the next
    // step.
    if (!hit) p->st_Speed = Add(p->st_Speed, Mul(acc, kStep));
    // Applied once per step, not per second: 0.9 over three steps leaves 0.729 of the speed.
    if (g->ul_Flags & GRO_Cul_PG_Friction) p->st_Speed = Mul(p->st_Speed, q[22]);
  }
}

// The phase changes of particle i of source s whose time left is below dt:
// each starts a new duration; bounded, a phase that keeps ending at once
// leads to death within three rounds. True when the particle died (the last
// one then took its place). A phase's end may spawn, into this source too.
bool EndPhases(GRO_tdst_ParticleGenerator* g, GRO_tdst_ParticleSource* s, u32 i, float dt) {
  const float* q = g->af_Param;
  GRO_tdst_Particle* p = &s->dst_Particle[i];
  while (p->f_TimeLeft < dt) {
    if (p->ul_Flags & GRO_Cul_P_Birth) {
      p->ul_Flags &= ~GRO_Cul_P_Birth;
      SetPhase(p, GRO_ParticleRandom(q[12], q[13]));
    } else if (!(p->ul_Flags & GRO_Cul_P_Death)) {
      if (g->pst_SpawnOnEnd) SpawnAt(g->pst_SpawnOnEnd, g->uw_SpawnOnEndCount, p->st_Pos);
      // Fetched again because the spawn may have allocated for or added to this very source.
      p = &s->dst_Particle[i];
      EnterDeath(g, p);
    } else {
      // Copied out before the spawns, which may write to the array that p points into.
      const V at = p->st_Pos;
      OBJ_tdst_GameObject* d1 = g->pst_SpawnOnDeath;
      // A stopped generator must not refill itself from its own dying particles, or it would never
      // run empty.
      if (d1 && !(GRO_ObjectGetParticleGenerator(d1) == g && (g->ul_Flags & GRO_Cul_PG_Stopped)))
        SpawnAt(d1, g->uw_SpawnOnDeathCount, at);
      if (g->pst_SpawnOnDeath2) SpawnAt(g->pst_SpawnOnDeath2, g->uw_SpawnOnDeath2Count, at);
      // Taken after the spawns, so that particles they added to this source are counted and the
      // true last one fills the gap.
      const u32 last = --s->uw_NbParticles;
      if (i != last) {
        s->dst_Particle[i] = s->dst_Particle[last];
        // The two extra rotation words belong to the slot, so they must move along with the
        // particle.
        if (s->p_Extra) {
          s->p_Extra[2 * i] = s->p_Extra[2 * last];
          s->p_Extra[2 * i + 1] = s->p_Extra[2 * last + 1];
        }
      }
      return true;
    }
  }
  return false;
}

}  // namespace

// Interpolates from a to b, so b may be the smaller one. Equal bounds return that value but still
// use up a random number.
float GRO_ParticleRandom(float a, float b) { return a + (b - a) * Unit(); }

// Call before emitting from a generator with the bone flag. A null matrix keeps the earlier frame
// while the bone index still changes.
void GRO_ParticleSetBoneFrame(const MATH_tdst_Matrix* matrix, u8 bone) {
  if (matrix) GRO_gst_ParticleBoneMatrix = *matrix;
  GRO_guc_ParticleBone = bone;
}

// A positive count forces that many particles into each source, limited by its free room;
// otherwise the generator's rate and the elapsed time decide.
void GRO_ParticleEmit(OBJ_tdst_GameObject* object, GRO_tdst_ParticleGenerator* g, GRO_tdst_ParticleSources* list,
                      float time, i32 count, bool skinned) {
  if (!g || !list || !list->dst_Source) return;
  for (i32 i = 0; i < list->l_NbSources; ++i) {
    GRO_tdst_ParticleSource* s = &list->dst_Source[i];
    if (g->f_Rate == 0.0f && count <= 0) continue;
    // A source tied to a target recomputes its matrix from its initial one each time. If no target
    // with a matrix is found, it keeps the last result.
    if (s->h_Target) {
      void* address = nullptr;
      LOA_GetHandleAddress(s->h_Target, &address);
      auto* target = static_cast<OBJ_tdst_GameObject*>(address);
      if (target && target->pst_Matrix)
        MATH_MulMatrixMatrix(&s->st_Matrix, &s->st_InitMatrix, OBJ_pst_GetAbsoluteMatrix(target));
    }
    s->f_EmitAccu += time;
    i32 n = 0;
    if (g->f_Rate != 0.0f) {
      // Whole particles are taken and the rest of the time stays. At rate 20 with 0.12 s gathered,
      // n is 2 and 0.02 s remains. This happens before the limits below, so particles that find no
      // room are not owed later.
      n = WholePart(s->f_EmitAccu * g->f_Rate);
      s->f_EmitAccu -= static_cast<float>(n) / g->f_Rate;
    }
    if (count > 0) n = count;
    const i32 room = list->l_Capacity - s->uw_NbParticles;
    if (n > room) n = room;
    // Just the emission by rate draws on a burst's budget; forced counts leave it alone.
    if ((g->ul_Flags & GRO_Cul_PG_Burst) && count <= 0) {
      if (n > s->l_Budget) n = s->l_Budget;
      s->l_Budget -= n;
      if (s->l_Budget < 0) s->l_Budget = 0;
    }
    if (n <= 0) continue;
    if (object) object->uc_Kind &= static_cast<u8>(~kKind_Redraw);
    const MATH_tdst_Matrix* M = SourceMatrix(object, s);
    GRO_ParticleSourceAllocParticles(g, list, i);
    if (!s->dst_Particle) continue;  // the pool is full: a later frame tries again
    EmitInto(g, list, i, M, n, skinned);
  }
}

// Adds one particle with a fixed orientation to the object's first source, whatever the
// generator's rate and shape say. Null axes and a null position fall back to defaults.
void GRO_ParticleEmitOne(GRO_tdst_ParticleGenerator* g, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                         const MATH_tdst_Vector* axis1, const MATH_tdst_Vector* axis2,
                         const MATH_tdst_Vector* axis3, u32 extraFlags) {
  GRO_tdst_ParticleSources* list = GRO_ObjectGetParticleSources(object);
  if (!g || !list || list->l_NbSources < 1) return;
  GRO_tdst_ParticleSource* s = &list->dst_Source[0];
  GRO_ParticleSourceAllocParticles(g, list, 0);
  if (!s->dst_Particle || s->uw_NbParticles >= list->l_Capacity) return;
  GRO_tdst_Particle* p = &s->dst_Particle[s->uw_NbParticles++];
  MATH_tdst_Matrix m;
  const V unit{1.0f, 1.0f, 1.0f}, zero{0.0f, 0.0f, 0.0f};
  MATH_MakeMatrix(&m, axis1 ? axis1 : &unit, axis2 ? axis2 : &unit, axis3 ? axis3 : &unit, &zero, &unit, 1.0f, 6);
  MATH_tdst_Quaternion quat;
  MATH_MatrixToQuaternion(&quat, &m);
  // The orientation is split over two fields: the first twelve bytes of the quaternion go here and
  // w goes into ul_Rotation.
  std::memcpy(&p->aul_Packed[0], &quat, 12);
  std::memcpy(&p->ul_Rotation, &quat.w, 4);
  p->st_Pos = position ? *position : zero;
  u32 phase = 0;
  SetPhase(p, FirstPhase(g, &phase));
  Sizes(g, p);
  // The Oriented bit keeps GRO_ParticleUpdate from advancing ul_Rotation, which holds part of a
  // quaternion here and not an angle and speed.
  p->ul_Flags = extraFlags | phase | GRO_Cul_P_Oriented;
  object->uc_Kind &= static_cast<u8>(~kKind_Redraw);
}

// Advances every source. Phases and flight run in whole steps of kStep, while frame animation and
// motion fields take the raw frame time and rotation moves once per call.
void GRO_ParticleUpdate(OBJ_tdst_GameObject* object, GRO_tdst_ParticleGenerator* g, GRO_tdst_ParticleSources* list,
                        float time, bool) {
  if (!g || !list || !list->dst_Source) return;
  const float* q = g->af_Param;
  const bool animated = ((static_cast<u32>(g->uc_GridX) * g->uc_GridY) & 0xFF) >= 2;
  for (i32 si = 0; si < list->l_NbSources; ++si) {
    GRO_tdst_ParticleSource* s = &list->dst_Source[si];
    s->f_UpdateAccu += time;
    // 0.04 s gathered gives k = 2 and leaves about 0.0067 s for the next call. With k = 0, dt is 0
    // and free flight stands still.
    const i32 k = WholePart(s->f_UpdateAccu * 60.0f);
    const float dt = static_cast<float>(k) * kStep;
    s->f_UpdateAccu -= dt;
    // The generator's flags and acceleration, and the source's particles,
    // in locals: a store through a particle could otherwise be taken to
    // change them. Only a phase's end (which may spawn into this very
    // source) changes the particles' count, read again after one.
    const u32 flags = g->ul_Flags;
    const bool rotate = (flags & GRO_Cul_PG_Rotate) != 0;
    const bool motion = (flags & GRO_Cul_PG_Motion) != 0;
    const bool plain = !(flags & (GRO_Cul_PG_Floor | GRO_Cul_PG_Ceiling | GRO_Cul_PG_Friction));
    const V acc{q[19], q[20], q[21]};
    const V half = Mul(acc, kStep * 0.008333f), gain = Mul(acc, kStep);
    GRO_tdst_Particle* particles = s->dst_Particle;
    u32 count = particles ? s->uw_NbParticles : 0;
    u32 i = 0;
    while (i < count) {
      GRO_tdst_Particle* p = &particles[i];
      if (animated) AnimateFrames(g, p, time);
      if (p->f_TimeLeft < dt) {
        const bool dead = EndPhases(g, s, i, dt);
        particles = s->dst_Particle;
        count = particles ? s->uw_NbParticles : 0;
        // The last particle now sits in slot i, so i is not advanced and that particle gets its
        // own turn.
        if (dead) continue;
        p = &particles[i];
      }
      p->f_TimeLeft -= dt;
      if (rotate && !(p->ul_Flags & GRO_Cul_P_Oriented)) {
        p->ul_Rotation = AdvanceRotation(p->ul_Rotation);
        if ((flags & GRO_Cul_PG_Instances) && s->p_Extra) {
          s->p_Extra[2 * i] = AdvanceRotation(s->p_Extra[2 * i]);
          s->p_Extra[2 * i + 1] = AdvanceRotation(s->p_Extra[2 * i + 1]);
        }
      }
      // Attachment comes first: a particle on a bone or surface ignores both the motion field and
      // flight.
      if (p->ul_Flags & (GRO_Cul_P_OnBone | GRO_Cul_P_OnSurface)) {
        FollowAttachment(g, p);
      } else if (motion) {
        MotionField(object, g, p, time);
      } else if (plain) {
        PlainFlight(p, half, gain, k);
      } else {
        FreeFlight(object, g, p, k);
      }
      ++i;
    }
    // An empty source with no budget left gives its storage back. The pointers are cleared so that
    // the next pass does not free them twice, and emission allocates again when needed.
    if (s->uw_NbParticles == 0 && s->l_Budget == 0) {
      GRO_ParticlePoolFree(s->dst_Particle, list->l_Capacity);
      s->dst_Particle = nullptr;
      MEM_Free(s->p_Extra);
      s->p_Extra = nullptr;
      if (s->h_Target) LOA_ReleaseHandle(s->h_Target);
      s->h_Target = nullptr;
      // With either bit set, a lone source switches its generator off and gets a full budget back,
      // so a later activation can emit again.
      if (list->l_NbSources == 1 && ((g->ul_Flags2 & 0x8) || (g->ul_Flags2 & 0x40))) {
        g->ul_Flags &= ~GRO_Cul_PG_Active;
        s->l_Budget = list->l_Capacity;
      }
    }
  }
  if (g->ul_Flags & GRO_Cul_PG_Active) {
    bool any = false;
    for (i32 si = 0; si < list->l_NbSources && !any; ++si) {
      const GRO_tdst_ParticleSource& s = list->dst_Source[si];
      if (s.uw_NbParticles || ((g->ul_Flags & GRO_Cul_PG_Burst) && s.l_Budget)) any = true;
    }
    // An active burst or stopped generator with no particles and no budget left marks its object;
    // the next emission clears the mark.
    if (!any && (g->ul_Flags & (GRO_Cul_PG_Burst | GRO_Cul_PG_Stopped)) && object) object->uc_Kind |= kKind_Redraw;
  }
}

// Moves just the attached particles onto their bone or triangle, without passing time or ending
// phases.
void GRO_ParticleUpdateSources(GRO_tdst_ParticleGenerator* g, GRO_tdst_ParticleSources* list, bool) {
  if (!g || !list || !list->dst_Source) return;
  for (i32 si = 0; si < list->l_NbSources; ++si) {
    GRO_tdst_ParticleSource* s = &list->dst_Source[si];
    for (u32 i = 0; s->dst_Particle && i < s->uw_NbParticles; ++i) {
      GRO_tdst_Particle* p = &s->dst_Particle[i];
      if (!(p->ul_Flags & (GRO_Cul_P_OnBone | GRO_Cul_P_OnSurface))) continue;
      FollowAttachment(g, p);
      if (g->uc_Motion == 1) {
        const V d = Sub(p->st_Pos, g->st_Matrix.T);
        const float r = std::sqrt(d.x * d.x + d.y * d.y);
        // Rewrites the position in the polar form that motion 1 reads, with the angle brought into
        // 0 to 2 pi. An offset of (0, 2, 3) gives angle 1.5708, radius per radian 1.2732 and
        // height 3.
        p->af_Data[1] = std::atan2(d.y, d.x);
        if (p->af_Data[1] < 0.0f) p->af_Data[1] += kTwoPi;
        p->af_Data[0] = p->af_Data[1] > 0.0f ? r / p->af_Data[1] : 0.0f;
        p->af_Data[2] = d.z;
      }
    }
  }
}

// Replaces each particle's speed with one along the line to the centre, of size a * (1 - b /
// distance). For positive a, particles beyond b move inwards and nearer ones outwards: a = 3 and b
// = 2 give 1.5 inwards at distance 4 and 3 outwards at distance 1.
void GRO_ParticleRadialPush(void*, GRO_tdst_ParticleSources* list, const MATH_tdst_Vector* centre, float a, float b,
                            float jitter) {
  if (!list || !list->dst_Source || !centre) return;
  for (i32 si = 0; si < list->l_NbSources; ++si) {
    GRO_tdst_ParticleSource* s = &list->dst_Source[si];
    for (u32 i = 0; s->dst_Particle && i < s->uw_NbParticles; ++i) {
      GRO_tdst_Particle* p = &s->dst_Particle[i];
      const V d = Sub(p->st_Pos, *centre);
      const float len = std::sqrt(Dot(d, d));
      // A particle at the centre has no direction to be pushed in and keeps its speed.
      if (len == 0.0f) continue;
      const float r = 1.0f / len;
      p->st_Speed = Mul(d, (1.0f - r * b) * (-(r * a)));
      if (jitter != 0.0f) {
        p->st_Speed.x += GRO_ParticleRandom(-jitter, jitter);
        p->st_Speed.y += GRO_ParticleRandom(-jitter, jitter);
        p->st_Speed.z += GRO_ParticleRandom(-jitter, jitter);
      }
    }
  }
}

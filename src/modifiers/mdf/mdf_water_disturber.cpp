// The water disturber (type 24) hands its owner's movement to the water
// surfaces as impulses, so that wading objects make ripples; the generator
// link (type 30) makes a particle-generator object emit from its owner.
#include <cmath>
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "collision/dyn/dyn.h"
#include "engine/ani/ani.h"
#include "engine/eng/eng.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/gro/gro.h"
#include "gfx/gro/particle.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "modifiers/mdf/mdf_water.h"

namespace {

// Both modifiers keep their state in the modifier's p_Data, made by Create and filled by Load,
// with named objects requested from the loader. For type 24, Unapply has to run first: it picks
// the point count and allocates the buffers, and Apply does nothing until b_Ready is set. Apply
// then measures how far the owner moved since the position kept in the first point, or draws a
// random amplitude, and sends points and amplitudes to the water surfaces. Type 30 works in
// Unapply, where it sets up the linked generator, then updates and renders it.
constexpr u32 kNoKey = 0xFFFFFFFFu;

MDF_tdst_WaterDisturber* Disturber(MDF_tdst_Modifier* m) {
  return static_cast<MDF_tdst_WaterDisturber*>(m->p_Data.get());
}
MDF_tdst_GeneratorLink* LinkOf(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_GeneratorLink*>(m->p_Data.get()); }

// The slot is cleared first, so it reads null for an absent key (0 or all ones).
void RequestObject(u32 key, P32<OBJ_tdst_GameObject>* slot) {
  *slot = nullptr;
  if (key != 0 && key != kNoKey) LOA_AddRequest(key, LOA_Slot(slot), OBJ_LoadGaoFile, LOA_kMustExist);
}

float Norm(const MATH_tdst_Vector& v) { return MATH_NormVector(&v); }

// Mostly vertical: both horizontal components under half the vertical one.
bool Vertical(const MATH_tdst_Vector& s) {
  const float z = std::fabs(s.z);
  // A move of (0.1, 0.2, 0.5) passes, since 0.4 < 0.5; (0.3, 0, 0.5) fails with 0.6. The last test
  // drops tiny jitter.
  return std::fabs(s.x) * 2.0f < z && std::fabs(s.y) * 2.0f < z && z > 0.0001f;
}

bool HasSkeletonBones(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)) return false;
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
  GRP_tdst_Group* g = a ? a->pst_Skeleton.get() : nullptr;
  return g && g->pst_AllObjects && g->pst_AllObjects->l_NbUsed > 0;
}

DYN_tdst_Dynamics* Dynamics(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Body) return nullptr;
  return o->pst_Body->pst_Dyna.get();
}

// The bottom of a floating body: its centre moved along the owner's most
// vertical axis by half its extent along it, through the owner's matrix.
MATH_tdst_Vector FloatingBottom(OBJ_tdst_GameObject* o, const DYN_tdst_Dynamics* dyn, const DYN_tdst_RigidBody* body) {
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
  const MATH_tdst_Vector* axes[3] = {&m->I, &m->J, &m->K};
  const float diag[3] = {body->st_Inertia.I.x, body->st_Inertia.J.y, body->st_Inertia.K.z};
  i32 i = 2;  // on a tie Z before Y before X
  if (std::fabs(axes[1]->z) > std::fabs(axes[i]->z)) i = 1;
  if (std::fabs(axes[0]->z) > std::fabs(axes[i]->z)) i = 0;
  const i32 j = (i + 1) % 3, k = (i + 2) % 3;
  // For a solid box, the moments about the other two axes minus the one about this axis leave only
  // the squared length along this axis. With inverse mass 0.5 and moments 8, 8 and 4 the sum is
  // 12, the root 3 and e 1.5. The clamp keeps a negative sum from giving NaN.
  const float e = 0.5f * std::sqrt(std::fmax(0.0f, 1.5f * dyn->f_InvMass * (diag[j] + diag[k] - diag[i])));
  MATH_tdst_Vector c = body->st_CentreOfMass;
  float* cf = &c.x;
  // The shift is made in local space, before the transform, so an axis pointing up in the world
  // needs a negative step to go down.
  cf[i] += axes[i]->z >= 0.0f ? -e : e;
  MATH_tdst_Vector out;
  MATH_TransformVertex(&out, m, &c);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Type 24.

void MDF_WaterDisturber_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_WaterDisturber*>(MEM_AllocZeroed(sizeof(MDF_tdst_WaterDisturber)));
  if (source) {
    *d = *static_cast<const MDF_tdst_WaterDisturber*>(source);
  } else {
    d->f_Scale = 1.0f;
    d->f_RandomAmplitude = 1.0f;
  }
  // A copied source brings its own buffer pointers; they are dropped here, or two modifiers would
  // free the same arrays. Clearing b_Ready makes Unapply allocate new ones.
  d->pst_Points = nullptr;
  d->pf_Amplitudes = nullptr;
  d->b_Ready = 0;
  d->f_RandomAccum = 0.0f;
  d->ul_Word = 0;
  modifier->p_Data = d;
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
}

void MDF_WaterDisturber_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_WaterDisturber* d = Disturber(modifier);
  if (!d) return;
  MEM_Free(d->pst_Points.get());
  MEM_Free(d->pf_Amplitudes.get());
  MEM_Free(d);
  modifier->p_Data = nullptr;
}

u32 MDF_WaterDisturber_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_WaterDisturber* d = Disturber(modifier);
  const u8* start = c->pc_Cur;
  const u32 version = MDF_ReadU32(c);
  MDF_ReadU32(c);
  if (c->b_Bad || !d) return 0;
  // The scale is fixed here, not read from the data, and replaces the 1.0 from Create.
  d->f_Scale = 1.8f;
  // Older data ends after two words; the other fields keep what Create gave them.
  if (version < 2) return MDF_UsedSince(c, start);
  const u32 random = MDF_ReadU32(c);
  const float amplitude = MDF_ReadF32(c);
  const float period = MDF_ReadF32(c);
  // The three values are not stored beside their keys: two come before the first key and the third
  // before the second, so the read order must stay as it is.
  float values[3];
  values[0] = MDF_ReadF32(c);
  values[1] = MDF_ReadF32(c);
  const u32 key1 = MDF_ReadU32(c), word1 = MDF_ReadU32(c);
  values[2] = MDF_ReadF32(c);
  const u32 key2 = MDF_ReadU32(c), word2 = MDF_ReadU32(c);
  const u32 last = MDF_ReadU32(c);
  const u32 key3 = MDF_ReadU32(c), word3 = MDF_ReadU32(c);
  // Checked before anything below is stored, so a short read leaves these fields untouched and
  // requests no object.
  if (c->b_Bad) return 0;
  d->b_Random = random;
  d->f_RandomAmplitude = amplitude;
  d->f_RandomPeriod = period;
  for (int i = 0; i < 3; ++i) d->ast_Groups[i].f_Value = values[i];
  d->ast_Groups[0].ul_Word = word1;
  d->ast_Groups[1].ul_Word = word2;
  d->ast_Groups[2].ul_Word = word3;
  d->ul_LastWord = last;
  RequestObject(key1, &d->ast_Groups[0].pst_Object);
  RequestObject(key2, &d->ast_Groups[1].pst_Object);
  RequestObject(key3, &d->ast_Groups[2].pst_Object);
  return MDF_UsedSince(c, start);
}

void MDF_WaterDisturber_Unapply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_WaterDisturber* d = Disturber(modifier);
  OBJ_tdst_GameObject* o = modifier->pst_Owner.get();
  if (!d || d->b_Ready || !o) return;
  const u32 both = OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna;
  // The count is chosen once, as b_Ready blocks a second pass; Apply relies on it matching the
  // buffer sizes.
  d->ul_NbPoints = (o->ul_IdentityFlags & both) == both && HasSkeletonBones(o) ? 3 : 1;
  d->pst_Points = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(d->ul_NbPoints * sizeof(MATH_tdst_Vector)));
  d->pf_Amplitudes = static_cast<float*>(MEM_AllocZeroed(d->ul_NbPoints * sizeof(float)));
  d->b_Ready = 1;
}

void MDF_WaterDisturber_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_WaterDisturber* d = Disturber(modifier);
  OBJ_tdst_GameObject* o = modifier->pst_Owner.get();
  if (!d || !d->b_Ready || !o || !o->pst_Matrix) return;
  const MATH_tdst_Vector P = OBJ_pst_GetAbsoluteMatrix(o)->T;
  const float k = d->f_Scale;
  MATH_tdst_Vector* pts = d->pst_Points.get();
  float* amp = d->pf_Amplitudes.get();
  if (d->ul_NbPoints == 3) {
    MATH_tdst_Vector s;
    // Old position minus new, so a positive z means the owner went down. It must be taken before
    // pts[0] is overwritten.
    MATH_SubVector(&s, &pts[0], &P);
    float a = Norm(s) * k;
    // With scale 1.8, a straight drop of 0.1 gives 0.18 + (0.18 + 1) * 50 = 59.18.
    if (Vertical(s)) a += (std::fabs(s.z) * k + 1.0f) * 50.0f;
    pts[0] = P;
    pts[1] = MATH_tdst_Vector{P.x - 0.05f, P.y - 0.05f, P.z};
    pts[2] = MATH_tdst_Vector{P.x + 0.05f, P.y - 0.05f, P.z};
    amp[0] = amp[1] = amp[2] = a;
  } else if (d->b_Random) {
    d->f_RandomAccum += ENG_gf_FrameTime;
    // At most one impulse goes out per call, and the remainder carries over: period 0.5, clock 0.4
    // and frame 0.2 fire once and leave 0.1.
    if (d->f_RandomAccum <= d->f_RandomPeriod) return;
    d->f_RandomAccum -= d->f_RandomPeriod;
    amp[0] = MATH_RandFloat(-d->f_RandomAmplitude, d->f_RandomAmplitude);
    pts[0] = P;
  } else {
    const DYN_tdst_Dynamics* dyn = Dynamics(o);
    const DYN_tdst_RigidBody* body = dyn ? dyn->pst_RigidBody.get() : nullptr;
    if (body) {
      const MATH_tdst_Vector point = FloatingBottom(o, dyn, body);
      MATH_tdst_Vector s;
      MATH_SubVector(&s, &pts[0], &point);
      float a = Norm(s) * k;
      if (2.0f * s.x < s.z && 2.0f * s.y < s.z) a += std::fabs(s.z) * k * 5.0f;
      amp[0] = a;
      pts[0] = point;
    } else {
      MATH_tdst_Vector s;
      MATH_SubVector(&s, &pts[0], &P);
      float a = Norm(s) * k;
      // The same 0.1 drop at scale 1.8 gives 0.18 + 0.9 = 1.08 here, without the fixed 50 of the
      // three-point case.
      if (Vertical(s)) a += std::fabs(s.z) * k * 5.0f;
      amp[0] = a;
      pts[0] = P;
    }
  }
  MDF_WaterSurface_AddImpulses(o, pts, amp, static_cast<i32>(d->ul_NbPoints));
}

// ---------------------------------------------------------------------------
// Type 30.

void MDF_GeneratorLink_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_GeneratorLink*>(MEM_AllocZeroed(sizeof(MDF_tdst_GeneratorLink)));
  if (source) *d = *static_cast<const MDF_tdst_GeneratorLink*>(source);
  modifier->p_Data = d;
}

u32 MDF_GeneratorLink_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_GeneratorLink* d = LinkOf(modifier);
  const u8* start = c->pc_Cur;
  MDF_ReadU32(c);
  const u32 value = MDF_ReadU32(c);
  const u32 flags = MDF_ReadU32(c);
  const u32 key = MDF_ReadU32(c);
  if (c->b_Bad || !d) return 0;
  d->ul_Value = value;
  d->ul_Flags = flags;
  RequestObject(key, &d->pst_Generator);
  return MDF_UsedSince(c, start);
}

void MDF_GeneratorLink_Unapply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_GeneratorLink* d = LinkOf(modifier);
  OBJ_tdst_GameObject* gen = d ? d->pst_Generator.get() : nullptr;
  if (!gen) return;
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(gen);
  if (!g) return;
  g->pst_ShapeObject = modifier->pst_Owner;
  // Set again on every call; the generator is advanced by the explicit update below.
  g->ul_Flags |= GRO_Cul_PG_Stopped | GRO_Cul_PG_NoUpdate;
  // Written both ways, so a surface bit left on the generator earlier does not outlast a link
  // without it.
  if (d->ul_Flags & 1)
    g->ul_Flags |= GRO_Cul_PG_Surface;
  else
    g->ul_Flags &= ~GRO_Cul_PG_Surface;
  GRO_tdst_ParticleSources* list = GRO_ObjectGetParticleSources(gen);
  if (!list) list = GRO_ParticleSourcesCreate(OBJ_pst_GetVisual(gen));
  // Outside the running loop the generator is only configured and given its source list; nothing
  // is emitted or drawn.
  if (!ENG_gb_LoopRunning) return;
  // Updated before rendering, so the particles drawn include this frame's step.
  GRO_ParticleUpdate(gen, g, list, ENG_gf_FrameTime, false);
  GRO_ParticleGeneratorRender(gen);
}

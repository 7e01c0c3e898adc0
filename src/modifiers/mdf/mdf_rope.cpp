// The hanging rope (type 20): its record, stored form and world step.
// Points are group objects (their matrices move) or bare positions; the
// step follows the owner, drives the grip, integrates the free points
// (Verlet), keeps consecutive points a segment apart in three passes,
// collides with nearby objects and orients the point objects down the rope.
#include "modifiers/mdf/mdf_rope.h"

#include <cmath>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "base/system/exception.h"
#include "base/tab/table.h"
#include "collision/col/col_intersect.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_res.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_softbody.h"
#include "modifiers/mdf/mdf_types.h"
#include "sound/sndi/sndi.h"

namespace {

// Integrate caps its step at this thirtieth of a second, while MDF_Rope_Forces gets the uncapped
// time.
constexpr float kMaxStep = 0.033333335f;
constexpr float kQuarterPi = 0.7853982f;
constexpr float kSoundCentre = 0.08f;
constexpr float kSoundBack = 0.1f;
constexpr u32 kConstraintPasses = 3;

i32 PlaySound(OBJ_tdst_GameObject* owner, u32 sound) { return SNDI_PlayEditorEvent(owner, 2, sound, 0); }

MDF_tdst_Rope* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Rope*>(m->p_Data.get()); }

// Null means that no points were asked for, since a failed allocation throws. Callers can
// therefore take null as an empty rope.
MDF_tdst_RopePoint* AllocPoints(u32 count) {
  if (!count) return nullptr;
  auto* p = static_cast<MDF_tdst_RopePoint*>(MEM_AllocZeroed(static_cast<u32>(count * sizeof(MDF_tdst_RopePoint))));
  if (!p) throw zor::MemoryException("There is not enough memory!");
  return p;
}

// Both kinds take their position from the record instead of an object. Resolve and Reinit turn the
// stored kind into the plain one once the point is placed.
bool Bare(const MDF_tdst_RopePoint& p) {
  return p.l_Kind == MDF_C_RopePoint_Bare || p.l_Kind == MDF_C_RopePoint_BareStored;
}

bool LetGo(const MDF_tdst_Rope* d) { return (d->ul_Flags & MDF_C_Rope_LetGo) != 0; }

// Without an owner or a matrix the origin stands in, so callers need no null test.
MATH_tdst_Vector OwnerPos(const MDF_tdst_Rope* d) {
  OBJ_tdst_GameObject* owner = d->pst_Owner.get();
  return (owner && owner->pst_Matrix) ? *OBJ_pst_GetPosition(owner) : MATH_tdst_Vector{0, 0, 0};
}

// A bare point has no stored position: it starts hanging straight below
// the owner, a segment further down per rank.
void PlaceBare(MDF_tdst_Rope* d, u32 i) {
  MDF_tdst_RopePoint& p = d->dst_Point.get()[i];
  MATH_tdst_Vector at = OwnerPos(d);
  // With a segment of 0.5 the point of index 2 starts 1.5 below the owner. A segment length from
  // data that gives no finite position puts the point on the owner instead.
  at.z -= static_cast<float>(i + 1) * d->f_SegmentLength;
  if (!MATH_IsFiniteVector(&at)) at = OwnerPos(d);
  // Equal positions mean no speed, because the integrator takes speed from their difference.
  p.st_BarePos = p.st_PrevPos = at;
}

// Points the object points at the group's objects (none when the group
// does not hold the index).
void Resolve(MDF_tdst_Modifier* m, MDF_tdst_Rope* d) {
  // Set even when there is no group, so the next Integrate starts the points without speed and
  // then clears the flag.
  d->ul_Flags |= MDF_C_Rope_FromRest;
  GRP_tdst_Group* group = MDF_GetModifierGroup(m);
  if (!group) return;
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  for (u32 i = 0; i < d->ul_NbPoints; ++i) {
    if (p[i].l_Kind == MDF_C_RopePoint_BareStored) {
      p[i].l_Kind = MDF_C_RopePoint_Bare;
      PlaceBare(d, i);
    }
    if (Bare(p[i])) continue;
    TAB_tdst_KeyElem* e = GRP_GetObjectByIndex(group, p[i].ul_Index);
    // An index the group lacks, or an empty entry, leaves a null object. The step's loops pass
    // over points that have no position.
    OBJ_tdst_GameObject* o =
        (e && !TAB_IsEmptyEntry(e->ul_Key)) ? plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key) : nullptr;
    p[i].pst_Object = o;
    if (o && o->pst_Matrix) p[i].st_PrevPos = *OBJ_pst_GetPosition(o);
  }
}

void SetDefaults(MDF_tdst_Rope* d) {
  d->f_Damping = 0.05f;
  d->f_HangStiffness = 10.0f;
  d->f_RopeValueA = 10.0f;
  d->f_RopeValueB = 0.5f;
  d->f_TurnFactor = 1.0f;
  // -1 means that no swing sound is held. The zeroed record would read as sound 0, and the step
  // would then wait for that sound to end before starting one.
  d->l_SoundId = -1;
  d->st_Swing.m_fAmplitude = kQuarterPi;
  d->st_Swing.m_fPhaseTime = 0.75f;
  d->st_Swing.m_fRamp = 1.0f;
  d->st_Swing.m_fAccelarationTime = 1.0f;
}

MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  return MATH_tdst_Vector{a.x - b.x, a.y - b.y, a.z - b.z};
}

}  // namespace

// The step starts and stops its sound through these two pointers, so they can be exchanged but
// must not be null.
i32 (*MDF_gpfn_RopeSound)(OBJ_tdst_GameObject* owner, u32 sound) = PlaySound;
void (*MDF_gpfn_RopeStopSound)(i32 playId, float fade) = SNDI_Stop;

// The value is negated when exactly one of the two flags is set: 0.3 becomes -0.3 with AxisX
// alone, and stays 0.3 with both flags or neither.
float MDF_Rope_Sign(const MDF_tdst_Rope* d, float value) {
  const bool a = (d->ul_Flags & MDF_C_Rope_AxisX) != 0;
  const bool b = (d->ul_Flags & MDF_C_Rope_SignNeg) != 0;
  return a != b ? -value : value;
}

// ---------------------------------------------------------------------------
// The type's operations.

void MDF_Rope_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_Rope*>(MEM_AllocZeroed(sizeof(MDF_tdst_Rope)));
  if (!d) throw zor::MemoryException("There is not enough memory!");
  modifier->ul_Flags |= MDF_C_Flag_WorldPass;
  modifier->p_Data = d;
  if (const auto* s = static_cast<const MDF_tdst_Rope*>(source)) {
    *d = *s;
    // The struct copy took over the source's point array. It is dropped before AllocPoints, which
    // may throw, because two records holding one array would both free it.
    d->dst_Point = nullptr;
    d->ul_NbPoints = 0;
    MDF_tdst_RopePoint* p = AllocPoints(s->ul_NbPoints);
    for (u32 i = 0; i < s->ul_NbPoints && s->dst_Point; ++i) {
      const MDF_tdst_RopePoint& from = s->dst_Point.get()[i];
      // pst_Pivot is not among the fields copied, so it starts null; MDF_Rope_Reinit fills it in.
      p[i].l_Kind = from.l_Kind;
      p[i].st_BarePos = from.st_BarePos;
      p[i].ul_Index = from.ul_Index;
      p[i].pst_Object = from.pst_Object;
      p[i].st_Target = from.st_Target;
      p[i].st_PrevPos = from.st_PrevPos;
      p[i].st_Accel = from.st_Accel;
    }
    d->dst_Point = p;
    d->ul_NbPoints = p ? s->ul_NbPoints : 0;
    // The source's sound stays the source's to stop.
    d->l_SoundId = -1;
  } else {
    SetDefaults(d);
  }
  Resolve(modifier, d);
  d->pst_Owner = object;
  // This is the reference for the carry in MDF_Rope_Step. Left at zero, the first step would shift
  // the rope by the owner's whole distance from the origin.
  d->st_LastOwnerPos = OwnerPos(d);
}

void MDF_Rope_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Rope* d = Data(modifier);
  if (!d) return;
  // The points go first because the record that is freed next holds their pointer.
  MEM_Free(d->dst_Point.get());
  MDF_FreeDataAndClear(modifier);
}

// Brings the rope back to rest: objects are looked up again, points lose their speed, the grip is
// released and the swing starts over. After a load this is also what gives the points their
// objects and bare positions.
void MDF_Rope_Reinit(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Rope* d = Data(modifier);
  if (!d) return;
  if (!d->pst_Owner) d->pst_Owner = modifier->pst_Owner;
  Resolve(modifier, d);
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  for (u32 i = 0; i < d->ul_NbPoints; ++i) {
    if (Bare(p[i])) {
      p[i].l_Kind = MDF_C_RopePoint_Bare;
      PlaceBare(d, i);
    } else if (MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p[i])) {
      p[i].st_PrevPos = *pos;
    }
    p[i].st_Accel = MATH_tdst_Vector{0, 0, 0};
    // The pivot is what a point hangs from in MDF_Rope_Forces. Attached points get none, and while
    // the rope is let go a point without a pivot receives no force.
    p[i].pst_Pivot = p[i].l_Kind == MDF_C_RopePoint_Attached ? nullptr : d->pst_Owner.get();
    if (p[i].l_Kind == MDF_C_RopePoint_Grip || p[i].l_Kind == MDF_C_RopePoint_GripNeighbour)
      p[i].l_Kind = MDF_C_RopePoint_Simulated;
  }
  d->st_LastOwnerPos = OwnerPos(d);
  // Detach asks the next step to cut the point objects from their fathers, once. The other flags
  // keep their loaded values.
  d->ul_Flags = (d->ul_Flags & ~(MDF_C_Rope_Turning | MDF_C_Rope_Reversing)) | MDF_C_Rope_Detach;
  d->b_AfterRewind = 0;
  Rope2D& s = d->st_Swing;
  s.m_fRamp = 1.0f;
  s.m_fAccelarationTime = 1.0f;
  // Equal values mean a swing that is not moving, which also keeps the step from starting the
  // sound.
  s.m_fPhase = s.m_fValue = s.m_fPrevValue = 0.0f;
  s.m_bCrossed = 0;
  s.m_bStarted = 0;
}

u32 MDF_Rope_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_Rope* d = Data(modifier);
  const u8* start = c->pc_Cur;
  const u32 version = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  // The locals start from the record's present values, so an older version that lacks a group of
  // fields keeps what is there. Newer groups are stored in front of older ones: version 4 and up
  // adds the swing, 3 the damping and stiffness, 2 the values A and B.
  Rope2D swing = d->st_Swing;
  if (version >= 4) {
    swing.m_fAmplitude = MDF_ReadF32(c);
    swing.m_fPhaseTime = MDF_ReadF32(c);
    // Version 4 does store a phase time, so it has to be read to keep the cursor in step, but 0.75
    // is used in its place.
    if (version == 4) swing.m_fPhaseTime = 0.75f;
  }
  float damping = d->f_Damping, stiffness = d->f_HangStiffness;
  if (version >= 3) {
    damping = MDF_ReadF32(c);
    stiffness = MDF_ReadF32(c);
  }
  float valueA = d->f_RopeValueA, valueB = d->f_RopeValueB;
  if (version >= 2) {
    valueA = MDF_ReadF32(c);
    valueB = MDF_ReadF32(c);
  }
  // Version 0 is the version word alone: 4 bytes are used and the points and settings stay as they
  // were.
  if (version == 0) {
    d->pst_Owner = modifier->pst_Owner;
    return MDF_UsedSince(c, start);
  }
  const float segment = MDF_ReadF32(c);
  MATH_tdst_Vector gravity;
  gravity.x = MDF_ReadF32(c);
  gravity.y = MDF_ReadF32(c);
  gravity.z = MDF_ReadF32(c);
  const float valueC = MDF_ReadF32(c);
  const float valueD = MDF_ReadF32(c);
  const u32 flags = MDF_ReadU32(c);
  const u32 n = MDF_ReadU32(c);
  // Every point stores at least its kind word.
  if (c->b_Bad || static_cast<u64>(n) * 4 > c->Left()) {
    // A count too large for the data is treated like a short read: 1000 points need at least 4000
    // bytes. The test runs before the allocation, so a bad count cannot ask for a huge array.
    c->b_Bad = true;
    return 0;
  }
  MDF_tdst_RopePoint* points = AllocPoints(n);
  for (u32 i = 0; i < n && !c->b_Bad; ++i) {
    points[i].l_Kind = static_cast<i32>(MDF_ReadU32(c));
    // A bare point takes 4 bytes and the other kinds take 8. The stored bare kind still carries an
    // index word, which is read although its position does not come from the group.
    if (points[i].l_Kind != MDF_C_RopePoint_Bare) points[i].ul_Index = MDF_ReadU32(c);
  }
  if (c->b_Bad) {
    // The array is not in the record yet, so nothing else would free it.
    MEM_Free(points);
    return 0;
  }
  // From here on nothing can fail. Up to this line the record still had its old points and
  // settings, which is why the values were collected in locals.
  MEM_Free(d->dst_Point.get());
  d->dst_Point = points;
  d->ul_NbPoints = n;
  d->st_Swing = swing;
  d->f_Damping = damping;
  d->f_HangStiffness = stiffness;
  d->f_RopeValueA = valueA;
  d->f_RopeValueB = valueB;
  d->f_SegmentLength = segment;
  d->st_Gravity = gravity;
  d->f_RopeValueC = valueC;
  d->f_RopeValueD = valueD;
  d->ul_Flags = flags;
  d->pst_Owner = modifier->pst_Owner;
  return MDF_UsedSince(c, start);
}

void MDF_Rope_Apply(MDF_tdst_Modifier* modifier, void*) {
  MDF_tdst_Rope* d = Data(modifier);
  // A deactivated owner freezes the rope: neither positions nor the swing move until the flag is
  // gone.
  if (!d || (modifier->ul_Flags & MDF_C_Flag_ObjectDeactivated)) return;
  MDF_Rope_Step(d, ENG_gf_FrameTime);
}

// ---------------------------------------------------------------------------
// The step.

void MDF_Rope_Forces(MDF_tdst_Rope* d, float dt) {
  // Sets the acceleration that Integrate consumes in the same step. A rope that was let go is
  // drawn back below its pivots. A held one gets gravity, an extra downward push below the grip
  // and a pull toward the grip above it.
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  const u32 n = d->ul_NbPoints;
  const bool free = LetGo(d);
  // The first grip is found ahead of the main loop, because the points before it need to know
  // where it is.
  i32 g = -1;
  for (u32 i = 0; i < n && g < 0; ++i)
    if (p[i].l_Kind == MDF_C_RopePoint_Grip && MDF_Rope_PointPos(&p[i])) g = static_cast<i32>(i);
  i32 s = -1;
  float w = 0.0f;
  for (u32 i = 0; i < n; ++i) {
    MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p[i]);
    if (!pos) continue;
    // The grip is noted before the fixed test below, so a grip that counts as fixed still acts on
    // the points after it. The weight is the number of points below it times dt: 10 points with
    // the grip at index 5 give 4 * dt.
    if (!free && p[i].l_Kind == MDF_C_RopePoint_Grip) {
      s = static_cast<i32>(i);
      w = static_cast<float>(n - i - 1) * dt;
    }
    if (MDF_Rope_IsFixed(d, &p[i])) continue;
    const bool beforeGrip = g >= 0 && static_cast<i32>(i) < g;
    OBJ_tdst_GameObject* pivot = (free || beforeGrip) ? p[i].pst_Pivot.get() : nullptr;
    const MATH_tdst_Vector* pivotPos = (pivot && pivot->pst_Matrix) ? OBJ_pst_GetPosition(pivot) : nullptr;
    if (free) {
      if (!pivotPos) continue;
      const MATH_tdst_Vector off = Sub(*pivotPos, *pos);
      // The spot lies straight below the pivot at the point's present distance, so the pull swings
      // the point down without changing its length. A point at (3, 0, -4) from its pivot is 5
      // away, its spot is (0, 0, -5) and the pull is (-3, 0, -1), times the stiffness.
      MATH_tdst_Vector spot = *pivotPos;
      spot.z -= MATH_NormVector(&off);
      const MATH_tdst_Vector pull = Sub(spot, *pos);
      MATH_AddScaleVector(&p[i].st_Accel, &p[i].st_Accel, &pull, d->f_HangStiffness);
      MATH_AddEqualVector(&p[i].st_Accel, &d->st_Gravity);
      const MATH_tdst_Vector prev = p[i].st_PrevPos;
      // Speed is the gap between the two positions, so mixing the previous one with the current
      // one takes some of it away. This is the damping, and it applies only while the rope is let
      // go.
      MATH_BlendVector(&p[i].st_PrevPos, &prev, pos, d->f_Damping);
      continue;
    }
    // Assigned, where the branch above adds, so a held point starts each step from plain gravity.
    p[i].st_Accel = d->st_Gravity;
    if (s >= 0 && static_cast<i32>(i) > s) {
      const float B = pos->z - MDF_Rope_PointPos(&p[s])->z;
      // The push down is full for points level with the grip or higher and fades to nothing at 85
      // percent of the rope length between them. Two segments of 0.5 give v = 0.85. With 4 points
      // under the grip and dt = 1/60, F is 64, and a point 0.425 below the grip gets half, 32. The
      // division is reached only with -v < B <= 0, so v is above 0 there.
      const float v = static_cast<float>(static_cast<i32>(i) - s) * d->f_SegmentLength * 0.85f;
      if (-v < B) {
        float F = 960.0f * w;
        if (B <= 0.0f) F *= 1.0f + B / v;
        p[i].st_Accel.z -= F;
      }
    }
    if (beforeGrip && pivotPos) {
      MATH_tdst_Vector u = Sub(*pivotPos, *MDF_Rope_PointPos(&p[g]));
      const float len = MATH_NormVector(&u);
      // Dividing by the length makes u a unit vector toward the pivot. With a negative gravity z
      // the added pull therefore points from the pivot to the grip and draws the upper part
      // straight.
      if (len > 0.0f) MATH_AddScaleVector(&p[i].st_Accel, &p[i].st_Accel, &u, d->st_Gravity.z / len);
    }
  }
}

namespace {

void Integrate(MDF_tdst_Rope* d, float dt) {
  // A long frame counts as a thirtieth of a second: 0.1 becomes 0.0333. The rope falls behind real
  // time then, but the squared step stays small.
  const float h = dt < kMaxStep ? dt : kMaxStep;
  const float h2 = h * h;
  const bool fromRest = (d->ul_Flags & MDF_C_Rope_FromRest) != 0;
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  for (u32 i = 0; i < d->ul_NbPoints; ++i) {
    MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p[i]);
    if (!pos || MDF_Rope_IsFixed(d, &p[i])) continue;
    if (fromRest) p[i].st_PrevPos = *pos;
    MATH_tdst_Vector next;
    // The new position is the old one plus the last displacement plus acceleration times h
    // squared. With no acceleration, a point at 1.0 that was at 0.9 goes to 1.1.
    next.x = 2.0f * pos->x - p[i].st_PrevPos.x + p[i].st_Accel.x * h2;
    next.y = 2.0f * pos->y - p[i].st_PrevPos.y + p[i].st_Accel.y * h2;
    next.z = 2.0f * pos->z - p[i].st_PrevPos.z + p[i].st_Accel.z * h2;
    // Cleared before the finite test, because the let-go forces add to this field and a bad value
    // would otherwise stay in it for good.
    p[i].st_Accel = MATH_tdst_Vector{0, 0, 0};
    // Values from data never put a point at infinity.
    if (!MATH_IsFiniteVector(&next)) continue;
    p[i].st_PrevPos = *pos;
    *pos = next;
  }
  // Cleared after the loop, so that the whole rope has started from rest and not just its first
  // point.
  d->ul_Flags &= ~MDF_C_Rope_FromRest;
}

// Walks down from the owner and corrects one link at a time. Fixing a link disturbs the one above
// it, which is why the walk is repeated; what error is left after the last pass is carried into
// the next step.
void Constraints(MDF_tdst_Rope* d) {
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  for (u32 pass = 0; pass < kConstraintPasses; ++pass) {
    // r first points at this local copy, so a correction cannot move the owner. Further down it
    // points at the real position of the point above.
    MATH_tdst_Vector owner = OwnerPos(d);
    MATH_tdst_Vector* r = &owner;
    const MDF_tdst_RopePoint* prev = nullptr;
    for (u32 i = 0; i < d->ul_NbPoints; ++i) {
      MATH_tdst_Vector* q = MDF_Rope_PointPos(&p[i]);
      // A point without a position is left out, and the next one is linked to the last point that
      // had one.
      if (!q) continue;
      const float dx = r->x - q->x, dy = r->y - q->y, dz = r->z - q->z;
      const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
      const float e = len - d->f_SegmentLength;
      // Two points in the same place give no direction to push along, so that link is left alone.
      if (len > 0.0f && std::isfinite(e)) {
        // The correction along the unit direction from q to r.
        const float k = e / len;
        // A free pair shares the correction. If one end is fixed the other takes all of it, and
        // two fixed ends stay put. With a segment of 1 and a distance of 1.5, k is 1/3 and each
        // free end moves 0.25 toward the other. A link that is too short gives a negative k and
        // pushes them apart.
        const bool fixed = MDF_Rope_IsFixed(d, &p[i]);
        float kr = 0.0f, kq = 0.0f;
        if (!prev || MDF_Rope_IsFixed(d, prev))
          kq = fixed ? 0.0f : k;
        else if (fixed)
          kr = -k;
        else
          kr = -0.5f * k, kq = 0.5f * k;
        const MATH_tdst_Vector nr{r->x + kr * dx, r->y + kr * dy, r->z + kr * dz};
        const MATH_tdst_Vector nq{q->x + kq * dx, q->y + kq * dy, q->z + kq * dz};
        // One infinite or undefined coordinate spoils the sum, so a single test covers both points
        // and they change together or not at all.
        if (std::isfinite(nr.x + nr.y + nr.z + nq.x + nq.y + nq.z)) *r = nr, *q = nq;
      }
      r = q;
      prev = &p[i];
    }
  }
}

// The identity flag is tested before the collision parts are followed; null tells the caller to
// pass over the object.
COL_tdst_CobSet* CobsOf(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) || !o->pst_Behaviour) return nullptr;
  COL_tdst_CollisionParts* parts = o->pst_Behaviour->pst_Collision.get();
  return parts ? parts->pst_Cobs.get() : nullptr;
}

// The segment from the previous position to the position against a sphere.
void CollideSphere(MDF_tdst_RopePoint* p, MATH_tdst_Vector* pos, const MATH_tdst_Matrix* om,
                   const COL_tdst_SphereShape* shape) {
  COL_tdst_SphereShape s;
  MATH_TransformVertex(&s.st_Center, om, &shape->st_Center);
  // The largest scale is used, so an unevenly scaled object is still tested as a round sphere, one
  // that reaches as far as its longest axis.
  s.f_Radius = (om->lType & MATH_Ci_Scale) ? shape->f_Radius * MATH_GetMaxScale(om) : shape->f_Radius;
  MATH_tdst_Vector fromCentre = Sub(p->st_PrevPos, s.st_Center);
  const float inside = MATH_NormVector(&fromCentre);
  // A point that started inside is put on the surface, in the direction it had from the centre.
  // With radius 2 and a previous distance of 0.5 the offset is multiplied by 4. Exactly at the
  // centre there is no direction and the point stays where it is.
  if (inside < s.f_Radius) {
    if (inside > 0.0f) MATH_AddScaleVector(pos, &s.st_Center, &fromCentre, s.f_Radius / inside);
    return;
  }
  MATH_tdst_Vector dir = Sub(*pos, p->st_PrevPos);
  const float m = MATH_NormVector(&dir);
  // Written as a negated comparison so that an undefined length returns here as well as zero,
  // before the division.
  if (!(m > 0.0f)) return;
  MATH_ScaleVector(&dir, &dir, 1.0f / m);
  MATH_tdst_Vector hit;
  float t = 0.0f;
  // The hit counts only within this step's motion, so a sphere further along the path does not
  // pull the point to it.
  if (COL_RayHitsSphere(&p->st_PrevPos, &dir, &s, &hit, m, &t) && t >= 0.0f && t <= m) *pos = hit;
}

void CollideMesh(MDF_tdst_RopePoint* p, MATH_tdst_Vector* pos, const MATH_tdst_Matrix* om,
                 const COL_tdst_CobMesh* mesh) {
  if (!mesh->dst_Vertices || !mesh->dst_FaceNormals || !mesh->dst_Elements) return;
  MATH_tdst_Vector motion = Sub(*pos, p->st_PrevPos);
  const float m = MATH_NormVector(&motion);
  if (m < 0.0001f) return;
  MATH_tdst_Matrix inv;
  // The point is taken into the mesh's own space, which saves transforming the triangles; the hit
  // is brought back at the end.
  MATH_InvertMatrix(&inv, om);
  MATH_tdst_Vector L;
  MATH_TransformVertex(&L, &inv, pos);
  // The search distance starts at the length of the motion and shrinks with each hit, so a later
  // element wins only with a nearer triangle.
  float best = m;
  bool found = false;
  MATH_tdst_Vector bestHit{0, 0, 0};
  const COL_tdst_CobElement* el = mesh->dst_Elements.get();
  // Face normals run over the triangles of all elements in order.
  u32 first = 0;
  for (u32 e = 0; e < mesh->ul_NbElements && first < mesh->ul_NbTriangles; ++e) {
    const u32 left = mesh->ul_NbTriangles - first;
    // The count is held to the normals that remain: with 10 triangles in all and 8 already passed,
    // an element of 5 is read as 2.
    const u32 count = el[e].uw_NbTriangles <= left ? el[e].uw_NbTriangles : left;
    const u32 at = first;
    // Advanced before the test for missing triangles, because that element's normals still occupy
    // their place in the shared array.
    first += count;
    if (!el[e].dst_Triangles) continue;
    MATH_tdst_Vector hit;
    float t = best;
    if (MDF_NearestTriangleAlongNormal(&L, count, nullptr, reinterpret_cast<const u8*>(el[e].dst_Triangles.get()),
                                       mesh->dst_Vertices.get(), mesh->ul_NbVertices,
                                       mesh->dst_FaceNormals.get() + at, &t, &hit, nullptr)) {
      best = t;
      bestHit = hit;
      found = true;
    }
  }
  if (!found) return;
  MATH_TransformVertex(pos, om, &bestHit);
  // The previous position follows, so the point loses its speed on the mesh. The sphere case
  // leaves it as it was.
  p->st_PrevPos = *pos;
}

void CollideObjects(MDF_tdst_Rope* d) {
  OBJ_tdst_GameObject* owner = d->pst_Owner.get();
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  for (u32 i = 0; i < d->ul_NbPoints; ++i) {
    // The overlap list belongs to an object, so bare points cannot collide; fixed ones are not to
    // be moved.
    if (MDF_Rope_IsFixed(d, &p[i]) || Bare(p[i])) continue;
    MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p[i]);
    if (!pos) continue;
    COL_tdst_OverlapList* list = COL_GetOverlapList(p[i].pst_Object.get());
    if (!list || !list->dpst_Objects) continue;
    for (u32 k = 0; k < list->ul_Count; ++k) {
      const u32 word = list->dpst_Objects.get()[k].word();
      if (TAB_IsEmptyEntry(word)) continue;
      OBJ_tdst_GameObject* o = list->dpst_Objects.get()[k].get();
      // The owner is left out because the rope hangs from it and would otherwise be pushed off its
      // own support.
      if (o == owner || !o->pst_Matrix) continue;
      COL_tdst_CobSet* set = CobsOf(o);
      if (!set || !set->dpst_Cobs) continue;
      const MATH_tdst_Matrix* om = OBJ_pst_GetAbsoluteMatrix(o);
      // The stored count is capped, since the loop tests one mask bit per index and reads as many
      // entries.
      const u32 nb = set->uc_NbCobs < COL_C_MaxCobs ? set->uc_NbCobs : COL_C_MaxCobs;
      for (u32 c = 0; c < nb; ++c) {
        if (!(set->uc_ActivityMask & (1u << c))) continue;
        COL_tdst_Cob* cob = set->dpst_Cobs.get()[c].get();
        if (!cob || !cob->p_Shape) continue;
        // The two types store their shape differently: type 2 keeps its sphere one pointer further
        // in, while for type 5 p_Shape is the mesh itself. Other types are passed over.
        if (cob->uc_Type == 2) {
          const auto* shape = static_cast<const COL_tdst_SphereShape*>(
              static_cast<COL_tdst_CobShape*>(cob->p_Shape.get())->p_Geometry.get());
          if (shape) CollideSphere(&p[i], pos, om, shape);
        } else if (cob->uc_Type == 5) {
          CollideMesh(&p[i], pos, om, static_cast<const COL_tdst_CobMesh*>(cob->p_Shape.get()));
        }
      }
    }
  }
}

// Each point object's Z axis runs from the point above it, its X axis as
// near the owner's as the rope allows.
void Orient(MDF_tdst_Rope* d) {
  OBJ_tdst_GameObject* owner = d->pst_Owner.get();
  MATH_tdst_Vector P = *OBJ_pst_GetPosition(owner);
  const MATH_tdst_Vector X0 = OBJ_pst_GetAbsoluteMatrix(owner)->I;
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  for (u32 i = 0; i < d->ul_NbPoints; ++i) {
    if (Bare(p[i])) continue;
    OBJ_tdst_GameObject* o = p[i].pst_Object.get();
    if (!o || !o->pst_Matrix) continue;
    MATH_tdst_Matrix* M = OBJ_pst_GetAbsoluteMatrix(o);
    MATH_tdst_Vector Z = Sub(M->T, P), Y, X;
    // Moved on before the tests below, so a point that cannot be oriented is still the start of
    // the next one's direction. Bare points are passed over and do not count as the point above.
    P = M->T;
    if (!(MATH_SqrNormVector(&Z) > 0.0f)) continue;
    MATH_NormalizeVector(&Z, &Z);
    // Two cross products give axes at right angles. For a rope hanging along (0, 0, -1) and an
    // owner X axis of (1, 0, 0), X comes out as (1, 0, 0) again. When the rope runs along the
    // owner's X axis the product is zero, and the object keeps its former axes.
    MATH_CrossProduct(&Y, &Z, &X0);
    if (!(MATH_SqrNormVector(&Y) > 0.0f)) continue;
    MATH_NormalizeVector(&Y, &Y);
    MATH_CrossProduct(&X, &Y, &Z);
    M->I = X;
    M->J = Y;
    M->K = Z;
    // Records that the matrix now holds a rotation, which code that goes by lType needs in order
    // to apply the new axes.
    M->lType |= MATH_Ci_Rotation;
  }
}

}  // namespace

// The order matters. The grip moves first because the forces measure from it, the integration uses
// those forces, the constraints repair the lengths it broke, and collisions come later so that the
// constraints cannot push a point back in.
void MDF_Rope_Step(MDF_tdst_Rope* d, float dt) {
  OBJ_tdst_GameObject* owner = d->pst_Owner.get();
  if (!owner || !owner->pst_Matrix) return;
  MDF_tdst_RopePoint* p = d->dst_Point.get();
  const u32 n = p ? d->ul_NbPoints : 0;
  // During a rewind the step does not move the points. It keeps each previous position equal to
  // the current one, so no speed builds up, and leaves a mark for the first step afterwards.
  if (VCR_IsRewinding()) {
    d->b_AfterRewind = 1;
    for (u32 i = 0; i < n; ++i)
      if (MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p[i])) p[i].st_PrevPos = *pos;
    return;
  }
  const bool afterRewind = d->b_AfterRewind != 0;
  if (afterRewind && !LetGo(d)) MDF_Rope_Sync(d);

  // The rope is carried with its owner.
  const MATH_tdst_Vector moved = Sub(*OBJ_pst_GetPosition(owner), d->st_LastOwnerPos);
  // The position is shifted but st_PrevPos is not, so for a free point the carry also counts as
  // speed in Integrate, and an owner that moves sets the rope swinging.
  if (MATH_SqrNormVector(&moved) > 0.0f && MATH_IsFiniteVector(&moved))
    for (u32 i = 0; i < n; ++i)
      if (MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p[i])) {
        const MATH_tdst_Vector at{pos->x + moved.x, pos->y + moved.y, pos->z + moved.z};
        if (MATH_IsFiniteVector(&at)) *pos = at;
      }

  // The swing sound starts as the grip passes the centre, and ends at the
  // next turn back; once let go it stops when the grip comes back.
  const Rope2D& s = d->st_Swing;
  if (!LetGo(d)) {
    if (d->l_SoundId == -1) {
      // Starting needs a swing value that changed, a swing that is not reversing, and a grip
      // within 0.08 of the centre on either side.
      if (!(d->ul_Flags & MDF_C_Rope_Reversing) && s.m_fValue != s.m_fPrevValue && std::fabs(s.m_fValue) < kSoundCentre)
        d->l_SoundId = MDF_gpfn_RopeSound(owner, MDF_C_Rope_SwingSound);
    } else if (s.m_bCrossed) {
      // The id is just forgotten here, with no call to stop the sound. That lets the next pass
      // through the centre start a new one.
      d->l_SoundId = -1;
    }
  } else if (d->l_SoundId != -1 && MDF_Rope_IsGripBack(d, kSoundBack)) {
    // The same 0.1 serves as the limit for the grip being back and as the fade time of the stop.
    MDF_gpfn_RopeStopSound(d->l_SoundId, kSoundBack);
    d->l_SoundId = -1;
  }

  // Done once per request, since the flag is cleared below. Bare points have no object and so no
  // father to cut.
  if (d->ul_Flags & MDF_C_Rope_Detach) {
    for (u32 i = 0; i < n; ++i) {
      OBJ_tdst_GameObject* o = Bare(p[i]) ? nullptr : p[i].pst_Object.get();
      if (o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy))
        if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o)) h->pst_Father = nullptr;
    }
    d->ul_Flags &= ~MDF_C_Rope_Detach;
  }

  MDF_Rope_DriveGrip(d, dt);
  if (!afterRewind) MDF_Rope_TurnStep(d, dt);
  MDF_Rope_Forces(d, dt);
  Integrate(d, dt);
  Constraints(d);
  if (d->ul_Flags & MDF_C_Rope_Collide) CollideObjects(d);
  if (!LetGo(d)) {
    for (u32 i = 0; i < n; ++i) {
      if (p[i].l_Kind != MDF_C_RopePoint_GripNeighbour) continue;
      // Closes half of the gap to the target in each step, 0.4 to 0.2 for instance, so the
      // neighbours of the grip approach without a jump. It runs after the constraints, which would
      // otherwise undo part of it.
      if (MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p[i])) MATH_BlendVector(pos, pos, &p[i].st_Target, 0.5f);
    }
  }
  if (!afterRewind) Orient(d);
  d->st_LastOwnerPos = *OBJ_pst_GetPosition(owner);

  // After a rewind the rope steps back one step: the driver and every
  // point trade their position with the previous one.
  if (afterRewind) {
    d->b_AfterRewind = 0;
    // A zero step would divide by zero below, and without elapsed time there is nothing to step
    // back.
    if (dt != 0.0f) {
      const float r = ENG_gf_FrameTime / dt;
      Rope2D& sw = d->st_Swing;
      const float value = sw.m_fValue;
      sw.m_fValue = sw.m_fPrevValue;
      // With r = 1 the two values trade places: 0.5 and a previous 0.4 become 0.4 and 0.5. If the
      // step was twice the frame time, r is 0.5 and the previous value becomes 0.45, so the speed
      // is scaled to one frame.
      sw.m_fPrevValue -= (sw.m_fPrevValue - value) * r;
      sw.SyncPhase();
      for (u32 i = 0; i < n; ++i) {
        MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p[i]);
        if (!pos) continue;
        const MATH_tdst_Vector was = *pos;
        MATH_tdst_Vector back;
        // The two calls together give prev + (was - prev) * r, the same scaling as for the swing
        // value. If the result is not finite the point keeps both of its positions.
        MATH_AddScaleVector(&back, &p[i].st_PrevPos, &was, r);
        MATH_AddScaleVector(&back, &back, &p[i].st_PrevPos, -r);
        if (!MATH_IsFiniteVector(&back)) continue;
        *pos = p[i].st_PrevPos;
        p[i].st_PrevPos = back;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The recorder's view: eight state words and the kind of each point.

u32 MDF_RopeGetState(MDF_tdst_Modifier* rope, u32* words, u32* segments, u32 maxSegments) {
  // The caller provides room for eight words and for maxSegments kinds. The return value is the
  // number of kinds written, and 0 also stands for a missing rope, in which case the words are
  // left untouched.
  MDF_tdst_Rope* d = rope ? Data(rope) : nullptr;
  if (!d) return 0;
  const Rope2D& s = d->st_Swing;
  const float f[7] = {d->f_TurnSpeed, d->f_TurnAngle, d->f_TurnFactor, s.m_fValue, s.m_fPrevValue, s.m_fPhase,
                      s.m_fRamp};
  words[0] = d->ul_Flags;
  // The floats are stored by their bits, so they come back exactly. Their order has to match the
  // list in MDF_RopeSetState. Point positions are not part of this state.
  for (int i = 0; i < 7; ++i) words[i + 1] = std::bit_cast<u32>(f[i]);
  const u32 n = d->dst_Point ? (d->ul_NbPoints < maxSegments ? d->ul_NbPoints : maxSegments) : 0;
  for (u32 i = 0; i < n; ++i) segments[i] = static_cast<u32>(d->dst_Point.get()[i].l_Kind);
  return n;
}

void MDF_RopeSetState(MDF_tdst_Modifier* rope, const u32* words, const u32* segments, u32 nbSegments) {
  MDF_tdst_Rope* d = rope ? Data(rope) : nullptr;
  if (!d) return;
  Rope2D& s = d->st_Swing;
  d->ul_Flags = words[0];
  float* f[7] = {&d->f_TurnSpeed, &d->f_TurnAngle, &d->f_TurnFactor, &s.m_fValue, &s.m_fPrevValue, &s.m_fPhase,
                 &s.m_fRamp};
  for (int i = 0; i < 7; ++i) {
    const float v = std::bit_cast<float>(words[i + 1]);
    // A word that is not a finite number is passed over and the field keeps its present value; the
    // flags are taken whole.
    if (std::isfinite(v)) *f[i] = v;
  }
  // The smaller count wins, so a recording with more or fewer points than the rope changes just
  // the ones both have.
  const u32 n = d->dst_Point ? (d->ul_NbPoints < nbSegments ? d->ul_NbPoints : nbSegments) : 0;
  for (u32 i = 0; i < n; ++i) {
    const i32 kind = static_cast<i32>(segments[i]);
    // Only the kinds a step can change come back; bare and attached
    // points keep theirs.
    MDF_tdst_RopePoint& pt = d->dst_Point.get()[i];
    // Both the present and the recorded kind are tested, so a recording can neither free an
    // attached point nor turn a simulated one into a bare one.
    const bool changeable = pt.l_Kind == MDF_C_RopePoint_Simulated || pt.l_Kind == MDF_C_RopePoint_Grip ||
                            pt.l_Kind == MDF_C_RopePoint_GripNeighbour;
    if (changeable && (kind == MDF_C_RopePoint_Simulated || kind == MDF_C_RopePoint_Grip ||
                       kind == MDF_C_RopePoint_GripNeighbour))
      pt.l_Kind = kind;
  }
}

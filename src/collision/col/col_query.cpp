// Bounding-volume tests and object queries: the kernel is chosen by the
// volume and zone types, volumes are placed by translation, zones through
// their owner's matrix, and the world's tables are walked in order.
#include "collision/col/col_query.h"

#include <cmath>

#include "ai/library/ai_msg.h"
#include "base/log/log.h"
#include "base/lst/list.h"
#include "collision/col/broad_phase.h"
#include "collision/col/col_intersect.h"
#include "collision/col/col_pass.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

using V = MATH_tdst_Vector;
using M = MATH_tdst_Matrix;

constexpr const char* kModule = "COLMain";
constexpr u8 kZoneQueryable = 0x04;

V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
V Mid(const V& a, const V& b) { return V{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}; }
float SqrDist(const V& a, const V& b) {
  const V d = Sub(a, b);
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

bool Active(const OBJ_tdst_GameObject* o) { return o && (o->ul_StatusFlags & OBJ_C_StatusFlag_Active); }

// Never returns, which lets the switches below end in a default case without a return value.
[[noreturn]] void Stop(const char* message) { ERR_AssertFailed(1, kModule, 0, "0", message, nullptr, 1); }

// A bounding volume placed by translation only.
struct Volume {
  // Decides which of the fields below mean something; Placed leaves the others of a box or a round
  // volume out of use.
  i32 type;
  V min, max;     // box
  V centre;       // sphere, cylinder
  float radius;   // sphere, cylinder
  float half;     // cylinder
};

// Reads the stored bounds by type: a box keeps its corners in st_Min and st_Max, while a round
// volume keeps its centre in st_Min, its radius in st_Max.x and its half height in st_Max.y. Only
// the matrix translation is added, so turning or scaling the object leaves its volume unchanged.
// For example, a centre of (0, 0, 1) on an object at (10, 0, 0) lands at (10, 0, 1). Callers check
// HasVolume first, as neither pointer is tested here.
Volume Placed(OBJ_tdst_GameObject* o) {
  const OBJ_tdst_BV* bv = o->pst_BV.get();
  const V& t = o->pst_Matrix->T;
  Volume v{};
  v.type = OBJ_BV_GetType(bv);
  if (v.type == OBJ_C_BV_AABBox) {
    v.min = Add(bv->st_Min, t);
    v.max = Add(bv->st_Max, t);
  } else {
    v.centre = Add(bv->st_Min, t);
    v.radius = bv->st_Max.x;
    v.half = bv->st_Max.y;
  }
  return v;
}

bool HasVolume(OBJ_tdst_GameObject* o) { return o && o->pst_BV && o->pst_Matrix; }

// The zone a query names: number 0..15, an existing slot, active, flag 0x04.
COL_tdst_Zone* QueryZone(OBJ_tdst_GameObject* o, u32 number) {
  if (!o || !(o->ul_IdentityFlags & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE)) || number > 15) return nullptr;
  COL_tdst_ZoneSet* set = COL_GetZoneSet(o);
  if (!set || !set->pst_Model || !set->pst_Model->puc_NumberTable || !set->p_Slots) return nullptr;
  // The number is only an index into the model's table; the slot found there picks the zone. The
  // slot is checked against the set's zone count before it indexes p_Slots.
  const u32 slot = set->pst_Model->puc_NumberTable[number];
  // Activity is looked up by slot, so when several numbers name one slot, the first of them
  // decides, whichever number the query used.
  if (slot >= set->uc_NbZones || !COL_IsZoneActive(set, slot)) return nullptr;
  COL_tdst_Zone* zone = plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[slot]);
  if (!zone || !zone->p_Geometry || !(zone->uc_Flags & kZoneQueryable)) return nullptr;
  return zone;
}

const COL_tdst_BoxShape* BoxOf(const COL_tdst_Zone* z) { return static_cast<const COL_tdst_BoxShape*>(z->p_Geometry.get()); }
const COL_tdst_SphereShape* SphereOf(const COL_tdst_Zone* z) {
  return static_cast<const COL_tdst_SphereShape*>(z->p_Geometry.get());
}

bool Scaled(const M* m) { return m->lType & MATH_Ci_Scale; }

// The scale sits in Sx, Sy and Sz beside the axes, so clearing the flag and these fields leaves
// rotation and translation as they were.
M WithoutScale(const M* m) {
  M out = *m;
  out.lType &= ~MATH_Ci_Scale;
  out.Sx = out.Sy = out.Sz = 0.0f;
  return out;
}

// The point carried into the zone owner's frame (its scale dropped when the
// zone ignores it).
V IntoZoneFrame(const COL_tdst_Zone* zone, OBJ_tdst_GameObject* owner, const V& point) {
  const M* m = owner->pst_Matrix.get();
  // The scale has to go before the inversion. The local point then stays in world units, to be
  // compared with zone bounds that are not scaled either.
  M frame = (Scaled(m) && (zone->uc_Flags & COL_C_ZoneFlag_NoScale)) ? WithoutScale(m) : *m;
  M inv;
  MATH_InvertMatrix(&inv, &frame);
  V local;
  MATH_TransformVertex(&local, &inv, &point);
  return local;
}

// A box zone is tested in its owner's frame, where its sides lie along the axes; a sphere zone is
// tested in world space. A zone of another type holds no point.
bool PointInZone(const COL_tdst_Zone* zone, OBJ_tdst_GameObject* owner, const V& point) {
  if (zone->uc_Type == COL_C_ZoneBox) {
    const COL_tdst_BoxShape* b = BoxOf(zone);
    // A box with no extent on one axis holds nothing, and returning here also spares the matrix
    // inversion.
    if (b->st_Min.x == b->st_Max.x || b->st_Min.y == b->st_Max.y || b->st_Min.z == b->st_Max.z) return false;
    const V p = IntoZoneFrame(zone, owner, point);
    // The stored corners may come in either order on each axis, so they are sorted before the
    // comparison.
    const V lo{std::fmin(b->st_Min.x, b->st_Max.x), std::fmin(b->st_Min.y, b->st_Max.y),
               std::fmin(b->st_Min.z, b->st_Max.z)};
    const V hi{std::fmax(b->st_Min.x, b->st_Max.x), std::fmax(b->st_Min.y, b->st_Max.y),
               std::fmax(b->st_Min.z, b->st_Max.z)};
    // Strict on all six sides: a point lying exactly on a face is outside.
    return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
  }
  if (zone->uc_Type == COL_C_ZoneSphere) {
    if (SphereOf(zone)->f_Radius == 0.0f) return false;
    V c, r;
    // For a sphere, COL_ZoneToWorld puts the world centre in c and the scaled radius in r.x.
    COL_ZoneToWorld(zone, owner, &c, &r);
    return SqrDist(point, c) < r.x * r.x;
  }
  return false;
}

// Bounds are strict for a box and a sphere. A cylinder counts its curved side as inside but not
// its end caps: with radius 2, half height 1 and its centre at the origin, (2, 0, 0) is in and (0,
// 0, 1) is out.
bool PointInVolume(const Volume& v, const V& p) {
  switch (v.type) {
    case OBJ_C_BV_AABBox:
      if (v.min.x == v.max.x || v.min.y == v.max.y || v.min.z == v.max.z) return false;
      return p.x > v.min.x && p.x < v.max.x && p.y > v.min.y && p.y < v.max.y && p.z > v.min.z && p.z < v.max.z;
    case OBJ_C_BV_Sphere:
      return v.radius != 0.0f && SqrDist(p, v.centre) < v.radius * v.radius;
    case OBJ_C_BV_Cylinder: {
      if (v.radius == 0.0f) return false;
      // The cylinder stands along z: x and y give the distance from its axis, z the height from
      // its middle.
      const float dx = p.x - v.centre.x, dy = p.y - v.centre.y;
      return dx * dx + dy * dy <= v.radius * v.radius && std::fabs(p.z - v.centre.z) < v.half;
    }
    default:
      Stop("Unknown BV type.");
  }
}

// Visits the live objects of a table; fn returns true to end the walk early and false to go on.
template <class Fn>
void Walk(TAB_tdst_Table* table, Fn fn) {
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(table, fn);
}

// An object's oriented box in the world (scale dropped).
struct Oriented {
  V centre, axes[3], half;
};

// Built from the st_GeoMin and st_GeoMax bounds, not from the st_Min and st_Max that Placed reads.
// Bounds of -1 and 3 on an axis give a local middle of 1 and a half size of 2. The middle goes
// through the matrix, while the half sizes stay in object units because the scale is dropped.
Oriented OrientedOf(OBJ_tdst_GameObject* o) {
  const OBJ_tdst_BV* bv = o->pst_BV.get();
  const M m = WithoutScale(o->pst_Matrix.get());
  Oriented b;
  const V mid = Mid(bv->st_GeoMin, bv->st_GeoMax);
  MATH_TransformVertex(&b.centre, &m, &mid);
  b.axes[0] = m.I;
  b.axes[1] = m.J;
  b.axes[2] = m.K;
  b.half = V{(bv->st_GeoMax.x - bv->st_GeoMin.x) * 0.5f, (bv->st_GeoMax.y - bv->st_GeoMin.y) * 0.5f,
             (bv->st_GeoMax.z - bv->st_GeoMin.z) * 0.5f};
  return b;
}

// The world box of a volume placed by translation.
void WorldBox(OBJ_tdst_GameObject* o, V* mn, V* mx) {
  // A round volume is replaced by the box around it, which reaches further at the corners: a
  // sphere of radius 2 gets corners about 3.46 from its centre. A test on this box can therefore
  // report a hit that the sphere itself would not make.
  const Volume v = Placed(o);
  if (v.type == OBJ_C_BV_AABBox) {
    *mn = v.min;
    *mx = v.max;
    return;
  }
  // Only a cylinder has a height of its own; a sphere reaches its radius along z as well.
  const float h = v.type == OBJ_C_BV_Cylinder ? v.half : v.radius;
  *mn = V{v.centre.x - v.radius, v.centre.y - v.radius, v.centre.z - h};
  *mx = V{v.centre.x + v.radius, v.centre.y + v.radius, v.centre.z + h};
}

// Reads the broad phase's answer for two slots. Boxes overlap only if their intervals overlap on
// all three axes, so one clear bit settles the pair as apart. Without a current world, a broad
// phase or one of the axes, the answer is false.
bool PairBitSet(u32 slotA, u32 slotB) {
  COL_tdst_BroadPhase* bp = WOR_gpst_CurrentWorld ? WOR_gpst_CurrentWorld->pst_BroadPhase : nullptr;
  if (!bp || slotA == slotB) return false;
  // The pair's bit index is split into a 32-bit word and a bit within it: index 70 is bit 6 of
  // word 2.
  const u32 k = COL_PairBitLookup(slotA, slotB);
  for (int axis = 0; axis < 3; ++axis)
    if (!bp->apst_Axis[axis] || !COL_PairBitTest(bp->apst_Axis[axis]->aul_PairBits, k >> 5, k & 31)) return false;
  return true;
}

}  // namespace

namespace {

// The two volumes, placed by translation, meet.
i32 VolumesMeet(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  // Covers the nine type pairs. The mixed cylinder kernels take the cylinder first, so some cases
  // pass b's volume before a's; keep that order when changing a case.
  const Volume va = Placed(a), vb = Placed(b);
  switch (va.type) {
    case OBJ_C_BV_AABBox:
      switch (vb.type) {
        case OBJ_C_BV_AABBox:
          // The boxes are apart only if a gap exists on some axis, so touching counts as meeting:
          // a maximum x of 5 against a minimum x of 5 is a hit.
          return !(va.max.x < vb.min.x || vb.max.x < va.min.x || va.max.y < vb.min.y || vb.max.y < va.min.y ||
                   va.max.z < vb.min.z || vb.max.z < va.min.z);
        case OBJ_C_BV_Sphere: return COL_IsPointInBoxEps(&vb.centre, vb.radius, &va.min, &va.max);
        case OBJ_C_BV_Cylinder: return COL_CylinderHitsBox(&vb.centre, vb.radius, vb.half, &va.min, &va.max);
        default: Stop("Cannot intersect AABBox BV with that type.");
      }
    case OBJ_C_BV_Sphere:
      switch (vb.type) {
        case OBJ_C_BV_AABBox: return COL_IsPointInBoxEps(&va.centre, va.radius, &vb.min, &vb.max);
        case OBJ_C_BV_Sphere: return COL_SphereHitsSphere(&va.centre, va.radius, &vb.centre, vb.radius);
        case OBJ_C_BV_Cylinder: return COL_CylinderHitsSphere(&vb.centre, vb.radius, vb.half, &va.centre, va.radius);
        default: Stop("Cannot intersect spherical BV with that type.");
      }
    case OBJ_C_BV_Cylinder:
      switch (vb.type) {
        case OBJ_C_BV_AABBox: return COL_CylinderHitsBox(&va.centre, va.radius, va.half, &vb.min, &vb.max);
        case OBJ_C_BV_Sphere: return COL_CylinderHitsSphere(&va.centre, va.radius, va.half, &vb.centre, vb.radius);
        case OBJ_C_BV_Cylinder:
          return COL_CylinderHitsCylinder(&va.centre, va.radius, va.half, &vb.centre, vb.radius, vb.half);
        default: Stop("Cannot intersect cylinder BV with that type.");
      }
    default:
      Stop("Unknown BV type");
  }
}

}  // namespace

// Needs both objects active, each with a volume and a matrix; otherwise the answer is 0.
i32 COL_BVIntersect(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  if (!Active(a) || !Active(b) || !HasVolume(a) || !HasVolume(b)) return 0;
  return VolumesMeet(a, b);
}

// The same test as COL_BVIntersect but without the active check, so inactive objects can overlap
// here too.
i32 COL_ObjectsOverlap(OBJ_tdst_GameObject* receiver, OBJ_tdst_GameObject* caster) {
  if (!HasVolume(receiver) || !HasVolume(caster)) return 0;
  return VolumesMeet(receiver, caster);
}

// Works from coarse to fine. The broad phase's pair bits or the translated volumes reject pairs
// that are apart, and only then is an oriented box test made, if one was asked for and the object
// has the bounds for it. An oriented test can thus only narrow the coarse answer, never add a hit
// to it.
i32 COL_BVIntersectOriented(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, i32 bOrientedA, i32 bOrientedB,
                            i32 bBroadPhase) {
  if (!Active(a) || !Active(b) || !HasVolume(a) || !HasVolume(b)) return 0;
  // Only an object with cobs and a slot of 0 or more can be looked up by pair; a negative slot
  // means it has no place in the broad phase.
  auto registered = [](OBJ_tdst_GameObject* o) {
    return (o->ul_StatusFlags & OBJ_C_StatusFlag_HasCobs) && o->w_BroadPhaseSlot >= 0;
  };
  // The pair bits are consulted only if both objects are registered and at least one has the
  // detection flag. Otherwise the request falls back to the direct volume test.
  if (!registered(a) || !registered(b) ||
      !((a->ul_StatusFlags | b->ul_StatusFlags) & OBJ_C_StatusFlag_Detection))
    bBroadPhase = 0;
  // The oriented box comes from the geometric bounds, so an object without this identity flag is
  // treated as not oriented, whatever the caller asked.
  if (!(a->ul_IdentityFlags & OBJ_C_IdentityFlag_GeoBV)) bOrientedA = 0;
  if (!(b->ul_IdentityFlags & OBJ_C_IdentityFlag_GeoBV)) bOrientedB = 0;
  // Puts an object with the detection flag first when only one has it. The orientation requests
  // must change places with the objects, or the wrong box would be turned.
  if (!(a->ul_StatusFlags & OBJ_C_StatusFlag_Detection)) {
    std::swap(a, b);
    std::swap(bOrientedA, bOrientedB);
  }
  if (bBroadPhase) {
    if (!PairBitSet(static_cast<u32>(a->w_BroadPhaseSlot), static_cast<u32>(b->w_BroadPhaseSlot))) return 0;
  } else if (!COL_BVIntersect(a, b)) {
    return 0;
  }
  // With no oriented box left to test, the coarse hit is the final answer.
  if (!bOrientedA && !bOrientedB) return 1;
  // Exactly one box is turned: the other object is reduced to its world box and tested against it.
  if (bOrientedA != bOrientedB) {
    OBJ_tdst_GameObject* turned = bOrientedA ? a : b;
    OBJ_tdst_GameObject* other = bOrientedA ? b : a;
    const Oriented o = OrientedOf(turned);
    V mn, mx;
    WorldBox(other, &mn, &mx);
    return COL_BoxHitsOrientedBox(&mn, &mx, &o.centre, &o.axes[0], &o.axes[1], &o.axes[2], &o.half);
  }
  // Both: the second's box in the first's frame.
  const M ma = WithoutScale(a->pst_Matrix.get()), mb = WithoutScale(b->pst_Matrix.get());
  M inv, rel;
  MATH_InvertMatrix(&inv, &ma);
  // The left matrix applies first: b's frame to the world, then the world to a's frame. Swapping
  // the factors would give a different placement.
  MATH_MulMatrixMatrix(&rel, &mb, &inv);
  rel.lType |= MATH_Ci_Rotation | MATH_Ci_Translation;
  const OBJ_tdst_BV* bva = a->pst_BV.get();
  const OBJ_tdst_BV* bvb = b->pst_BV.get();
  return COL_BoxHitsTransformedBox(&bva->st_GeoMin, &bva->st_GeoMax, &bvb->st_GeoMin, &bvb->st_GeoMax, &rel);
}

// The outputs depend on the zone type: a box gives its low corner in a and its high corner in b,
// while a sphere gives its centre in a and its radius in b.x. The object must have a matrix, as it
// is read without a check.
void COL_ZoneToWorld(const COL_tdst_Zone* zone, OBJ_tdst_GameObject* object, V* a, V* b) {
  const M* m = object->pst_Matrix.get();
  const bool withScale = Scaled(m) && !(zone->uc_Flags & COL_C_ZoneFlag_NoScale);
  if (zone->uc_Type == COL_C_ZoneBox) {
    const COL_tdst_BoxShape* box = BoxOf(zone);
    const V centre = Mid(box->st_Min, box->st_Max);
    const V half{(box->st_Max.x - box->st_Min.x) * 0.5f, (box->st_Max.y - box->st_Min.y) * 0.5f,
                 (box->st_Max.z - box->st_Min.z) * 0.5f};
    V c, h;
    if (withScale) {
      MATH_TransformVertex(&c, m, &centre);
      MATH_TransformVector(&h, m, &half);
    } else {
      MATH_TransformVertexNoScale(&c, m, &centre);
      MATH_TransformVectorNoScale(&h, m, &half);
    }
    // The absolute values keep a at or below b on each axis, even when the rotation or reversed
    // corners make a component negative.
    const V e{std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)};
    *a = Sub(c, e);
    *b = Add(c, e);
    return;
  }
  // Anything that is not a box is read as a sphere, so callers must filter out other zone types
  // beforehand.
  const COL_tdst_SphereShape* s = SphereOf(zone);
  float r = s->f_Radius;
  if (withScale) {
    MATH_TransformVertex(a, m, &s->st_Center);
    V scale;
    MATH_GetScale(&scale, m);
    // A sphere stays a sphere under uneven scale by taking the largest factor: radius 2 with scale
    // (1, 3, 2) becomes 6.
    r *= MATH_Max3(scale.x, scale.y, scale.z);
  } else {
    MATH_TransformVertexNoScale(a, m, &s->st_Center);
  }
  *b = V{r, 0, 0};
}

namespace {

// The point object and the zone object of a two-object zone test.
bool ZoneTest(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, i32 bAIsPoint, u32 number, OBJ_tdst_GameObject** point,
              OBJ_tdst_GameObject** owner, COL_tdst_Zone** zone) {
  // bAIsPoint picks the roles: when set, a gives the point and b the zone, otherwise the reverse.
  // The outputs may be partly written on failure, so they are to be used only after true.
  if (!Active(a) || !Active(b)) return false;
  *point = bAIsPoint ? a : b;
  *owner = bAIsPoint ? b : a;
  if (!(*owner)->pst_Matrix || !(*point)->pst_Matrix) return false;
  *zone = QueryZone(*owner, number);
  return *zone != nullptr;
}

}  // namespace

i32 COL_IsBVCenterInZone(OBJ_tdst_GameObject* a, u32 number, OBJ_tdst_GameObject* b, i32 bAIsPoint) {
  OBJ_tdst_GameObject *point, *owner;
  COL_tdst_Zone* zone;
  // ZoneTest does not ask for a bounding volume on the point object, so that is checked here
  // before its centre is read.
  if (!ZoneTest(a, b, bAIsPoint, number, &point, &owner, &zone) || !point->pst_BV) return 0;
  V centre;
  OBJ_BV_GetWorldCenter(point, &centre);
  return PointInZone(zone, owner, centre);
}

i32 COL_IsPositionInZone(OBJ_tdst_GameObject* a, u32 number, OBJ_tdst_GameObject* b, i32 bAIsPoint) {
  OBJ_tdst_GameObject *point, *owner;
  COL_tdst_Zone* zone;
  if (!ZoneTest(a, b, bAIsPoint, number, &point, &owner, &zone)) return 0;
  // The object's position is the translation of its matrix; no volume is needed on the point
  // object.
  return PointInZone(zone, owner, point->pst_Matrix->T);
}

i32 COL_IsPositionInBV(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, i32 bAIsPoint) {
  if (!Active(a) || !Active(b)) return 0;
  OBJ_tdst_GameObject* point = bAIsPoint ? a : b;
  OBJ_tdst_GameObject* owner = bAIsPoint ? b : a;
  // The owner needs a volume and a matrix, the point object only a matrix.
  if (!HasVolume(owner) || !point->pst_Matrix) return 0;
  return PointInVolume(Placed(owner), point->pst_Matrix->T);
}

// Unlike the two-object tests, this one does not ask for an active object. An object with
// geometric bounds is tested as an oriented box, any other by its translated volume.
i32 COL_IsPointInBV(OBJ_tdst_GameObject* object, const V* point) {
  if (!HasVolume(object)) return 0;
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_GeoBV) {
    const OBJ_tdst_BV* bv = object->pst_BV.get();
    M inv;
    // The whole matrix is inverted, scale included, whereas OrientedOf drops the scale. The bounds
    // can then be used as stored.
    MATH_InvertMatrix(&inv, object->pst_Matrix.get());
    V p;
    MATH_TransformVertex(&p, &inv, point);
    // The point is already local, so the bounds go into a box volume without the translation
    // Placed would add. PointInVolume then applies its usual strict and flat-box rules.
    Volume v{};
    v.type = OBJ_C_BV_AABBox;
    v.min = bv->st_GeoMin;
    v.max = bv->st_GeoMax;
    return PointInVolume(v, p);
  }
  return PointInVolume(Placed(object), *point);
}

// bSwap chooses whose zone is used: 0 tests a's zone against b's volume, anything else b's zone
// against a's volume.
i32 COL_ZoneVsBV(OBJ_tdst_GameObject* a, u32 number, OBJ_tdst_GameObject* b, i32 bSwap) {
  if (!Active(a) || !Active(b)) return 0;
  OBJ_tdst_GameObject* owner = bSwap ? b : a;
  OBJ_tdst_GameObject* other = bSwap ? a : b;
  COL_tdst_Zone* zone = QueryZone(owner, number);
  if (!zone || !owner->pst_Matrix || !HasVolume(other)) return 0;
  const Volume v = Placed(other);
  const M* m = owner->pst_Matrix.get();
  // Must come before COL_ZoneToWorld, which would read any other zone type as a sphere.
  if (zone->uc_Type != COL_C_ZoneBox && zone->uc_Type != COL_C_ZoneSphere) return 0;
  const bool boxZone = zone->uc_Type == COL_C_ZoneBox;
  V za, zb;
  // From here on za is the sphere's world centre and zb.x its world radius; for a box zone both
  // stay unset and must not be read.
  if (!boxZone) COL_ZoneToWorld(zone, owner, &za, &zb);
  switch (v.type) {
    case OBJ_C_BV_AABBox:
      if (boxZone) return COL_BoxHitsTransformedBox(&v.min, &v.max, &BoxOf(zone)->st_Min, &BoxOf(zone)->st_Max, m);
      return COL_IsPointInBoxEps(&za, zb.x, &v.min, &v.max);
    case OBJ_C_BV_Sphere:
      if (boxZone) {
        V c0, c1, closest;
        MATH_TransformVertex(&c0, m, &BoxOf(zone)->st_Min);
        MATH_TransformVertex(&c1, m, &BoxOf(zone)->st_Max);
        return COL_SphereBoxClosestPoint(&v.centre, v.radius, &c0, &c1, &closest);
      }
      return COL_SphereHitsSphere(&v.centre, v.radius, &za, zb.x);
    case OBJ_C_BV_Cylinder:
      if (boxZone) {
        // The cylinder is replaced by its surrounding box for this pair, so a box zone near a
        // corner can hit outside the round side: at radius 1 that corner is about 1.41 from the
        // axis.
        const V mn{v.centre.x - v.radius, v.centre.y - v.radius, v.centre.z - v.half};
        const V mx{v.centre.x + v.radius, v.centre.y + v.radius, v.centre.z + v.half};
        return COL_BoxHitsTransformedBox(&mn, &mx, &BoxOf(zone)->st_Min, &BoxOf(zone)->st_Max, m);
      }
      return COL_CylinderHitsSphere(&v.centre, v.radius, v.half, &za, zb.x);
    default:
      Stop("Unknown BV type");
  }
}

i32 COL_ZoneVsZone(OBJ_tdst_GameObject* a, u32 numberA, u32 numberB, OBJ_tdst_GameObject* b) {
  if (!Active(a) || !Active(b) || !a->pst_Matrix || !b->pst_Matrix) return 0;
  COL_tdst_Zone* za = QueryZone(a, numberA);
  COL_tdst_Zone* zb = QueryZone(b, numberB);
  if (!za || !zb) return 0;
  // Packs both types into one number, a's in the high digit: with box 1 and sphere 2, 17 is box
  // against box, 18 box against sphere, 33 sphere against box and 34 sphere against sphere. Pairs
  // with another type reach the final return of 0.
  const u32 kind = za->uc_Type * 16u + zb->uc_Type;
  if (kind == 17) {
    const M ma = *a->pst_Matrix.get();
    M inv, rel;
    MATH_InvertMatrix(&inv, &ma);
    // Carries b's box into a's frame, where a's box can be used with its stored corners.
    MATH_MulMatrixMatrix(&rel, b->pst_Matrix.get(), &inv);
    return COL_BoxHitsTransformedBox(&BoxOf(za)->st_Min, &BoxOf(za)->st_Max, &BoxOf(zb)->st_Min, &BoxOf(zb)->st_Max,
                                     &rel);
  }
  if (kind == 18 || kind == 33) {
    // Both mixed orders share one path: the zones and their owners are sorted into box and sphere,
    // and must be picked together so that each shape keeps its own matrix.
    const bool boxIsA = kind == 18;
    const COL_tdst_Zone* box = boxIsA ? za : zb;
    const COL_tdst_Zone* sphere = boxIsA ? zb : za;
    OBJ_tdst_GameObject* boxOwner = boxIsA ? a : b;
    OBJ_tdst_GameObject* sphereOwner = boxIsA ? b : a;
    const M* mb = boxOwner->pst_Matrix.get();
    const M* ms = sphereOwner->pst_Matrix.get();
    V lo = BoxOf(box)->st_Min, hi = BoxOf(box)->st_Max;
    const COL_tdst_SphereShape* s = SphereOf(sphere);
    float r = s->f_Radius;
    V centre;
    M inv;
    if (Scaled(mb)) {
      if (!(box->uc_Flags & COL_C_ZoneFlag_NoScale)) {
        V scale;
        MATH_GetScale(&scale, mb);
        // The box is scaled instead of the sphere's position: the frame inverted below has no
        // scale, so the sphere's distance and radius stay in world units. A corner at x = 1 with
        // scale 3 is compared at 3.
        lo = V{lo.x * scale.x, lo.y * scale.y, lo.z * scale.z};
        hi = V{hi.x * scale.x, hi.y * scale.y, hi.z * scale.z};
      }
      const M frame = WithoutScale(mb);
      MATH_InvertMatrix(&inv, &frame);
      if (sphere->uc_Flags & COL_C_ZoneFlag_NoScale) {
        MATH_TransformVertexNoScale(&centre, ms, &s->st_Center);
      } else {
        MATH_TransformVertex(&centre, ms, &s->st_Center);
        r *= MATH_GetMaxScale(ms);
      }
    } else {
      MATH_InvertMatrix(&inv, mb);
      MATH_TransformVertex(&centre, ms, &s->st_Center);
    }
    V local, closest;
    MATH_TransformVertex(&local, &inv, &centre);
    // Reversed corners or a negative scale can leave lo above hi, so the two are sorted again
    // before the closest-point test.
    const V mn{std::fmin(lo.x, hi.x), std::fmin(lo.y, hi.y), std::fmin(lo.z, hi.z)};
    const V mx{std::fmax(lo.x, hi.x), std::fmax(lo.y, hi.y), std::fmax(lo.z, hi.z)};
    return COL_SphereBoxClosestPoint(&local, r, &mn, &mx, &closest);
  }
  if (kind == 34) {
    V ca, ra, cb, rb;
    COL_ZoneToWorld(za, a, &ca, &ra);
    COL_ZoneToWorld(zb, b, &cb, &rb);
    return COL_SphereHitsSphere(&ca, ra.x, &cb, rb.x);
  }
  return 0;
}

// Walks one of the world's tables and writes the objects that pass the criterion and the test
// chosen by code to out, in table order. Returns how many were written; bad pointers or a capacity
// of 0 or less give 0.
i32 COL_QueryObjects(OBJ_tdst_GameObject* object, u32 include, u32 exclude, i32 criterion, u32 zone,
                     WOR_tdst_World* world, OBJ_tdst_GameObject** out, u8 code, i32 capacity) {
  if (!object || !world || !out || capacity <= 0) return 0;
  // Codes outside 238, 239 and 250 to 255 are the candidate's zone number for a zone against zone
  // test. QueryZone accepts numbers up to 15, so higher ones find nothing.
  const bool zoneCode = code <= 237 || (code >= 240 && code <= 249);
  if (zoneCode && !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDE)) return 0;
  // These are the codes that test a zone of the candidate, so only the table of zone objects is
  // walked; the others need just the candidate's volume or position.
  const bool detectionTable = zoneCode || code == 254 || code == 250 || code == 238;
  TAB_tdst_Table* table = detectionTable ? &world->st_ZDEObjects : &world->st_ActiveObjects;
  // At most 255 results are written even into a larger array: a capacity of 1000 still stops at
  // 255.
  const i32 limit = capacity < 255 ? capacity : 255;
  i32 n = 0;
  Walk(table, [&](OBJ_tdst_GameObject* b) {
    // Objects that are not ready are passed over, and the asking object never finds itself.
    if (!(b->ul_StatusFlags & OBJ_C_StatusFlag_Ready) || b == object) return false;
    if (!AI_ObjectCriterionTest(b, include, exclude, criterion)) return false;
    i32 hit = 0;
    switch (code) {
      case 255: hit = COL_ZoneVsBV(object, zone, b, 0); break;
      case 254: hit = COL_ZoneVsBV(object, zone, b, 1); break;
      // The last argument turns the test round: 253 asks whether the candidate's position is in
      // the asking object's volume, 252 whether the asking object's position is in the
      // candidate's.
      case 253: hit = COL_IsPositionInBV(object, b, 0); break;
      case 252: hit = COL_IsPositionInBV(object, b, 1); break;
      case 251: hit = COL_IsPositionInZone(object, zone, b, 0); break;
      case 250: hit = COL_IsPositionInZone(object, zone, b, 1); break;
      case 239: hit = COL_IsBVCenterInZone(object, zone, b, 0); break;
      case 238: hit = COL_IsBVCenterInZone(object, zone, b, 1); break;
      default: hit = COL_ZoneVsZone(object, zone, code, b); break;
    }
    if (hit) out[n++] = b;
    return n >= limit;
  });
  return n;
}

// Returns the first match in table order, not the nearest one, and null if there is none. The
// point itself must not be null.
OBJ_tdst_GameObject* COL_FindObjectNearPoint(WOR_tdst_World* world, const V* point, float radius, u32 include,
                                             u32 exclude, i32 criterion) {
  if (!world) return nullptr;
  OBJ_tdst_GameObject* found = nullptr;
  Walk(&world->st_ActiveObjects, [&](OBJ_tdst_GameObject* o) {
    if (!o->pst_Matrix || !AI_ObjectCriterionTest(o, include, exclude, criterion)) return false;
    // Comparing squares avoids a square root. The bound is strict, so a radius of 0 finds nothing,
    // not even an object exactly at the point.
    if (!(SqrDist(o->pst_Matrix->T, *point) < radius * radius)) return false;
    found = o;
    return true;
  });
  return found;
}

// Follows the display list, so results come in its order. An object whose uc_Fade is 0 is left
// out, and a capacity of 0 or less ends the loop before it writes.
i32 COL_ListDisplayedObjects(WOR_tdst_World* world, u32 include, u32 exclude, i32 criterion,
                             OBJ_tdst_GameObject** out, i32 capacity) {
  if (!world || !out) return 0;
  i32 n = 0;
  for (LST_tdst_Node* node = world->st_DisplayList.pst_Head.get(); node && n < capacity; node = node->pst_Next.get()) {
    auto* o = static_cast<OBJ_tdst_GameObject*>(LST_p_Item(node));
    if (o && o->uc_Fade && AI_ObjectCriterionTest(o, include, exclude, criterion)) out[n++] = o;
  }
  return n;
}

// p1 and p2 are in a's frame. The segment is placed by a's reference matrix and by its current
// one, and the surface swept between the two is tested against b's zone. A zone crossed during the
// move is thus found even if neither placement touches it: a segment from (0, 0) to (1, 0) moving
// 4 along y covers the whole 1 by 4 rectangle, including y = 2.
i32 COL_SegmentSweepHitsZone(OBJ_tdst_GameObject* a, const V* p1, const V* p2, OBJ_tdst_GameObject* b, u32 number) {
  COL_tdst_ZoneSet* set = COL_GetZoneSet(a);
  if (!set || !set->pst_RefMatrix || !a->pst_Matrix || !b || !b->pst_Matrix) return 0;
  COL_tdst_Zone* zone = QueryZone(b, number);
  if (!zone) return 0;
  M inv, before, now;
  // Both placements use b's current inverse, so only a's movement forms the sweep; b's own motion
  // is not counted.
  MATH_InvertMatrix(&inv, b->pst_Matrix.get());
  MATH_MulMatrixMatrix(&before, set->pst_RefMatrix.get(), &inv);
  MATH_MulMatrixMatrix(&now, a->pst_Matrix.get(), &inv);
  // e and f are the segment's ends before the move, g and h the same ends now. The four-sided
  // patch is split along e to h into the triangles e, f, h and g, e, h, and a hit on either is
  // enough.
  V e, f, g, h;
  MATH_TransformVertex(&e, &before, p1);
  MATH_TransformVertex(&f, &before, p2);
  MATH_TransformVertex(&g, &now, p1);
  MATH_TransformVertex(&h, &now, p2);
  if (zone->uc_Type == COL_C_ZoneBox) {
    const COL_tdst_BoxShape* box = BoxOf(zone);
    const V mn{std::fmin(box->st_Min.x, box->st_Max.x), std::fmin(box->st_Min.y, box->st_Max.y),
               std::fmin(box->st_Min.z, box->st_Max.z)};
    const V mx{std::fmax(box->st_Min.x, box->st_Max.x), std::fmax(box->st_Min.y, box->st_Max.y),
               std::fmax(box->st_Min.z, box->st_Max.z)};
    return COL_TriangleHitsBox(&mn, &mx, &e, &f, &h) || COL_TriangleHitsBox(&mn, &mx, &g, &e, &h);
  }
  if (zone->uc_Type == COL_C_ZoneSphere) {
    const COL_tdst_SphereShape* s = SphereOf(zone);
    return COL_SphereHitsTriangle(&s->st_Center, s->f_Radius, &e, &f, &h) ||
           COL_SphereHitsTriangle(&s->st_Center, s->f_Radius, &g, &e, &h);
  }
  return 0;
}

// Runs the sweep test against each other zone object that passes the criterion, using the same
// zone number for all of them. The walk stops as soon as out is full.
i32 COL_ListObjectsCrossingSegment(WOR_tdst_World* world, OBJ_tdst_GameObject* object, const V* p1, const V* p2,
                                   u32 number, u32 include, u32 exclude, i32 criterion, OBJ_tdst_GameObject** out,
                                   i32 capacity) {
  if (!world || !object || !out || capacity <= 0 || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDE)) return 0;
  i32 n = 0;
  Walk(&world->st_ZDEObjects, [&](OBJ_tdst_GameObject* b) {
    if (b == object || !AI_ObjectCriterionTest(b, include, exclude, criterion)) return false;
    if (COL_SegmentSweepHitsZone(object, p1, p2, b, number)) out[n++] = b;
    return n >= capacity;
  });
  return n;
}

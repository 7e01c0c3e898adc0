// Object queries of scripts: positions, volume centres, volumes and zones of
// two objects against each other, the objects of the world that pass such a
// test, and segments crossing zones.
#include <cmath>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_col_frame.h"
#include "ai/library/ai_msg.h"
#include "base/tab/table.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_query.h"
#include "collision/col/col_res.h"
#include "engine/obj/obj.h"

using namespace ailib;
using namespace ailib::col;

namespace {

using V = MATH_tdst_Vector;

constexpr u32 kZoneIdentity = OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE;
constexpr u8 kZoneQueryable = 0x04;
// Cap on a result list whatever the array's size: an array of 1000 entries gets at most 255
// objects.
constexpr i32 kMaxResults = 255;

bool Active(const OBJ_tdst_GameObject* o) { return o && (o->ul_StatusFlags & OBJ_C_StatusFlag_Active); }

// Zone n of an object with zones when it exists, its activation bit is set
// and it takes part in tests.
COL_tdst_Zone* TestedZone(OBJ_tdst_GameObject* o, i32 n) {
  // The range test must come before the shift below: the activation mask is read for zones 0 to 15
  // only, and a negative or very large n would make 1u << n undefined. Callers may hand over a
  // script's number as it is.
  if (!o || !(o->ul_IdentityFlags & kZoneIdentity) || n < 0 || n > 15) return nullptr;
  COL_tdst_ZoneSet* set = COL_GetZoneSet(o);
  if (!set || !(set->uw_ActivationMask & (1u << n))) return nullptr;
  COL_tdst_Zone* zone = COL_GetZoneByNumber(o, static_cast<u32>(n), nullptr);
  return zone && (zone->uc_Flags & kZoneQueryable) ? zone : nullptr;
}

// The segment p-q meets the box (strictly inside somewhere along it).
bool SegmentMeetsBox(const V& p, const V& q, const V& lo, const V& hi) {
  // A box without thickness on some axis has no inside, so nothing can meet it. The corners must
  // come in sorted.
  if (!(lo.x < hi.x && lo.y < hi.y && lo.z < hi.z)) return false;
  const float a[3] = {p.x, p.y, p.z};
  const float d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
  const float mn[3] = {lo.x, lo.y, lo.z};
  const float mx[3] = {hi.x, hi.y, hi.z};
  // t0 and t1 bound the part of the segment, as fractions from p to q, that lies between the faces
  // of the axes handled so far. With p.x = 0, q.x = 10 and a box from 2 to 4 along x, they become
  // 0.2 and 0.4.
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // Without movement on this axis the divisions below would be by zero, so the start alone
    // decides: strictly between the faces leaves t0 and t1 as they are, anything else is a miss. A
    // segment of length zero thus becomes a point test.
    if (d[i] == 0.0f) {
      if (!(a[i] > mn[i] && a[i] < mx[i])) return false;
      continue;
    }
    float ta = (mn[i] - a[i]) / d[i];
    float tb = (mx[i] - a[i]) / d[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    // Equal bounds mean the segment only touches an edge or a corner, or ends on a face; none of
    // these is a crossing.
    if (!(t0 < t1)) return false;
  }
  return true;
}

// The segment p-q passes strictly within the radius of the centre.
bool SegmentMeetsSphere(const V& p, const V& q, const V& c, float r) {
  if (!(r > 0.0f)) return false;
  const V d{q.x - p.x, q.y - p.y, q.z - p.z};
  const V w{c.x - p.x, c.y - p.y, c.z - p.z};
  const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
  float t = dd > 0.0f ? (w.x * d.x + w.y * d.y + w.z * d.z) / dd : 0.0f;
  // Clamping keeps the nearest point on the segment. With p = (0,0,0), q = (10,0,0), centre
  // (12,1,0) and radius 2, t drops from 1.2 to 1 and the squared distance is 4 + 1 = 5, not below
  // 4: no crossing, although the endless line passes at distance 1.
  t = std::min(1.0f, std::max(0.0f, t));
  const V e{p.x + d.x * t - c.x, p.y + d.y * t - c.y, p.z + d.z * t - c.z};
  return e.x * e.x + e.y * e.y + e.z * e.z < r * r;
}

// p and q must already be in the zone's own frame, since they are compared directly with its
// corners or centre. Zone types other than box and sphere count as not crossed.
bool SegmentMeetsZone(const COL_tdst_Zone* zone, const V& p, const V& q) {
  if (zone->uc_Type == COL_C_ZoneBox) {
    const auto* b = static_cast<const COL_tdst_BoxShape*>(zone->p_Geometry.get());
    // The corners may be stored in either order on each axis; unsorted, SegmentMeetsBox would
    // reject the box as empty.
    const V lo{std::fmin(b->st_Min.x, b->st_Max.x), std::fmin(b->st_Min.y, b->st_Max.y),
               std::fmin(b->st_Min.z, b->st_Max.z)};
    const V hi{std::fmax(b->st_Min.x, b->st_Max.x), std::fmax(b->st_Min.y, b->st_Max.y),
               std::fmax(b->st_Min.z, b->st_Max.z)};
    return SegmentMeetsBox(p, q, lo, hi);
  }
  if (zone->uc_Type == COL_C_ZoneSphere) {
    const auto* s = static_cast<const COL_tdst_SphereShape*>(zone->p_Geometry.get());
    return SegmentMeetsSphere(p, q, s->st_Center, s->f_Radius);
  }
  return false;
}

// Stores a list of objects in the array variable.
i32 Store(u8* array, const std::vector<OBJ_tdst_GameObject*>& found, i32 n) {
  // n must not exceed found or the array's entries. Entries from n on keep their old contents, so
  // scripts must go by the returned count.
  for (i32 i = 0; i < n; ++i) SetObject(array, i, found[static_cast<size_t>(i)]);
  return n;
}

// Common path of the handlers that query by code: COL_QueryObjects fills a temporary list sized
// from the array variable, and Store copies the hits. The temporary is needed because the array
// holds 4-byte object words, not pointers.
i32 Query(OBJ_tdst_GameObject* object, u8* array, i32 d, i32 code, const Criterion& c) {
  const i32 room = std::min(Dim(array), kMaxResults);
  const u8 kind = static_cast<u8>(code & 0xFF);
  const bool zoneFree = kind == 252 || kind == 253;
  // Kinds 252 and 253 skip the range test on d, the others need a zone from 0 to 15. The kind is
  // the low byte of code, so 0x1FE acts as 254. An array variable without entries ends here with
  // 0.
  if (room <= 0 || (!zoneFree && (d < 0 || d > 15))) return 0;
  std::vector<OBJ_tdst_GameObject*> found(static_cast<size_t>(room));
  const i32 n = COL_QueryObjects(object, c.include, c.exclude, c.number, static_cast<u32>(d), World(), found.data(), kind,
                                 room);
  return Store(array, found, n);
}

}  // namespace

i32 AI_EvalFunc_COLZDEIntersect_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other, i32 a, i32 b) {
  if (!other || a < 0 || a > 15 || b < 0 || b > 15) return 0;
  return COL_ZoneVsZone(object, static_cast<u32>(a), static_cast<u32>(b), other);
}

i32 AI_EvalFunc_COLIsInBV_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other) {
  return object && other ? COL_IsPositionInBV(object, other, 0) : 0;
}

i32 AI_EvalFunc_COLIsInBVOf_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other) {
  return object && other ? COL_IsPositionInBV(object, other, 1) : 0;
}

i32 AI_EvalFunc_COLIsPointInBV_C(OBJ_tdst_GameObject* object, const V* point) {
  return object ? COL_IsPointInBV(object, point) : 0;
}

// Takes a and b in the object's own frame and tests in the frame of other, where the zone's
// geometry is given. Two paths count: the segment a-b as placed by the object's reference matrix,
// and the way of a between its current and its reference placement, which catches a point that
// passed through the zone in between.
i32 AI_COLSegmentCrossesZDE(OBJ_tdst_GameObject* object, const V* a, const V* b, OBJ_tdst_GameObject* other, i32 n) {
  if (!Active(object) || !Active(other) || !(object->ul_IdentityFlags & kZoneIdentity)) return 0;
  COL_tdst_Zone* zone = TestedZone(other, n);
  COL_tdst_ZoneSet* set = COL_GetZoneSet(object);
  if (!zone || !set || !set->pst_RefMatrix || !object->pst_Matrix || !other->pst_Matrix) return 0;
  MATH_tdst_Matrix inv, before, now;
  MATH_InvertMatrix(&inv, OBJ_pst_GetAbsoluteMatrix(other));
  MATH_MulMatrixMatrix(&before, set->pst_RefMatrix.get(), &inv);
  MATH_MulMatrixMatrix(&now, OBJ_pst_GetAbsoluteMatrix(object), &inv);
  V a1, b1, a2;
  MATH_TransformVertex(&a1, &before, a);
  MATH_TransformVertex(&b1, &before, b);
  MATH_TransformVertex(&a2, &now, a);
  // While the object's matrix still equals its reference matrix, a2 is the same point as a1, and
  // the second test only asks whether a lies inside the zone.
  return SegmentMeetsZone(zone, a1, b1) || SegmentMeetsZone(zone, a2, a1) ? 1 : 0;
}

i32 AI_EvalFunc_COLQueryObjects_C(OBJ_tdst_GameObject* object, u8* array, i32 d, i32 code, i32 include, i32 exclude,
                                  i32 criterion) {
  return Query(object, array, d, code, Criterion{static_cast<u32>(include), static_cast<u32>(exclude), criterion});
}

i32 AI_EvalFunc_COLQueryObjectsByZDE_C(OBJ_tdst_GameObject* object, u8* array, i32 d, i32 include, i32 exclude,
                                       i32 criterion) {
  return AI_EvalFunc_COLQueryObjects_C(object, array, d, 254, include, exclude, criterion);
}

// Walks the world's ZDE table and stores, in table order, the objects whose zone n the segment
// crosses, until the room is used up. a and b are in the frame of object, as
// AI_COLSegmentCrossesZDE expects.
i32 AI_EvalFunc_COLGetObjectsCrossingSegment_C(OBJ_tdst_GameObject* object, u8* array, i32 count, const V* a,
                                               const V* b, i32 n, i32 include, i32 exclude, i32 criterion) {
  const i32 room = std::min(Room(array, count), kMaxResults);
  WOR_tdst_World* world = World();
  if (room <= 0 || !object || !world || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDE)) return 0;
  TAB_tdst_Table* table = &world->st_ZDEObjects;
  if (!table->pul_Base) return 0;
  i32 stored = 0;
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table); e < TAB_pst_KeyNext(table) && stored < room; ++e) {
    // Empty slots and zero keys hold no object and must be passed over before the key is turned
    // into a pointer.
    if (TAB_IsEmptyEntry(e->ul_Key) || !e->ul_Key) continue;
    auto* o = plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key);
    if (o == object || !(o->ul_StatusFlags & OBJ_C_StatusFlag_Ready)) continue;
    // The criterion goes first because the crossing test costs a matrix inversion and two products
    // for a candidate that reaches it.
    if (!AI_ObjectCriterionTest(o, static_cast<u32>(include), static_cast<u32>(exclude), criterion)) continue;
    if (AI_COLSegmentCrossesZDE(object, a, b, o, n)) SetObject(array, stored++, o);
  }
  return stored;
}

// ---------------------------------------------------------------------------
// Handlers

namespace {

// (object, other, zone number) -> 0 or 1.
template <i32 (*F)(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, i32)>
AI_tdst_Node* PairWithZone(AI_tdst_Node* node) {
  // Arguments are taken last first, each into its own local: C++ leaves open the order in which a
  // call's arguments are evaluated, so two takes inside one call could swap them.
  const i32 d = AI_TakeInt();
  OBJ_tdst_GameObject* other = TakeObject();
  OBJ_tdst_GameObject* o = TakeApplied();
  // A missing object or a bad zone number still pushes 0, so the script finds a result on the
  // stack either way. The check also covers the casts to u32 in the three functions below.
  AI_PushInt(o && other && d >= 0 && d <= 15 ? F(o, other, d) : 0);
  return Next(node);
}

i32 ZoneMeetsBV(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other, i32 d) {
  return COL_ZoneVsBV(o, static_cast<u32>(d), other, 0);
}
i32 PositionInZone(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other, i32 d) {
  return COL_IsPositionInZone(o, static_cast<u32>(d), other, 0);
}
i32 CentreInZone(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other, i32 d) {
  return COL_IsBVCenterInZone(o, static_cast<u32>(d), other, 0);
}

// A list query with a zone argument and a fixed code.
template <i32 kCode>
AI_tdst_Node* QueryByCode(AI_tdst_Node* node) {
  const Criterion c = TakeCriterion();
  const i32 d = AI_TakeInt();
  u8* array = TakeRef();
  AI_PushInt(Query(TakeApplied(), array, d, kCode, c));
  return Next(node);
}

// A list query without a zone argument (zone 0).
template <i32 kCode>
AI_tdst_Node* QueryByCodeNoZone(AI_tdst_Node* node) {
  // Meant for kinds 252 and 253, which Query accepts without a zone; with another code, zone 0
  // would be searched.
  const Criterion c = TakeCriterion();
  u8* array = TakeRef();
  AI_PushInt(Query(TakeApplied(), array, 0, kCode, c));
  return Next(node);
}

}  // namespace

H(COLZDEIntersect) {
  const i32 b = AI_TakeInt();
  const i32 a = AI_TakeInt();
  OBJ_tdst_GameObject* other = TakeObject();
  AI_PushInt(AI_EvalFunc_COLZDEIntersect_C(TakeApplied(), other, a, b));
  return Next(node);
}
H(COLZDEMeetsBV) { return PairWithZone<ZoneMeetsBV>(node); }
H(COLIsPositionInZDE) { return PairWithZone<PositionInZone>(node); }
H(COLIsBVCenterInZDE) { return PairWithZone<CentreInZone>(node); }
H(COLIsInBV) {
  OBJ_tdst_GameObject* other = TakeObject();
  AI_PushInt(AI_EvalFunc_COLIsInBV_C(TakeApplied(), other));
  return Next(node);
}
H(COLIsInBVOf) {
  OBJ_tdst_GameObject* other = TakeObject();
  AI_PushInt(AI_EvalFunc_COLIsInBVOf_C(TakeApplied(), other));
  return Next(node);
}
H(COLIsPointInBV) {
  const V point = TakeVector();
  AI_PushInt(AI_EvalFunc_COLIsPointInBV_C(TakeApplied(), &point));
  return Next(node);
}
H(COLSegmentCrossesZDE) {
  const i32 n = AI_TakeInt();
  OBJ_tdst_GameObject* other = TakeObject();
  const V b = TakeVector();
  const V a = TakeVector();
  AI_PushInt(AI_COLSegmentCrossesZDE(TakeApplied(), &a, &b, other, n));
  return Next(node);
}
H(COLQueryObjects) {
  const Criterion c = TakeCriterion();
  const i32 code = AI_TakeInt();
  const i32 d = AI_TakeInt();
  u8* array = TakeRef();
  AI_PushInt(Query(TakeApplied(), array, d, code, c));
  return Next(node);
}
H(COLQueryObjectsBVInZDE) { return QueryByCode<255>(node); }
H(COLQueryObjectsByZDE) { return QueryByCode<254>(node); }
H(COLQueryObjectsPosInZDE) { return QueryByCode<251>(node); }
H(COLQueryObjectsZDEHasPos) { return QueryByCode<250>(node); }
H(COLQueryObjectsCenterInZDE) { return QueryByCode<239>(node); }
H(COLQueryObjectsZDEHasCenter) { return QueryByCode<238>(node); }
H(COLQueryObjectsPosInBV) { return QueryByCodeNoZone<253>(node); }
H(COLQueryObjectsBVHasPos) { return QueryByCodeNoZone<252>(node); }
H(COLGetObjectsCrossingSegment) {
  const Criterion c = TakeCriterion();
  const i32 n = AI_TakeInt();
  const V b = TakeVector();
  const V a = TakeVector();
  const i32 count = AI_TakeInt();
  u8* array = TakeRef();
  AI_PushInt(AI_EvalFunc_COLGetObjectsCrossingSegment_C(TakeApplied(), array, count, &a, &b, n, static_cast<i32>(c.include),
                                                        static_cast<i32>(c.exclude), c.number));
  return Next(node);
}
H(COLFindObjectNear) {
  const Criterion c = TakeCriterion();
  const float radius = AI_TakeFloat();
  const V point = TakeVector();
  // Taken and dropped: the search starts from the point and needs no object, but the argument
  // still has to be consumed.
  TakeApplied();
  PushObject(COL_FindObjectNearPoint(World(), &point, radius, c.include, c.exclude, c.number));
  return Next(node);
}
H(COLGetDisplayedObjects) {
  const Criterion c = TakeCriterion();
  u8* array = TakeRef();
  TakeApplied();
  const i32 room = std::min(Dim(array), kMaxResults);
  i32 n = 0;
  if (room > 0) {
    std::vector<OBJ_tdst_GameObject*> found(static_cast<size_t>(room));
    n = Store(array, found, COL_ListDisplayedObjects(World(), c.include, c.exclude, c.number, found.data(), room));
  }
  AI_PushInt(n);
  return Next(node);
}

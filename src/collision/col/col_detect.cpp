// Detection lists: the line events of the world's collision objects that a
// sphere, an oriented box or a parallelogram meets, and the queries the
// scripts make on them.
#include <cmath>
#include <cstring>

#include "base/math/math.h"
#include "base/tab/table.h"
#include "collision/col/col_intersect.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

using V = MATH_tdst_Vector;

// Tolerance on each axis separately, so it describes a cube and not a sphere: points 0.09 apart on
// all three axes still match, though they lie about 0.16 apart, while 0.11 on a single axis is
// already too far.
constexpr float kChainTolerance = 0.1f;

bool Within(const V& a, const V& b) {
  return std::fabs(a.x - b.x) <= kChainTolerance && std::fabs(a.y - b.y) <= kChainTolerance &&
         std::fabs(a.z - b.z) <= kChainTolerance;
}

// Gives null both for a missing object and for one without a matrix. Callers choose what that
// means: ToWorld takes the coordinates as they are, while COL_DetectBoxLocal and
// COL_DetectParallelogramLocal give up.
const MATH_tdst_Matrix* MatrixOf(OBJ_tdst_GameObject* object) {
  return object && object->pst_Matrix ? OBJ_pst_GetAbsoluteMatrix(object) : nullptr;
}

void ToWorld(OBJ_tdst_GameObject* object, const V* local, V* out) {
  if (const MATH_tdst_Matrix* m = MatrixOf(object)) MATH_TransformVertex(out, m, local);
  else *out = *local;
}

}  // namespace

// ---------------------------------------------------------------------------
// The list record.

void COL_tdst_DetectionList::Init(OBJ_tdst_GameObject* owner, u32 kind) {
  // Clearing the whole array also drops the reversed flags and pointers left by the previous
  // query, not just the count.
  std::memset(static_cast<void*>(ast_Entries), 0, sizeof ast_Entries);
  ul_Count = 0;
  pst_Owner = owner;
  ul_Kind = kind;
}

// Init has to come with every refill, as it resets the count that Add appends at. The shape is
// copied, so the caller's sphere need not outlive the call.
void COL_tdst_DetectionList::InitSphere(OBJ_tdst_GameObject* owner, const COL_tdst_DetectSphere* sphere) {
  Init(owner, COL_C_DetectKindSphere);
  st_Sphere = *sphere;
}

void COL_tdst_DetectionList::InitBox(OBJ_tdst_GameObject* owner, const COL_tdst_OrientedBox* box) {
  Init(owner, COL_C_DetectKindBox);
  st_Box = *box;
}

void COL_tdst_DetectionList::InitParallelogram(OBJ_tdst_GameObject* owner, const COL_tdst_Parallelogram* face) {
  Init(owner, COL_C_DetectKindParallelogram);
  st_Parallelogram = *face;
}

// Appends with clear flags, so a new segment reads from st_A to st_B until a chaining or orienting
// call turns it. A full list refuses the entry and returns 0, leaving the earlier ones untouched.
// Only the pointers are kept: the object and its line event must outlive the entry.
i32 COL_tdst_DetectionList::Add(OBJ_tdst_GameObject* object, COL_CLineEvent* volume) {
  if (ul_Count >= COL_C_DetectMax) return 0;
  COL_tdst_DetectEntry& e = ast_Entries[ul_Count++];
  e.ul_Flags = 0;
  e.pst_Object = object;
  e.pst_Volume = volume;
  return 1;
}

const COL_tdst_DetectEntry* COL_tdst_DetectionList::Entry(i32 entry) const {
  // The sign test precedes the cast, since -1 as a u32 would be a huge index. A count beyond the
  // array's capacity marks the list as unusable, and then no entry at all is given out.
  if (entry < 0 || static_cast<u32>(entry) >= ul_Count || ul_Count > COL_C_DetectMax) return nullptr;
  const COL_tdst_DetectEntry* e = &ast_Entries[entry];
  return e->pst_Volume ? e : nullptr;
}

// Stricter gate than Entry. The queries that read end points go through it, while GetKind,
// GetFlags, GetDirection, GetRadius and GetData accept an entry of any kind.
bool COL_tdst_DetectionList::IsSegment(i32 entry) const {
  const COL_tdst_DetectEntry* e = Entry(entry);
  return e && e->pst_Volume->GetKind() == COL_C_LineEventKind;
}

// A zero kind or zero flags means no filter. Otherwise one shared bit is enough: flags 6 accepts
// an event with flags 2. Since IsSegment comes first, a non-zero kind other than
// COL_C_LineEventKind matches nothing.
bool COL_tdst_DetectionList::Matches(i32 entry, i32 kind, u32 flags) const {
  if (!IsSegment(entry)) return false;
  const COL_CLineEvent* v = ast_Entries[entry].pst_Volume;
  if (kind && v->GetKind() != kind) return false;
  if (flags && !(v->GetFlags() & flags)) return false;
  return true;
}

// Gives the ends in stored order and ignores the reversed flag; GetSegmentEnd is the one that
// honours it. The entry is not checked here, so callers must have validated it with IsSegment or
// Entry.
void COL_tdst_DetectionList::WorldEnds(i32 entry, V* a, V* b) const {
  const COL_tdst_DetectEntry& e = ast_Entries[entry];
  ToWorld(e.pst_Object, &e.pst_Volume->st_A, a);
  ToWorld(e.pst_Object, &e.pst_Volume->st_B, b);
}

OBJ_tdst_GameObject* COL_tdst_DetectionList::GetObject(i32 entry) const {
  const COL_tdst_DetectEntry* e = Entry(entry);
  return e ? e->pst_Object : nullptr;
}

i32 COL_tdst_DetectionList::GetKind(i32 entry) const {
  const COL_tdst_DetectEntry* e = Entry(entry);
  return e ? e->pst_Volume->GetKind() : 0;
}

u32 COL_tdst_DetectionList::GetFlags(i32 entry) const {
  const COL_tdst_DetectEntry* e = Entry(entry);
  return e ? e->pst_Volume->GetFlags() : 0;
}

i32 COL_tdst_DetectionList::GetNearestPointTo(i32 entry, const V* point, V* out) const {
  if (!IsSegment(entry)) return 0;
  V a, b;
  WorldEnds(entry, &a, &b);
  MATH_ClosestPointOnSegment(out, point, &a, &b);
  return 1;
}

i32 COL_tdst_DetectionList::GetNearestPoint(i32 entry, V* out) const {
  if (!IsSegment(entry)) return 0;
  // The shape that filled the list supplies the reference point, already in world space, which is
  // why ul_Kind has to be looked at first.
  if (ul_Kind == COL_C_DetectKindSphere) return GetNearestPointTo(entry, &st_Sphere.st_Center, out);
  if (ul_Kind == COL_C_DetectKindBox) return GetNearestPointTo(entry, &st_Box.st_Center, out);
  return 1;
}

// Returns the index of the closest matching segment to a world point, or -1 when none matches. On
// equal distances the lower index wins, because the comparison is strict.
i32 COL_tdst_DetectionList::FindNearest(const V* point, i32 kind, u32 flags) const {
  i32 best = -1;
  float bestDistance = 0.0f;
  for (u32 i = 0; i < ul_Count && i < COL_C_DetectMax; ++i) {
    if (!Matches(static_cast<i32>(i), kind, flags)) continue;
    V c;
    GetNearestPointTo(static_cast<i32>(i), point, &c);
    const float d = MATH_Distance(&c, point);
    // The best < 0 test lets the first match in whatever its distance, so the initial 0 in
    // bestDistance is never compared.
    if (best < 0 || d < bestDistance) {
      best = static_cast<i32>(i);
      bestDistance = d;
    }
  }
  return best;
}

i32 COL_tdst_DetectionList::GetSegmentEnd(i32 entry, i32 end, V* out) const {
  if (!IsSegment(entry) || (end != 0 && end != 1)) return 0;
  const COL_tdst_DetectEntry& e = ast_Entries[entry];
  // Maps the logical end to the stored one. On a reversed entry, end 0 becomes raw 1 (st_B) and
  // end 1 becomes raw 0 (st_A).
  const i32 raw = (e.ul_Flags & COL_C_DetectReversed) ? 1 - end : end;
  ToWorld(e.pst_Object, e.pst_Volume->GetEndPointRef(raw), out);
  return 1;
}

i32 COL_tdst_DetectionList::GetSegmentEnds(i32 entry, V* start, V* finish) const {
  if (!IsSegment(entry)) return 0;
  GetSegmentEnd(entry, 0, start);
  GetSegmentEnd(entry, 1, finish);
  return 1;
}

// World vector from logical start to logical end, not normalized. The difference is taken in the
// object's frame and then transformed as a vector, so the translation plays no part.
i32 COL_tdst_DetectionList::GetSegmentVector(i32 entry, V* out) const {
  if (!IsSegment(entry)) return 0;
  const COL_tdst_DetectEntry& e = ast_Entries[entry];
  V d;
  if (e.ul_Flags & COL_C_DetectReversed) MATH_SubVector(&d, &e.pst_Volume->st_A, &e.pst_Volume->st_B);
  else MATH_SubVector(&d, &e.pst_Volume->st_B, &e.pst_Volume->st_A);
  if (const MATH_tdst_Matrix* m = MatrixOf(e.pst_Object)) MATH_TransformVector(out, m, &d);
  else *out = d;
  return 1;
}

// Turns the event's stored direction into world space without its scale. The reversed flag is not
// consulted, so after a chaining call this can point against GetSegmentVector.
i32 COL_tdst_DetectionList::GetDirection(i32 entry, V* out) const {
  const COL_tdst_DetectEntry* e = Entry(entry);
  if (!e) return 0;
  if (const MATH_tdst_Matrix* m = MatrixOf(e->pst_Object))
    MATH_TransformVectorNoScale(out, m, &e->pst_Volume->st_Direction);
  else
    *out = e->pst_Volume->st_Direction;
  return 1;
}

float COL_tdst_DetectionList::GetRadius(i32 entry) const {
  const COL_tdst_DetectEntry* e = Entry(entry);
  if (!e) return 0.0f;
  const MATH_tdst_Matrix* m = MatrixOf(e->pst_Object);
  // A radius is one number and cannot follow a different scale per axis, so the largest is
  // applied: radius 0.5 under scales 1, 2 and 3 gives 1.5.
  return e->pst_Volume->f_Radius * (m ? MATH_GetMaxScale(m) : 1.0f);
}

u32 COL_tdst_DetectionList::GetData(i32 entry) const {
  const COL_tdst_DetectEntry* e = Entry(entry);
  return e ? e->pst_Volume->ul_Data : 0;
}

// Sets the reversed flag of a so that it runs on in the same sense as b, whichever of its ends
// they share. Entry b is only read. If no ends meet, a keeps its flag.
void COL_tdst_DetectionList::ChainAfter(i32 a, i32 b) {
  if (!IsSegment(a) || !Entry(b)) return;
  COL_tdst_DetectEntry& ea = ast_Entries[a];
  const COL_tdst_DetectEntry& eb = ast_Entries[b];
  V a0, a1, b0, b1;
  // Two events of one object share a frame, so their stored ends compare directly without a
  // transform. The tolerance then counts in the object's own units, whereas the other branch
  // measures it in world units.
  if (ea.pst_Object == eb.pst_Object) {
    a0 = ea.pst_Volume->st_A;
    a1 = ea.pst_Volume->st_B;
    b0 = eb.pst_Volume->st_A;
    b1 = eb.pst_Volume->st_B;
  } else {
    WorldEnds(a, &a0, &a1);
    WorldEnds(b, &b0, &b1);
  }
  const u32 bReversed = eb.ul_Flags & COL_C_DetectReversed;
  // Start meeting start, or end meeting end, means the stored orders oppose each other, so a takes
  // the opposite of b's flag: if b is reversed, a is not. In the other branch the stored orders
  // already follow on, and a copies b's flag.
  if (Within(a0, b0) || Within(a1, b1)) {
    ea.ul_Flags = (ea.ul_Flags & ~COL_C_DetectReversed) | (bReversed ^ COL_C_DetectReversed);
  } else if (Within(a0, b1) || Within(a1, b0)) {
    ea.ul_Flags = (ea.ul_Flags & ~COL_C_DetectReversed) | bReversed;
  }
}

// Makes the entry read along a world direction. It works from the stored ends and not from
// GetSegmentVector, so an earlier reversed flag has no influence. A segment exactly perpendicular
// to the direction ends up unreversed.
void COL_tdst_DetectionList::OrientAlong(i32 entry, const V* direction) {
  if (!Entry(entry)) return;
  COL_tdst_DetectEntry& e = ast_Entries[entry];
  V d;
  MATH_SubVector(&d, &e.pst_Volume->st_B, &e.pst_Volume->st_A);
  if (const MATH_tdst_Matrix* m = MatrixOf(e.pst_Object)) MATH_TransformVector(&d, m, &d);
  if (MATH_DotProduct(&d, direction) < 0.0f) e.ul_Flags |= COL_C_DetectReversed;
  else e.ul_Flags &= ~COL_C_DetectReversed;
}

// Collects the points where matching segments cross a sphere given in world space, and returns how
// many were recorded, at most l_Capacity. Either output array may be null; the count still
// advances.
i32 COL_tdst_DetectionList::IntersectSphere(float radius, COL_tdst_DetectSphereQuery* query) const {
  i32 n = 0;
  for (u32 i = 0; i < ul_Count && i < COL_C_DetectMax; ++i) {
    const i32 entry = static_cast<i32>(i);
    if (!Matches(entry, query->l_Kind, query->ul_Flags)) continue;
    V s, e, p[2];
    GetSegmentEnds(entry, &s, &e);
    float t1, t2;
    const i32 hits = COL_SegmentHitsSphere(&s, &e, &query->st_Center, radius, &t1, &t2, &p[0], &p[1]);
    // A segment can yield two points, and each takes its own slot with the entry index repeated.
    // With capacity 3 and entries 0 and 1 both crossed twice, pl_Entries becomes 0, 0, 1.
    for (i32 k = 0; k < hits && n < query->l_Capacity; ++k) {
      if (query->pl_Entries) query->pl_Entries[n] = entry;
      if (query->pst_Points) query->pst_Points[n] = p[k];
      ++n;
    }
  }
  return n;
}

i32 COL_tdst_DetectionList::IntersectSphereLocal(const V* centre, float radius, i32 kind, u32 flags, i32* entries,
                                                  V* points, i32 capacity) const {
  COL_tdst_DetectSphereQuery query{*centre, kind, flags, entries, points, capacity};
  // The centre is read in the frame of the list's owner, not in that of the detected objects.
  // Without an owner matrix, centre and radius count as world values.
  if (const MATH_tdst_Matrix* m = MatrixOf(pst_Owner)) {
    MATH_TransformVertex(&query.st_Center, m, centre);
    radius *= MATH_GetMaxScale(m);
  }
  return IntersectSphere(radius, &query);
}

// Tests whether the entry touches the given segment and, on success, also sets its reversed flag
// so that both read in one direction. Callers rely on that side effect. With whichEnd 0 the entry
// must follow on from finish; with 1 it must lead into start; other values fail.
i32 COL_tdst_DetectionList::IsChained(const V* start, const V* finish, i32 entry, i32 kind, u32 flags,
                                      i32 whichEnd) {
  // Unlike in Matches, kind 0 is no wildcard here: it fails at once.
  if (kind != COL_C_LineEventKind || !IsSegment(entry)) return 0;
  COL_tdst_DetectEntry& e = ast_Entries[entry];
  if (e.pst_Volume->GetKind() != kind) return 0;
  if (flags && !(e.pst_Volume->GetFlags() & flags)) return 0;
  V s, f;
  WorldEnds(entry, &s, &f);
  if (whichEnd == 0) {
    // The entry's stored start lies on finish, so its stored order already continues the chain. If
    // its stored end lies there instead, it has to be read backwards.
    if (Within(s, *finish)) {
      e.ul_Flags &= ~COL_C_DetectReversed;
      return 1;
    }
    if (Within(f, *finish)) {
      e.ul_Flags |= COL_C_DetectReversed;
      return 1;
    }
  } else if (whichEnd == 1) {
    // The roles swap on this side: the neighbour must finish where the given segment starts, so
    // touching with its stored start calls for reversal.
    if (Within(s, *start)) {
      e.ul_Flags |= COL_C_DetectReversed;
      return 1;
    }
    if (Within(f, *start)) {
      e.ul_Flags &= ~COL_C_DetectReversed;
      return 1;
    }
  }
  return 0;
}

// Returns the first neighbour in list order, already oriented by IsChained, or -1. Start and
// finish are taken with the entry's own reversed flag, so repeated calls can walk a chain in one
// sense.
i32 COL_tdst_DetectionList::FindChained(i32 entry, i32 kind, u32 flags, i32 whichEnd) {
  if (ul_Count < 2 || !IsSegment(entry)) return -1;
  V s, f;
  GetSegmentEnds(entry, &s, &f);
  for (u32 i = 0; i < ul_Count && i < COL_C_DetectMax; ++i) {
    if (static_cast<i32>(i) == entry) continue;
    if (IsChained(&s, &f, static_cast<i32>(i), kind, flags, whichEnd)) return static_cast<i32>(i);
  }
  return -1;
}

// Among all neighbours at the chosen end, picks the one whose direction agrees best with the given
// one. Each neighbour tested successfully gets its reversed flag set, not only the one returned.
i32 COL_tdst_DetectionList::FindChainedAlong(i32 entry, i32 kind, u32 flags, const V* direction, i32 whichEnd) {
  if (ul_Count < 2 || !IsSegment(entry)) return -1;
  V s, f;
  GetSegmentEnds(entry, &s, &f);
  i32 best = -1;
  float bestDot = 0.0f;
  for (u32 i = 0; i < ul_Count && i < COL_C_DetectMax; ++i) {
    const i32 other = static_cast<i32>(i);
    if (other == entry || !IsChained(&s, &f, other, kind, flags, whichEnd)) continue;
    V d;
    // Must follow IsChained, which has just oriented the entry; the vector therefore points along
    // the chain.
    GetSegmentVector(other, &d);
    // Without unit length, a long segment at a poor angle could outscore a short one that is well
    // aligned.
    MATH_NormalizeVector(&d, &d);
    const float dot = MATH_DotProduct(&d, direction);
    if (best < 0 || dot > bestDot) {
      best = other;
      bestDot = dot;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------
// Filling.

COL_tdst_DetectionList* COL_GetDetectionList(WOR_tdst_World* world, i32 number) {
  // A world has two lists, numbered 0 and 1.
  if (!world || number < 0 || number > 1) return nullptr;
  return &world->ast_DetectionLists[number];
}

namespace {

// The query as handed to the fill: its world form and the world box around
// it ({max, min}) for the box and parallelogram kinds.
struct Query {
  u32 kind;
  COL_tdst_DetectSphere sphere;
  COL_tdst_OrientedBox box;
  COL_tdst_Parallelogram face;
  // Filled for the box and parallelogram kinds only, and before PassesBV reads it. Index 0 is the
  // maximum and index 1 the minimum, hence the swapped order in the calls below.
  V bounds[2];
};

// The bounding-volume pre-test of a candidate object.
bool PassesBV(OBJ_tdst_GameObject* object, const Query& q) {
  OBJ_tdst_BV* bv = object->pst_BV;
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  // An object without a bounding volume cannot be ruled out cheaply, so it goes on to the exact
  // tests.
  if (!bv) return true;
  if (OBJ_BV_GetType(bv) == OBJ_C_BV_AABBox) {
    V min, max;
    // The box corners are only shifted by the object's translation, so the result stays aligned to
    // the world axes.
    MATH_AddVector(&min, &bv->st_Min, &m->T);
    MATH_AddVector(&max, &bv->st_Max, &m->T);
    if (q.kind == COL_C_DetectKindSphere)
      return COL_IsPointInBoxEps(&q.sphere.st_Center, q.sphere.f_Radius, &min, &max) != 0;
    return COL_BoxHitsBox(&q.bounds[1], &q.bounds[0], &min, &max) != 0;
  }
  V centre;
  // For a volume that is not a box, st_Min holds the centre and st_Max.x the radius.
  MATH_TransformVertex(&centre, m, &bv->st_Min);
  const float radius = bv->st_Max.x * MATH_GetMaxScale(m);
  if (q.kind == COL_C_DetectKindSphere)
    return COL_SphereHitsSphere(&q.sphere.st_Center, q.sphere.f_Radius, &centre, radius) != 0;
  return COL_IsPointInBoxEps(&centre, radius, &q.bounds[1], &q.bounds[0]) != 0;
}

// Resets the chosen list, then walks the world's collision objects: a cheap bounding test first,
// then the query is moved into the object's frame and tried on each line event of its active cobs.
// The result says whether anything was added, not how many. The list is emptied even when nothing
// is hit.
i32 Fill(i32 number, OBJ_tdst_GameObject* owner, Query& q) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  COL_tdst_DetectionList* list = COL_GetDetectionList(world, number);
  if (!list) return 0;
  if (q.kind == COL_C_DetectKindSphere) {
    list->InitSphere(owner, &q.sphere);
  } else if (q.kind == COL_C_DetectKindBox) {
    list->InitBox(owner, &q.box);
    COL_GetOrientedBoxBounds(q.bounds, &q.box);
  } else {
    list->InitParallelogram(owner, &q.face);
    COL_GetParallelogramBounds(q.bounds, &q.face);
  }

  i32 added = 0;
  TAB_tdst_Table* table = &world->st_CobObjects;
  for (u32* slot = TAB_pul_Base(table); slot && slot < TAB_pul_Next(table); ++slot) {
    if (TAB_IsEmptyEntry(*slot)) continue;
    auto* object = plat::WordToPtr<OBJ_tdst_GameObject>(*slot);
    COL_tdst_LineEventList* first = COL_GetLineEventList(object);
    if (!first || !first->ul_Count || !object->pst_Matrix) continue;
    if (!PassesBV(object, q)) continue;

    // The query in the object's frame.
    MATH_tdst_Matrix inverse;
    // Transforming the query once per object spares transforming both ends of every line event it
    // holds.
    MATH_InvertMatrix(&inverse, OBJ_pst_GetAbsoluteMatrix(object));
    COL_tdst_DetectSphere sphere{};
    COL_tdst_OrientedBox box{};
    COL_tdst_Parallelogram face{};
    if (q.kind == COL_C_DetectKindSphere) {
      MATH_TransformVertex(&sphere.st_Center, &inverse, &q.sphere.st_Center);
      // The inverse carries the inverse scale: for an object uniformly scaled by 2, a world radius
      // of 3 becomes 1.5 in its frame.
      sphere.f_Radius = q.sphere.f_Radius * MATH_GetMaxScale(&inverse);
    } else if (q.kind == COL_C_DetectKindBox) {
      box = q.box;
      MATH_TransformVertex(&box.st_Center, &inverse, &q.box.st_Center);
      MATH_TransformVectorNoScale(&box.st_Axis0, &inverse, &q.box.st_Axis0);
      MATH_TransformVectorNoScale(&box.st_Axis1, &inverse, &q.box.st_Axis1);
      MATH_TransformVectorNoScale(&box.st_Axis2, &inverse, &q.box.st_Axis2);
    } else {
      MATH_TransformVertex(&face.st_Origin, &inverse, &q.face.st_Origin);
      MATH_TransformVectorNoScale(&face.st_Normal, &inverse, &q.face.st_Normal);
      MATH_TransformVectorNoScale(&face.st_U, &inverse, &q.face.st_U);
      MATH_TransformVectorNoScale(&face.st_V, &inverse, &q.face.st_V);
    }

    COL_tdst_CobSet* set = object->pst_Behaviour->pst_Collision->pst_Cobs;
    for (u32 c = 0; c < set->uc_NbCobs && c < 8; ++c) {
      // Bit c of the mask switches cob c on: a mask of 5 lets only cobs 0 and 2 through.
      if (!(set->uc_ActivityMask & (1u << c))) continue;
      COL_tdst_Cob* cob = set->dpst_Cobs[c];
      COL_tdst_LineEventList* events = cob ? cob->pst_LineEvents.get() : nullptr;
      if (!events || !events->dpst_Events) continue;
      for (u32 i = 0; i < events->ul_Count; ++i) {
        COL_CLineEvent* e = events->dpst_Events[i];
        if (!e) continue;
        bool hit;
        // The comparison is strict, so a distance exactly equal to the radius is no hit.
        if (q.kind == COL_C_DetectKindSphere) hit = e->DistanceToPoint(&sphere.st_Center) < sphere.f_Radius;
        else if (q.kind == COL_C_DetectKindBox) hit = e->IntersectsBox(&box) != 0;
        else hit = e->IntersectsParallelogram(&face) != 0;
        // Once the list is full, Add refuses further hits and the walk goes on without storing
        // them; added keeps the 1 from earlier hits.
        if (hit && list->Add(object, e)) added = 1;
      }
    }
  }
  return added;
}

}  // namespace

i32 COL_DetectSphere(i32 number, OBJ_tdst_GameObject* owner, const COL_tdst_DetectSphere* sphere) {
  Query q{};
  q.kind = COL_C_DetectKindSphere;
  q.sphere = *sphere;
  return Fill(number, owner, q);
}

// Takes the sphere in the owner's frame. With no owner or no matrix it is used as a world sphere,
// unlike the local box and parallelogram, which then detect nothing.
i32 COL_DetectSphereLocal(i32 number, OBJ_tdst_GameObject* owner, const COL_tdst_DetectSphere* sphere) {
  COL_tdst_DetectSphere world = *sphere;
  if (const MATH_tdst_Matrix* m = MatrixOf(owner)) {
    MATH_TransformVertex(&world.st_Center, m, &sphere->st_Center);
    world.f_Radius = sphere->f_Radius * MATH_GetMaxScale(m);
  }
  return COL_DetectSphere(number, owner, &world);
}

i32 COL_DetectBox(i32 number, OBJ_tdst_GameObject* owner, const COL_tdst_OrientedBox* box) {
  Query q{};
  q.kind = COL_C_DetectKindBox;
  q.box = *box;
  return Fill(number, owner, q);
}

// The corners a and b are in the owner's frame, and a must be the lower one on each axis, or the
// extents come out negative. From (-1, 0, 0) and (3, 2, 4) come centre (1, 1, 2) and half extents
// 2, 1 and 2.
i32 COL_DetectBoxLocal(i32 number, OBJ_tdst_GameObject* owner, const V* a, const V* b) {
  const MATH_tdst_Matrix* m = MatrixOf(owner);
  // Returning here leaves the list as the previous query filled it, since only Fill resets it.
  if (!m) return 0;
  COL_tdst_OrientedBox box;
  V mid;
  MATH_AddVector(&mid, a, b);
  MATH_ScaleEqualVector(&mid, 0.5f);
  MATH_TransformVertex(&box.st_Center, m, &mid);
  box.st_Axis0 = m->I;
  box.st_Axis1 = m->J;
  box.st_Axis2 = m->K;
  box.f_Extent0 = (b->x - a->x) * 0.5f;
  box.f_Extent1 = (b->y - a->y) * 0.5f;
  box.f_Extent2 = (b->z - a->z) * 0.5f;
  // The scale factors are read only when the matrix type says it has them. With Sx of 2, a half
  // extent of 2 along the first axis becomes 4.
  if (m->lType & MATH_Ci_Scale) {
    box.f_Extent0 *= m->Sx;
    box.f_Extent1 *= m->Sy;
    box.f_Extent2 *= m->Sz;
  }
  return COL_DetectBox(number, owner, &box);
}

i32 COL_DetectParallelogram(i32 number, OBJ_tdst_GameObject* owner, const COL_tdst_Parallelogram* face) {
  Query q{};
  q.kind = COL_C_DetectKindParallelogram;
  q.face = *face;
  return Fill(number, owner, q);
}

// Builds a face in the plane of the owner's J and K axes through the given local point. Width 2
// and height 3 give edges of -2 J and 3 K. Like the local box, it returns 0 and leaves the list
// alone when the owner has no matrix.
i32 COL_DetectParallelogramLocal(i32 number, OBJ_tdst_GameObject* owner, const V* point, float width, float height) {
  const MATH_tdst_Matrix* m = MatrixOf(owner);
  if (!m) return 0;
  COL_tdst_Parallelogram face;
  MATH_TransformVertex(&face.st_Origin, m, point);
  // The normal is -I, which in a right-handed frame is also the direction of U cross V, as U runs
  // against J.
  MATH_NegVector(&face.st_Normal, &m->I);
  MATH_ScaleVector(&face.st_U, &m->J, -width);
  MATH_ScaleVector(&face.st_V, &m->K, height);
  return COL_DetectParallelogram(number, owner, &face);
}

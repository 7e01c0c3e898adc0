// Detection lists of scripts: the world's two scratch lists filled with the
// segments near a sphere or a box, read entry by entry and walked as
// oriented, connected edges.
#include <cmath>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_col_frame.h"
#include "collision/col/col_intersect.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_world.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"

using namespace ailib;
using namespace ailib::col;

namespace {

using V = MATH_tdst_Vector;

// Looks the list up in the current world on each call and keeps no pointer, so a change of world
// can't leave an old list in use. Callers test for null.
COL_tdst_DetectionList* List(i32 l) { return COL_GetDetectionList(World(), l); }

// Shared guard of the entry readers. The null test must come first, since GetCount is called on
// the list; after a true result callers use List(l) without testing it again. With three entries,
// indices 0 to 2 pass while 3 and -1 fail.
bool Listed(i32 l, i32 e) {
  COL_tdst_DetectionList* list = List(l);
  return list && e >= 0 && static_cast<u32>(e) < list->GetCount();
}

// Indices and points of the sphere crossings, written within both arrays.
i32 SphereHits(i32 l, const V* centre, float radius, i32 t, i32 f, u8* indices, u8* points, i32 count, bool local) {
  COL_tdst_DetectionList* list = List(l);
  // Takes the smallest of the request, both script arrays and the local buffers, so one limit
  // protects every array written below. A zero or negative count ends in the early return.
  const i32 room = std::min({count, Dim(indices), Dim(points), static_cast<i32>(2 * COL_C_DetectMax)});
  if (!list || room <= 0) return 0;
  // Two slots for each possible entry, because a straight segment can cross a sphere at two
  // points.
  i32 entries[2 * COL_C_DetectMax];
  V hits[2 * COL_C_DetectMax];
  i32 n;
  if (local) {
    n = list->IntersectSphereLocal(centre, radius, t, static_cast<u32>(f), entries, hits, room);
  } else {
    // The world search takes the same inputs packed in a struct, with the radius passed beside it.
    // The initialiser goes by position, so it depends on the member order of
    // COL_tdst_DetectSphereQuery.
    COL_tdst_DetectSphereQuery q{*centre, t, static_cast<u32>(f), entries, hits, room};
    n = list->IntersectSphere(radius, &q);
  }
  // Keeps the copy loop inside entries and hits even if a search reports more crossings than it
  // had room to store.
  n = std::min(n, room);
  for (i32 i = 0; i < n; ++i) {
    SetInt(indices, i, entries[i]);
    SetVector(points, i, hits[i]);
  }
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Filling

i32 AI_EvalFunc_COLDetectSphere_C(OBJ_tdst_GameObject* object, i32 l, const V* centre, float radius) {
  if (!List(l)) return 0;
  const COL_tdst_DetectSphere s{*centre, radius};
  return COL_DetectSphere(l, object, &s);
}

i32 AI_EvalFunc_COLDetectSphereLocal_C(OBJ_tdst_GameObject* object, i32 l, const V* centre, float radius) {
  if (!List(l)) return 0;
  const COL_tdst_DetectSphere s{*centre, radius};
  return COL_DetectSphereLocal(l, object, &s);
}

i32 AI_EvalFunc_COLDetectBox_C(OBJ_tdst_GameObject* object, i32 l, const V* a, const V* b) {
  return List(l) ? COL_DetectBoxLocal(l, object, a, b) : 0;
}

i32 AI_EvalFunc_COLDetectWorldBox_C(OBJ_tdst_GameObject* object, i32 l, const V* a, const V* b) {
  // Tested before a and b are read, so a missing list costs no work.
  if (!List(l)) return 0;
  COL_tdst_OrientedBox box{};
  // Midpoint of the corners. For a.x = 3 and b.x = 1 the centre is 2 and the half extent below is
  // |1 - 3| * 0.5 = 1, the same as with the corners swapped.
  box.st_Center = V{(a->x + b->x) * 0.5f, (a->y + b->y) * 0.5f, (a->z + b->z) * 0.5f};
  // Unit world axes make the general oriented box an axis-aligned one; each extent below belongs
  // to the axis with the same number.
  box.st_Axis0 = V{1.0f, 0.0f, 0.0f};
  box.st_Axis1 = V{0.0f, 1.0f, 0.0f};
  box.st_Axis2 = V{0.0f, 0.0f, 1.0f};
  box.f_Extent0 = std::fabs(b->x - a->x) * 0.5f;
  box.f_Extent1 = std::fabs(b->y - a->y) * 0.5f;
  box.f_Extent2 = std::fabs(b->z - a->z) * 0.5f;
  return COL_DetectBox(l, object, &box);
}

i32 AI_EvalFunc_COLDetectOrientedBox_C(OBJ_tdst_GameObject* object, i32 l, const V* centre, float b, float c) {
  return List(l) ? COL_DetectParallelogramLocal(l, object, centre, b, c) : 0;
}

i32 AI_EvalFunc_COLDetectAxesBox_C(OBJ_tdst_GameObject* object, i32 l, const V* centre, const V* u, const V* v) {
  if (!List(l)) return 0;
  V n;
  // The face normal, made unit length on the next line. Parallel or zero u and v give a zero
  // vector, which the length test keeps from being normalised.
  MATH_CrossProduct(&n, u, v);
  if (MATH_NormVector(&n) > 0.0f) MATH_NormalizeVector(&n, &n);
  V side = *v;
  // The limit applies to the raw dot product, not to an angle, so longer vectors count as skewed
  // at a smaller deviation from square.
  if (std::fabs(MATH_DotProduct(u, v)) > 0.0001f) {
    // n x u lies in the face, square to u and on the side v leans to. For u = (2,0,0) and v =
    // (1,1,0), n is (0,0,1) and side becomes (0,2,0).
    MATH_CrossProduct(&side, &n, u);
    const float len = MATH_NormVector(&side);
    // Restores the full length of v, not just its part square to u: in the same example 1.414 / 2
    // scales side to (0,1.414,0). When u and v are parallel, side is zero and stays so instead of
    // being divided by zero.
    if (len > 0.0f) MATH_ScaleVector(&side, &side, MATH_NormVector(v) / len);
  }
  COL_tdst_Parallelogram face{};
  face.st_Origin = *centre;
  face.st_Normal = n;
  face.st_U = *u;
  face.st_V = side;
  return COL_DetectParallelogram(l, object, &face);
}

// ---------------------------------------------------------------------------
// Reading entries

i32 AI_EvalFunc_COLDetectGetCount_C(i32 l) {
  COL_tdst_DetectionList* list = List(l);
  return list ? static_cast<i32>(std::min(list->GetCount(), COL_C_DetectMax)) : 0;
}

OBJ_tdst_GameObject* AI_EvalFunc_COLDetectGetObject_C(i32 l, i32 e) {
  return Listed(l, e) ? List(l)->GetObject(e) : nullptr;
}

i32 AI_EvalFunc_COLDetectGetType_C(i32 l, i32 e) { return Listed(l, e) ? List(l)->GetKind(e) : 0; }

i32 AI_EvalFunc_COLDetectGetFlags_C(i32 l, i32 e) {
  return Listed(l, e) ? static_cast<i32>(List(l)->GetFlags(e)) : 0;
}

float AI_EvalFunc_COLDetectGetRadius_C(i32 l, i32 e) {
  return Listed(l, e) && List(l)->GetKind(e) == COL_C_LineEventKind ? List(l)->GetRadius(e) : 0.0f;
}

i32 AI_EvalFunc_COLDetectGetSegmentData_C(i32 l, i32 e) {
  return Listed(l, e) && List(l)->GetKind(e) == COL_C_LineEventKind ? static_cast<i32>(List(l)->GetData(e)) : 0;
}

i32 AI_EvalFunc_COLDetectGetSegmentEnd_C(i32 l, i32 e, i32 k, V* out) {
  *out = kNull;
  return Listed(l, e) ? List(l)->GetSegmentEnd(e, k, out) : 0;
}

i32 AI_EvalFunc_COLDetectGetDirection_C(i32 l, i32 e, V* out) {
  *out = kNull;
  return Listed(l, e) && List(l)->GetKind(e) == COL_C_LineEventKind ? List(l)->GetDirection(e, out) : 0;
}

i32 AI_EvalFunc_COLDetectGetNearestPoint_C(i32 l, i32 e, V* out) {
  *out = kNull;
  if (!Listed(l, e)) return 0;
  COL_tdst_DetectionList* list = List(l);
  // Checks the kind of the whole list, not of the entry; this query takes its reference from the
  // list.
  if (list->ul_Kind != COL_C_DetectKindBox && list->ul_Kind != COL_C_DetectKindSphere) return 0;
  return list->GetNearestPoint(e, out);
}

i32 AI_EvalFunc_COLDetectGetNearestPointTo_C(i32 l, i32 e, const V* point, V* out) {
  *out = kNull;
  return Listed(l, e) ? List(l)->GetNearestPointTo(e, point, out) : 0;
}

// ---------------------------------------------------------------------------
// Segment searches and orientation

i32 AI_EvalFunc_COLDetectFindNearest_C(i32 l, const V* point, i32 t, i32 f) {
  COL_tdst_DetectionList* list = List(l);
  return list ? list->FindNearest(point, t, static_cast<u32>(f)) : -1;
}

void AI_EvalFunc_COLDetectOrientSegment_C(i32 l, i32 e, const V* direction) {
  if (Listed(l, e) && List(l)->GetKind(e) == COL_C_LineEventKind) List(l)->OrientAlong(e, direction);
}

void AI_EvalFunc_COLDetectOrientAlong_C(i32 l, i32 e, i32 e2) {
  if (Listed(l, e) && Listed(l, e2)) List(l)->ChainAfter(e, e2);
}

i32 AI_EvalFunc_COLDetectFindConnected_C(i32 l, i32 e, i32 t, i32 f, i32 m) {
  return Listed(l, e) ? List(l)->FindChained(e, t, static_cast<u32>(f), m) : -1;
}

i32 AI_EvalFunc_COLDetectFindConnectedAlong_C(i32 l, i32 e, i32 t, i32 f, const V* direction, i32 m) {
  return Listed(l, e) ? List(l)->FindChainedAlong(e, t, static_cast<u32>(f), direction, m) : -1;
}

i32 AI_EvalFunc_COLDetectSphereHits_C(i32 l, const V* centre, float radius, i32 t, i32 f, u8* indices, u8* points,
                                      i32 count) {
  return SphereHits(l, centre, radius, t, f, indices, points, count, false);
}

i32 AI_EvalFunc_COLDetectSphereHitsLocal_C(i32 l, const V* centre, float radius, i32 t, i32 f, u8* indices,
                                           u8* points, i32 count) {
  return SphereHits(l, centre, radius, t, f, indices, points, count, true);
}

// A null object counts as in sync, so the call needs no null test before it.
i32 AI_EvalFunc_COLIsAtRest_C(OBJ_tdst_GameObject* object) { return object ? COL_IsZDEMatrixInSync(object) : 1; }

// ---------------------------------------------------------------------------
// Handlers

namespace {

// One body for both sphere fills, with F fixed at compile time. Arguments come off the stack in
// reverse of the script's order (l, centre, radius), and the object last. Each is taken in its own
// statement because C++ leaves the evaluation order of call arguments open.
template <i32 (*F)(OBJ_tdst_GameObject*, i32, const V*, float)>
AI_tdst_Node* FillSphere(AI_tdst_Node* node) {
  const float radius = AI_TakeFloat();
  const V centre = TakeVector();
  const i32 l = AI_TakeInt();
  AI_PushInt(F(TakeApplied(), l, &centre, radius));
  return Next(node);
}

// b is taken before a since the later argument comes off first; swapping the two lines would swap
// the corners.
template <i32 (*F)(OBJ_tdst_GameObject*, i32, const V*, const V*)>
AI_tdst_Node* FillCorners(AI_tdst_Node* node) {
  const V b = TakeVector();
  const V a = TakeVector();
  const i32 l = AI_TakeInt();
  AI_PushInt(F(TakeApplied(), l, &a, &b));
  return Next(node);
}

// (l, e) -> int.
template <i32 (*F)(i32, i32)>
AI_tdst_Node* EntryInt(AI_tdst_Node* node) {
  const i32 e = AI_TakeInt();
  const i32 l = AI_TakeInt();
  // The list routines need no object, but it is still taken, at the same point as in the handlers
  // that use it.
  TakeApplied();
  AI_PushInt(F(l, e));
  return Next(node);
}

// (l, e) -> vector.
template <i32 (*F)(i32, i32, V*)>
AI_tdst_Node* EntryVector(AI_tdst_Node* node) {
  const i32 e = AI_TakeInt();
  const i32 l = AI_TakeInt();
  TakeApplied();
  // Left unset here because F writes kNull to it before testing anything.
  V v;
  // The status is dropped, so a script sees kNull for a failed query and gets no separate flag.
  F(l, e, &v);
  PushVector(v);
  return Next(node);
}

template <i32 (*F)(i32, const V*, float, i32, i32, u8*, u8*, i32)>
AI_tdst_Node* Hits(AI_tdst_Node* node) {
  // Script order is l, centre, radius, t, f, indices, points, count. The two array references must
  // be taken in this order, or indices and points would trade places.
  const i32 count = AI_TakeInt();
  u8* points = TakeRef(12);
  u8* indices = TakeRef();
  const i32 f = AI_TakeInt();
  const i32 t = AI_TakeInt();
  const float radius = AI_TakeFloat();
  const V centre = TakeVector();
  const i32 l = AI_TakeInt();
  TakeApplied();
  AI_PushInt(F(l, &centre, radius, t, f, indices, points, count));
  return Next(node);
}

}  // namespace

H(COLDetectSphere) { return FillSphere<AI_EvalFunc_COLDetectSphere_C>(node); }
H(COLDetectSphereLocal) { return FillSphere<AI_EvalFunc_COLDetectSphereLocal_C>(node); }
H(COLDetectBox) { return FillCorners<AI_EvalFunc_COLDetectBox_C>(node); }
H(COLDetectWorldBox) { return FillCorners<AI_EvalFunc_COLDetectWorldBox_C>(node); }
// c comes off before b, then both are passed on in script order.
H(COLDetectOrientedBox) {
  const float c = AI_TakeFloat();
  const float b = AI_TakeFloat();
  const V centre = TakeVector();
  const i32 l = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_COLDetectOrientedBox_C(TakeApplied(), l, &centre, b, c));
  return Next(node);
}
// The three vectors have the same type, so a wrong order here would compile and silently exchange
// centre and axes.
H(COLDetectAxesBox) {
  const V v = TakeVector();
  const V u = TakeVector();
  const V centre = TakeVector();
  const i32 l = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_COLDetectAxesBox_C(TakeApplied(), l, &centre, &u, &v));
  return Next(node);
}
H(COLDetectGetCount) {
  const i32 l = AI_TakeInt();
  TakeApplied();
  AI_PushInt(AI_EvalFunc_COLDetectGetCount_C(l));
  return Next(node);
}
// Written out because EntryInt can only push integers; an entry out of range pushes a null object.
H(COLDetectGetObject) {
  const i32 e = AI_TakeInt();
  const i32 l = AI_TakeInt();
  TakeApplied();
  PushObject(AI_EvalFunc_COLDetectGetObject_C(l, e));
  return Next(node);
}
H(COLDetectGetType) { return EntryInt<AI_EvalFunc_COLDetectGetType_C>(node); }
H(COLDetectGetFlags) { return EntryInt<AI_EvalFunc_COLDetectGetFlags_C>(node); }
H(COLDetectGetSegmentData) { return EntryInt<AI_EvalFunc_COLDetectGetSegmentData_C>(node); }
// Has the same argument order as EntryInt but pushes a float.
H(COLDetectGetRadius) {
  const i32 e = AI_TakeInt();
  const i32 l = AI_TakeInt();
  TakeApplied();
  AI_PushFloat(AI_EvalFunc_COLDetectGetRadius_C(l, e));
  return Next(node);
}
H(COLDetectGetSegmentEnd) {
  const i32 k = AI_TakeInt();
  const i32 e = AI_TakeInt();
  const i32 l = AI_TakeInt();
  TakeApplied();
  V v;
  AI_EvalFunc_COLDetectGetSegmentEnd_C(l, e, k, &v);
  PushVector(v);
  return Next(node);
}
H(COLDetectGetDirection) { return EntryVector<AI_EvalFunc_COLDetectGetDirection_C>(node); }
H(COLDetectGetNearestPoint) { return EntryVector<AI_EvalFunc_COLDetectGetNearestPoint_C>(node); }
H(COLDetectGetNearestPointTo) {
  const V point = TakeVector();
  const i32 e = AI_TakeInt();
  const i32 l = AI_TakeInt();
  TakeApplied();
  V v;
  AI_EvalFunc_COLDetectGetNearestPointTo_C(l, e, &point, &v);
  PushVector(v);
  return Next(node);
}
H(COLDetectFindNearest) {
  const i32 f = AI_TakeInt();
  const i32 t = AI_TakeInt();
  const V point = TakeVector();
  const i32 l = AI_TakeInt();
  TakeApplied();
  AI_PushInt(AI_EvalFunc_COLDetectFindNearest_C(l, &point, t, f));
  return Next(node);
}
// Pushes nothing, as the C routine has no result; a script can't tell from the call whether the
// entry was turned.
H(COLDetectOrientSegment) {
  const V direction = TakeVector();
  const i32 e = AI_TakeInt();
  const i32 l = AI_TakeInt();
  TakeApplied();
  AI_EvalFunc_COLDetectOrientSegment_C(l, e, &direction);
  return Next(node);
}
H(COLDetectOrientAlong) {
  const i32 e2 = AI_TakeInt();
  const i32 e = AI_TakeInt();
  const i32 l = AI_TakeInt();
  TakeApplied();
  AI_EvalFunc_COLDetectOrientAlong_C(l, e, e2);
  return Next(node);
}
H(COLDetectFindConnected) {
  const i32 m = AI_TakeInt();
  const i32 f = AI_TakeInt();
  const i32 t = AI_TakeInt();
  const i32 e = AI_TakeInt();
  const i32 l = AI_TakeInt();
  TakeApplied();
  AI_PushInt(AI_EvalFunc_COLDetectFindConnected_C(l, e, t, f, m));
  return Next(node);
}
// The direction sits between f and m in the script call, so it must be taken after m and before f.
H(COLDetectFindConnectedAlong) {
  const i32 m = AI_TakeInt();
  const V direction = TakeVector();
  const i32 f = AI_TakeInt();
  const i32 t = AI_TakeInt();
  const i32 e = AI_TakeInt();
  const i32 l = AI_TakeInt();
  TakeApplied();
  AI_PushInt(AI_EvalFunc_COLDetectFindConnectedAlong_C(l, e, t, f, &direction, m));
  return Next(node);
}
H(COLDetectSphereHits) { return Hits<AI_EvalFunc_COLDetectSphereHits_C>(node); }
H(COLDetectSphereHitsLocal) { return Hits<AI_EvalFunc_COLDetectSphereHitsLocal_C>(node); }
H(COLIsAtRest) {
  AI_PushInt(AI_EvalFunc_COLIsAtRest_C(TakeApplied()));
  return Next(node);
}

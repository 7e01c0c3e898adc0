// Swept collision: objects flagged for it move their sphere zones along the
// sweep their dynamics part describes, against the meshes of the objects
// they overlap, and go back to the earliest contact of the expected kind.
#include <cmath>
#include <vector>

#include "collision/col/col.h"
#include "collision/col/col_intersect.h"
#include "collision/col/col_pass.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

using V = MATH_tdst_Vector;

// Multiplies the sweep vector, not a distance: the sweep starts this fraction of the vector behind
// the object's position, so a surface the object has just reached still lies ahead of the start.
constexpr float kBehind = 0.075f;

V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
V AddScale(const V& a, const V& b, float t) { return V{a.x + t * b.x, a.y + t * b.y, a.z + t * b.z}; }
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Comp(const V& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

DYN_tdst_Dynamics* DynamicsOf(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Body) return nullptr;
  return o->pst_Body->pst_Dyna.get();
}

// p_Shape holds a mesh only for type 5, so the type is checked before the cast; other types and
// null give null.
COL_tdst_CobMesh* MeshOf(COL_tdst_Cob* cob) {
  return cob && cob->uc_Type == COL_C_CobMesh ? static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get()) : nullptr;
}

// Both limits are inclusive. With a slope limit of 0.7, a z of 0.8 is ground, 0 and -0.7 are wall,
// and -0.9 is ceiling.
u32 KindOf(float z, float slope) {
  if (z >= slope) return COL_C_ReportGround;
  if (z >= -slope) return COL_C_ReportWall;
  return COL_C_ReportCeiling;
}

}  // namespace

void COL_SweptMatrices(const V* v, float length, const MATH_tdst_Matrix* m, MATH_tdst_Matrix* before,
                       MATH_tdst_Matrix* after, MATH_tdst_Matrix* invBefore, MATH_tdst_Matrix* invAfter) {
  *before = *m;
  *after = *m;
  // With the object at z 10, a sweep vector of (0, 0, -1) and length 2, the sweep runs from z
  // 10.075 to z 8. Rotation and scale are the same at both ends.
  before->T = AddScale(m->T, *v, -kBehind);
  after->T = AddScale(m->T, *v, length);
  // The copies now carry a translation even if m was not marked as having one; the mark has to be
  // set before the matrices are inverted.
  before->lType |= MATH_Ci_Translation;
  after->lType |= MATH_Ci_Translation;
  MATH_InvertMatrix(invBefore, before);
  MATH_InvertMatrix(invAfter, after);
}

// Each eligible object is swept against all objects on its overlap list first, and only then is
// one contact chosen, so the choice covers the whole list. A return inside the callback skips just
// that object.
void COL_WorldSweptCollision(WOR_tdst_World* world) {
  if (!world || !world->dst_Reports) return;
  COL_tdst_PassContext& ctx = COL_gst_PassContext;
  ctx.pst_World = world;
  ctx.l_NbReports = world->l_NbReports;
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(&world->st_ZDMObjects, [&](OBJ_tdst_GameObject* a) {
    // Reports from this index on belong to this object; COL_KeepEarliestSweptReport uses it to
    // leave those of earlier objects untouched.
    const i32 first = world->l_NbReports;
    constexpr u32 kNeeded = OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Detection;
    if ((a->ul_StatusFlags & kNeeded) != kNeeded || (a->ul_StatusFlags & OBJ_C_StatusFlag_Disabled)) return;
    DYN_tdst_Dynamics* d = DynamicsOf(a);
    if (!d || !(d->ul_DynFlags & DYN_C_Swept) || !COL_HasPassZone(a) || !COL_OverlapCount(a) || !a->pst_Matrix)
      return;
    // Marks from an earlier pass are dropped before the sweep. The dereference relies on the
    // COL_HasPassZone test above.
    COL_GetZoneSet(a)->uw_CollisionFlags = 0;
    // The global matrix of a child is refreshed first, since both ends of the sweep are derived
    // from it.
    if (a->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) OBJ_ComputeGlobalFromLocal(a);
    MATH_tdst_Matrix before, after, invBefore, invAfter;
    COL_SweptMatrices(&d->st_SweepVector, d->f_SweepLength, a->pst_Matrix.get(), &before, &after, &invBefore,
                      &invAfter);
    COL_tdst_OverlapList* list = COL_GetOverlapList(a);
    for (u32 i = 0; i < COL_OverlapCount(a); ++i) {
      OBJ_tdst_GameObject* b = list->dpst_Objects[i].get();
      if (!b || !COL_PassesPairFilter(a, b)) continue;
      // Has to precede the zone test, which takes both objects and their matrices from the
      // context.
      COL_SetContextPair(a, b);
      COL_SweptZonesVsCobs(&ctx, &before, &after, &invBefore, &invAfter);
    }
    COL_KeepEarliestSweptReport(a, first, &before, &after, &ctx);
  });
}

void COL_SweptZonesVsCobs(COL_tdst_PassContext* ctx, const MATH_tdst_Matrix* before, const MATH_tdst_Matrix* after,
                          const MATH_tdst_Matrix*, const MATH_tdst_Matrix*) {
  COL_tdst_CobSet* cobs = COL_GetCobSet(ctx->pst_ObjectB);
  COL_tdst_ZoneSet* set = COL_GetZoneSet(ctx->pst_ObjectA);
  if (!cobs || !set || !set->p_Slots || !ctx->pst_MatrixB) return;
  ctx->pst_ZoneSet = set;
  ctx->pst_CobSet = cobs;
  bool inverted = false;
  for (u32 i = 0; i < set->uc_NbZones; ++i) {
    // The slots are read as pointers, so the zone set must already be activated; after loading
    // they hold indices.
    COL_tdst_Zone* zone = plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[i]);
    if (!zone || !(zone->uc_Flags & COL_C_ZoneFlag_Cobs) || !COL_IsZoneActive(set, i)) continue;
    // The inverse depends only on object B, so it is computed once, at the first usable zone, and
    // not at all when no zone qualifies.
    if (!inverted) {
      COL_InvertMatrixB(&ctx->st_InvMatrixB, ctx->pst_MatrixB);
      inverted = true;
    }
    ctx->ppst_ZoneCursor = &set->p_Slots[i];
    ctx->pst_Zone = zone;
    COL_PlaceSweptZone(ctx, before, after);
    // COL_PlaceSweptZone leaves the context alone for anything but a sphere with geometry, so
    // going on here would test the placement of the previous zone.
    if (zone->uc_Type != COL_C_ZoneSphere || !zone->p_Geometry) continue;
    // The activity mask has one bit for each of at most 8 collision objects, hence the second
    // bound.
    for (u32 k = 0; k < cobs->uc_NbCobs && k < COL_C_MaxCobs && cobs->dpst_Cobs; ++k) {
      if (!(cobs->uc_ActivityMask & (1u << k))) continue;
      COL_tdst_Cob* cob = cobs->dpst_Cobs[k];
      if (!cob) continue;
      ctx->pst_Cob = cob;
      // Cleared so that the element and triangle of the previous collision object are not taken
      // for this one's.
      ctx->pst_Element = nullptr;
      ctx->pst_Triangle = nullptr;
      if (cob->uc_Type == COL_C_CobMesh) COL_SweptZoneVsMesh(ctx);
    }
  }
}

// Carries the sphere's centre to the world at both ends of the sweep and from there into the frame
// of object B, where the triangles are tested. Needs st_InvMatrixB to be ready.
void COL_PlaceSweptZone(COL_tdst_PassContext* ctx, const MATH_tdst_Matrix* before, const MATH_tdst_Matrix* after) {
  COL_tdst_Zone* zone = ctx->pst_Zone;
  if (!zone || zone->uc_Type != COL_C_ZoneSphere || !zone->p_Geometry) return;
  const auto* sphere = static_cast<const COL_tdst_SphereShape*>(zone->p_Geometry.get());
  V c0, c1;
  if (zone->uc_Flags & COL_C_ZoneFlag_NoScale) {
    MATH_TransformVertexNoScale(&c0, before, &sphere->st_Center);
    MATH_TransformVertexNoScale(&c1, after, &sphere->st_Center);
    ctx->f_ZoneRadius = sphere->f_Radius;
  } else {
    MATH_TransformVertex(&c0, before, &sphere->st_Center);
    MATH_TransformVertex(&c1, after, &sphere->st_Center);
    ctx->f_ZoneRadius = sphere->f_Radius * MATH_GetMaxScale(ctx->pst_MatrixA);
  }
  // Mesh vertices are stored already multiplied by the object's scale, so the way into B's frame
  // must leave scale out.
  MATH_TransformVertexNoScale(&ctx->st_ZoneBefore, &ctx->st_InvMatrixB, &c0);
  MATH_TransformVertexNoScale(&ctx->st_ZoneNow, &ctx->st_InvMatrixB, &c1);
  ctx->st_Travel = Sub(ctx->st_ZoneNow, ctx->st_ZoneBefore);
  ctx->st_TravelDir = ctx->st_Travel;
  MATH_NormalizeNonNullVector(&ctx->st_TravelDir);
  ctx->st_ZoneMid = AddScale(ctx->st_ZoneBefore, ctx->st_Travel, 0.5f);
  const V half = Sub(ctx->st_ZoneMid, ctx->st_ZoneBefore);
  // Radius of a sphere around the midpoint that holds the whole sweep. With scale 1, a travel of 4
  // and a zone radius of 0.5, it is 2 + 0.5 = 2.5.
  ctx->f_SweepRadius = (MATH_NormVector(&half) + sphere->f_Radius) * MATH_GetMaxScale(before);
}

void COL_SweptZoneVsMesh(COL_tdst_PassContext* ctx) {
  ctx->l_ReportsAtCobStart = ctx->pst_World->l_NbReports;
  COL_tdst_Cob* cob = ctx->pst_Cob;
  COL_tdst_CobMesh* mesh = MeshOf(cob);
  if (!mesh || !mesh->dst_Elements || !mesh->dst_Vertices || !mesh->dst_FaceNormals) return;
  const float r = ctx->f_SweepRadius;
  const V& m = ctx->st_ZoneMid;
  // The cube around that sphere is a cheap first filter: a midpoint x of 2 and a radius of 2.5
  // give -0.5 to 4.5 on that axis.
  const V boxMin{m.x - r, m.y - r, m.z - r};
  const V boxMax{m.x + r, m.y + r, m.z + r};
  COL_ForEachMeshTriangle(
      ctx, mesh,
      [&](COL_tdst_CobElement* el) { return COL_IsSurfaceSkippedByZone(COL_CobGetSurface(cob, el), ctx); },
      [&](COL_tdst_CobElement* el, COL_tdst_CobTriangle* triangle, V* normal, i32 element, i32 index) {
        // COL_BuildSweptContact reads the element's surface identifier from the context, so it is
        // set before the triangle is tested.
        ctx->pst_Element = el;
        COL_SweptTriangleCull(ctx, triangle, normal, element, index, &boxMin, &boxMax);
      });
}

void COL_SweptTriangleCull(COL_tdst_PassContext* ctx, COL_tdst_CobTriangle* triangle, V* n, i32 element,
                           i32 triangleIndex, const V* boxMin, const V* boxMax) {
  // Tiny components are flushed to zero through the pointer, so the vector the caller passed
  // changes as well.
  if (std::fabs(n->x) < 0.00001f) n->x = 0.0f;
  if (std::fabs(n->y) < 0.00001f) n->y = 0.0f;
  if (std::fabs(n->z) < 0.00001f) n->z = 0.0f;
  // A degenerate triangle has a zero normal and no side to be hit from.
  if (n->x == 0.0f && n->y == 0.0f && n->z == 0.0f) return;
  // Only faces turned against the travel can be hit; those seen from behind or parallel to the
  // travel are dropped.
  if (Dot(ctx->st_TravelDir, *n) >= 0.0f) return;
  COL_tdst_CobMesh* mesh = MeshOf(ctx->pst_Cob);
  const u16 i0 = triangle->auw_Index[0], i1 = triangle->auw_Index[1], i2 = triangle->auw_Index[2];
  if (i0 >= mesh->ul_NbVertices || i1 >= mesh->ul_NbVertices || i2 >= mesh->ul_NbVertices) return;
  const V& a = mesh->dst_Vertices[i0];
  const V& b = mesh->dst_Vertices[i1];
  const V& c = mesh->dst_Vertices[i2];
  for (int k = 0; k < 3; ++k) {
    const float lo = MATH_Min3(Comp(a, k), Comp(b, k), Comp(c, k));
    const float hi = MATH_Max3(Comp(a, k), Comp(b, k), Comp(c, k));
    // One separated axis is enough to reject the triangle. Both comparisons are strict, so a
    // triangle that just touches the box is kept.
    if (hi < Comp(*boxMin, k) || lo > Comp(*boxMax, k)) return;
  }
  ctx->pst_Triangle = triangle;
  COL_SweptSphereTriangleReport(ctx, triangle, i0, i1, i2, n, triangleIndex, element);
}

// Returns 1 once a hit has been turned into a world-space contact and handed to COL_AddReport, and
// 0 when the sphere misses or COL_BuildSweptContact refuses the contact.
i32 COL_SweptSphereTriangleReport(COL_tdst_PassContext* ctx, COL_tdst_CobTriangle*, u16 i0, u16 i1, u16 i2,
                                  const V* faceNormal, i32 triangleIndex, i32 element) {
  COL_tdst_CobMesh* mesh = MeshOf(ctx->pst_Cob);
  float fraction = 0.0f;
  V point, normal;
  u32 code = 0;
  if (!COL_SweptSphereVsTriangle(&ctx->st_ZoneBefore, &ctx->st_ZoneNow, ctx->f_ZoneRadius, &mesh->dst_Vertices[i0],
                                 &mesh->dst_Vertices[i1], &mesh->dst_Vertices[i2], faceNormal, &fraction, &point,
                                 &normal, &code))
    return 0;
  // The code from the sphere test, 1 for the face and 14 for an edge or corner, becomes part of
  // the report's flags.
  u32 flags = code | COL_C_ReportSwept;
  V wp, wn, push;
  if (!COL_BuildSweptContact(fraction, &point, &normal, &wp, &wn, &push, &flags, ctx)) return 0;
  COL_AddReport(&wp, &wn, &push, fraction, flags, triangleIndex, element, ctx);
  return 1;
}

// Tries the face, then the three edges, then the corners, and stops at the first group that gives
// a hit. The outputs hold a result only when 1 is returned.
i32 COL_SweptSphereVsTriangle(const V* c0, const V* c1, float r, const V* k0, const V* k1, const V* k2, const V* n,
                              float* fraction, V* point, V* outNormal, u32* code) {
  const V d = Sub(*c1, *c0);
  // The point of the sphere that meets the plane first. With radius 0.5, normal (0, 0, 1) and
  // centre z 2 it starts at z 1.5; for a plane at z 0 and a travel of -3 the fraction is 0.5,
  // which puts the centre at z 0.5.
  const V p = AddScale(*c0, *n, -r);
  float t = 0.0f, u = 0.0f, w = 0.0f;
  if (COL_SweptPointVsTriangle(&p, &d, k0, k1, k2, n, &t, &u, &w)) {
    *fraction = t;
    *point = AddScale(p, d, t);
    *outNormal = *n;
    *code = 1;
    return 1;
  }
  const float length = MATH_NormVector(&d);
  // Without travel there is no direction for the ray, and the division below would be by zero.
  if (!(length > 0.0f)) return 0;
  const V dir{d.x / length, d.y / length, d.z / length};
  const V* corners[3] = {k0, k1, k2};
  bool edgeHit = false;
  float best = 0.0f;
  for (int e = 0; e < 3; ++e) {
    const V& s = *corners[e];
    // The sphere is reduced to its centre and the edge widened to a cylinder of radius r, so a ray
    // from the centre finds the contact. Edges of zero length have no axis and are skipped.
    const V edge = Sub(*corners[(e + 1) % 3], s);
    const float edgeLength = MATH_NormVector(&edge);
    if (!(edgeLength > 0.0f)) continue;
    const V axis{edge.x / edgeLength, edge.y / edgeLength, edge.z / edgeLength};
    float dist = 0.0f, axial = 0.0f;
    V hit;
    if (!COL_RayHitsCylinderFromBase(c0, &dir, &s, &axis, r, edgeLength, length, &dist, &hit, &axial)) continue;
    const float f = dist / length;
    // Keeps the earliest of the edge hits; with equal fractions the first edge stays.
    if (edgeHit && !(f < best)) continue;
    edgeHit = true;
    best = f;
    *fraction = f;
    *point = hit;
    // Projects the hit onto the edge, so that the normal points from the edge straight towards the
    // hit.
    V onAxis = AddScale(s, axis, Dot(Sub(hit, s), axis));
    V nn = Sub(hit, onAxis);
    MATH_NormalizeNonNullVector(&nn);
    *outNormal = nn;
  }
  if (edgeHit) {
    *code = 14;
    return 1;
  }
  // Reached only when neither face nor edge was hit. Corners are tried in index order and the
  // first one hit is taken.
  for (const V* k : corners) {
    float t1 = 0.0f, t2 = 0.0f;
    const i32 hits = COL_SegmentHitsSphere(c0, c1, k, r, &t1, &t2, nullptr, nullptr);
    if (!hits) continue;
    *fraction = hits == 2 ? std::fmin(t1, t2) : t1;
    *point = *k;
    // A corner has no direction of its own, so the reversed travel serves as normal; it always
    // opposes the movement, as COL_BuildSweptContact requires.
    V back{-d.x, -d.y, -d.z};
    MATH_NormalizeNonNullVector(&back);
    *outNormal = back;
    *code = 14;
    return 1;
  }
  return 0;
}

i32 COL_SweptPointVsTriangle(const V* start, const V* travel, const V* k0, const V* k1, const V* k2, const V* n,
                             float* fraction, float* u, float* v) {
  const float d = Dot(*travel, *n);
  // d is negative when the point moves against the normal. Movement away from the plane, along it
  // or almost along it is rejected, which also keeps the division by d sound.
  if (d > -0.0001f) return 0;
  const float e = Dot(*n, *k0) - Dot(*n, *start);
  // Requires d <= e <= 0: the start lies on or in front of the plane, and the plane is reached
  // within the travel. Starting 1.5 above with a travel of -3 gives e = -1.5, d = -3 and a
  // fraction of 0.5.
  if (e < d || e > 0.0f) return 0;
  const float t = e / d;
  // The axis with the largest normal component is dropped, because the projection along it shrinks
  // the triangle least. A normal of (0, 0, 1) leaves x and y.
  int drop = 2;
  if (std::fabs(n->x) > std::fabs(n->y) && std::fabs(n->x) > std::fabs(n->z))
    drop = 0;
  else if (std::fabs(n->y) > std::fabs(n->z))
    drop = 1;
  const int i = drop == 0 ? 1 : 0;
  const int j = drop == 2 ? 1 : 2;
  // The crossing point relative to k0 is solved as uu * e1 + w * e2 in the two remaining axes.
  const V q = Sub(AddScale(*start, *travel, t), *k0);
  const V e1 = Sub(*k1, *k0);
  const V e2 = Sub(*k2, *k0);
  float w, uu;
  if (std::fabs(Comp(e1, i)) > 0.0001f) {
    const float det = Comp(e2, j) * Comp(e1, i) - Comp(e2, i) * Comp(e1, j);
    if (det == 0.0f) return 0;
    w = (Comp(q, j) * Comp(e1, i) - Comp(q, i) * Comp(e1, j)) / det;
    uu = (Comp(q, i) - Comp(e2, i) * w) / Comp(e1, i);
  } else {
    // Here e1 has practically no extent on axis i, so w follows from e2 alone. With e1 (0, 2), e2
    // (3, 0) and q (1.5, 0.5), w is 0.5 and uu is 0.25, which lies inside.
    if (Comp(e2, i) == 0.0f || Comp(e1, j) == 0.0f) return 0;
    w = Comp(q, i) / Comp(e2, i);
    uu = (Comp(q, j) - Comp(e2, j) * w) / Comp(e1, j);
  }
  if (!(w >= 0.0f && w <= 1.0f)) return 0;
  // Points exactly on an edge count as inside. The negated form also rejects a weight that is not
  // a number.
  if (!(uu >= 0.0f) || !(uu + w <= 1.0f)) return 0;
  *fraction = t;
  // The weights are optional: u belongs to the edge k0-k1 and v to k0-k2.
  if (u) *u = uu;
  if (v) *v = w;
  return 1;
}

// The push is left at zero, because a swept object is placed along its sweep by
// COL_KeepEarliestSweptReport and not pushed out.
i32 COL_BuildSweptContact(float, const V* point, const V* normal, V* worldPoint, V* worldNormal, V* push, u32* flags,
                          COL_tdst_PassContext* ctx) {
  const COL_tdst_CobElement* el = ctx->pst_Element;
  if (el && (el->ul_SurfaceId == 11 || el->ul_SurfaceId == 12)) return 0;
  // Repeated here because the cull tested the face normal, while an edge hit brings a normal of
  // its own.
  if (Dot(ctx->st_TravelDir, *normal) >= 0.0f) return 0;
  *push = V{0, 0, 0};
  // Point and normal are still in B's frame. They go to the world without scale, and the kind is
  // then decided by the z of the world normal.
  MATH_TransformVectorNoScale(worldNormal, ctx->pst_MatrixB, normal);
  MATH_TransformVertexNoScale(worldPoint, ctx->pst_MatrixB, point);
  *flags |= COL_C_ReportSweptContact | KindOf(worldNormal->z, ctx->f_SlopeLimit);
  return 1;
}

void COL_KeepEarliestSweptReport(OBJ_tdst_GameObject* a, i32 first, const MATH_tdst_Matrix* before,
                                 const MATH_tdst_Matrix* after, COL_tdst_PassContext* ctx) {
  WOR_tdst_World* world = ctx->pst_World;
  DYN_tdst_Dynamics* d = DynamicsOf(a);
  if (!world || !d || first < 0) return;
  // The reversed sweep stands for the normal of the surface expected to stop it: a fall along (0,
  // 0, -1) gives z 1 and looks for ground, a level sweep looks for a wall when the slope limit is
  // positive.
  const u32 kind = KindOf(-d->st_SweepVector.z, ctx->f_SlopeLimit);
  COL_tdst_Report* reports = world->dst_Reports;
  i32 chosen = -1;
  for (i32 i = first; i < world->l_NbReports && i < static_cast<i32>(COL_C_MaxReports); ++i) {
    const COL_tdst_Report& r = reports[i];
    if (!(r.ul_Flags & kind) || (r.ul_Flags & COL_C_ReportCrossable)) continue;
    if (chosen < 0 || r.f_Fraction < reports[chosen].f_Fraction) chosen = i;
  }
  // With no contact of the expected kind the object stays where it is and its reports all remain
  // in the array.
  if (chosen < 0) return;
  const float f = reports[chosen].f_Fraction;
  if (!(f > 0.0f)) return;
  // The chosen report moves to the object's first slot and the rest are cut off. With first 5,
  // nine reports and number 7 chosen, slot 5 receives it and the count becomes 6.
  reports[first] = reports[chosen];
  world->l_NbReports = first + 1;
  // The context keeps its own count, which must match the world's before the next object is swept.
  ctx->l_NbReports = first + 1;
  const V old = a->pst_Matrix->T;
  // Fractions are measured between the two sweep ends, not from the current position, so the blend
  // uses those ends. With z 10.075 and 8, a fraction of 0.5 gives 9.0375.
  a->pst_Matrix->T = V{(1.0f - f) * before->T.x + f * after->T.x, (1.0f - f) * before->T.y + f * after->T.y,
                       (1.0f - f) * before->T.z + f * after->T.z};
  // Measured from the position before the blend, so the animation follows the step the object
  // actually made.
  const V delta = Sub(a->pst_Matrix->T, old);
  OBJ_ComputeLocalFromGlobal(a);
  OBJ_TranslateAnimation(a, &delta, 3);
}

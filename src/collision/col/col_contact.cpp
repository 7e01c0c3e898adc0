// The narrow phase: the active sphere zones of object A against the active
// collision objects of object B, all in B's frame; every contact becomes a
// collision report in the world's array.
#include <cmath>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "collision/col/col_intersect.h"
#include "collision/col/col_pass.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

using V = MATH_tdst_Vector;

// Turns the meeting of two objects into collision reports. COL_ZonesVsCobs pairs the active sphere
// zones of A with the active cobs of B, and COL_ZoneVsCob prepares velocity and up direction and
// picks the test for the cob's shape. A hit goes through COL_BuildContact, which sorts it into
// ground, wall or ceiling and computes the push, and then to COL_AddReport. The stages share the
// pass context, so the inverse matrix, the placed zone and the current cob, element and triangle
// must be set before a test reads them. Tests run in B's frame with B's scale already in the
// shapes; reports hold world values.
V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool IsNull(const V& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
// A null vector comes back null, so the result has unit length only for a non-null input.
V Unit(const V& v) {
  V out = v;
  MATH_NormalizeNonNullVector(&out);
  return out;
}

DYN_tdst_Dynamics* DynamicsOf(OBJ_tdst_GameObject* object) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !object->pst_Body) return nullptr;
  return object->pst_Body->pst_Dyna.get();
}

bool IsChild(const OBJ_tdst_GameObject* object) { return object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy; }

// B's z axis is the world's vertical.
bool IsUpright(const MATH_tdst_Matrix* m) { return std::fabs(m->K.z - 1.0f) < 0.001f; }

COL_tdst_CobMesh* MeshOf(COL_tdst_Cob* cob) {
  return cob && cob->uc_Type == COL_C_CobMesh ? static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get()) : nullptr;
}

// The surface a contact of this flag word touched: the element's for a
// triangle contact, the primitive's otherwise.
COL_tdst_Surface* ContactSurface(COL_tdst_PassContext* ctx, u32 flags) {
  return COL_CobGetSurface(ctx->pst_Cob, (flags & (COL_C_ReportFace | COL_C_ReportEdges)) ? ctx->pst_Element : nullptr);
}

// One common bit is enough. A contact without a surface cannot be crossed.
bool CrossingMeets(const COL_tdst_Surface* surface, const COL_tdst_PassContext* ctx) {
  return surface && ctx->pst_ZoneSet && (surface->ul_Flags & ctx->pst_ZoneSet->uw_CrossingBits);
}

u16& CollisionFlagsOf(COL_tdst_PassContext* ctx) { return ctx->pst_ZoneSet->uw_CollisionFlags; }

// The running index of the neighbour across the edge the contact lies on
// (edge bits checked 0-1, 2-0, 1-2); -1 for none.
i32 NeighbourAcross(const COL_tdst_CobTriangle* t, u32 flags) {
  if (!t) return -1;
  u16 n;
  // When several edge bits are set, the first one in this order decides.
  if (flags & 0x2)
    n = t->auw_Neighbour[COL_C_N01];
  else if (flags & 0x4)
    n = t->auw_Neighbour[COL_C_N02];
  else if (flags & 0x8)
    n = t->auw_Neighbour[COL_C_N12];
  else
    return -1;
  return n == COL_C_NoNeighbour ? -1 : n;
}

// running counts over the whole mesh, as the neighbour slots do. The -1 of a missing neighbour
// gives null here, so the two calls can be chained without a check between them.
const V* FaceNormalOf(COL_tdst_PassContext* ctx, i32 running) {
  COL_tdst_CobMesh* mesh = MeshOf(ctx->pst_Cob);
  if (!mesh || !mesh->dst_FaceNormals || running < 0 || static_cast<u32>(running) >= mesh->ul_NbTriangles)
    return nullptr;
  return &mesh->dst_FaceNormals[running];
}

// A primitive's contact: build it and write it.
i32 PrimitiveContact(COL_tdst_PassContext* ctx, const V& point, const V& normal, u32 code) {
  V wp, wn, push;
  u32 flags = code;
  // A primitive has no triangle and no face normal. The null turns off the inner-edge check, and
  // the report gets -1 for both indices.
  if (!COL_BuildContact(&point, &normal, &wp, &wn, &push, &flags, -1, ctx, nullptr)) return 0;
  COL_AddReport(&wp, &wn, &push, 0.0f, flags, -1, -1, ctx);
  return 1;
}

V ScaleOfB(const COL_tdst_PassContext* ctx) {
  V s;
  MATH_GetScale(&s, ctx->pst_MatrixB);
  return s;
}

V MulPerAxis(const V& a, const V& b) { return V{a.x * b.x, a.y * b.y, a.z * b.z}; }

// The inverse of B's matrix: transposed 3x3 with the type word kept and the
// scale's reciprocal; the translation is turned back without the scale.
void InvertB(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src) {
  // Undoes p' = R p + T as p = R⁻¹ p' - R⁻¹ T. The scale stays out of the translation because mesh
  // vertices and scaled primitives already carry it.
  MATH_InvertMatrix(dst, src);
  V t;
  MATH_TransformVectorNoScale(&t, dst, &src->T);
  MATH_NegVector(&dst->T, &t);
}

}  // namespace

void COL_InvertMatrixB(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src) { InvertB(dst, src); }

void MATH_NormalizeNonNullVector(MATH_tdst_Vector* v) {
  if (v->x == 0.0f && v->y == 0.0f && v->z == 0.0f) return;
  MATH_ScaleEqualVector(v, 1.0f / MATH_NormVector(v));
}

// Puts the object on the recheck list once and adds the reasons to its zone set. It returns 1 only
// for a new entry. An object already listed still collects the reasons, but when the list is full
// a new object gets neither.
i32 COL_PassNoteObject(COL_tdst_PassContext* ctx, OBJ_tdst_GameObject* object, u16 reasons) {
  COL_tdst_ZoneSet* set = COL_GetZoneSet(object);
  for (u32 i = 0; i < ctx->uc_NbRecheck; ++i)
    if (ctx->dpst_Recheck[i] == object) {
      if (set) set->uw_CollisionFlags |= reasons;
      return 0;
    }
  if (ctx->uc_NbRecheck >= COL_C_MaxRecheck) return 0;
  ctx->dpst_Recheck[ctx->uc_NbRecheck++] = object;
  if (set) set->uw_CollisionFlags |= reasons;
  return 1;
}

// Two separate grounds for skipping: a zone-only surface met by a zone that is not crossable, and
// an ignorable cob met by a zone that ignores such cobs. A missing zone counts as one without
// flags.
i32 COL_IsSurfaceSkippedByZone(const COL_tdst_Surface* surface, COL_tdst_PassContext* ctx) {
  const u8 zoneFlags = ctx->pst_Zone ? ctx->pst_Zone->uc_Flags : 0;
  if (surface && (surface->ul_Flags & COL_C_SurfaceZoneOnly) && !(zoneFlags & COL_C_ZoneFlag_Crossable)) return 1;
  if ((zoneFlags & COL_C_ZoneFlag_IgnoreCobs) && ctx->pst_Cob && (ctx->pst_Cob->uc_Flags & COL_C_CobFlag_Ignorable))
    return 1;
  return 0;
}

COL_tdst_Report* COL_AppendReport(COL_tdst_PassContext* ctx, const COL_tdst_Report* report) {
  WOR_tdst_World* world = ctx->pst_World;
  if (!world || !world->dst_Reports || ctx->l_NbReports < 0 || ctx->l_NbReports >= static_cast<i32>(COL_C_MaxReports))
    return nullptr;
  COL_tdst_Report* r = &world->dst_Reports[ctx->l_NbReports];
  *r = *report;
  // The context holds the working count and the world a copy of it. Both change together, so the
  // world's count covers each report as soon as it is written.
  ++ctx->l_NbReports;
  world->l_NbReports = ctx->l_NbReports;
  return r;
}

// Fills a report for the current pair and appends it, unless the array is full or the push is not
// finite. A wall that overlaps is first compared with earlier ones, so that two contacts with the
// same wall do not both keep an unmarked push.
void COL_AddReport(const V* point, const V* normal, const V* push, float value, u32 flags, i32 triangleIndex,
                   i32 element, COL_tdst_PassContext* ctx) {
  WOR_tdst_World* world = ctx->pst_World;
  if (!world || !world->dst_Reports || ctx->l_NbReports < 0 || ctx->l_NbReports >= static_cast<i32>(COL_C_MaxReports))
    return;
  if (!MATH_IsFiniteVector(push)) {
    LOG_Printf("[Error] COL_AddReport() - a push that is not a number, the contact is dropped\n");
    return;
  }
  COL_tdst_Report* reports = world->dst_Reports;
  COL_tdst_Report r{};
  r.pst_A = ctx->pst_ObjectA;
  r.pst_B = ctx->pst_ObjectB;
  r.st_Point = *point;
  r.st_Push = *push;
  r.st_Normal = *normal;
  COL_tdst_Surface* surface = ContactSurface(ctx, flags);
  r.pst_Surface = surface;
  if (CrossingMeets(surface, ctx)) flags |= COL_C_ReportCrossable;
  r.ul_Flags = flags;
  r.l_Triangle = triangleIndex;
  r.l_Element = element;
  r.f_Fraction = value;
  constexpr u32 kStaticWall = COL_C_ReportOverlap | COL_C_ReportWall;
  if ((flags & kStaticWall) == kStaticWall) {
    // During an iteration only the reports of that iteration are compared; otherwise the search
    // starts at the first report.
    const i32 first = ctx->b_Iterating ? ctx->l_FirstReportOfIteration : 0;
    for (i32 i = first < 0 ? 0 : first; i < ctx->l_NbReports; ++i) {
      COL_tdst_Report& old = reports[i];
      // B is not compared, so like walls of two different objects can supersede one another.
      if (old.pst_A.get() != ctx->pst_ObjectA || (old.ul_Flags & kStaticWall) != kStaticWall) continue;
      COL_tdst_Surface* s = old.pst_Surface;
      const bool same = s == surface || (s && surface && s->ul_Flags == surface->ul_Flags);
      // 0.98 is a cosine: normals up to about 11 degrees apart count as the same wall.
      if (!same || Dot(old.st_Normal, *normal) <= 0.98f) continue;
      // The smaller push is marked and stays in the array: an old push of length 0.2 beats a new
      // one of 0.1. When they are equal, the older report is marked.
      if (MATH_SqrNormVector(push) < MATH_SqrNormVector(&old.st_Push))
        r.ul_Flags |= COL_C_ReportSuperseded;
      else
        old.ul_Flags |= COL_C_ReportSuperseded;
      break;
    }
  }
  COL_AppendReport(ctx, &r);
}

// Refuses an edge contact where the neighbour across the edge lies almost in the same plane, with
// a cosine above 0.99 or about 8 degrees. Such an edge is only a seam in a flat surface. A contact
// without edge bits, face normal or neighbour is accepted.
i32 COL_AcceptEdgeContact(COL_tdst_PassContext* ctx, const V* faceNormal, u32 flags) {
  if (!(flags & COL_C_ReportEdges) || !faceNormal) return 1;
  const V* other = FaceNormalOf(ctx, NeighbourAcross(ctx->pst_Triangle, flags));
  if (other && Dot(*other, *faceNormal) > 0.99f) return 0;
  return 1;
}

// Classifies the contact by its world normal and finds the distance s along a direction K that
// takes the zone out. Point and normal come in B's frame; the outputs are in world space. 0 means
// no contact. 1 with a null push and the handled and superseded flags means it is recorded without
// moving anything.
i32 COL_BuildContact(const V* point, const V* normal, V* worldPoint, V* worldNormal, V* push, u32* flags,
                     i32 /*triangleIndex*/, COL_tdst_PassContext* ctx, const V* faceNormal) {
  const float t = ctx->f_SlopeLimit;
  const V& P = *point;
  const V& N = *normal;
  u32 f = *flags;
  // A seam is dropped only on faces steeper than the slope limit, so flat ground keeps its edge
  // contacts.
  if (faceNormal && !COL_AcceptEdgeContact(ctx, faceNormal, f) && faceNormal->z < t) return 0;
  const MATH_tdst_Matrix* mb = ctx->pst_MatrixB;
  MATH_TransformVertexNoScale(worldPoint, mb, &P);
  MATH_TransformVectorNoScale(worldNormal, mb, &N);
  const float h = worldNormal->z;
  const COL_tdst_Surface* surface = ContactSurface(ctx, f);
  const bool cylinder = f & COL_C_ReportCobCylinder;
  bool ground = false;
  V up = MATH_gst_BaseVectorK;
  // With a slope limit of 0.7, a world normal of height 0.9 is ground, 0.1 a wall and -0.8 a
  // ceiling. A contact with a cylinder cob is never ground: at height 0.9 it becomes a wall.
  if (h < t || cylinder) {
    f |= h < -t ? COL_C_ReportCeiling : COL_C_ReportWall;
    // A ground push further down sets this flag. From then on a wall or ceiling that cannot be
    // crossed gets no push, and A is noted for a recheck instead.
    if ((CollisionFlagsOf(ctx) & COL_C_ZDE_GroundNotCrossed) && !CrossingMeets(surface, ctx)) {
      COL_PassNoteObject(ctx, ctx->pst_ObjectA, 0x0010);
      *flags = f | COL_C_ReportHandled | COL_C_ReportSuperseded;
      *push = V{0.0f, 0.0f, 0.0f};
      return 1;
    }
  } else {
    f |= COL_C_ReportGround;
    ground = true;
    // Since h >= t holds here, this needs a slope limit below zero. The push then goes down
    // instead of up.
    if (h < 0.0f) {
      up = V{0.0f, 0.0f, -1.0f};
      CollisionFlagsOf(ctx) |= COL_C_ZDE_KeptContact;
    }
  }
  const V& c = ctx->st_ZoneNow;
  const V& b = ctx->st_ZoneBefore;
  const float r = ctx->f_ZoneRadius;
  // The zone's earlier centre was on or behind the contact plane, so it did not come from the
  // front and must not be pushed out there.
  if (Dot(Sub(b, P), N) <= 0.0f) {
    *flags = f | COL_C_ReportHandled | COL_C_ReportSuperseded;
    *push = V{0.0f, 0.0f, 0.0f};
    return 1;
  }
  // From the contact point to the centre of the zone; the distances below are measured on it.
  const V E = Sub(c, P);
  const bool behind = Dot(E, N) < 0.0f;
  const bool wall = f & COL_C_ReportWall;
  const bool faceLike = (f & COL_C_ReportFace) || !(f & COL_C_ReportEdges) || (f & COL_C_ReportPrimitive);
  V K;
  if (ground) {
    // Ground pushes straight along the world's vertical, so a zone on a slope is lifted and not
    // moved sideways.
    MATH_TransformVectorNoScale(&K, &ctx->st_InvMatrixB, &up);
    K = Unit(K);
  } else if (IsUpright(mb)) {
    // Faces and primitives push along their normal, a pure edge from the contact point towards the
    // centre. With B upright its z is the world's z, so a wall's push can be made level here
    // without leaving B's frame.
    K = faceLike || IsNull(E) ? N : Unit(E);
    if (wall && std::fabs(K.z) >= 0.001f) {
      K.z = 0.0f;
      K = Unit(K);
    }
  } else {
    // With B tilted, level has to be judged in world axes: the normal is turned out, flattened for
    // a wall and turned back. Edge contacts use the normal here as well.
    V w;
    MATH_TransformVectorNoScale(&w, mb, &N);
    if (wall) {
      w.z = 0.0f;
      w = Unit(w);
    }
    MATH_TransformVectorNoScale(&K, &ctx->st_InvMatrixB, &w);
  }
  // A push direction that flattening left null, or one along the surface,
  // cannot carry the sphere out: the normal does.
  if (!std::isfinite(K.x) || !std::isfinite(K.y) || !std::isfinite(K.z) || IsNull(K) ||
      std::fabs(Dot(K, N)) < 0.0001f)
    K = N;
  float s = 0.0f;
  bool resting = false;
  const float kn = Dot(K, N);
  const float e2 = Dot(E, E);
  if ((f & COL_C_ReportOverlap) && ((f & COL_C_ReportFace) || (f & COL_C_ReportPrimitive))) {
    const float R = std::sqrt(e2);
    // The centre must come to distance r in front of the plane. That takes r - R from the front
    // and r + R from behind, and dividing by kn lengthens it for a K at an angle to the normal.
    // With r 1, R 0.6 and kn 0.8, s is 0.5 in front and 2 behind.
    s = behind ? (r + R) / kn : (r - R) / kn;
    if ((f & COL_C_ReportEdges) && (f & COL_C_ReportFace) && behind && !ground) return 0;
    // On a slope of more than about 18 degrees the upward push shifts where the sphere meets the
    // plane. lowest is that point after the push. If it has left the triangle, the plane no longer
    // limits the sphere there, and the distance is taken from the contact point instead.
    if (ground && (f & COL_C_ReportFace) && worldNormal->z < 0.95f && ctx->pst_Triangle && faceNormal) {
      COL_tdst_CobMesh* mesh = MeshOf(ctx->pst_Cob);
      const COL_tdst_CobTriangle* tri = ctx->pst_Triangle;
      V lowest;
      MATH_AddScaleVector(&lowest, &c, &N, -r);
      MATH_AddScaleVector(&lowest, &lowest, &K, s);
      const V* vx = mesh->dst_Vertices;
      if (!COL_IsPointInTriangle(&lowest, &vx[tri->auw_Index[0]], &vx[tri->auw_Index[1]], &vx[tri->auw_Index[2]],
                                 faceNormal, nullptr)) {
        const float v = Dot(K, E);
        // The root of |E + s K| = r for a unit K, which puts the contact point on the sphere's
        // surface. With r 1, E (0.6, 0, 0) and K (0, 0, 1), v is 0 and s is sqrt(1 - 0.36) = 0.8.
        // Pure edge contacts below use the same formula.
        s = std::sqrt(v * v + r * r - e2) - v;
        if (std::fabs(r * r - e2) < 0.0001f) resting = true;
      }
    }
  } else if (f & COL_C_ReportOverlap) {
    const float v = Dot(K, E);
    if (std::fabs(r * r - e2) < 0.0001f)
      resting = true;
    else
      s = std::sqrt(v * v + r * r - e2) - v;
  } else {
    // A swept contact no longer overlaps, so the centre is brought back level with the contact
    // point along K: E (0, 0, -0.5) with K up gives s = 0.5.
    s = -Dot(K, E);
  }
  // A negative s would pull the zone into the surface. It is treated like a tiny one: the contact
  // is kept as resting, without a push.
  if (s < 0.001f || resting) {
    f |= COL_C_ReportResting;
    *push = V{0.0f, 0.0f, 0.0f};
  } else {
    V local;
    // The small addition carries the zone just beyond mere touching.
    MATH_ScaleVector(&local, &K, s + 0.00001f);
    if (ground && !CrossingMeets(surface, ctx)) {
      CollisionFlagsOf(ctx) |= COL_C_ZDE_GroundNotCrossed;
      if (f & COL_C_ReportEdges) {
        const V* other = FaceNormalOf(ctx, NeighbourAcross(ctx->pst_Triangle, f));
        // The neighbour bends away by more than about 18 degrees, and lifting the zone at this
        // edge may bring it against that face, so A is noted for a recheck.
        if (other && Dot(*other, N) < 0.95f) COL_PassNoteObject(ctx, ctx->pst_ObjectA, 0x0020);
      }
    }
    MATH_TransformVectorNoScale(push, mb, &local);
  }
  *flags = f;
  return 1;
}

// Finds the contact point and the normal m for one triangle. With bSwept the path is tested first;
// when that finds nothing, the static test at the present position still runs. Returns 1 once a
// contact has been handed to COL_AddReport.
i32 COL_SphereZoneVsTriangle(COL_tdst_PassContext* ctx, COL_tdst_CobTriangle* triangle, u16 i0, u16 i1, u16 i2,
                             const V* faceNormal, i32 triangleIndex, i32 element, i32 bSwept) {
  COL_tdst_CobMesh* mesh = MeshOf(ctx->pst_Cob);
  const V* vx = mesh->dst_Vertices;
  const V &v0 = vx[i0], &v1 = vx[i1], &v2 = vx[i2];
  const V& c = ctx->st_ZoneNow;
  const V& n = *faceNormal;
  const float r = ctx->f_ZoneRadius;
  // COL_BuildContact reads the triangle from the context to find neighbours and corners, so it
  // must be set before that call.
  ctx->pst_Triangle = triangle;
  V point, m;
  u32 code = 0;
  bool found = false;
  auto edgeOnly = [](u32 k) { return (k & COL_C_ReportEdges) && !(k & COL_C_ReportFace); };
  if (bSwept) {
    if (COL_SweptSphereHitsTriangle(&ctx->st_ZoneMid, ctx->f_SweepRadius, &c, r, &ctx->st_TravelDir, &v0, &v1, &v2,
                                    &n, &point, &code)) {
      V still;
      u32 stillCode = 0;
      // If the zone also overlaps at its present position, that point and code replace the swept
      // ones, and the push follows from the actual depth. Otherwise the contact is marked as
      // swept.
      if (COL_SphereTriangleContact(&c, r, &v0, &v1, &v2, &n, &still, &stillCode)) {
        point = still;
        code = stillCode | COL_C_ReportOverlap;
      } else {
        code |= COL_C_ReportSwept;
      }
      found = true;
      if (!edgeOnly(code)) {
        m = n;
      } else if (Dot(ctx->st_TravelDir, n) > 0.0f) {
        // A pure edge hit while travelling away from the face takes its normal from the edge to
        // the centre, and is refused when that points to the back of the face.
        m = Sub(c, point);
        if (IsNull(m)) {
          m = n;
        } else {
          m = Unit(m);
          if (Dot(m, n) <= 0.0f) return 0;
        }
      } else {
        m = n;
      }
    }
  }
  if (!found) {
    if (!COL_SphereTriangleContact(&c, r, &v0, &v1, &v2, &n, &point, &code)) return 0;
    code |= COL_C_ReportOverlap;
    // Small zones of the main actor leave an edge sideways, along the level part of the face
    // normal. The edge of a horizontal face has no such part and gives no contact.
    if (edgeOnly(code) && ctx->pst_ObjectA == OBJ_gpst_MainActor && r < 0.4f) {
      m = V{n.x, n.y, 0.0f};
      if (IsNull(m)) return 0;
      m = Unit(m);
    } else if (!edgeOnly(code) || (bSwept && Dot(ctx->st_TravelDir, n) <= 0.0f)) {
      m = n;
    } else {
      m = Sub(c, point);
      if (IsNull(m)) {
        m = n;
      } else {
        m = Unit(m);
        // The normal from edge to centre is used only if the earlier centre was in front of the
        // face.
        if (Dot(Sub(ctx->st_ZoneBefore, point), n) <= 0.0f) return 0;
      }
    }
  }
  V wp, wn, push;
  if (!COL_BuildContact(&point, &m, &wp, &wn, &push, &code, triangleIndex, ctx, faceNormal)) return 0;
  COL_AddReport(&wp, &wn, &push, 0.0f, code, triangleIndex, element, ctx);
  return 1;
}

// Cheap tests ahead of the exact one: drops triangles whose face looks the way the zone is moving
// and those whose box misses the zone's box.
void COL_SphereZoneTriangleCull(COL_tdst_PassContext* ctx, COL_tdst_CobTriangle* triangle, V* faceNormal,
                                i32 element, i32 triangleIndex, const V* sweepMin, const V* sweepMax, i32 bSwept) {
  V& n = *faceNormal;
  // n refers to the caller's vector, so clearing tiny parts here changes it there too. A normal
  // that ends up null, as for a triangle of no area, skips the triangle.
  if (std::fabs(n.x) < 0.00001f) n.x = 0.0f;
  if (std::fabs(n.y) < 0.00001f) n.y = 0.0f;
  if (std::fabs(n.z) < 0.00001f) n.z = 0.0f;
  if (IsNull(n)) return;
  OBJ_tdst_GameObject* a = ctx->pst_ObjectA;
  DYN_tdst_Dynamics* dyna = DynamicsOf(a);
  const float t = ctx->f_SlopeLimit;
  // Facing is judged only for an awake A and a cob not flagged EndsResting. For all others a
  // triangle goes straight to the box test.
  if (dyna && (dyna->ul_DynFlags & DYN_C_Awake) && !(ctx->pst_Cob->uc_Flags & COL_C_CobFlag_EndsResting)) {
    const bool upright = IsUpright(ctx->pst_MatrixB);
    const float upDot = std::fabs(Dot(*ctx->pst_Up, n));
    if (IsChild(a) && !ctx->b_Iterating) {
      // Outside an iteration a child object is judged by its velocity, other cases by the distance
      // travelled.
      const V& v = ctx->st_VelocityB;
      if (!upright || upDot >= t || v.x * n.x + v.y * n.y > 0.0f)
        if (Dot(v, n) > 0.0f) return;
    } else {
      const V& d = ctx->st_Travel;
      // Against a steep face of an upright B, the level part of the motion must also point away.
      // Falling by (0, 0, -1) past normal (0.99, 0, -0.1) gives a product of 0.1 but a level part
      // of 0, so the triangle is kept.
      if (upright && upDot < t) {
        if (d.x * n.x + d.y * n.y > 0.0f && Dot(d, n) > 0.0f) return;
      } else if (Dot(d, n) > 0.0f) {
        return;
      }
    }
  }
  const V* vx = MeshOf(ctx->pst_Cob)->dst_Vertices;
  const V &v0 = vx[triangle->auw_Index[0]], &v1 = vx[triangle->auw_Index[1]], &v2 = vx[triangle->auw_Index[2]];
  // Compares the triangle's box with the zone's axis by axis. Boxes that only touch go on to the
  // exact test.
  if (MATH_Max3(v0.x, v1.x, v2.x) < sweepMin->x || MATH_Min3(v0.x, v1.x, v2.x) > sweepMax->x) return;
  if (MATH_Max3(v0.y, v1.y, v2.y) < sweepMin->y || MATH_Min3(v0.y, v1.y, v2.y) > sweepMax->y) return;
  if (MATH_Max3(v0.z, v1.z, v2.z) < sweepMin->z || MATH_Min3(v0.z, v1.z, v2.z) > sweepMax->z) return;
  COL_SphereZoneVsTriangle(ctx, triangle, triangle->auw_Index[0], triangle->auw_Index[1], triangle->auw_Index[2],
                           faceNormal, triangleIndex, element, bSwept);
}

i32 COL_SphereZoneVsSphereCob(COL_tdst_PassContext* ctx) {
  auto* shape = static_cast<COL_tdst_CobShape*>(ctx->pst_Cob->p_Shape.get());
  const auto* sphere = shape ? static_cast<const COL_tdst_SphereShape*>(shape->p_Geometry.get()) : nullptr;
  if (!sphere) return 0;
  V centre = sphere->st_Center;
  float radius = sphere->f_Radius;
  // The centre is scaled per axis, but the radius by a single factor, because the shape has to
  // remain a sphere for the test.
  if (ctx->pst_MatrixB->lType & MATH_Ci_Scale) {
    centre = MulPerAxis(centre, ScaleOfB(ctx));
    radius *= MATH_GetMaxScale(ctx->pst_MatrixB);
  }
  V normal, point;
  // Only the zone's present position is tested, so the code given below always says overlap.
  if (!COL_SphereSphereContact(&ctx->st_ZoneNow, ctx->f_ZoneRadius, &centre, radius, &normal, &point)) return 0;
  return PrimitiveContact(ctx, point, normal, COL_C_ReportCobSphere | COL_C_ReportOverlap);
}

i32 COL_SphereZoneVsBoxCob(COL_tdst_PassContext* ctx) {
  auto* shape = static_cast<COL_tdst_CobShape*>(ctx->pst_Cob->p_Shape.get());
  const auto* box = shape ? static_cast<const COL_tdst_BoxShape*>(shape->p_Geometry.get()) : nullptr;
  if (!box) return 0;
  V mn = box->st_Min, mx = box->st_Max;
  if (ctx->pst_MatrixB->lType & MATH_Ci_Scale) {
    const V s = ScaleOfB(ctx);
    mn = MulPerAxis(mn, s);
    mx = MulPerAxis(mx, s);
  }
  V normal, point;
  u32 code = 0;
  // The earlier centre and the travel direction are passed as well, and the test supplies the
  // contact code itself.
  if (!COL_MovingSphereBoxContact(&ctx->st_ZoneNow, ctx->f_ZoneRadius, &mn, &mx, &ctx->st_ZoneBefore,
                                  &ctx->st_TravelDir, &normal, &point, &code))
    return 0;
  return PrimitiveContact(ctx, point, normal, code);
}

i32 COL_SphereZoneVsCylinderCob(COL_tdst_PassContext* ctx) {
  auto* shape = static_cast<COL_tdst_CobShape*>(ctx->pst_Cob->p_Shape.get());
  const auto* cyl = shape ? static_cast<const COL_tdst_CylinderShape*>(shape->p_Geometry.get()) : nullptr;
  if (!cyl) return 0;
  V centre = cyl->st_Center;
  float radius = cyl->f_Radius, half = cyl->f_HalfHeight;
  // The cylinder stands along z: scale (1, 2, 3) turns radius 1 and half height 1 into radius 2
  // and half height 3. The larger of the x and y scales keeps it round.
  if (ctx->pst_MatrixB->lType & MATH_Ci_Scale) {
    const V s = ScaleOfB(ctx);
    centre = MulPerAxis(centre, s);
    half *= s.z;
    radius *= MATH_Max2(s.x, s.y);
  }
  V normal, point;
  u32 code = 0;
  if (!COL_MovingSphereCylinderContact(&ctx->st_ZoneNow, ctx->f_ZoneRadius, &centre, radius, half,
                                       &ctx->st_ZoneBefore, &ctx->st_TravelDir, &normal, &point, &code))
    return 0;
  return PrimitiveContact(ctx, point, normal, code);
}

namespace {

// Decides once for the whole mesh whether the motion has to be swept, builds the matching box and
// sends the triangles through the cull.
void MeshVsZone(COL_tdst_PassContext* ctx, COL_tdst_CobMesh* mesh) {
  OBJ_tdst_GameObject* a = ctx->pst_ObjectA;
  DYN_tdst_Dynamics* dyna = DynamicsOf(a);
  COL_tdst_Cob* cob = ctx->pst_Cob;
  // The resting bit goes before a triangle is tested, whether or not one is hit.
  if (cob->uc_Flags & COL_C_CobFlag_EndsResting) CollisionFlagsOf(ctx) &= static_cast<u16>(~COL_C_ZDE_Resting);
  ctx->l_ReportsAtCobStart = ctx->l_NbReports;
  bool swept = ctx->b_ForceSwept;
  if (!swept) {
    if (dyna && (dyna->ul_DynFlags & DYN_C_Awake)) {
      float dt = ENG_gf_FrameTime;
      if (dyna->ul_DynFlags & DYN_C_IgnoreTimeFactor) dt /= TIM_gf_TimeFactor;
      // A zone that moves more than its radius in one frame could pass through a triangle between
      // two positions: speed 20 over 0.05 s is 1, too far for a radius of 0.5.
      swept = MATH_NormVector(&ctx->st_VelocityB) * dt > ctx->f_ZoneRadius;
    } else if (ctx->pst_RefMatrixA) {
      // Without awake dynamics the speed is of no use, so the distance between the reference and
      // present matrices decides.
      const V moved = Sub(ctx->pst_MatrixA->T, ctx->pst_RefMatrixA->T);
      swept = MATH_NormVector(&moved) > ctx->f_ZoneRadius;
    }
  }
  // The box must belong to the same sphere the chosen test uses, or the cull could drop triangles
  // that test would hit.
  const V& centre = swept ? ctx->st_ZoneMid : ctx->st_ZoneNow;
  const float radius = swept ? ctx->f_SweepRadius : ctx->f_ZoneRadius;
  const V sweepMin{centre.x - radius, centre.y - radius, centre.z - radius};
  const V sweepMax{centre.x + radius, centre.y + radius, centre.z + radius};
  if (!mesh->dst_Elements || !mesh->dst_Vertices || !mesh->dst_FaceNormals) return;
  COL_ForEachMeshTriangle(
      ctx, mesh,
      [&](COL_tdst_CobElement* el) { return COL_IsSurfaceSkippedByZone(COL_CobGetSurface(cob, el), ctx); },
      [&](COL_tdst_CobElement* el, COL_tdst_CobTriangle* triangle, V* normal, i32 element, i32 index) {
        // Reports find the touched surface through this element, so it must be current before the
        // triangle is tested.
        ctx->pst_Element = el;
        COL_SphereZoneTriangleCull(ctx, triangle, normal, element, index, &sweepMin, &sweepMax, swept);
      });
}

}  // namespace

// Prepares what depends on the pair and calls the test for the cob's type. The result is 0 even
// after a hit; contacts show only in the reports.
i32 COL_ZoneVsCob(COL_tdst_PassContext* ctx) {
  COL_tdst_Cob* cob = ctx->pst_Cob;
  if ((ctx->pst_Zone->uc_Flags & COL_C_ZoneFlag_IgnoreCobs) && (cob->uc_Flags & COL_C_CobFlag_Ignorable)) return 0;
  OBJ_tdst_GameObject* a = ctx->pst_ObjectA;
  DYN_tdst_Dynamics* dyna = DynamicsOf(a);
  ctx->b_ForceSwept = 0;
  if (dyna && (dyna->ul_DynFlags & DYN_C_Awake)) {
    V v;
    AI_GetDynSpeed(dyna, &v);
    const DYN_tdst_Forces* forces = dyna->pst_Forces;
    if ((dyna->ul_DynFlags & DYN_C_HasForces) && forces && !IsNull(forces->st_Gravity)) {
      if (IsChild(a)) {
        // A child under gravity gets a fresh global matrix and a speed of zero. Since zero speed
        // would not select the swept test for a mesh, that test is forced instead.
        OBJ_ComputeGlobalFromLocal(a);
        v = V{0.0f, 0.0f, 0.0f};
        ctx->b_ForceSwept = 1;
      }
      if (dyna->ul_DynFlags & DYN_C_NoGravity) {
        ctx->pst_Up = &MATH_gst_BaseVectorK;
      } else {
        // Up is the direction against gravity: (0, 0, -9.8) gives (0, 0, 1).
        MATH_NegVector(&ctx->st_UpStorage, &forces->st_Gravity);
        ctx->st_UpStorage = Unit(ctx->st_UpStorage);
        ctx->pst_Up = &ctx->st_UpStorage;
      }
    }
    // Refreshed for every pair of an awake object, gravity or not.
    MATH_TransformVectorNoScale(&ctx->st_VelocityB, &ctx->st_InvMatrixB, &v);
  } else {
    ctx->pst_Up = &MATH_gst_BaseVectorK;
    ctx->st_VelocityB = V{0.0f, 0.0f, 0.0f};
  }
  V& vb = ctx->st_VelocityB;
  // Rounding in the turn into B's frame can leave tiny parts; clearing them keeps the sign tests
  // of the cull from depending on noise.
  if (std::fabs(vb.x) < 0.00001f) vb.x = 0.0f;
  if (std::fabs(vb.y) < 0.00001f) vb.y = 0.0f;
  if (std::fabs(vb.z) < 0.00001f) vb.z = 0.0f;
  switch (cob->uc_Type) {
    case COL_C_CobBox:
      COL_SphereZoneVsBoxCob(ctx);
      break;
    case COL_C_CobSphere:
      COL_SphereZoneVsSphereCob(ctx);
      break;
    case COL_C_CobCylinder:
      COL_SphereZoneVsCylinderCob(ctx);
      break;
    case COL_C_CobMesh:
      if (COL_tdst_CobMesh* mesh = MeshOf(cob)) MeshVsZone(ctx, mesh);
      break;
    default:
      break;
  }
  return 0;
}

// Runs the zones of A against the cobs of B; ObjectA, ObjectB and both matrices must be in the
// context. It returns 1 whether or not anything touched, and also when a set, table or matrix is
// missing.
i32 COL_ZonesVsCobs(COL_tdst_PassContext* ctx) {
  OBJ_tdst_GameObject* a = ctx->pst_ObjectA;
  OBJ_tdst_GameObject* b = ctx->pst_ObjectB;
  COL_tdst_CobSet* cobs = COL_GetCobSet(b);
  COL_tdst_ZoneSet* set = COL_GetZoneSet(a);
  if (!cobs || !set || !set->p_Slots || !set->pst_Model || !set->pst_Model->puc_NumberTable) return 1;
  if (!ctx->pst_MatrixA || !ctx->pst_MatrixB) return 1;
  ctx->pst_ZoneSet = set;
  ctx->pst_CobSet = cobs;
  const u8* table = set->pst_Model->puc_NumberTable;
  bool inverted = false;
  for (u32 i = 0; i < set->uc_NbZones; ++i) {
    // The table leads from zone number to slot, so it is searched backwards. With table {2, 0, 1},
    // slot 0 has number 1 and is active when the mask holds 0x2. A slot without a number is
    // skipped.
    u32 n = 0;
    while (n < COL_C_ZoneNumbers && table[n] != i) ++n;
    if (n == COL_C_ZoneNumbers || !(set->uw_ActivationMask & (1u << n))) continue;
    COL_tdst_Zone* zone = plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[i]);
    if (!zone || !(zone->uc_Flags & COL_C_ZoneFlag_Cobs)) continue;
    // B's matrix is inverted once, and only when a zone that tests cobs turns up.
    if (!inverted) {
      InvertB(&ctx->st_InvMatrixB, ctx->pst_MatrixB);
      inverted = true;
    }
    ctx->ppst_ZoneCursor = &set->p_Slots[i];
    ctx->pst_Zone = zone;
    // Placing needs the current zone and must come before the cob tests, which read the zone's
    // centres and radius from the context.
    COL_PlaceZone(ctx);
    if (zone->uc_Type != COL_C_ZoneSphere || !zone->p_Geometry) continue;
    for (u32 k = 0; k < cobs->uc_NbCobs && k < COL_C_MaxCobs && cobs->dpst_Cobs; ++k) {
      if (!(cobs->uc_ActivityMask & (1u << k))) continue;
      COL_tdst_Cob* cob = cobs->dpst_Cobs[k];
      if (!cob) continue;
      ctx->pst_Cob = cob;
      // Cleared for each cob, so that a contact cannot pick up the element or triangle of a mesh
      // tested earlier.
      ctx->pst_Element = nullptr;
      ctx->pst_Triangle = nullptr;
      COL_ZoneVsCob(ctx);
    }
  }
  return 1;
}

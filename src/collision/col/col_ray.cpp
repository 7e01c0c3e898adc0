// Ray casts and volume queries: bounding volumes first, then the geometry
// (render triangles, collision primitives, collision meshes through their
// cell tables); the nearest hit goes into the world's ray result.
#include "collision/col/col_ray.h"

#include <cmath>
#include <vector>

#include "ai/library/ai_msg.h"
#include "collision/col/col_intersect.h"
#include "collision/col/col_pass.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"

namespace {

using V = MATH_tdst_Vector;
using M = MATH_tdst_Matrix;

// Stands for no limit. Box and cylinder primitives are tested in the object's frame, where scale
// changes lengths, so they get this range and the world distance is compared with the best one
// afterwards.
constexpr float kFar = 3.0e38f;

V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
V Scale(const V& a, float s) { return V{a.x * s, a.y * s, a.z * s}; }
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Cross(const V& a, const V& b) { return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Comp(const V& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
// Takes a copy, so the caller's vector stays as it is. The vector must not be null.
V Unit(V v) {
  MATH_NormalizeNonNullVector(&v);
  return v;
}

// Stops the walk when fn returns true.
template <class Fn>
void Walk(TAB_tdst_Table* table, Fn fn) {
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(table, fn);
}

bool Ready(const OBJ_tdst_GameObject* o) { return o->ul_StatusFlags & OBJ_C_StatusFlag_Ready; }

bool Passes(OBJ_tdst_GameObject* o, u32 include, u32 exclude, i32 criterion) {
  return AI_ObjectCriterionTest(o, include, exclude, criterion) != 0;
}

// Surface bits the caster's ray passes through. The fallback is returned for a null caster, for
// one without the ZDM flag and for one whose zone set is missing.
u32 CrossingBitsOf(OBJ_tdst_GameObject* caster, u32 fallback) {
  if (caster && (caster->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDM))
    if (COL_tdst_ZoneSet* set = COL_GetZoneSet(caster)) return set->uw_CrossingBits;
  return fallback;
}

// Null for a missing set, a missing array or an index past either bound, so callers need to test
// only the result.
COL_tdst_Cob* CobAt(COL_tdst_CobSet* set, u32 k) {
  return set && set->dpst_Cobs && k < set->uc_NbCobs && k < COL_C_MaxCobs ? set->dpst_Cobs[k].get() : nullptr;
}

// The static cast holds only because the type is tested first. A null cob gives null too.
COL_tdst_CobMesh* MeshOf(COL_tdst_Cob* cob) {
  return cob && cob->uc_Type == COL_C_CobMesh ? static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get()) : nullptr;
}

// The matrix without its scale (vertices of meshes are stored scaled).
M NoScale(const M* m) {
  M out = *m;
  // The type bit and the three values are cleared together, so the copy has no scale whichever of
  // the two is read.
  out.lType &= ~MATH_Ci_Scale;
  out.Sx = out.Sy = out.Sz = 0.0f;
  return out;
}

// The segment origin -> origin + length x direction meets the box of the
// three points on every axis.
bool SegmentMeetsTriangleBox(const V& o, const V& d, float length, const V& a, const V& b, const V& c) {
  // A cheap rejection before the exact triangle test: passing it does not mean a hit. The ends are
  // sorted per axis because the direction may be negative. The comparisons are strict, so touching
  // counts as meeting: a segment covering x 0 to 5 is refused by a triangle covering 6 to 8, but
  // not by one covering 5 to 8.
  const V e = Add(o, Scale(d, length));
  for (int k = 0; k < 3; ++k) {
    const float s0 = std::fmin(Comp(o, k), Comp(e, k)), s1 = std::fmax(Comp(o, k), Comp(e, k));
    if (s1 < MATH_Min3(Comp(a, k), Comp(b, k), Comp(c, k)) || s0 > MATH_Max3(Comp(a, k), Comp(b, k), Comp(c, k)))
      return false;
  }
  return true;
}

bool SurfaceSkipped(const COL_tdst_Surface* s, u32 crossing, bool bCrossing, bool bSkip1000, bool bSkip200000) {
  // An element without a surface is never skipped.
  if (!s) return false;
  // Crossing compares only the low 16 bits of the flags. 0x1000 lies inside them, so a crossing
  // mask holding that bit skips such a surface even when bSkip1000 is off; 0x200000 lies above
  // them and depends on its own switch alone.
  return (bCrossing && (s->ul_Flags & crossing & 0xFFFF)) || (bSkip1000 && (s->ul_Flags & 0x1000)) ||
         (bSkip200000 && (s->ul_Flags & 0x200000));
}

// One cast: the best distance so far and the nearest hit.
struct Cast {
  V origin, dir;
  // Starts as the cast's maximum distance and shrinks with each accepted hit, so it is also the
  // range given to the later tests.
  float best;
  // Null asks for the nearest hit. Otherwise any hit will do, and the answer is inverted: the
  // entry points write 1 for a free path and Hit writes 0.
  i32* anyHit;
  bool stopped = false;
  bool found = false;
  COL_tdst_RayResult result{};

  // Returns true when the cast must stop (any-hit).
  bool Hit(OBJ_tdst_GameObject* o, const V& point, const V& normal, i32 element, i32 triangle, i32 running,
           COL_tdst_Surface* surface, float distance) {
    // In any-hit mode neither the result nor the best distance is filled in; stopped makes the
    // loops above give up, and Finish then returns null.
    if (anyHit) {
      *anyHit = 0;
      stopped = true;
      return true;
    }
    // Hit does not compare distances itself. Callers must have checked that the new one is below
    // best, or a farther hit would replace a nearer one.
    best = distance;
    found = true;
    result.pst_Object = o;
    result.st_Point = point;
    result.st_Normal = normal;
    result.l_Element = element;
    result.l_Triangle = triangle;
    result.l_RunningTriangle = running;
    result.pst_Surface = surface;
    return false;
  }
};

bool BVHit(Cast& c, OBJ_tdst_GameObject* o, float* distance) {
  OBJ_tdst_BV* bv = o->pst_BV.get();
  // The tests called below read the volume and the matrix without checking them, so this check has
  // to come first.
  if (!bv || !o->pst_Matrix) return false;
  float d = 0.0f;
  i32 hit = 0;
  // The range is the best distance so far, so an object whose volume lies beyond the nearest hit
  // is dropped before its geometry is looked at. The best distance itself is not changed here:
  // meeting a volume is not yet a hit.
  switch (OBJ_BV_GetType(bv)) {
    case OBJ_C_BV_Sphere: hit = COL_RayVsSphereBV(&c.origin, &c.dir, o, &d, c.best); break;
    case OBJ_C_BV_Cylinder: hit = COL_RayVsCylinderBV(&c.origin, &c.dir, o, &d, c.best); break;
    default: hit = COL_RayVsBoxBV(&c.origin, &c.dir, o, &d, c.best); break;
  }
  if (distance) *distance = d;
  return hit != 0;
}

// Every active primitive collision object of the object, in its frame for
// boxes and cylinders.
void CastPrimitives(Cast& c, OBJ_tdst_GameObject* o, u32 crossing, bool bCrossing) {
  COL_tdst_CobSet* set = COL_GetCobSet(o);
  if (!set) return;
  const M* m = o->pst_Matrix.get();
  M inv;
  MATH_InvertMatrix(&inv, m);
  V lo, ld;
  MATH_TransformVertex(&lo, &inv, &c.origin);
  MATH_TransformVector(&ld, &inv, &c.dir);
  // Scale changes the length of the direction, so it is made unit again. Distances along it are
  // then local ones, which is why box and cylinder hits are measured again in world space.
  ld = Unit(ld);
  for (u32 k = 0; k < set->uc_NbCobs && k < COL_C_MaxCobs && !c.stopped; ++k) {
    // One bit per slot: slot 2 is active when the mask holds 4.
    if (!(set->uc_ActivityMask & (1u << k))) continue;
    COL_tdst_Cob* cob = CobAt(set, k);
    if (!cob || cob->uc_Type == COL_C_CobMesh || !cob->p_Shape) continue;
    const auto* shape = static_cast<const COL_tdst_CobShape*>(cob->p_Shape.get());
    if (!shape->p_Geometry) continue;
    COL_tdst_Surface* surface = COL_CobGetSurface(cob, nullptr);
    // Primitives have one surface for the whole cob, and only the crossing bits can skip it; the
    // 0x1000 and 0x200000 switches apply to meshes.
    if (bCrossing && cob->pst_Surfaces && SurfaceSkipped(surface, crossing, true, false, false)) continue;
    V point, normal;
    float dist = kFar;
    bool hit = false;
    if (cob->uc_Type == COL_C_CobBox) {
      const auto* b = static_cast<const COL_tdst_BoxShape*>(shape->p_Geometry.get());
      const V box[2] = {b->st_Min, b->st_Max};
      V local;
      float t = 0.0f;
      // The result is 0 for a miss, otherwise the number of the axis hit plus one. Face 2 gives
      // axis 1; with ld.y = 0.5 the sign is -1 and the local normal (0, -1, 0), facing against the
      // ray.
      const i32 face = COL_RayHitsBox(&lo, &ld, box, &local, kFar, &t);
      if (face) {
        hit = true;
        V n{0, 0, 0};
        const int axis = face - 1;
        const float s = Comp(ld, axis) > 0.0f ? -1.0f : 1.0f;
        if (axis == 0) n.x = s; else if (axis == 1) n.y = s; else n.z = s;
        MATH_TransformVertex(&point, m, &local);
        MATH_TransformVectorNoScale(&normal, m, &n);
        normal = Unit(normal);
        const V off = Sub(point, c.origin);
        // A negative t counts as distance 0. That beats any positive best, and no later hit can
        // replace it, since the comparison below is strict.
        dist = t < 0.0f ? 0.0f : MATH_NormVector(&off);
      }
    } else if (cob->uc_Type == COL_C_CobSphere) {
      const auto* s = static_cast<const COL_tdst_SphereShape*>(shape->p_Geometry.get());
      // Spheres are tested in world space: the centre is transformed and the radius is taken as
      // stored. Distances are therefore world ones, and the best distance can serve directly as
      // the range.
      COL_tdst_SphereShape placed{};
      MATH_TransformVertex(&placed.st_Center, m, &s->st_Center);
      placed.f_Radius = s->f_Radius;
      float t = 0.0f;
      if (COL_RayHitsSphere(&c.origin, &c.dir, &placed, &point, c.best, &t)) {
        hit = true;
        // A negative t moves the hit to the ray's origin at distance 0.
        if (t < 0.0f) {
          point = c.origin;
          t = 0.0f;
        }
        dist = t;
        // Sphere hits report this fixed normal, whatever the point hit.
        normal = V{0, 0, 1};
      }
    } else if (cob->uc_Type == COL_C_CobCylinder) {
      const auto* cy = static_cast<const COL_tdst_CylinderShape*>(shape->p_Geometry.get());
      // The cylinder stands along the object's own z axis, so a rotated object tilts it.
      const V axis{0, 0, 1};
      V local;
      float t = 0.0f, axial = 0.0f;
      if (COL_RayHitsCylinder(&lo, &ld, &cy->st_Center, &axis, cy->f_Radius, cy->f_HalfHeight, kFar, &t, &local,
                              &axial)) {
        hit = true;
        MATH_TransformVertex(&point, m, &local);
        const V off = Sub(point, c.origin);
        dist = MATH_NormVector(&off);
        // The reported normal is the reversed ray direction, for the side and the ends alike.
        normal = Scale(c.dir, -1.0f);
      }
    }
    // The three -1 mean that no element or triangle was hit. At equal distances the earlier hit
    // stays.
    if (hit && dist < c.best && c.Hit(o, point, normal, -1, -1, -1, surface, dist)) return;
  }
}

// The first mesh of the object, in mesh space through its cell table.
void CastMesh(Cast& c, OBJ_tdst_GameObject* o, COL_tdst_Cob* cob, u32 crossing, bool bCrossing, bool bSkip1000,
              bool bSkip200000) {
  COL_tdst_CobMesh* mesh = MeshOf(cob);
  if (!mesh || !mesh->dst_Elements || !mesh->dst_Vertices || !mesh->dst_FaceNormals) return;
  // Since the vertices already contain the scale, the ray must be brought in without it. Without
  // scale the lengths in mesh space are those of the world, so the direction needs no new
  // normalisation and distances compare directly with the best one.
  const M m = NoScale(o->pst_Matrix.get());
  M inv;
  MATH_InvertMatrix(&inv, &m);
  V lo, ld;
  MATH_TransformVertex(&lo, &inv, &c.origin);
  MATH_TransformVector(&ld, &inv, &c.dir);
  const bool filter = (bCrossing || bSkip1000 || bSkip200000) && cob->pst_Surfaces;
  COL_tdst_CobElement* elements = mesh->dst_Elements;
  // Index of each element's first triangle in the mesh-wide order used by the face normals.
  // Elements of 3, 5 and 2 triangles give 0, 3 and 8, so triangle 1 of element 2 is number 9. It
  // is prepared beforehand because the cells name elements in any order.
  std::vector<u32> base(mesh->ul_NbElements);
  for (u32 e = 0, sum = 0; e < mesh->ul_NbElements; ++e) {
    base[e] = sum;
    sum += elements[e].uw_NbTriangles;
  }
  auto skipped = [&](COL_tdst_CobElement* el) {
    return !el->dst_Triangles ||
           (filter && SurfaceSkipped(COL_CobGetSurface(cob, el), crossing, bCrossing, bSkip1000, bSkip200000));
  };
  // Returns true when the cast stops.
  auto triangle = [&](u32 e, u32 i) {
    COL_tdst_CobElement* el = &elements[e];
    const u32 running = base[e] + i;
    // Triangle numbers may come from a cell entry, so they are checked against the element and the
    // mesh before anything is read with them.
    if (i >= el->uw_NbTriangles || running >= mesh->ul_NbTriangles) return false;
    const COL_tdst_CobTriangle& t = el->dst_Triangles[i];
    if (t.auw_Index[0] >= mesh->ul_NbVertices || t.auw_Index[1] >= mesh->ul_NbVertices ||
        t.auw_Index[2] >= mesh->ul_NbVertices)
      return false;
    const V& n = mesh->dst_FaceNormals[running];
    // Faces turned away from the ray are passed over, so a ray leaving a closed mesh does not hit
    // it from inside. A dot product of exactly 0 still goes on to the full test.
    if (Dot(n, ld) > 0.0f) return false;
    const V& a = mesh->dst_Vertices[t.auw_Index[0]];
    const V& b = mesh->dst_Vertices[t.auw_Index[1]];
    const V& cc = mesh->dst_Vertices[t.auw_Index[2]];
    if (!SegmentMeetsTriangleBox(lo, ld, c.best, a, b, cc)) return false;
    float d = 0.0f;
    V hit;
    // The strict comparison also settles repeats: a triangle listed in two cells gives the same
    // distance the second time and is refused. Written as a negation, it refuses a NaN distance as
    // well.
    if (!COL_RayHitsTriangle(&lo, &ld, &a, &b, &cc, &d, &hit, 0) || !(d < c.best)) return false;
    V wp, wn;
    MATH_TransformVertex(&wp, &m, &hit);
    MATH_TransformVector(&wn, &m, &n);
    return c.Hit(o, wp, Unit(wn), static_cast<i32>(e), static_cast<i32>(i), static_cast<i32>(running),
                 COL_CobGetSurface(cob, el), d);
  };
  COL_tdst_CobCellTable* cells = mesh->pst_CellTable;
  // The cell table is used only if it exists and the mesh has no saved vertices; otherwise every
  // element is walked. Both ways share the two lambdas above, so they filter and report alike.
  if (mesh->dst_SavedVertices || !cells || !cells->dst_Cells) {
    for (u32 e = 0; e < mesh->ul_NbElements; ++e) {
      if (skipped(&elements[e])) continue;
      for (u32 i = 0; i < elements[e].uw_NbTriangles; ++i)
        if (triangle(e, i)) return;
    }
    return;
  }
  // The cells are in no assumed order of distance, so a hit in one does not end the loop. It
  // shortens the range instead, and the pretest then drops the cells beyond it.
  for (u32 k = 0; k < cells->ul_NbCells; ++k) {
    const COL_tdst_CobCell& cell = cells->dst_Cells[k];
    const V box[2] = {cell.st_Min, cell.st_Max};
    float d = 0.0f;
    if (!COL_RayVsBoxPretest(&lo, &ld, box, &d, c.best)) continue;
    for (i32 j = 0; j < cell.l_NbEntries && cell.dst_Entries; ++j) {
      const COL_tdst_CobCellEntry& entry = cell.dst_Entries[j];
      if (entry.uw_Element >= mesh->ul_NbElements || skipped(&elements[entry.uw_Element]) || !entry.puw_Triangles)
        continue;
      for (u32 i = 0; i < entry.uw_NbTriangles; ++i)
        if (triangle(entry.uw_Element, entry.puw_Triangles[i])) return;
    }
  }
}

// A visual's render geometry, in the object's frame.
void CastGeometry(Cast& c, OBJ_tdst_GameObject* o, const GRO_tdst_Geometry* g) {
  if (!g->dst_Point || !g->dst_Element) return;
  const M* m = o->pst_Matrix.get();
  V lo, ld;
  float toLocal = 1.0f;  // local length of a unit of world distance
  const bool scaled = m->lType & MATH_Ci_Scale;
  // With neither rotation nor scale, subtracting the translation is enough and the inversion is
  // saved.
  if (m->lType & MATH_Ci_RotationOrScale) {
    M inv;
    MATH_InvertMatrix(&inv, m);
    MATH_TransformVertex(&lo, &inv, &c.origin);
    MATH_TransformVector(&ld, &inv, &c.dir);
    // Must be read before the direction is made unit. For an object scaled by 2 it is 0.5: a world
    // range of 10 becomes 5 local units, and a local hit at distance 4 is 8 away in the world.
    toLocal = MATH_NormVector(&ld);
    ld = Unit(ld);
  } else {
    lo = Sub(c.origin, m->T);
    ld = c.dir;
  }
  const V* points = g->dst_Point;
  u32 running = 0;
  for (i32 e = 0; e < g->l_NbElements; ++e) {
    const GRO_tdst_Element& el = g->dst_Element[e];
    // The running number advances for refused triangles too, so it stays the triangle's position
    // in the whole geometry.
    for (i32 i = 0; el.dst_Triangle && i < el.l_NbTriangles; ++i, ++running) {
      const GRO_tdst_Triangle& t = el.dst_Triangle[i];
      if (t.auw_Index[0] >= g->l_NbPoints || t.auw_Index[1] >= g->l_NbPoints || t.auw_Index[2] >= g->l_NbPoints)
        continue;
      const V& a = points[t.auw_Index[0]];
      const V& b = points[t.auw_Index[1]];
      const V& cc = points[t.auw_Index[2]];
      if (!SegmentMeetsTriangleBox(lo, ld, c.best * toLocal, a, b, cc)) continue;
      // Computed from the winding and not unit: the side test needs only its sign, and it is
      // normalised when a hit is reported.
      const V n = Cross(Sub(b, a), Sub(cc, a));
      if (Dot(n, ld) > 0.0f) continue;
      float d = 0.0f;
      V hit;
      if (!COL_RayHitsTriangle(&lo, &ld, &a, &b, &cc, &d, &hit, 0)) continue;
      // Under scale the offset from origin to hit is turned back to world space and measured
      // there. Otherwise dividing by the local length of a world unit does it.
      if (scaled) {
        V off;
        const V local = Sub(hit, lo);
        MATH_TransformVector(&off, m, &local);
        d = MATH_NormVector(&off);
      } else {
        d /= toLocal;
      }
      if (!(d < c.best)) continue;
      V wp, wn;
      MATH_TransformVertex(&wp, m, &hit);
      MATH_TransformVectorNoScale(&wn, m, &n);
      // Render triangles carry no collision surface, hence the null.
      if (c.Hit(o, wp, Unit(wn), e, i, static_cast<i32>(running), nullptr, d)) return;
    }
  }
}

void AppendCrossed(WOR_tdst_World* world, OBJ_tdst_GameObject* o) {
  COL_tdst_CrossedList& l = world->st_Crossed;
  // When the list is full the last place is overwritten, so it keeps the earliest objects plus the
  // latest one, and the count never passes the maximum.
  if (l.ul_Count < COL_C_CrossedMax)
    l.apst_Objects[l.ul_Count++] = o;
  else
    l.apst_Objects[COL_C_CrossedMax - 1] = o;
}

OBJ_tdst_GameObject* Finish(WOR_tdst_World* world, Cast& c) {
  // The world's ray result is written only for a nearest hit. After a miss or an any-hit cast it
  // still holds the previous one, so callers must go by the returned object.
  if (c.stopped || !c.found) return nullptr;
  world->st_RayResult = c.result;
  return c.result.pst_Object;
}

// The collision-object part of the two casts against collision objects.
bool CastCobs(Cast& c, WOR_tdst_World* world, OBJ_tdst_GameObject* o, u32 crossing, bool bRemember, bool bCrossing,
              bool bSkip1000, bool bSkip200000) {
  // A flagged object is noted and lets the ray through. Its bounding volume was met, but its
  // shapes are not tested.
  if (bRemember && (o->ul_StatusFlags & COL_C_StatusRayFlagged)) {
    AppendCrossed(world, o);
    return false;
  }
  COL_tdst_CobSet* set = COL_GetCobSet(o);
  COL_tdst_Cob* first = CobAt(set, 0);
  if (!first) return false;
  // The first slot decides for the whole object. A primitive there means all active primitives are
  // tested and meshes in later slots ignored; a mesh there is tested alone, if its own activity
  // bit is set.
  if (first->uc_Type != COL_C_CobMesh)
    CastPrimitives(c, o, crossing, bCrossing);
  else if (set->uc_ActivityMask & 1)
    CastMesh(c, o, first, crossing, bCrossing, bSkip1000, bSkip200000);
  return c.stopped;
}

}  // namespace

i32 COL_RayVsBoxPretest(const V* origin, const V* direction, const V* box, float* distance, float maxDistance) {
  // The end points reject most boxes before the exact test. From x = 0 along +x with range 5, the
  // end is at 5, so a box from 6 to 8 is refused. A zero component takes the else branch, where
  // origin and end are equal and must lie between the box's bounds. The box is given as minimum,
  // then maximum.
  const V end = Add(*origin, Scale(*direction, maxDistance));
  for (int k = 0; k < 3; ++k) {
    if (Comp(*direction, k) > 0.0f) {
      if (Comp(*origin, k) > Comp(box[1], k) || Comp(end, k) < Comp(box[0], k)) return 0;
    } else {
      if (Comp(*origin, k) < Comp(box[0], k) || Comp(end, k) > Comp(box[1], k)) return 0;
    }
  }
  float t = 0.0f;
  if (!COL_RayHitsBox(origin, direction, box, nullptr, maxDistance, &t)) return 0;
  if (distance) *distance = t;
  return 1;
}

i32 COL_RayVsSphereBV(const V* origin, const V* direction, OBJ_tdst_GameObject* object, float* distance,
                      float maxDistance) {
  const OBJ_tdst_BV* bv = object->pst_BV.get();
  COL_tdst_SphereShape s{};
  // A sphere volume keeps its centre in st_Min, in the object's frame, and its radius in st_Max.x.
  // The object must have a volume and a matrix; BVHit checks that for the casts.
  MATH_TransformVertex(&s.st_Center, object->pst_Matrix.get(), &bv->st_Min);
  s.f_Radius = bv->st_Max.x;
  // The corner of the sphere's box farthest along the ray. If even that lies behind the origin, so
  // does the sphere: centre 0, radius 1 and a ray from x = 5 along +x give the corner x = 1 and a
  // dot product of -4.
  V far;
  for (int k = 0; k < 3; ++k) {
    const float r = Comp(*direction, k) > 0.0f ? s.f_Radius : -s.f_Radius;
    const float v = Comp(s.st_Center, k) + r;
    if (k == 0) far.x = v; else if (k == 1) far.y = v; else far.z = v;
  }
  if (Dot(Sub(far, *origin), *direction) < 0.0f) return 0;
  float d = 0.0f;
  if (!COL_RayHitsSphere(origin, direction, &s, nullptr, maxDistance, &d)) return 0;
  if (distance) *distance = d;
  return 1;
}

i32 COL_RayVsBoxBV(const V* origin, const V* direction, OBJ_tdst_GameObject* object, float* distance,
                   float maxDistance) {
  const OBJ_tdst_BV* bv = object->pst_BV.get();
  const V& t = object->pst_Matrix->T;
  // Only the translation is applied, so the box stays aligned with the world axes.
  const V box[2] = {Add(bv->st_Min, t), Add(bv->st_Max, t)};
  return COL_RayVsBoxPretest(origin, direction, box, distance, maxDistance);
}

i32 COL_RayVsCylinderBV(const V* origin, const V* direction, OBJ_tdst_GameObject* object, float* distance,
                        float maxDistance) {
  const OBJ_tdst_BV* bv = object->pst_BV.get();
  V centre;
  MATH_TransformVertex(&centre, object->pst_Matrix.get(), &bv->st_Min);
  const float r = bv->st_Max.x;
  const float dx = origin->x - centre.x, dy = origin->y - centre.y;
  // Only x and y are compared, so the height of the origin plays no part. The -1 is a marker that
  // COL_PickObjectByBV looks for, not a length.
  if (dx * dx + dy * dy < r * r) {
    // From inside: a hit with no distance.
    if (distance) *distance = -1.0f;
    return 1;
  }
  const V axis{0, 0, 1};
  float d = 0.0f, axial = 0.0f;
  V hit;
  // The cylinder volume stands along the world's z axis, with its radius in st_Max.x and its half
  // height in st_Max.y.
  if (!COL_RayHitsCylinder(origin, direction, &centre, &axis, r, bv->st_Max.y, maxDistance, &d, &hit, &axial))
    return 0;
  if (distance) *distance = d;
  return 1;
}

OBJ_tdst_GameObject* COL_PickObjectByBV(TAB_tdst_Table* table, const V* origin, const V* direction, float* distance,
                                        u32 include, u32 exclude, i32 criterion, i32 bSkipFlagged) {
  // The distance is read as the range and written back as that of the picked object; without a
  // pick it keeps its value. Neither the world's ray result nor its crossed list is touched.
  Cast c{*origin, *direction, *distance, nullptr};
  OBJ_tdst_GameObject* best = nullptr;
  Walk(table, [&](OBJ_tdst_GameObject* o) {
    if (!Ready(o) || (bSkipFlagged && (o->ul_StatusFlags & COL_C_StatusRayFlagged))) return false;
    if (!Passes(o, include, exclude, criterion)) return false;
    float d = 0.0f;
    // Volumes the origin is inside of, marked by -1, are not picked. Taking the marker as a
    // distance would also leave a negative range for the rest of the walk.
    if (BVHit(c, o, &d) && d != -1.0f) {
      c.best = d;
      best = o;
    }
    return false;
  });
  *distance = c.best;
  return best;
}

OBJ_tdst_GameObject* COL_RayCastVisuals(WOR_tdst_World* world, OBJ_tdst_GameObject* excluded, const V* origin,
                                        const V* direction, float maxDistance, u32 include, u32 exclude,
                                        i32 criterion, i32* anyHit, i32 bSkipFlagged) {
  if (!world) return nullptr;
  // This cast appends nothing; clearing the list keeps objects of an earlier cast from being read
  // as its own.
  world->st_Crossed.ul_Count = 0;
  if (anyHit) *anyHit = 1;
  Cast c{*origin, *direction, maxDistance, anyHit};
  // The excluded object is also the caster whose crossing bits apply.
  const u32 crossing = CrossingBitsOf(excluded, 0);
  Walk(&world->st_ActiveObjects, [&](OBJ_tdst_GameObject* o) {
    if (!Ready(o) || !Passes(o, include, exclude, criterion)) return false;
    if (!(o->ul_IdentityFlags & (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims)) || o == excluded) return false;
    if (bSkipFlagged && (o->ul_StatusFlags & COL_C_StatusRayFlagged)) return false;
    if (!BVHit(c, o, nullptr)) return false;
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) {
      OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(o);
      GRO_tdst_Object* gro = visual ? visual->pst_GraphicObject.get() : nullptr;
      // The cast to geometry relies on the type test just before it. Visuals without draw mask bit
      // 0x8 or of another graphic type give no triangles.
      if (gro && (visual->ul_DrawMask & 0x8) && gro->pst_Type && gro->pst_Type->l_Type == GRO_Cl_Geometry)
        CastGeometry(c, o, reinterpret_cast<GRO_tdst_Geometry*>(gro));
    }
    constexpr u32 kAnimatedCobs = OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Cobs;
    // Both flags are required, hence the comparison with the whole mask. Such objects are also
    // tested by their primitives, with the crossing filter always on, and the nearer of the two
    // hits stays.
    if (!c.stopped && (o->ul_IdentityFlags & kAnimatedCobs) == kAnimatedCobs) {
      COL_tdst_Cob* first = CobAt(COL_GetCobSet(o), 0);
      if (first && first->uc_Type != COL_C_CobMesh) CastPrimitives(c, o, crossing, true);
    }
    return c.stopped;
  });
  return Finish(world, c);
}

OBJ_tdst_GameObject* COL_RayCastZones(WOR_tdst_World* world, OBJ_tdst_GameObject* excluded, const V* origin,
                                      const V* direction, float maxDistance, u32 include, u32 exclude, i32 criterion,
                                      i32* anyHit, i32 bRemember, i32 bCrossing, i32 bSkip1000, i32 bSkip200000) {
  if (!world) return nullptr;
  world->st_Crossed.ul_Count = 0;
  if (anyHit) *anyHit = 1;
  Cast c{*origin, *direction, maxDistance, anyHit};
  const u32 crossing = CrossingBitsOf(excluded, 0);
  // Inactive objects and the caster are left out, and the volume test comes before any shape is
  // read. Returning the stopped state ends the walk at the first hit in any-hit mode.
  Walk(&world->st_CobObjects, [&](OBJ_tdst_GameObject* o) {
    if (!Ready(o) || !(o->ul_StatusFlags & OBJ_C_StatusFlag_Active) || o == excluded) return false;
    if (!Passes(o, include, exclude, criterion) || !BVHit(c, o, nullptr)) return false;
    return CastCobs(c, world, o, crossing, bRemember, bCrossing, bSkip1000, bSkip200000);
  });
  return Finish(world, c);
}

OBJ_tdst_GameObject* COL_RayCastDetected(WOR_tdst_World* world, OBJ_tdst_GameObject* caster, const V* origin,
                                         const V* direction, float maxDistance, u32 include, u32 exclude,
                                         i32 criterion, u32 defaultCrossing, OBJ_tdst_GameObject* excluded,
                                         i32* anyHit, i32 bRemember, i32 bCrossing, i32 bSkip1000, i32 bSkip200000) {
  if (!world || !caster) return nullptr;
  world->st_Crossed.ul_Count = 0;
  if (anyHit) *anyHit = 1;
  Cast c{*origin, *direction, maxDistance, anyHit};
  // Unlike the other casts, this one takes the bits from the zone set without asking for the ZDM
  // flag, and has a caller-given default when there is none.
  const u32 crossing = COL_GetZoneSet(caster) ? COL_GetZoneSet(caster)->uw_CrossingBits : defaultCrossing;
  COL_tdst_OverlapList* list = COL_GetOverlapList(caster);
  // Only objects in the caster's overlap list are candidates, so what the ray can hit depends on
  // that list being filled beforehand. The list pointer is read only inside the loop, so a count
  // of 0 never touches it.
  for (u32 i = 0; i < COL_OverlapCount(caster) && !c.stopped; ++i) {
    OBJ_tdst_GameObject* o = list->dpst_Objects[i].get();
    if (!o || !Ready(o) || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs)) continue;
    if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Active) || o == caster || o == excluded) continue;
    // The excluded flags are cut to their low 16 bits here: 0x30004 excludes by 0x4 alone.
    if (!Passes(o, include, exclude & 0xFFFF, criterion) || !BVHit(c, o, nullptr)) continue;
    CastCobs(c, world, o, crossing, bRemember, bCrossing, bSkip1000, bSkip200000);
  }
  return Finish(world, c);
}

i32 COL_SphereVsBV(const V* centre, float radius, OBJ_tdst_GameObject* object) {
  const OBJ_tdst_BV* bv = object->pst_BV.get();
  if (!bv || !object->pst_Matrix) return 0;
  const M* m = object->pst_Matrix.get();
  V c;
  // The two vectors of a volume change meaning with its type: centre and radius for a sphere,
  // centre, radius and half height for a cylinder, two corners for a box, which is only
  // translated.
  switch (OBJ_BV_GetType(bv)) {
    case OBJ_C_BV_Sphere:
      MATH_TransformVertex(&c, m, &bv->st_Min);
      return COL_SphereHitsSphere(centre, radius, &c, bv->st_Max.x);
    case OBJ_C_BV_Cylinder:
      MATH_TransformVertex(&c, m, &bv->st_Min);
      return COL_CylinderHitsSphere(&c, bv->st_Max.x, bv->st_Max.y, centre, radius);
    default: {
      const V mn = Add(bv->st_Min, m->T), mx = Add(bv->st_Max, m->T);
      return COL_SphereHitsBox(centre, radius, &mn, &mx);
    }
  }
}

i32 COL_GetCobObjectsNearPoint(WOR_tdst_World* world, OBJ_tdst_GameObject* excluded, const V* point, float radius,
                               u32 include, u32 exclude, i32 criterion, u32 flags, OBJ_tdst_GameObject** out,
                               i32 capacity) {
  if (!world) return 0;
  i32 hits = 0;
  // Counts hits, not objects: one object enters once per primitive or triangle touched. The count
  // goes on past the capacity, so 7 hits with room for 4 write 4 and return 7; callers must limit
  // their reading to the capacity. A null array only counts.
  auto count = [&](OBJ_tdst_GameObject* o) {
    if (out && hits < capacity) out[hits] = o;
    ++hits;
  };
  const u32 crossing = CrossingBitsOf(excluded, 0);
  const bool bCrossing = flags & COL_C_NearCrossing;
  Walk(&world->st_CobObjects, [&](OBJ_tdst_GameObject* o) {
    if (!Ready(o) || !(o->ul_StatusFlags & OBJ_C_StatusFlag_Active) || o == excluded) return false;
    if (!Passes(o, include, exclude, criterion) || !COL_SphereVsBV(point, radius, o)) return false;
    if ((flags & COL_C_NearSkipFlagged) && (o->ul_StatusFlags & COL_C_StatusRayFlagged)) return false;
    COL_tdst_CobSet* set = COL_GetCobSet(o);
    COL_tdst_Cob* first = CobAt(set, 0);
    if (!first) return false;
    const M* m = o->pst_Matrix.get();
    if (first->uc_Type != COL_C_CobMesh) {
      M inv;
      MATH_InvertMatrix(&inv, m);
      V local;
      // Boxes and cylinders are tested in the object's frame with this point, spheres in world
      // space with the original one, so the two must not be mixed up below.
      MATH_TransformVertex(&local, &inv, point);
      for (u32 k = 0; k < set->uc_NbCobs && k < COL_C_MaxCobs; ++k) {
        if (!(set->uc_ActivityMask & (1u << k))) continue;
        COL_tdst_Cob* cob = CobAt(set, k);
        if (!cob || cob->uc_Type == COL_C_CobMesh || !cob->p_Shape) continue;
        const auto* shape = static_cast<const COL_tdst_CobShape*>(cob->p_Shape.get());
        if (!shape->p_Geometry) continue;
        if (bCrossing && cob->pst_Surfaces && SurfaceSkipped(COL_CobGetSurface(cob, nullptr), crossing, true, false, false))
          continue;
        bool hit = false;
        if (cob->uc_Type == COL_C_CobBox) {
          const auto* b = static_cast<const COL_tdst_BoxShape*>(shape->p_Geometry.get());
          hit = COL_SphereHitsBox(&local, radius, &b->st_Min, &b->st_Max);
        } else if (cob->uc_Type == COL_C_CobSphere) {
          const auto* s = static_cast<const COL_tdst_SphereShape*>(shape->p_Geometry.get());
          V c;
          MATH_TransformVertexNoScale(&c, m, &s->st_Center);
          hit = COL_SphereHitsSphere(&c, s->f_Radius, point, radius);
        } else if (cob->uc_Type == COL_C_CobCylinder) {
          const auto* cy = static_cast<const COL_tdst_CylinderShape*>(shape->p_Geometry.get());
          hit = COL_CylinderHitsSphere(&cy->st_Center, cy->f_Radius, cy->f_HalfHeight, &local, radius);
        }
        if (hit) count(o);
      }
      return false;
    }
    COL_tdst_CobMesh* mesh = MeshOf(first);
    if (!(set->uc_ActivityMask & 1) || !mesh || !mesh->dst_Elements || !mesh->dst_Vertices) return false;
    // As in CastMesh, leaving out the scale keeps lengths equal to world ones, so the radius can
    // be used unchanged in mesh space.
    const M mu = NoScale(m);
    M inv;
    MATH_InvertMatrix(&inv, &mu);
    V local;
    MATH_TransformVertex(&local, &inv, point);
    const bool filter = (flags & (COL_C_NearCrossing | COL_C_NearSkip1000 | COL_C_NearSkip200000)) && first->pst_Surfaces;
    auto skipped = [&](COL_tdst_CobElement* el) {
      return !el->dst_Triangles || (filter && SurfaceSkipped(COL_CobGetSurface(first, el), crossing, bCrossing,
                                                             flags & COL_C_NearSkip1000, flags & COL_C_NearSkip200000));
    };
    auto triangle = [&](COL_tdst_CobElement* el, u32 i) {
      if (i >= el->uw_NbTriangles) return;
      const COL_tdst_CobTriangle& t = el->dst_Triangles[i];
      if (t.auw_Index[0] >= mesh->ul_NbVertices || t.auw_Index[1] >= mesh->ul_NbVertices ||
          t.auw_Index[2] >= mesh->ul_NbVertices)
        return;
      if (COL_SphereHitsTriangle(&local, radius, &mesh->dst_Vertices[t.auw_Index[0]],
                                 &mesh->dst_Vertices[t.auw_Index[1]], &mesh->dst_Vertices[t.auw_Index[2]]))
        count(o);
    };
    COL_tdst_CobCellTable* cells = mesh->pst_CellTable;
    // The same choice as in CastMesh: without a usable cell table every triangle is tested.
    if (mesh->dst_SavedVertices || !cells || !cells->dst_Cells) {
      for (u32 e = 0; e < mesh->ul_NbElements; ++e) {
        COL_tdst_CobElement* el = &mesh->dst_Elements[e];
        if (skipped(el)) continue;
        for (u32 i = 0; i < el->uw_NbTriangles; ++i) triangle(el, i);
      }
      return false;
    }
    for (u32 k = 0; k < cells->ul_NbCells; ++k) {
      const COL_tdst_CobCell& cell = cells->dst_Cells[k];
      // A triangle listed in several touched cells is counted for each of them.
      if (!COL_SphereHitsBox(&local, radius, &cell.st_Min, &cell.st_Max)) continue;
      for (i32 j = 0; j < cell.l_NbEntries && cell.dst_Entries; ++j) {
        const COL_tdst_CobCellEntry& entry = cell.dst_Entries[j];
        if (entry.uw_Element >= mesh->ul_NbElements || !entry.puw_Triangles) continue;
        COL_tdst_CobElement* el = &mesh->dst_Elements[entry.uw_Element];
        if (skipped(el)) continue;
        for (u32 i = 0; i < entry.uw_NbTriangles; ++i) triangle(el, entry.puw_Triangles[i]);
      }
    }
    return false;
  });
  return hits;
}

OBJ_tdst_GameObject* COL_RayCastByMode(WOR_tdst_World* world, OBJ_tdst_GameObject* caster, const V* origin,
                                       const V* vector, u32 include, u32 exclude, i32 criterion, i32 mode,
                                       i32 bDetected, u32 defaultCrossing, OBJ_tdst_GameObject* excluded) {
  const float length = MATH_NormVector(vector);
  // Refuses a null vector before the division below; the negated form refuses NaN too.
  if (!world || !(length > 0.0f)) return nullptr;
  // The vector carries both direction and range: (3, 0, 4) becomes (0.6, 0, 0.8) with a range of
  // 5.
  const V dir = Scale(*vector, 1.0f / length);
  // Mode 0 tests render geometry and leaves out flagged objects. The caster takes the place of the
  // excluded object; the separate excluded argument is not used here.
  if (mode == 0) return COL_RayCastVisuals(world, caster, origin, &dir, length, include, exclude, criterion, nullptr, 1);
  // Indexed by mode, so row 0 only fills the place of the mode handled above. Mode 3, for example,
  // lets the ray through crossing surfaces and ignores the two skip switches.
  static const struct {
    i32 crossing, skip1000, skip200000;
  } kModes[6] = {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}};
  if (mode < 1 || mode > 5) return nullptr;
  const auto& m = kModes[mode];
  // The default crossing bits and the separate excluded object count only for a detected cast,
  // which also needs a caster. Both casts below remember flagged objects in the world's crossed
  // list.
  if (bDetected)
    return COL_RayCastDetected(world, caster, origin, &dir, length, include, exclude, criterion, defaultCrossing,
                               excluded, nullptr, 1, m.crossing, m.skip1000, m.skip200000);
  return COL_RayCastZones(world, caster, origin, &dir, length, include, exclude, criterion, nullptr, 1, m.crossing,
                          m.skip1000, m.skip200000);
}

// Collision objects built at run time: appending cobs to a set, meshes from
// render geometry, spheres, triangle adjacency, surface lookup, the saved
// vertex copy, and the slope walk of the scripts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"

namespace {

using V = MATH_tdst_Vector;

// Builds and maintains collision objects at run time: COL_CreateCob appends a cob to an object's
// set and fills it as a sphere or as a mesh copied from render geometry, and a finished mesh then
// gets its triangle adjacency. Triangles are stored per element, while face normals and neighbour
// links use one running index over all elements in order, so the loops over elements must count
// alike. The slope walk reads such a mesh, crossing shared edges inside one element from a start
// given by the world's ray result or a contact report. Arrays come zeroed, and a count of zero
// gives null.
template <class T>
T* NewArray(u32 n) {
  if (!n) return nullptr;
  return static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(T))));
}

// Gives null at the first missing link from object to behaviour to collision record. The set
// itself can be null too, so one check of the result covers all cases.
COL_tdst_CobSet* CobSetOf(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour || !object->pst_Behaviour->pst_Collision) return nullptr;
  return object->pst_Behaviour->pst_Collision->pst_Cobs;
}

// The unit normal of a triangle's corners in order (zero for a flat one).
V FaceNormal(const COL_tdst_CobMesh* mesh, const COL_tdst_CobTriangle& tri) {
  // The corner order decides the side: (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1), and
  // swapping two corners turns the normal round.
  const V& a = mesh->dst_Vertices[tri.auw_Index[0]];
  const V& b = mesh->dst_Vertices[tri.auw_Index[1]];
  const V& c = mesh->dst_Vertices[tri.auw_Index[2]];
  V ab, ac, n;
  MATH_SubVector(&ab, &b, &a);
  MATH_SubVector(&ac, &c, &a);
  MATH_CrossProduct(&n, &ab, &ac);
  // Without this test a triangle of no area would divide by its zero length.
  if (n.x != 0.0f || n.y != 0.0f || n.z != 0.0f) MATH_ScaleEqualVector(&n, 1.0f / MATH_NormVector(&n));
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation.

i32 COL_CreateCob(OBJ_tdst_GameObject* object, u32 type, void* geometry, void* centre) {
  // The set must exist beforehand; it is not created here.
  COL_tdst_CobSet* set = CobSetOf(object);
  if (!set) return -1;
  if (set->uc_NbCobs >= COL_C_MaxCobs)
    ERR_AssertFailed(1, "COLcob", 0, "0", "Sorry, Max number of Cobs reached", nullptr, 1);
  const u32 n = set->uc_NbCobs;
  // The pointer array has no spare room and is replaced at each append. With 2 cobs, 8 bytes are
  // copied into a new array of 12 and the old array is freed. The cobs themselves stay where they
  // are, but a pointer into the old array is no longer valid.
  auto* cobs = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed((n + 1) * 4));
  if (set->dpst_Cobs) {
    std::memcpy(static_cast<void*>(cobs), set->dpst_Cobs.get(), n * 4);
    MEM_Free(set->dpst_Cobs.get());
  }
  set->dpst_Cobs = cobs;
  auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
  cobs[n] = cob;
  // Another type leaves the cob zeroed and without a shape, yet it still takes an index in the
  // set.
  if (type == COL_C_CobSphere) {
    cob->p_Shape = MEM_AllocZeroed(sizeof(COL_tdst_CobShape));
    COL_CobInitSphere(cob, static_cast<COL_tdst_Cob*>(geometry), static_cast<const V*>(centre));
  } else if (type == COL_C_CobMesh) {
    COL_CobBuildMesh(cob, static_cast<GRO_tdst_Object*>(geometry), object);
    // COL_CobBuildMesh sets the type only after it has accepted the geometry. A refused mesh
    // therefore skips the adjacency and remains in the set as an empty cob.
    if (cob->uc_Type == COL_C_CobMesh) COL_CobComputeAdjacency(cob);
  }
  set->uc_NbCobs = static_cast<u8>(n + 1);
  // The cob was zeroed, so its reference count is now 1.
  ++cob->uw_Refs;
  return static_cast<i32>(n);
}

// Makes the cob a sphere. The radius comes from a sphere source or is 1; the centre comes from the
// argument, else from a sphere source, else stays (0, 0, 0).
void COL_CobInitSphere(COL_tdst_Cob* cob, const COL_tdst_Cob* source, const V* centre) {
  if (!cob) return;
  auto* shape = static_cast<COL_tdst_CobShape*>(cob->p_Shape.get());
  if (!shape) {
    shape = static_cast<COL_tdst_CobShape*>(MEM_AllocZeroed(sizeof(COL_tdst_CobShape)));
    cob->p_Shape = shape;
  }
  // The previous geometry is released before the source is read, so the source must be a different
  // cob and nobody may keep a pointer to the old geometry.
  MEM_Free(shape->p_Geometry.get());
  auto* sphere = static_cast<COL_tdst_SphereShape*>(MEM_AllocZeroed(sizeof(COL_tdst_SphereShape)));
  shape->p_Geometry = sphere;
  // Only a sphere source has a radius and centre to give.
  const COL_tdst_SphereShape* from = nullptr;
  if (source && source->uc_Type == COL_C_CobSphere && source->p_Shape) {
    from = static_cast<const COL_tdst_SphereShape*>(
        static_cast<const COL_tdst_CobShape*>(source->p_Shape.get())->p_Geometry.get());
  }
  sphere->f_Radius = from ? from->f_Radius : 1.0f;
  // Unlike radius and centre, the flags are taken from a source of any type.
  if (source) cob->uc_Flags = source->uc_Flags;
  if (centre) sphere->st_Center = *centre;
  else if (from) sphere->st_Center = from->st_Center;
  cob->uc_Type = COL_C_CobSphere;
}

// Works in two passes. The first only checks, so refused geometry returns before anything is
// allocated and leaves the cob untouched; the second copies points, elements and triangles.
// Without geometry, an object flagged Visu supplies its own graphic object.
void COL_CobBuildMesh(COL_tdst_Cob* cob, GRO_tdst_Object* geometry, OBJ_tdst_GameObject* object) {
  if (!cob) return;
  if (!geometry && object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu))
    geometry = OBJ_GetGraphicObject(object);
  if (!geometry || GRO_GetTypeOf(geometry) != GRO_Cl_Geometry) return;
  auto* geo = reinterpret_cast<GRO_tdst_Geometry*>(geometry);
  if (geo->l_NbPoints <= 0 || !geo->dst_Point || geo->l_NbElements <= 0 || !geo->dst_Element) return;
  const u32 points = static_cast<u32>(geo->l_NbPoints);
  const u32 elements = static_cast<u32>(geo->l_NbElements);
  // Triangles are numbered in 16 bits and must name points that exist.
  u64 total = 0;
  // One negative count, missing triangle array or index out of range refuses the whole geometry.
  // The copy below relies on this and indexes the points without checks.
  for (u32 e = 0; e < elements; ++e) {
    const GRO_tdst_Element& el = geo->dst_Element[e];
    if (el.l_NbTriangles < 0 || (el.l_NbTriangles && !el.dst_Triangle)) return;
    // The sum has 64 bits because in 32 bits many large elements could wrap round to a small total
    // and pass the limit.
    total += static_cast<u32>(el.l_NbTriangles);
    for (i32 t = 0; t < el.l_NbTriangles; ++t)
      for (u16 index : el.dst_Triangle[t].auw_Index)
        if (index >= points) return;
  }
  // The later casts of triangle counts and running indices to 16 bits depend on this limit.
  if (total > COL_C_MaxMeshTriangles) return;

  cob->uc_Type = COL_C_CobMesh;
  auto* mesh = static_cast<COL_tdst_CobMesh*>(MEM_AllocZeroed(sizeof(COL_tdst_CobMesh)));
  cob->p_Shape = mesh;
  mesh->ul_NbVertices = points;
  mesh->dst_Vertices = NewArray<V>(points);
  // Only the scale of the matrix goes into the vertices: point (1, 2, 3) under scale (2, 1, 1) is
  // stored as (2, 2, 3). Rotation and translation are left to the reader of the mesh, which must
  // then transform without scale, as the slope walk does.
  const MATH_tdst_Matrix* m = object && object->pst_Matrix ? OBJ_pst_GetAbsoluteMatrix(object) : nullptr;
  const bool scaled = m && (m->lType & MATH_Ci_Scale);
  for (u32 i = 0; i < points; ++i) {
    V v = geo->dst_Point[i];
    if (scaled) {
      v.x *= m->Sx;
      v.y *= m->Sy;
      v.z *= m->Sz;
    }
    mesh->dst_Vertices[i] = v;
  }
  mesh->ul_NbElements = elements;
  mesh->dst_Elements = NewArray<COL_tdst_CobElement>(elements);
  mesh->ul_NbTriangles = static_cast<u32>(total);
  mesh->dst_FaceNormals = NewArray<V>(static_cast<u32>(total));
  // Numbers the triangles across elements: after an element of 4 triangles, triangle 2 of the next
  // one has running index 4 + 2 = 6.
  u32 running = 0;
  for (u32 e = 0; e < elements; ++e) {
    const GRO_tdst_Element& source = geo->dst_Element[e];
    COL_tdst_CobElement& el = mesh->dst_Elements[e];
    el.uw_NbTriangles = static_cast<u16>(source.l_NbTriangles);
    el.ul_SurfaceId = static_cast<u32>(source.l_MaterialId);
    el.dst_Triangles = NewArray<COL_tdst_CobTriangle>(el.uw_NbTriangles);
    for (u32 t = 0; t < el.uw_NbTriangles; ++t, ++running) {
      COL_tdst_CobTriangle& tri = el.dst_Triangles[t];
      for (int k = 0; k < 3; ++k) {
        tri.auw_Index[k] = source.dst_Triangle[t].auw_Index[k];
        tri.auw_Neighbour[k] = COL_C_NoNeighbour;
      }
      // Computed from the vertices already scaled above, so an uneven scale still gives a normal
      // at right angles to the stored face.
      mesh->dst_FaceNormals[running] = FaceNormal(mesh, tri);
    }
  }
}

// Rewrites only the face normals, in the running order of the build. Adjacency depends on vertex
// indices and not on positions, so moved vertices leave it valid.
void COL_RefreshMeshData(COL_tdst_Cob* cob) {
  if (!cob || cob->uc_Type != COL_C_CobMesh || !cob->p_Shape) return;
  auto* mesh = static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get());
  if (!mesh->dst_Vertices || !mesh->dst_FaceNormals || !mesh->dst_Elements) return;
  u32 running = 0;
  for (u32 e = 0; e < mesh->ul_NbElements; ++e) {
    const COL_tdst_CobElement& el = mesh->dst_Elements[e];
    for (u32 t = 0; t < el.uw_NbTriangles && el.dst_Triangles && running < mesh->ul_NbTriangles; ++t, ++running) {
      const COL_tdst_CobTriangle& tri = el.dst_Triangles[t];
      // A triangle skipped here still advances running in the loop header, which keeps the
      // following normals on their own triangles.
      if (tri.auw_Index[0] >= mesh->ul_NbVertices || tri.auw_Index[1] >= mesh->ul_NbVertices ||
          tri.auw_Index[2] >= mesh->ul_NbVertices)
        continue;
      mesh->dst_FaceNormals[running] = FaceNormal(mesh, tri);
    }
  }
}

// ---------------------------------------------------------------------------
// Adjacency.

namespace {

// The edge slot that p's sharing of exactly two corners of q decides, or -1.
int SharedEdge(const COL_tdst_CobTriangle& q, const COL_tdst_CobTriangle& p) {
  // Counts corners of q, not distinct vertices; this matters when q names one vertex twice.
  bool shared[3];
  int n = 0;
  for (int c = 0; c < 3; ++c) {
    const u16 v = q.auw_Index[c];
    shared[c] = v == p.auw_Index[0] || v == p.auw_Index[1] || v == p.auw_Index[2];
    n += shared[c];
  }
  // One shared corner is no edge, and three mean the same corners again. With exactly two, the
  // corner left out names the edge: q (4, 7, 9) and p (9, 7, 2) share 7 and 9, corner 0 is left
  // out, and the slot is COL_C_N12.
  if (n != 2) return -1;
  if (!shared[0]) return COL_C_N12;
  if (shared[1]) return COL_C_N01;
  return COL_C_N02;
}

// One step of the scan: p (running index k) against q. True once all three
// edges have been matched.
bool ScanStep(COL_tdst_CobTriangle& q, const COL_tdst_CobTriangle& p, u32 k, bool matched[3]) {
  const int slot = SharedEdge(q, p);
  if (slot < 0) return false;
  // A later triangle on the same edge replaces the earlier link. Where three or more triangles
  // meet at an edge, the result thus depends on the order of the scan and on where it stops.
  q.auw_Neighbour[slot] = static_cast<u16>(k);
  matched[slot] = true;
  return matched[0] && matched[1] && matched[2];
}

// An entry of the sorted edge map. Ordering by key and then by triangle puts the triangles of one
// edge side by side, so a lower_bound with triangle 0 lands on the first of them.
struct EdgeKey {
  u32 key;  // the two vertex indices, lower first
  u32 triangle;
  bool operator<(const EdgeKey& o) const { return key != o.key ? key < o.key : triangle < o.triangle; }
};

// The lower index goes in the high half, so the direction of the edge does not matter: (7, 3) and
// (3, 7) both give 0x00030007.
u32 Key(u16 a, u16 b) { return a < b ? (static_cast<u32>(a) << 16) | b : (static_cast<u32>(b) << 16) | a; }

}  // namespace

// Links each triangle to its neighbours by running index, with the result of comparing it to all
// others in ascending order but without the quadratic cost for ordinary triangles. Old links are
// reset first, so it can run again on the same mesh. A cob that is not a mesh gives null.
COL_tdst_CobMesh* COL_CobComputeAdjacency(COL_tdst_Cob* cob) {
  if (!cob || cob->uc_Type != COL_C_CobMesh || !cob->p_Shape) return nullptr;
  auto* mesh = static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get());
  if (!mesh->dst_Elements) return mesh;
  // Every triangle by running index.
  std::vector<COL_tdst_CobTriangle*> all;
  for (u32 e = 0; e < mesh->ul_NbElements; ++e) {
    COL_tdst_CobElement& el = mesh->dst_Elements[e];
    for (u32 t = 0; t < el.uw_NbTriangles && el.dst_Triangles; ++t) all.push_back(&el.dst_Triangles[t]);
  }
  // The edge map: each triangle under the vertex pair of each of its edges.
  // A triangle sharing exactly two corners of q with distinct vertices holds
  // them as one of its edges, so the map names every candidate; the scan's
  // own test then decides, in the scan's order.
  std::vector<EdgeKey> edges;
  edges.reserve(all.size() * 3);
  // k is the triangle's place in all, which is also the running index stored in the neighbour
  // slots.
  for (u32 k = 0; k < all.size(); ++k) {
    const u16* v = all[k]->auw_Index;
    edges.push_back({Key(v[0], v[1]), k});
    edges.push_back({Key(v[1], v[2]), k});
    edges.push_back({Key(v[2], v[0]), k});
  }
  std::sort(edges.begin(), edges.end());
  std::vector<u32> candidates;
  for (u32 qi = 0; qi < all.size(); ++qi) {
    COL_tdst_CobTriangle& q = *all[qi];
    for (u16& n : q.auw_Neighbour) n = COL_C_NoNeighbour;
    bool matched[3] = {false, false, false};
    const u16* v = q.auw_Index;
    // For corners (5, 5, 8), a triangle (5, 1, 2) already counts as sharing two corners although
    // the two have no edge key in common, so the map would miss it.
    if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) {
      // Two corners on one vertex: any triangle holding it may match; scan
      // them all.
      for (u32 k = 0; k < all.size(); ++k)
        if (k != qi && ScanStep(q, *all[k], k, matched)) break;
      continue;
    }
    candidates.clear();
    for (u32 key : {Key(v[0], v[1]), Key(v[1], v[2]), Key(v[2], v[0])}) {
      auto it = std::lower_bound(edges.begin(), edges.end(), EdgeKey{key, 0});
      for (; it != edges.end() && it->key == key; ++it)
        if (it->triangle != qi) candidates.push_back(it->triangle);
    }
    // A triangle sharing several edges was collected once per key. Duplicates go, and ascending
    // order is restored because ScanStep lets later matches replace earlier ones and may end the
    // scan early.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (u32 k : candidates)
      if (ScanStep(q, *all[k], k, matched)) break;
  }
  return mesh;
}

// ---------------------------------------------------------------------------
// Surfaces, the saved copy, triangles by edge.

COL_tdst_Surface* COL_CobGetSurface(COL_tdst_Cob* cob, const COL_tdst_CobElement* element) {
  if (!cob) return nullptr;
  COL_tdst_SurfaceTable* table = cob->pst_Surfaces;
  if (!table || !table->ul_Count || !table->pul_Ids || !table->dst_Surfaces) return nullptr;
  u32 id;
  if (element) {
    id = element->ul_SurfaceId;
  } else {
    // A mesh has surfaces only per element. Its p_Shape points to a COL_tdst_CobMesh, so the cast
    // below must not be reached for it.
    if (cob->uc_Type == COL_C_CobMesh || !cob->p_Shape) return nullptr;
    id = static_cast<COL_tdst_CobShape*>(cob->p_Shape.get())->ul_SurfaceId;
  }
  const u32* ids = table->pul_Ids;
  i64 found = -1;
  // Up to 10 ids are compared one by one. From 11 on the search halves the range, which needs
  // pul_Ids in ascending order.
  if (table->ul_Count < 11) {
    for (u32 i = 0; i < table->ul_Count; ++i)
      if (ids[i] == id) {
        found = i;
        break;
      }
  } else {
    u32 low = 0, high = table->ul_Count;
    while (low < high) {
      const u32 mid = low + (high - low) / 2;
      if (ids[mid] == id) {
        found = mid;
        break;
      }
      // The range [low, high) held a single entry and it has just been compared, so the id is not
      // in the table.
      if (high - low == 1) break;
      if (id < ids[mid]) high = mid;
      else low = mid + 1;
    }
  }
  if (found < 0) return nullptr;
  COL_tdst_Surface* surface = &table->dst_Surfaces[static_cast<u32>(found)];
  // A lookup also writes: the surface found receives the low 16 bits of the id.
  surface->uw_Id = static_cast<u16>(id);
  return surface;
}

// The copy is made once. Later calls keep it, so the saved positions are those of the first call,
// which must come before the vertices are moved.
void COL_CobKeepVertexCopy(COL_tdst_Cob* cob) {
  if (!cob || cob->uc_Type != COL_C_CobMesh || !cob->p_Shape) return;
  auto* mesh = static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get());
  if (mesh->dst_SavedVertices || !mesh->dst_Vertices) return;
  mesh->dst_SavedVertices = NewArray<V>(mesh->ul_NbVertices);
  std::memcpy(static_cast<void*>(mesh->dst_SavedVertices.get()), mesh->dst_Vertices.get(),
              mesh->ul_NbVertices * sizeof(V));
}

// Compares the corners by address, so a and b must point into mesh->dst_Vertices; two vertices at
// the same place still count as different. Only the given element is searched, and the first match
// other than excluded is returned.
COL_tdst_CobTriangle* COL_CobFindTriangleByEdge(const V* a, const V* b, COL_tdst_CobMesh* mesh,
                                                COL_tdst_CobElement* element, const COL_tdst_CobTriangle* excluded) {
  if (!mesh || !element || !element->dst_Triangles) return nullptr;
  const V* vertices = mesh->dst_Vertices;
  for (u32 t = 0; t < element->uw_NbTriangles; ++t) {
    COL_tdst_CobTriangle* tri = &element->dst_Triangles[t];
    if (tri == excluded) continue;
    bool hasA = false, hasB = false;
    for (u16 index : tri->auw_Index) {
      const V* v = &vertices[index];
      hasA |= v == a;
      hasB |= v == b;
    }
    if (hasA && hasB) return tri;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The slope walk.

void COL_CobChooseWalkEdge(const V* corners, const V* point, const V* level, i32 bDown, i32* e0, i32* e1) {
  // The lowest corner (highest walking up); the earlier one on a tie.
  int low = 0;
  for (int i = 1; i < 3; ++i) {
    if (bDown ? corners[i].z < corners[low].z : corners[i].z > corners[low].z) low = i;
  }
  V d;
  MATH_SubVector(&d, &corners[low], point);
  // level is horizontal and lies in the triangle, so the sign tells on which side of the steepest
  // line through point the corner is. A product of zero counts as behind.
  const bool ahead = MATH_DotProduct(&d, level) > 0.0f;
  // Edge corners by {walking down, ahead} and the chosen corner.
  static const i32 kEdges[2][2][3][2] = {
      // walking up
      {{{0, 2}, {0, 1}, {2, 1}},    // behind
       {{0, 1}, {2, 1}, {0, 2}}},   // ahead
      // walking down
      {{{0, 1}, {2, 1}, {0, 2}},    // behind
       {{0, 2}, {0, 1}, {2, 1}}},   // ahead
  };
  // Each entry is one of the two edges that meet at the chosen corner. Walking down with corner 1
  // lowest and ahead reads kEdges[1][1][1], the edge from corner 0 to corner 1.
  const i32* edge = kEdges[bDown ? 1 : 0][ahead ? 1 : 0][low];
  *e0 = edge[0];
  *e1 = edge[1];
}

// Follows the steepest line over a mesh, triangle by triangle, and leaves the last point reached
// in out. The start is the world's ray result, or the object's first wall or ceiling contact
// report. Without a usable start out stays (0, 0, 0); with one, but no edge to cross, it is the
// start point.
void COL_CobWalkLevelLine(OBJ_tdst_GameObject* object, V* out, float margin, i32 bDown, i32 bFromRay) {
  *out = {0.0f, 0.0f, 0.0f};
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!world) return;

  OBJ_tdst_GameObject* touched = nullptr;
  V point;
  i32 elementIndex, triangleIndex;
  if (bFromRay) {
    const COL_tdst_RayResult& ray = world->st_RayResult;
    touched = ray.pst_Object;
    point = ray.st_Point;
    elementIndex = ray.l_Element;
    triangleIndex = ray.l_Triangle;
  } else {
    const COL_tdst_Report* found = nullptr;
    const i32 count = std::min<i32>(world->l_NbReports, static_cast<i32>(WOR_C_ReportCount));
    for (i32 i = 0; world->dst_Reports && i < count; ++i) {
      const COL_tdst_Report& r = world->dst_Reports[i];
      // The object must be the report's A; reports where it is B are passed over.
      if (r.pst_A.get() == object && (r.ul_Flags & (COL_C_ReportWall | COL_C_ReportCeiling)) &&
          (r.ul_Flags & COL_C_ReportContactCode)) {
        found = &r;
        break;
      }
    }
    if (!found) return;
    touched = found->pst_B;
    point = found->st_Point;
    elementIndex = found->l_Element;
    triangleIndex = found->l_Triangle;
  }

  if (!touched || !(touched->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) || !touched->pst_Matrix) return;
  COL_tdst_CobSet* set = CobSetOf(touched);
  if (!set || !set->uc_NbCobs || !set->dpst_Cobs) return;
  // Only the first cob of the set is walked, and it has to be a mesh.
  COL_tdst_Cob* cob = set->dpst_Cobs[0];
  if (!cob || cob->uc_Type != COL_C_CobMesh || !cob->p_Shape) return;
  auto* mesh = static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get());
  // The start may name a triangle of another mesh (a ray through a render
  // geometry): it must exist in this one.
  if (elementIndex < 0 || static_cast<u32>(elementIndex) >= mesh->ul_NbElements || !mesh->dst_Elements) return;
  COL_tdst_CobElement* element = &mesh->dst_Elements[elementIndex];
  if (triangleIndex < 0 || triangleIndex >= element->uw_NbTriangles || !element->dst_Triangles) return;
  COL_tdst_CobTriangle* triangle = &element->dst_Triangles[triangleIndex];
  *out = point;

  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(touched);
  const V up{0.0f, 0.0f, 1.0f};
  for (u32 walked = 1;; ++walked) {
    V corners[3];
    // The stored vertices already hold the scale, so they are brought into the frame of point
    // without applying it again.
    for (int k = 0; k < 3; ++k) MATH_TransformVertexNoScale(&corners[k], m, &mesh->dst_Vertices[triangle->auw_Index[k]]);
    V ab, ac, n, level;
    MATH_SubVector(&ab, &corners[1], &corners[0]);
    MATH_SubVector(&ac, &corners[2], &corners[0]);
    MATH_CrossProduct(&n, &ab, &ac);
    MATH_NormalizeVector(&n, &n);
    // The product of up and normal is the level direction of the face, at right angles to its
    // steepest line: normal (0.6, 0, 0.8) gives (0, 0.6, 0).
    MATH_CrossProduct(&level, &up, &n);

    i32 e0, e1;
    COL_CobChooseWalkEdge(corners, &point, &level, bDown, &e0, &e1);
    V edge, fromStart;
    MATH_SubVector(&edge, &corners[e1], &corners[e0]);
    MATH_SubVector(&fromStart, &corners[e0], &point);
    const float denominator = MATH_DotProduct(&level, &edge);
    // A level triangle has no steepest line: the walk ends where it is.
    if (denominator == 0.0f) break;
    // Solves for the place on the edge whose offset from point has no part along level. With level
    // (0, 1, 0), fromStart.y -1 and edge.y 4, t is 1 / 4 = 0.25.
    float t = -MATH_DotProduct(&level, &fromStart) / denominator;
    const float length = MATH_NormVector(&edge);
    // Keeps the crossing at least margin away from both corners: with length 10 and margin 1, t
    // 0.02 becomes 0.1, and both 0.95 and 1.3 become 0.9. An edge of at most two margins is
    // crossed at its middle.
    if (length > 2.0f * margin) {
      if (length * t < margin || length * (1.0f - t) < margin) t = t < 0.5f ? margin / length : 1.0f - margin / length;
    } else {
      t = 0.5f;
    }
    MATH_AddScaleVector(&point, &corners[e0], &edge, t);
    *out = point;

    // The triangle just crossed is excluded, or the search could return it again. Since one
    // element is searched, the walk also ends at the element's border.
    COL_tdst_CobTriangle* next =
        COL_CobFindTriangleByEdge(&mesh->dst_Vertices[triangle->auw_Index[e0]],
                                  &mesh->dst_Vertices[triangle->auw_Index[e1]], mesh, element, triangle);
    if (!next) break;
    // Bounds a walk that triangles lead round in a circle. The point reached stays in out, but a
    // walk from a ray gets a null normal.
    if (walked >= COL_C_WalkMaxTriangles) {
      if (bFromRay) world->st_RayResult.st_Normal = {0.0f, 0.0f, 0.0f};
      return;
    }
    triangle = next;
  }
  if (bFromRay) {
    // The last triangle's normal in the object's frame, turned by its matrix.
    const V& a = mesh->dst_Vertices[triangle->auw_Index[0]];
    const V& b = mesh->dst_Vertices[triangle->auw_Index[1]];
    const V& c = mesh->dst_Vertices[triangle->auw_Index[2]];
    V ab, ac, n;
    MATH_SubVector(&ab, &b, &a);
    MATH_SubVector(&ac, &c, &a);
    MATH_CrossProduct(&n, &ab, &ac);
    MATH_NormalizeVector(&n, &n);
    MATH_TransformVector(&world->st_RayResult.st_Normal, m, &n);
  }
}

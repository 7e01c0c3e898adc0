// Collision objects built at run time: cob creation, meshes from render
// geometry, adjacency, surfaces and the slope walk.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "base/memory/allocator.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "platform/message_box.h"

namespace col_cob_test {

namespace {

using V = MATH_tdst_Vector;
using Tri = std::array<u16, 3>;

// Default identity of the objects that Object() makes. A test that needs more flags, such as the
// visual test, ors them onto this value.
constexpr u32 kIdentity = 0x2000 | 0x100;

// The memory is zeroed and no constructor runs, so T must be valid as all zero bytes. A count of 0
// gives null, which is how an empty element or triangle list ends up in a cob.
template <class T>
T* Alloc(size_t n) {
  return n ? static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(T)))) : nullptr;
}

// A mesh cob in engine memory, one reference.
COL_tdst_Cob* NewMeshCob(const std::vector<V>& vertices, const std::vector<std::vector<Tri>>& elements) {
  auto* cob = Alloc<COL_tdst_Cob>(1);
  cob->uc_Type = COL_C_CobMesh;
  // The tests pass the finished cob to an object through WithCob and do not free it themselves.
  cob->uw_Refs = 1;
  auto* mesh = Alloc<COL_tdst_CobMesh>(1);
  cob->p_Shape = mesh;
  mesh->ul_NbVertices = static_cast<u32>(vertices.size());
  mesh->dst_Vertices = Alloc<V>(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) mesh->dst_Vertices[i] = vertices[i];
  mesh->ul_NbElements = static_cast<u32>(elements.size());
  mesh->dst_Elements = Alloc<COL_tdst_CobElement>(elements.size());
  for (size_t e = 0; e < elements.size(); ++e) {
    COL_tdst_CobElement& el = mesh->dst_Elements[e];
    el.uw_NbTriangles = static_cast<u16>(elements[e].size());
    el.dst_Triangles = Alloc<COL_tdst_CobTriangle>(elements[e].size());
    for (size_t t = 0; t < elements[e].size(); ++t) {
      for (int k = 0; k < 3; ++k) {
        el.dst_Triangles[t].auw_Index[k] = elements[e][t][k];
        // A marker that is neither a triangle number used here nor 0xFFFF, so a neighbour slot
        // that the adjacency pass fails to write shows up in the comparison.
        el.dst_Triangles[t].auw_Neighbour[k] = 0x1234;
      }
    }
    // The sum starts from 0 because Alloc zeroed the mesh.
    mesh->ul_NbTriangles += el.uw_NbTriangles;
  }
  return cob;
}

// The cast checks nothing, so the cob's type must be COL_C_CobMesh. An empty cob has a null shape,
// and a sphere's shape is a COL_tdst_CobShape instead.
COL_tdst_CobMesh* Mesh(COL_tdst_Cob* cob) { return static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get()); }

// Each test runs with its own zeroed world as the current one. Objects made through Object or
// WithCob are remembered in objects_ and removed at the end, so a test cleans up only what it
// allocated outside these helpers.
class ColCob : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    GRO_InitTypeTable();
    world_ = static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World)));
    // The world is only zeroed memory, so its report array has to be supplied here. The slope walk
    // test fills the first three entries by hand.
    world_->dst_Reports = Alloc<COL_tdst_Report>(WOR_C_ReportCount);
    saved_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = world_;
  }
  void TearDown() override {
    // The earlier world is put back first, so the objects are removed while the test's world is no
    // longer current. The test's world is freed last, through world_, which still works when a
    // test has set the current world to null.
    WOR_gpst_CurrentWorld = saved_;
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
    MEM_Free(world_->dst_Reports);
    MEM_Free(world_);
  }
  // An object with an empty cob set.
  OBJ_tdst_GameObject* Object(u32 identity = kIdentity) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    // Remembered before anything else is done with it, so TearDown removes it however the test
    // ends.
    objects_.push_back(o);
    COL_CreateCobSet(o);
    return o;
  }
  // An object whose one cob is the given one.
  OBJ_tdst_GameObject* WithCob(COL_tdst_Cob* cob) {
    OBJ_tdst_GameObject* o = Object();
    COL_tdst_CobSet* set = Set(o);
    // The cob is put into the set directly instead of through COL_CreateCob, so a hand-built mesh
    // is tested exactly as it was written.
    set->dpst_Cobs = Alloc<P32<COL_tdst_Cob>>(1);
    set->dpst_Cobs[0] = cob;
    set->uc_NbCobs = 1;
    return o;
  }
  // Follows the chain without null checks, so the object must already have its behaviour,
  // collision record and cob set, as those from Object() do.
  static COL_tdst_CobSet* Set(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Collision->pst_Cobs; }

  WOR_tdst_World* world_ = nullptr;
  WOR_tdst_World* saved_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
};

// ---------------------------------------------------------------------------
// Creation.

TEST_F(ColCob, MeshFromAScaledObjectsGeometry) {
  GRO_tdst_Geometry* g = GRO_GeometryCreate(3, 0, 1, 0);
  g->dst_Point[0] = {0, 0, 0};
  g->dst_Point[1] = {0, 1, 0};
  g->dst_Point[2] = {1, 0, 1};
  // The count is set before the allocation because GRO_ElementAllocTriangles is given nothing but
  // the element to size the array from.
  g->dst_Element[0].l_NbTriangles = 1;
  g->dst_Element[0].l_MaterialId = 0x1234567;
  GRO_ElementAllocTriangles(&g->dst_Element[0]);
  g->dst_Element[0].dst_Triangle[0].auw_Index[0] = 0;
  g->dst_Element[0].dst_Triangle[0].auw_Index[1] = 1;
  g->dst_Element[0].dst_Triangle[0].auw_Index[2] = 2;

  OBJ_tdst_GameObject* o = Object();
  const V scale{2, 1, 1};
  // Doubling x alone turns point 2 from (1, 0, 1) into (2, 0, 1). The normal then tells whether it
  // was computed before or after scaling: unscaled points would give the direction (1, 0, -1).
  MATH_SetScale(OBJ_pst_GetAbsoluteMatrix(o), &scale);
  EXPECT_EQ(COL_CreateCob(o, COL_C_CobMesh, &g->st_Header, nullptr), 0);
  COL_tdst_CobSet* set = Set(o);
  ASSERT_EQ(set->uc_NbCobs, 1);
  COL_tdst_Cob* cob = set->dpst_Cobs[0];
  ASSERT_EQ(cob->uc_Type, COL_C_CobMesh);
  EXPECT_EQ(cob->uw_Refs, 1);
  COL_tdst_CobMesh* mesh = Mesh(cob);
  ASSERT_EQ(mesh->ul_NbVertices, 3u);
  EXPECT_EQ(mesh->dst_Vertices[2].x, 2.0f);  // x doubled
  EXPECT_EQ(mesh->dst_Vertices[1].y, 1.0f);
  ASSERT_EQ(mesh->ul_NbTriangles, 1u);
  // The element's material identifier becomes the surface identifier that COL_CobGetSurface later
  // looks up.
  EXPECT_EQ(mesh->dst_Elements[0].ul_SurfaceId, 0x1234567u);
  EXPECT_EQ(mesh->dst_Elements[0].uw_Word, 0);
  // (0,1,0) x (2,0,1) = (1, 0, -2), from the scaled vertices.
  const float s = 1.0f / std::sqrt(5.0f);
  EXPECT_NEAR(mesh->dst_FaceNormals[0].x, s, 1e-6f);
  EXPECT_NEAR(mesh->dst_FaceNormals[0].y, 0, 1e-6f);
  EXPECT_NEAR(mesh->dst_FaceNormals[0].z, -2 * s, 1e-6f);
  // Creation leaves the neighbour slots filled in, and a lone triangle has no neighbour on any of
  // its three edges.
  for (u16 n : mesh->dst_Elements[0].dst_Triangles[0].auw_Neighbour) EXPECT_EQ(n, COL_C_NoNeighbour);

  // A degenerate triangle has the zero normal.
  g->dst_Element[0].dst_Triangle[0].auw_Index[2] = 1;
  // The return value is the cob's index in the set. The corners are now 0, 1, 1, so two edges
  // coincide and their cross product has length 0; the result must be exact zeros, not a division
  // by that length.
  EXPECT_EQ(COL_CreateCob(o, COL_C_CobMesh, &g->st_Header, nullptr), 1);
  const V& n = Mesh(set->dpst_Cobs[1])->dst_FaceNormals[0];
  EXPECT_TRUE(n.x == 0 && n.y == 0 && n.z == 0);

  // Unusable geometry gives an empty cob: an index past the points, or more
  // triangles than 16-bit numbers hold.
  g->dst_Element[0].dst_Triangle[0].auw_Index[2] = 3;
  // With three points the last valid index is 2. The unusable cob still takes a slot and an index,
  // so the numbering goes on from there.
  EXPECT_EQ(COL_CreateCob(o, COL_C_CobMesh, &g->st_Header, nullptr), 2);
  EXPECT_EQ(set->dpst_Cobs[2]->uc_Type, 0);
  EXPECT_EQ(set->dpst_Cobs[2]->p_Shape.get(), nullptr);
  g->dst_Element[0].dst_Triangle[0].auw_Index[2] = 2;
  // The old triangles are released before the count changes and a new array is allocated. 65536 is
  // one more than a u16 can hold and would wrap to 0 in uw_NbTriangles.
  GRO_ElementFree(&g->dst_Element[0]);
  g->dst_Element[0].l_NbTriangles = 65536;
  GRO_ElementAllocTriangles(&g->dst_Element[0]);
  EXPECT_EQ(COL_CreateCob(o, COL_C_CobMesh, &g->st_Header, nullptr), 3);
  EXPECT_EQ(set->dpst_Cobs[3]->uc_Type, 0);
  EXPECT_EQ(set->uc_NbCobs, 4);

  // Two steps: the first call releases what the geometry holds, the second the geometry block
  // itself, so the order matters.
  GRO_GeometryFree(g);
  MEM_Free(g);
}

// A mesh is built from the geometry handed over; only without one does it
// come from the object's visual.
TEST_F(ColCob, AMeshTakesTheGivenGeometryBeforeTheVisuals) {
  // A fan of `points` points in the plane z = 0, one element.
  auto fan = [](i32 points) {
    GRO_tdst_Geometry* g = GRO_GeometryCreate(points, 0, 1, 0);
    // The points lie on the parabola y = x * x, so no three are in line and no triangle is
    // degenerate. Five points give three triangles: (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (i32 i = 0; i < points; ++i) g->dst_Point[i] = {static_cast<float>(i), static_cast<float>(i * i), 0};
    g->dst_Element[0].l_NbTriangles = points - 2;
    GRO_ElementAllocTriangles(&g->dst_Element[0]);
    for (i32 t = 0; t < points - 2; ++t) {
      g->dst_Element[0].dst_Triangle[t].auw_Index[0] = 0;
      g->dst_Element[0].dst_Triangle[t].auw_Index[1] = static_cast<u16>(t + 1);
      g->dst_Element[0].dst_Triangle[t].auw_Index[2] = static_cast<u16>(t + 2);
    }
    return g;
  };
  // The two fans differ in size, so the vertex and triangle counts alone tell which one a cob was
  // built from.
  GRO_tdst_Geometry* given = fan(3);
  GRO_tdst_Geometry* visual = fan(5);
  OBJ_tdst_GameObject* o = Object(kIdentity | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  ASSERT_NE(OBJ_pst_GetVisual(o), nullptr);
  OBJ_pst_GetVisual(o)->pst_GraphicObject = &visual->st_Header;
  struct Case {
    GRO_tdst_Geometry* geometry;
    u32 vertices, triangles;
  } cases[] = {{given, 3, 1}, {nullptr, 5, 3}};
  // The visual stays attached in both rounds. In the first it must lose to the geometry handed
  // over, and in the second it is the only source.
  for (const Case& c : cases) {
    const i32 index = COL_CreateCob(o, COL_C_CobMesh, c.geometry ? &c.geometry->st_Header : nullptr, nullptr);
    ASSERT_GE(index, 0);
    COL_tdst_Cob* cob = Set(o)->dpst_Cobs[index];
    ASSERT_EQ(cob->uc_Type, COL_C_CobMesh) << c.vertices;
    EXPECT_EQ(Mesh(cob)->ul_NbVertices, c.vertices);
    EXPECT_EQ(Mesh(cob)->ul_NbTriangles, c.triangles);
  }
  // Detached before the geometry is freed, because the object lives on until TearDown and must not
  // keep a pointer to freed memory.
  OBJ_pst_GetVisual(o)->pst_GraphicObject = nullptr;
  for (GRO_tdst_Geometry* g : {given, visual}) {
    GRO_GeometryFree(g);
    MEM_Free(g);
  }
}

TEST_F(ColCob, SpheresAndEmptyCobs) {
  OBJ_tdst_GameObject* o = Object();
  const V centre{1, 2, 3};
  // With a centre and no source, the radius is 1. The cast is needed because the parameter is not
  // const.
  EXPECT_EQ(COL_CreateCob(o, COL_C_CobSphere, nullptr, const_cast<V*>(&centre)), 0);
  COL_tdst_Cob* first = Set(o)->dpst_Cobs[0];
  first->uc_Flags = 0x14;
  auto* shape = static_cast<COL_tdst_CobShape*>(first->p_Shape.get());
  auto* sphere = static_cast<COL_tdst_SphereShape*>(shape->p_Geometry.get());
  EXPECT_EQ(first->uc_Type, COL_C_CobSphere);
  EXPECT_EQ(sphere->f_Radius, 1.0f);
  EXPECT_EQ(sphere->st_Center.y, 2.0f);
  // Radius 5 and flags 0x14 differ from what a new sphere gets, so the copy below can only have
  // them from its source.
  sphere->f_Radius = 5;

  // From a sphere source: its radius, centre and flags.
  EXPECT_EQ(COL_CreateCob(o, COL_C_CobSphere, first, nullptr), 1);
  COL_tdst_Cob* copy = Set(o)->dpst_Cobs[1];
  // A sphere lies two steps down: the cob's shape record, then the geometry that record points to.
  auto* s2 = static_cast<COL_tdst_SphereShape*>(static_cast<COL_tdst_CobShape*>(copy->p_Shape.get())->p_Geometry.get());
  EXPECT_EQ(s2->f_Radius, 5.0f);
  EXPECT_EQ(s2->st_Center.z, 3.0f);
  EXPECT_EQ(copy->uc_Flags, 0x14);

  // A type 5 without visual or geometry, and any other type: empty cobs.
  EXPECT_EQ(COL_CreateCob(o, COL_C_CobMesh, nullptr, nullptr), 2);
  EXPECT_EQ(COL_CreateCob(o, 7, nullptr, nullptr), 3);
  for (int i : {2, 3}) {
    EXPECT_EQ(Set(o)->dpst_Cobs[i]->uc_Type, 0);
    EXPECT_EQ(Set(o)->dpst_Cobs[i]->uw_Refs, 1);
  }
  // A source that is not a sphere gives radius 1 and the origin.
  COL_tdst_Cob* mesh = NewMeshCob({{0, 0, 0}}, {});
  // Cob 3 was created empty with type 7 and is turned into a sphere in place.
  COL_CobInitSphere(Set(o)->dpst_Cobs[3], mesh, nullptr);
  auto* s3 = static_cast<COL_tdst_SphereShape*>(
      static_cast<COL_tdst_CobShape*>(Set(o)->dpst_Cobs[3]->p_Shape.get())->p_Geometry.get());
  EXPECT_EQ(s3->f_Radius, 1.0f);
  EXPECT_EQ(s3->st_Center.x, 0.0f);
  EXPECT_EQ(Set(o)->dpst_Cobs[3]->uc_Type, COL_C_CobSphere);
  // Hands the hand-built mesh to an object, so that it is not left without an owner.
  WithCob(mesh);
}

// EXPECT_EXIT runs the block in a separate process, so the exit does not end the test run. The
// hook replaces the message box and writes its title to stderr, where the pattern finds it after
// eight[8], which proves that the first eight cobs were accepted.
TEST_F(ColCob, ANinthCobStops) {
  EXPECT_EXIT(
      {
        plat::SetMessageBoxHook([](const char* t, const char*, u32) {
          fprintf(stderr, "box[%s]", t);
          return 1;
        });
        OBJ_tdst_GameObject* o = Object();
        for (int i = 0; i < 8; ++i) COL_CreateCob(o, 0, nullptr, nullptr);
        fprintf(stderr, "eight[%d]", Set(o)->uc_NbCobs);
        COL_CreateCob(o, 0, nullptr, nullptr);
      },
      ::testing::ExitedWithCode(255), "eight\\[8\\].*Sorry, Max number of Cobs reached");
}

// ---------------------------------------------------------------------------
// Adjacency.

// The scan as the engine describes it, written out plainly.
std::vector<std::array<u16, 3>> PlainScan(const std::vector<std::vector<Tri>>& elements) {
  // The elements are joined into one list, so triangle numbers run through the whole mesh. In the
  // duplicates case below, the single triangle of the second element has number 2.
  std::vector<Tri> all;
  for (const auto& e : elements) all.insert(all.end(), e.begin(), e.end());
  std::vector<std::array<u16, 3>> out(all.size());
  for (size_t q = 0; q < all.size(); ++q) {
    std::array<u16, 3> n{0xFFFF, 0xFFFF, 0xFFFF};
    bool m01 = false, m02 = false, m12 = false;
    for (size_t k = 0; k < all.size(); ++k) {
      if (k == q) continue;
      bool s[3];
      int count = 0;
      for (int c = 0; c < 3; ++c) {
        s[c] = all[q][c] == all[k][0] || all[q][c] == all[k][1] || all[q][c] == all[k][2];
        // Corners of q are counted, not distinct vertices. A degenerate (1, 1, 2) therefore has a
        // count of 2 against any triangle that holds vertex 1 but not 2.
        count += s[c];
      }
      // One shared corner is no edge, and three mean the same vertices, so neither makes a
      // neighbour. Slot 0 stands for edge 0-1, slot 1 for edge 0-2 and slot 2 for edge 1-2;
      // winding plays no part.
      if (count == 2) {
        if (!s[0]) {
          n[2] = static_cast<u16>(k);
          m12 = true;
        } else if (s[1]) {
          n[0] = static_cast<u16>(k);
          m01 = true;
        } else {
          n[1] = static_cast<u16>(k);
          m02 = true;
        }
      }
      // Until all three edges are matched, a later triangle overwrites an earlier one. In the last
      // table case, triangle 0 has matched every edge after number 3, so number 4 is not reached
      // and slot 0 keeps 1. Triangle 1 never completes its edges, so its slot 0 ends as 4.
      if (m01 && m02 && m12) break;
    }
    out[q] = n;
  }
  return out;
}

// Lists the slots in the same element and triangle order as PlainScan, so the two results compare
// directly.
std::vector<std::array<u16, 3>> Neighbours(COL_tdst_Cob* cob) {
  std::vector<std::array<u16, 3>> out;
  COL_tdst_CobMesh* m = Mesh(cob);
  for (u32 e = 0; e < m->ul_NbElements; ++e)
    for (u32 t = 0; t < m->dst_Elements[e].uw_NbTriangles; ++t) {
      const u16* n = m->dst_Elements[e].dst_Triangles[t].auw_Neighbour;
      out.push_back({n[0], n[1], n[2]});
    }
  return out;
}

TEST_F(ColCob, AdjacencySlotsAndOrder) {
  using N = std::array<u16, 3>;
  constexpr u16 X = 0xFFFF;
  struct {
    const char* what;
    std::vector<std::vector<Tri>> elements;
    std::vector<N> expected;
  } cases[] = {
      {"shared edge 0-1 of the first; an isolated triangle",
       {{{0, 1, 2}, {1, 0, 3}}, {{4, 5, 6}}},
       {{1, X, X}, {0, X, X}, {X, X, X}}},
      {"edges 0-2 and 1-2",
       {{{0, 1, 2}, {2, 0, 7}, {1, 2, 8}}},
       {{X, 1, 2}, {0, X, X}, {0, X, X}}},
      {"duplicates: the last match wins",
       {{{0, 1, 2}, {0, 1, 3}}, {{1, 0, 4}}},
       {{2, X, X}, {2, X, X}, {1, X, X}}},
      {"duplicates after all three edges matched are not seen",
       {{{0, 1, 2}, {0, 1, 5}, {1, 2, 6}, {2, 0, 7}, {0, 1, 8}}},
       {{1, 3, 2}, {4, X, X}, {0, X, X}, {0, X, X}, {1, X, X}}},
  };
  for (const auto& c : cases) {
    // Nine vertices cover the highest index in the table, 8. They all lie at the origin, since
    // adjacency goes by index and not by position.
    COL_tdst_Cob* cob = NewMeshCob(std::vector<V>(9, V{0, 0, 0}), c.elements);
    WithCob(cob);
    EXPECT_EQ(COL_CobComputeAdjacency(cob), Mesh(cob)) << c.what;
    EXPECT_EQ(Neighbours(cob), c.expected) << c.what;
    // Checking the plain scan against the hand-written results first is what lets the random test
    // use it as its reference.
    EXPECT_EQ(Neighbours(cob), PlainScan(c.elements)) << c.what;
  }
  COL_tdst_Cob other{};
  // A cob of type 0 is not a mesh, so null comes back in place of the mesh.
  EXPECT_EQ(COL_CobComputeAdjacency(&other), nullptr);
}

TEST_F(ColCob, AdjacencyEqualsThePlainScanOnRandomMeshes) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const int vertices = 4 + round % 9;  // few vertices: many shared and repeated edges
    std::uniform_int_distribution<int> pick(0, vertices - 1);
    // One to three elements of 1 to 40 triangles each, so neighbours across element borders are
    // covered too.
    std::vector<std::vector<Tri>> elements(1 + round % 3);
    for (auto& e : elements) {
      const int n = 1 + static_cast<int>(rng() % 40);
      for (int t = 0; t < n; ++t) {
        Tri tri{static_cast<u16>(pick(rng)), static_cast<u16>(pick(rng)), static_cast<u16>(pick(rng))};
        e.push_back(tri);  // degenerate triangles included
      }
    }
    COL_tdst_Cob* cob = NewMeshCob(std::vector<V>(vertices, V{0, 0, 0}), elements);
    WithCob(cob);
    COL_CobComputeAdjacency(cob);
    ASSERT_EQ(Neighbours(cob), PlainScan(elements)) << "round " << round;
  }
}

// ---------------------------------------------------------------------------
// Surfaces, saved vertices, triangles by edge.

TEST_F(ColCob, SurfaceLookup) {
  auto table_of = [](const std::vector<u32>& ids) {
    auto* t = Alloc<COL_tdst_SurfaceTable>(1);
    t->ul_Count = static_cast<u32>(ids.size());
    t->pul_Ids = Alloc<u32>(ids.size());
    t->dst_Surfaces = Alloc<COL_tdst_Surface>(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      t->pul_Ids[i] = ids[i];
      // The flags hold the entry's position, so a test can read from the surface returned which
      // entry was found.
      t->dst_Surfaces[i].ul_Flags = static_cast<u32>(i);
    }
    return t;
  };
  auto free_table = [](COL_tdst_SurfaceTable* t) {
    MEM_Free(t->pul_Ids.get());
    MEM_Free(t->dst_Surfaces.get());
    MEM_Free(t);
  };
  COL_tdst_Cob cob{};
  cob.uc_Type = COL_C_CobMesh;
  COL_tdst_CobElement element{};

  // Descending identifiers show the search: ten are scanned, so every one is
  // found; eleven are bisected, which assumes the ascending order.
  std::vector<u32> down10, down11, up11;
  for (u32 i = 0; i < 11; ++i) {
    if (i < 10) down10.push_back(100 - i);
    down11.push_back(100 - i);
    up11.push_back(0x10000u * i + i);
  }
  COL_tdst_SurfaceTable* t = table_of(down10);
  cob.pst_Surfaces = t;
  // 91 is the last of the ten entries 100 to 91, at position 9.
  element.ul_SurfaceId = 91;
  ASSERT_NE(COL_CobGetSurface(&cob, &element), nullptr);
  EXPECT_EQ(COL_CobGetSurface(&cob, &element)->ul_Flags, 9u);
  free_table(t);

  t = table_of(down11);
  cob.pst_Surfaces = t;
  // 90 is the last of eleven entries. The middle one, position 5, is 95; since 90 is smaller, the
  // search moves to the front half, where the values are larger, and misses.
  element.ul_SurfaceId = 90;
  EXPECT_EQ(COL_CobGetSurface(&cob, &element), nullptr);
  element.ul_SurfaceId = 95;  // the middle entry is found at the first probe
  EXPECT_NE(COL_CobGetSurface(&cob, &element), nullptr);
  free_table(t);

  t = table_of(up11);
  cob.pst_Surfaces = t;
  for (u32 i = 0; i < 11; ++i) {
    element.ul_SurfaceId = up11[i];
    COL_tdst_Surface* s = COL_CobGetSurface(&cob, &element);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(s->ul_Flags, i);
    // table_of leaves uw_Id at 0, so the lookup itself must fill it in. For position 3, the
    // identifier 0x30003 gives 3.
    EXPECT_EQ(s->uw_Id, static_cast<u16>(up11[i]));  // the identifier's low 16 bits
  }
  element.ul_SurfaceId = 0x10002u;  // between two identifiers
  EXPECT_EQ(COL_CobGetSurface(&cob, &element), nullptr);
  EXPECT_EQ(COL_CobGetSurface(&cob, nullptr), nullptr);  // a mesh has no primitive identifier

  // A primitive's identifier comes from its shape record.
  auto* shape = Alloc<COL_tdst_CobShape>(1);
  shape->ul_SurfaceId = up11[3];
  cob.uc_Type = COL_C_CobBox;
  cob.p_Shape = shape;
  ASSERT_NE(COL_CobGetSurface(&cob, nullptr), nullptr);
  EXPECT_EQ(COL_CobGetSurface(&cob, nullptr)->ul_Flags, 3u);
  // An empty table finds nothing even though its arrays still hold the identifier.
  t->ul_Count = 0;
  EXPECT_EQ(COL_CobGetSurface(&cob, nullptr), nullptr);
  free_table(t);
  cob.pst_Surfaces = nullptr;
  EXPECT_EQ(COL_CobGetSurface(&cob, nullptr), nullptr);
  MEM_Free(shape);
}

TEST_F(ColCob, SavedCopyAndTriangleByEdge) {
  // Vertices 1 and 2 are corners of all three triangles, in differing order, so the search has
  // several matches to choose from.
  COL_tdst_Cob* cob = NewMeshCob({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}, {2, 1, 3}, {1, 2, 0}}});
  WithCob(cob);
  COL_tdst_CobMesh* m = Mesh(cob);
  COL_CobKeepVertexCopy(cob);
  ASSERT_NE(m->dst_SavedVertices.get(), nullptr);
  V* saved = m->dst_SavedVertices;
  EXPECT_EQ(saved[3].x, 1.0f);
  // Changed after the copy was taken: a second copy would bring 7 into the saved vertices.
  m->dst_Vertices[3].x = 7;
  COL_CobKeepVertexCopy(cob);  // kept once
  EXPECT_EQ(m->dst_SavedVertices.get(), saved);
  EXPECT_EQ(saved[3].x, 1.0f);

  COL_tdst_CobElement* el = &m->dst_Elements[0];
  const V* v = m->dst_Vertices;
  EXPECT_EQ(COL_CobFindTriangleByEdge(&v[1], &v[2], m, el, nullptr), &el->dst_Triangles[0]);
  // Passing the triangle already known leads to the next one on the same edge, which is how a
  // caller gets across it.
  EXPECT_EQ(COL_CobFindTriangleByEdge(&v[1], &v[2], m, el, &el->dst_Triangles[0]), &el->dst_Triangles[1]);
  EXPECT_EQ(COL_CobFindTriangleByEdge(&v[0], &v[3], m, el, nullptr), nullptr);
  const V copy = v[1];
  EXPECT_EQ(COL_CobFindTriangleByEdge(&copy, &v[2], m, el, nullptr), nullptr);  // addresses, not values
}

// ---------------------------------------------------------------------------
// The slope walk.

// A wall in the plane y = 0 made of a strip of `count` triangles going down
// from z = 0: quad k holds (L_k, R_k, L_k+1) and (R_k, R_k+1, L_k+1).
COL_tdst_Cob* Strip(int count) {
  std::vector<V> v;
  // Each pass adds one row of two points. Fifteen triangles end in quad 7, which needs row 8, and
  // 15 / 2 + 1 is 8.
  for (int k = 0; k <= count / 2 + 1; ++k) {
    v.push_back({0, 0, static_cast<float>(-k)});
    v.push_back({1, 0, static_cast<float>(-k)});
  }
  std::vector<Tri> tris;
  for (int i = 0; i < count; ++i) {
    const u16 k = static_cast<u16>(i / 2);
    const u16 l = 2 * k, r = 2 * k + 1, l1 = 2 * k + 2, r1 = 2 * k + 3;
    // Both kinds of triangle are wound the same way, so the whole strip has the normal (0, 1, 0)
    // that the walk is expected to report.
    tris.push_back(i % 2 == 0 ? Tri{l, r, l1} : Tri{r, r1, l1});
  }
  return NewMeshCob(v, {tris});
}

TEST_F(ColCob, SlopeWalk) {
  OBJ_tdst_GameObject* walker = Object();
  struct {
    const char* what;
    COL_tdst_Cob* cob;
    V start;
    // Distance to keep from the ends of the exit edge. With 0.5, a crossing at x = 0.05 on the
    // edge from 0 to 4 moves to 0.5; an edge of length 0.1 has no room for 0.1 at both ends, so
    // 0.05 is taken.
    float margin;
    V end;
    // For both strips the point is the same: triangle 14 is left across the diagonal from (1, 0,
    // -7) to (0, 0, -8), at z = -7.5 for x = 0.5. Only the normal, zero for sixteen triangles,
    // tells a stopped walk from a finished one.
    V normal;
  } cases[] = {
      {"an isolated triangle: one step to its exit edge",
       NewMeshCob({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{{0, 1, 2}}}), {1, 0, 1}, 0.1f, {1, 0, 0}, {0, -1, 0}},
      {"an edge shorter than twice the margin: its midpoint",
       NewMeshCob({{0, 0, 0}, {0.1f, 0, 0}, {0, 0, 4}}, {{{0, 1, 2}}}), {0.02f, 0, 1}, 0.1f, {0.05f, 0, 0}, {0, -1, 0}},
      {"a crossing nearer to an end than the margin moves in",
       NewMeshCob({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{{0, 1, 2}}}), {0.05f, 0, 1}, 0.5f, {0.5f, 0, 0}, {0, -1, 0}},
      {"fifteen triangles walked to the end", Strip(15), {0.5f, 0, -0.2f}, 0.01f, {0.5f, 0, -7.5f}, {0, 1, 0}},
      {"a sixteenth triangle stops the walk", Strip(16), {0.5f, 0, -0.2f}, 0.01f, {0.5f, 0, -7.5f}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    OBJ_tdst_GameObject* touched = WithCob(c.cob);
    // Replaces the markers from NewMeshCob with real triangle numbers before the walk passes from
    // one triangle to the next.
    COL_CobComputeAdjacency(c.cob);
    // The hit names element 0 and triangle 0 as the start. The nines here and in out would show if
    // the walk left a result unwritten.
    world_->st_RayResult = {touched, c.start, {9, 9, 9}, 0, 0, 0, nullptr};
    V out{9, 9, 9};
    // The last argument chooses the start: 1 takes the world's ray result, 0 searches its reports.
    // The one before it chooses the direction, 1 for down and 0 for up.
    COL_CobWalkLevelLine(walker, &out, c.margin, 1, 1);
    EXPECT_NEAR(out.x, c.end.x, 1e-5f) << c.what;
    EXPECT_NEAR(out.y, c.end.y, 1e-5f) << c.what;
    EXPECT_NEAR(out.z, c.end.z, 1e-5f) << c.what;
    const V& n = world_->st_RayResult.st_Normal;
    EXPECT_NEAR(n.x, c.normal.x, 1e-6f) << c.what;
    EXPECT_NEAR(n.y, c.normal.y, 1e-6f) << c.what;
    EXPECT_NEAR(n.z, c.normal.z, 1e-6f) << c.what;
  }
}

TEST_F(ColCob, SlopeWalkStartsAndBadStarts) {
  OBJ_tdst_GameObject* walker = Object();
  COL_tdst_Cob* cob = NewMeshCob({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{{0, 1, 2}}});
  OBJ_tdst_GameObject* touched = WithCob(cob);
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(touched);
  // The mesh is moved by 10 along x, so the world point (11, 0, 1) is (1, 0, 1) in the mesh. The
  // results are expected back in world space. T is written directly, so the type flag has to be
  // set by hand as well.
  m->T = {10, 0, 0};
  m->lType |= MATH_Ci_Translation;

  // From the first wall report of the walker with a contact code.
  world_->l_NbReports = 3;
  world_->dst_Reports[0] = {touched, walker, {11, 0, 1}, {}, {}, nullptr, 0x81, 0, 0, 0};  // another A
  world_->dst_Reports[1] = {walker, touched, {11, 0, 1}, {}, {}, nullptr, 0x80, 0, 0, 0};  // no contact code
  world_->dst_Reports[2] = {walker, touched, {11, 0, 1}, {}, {}, nullptr, 0x100002, 0, 0, 0};
  V out{9, 9, 9};
  COL_CobWalkLevelLine(walker, &out, 0.1f, 1, 0);
  EXPECT_NEAR(out.x, 11, 1e-5f);
  EXPECT_NEAR(out.z, 0, 1e-5f);
  // Walking up from the same point: straight up to the slanted edge.
  COL_CobWalkLevelLine(walker, &out, 0.1f, 0, 0);
  EXPECT_NEAR(out.x, 11, 1e-5f);
  // The slanted edge runs from (4, 0, 0) to (0, 0, 4), so x + z = 4 along it, and x = 1 in the
  // mesh gives z = 3.
  EXPECT_NEAR(out.z, 3, 1e-5f);

  // No qualifying report, a start outside the mesh, no world: the zero point.
  world_->dst_Reports[2].ul_Flags = 0x40 | 0x1;
  out = {9, 9, 9};
  COL_CobWalkLevelLine(walker, &out, 0.1f, 1, 0);
  EXPECT_TRUE(out.x == 0 && out.y == 0 && out.z == 0);
  // The mesh has one element with one triangle, so 0, 0 is the only valid start. Each pair puts
  // one of the two numbers just past the end or below zero.
  for (auto [element, triangle] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
    world_->st_RayResult = {touched, {11, 0, 1}, {}, element, triangle, 0, nullptr};
    out = {9, 9, 9};
    COL_CobWalkLevelLine(walker, &out, 0.1f, 1, 1);
    EXPECT_TRUE(out.x == 0 && out.y == 0 && out.z == 0) << element << "," << triangle;
  }
  WOR_gpst_CurrentWorld = nullptr;
  out = {9, 9, 9};
  COL_CobWalkLevelLine(walker, &out, 0.1f, 1, 1);
  EXPECT_TRUE(out.x == 0 && out.y == 0 && out.z == 0);
}

}  // namespace

}  // namespace col_cob_test

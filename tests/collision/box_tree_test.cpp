// Box tree over collision-mesh triangles: split codes, the triangle/box
// test, splitting, pruning and building.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <array>
#include <memory>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "base/memory/allocator.h"
#include "collision/col/box_tree.h"
#include "collision/col/col.h"
#include "engine/obj/obj.h"

namespace box_tree_test {

namespace {

using V = MATH_tdst_Vector;
using Tri = std::array<u16, 3>;

template <class T>
T* Alloc(size_t n) {
  if (!n) return nullptr;
  auto* p = static_cast<T*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(n * sizeof(T))));
  std::memset(static_cast<void*>(p), 0, n * sizeof(T));
  return p;
}

// A type-5 cob built in engine memory; freed by releasing its one reference.
struct MeshCob {
  COL_tdst_Cob* cob = nullptr;
  MeshCob(const std::vector<V>& vertices, const std::vector<std::vector<Tri>>& elements, u32 faceNormals) {
    cob = Alloc<COL_tdst_Cob>(1);
    cob->uc_Type = COL_C_CobMesh;
    cob->uw_Refs = 1;
    auto* m = Alloc<COL_tdst_CobMesh>(1);
    cob->p_Shape = m;
    m->ul_NbVertices = static_cast<u32>(vertices.size());
    m->dst_Vertices = Alloc<V>(vertices.size());
    std::copy(vertices.begin(), vertices.end(), m->dst_Vertices.get());
    m->ul_NbTriangles = faceNormals;
    m->dst_FaceNormals = Alloc<V>(faceNormals);
    m->ul_NbElements = static_cast<u32>(elements.size());
    m->dst_Elements = Alloc<COL_tdst_CobElement>(elements.size());
    for (size_t e = 0; e < elements.size(); ++e) {
      COL_tdst_CobElement& el = m->dst_Elements[e];
      el.uw_NbTriangles = static_cast<u16>(elements[e].size());
      el.dst_Triangles = Alloc<COL_tdst_CobTriangle>(elements[e].size());
      for (size_t t = 0; t < elements[e].size(); ++t)
        for (int i = 0; i < 3; ++i) el.dst_Triangles[t].auw_Index[i] = elements[e][t][i];
    }
  }
  ~MeshCob() { COL_ReleaseCob(cob); }
  COL_tdst_CobMesh* mesh() const { return static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get()); }
  COL_tdst_CobCellTable* tree() const { return mesh()->pst_CellTable; }
};

// Where a grid point (u, v) lies: by default in the plane z = 0.
V Flat(float u, float v) { return {u, v, 0.0f}; }

// A grid of n x n squares of the given size, two triangles per square,
// flat unless placed otherwise.
MeshCob* Grid(u32 n, float size, u32 faceNormals = 100, V (*place)(float, float) = Flat) {
  std::vector<V> v;
  for (u32 y = 0; y <= n; ++y)
    for (u32 x = 0; x <= n; ++x) v.push_back(place(x * size, y * size));
  std::vector<Tri> t;
  for (u32 y = 0; y < n; ++y)
    for (u32 x = 0; x < n; ++x) {
      u16 a = static_cast<u16>(y * (n + 1) + x);
      u16 b = static_cast<u16>(a + 1), c = static_cast<u16>(a + n + 1), d = static_cast<u16>(c + 1);
      t.push_back({a, b, c});
      t.push_back({b, d, c});
    }
  return new MeshCob(v, {t}, faceNormals);
}

// A one-node tree over the whole mesh with the given box.
void OneNode(MeshCob& m, V min, V max) {
  auto* tree = Alloc<COL_tdst_CobCellTable>(1);
  tree->dst_Cells = Alloc<COL_tdst_CobCell>(COL_C_BoxTreeGrowth);
  tree->ul_NbCells = 1;
  COL_tdst_CobCell& n = tree->dst_Cells[0];
  n.st_Min = min;
  n.st_Max = max;
  u32 elements = m.mesh()->ul_NbElements;
  n.l_NbEntries = static_cast<i32>(elements);
  n.dst_Entries = Alloc<COL_tdst_CobCellEntry>(elements);
  for (u32 e = 0; e < elements; ++e) {
    u16 count = m.mesh()->dst_Elements[e].uw_NbTriangles;
    n.dst_Entries[e].uw_Element = static_cast<u16>(e);
    n.dst_Entries[e].uw_NbTriangles = count;
    n.dst_Entries[e].puw_Triangles = Alloc<u16>(count);
    for (u16 t = 0; t < count; ++t) n.dst_Entries[e].puw_Triangles[t] = t;
  }
  m.mesh()->pst_CellTable = tree;
}

std::vector<u16> ListOf(const COL_tdst_CobCell& n, i32 l) {
  const COL_tdst_CobCellEntry& list = n.dst_Entries[l];
  return std::vector<u16>(list.puw_Triangles.get(), list.puw_Triangles.get() + list.uw_NbTriangles);
}

TEST(BoxTree, SplitCodes) {
  struct Case {
    float ex, ey, ez;
    u32 code;
  };
  const Case cases[] = {
      {10, 1, 1, 4},        // long along x only
      {3, 3, 3, 7},         // no dominant axis: every axis that is large enough
      {0.5f, 0.5f, 0.5f, 0},
      {1, 1, 5, 1},         // long along z
      {1, 5, 1, 2},
      {40, 40, 0, 6},       // flat: x and y
      {1.5f, 1.5f, 1.8f, 6},  // z below 2.0: only x and y split
      {4, 4, 1.9f, 6},
      {1, 1, 1, 0},         // bounds excluded
  };
  for (const Case& c : cases) EXPECT_EQ(COL_BoxSplitCode(c.ex, c.ey, c.ez), c.code) << c.ex << " " << c.ey << " " << c.ez;
}

TEST(BoxTree, TriangleOverlapsBox) {
  const V min{0, 0, 0}, max{1, 1, 1};
  struct Case {
    const char* name;
    V a, b, c;
    bool overlap;
  };
  const Case cases[] = {
      {"vertex inside", {0.5f, 0.5f, 0.5f}, {5, 5, 5}, {6, 5, 5}, true},
      {"vertex on a face", {1, 0.5f, 0.5f}, {5, 5, 5}, {6, 5, 5}, true},
      {"all beyond one face", {2, 0, 0}, {3, 1, 0}, {2, 1, 1}, false},
      {"edge through the box", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, {0.5f, 5, 5}, true},
      {"plane through, no vertex or edge inside", {-10, -10, 0.5f}, {10, -10, 0.5f}, {0.5f, 20, 0.5f}, true},
      {"past an edge of the box", {2.2f, 0, 0.5f}, {0, 2.2f, 0.5f}, {3, 3, 0.5f}, false},
      {"across an edge of the box", {1.6f, 0, 0.5f}, {0, 1.6f, 0.5f}, {2, 2, 0.5f}, true},
      {"past a corner", {1.2f, 1.2f, 1.2f}, {3, 0.5f, 0.5f}, {0.5f, 3, 0.5f}, false},
      {"cutting past a corner", {1.5f, 0.8f, 0.8f}, {0.8f, 1.5f, 0.8f}, {0.8f, 0.8f, 1.5f}, false},
      {"cutting off a corner", {1.4f, 0.75f, 0.75f}, {0.75f, 1.4f, 0.75f}, {0.75f, 0.75f, 1.4f}, true},
      {"large and tilted, missing", {-5, -5, 3}, {5, -5, 3}, {0, 5, 2.5f}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(COL_TriangleOverlapsBox(&c.a, &c.b, &c.c, &min, &max), c.overlap) << c.name;
  // Every edge and corner of the box answers alike: each case mirrored
  // through the box's centre on any axes and with its axes turned round.
  for (const Case& c : cases) {
    for (int turn = 0; turn < 3; ++turn) {
      for (int mirror = 0; mirror < 8; ++mirror) {
        auto place = [&](const V& p) {
          const float in[3] = {p.x, p.y, p.z};
          float out[3];
          for (int k = 0; k < 3; ++k) {
            const float v = in[(k + turn) % 3];
            out[k] = (mirror >> k) & 1 ? 1.0f - v : v;
          }
          return V{out[0], out[1], out[2]};
        };
        const V a = place(c.a), b = place(c.b), cc = place(c.c);
        EXPECT_EQ(COL_TriangleOverlapsBox(&a, &b, &cc, &min, &max), c.overlap)
            << c.name << ", turned " << turn << ", mirrored " << mirror;
      }
    }
  }
}

// A forced split along z: a triangle on the split plane goes into both
// halves; child 0 is the upper half.
TEST(BoxTree, SplitOnThePlaneAndPruneTheEmptyChild) {
  std::vector<V> v = {{0, 0, 2}, {4, 0, 2}, {0, 4, 2}, {0, 0, 3.5f}, {4, 0, 3.5f}, {0, 4, 3.5f}};
  {
    MeshCob m(v, {{{0, 1, 2}, {3, 4, 5}}}, 0);
    OneNode(m, {0, 0, 0}, {4, 4, 4});
    ASSERT_TRUE(COL_SplitBoxNode(m.mesh(), 0, 1, true));
    COL_tdst_CobCellTable* t = m.tree();
    ASSERT_EQ(t->ul_NbCells, 3u);  // two children and the empty last slot
    EXPECT_EQ(t->dst_Cells[0].st_Min.z, 2.0f);
    EXPECT_EQ(t->dst_Cells[1].st_Max.z, 2.0f);
    EXPECT_EQ(ListOf(t->dst_Cells[0], 0), (std::vector<u16>{0, 1}));
    EXPECT_EQ(ListOf(t->dst_Cells[1], 0), (std::vector<u16>{0}));
    EXPECT_EQ(t->dst_Cells[2].l_NbEntries, 0);
    COL_PruneBoxTree(t, m.mesh(), true);
    ASSERT_EQ(t->ul_NbCells, 2u);
    EXPECT_EQ(t->dst_Cells[0].st_Max.z, 3.5f);  // tightened
    EXPECT_EQ(t->dst_Cells[1].st_Min.z, 2.0f);
  }
  {
    MeshCob m(v, {{}, {{3, 4, 5}}}, 0);
    OneNode(m, {0, 0, 0}, {4, 4, 4});
    ASSERT_TRUE(COL_SplitBoxNode(m.mesh(), 0, 1, true));
    COL_tdst_CobCellTable* t = m.tree();
    COL_PruneBoxTree(t, m.mesh(), true);
    ASSERT_EQ(t->ul_NbCells, 1u);
    const COL_tdst_CobCell& n = t->dst_Cells[0];
    ASSERT_EQ(n.l_NbEntries, 1);  // the empty list of element 0 is gone
    EXPECT_EQ(n.dst_Entries[0].uw_Element, 1);
    EXPECT_EQ(n.st_Min.z, 3.5f);
    EXPECT_EQ(n.st_Max.z, 3.5f);
    EXPECT_EQ(n.st_Max.x, 4.0f);
  }
}

TEST(BoxTree, EightChildrenInSelectorOrderBeforeLaterNodes) {
  MeshCob m({{0, 0, 0}, {3, 0, 0}, {0, 3, 3}}, {{{0, 1, 2}}}, 0);
  OneNode(m, {0, 0, 0}, {3, 3, 3});
  ASSERT_FALSE(COL_SplitBoxNode(m.mesh(), 0, 0, true) == false);
  COL_tdst_CobCellTable* t = m.tree();
  ASSERT_EQ(t->ul_NbCells, 9u);
  EXPECT_EQ(t->dst_Cells[0].st_Min.x, 1.5f);  // upper in every axis
  EXPECT_EQ(t->dst_Cells[0].st_Min.z, 1.5f);
  EXPECT_EQ(t->dst_Cells[1].st_Max.x, 1.5f);  // bit 0: x lower
  EXPECT_EQ(t->dst_Cells[1].st_Min.y, 1.5f);
  EXPECT_EQ(t->dst_Cells[2].st_Max.y, 1.5f);  // bit 1: y lower
  EXPECT_EQ(t->dst_Cells[4].st_Max.z, 1.5f);  // bit 2: z lower
  EXPECT_EQ(t->dst_Cells[7].st_Max.x, 1.5f);
  EXPECT_EQ(t->dst_Cells[7].st_Max.z, 1.5f);
  // Splitting child 1 (into 2 along x... or as its shape says) keeps the
  // children after it in order.
  V before2 = t->dst_Cells[2].st_Max;
  ASSERT_TRUE(COL_SplitBoxNode(m.mesh(), 1, 4, true));
  ASSERT_EQ(t->ul_NbCells, 11u);
  EXPECT_EQ(t->dst_Cells[3].st_Max.y, before2.y);
  EXPECT_EQ(t->dst_Cells[3].st_Max.x, before2.x);
  // A node 0.5 units wide is never split.
  MeshCob small({{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0.5f}}, {{{0, 1, 2}}}, 0);
  OneNode(small, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  EXPECT_FALSE(COL_SplitBoxNode(small.mesh(), 0, 0, true));
  EXPECT_EQ(small.tree()->ul_NbCells, 1u);
}

// Building over a large grid: every node holds at most 75 triangles, no
// node or list is empty, every listed triangle meets its node's box and
// every triangle is listed somewhere.
TEST(BoxTree, BuildOverAGrid) {
  std::unique_ptr<MeshCob> m(Grid(30, 2.0f));
  OBJ_tdst_GameObject* none = nullptr;
  COL_BuildBoxTree(none, true, false);  // no object: nothing
  COL_BuildMeshBoxTree(m->cob, false);
  EXPECT_EQ(m->cob->uc_Flags & COL_C_CobFlag_CellTable, COL_C_CobFlag_CellTable);
  COL_tdst_CobCellTable* t = m->tree();
  ASSERT_NE(t, nullptr);
  EXPECT_GT(t->ul_NbCells, 50u);
  std::set<u16> seen;
  for (u32 i = 0; i < t->ul_NbCells; ++i) {
    const COL_tdst_CobCell& n = t->dst_Cells[i];
    ASSERT_EQ(n.l_NbEntries, 1);
    u32 count = n.dst_Entries[0].uw_NbTriangles;
    EXPECT_GT(count, 0u);
    EXPECT_LE(count, COL_C_BoxTreeMaxTriangles);
    for (u16 tri : ListOf(n, 0)) {
      const MATH_tdst_Vector* v[3];
      ASSERT_TRUE(COL_GetTriangleVertices(m->mesh(), 0, tri, v, true));
      EXPECT_TRUE(COL_TriangleOverlapsBox(v[0], v[1], v[2], &n.st_Min, &n.st_Max));
      seen.insert(tri);
    }
    EXPECT_GE(n.st_Min.x, 0.0f);
    EXPECT_LE(n.st_Max.x, 60.0f);
  }
  EXPECT_EQ(seen.size(), 30u * 30u * 2u);

  // A stored tree is kept; a rebuild makes a new one.
  m->cob->uc_Flags = 0;
  COL_BuildMeshBoxTree(m->cob, false);
  EXPECT_EQ(m->tree(), t);
  EXPECT_EQ(m->cob->uc_Flags, COL_C_CobFlag_CellTable);
  COL_BuildMeshBoxTree(m->cob, true);
  ASSERT_NE(m->tree(), nullptr);
  EXPECT_GT(m->tree()->ul_NbCells, 50u);
}

// An object's tree is built over the first of its collision objects, in
// the collision layout only, and only when its set counts one.
TEST(BoxTree, AnObjectBuildsTheTreeOfItsFirstCob) {
  std::unique_ptr<MeshCob> m(Grid(30, 2.0f));
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Cobs);
  COL_tdst_CobSet* set = COL_CreateCobSet(o);
  set->dpst_Cobs = Alloc<P32<COL_tdst_Cob>>(1);
  set->dpst_Cobs[0] = m->cob;
  ++m->cob->uw_Refs;
  COL_BuildBoxTree(o, true, false);  // the set counts none
  EXPECT_EQ(m->tree(), nullptr);
  set->uc_NbCobs = 1;
  COL_BuildBoxTree(o, false, false);  // the visual layout
  EXPECT_EQ(m->tree(), nullptr);
  o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Cobs;
  COL_BuildBoxTree(o, true, false);
  EXPECT_EQ(m->tree(), nullptr);
  o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Cobs;
  COL_BuildBoxTree(o, true, false);
  ASSERT_NE(m->tree(), nullptr);
  EXPECT_GT(m->tree()->ul_NbCells, 50u);
  OBJ_GameObject_Remove(o, 0);
  EXPECT_EQ(m->cob->uw_Refs, 1);
}

TEST(BoxTree, AMeshWithANonFiniteVertexGetsNoTree) {
  for (float bad : {INFINITY, -INFINITY}) {
    std::unique_ptr<MeshCob> m(Grid(30, 2.0f));
    m->mesh()->dst_Vertices[17].y = bad;
    COL_BuildMeshBoxTree(m->cob, false);  // ends
    EXPECT_EQ(m->tree(), nullptr);
    EXPECT_EQ(m->cob->uc_Flags & COL_C_CobFlag_CellTable, 0);
  }
}

TEST(BoxTree, SmallMeshesGetNoTree) {
  struct Case {
    const char* name;
    u32 n;
    float size;
    u32 faceNormals;
    V (*place)(float, float) = Flat;
  };
  const Case cases[] = {
      {"74 second vectors", 30, 2.0f, 74},
      {"1.9 units across", 19, 0.1f, 500},
      {"1.95 units across on every axis", 39, 0.05f, 500, [](float u, float v) { return V{u, v, u}; }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<MeshCob> m(Grid(c.n, c.size, c.faceNormals, c.place));
    m->cob->uc_Flags = COL_C_CobFlag_CellTable;
    COL_BuildMeshBoxTree(m->cob, false);
    EXPECT_EQ(m->tree(), nullptr) << c.name;
    EXPECT_EQ(m->cob->uc_Flags, 0) << c.name;
  }
}

// Two units across on any one axis are enough for a tree.
TEST(BoxTree, AMeshTwoUnitsAcrossOnOneAxisGetsATree) {
  struct Case {
    const char* name;
    V (*place)(float, float);
  };
  const Case cases[] = {
      {"x", [](float u, float v) { return V{u, 0.5f * v, 0.5f * v}; }},
      {"y", [](float u, float v) { return V{0.5f * v, u, 0.5f * v}; }},
      {"z", [](float u, float v) { return V{0.5f * v, 0.5f * v, u}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<MeshCob> m(Grid(20, 0.1f, 800, c.place));  // 20 x 0.1 is 2.0 exactly in floats
    COL_BuildMeshBoxTree(m->cob, false);
    ASSERT_NE(m->tree(), nullptr);
    EXPECT_EQ(m->cob->uc_Flags, COL_C_CobFlag_CellTable);
  }
}

}  // namespace

}  // namespace box_tree_test

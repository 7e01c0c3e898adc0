// Collision resources read from damaged copies of valid files: each load
// gives its record or null, never reading past the file. A damaged key that
// must exist names a missing file and stops by design: such stops are caught
// and the next copy is loaded.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "base/big_fixture.h"
#include "col/col_writer.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_res.h"
#include "support/damage.h"

namespace col_corrupt_test {

namespace {

using bigtool::Bytes;
using coltool::kNone;

// Builds small valid collision records with the coltool writers, damages them, packs them into an
// archive and runs the real loaders on them. One test puts non-finite numbers into a mesh and
// loads it straight by position; the other sends damaged copies of nine resources through the LOA
// request queue, one at a time. In the second test the three fixed keys name intact files that the
// records refer to. COBs that load are then walked to check that their counts and indices agree.
constexpr u32 kMat = 0x42000001u;
constexpr u32 kList = 0x42000002u;
constexpr u32 kCob = 0x42000003u;

// Zone data is given as raw words, so a float goes in as its bit pattern: Bits(1) is 0x3F800000,
// while a plain 1 would stay the integer 1.
u32 Bits(float f) { return std::bit_cast<u32>(f); }

coltool::Cob MeshCob() {
  coltool::Cob c;
  c.type = 5;
  c.flags = 0x08;
  c.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}};
  c.faceNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, -1}};
  coltool::Element a;
  a.word = 7;
  // Corner indices point into the four vertices above, so 3 is the highest valid one; 0xFFFF marks
  // a side without a neighbour.
  a.triangles = {{{0, 1, 2}, {0xFFFF, 1, 0xFFFF}}, {{1, 3, 2}, {0, 0xFFFF, 0xFFFF}}};
  coltool::Element b;
  b.triangles = {{{3, 2, 1}, {0, 0xFFFF, 0xFFFF}}};
  c.elements = {a, b};
  // Cell entries pair an element with triangle numbers counted inside that element: {1, {0}} is
  // the single triangle of b. The second cell holds an entry with an empty list.
  c.tree = {{{4, 4, 1}, {0, 0, -1}, {{0, {0, 1}}, {1, {0}}}}, {{2, 2, 2}, {1, 1, 1}, {{1, {}}}}};
  return c;
}

coltool::ZoneList TwoZones() {
  coltool::ZoneList l;
  l.byte = 9;
  l.block = {1, 2, 3, 4};
  l.zones = {{{0x10, 1, 0x12, 0x13}, "Box", coltool::ZoneBox({-1, -1, -1}, {1, 1, 1})},
             {{0x20, 2, 0, 0}, "Sphere", coltool::ZoneSphere({0, 5, 0}, 0x3F000000u)}};
  return l;
}

coltool::ZoneSet PrivateSet() {
  coltool::ZoneSet s;
  s.listKey = kList;
  // The counts must agree: 3 zones are 2 shared ones, as many as TwoZones() holds, plus 1 private
  // one.
  s.zones = 3;
  s.shared = 2;
  s.privates = 1;
  s.index = {0, 0, 1};
  s.privateZones = {{{0x30, 3, 0, 1}, "Cyl", {Bits(1), Bits(2), Bits(3), 4, 5}}};
  s.first = 12;
  return s;
}

class ColCorrupt : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    AI_gb_CompiledFunctions = 0;  // a missing key stops instead of reading as a position
  }
};

TEST_F(ColCorrupt, MeshesWithNonFiniteCoordinatesAreRefused) {
  struct Case {
    const char* name;
    bool second;
    float value;
  };
  const Case cases[] = {{"infinite vertex", false, INFINITY},
                        {"undefined vertex", false, NAN},
                        {"infinite second vector", true, -INFINITY}};
  for (const Case& t : cases) {
    // A fresh mesh for each case, so that a bad value from the previous case cannot cause the
    // refusal.
    coltool::Cob mesh = MeshCob();
    if (t.second)
      mesh.faceNormals[0].z = t.value;
    else
      mesh.vertices[3].y = t.value;
    bigtool::BigFileBuilder b;
    b.AddFile(kCob, coltool::WriteCob(mesh));
    Open(b);
    EXPECT_EQ(COL_LoadCob(BIG_KeyToPos(kCob)), nullptr) << t.name;
    BIG_Close();
    opened_ = false;
  }
}

TEST_F(ColCorrupt, DamagedResourcesLoadOrGiveNull) {
  coltool::Cob box;
  box.materialKey = kMat;
  box.type = 1;
  box.geometry = {-1, -2, -3, 1, 2, 3};
  coltool::Cob sphere;
  sphere.type = 2;
  sphere.geometry = {0, 0, 0, 2};
  coltool::Cob mesh = MeshCob();
  coltool::Cob plainMesh = MeshCob();
  plainMesh.neighbours = false;
  plainMesh.lineEvents = coltool::WriteLineEvents(
      {{1, 3, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.5f, false, 0}, {2, 4, {0, 1, 0}, {1, 1, 0}, {0, 1, 0}, 1, true, 9}});
  box.lineEvents = coltool::WriteLineEvents({{2, 1, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.1f, false, 0}});
  struct FileCase {
    const char* name;
    Bytes valid;
    LOA_tdpfnLoader loader;
  };
  const FileCase cases[] = {
      {"materials", coltool::WriteGameMaterialTable({{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}}),
       COL_LoadGameMaterialTable},
      {"box", coltool::WriteCob(box), COL_LoadCob},
      {"sphere", coltool::WriteCob(sphere), COL_LoadCob},
      {"mesh", coltool::WriteCob(mesh), COL_LoadCob},
      {"plain mesh", coltool::WriteCob(plainMesh), COL_LoadCob},
      {"cob set", coltool::WriteCobSet({kCob, kCob}), COL_LoadCobSet},
      {"single cob set", coltool::WriteSingleCobSet(kCob), COL_LoadCobSet},
      {"zone list", coltool::WriteZoneList(TwoZones()), COL_LoadZoneModel},
      {"zone set", coltool::WriteZoneSet(PrivateSet()), COL_LoadZoneSet},
  };
  struct Variant {
    u32 key;
    LOA_tdpfnLoader loader;
    std::string what;
  };
  std::vector<Variant> variants;
  bigtool::BigFileBuilder b;
  // Intact targets for the keys inside the records: the box names kMat, the zone set kList and
  // both cob sets kCob. Without them even an undamaged reference would stop the load.
  b.AddFile(kMat, coltool::WriteGameMaterialTable({{1, 2, 3, 4, 5, 6, 7}}));
  b.AddFile(kList, coltool::WriteZoneList(TwoZones()));
  b.AddFile(kCob, coltool::WriteCob(sphere));
  u32 key = 0x42100000u;
  for (const FileCase& c : cases) {
    // The range is evaluated once per resource, when key has already moved past the earlier
    // copies, so the second argument differs between resources.
    for (test::Damaged& d : test::DamagedCopies(c.valid, 0xC0Bu + key, 64, 64)) {
      b.AddFile(key, d.bytes);
      variants.push_back({key++, c.loader, std::string(c.name) + ": " + d.what});
    }
  }
  Open(b);
  // Stopped loads and null results are not counted here but stay in variants.size(), so the final
  // check wants more than half of all copies to load.
  size_t loaded = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    P32<void> slot;
    std::string stop = test::RunCatchingStops([&] {
      LOA_AddRequest(v.key, &slot, v.loader, LOA_kMustExist);
      LOA_Resolve();
    });
    if (!stop.empty()) {
      // By design: a damaged key that must exist names a missing file.
      EXPECT_NE(stop.find("Key does not exists"), std::string::npos) << stop;
      // A stop leaves LOA_Resolve() halfway, with requests still queued. Equal indices empty the
      // queue; otherwise the next pass would meet requests tied to a slot that no longer exists.
      LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
      continue;
    }
    if (slot) ++loaded;
    if (v.loader != COL_LoadCob || !slot) continue;
    // A loaded mesh keeps its indices inside its arrays.
    auto* cob = static_cast<COL_tdst_Cob*>(slot.get());
    // Line events: a whole list of known types, or none.
    if (COL_tdst_LineEventList* events = cob->pst_LineEvents) {
      for (u32 i = 0; i < events->ul_Count; ++i) {
        ASSERT_NE(events->dpst_Events[i].get(), nullptr);
        ASSERT_TRUE(events->dpst_Events[i]->GetType() == 1 || events->dpst_Events[i]->GetType() == 2);
      }
    }
    // The shape may be read as a mesh only for type 5; other types keep a different shape behind
    // the same pointer.
    if (cob->uc_Type != 5 || !cob->p_Shape) continue;
    auto* m = static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get());
    for (u32 e = 0; e < m->ul_NbElements; ++e) {
      const COL_tdst_CobElement& el = m->dst_Elements[e];
      for (u32 t = 0; t < el.uw_NbTriangles; ++t) {
        // ASSERT ends the test at the first bad index, before later checks use such values to
        // index arrays.
        for (u16 i : el.dst_Triangles[t].auw_Index) ASSERT_LT(i, m->ul_NbVertices);
        for (u16 n : el.dst_Triangles[t].auw_Neighbour) {
          if (n != COL_C_NoNeighbour) {
            // Neighbours are bounded by the triangle count of the mesh, not by that of their own
            // element.
            ASSERT_LT(n, m->ul_NbTriangles);
          }
        }
      }
    }
    if (COL_tdst_CobCellTable* tree = m->pst_CellTable) {
      for (u32 n = 0; n < tree->ul_NbCells; ++n) {
        const COL_tdst_CobCell& node = tree->dst_Cells[n];
        for (i32 l = 0; l < node.l_NbEntries; ++l) {
          const auto& list = node.dst_Entries[l];
          // Must come before the loop below, which uses this number to index dst_Elements.
          ASSERT_LT(list.uw_Element, m->ul_NbElements);
          // Here the limit is the element's own count: in MeshCob() element 0 allows 0 and 1,
          // element 1 only 0.
          for (u32 t = 0; t < list.uw_NbTriangles; ++t)
            ASSERT_LT(list.puw_Triangles[t], m->dst_Elements[list.uw_Element].uw_NbTriangles);
        }
      }
    }
  }
  // Most damage leaves a file that still loads.
  EXPECT_GT(loaded, variants.size() / 2) << variants.size();
}

}  // namespace

}  // namespace col_corrupt_test

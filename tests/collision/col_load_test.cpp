// Reading the collision resource files through the loader.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "base/big_fixture.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_res.h"
#include "col/col_writer.h"
#include "support/live_blocks.h"

namespace col_load_test {

namespace {

using bigtool::Bytes;
using coltool::kNone;

// The keys only tell files apart; what a file holds is decided by the writer that made its bytes
// and the loader passed with the request. So kCob names a material table in the first test, and
// kMat names a cob set in CobSetForms.
constexpr u32 kMat = 0x41000001u;
constexpr u32 kCob = 0x41000002u;
constexpr u32 kCob2 = 0x41000003u;
constexpr u32 kSet = 0x41000004u;
constexpr u32 kList = 0x41000005u;
constexpr u32 kZones = 0x41000006u;
// Names the stream rather than a single record: it goes through StreamKeyFor when the file is
// built and to LOA_BeginSpeedMode when it is read, and the two must agree.
constexpr u32 kWorld = 0x3A000001u;

// Gives the bit pattern of a float so that it can sit in a list of u32 words. An integer argument
// is converted first, so Bits(1) is the pattern of 1.0f, 0x3F800000.
u32 Bits(float f) { return std::bit_cast<u32>(f); }

// Flag bit 0 is written as set whatever the material is, because the loader decides that bit
// itself from the key. The written 0x41 loads as 0x41 with a material and as 0x40 with kNone.
coltool::Cob BoxCob(u32 material = kNone) {
  coltool::Cob c;
  c.materialKey = material;
  c.type = 1;
  c.flags = 0x01 | 0x40;
  c.shapeWord = 0xABCD;
  c.geometry = {1, 2, 3, -1, -2, -3};  // maximum first
  return c;
}

// Two elements over four vertices; neighbours and a two-node tree.
coltool::Cob MeshCob() {
  // A valid mesh that other tests damage one field at a time, so its counts must agree: four
  // vertices, and three face normals for the 2 + 1 triangles of the two elements.
  coltool::Cob c;
  c.type = 5;
  c.flags = 0x08;
  c.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}};
  c.faceNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, -1}};
  coltool::Element a;
  a.word = 7;
  a.word2 = 0x11223344u;
  // Each triangle gives its vertex indices, then its neighbours, with 0xFFFF for none. Neighbours
  // are numbered over the whole mesh: the single triangle of element b names 0 and 1, which are
  // the two triangles of element a.
  a.triangles = {{{0, 1, 2}, {0xFFFF, 1, 0xFFFF}}, {{1, 3, 2}, {0, 0xFFFF, 0xFFFF}}};
  coltool::Element b;
  b.triangles = {{{3, 2, 1}, {0xFFFF, 0, 1}}};
  c.elements = {a, b};
  // A node gives its maximum corner, its minimum corner, then lists of an element and its
  // triangles. Triangle numbers here restart in each element, unlike the neighbour numbers, so the
  // list for element 1 can hold only 0.
  coltool::BoxNode n0{{4, 4, 1}, {0, 0, -1}, {{0, {0, 1}}, {1, {0}}}};
  // The empty triangle list is deliberate input: it must load as an entry with count 0 and a null
  // triangle pointer.
  coltool::BoxNode n1{{2, 2, 2}, {1, 1, 1}, {{1, {}}}};
  c.tree = {n0, n1};
  return c;
}

// The tests share one pattern: build files in memory, open them with Open, then request records by
// key. Records stay known to the loader between requests, so a later request for the same key can
// give the same pointer.
class ColLoadTest : public bigtest::BigTest {
 protected:
  // Queues one request and resolves it at once. The slot is a local that the loader fills during
  // LOA_Resolve, so it must live until that call returns. A refused file leaves null here in spite
  // of LOA_kMustExist. T must match what the loader builds, as the cast from void is unchecked.
  template <class T>
  T* Load(u32 key, LOA_tdpfnLoader loader) {
    P32<void> slot;
    LOA_AddRequest(key, &slot, loader, LOA_kMustExist);
    LOA_Resolve();
    return static_cast<T*>(slot.get());
  }
  // Valid only for a cob of type 5. The other shapes keep a COL_tdst_CobShape behind the same
  // pointer, and the cast does not look at the type.
  COL_tdst_CobMesh* Mesh(COL_tdst_Cob* cob) { return static_cast<COL_tdst_CobMesh*>(cob->p_Shape.get()); }
};

// ---------------------------------------------------------------------------
// Game-material tables.

TEST_F(ColLoadTest, GameMaterialTableFromWriterAndHandBytes) {
  // u32 N = 1; id 0x77; u32 5, u32 6, u32 7, u8 9, u8 10, u16 0x0B0C.
  const u8 hand[] = {1, 0, 0, 0, 0x77, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 9, 10, 0x0C, 0x0B};
  bigtool::BigFileBuilder b;
  // The values of an entry stand in the order id, flags, two values, sound material, type, second
  // id. The id goes to pul_Ids and the rest to the surface at the same index, so 0x10 is read back
  // from ul_Flags and 4 from uc_SoundMaterial.
  b.AddFile(kMat, coltool::WriteGameMaterialTable({{1, 0x10, 2, 3, 4, 5, 6}, {9, 0x20, 0, 0, 0, 0, 0xFFFF}}));
  b.AddFile(kCob, Bytes(std::begin(hand), std::end(hand)));
  b.AddFile(kCob2, Bytes{3, 0, 0, 0, 1, 2, 3});  // three entries announced, none there
  Open(b);
  auto* t = Load<COL_tdst_SurfaceTable>(kMat, COL_LoadGameMaterialTable);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->ul_Count, 2u);
  EXPECT_EQ(t->pul_Ids[0], 1u);
  EXPECT_EQ(t->pul_Ids[1], 9u);
  EXPECT_EQ(t->dst_Surfaces[0].ul_Flags, 0x10u);
  EXPECT_EQ(t->dst_Surfaces[0].uc_SoundMaterial, 4);
  EXPECT_EQ(t->dst_Surfaces[1].uw_Id, 0xFFFF);
  // Loading takes no reference. Tests that free records must therefore set the counts by hand
  // first.
  EXPECT_EQ(t->ul_Refs, 0u);

  auto* h = Load<COL_tdst_SurfaceTable>(kCob, COL_LoadGameMaterialTable);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->ul_Count, 1u);
  EXPECT_EQ(h->pul_Ids[0], 0x77u);
  // Each field has a different value in the hand-made bytes, so two swapped fields would show. The
  // last two bytes 0x0C, 0x0B are little-endian and give 0x0B0C.
  const COL_tdst_Surface& m = h->dst_Surfaces[0];
  EXPECT_EQ(m.ul_Flags, 5u);
  EXPECT_EQ(m.ul_Value1, 6u);
  EXPECT_EQ(m.ul_Value2, 7u);
  EXPECT_EQ(m.uc_SoundMaterial, 9);
  EXPECT_EQ(m.uc_Type, 10);
  EXPECT_EQ(m.uw_Id, 0x0B0C);

  EXPECT_EQ(Load<COL_tdst_SurfaceTable>(kCob2, COL_LoadGameMaterialTable), nullptr);
}

// ---------------------------------------------------------------------------
// Collision objects.

TEST_F(ColLoadTest, SimpleShapesAndTheirSharedMaterialTable) {
  coltool::Cob sphere = BoxCob(kMat);
  sphere.type = 2;
  // Centre, then radius. The cylinder below adds the half height after its radius, giving five
  // floats.
  sphere.geometry = {1, 2, 3, 0.5f};
  coltool::Cob cylinder = BoxCob();
  cylinder.type = 3;
  cylinder.geometry = {1, 2, 3, 4, 5};
  bigtool::BigFileBuilder b;
  b.AddFile(kMat, coltool::WriteGameMaterialTable({{1}}));
  b.AddFile(kCob, coltool::WriteCob(BoxCob(kMat)));
  b.AddFile(kCob2, coltool::WriteCob(sphere));
  b.AddFile(kSet, coltool::WriteCob(cylinder));
  Open(b);

  auto* box = Load<COL_tdst_Cob>(kCob, COL_LoadCob);
  auto* sph = Load<COL_tdst_Cob>(kCob2, COL_LoadCob);
  auto* cyl = Load<COL_tdst_Cob>(kSet, COL_LoadCob);
  ASSERT_TRUE(box && sph && cyl);
  EXPECT_EQ(box->uc_Type, 1);
  EXPECT_EQ(box->uc_Flags, 0x41);  // bit 0 set again by the material key
  EXPECT_EQ(box->uw_Refs, 0);
  ASSERT_NE(box->pst_Surfaces.get(), nullptr);
  // Both files name kMat, and the loader hands out one table for the key. Equal pointers prove the
  // sharing, where equal contents would not.
  EXPECT_EQ(box->pst_Surfaces.get(), sph->pst_Surfaces.get());
  auto* shape = static_cast<COL_tdst_CobShape*>(box->p_Shape.get());
  EXPECT_EQ(shape->ul_SurfaceId, 0xABCDu);
  auto* g = static_cast<COL_tdst_BoxShape*>(shape->p_Geometry.get());
  // The file stores (1, 2, 3) and then (-1, -2, -3). Checking one component of each corner by name
  // catches a loader that takes the minimum first.
  EXPECT_EQ(g->st_Min.y, -2.0f);
  EXPECT_EQ(g->st_Max.z, 3.0f);
  auto* s = static_cast<COL_tdst_SphereShape*>(static_cast<COL_tdst_CobShape*>(sph->p_Shape.get())->p_Geometry.get());
  EXPECT_EQ(s->f_Radius, 0.5f);
  EXPECT_EQ(cyl->uc_Flags, 0x40);  // no material key: bit 0 cleared
  EXPECT_EQ(cyl->pst_Surfaces.get(), nullptr);
  auto* c = static_cast<COL_tdst_CylinderShape*>(static_cast<COL_tdst_CobShape*>(cyl->p_Shape.get())->p_Geometry.get());
  EXPECT_EQ(c->f_Radius, 4.0f);
  EXPECT_EQ(c->f_HalfHeight, 5.0f);
}

TEST_F(ColLoadTest, HandWrittenSphereAndUnknownType) {
  // Material key 0xFFFFFFFF, type 2, flags 0x01, then the shape word 0x12345678 with its low byte
  // first. The floats that follow are the centre and the radius, and the closing zero word is a
  // line event count of none.
  Bytes sphere = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0x01, 0x78, 0x56, 0x34, 0x12};
  for (float f : {1.0f, 2.0f, 3.0f, 9.0f}) bigtool::PutU32(sphere, Bits(f));
  bigtool::PutU32(sphere, 0);
  Bytes unknown = coltool::WriteCob(BoxCob());
  // The type byte follows the four-byte material key, so it has offset 4. The rest of the file
  // stays a valid box, which leaves the type as the only reason for the null result.
  unknown[4] = 4;
  bigtool::BigFileBuilder b;
  b.AddFile(kCob, sphere);
  b.AddFile(kCob2, unknown);
  Open(b);
  auto* cob = Load<COL_tdst_Cob>(kCob, COL_LoadCob);
  ASSERT_NE(cob, nullptr);
  EXPECT_EQ(cob->uc_Flags, 0);
  auto* shape = static_cast<COL_tdst_CobShape*>(cob->p_Shape.get());
  EXPECT_EQ(shape->ul_SurfaceId, 0x12345678u);
  auto* s = static_cast<COL_tdst_SphereShape*>(shape->p_Geometry.get());
  EXPECT_EQ(s->st_Center.z, 3.0f);
  EXPECT_EQ(s->f_Radius, 9.0f);
  EXPECT_EQ(Load<COL_tdst_Cob>(kCob2, COL_LoadCob), nullptr);
}

TEST_F(ColLoadTest, MeshWithNeighboursAndStoredTree) {
  bigtool::BigFileBuilder b;
  b.AddFile(kCob, coltool::WriteCob(MeshCob()));
  Open(b);
  // The counter is global and keeps running across loads, so the test compares the difference: two
  // triangles in the first element and one in the second make 3.
  u32 before = COL_gul_NbTrianglesLoaded;
  auto* cob = Load<COL_tdst_Cob>(kCob, COL_LoadCob);
  ASSERT_NE(cob, nullptr);
  EXPECT_EQ(COL_gul_NbTrianglesLoaded - before, 3u);
  COL_tdst_CobMesh* m = Mesh(cob);
  ASSERT_EQ(m->ul_NbVertices, 4u);
  EXPECT_EQ(m->dst_Vertices[3].y, 4.0f);
  ASSERT_EQ(m->ul_NbTriangles, 3u);
  EXPECT_EQ(m->dst_FaceNormals[2].z, -1.0f);
  ASSERT_EQ(m->ul_NbElements, 2u);
  const COL_tdst_CobElement& a = m->dst_Elements[0];
  EXPECT_EQ(a.uw_NbTriangles, 2);
  EXPECT_EQ(a.uw_Word, 7);
  EXPECT_EQ(a.ul_SurfaceId, 0x11223344u);
  EXPECT_EQ(a.dst_Triangles[1].auw_Index[1], 3);
  // Entry 1 of the neighbours belongs to the first triangle and names triangle 1, as MeshCob wrote
  // it. The line for element 1 checks that its neighbour number is kept mesh-wide and not made
  // relative to the element.
  EXPECT_EQ(a.dst_Triangles[0].auw_Neighbour[1], 1);
  EXPECT_EQ(m->dst_Elements[1].dst_Triangles[0].auw_Neighbour[2], 1);
  EXPECT_EQ(m->dst_SavedVertices.get(), nullptr);

  COL_tdst_CobCellTable* tree = m->pst_CellTable;
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->ul_NbCells, 2u);
  const COL_tdst_CobCell& n0 = tree->dst_Cells[0];
  EXPECT_EQ(n0.st_Max.x, 4.0f);
  EXPECT_EQ(n0.st_Min.z, -1.0f);
  ASSERT_EQ(n0.l_NbEntries, 2);
  EXPECT_EQ(n0.dst_Entries[0].uw_NbTriangles, 2);
  EXPECT_EQ(n0.dst_Entries[0].puw_Triangles[1], 1);
  EXPECT_EQ(n0.dst_Entries[1].uw_Element, 1);
  EXPECT_EQ(tree->dst_Cells[1].dst_Entries[0].uw_NbTriangles, 0);
  EXPECT_EQ(tree->dst_Cells[1].dst_Entries[0].puw_Triangles.get(), nullptr);
}

// Without the marker word in the plain layout the neighbour block and the
// tree are absent whatever the flags say, and the word that is there (the
// line events' count) is not consumed; streams always carry the block.
TEST_F(ColLoadTest, NeighbourBlockByLayout) {
  // With the marker left out, the next word is the line event count, here 1. A loader that
  // swallowed it while looking for the marker would lose the event, which the ul_Count check
  // further down would show.
  coltool::Cob noMarker = MeshCob();
  noMarker.neighbours = false;
  noMarker.lineEvents = coltool::WriteLineEvents({{1, 3, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.5f, false, 0}});
  Bytes bytes = coltool::WriteCob(noMarker);
  coltool::Cob none = MeshCob();
  none.neighbours = false;
  bigtool::BigFileBuilder b;
  b.AddFile(kCob, bytes);
  b.AddFile(kCob2, coltool::WriteCob(none));
  // The same key is stored a second time, inside the stream and in the stream layout. The plain
  // copy has no neighbours and this one has, so the neighbour value tells which of the two was
  // read.
  b.AddFile(bigtool::StreamKeyFor(kWorld, false),
            bigtool::CompressedStreamFile(bigtool::StreamRecords({{kCob, coltool::WriteCob(MeshCob(), true)}}),
                                          bigtool::BlockMode::kBest));
  Open(b);
  for (u32 key : {kCob, kCob2}) {
    auto* cob = Load<COL_tdst_Cob>(key, COL_LoadCob);
    ASSERT_NE(cob, nullptr) << std::hex << key;
    COL_tdst_CobMesh* m = Mesh(cob);
    EXPECT_EQ(m->pst_CellTable.get(), nullptr);
    EXPECT_EQ(m->dst_Elements[0].dst_Triangles[0].auw_Neighbour[1], COL_C_NoNeighbour);
    // The flag byte keeps its value although no tree was loaded, so 0x08 in a loaded cob does not
    // prove that pst_CellTable is set.
    EXPECT_EQ(cob->uc_Flags, 0x08);
  }
  COL_tdst_Cob* withEvents = Load<COL_tdst_Cob>(kCob, COL_LoadCob);
  ASSERT_NE(withEvents->pst_LineEvents.get(), nullptr);
  EXPECT_EQ(withEvents->pst_LineEvents->ul_Count, 1u);
  // The loader still knows the plain kCob record. The tables are closed and set up again before
  // speed mode begins, so that the next request reads the stream copy instead of returning the old
  // record.
  LOA_CloseTables();
  LOA_InitTables();
  LOA_BeginSpeedMode(kWorld, 0);
  auto* cob = Load<COL_tdst_Cob>(kCob, COL_LoadCob);
  ASSERT_NE(cob, nullptr);
  EXPECT_EQ(Mesh(cob)->dst_Elements[0].dst_Triangles[0].auw_Neighbour[1], 1);
  ASSERT_NE(Mesh(cob)->pst_CellTable.get(), nullptr);
  EXPECT_EQ(Mesh(cob)->pst_CellTable->ul_NbCells, 2u);
}

TEST_F(ColLoadTest, BadMeshFilesGiveNull) {
  // The edit is a plain function pointer, so the lambdas in the table must not capture anything.
  // Each one breaks a single rule in a fresh MeshCob.
  struct Case {
    const char* name;
    void (*edit)(coltool::Cob&);
  };
  // The bad values sit at or just past a limit: vertex 4 of 0 to 3, element 2 of 0 to 1, triangle
  // 1 in an element with one, neighbour 3 of 0 to 2, and 2 or 4 face normals for 3 triangles. The
  // line event case announces one event and then gives only four bytes of it.
  const Case cases[] = {
      {"vertex index", [](coltool::Cob& c) { c.elements[0].triangles[0].index[2] = 4; }},
      {"tree element", [](coltool::Cob& c) { c.tree[1].lists[0].element = 2; }},
      {"tree triangle", [](coltool::Cob& c) { c.tree[0].lists[1].triangles = {1}; }},
      {"huge vertex count", [](coltool::Cob& c) { c.vertices.clear(); }},
      {"face normals other than the triangles", [](coltool::Cob& c) { c.faceNormals.pop_back(); }},
      {"face normals past the triangles", [](coltool::Cob& c) { c.faceNormals.push_back({}); }},
      {"neighbour past the triangles", [](coltool::Cob& c) { c.elements[1].triangles[0].neighbour[0] = 3; }},
      {"line events past the file", [](coltool::Cob& c) { c.lineEvents = {1, 0, 0, 0, 1, 0, 0, 0}; }},
  };
  bigtool::BigFileBuilder b;
  u32 key = kCob;
  for (const Case& k : cases) {
    coltool::Cob c = MeshCob();
    k.edit(c);
    Bytes bytes = coltool::WriteCob(c);
    // The comma operators put all three steps under the if. Ten bytes are the key, type, flags and
    // vertex count, and the edited bytes 6 and 9 make that count 0x100000FF with no vertex data
    // behind it.
    if (std::string(k.name) == "huge vertex count") bytes.resize(10), bytes[6] = 0xFF, bytes[9] = 0x10;
    b.AddFile(key++, bytes);
  }
  Bytes truncated = coltool::WriteCob(MeshCob());
  // Cutting from the end leaves the counts at the front intact, so the loader meets the missing
  // data only late in the file.
  truncated.resize(truncated.size() - 9);
  b.AddFile(key++, truncated);
  Open(b);
  // The files have consecutive keys from kCob, so the printed difference is the index of the case:
  // 0 to 7 for the table and 8 for the truncated file.
  for (u32 k = kCob; k < key; ++k) EXPECT_EQ(Load<COL_tdst_Cob>(k, COL_LoadCob), nullptr) << k - kCob;
}

// ---------------------------------------------------------------------------
// Cob sets.

TEST_F(ColLoadTest, CobSetForms) {
  bigtool::BigFileBuilder b;
  b.AddFile(kCob, coltool::WriteCob(BoxCob()));
  b.AddFile(kCob2, coltool::WriteCob(MeshCob()));
  b.AddFile(kSet, coltool::WriteSingleCobSet(kCob));
  // The kNone entry keeps its place: the set still counts three cobs, with a null in the middle
  // slot. Code that walks a set has to expect such gaps. The numbers 3, 4, 5 are the activity mask
  // and the two bytes after it.
  b.AddFile(kList, coltool::WriteCobSet({kCob2, kNone, kCob}, 3, 4, 5));
  b.AddFile(kZones, Bytes{2, 0, 0, 0, 1, 0, 0});  // two keys announced, not there
  b.AddFile(kMat, coltool::WriteCobSet(std::vector<u32>(9, kCob)));  // a set holds at most 8
  Open(b);
  auto* one = Load<COL_tdst_CobSet>(kSet, COL_LoadCobSet);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->uc_NbCobs, 1);
  // The single form is written from a key alone, and the set comes out with mask 255 and zero in
  // both other bytes.
  EXPECT_EQ(one->uc_ActivityMask, 255);
  EXPECT_EQ(one->uc_Byte2, 0);
  EXPECT_EQ(one->uc_Byte3, 0);
  ASSERT_NE(one->dpst_Cobs[0].get(), nullptr);
  EXPECT_EQ(one->dpst_Cobs[0]->uc_Type, 1);

  auto* three = Load<COL_tdst_CobSet>(kList, COL_LoadCobSet);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->uc_NbCobs, 3);
  EXPECT_EQ(three->uc_ActivityMask, 3);
  EXPECT_EQ(three->uc_Byte2, 4);
  EXPECT_EQ(three->uc_Byte3, 5);
  EXPECT_EQ(three->dpst_Cobs[0]->uc_Type, 5);
  EXPECT_EQ(three->dpst_Cobs[1].get(), nullptr);
  EXPECT_EQ(three->dpst_Cobs[2].get(), one->dpst_Cobs[0].get());  // loaded once, shared

  EXPECT_EQ(Load<COL_tdst_CobSet>(kZones, COL_LoadCobSet), nullptr);
  EXPECT_EQ(Load<COL_tdst_CobSet>(kMat, COL_LoadCobSet), nullptr);
}

// Freeing a set releases its cobs; a cob goes when its last reference goes,
// its material table with it, and both are forgotten by the loader.
TEST_F(ColLoadTest, FreeCobSetReleasesSharedRecords) {
  bigtool::BigFileBuilder b;
  b.AddFile(kMat, coltool::WriteGameMaterialTable({{1}}));
  b.AddFile(kCob, coltool::WriteCob(BoxCob(kMat)));
  // The kNone slot makes COL_FreeCobSet meet a null cob, while kCob is also named by the second
  // set.
  b.AddFile(kSet, coltool::WriteCobSet({kCob, kNone}));
  b.AddFile(kList, coltool::WriteSingleCobSet(kCob));
  Open(b);
  COL_tdst_CollisionParts a{}, c{};
  a.pst_Cobs = Load<COL_tdst_CobSet>(kSet, COL_LoadCobSet);
  c.pst_Cobs = Load<COL_tdst_CobSet>(kList, COL_LoadCobSet);
  COL_tdst_Cob* cob = a.pst_Cobs->dpst_Cobs[0];
  ASSERT_EQ(cob, c.pst_Cobs->dpst_Cobs[0].get());
  // Loaded records have a count of 0, so the test sets what the frees will take away. The first
  // free brings the cob from 2 to 1 and it stays. The second brings it to 0, which frees it and
  // takes the table's single reference too.
  cob->uw_Refs = 2;  // as two activated objects leave it
  cob->pst_Surfaces->ul_Refs = 1;
  COL_FreeCobSet(&a);
  EXPECT_EQ(a.pst_Cobs.get(), nullptr);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kSet)), LOA_NoAddress());
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kCob)), cob);
  EXPECT_EQ(cob->uw_Refs, 1);
  // After this call cob points to a freed record, so the checks below look up positions by key and
  // never read through it.
  COL_FreeCobSet(&c);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kCob)), LOA_NoAddress());
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kMat)), LOA_NoAddress());
  COL_FreeCobSet(&c);  // nothing left: no effect

  // Loading and freeing both sets again and again gives back every block of
  // the sets, the cob and its table (the first round leaves the reader's
  // lasting buffers).
  const u32 live = test::LiveEngineBlocks();
  // Every round loads new records whose counts start at 0, so both counts are set again before the
  // frees. Without that the frees would not match the references and the block count could not be
  // compared.
  for (int round = 0; round < 3; ++round) {
    a.pst_Cobs = Load<COL_tdst_CobSet>(kSet, COL_LoadCobSet);
    c.pst_Cobs = Load<COL_tdst_CobSet>(kList, COL_LoadCobSet);
    ASSERT_NE(a.pst_Cobs.get(), nullptr);
    ASSERT_NE(c.pst_Cobs.get(), nullptr);
    a.pst_Cobs->dpst_Cobs[0]->uw_Refs = 2;
    a.pst_Cobs->dpst_Cobs[0]->pst_Surfaces->ul_Refs = 1;
    COL_FreeCobSet(&a);
    COL_FreeCobSet(&c);
    EXPECT_EQ(test::LiveEngineBlocks(), live) << round;
  }
}

// ---------------------------------------------------------------------------
// Zone lists and zone sets.

coltool::ZoneList TwoZones() {
  // In a zone header the second byte is the type and the fourth the tag. ZoneBox takes the minimum
  // corner first, but the file stores the maximum first. The sphere's last word 0x3F000000 is the
  // pattern of 0.5f.
  coltool::ZoneList l;
  l.byte = 9;
  l.block = {1, 2, 3, 4};
  coltool::Zone box{{0x10, 1, 0x12, 0x13}, "Box", coltool::ZoneBox({-1, -1, -1}, {1, 1, 1})};
  coltool::Zone sphere{{0x20, 2, 0, 0}, "Sphere", coltool::ZoneSphere({0, 5, 0}, 0x3F000000u)};
  l.zones = {box, sphere};
  return l;
}

coltool::ZoneSet PrivateSet() {
  coltool::ZoneSet s;
  s.listKey = kList;
  // The three counts must add up, 3 = 2 + 1, or the loader leaves the set empty. The index list
  // has one entry for each of the three zones.
  s.zones = 3;
  s.shared = 2;
  s.privates = 1;
  s.byte4 = 0x44;
  s.index = {0, 0, 1};
  // Three floats are followed by the plain integers 4 and 5, so the geometry can be checked as raw
  // words without any float conversion.
  coltool::Zone cyl{{0x30, 3, 0, 1}, "Cyl", {Bits(1), Bits(2), Bits(3), 4, 5}};
  s.privateZones = {cyl};
  s.first = 12;
  s.privateMask = 0x2;
  s.second = -3;
  s.third = 4;
  s.byteA = 5;
  s.byteB = 6;
  return s;
}

// A failed ASSERT returns only from this helper, and the calling test goes on. The check for zero
// references holds only for a list on which no test has yet set a count.
void ExpectTwoZones(const COL_tdst_ZoneModel* l) {
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->uc_NbZones, 2);
  EXPECT_EQ(l->uc_Byte, 9);
  EXPECT_EQ(l->uw_Refs, 0);
  // The block of four words is read as bytes. Byte 12 is the low byte of the fourth word, which is
  // 4.
  EXPECT_EQ(l->puc_NumberTable[12], 4u);
  EXPECT_EQ(l->dst_Zones[0].uc_Type, 1);
  EXPECT_EQ(l->dst_Zones[0].uc_Tag, 0x13);
  // A box zone: maximum corner first.
  EXPECT_EQ(static_cast<MATH_tdst_Vector*>(l->dst_Zones[0].p_Geometry.get())[0].x, 1.0f);
  EXPECT_EQ(static_cast<MATH_tdst_Vector*>(l->dst_Zones[0].p_Geometry.get())[1].x, -1.0f);
  EXPECT_EQ(l->dst_Zones[1].uc_Type, 2);
  // Words 0 to 2 are the centre, so word 3 is the first one after it.
  EXPECT_EQ(static_cast<u32*>(l->dst_Zones[1].p_Geometry.get())[3], 0x3F000000u);
}

void ExpectPrivateSet(const COL_tdst_ZoneSet* s) {
  ASSERT_NE(s, nullptr);
  ExpectTwoZones(s->pst_Model);
  EXPECT_EQ(s->uc_NbZones, 3);
  EXPECT_EQ(s->uc_NbModelSlots, 2);
  EXPECT_EQ(s->uc_NbOwn, 1);
  EXPECT_EQ(s->uc_PushPriority, 0x44);
  EXPECT_EQ(s->p_Slots[2], 1u);
  EXPECT_EQ(s->dst_Own[0].uc_Type, 3);
  EXPECT_EQ(static_cast<u32*>(s->dst_Own[0].p_Geometry.get())[4], 5u);
  EXPECT_EQ(s->uw_ActivationMask, 12);
  EXPECT_EQ(s->uw_OwnMask, 0x2);
  // The file value -3 is kept in an unsigned 16-bit field: 65536 - 3 = 65533, or 0xFFFD.
  EXPECT_EQ(s->uw_CrossingBits, 0xFFFD);
  EXPECT_EQ(s->uw_CollisionFlags, 4);
  EXPECT_EQ(s->uc_Byte4, 5);
  EXPECT_EQ(s->uc_Byte5, 6);
  // Tells a fully read set from an empty one: the key-only and bad-count forms leave 0 here,
  // though they still get a model and a reference matrix.
  EXPECT_EQ(s->ul_Loaded, 1u);
  ASSERT_NE(s->pst_RefMatrix.get(), nullptr);
  EXPECT_EQ(s->pst_RefMatrix->I.x, 1.0f);
}

TEST_F(ColLoadTest, ZoneSetWithPrivateZoneInBothLayouts) {
  bigtool::BigFileBuilder b;
  b.AddFile(kList, coltool::WriteZoneList(TwoZones()));
  b.AddFile(kZones, coltool::WriteZoneSet(PrivateSet()));
  // The set and its zone list are both in the stream, the set first, because loading the set also
  // requests the list by its key.
  b.AddFile(bigtool::StreamKeyFor(kWorld, false),
            bigtool::CompressedStreamFile(bigtool::StreamRecords({{kZones, coltool::WriteZoneSet(PrivateSet(), true)},
                                                                  {kList, coltool::WriteZoneList(TwoZones(), true)}}),
                                          bigtool::BlockMode::kBest));
  Open(b);
  ExpectPrivateSet(Load<COL_tdst_ZoneSet>(kZones, COL_LoadZoneSet));
  // Resetting the tables forgets the records read from the plain files, so the second check really
  // covers the stream layout.
  LOA_CloseTables();
  LOA_InitTables();
  LOA_BeginSpeedMode(kWorld, 0);
  ExpectPrivateSet(Load<COL_tdst_ZoneSet>(kZones, COL_LoadZoneSet));
}

TEST_F(ColLoadTest, HandWrittenZoneList) {
  // One sphere zone "ab": count 1, byte 7, reserved 2, block, header, name,
  // reserved 1, centre and word.
  Bytes l = {1, 7, 0, 0};
  for (u32 w : {5u, 6u, 7u, 8u}) bigtool::PutU32(l, w);
  // Four header bytes with type 2, the name length 2 as a word, the two letters and one reserved
  // byte. The letters are written as int because the braced list needs a single element type.
  for (u8 x : {0, 2, 0, 0, 2, 0, 0, 0, int{'a'}, int{'b'}, 0}) l.push_back(x);
  for (u32 w : {Bits(1), Bits(2), Bits(3), 0x99u}) bigtool::PutU32(l, w);
  Bytes badKind = coltool::WriteZoneList(TwoZones());
  // Four leading bytes, the 16-byte block, then the second header byte: offset 21 is the type of
  // the first zone. One zone of an unknown type is enough to refuse the whole list.
  badKind[4 + 16 + 1] = 4;
  bigtool::BigFileBuilder b;
  b.AddFile(kList, l);
  b.AddFile(kCob, badKind);
  Open(b);
  auto* list = Load<COL_tdst_ZoneModel>(kList, COL_LoadZoneModel);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->uc_NbZones, 1);
  EXPECT_EQ(list->uc_Byte, 7);
  EXPECT_EQ(list->puc_NumberTable[0], 5u);
  EXPECT_EQ(list->dst_Zones[0].uc_Type, 2);
  EXPECT_EQ(static_cast<u32*>(list->dst_Zones[0].p_Geometry.get())[3], 0x99u);
  EXPECT_EQ(Load<COL_tdst_ZoneModel>(kCob, COL_LoadZoneModel), nullptr);
}

// Counts that do not add up leave an empty set after the key and the three
// count bytes; a 4-byte file is the key alone.
TEST_F(ColLoadTest, ZoneSetCountsAndKeyOnlyForm) {
  // Here 2 + 2 does not make 3. The writer then stops after the four-byte key and the three count
  // bytes, which gives the size of 7 checked below.
  coltool::ZoneSet bad = PrivateSet();
  bad.zones = 3;
  bad.shared = 2;
  bad.privates = 2;
  Bytes badBytes = coltool::WriteZoneSet(bad);
  ASSERT_EQ(badBytes.size(), 7u);
  badBytes.resize(40, 0xEE);  // anything after the counts is left alone
  coltool::ZoneSet keyOnly;
  keyOnly.listKey = kList;
  keyOnly.keyOnly = true;
  bigtool::BigFileBuilder b;
  b.AddFile(kList, coltool::WriteZoneList(TwoZones()));
  b.AddFile(kZones, badBytes);
  b.AddFile(kSet, coltool::WriteZoneSet(keyOnly));
  Open(b);
  // Both forms end in the same state: no zones, no slots, an activation mask of 0xFFFF, and the
  // shared list still loaded from the key.
  for (u32 key : {kZones, kSet}) {
    auto* s = Load<COL_tdst_ZoneSet>(key, COL_LoadZoneSet);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->uc_NbZones, 0);
    EXPECT_EQ(s->uc_NbModelSlots, 0);
    EXPECT_EQ(s->uc_NbOwn, 0);
    EXPECT_EQ(s->p_Slots.get(), nullptr);
    EXPECT_EQ(s->uw_ActivationMask, 0xFFFF);
    EXPECT_EQ(s->ul_Loaded, 0u);
    EXPECT_NE(s->pst_RefMatrix.get(), nullptr);
    ExpectTwoZones(s->pst_Model);
  }
}

TEST_F(ColLoadTest, ASetNamedByTwoObjectsIsFreedByTheLastOne) {
  bigtool::BigFileBuilder b;
  b.AddFile(kMat, coltool::WriteGameMaterialTable({{1}}));
  b.AddFile(kCob, coltool::WriteCob(BoxCob(kMat)));
  b.AddFile(kSet, coltool::WriteCobSet({kCob}));
  b.AddFile(kList, coltool::WriteZoneList(TwoZones()));
  b.AddFile(kZones, coltool::WriteZoneSet(PrivateSet()));
  Open(b);
  // Two objects name the same sets, as their object files request them.
  COL_tdst_CollisionParts first{}, second{};
  // Both requests are queued before a single LOA_Resolve. They end with the same pointers, and
  // each set counts two holders, one for each slot that names it.
  for (COL_tdst_CollisionParts* parts : {&first, &second}) {
    LOA_AddRequest(kSet, LOA_Slot(&parts->pst_Cobs), COL_LoadCobSet, LOA_kMustExist | LOA_kCallWhenLoaded);
    LOA_AddRequest(kZones, LOA_Slot(&parts->pst_Zones), COL_LoadZoneSet, LOA_kMustExist | LOA_kCallWhenLoaded);
  }
  LOA_Resolve();
  ASSERT_NE(first.pst_Cobs.get(), nullptr);
  ASSERT_NE(first.pst_Zones.get(), nullptr);
  EXPECT_EQ(first.pst_Cobs.get(), second.pst_Cobs.get());
  EXPECT_EQ(first.pst_Zones.get(), second.pst_Zones.get());
  EXPECT_EQ(COL_SetHolders(first.pst_Cobs), 2u);
  EXPECT_EQ(COL_SetHolders(first.pst_Zones), 2u);
  // These counts belong to the one set and not to its two holders, so they are 1. If the first
  // free already released the cob or the model, their counts would reach 0 while the second object
  // still used them.
  first.pst_Cobs->dpst_Cobs[0]->uw_Refs = 1;  // as activation leaves it
  first.pst_Cobs->dpst_Cobs[0]->pst_Surfaces->ul_Refs = 1;
  first.pst_Zones->pst_Model->uw_Refs = 1;

  COL_FreeCobSet(&first);
  COL_FreeZoneSet(&first);
  EXPECT_EQ(first.pst_Cobs.get(), nullptr);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kSet)), second.pst_Cobs.get());
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kZones)), second.pst_Zones.get());
  EXPECT_EQ(second.pst_Cobs->uc_NbCobs, 1);  // still whole
  // The first free only took one holder away and cleared its own slot. The contents are released
  // when the second free takes the last holder.
  EXPECT_EQ(COL_SetHolders(second.pst_Cobs), 1u);
  COL_FreeCobSet(&second);
  COL_FreeZoneSet(&second);
  for (u32 key : {kSet, kZones, kList, kCob, kMat}) {
    EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(key)), LOA_NoAddress()) << std::hex << key;
  }
}

TEST_F(ColLoadTest, FreeZoneSetReleasesTheSharedList) {
  bigtool::BigFileBuilder b;
  b.AddFile(kList, coltool::WriteZoneList(TwoZones()));
  b.AddFile(kZones, coltool::WriteZoneSet(PrivateSet()));
  Open(b);
  COL_tdst_CollisionParts parts{};
  parts.pst_Zones = Load<COL_tdst_ZoneSet>(kZones, COL_LoadZoneSet);
  ASSERT_NE(parts.pst_Zones.get(), nullptr);
  // Stands for the one set that uses the list. Freeing the set takes the count to 0, so the list
  // goes too and its position is forgotten.
  parts.pst_Zones->pst_Model->uw_Refs = 1;
  COL_FreeZoneSet(&parts);
  EXPECT_EQ(parts.pst_Zones.get(), nullptr);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kZones)), LOA_NoAddress());
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kList)), LOA_NoAddress());

  // A new model has its number table filled with the no-slot value rather than zeros, since 0 is
  // itself a usable slot number.
  COL_tdst_ZoneModel* fresh = COL_NewZoneModel();
  for (u32 i = 0; i < COL_C_ZoneNumbers; ++i) EXPECT_EQ(fresh->puc_NumberTable[i], COL_C_NoZoneSlot);
  EXPECT_EQ(fresh->uc_NbZones, 0);
  EXPECT_EQ(fresh->dst_Zones.get(), nullptr);
  // Set to 1 so that the release below takes away the last reference.
  fresh->uw_Refs = 1;
  COL_ReleaseZoneModel(fresh);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Line events at the end of a cob.

TEST_F(ColLoadTest, LineEventsOfACob) {
  // The second event differs in type and flags and carries a data word, 99, so a wrong size for
  // the first event would show in what is read from the second.
  const std::vector<coltool::LineEvent> events = {
      {1, 3, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.5f, false, 0},
      {2, 4, {0, 1, 0}, {1, 1, 0}, {0, 1, 0}, 1.0f, true, 99},
  };
  coltool::Cob withEvents = MeshCob();
  withEvents.lineEvents = coltool::WriteLineEvents(events);
  coltool::Cob unknown = BoxCob();
  Bytes bad = coltool::WriteLineEvents(events);
  // The count takes 4 bytes and the first event 48, so byte 52 is the second event's type. The
  // first event stays valid, which shows that one bad entry drops the whole list.
  bad[4 + 48] = 9;  // the second event's type
  unknown.lineEvents = bad;
  bigtool::BigFileBuilder b;
  b.AddFile(kCob, coltool::WriteCob(withEvents));
  b.AddFile(kCob2, coltool::WriteCob(unknown));
  Open(b);
  auto* cob = Load<COL_tdst_Cob>(kCob, COL_LoadCob);
  ASSERT_NE(cob, nullptr);
  COL_tdst_LineEventList* list = cob->pst_LineEvents;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->ul_Count, 2u);
  EXPECT_EQ(list->dpst_Events[0]->GetType(), 1);
  EXPECT_EQ(list->dpst_Events[1]->GetType(), 2);
  EXPECT_EQ(list->dpst_Events[1]->ul_Data, 99u);
  EXPECT_EQ(list->dpst_Events[1]->GetFlags(), 4u);

  // An unknown type: the list is dropped, the cob keeps its shape.
  auto* box = Load<COL_tdst_Cob>(kCob2, COL_LoadCob);
  // An unknown event type costs only the list, whereas events that run past the end of the file
  // make the whole cob null, as BadMeshFilesGiveNull checks.
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->pst_LineEvents.get(), nullptr);
  auto* g = static_cast<COL_tdst_BoxShape*>(static_cast<COL_tdst_CobShape*>(box->p_Shape.get())->p_Geometry.get());
  EXPECT_EQ(g->st_Max.x, 1.0f);
}

}  // namespace

}  // namespace col_load_test

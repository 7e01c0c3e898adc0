// Geometry files of every version: counts, arrays, clamped indices, strips,
// sprites, the editor words of plain files and bad files.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "base/bigfile/big_stream.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/memory/page_manager.h"
#include "geo/geo_writer.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"
#include "base/big_fixture.h"
#include "base/bigfile/bigfile.h"

namespace geo_load_test {

namespace {

using geotool::Bytes;

// The two ways a file's form can differ: speed files leave out the editor words, big files hold
// big-endian data. The loader must be told which form it gets, so the mode passed to LoadFile has
// to match the one the bytes were written with.
struct LoadMode {
  bool speed = false;
  bool big = false;
};

// Loads a whole geometry file as the graphic-object loader does.
GRO_tdst_Geometry* LoadFile(Bytes file, LoadMode mode = {}) {
  // The types must be registered before the header is read, because creation is dispatched through
  // the type the header points to.
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  GRO_GeometryRegister();
  const u8 savedDynamic = LOA_gb_DynamicLoading;
  const i32 savedSpeed = LOA_gi_SpeedMode;
  LOA_gb_BigEndianData = mode.big;
  LOA_gb_DynamicLoading = mode.speed ? 1 : savedDynamic;
  LOA_gi_SpeedMode = mode.speed ? LOA_kSpeedModeOn : 0;
  // CreateFromData receives a cursor but no size, so this global is the only place where the
  // length of the data is given. Checks against truncated data depend on it.
  GRO_gul_LoadedFileLength = static_cast<u32>(file.size());
  GRO_tdst_Object header;
  u32 version = 0;
  // GRO_ReadHeader returns the number of bytes it used, which puts the cursor on the first word
  // after the header.
  u8* cursor = file.data() + GRO_ReadHeader(&header, file.data(), &version);
  GRO_tdst_Object* o = header.pst_Type->CreateFromData(&header, &cursor, nullptr, version);
  // A refused file gives null and may leave the cursor anywhere, so the position is checked only
  // after success. This check makes every successful load in these tests also a test of the exact
  // file layout.
  if (o) {
    EXPECT_EQ(cursor, file.data() + file.size()) << "the whole file is read";
  }
  // The loader globals are put back on both outcomes, so a refused file cannot change how the next
  // test reads its data. The byte buffer dies on return as well, so whatever the tests read later
  // must have been copied out of it.
  LOA_gb_BigEndianData = 0;
  LOA_gb_DynamicLoading = savedDynamic;
  LOA_gi_SpeedMode = savedSpeed;
  return reinterpret_cast<GRO_tdst_Geometry*>(o);
}

// A freshly loaded geometry has a reference count of 0. Setting it to 1 makes the single release
// below bring it to 0 and free the geometry. Null is accepted.
void Free(GRO_tdst_Geometry* g) {
  if (!g) return;
  g->st_Header.l_RefCount = 1;
  EXPECT_EQ(GRO_Release(&g->st_Header), 0);
}

// Four points with normals and colours, three UVs, and elements of two and one triangles. Each
// triangle lists its point indices, its UV indices and a flags word; the flags 7, 8 and 9 are
// distinct so that a misplaced triangle shows up.
geotool::Geometry Sample(u32 version) {
  geotool::Geometry g;
  g.version = version;
  g.points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  g.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  g.colorCount = 4;
  g.colorsPresent = true;
  g.colors = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
  g.uvs = {0, 0, 1, 0, 0, 1};
  geotool::Element e0;
  e0.materialId = 2;
  e0.triangles = {{{0, 1, 2}, {0, 1, 2}, 7}, {{1, 2, 3}, {2, 1, 0}, 8}};
  geotool::Element e1;
  e1.materialId = 0;
  e1.triangles = {{{3, 2, 1}, {0, 0, 0}, 9}};
  g.elements = {e0, e1};
  return g;
}

// ---------------------------------------------------------------------------

TEST(GeoFile, HandWrittenVersion2File) {
  // Version 2: no flags word, no colours flag (the count of 5 brings 2 editor
  // words for the 2 points), a normals flag that is read and ignored.
  const u32 w[] = {
      1, 2,                              // header: type 1, version 2
      2, 5, 1, 1,                        // points, colour count, UVs, elements
      0xEEEEEEEE,                        // editor word
      0,                                 // marker: no skin
      1,                                 // normals flag, ignored below version 3
      0x3F800000, 0, 0, 0, 0x40000000, 0,  // two points
      0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6,  // editor vectors in place of normals
      0xC1, 0xC2,                          // editor words in place of colours
      0x3F000000, 0x3E800000,              // one UV
      1, 3, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6,  // element: 1 triangle, material 3
      0x00020001, 0x00010005, 0x00000000,  // u16 words 1, 2, 5, 1, 0, 0
      0x12345678, 0xEEEEEEEE,              // flags word, editor word
      0,                                   // strip flags
      0,                                   // no sprites
  };
  Bytes file(sizeof(w));
  std::memcpy(file.data(), w, sizeof(w));
  GRO_tdst_Geometry* g = LoadFile(file);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->l_NbPoints, 2);
  EXPECT_EQ(g->pul_Colors.get(), nullptr);
  EXPECT_EQ(g->dst_Normal.get(), nullptr);
  EXPECT_EQ(g->ul_Flags, 0u);
  EXPECT_FLOAT_EQ(g->dst_Point.get()[1].y, 2.0f);
  EXPECT_FLOAT_EQ(g->dst_UV.get()[0][1], 0.25f);
  ASSERT_EQ(g->l_NbElements, 1);
  const GRO_tdst_Element& e = g->dst_Element.get()[0];
  EXPECT_EQ(e.l_NbTriangles, 1);
  EXPECT_EQ(e.l_MaterialId, 3);
  const GRO_tdst_Triangle& t = e.dst_Triangle.get()[0];
  // u16 words in file order: 1, 2, 5, 1, 0, 0. Point 2 of 2 points is point 1;
  // UV 5 and 1 of one UV are UV 0.
  EXPECT_EQ(t.auw_Index[0], 1);
  EXPECT_EQ(t.auw_Index[1], 1);
  EXPECT_EQ(t.auw_Index[2], 1);
  EXPECT_EQ(t.auw_UV[0], 0);
  EXPECT_EQ(t.auw_UV[1], 0);
  EXPECT_EQ(t.auw_UV[2], 0);
  EXPECT_EQ(t.ul_Flags, 0x12345678u);
  // The triangle array has one entry more than l_NbTriangles, and that entry carries the end mark.
  EXPECT_EQ(e.dst_Triangle.get()[1].ul_Flags, GRO_Cul_Triangle_EndMark);
  Free(g);
}

// A plain file carries five editor words plus one that is skipped in both forms; a speed file
// carries only the last. The plain file is thus 19 words long and the speed file 13, and LoadFile
// checks that the cursor ends exactly there.
TEST(GeoFile, HandWrittenVersion6SkipsSixWordsAfterTheHeader) {
  for (bool speed : {false, true}) {
    std::vector<u32> w = {1, 6, 0x3000};
    if (!speed) w.insert(w.end(), {0xE1, 0xE2, 0xE3, 0xE4, 0xE5});
    w.push_back(0xDEAD);  // always skipped
    w.insert(w.end(), {0, 0, 0, 0, 0});  // points, colours, colours flag, UVs, elements
    if (!speed) w.push_back(0xEE);
    w.insert(w.end(), {0, 0, 0, 0});  // marker, normals, strip flags, sprites
    Bytes file(w.size() * 4);
    std::memcpy(file.data(), w.data(), file.size());
    GRO_tdst_Geometry* g = LoadFile(file, {speed, false});
    ASSERT_NE(g, nullptr) << speed;
    // Flag 0x2000 requires 0x1000, which 0x3000 already holds, so normalisation leaves the value
    // as it is.
    EXPECT_EQ(g->ul_Flags, 0x3000u | 0x1000u);
    EXPECT_EQ(g->l_NbPoints, 0);
    Free(g);
  }
}

// One source geometry goes through 8 versions in 3 forms, 24 loads in all. The results may differ
// by version but not by form.
TEST(GeoFile, EveryVersionInPlainSpeedAndBigEndianForm) {
  for (u32 v = 0; v <= 7; ++v) {
    for (LoadMode mode : {LoadMode{false, false}, LoadMode{true, false}, LoadMode{false, true}}) {
      SCOPED_TRACE(testing::Message() << "version " << v << " speed " << mode.speed << " big " << mode.big);
      geotool::Geometry src = Sample(v);
      src.flags = 0x20;
      GRO_tdst_Geometry* g = LoadFile(geotool::GeometryFile(src, mode.speed, mode.big), mode);
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(GRO_GetTypeOf(&g->st_Header), GRO_Cl_Geometry);
      EXPECT_EQ(g->b_NoDeviceBuffer, 1);
      EXPECT_EQ(g->l_NbPoints, 4);
      EXPECT_EQ(g->l_NbUVs, 3);
      // Files below version 4 have no flags word, so the result is 0. From version 4 on, 0x20 is
      // read and normalisation adds 0x4.
      EXPECT_EQ(g->ul_Flags, v >= 4 ? 0x24u : 0u);
      EXPECT_FLOAT_EQ(g->dst_Point.get()[3].z, 1.0f);
      EXPECT_EQ(g->dst_Normal.get() != nullptr, v >= 3);
      if (v >= 3) {
        ASSERT_NE(g->pul_Colors.get(), nullptr);
        // Word 0 of the colour block is the count and the colours follow it, so the colour of
        // point i is at index i + 1 and the fourth colour is at index 4.
        EXPECT_EQ(g->pul_Colors.get()[0], 4u);
        EXPECT_EQ(g->pul_Colors.get()[4], 0xFF000004u);
      } else {
        EXPECT_EQ(g->pul_Colors.get(), nullptr);
      }
      ASSERT_EQ(g->l_NbElements, 2);
      const GRO_tdst_Element* e = g->dst_Element.get();
      EXPECT_EQ(e[0].l_MaterialId, 2);
      EXPECT_EQ(e[0].l_NbTriangles, 2);
      EXPECT_EQ(e[0].dst_Triangle.get()[1].auw_Index[2], 3);
      EXPECT_EQ(e[0].dst_Triangle.get()[1].auw_UV[0], 2);
      EXPECT_EQ(e[0].dst_Triangle.get()[1].ul_Flags, 8u);
      EXPECT_EQ(e[1].dst_Triangle.get()[0].auw_Index[0], 3);
      EXPECT_EQ(e[1].dst_Triangle.get()[1].ul_Flags, GRO_Cul_Triangle_EndMark);
      Free(g);
    }
  }
}

// The block is sized by the 4 points, not by the 2 stored colours: word 0 says 4, words 1 and 2
// hold the file's colours, and the words for the last two points must be zero and not leftover
// memory.
TEST(GeoFile, ColourCountBelowThePointCountLeavesTheRestZero) {
  geotool::Geometry src = Sample(5);
  src.colorCount = 2;
  GRO_tdst_Geometry* g = LoadFile(geotool::GeometryFile(src));
  ASSERT_NE(g, nullptr);
  const u32* c = g->pul_Colors.get();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c[0], 4u);
  EXPECT_EQ(c[2], 0xFF000002u);
  EXPECT_EQ(c[3], 0u);
  Free(g);
}

// Some bits bring another with them: 0x2000 adds 0x1000 unless 0x4000 is set, 0x10000 adds 0x8000,
// 0x40 adds 0x10 and 0x20 adds 0x4. Others exclude each other: 0x10 removes 0x4, 0x200 removes
// 0x80 and 0x400 removes 0x100. Both kinds meet in 0x60, which becomes 0x70: 0x40 brings 0x10, and
// 0x4 does not stay beside it.
TEST(GeoFile, FlagNormalisation) {
  const struct {
    u32 in, out;
  } cases[] = {
      {0x2000, 0x3000},          {0x6000, 0x6000},   {0x10000, 0x18000}, {0x8000, 0x8000},
      {0x40, 0x50},              {0x24, 0x24},       {0x20, 0x24},       {0x60, 0x70},
      {0x4, 0x4},                {0x14, 0x10},       {0x280, 0x200},     {0x80, 0x80},
      {0x500, 0x400},            {0x100, 0x100},     {0x80000001, 0x80000001},
  };
  for (const auto& c : cases) EXPECT_EQ(GRO_GeometryNormaliseFlags(c.in), c.out) << std::hex << c.in;
}

TEST(GeoFile, StripsReplaceTheTrianglesAndShareOneBlock) {
  // The compact and the full file form must load to the same structure, so the checks do not
  // depend on the form.
  for (bool compact : {true, false}) {
    geotool::Geometry src = Sample(7);
    src.strips = true;
    src.elements[0].stripWord = 0x55;
    src.elements[0].compactStrips = compact;
    src.elements[0].strips = {{{0, 0}, {1, 1}, {2, 2}}, {{3, 0}, {2, 1}}};
    GRO_tdst_Geometry* g = LoadFile(geotool::GeometryFile(src));
    ASSERT_NE(g, nullptr) << compact;
    const GRO_tdst_Element* e = g->dst_Element.get();
    EXPECT_EQ(e[0].dst_Triangle.get(), nullptr);
    const GRO_tdst_Strips* s = e[0].pst_Strips.get();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ul_StripWord, 0x55u);
    ASSERT_EQ(s->l_NbStrips, 2u);
    const GRO_tdst_Strip* strip = s->pst_Strip.get();
    EXPECT_EQ(strip[0].l_NbVertices, 3u);
    EXPECT_EQ(strip[0].pst_Pairs.get(), s->pst_Merged.get());
    // All vertex pairs of an element lie in the one block pst_Merged, and each strip points into
    // it. The first strip has 3 pairs, so the second starts at offset 3. A strip's pairs are
    // therefore not a separate allocation.
    EXPECT_EQ(strip[1].pst_Pairs.get(), s->pst_Merged.get() + 3);
    EXPECT_EQ(strip[1].pst_Pairs.get()[0].uw_Point, 3);
    EXPECT_EQ(strip[1].pst_Pairs.get()[1].uw_UV, 1);
    // The second element has no strips.
    ASSERT_NE(e[1].pst_Strips.get(), nullptr);
    // Once the file carries strips, an element without any still gets a strips record with a count
    // of 0, so a non-null pst_Strips does not mean there is something to draw.
    EXPECT_EQ(e[1].pst_Strips->l_NbStrips, 0u);
    Free(g);
  }
}

TEST(GeoFile, SpritesAreStoredFromTheLastSlot) {
  geotool::Geometry src = Sample(7);
  geotool::Sprite a{1, 2, 3, {{0, 9}}};
  geotool::Sprite b{4, 5, 6, {{1, 8}, {2, 7}}};
  src.sprites = {a, b};
  GRO_tdst_Geometry* g = LoadFile(geotool::GeometryFile(src, true), {true, false});
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->l_NbSprites, 2);
  const GRO_tdst_SpriteElement* s = g->dst_Sprite.get();
  // The file order is reversed: sprite a comes first in the file and lands in slot 1, b lands in
  // slot 0. The pairs inside a sprite element keep their order, so the second pair of b, {2, 7},
  // is still at index 1.
  EXPECT_EQ(s[1].ul_Param1, 1u);
  EXPECT_EQ(s[1].ul_Param2, 2u);
  EXPECT_EQ(s[1].l_MaterialId, 3);
  EXPECT_EQ(s[1].l_NbSprites, 1);
  EXPECT_EQ(s[0].l_NbSprites, 2);
  EXPECT_EQ(s[0].pst_Sprites.get()[1].uw_UV, 7);
  Free(g);

  // A count above 255 is no sprites, and nothing more of that part is read.
  geotool::Geometry none = Sample(3);
  none.spriteCountOverride = 300;
  g = LoadFile(geotool::GeometryFile(none));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->l_NbSprites, 0);
  EXPECT_EQ(g->dst_Sprite.get(), nullptr);
  Free(g);
}

TEST(GeoFile, TruncatedFilesAndCountsPastTheEndGiveNothing) {
  const Bytes whole = geotool::GeometryFile(Sample(7));
  // The cuts fall just after the first word behind the header, a little further on, in the middle,
  // and one byte before the end, so different read steps run out of data.
  for (size_t cut : {size_t{12}, size_t{40}, whole.size() / 2, whole.size() - 1}) {
    Bytes file(whole.begin(), whole.begin() + static_cast<long>(cut));
    EXPECT_EQ(LoadFile(file), nullptr) << cut;
  }
  // A point count far beyond the data.
  Bytes file = whole;
  // At 12 bytes a point this count asks for about 3 GB, so it has to be compared with the
  // remaining data before anything is allocated.
  const u32 huge = 0x10000000;
  std::memcpy(file.data() + 16, &huge, 4);  // after header, flags, extra flags
  EXPECT_EQ(LoadFile(file), nullptr);
}

TEST(GeoFile, TriangleCountsAreCheckedAsARunningTotal) {
  // 128 elements each claiming as many triangles as the 1 MB that follows
  // their headers holds: each count fits on its own, their total does not,
  // and the file is refused before any triangle array is made (else about
  // 128 MB of arrays would be allocated for it).
  constexpr u32 kElements = 128;
  constexpr u32 kTail = 1u << 20;
  std::vector<u32> w = {1, 2, 0, 0, 0, kElements, 0xEEEEEEEE, 0, 0};
  // Each element header is 8 words and claims 65536 triangles. At 16 bytes each that is exactly
  // the 1 MB tail, so a check of one element at a time would let all 128 through.
  for (u32 i = 0; i < kElements; ++i) w.insert(w.end(), {kTail / 16, 0, 0, 0, 0, 0, 0, 0});
  w.resize(w.size() + kTail / 4, 0);
  Bytes file(w.size() * 4);
  std::memcpy(file.data(), w.data(), file.size());
  PageManager* pages = PageManager::GetInstance();
  // The peak is compared, not the current use, because arrays made and then freed on refusal would
  // leave no trace in the current count. The limit is 32 MB counted in 4096-byte pages, far below
  // the 128 MB the claimed triangles would need.
  const u32 peakBefore = pages->PeakUsedPages();
  EXPECT_EQ(LoadFile(file), nullptr);
  EXPECT_LT(pages->PeakUsedPages() - peakBefore, (32u << 20) / 4096);
}

TEST(GeoFile, CreateAllocatesTheArraysAndTheColourBlock) {
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  GRO_GeometryRegister();
  GRO_tdst_Geometry* g = GRO_GeometryCreate(5, 2, 3, 5);
  EXPECT_EQ(GRO_GetTypeOf(&g->st_Header), GRO_Cl_Geometry);
  EXPECT_EQ(g->b_NoDeviceBuffer, 1);
  EXPECT_NE(g->dst_Point.get(), nullptr);
  EXPECT_NE(g->dst_Normal.get(), nullptr);
  EXPECT_NE(g->dst_UV.get(), nullptr);
  ASSERT_NE(g->pul_Colors.get(), nullptr);
  EXPECT_EQ(g->pul_Colors.get()[0], 5u);
  // The counts are 0, 1 and 2, so the end mark is expected at index 0, 1 and 2. Even an element
  // without triangles gets an array holding just the mark.
  for (i32 i = 0; i < 3; ++i) {
    g->dst_Element.get()[i].l_NbTriangles = i;
    GRO_ElementAllocTriangles(&g->dst_Element.get()[i]);
    EXPECT_EQ(g->dst_Element.get()[i].dst_Triangle.get()[i].ul_Flags, GRO_Cul_Triangle_EndMark);
  }
  u32 count = 0;
  EXPECT_EQ(GEO_GetVertices(&g->st_Header, &count), g->dst_Point.get());
  EXPECT_EQ(count, 5u);
  GRO_tdst_Object other;
  GRO_Init(&other, GRO_Cl_Light);
  // For an object of another type the call returns null and also writes 0 to the count, so the 5
  // from the call before does not survive.
  EXPECT_EQ(GEO_GetVertices(&other, &count), nullptr);
  EXPECT_EQ(count, 0u);
  // Release of another type's object or of a shared geometry frees nothing.
  EXPECT_EQ(GRO_GeometryRelease(&other), 0);
  // Two references are taken, so the first release returns 1 and the geometry stays alive; the
  // second returns 0 and frees it. Nothing may touch g after that.
  GRO_AddRef(&g->st_Header);
  GRO_AddRef(&g->st_Header);
  EXPECT_EQ(GRO_GeometryRelease(&g->st_Header), 1);
  EXPECT_EQ(GRO_GeometryRelease(&g->st_Header), 0);
}

}  // namespace


namespace {

class GeoBigfile : public bigtest::BigTest {};

// Covers the path the other tests bypass: the file is found by its key in a bigfile and GRO_Load
// itself reads the header and picks the type.
TEST_F(GeoBigfile, TheGraphicObjectLoaderBuildsAGeometry) {
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  GRO_GeometryRegister();
  bigtool::BigFileBuilder b;
  b.AddFile(0x200, geotool::GeometryFile(Sample(7)));
  Open(b);
  auto* g = static_cast<GRO_tdst_Geometry*>(GRO_Load(BIG_KeyToPos(0x200)));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GRO_GetTypeOf(&g->st_Header), GRO_Cl_Geometry);
  EXPECT_EQ(g->l_NbElements, 2);
  // Loading takes no reference for the caller, which is why Free sets the count to 1 before it
  // releases.
  EXPECT_EQ(g->st_Header.l_RefCount, 0);
  Free(g);
}

}  // namespace

// The total is 7 + 0 + 12 = 19. The element with no triangles sits in the middle, so a count that
// stopped at the first empty element would give 7. A null geometry and one without elements both
// give 0.
TEST(GeoFile, TriangleCountAddsUpEveryElement) {
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  GRO_GeometryRegister();
  EXPECT_EQ(GEO_GetTriangleCount(nullptr), 0u);
  GRO_tdst_Geometry* empty = GRO_GeometryCreate(3, 0, 0, 0);
  EXPECT_EQ(GEO_GetTriangleCount(empty), 0u);
  Free(empty);

  GRO_tdst_Geometry* g = GRO_GeometryCreate(4, 0, 3, 0);
  const i32 counts[3] = {7, 0, 12};
  for (i32 i = 0; i < 3; ++i) {
    g->dst_Element.get()[i].l_NbTriangles = counts[i];
    GRO_ElementAllocTriangles(&g->dst_Element.get()[i]);
  }
  EXPECT_EQ(GEO_GetTriangleCount(g), 19u);
  Free(g);
}

}  // namespace geo_load_test

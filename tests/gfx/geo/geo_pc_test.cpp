// PC geometry data: bone tables, PC vertex blocks inline in streams and as
// their own bigfile entries, skinned blocks past the bone palette, bad
// blocks; second streams; second-pass textures and the deferred second pass.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "base/big_fixture.h"
#include "base/loader/loa_read.h"
#include "engine/obj/obj.h"
#include "engine/world/world_display.h"
#include "frontend/settings/settings.h"
#include "geo/geo_pc_writer.h"
#include "geo/geo_writer.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/tex/tex.h"
#include "platform/gpu/fake_device.h"

namespace geo_pc_test {

namespace {

using geotool::Bytes;

// A quad of two triangles in one element and one triangle in another.
geotool::Geometry Quad() {
  // Element 0 has two triangles and element 1 has one, the same split that QuadBlock gives its
  // indices. The extra flags value 4 goes with the PC block; the tests that load only a bone table
  // set it to 0.
  geotool::Geometry g;
  g.version = 7;
  g.points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  g.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
  geotool::Element e0;
  e0.materialId = 0;
  e0.triangles = {{{0, 1, 2}, {0, 1, 2}, 0}, {{0, 2, 3}, {0, 2, 3}, 0}};
  geotool::Element e1;
  e1.materialId = 1;
  e1.triangles = {{{3, 2, 1}, {3, 2, 1}, 0}};
  g.elements = {e0, e1};
  g.extraFlags = 4;
  return g;
}

// The PC block that matches Quad: 4 vertices of 32 bytes, 128 bytes in all, and 9 indices for 3
// triangles. The second number of each element pair is its triangle count, so the first 6 indices
// belong to element 0 and the last 3 to element 1.
geotool::PCVertexBlock QuadBlock(bool elementTable) {
  geotool::PCVertexBlock b;
  b.elementTable = elementTable;
  b.elements = {{0, 2}, {1, 1}};
  b.count = 4;
  b.stride = 32;
  b.vertices = geotool::PlainVertices({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {}, {0, 0, 1, 0, 1, 1, 0, 1});
  b.indices = {0, 1, 2, 0, 2, 3, 3, 2, 1};
  return b;
}

// Copies an element's indices out, three for each triangle. An element without a list, or with a
// list that has no buffer, gives an empty vector, which then fails the comparison instead of
// crashing the test.
std::vector<u16> IndicesOf(const GRO_tdst_Element& e) {
  auto* list = static_cast<PCIndexList*>(e.p_IndexBuffer.get());
  if (!list || !list->m_pBuffer) return {};
  return std::vector<u16>(list->m_pBuffer->m_pData, list->m_pBuffer->m_pData + 3 * list->m_TriangleCount);
}

class GeoPC : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    GRO_GeometryRegister();
    TEX_InitList();
    // The bone limit is stored from bit 3 of the caps upwards, so 30 bones are written as 30 << 3
    // = 240.
    settings_.m_Caps = 30u << 3;  // a palette of 30 bones
    APP_gp_GameSettings = &settings_;
    // The loader creates vertex and index buffers through this manager, so it needs its device
    // before the first Load.
    PCBufferMgr::Get().Init(&device_);
  }
  void TearDown() override {
    // Torn down in the reverse order of SetUp: the manager lets go of the device first, and the
    // base fixture goes last because it was set up first.
    PCBufferMgr::Get().Shutdown();
    APP_gp_GameSettings = nullptr;
    TEX_CloseList();
    APP_gi_ErrorCode = 0;
    BigTest::TearDown();
  }

  // Loads a whole geometry file the way the graphic-object loader does, in stream form or plain
  // form. Dynamic loading is on in both cases; only the speed mode tells them apart. Returns null
  // if the file is refused.
  GRO_tdst_Geometry* Load(const Bytes& file, bool stream, bool big = false) {
    LOA_gb_BigEndianData = big;
    const u8 savedDynamic = LOA_gb_DynamicLoading;
    const i32 savedSpeed = LOA_gi_SpeedMode;
    LOA_gb_DynamicLoading = 1;
    LOA_gi_SpeedMode = stream ? LOA_kSpeedModeOn : 0;
    // The bytes are copied into a member because the loader needs a writable cursor. The copy also
    // outlives this call, but only until the next Load replaces it.
    kept_ = file;
    GRO_gul_LoadedFileLength = static_cast<u32>(kept_.size());
    GRO_tdst_Object header;
    u32 version = 0;
    u8* cursor = kept_.data() + GRO_ReadHeader(&header, kept_.data(), &version);
    GRO_tdst_Object* o = header.pst_Type->CreateFromData(&header, &cursor, nullptr, version);
    if (o) {
      // Checked only on success. With a PC block or bone table inside the stream, this proves that
      // the nested data was consumed to the byte.
      EXPECT_EQ(cursor, kept_.data() + kept_.size());
    }
    LOA_gb_BigEndianData = 0;
    LOA_gb_DynamicLoading = savedDynamic;
    LOA_gi_SpeedMode = savedSpeed;
    return reinterpret_cast<GRO_tdst_Geometry*>(o);
  }
  void Free(GRO_tdst_Geometry* g) {
    // Loading leaves the reference count at 0, so it is set to 1 for the release to bring it to 0
    // and free the geometry. Unlike a plain delete this does not accept null.
    g->st_Header.l_RefCount = 1;
    GRO_Release(&g->st_Header);
  }
  // The stream form of a geometry with an inline PC block.
  GRO_tdst_Geometry* LoadStream(geotool::Geometry g, const geotool::PCVertexBlock& b, bool big = false) {
    // The geometry is taken by value so that the block can be attached without changing the
    // caller's copy. Block and file are written in the same byte order, since one flag governs the
    // whole load.
    g.pcBlock = geotool::PCVertexBlockBytes(b, big);
    return Load(geotool::GeometryFile(g, true, big), true, big);
  }

  GameSettingsMgr settings_;
  gpu::FakeDevice device_;
  Bytes kept_;
};

TEST_F(GeoPC, StreamBlockMakesTheVertexBufferAndIndexLists) {
  // Both byte orders must give the same counts and index values, which means that indices are
  // swapped on load when needed.
  for (bool big : {false, true}) {
    GRO_tdst_Geometry* g = LoadStream(Quad(), QuadBlock(true), big);
    ASSERT_NE(g, nullptr) << big;
    EXPECT_EQ(g->l_BufferKind, 0);
    EXPECT_EQ(g->b_NoDeviceBuffer, 0);
    auto* vb = static_cast<PCVertexBuffer*>(g->pst_DeviceBuffer.get());
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->m_Capacity, 4u);
    EXPECT_EQ(vb->m_Stride, 32u);
    EXPECT_EQ(vb->m_bDirty, 0) << "uploaded at load";
    const Bytes expected = QuadBlock(true).vertices;
    // The vertex bytes are compared with the same array for both byte orders: vertex data is
    // stored the same way in either form and must not be swapped.
    EXPECT_EQ(std::memcmp(vb->m_pData, expected.data(), expected.size()), 0) << "vertices copied as stored";
    GRO_tdst_Element* el = g->dst_Element.get();
    EXPECT_EQ(IndicesOf(el[0]), (std::vector<u16>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(IndicesOf(el[1]), (std::vector<u16>{3, 2, 1}));
    Free(g);
  }
  EXPECT_EQ(APP_gi_ErrorCode, 0);
}

TEST_F(GeoPC, KeyedEntryReadsTheSameBlock) {
  geotool::Geometry geo = Quad();
  // The geometry now holds only a key, and the block is an entry of its own in the bigfile. This
  // block also has no element table, so the split into 6 and 3 indices has to come from the
  // geometry's own triangle counts.
  geo.bufferKey = 0x300;
  bigtool::BigFileBuilder b;
  b.AddFile(0x300, geotool::PCVertexBlockBytes(QuadBlock(false)));
  Open(b);
  GRO_tdst_Geometry* g = Load(geotool::GeometryFile(geo, false), false);
  ASSERT_NE(g, nullptr);
  EXPECT_NE(g->pst_DeviceBuffer.get(), nullptr);
  EXPECT_EQ(IndicesOf(g->dst_Element.get()[0]), (std::vector<u16>{0, 1, 2, 0, 2, 3}));
  Free(g);
  // A key the bigfile does not hold leaves the geometry without PC data.
  geo.bufferKey = 0x301;
  g = Load(geotool::GeometryFile(geo, false), false);
  ASSERT_NE(g, nullptr);
  // A missing entry is not an error: the load succeeds, b_NoDeviceBuffer stays 1 and no element
  // gets an index list. Code that draws must therefore check for the buffer and not rely on the
  // key.
  EXPECT_EQ(g->pst_DeviceBuffer.get(), nullptr);
  EXPECT_EQ(g->b_NoDeviceBuffer, 1);
  EXPECT_EQ(g->dst_Element.get()[0].p_IndexBuffer.get(), nullptr);
  Free(g);
}

TEST_F(GeoPC, EmptyVertexBlockStillReadsTheIndexFlag) {
  geotool::PCVertexBlock b = QuadBlock(true);
  b.noVertices = true;
  GRO_tdst_Geometry* g = LoadStream(Quad(), b);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->l_BufferKind, 0);
  EXPECT_EQ(g->pst_DeviceBuffer.get(), nullptr);
  EXPECT_EQ(g->b_NoDeviceBuffer, 1);
  // Vertices and indices are independent parts of the block. Without vertices there is no vertex
  // buffer, yet the index lists are still built, because the index flag comes after the empty
  // vertex part and is read in either case.
  EXPECT_EQ(IndicesOf(g->dst_Element.get()[1]), (std::vector<u16>{3, 2, 1}));
  Free(g);
  // With the flag off as well, the block brings neither buffer nor lists, and the load still
  // succeeds.
  b.indexFlag = false;
  g = LoadStream(Quad(), b);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->dst_Element.get()[0].p_IndexBuffer.get(), nullptr);
  Free(g);
}

// A skinned block is used only if the bone table fits the palette. The table has 40 bones: with a
// limit of 30 the block is read past but not used, with a limit of 40 it is kept, so a table of
// exactly the limit fits.
TEST_F(GeoPC, SkinnedBlockPastTheBonePaletteFallsBackToThePortablePath) {
  std::vector<geotool::Bone> bones(40);
  for (u16 i = 0; i < 40; ++i) bones[i].number = i;
  geotool::Geometry geo = Quad();
  geo.boneTable = geotool::BoneTableBlock(bones);
  geotool::PCVertexBlock b = QuadBlock(true);
  b.kind = 3;
  struct Case {
    u32 limit;
    i32 kind;
    bool buffer;
  };
  for (Case c : {Case{30, 0, false}, Case{40, 3, true}}) {
    settings_.m_Caps = c.limit << 3;
    GRO_tdst_Geometry* g = LoadStream(geo, b);
    ASSERT_NE(g, nullptr) << c.limit;
    // On fallback the kind goes back to 0 together with the buffer. The index lists are dropped
    // too, so an element never has PC indices without the vertices they refer to.
    EXPECT_EQ(g->l_BufferKind, c.kind) << c.limit;
    EXPECT_EQ(g->pst_DeviceBuffer.get() != nullptr, c.buffer) << c.limit;
    EXPECT_EQ(g->b_NoDeviceBuffer, c.buffer ? 0 : 1) << c.limit;
    for (i32 i = 0; i < g->l_NbElements; ++i)
      EXPECT_EQ(g->dst_Element.get()[i].p_IndexBuffer.get() != nullptr, c.buffer) << c.limit;
    Free(g);
  }
}

TEST_F(GeoPC, BoneTableFillsItsSlotsFromTheLast) {
  std::vector<geotool::Bone> bones(2);
  bones[0].number = 7;
  // Each entry is one word read in two ways: its low 16 bits are the vertex number and the word as
  // a whole is the weight as a float. 0x3F000001 is vertex 1 with a weight just above 0.5; the
  // vertex number only disturbs the lowest bits of the weight.
  bones[0].entries = {0x3F800000u, 0x3F000001u};
  bones[0].matrix[12] = 5.0f;
  bones[1].number = 9;
  for (bool big : {false, true}) {
    geotool::Geometry geo = Quad();
    geo.extraFlags = 0;
    geo.boneTable = geotool::BoneTableBlock(bones, 0x1234, big);
    GRO_tdst_Geometry* g = Load(geotool::GeometryFile(geo, false, big), false, big);
    ASSERT_NE(g, nullptr);
    auto* table = static_cast<GRO_tdst_BoneTable*>(g->p_Skin.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->uw_First, 0x1234);
    ASSERT_EQ(table->uw_NbBones, 2);
    // The slots are filled from the end, so bone 7, first in the file, is in slot 1 and bone 9 in
    // slot 0. Code that needs a certain bone has to compare uw_Bone and not use the file position.
    GRO_tdst_Bone* last = table->dpst_Bones.get()[1].get();
    GRO_tdst_Bone* first = table->dpst_Bones.get()[0].get();
    EXPECT_EQ(last->uw_Bone, 7);
    EXPECT_EQ(first->uw_Bone, 9);
    // Element 12 of the 16 floats is the first of the translation row, so it arrives as T.x.
    EXPECT_EQ(last->st_Offset.T.x, 5.0f);
    ASSERT_EQ(last->uw_NbEntries, 2);
    const u32* e = last->pul_Entries.get();
    EXPECT_EQ(e[0], 0x3F800000u);
    EXPECT_EQ(e[1] & 0xFFFF, 1u) << "the low half is the vertex";
    EXPECT_EQ(std::bit_cast<float>(e[1]), std::bit_cast<float>(0x3F000001u)) << "the whole word the weight";
    // The entry array is longer than its count: at least four zero words follow the two entries.
    for (int k = 2; k < 6; ++k) EXPECT_EQ(e[k], 0u);
    Free(g);
  }
}

TEST_F(GeoPC, BadBlocksAreRefused) {
  struct Case {
    const char* name;
    geotool::PCVertexBlock block;
    // Two outcomes are possible. If the block's extent is known, bad content costs only the PC
    // data and reading goes on behind it. If the extent itself is wrong, nothing after it can be
    // located and the whole geometry is refused.
    bool geometryKept;  // false: the stream itself is broken
  };
  std::vector<Case> cases;
  {
    geotool::PCVertexBlock b = QuadBlock(true);
    // 0x10000000 vertices of 32 bytes are 2^33 bytes, which wraps to 0 in 32 bits. A check on the
    // wrapped product would accept the block.
    b.count = 0x10000000;  // count x stride past S
    cases.push_back({"oversized count", b, true});
  }
  {
    geotool::PCVertexBlock b = QuadBlock(true);
    // Four vertices allow indices 0 to 3, so 4 is the smallest bad value.
    b.indices[4] = 4;  // past the four vertices
    cases.push_back({"index past the vertices", b, true});
  }
  {
    geotool::PCVertexBlock b = QuadBlock(true);
    b.sizeOverride = 100000;  // S past the data
    cases.push_back({"size past the data", b, false});
  }
  {
    geotool::PCVertexBlock b = QuadBlock(true);
    // Three triangles need 9 indices and only 5 are left, so the reader would run past the end of
    // the stream.
    b.indices.resize(5);  // index lists past the data
    cases.push_back({"indices past the data", b, false});
  }
  {
    geotool::PCVertexBlock b = QuadBlock(true);
    b.elements = {{0, 3}, {1, 1}};  // disagrees with the triangle arrays
    // The table now claims 3 + 1 = 4 triangles, and 12 indices are supplied for them. The data is
    // long enough, so the mismatch with the geometry's 2 and 1 triangles is the only reason to
    // refuse the block.
    b.indices.resize(12);
    cases.push_back({"element table", b, true});
  }
  for (const Case& c : cases) {
    GRO_tdst_Geometry* g = LoadStream(Quad(), c.block);
    if (!c.geometryKept) {
      EXPECT_EQ(g, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(g, nullptr) << c.name;
    EXPECT_EQ(g->pst_DeviceBuffer.get(), nullptr) << c.name;
    EXPECT_EQ(g->b_NoDeviceBuffer, 1) << c.name;
    EXPECT_EQ(g->l_BufferKind, 0) << c.name;
    // A refused block leaves nothing half built: no buffer, no kind and no index list on any
    // element, including those whose indices were in order.
    for (i32 i = 0; i < g->l_NbElements; ++i) EXPECT_EQ(g->dst_Element.get()[i].p_IndexBuffer.get(), nullptr);
    Free(g);
  }
  // A bone table whose bones run past the data refuses the geometry.
  geotool::Geometry geo = Quad();
  geo.extraFlags = 0;
  geo.boneTable = geotool::BoneTableBlock({geotool::Bone{}}, 0, false, 5000);
  EXPECT_EQ(Load(geotool::GeometryFile(geo, false), false), nullptr);
  // Bad data is refused without raising the application's error code.
  EXPECT_EQ(APP_gi_ErrorCode, 0);
}

// ---------------------------------------------------------------------------
// Second streams.

TEST_F(GeoPC, SecondStreamKeepsCountAndStrideUnswapped) {
  const Bytes vertices(3 * 8, 0x5A);
  for (bool big : {false, true}) {
    // The count and stride read back as 3 and 8 in both byte orders, so these two fields are not
    // swapped even while the loader is in big-endian mode. Swapping them would turn 3 into
    // 0x03000000.
    Bytes block = geotool::SecondStreamBlock(true, 3, 8, vertices, big);
    // This byte belongs to whatever follows the block. The cursor must stop on it, one byte before
    // the end, or the rest of the object would be read out of step.
    block.push_back(0xEE);  // what follows in the object
    OBJ_tdst_Visual v{};
    LOA_gb_BigEndianData = big;
    LOA_gb_DynamicLoading = 1;
    LOA_gi_SpeedMode = LOA_kSpeedModeOn;
    LOA_tdst_Cursor c{block.data(), block.data() + block.size(), false};
    // Key 0 means that the block is inline at the cursor. With any other key the next test passes
    // an empty cursor and the block comes from the bigfile.
    GRO_VisualLoadSecondStream(&v, &c, 0);
    LOA_gi_SpeedMode = 0;
    LOA_gb_BigEndianData = 0;
    EXPECT_FALSE(c.b_Bad);
    EXPECT_EQ(c.pc_Cur, block.data() + block.size() - 1);
    auto* vb = static_cast<PCVertexBuffer*>(v.pst_VertexBuffer.get());
    ASSERT_NE(vb, nullptr) << big;
    EXPECT_EQ(vb->m_Capacity, 3u);
    EXPECT_EQ(vb->m_Stride, 8u);
    // Byte 23 is the last of the 3 x 8 vertex bytes, so the copy is complete.
    EXPECT_EQ(vb->m_pData[23], 0x5A);
    // The visual is a local, so its vertex buffer has to be released by hand before the next
    // round.
    OBJ_VisualFreeExtras(&v);
  }
}

TEST_F(GeoPC, SecondStreamFromItsEntryAndBadBlocks) {
  bigtool::BigFileBuilder b;
  // Only the first entry is good: 2 x 12 = 24 bytes. The others have a count of 0, a count that
  // needs 1200 bytes where 24 exist, and a cleared flag. Key 0x999 is not in the bigfile at all.
  // Each of these must leave the visual without a buffer.
  b.AddFile(0x400, geotool::SecondStreamBlock(true, 2, 12, Bytes(24, 1)));
  b.AddFile(0x401, geotool::SecondStreamBlock(true, 0, 12, Bytes{}));
  b.AddFile(0x402, geotool::SecondStreamBlock(true, 100, 12, Bytes(24, 1)));
  b.AddFile(0x403, geotool::SecondStreamBlock(false, 0, 0, Bytes{}));
  Open(b);
  struct Case {
    u32 key;
    bool buffer;
  };
  static PCVertexBuffer* const kUnchanged = nullptr;
  for (Case c : {Case{0x400, true}, Case{0x401, false}, Case{0x402, false}, Case{0x403, false}, Case{0x999, false}}) {
    OBJ_tdst_Visual v{};
    LOA_tdst_Cursor none{nullptr, nullptr, false};
    GRO_VisualLoadSecondStream(&v, &none, c.key);
    EXPECT_EQ(v.pst_VertexBuffer.get() != kUnchanged, c.buffer) << std::hex << c.key;
    OBJ_VisualFreeExtras(&v);
  }
}

// ---------------------------------------------------------------------------
// Second-pass textures and the deferred pass.

TEST_F(GeoPC, SecondPassTexturesAreKeyedAndCounted) {
  // With the last argument set, the record is created without a texture and starts with a
  // reference count of 0 and texture index -1.
  GRO_tdst_SecondPassTexture* a = GRO_SecondPassTextureGet(0x500, true, true, true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->uw_RefCount, 0) << "noTexture: no reference";
  EXPECT_EQ(a->w_Texture, -1);
  EXPECT_EQ(TEX_FindTextureByKey(0x500), nullptr);
  // The second argument decides whether a missing key is created. When false the call only looks
  // up, so an unknown key gives null.
  EXPECT_EQ(GRO_SecondPassTextureGet(0x501, false, true, false), nullptr);

  GRO_tdst_SecondPassTexture* b = GRO_SecondPassTextureGet(0x501, true, true, false);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->uw_RefCount, 1);
  ASSERT_GE(b->w_Texture, 0);
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(b->w_Texture)->ul_RefFlags), 1u);
  // The key already exists, so the same record comes back. Each such call adds a reference to the
  // record and to its texture, and each needs its own release.
  EXPECT_EQ(GRO_SecondPassTextureGet(0x501, false, true, false), b);
  EXPECT_EQ(b->uw_RefCount, 2);
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(b->w_Texture)->ul_RefFlags), 2u);
  EXPECT_EQ(GRO_gpst_SecondPassTextures, a) << "creation order";
  EXPECT_EQ(a->pst_Next.get(), b);

  u8 used[TEX_Cl_MaxTextures] = {};
  GRO_SecondPassTexturesMarkUsed(used);
  // Marking goes by texture index. The first record has index -1, which is not a place in the
  // array.
  EXPECT_EQ(used[b->w_Texture], 1);

  // The index is saved first because the last release destroys the record, and b must not be read
  // after that.
  const i16 slot = b->w_Texture;
  GRO_SecondPassTextureRelease(b);
  // One reference is left, so the record stays in the chain. The next release brings it to 0,
  // unlinks it and gives up its texture as well.
  EXPECT_EQ(GRO_gpst_SecondPassTextures->pst_Next.get(), b);
  GRO_SecondPassTextureRelease(b);
  EXPECT_EQ(a->pst_Next.get(), nullptr) << "unlinked at zero";
  EXPECT_FALSE(TEX_IsTexture(slot));
  // A record that never held a reference is also unlinked by one release, which leaves the chain
  // empty for the next test.
  GRO_SecondPassTextureRelease(a);
  EXPECT_EQ(GRO_gpst_SecondPassTextures, nullptr);
}

// One entry for each driver call, in call order. What the numbers hold depends on the call: the
// matrix's x translation, the texture index with the sum of flags and colour, or the request id.
struct DriverCall {
  const char* what;
  uintptr_t a;
  u32 b;
};
std::vector<DriverCall> g_calls;
i32 RecordSetMatrix(const MATH_tdst_Matrix* m) {
  g_calls.push_back({"matrix", static_cast<uintptr_t>(m->T.x), 0});
  return 0;
}
void RecordDrawMode(i16 texture, u32 flags, u32 color) {
  // The cast through u16 keeps a negative texture index from being sign-extended to the full width
  // of uintptr_t.
  g_calls.push_back({"mode", static_cast<uintptr_t>(static_cast<u16>(texture)), flags + color});
}
u32 RecordRequest(u32 id, uintptr_t) {
  g_calls.push_back({"request", id, 0});
  return 0;
}

TEST_F(GeoPC, SecondPassDrawsTheRecordedObjectsOnceAndDropsThe513th) {
  GDI_tdst_DisplayData dd{};
  dd.st_Driver.SetMatrix = RecordSetMatrix;
  dd.st_Driver.SetDrawMode = RecordDrawMode;
  dd.st_Driver.Request = RecordRequest;
  GDI_gpst_CurrentDisplayData = &dd;
  static OBJ_tdst_GameObject object;
  static OBJ_tdst_BodyParts body;
  static OBJ_tdst_Visual visual;
  // The three structs are static, so they are cleared here, then linked by hand into the smallest
  // chain that works: object, body, visual, graphic object.
  object = {};
  body = {};
  visual = {};
  object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu;
  object.pst_Body = &body;
  body.pst_VisualOrAnim = &visual;
  GRO_tdst_Geometry* g = GRO_GeometryCreate(3, 0, 0, 0);
  visual.pst_GraphicObject = &g->st_Header;
  GRO_tdst_SecondPassTexture* tex = GRO_SecondPassTextureGet(0x600, true, true, false);
  visual.pst_SharedLighting = tex;
  WOR_gst_FogVolumes.l_Selected = -1;

  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  dd.pst_CurrentMatrix = &m;
  for (u32 i = 0; i < GRO_Cul_SecondPassCapacity + 1; ++i) {
    // The same matrix is changed for every record, with x as the record's number. The draw still
    // reports 0 for the first record, so recording must copy the matrix and not keep the pointer.
    m.T.x = static_cast<float>(i);
    GRO_SecondPassRecord(&object);
  }
  EXPECT_EQ(GRO_gst_SecondPass.ul_Count, GRO_Cul_SecondPassCapacity);
  g_calls.clear();
  GRO_SecondPassDraw();
  // Each record costs two calls, the matrix and then the draw mode, so record n has its matrix at
  // index 2n. The last one kept is record 511, at index 1022.
  ASSERT_EQ(g_calls.size(), 2 * GRO_Cul_SecondPassCapacity) << "no fog call without a fog entry";
  EXPECT_STREQ(g_calls[0].what, "matrix");
  EXPECT_EQ(g_calls[0].a, 0u);
  EXPECT_STREQ(g_calls[1].what, "mode");
  EXPECT_EQ(g_calls[1].a, static_cast<uintptr_t>(tex->w_Texture));
  EXPECT_EQ(g_calls[1].b, 0x74284u);
  EXPECT_EQ(g_calls[2 * 511].a, 511u) << "the 513th was dropped";
  // Drawing empties the list, so the same objects are not drawn again unless they are recorded
  // again.
  EXPECT_EQ(GRO_gst_SecondPass.ul_Count, 0u);
  EXPECT_EQ(dd.ul_DrawState & 0x2000, 0u);
  EXPECT_EQ(dd.pst_CurrentObject, &object);

  // With a default fog entry the record goes through request 1.
  WOR_gst_FogVolumes.l_Selected = 0;
  GRO_SecondPassRecord(&object);
  g_calls.clear();
  GRO_SecondPassDraw();
  // Selecting a fog entry adds one call per record: the request comes right after the matrix,
  // making three calls in place of two.
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_STREQ(g_calls[1].what, "request");
  EXPECT_EQ(g_calls[1].a, 1u);
  // The selection is a global, so it is set back to none for the tests that follow.
  WOR_gst_FogVolumes.l_Selected = -1;

  GRO_SecondPassTextureRelease(tex);
  g->st_Header.l_RefCount = 1;
  GRO_Release(&g->st_Header);
  // The display data is a local of this test, so the global pointer must not keep its address
  // after the return.
  GDI_gpst_CurrentDisplayData = nullptr;
}

}  // namespace

}  // namespace geo_pc_test

// Material files: single materials of every version (plain, stream mode,
// both byte orders), their layer upgrades and information word, and
// multi-materials with their sub-material references.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "base/big_fixture.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "gfx/color/color.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"
#include "mat/mat_writer.h"

namespace mat_load_test {

namespace {

using mattool::Bytes;

// The default is a plain little-endian read; stream turns on dynamic loading with speed mode, and
// big makes the reader swap bytes. A file must be written with the same two settings or its fields
// will not line up.
struct Mode {
  bool stream = false;
  bool big = false;
};

// Loads a whole material file as the graphic-object loader does.
GRO_tdst_Object* LoadFile(Bytes file, Mode mode = {}, u8** end = nullptr) {
  // These two loader settings are process-wide, so their old values are kept and put back before
  // returning. A setting left behind would change how later tests read their files.
  const u8 savedDynamic = LOA_gb_DynamicLoading;
  const i32 savedSpeed = LOA_gi_SpeedMode;
  LOA_gb_BigEndianData = mode.big;
  LOA_gb_DynamicLoading = mode.stream ? 1 : savedDynamic;
  LOA_gi_SpeedMode = mode.stream ? LOA_kSpeedModeOn : 0;
  // The body reader below gets a cursor but no size, so the file's length goes in through this
  // global and must be set before the read.
  GRO_gul_LoadedFileLength = static_cast<u32>(file.size());
  GRO_tdst_Object header;
  u32 version = 0;
  // Static, so that the position handed back through end still points into live storage after the
  // return. The next call overwrites it.
  static Bytes kept;
  kept = file;
  // The header read returns how many bytes it used, which puts the cursor on the first byte of the
  // body.
  u8* cursor = kept.data() + GRO_ReadHeader(&header, kept.data(), &version);
  // The create function comes from the type named in the header, so the material types must be
  // registered before any call.
  GRO_tdst_Object* o = header.pst_Type->CreateFromData(&header, &cursor, nullptr, version);
  // A refused file may stop anywhere, so the check applies to loaded objects only. A caller that
  // passes end expects bytes to be left over and turns the check off.
  if (o && !end) {
    EXPECT_EQ(cursor, kept.data() + kept.size()) << "the whole file is read";
  }
  if (end) *end = cursor;
  LOA_gb_BigEndianData = 0;
  LOA_gb_DynamicLoading = savedDynamic;
  LOA_gi_SpeedMode = savedSpeed;
  return o;
}

// The cast relies on the object header standing at the start of the material. A wrong type is
// reported but does not stop the test, so callers still check the result for null.
GRO_tdst_SingleMaterial* Single(GRO_tdst_Object* o) {
  EXPECT_EQ(GRO_GetTypeOf(o), GRO_Cl_SingleMaterial);
  return reinterpret_cast<GRO_tdst_SingleMaterial*>(o);
}

// Copies the chain in link order so tests can index it. The copies take no texture references,
// which is why the counts checked after a call are those of the material alone. An empty chain
// gives an empty vector.
std::vector<GRO_tdst_MaterialLayer> Layers(GRO_tdst_SingleMaterial* m) {
  std::vector<GRO_tdst_MaterialLayer> out;
  for (GRO_tdst_MaterialLayer* l = m->pst_FirstLayer.get(); l; l = l->pst_Next.get()) out.push_back(*l);
  return out;
}

// The UV words 2.0 and 3.0 differ from each other and from the 1.0 pair that loading rewrites, so
// they come through unchanged and a swap of U and V would show.
mattool::Layer PlainLayer(u32 key, u32 flags = 0) {
  mattool::Layer l;
  l.alpha = 0x80;
  l.flags = flags;
  l.uvWordU = std::bit_cast<u32>(2.0f);
  l.uvWordV = std::bit_cast<u32>(3.0f);
  l.flags2 = 0x1234;
  l.textureKey = key;
  return l;
}

class MatLoad : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    // The type table must exist before the materials register in it, and the texture list must be
    // ready before a layer with a texture key is loaded.
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    TEX_InitList();
  }
  void TearDown() override {
    TEX_CloseList();
    // Moving the read position up to the write position drops requests that a test queued but
    // never resolved, so the next test does not run them.
    LOA_gi_ReadRequest = LOA_gi_WriteRequest;
    BigTest::TearDown();
  }
  // A loaded or copied material starts with no holder. Setting the count to 1 makes the following
  // release the last one, which must return 0 and free the object with its layers.
  void Free(GRO_tdst_Object* o) {
    o->l_RefCount = 1;
    EXPECT_EQ(GRO_Release(o), 0);
  }
};

// The bytes are spelled out here instead of coming from the mattool writer, so a mistake shared by
// writer and reader cannot hide.
TEST_F(MatLoad, HandWrittenVersion4FileWithOneLayer) {
  // Written from the format tables: header, editor words, colour, editor
  // words, flags, marker, information word, editor word, one layer.
  const u32 words[] = {5, 4, 0xE1, 0xE2, 0x11223344, 0xE3, 0xE4, 0x40, 1, 0xDEAD, 0xE5};
  // The eleven words take 44 bytes and the layer 24, so the file has 68. The words are copied in
  // host order and the layer is spelled low byte first, so the two agree on a little-endian
  // machine.
  Bytes file(sizeof words);
  std::memcpy(file.data(), words, sizeof words);
  const u8 layer[] = {0, 0, 0x7F, 0,              // last layer, alpha 0x7F
                      0x00, 0x90, 0x03, 0x00,     // flags 0x00039000: n = 3, colour source 9
                      0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F,  // UV words 1.0, 1.0
                      0x00, 0x00, 0x0F, 0xAA,     // second flags 0xAA0F0000
                      0x34, 0x12, 0, 0};          // texture key 0x1234
  file.insert(file.end(), std::begin(layer), std::end(layer));
  GRO_tdst_SingleMaterial* m = Single(LoadFile(file));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->ul_Color, 0x11223344u) << "version 4 keeps the colour as read";
  EXPECT_EQ(m->ul_MatFlags, 0x40u);
  auto layers = Layers(m);
  ASSERT_EQ(layers.size(), 1u);
  const GRO_tdst_MaterialLayer& l = layers[0];
  EXPECT_EQ(l.uw_Level, 0x7F);
  // n 3 becomes 2; colour source 9 becomes 7; 0x40 material flag adds 0x200.
  EXPECT_EQ(l.ul_Flags, (2u << 16) | (7u << 13) | 0x200u);
  EXPECT_EQ(l.ul_UVWordU, 0u) << "UV words 1.0 and 1.0 are the identity scale";
  EXPECT_EQ(l.ul_UVWordV, 0x3F800000u);
  // Bits 16-19 of the second flags are cleared; the high byte is replaced
  // from the layer flags (bits 22+ are 0 here).
  EXPECT_EQ(l.ul_Flags2, 0x00000000u);
  ASSERT_GE(l.w_Texture, 0);
  EXPECT_EQ(TEX_GetTexture(l.w_Texture)->ul_Key, 0x1234u);
  // One layer names the texture, so it has exactly one reference.
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(l.w_Texture)->ul_RefFlags), 1u);
  Free(&m->st_Header);
}

// The file length is the only thing that tells the two layouts apart: the version is 1 both times.
// Skipping a word in the 60-byte file would shift the layer's fields by four bytes, which the
// level, UV and key checks would catch.
TEST_F(MatLoad, Version1EditorWordOnlyInA64ByteFile) {
  // One version-1 layer makes the file exactly 64 bytes with the editor
  // word; without it the file is 60 bytes and the reader must not skip.
  for (bool extra : {true, false}) {
    mattool::SingleMaterial s;
    s.version = 1;
    s.extraWord = extra;
    s.layers = {PlainLayer(0x77)};
    const Bytes file = mattool::SingleMaterialFile(s);
    ASSERT_EQ(file.size(), extra ? 64u : 60u);
    GRO_tdst_SingleMaterial* m = Single(LoadFile(file));
    ASSERT_NE(m, nullptr) << extra;
    EXPECT_EQ(m->ul_MatFlags, 26u) << "version 1 replaces the flags";
    auto layers = Layers(m);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].uw_Level, 0x80) << extra;
    EXPECT_EQ(layers[0].ul_UVWordV, std::bit_cast<u32>(3.0f)) << extra;
    EXPECT_EQ(TEX_GetTexture(layers[0].w_Texture)->ul_Key, 0x77u) << extra;
    // The mask leaves out the high byte, since loading derives that byte from the layer flags.
    EXPECT_EQ(layers[0].ul_Flags2 & 0x00FFFFFFu, 0u) << "no second flags before version 3";
    Free(&m->st_Header);
  }
}

TEST_F(MatLoad, ColourAndLayerUpgradesByVersion) {
  struct Case {
    u32 version;
    u32 color;
    u32 flags;   // layer flags after loading
    u32 flags2;  // second flags after loading
  };
  // Worked through: 0xFC000000 >> 22 is 0x3F0, and the mask leaves 0xF0, or 240. Then 240 *
  // 1.0119047 is 242.86, cut to 242.
  const u32 flagsIn = 0xFC000000u | (4u << 16) | (9u << 12);  // bits 22+ all set
  // (flags >> 22) & 0xFC = 0xF0, scaled by 1.0119047: 242.
  const u32 high = 242u << 24;
  // Each row drops one upgrade. Version 3 halves the colour towards 0 and shares the layer change
  // with version 4: n goes from 4 to 3, and colour source 9 at bit 12 becomes 7 at bit 13. Version
  // 5 keeps the layer flags but still gets the derived high byte. Version 6 keeps its own high
  // byte, 0x01, and loses only bits 16 to 19.
  const Case cases[] = {
      {3, COLOR_Blend(0, 0x80604020, 0.5f), 0xFC000000u | (3u << 16) | (7u << 13), 0x00000077u | high},
      {4, 0x80604020, 0xFC000000u | (3u << 16) | (7u << 13), 0x00000077u | high},
      {5, 0x80604020, flagsIn, 0x00000077u | high},
      {6, 0x80604020, flagsIn, 0x01000077u},
  };
  for (const Case& c : cases) {
    mattool::SingleMaterial s;
    s.version = c.version;
    s.color = 0x80604020;
    mattool::Layer l = PlainLayer(0x10, flagsIn);
    // Each part of this value tests one thing: 0x77 must survive, the F in bits 16 to 19 must be
    // cleared, and the high byte 0x01 cannot be mistaken for the derived 242.
    l.flags2 = 0x010F0077;
    s.layers = {l};
    GRO_tdst_SingleMaterial* m = Single(LoadFile(mattool::SingleMaterialFile(s)));
    ASSERT_NE(m, nullptr) << c.version;
    EXPECT_EQ(m->ul_Color, c.color) << c.version;
    auto layers = Layers(m);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].ul_Flags, c.flags) << c.version;
    EXPECT_EQ(layers[0].ul_Flags2, c.flags2) << c.version;
    Free(&m->st_Header);
  }
}

TEST_F(MatLoad, StreamModeAndBigEndianReadTheSameMaterial) {
  mattool::SingleMaterial s;
  s.color = 0xFF102030;
  s.flags = 0x2;
  s.layers = {PlainLayer(0x10, 0x2000), PlainLayer(0x11, 0x4000), PlainLayer(0x10, 0)};
  std::vector<u32> reference;
  // The plain little-endian load comes first and becomes the reference for the other three.
  for (Mode mode : {Mode{false, false}, Mode{true, false}, Mode{false, true}, Mode{true, true}}) {
    // The writer must use the same stream setting as the load that follows.
    s.stream = mode.stream;
    GRO_tdst_SingleMaterial* m = Single(LoadFile(mattool::SingleMaterialFile(s, mode.big), mode));
    ASSERT_NE(m, nullptr);
    std::vector<u32> seen{m->ul_Color, m->ul_MatFlags, m->ul_Info};
    for (const auto& l : Layers(m)) {
      // The texture is compared by key, not by slot number, because each load is freed before the
      // next and a slot is only a position in the texture list.
      seen.insert(seen.end(), {l.uw_Level, l.ul_Flags, l.ul_UVWordU, l.ul_UVWordV, l.ul_Flags2,
                               TEX_GetTexture(l.w_Texture)->ul_Key});
    }
    if (reference.empty())
      reference = seen;
    else
      EXPECT_EQ(seen, reference) << mode.stream << mode.big;
    Free(&m->st_Header);
  }
  // Three material words and six values for each of three layers make 21. Without this check, four
  // loads that all lost the same layer would still agree.
  EXPECT_EQ(reference.size(), 3u + 3 * 6);
}

TEST_F(MatLoad, TexturesAreSharedAndReleasedWithTheLayers) {
  mattool::SingleMaterial s;
  // Two layers share key 0x10 and must get the same slot, with one reference each.
  s.layers = {PlainLayer(0x10), PlainLayer(0x10), PlainLayer(0xFFFFFFFF)};
  GRO_tdst_SingleMaterial* m = Single(LoadFile(mattool::SingleMaterialFile(s)));
  ASSERT_NE(m, nullptr);
  auto layers = Layers(m);
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].w_Texture, layers[1].w_Texture);
  EXPECT_EQ(layers[2].w_Texture, -1) << "key -1 names no texture";
  const i16 slot = layers[0].w_Texture;
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(slot)->ul_RefFlags), 2u);
  // The copy takes its own reference for each layer, so the count goes from 2 to 4. Freeing the
  // copy and then the original brings it back to 0.
  GRO_tdst_SingleMaterial* copy = GRO_SingleMaterialCopy(m);
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(slot)->ul_RefFlags), 4u);
  EXPECT_EQ(copy->ul_Info, m->ul_Info);
  Free(&copy->st_Header);
  Free(&m->st_Header);
  EXPECT_FALSE(TEX_IsTexture(slot)) << "the last layer's release frees the texture row";
}

TEST_F(MatLoad, TruncatedLayerChainIsRefusedWithNothingKept) {
  mattool::SingleMaterial s;
  s.layers = {PlainLayer(0x10), PlainLayer(0x11)};
  Bytes file = mattool::SingleMaterialFile(s);
  // The first two cuts come after a complete first layer, whose texture may already have been
  // taken and must then be given back. The last cut leaves 9 bytes, one more than the 8-byte
  // header.
  for (size_t cut : {size_t{4}, size_t{20}, file.size() - 9}) {
    Bytes shorter(file.begin(), file.end() - static_cast<long>(cut));
    EXPECT_EQ(LoadFile(shorter), nullptr) << cut;
  }
  // A marker that promises a layer the file does not have.
  s.layers.clear();
  Bytes noLayer = mattool::SingleMaterialFile(s);
  const u32 one = 1;
  // The marker lies at byte 32: header 8, editor words 8, colour 4, editor words 8, flags 4.
  // Setting it to 1 announces a layer although the file ends without one.
  std::memcpy(noLayer.data() + 8 + 8 + 4 + 8 + 4, &one, 4);
  EXPECT_EQ(LoadFile(noLayer), nullptr);
  EXPECT_EQ(TEX_FindTextureByKey(0x10), nullptr) << "no texture reference is left behind";
}

TEST(MatInfo, DerivedFromTheLayers) {
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  struct Case {
    u32 matFlags;
    std::vector<u32> layerFlags;
    u32 info;
  };
  // No layers gives 16, the same value as 0x10 and as a new material. Rows with 0x400 avoid the
  // 0x10 that blend 0 would add, so the colour source shows by itself: 2 gives 0x04, 4 gives 0x08,
  // and 5 and 0 give 0x01.
  const Case cases[] = {
      {0, {}, 16},
      {0x40, {}, 16},
      {0, {7u << 13}, 0x10},                        // blend 0 without 0x400 adds 0x10
      {0, {(7u << 13) | 0x400 | (2u << 16)}, 0xC0},  // blend bits on the first layer
      {0x40, {(7u << 13) | 0x400}, 0x600},
      {0, {(1u << 13) | 0x400 | 0x40}, 0xC0 | 0x22},
      {0, {(2u << 13) | 0x400}, 0x04},
      {0, {(3u << 13) | 0x400}, 0x10},
      {0, {(4u << 13) | 0x400}, 0x08},
      {0, {(5u << 13) | 0x400}, 0x01},
      {0, {(0u << 13) | 0x400}, 0x01},
      {0, {(7u << 13) | 0x400 | 0x10}, 0},
      {0, {(7u << 13) | 0x400 | (3u << 20)}, 0x20},
      {0, {(7u << 13) | 0x400 | (4u << 20) | 0x08}, 0x120},
      {0, {(7u << 13) | 0x400, (7u << 13) | 0x10 | (2u << 16)}, 0x10},  // later layers add no 0xC0
  };
  for (const Case& c : cases) {
    GRO_tdst_SingleMaterial* m = GRO_SingleMaterialCreate();
    EXPECT_EQ(m->ul_Info, 16u);
    m->ul_MatFlags = c.matFlags;
    static GRO_tdst_MaterialLayer layers[4];
    // The link always addresses the pointer to fill next, so the first layer and the later ones
    // are attached by the same code. With no layers it is never written and the chain stays empty.
    P32<GRO_tdst_MaterialLayer>* link = &m->pst_FirstLayer;
    for (size_t i = 0; i < c.layerFlags.size(); ++i) {
      // The array is reused by every case, so each entry is reset; otherwise a next pointer from
      // an earlier case could lengthen the chain.
      layers[i] = GRO_tdst_MaterialLayer{};
      layers[i].ul_Flags = c.layerFlags[i];
      layers[i].ul_UVWordU = layers[i].ul_UVWordV = std::bit_cast<u32>(2.0f);
      *link = &layers[i];
      link = &layers[i].pst_Next;
    }
    GRO_SingleMaterialComputeInfo(m);
    EXPECT_EQ(m->ul_Info, c.info) << std::hex << c.matFlags << " " << (c.layerFlags.empty() ? 0 : c.layerFlags[0]);
    // The layers belong to the static array, not to the material. The chain is cut before the
    // release, which would otherwise release them too.
    m->pst_FirstLayer = nullptr;
    m->st_Header.l_RefCount = 1;
    GRO_Release(&m->st_Header);
  }
  EXPECT_EQ(GRO_gst_DefaultMaterial.ul_Info, 16u);
}

// ---------------------------------------------------------------------------
// Multi-materials.

TEST_F(MatLoad, MultiMaterialLoadsItsSubMaterialsThroughTheLoader) {
  mattool::SingleMaterial s;
  s.layers = {PlainLayer(0x10)};
  bigtool::BigFileBuilder b;
  // The key -1 stands in the middle so that the third sub shows whether slots keep their places
  // when one is empty.
  b.AddFile(0x200, mattool::MultiMaterialFile(3, {0x201, 0xFFFFFFFF, 0x202}));
  b.AddFile(0x201, mattool::SingleMaterialFile(s));
  s.color = 0x12345678;
  b.AddFile(0x202, mattool::SingleMaterialFile(s));
  Open(b);
  // The request keeps this address and the loader fills it during LOA_Resolve, so nothing can be
  // read from it before then.
  static P32<void> slot;
  LOA_AddRequest(0x200, &slot, GRO_Load, 1);
  LOA_Resolve();
  auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(slot.get());
  ASSERT_EQ(GRO_GetTypeOf(&multi->st_Header), GRO_Cl_MultiMaterial);
  ASSERT_EQ(multi->l_NbSubMaterials, 3);
  P32<GRO_tdst_SingleMaterial>* subs = multi->dpst_SubMaterial.get();
  ASSERT_NE(subs[0].get(), nullptr);
  EXPECT_EQ(subs[1].get(), nullptr) << "key -1 leaves the slot empty";
  ASSERT_NE(subs[2].get(), nullptr);
  EXPECT_EQ(subs[2]->ul_Color, 0x12345678u);

  // Two holders; AddRef and Release pass through to the subs, skipping the
  // empty slot.
  GRO_tdst_SingleMaterial* a = subs[0].get();
  GRO_tdst_SingleMaterial* c = subs[2].get();
  GRO_AddRefObject(&multi->st_Header);
  GRO_AddRefObject(&multi->st_Header);
  // The subs were loaded with no holders of their own, so their counts come only from the two
  // references passed down by the multi-material.
  EXPECT_EQ(a->st_Header.l_RefCount, 2);
  EXPECT_EQ(c->st_Header.l_RefCount, 2);
  EXPECT_EQ(GRO_Release(&multi->st_Header), 1);
  EXPECT_EQ(a->st_Header.l_RefCount, 1) << "released once";
  // The array must outlive the first release, because the last one walks it again to reach the
  // subs.
  EXPECT_EQ(multi->dpst_SubMaterial.get(), subs) << "the array is kept while references remain";
  EXPECT_EQ(multi->l_NbSubMaterials, 3);
  EXPECT_EQ(GRO_Release(&multi->st_Header), 0);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x201)), LOA_NoAddress()) << "the last release frees the subs";
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x200)), LOA_NoAddress());
  // Both subs used texture 0x10, so the row disappears only if each gave its reference back.
  EXPECT_EQ(TEX_FindTextureByKey(0x10), nullptr);
}

// A multi-material that names itself, or two that name each other: every
// walk (counting, information, copies) stops where the cycle closes, so the
// counts stay balanced and the records are freed with their last holder.
TEST_F(MatLoad, MultiMaterialCyclesAreWalkedOnce) {
  mattool::SingleMaterial s;
  s.layers = {PlainLayer(0x10)};
  bigtool::BigFileBuilder b;
  // File 0x300 names itself first and a plain material second, so a walk must skip the cycle and
  // still go on to the next slot. Files 0x310 and 0x311 close a cycle through two records.
  b.AddFile(0x300, mattool::MultiMaterialFile(2, {0x300, 0x301}));
  b.AddFile(0x301, mattool::SingleMaterialFile(s));
  b.AddFile(0x310, mattool::MultiMaterialFile(1, {0x311}));
  b.AddFile(0x311, mattool::MultiMaterialFile(1, {0x310}));
  Open(b);
  static P32<void> self, pair;
  LOA_AddRequest(0x300, &self, GRO_Load, 1);
  LOA_AddRequest(0x310, &pair, GRO_Load, 1);
  LOA_Resolve();
  auto* m = reinterpret_cast<GRO_tdst_MultiMaterial*>(self.get());
  ASSERT_EQ(GRO_GetTypeOf(&m->st_Header), GRO_Cl_MultiMaterial);
  // The slot really holds the multi-material, although its pointer type says single. Code that
  // follows a sub must look at the type in its header first.
  ASSERT_EQ(m->dpst_SubMaterial.get()[0].get(), reinterpret_cast<GRO_tdst_SingleMaterial*>(m));
  GRO_tdst_SingleMaterial* single = m->dpst_SubMaterial.get()[1].get();
  ASSERT_EQ(GRO_GetTypeOf(&single->st_Header), GRO_Cl_SingleMaterial);

  GRO_AddRefObject(&m->st_Header);
  EXPECT_EQ(m->st_Header.l_RefCount, 1) << "counted once: the walk does not enter it again";
  EXPECT_EQ(single->st_Header.l_RefCount, 1);
  EXPECT_EQ(GRO_MaterialGetInfo(&m->st_Header, 0, nullptr), 0u) << "the cycle gives nothing";
  EXPECT_EQ(GRO_MaterialGetInfo(&m->st_Header, 1, nullptr), single->ul_Info);
  static u8 used[TEX_Cl_MaxTextures];
  std::memset(used, 0, sizeof used);
  GRO_MaterialMarkUsedTextures(&m->st_Header, used);
  EXPECT_EQ(used[TEX_FindTextureByKey(0x10)->w_Index], 1);
  GRO_tdst_Object* copy = GRO_MaterialDuplicate(&m->st_Header);
  ASSERT_NE(copy, nullptr);
  auto* c = reinterpret_cast<GRO_tdst_MultiMaterial*>(copy);
  // The copy leaves the cycle's slot empty instead of pointing back to the original or to itself.
  EXPECT_EQ(c->dpst_SubMaterial.get()[0].get(), nullptr);
  ASSERT_NE(c->dpst_SubMaterial.get()[1].get(), nullptr);
  GRO_AddRefObject(copy);
  EXPECT_EQ(GRO_Release(copy), 0);
  // The original still had its one holder after the copy was released, so this is the last
  // release, and it frees the single material as well.
  EXPECT_EQ(GRO_Release(&m->st_Header), 0);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x300)), LOA_NoAddress());
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x301)), LOA_NoAddress());

  // Two that name each other, each with a holder of its own.
  auto* a = reinterpret_cast<GRO_tdst_MultiMaterial*>(pair.get());
  ASSERT_EQ(GRO_GetTypeOf(&a->st_Header), GRO_Cl_MultiMaterial);
  auto* other = reinterpret_cast<GRO_tdst_MultiMaterial*>(a->dpst_SubMaterial.get()[0].get());
  ASSERT_EQ(GRO_GetTypeOf(&other->st_Header), GRO_Cl_MultiMaterial);
  GRO_AddRefObject(&a->st_Header);
  EXPECT_EQ(a->st_Header.l_RefCount, 1);
  EXPECT_EQ(other->st_Header.l_RefCount, 1);
  // Counting from either record reaches both, so the counts go from 1 and 1 to 2 and 2. Releasing
  // through the first brings both to 1, and releasing through the other brings both to 0 and frees
  // them.
  GRO_AddRefObject(&other->st_Header);
  EXPECT_EQ(a->st_Header.l_RefCount, 2);
  EXPECT_EQ(other->st_Header.l_RefCount, 2);
  EXPECT_EQ(GRO_MaterialGetInfo(&a->st_Header, 0, nullptr), 0u);
  GRO_tdst_Object* pairCopy = GRO_MaterialDuplicate(&a->st_Header);
  ASSERT_NE(pairCopy, nullptr);
  GRO_AddRefObject(pairCopy);
  EXPECT_EQ(GRO_Release(pairCopy), 0);
  EXPECT_EQ(GRO_Release(&a->st_Header), 1);
  EXPECT_EQ(GRO_Release(&other->st_Header), 0);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x310)), LOA_NoAddress());
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x311)), LOA_NoAddress());
}

TEST_F(MatLoad, MultiMaterialCounts) {
  struct Case {
    u32 count;
    std::vector<u32> keys;
    i32 slots;      // -1: refused
    size_t read;    // bytes of the body read
  };
  // The row that loads uses -1 keys, so it asks for no other files. Its body is the count plus two
  // keys, 4 + 2 * 4 = 12 bytes. The last row promises three keys but holds one, and is refused as
  // a whole.
  const Case cases[] = {
      {0, {}, 0, 4},
      {256, {1, 2}, 0, 4},        // above 255: empty and the keys are not read
      {0xFFFFFFFF, {}, 0, 4},
      {2, {0xFFFFFFFF, 0xFFFFFFFF}, 2, 12},
      {3, {0xFFFFFFFF}, -1, 0},   // keys past the end of the file
  };
  for (const Case& c : cases) {
    u8* end = nullptr;
    Bytes file = mattool::MultiMaterialFile(c.count, c.keys);
    // Passing end turns off the whole-file check, which the 256 row needs because its two keys
    // stay unread.
    GRO_tdst_Object* o = LoadFile(file, {}, &end);
    if (c.slots < 0) {
      EXPECT_EQ(o, nullptr) << c.count;
      continue;
    }
    ASSERT_NE(o, nullptr) << c.count;
    auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(o);
    EXPECT_EQ(multi->l_NbSubMaterials, c.slots) << c.count;
    EXPECT_EQ(multi->dpst_SubMaterial.get() == nullptr, c.slots == 0) << c.count;
    Free(o);
  }
}

TEST(MatCreate, EmptyMultiMaterialsAndTypeChecks) {
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  GRO_tdst_MultiMaterial* one = GRO_MultiMaterialCreate();
  EXPECT_EQ(one->l_NbSubMaterials, 1);
  ASSERT_NE(one->dpst_SubMaterial.get(), nullptr);
  EXPECT_EQ(one->dpst_SubMaterial.get()[0].get(), nullptr);
  GRO_tdst_MultiMaterial* none = GRO_MultiMaterialCreateEmpty();
  EXPECT_EQ(none->l_NbSubMaterials, 0);
  EXPECT_EQ(none->dpst_SubMaterial.get(), nullptr);
  // A count of 300 is over the limit of 255, so the material stays empty.
  GRO_MultiMaterialSetCount(none, 300);
  EXPECT_EQ(none->l_NbSubMaterials, 0);
  // A release of the wrong type does nothing.
  GRO_tdst_SingleMaterial* single = GRO_SingleMaterialCreate();
  single->st_Header.l_RefCount = 1;
  // A last release also returns 0, so the return value alone proves little; the count checked next
  // shows that nothing was released.
  EXPECT_EQ(GRO_MultiMaterialRelease(&single->st_Header), 0);
  EXPECT_EQ(single->st_Header.l_RefCount, 1);
  EXPECT_EQ(GRO_SingleMaterialRelease(&one->st_Header), 0);
  EXPECT_EQ(GRO_Release(&single->st_Header), 0);
  GRO_Release(&one->st_Header);
  GRO_Release(&none->st_Header);
}

}  // namespace

}  // namespace mat_load_test

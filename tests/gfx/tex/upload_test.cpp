// The texture upload, watched through a driver that records its texture
// calls, over bigfiles written by the tools' writers.
#include <gtest/gtest.h>

#include <cstring>

#include "base/big_fixture.h"
#include "tex/tex_writer.h"
#include "tex_fixture.h"

namespace upload_test {

namespace {

using bigtool::BigFileBuilder;
using bigtool::Bytes;
using textest::g_calls;
using textest::g_loaded;
using textool::Trailer;

Bytes Words(const std::vector<u32>& words) {
  Bytes out;
  for (u32 w : words) bigtool::PutU32(out, w);
  return out;
}

Trailer Raw(u16 w, u16 h, u8 format = 16, u16 flags = 0) {
  Trailer t;
  t.width = w;
  t.height = h;
  t.format = format;
  t.flags = flags;
  return t;
}

class TexUpload : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    env_.Up();
  }
  void TearDown() override {
    env_.Down();
    BigTest::TearDown();
  }
  // Uploads with the given slots marked used.
  void Upload(const std::vector<i16>& usedSlots) {
    auto* used = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 500));
    std::memset(used, 0, 500);
    for (i16 s : usedSlots) used[s] = 1;
    TEX_UploadWithCensus(&env_.dd_, used);
  }
  void Settings(u32 flags) { env_.dd_.st_TexSettings.ul_Flags = flags; }
  bool Pending(i16 slot) {
    LST_tdst_Node* c = nullptr;
    while (TEX_tdst_Texture* t = TEX_NextPendingTexture(&c))
      if (t->w_Index == slot) return true;
    return false;
  }

  BigFileBuilder b_;
  textest::TexListEnv env_;
};

// Settings at creation less the palette-pair switch and the red/blue swap.
constexpr u32 kPlainSettings = GDI_Cul_TexSettingsAtCreation & ~0x7000u & ~0x100000u;

TEST_F(TexUpload, WithNoUsedPendingTextureOnlyTheChangedFlagIsCleared) {
  b_.AddFile(0x100, textool::TextureFile(Words({1, 2}), Raw(2, 1)));
  Open(b_);
  i16 s = TEX_AddTexture(0x100, 0);
  ASSERT_EQ(TEX_HasChanged(), 1);
  Upload({});
  EXPECT_EQ(TEX_HasChanged(), 0);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(Pending(s));
  EXPECT_EQ(TEX_GetTexture(s)->ul_RefFlags, TEX_Cul_InUse);
}

TEST_F(TexUpload, AUsedTextureIsReadConvertedAndSent) {
  b_.AddFile(0x100, textool::TextureFile(Words({0x11223344u, 0xAABBCCDDu}), Raw(2, 1, 16, 0x8)));
  b_.AddFile(0x101, textool::TextureFile(Words({1}), Raw(1, 1)));
  Open(b_);
  i16 s = TEX_AddTexture(0x100, 0);
  i16 unused = TEX_AddTexture(0x101, 0);
  Upload({s});
  ASSERT_EQ(g_loaded.size(), 1u);
  const textest::LoadedTexture& l = g_loaded[0];
  EXPECT_EQ(l.slot, s);
  EXPECT_EQ(l.width, 2);
  EXPECT_EQ(l.height, 1);
  EXPECT_EQ(l.bpp, 32);
  EXPECT_EQ(l.fileFlags, 0x8);  // mipmaps allowed by the settings
  // The settings swap red and blue of 32-bit pixels.
  EXPECT_EQ(l.pixels, Words({0x11443322u, 0xAADDCCBBu}));
  TEX_tdst_Texture* t = TEX_GetTexture(s);
  EXPECT_EQ(t->w_Palette, 2);
  EXPECT_EQ(t->w_Base, 1);
  EXPECT_EQ(t->l_Size, 8);
  EXPECT_EQ(t->ul_RefFlags, TEX_Cul_InUse | TEX_Cul_Read | TEX_Cul_OnDevice);
  EXPECT_FALSE(Pending(s));
  // Not used by the world: stays pending for a later upload.
  EXPECT_TRUE(Pending(unused));
  EXPECT_EQ(TEX_GetTexture(unused)->ul_RefFlags, TEX_Cul_InUse);
}

TEST_F(TexUpload, WithoutTheMipmapSettingTheFileBitIsDropped) {
  b_.AddFile(0x100, textool::TextureFile(Words({1}), Raw(1, 1, 16, 0x8)));
  Open(b_);
  Settings(kPlainSettings & ~0x8u);
  i16 s = TEX_AddTexture(0x100, 0);
  Upload({s});
  ASSERT_EQ(g_loaded.size(), 1u);
  EXPECT_EQ(g_loaded[0].fileFlags, 0);
  EXPECT_EQ(g_loaded[0].pixels, Words({1}));
}

TEST_F(TexUpload, AFileThatCannotBeDecodedStaysPending) {
  b_.AddFile(0x100, textool::TextureFile(Words({1}), Raw(2, 1)));  // one pixel short
  Open(b_);
  i16 s = TEX_AddTexture(0x100, 0);
  Upload({s});
  EXPECT_TRUE(g_loaded.empty());
  EXPECT_TRUE(Pending(s));
  EXPECT_EQ(TEX_GetTexture(s)->ul_RefFlags & TEX_Cul_OnDevice, 0u);
}

// A type-10 file that is empty (version 0) or of a format above 12 reads as
// nothing: the row goes to the device with no pixels and leaves the pending
// list, unlike a file that cannot be decoded.
TEST_F(TexUpload, AnEmptyOrUnknownTypeTenTextureIsDoneWith) {
  Trailer t;
  t.type = 10;
  b_.AddFile(0x110, textool::TextureFile(textool::CompressedData(0, 0, 0, 0, 0, {}), t));
  b_.AddFile(0x111, textool::TextureFile(textool::CompressedData(1, 13, 4, 4, 0, Bytes(64, 9)), t));
  Open(b_);
  i16 empty = TEX_AddTexture(0x110, 0);
  i16 unknown = TEX_AddTexture(0x111, 0);
  Upload({empty, unknown});
  for (i16 s : {empty, unknown}) {
    SCOPED_TRACE(s);
    EXPECT_FALSE(Pending(s));
    EXPECT_TRUE(TEX_GetTexture(s)->ul_RefFlags & TEX_Cul_OnDevice);
  }
  ASSERT_EQ(g_loaded.size(), 2u);
  EXPECT_TRUE(g_loaded[0].pixels.empty());
  EXPECT_TRUE(g_loaded[1].pixels.empty());
}

TEST_F(TexUpload, ADescriptorTexturePullsTheTextureItNames) {
  Trailer d;
  d.type = 4;
  b_.AddFile(0x300, textool::TextureFile(textool::DescriptorData(0x301), d));
  b_.AddFile(0x301, textool::TextureFile(Words({7}), Raw(1, 1)));
  Open(b_);
  i16 s = TEX_AddTexture(0x300, 0);
  Upload({s});
  TEX_tdst_Texture* t = TEX_GetTexture(s);
  EXPECT_EQ(t->uw_Flags, TEX_Cuw_Descriptor);
  TEX_tdst_Descriptor* desc = TEX_GetTextureDescriptor(t);
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->ul_TextureKey, 0x301u);
  ASSERT_EQ(g_loaded.size(), 1u);
  EXPECT_EQ(g_loaded[0].key, 0x301u);
  EXPECT_EQ(g_loaded[0].slot, desc->w_TextureSlot);
}

TEST_F(TexUpload, APalettizedPairGoesToTheDeviceAsIndicesAndPalette) {
  Trailer p7;
  p7.type = 7;
  p7.format = 64;
  b_.AddFile(0x400, textool::TextureFile(textool::PalettizedRefData(0x401, 0x402), p7));
  b_.AddFile(0x401, textool::TextureFile({1, 0}, Raw(2, 1, 64)));
  b_.AddFile(0x402, textool::PaletteFile(std::vector<u32>(16, 0x00112233u), 3));
  Open(b_);
  i16 s = TEX_AddTexture(0x400, 0);
  Upload({s});
  TEX_tdst_Texture* t = TEX_GetTexture(s);
  i16 index = static_cast<i16>(TEX_FindTextureByKey(0x401)->w_Index);
  i16 pal = static_cast<i16>(TEX_FindPaletteByKey(0x402)->w_Index);
  EXPECT_EQ(t->uw_Flags, TEX_Cuw_Palettized);
  EXPECT_EQ(t->w_Base, index);
  EXPECT_EQ(t->w_Palette, pal);
  EXPECT_EQ(g_calls, (std::vector<std::string>{
                         "LoadTexture " + std::to_string(index), "LoadPalette " + std::to_string(pal),
                         "SetTexturePalette " + std::to_string(s) + " " + std::to_string(index) + " " +
                             std::to_string(pal) + " -1"}));
  ASSERT_EQ(g_loaded.size(), 1u);
  EXPECT_EQ(g_loaded[0].pixels, (Bytes{1, 0}));
  // The palette was read with the swap setting: 0xFFRRGGBB.
  EXPECT_EQ(TEX_GetPalette(pal)->pul_Colors.get()[0], 0xFF112233u);
  EXPECT_TRUE(TEX_GetPalette(pal)->ul_RefFlags & TEX_Cul_OnDevice);
  EXPECT_EQ(TEX_RefCount(TEX_GetPalette(pal)->ul_RefFlags), 1u);
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(index)->ul_RefFlags), 1u);
}

TEST_F(TexUpload, WithoutThePairSwitchAPalettizedTextureIsExpandedToColours) {
  Trailer p7;
  p7.type = 7;
  p7.format = 64;
  b_.AddFile(0x400, textool::TextureFile(textool::PalettizedRefData(0x401, 0x402), p7));
  b_.AddFile(0x401, textool::TextureFile({1, 0, 2, 200}, Raw(2, 2, 64, TEX_Cuw_FF_Font)));
  std::vector<u32> colors(16, 0);
  colors[0] = 0x00112233u;
  colors[1] = 0x00445566u;
  colors[2] = 0x00778899u;
  b_.AddFile(0x402, textool::PaletteFile(colors, 3));
  Open(b_);
  Settings(kPlainSettings);
  i16 s = TEX_AddTexture(0x400, 0);
  Upload({s});
  ASSERT_EQ(g_loaded.size(), 1u);
  EXPECT_EQ(g_loaded[0].slot, s);
  EXPECT_EQ(g_loaded[0].bpp, 32);
  EXPECT_EQ(g_loaded[0].width, 2);
  EXPECT_EQ(g_loaded[0].height, 2);
  // Without the swap the colours reach the device as a 32-bit image of the
  // same colours would (0xAARRGGBB); index 200 lies beyond the 16 colours and
  // reads as 0.
  EXPECT_EQ(g_loaded[0].pixels, Words({0xFF445566u, 0xFF112233u, 0xFF778899u, 0u}));
  EXPECT_EQ(TEX_GetTexture(s)->l_Size, 16);
  // The index texture is a font texture: its font record learns the key of
  // the palettized texture that uses it.
  ASSERT_EQ(STR_gl_NumberOfFonts, 1);
  EXPECT_EQ(STR_gast_Font[0].ul_TextureKey, 0x401u);
  EXPECT_EQ(STR_gast_Font[0].ul_SecondKey, 0x400u);
}

// A 32-bit image and an expanded palettized image of one colour reach the
// device as the same pixel, with the swap setting on and off and with 3- and
// 4-byte palette colours.
TEST_F(TexUpload, ARawAndAPalettizedImageOfOneColourReachTheDeviceEqual) {
  struct Case {
    u32 settings;
    u32 paletteBytes;
  };
  const Case cases[] = {{kPlainSettings | 0x100000u, 4}, {kPlainSettings | 0x100000u, 3},
                        {kPlainSettings, 4}, {kPlainSettings, 3}};
  constexpr u32 kColour = 0xFF445566u;
  Trailer p7;
  p7.type = 7;
  p7.format = 64;
  u32 key = 0x500;
  for (const Case& c : cases) {
    b_.AddFile(key, textool::TextureFile(Words({kColour}), Raw(1, 1)));
    b_.AddFile(key + 1, textool::TextureFile(textool::PalettizedRefData(key + 2, key + 3), p7));
    b_.AddFile(key + 2, textool::TextureFile({0}, Raw(1, 1, 64)));
    b_.AddFile(key + 3, textool::PaletteFile(std::vector<u32>(16, kColour), c.paletteBytes));
    key += 4;
  }
  Open(b_);
  key = 0x500;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "settings 0x" << std::hex << c.settings << ", " << c.paletteBytes
                                    << "-byte colours");
    Settings(c.settings);
    g_loaded.clear();
    i16 raw = TEX_AddTexture(key, 0);
    i16 pal = TEX_AddTexture(key + 1, 0);
    Upload({raw, pal});
    ASSERT_EQ(g_loaded.size(), 2u);
    EXPECT_EQ(g_loaded[0].bpp, 32);
    EXPECT_EQ(g_loaded[1].bpp, 32);
    EXPECT_EQ(g_loaded[0].pixels, g_loaded[1].pixels);
    const u32 expected = (c.settings & 0x100000u) ? 0xFF665544u : kColour;
    EXPECT_EQ(g_loaded[0].pixels, Words({expected}));
    key += 4;
  }
}

TEST_F(TexUpload, WithAFullColourVersionAndNoSwitchTheFullColourTextureIsUsed) {
  Trailer p7;
  p7.type = 7;
  b_.AddFile(0x400, textool::TextureFile(textool::PalettizedRefData(0x401, 0x402, 0x403), p7));
  b_.AddFile(0x403, textool::TextureFile(Words({5}), Raw(1, 1)));
  Open(b_);
  Settings(kPlainSettings);
  i16 s = TEX_AddTexture(0x400, 0);
  Upload({s});
  i16 full = TEX_FindTextureByKey(0x403)->w_Index;
  EXPECT_EQ(TEX_GetTexture(s)->w_Base, full);
  EXPECT_EQ(TEX_GetTexture(s)->w_Palette, -1);
  EXPECT_EQ(TEX_FindTextureByKey(0x401), nullptr);
  ASSERT_EQ(g_loaded.size(), 1u);
  EXPECT_EQ(g_loaded[0].key, 0x403u);
}

TEST_F(TexUpload, AnIndexedTypeTenTextureIsItsOwnBase) {
  Trailer t10;
  t10.type = 10;
  u32 palKey = 0x502;
  b_.AddFile(0x500, textool::TextureFile(textool::CompressedData(1, 1, 2, 1, 0, {3, 4}, &palKey), t10));
  b_.AddFile(0x502, textool::PaletteFile(std::vector<u32>(256, 0), 4));
  Open(b_);
  i16 s = TEX_AddTexture(0x500, 0);
  Upload({s});
  i16 pal = TEX_FindPaletteByKey(0x502)->w_Index;
  TEX_tdst_Texture* t = TEX_GetTexture(s);
  EXPECT_EQ(t->uw_Flags, TEX_Cuw_Palettized);
  EXPECT_EQ(t->w_Base, s);
  EXPECT_EQ(t->w_Palette, pal);
  EXPECT_EQ(TEX_RefCount(t->ul_RefFlags), 1u);  // its own reference
  EXPECT_EQ(g_calls, (std::vector<std::string>{"LoadTexture " + std::to_string(s), "LoadPalette " + std::to_string(pal),
                                               "SetTexturePalette " + std::to_string(s) + " " + std::to_string(s) +
                                                   " " + std::to_string(pal) + " -1"}));
  ASSERT_EQ(g_loaded.size(), 1u);
  EXPECT_EQ(g_loaded[0].pixels, (Bytes{3, 4}));
  // Its last holder's release frees it with its palette.
  TEX_AddTextureRef(s);
  TEX_ReleaseTexture(s);
  EXPECT_EQ(TEX_GetTexture(s), nullptr);
  EXPECT_EQ(TEX_GetPalette(pal), nullptr);
}

// A palette that a texture file marks shared counts as loaded by the
// upload itself, for a palettized reference (as a pair) and for an indexed
// type-10 image alike: even when its own file cannot be read (here of no
// known size), it is marked loaded and kept.
TEST_F(TexUpload, ASharedPaletteIsMarkedLoadedWhateverItsFile) {
  for (bool shared : {false, true}) {
    for (bool reference : {false, true}) {
      SCOPED_TRACE(testing::Message() << "shared " << shared << " reference " << reference);
      env_.Down();
      env_.Up();
      BigFileBuilder b;
      const u16 flags = shared ? TEX_Cuw_FF_SharedPalette : 0;
      if (reference) {
        Trailer p7;
        p7.type = 7;
        p7.format = 64;
        p7.flags = flags;
        b.AddFile(0x400, textool::TextureFile(textool::PalettizedRefData(0x401, 0x402), p7));
        b.AddFile(0x401, textool::TextureFile({1, 0}, Raw(2, 1, 64)));
      } else {
        Trailer t10;
        t10.type = 10;
        t10.flags = flags;
        u32 palKey = 0x402;
        b.AddFile(0x400, textool::TextureFile(textool::CompressedData(1, 1, 2, 1, 0, {3, 4}, &palKey), t10));
      }
      b.AddFile(0x402, Bytes(100, 0));
      if (opened_) BIG_Close();
      opened_ = false;
      LOA_InitTables();
      Open(b);
      i16 s = TEX_AddTexture(0x400, 0);
      Upload({s});
      TEX_tdst_Palette* p = TEX_GetPalette(TEX_GetTexture(s)->w_Palette);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(p->uw_Flags & TEX_Cuw_PalBadSize);
      EXPECT_EQ(p->uw_Flags & TEX_Cuw_PalLoaded, shared ? TEX_Cuw_PalLoaded : 0);
    }
  }
}

TEST_F(TexUpload, AnAnimatedTextureRegistersAndUploadsItsFrames) {
  Trailer t9;
  t9.type = 9;
  b_.AddFile(0x600, textool::TextureFile(textool::AnimatedData(30, {{0x601, 5}, {0x602, 5}}), t9));
  b_.AddFile(0x601, textool::TextureFile(Words({1}), Raw(1, 1)));
  b_.AddFile(0x602, textool::TextureFile(Words({2}), Raw(1, 1)));
  Open(b_);
  i16 s = TEX_AddTexture(0x600, 0);
  Upload({s});
  TEX_tdst_Texture* t = TEX_GetTexture(s);
  i16 f0 = TEX_FindTextureByKey(0x601)->w_Index;
  i16 f1 = TEX_FindTextureByKey(0x602)->w_Index;
  EXPECT_EQ(t->uw_Flags, TEX_Cuw_Animated);
  EXPECT_EQ(t->w_Base, f0);
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(f1)->ul_RefFlags), 1u);
  ASSERT_EQ(g_loaded.size(), 2u);
  EXPECT_EQ(g_loaded[0].slot, f0);
  EXPECT_EQ(g_loaded[1].slot, f1);
  EXPECT_TRUE(Pending(s));  // the animated row itself has no image
}

TEST_F(TexUpload, AProceduralTextureRegistersWithItsSizeAndSendsZeroedPixels) {
  TEX_InitProcedural();
  Trailer t5;
  t5.type = 5;
  b_.AddFile(0x640, textool::TextureFile(textool::ProceduralData(0, 24, 16, 2, {}), t5));
  Open(b_);
  const i16 s = TEX_AddTexture(0x640, 0);
  Upload({s});
  const TEX_tdst_Procedural* p = TEX_FindProcedural(s);
  ASSERT_NE(p, nullptr);
  // The record takes the row's size as the file gives it.
  EXPECT_EQ(p->uw_Width, 24);
  EXPECT_EQ(p->uw_Height, 16);
  EXPECT_EQ(p->pst_Kind, &TEX_gast_ProceduralKinds[2]);
  ASSERT_EQ(g_loaded.size(), 1u);
  EXPECT_EQ(g_loaded[0].width, 24);
  EXPECT_EQ(g_loaded[0].height, 16);
  EXPECT_EQ(g_loaded[0].pixels, Bytes(24 * 16 * 4, 0));
  TEX_FreeProcedural(&env_.dd_);
}

TEST_F(TexUpload, AFrameThatIsAnAnimatedTextureIsLeftOutSoThatEveryRowIsReleased) {
  // 0x610 names itself as a frame; 0x620 and 0x630 name each other.
  Trailer t9;
  t9.type = 9;
  b_.AddFile(0x610, textool::TextureFile(textool::AnimatedData(30, {{0x610, 5}, {0x611, 6}}), t9));
  b_.AddFile(0x611, textool::TextureFile(Words({1}), Raw(1, 1)));
  b_.AddFile(0x620, textool::TextureFile(textool::AnimatedData(30, {{0x630, 5}}), t9));
  b_.AddFile(0x630, textool::TextureFile(textool::AnimatedData(30, {{0x620, 5}, {0x611, 7}}), t9));
  Open(b_);
  const i16 a = TEX_AddTexture(0x610, 0);
  const i16 b = TEX_AddTexture(0x620, 0);
  TEX_AddTextureRef(a);
  TEX_AddTextureRef(b);
  Upload({a, b});
  const i16 plain = TEX_FindTextureByKey(0x611)->w_Index;
  const i16 c = TEX_FindTextureByKey(0x630)->w_Index;
  const TEX_tdst_Animated* own = TEX_FindAnimated(a);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->uc_NbFrames, 2);
  EXPECT_EQ(own->dst_Frame[0].w_Slot, -1);
  EXPECT_EQ(own->dst_Frame[1].w_Slot, plain);
  // The first of the pair read takes the other, still a plain row then; the
  // other's frame back to it is left out.
  EXPECT_EQ(TEX_FindAnimated(b)->dst_Frame[0].w_Slot, c);
  const TEX_tdst_Animated* back = TEX_FindAnimated(c);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->dst_Frame[0].w_Slot, -1);
  EXPECT_EQ(back->dst_Frame[1].w_Slot, plain);
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(a)->ul_RefFlags), 1u);
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(plain)->ul_RefFlags), 2u);

  TEX_ReleaseTexture(a);
  TEX_ReleaseTexture(b);
  for (u32 key : {0x610u, 0x611u, 0x620u, 0x630u}) EXPECT_EQ(TEX_FindTextureByKey(key), nullptr) << std::hex << key;
  EXPECT_EQ(TEX_FindAnimated(a), nullptr);
  EXPECT_EQ(TEX_FindAnimated(c), nullptr);
}

TEST_F(TexUpload, TexturesThatStayPalettizedAreOfferedToTheAlternativeEntryFirst) {
  b_.AddFile(0x700, textool::TextureFile({1}, Raw(1, 1, 64, TEX_Cuw_FF_StayPalettized)));
  b_.AddFile(0x701, textool::TextureFile({2}, Raw(1, 1, 64, TEX_Cuw_FF_StayPalettized)));
  Open(b_);
  Settings(GDI_Cul_TexSettingsAtCreation | 0x200000u);
  i16 a = TEX_AddTexture(0x700, 0);
  textest::g_altAnswer = 1;
  Upload({a});
  EXPECT_EQ(g_calls, std::vector<std::string>{"LoadTextureAlt " + std::to_string(a)});
  EXPECT_TRUE(Pending(a));
  g_calls.clear();
  textest::g_altAnswer = 0;
  i16 b = TEX_AddTexture(0x701, 0);
  Upload({b});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"LoadTextureAlt " + std::to_string(b),
                                               "LoadTexture " + std::to_string(b)}));
  // Without the device setting the alternative is never asked.
  g_calls.clear();
  Settings(kPlainSettings & ~0x200000u);
  Upload({a});
  EXPECT_EQ(g_calls, std::vector<std::string>{"LoadTexture " + std::to_string(a)});
}

}  // namespace

namespace {

// A trailer whose size the pixels cannot be brought to (65535 x 32767 for a
// 4 x 2 image: the resample's step rounds to 0, the power-of-two resize
// does not apply) leaves the texture at the size of its pixels, with the
// game's settings (the red/blue swap and the resizes on) and without them:
// the swap and the device read only the pixels there are.
TEST_F(TexUpload, ATargetSizeThePixelsCannotReachLeavesTheirOwnSize) {
  std::vector<u32> image;
  for (u32 i = 0; i < 8; ++i) image.push_back(0xFF000000u | (i << 16) | 0x80u);
  Trailer t;
  t.type = 1;
  t.width = 65535;
  t.height = 32767;
  const u32 settingsOf[] = {GDI_Cul_TexSettingsAtCreation, kPlainSettings};
  for (u32 key = 0x100; key < 0x102; ++key)
    b_.AddFile(key, textool::TextureFile(textool::TgaData(2, 4, 2, 32, Words(image)), t));
  Open(b_);
  for (u32 key = 0x100; key < 0x102; ++key) {
    const u32 settings = settingsOf[key - 0x100];
    SCOPED_TRACE(settings);
    g_loaded.clear();
    Settings(settings);
    const i16 s = TEX_AddTexture(key, 0);
    Upload({s});
    ASSERT_EQ(g_loaded.size(), 1u);
    EXPECT_EQ(g_loaded[0].width, 4);
    EXPECT_EQ(g_loaded[0].height, 2);
    ASSERT_EQ(g_loaded[0].pixels.size(), 4u * 4 * 2);
    EXPECT_EQ(TEX_GetTexture(s)->w_Palette, 4);
    EXPECT_EQ(TEX_GetTexture(s)->w_Base, 2);
    // Every pixel of the image, red and blue swapped by the game's settings.
    const bool swapped = settings & 0x100000u;
    for (u32 i = 0; i < 8; ++i) {
      u32 p;
      std::memcpy(&p, g_loaded[0].pixels.data() + 4 * i, 4);
      EXPECT_EQ(p & 0x00FF00FFu, swapped ? 0x00800000u | i : (i << 16) | 0x80u) << i;
    }
  }
}

TEST_F(TexUpload, InSpeedModeAnEmptyUploadSkipsTheStreamsTextureSection) {
  constexpr u32 kWorld = 0x3A001234u;
  Bytes endMark = Words({0x0FF7C0DEu});
  std::vector<bigtool::StreamRecord> records = {
      {0x900, textool::TextureStreamFile(0x900, Words({1}), Raw(1, 1))},
      {0x901, textool::TextureStreamFile(0x901, Words({2}), Raw(1, 1))},
      {0x902, endMark},
      {0x903, bigtest::Text("after the textures")},
  };
  b_.AddFile(kWorld, bigtest::Text("world"));
  b_.AddFile(bigtool::StreamKeyFor(kWorld, false),
             bigtool::CompressedStreamFile(bigtool::StreamRecords(records), bigtool::BlockMode::kBest));
  Open(b_);
  LOA_BeginSpeedMode(kWorld, 0);
  ASSERT_TRUE(LOA_IsSpeedMode());
  TEX_AddTexture(0x900, 0);
  Upload({});
  EXPECT_EQ(TEX_HasChanged(), 0);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(LOA_gb_SkipKeyCheck, 0);
  // The very next record is the one after the end mark.
  LOA_SetSkipKeyCheck(1);
  u32 length = 0;
  u8* data = BIG_ReadFile(0, &length, 1);
  LOA_SetSkipKeyCheck(0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), "after the textures");
  LOA_EndSpeedMode();
}

}  // namespace

}  // namespace upload_test

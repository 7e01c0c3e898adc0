// Texture slots, palettes and shadow textures on the recording device.
#include "gfx/pcrender/pc_texture_mgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "gfx/pcrender/pc_graphics.h"
#include "gfx/pcrender/render_fixture.h"
#include "gfx/tex/tex.h"
#include "gfx/tex/tex_file.h"
#include "tex/tex_writer.h"

namespace pc_texture_mgr_test {

namespace {

// Fixture for the texture manager tests. The manager is reached through a static accessor, so its
// slots, palettes and named textures outlive a single test. SetUp therefore hands it this
// fixture's recording device and TearDown empties it while that device still exists.
class Textures : public test::RenderTest {
 protected:
  void SetUp() override {
    // The base goes first because settings_ belongs to it. The shadow quality is set to 0 before
    // Init, and the shadow test raises it itself.
    RenderTest::SetUp();
    settings_->m_ShadowQuality = 0;
    mgr().Init(&device_, 500, 150);
  }
  void TearDown() override {
    // Must come before device_ is destroyed with the fixture: the manager was given its address
    // and the textures it holds were made on it.
    mgr().ReleaseAll();
    RenderTest::TearDown();
  }
  static PCTextureMgr& mgr() { return PCTextureMgr::Get(); }
  // A descriptor over bytes kept by the test.
  PCTextureDescriptor Desc(u16 w, u16 h, u8 bpp, u8 kind, const std::vector<u8>& data, u16 flags = 0, u8 mips = 0) {
    PCTextureDescriptor d;
    d.width = w;
    d.height = h;
    d.bpp = bpp;
    d.kind = kind;
    // Stores a bare pointer. The vector has to stay alive, and must not grow, for as long as the
    // descriptor is used, so callers pass a named vector and not a temporary.
    d.data = data.data();
    d.size = static_cast<u32>(data.size());
    d.flags = flags;
    d.mipLevels = mips;
    return d;
  }
  // Reads one texel of a four-byte format as a single word: alpha in the top byte, then red, green
  // and blue. It doesn't suit block formats, whose bytes don't map to single texels.
  u32 Texel(gpu::Texture* t, u32 level, u32 x, u32 y) {
    gpu::LockedRect lr{};
    EXPECT_EQ(t->LockRect(level, &lr, nullptr, gpu::kLockReadOnly), gpu::kOk);
    u32 v = 0;
    // Rows are stepped by the locked pitch and not by width * 4, since a row may be padded.
    std::memcpy(&v, static_cast<u8*>(lr.bits) + y * lr.pitch + 4 * x, 4);
    t->UnlockRect(level);
    return v;
  }
  gpu::FakeDevice device_;
};

TEST_F(Textures, IndexedTexturesGetColoursAtTheirFirstBind) {
  const u32 colours[256] = {0x00112233, 0x80445566};
  PCPaletteDescriptor pal;
  pal.entries = colours;
  mgr().LoadPalette(3, pal);
  // 8-bit 2 x 2: indices 0, 1, 1, 0.
  const std::vector<u8> idx8 = {0, 1, 1, 0};
  // Loading indices alone uploads nothing: the slot is marked palettized and dirty, and the
  // colours are worked out at the first bind, once a palette slot is known.
  mgr().LoadTexture(7, Desc(2, 2, 8, 64, idx8));
  mgr().SetTexturePaletteSlot(7, 3);
  PCTexture& t = mgr().m_Textures[7];
  EXPECT_EQ(t.m_bPalettized, 1u);
  EXPECT_EQ(t.m_bDirty, 1u);
  EXPECT_TRUE(device_.Script().CallsNamed("UpdateTexture").empty());
  mgr().BindTexture(0, 7);
  EXPECT_EQ(device_.Script().CallsNamed("UpdateTexture").size(), 1u);
  EXPECT_EQ(t.m_bDirty, 0u);
  EXPECT_EQ(device_.textures[0], t.m_pTexture);
  // Swapped to the device's order; no alpha in the palette: opaque.
  EXPECT_EQ(Texel(t.m_pStaging, 0, 0, 0), 0xFF332211u);
  // The word 0x80445566 has red in its low byte, so red 0x66, green 0x55, blue 0x44. Its 0x80 is
  // dropped because the palette was loaded without the alpha flag.
  EXPECT_EQ(Texel(t.m_pStaging, 0, 1, 0), 0xFF665544u);
  // A palette change marks it for expansion again.
  const u32 other[256] = {0xFF0000FF};
  pal.entries = other;
  pal.flags = 2;  // with alpha
  mgr().SetPalette(3, pal);
  EXPECT_EQ(t.m_bDirty, 1u);
  // The slot isn't touched by SetPalette beyond the dirty mark, so this bind does the expansion.
  // Entry 0 is now 0xFF0000FF, red low, and comes out as 0xFFFF0000.
  mgr().BindTexture(0, 7);
  EXPECT_EQ(Texel(t.m_pStaging, 0, 0, 0), 0xFFFF0000u);
  // Unloading the palette releases the slot's textures.
  mgr().UnloadPalette(3);
  EXPECT_EQ(t.m_pTexture, nullptr);
  EXPECT_EQ(t.m_pStaging, nullptr);
}

// What the texture list hands the driver for one colour (r, g, b) =
// (0x44, 0x55, 0x66): with the swap setting the 32-bit texel is swapped to
// red low and the palette was read red high; without it the texel stays red
// high and the palette was read red low. Both texels reach the device alike.
TEST_F(Textures, AnIndexedAndA32BitTexelOfOneColourReachTheDeviceAlike) {
  // The setting is just a label for the trace; nothing is switched in the manager. In both rows
  // the texel has red and blue exchanged on its way (0xFF665544 becomes 0xFF445566), while the
  // palette word arrives unchanged (0xFF445566 stays as it is). That is why the two inputs of a
  // row differ although the device colour is the same.
  struct Case {
    const char* setting;
    u32 texel, paletteWord, device;
  } cases[] = {{"swap", 0xFF665544u, 0xFF445566u, 0xFF445566u}, {"no swap", 0xFF445566u, 0xFF665544u, 0xFF665544u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::vector<u8> texel(4);
    std::memcpy(texel.data(), &c.texel, 4);
    TEX_tdst_FileInfo raw{};
    raw.uw_Width = raw.uw_Height = 1;
    raw.uc_BPP = 32;
    raw.uc_Format = 16;
    raw.p_Pixels = texel.data();
    Xbox_l_LoadTexture(nullptr, nullptr, &raw, 10);
    // Room for sixteen colours of four bytes. The one index used is 0, so the other fifteen can
    // stay zero.
    auto* colors = static_cast<u32*>(MEM_AllocZeroed(64));
    colors[0] = c.paletteWord;
    TEX_tdst_Palette palette{};
    palette.pul_Colors = colors;
    palette.uw_Flags = 0x1 | 0x2 | 0x18;
    Xbox_LoadPalette(nullptr, &palette, 4);
    std::vector<u8> index = {0};
    TEX_tdst_FileInfo indexed{};
    indexed.uw_Width = indexed.uw_Height = 1;
    indexed.uc_BPP = 8;
    indexed.uc_Format = 64;
    indexed.p_Pixels = index.data();
    Xbox_l_LoadTexture(nullptr, nullptr, &indexed, 11);
    mgr().SetTexturePaletteSlot(11, 4);
    // Slot 11 has no colours until it is bound. Slot 10 is true colour and was converted by its
    // load, so it needs no bind before the check.
    mgr().BindTexture(0, 11);
    EXPECT_EQ(Texel(mgr().m_Textures[10].m_pStaging, 0, 0, 0), c.device);
    EXPECT_EQ(Texel(mgr().m_Textures[11].m_pStaging, 0, 0, 0), c.device);
    MEM_Free(colors);
  }
}

// Every texel form the core's readers keep, handed over as they give it: an
// 8 x 8 texture of one texel repeated, its colour on the device. Colour
// (0x11, 0x22, 0x33) reaches the device as 0x..112233 whatever the form.
TEST_F(Textures, EveryCoreTextureFormatReachesTheDevice) {
  struct Case {
    const char* name;
    u8 format, bpp;
    std::vector<u8> texel;  // one texel (a whole 4 x 4 block for the block kinds)
    u32 device;             // its colour on the device; 0 for indexed and block kinds
    u32 deviceFormat;
  };
  // Sixteen-bit texels are stored low byte first. {0x40, 0x8F} is 0x8F40: alpha 8, red F, green 4,
  // blue 0, and doubling each nibble gives 0x88FF4400. {0x00, 0x7C} is 0x7C00: the top bit is
  // clear, so alpha is 0, and five set red bits widen to 0xFF. {0x06, 0xC1} is 0xC106, with the
  // alpha bit set and the three values 0x10, 0x08 and 0x06.
  const Case cases[] = {
      {"32-bit, red low", TEX_Format_32, 32, {0x11, 0x22, 0x33, 0x80}, 0x80112233u, gpu::kFmtA8R8G8B8},
      {"24-bit, blue first", TEX_Format_24, 24, {0x33, 0x22, 0x11}, 0xFF112233u, gpu::kFmtA8R8G8B8},
      {"1555 opaque", TEX_Format_1555, 16, {0xFF, 0xFF}, 0xFFFFFFFFu, gpu::kFmtA8R8G8B8},
      {"1555 clear red", TEX_Format_1555, 16, {0x00, 0x7C}, 0x00FF0000u, gpu::kFmtA8R8G8B8},
      // Five bits widen to eight by repeating their top three: 0x10 -> 0x84,
      // 0x08 -> 0x42, 0x06 -> 0x31.
      {"1555 between the ends", TEX_Format_1555, 16, {0x06, 0xC1}, 0xFF844231u, gpu::kFmtA8R8G8B8},
      {"4444", TEX_Format_4444, 16, {0x40, 0x8F}, 0x88FF4400u, gpu::kFmtA8R8G8B8},
      {"8-bit indices", TEX_Format_Index8, 8, {0x01}, 0, gpu::kFmtA8R8G8B8},
      {"4-bit indices", TEX_Format_Index4, 4, {0x11}, 0, gpu::kFmtA8R8G8B8},
      {"DXT1", TEX_Format_Block4, 4, std::vector<u8>(8, 0x5A), 0, gpu::kFmtDxt1},
      {"DXT3", TEX_Format_Block8a, 8, std::vector<u8>(16, 0x5A), 0, gpu::kFmtDxt3},
      {"DXT5", TEX_Format_Block8b, 8, std::vector<u8>(16, 0x5A), 0, gpu::kFmtDxt5},
  };
  // The slot moves on with each case, 20 to 30 for the eleven rows, so a load never finds what an
  // earlier one left.
  i16 slot = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Relies on the order of the format constants: the block formats must not sort below
    // TEX_Format_Block4, and the others must.
    const bool block = c.format >= TEX_Format_Block4;
    // How often the sample is repeated to fill 8 x 8. That is 4 blocks of 4 x 4 texels, or 32
    // bytes at two 4-bit indices a byte, or 64 whole texels.
    const u32 units = block ? 4 : (c.bpp == 4 ? 32 : 64);
    std::vector<u8> pixels;
    for (u32 i = 0; i < units; ++i) pixels.insert(pixels.end(), c.texel.begin(), c.texel.end());
    // Engine memory as the core's readers give it, exactly as large.
    auto* buffer = static_cast<u8*>(MEM_AllocZeroed(static_cast<u32>(pixels.size())));
    std::memcpy(buffer, pixels.data(), pixels.size());
    TEX_tdst_FileInfo info{};
    info.uw_Width = info.uw_Height = 8;
    info.uc_BPP = c.bpp;
    info.uc_Format = c.format;
    info.p_Pixels = buffer;
    // The log length is taken first, so the text after it is what this load wrote. An empty
    // remainder means the load reported nothing.
    const size_t before = NewLog().size();
    Xbox_l_LoadTexture(nullptr, nullptr, &info, slot);
    EXPECT_EQ(NewLog().substr(before), "");
    PCTexture& t = mgr().m_Textures[slot];
    ASSERT_NE(t.m_pStaging, nullptr);
    ASSERT_NE(t.m_pTexture, nullptr);
    EXPECT_EQ(t.m_pStaging->Format(), c.deviceFormat);
    EXPECT_EQ(t.m_pStaging->Width(0), 8u);
    if (c.device) {
      EXPECT_EQ(Texel(t.m_pStaging, 0, 0, 0), c.device);
      // The far corner shows that the conversion reached the last row and column and not just the
      // start of the image.
      EXPECT_EQ(Texel(t.m_pStaging, 0, 7, 7), c.device);
    }
    // Both index sizes are kept as one byte per texel. The 4-bit source is 32 bytes long but
    // yields 64 indices, and its byte 0x11 gives a 1 for either half.
    if (c.format == TEX_Format_Index8 || c.format == TEX_Format_Index4) {
      EXPECT_EQ(t.m_bPalettized, 1u);
      ASSERT_EQ(t.m_IndexBytes, 64u);
      EXPECT_EQ(t.m_pIndices[63], 1u);
    }
    MEM_Free(buffer);
    ++slot;
  }
}

// Stored mip levels come with the texture: their sizes halve down to 1 x 1
// as the device's do, so every level lands where the core put it.
TEST_F(Textures, StoredMipLevelsReachTheDevice) {
  struct Case {
    const char* name;
    u8 format, bpp;
    u16 size;
    u32 stored;
    bool fullResolution;
    u32 width, levels;
  };
  // The stored count leaves out the top level, so two stored levels under 256 make three: 256, 128
  // and 64. Without full resolution the top one is dropped, leaving 128 and 64. With a single
  // stored level nothing is dropped, even when the option is off. The DXT1 chain is 16, 8, 4, 2,
  // 1, and the 8 x 8 texture ends at four levels however many are claimed.
  const Case cases[] = {
      {"256, two stored, half size", TEX_Format_32, 32, 256, 2, false, 128, 2},
      {"256, two stored, full size", TEX_Format_32, 32, 256, 2, true, 256, 3},
      {"256, one stored", TEX_Format_32, 32, 256, 1, false, 256, 2},
      {"DXT1 16, chain to 1 x 1", TEX_Format_Block4, 4, 16, 4, true, 16, 5},
      {"DXT1 16, chain, half size", TEX_Format_Block4, 4, 16, 4, false, 8, 4},
      {"8, more levels than the chain", TEX_Format_32, 32, 8, 9, true, 8, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_->m_abVideoOptions[10] = c.fullResolution;
    const u32 block = c.format == TEX_Format_Block4 ? 8 : 0;
    // An 8 x 8 texture has just three levels below the top (4, 2, 1), so the buffer is sized for
    // those. The file info further down still claims nine, and the load has to stop at 1 x 1 by
    // itself to stay within the buffer. The 99 leaves the other rows unchanged.
    const u32 stored = std::min<u32>(c.stored, c.size == 8 ? 3 : 99);
    const u64 bytes = TEX_StoredBytes(c.size, c.size, c.bpp, block, stored);
    auto* buffer = static_cast<u8*>(MEM_AllocZeroed(static_cast<u32>(bytes)));
    std::memset(buffer, 0x40, bytes);
    // The last level's last byte marks where the copy ends.
    buffer[bytes - 1] = 0x7F;
    TEX_tdst_FileInfo info{};
    info.uw_Width = info.uw_Height = c.size;
    info.uc_BPP = c.bpp;
    info.uc_Format = c.format;
    info.uw_FileFlags = TEX_Cuw_FF_Mipmaps;
    info.ul_MipmapCount = c.stored;
    info.p_Pixels = buffer;
    const size_t before = NewLog().size();
    Xbox_l_LoadTexture(nullptr, nullptr, &info, 2);
    EXPECT_EQ(NewLog().substr(before), "");
    gpu::Texture* s = mgr().m_Textures[2].m_pStaging;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Width(0), c.width);
    ASSERT_EQ(s->Levels(), c.levels);
    gpu::LockedRect lr{};
    ASSERT_EQ(s->LockRect(c.levels - 1, &lr, nullptr, gpu::kLockReadOnly), gpu::kOk);
    const u32 lw = s->Width(c.levels - 1), lh = s->Height(c.levels - 1);
    // Block levels are measured in whole 4 x 4 blocks, rounded up: the 1 x 1 level of a DXT1 chain
    // is still one row of one 8-byte block.
    const u32 rows = block ? (lh + 3) / 4 : lh, rowBytes = block ? (lw + 3) / 4 * 8 : lw * 4;
    // Offset of the level's last used byte, leaving out any padding after the final row. For 1 x 1
    // DXT1 this is byte 7. For 32-bit texels it is an alpha byte, which the red and blue swap
    // leaves in place, so the marker is found where it was written.
    const u8 last = static_cast<u8*>(lr.bits)[(rows - 1) * lr.pitch + rowBytes - 1];
    s->UnlockRect(c.levels - 1);
    EXPECT_EQ(last, 0x7F);
    MEM_Free(buffer);
  }
}

TEST_F(Textures, TheMipFlagWithoutStoredLevelsFiltersTheWholeChain) {
  std::vector<u8> data(4 * 4 * 4, 0);
  // A step of 8 bytes is two texels, so red is set at x = 0 and x = 2 in every row.
  for (size_t i = 0; i < data.size(); i += 8) data[i] = 0xFF;  // red in every other texel
  TEX_tdst_FileInfo info{};
  info.uw_Width = info.uw_Height = 4;
  info.uc_BPP = 32;
  info.uc_Format = TEX_Format_32;
  info.uw_FileFlags = TEX_Cuw_FF_Mipmaps;
  info.p_Pixels = data.data();
  // The mipmap count is still zero from the initializer, so the flag comes without stored levels
  // and the lower ones have to be filtered.
  Xbox_l_LoadTexture(nullptr, nullptr, &info, 3);
  gpu::Texture* s = mgr().m_Textures[3].m_pStaging;
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->Levels(), 3u);
  // Each 2 x 2 group holds two texels with red 255 and two with 0. The mean, 127.5, is rounded up
  // to 0x80, and averaging four equal values again keeps it at the 1 x 1 level.
  EXPECT_EQ(Texel(s, 2, 0, 0) >> 16 & 0xFF, 0x80u);
}

// A palette load fills all 256 entries, or only the first 16 with bit 0 (the
// rest keep what they held).
TEST_F(Textures, APaletteLoadFillsTwoHundredFiftySixOrSixteenEntries) {
  u32 full[256], small[256];
  for (u32 i = 0; i < 256; ++i) {
    full[i] = 0xFF000000u | i;        // blue i on the device
    small[i] = 0xFF000000u | i << 8;  // green i
  }
  PCPaletteDescriptor pal;
  pal.entries = full;
  pal.flags = 2;
  mgr().LoadPalette(5, pal);
  // Chosen around the limits: the last of the first sixteen entries, the first one after them, the
  // last of the table, and entry 0.
  const std::vector<u8> idx8 = {15, 16, 255, 0};
  mgr().LoadTexture(8, Desc(2, 2, 8, 64, idx8));
  mgr().SetTexturePaletteSlot(8, 5);
  mgr().BindTexture(0, 8);
  PCTexture& t = mgr().m_Textures[8];
  // Entry 15 is 0xFF00000F. Red and blue change places on the way, so the index turns up in bits
  // 16 to 23.
  EXPECT_EQ(Texel(t.m_pStaging, 0, 0, 0), 0xFF0F0000u);
  EXPECT_EQ(Texel(t.m_pStaging, 0, 1, 0), 0xFF100000u);
  EXPECT_EQ(Texel(t.m_pStaging, 0, 0, 1), 0xFFFF0000u);
  pal.entries = small;
  // Bit 0 limits the load to sixteen entries and bit 1 keeps the palette's alpha.
  pal.flags = 1 | 2;
  mgr().SetPalette(5, pal);
  mgr().BindTexture(0, 8);
  // Index 15 now shows the second table, its green value unmoved by the swap. Indices 16 and 255
  // below still show the first table, although the second holds values for them too.
  EXPECT_EQ(Texel(t.m_pStaging, 0, 0, 0), 0xFF000F00u);
  EXPECT_EQ(Texel(t.m_pStaging, 0, 1, 0), 0xFF100000u);
  EXPECT_EQ(Texel(t.m_pStaging, 0, 0, 1), 0xFFFF0000u);
  EXPECT_EQ(Texel(t.m_pStaging, 0, 1, 1), 0xFF000000u);
}

TEST_F(Textures, FourBitIndicesAreReadHighNibbleFirst) {
  const u32 colours[16] = {0xFF000000, 0xFF0000FF, 0xFF00FF00};
  PCPaletteDescriptor pal;
  pal.entries = colours;
  // Bit 0 is needed here for more than the count: the array has sixteen entries, and a full load
  // would read 256.
  pal.flags = 1 | 2;
  mgr().LoadPalette(0, pal);
  const std::vector<u8> idx4 = {0x12, 0x00};  // texels 1, 2, 0, 0
  mgr().LoadTexture(1, Desc(2, 2, 4, 80, idx4));
  mgr().SetTexturePaletteSlot(1, 0);
  mgr().BindTexture(0, 1);
  gpu::Texture* s = mgr().m_Textures[1].m_pStaging;
  // The high nibble of 0x12 is index 1, so the left texel is red. The low nibble gives index 2 and
  // green. The second row has its own byte, 0x00.
  EXPECT_EQ(Texel(s, 0, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Texel(s, 0, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(Texel(s, 0, 0, 1), 0xFF000000u);
}

TEST_F(Textures, MipLevelsAndTheFullResolutionOption) {
  struct Case {
    u8 stored;
    bool fullResolution;
    u32 size, levels;
  };
  const Case cases[] = {
      {2, false, 128, 2},
      {2, true, 256, 3},
      {1, false, 256, 2},
      {1, true, 256, 2},
  };
  for (const Case& c : cases) {
    settings_->m_abVideoOptions[10] = c.fullResolution;
    // Sized for three levels in every case, so the rows with one stored level have bytes to spare.
    std::vector<u8> data((256 * 256 + 128 * 128 + 64 * 64) * 4, 0x40);
    // The second level's first texel marks where the copy starts.
    data[256 * 256 * 4] = 0x7F;
    mgr().LoadTexture(2, Desc(256, 256, 32, 16, data, 0x8, c.stored));
    gpu::Texture* s = mgr().m_Textures[2].m_pStaging;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Width(0), c.size);
    EXPECT_EQ(s->Levels(), c.levels);
    // Skipping the top level starts the copy at the second stored level.
    EXPECT_EQ((Texel(s, 0, 0, 0) >> 16) & 0xFF, c.size == 128 ? 0x7Fu : 0x40u);
  }
}

TEST_F(Textures, TrueColourTexelsAreSwappedAndUploaded) {
  const std::vector<u8> data = {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD};
  // Unlike an indexed slot, a true-colour one is converted and uploaded by the load itself, with
  // no bind. Two textures are made: the staging copy in system memory (last argument 2), which
  // UpdateTexture requires as its source, then the one to draw with in the default pool (0).
  mgr().LoadTexture(4, Desc(2, 1, 32, 16, data));
  PCTexture& t = mgr().m_Textures[4];
  EXPECT_EQ(t.m_bPalettized, 0u);
  EXPECT_EQ(Texel(t.m_pStaging, 0, 0, 0), 0x44112233u);
  EXPECT_EQ(device_.Script().CallsNamed("UpdateTexture").size(), 1u);
  EXPECT_EQ(device_.Script().CallsNamed("CreateTexture"),
            (std::vector<std::string>{"CreateTexture(2, 1, 1, 0x0, 21, 2)", "CreateTexture(2, 1, 1, 0x0, 21, 0)"}));
}

TEST_F(Textures, ShortOrUnknownSourcesRefuseTheSlot) {
  struct Case {
    u16 w, h;
    u8 bpp, kind;
    size_t bytes;
    u16 flags;
    u8 mips;
    const char* line;
  };
  // The short rows are one byte under what the size needs: 64 for 4 x 4 at 32 bits, 16 for 8-bit
  // indices, 32 for four DXT1 blocks. The row with one stored level has the 256 bytes of its 8 x 8
  // top level but lacks the 64 of the 4 x 4 one. The last two rows have enough bytes, so it is the
  // depth or the kind that refuses them.
  const Case cases[] = {
      {4, 4, 32, 16, 63, 0, 0, "[Error] PCTexture::Load() - Texture data too short\n"},
      {4, 4, 8, 64, 15, 0, 0, "[Error] PCTexture::Load() - Texture data too short\n"},
      {8, 8, 0, 96, 8 * 4 - 1, 0, 0, "[Error] PCTexture::Load() - Texture data too short\n"},
      {8, 8, 32, 16, 8 * 8 * 4, 0x8, 1, "[Error] PCTexture::Load() - Texture data too short\n"},
      {4, 4, 16, 16, 64, 0, 0, "[Error] PCTexture::Load() - Unknown bit depth\n"},
      {4, 4, 32, 7, 64, 0, 0, "[Error] PCTexture::Load() - Unknown format\n"},
  };
  for (const Case& c : cases) {
    const size_t before = NewLog().size();
    std::vector<u8> data(c.bytes, 1);
    mgr().LoadTexture(5, Desc(c.w, c.h, c.bpp, c.kind, data, c.flags, c.mips));
    EXPECT_EQ(NewLog().substr(before), c.line);
    EXPECT_EQ(mgr().m_Textures[5].m_pTexture, nullptr);
    EXPECT_EQ(mgr().m_Textures[5].m_pStaging, nullptr);
  }
  // Exactly enough is fine: DXT1 8 x 8 is four blocks of 8 bytes.
  std::vector<u8> dxt(32, 0);
  mgr().LoadTexture(5, Desc(8, 8, 0, 96, dxt));
  EXPECT_NE(mgr().m_Textures[5].m_pTexture, nullptr);
}

TEST_F(Textures, CopyOfAnIndexedSlotHasItsOwnTexturesAndIndices) {
  const std::vector<u8> idx8 = {0, 1, 1, 0};
  mgr().LoadTexture(1, Desc(2, 2, 8, 64, idx8));
  // An indexed copy needs textures of its own because a slot has its own palette setting, and the
  // same indices may have to show other colours. The copy starts dirty and is expanded at its own
  // bind.
  mgr().CopyTexture(1, 2);
  PCTexture& a = mgr().m_Textures[1];
  PCTexture& b = mgr().m_Textures[2];
  EXPECT_NE(a.m_pTexture, b.m_pTexture);
  EXPECT_NE(a.m_pIndices, b.m_pIndices);
  EXPECT_EQ(std::memcmp(a.m_pIndices, b.m_pIndices, 4), 0);
  EXPECT_EQ(b.m_bDirty, 1u);
  // A true-colour slot shares its textures.
  const std::vector<u8> rgba(16, 0);
  mgr().LoadTexture(3, Desc(2, 2, 32, 16, rgba));
  mgr().CopyTexture(3, 4);
  EXPECT_EQ(mgr().m_Textures[4].m_pTexture, mgr().m_Textures[3].m_pTexture);
  // Either slot holds a reference, so releasing one leaves the texture alive for the other.
  EXPECT_EQ(mgr().m_Textures[3].m_pTexture->RefCount(), 2u);
}

TEST_F(Textures, ShadowTexturesNeedQualityAndR5G6B5Targets) {
  struct Case {
    u32 quality, rtCaps, size;
  };
  // Without quality, or without the render target capability, nothing is made and the size is 0.
  // Quality 1 gives 128, and 2 and 3 both give 256.
  const Case cases[] = {{0, 1, 0}, {2, 0, 0}, {1, 1, 128}, {2, 1, 256}, {3, 1, 256}};
  for (const Case& c : cases) {
    settings_->m_ShadowQuality = c.quality;
    settings_->m_RenderTargetCaps = c.rtCaps;
    // The previous row's textures go first and the recorded calls are cleared after that, so the
    // counts below cover this creation alone.
    mgr().ReleaseShadowTextures();
    device_.Calls().clear();
    mgr().CreateShadowTextures();
    EXPECT_EQ(mgr().m_ShadowSize, c.size);
    EXPECT_EQ(mgr().m_ShadowTextures.size(), c.size ? 16u : 0u);
    if (c.size) {
      const auto made = device_.Script().CallsNamed("CreateTexture");
      ASSERT_EQ(made.size(), 16u);
      EXPECT_EQ(made[0], "CreateTexture(" + std::to_string(c.size) + ", " + std::to_string(c.size) + ", 1, 0x1, 23, 0)");
      EXPECT_EQ(device_.Script().CallsNamed("Clear").size(), 16u);
      EXPECT_EQ(device_.Script().CallsNamed("Clear")[0], "Clear(0, 0x1, 0x00000000, 1, 0)");  // each target black
    }
  }
  // The top bit selects the shadow textures and the low part is the index, here 3. This works
  // after the loop because its last row leaves sixteen textures in place.
  mgr().BindTexture(1, static_cast<i32>(0x80000003u));
  EXPECT_EQ(device_.textures[1], mgr().m_ShadowTextures[3].m_pTexture);
}

TEST_F(Textures, ResetRebuildsSlotsFromTheirStagingCopies) {
  const std::vector<u8> rgba(16, 0x20);
  mgr().LoadTexture(3, Desc(2, 2, 32, 16, rgba));
  // Direct3D 9 can't reset a device while default pool textures exist, so those are released. The
  // staging copies stay and are what the slots are rebuilt from.
  mgr().ReleaseForReset();
  EXPECT_EQ(mgr().m_Textures[3].m_pTexture, nullptr);
  EXPECT_NE(mgr().m_Textures[3].m_pStaging, nullptr);
  // Cleared so that the calls of the first load don't count. The rebuild makes one texture, not
  // two, because the staging copy is still there.
  device_.Calls().clear();
  mgr().RestoreAfterReset();
  EXPECT_NE(mgr().m_Textures[3].m_pTexture, nullptr);
  EXPECT_EQ(device_.Script().CallsNamed("CreateTexture"),
            std::vector<std::string>{"CreateTexture(2, 2, 1, 0x0, 21, 0)"});
  EXPECT_EQ(device_.Script().CallsNamed("UpdateTexture").size(), 1u);
  // The failure waits for the next CreateTexture, which happens in RestoreAfterReset and not in
  // the release before it.
  device_.FailNext("CreateTexture", gpu::kOutOfVideoMemory);
  mgr().ReleaseForReset();
  const size_t before = NewLog().size();
  mgr().RestoreAfterReset();
  EXPECT_EQ(NewLog().substr(before),
            "[D3DError] PCTexture::RestoreAfterReset() - Call to IDirect3DDevice9::CreateTexture() failed "
            "[D3DERR_OUTOFVIDEOMEMORY]\n");
}

// A 2 x 2 TGA, top row first, with the menu fonts' layout (white, coverage
// in alpha).
std::vector<u8> FontImage() {
  std::vector<u8> tga = textool::TgaData(2, 2, 2, 32, {255, 255, 255, 0x10, 255, 255, 255, 0x20, 255, 255, 255, 0x30,
                                                       255, 255, 255, 0x40});
  // Byte 17 of a TGA header is the image descriptor, and bit 0x20 puts the origin at the top left.
  // Without it the rows would be read bottom up and alpha 0x10 wouldn't land at (0, 0).
  tga[17] = 0x20;
  return tga;
}

TEST_F(Textures, NamedTexturesAreSharedByNameAndCounted) {
  const std::vector<u8> tga = FontImage();
  PCNamedTexture* a = mgr().CreateTextureFromMemory("Font12", tga.data(), static_cast<u32>(tga.size()), 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->m_pTexture, nullptr);
  EXPECT_EQ(a->m_Width, 2u);
  EXPECT_EQ(a->m_Height, 2u);
  EXPECT_EQ(device_.Script().CallsNamed("CreateTexture"),
            std::vector<std::string>{"CreateTexture(2, 2, 1, 0x0, 21, 1)"});
  EXPECT_EQ(Texel(a->m_pTexture, 0, 0, 0), 0x10FFFFFFu);
  EXPECT_EQ(Texel(a->m_pTexture, 0, 1, 1), 0x40FFFFFFu);
  // The same name returns the existing entry with one more reference, and no second texture is
  // made.
  PCNamedTexture* b = mgr().CreateTextureFromMemory("Font12", tga.data(), static_cast<u32>(tga.size()), 1);
  EXPECT_EQ(b, a);
  EXPECT_EQ(a->m_RefCount, 2u);
  EXPECT_EQ(mgr().m_NamedTextures.size(), 1u);
  EXPECT_EQ(device_.Script().CallsNamed("CreateTexture").size(), 1u);
  // A successful find takes a reference as well, so it has to be matched by a ReleaseTexture. Two
  // creations and one find make the three releases below.
  EXPECT_EQ(mgr().FindTexture("Font12"), a);
  EXPECT_EQ(a->m_RefCount, 3u);
  EXPECT_EQ(mgr().FindTexture("Font13"), nullptr);
  mgr().BindNamedTexture(2, a);
  EXPECT_EQ(device_.textures[2], a->m_pTexture);
  mgr().ReleaseTexture(a);
  mgr().ReleaseTexture(a);
  EXPECT_EQ(a->m_RefCount, 1u);
  EXPECT_EQ(mgr().m_NamedTextures.size(), 1u);
  // The last reference removes the entry from the list, so a must not be used from here on.
  mgr().ReleaseTexture(a);
  EXPECT_TRUE(mgr().m_NamedTextures.empty());
  // Made again after the last release.
  PCNamedTexture* c = mgr().CreateTextureFromMemory("Font12", tga.data(), static_cast<u32>(tga.size()), 1);
  EXPECT_EQ(c->m_RefCount, 1u);
  EXPECT_EQ(device_.Script().CallsNamed("CreateTexture").size(), 2u);
  // Named textures live in the managed pool and survive a reset.
  mgr().ReleaseForReset();
  mgr().RestoreAfterReset();
  EXPECT_EQ(mgr().FindTexture("Font12"), c);
  EXPECT_NE(c->m_pTexture, nullptr);
}

TEST_F(Textures, NamedTextureMipChains) {
  std::vector<u8> tga = textool::TgaData(2, 4, 4, 32, std::vector<u8>(64, 0x80));
  // Both 0 and 0xFFFFFFFF ask for the full chain, which for 4 x 4 is three levels: 4, 2 and 1.
  const struct {
    u32 asked, levels;
  } cases[] = {{1, 1}, {2, 2}, {0, 3}, {0xFFFFFFFFu, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    // The requested count is part of the name. With one shared name the later rows would get the
    // first row's entry back, whatever they asked for.
    const std::string name = "Image" + std::to_string(c.asked);
    PCNamedTexture* e = mgr().CreateTextureFromMemory(name.c_str(), tga.data(), static_cast<u32>(tga.size()), c.asked);
    ASSERT_NE(e->m_pTexture, nullptr);
    EXPECT_EQ(e->m_pTexture->Levels(), c.levels);
    // Lower levels are filtered from level 0.
    EXPECT_EQ(Texel(e->m_pTexture, c.levels - 1, 0, 0), 0x80808080u);
  }
}

TEST_F(Textures, UnreadableImagesGiveAnEntryWithoutTexture) {
  const std::vector<u8> junk = {1, 2, 3, 4, 5};
  const std::vector<u8> tga = FontImage();
  const struct {
    const char* what;
    const std::vector<u8>* data;
    bool failCreate;
    const char* result;
  } cases[] = {{"not an image", &junk, false, "D3DXERR_INVALIDDATA"},
               {"a device failure", &tga, true, "D3DERR_OUTOFVIDEOMEMORY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.failCreate) device_.FailNext("CreateTexture", gpu::kOutOfVideoMemory);
    const size_t before = NewLog().size();
    // A failed image still gives a counted entry, without a texture. Callers can bind and release
    // it like any other, and binding it leaves the stage empty.
    PCNamedTexture* e = mgr().CreateTextureFromMemory(c.what, c.data->data(), static_cast<u32>(c.data->size()), 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_pTexture, nullptr);
    EXPECT_EQ(e->m_RefCount, 1u);
    EXPECT_EQ(NewLog().substr(before), std::string("[D3DError] PCTextureMgr::CreateTextureFromMemory() - Call to "
                                                   "D3DXCreateTextureFromFileInMemoryEx() failed [") +
                                           c.result + "]\n");
    mgr().BindNamedTexture(0, e);
    EXPECT_EQ(device_.textures[0], nullptr);
    mgr().ReleaseTexture(e);
  }
  EXPECT_TRUE(mgr().m_NamedTextures.empty());
}

using TexturesDeath = Textures;

TEST_F(TexturesDeath, ShadowSlotsAboveFifteenStop) {
  // Set before EXPECT_EXIT because the statement runs in a child process, which takes over the
  // environment as it is then. It is removed afterwards so that later tests don't see it.
  setenv("TARVEK_MESSAGEBOX_ANSWER", "ok", 1);
  // The low part is 0x10, that is 16, the first index past the sixteen shadow textures.
  EXPECT_EXIT(mgr().BindTexture(0, static_cast<i32>(0x80000010u)), ::testing::ExitedWithCode(255), "");
  unsetenv("TARVEK_MESSAGEBOX_ANSWER");
}

}  // namespace

}  // namespace pc_texture_mgr_test

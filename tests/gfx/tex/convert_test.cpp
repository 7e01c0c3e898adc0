// Pixel conversions and size changes, checked against pixel tables worked
// out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "gfx/tex/tex_file.h"
#include "support/live_blocks.h"

namespace convert_test {

namespace {

// An info whose pixels (engine memory) hold the given bytes.
TEX_tdst_FileInfo MakeInfo(u16 w, u16 h, u8 bpp, const std::vector<u8>& bytes, u16 tw, u16 th) {
  TEX_tdst_FileInfo info = {};
  info.uw_Width = w;
  info.uw_Height = h;
  info.uw_TargetWidth = tw;
  info.uw_TargetHeight = th;
  info.uc_BPP = info.uc_TargetBPP = bpp;
  info.p_Pixels = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(bytes.size())));
  std::memcpy(info.p_Pixels, bytes.data(), bytes.size());
  return info;
}
std::vector<u8> Words(const std::vector<u32>& words) {
  std::vector<u8> out(words.size() * 4);
  std::memcpy(out.data(), words.data(), out.size());
  return out;
}
std::vector<u8> Pixels(const TEX_tdst_FileInfo& info, u32 bytes) {
  return std::vector<u8>(info.p_Pixels, info.p_Pixels + bytes);
}
void Set32Masks(TEX_tdst_FileInfo& info) {
  info.ul_AMask = 0xFF000000u;
  info.ul_RMask = 0x00FF0000u;
  info.ul_GMask = 0x0000FF00u;
  info.ul_BMask = 0x000000FFu;
}

TEST(TexExpand, IndexedPixelsTakeThePaletteWordWithOrWithoutTheSwap) {
  const u32 palette[2] = {0x11223344u, 0xAABBCCDDu};
  const u8 idx8[3] = {1, 0, 1};
  const u8 idx4[2] = {0x10, 0x10};  // pixels 1, 0, 1: high nibble first
  u32 out[3];
  TEX_ExpandIndexed8(out, idx8, 3, palette, 0);
  EXPECT_EQ(out[0], 0xAABBCCDDu);
  EXPECT_EQ(out[1], 0x11223344u);
  EXPECT_EQ(out[2], 0xAABBCCDDu);
  TEX_ExpandIndexed8(out, idx8, 3, palette, 1);
  EXPECT_EQ(out[0], 0xAADDCCBBu);
  EXPECT_EQ(out[1], 0x11443322u);
  TEX_ExpandIndexed4(out, idx4, 3, palette, 0);
  EXPECT_EQ(out[0], 0xAABBCCDDu);
  EXPECT_EQ(out[1], 0x11223344u);
  EXPECT_EQ(out[2], 0xAABBCCDDu);
  TEX_ExpandIndexed4(out, idx4, 2, palette, 1);
  EXPECT_EQ(out[1], 0x11443322u);
}

TEST(TexExpand, SwapRedBlueExchangesTheLowestAndThirdBytes) {
  u32 px[2] = {0x11223344u, 0xFF0000FFu};
  TEX_SwapRedBlue(px, 2);
  EXPECT_EQ(px[0], 0x11443322u);
  EXPECT_EQ(px[1], 0xFFFF0000u);
}

TEST(TexSize, NextPowerOfTwo) {
  const struct { u32 n, expect; } cases[] = {
      {0, 1}, {1, 1}, {2, 2}, {3, 4}, {255, 256}, {256, 256}, {257, 512},
      {0x40000000u, 0x40000000u}, {0x40000001u, 0x40000000u}, {0xFFFFFFFFu, 0x40000000u},
  };
  for (const auto& c : cases) EXPECT_EQ(TEX_NextPowerOfTwo(c.n), c.expect) << c.n;
}

struct Pow2Case {
  const char* name;
  u16 w, h;
  u8 bpp;
  std::vector<u8> in;
  u16 tw, th;
  std::vector<u8> out;
};

TEST(TexResizePow2, HalvesAndDoublesAsTheTablesSay) {
  const std::vector<Pow2Case> cases = {
      // 32-bit: per channel (a >> 1 & 0x7E) + (b >> 1 & 0x7E).
      {"32 halve width", 2, 1, 32, Words({0x80402010u, 0x02040608u}), 1, 1, Words({0x4022120Cu})},
      {"32 halve white", 2, 1, 32, Words({0xFFFFFFFFu, 0xFFFFFFFFu}), 1, 1, Words({0xFCFCFCFCu})},
      {"32 halve height", 1, 2, 32, Words({0x80402010u, 0x02040608u}), 1, 1, Words({0x4022120Cu})},
      // 24-bit: per byte (a / 4 + b / 4) * 2.
      {"24 halve width", 2, 1, 24, {0x10, 0xFF, 0x03, 0x20, 0xFF, 0x01}, 1, 1, {0x18, 0xFC, 0x00}},
      // Indices keep the first pixel of each pair.
      {"8 halve width", 4, 1, 8, {1, 2, 3, 4}, 2, 1, {1, 3}},
      {"8 halve height", 1, 4, 8, {1, 2, 3, 4}, 1, 2, {1, 3}},
      {"8 halve width of two rows", 4, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 2, {1, 3, 5, 7}},
      {"4 halve width", 4, 1, 4, {0x12, 0x34}, 2, 1, {0x13}},
      // Doubling repeats pixels; a 4-bit pixel i becomes the byte i * 17.
      {"4 double width", 2, 1, 4, {0x5A}, 4, 1, {0x55, 0xAA}},
      {"8 double both", 2, 1, 8, {7, 9}, 4, 2, {7, 7, 9, 9, 7, 7, 9, 9}},
      {"32 halve then double", 2, 1, 32, Words({0x80402010u, 0x02040608u}), 1, 2,
       Words({0x4022120Cu, 0x4022120Cu})},
      {"24 grow", 1, 1, 24, {1, 2, 3}, 2, 2, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}},
  };
  for (const Pow2Case& c : cases) {
    TEX_tdst_FileInfo info = MakeInfo(c.w, c.h, c.bpp, c.in, c.tw, c.th);
    ASSERT_EQ(TEX_ResizePow2(&info), 1) << c.name;
    EXPECT_EQ(info.uw_Width, c.tw) << c.name;
    EXPECT_EQ(info.uw_Height, c.th) << c.name;
    EXPECT_EQ(Pixels(info, static_cast<u32>(c.out.size())), c.out) << c.name;
    MEM_Free(info.p_Pixels);
  }
}

TEST(TexResizePow2, DeclinesSizesThatAreNotPowersOfTwoAndOtherDepths) {
  const struct { u16 w, h, tw, th; u8 bpp; } cases[] = {
      {3, 1, 2, 1, 32}, {2, 1, 3, 1, 32}, {2, 2, 1, 1, 16}, {2, 2, 1, 1, 12},
  };
  for (const auto& c : cases) {
    TEX_tdst_FileInfo info = MakeInfo(c.w, c.h, c.bpp, std::vector<u8>(64, 0x5A), c.tw, c.th);
    u8* before = info.p_Pixels;
    EXPECT_EQ(TEX_ResizePow2(&info), 0);
    EXPECT_EQ(info.p_Pixels, before);
    EXPECT_EQ(info.uw_Width, c.w);
    MEM_Free(info.p_Pixels);
  }
}

TEST(TexResample, TheOldPixelsAreGivenBack) {
  TEX_tdst_FileInfo info = MakeInfo(2, 2, 32, Words({1, 2, 3, 4}), 1, 1);
  Set32Masks(info);
  const u32 blocks = test::LiveEngineBlocks();
  ASSERT_EQ(TEX_Resample(&info), 1);
  EXPECT_EQ(test::LiveEngineBlocks(), blocks);  // one buffer for another
  MEM_Free(info.p_Pixels);
}

TEST(TexResample, WeightsCoveredSourcePixelsByTheirFraction) {
  // 3 -> 2 columns: step 384 (1.5 pixels). Column 0 takes pixel 0 whole and
  // half of pixel 1; column 1 half of pixel 1 and pixel 2 whole.
  TEX_tdst_FileInfo info = MakeInfo(3, 1, 32, Words({0xFF000030u, 0xFF000060u, 0x00000090u}), 2, 1);
  Set32Masks(info);
  ASSERT_EQ(TEX_Resample(&info), 1);
  EXPECT_EQ(Pixels(info, 8), Words({0xFF000040u, 0x55000080u}));
  MEM_Free(info.p_Pixels);

  // 2x2 -> 1x1: the average, rounded down.
  info = MakeInfo(2, 2, 32, Words({0x00100000u, 0x00200000u, 0x00300000u, 0x00410000u}), 1, 1);
  Set32Masks(info);
  ASSERT_EQ(TEX_Resample(&info), 1);
  EXPECT_EQ(Pixels(info, 4), Words({0x00280000u}));
  MEM_Free(info.p_Pixels);

  // Enlarging copies the covering pixel.
  info = MakeInfo(1, 1, 32, Words({0x12345678u}), 2, 1);
  Set32Masks(info);
  ASSERT_EQ(TEX_Resample(&info), 1);
  EXPECT_EQ(Pixels(info, 8), Words({0x12345678u, 0x12345678u}));
  MEM_Free(info.p_Pixels);
}

TEST(TexResample, SixteenBitChannelsArePackedWithTheirMasks) {
  // 1-5-5-5: blue (31 + 1) / 2 = 16; alpha (1 + 0) / 2 rounds down to 0.
  TEX_tdst_FileInfo info = MakeInfo(2, 1, 16, {0x1F, 0x80, 0x01, 0x00}, 1, 1);
  info.ul_AMask = 0x8000;
  info.ul_RMask = 0x7C00;
  info.ul_GMask = 0x03E0;
  info.ul_BMask = 0x001F;
  ASSERT_EQ(TEX_Resample(&info), 1);
  EXPECT_EQ(Pixels(info, 2), (std::vector<u8>{0x10, 0x00}));
  MEM_Free(info.p_Pixels);
}

TEST(TexResample, TheLastColumnNeverSpillsIntoTheNextChannel) {
  // 5 -> 3 rows: step 426 (of 256ths); the last row covers 428 and is
  // divided by one step, so its blue of 255 would become 256 and reach green.
  TEX_tdst_FileInfo info = MakeInfo(1, 5, 32, Words({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 1, 3);
  Set32Masks(info);
  ASSERT_EQ(TEX_Resample(&info), 1);
  EXPECT_EQ(Pixels(info, 12), Words({0xFFu, 0xFFu, 0xFFu}));
  MEM_Free(info.p_Pixels);
}

TEST(TexPixelBytes, RowsRoundUpAndLargeSizesDoNotWrap) {
  struct Case {
    u32 w, h, bpp;
    u64 bytes;
  } cases[] = {
      {4, 2, 32, 32}, {3, 2, 24, 18}, {3, 2, 4, 4}, {1, 1, 4, 1},
      // 65535 x 65535 at 32 bits is about 16 GiB, past any 32-bit size.
      {65535, 65535, 32, 17179344900ull}, {65535, 65535, 4, 2147450880ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " x " << c.bpp);
    EXPECT_EQ(TEX_PixelBytes(c.w, c.h, c.bpp), c.bytes);
  }
}

TEST(TexResample, ATargetPastAnyBufferSizeKeepsThePixels) {
  // 65535 x 65535 x 4 bytes is past any 32-bit size: the resample refuses
  // and keeps the pixels it had, instead of asking for a wrapped size.
  TEX_tdst_FileInfo info = MakeInfo(1, 1, 32, Words({0x12345678u}), 65535, 65535);
  Set32Masks(info);
  u8* const before = info.p_Pixels;
  EXPECT_EQ(TEX_Resample(&info), 0);
  EXPECT_EQ(info.p_Pixels, before);
  EXPECT_EQ(info.uw_Width, 1);
  EXPECT_EQ(Pixels(info, 4), Words({0x12345678u}));
  MEM_Free(info.p_Pixels);
}

}  // namespace

}  // namespace convert_test

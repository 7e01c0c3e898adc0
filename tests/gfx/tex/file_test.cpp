// Texture files, palette files and font descriptors read by key from a
// bigfile written by the tools' writers, with a few files written byte by
// byte from the format's tables.
#include <gtest/gtest.h>

#include <cstring>

#include "base/big_fixture.h"
#include "tex/tex_writer.h"
#include "tex_fixture.h"

namespace file_test {

namespace {

using bigtool::BigFileBuilder;
using bigtool::Bytes;
using textool::Trailer;

// Packs words low byte first, so 0x11223344 becomes the bytes 44 33 22 11. The expected pixels and
// palettes below are built this way because the engine's buffers are compared byte by byte.
Bytes Words(const std::vector<u32>& words) {
  Bytes out;
  for (u32 w : words) bigtool::PutU32(out, w);
  return out;
}

// Each test first adds its files to the builder, then opens the bigfile once, then reads by key. A
// file added after OpenAll would not be in the bigfile that was opened. One info record serves all
// the reads of a test, so its buffers are given back between reads and at the end.
class TexFile : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    // The texture environment comes up after the bigfile base and goes down before it. TearDown
    // runs in exactly the opposite order.
    env_.Up();
  }
  void TearDown() override {
    // Buffers of the last read go back while the environment is still up. This also covers a test
    // that left early on a failed ASSERT.
    TEX_FreeInfoBuffers(&info_);
    env_.Down();
    BigTest::TearDown();
  }
  void Add(u32 key, const Bytes& file) { b_.AddFile(key, file); }
  void OpenAll() { Open(b_); }
  // Frees what the last read left, then clears the whole record, so a field seen afterwards was
  // set by this read alone. The buffers must be freed before the clear, which would otherwise lose
  // their pointers.
  i32 Header(u32 key, u8 sizesOnly = 0) {
    TEX_FreeInfoBuffers(&info_);
    info_ = {};
    return TEX_ReadHeader(key, &info_, sizesOnly);
  }
  // The pixels are read only when the header succeeded, since they depend on the sizes and type it
  // stores. The && turns the result into 1 or 0, so a 0 does not tell which of the two steps
  // failed.
  i32 Both(u32 key) { return Header(key) && TEX_ReadPixels(key, &info_); }
  // Copies the top level only, sized by the width, height and depth just read. It needs a read
  // that left pixels: a null buffer with nonzero sizes would be read from address 0. Mipmap chains
  // and block formats are compared with explicit lengths instead.
  Bytes Pixels() const {
    return Bytes(info_.p_Pixels, info_.p_Pixels + TEX_PixelBytes(info_.uw_Width, info_.uw_Height, info_.uc_BPP));
  }

  // A new fixture object is made for each test, so keys may repeat from one test to another, as
  // 0x901 does, but must differ within one.
  BigFileBuilder b_;
  textest::TexListEnv env_;
  // Owns the buffers of the latest read until the next Header call or TearDown.
  TEX_tdst_FileInfo info_ = {};
};

// Fixes the byte layout independently of the writer the other tests use: a mistake shared by
// writer and reader would pass there but fail here. The trailer is the last 32 bytes, so the
// 40-byte file leaves 8 bytes for two 32-bit pixels.
TEST_F(TexFile, ARawFileWrittenByHand) {
  // 2 x 1 pixels of device format 16 (32-bit), then the trailer.
  const u8 file[] = {
      0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA,  // pixels
      0x00, 0x00, 0x00, 0x00,                          // older word
      0x08, 0x00,                                      // flags: mipmaps
      0x06, 0x10,                                      // type 6, format 16
      0x02, 0x00, 0x01, 0x00,                          // 2 x 1
      0x78, 0x56, 0x34, 0x12,                          // word at 12
      0x00, 0x00, 0x00, 0x00,                          // word at 16
      0x34, 0x12, 0xD0, 0xCA, 0xFF, 0x00, 0xFF, 0x00, 0xDE, 0xC0, 0xDE, 0xC0,
  };
  Add(0x100, Bytes(file, file + sizeof file));
  OpenAll();
  ASSERT_EQ(Both(0x100), 1);
  EXPECT_EQ(info_.uc_FileType, 6);
  EXPECT_EQ(info_.uc_Format, 16);
  EXPECT_EQ(info_.uw_FileFlags, 0x8);
  EXPECT_EQ(info_.ul_Word12, 0x12345678u);
  EXPECT_EQ(info_.uw_Width, 2);
  EXPECT_EQ(info_.uw_Height, 1);
  EXPECT_EQ(info_.uc_BPP, 32);
  EXPECT_EQ(info_.uc_TargetBPP, 32);
  EXPECT_EQ(info_.ul_AMask, 0xFF000000u);
  EXPECT_EQ(info_.ul_RMask, 0x00FF0000u);
  // The stored pixel bytes are kept as they are: 44 33 22 11 is the little-endian word 0x11223344.
  EXPECT_EQ(Pixels(), Words({0x11223344u, 0xAABBCCDDu}));
}

TEST_F(TexFile, DeviceFormatsGiveDepthAndMasks) {
  // Depths without an alpha channel give an alpha mask of 0, and the 8-bit and 4-bit formats give
  // no masks at all, since their pixels are palette indices.
  const struct { u8 format; u8 bpp; u32 a, r, g, b; } cases[] = {
      {16, 32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF}, {32, 24, 0, 0xFF0000, 0xFF00, 0xFF},
      {48, 16, 0x8000, 0x7C00, 0x03E0, 0x001F},      {49, 16, 0xF000, 0x0F00, 0x00F0, 0x000F},
      {64, 8, 0, 0, 0, 0},                           {80, 4, 0, 0, 0, 0},
  };
  u32 key = 0x200;
  for (const auto& c : cases) {
    Trailer t;
    t.format = c.format;
    t.width = 4;
    t.height = 2;
    // The data is exactly as long as the depth needs for 4 x 2 pixels: 32 bytes at 32 bits, 24 at
    // 24 bits, down to 4 at 4 bits. A wrong depth therefore also shows up as a wrong pixel count.
    Add(key++, textool::TextureFile(Bytes(TEX_PixelBytes(4, 2, c.bpp), 0x5A), t));
  }
  OpenAll();
  // The second walk restarts at the first key and follows the same order, so that case n meets
  // file 0x200 + n.
  key = 0x200;
  for (const auto& c : cases) {
    ASSERT_EQ(Both(key++), 1) << int(c.format);
    EXPECT_EQ(info_.uc_BPP, c.bpp);
    EXPECT_EQ(info_.ul_AMask, c.a);
    EXPECT_EQ(info_.ul_RMask, c.r);
    EXPECT_EQ(info_.ul_GMask, c.g);
    EXPECT_EQ(info_.ul_BMask, c.b);
    EXPECT_EQ(Pixels(), Bytes(TEX_PixelBytes(4, 2, c.bpp), 0x5A));
  }
}

// The trailers carry no size here; width, height and depth come from the TGA header. In a
// run-length packet the high bit means repeat and the low seven bits hold the count less one, so
// 0x82 gives three pixels, 9 bytes at 24 bits.
TEST_F(TexFile, TgaImagesCopiedAndRunLengthCoded) {
  Trailer t;
  t.type = 1;
  t.flags = 0x8;
  // Uncompressed 24-bit.
  Add(0x301, textool::TextureFile(textool::TgaData(2, 2, 1, 24, {1, 2, 3, 4, 5, 6}), t));
  // Run-length 32-bit: 0x80 repeats one pixel once, 0x00 copies one pixel,
  // 0x81 repeats one pixel twice.
  Add(0x302, textool::TextureFile(
                 textool::TgaData(10, 4, 1, 32, {0x80, 1, 2, 3, 4, 0x00, 5, 6, 7, 8, 0x81, 9, 9, 9, 9}), t));
  // Run-length 24-bit pixels are 3 bytes.
  Add(0x303, textool::TextureFile(textool::TgaData(10, 3, 1, 24, {0x82, 7, 8, 9}), t));
  // 8-bit with a colour map of 2 entries of 32 bits.
  Add(0x304, textool::TextureFile(textool::TgaData(1, 2, 1, 8, {1, 0}, 2, 32, Words({0xFF0000FFu, 0xFF00FF00u})), t));
  // 16-bit run-length pixels are 2 bytes.
  Add(0x305, textool::TextureFile(textool::TgaData(10, 2, 1, 16, {0x81, 0x1F, 0x80}), t));
  OpenAll();

  ASSERT_EQ(Both(0x301), 1);
  EXPECT_EQ(info_.uc_BPP, 24);
  EXPECT_EQ(info_.ul_AMask, 0u);
  // The mipmap bit 0x8 of the file flags is carried over into the second set of flags.
  EXPECT_EQ(info_.uw_Flags2, TEX_Cuw_SF_Mipmaps);
  EXPECT_EQ(Pixels(), (Bytes{1, 2, 3, 4, 5, 6}));

  ASSERT_EQ(Both(0x302), 1);
  EXPECT_EQ(info_.ul_AMask, 0xFF000000u);
  // The three packets give 1 + 1 + 2 pixels, filling the 4 x 1 image exactly: 16 bytes from 15
  // bytes of packets.
  EXPECT_EQ(Pixels(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9}));

  ASSERT_EQ(Both(0x303), 1);
  EXPECT_EQ(Pixels(), (Bytes{7, 8, 9, 7, 8, 9, 7, 8, 9}));

  ASSERT_EQ(Both(0x304), 1);
  EXPECT_EQ(info_.uc_BPP, 8);
  EXPECT_EQ(info_.w_PaletteColors, 2);
  EXPECT_EQ(info_.uc_PaletteBPE, 32);
  EXPECT_EQ(Pixels(), (Bytes{1, 0}));
  // The colour map goes to a buffer of its own, 2 entries of 4 bytes, and the pixels stay indices
  // into it.
  ASSERT_NE(info_.p_PaletteBuffer, nullptr);
  EXPECT_EQ(Bytes(info_.p_PaletteBuffer, info_.p_PaletteBuffer + 8), Words({0xFF0000FFu, 0xFF00FF00u}));

  ASSERT_EQ(Both(0x305), 1);
  // 16-bit TGA pixels are taken as 1-5-5-5, so the top bit is alpha.
  EXPECT_EQ(info_.ul_AMask, 0x8000u);
  EXPECT_EQ(Pixels(), (Bytes{0x1F, 0x80, 0x1F, 0x80}));
}

// Offset 54 is the 14-byte BMP file header plus the 40-byte info header. The 16-bit image gets
// 5-bit colour masks, while the 8-bit one holds indices and has none.
TEST_F(TexFile, BmpPixelsFromOffset54) {
  Trailer t;
  t.type = 2;
  Add(0x311, textool::TextureFile(textool::BmpData(2, 1, 16, {1, 2, 3, 4}), t));
  Add(0x312, textool::TextureFile(textool::BmpData(1, 1, 8, {7}), t));
  OpenAll();
  ASSERT_EQ(Both(0x311), 1);
  EXPECT_EQ(info_.ul_RMask, 0x7C00u);
  EXPECT_EQ(Pixels(), (Bytes{1, 2, 3, 4}));
  ASSERT_EQ(Both(0x312), 1);
  EXPECT_EQ(info_.ul_RMask, 0u);
  EXPECT_EQ(Pixels(), (Bytes{7}));
}

TEST_F(TexFile, OlderTrailerTakesTypeAndFlagsFromItsFirstWord) {
  Trailer t;
  t.marked = false;
  // The top four bits hold the type and the low bits the flags: 0x10000008 gives type 1 and flags
  // 0x8, as checked below.
  t.oldWord = (1u << 28) | 0x0008;  // TGA, mipmaps
  Add(0x401, textool::TextureFile(textool::TgaData(2, 1, 1, 32, Words({0x01020304u})), t));
  Add(0x402, textool::TextureFile(textool::TgaData(2, 2, 1, 24, {1, 2, 3, 4, 5, 6}), t));
  OpenAll();
  ASSERT_EQ(Header(0x401, 1), 1);  // sizes only is dropped: sizes come from the data
  EXPECT_EQ(info_.uc_FileType, 1);
  EXPECT_EQ(info_.uw_FileFlags, 0x8);
  // With no format in such a trailer, the format follows from the depth of the TGA data, 32 bits
  // here and 24 in the second file.
  EXPECT_EQ(info_.uc_Format, TEX_Format_32);
  EXPECT_EQ(info_.uw_FileWidth, 1);
  EXPECT_EQ(info_.uw_Width, 1);
  ASSERT_EQ(Header(0x402), 1);
  EXPECT_EQ(info_.uc_Format, TEX_Format_24);
  EXPECT_EQ(info_.uw_FileWidth, 2);
  EXPECT_EQ(info_.uw_FileHeight, 1);
}

TEST_F(TexFile, TrailerFlagsFourWithoutStayOrFontReadAsSix) {
  // A 4 becomes 6, and the mipmap bit 0x8 is dropped on the way: 0xC also reads as 0x6. One
  // further bit of 0x200, 0x40 or 0x1 keeps the flags unchanged.
  const struct { u16 in, out; } cases[] = {{0x4, 0x6}, {0xC, 0x6}, {0x204, 0x204}, {0x44, 0x44}, {0x5, 0x5}};
  u32 key = 0x500;
  for (const auto& c : cases) {
    Trailer t;
    t.flags = c.in;
    t.width = t.height = 1;
    Add(key++, textool::TextureFile(Bytes(4, 0), t));
  }
  OpenAll();
  key = 0x500;
  for (const auto& c : cases) {
    ASSERT_EQ(Header(key++, 1), 1);
    EXPECT_EQ(info_.uw_FileFlags, c.out) << c.in;
  }
}

// The trailer and the image data disagree on purpose, 64 x 32 against 2 x 2, so the sizes returned
// show which of them was read.
TEST_F(TexFile, SizesOnlyStopsAfterTheTrailerForImageTypes) {
  Trailer t;
  t.type = 1;
  t.format = 16;
  t.width = 64;
  t.height = 32;
  Add(0x601, textool::TextureFile(textool::TgaData(2, 2, 2, 15, {}), t));  // depth 15 would fail
  OpenAll();
  ASSERT_EQ(Header(0x601, 1), 1);
  EXPECT_EQ(info_.uw_Width, 64);
  EXPECT_EQ(info_.uw_Height, 32);
  // The depth too comes from the trailer, through its device format 16.
  EXPECT_EQ(info_.uc_BPP, 32);
  // The same file fails a full read, which reaches the TGA header and its depth of 15. That proves
  // the first read stopped before the data.
  EXPECT_EQ(Header(0x601, 0), 0);
}

TEST_F(TexFile, BadFilesFailTheRead) {
  Trailer raw;
  raw.width = 4;
  raw.height = 4;
  Trailer zero = raw;
  zero.width = 0;
  Trailer jpeg;
  jpeg.type = 3;
  Trailer eight;
  eight.type = 8;
  Trailer eleven;
  eleven.type = 11;
  Trailer tga;
  tga.type = 1;
  Trailer odd;
  odd.format = 7;  // no depth
  odd.width = odd.height = 2;
  // 4 x 4 pixels at 32 bits need 64 bytes. The next file has all 64 but a width of 0, so only the
  // size can make it fail.
  Add(0x701, textool::TextureFile(Bytes(63, 0), raw));  // one byte short
  Add(0x702, textool::TextureFile(Bytes(64, 0), zero));
  Add(0x703, textool::TextureFile(Bytes(64, 0), jpeg));
  Add(0x704, textool::TextureFile(Bytes(64, 0), eight));
  Add(0x705, textool::TextureFile(Bytes(64, 0), eleven));
  Add(0x706, textool::TextureFile(textool::TgaData(2, 1, 1, 12, {1, 2}), tga));
  // 2 x 2 pixels at 32 bits need 16 bytes and only 3 are there.
  Add(0x707, textool::TextureFile(textool::TgaData(2, 2, 2, 32, {1, 2, 3}), tga));  // truncated
  // The packet announces two copies of a 4-byte pixel but the data ends after 2 of its bytes.
  Add(0x708, textool::TextureFile(textool::TgaData(10, 2, 1, 32, {0x81, 1, 2}), tga));  // truncated packet
  Add(0x709, Bytes(31, 0));                                                          // shorter than a trailer
  Add(0x70A, textool::TextureFile(Bytes(64, 0), odd));
  OpenAll();
  // The last key, 0x7FF, was not added, so a missing file has to fail the same way as a bad one.
  for (u32 key : {0x701u, 0x702u, 0x703u, 0x704u, 0x705u, 0x706u, 0x707u, 0x708u, 0x709u, 0x70Au, 0x7FFu}) {
    EXPECT_EQ(Both(key), 0) << std::hex << key;
    // Some of these fail in the header and some may fail in the pixel read. In either case no
    // partly filled buffer may be left behind.
    EXPECT_EQ(info_.p_Pixels, nullptr) << std::hex << key;
  }
}

// Sizes whose byte counts wrap in 32 bits (width x height x depth) with just
// the wrapped count of bytes present, and sizes beyond the dimension limit:
// each read fails with no pixels, never handing out a buffer shorter than its
// sizes say.
TEST_F(TexFile, SizesBeyondTheBytesPresentOrTheLimitAreRefused) {
  Trailer tga;
  tga.type = 1;
  Trailer bmp;
  bmp.type = 2;
  Trailer raw;  // 32-bit device format
  // 32768 x 32769 x 4 is 4295098368 bytes, which in 32 bits wraps to 131072, the amount of data
  // given to the raw and type 10 files.
  raw.width = 32768;
  raw.height = 32769;
  Trailer compressed;
  compressed.type = 10;
  Trailer procedural;  // pixels made at the stored size
  procedural.type = 5;
  Bytes packets;  // 128 packets of 128 repeated 32-bit pixels: the wrapped 64 KiB
  // The packets decode to 128 x 128 pixels of 4 bytes, 65536 bytes.
  for (int i = 0; i < 128; ++i) textool::Append(packets, {0xFF, 1, 2, 3, 4});
  struct Case {
    u32 key;
    const char* what;
    Bytes file;
  };
  // For 16384 x 16385 at 32 bits it is the bit count that wraps: 8590458880 becomes 524288 bits,
  // or 65536 bytes. Such a file looks complete to 32-bit arithmetic. The file wider than the limit
  // has all its bytes, so only the limit can refuse it. Made pixels are held to a smaller limit:
  // 4097 is refused there although an image may be 16384 wide.
  const Case cases[] = {
      {0x901, "TGA 16384 x 16385 x 32", textool::TextureFile(textool::TgaData(2, 16384, 16385, 32, Bytes(65536, 1)), tga)},
      {0x902, "run-length TGA 16384 x 16385 x 32", textool::TextureFile(textool::TgaData(10, 16384, 16385, 32, packets), tga)},
      {0x903, "BMP 16384 x 16385 x 32", textool::TextureFile(textool::BmpData(16384, 16385, 32, Bytes(65536, 1)), bmp)},
      {0x904, "raw 32768 x 32769 x 32", textool::TextureFile(Bytes(131072, 1), raw)},
      {0x905, "type 10 32768 x 32769 x 32",
       textool::TextureFile(textool::CompressedData(1, 0, 32768, 32769, 0, Bytes(131072, 1)), compressed)},
      {0x906, "TGA wider than the limit", textool::TextureFile(textool::TgaData(2, 16385, 1, 8, Bytes(16385, 1)), tga)},
      {0x908, "procedural 65535 x 65535", textool::TextureFile(textool::ProceduralData(0, 65535, 65535, 0, {}), procedural)},
      {0x909, "procedural 4097 x 1", textool::TextureFile(textool::ProceduralData(0, 4097, 1, 0, {}), procedural)},
  };
  for (const Case& c : cases) Add(c.key, c.file);
  // Exactly 16384 wide with all its bytes, one pixel less than the refused 0x906, so a limit check
  // that is off by one fails here.
  Add(0x907, textool::TextureFile(textool::TgaData(2, 16384, 1, 8, Bytes(16384, 1)), tga));
  OpenAll();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Both(c.key), 0);
    EXPECT_EQ(info_.p_Pixels, nullptr);
  }
  // At the limit the image is read.
  ASSERT_EQ(Both(0x907), 1);
  EXPECT_EQ(Pixels(), Bytes(16384, 1));
}

// A file of two keys leaves the full-colour key at -1, and one too short for two keys leaves them
// all unset but still succeeds. The keys are read even when only sizes are asked for, because this
// type has no image of its own.
TEST_F(TexFile, PalettizedReferencesGiveTheirKeys) {
  Trailer t;
  t.type = 7;
  Add(0x801, textool::TextureFile(textool::PalettizedRefData(0x10, 0x20), t));
  Add(0x802, textool::TextureFile(textool::PalettizedRefData(0x10, 0x20, 0x30), t));
  Add(0x803, textool::TextureFile(Bytes(4, 1), t));
  OpenAll();
  ASSERT_EQ(Header(0x801, 1), 1);
  EXPECT_EQ(info_.l_IndexTexture, 0x10);
  EXPECT_EQ(info_.l_Palette, 0x20);
  EXPECT_EQ(info_.l_FullColor, -1);
  ASSERT_EQ(Header(0x802, 1), 1);
  EXPECT_EQ(info_.l_FullColor, 0x30);
  ASSERT_EQ(Header(0x803, 1), 1);
  EXPECT_EQ(info_.l_IndexTexture, -1);
  EXPECT_EQ(info_.l_Palette, -1);
}

TEST_F(TexFile, CompressedAndIndexedImages) {
  Trailer t;
  t.type = 10;
  // Format 0, 16 x 16 with two mipmap levels: 1024 + 256 + 64 bytes (each
  // level halves, as the device's do).
  Bytes px(1024 + 256 + 64);
  // The value follows the position modulo 256, so a shifted or skipped stretch of data shows
  // unless it is a multiple of 256 bytes.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<u8>(i);
  Add(0x901, textool::TextureFile(textool::CompressedData(1, 0, 16, 16, 2, px), t));
  // Format 11: 4-bit indices, fixed palette, every byte inverted.
  Add(0x902, textool::TextureFile(textool::CompressedData(1, 11, 4, 2, 0, {0x00, 0x0F, 0xF0, 0xFF}), t));
  // Format 1 with its palette key, version 3 (one more header word).
  u32 pal = 0xABCD;
  Add(0x903, textool::TextureFile(textool::CompressedData(3, 1, 2, 2, 0, {1, 2, 3, 4}, &pal), t));
  // Format 5: 8 bytes per 4 x 4 block.
  Add(0x904, textool::TextureFile(textool::CompressedData(1, 5, 8, 4, 0, Bytes(16, 7)), t));
  // Format 12: two buffers of the same size.
  Bytes two(16, 1);
  // Format 12 takes 16 bytes per buffer for 8 x 4 texels. The different fill bytes show which half
  // went where.
  two.insert(two.end(), 16, 2);
  Add(0x905, textool::TextureFile(textool::CompressedData(1, 12, 8, 4, 0, two), t));
  // One byte less than the 1344 that the image and its two mipmap levels need.
  Add(0x906, textool::TextureFile(textool::CompressedData(1, 0, 16, 16, 2, Bytes(1343)), t));  // short
  Add(0x907, textool::TextureFile(textool::CompressedData(0, 0, 0, 0, 0, {}), t));            // empty
  Add(0x908, textool::TextureFile(textool::CompressedData(1, 13, 4, 4, 0, Bytes(64, 9)), t));  // unknown format
  OpenAll();

  ASSERT_EQ(Both(0x901), 1);
  EXPECT_EQ(info_.uc_Format, TEX_Format_32);
  EXPECT_EQ(info_.ul_MipmapCount, 2u);
  EXPECT_EQ(info_.uw_Flags2, TEX_Cuw_SF_Mipmaps);
  // Compares all three levels; Pixels() would stop after the 1024 bytes of the first.
  EXPECT_EQ(Bytes(info_.p_Pixels, info_.p_Pixels + px.size()), px);

  ASSERT_EQ(Both(0x902), 1);
  EXPECT_EQ(info_.uc_Format, TEX_Format_Index4);
  EXPECT_EQ(info_.uc_BPP, 4);
  EXPECT_EQ(info_.l_Palette, 0x2400202A);
  // The inverted bytes: 00 gives FF, 0F gives F0, F0 gives 0F and FF gives 00.
  EXPECT_EQ(Pixels(), (Bytes{0xFF, 0xF0, 0x0F, 0x00}));

  ASSERT_EQ(Both(0x903), 1);
  EXPECT_EQ(info_.uc_Format, TEX_Format_Index8);
  EXPECT_EQ(info_.l_Palette, 0xABCD);
  // Had the extra header word of version 3 not been skipped, the key and the indices would be read
  // from the wrong place.
  EXPECT_EQ(Pixels(), (Bytes{1, 2, 3, 4}));

  ASSERT_EQ(Both(0x904), 1);
  EXPECT_EQ(info_.uc_Format, TEX_Format_Block4);
  // 8 x 4 texels are two blocks of 4 x 4, hence 16 bytes.
  EXPECT_EQ(Bytes(info_.p_Pixels, info_.p_Pixels + 16), Bytes(16, 7));

  ASSERT_EQ(Both(0x905), 1);
  ASSERT_NE(info_.p_Pixels2, nullptr);
  EXPECT_EQ(Bytes(info_.p_Pixels, info_.p_Pixels + 16), Bytes(16, 1));
  EXPECT_EQ(Bytes(info_.p_Pixels2, info_.p_Pixels2 + 16), Bytes(16, 2));

  EXPECT_EQ(Both(0x906), 0);
  // The empty image and a format above 12 read nothing, successfully.
  for (u32 key : {0x907u, 0x908u}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(Both(key), 1);
    EXPECT_EQ(info_.p_Pixels, nullptr);
    EXPECT_EQ(info_.p_Pixels2, nullptr);
  }
}

// Each indexed format of a type-10 image: 4 or 8 bits per texel, and the
// palette its header names (formats 1 and 2) or its fixed palette.
TEST_F(TexFile, EachIndexedFormatGivesItsDepthAndPalette) {
  struct Case {
    u32 format;
    u8 bits;
    u32 palette;
  };
  const Case cases[] = {{1, 8, 0x7001},          {2, 4, 0x7002},          {3, 8, 0x24001BFE}, {4, 8, 0x24001BFF},
                        {8, 4, 0x24002029},      {9, 4, 0x2400202B},      {10, 8, 0x24002028}, {11, 4, 0x2400202A}};
  Trailer t;
  t.type = 10;
  const Bytes px = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  for (const Case& c : cases) {
    // Only formats 1 and 2 store a palette key. A key of 0 makes the writer receive a null pointer
    // for the others, whose palettes are fixed by the format number alone.
    const u32 key = c.format == 1 || c.format == 2 ? 0x7000 + c.format : 0;
    // 4 x 2 texels: 4 bytes at 4 bits, all 8 at 8 bits.
    const Bytes data(px.begin(), px.begin() + (c.bits == 4 ? 4 : 8));
    Add(0x920 + c.format, textool::TextureFile(textool::CompressedData(1, c.format, 4, 2, 0, data, key ? &key : nullptr), t));
  }
  OpenAll();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_EQ(Both(0x920 + c.format), 1);
    EXPECT_EQ(info_.uc_BPP, c.bits);
    EXPECT_EQ(info_.uc_Format, c.bits == 4 ? TEX_Format_Index4 : TEX_Format_Index8);
    EXPECT_EQ(static_cast<u32>(info_.l_Palette), c.palette);
    Bytes expected(px.begin(), px.begin() + (c.bits == 4 ? 4 : 8));
    // Format 11 alone is stored inverted, so its first byte 0x12 is expected as 0xED. The other
    // formats must come through unchanged.
    if (c.format == 11)
      for (u8& b : expected) b = static_cast<u8>(~b);
    EXPECT_EQ(Pixels(), expected);
  }
}

// Reading the header is enough to list the frames, even with sizes only. The result word packs the
// frame count in its low byte and the file's first value in the top 16 bits: 2 and 30 give
// 0x001E0002.
TEST_F(TexFile, AnimatedFilesListTheirFrames) {
  Trailer t;
  t.type = 9;
  Add(0xA01, textool::TextureFile(textool::AnimatedData(30, {{0x11, 5}, {0x12, 7}}), t));
  OpenAll();
  ASSERT_EQ(Header(0xA01, 1), 1);
  EXPECT_TRUE(info_.uw_ReadFlags & TEX_Cuw_RF_Made);
  EXPECT_EQ(info_.ul_Result1 & 0xFF, 2u);
  EXPECT_EQ(info_.ul_Result1 >> 16, 30u);
  auto* frames = static_cast<TEX_tdst_AnimFrame*>(info_.p_Result2);
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames[1].ul_Key, 0x12u);
  EXPECT_EQ(frames[1].w_Duration, 7);
  // A fresh frame has no texture slot yet, marked by -1.
  EXPECT_EQ(frames[1].w_Slot, -1);
  MEM_Free(frames);
  // The test has freed the list itself, so the pointer is cleared and nothing later meets freed
  // memory through it.
  info_.p_Result2 = nullptr;
}

TEST_F(TexFile, ProceduralFilesWithoutDataAre128Square) {
  Trailer t;
  t.type = 5;
  // The data is empty but the trailer is still there, so this is a valid file that falls back to
  // 128 x 128.
  Add(0xB01, textool::TextureFile({}, t));
  Add(0xB02, textool::TextureFile(textool::ProceduralData(1, 64, 32, 2, {1, 2, 3}), t));
  OpenAll();
  ASSERT_EQ(Header(0xB01, 1), 1);
  EXPECT_EQ(info_.uw_Width, 128);
  EXPECT_EQ(info_.uw_Height, 128);
  EXPECT_EQ(info_.uc_TargetBPP, 32);
  EXPECT_EQ(info_.ul_Result1, 0u);
  ASSERT_EQ(Header(0xB02, 1), 1);
  EXPECT_EQ(info_.uw_Width, 64);
  EXPECT_EQ(info_.uw_Height, 32);
  // The writer's fourth argument lands in the low half and its first in the high half: 2 and 1
  // give 0x00010002.
  EXPECT_EQ(info_.ul_Result1, 2u | (1u << 16));
  // The flag is set by the read, since this test puts no flags in the trailer.
  EXPECT_TRUE(info_.uw_FileFlags & TEX_Cuw_FF_StayPalettized);
}

// The file's length alone decides the colour count and whether alpha is stored: 48 or 64 bytes for
// 16 colours, 768 or 1024 for 256. Three-byte entries get alpha 0xFF. Without the swap, 0x80112233
// comes out as 0x80332211. In the flags, 0x01 marks 16 colours, 0x02 marks alpha, and 0x18 is
// common to these good reads.
TEST_F(TexFile, PaletteFilesBySize) {
  const std::vector<u32> c16 = {0x80112233u, 0x01445566u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<u32> c256(256, 0);
  c256[0] = 0x80112233u;
  c256[255] = 0x7FAABBCCu;
  struct Case {
    Bytes file;
    u8 swap;
    u16 flags;
    u32 first, last;
    u32 lastIndex;
  };
  Bytes c256x4 = textool::PaletteFile(c256, 4);
  Bytes long256 = c256x4;
  // The filler after the 1024 colour bytes must be ignored; entry 255 is still expected from bytes
  // 1020 to 1023.
  long256.resize(2176, 0xEE);
  Bytes c16x4pad = textool::PaletteFile(c16, 4);
  // 256 bytes are read as 16 colours and padding, not as 64 colours.
  c16x4pad.resize(256, 0xEE);
  const std::vector<Case> cases = {
      {textool::PaletteFile(c16, 3), 0, 0x19, 0xFF332211u, 0xFF000000u, 15},
      {textool::PaletteFile(c16, 3), 1, 0x19, 0xFF112233u, 0xFF000000u, 15},
      {textool::PaletteFile(c16, 4), 0, 0x1B, 0x80332211u, 0x00000000u, 15},
      {textool::PaletteFile(c16, 4), 1, 0x1B, 0x80112233u, 0x00000000u, 15},
      {c16x4pad, 0, 0x1B, 0x80332211u, 0, 15},
      {textool::PaletteFile(c256, 3), 0, 0x18, 0xFF332211u, 0xFFCCBBAAu, 255},
      {c256x4, 1, 0x1A, 0x80112233u, 0x7FAABBCCu, 255},
      {long256, 0, 0x1A, 0x80332211u, 0x7FCCBBAAu, 255},
  };
  for (size_t i = 0; i < cases.size(); ++i) Add(0xC00 + static_cast<u32>(i), cases[i].file);
  // 100 bytes match none of the accepted lengths.
  Add(0xCFF, Bytes(100, 0));
  OpenAll();
  for (size_t i = 0; i < cases.size(); ++i) {
    i16 slot = TEX_AddPalette(0xC00 + static_cast<u32>(i), 0);
    TEX_tdst_Palette* p = TEX_GetPalette(slot);
    TEX_LoadPaletteFile(p, cases[i].swap);
    EXPECT_EQ(p->uw_Flags, cases[i].flags) << i;
    ASSERT_NE(p->pul_Colors.get(), nullptr) << i;
    EXPECT_EQ(p->pul_Colors.get()[0], cases[i].first) << i;
    EXPECT_EQ(p->pul_Colors.get()[cases[i].lastIndex], cases[i].last) << i;
  }
  i16 bad = TEX_AddPalette(0xCFF, 0);
  TEX_LoadPaletteFile(TEX_GetPalette(bad), 0);
  // An exact comparison: the bad-size mark stands alone, with neither a loaded mark nor a colour
  // count, and no colours are allocated.
  EXPECT_EQ(TEX_GetPalette(bad)->uw_Flags, TEX_Cuw_PalBadSize);
  EXPECT_EQ(TEX_GetPalette(bad)->pul_Colors.get(), nullptr);
}

// A palette decoded again takes the flags of what it reads now: the
// 16-colour, alpha and bad-size marks of an earlier read go.
TEST(TexPalette, ADecodeReplacesTheMarksOfTheEarlierRead) {
  // As long as the largest case; the shorter ones use its front part.
  const u8 colours[1024] = {};
  struct Case {
    u32 size;
    u16 marks;
  };
  const Case cases[] = {{48, TEX_Cuw_Pal16}, {64, TEX_Cuw_Pal16 | TEX_Cuw_PalAlpha}, {768, 0}, {1024, TEX_Cuw_PalAlpha}};
  const u16 all = TEX_Cuw_Pal16 | TEX_Cuw_PalAlpha | TEX_Cuw_PalBadSize;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    TEX_tdst_Palette p = {};
    constexpr u16 kOther = 0x20;
    // Starts with all three marks set, which no single read can give, so each case has some to
    // clear.
    p.uw_Flags = all | kOther;
    ASSERT_EQ(TEX_DecodePalette(&p, colours, c.size, 0), 1);
    EXPECT_EQ(p.uw_Flags & all, c.marks);
    EXPECT_EQ(p.uw_Flags & TEX_Cuw_PalLoaded, TEX_Cuw_PalLoaded);
    EXPECT_TRUE(p.uw_Flags & kOther);  // other bits stay
    // This palette is a local one outside the palette list, so the test gives its colours back
    // itself on each turn.
    MEM_Free(p.pul_Colors.get());
  }
}

// A character's row is its code less 32, so codes 32 to 255 fit and 255 is row 223.
TEST_F(TexFile, FontDescriptorsFillTheFontRows) {
  STR_tdst_Font font = {};
  font.uw_TexWidth = 256;
  font.uw_TexHeight = 128;
  Bytes good = textool::FontDescFile({{65, 0.25f, 0.5f, 0.375f, 0.625f}, {255, 0.0f, 0.0f, 1.0f, 1.0f}});
  ASSERT_EQ(TEX_ParseFontDesc(&font, good.data(), static_cast<u32>(good.size())), 1);
  const STR_tdst_FontRow& a = font.ast_Row[65 - 32];
  // The left and top edges move in by half a texel of the font's texture, while the right and
  // bottom edges stay as stored. Here 0.25 becomes 0.251953125. These values are exact in binary,
  // so plain equality works.
  EXPECT_EQ(a.f_U0, 0.25f + 0.5f / 256.0f);
  EXPECT_EQ(a.f_U1, 0.375f);
  EXPECT_EQ(a.f_V0, 0.5f + 0.5f / 128.0f);
  EXPECT_EQ(a.f_V1, 0.625f);
  EXPECT_EQ(font.ast_Row[255 - 32].f_U1, 1.0f);

  // A code of 31, or a missing end mark, fails the whole file.
  STR_tdst_Font other = {};
  const Bytes bad[] = {
      textool::FontDescFile({{65, 0.25f, 0.5f, 0.375f, 0.625f}, {31, 0, 0, 1, 1}}),
      textool::FontDescFile({{65, 0.25f, 0.5f, 0.375f, 0.625f}, {256, 0, 0, 1, 1}}),
      textool::FontDescFile({{65, 0.25f, 0.5f, 0.375f, 0.625f}}, false),
      Bytes{'F', 'O', 'N', 'T', 'D', 'E', 'S'},
      Bytes{'F', 'O', 'N', 'T', 'X', 'E', 'S', 'C', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
  };
  // One record serves all the bad files, because a failed parse must write nothing to it.
  for (const Bytes& b : bad) {
    EXPECT_EQ(TEX_ParseFontDesc(&other, b.data(), static_cast<u32>(b.size())), 0);
    // In the first three files a good row for 65 comes before the fault. A parser that stored rows
    // as it went would leave 0.375 here.
    EXPECT_EQ(other.ast_Row[65 - 32].f_U1, 0.0f);
  }
}

TEST_F(TexFile, AFontTextureSetsUpItsFontRecord) {
  Trailer t;
  t.flags = TEX_Cuw_FF_Font;
  t.width = 2;
  // The small size makes the half-texel shift large: with a width of 2 it is 0.25, so the stored
  // 0.5 is expected as 0.75. That also shows the texture's size reached the record before the
  // descriptor was applied.
  t.height = 2;
  t.format = 64;
  t.fontDescKey = 0xD00;
  Add(0xD01, textool::TextureFile(Bytes(4, 1), t));
  Add(0xD00, textool::FontDescFile({{66, 0.5f, 0.5f, 1.0f, 1.0f}}));
  OpenAll();
  ASSERT_EQ(Both(0xD01), 1);
  ASSERT_EQ(STR_gl_NumberOfFonts, 1);
  STR_tdst_Font& f = STR_gast_Font[0];
  EXPECT_EQ(f.ul_TextureKey, 0xD01u);
  EXPECT_EQ(f.ul_SecondKey, 0u);
  EXPECT_EQ(f.uw_TexWidth, 2);
  EXPECT_EQ(f.ast_Row[66 - 32].f_U0, 0.75f);
  // Reading it again reuses the record.
  ASSERT_EQ(TEX_ReadPixels(0xD01, &info_), 1);
  EXPECT_EQ(STR_gl_NumberOfFonts, 1);
}

// All the records carry the same outer key 0x999, so a match can come only from the key at the
// start of each record's data. The read of 0xE01 has to pass over 0x998 first, and the palette is
// then taken from the record that follows. The reads keep the order of the records.
TEST_F(TexFile, SpeedModeTakesStreamFilesUntilTheKey) {
  constexpr u32 kWorld = 0x3A001234u;
  Trailer t;
  t.width = 1;
  t.height = 1;
  std::vector<bigtool::StreamRecord> records = {
      {0x999, textool::TextureStreamFile(0x998, Words({0x1}), t)},
      {0x999, textool::TextureStreamFile(0xE01, Words({0xCAFEBABEu}), t)},
      {0x999, textool::PaletteFile(std::vector<u32>(16, 0), 3)},
  };
  // The palette record starts with its key.
  Bytes pal;
  bigtool::PutU32(pal, 0xE02);
  textool::Append(pal, textool::PaletteFile(std::vector<u32>(16, 0xFF0000FFu), 3));
  // Replaces the third record's data, which so far held a palette without its leading key.
  records.back().data = pal;
  b_.AddFile(kWorld, bigtest::Text("world"));
  b_.AddFile(bigtool::StreamKeyFor(kWorld, false),
             bigtool::CompressedStreamFile(bigtool::StreamRecords(records), bigtool::BlockMode::kBest));
  OpenAll();
  // Needs the open bigfile, since the stream file is found there under a key derived from the
  // world's key.
  LOA_BeginSpeedMode(kWorld, 0);
  ASSERT_TRUE(LOA_IsSpeedMode());
  ASSERT_EQ(Header(0xE01), 1);
  EXPECT_EQ(info_.uc_Format, 16);
  // After a match the fetch key is back at its idle value and the key check is on again, so the
  // next read starts clean.
  EXPECT_EQ(LOA_gi_FetchKey, 0xFFFFFFFFu);
  EXPECT_EQ(LOA_gb_SkipKeyCheck, 0);
  i16 slot = TEX_AddPalette(0xE02, 0);
  TEX_LoadPaletteFile(TEX_GetPalette(slot), 0);
  EXPECT_EQ(TEX_GetPalette(slot)->uw_Flags, 0x19);
  // The stored 0xFF0000FF comes out with its lowest and third bytes exchanged, as for palettes
  // read without the swap.
  EXPECT_EQ(TEX_GetPalette(slot)->pul_Colors.get()[3], 0xFFFF0000u);
  LOA_EndSpeedMode();
}

}  // namespace

}  // namespace file_test

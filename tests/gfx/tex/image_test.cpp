// Image files held in memory (TGA and BMP) decoded to ARGB pixels, top row
// first: files from the tools' writers, a few written byte by byte, and
// damaged headers whose sizes do not fit the bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/tex/tex_file.h"
#include "support/damage.h"
#include "tex/tex_writer.h"

namespace image_test {

namespace {

using bigtool::Bytes;

// Keeps the decoder's return value next to the image it filled, so a test can check both after one
// call.
struct Decoded {
  i32 ok;
  TEX_tdst_Image image;
};

// The result is value-initialised first, so after a refusal the image shows only what the decoder
// itself left there.
Decoded Decode(const Bytes& file) {
  Decoded d{};
  d.ok = TEX_DecodeImage(file.data(), static_cast<u32>(file.size()), &d.image);
  return d;
}

// The writer takes no descriptor, so byte 17, the last of the 18-byte header, is patched
// afterwards. Its low four bits count alpha bits, 0x10 means right to left and 0x20 means top row
// first; the default 0 therefore stores the bottom row first.
Bytes Tga(u8 type, u16 w, u16 h, u8 bpp, const Bytes& pixels, u8 descriptor = 0, u16 mapLength = 0, u8 mapBits = 0,
          const Bytes& map = {}) {
  Bytes out = textool::TgaData(type, w, h, bpp, pixels, mapLength, mapBits, map);
  out[17] = descriptor;
  return out;
}

struct Case {
  const char* what;
  Bytes file;
  u32 width, height;
  std::vector<u32> pixels;  // top row first
};

TEST(TexImage, DecodesTgaAndBmpTopRowFirst) {
  // Colour-mapped TGA whose map starts at index 1.
  Bytes mapped = Tga(1, 2, 1, 8, {1, 2}, 0x20, 2, 24, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
  // Bytes 3 and 4 hold the index of the first stored map entry. With 1 there, pixel values 1 and 2
  // pick the first and second stored colours.
  mapped[3] = 1;
  // An identification field of 3 bytes before the pixels.
  Bytes withId = Tga(2, 1, 1, 24, {0, 0, 0, 1, 2, 3}, 0x20);
  // Byte 0 is the length of the identification field, so the three zeros passed as pixel data
  // become that field and 1, 2, 3 is the only pixel.
  withId[0] = 3;
  // Colours are stored blue first: 1, 2, 3, 0x40 reads as 0x40030201, and formats without alpha
  // get 0xFF. The 16-bit words are little-endian: 0x801F is alpha 1 with full blue, 0x03E0 is
  // alpha 0 with full green. In the run-length case 0x81 repeats one pixel twice and 0x00
  // introduces one literal pixel. In the 8-bit BMP, index 7 lies beyond the two palette colours
  // and gives opaque black.
  const Case cases[] = {
      {"TGA 32-bit, bottom row first", Tga(2, 1, 2, 32, {1, 2, 3, 0x40, 5, 6, 7, 0x80}), 1, 2, {0x80070605u, 0x40030201u}},
      {"TGA 32-bit, top row first", Tga(2, 1, 2, 32, {1, 2, 3, 0x40, 5, 6, 7, 0x80}, 0x20), 1, 2,
       {0x40030201u, 0x80070605u}},
      {"TGA right to left", Tga(2, 2, 1, 24, {1, 2, 3, 4, 5, 6}, 0x30), 2, 1, {0xFF060504u, 0xFF030201u}},
      {"TGA identification skipped", withId, 1, 1, {0xFF030201u}},
      {"TGA colour map from index 1", mapped, 2, 1, {0xFF302010u, 0xFF605040u}},
      {"TGA grey", Tga(3, 2, 1, 8, {0x00, 0x7F}, 0x20), 2, 1, {0xFF000000u, 0xFF7F7F7Fu}},
      {"TGA 16-bit with an alpha bit", Tga(2, 2, 1, 16, {0x1F, 0x80, 0xE0, 0x03}, 0x21), 2, 1,
       {0xFF0000FFu, 0x0000FF00u}},
      {"TGA 16-bit without alpha bits", Tga(2, 1, 1, 16, {0x00, 0x7C}, 0x20), 1, 1, {0xFFFF0000u}},
      {"TGA run-length 24-bit", Tga(10, 3, 1, 24, {0x81, 1, 2, 3, 0x00, 9, 8, 7}, 0x20), 3, 1,
       {0xFF030201u, 0xFF030201u, 0xFF070809u}},
      {"BMP 24-bit, rows padded, bottom row first",
       textool::BmpFile(1, 2, 24, {1, 2, 3, 0, 4, 5, 6, 0}), 1, 2, {0xFF060504u, 0xFF030201u}},
      {"BMP 24-bit, top row first", textool::BmpFile(1, -2, 24, {1, 2, 3, 0, 4, 5, 6, 0}), 1, 2,
       {0xFF030201u, 0xFF060504u}},
      {"BMP 32-bit is opaque", textool::BmpFile(1, 1, 32, {1, 2, 3, 4}), 1, 1, {0xFF030201u}},
      {"BMP 16-bit", textool::BmpFile(1, 1, 16, {0x1F, 0x00, 0, 0}), 1, 1, {0xFF0000FFu}},
      {"BMP 8-bit with a palette", textool::BmpFile(3, 1, 8, {1, 0, 7, 0}, {0x112233, 0x445566}), 3, 1,
       {0xFF445566u, 0xFF112233u, 0xFF000000u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = Decode(c.file);
    ASSERT_EQ(d.ok, 1);
    EXPECT_EQ(d.image.ul_Width, c.width);
    EXPECT_EQ(d.image.ul_Height, c.height);
    EXPECT_EQ(d.image.aul_Pixels, c.pixels);
  }
}

// These bytes bypass the textool writers, so a mistake shared by writer and decoder would still
// show here.
TEST(TexImage, HandWrittenFilesDecode) {
  // 18-byte TGA header: no id, no map, type 2, 1 x 1, 32 bits, top first.
  const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x28, 0xAA, 0xBB, 0xCC, 0xDD};
  Decoded d = Decode(tga);
  ASSERT_EQ(d.ok, 1);
  EXPECT_EQ(d.image.aul_Pixels, std::vector<u32>{0xDDCCBBAAu});
  // "BM", file size 58, reserved, pixels at 54; info header 40, 1 x 1, one
  // plane, 24 bits, no compression; one row of 3 bytes padded to 4.
  const Bytes bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                     24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     0x10, 0x20, 0x30, 0};
  d = Decode(bmp);
  ASSERT_EQ(d.ok, 1);
  EXPECT_EQ(d.image.aul_Pixels, std::vector<u32>{0xFF302010u});
}

// Overwrites four bytes at the offset in little-endian order: 0x40000000 becomes 00 00 00 40. The
// bytes are taken by value, so the source file stays intact and calls can be nested; at + 3 must
// lie inside the buffer.
Bytes WithWord(Bytes b, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
  return b;
}

// Several sizes are chosen to wrap: 2^30 pixels of 24 bits are 6 x 2^32 bits, and 65536 x 65536 is
// 2^32 pixels, both 0 in 32 bits. A height of -2^31 has no positive 32-bit counterpart. Others
// miss narrowly: 2 x 2 x 4 needs 16 bytes and gets 15, and packet 0x82 yields three pixels for a
// row of four.
TEST(TexImage, HeadersWhoseSizesDoNotFitAreRefused) {
  // A row of two 24-bit pixels takes 6 bytes, padded to 8, so two rows need exactly these 16
  // bytes.
  const Bytes bmp = textool::BmpFile(2, 2, 24, Bytes(16, 1));
  const Bytes bmp8 = textool::BmpFile(4, 1, 8, Bytes(4, 0), {0x010203});
  // 16384 x 16384 x 32 bits is 2^33: counted in 32 bits it wraps to 0.
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"TGA 16384 x 16384 x 32 over 64 bytes", Tga(2, 16384, 16384, 32, Bytes(64, 1))},
      {"run-length TGA 16384 x 16384 x 32 over 64 bytes", Tga(10, 16384, 16384, 32, Bytes(64, 0xFF))},
      {"TGA 65535 x 65535", Tga(2, 65535, 65535, 8, Bytes(64, 1))},
      {"TGA of width 0", Tga(2, 0, 4, 32, Bytes(64, 1))},
      {"TGA one byte short", Tga(2, 2, 2, 32, Bytes(15, 1))},
      {"TGA run-length packets stop early", Tga(10, 4, 1, 32, {0x82, 1, 2, 3, 4})},
      {"TGA colour map larger than the file", Tga(1, 1, 1, 8, {0}, 0, 0xFFFF, 32)},
      {"TGA colour map of 8-bit entries", Tga(1, 1, 1, 8, {0}, 0, 1, 8, {5})},
      {"TGA of 12 bits", Tga(2, 1, 1, 12, Bytes(4, 1))},
      {"TGA type 4", Tga(4, 1, 1, 32, Bytes(4, 1))},
      {"TGA header cut", Bytes(17, 0)},
      {"BMP width 0x40000000 (stride wraps in 32 bits)", WithWord(bmp, 18, 0x40000000u)},
      {"BMP 65536 x 65536", WithWord(WithWord(bmp, 18, 65536), 22, 65536)},
      {"BMP height -2^31", WithWord(bmp, 22, 0x80000000u)},
      {"BMP negative width", WithWord(bmp, 18, 0xFFFFFFFEu)},
      {"BMP pixels past the end", WithWord(bmp, 10, 0xFFFFFFF0u)},
      {"BMP info header past the end", WithWord(bmp, 14, 0xFFFFFFF0u)},
      {"BMP compressed", WithWord(bmp, 30, 1)},
      {"BMP palette of 2^30 colours", WithWord(bmp8, 46, 0x40000000u)},
      {"BMP one byte short", Bytes(bmp.begin(), bmp.end() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = Decode(c.file);
    EXPECT_EQ(d.ok, 0);
    // A refusal must leave no pixels behind, even when the decoder gives up partway through the
    // data.
    EXPECT_TRUE(d.image.aul_Pixels.empty());
  }
  TEX_tdst_Image none;
  // A null pointer is refused even though the size claims 100 bytes.
  EXPECT_EQ(TEX_DecodeImage(nullptr, 100, &none), 0);
}

TEST(TexImage, DamagedCopiesDecodeOrAreRefused) {
  // The run-length file holds one repeated and one literal packet: 0x83 covers the first four
  // pixels, 0x03 the other four with 12 bytes.
  const Bytes valid[] = {
      Tga(2, 3, 2, 32, Bytes(24, 7), 0x28),
      Tga(10, 4, 2, 24, {0x83, 1, 2, 3, 0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
      Tga(1, 2, 2, 8, {0, 1, 1, 0}, 0, 2, 16, {0x1F, 0x80, 0xE0, 0x03}),
      textool::BmpFile(3, -2, 24, Bytes(24, 5)),
      textool::BmpFile(4, 2, 8, Bytes(8, 1), {0x102030, 0x405060}),
  };
  for (size_t f = 0; f < std::size(valid); ++f) {
    for (const test::Damaged& d : test::DamagedCopies(valid[f], 0x1A6u + static_cast<u32>(f), 64, 96)) {
      SCOPED_TRACE("file " + std::to_string(f) + ": " + d.what);
      Decoded r = Decode(d.bytes);
      // Damage may hit only pixel bytes or still describe a picture that fits, so success is
      // allowed. Either way the pixel count must agree with the reported size.
      if (r.ok) EXPECT_EQ(r.image.aul_Pixels.size(), static_cast<size_t>(r.image.ul_Width) * r.image.ul_Height);
      else EXPECT_TRUE(r.image.aul_Pixels.empty());
    }
  }
}

}  // namespace

}  // namespace image_test

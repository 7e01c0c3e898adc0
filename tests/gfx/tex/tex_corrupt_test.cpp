// Texture files, palette files and font descriptors read from damaged
// copies of valid files: each read succeeds or fails, never past its data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/big_fixture.h"
#include "support/damage.h"
#include "tex/tex_writer.h"
#include "tex_fixture.h"

namespace tex_corrupt_test {

namespace {

using bigtool::BigFileBuilder;
using bigtool::Bytes;
using textool::Trailer;

// Holds the one file info that the texture test reuses for every damaged copy, next to the texture
// list and display context of env_. The base fixture comes up first and goes down last.
class TexCorrupt : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    env_.Up();
  }
  // Frees what the last read left in info_ before the list and the base fixture are taken down.
  void TearDown() override {
    TEX_FreeInfoBuffers(&info_);
    env_.Down();
    BigTest::TearDown();
  }
  textest::TexListEnv env_;
  TEX_tdst_FileInfo info_ = {};
};

Trailer Type(u8 type, u8 format = 16, u16 w = 0, u16 h = 0) {
  Trailer t;
  t.type = type;
  t.format = format;
  t.width = w;
  t.height = h;
  return t;
}

TEST_F(TexCorrupt, DamagedTextureFilesReadOrFail) {
  // 64 bytes: 4 x 4 texels of 4 bytes. The values wrap at 256, so byte 37 (259) becomes 3.
  Bytes px4(4 * 4 * 4);
  for (size_t i = 0; i < px4.size(); ++i) px4[i] = static_cast<u8>(i * 7);
  u32 pal = 0xABCD;
  const Bytes valid[] = {
      textool::TextureFile(px4, Type(6, 16, 4, 4)),
      textool::TextureFile(textool::TgaData(2, 2, 2, 32, Bytes(16, 3)), Type(1)),
      textool::TextureFile(textool::TgaData(10, 4, 1, 32, {0x83, 1, 2, 3, 4}), Type(1)),
      textool::TextureFile(textool::BmpData(2, 2, 24, Bytes(16, 9)), Type(2)),
      textool::TextureFile(textool::PalettizedRefData(0x11, 0x12, 0x13), Type(4)),
      textool::TextureFile(textool::AnimatedData(30, {{0x21, 2}, {0x22, 3}}), Type(5)),
      textool::TextureFile(textool::ProceduralData(0, 8, 8, 1, Bytes(8, 1)), Type(7)),
      textool::TextureFile(textool::CompressedData(1, 0, 16, 16, 2, Bytes(1024 + 256 + 256, 5)), Type(10)),
      textool::TextureFile(textool::CompressedData(3, 1, 2, 2, 0, {1, 2, 3, 4}, &pal), Type(10)),
      textool::TextureFile(textool::CompressedData(1, 12, 8, 4, 0, Bytes(32, 2)), Type(10)),
  };
  struct Variant {
    u32 key;
    std::string what;
  };
  std::vector<Variant> variants;
  BigFileBuilder b;
  u32 key = 0x1000;
  // Every copy gets its own key, counted up from 0x1000, and all go into one bigfile that is
  // opened once. The variants list keeps key and description together for the read loop below.
  for (size_t f = 0; f < std::size(valid); ++f) {
    // The second argument changes with the file, 0x7E0 for the first and 0x7E1 for the next.
    for (test::Damaged& d : test::DamagedCopies(valid[f], 0x7E0u + static_cast<u32>(f), 48, 40)) {
      b.AddFile(key, d.bytes);
      variants.push_back({key++, "file " + std::to_string(f) + ": " + d.what});
    }
  }
  Open(b);
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    // Must come before the reset: clearing info_ first would lose the pointers to the previous
    // copy's buffers.
    TEX_FreeInfoBuffers(&info_);
    info_ = {};
    // Pixels are read only after the header was accepted. A read can also succeed with no pixels,
    // hence the last check.
    if (TEX_ReadHeader(v.key, &info_, 0) && TEX_ReadPixels(v.key, &info_) && info_.p_Pixels) {
      // What a successful read hands out is as long as its sizes say.
      const u64 bytes = TEX_PixelBytes(info_.uw_Width, info_.uw_Height, info_.uc_BPP);
      // Volatile keeps the compiler from dropping the reads, so a buffer shorter than its sizes
      // claim is really overrun here, where a memory checker can report it.
      volatile u8 sum = 0;
      for (u64 i = 0; i < bytes; ++i) sum = sum + info_.p_Pixels[i];
    }
  }
}

TEST_F(TexCorrupt, DamagedPalettesAndFontDescriptorsDecodeOrAreRefused) {
  std::vector<u32> c16(16, 0x80112233u);
  std::vector<u32> c256(256, 0x7FAABBCCu);
  const Bytes palettes[] = {textool::PaletteFile(c16, 3), textool::PaletteFile(c256, 4)};
  for (const Bytes& valid : palettes) {
    for (const test::Damaged& d : test::DamagedCopies(valid, 0x9A1u, 64, 64)) {
      SCOPED_TRACE(d.what);
      TEX_tdst_Palette p = {};
      // The result is judged by pul_Colors alone: null means there is nothing to check or free.
      TEX_DecodePalette(&p, d.bytes.data(), static_cast<u32>(d.bytes.size()), 1);
      if (p.pul_Colors) {
        // The flag set by the decoder, not the damaged file's length, decides how many colours
        // must be readable.
        u32 n = (p.uw_Flags & TEX_Cuw_Pal16) ? 16 : 256;
        volatile u32 sum = 0;
        for (u32 i = 0; i < n; ++i) sum = sum + p.pul_Colors.get()[i];
        MEM_Free(p.pul_Colors.get());
      }
    }
  }
  Bytes font = textool::FontDescFile({{65, 0.25f, 0.5f, 0.375f, 0.625f}, {255, 0, 0, 1, 1}, {40, 0, 0, 0.5f, 0.5f}});
  for (const test::Damaged& d : test::DamagedCopies(font, 0xF0Du, 64, 96)) {
    SCOPED_TRACE(d.what);
    STR_tdst_Font f = {};
    f.uw_TexWidth = 64;
    f.uw_TexHeight = 64;
    // No result is expected, since a damaged descriptor may parse or not; the call only has to
    // return without a fault.
    TEX_ParseFontDesc(&f, d.bytes.data(), static_cast<u32>(d.bytes.size()));
  }
}

}  // namespace

}  // namespace tex_corrupt_test

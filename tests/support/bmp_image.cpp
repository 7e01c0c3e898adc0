/*
 * Checks the header fields a BMP keeps at fixed offsets, then copies the stored rows into an
 * image; out is touched only after the last check has passed.
 */
#include "support/bmp_image.h"

#include "platform/types.h"

namespace test {

namespace {

// Little-endian, assembled from the highest byte down. There is no bounds check here: the 54-byte
// minimum covers the offsets used.
u32 Word(const std::string& s, size_t at) {
  u32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<u8>(s[at + i]);
  return v;
}

}  // namespace

bool DecodeBmp(const std::string& s, Image* out) {
  if (s.size() < 54 || s[0] != 'B' || s[1] != 'M') return false;
  const u32 offset = Word(s, 10);
  const i32 width = static_cast<i32>(Word(s, 18));
  i32 height = static_cast<i32>(Word(s, 22));
  const u32 bpp = Word(s, 28) & 0xFFFF;
  if (width <= 0 || width > 1 << 15 || height == 0 || height < -(1 << 15) || height > 1 << 15 ||
      (bpp != 24 && bpp != 32))
    return false;
  const bool bottomUp = height > 0;
  if (height < 0) height = -height;
  // Stored rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, so row is
  // 12.
  const size_t row = ((static_cast<size_t>(width) * (bpp / 8)) + 3) & ~size_t{3};
  if (offset + row * height > s.size()) return false;
  out->width = width;
  out->height = height;
  out->pixels.resize(static_cast<size_t>(width) * height);
  for (i32 y = 0; y < height; ++y) {
    // A positive height means the bottom row is stored first: with height 2, y = 0 reads stored
    // row 1.
    const size_t src = offset + row * (bottomUp ? height - 1 - y : y);
    for (i32 x = 0; x < width; ++x) {
      const size_t p = src + static_cast<size_t>(x) * (bpp / 8);
      out->pixels[static_cast<size_t>(y) * width + x] = {static_cast<u8>(s[p + 2]), static_cast<u8>(s[p + 1]),
                                                         static_cast<u8>(s[p])};
    }
  }
  return true;
}

}  // namespace test

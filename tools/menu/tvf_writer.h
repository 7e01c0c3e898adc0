// Writer of pixmap font files (".tvf"): the glyph table and the coverage
// bitmap, and the demo font drawn from a small bitmap font of our own.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/types.h"

namespace menutool {

struct TvfGlyph {
  u16 code = 0;
  u8 width = 0, height = 0;  // the quad in font units
  i8 xOffset = 0, yOffset = 0;  // from the pen; y up to the quad's top
  u8 advance = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // left, top, right, bottom
};

struct TvfFont {
  std::string name;  // stored in 64 bytes
  u8 size = 0;
  std::array<TvfGlyph, 224> glyphs;  // characters 32 to 255
  u32 word0 = 0, word1 = 0;
  u16 width = 0, height = 0;
  std::vector<u8> bitmap;  // width x height coverage bytes, rows from the top
};

// The file's bytes. The bitmap is written as given (its size is the
// caller's: a test may write it short).
std::string WriteTvf(const TvfFont& font);

// The demo font: 3 x 5 pixel letters (digits, capitals, small letters drawn
// as capitals, every printable sign of ASCII) in cells of 4 x 6 pixels, 16 cells a row; line
// height 6, advance 4. A lit font pixel is 255, every other 0.
constexpr i32 kDemoCell = 4, kDemoCellHeight = 6, kDemoColumns = 16;
TvfFont DemoFont(const std::string& name);
// Whether the demo font lights pixel (x, y) of the character's 3 x 5 shape.
bool DemoFontPixel(u8 c, i32 x, i32 y);

}  // namespace menutool

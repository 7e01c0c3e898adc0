/*
 * Writes a bitmap font as a flat byte string and builds a demo font to feed it. The demo glyphs
 * come from a table of 3 x 5 shapes, which DemoFont paints into a grid of cells, one per character
 * code from 32 to 255. DemoFontPixel answers from the same table, so its result agrees with the
 * painted bitmap. WriteTvf emits fields one by one, never whole structs, so padding cannot reach
 * the file.
 */
#include "menu/tvf_writer.h"

#include <cstring>

#include "datapack/datapack_writer.h"

namespace menutool {

namespace {

void U16(std::string& out, u16 v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

// Copies the float's bits unchanged into an integer; a plain conversion would round the value
// instead.
void F32(std::string& out, float f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  tools::PutU32(out, v);
}

// Rows of the 3 x 5 shapes, top first, bit 2 the left column.
struct Shape {
  char c;
  u8 rows[5];
};
// Read each row as three bits: 'A' is 2, 5, 7, 5, 5, that is .#., #.#, ###, #.#, #.#.
constexpr Shape kShapes[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'.', {0, 0, 0, 0, 2}}, {',', {0, 0, 0, 2, 4}}, {'!', {2, 2, 2, 0, 2}}, {'?', {6, 1, 2, 0, 2}},
    {'-', {0, 0, 7, 0, 0}}, {':', {0, 2, 0, 2, 0}}, {'\'', {2, 2, 0, 0, 0}}, {'/', {1, 1, 2, 4, 4}},
    {'(', {1, 2, 2, 2, 1}}, {')', {4, 2, 2, 2, 4}}, {'+', {0, 2, 7, 2, 0}}, {'=', {0, 7, 0, 7, 0}},
    {'@', {7, 5, 7, 4, 7}}, {'%', {5, 1, 2, 4, 5}}, {'_', {0, 0, 0, 0, 7}}, {'"', {5, 5, 0, 0, 0}},
    {'#', {5, 7, 5, 7, 5}}, {'$', {3, 6, 2, 3, 6}}, {'&', {2, 5, 2, 5, 3}}, {'*', {0, 5, 2, 5, 0}},
    {';', {0, 2, 0, 2, 4}}, {'<', {1, 2, 4, 2, 1}}, {'>', {4, 2, 1, 2, 4}}, {'[', {3, 2, 2, 2, 3}},
    {']', {6, 2, 2, 2, 6}}, {'\\', {4, 4, 2, 1, 1}}, {'^', {2, 5, 0, 0, 0}}, {'`', {4, 2, 0, 0, 0}},
    {'{', {3, 2, 6, 2, 3}}, {'|', {2, 2, 2, 2, 2}}, {'}', {6, 2, 3, 2, 6}}, {'~', {0, 3, 6, 0, 0}},
};

const Shape* FindShape(u8 c) {
  // Small letters share the capitals' shapes. Codes not in the table, such as the space, give
  // null.
  if (c >= 'a' && c <= 'z') c = static_cast<u8>(c - 'a' + 'A');
  for (const Shape& s : kShapes) {
    if (static_cast<u8>(s.c) == c) return &s;
  }
  return nullptr;
}

}  // namespace

std::string WriteTvf(const TvfFont& font) {
  std::string out = "TVFPIXFONT1";  // 11 identifier bytes
  tools::PutU32(out, 1);
  // The zeroed buffer and the limit of 63 characters keep a final zero byte. All 64 bytes are
  // written whatever the name's length.
  char name[64] = {};
  std::strncpy(name, font.name.c_str(), sizeof name - 1);
  out.append(name, sizeof name);
  out += static_cast<char>(font.size);
  tools::PutU32(out, 0);
  for (const TvfGlyph& g : font.glyphs) {
    U16(out, g.code);
    out += static_cast<char>(g.width);
    out += static_cast<char>(g.height);
    out += static_cast<char>(g.xOffset);
    out += static_cast<char>(g.yOffset);
    out += static_cast<char>(g.advance);
    F32(out, g.u0);
    F32(out, g.v0);
    F32(out, g.u1);
    F32(out, g.v1);
  }
  tools::PutU32(out, font.word0);
  tools::PutU32(out, font.word1);
  U16(out, font.width);
  U16(out, font.height);
  // The bitmap goes out without a length of its own, so it must hold width x height bytes.
  out.append(font.bitmap.begin(), font.bitmap.end());
  return out;
}

bool DemoFontPixel(u8 c, i32 x, i32 y) {
  const Shape* s = FindShape(c);
  // The null and range tests must come before the row lookup. Column 0 is bit 2: the top row of
  // 'L' is 4, so only x = 0 is set.
  return s != nullptr && x >= 0 && x < 3 && y >= 0 && y < 5 && ((s->rows[y] >> (2 - x)) & 1) != 0;
}

TvfFont DemoFont(const std::string& name) {
  TvfFont f;
  f.name = name;
  f.size = kDemoCellHeight;
  f.width = kDemoColumns * kDemoCell;
  // The column count must divide 224, or this division would lose the last, partly filled row of
  // cells.
  f.height = static_cast<u16>((224 / kDemoColumns) * kDemoCellHeight);
  f.bitmap.assign(static_cast<size_t>(f.width) * f.height, 0);
  for (i32 k = 0; k < 224; ++k) {
    const u8 c = static_cast<u8>(32 + k);
    const i32 cx = (k % kDemoColumns) * kDemoCell, cy = (k / kDemoColumns) * kDemoCellHeight;
    TvfGlyph& g = f.glyphs[k];
    g.code = c;
    g.advance = kDemoCell;
    // A code without a shape keeps its code and advance, so a space still moves the text on but
    // draws nothing.
    if (FindShape(c) == nullptr) continue;
    g.width = 3;
    g.height = 5;
    g.yOffset = 5;
    // Texture coordinates are fractions of the bitmap's sides and span the 3 x 5 shape, not the
    // whole cell.
    g.u0 = static_cast<float>(cx) / f.width;
    g.v0 = static_cast<float>(cy) / f.height;
    g.u1 = static_cast<float>(cx + 3) / f.width;
    g.v1 = static_cast<float>(cy + 5) / f.height;
    for (i32 y = 0; y < 5; ++y) {
      for (i32 x = 0; x < 3; ++x) {
        if (DemoFontPixel(c, x, y)) f.bitmap[static_cast<size_t>(cy + y) * f.width + cx + x] = 255;
      }
    }
  }
  return f;
}

}  // namespace menutool

// Writer of texture files (type data followed by the 32-byte trailer, or the
// stream form {key, trailer, data}), palette files and "FONTDESC" files.
#pragma once
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace textool {

using bigtool::Bytes;

constexpr u32 kMarker0 = 0xCAD01234;
constexpr u32 kMarker1 = 0x00FF00FF;
constexpr u32 kMarker2 = 0xC0DEC0DE;

struct Trailer {
  u16 flags = 0;
  u8 type = 6;
  u8 format = 16;
  u16 width = 0;
  u16 height = 0;
  u32 word12 = 0;
  u32 fontDescKey = 0;  // word at 16
  u32 oldWord = 0;      // word at 0
  bool marked = true;   // false: older layout without the markers
};

void PutU16(Bytes& out, u16 v);
void PutF32(Bytes& out, float v);
void Append(Bytes& out, const Bytes& more);

Bytes TrailerBytes(const Trailer& t);
// The file as the bigfile holds it: the data, then the trailer.
Bytes TextureFile(const Bytes& data, const Trailer& t);
// The file as a speed-mode stream record holds it: key, trailer, data.
Bytes TextureStreamFile(u32 key, const Bytes& data, const Trailer& t);

// Type data.
Bytes TgaData(u8 imageType, u16 width, u16 height, u8 bpp, const Bytes& pixels, u16 colorMapLength = 0,
              u8 colorMapBits = 0, const Bytes& colorMap = {});
Bytes BmpData(u16 width, u16 height, u8 bpp, const Bytes& pixels);
// A whole BMP file as image tools write it: file header, 40-byte info
// header (height negative: rows top first), palette entries (blue, green,
// red, 0 from 0x00RRGGBB), then the rows as given (already padded to 4).
Bytes BmpFile(i32 width, i32 height, u16 bpp, const Bytes& rows, const std::vector<u32>& palette = {});
// Type 7: index texture, palette and (when not 0xFFFFFFFF) full-colour keys.
Bytes PalettizedRefData(u32 indexKey, u32 paletteKey, u32 fullColorKey = 0xFFFFFFFFu);
struct AnimFrame {
  u32 key;
  u16 duration;
};
// Type 9; the stream form leaves out the padding bytes.
Bytes AnimatedData(u16 timeBase, const std::vector<AnimFrame>& frames, bool stream = false);
// Type 5.
Bytes ProceduralData(u16 flags, u16 width, u16 height, u16 kind, const Bytes& kindData);
// Type 10: header (one more word when the version is above 2), the palette
// key word for formats 1 and 2 when given, then the pixels.
Bytes CompressedData(u32 version, u32 format, u32 width, u32 height, u32 mipmaps, const Bytes& pixels,
                     const u32* paletteKey = nullptr);
// Type 4: the 64-byte descriptor with the texture key and defaults.
Bytes DescriptorData(u32 textureKey, i16 copied = 0);

// Palette files: colours 0xAARRGGBB written as r, g, b (3 bytes) or r, g, b, a.
Bytes PaletteFile(const std::vector<u32>& colors, u32 bytesPerColor);

struct FontEntry {
  u32 code;
  float u, v, u2, v2;
};
// "FONTDESC", one unused word, the entries and the end mark -1 (left out
// when endMark is false).
Bytes FontDescFile(const std::vector<FontEntry>& entries, bool endMark = true);

}  // namespace textool

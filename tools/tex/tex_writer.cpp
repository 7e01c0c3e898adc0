/*
 * Builds texture, palette and font description files as byte vectors in memory. The builders of
 * type data return a bare block, which TextureFile or TextureStreamFile joins with the 32 bytes of
 * TrailerBytes, at its end or ahead of it behind a key. The order of the Put calls is the file
 * layout, so moving one shifts the fields after it. No state is kept between calls, and arguments
 * are written without being checked.
 */
#include "tex/tex_writer.h"

#include <cstring>

namespace textool {

using bigtool::PutU32;

// Low byte first: 0x0140 is written as 40 01.
void PutU16(Bytes& out, u16 v) {
  out.push_back(static_cast<u8>(v));
  out.push_back(static_cast<u8>(v >> 8));
}
void PutF32(Bytes& out, float v) {
  // The bit pattern is copied, not the value converted: 1.0f goes out as 0x3F800000.
  u32 w;
  std::memcpy(&w, &v, 4);
  PutU32(out, w);
}
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes TrailerBytes(const Trailer& t) {
  Bytes out;
  PutU32(out, t.oldWord);
  // The older layout keeps only the first word. It is still padded to 32 bytes, so both forms have
  // the same size.
  if (!t.marked) {
    out.resize(32, 0);
    return out;
  }
  PutU16(out, t.flags);
  out.push_back(t.type);
  out.push_back(t.format);
  PutU16(out, t.width);
  PutU16(out, t.height);
  PutU32(out, t.word12);
  PutU32(out, t.fontDescKey);
  // The markers take bytes 20 to 31, after 20 bytes of fields, and bring the trailer to exactly
  // 32.
  PutU32(out, kMarker0);
  PutU32(out, kMarker1);
  PutU32(out, kMarker2);
  return out;
}

Bytes TextureFile(const Bytes& data, const Trailer& t) {
  Bytes out = data;
  Append(out, TrailerBytes(t));
  return out;
}

Bytes TextureStreamFile(u32 key, const Bytes& data, const Trailer& t) {
  Bytes out;
  PutU32(out, key);
  Append(out, TrailerBytes(t));
  Append(out, data);
  return out;
}

Bytes TgaData(u8 imageType, u16 width, u16 height, u8 bpp, const Bytes& pixels, u16 colorMapLength,
              u8 colorMapBits, const Bytes& colorMap) {
  // Bytes not set below stay 0, among them the image descriptor at 17, which in TGA means that the
  // bottom row comes first.
  Bytes out(18, 0);
  out[1] = colorMapLength ? 1 : 0;
  out[2] = imageType;
  out[5] = static_cast<u8>(colorMapLength);
  out[6] = static_cast<u8>(colorMapLength >> 8);
  out[7] = colorMapBits;
  out[12] = static_cast<u8>(width);
  out[13] = static_cast<u8>(width >> 8);
  out[14] = static_cast<u8>(height);
  out[15] = static_cast<u8>(height >> 8);
  out[16] = bpp;
  // TGA wants the colour map between header and pixels.
  Append(out, colorMap);
  Append(out, pixels);
  return out;
}

Bytes BmpData(u16 width, u16 height, u8 bpp, const Bytes& pixels) {
  // Only the signature, sides, plane count and depth are filled in. The file size and pixel offset
  // fields stay 0, unlike in BmpFile.
  Bytes out(54, 0);
  out[0] = 'B';
  out[1] = 'M';
  out[18] = static_cast<u8>(width);
  out[19] = static_cast<u8>(width >> 8);
  out[22] = static_cast<u8>(height);
  out[23] = static_cast<u8>(height >> 8);
  out[26] = 1;
  out[28] = bpp;
  Append(out, pixels);
  return out;
}

Bytes BmpFile(i32 width, i32 height, u16 bpp, const Bytes& rows, const std::vector<u32>& palette) {
  // Pixels start after both headers and the palette: with 256 colours at 14 + 40 + 1024 = 1078.
  const u32 offset = 14 + 40 + static_cast<u32>(palette.size()) * 4;
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  PutU32(out, offset + static_cast<u32>(rows.size()));
  PutU32(out, 0);
  PutU32(out, offset);
  PutU32(out, 40);
  PutU32(out, static_cast<u32>(width));
  // A negative height keeps its two's complement bits: -2 becomes 0xFFFFFFFE.
  PutU32(out, static_cast<u32>(height));
  PutU16(out, 1);
  PutU16(out, bpp);
  PutU32(out, 0);  // no compression
  PutU32(out, static_cast<u32>(rows.size()));
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, static_cast<u32>(palette.size()));
  PutU32(out, 0);
  // The mask clears the top byte, so the fourth byte of an entry is 0 even if the colour carries
  // alpha.
  for (u32 c : palette) PutU32(out, c & 0xFFFFFFu);
  Append(out, rows);
  return out;
}

Bytes PalettizedRefData(u32 indexKey, u32 paletteKey, u32 fullColorKey) {
  Bytes out;
  PutU32(out, indexKey);
  PutU32(out, paletteKey);
  // Without the third key the block is 8 bytes instead of 12.
  if (fullColorKey != 0xFFFFFFFFu) PutU32(out, fullColorKey);
  return out;
}

Bytes AnimatedData(u16 timeBase, const std::vector<AnimFrame>& frames, bool stream) {
  Bytes out;
  PutU32(out, 0);
  PutU16(out, timeBase);
  // The count has a single byte, so at most 255 frames can be described.
  out.push_back(static_cast<u8>(frames.size()));
  if (!stream) out.push_back(0);
  for (const AnimFrame& f : frames) {
    PutU32(out, f.key);
    PutU16(out, f.duration);
    // Three frames take 8 + 3 * 8 = 32 bytes in the plain form and 7 + 3 * 6 = 25 in the stream
    // form.
    if (!stream) PutU16(out, 0);
  }
  return out;
}

Bytes ProceduralData(u16 flags, u16 width, u16 height, u16 kind, const Bytes& kindData) {
  Bytes out;
  // The size counts kindData alone, not the 12 header bytes.
  PutU32(out, static_cast<u32>(kindData.size()));
  PutU16(out, flags);
  PutU16(out, width);
  PutU16(out, height);
  PutU16(out, kind);
  Append(out, kindData);
  return out;
}

Bytes CompressedData(u32 version, u32 format, u32 width, u32 height, u32 mipmaps, const Bytes& pixels,
                     const u32* paletteKey) {
  Bytes out;
  PutU32(out, version);
  PutU32(out, format);
  PutU32(out, width);
  PutU32(out, height);
  PutU32(out, mipmaps);
  if (version > 2) PutU32(out, 0);
  // The format is not looked at here: the caller must pass a key exactly when the format calls for
  // one.
  if (paletteKey) PutU32(out, *paletteKey);
  Append(out, pixels);
  return out;
}

Bytes DescriptorData(u32 textureKey, i16 copied) {
  Bytes out;
  PutU32(out, 0xC0DE1999);
  PutU32(out, 0xC0DE2000);
  PutU32(out, textureKey);
  PutU16(out, static_cast<u16>(copied));
  PutU16(out, 0xFFFF);
  PutF32(out, 1.0f);
  PutU32(out, 0);
  PutU32(out, 0x80000000u);
  PutU32(out, 0);
  PutU32(out, 0);
  PutF32(out, 1.0f);
  PutF32(out, 1.2f);
  PutU32(out, 0xFFFFFFFFu);
  PutU32(out, 0);
  PutF32(out, 1.0f);
  PutU32(out, 0);
  PutU32(out, 0);
  return out;
}

Bytes PaletteFile(const std::vector<u32>& colors, u32 bytesPerColor) {
  Bytes out;
  for (u32 c : colors) {
    out.push_back(static_cast<u8>(c >> 16));
    out.push_back(static_cast<u8>(c >> 8));
    out.push_back(static_cast<u8>(c));
    // 0x80112233 gives 11 22 33 80 with four bytes per colour; any other bytesPerColor gives 11 22
    // 33.
    if (bytesPerColor == 4) out.push_back(static_cast<u8>(c >> 24));
  }
  return out;
}

Bytes FontDescFile(const std::vector<FontEntry>& entries, bool endMark) {
  Bytes out = {'F', 'O', 'N', 'T', 'D', 'E', 'S', 'C'};
  PutU32(out, 0);
  for (const FontEntry& e : entries) {
    // Each entry takes 20 bytes after the 12-byte head. A code of 0xFFFFFFFF would look the same
    // as the end mark.
    PutU32(out, e.code);
    PutF32(out, e.u);
    PutF32(out, e.v);
    PutF32(out, e.u2);
    PutF32(out, e.v2);
  }
  if (endMark) PutU32(out, 0xFFFFFFFFu);
  return out;
}

}  // namespace textool

// The engine's fonts: pixmap fonts read from ".tvf" files with their glyph
// quads drawn through the renderer, and the external font kind, which
// cannot be loaded.
#pragma once
#include <string>

#include "menu/mnu/fnt_font.h"

struct PCNamedTexture;

// A pixmap font file (".tvf", little-endian): 11 identifier bytes, a 32-bit
// value, the 64-byte font name, the size (u8), a 32-bit value, 224 glyph
// records of 23 bytes for the characters 32 to 255, two kept 32-bit words,
// the coverage bitmap's width and height (u16 each) and its bytes, one per
// pixel, rows from the top.
namespace FNT_Tvf {
constexpr u32 kNameOffset = 15;
constexpr u32 kNameSize = 64;
constexpr u32 kGlyphsOffset = 84;
constexpr u32 kGlyphRecordSize = 23;
constexpr u32 kWordsOffset = kGlyphsOffset + 224 * kGlyphRecordSize;  // 5236
constexpr u32 kBitmapOffset = kWordsOffset + 12;                       // 5248
// Largest coverage bitmap side read.
constexpr u32 kMaxBitmapSide = 4096;
}  // namespace FNT_Tvf

class FNT_CPixmapFontVexa : public FNT_CPixmapFont {
 public:
  // Glyph record fields (the file's layout).
  enum : i32 { G_CODE = 0, G_WIDTH = 2, G_HEIGHT = 3, G_XOFFSET = 4, G_YOFFSET = 5, G_ADVANCE = 6, G_UV = 7 };

  ~FNT_CPixmapFontVexa() override;
  // Takes the name, then reads folder + name + ".tvf"; the name stored in
  // the file becomes the font's name.
  bool Load(const char* szFolder, const char* szName) override;
  bool LoadFile(const char* szFolder, const char* szName);
  // Reads a whole file into the font; false (font unchanged) when it is cut
  // or its bitmap is larger than the limit.
  bool Parse(const u8* pData, size_t size);
  // One quad per character with a glyph record (32 to 255); others draw
  // nothing. The underlined flag has no effect.
  void DrawString(const char16_t* szText, i32 x, i32 y, float fScale, u32 color, bool bBold, bool bItalics,
                  bool bUnderlined, i32 nLength) override;

  PCNamedTexture* GetTexture() const { return m_pTexture; }
  u16 GetBitmapWidth() const { return m_wBitmapWidth; }
  u16 GetBitmapHeight() const { return m_wBitmapHeight; }
  const u8* GetBitmap() const { return m_pBuffer.get(); }
  // The glyph record's u left, v top, u right, v bottom.
  void GetGlyphUV(i32 k, float uv[4]);

 private:
  void ReleaseTexture();

  PCNamedTexture* m_pTexture = nullptr;
  u16 m_wBitmapWidth = 0;
  u16 m_wBitmapHeight = 0;
};

class FNT_CExternalFont : public FNT_CFont {
 public:
  bool Load(const char*, const char*) override { return false; }
  void DrawString(const char16_t*, i32, i32, float, u32, bool, bool, bool, i32) override {}
  i32 GetCharWidth(char16_t) override { return 0; }
  i32 GetStringWidth(const char16_t*) override { return 0; }
  bool IsScalable() override { return false; }
  i32 GetType() override { return FNT_EXTERNAL; }
  void Accept(MNU_CVisitor* pVisitor) override;

  i32 m_lOffsetY = 0;  // vertical offset read with the font
};

/*
 * Loads a pixmap font from a .tvf file and draws text with it as textured rectangles. Load reads
 * the file, Parse splits it into glyph records and a coverage bitmap, and LoadFile wraps that
 * bitmap in an in-memory TGA image to make the texture. DrawString then takes metrics and texture
 * coordinates from the same glyph records. Without a texture it draws nothing, so a load has to
 * succeed first.
 */
#include "menu/mnu/fnt_vexa.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/log/log.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "menu/mnu/mnu_types.h"
#include "menu/mnu/mnu_vexa.h"
#include "menu/mnu/mnu_visitor.h"

void FNT_CExternalFont::Accept(MNU_CVisitor* v) { v->VisitExternalFont(this); }

namespace {

// Reads fields front to back; each read fails when fewer bytes remain.
class Reader {
 public:
  Reader(const u8* data, size_t size) : data_(data), size_(size) {}
  bool Bytes(void* out, size_t n) {
    // Since pos_ never exceeds size_, the subtraction cannot wrap, while pos_ + n could for a huge
    // n.
    if (size_ - pos_ < n) return false;
    // A null target skips the bytes but still checks that they are there.
    if (out != nullptr) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  // Low byte first: 0x34 0x12 reads as 0x1234.
  bool U16(u16* v) {
    u8 b[2];
    if (!Bytes(b, 2)) return false;
    *v = static_cast<u16>(b[0] | b[1] << 8);
    return true;
  }
  bool U32(u32* v) {
    u8 b[4];
    if (!Bytes(b, 4)) return false;
    *v = static_cast<u32>(b[0]) | static_cast<u32>(b[1]) << 8 | static_cast<u32>(b[2]) << 16 |
         static_cast<u32>(b[3]) << 24;
    return true;
  }
  const u8* Here() const { return data_ + pos_; }

 private:
  const u8* data_;
  size_t size_;
  size_t pos_ = 0;
};

float F32At(const u8* p) {
  u32 w = static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
          static_cast<u32>(p[3]) << 24;
  float f;
  // Copies the bit pattern, as the bytes may be unaligned for a float.
  std::memcpy(&f, &w, 4);
  return f;
}

}  // namespace

FNT_CPixmapFontVexa::~FNT_CPixmapFontVexa() { ReleaseTexture(); }

void FNT_CPixmapFontVexa::ReleaseTexture() {
  if (m_pTexture != nullptr) PCTextureMgr::Get().ReleaseTexture(m_pTexture);
  // Cleared so that a later call, such as the one in the destructor, does not release the texture
  // twice.
  m_pTexture = nullptr;
}

bool FNT_CPixmapFontVexa::Load(const char* szFolder, const char* szName) {
  // Provisional name; a successful Parse replaces it with the one stored in the file.
  SetName(szName);
  if (!LoadFile(szFolder, szName)) {
    LOG_Printf("[Error] FNT_CPixmapFontVexa::Load() - Unable to load '%s%s.tvf\n", szFolder, szName);
    return false;
  }
  return true;
}

bool FNT_CPixmapFontVexa::LoadFile(const char* szFolder, const char* szName) {
  // Done before reading, so after a failed reload the font has no texture and draws nothing.
  ReleaseTexture();
  const std::string asked = szName != nullptr ? szName : "";
  const std::string path = std::string(szFolder != nullptr ? szFolder : "") + asked + ".tvf";
  std::vector<u8> file;
  if (!MNU_ReadMenuFile(path, "FNT_CPixmapFontVexa", "Font", &file)) return false;
  if (!Parse(file.data(), file.size())) return false;
  // A true-colour image, rows from the top: white with the coverage as alpha.
  const size_t pixels = static_cast<size_t>(m_wBitmapWidth) * m_wBitmapHeight;
  std::vector<u8> tga(18 + pixels * 4, 0);
  tga[2] = 2;
  // Sizes are stored low byte first: a width of 256 becomes 0, 1.
  tga[12] = static_cast<u8>(m_wBitmapWidth);
  tga[13] = static_cast<u8>(m_wBitmapWidth >> 8);
  tga[14] = static_cast<u8>(m_wBitmapHeight);
  tga[15] = static_cast<u8>(m_wBitmapHeight >> 8);
  tga[16] = 32;
  tga[17] = 0x20;
  for (size_t i = 0; i < pixels; ++i) {
    u8* p = &tga[18 + i * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = m_pBuffer[i];
  }
  m_pTexture = PCTextureMgr::Get().CreateTextureFromMemory(asked.c_str(), tga.data(), static_cast<u32>(tga.size()), 1);
  return m_pTexture != nullptr;
}

// Reads everything into locals and changes the members only once the whole file has proved long
// enough, so a truncated file leaves the previous glyphs and bitmap intact.
bool FNT_CPixmapFontVexa::Parse(const u8* pData, size_t size) {
  Reader r(pData, size);
  char name[FNT_Tvf::kNameSize + 1] = {};
  u8 fontSize = 0;
  u8 glyphs[NB_GLYPHS][GLYPH_SIZE] = {};
  u32 word0 = 0, word1 = 0, unused = 0;
  u16 w = 0, h = 0;
  if (!r.Bytes(nullptr, 11) || !r.U32(&unused) || !r.Bytes(name, FNT_Tvf::kNameSize) || !r.Bytes(&fontSize, 1) ||
      !r.U32(&unused)) {
    return false;
  }
  for (auto& g : glyphs) {
    if (!r.Bytes(g, FNT_Tvf::kGlyphRecordSize)) return false;
  }
  if (!r.U32(&word0) || !r.U32(&word1) || !r.U16(&w) || !r.U16(&h)) return false;
  if (w > FNT_Tvf::kMaxBitmapSide || h > FNT_Tvf::kMaxBitmapSide) return false;
  // Widened before multiplying, because two u16 values are promoted to int, which a large product
  // could overflow.
  const u64 bytes = static_cast<u64>(w) * h;
  // Taken before the skip below, which moves past the pixels and verifies that they are all
  // present.
  const u8* bitmap = r.Here();
  if (!r.Bytes(nullptr, bytes)) return false;
  name[FNT_Tvf::kNameSize] = '\0';
  SetName(name);
  m_ucSize = fontSize;
  std::memcpy(m_Glyphs, glyphs, sizeof glyphs);
  m_ulWord0 = word0;
  m_ulWord1 = word1;
  m_wBitmapWidth = w;
  m_wBitmapHeight = h;
  // At least one byte is allocated, so the buffer is not null even for an empty bitmap.
  m_pBuffer.reset(new u8[bytes > 0 ? bytes : 1]);
  if (bytes > 0) std::memcpy(m_pBuffer.get(), bitmap, bytes);
  return true;
}

// Here k is the character minus 32; outside the table all four coordinates are 0.
void FNT_CPixmapFontVexa::GetGlyphUV(i32 k, float uv[4]) {
  const u8* g = GetGlyph(k);
  for (i32 i = 0; i < 4; ++i) uv[i] = g != nullptr ? F32At(g + G_UV + 4 * i) : 0.0f;
}

void FNT_CPixmapFontVexa::DrawString(const char16_t* szText, i32 x, i32 y, float fScale, u32 color, bool bBold,
                                     bool bItalics, bool, i32 nLength) {
  if (szText == nullptr || m_pTexture == nullptr) return;
  float sx = 0.0f, sy = 0.0f;
  if (!MNU_GetPageScale(&sx, &sy)) return;
  // Italics move each rectangle right by a quarter of the width of character 64, without slanting
  // it: a width of 16 at sx 2 gives 8 pixels.
  const float shift = bItalics ? static_cast<float>(GetGlyph(64 - 32)[G_WIDTH]) * sx * 0.25f : 0.0f;
  float pen = static_cast<float>(x);
  for (i32 i = 0; i < nLength && szText[i] != 0; ++i) {
    const char16_t c = szText[i];
    // Skipped without moving the pen, where GetStringWidth would stop at a character below 32.
    if (c < 32 || c > 255) continue;
    const u8* g = GetGlyph(c - 32);
    // Offsets are signed bytes, so 0xFE means 2 units to the left.
    const float left = (pen + static_cast<float>(static_cast<i8>(g[G_XOFFSET])) * fScale) * sx;
    // Page y grows upward and screen y downward: height 480, y 100 and offset 20 at scale 1 give
    // 360.
    const float top =
        (static_cast<float>(MNU_gwPageHeight) - (static_cast<float>(y) + static_cast<float>(static_cast<i8>(g[G_YOFFSET])) * fScale)) * sy;
    // Rounds outward to whole pixels, then shifts by half a pixel: edges at 10.3 and 18.3 become
    // 9.5 and 18.5.
    const float x1 = std::floor(left) - 0.5f + shift;
    const float y1 = std::floor(top) - 0.5f;
    const float x2 = std::ceil(left + static_cast<float>(g[G_WIDTH]) * fScale * sx) - 0.5f + shift;
    const float y2 = std::ceil(top + static_cast<float>(g[G_HEIGHT]) * fScale * sy) - 0.5f;
    float uv[4];
    GetGlyphUV(c - 32, uv);
    MNU_gst_HostDriver.pfnDrawRotatedRectangle(x1, y1, x2, y2, uv[0], uv[1], uv[2], uv[3], color, color, color, color,
                                               0.0f, 1, m_pTexture->m_pTexture);
    // Bold draws the glyph again one scaled unit to the right. The advance stays the same, so
    // measured widths hold for bold text too.
    if (bBold) {
      const float d = fScale * sx;
      MNU_gst_HostDriver.pfnDrawRotatedRectangle(x1 + d, y1, x2 + d, y2, uv[0], uv[1], uv[2], uv[3], color, color,
                                                 color, color, 0.0f, 1, m_pTexture->m_pTexture);
    }
    // The pen stays in unrounded page units, so the pixel rounding above does not add up along the
    // line.
    pen += static_cast<float>(g[G_ADVANCE]) * fScale;
  }
}

// Font classes: the interface that text and edit box widgets measure and
// draw through, the glyph-table font and the pixmap font that answers the
// width questions from its table.
#pragma once
#include <memory>

#include "menu/mnu/mnu_object.h"
#include "platform/types.h"

class MNU_CVisitor;

// Font kinds (tag table 8).
enum : i32 { FNT_PIXMAP = 0, FNT_VECTOR = 1, FNT_EXTERNAL = 2 };

class FNT_CFont : public MNU_CObject {
 public:
  static constexpr size_t MAX_NAME_STRLEN = 64;

  virtual bool Load(const char* szFolder, const char* szName) = 0;
  // Draws nLength characters at (x, y) page units, y growing upward from
  // the page's bottom.
  virtual void DrawString(const char16_t* szText, i32 x, i32 y, float fScale, u32 color, bool bBold,
                          bool bItalics, bool bUnderlined, i32 nLength) = 0;
  virtual i32 GetCharWidth(char16_t c) = 0;
  virtual i32 GetStringWidth(const char16_t* szText) = 0;
  virtual bool IsScalable() = 0;
  virtual i32 GetType() = 0;
  void Accept(MNU_CVisitor* pVisitor) override;

  // Refused (reported, name unchanged) when null or longer than 64.
  void SetName(const char* szName);
  const char* GetName() const { return m_szName; }
  u8 GetSize() const { return m_ucSize; }
  void SetSize(u8 size) { m_ucSize = size; }

 protected:
  char m_szName[MAX_NAME_STRLEN + 1] = {};
  u8 m_ucSize = 0;  // line height in page units
};

class FNT_CGlyphFont : public FNT_CFont {
 public:
  static constexpr i32 NB_GLYPHS = 224;  // characters 32 to 255
  static constexpr i32 GLYPH_SIZE = 24;
  static constexpr i32 GLYPH_ADVANCE = 6;  // byte of the advance width

  void Accept(MNU_CVisitor* pVisitor) override;

  // Record of character 32 + k; null outside the table.
  u8* GetGlyph(i32 k) { return k >= 0 && k < NB_GLYPHS ? m_Glyphs[k] : nullptr; }

  u32 m_ulWord0 = 0;
  u32 m_ulWord1 = 0;

 protected:
  u8 m_Glyphs[NB_GLYPHS][GLYPH_SIZE] = {};
};

class FNT_CPixmapFont : public FNT_CGlyphFont {
 public:
  void Accept(MNU_CVisitor* pVisitor) override;
  // 0 below 32 and above 255; else the glyph's advance width.
  i32 GetCharWidth(char16_t c) override;
  // Sum up to the end or the first character below 32.
  i32 GetStringWidth(const char16_t* szText) override;
  bool IsScalable() override { return true; }
  i32 GetType() override { return FNT_PIXMAP; }

 protected:
  std::unique_ptr<u8[]> m_pBuffer;
};

// Made by the engine: creates fonts of a kind, not yet loaded.
class FNT_CFontFactory {
 public:
  virtual ~FNT_CFontFactory() = default;
  virtual FNT_CFont* CreateFont(i32 eKind) = 0;
};

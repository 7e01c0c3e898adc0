// The engine's fonts: pixmap fonts read from ".tvf" files with their glyph
// quads drawn through the renderer, and the external font kind, which
// cannot be loaded.
#pragma once
#include <string>

#include "menu/mnu/fnt_font.h"

struct PCNamedTexture;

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

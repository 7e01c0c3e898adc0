/*
 * Stores font names, sends each font class to its visitor callback and measures text by adding up
 * the advance bytes of the glyph table.
 */
#include "menu/mnu/fnt_font.h"

#include <cstring>

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_visitor.h"

namespace {
constexpr const char* kModule = "FNT_Font";
}  // namespace

void FNT_CFont::Accept(MNU_CVisitor* v) { v->VisitFont(this); }

void FNT_CFont::SetName(const char* szName) {
  if (!MNU_ASSERT(szName, "szName")) return;
  // A name of exactly 64 characters fits, since the buffer has one more byte for the terminator.
  if (!MNU_ASSERT(std::strlen(szName) <= MAX_NAME_STRLEN, "strlen(szName) <= MAX_NAME_STRLEN")) return;
  std::memcpy(m_szName, szName, std::strlen(szName) + 1);
}

void FNT_CGlyphFont::Accept(MNU_CVisitor* v) { v->VisitFont(this); }

void FNT_CPixmapFont::Accept(MNU_CVisitor* v) { v->VisitPixmapFont(this); }

i32 FNT_CPixmapFont::GetCharWidth(char16_t c) {
  // Only the characters 32 to 255 have a glyph record.
  if (c < 32 || c > 255) return 0;
  return m_Glyphs[c - 32][GLYPH_ADVANCE];
}

i32 FNT_CPixmapFont::GetStringWidth(const char16_t* szText) {
  i32 w = 0;
  if (szText == nullptr) return 0;
  // Characters above 255 add 0 without ending the sum, whereas the terminator ends it.
  for (const char16_t* p = szText; *p >= 32; ++p) w += GetCharWidth(*p);
  return w;
}

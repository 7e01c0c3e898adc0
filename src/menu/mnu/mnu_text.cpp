/*
 * Measures and draws one label, line by line. Draw takes the property with the display stack
 * applied, breaks a private copy of the shown text with BreakLines, then places each line by its
 * number. GetRect works from the stored property and measures the text only when it is autosized,
 * a style that also switches off wrapping, ellipsis and clipping. Draw leaves S_ALLLINES and
 * m_bOverflow behind as results.
 */
#include "menu/mnu/mnu_text.h"

#include "menu/mnu/fnt_font.h"
#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_util.h"
#include "menu/mnu/mnu_visitor.h"

namespace {
constexpr const char* kModule = "MNU_Text";
}  // namespace

void MNU_CText::Accept(MNU_CVisitor* v) { v->VisitText(this); }

const MNU_CString& MNU_CText::GetShownText() const {
  return MNU_gpLabelOverride != nullptr ? *MNU_gpLabelOverride : m_String;
}

float MNU_CText::GetScale() const {
  // A font that gives no size (0) is drawn unscaled rather than divided by.
  if (m_pFont != nullptr && m_pFont->IsScalable() && m_pFont->GetSize() != 0) {
    return GetTextProperty().m_fHeight / static_cast<float>(m_pFont->GetSize());
  }
  return 1.0f;
}

i32 MNU_CText::GetAlignOffset(const char16_t* szLine) const {
  if (m_pFont == nullptr || m_eAlignment == E_LEFT) return 0;
  const i32 w = static_cast<i32>(static_cast<float>(m_pFont->GetStringWidth(szLine)) * GetScale());
  const MNU_CRect& r = GetTextProperty().m_Rect;
  const i32 box = r.right - r.left;
  const bool autosized = HasStyle(S_AUTOSIZED);
  if (m_eAlignment == E_CENTER) return autosized ? -w / 2 : (box - w) / 2;
  if (m_eAlignment == E_RIGHT) return autosized ? -w : box - w;
  MNU_ASSERT(false, "m_eAlignment == E_RIGHT || m_eAlignment == E_CENTER");
  return 0;
}

// The right edge only grows, so for a tight fit the caller passes a rectangle with right equal to
// left. Empty text still counts as one line.
void MNU_CText::Measure(MNU_CRect* pRect) const {
  if (m_pFont == nullptr) return;
  const MNU_CString& text = GetShownText();
  const float scale = GetScale();
  i32 lines = 1;
  i32 lineWidth = 0;
  auto endLine = [&]() {
    i32 right = pRect->left + static_cast<i32>(static_cast<float>(lineWidth) * scale);
    if (right > pRect->right) pRect->right = static_cast<i16>(right);
    lineWidth = 0;
  };
  for (char16_t c : text) {
    if (c == u'\n') {
      endLine();
      ++lines;
    } else {
      lineWidth += m_pFont->GetCharWidth(c);
    }
  }
  endLine();
  pRect->bottom = static_cast<i16>(pRect->top + static_cast<i32>(static_cast<float>(m_pFont->GetSize()) *
                                                                  static_cast<float>(lines) * scale));
}

void MNU_CText::GetRect(MNU_CRect* pRect) {
  if (!MNU_ASSERT(MNU_CUtil::IsRectState(GetType()), "MNU_CUtil::IsRectState(GetType())")) return;
  const MNU_CRect& r = GetTextProperty().m_Rect;
  if (!HasStyle(S_AUTOSIZED)) {
    *pRect = r;
    return;
  }
  *pRect = {r.left, r.left, r.top, r.top};
  // The rectangle starts with no size here, and the shifts after measuring match those of
  // GetAlignOffset.
  Measure(pRect);
  const i32 width = pRect->right - pRect->left;
  if (m_eAlignment == E_CENTER) {
    pRect->Offset(-(width / 2), 0);
  } else if (m_eAlignment == E_RIGHT) {
    pRect->Offset(-width, 0);
  }
}

i32 MNU_CText::BreakLines(MNU_CString* pText, const MNU_CTextProperty& box) const {
  MNU_CString& text = *pText;
  const float scale = GetScale();
  const i32 boxWidth = box.m_Rect.right - box.m_Rect.left;
  const bool autosized = HasStyle(S_AUTOSIZED);
  if (HasStyle(S_ELLIPSIS) && !autosized) {
    const i32 e = m_pFont->GetStringWidth(u"...");
    i32 sum = 0;
    for (size_t i = 0; i < text.size() && text[i] != u'\n'; ++i) {
      sum += m_pFont->GetCharWidth(text[i]);
      // The dots need their room: at scale 1, with a box of 100, dots of 12 and characters of 10,
      // the ninth reaches 90, above 88, so eight stay.
      if (static_cast<float>(sum) * scale > static_cast<float>(boxWidth - e)) {
        text.replace(i, MNU_CString::npos, u"...");
        break;
      }
    }
    return 1;
  }
  if (HasStyle(S_WRAPPING) && !autosized) {
    // Takes what fits, then breaks at the last blank. In a box of 50 with characters of 10, "abc
    // defg" overflows at e; the blank becomes the newline and scanning resumes at d.
    i32 lines = 1;
    size_t lineStart = 0;
    size_t lastBlank = MNU_CString::npos;
    i32 sum = 0;
    size_t i = 0;
    while (i < text.size()) {
      const char16_t c = text[i];
      if (c == u'\n') {
        ++lines;
        sum = 0;
        lineStart = i + 1;
        lastBlank = MNU_CString::npos;
        ++i;
        continue;
      }
      sum += m_pFont->GetCharWidth(c);
      if (static_cast<float>(sum) * scale <= static_cast<float>(boxWidth)) {
        if (c == u' ') lastBlank = i;
        ++i;
        continue;
      }
      if (c == u' ') {
        text[i] = u'\n';
        ++lines;
        sum = 0;
        lineStart = i + 1;
        lastBlank = MNU_CString::npos;
        ++i;
      } else if (lastBlank != MNU_CString::npos && lastBlank > lineStart) {
        text[lastBlank] = u'\n';
        ++lines;
        sum = 0;
        lineStart = lastBlank + 1;
        lastBlank = MNU_CString::npos;
        i = lineStart;
      } else if (i == lineStart) {
        // Without this step a newline would be inserted before the same character without end.
        ++i;  // wider than the box on its own: it stays on its line
      } else {
        text.insert(i, 1, u'\n');
        ++lines;
        sum = 0;
        lineStart = i + 1;
        lastBlank = MNU_CString::npos;
        i = lineStart;  // the character begins the next line
      }
    }
    return lines;
  }
  i32 lines = 1;
  for (char16_t c : text) lines += c == u'\n' ? 1 : 0;
  return lines;
}

void MNU_CText::Draw() {
  if (m_pFont == nullptr) return;
  MNU_CTextProperty copy;
  MNU_CDisplayStack::Get().Apply(&copy, GetTextProperty());
  const float scale = GetScale();
  MNU_CString text = GetShownText();
  const i32 n = BreakLines(&text, copy);
  const float height = copy.m_fHeight;
  // Text is drawn with y growing upwards: on a page 480 high, a top of 100 becomes 380.
  const i32 pageTop = MNU_gwPageHeight - copy.m_Rect.top;
  const i32 pageBottom = MNU_gwPageHeight - copy.m_Rect.bottom;
  const bool clip = HasStyle(S_CLIPPING) && !HasStyle(S_AUTOSIZED);
  const bool shadow = copy.m_ShadowOffsetX != 0 || copy.m_ShadowOffsetY != 0;
  bool anyLine = false;
  i32 lastY = 0;
  i32 i = 1;
  size_t pos = 0;
  for (;;) {
    // Newlines are counted here, so blank lines advance the number without being drawn.
    while (pos < text.size() && text[pos] == u'\n') {
      ++i;
      ++pos;
    }
    if (pos >= text.size()) break;
    size_t end = text.find(u'\n', pos);
    if (end == MNU_CString::npos) end = text.size();
    const char16_t* line = text.c_str() + pos;
    const i32 length = static_cast<i32>(end - pos);
    pos = end;
    // The line measures up to its newline: a copy ends it there.
    const MNU_CString lineText(line, length);
    const i32 x = copy.m_Rect.left + GetAlignOffset(lineText.c_str());
    const i32 y = static_cast<i16>(static_cast<i32>(static_cast<float>(pageTop) - static_cast<float>(i) * height +
                                                    static_cast<float>(n) * copy.m_fOffsetY * height));
    lastY = y;
    anyLine = true;
    if (clip) {
      // A line above the box is skipped, as later ones may fit; one below it ends the loop, as the
      // rest lie lower.
      const bool inside = static_cast<float>(y) <= static_cast<float>(pageTop) - height && y > pageBottom;
      if (!inside) {
        if (y >= pageBottom) continue;
        break;
      }
    }
    if (shadow) {
      m_pFont->DrawString(line, x + copy.m_ShadowOffsetX, y + copy.m_ShadowOffsetY, scale, copy.m_ShadowColor,
                          HasStyle(S_BOLD), HasStyle(S_ITALICS), HasStyle(S_UNDERLINED), length);
    }
    m_pFont->DrawString(line, x, y, scale, copy.m_Color, HasStyle(S_BOLD), HasStyle(S_ITALICS),
                        HasStyle(S_UNDERLINED), length);
    SetStyle(S_ALLLINES, i == n);
  }
  // lastY also counts a clipped line, so one that fell below the box shows up as overflow.
  if (anyLine) {
    m_bOverflow = static_cast<float>(pageBottom) + static_cast<float>(m_pFont->GetSize()) * scale >
                  static_cast<float>(lastY);
  }
}

// The text widget: a wide string drawn with one font inside the rectangle
// of its text property, aligned, wrapped, cut with an ellipsis, clipped or
// sized to its content, with an optional drop shadow.
#pragma once
#include "menu/mnu/mnu_types.h"
#include "menu/mnu/mnu_widget.h"

class FNT_CFont;

class MNU_CText : public MNU_CWidget {
 public:
  enum : u8 { E_LEFT = 0, E_CENTER = 1, E_RIGHT = 2 };
  // Style flags.
  static constexpr u8 S_BOLD = 0x01;
  static constexpr u8 S_UNDERLINED = 0x02;
  static constexpr u8 S_ITALICS = 0x04;
  static constexpr u8 S_WRAPPING = 0x08;
  static constexpr u8 S_CLIPPING = 0x10;
  static constexpr u8 S_ELLIPSIS = 0x20;
  static constexpr u8 S_AUTOSIZED = 0x40;
  static constexpr u8 S_ALLLINES = 0x80;  // set by Draw: the last line was drawn

  MNU_CText() : MNU_CWidget(new MNU_CTextProperty), m_String(u"New text") {}
  void Accept(MNU_CVisitor* pVisitor) override;
  void Draw() override;
  i32 GetType() const override { return MNU_TEXT; }
  void GetRect(MNU_CRect* pRect) override;

  // Property height over font size for scalable fonts, else 1.
  float GetScale() const;
  // Horizontal offset of a line from the property's left edge.
  i32 GetAlignOffset(const char16_t* szLine) const;
  // Widens the rectangle to the text.
  void Measure(MNU_CRect* pRect) const;
  // Breaks the text in place as drawing does; returns the number of lines.
  i32 BreakLines(MNU_CString* pText, const MNU_CTextProperty& box) const;
  // The label override when set, else the string.
  const MNU_CString& GetShownText() const;

  MNU_CTextProperty& GetTextProperty() const { return *static_cast<MNU_CTextProperty*>(m_pProperty); }
  bool HasStyle(u8 s) const { return (m_Style & s) != 0; }
  void SetStyle(u8 s, bool b) { m_Style = static_cast<u8>(b ? (m_Style | s) : (m_Style & ~s)); }

  FNT_CFont* m_pFont = nullptr;
  MNU_CString m_String;
  u8 m_eAlignment = E_LEFT;
  u8 m_Style = 0;
  bool m_bOverflow = false;
};

// The edit box widget: a one-line text field with a caret, drawn through a
// field template whose first text element shows the edited text.
#pragma once
#include "menu/mnu/mnu_area.h"

class MNU_CText;

class MNU_CEditBox : public MNU_CWidget {
 public:
  MNU_CEditBox() : MNU_CWidget(new MNU_CPositionProperty) {}
  void Accept(MNU_CVisitor* pVisitor) override;
  void Draw() override;
  i32 GetType() const override { return MNU_EDITBOX; }
  void GetRect(MNU_CRect* pBox) override;
  void Update(float fTime) override;
  bool OnKeyDown(MNU_CElement* pElement, const MNU_CKeyEvent& event) override;
  bool OnMouseDown(MNU_CElement* pElement, const MNU_CMouseButtonEvent& event) override;
  bool OnMouseEnter(MNU_CElement* pElement) override;
  bool OnMouseLeave(MNU_CElement* pElement) override;
  void OnStateChanged(MNU_CElement* pElement) override;

  // Keeps the first `limit` characters (all without limit); the caret goes
  // to the end.
  void SetText(const MNU_CString& text);
  const MNU_CString& GetText() const { return m_Text; }
  void BeginEdit();
  void SetCaretFromPoint(MNU_CPoint point);
  // The first element of the field template whose widget is a text.
  MNU_CElement* FindTextElement() const;

  MNU_CLink m_FieldLink, m_CursorLink;
  float m_fFieldTime = 0.0f;
  float m_fLastUpdate = 0.0f;
  MNU_CString m_Text;
  i16 m_wLimit = 0;  // 0: no limit
  i32 m_iCaret = 0;
  u8 m_isEditing = 0;
  MNU_CString m_SavedText;

 private:
  i32 WidthBefore(const MNU_CText& text, i32 count) const;
};

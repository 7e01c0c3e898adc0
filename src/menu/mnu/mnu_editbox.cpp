/*
 * An edit box holds a string and a caret index, changes them on keys and mouse presses, and draws
 * them through two linked areas, one for the field and one for the caret. Editing follows
 * selection: OnStateChanged saves the text when the box becomes selected and activates the element
 * when it loses selection while still editing. Enter and Escape end the edit themselves, the first
 * by activating, the second by cancelling and restoring the saved text. The caret index has to
 * stay between 0 and the text length, because insertion and deletion use it directly.
 */
#include "menu/mnu/mnu_editbox.h"

#include "menu/mnu/fnt_font.h"
#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_text.h"
#include "menu/mnu/mnu_visitor.h"

namespace {
constexpr const char* kModule = "MNU_EditBox";
}  // namespace

void MNU_CEditBox::Accept(MNU_CVisitor* v) { v->VisitEditBox(this); }

void MNU_CEditBox::SetText(const MNU_CString& text) {
  // With a limit of 3, "ABCDE" becomes "ABC" and the caret goes to 3.
  m_Text = m_wLimit > 0 && text.size() > static_cast<size_t>(m_wLimit) ? text.substr(0, m_wLimit) : text;
  m_iCaret = static_cast<i32>(m_Text.size());
}

void MNU_CEditBox::BeginEdit() {
  // The check only reports: a call during an edit still replaces the saved text that Escape
  // returns to.
  MNU_ASSERT(!m_isEditing, "!m_isEditing");
  m_isEditing = 1;
  m_SavedText = m_Text;
}

// The result is the field's rectangle moved by the box's position; without a field it is an empty
// rectangle at that position.
void MNU_CEditBox::GetRect(MNU_CRect* pBox) {
  if (!MNU_ASSERT(pBox, "pBox")) return;
  MNU_CRect r{0, 0, 0, 0};
  if (m_FieldLink.m_pTarget != nullptr) m_FieldLink.m_pTarget->GetRect(&r);
  const MNU_CPoint p = m_pProperty->GetPosition();
  r.Offset(p.x, p.y);
  *pBox = r;
}

void MNU_CEditBox::Update(float fTime) {
  // fTime is a running time, while the caret is given the difference since the last call. When
  // time stands still or goes back, the caret is skipped, but the new time is still stored as the
  // next starting point.
  if (m_CursorLink.m_pTarget != nullptr && fTime - m_fLastUpdate > 0.0f) {
    m_CursorLink.m_pTarget->Update(fTime - m_fLastUpdate);
  }
  m_fLastUpdate = fTime;
}

MNU_CElement* MNU_CEditBox::FindTextElement() const {
  if (m_FieldLink.m_pTarget == nullptr) return nullptr;
  for (const auto& e : m_FieldLink.m_pTarget->GetElements()) {
    if (e->GetWidget()->GetType() == MNU_TEXT) return e.get();
  }
  return nullptr;
}

// The sum is in unscaled font units, so callers multiply it by the text's scale.
i32 MNU_CEditBox::WidthBefore(const MNU_CText& text, i32 count) const {
  if (text.m_pFont == nullptr) return 0;
  i32 w = 0;
  for (i32 i = 0; i < count && static_cast<size_t>(i) < m_Text.size(); ++i) w += text.m_pFont->GetCharWidth(m_Text[i]);
  return w;
}

void MNU_CEditBox::Draw() {
  MNU_CDisplayStack& stack = MNU_CDisplayStack::Get();
  if (MNU_CArea* field = m_FieldLink.m_pTarget) {
    // The time saved by OnStateChanged is set again before drawing, so the field shows this box's
    // state even if the area's time was changed since.
    field->SetTime(m_fFieldTime, false);
    if (stack.PushState(*m_pProperty)) {
      // The override is a global pointer to this box's string. It is cleared right after the field
      // is drawn, or it would stay in force for whatever is drawn next.
      MNU_gpLabelOverride = &m_Text;
      field->Draw();
      MNU_gpLabelOverride = nullptr;
      stack.PopState();
    }
  }
  if (MNU_CArea* caret = m_CursorLink.m_pTarget) {
    MNU_CPositionProperty at;
    at.Copy(*m_pProperty);
    at.SetRotation(m_pProperty->GetRotation());
    if (MNU_CElement* e = FindTextElement()) {
      const auto& text = *static_cast<const MNU_CText*>(e->GetWidget());
      const float s = text.GetScale();
      const i32 a = text.GetAlignOffset(m_Text.c_str());
      // Only the character widths are scaled here; the alignment offset is added as it comes. With
      // offset 0, three characters of width 8 before the caret and scale 0.5, dx is 12.
      const i32 dx = static_cast<i32>(static_cast<float>(a) + static_cast<float>(WidthBefore(text, m_iCaret)) * s);
      const i32 dy = text.m_pFont != nullptr ? static_cast<i32>(static_cast<float>(text.m_pFont->GetSize()) * s) : 0;
      at.Add({static_cast<i16>(dx), static_cast<i16>(dy)});
    }
    if (stack.PushState(at)) {
      caret->Draw();
      stack.PopState();
    }
  }
}

void MNU_CEditBox::OnStateChanged(MNU_CElement* pElement) {
  auto* f = dynamic_cast<MNU_CFocusable*>(pElement);
  if (!MNU_ASSERT(f, "pElement")) return;
  MNU_CArea* field = m_FieldLink.m_pTarget;
  if (field != nullptr && (field->GetType() == MNU_BUTTON || field->GetType() == MNU_CHECKBOX)) {
    // The type check above is what permits this cast. The time is read only after the state is
    // set, so that Draw can return to it.
    static_cast<MNU_CButton*>(field)->SetState(f->GetState(), true);
    m_fFieldTime = field->GetTime();
  }
  if (MNU_CArea* caret = m_CursorLink.m_pTarget) {
    // IsSelected is used here and below rather than GetState, which reports pressed or over ahead
    // of selected.
    caret->SetVisible(f->IsSelected(), false);
    caret->SetPlaying(f->IsSelected());
  }
  if (f->IsSelected() && !m_isEditing) {
    BeginEdit();
  } else if (!f->IsSelected() && m_isEditing) {
    // Losing the selection during an edit commits the text, which is how leaving with the arrow
    // keys ends up activating the element.
    f->Activate();
    m_isEditing = 0;
  }
}

bool MNU_CEditBox::OnKeyDown(MNU_CElement* pElement, const MNU_CKeyEvent& e) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  MNU_CWidget::OnKeyDown(pElement, e);
  auto* f = dynamic_cast<MNU_CFocusable*>(pElement);
  const i32 length = static_cast<i32>(m_Text.size());
  switch (e.code) {
    case MNU_KEY_CHAR:
      // A full field still takes the key and answers true, but the text does not change.
      if (m_wLimit <= 0 || length < m_wLimit) {
        m_Text.insert(static_cast<size_t>(m_iCaret), 1, static_cast<char16_t>(e.character & 0xFFFF));
        ++m_iCaret;
      }
      return true;
    case MNU_KEY_BACKSPACE:
      if (m_iCaret > 0) {
        --m_iCaret;
        m_Text.erase(static_cast<size_t>(m_iCaret), 1);
      }
      return true;
    case MNU_KEY_ENTER:
      if (f != nullptr) f->Activate();
      // Editing is ended before the focus moves. MoveFocus unselects this element, which calls
      // OnStateChanged, and a flag still set there would activate it a second time.
      m_isEditing = 0;
      m_iCaret = static_cast<i32>(m_Text.size());
      if (f != nullptr) f->MoveFocus(MNU_DOWN);
      return true;
    case MNU_KEY_ESCAPE:
      // Cancel handlers run before the text is restored, so they still see the edited string.
      if (f != nullptr) f->Cancel();
      m_Text = m_SavedText;
      m_isEditing = 0;
      m_iCaret = static_cast<i32>(m_Text.size());
      return true;
    case MNU_KEY_END: m_iCaret = length; return true;
    case MNU_KEY_HOME: m_iCaret = 0; return true;
    case MNU_KEY_LEFT:
      if (m_iCaret > 0) --m_iCaret;
      return true;
    case MNU_KEY_RIGHT:
      if (m_iCaret < length) ++m_iCaret;
      return true;
    case MNU_KEY_UP:
    case MNU_KEY_DOWN:
      // MoveFocus returns the same element when there is nowhere to go, and then the edit and the
      // caret stay as they are.
      if (f != nullptr && f->MoveFocus(e.code == MNU_KEY_UP ? MNU_UP : MNU_DOWN) != f) {
        m_isEditing = 0;
        m_iCaret = static_cast<i32>(m_Text.size());
      }
      return true;
    case MNU_KEY_DELETE:
      if (m_iCaret < length) m_Text.erase(static_cast<size_t>(m_iCaret), 1);
      return true;
    default:
      return false;
  }
}

bool MNU_CEditBox::OnMouseDown(MNU_CElement* pElement, const MNU_CMouseButtonEvent& e) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  MNU_CWidget::OnMouseDown(pElement, e);
  SetCaretFromPoint(e.position);
  return false;
}

bool MNU_CEditBox::OnMouseEnter(MNU_CElement* pElement) {
  MNU_CWidget::OnMouseEnter(pElement);
  // SetOver leads back to OnStateChanged, which gives the field its new look; a disabled element
  // ignores it.
  if (auto* f = dynamic_cast<MNU_CFocusable*>(pElement)) f->SetOver(true);
  return false;
}

bool MNU_CEditBox::OnMouseLeave(MNU_CElement* pElement) {
  MNU_CWidget::OnMouseLeave(pElement);
  if (auto* f = dynamic_cast<MNU_CFocusable*>(pElement)) f->SetOver(false);
  return false;
}

void MNU_CEditBox::SetCaretFromPoint(MNU_CPoint point) {
  MNU_CElement* e = FindTextElement();
  if (e == nullptr) return;
  const auto& text = *static_cast<const MNU_CText*>(e->GetWidget());
  const float s = text.GetScale();
  const i32 xt = text.GetProperty()->GetPosition().x;
  const i32 xb = m_pProperty->GetPosition().x;
  const i32 a = text.GetAlignOffset(m_Text.c_str());
  // The point is made relative to the start of the aligned text by taking off the text's position,
  // the box's position and the alignment offset.
  const i32 rel = point.x - xt - xb - a;
  // The end of the text is the default, kept when there is no font, when the point is past the
  // last character's middle, or when it lies more than half a space left of the text.
  m_iCaret = static_cast<i32>(m_Text.size());
  if (text.m_pFont == nullptr) return;
  const i32 space = text.m_pFont->GetCharWidth(u' ');
  if (rel < static_cast<i32>(-static_cast<float>(space) * s * 0.5f)) return;
  i32 sum = 0;
  for (size_t i = 0; i < m_Text.size(); ++i) {
    const i32 w = text.m_pFont->GetCharWidth(m_Text[i]);
    // The caret goes before the first character whose middle is right of the point. With two
    // characters of width 10 at scale 1, 4 gives index 0, 12 gives 1 and 16 gives 2.
    if ((static_cast<float>(sum) + static_cast<float>(w) * 0.5f) * s > static_cast<float>(rel)) {
      m_iCaret = static_cast<i32>(i);
      return;
    }
    sum += w;
  }
}

/*
 * Connects focusable elements to the button templates they share. Input reaches an instance
 * widget, which turns it into focus moves, presses and activations of its element. When the
 * element's state changes, OnStateChanged moves the template to that state's time and keeps the
 * time in the instance. Because instances can share one template, each sets its own time again
 * before drawing or measuring. Label and material reach the template's widgets through globals set
 * around each element.
 */
#include "menu/mnu/mnu_button.h"

#include <algorithm>

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_visitor.h"

namespace {

constexpr const char* kModule = "MNU_Button";

// Sets the drawing overrides of one element of an instance's template.
struct Overrides {
  // Keeps a pointer to the label, which must outlive this object; an empty label sets no override.
  Overrides(const MNU_CString& label, MNU_CMaterial* material) {
    MNU_gpLabelOverride = label.empty() ? nullptr : &label;
    MNU_gpMaterialOverride = material;
  }
  // Resets to null, not to the former values. The loops below therefore need a new object for each
  // element, which sets the overrides again after a nested button instance has cleared them.
  ~Overrides() {
    MNU_gpLabelOverride = nullptr;
    MNU_gpMaterialOverride = nullptr;
  }
};

}  // namespace

// --- templates --------------------------------------------------------------

void MNU_CButton::Accept(MNU_CVisitor* v) { v->VisitButton(this); }
void MNU_CCheckBox::Accept(MNU_CVisitor* v) { v->VisitCheckBox(this); }

// The state picks a frame from m_Timings: with the default table and 100 ms frames, state 2 is
// frame 20, so 2.0 seconds. A state outside the table is reported and leaves the time alone.
void MNU_CButton::SetState(i32 iStateIndex, bool bFireActions) {
  if (!MNU_ASSERT(iStateIndex >= 0 && static_cast<size_t>(iStateIndex) < m_Timings.size(),
                  "iStateIndex >= 0 && iStateIndex < m_Timings.size()")) {
    return;
  }
  const i32 product = static_cast<i32>(static_cast<u32>(m_Timings[iStateIndex]) * static_cast<u32>(m_iFrameMs));
  SetTime(static_cast<float>(product) * 0.001f, bFireActions);
}

// --- checkable and radio button ---------------------------------------------

void MNU_CCheckable::Accept(MNU_CVisitor* v) { v->VisitCheckable(this); }

i32 MNU_CCheckable::GetState() {
  const i32 s = MNU_CFocusable::GetState();
  // Checked states are the plain ones shifted by MNU_CHKENABLED; the sum later indexes the
  // template's m_Timings.
  return m_bChecked ? s + MNU_CHKENABLED : s;
}

void MNU_CCheckable::SetChecked(bool b) {
  // Setting the same value again sends no state change, so the template's actions do not run
  // again.
  if (m_bChecked == b) return;
  m_bChecked = b;
  StateChanged();
}

void MNU_CCheckable::Activate() {
  if (!IsEnabled()) return;
  // The check flips before the base class activates, so whatever runs there already finds the new
  // value.
  SetChecked(!m_bChecked);
  MNU_CFocusable::Activate();
}

void MNU_CRadioButton::Accept(MNU_CVisitor* v) { v->VisitRadioButton(this); }

void MNU_CRadioButton::Activate() {
  // A checked radio button cannot be switched off by activating it; only checking another one of
  // its group does that.
  if (!IsEnabled() || m_bChecked) return;
  SetChecked(true);
  MNU_CFocusable::Activate();
}

void MNU_CRadioButton::SetChecked(bool b) {
  if (b) {
    // The list grows while it is scanned, so the search spreads from neighbour to neighbour: in a
    // row A, B, C, checking A finds B, then C through B. Each button is added once, which ends the
    // search when neighbours link back. A neighbour that is not a radio button stops that path.
    std::vector<MNU_CRadioButton*> met{this};
    for (size_t i = 0; i < met.size(); ++i) {
      for (i32 d = 0; d < MNU_NB_DIRECTIONS; ++d) {
        auto* r = dynamic_cast<MNU_CRadioButton*>(met[i]->GetNeighbor(d));
        if (r == nullptr || std::find(met.begin(), met.end(), r) != met.end()) continue;
        met.push_back(r);
        r->MNU_CCheckable::SetChecked(false);
      }
    }
  }
  // This button changes last, so the others are already unchecked when its state change is sent.
  MNU_CCheckable::SetChecked(b);
}

// --- area instance ----------------------------------------------------------

void MNU_CAreaInstance::Accept(MNU_CVisitor* v) { v->VisitAreaInstance(this); }

void MNU_CAreaInstance::Draw() {
  if (m_Link.m_pTarget == nullptr) return;
  // A full stack means links nest too deep (a cycle): nothing more is drawn.
  MNU_CDisplayStack& stack = MNU_CDisplayStack::Get();
  if (!stack.PushState(*m_pProperty)) return;
  m_Link.m_pTarget->Draw();
  stack.PopState();
}

void MNU_CAreaInstance::GetRect(MNU_CRect* pRect) {
  if (m_Link.m_pTarget == nullptr) {
    *pRect = {0, 0, 0, 0};
    return;
  }
  m_Link.m_pTarget->GetRect(pRect);
  // The template's rectangle does not include this instance's position, so it is added here.
  const MNU_CPoint p = m_pProperty->GetPosition();
  pRect->Offset(p.x, p.y);
}

void MNU_CAreaInstance::Update(float fTime) {
  // A synchronized template follows the time of the element that holds this widget, running
  // actions as it goes; otherwise its time is left alone.
  if (m_bSynchronized && m_Link.m_pTarget != nullptr) m_Link.m_pTarget->SetTime(fTime, true);
}

// --- button instance --------------------------------------------------------

void MNU_CButtonInstance::Accept(MNU_CVisitor* v) { v->VisitButtonInstance(this); }
void MNU_CCheckBoxInstance::Accept(MNU_CVisitor* v) { v->VisitCheckBoxInstance(this); }
void MNU_CRadioButtonInstance::Accept(MNU_CVisitor* v) { v->VisitRadioButtonInstance(this); }

void MNU_CButtonInstance::Draw() {
  MNU_CArea* target = m_Link.m_pTarget;
  if (target == nullptr) return;
  // Without this the template would show the state of whichever instance used it last. Actions
  // stay off, since drawing must not run them each frame.
  target->SetTime(m_fTime, false);
  MNU_CDisplayStack& stack = MNU_CDisplayStack::Get();
  if (!stack.PushState(*m_pProperty)) return;
  for (const auto& e : target->GetElements()) {
    Overrides o(m_Label, m_pMaterial);
    e->Draw();
  }
  stack.PopState();
}

void MNU_CButtonInstance::GetRect(MNU_CRect* pBox) {
  if (!MNU_ASSERT(pBox, "pBox")) return;
  MNU_CArea* target = m_Link.m_pTarget;
  *pBox = {0, 0, 0, 0};
  if (target == nullptr) return;
  MNU_CDisplayStack& stack = MNU_CDisplayStack::Get();
  if (!stack.PushMeasure()) return;
  // Uses the same time and overrides as Draw, so the box fits what this instance shows.
  target->SetTime(m_fTime, false);
  for (const auto& e : target->GetElements()) {
    Overrides o(m_Label, m_pMaterial);
    MNU_CRect r{0, 0, 0, 0};
    e->GetWidget()->GetRect(&r);
    pBox->Union(r);
  }
  stack.PopMeasure();
  const MNU_CPoint p = m_pProperty->GetPosition();
  pBox->Offset(p.x, p.y);
}

// Focus moves on the key press, while activating and cancelling wait for the release in OnKeyUp.
// The base handler's result is dropped and false is returned in every case.
bool MNU_CButtonInstance::OnKeyDown(MNU_CElement* pElement, const MNU_CKeyEvent& e) {
  MNU_CWidget::OnKeyDown(pElement, e);
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  auto* f = dynamic_cast<MNU_CFocusable*>(pElement);
  if (f == nullptr) return false;
  switch (e.code) {
    case MNU_KEY_LEFT: f->MoveFocus(MNU_LEFT); break;
    case MNU_KEY_UP: f->MoveFocus(MNU_UP); break;
    case MNU_KEY_RIGHT: f->MoveFocus(MNU_RIGHT); break;
    case MNU_KEY_DOWN: f->MoveFocus(MNU_DOWN); break;
    default: break;
  }
  return false;
}

bool MNU_CButtonInstance::OnKeyUp(MNU_CElement* pElement, const MNU_CKeyEvent& e) {
  MNU_CWidget::OnKeyUp(pElement, e);
  // The cast also gives null for a null element, so both cases end here quietly.
  auto* f = dynamic_cast<MNU_CFocusable*>(pElement);
  if (f == nullptr) return false;
  if (e.code == MNU_KEY_ENTER || e.code == MNU_KEY_VALIDATE2) {
    f->Activate();
  } else if (e.code == MNU_KEY_ESCAPE || e.code == MNU_KEY_CANCEL2 || e.code == MNU_KEY_CANCEL3) {
    f->Cancel();
  }
  return false;
}

bool MNU_CButtonInstance::OnMouseDown(MNU_CElement* pElement, const MNU_CMouseButtonEvent& e) {
  MNU_CWidget::OnMouseDown(pElement, e);
  if (auto* f = dynamic_cast<MNU_CFocusable*>(pElement)) f->SetPressed(true);
  return false;
}

bool MNU_CButtonInstance::OnMouseUp(MNU_CElement* pElement, const MNU_CMouseButtonEvent& e) {
  MNU_CWidget::OnMouseUp(pElement, e);
  if (auto* f = dynamic_cast<MNU_CFocusable*>(pElement)) {
    // The press is cleared first, so activation already finds the button released.
    f->SetPressed(false);
    f->Activate();
  }
  return false;
}

bool MNU_CButtonInstance::OnMouseEnter(MNU_CElement* pElement) {
  MNU_CWidget::OnMouseEnter(pElement);
  if (auto* f = dynamic_cast<MNU_CFocusable*>(pElement)) f->SetOver(true);
  return false;
}

bool MNU_CButtonInstance::OnMouseLeave(MNU_CElement* pElement) {
  MNU_CWidget::OnMouseLeave(pElement);
  if (auto* f = dynamic_cast<MNU_CFocusable*>(pElement)) {
    f->SetOver(false);
    // Leaving also ends the press, or a button left while held down would stay pressed.
    f->SetPressed(false);
  }
  return false;
}

void MNU_CButtonInstance::OnStateChanged(MNU_CElement* pElement) {
  auto* f = dynamic_cast<MNU_CFocusable*>(pElement);
  if (!MNU_ASSERT(f, "pFocusable")) return;
  MNU_CArea* target = m_Link.m_pTarget;
  // This type check is what makes the cast below valid: button and check box templates both derive
  // from MNU_CButton.
  if (target == nullptr || (target->GetType() != MNU_BUTTON && target->GetType() != MNU_CHECKBOX)) return;
  // Here actions do run, once per state change, unlike in Draw and GetRect.
  static_cast<MNU_CButton*>(target)->SetState(f->GetState(), true);
  // Read back from the template instead of computed, so a jump made by the state's own actions is
  // kept for later draws.
  m_fTime = target->GetTime();
}

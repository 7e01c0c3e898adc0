/*
 * Turns pointer moves into enter, leave and move calls on the page's elements, and passes page
 * events to the handlers. A captured element receives the moves directly; otherwise a hit test
 * picks the hovered one. Focus is read back from the elements' own selected state, and capture
 * from the widget. The cursors are borrowed pointers, of which the last pushed is updated and
 * drawn.
 */
#include "menu/mnu/mnu_page.h"

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_util.h"
#include "menu/mnu/mnu_visitor.h"

namespace {
constexpr const char* kModule = "MNU_Page";
}  // namespace

void MNU_CPage::Accept(MNU_CVisitor* v) { v->VisitPage(this); }

// Runs from the newest handler to the oldest and stops at the first enabled one that returns true.
// A callback must not add handlers, since push_back can invalidate the iterators.
template <class F>
void MNU_CPage::Notify(F&& call) {
  for (auto it = m_PageHandlers.rbegin(); it != m_PageHandlers.rend(); ++it) {
    if ((*it)->m_bEnabled && call(*it)) break;
  }
}

void MNU_CPage::Update(float dt) {
  MNU_CArea::Update(dt);
  if (!m_Cursors.empty()) m_Cursors.back()->Update(dt);
  Notify([&](MNU_CPageHandler* h) { return h->OnUpdate(this, dt); });
}

MNU_CElement* MNU_CPage::GetElementAt(MNU_CPoint point) {
  for (auto it = m_Elements.rbegin(); it != m_Elements.rend(); ++it) {
    MNU_CElement* e = it->get();
    if (!MNU_CUtil::IsFocusable(e)) continue;
    MNU_CRect r{0, 0, 0, 0};
    e->GetWidget()->GetRect(&r);
    if (r.Contains(point)) return e;
  }
  return nullptr;
}

void MNU_CPage::UpdateFocus() {
  for (const auto& e : m_Elements) {
    auto* f = dynamic_cast<MNU_CFocusable*>(e.get());
    if (f != nullptr && f->IsSelected()) {
      // With nothing selected the loop runs out and m_pFocused keeps its earlier value.
      m_pFocused = f;
      return;
    }
  }
}

void MNU_CPage::UpdateCapture(MNU_CElement* pElement) {
  if (!MNU_ASSERT(pElement, "pElement")) return;
  m_pCaptured = pElement->GetWidget()->IsCapturing() ? pElement : nullptr;
}

void MNU_CPage::OnMouseMove(const MNU_CMouseMoveEvent& event) {
  // The hover stays frozen during a capture, so no enter or leave calls are sent.
  if (m_pCaptured != nullptr) {
    m_pCaptured->GetWidget()->OnMouseMove(m_pCaptured, event);
    return;
  }
  MNU_CElement* hit = GetElementAt(event.position);
  if (hit != m_pHovered) {
    if (m_pHovered != nullptr) m_pHovered->GetWidget()->OnMouseLeave(m_pHovered);
    // Stored between the leave and enter calls, so the entered widget already sees itself as
    // hovered. It then also gets the move below.
    m_pHovered = hit;
    if (hit == nullptr) return;
    hit->GetWidget()->OnMouseEnter(hit);
  }
  if (hit != nullptr) hit->GetWidget()->OnMouseMove(hit, event);
}

void MNU_CPage::AddHandler(MNU_CPageHandler* pHandler) {
  if (!MNU_ASSERT(pHandler, "pHandler")) return;
  m_PageHandlers.push_back(pHandler);
}

void MNU_CPage::AddFocusableHandler(MNU_CFocusableHandler* pHandler) {
  // Reaches just the elements present now; ones added later need their own call.
  for (const auto& e : m_Elements) {
    if (auto* f = dynamic_cast<MNU_CFocusable*>(e.get())) f->AddHandler(pHandler);
  }
}

void MNU_CPage::AddElementHandler(MNU_CElementHandler* pHandler) {
  for (const auto& e : m_Elements) e->MNU_CElement::AddHandler(pHandler);
}

void MNU_CPage::PushCursor(MNU_CCursor* pCursor, bool bPlay) {
  if (!MNU_ASSERT(pCursor, "pCursor")) return;
  pCursor->SetTime(0.0f, true);
  pCursor->SetPlaying(bPlay);
  m_Cursors.push_back(pCursor);
}

MNU_CCursor* MNU_CPage::PopCursor() {
  if (m_Cursors.empty()) return nullptr;
  MNU_CCursor* c = m_Cursors.back();
  m_Cursors.pop_back();
  return c;
}

void MNU_CPage::DrawCursor(MNU_CPoint point) {
  if (m_Cursors.empty()) return;
  MNU_CDisplayStack& stack = MNU_CDisplayStack::Get();
  MNU_CPositionProperty at;
  at.SetPosition(point);
  MNU_CPositionProperty state;
  stack.Apply(&state, at);
  // A refused push leaves nothing to pop, hence the early return.
  if (!stack.PushState(state)) return;
  m_Cursors.back()->Draw();
  stack.PopState();
}

void MNU_CPage::Activate() {
  Notify([this](MNU_CPageHandler* h) { return h->OnActivate(this); });
}

void MNU_CPage::Deactivate() {
  // The old hover gets its leave call before the handlers run. The focus is left as it is.
  if (m_pHovered != nullptr) {
    m_pHovered->GetWidget()->OnMouseLeave(m_pHovered);
    m_pHovered = nullptr;
  }
  m_pCaptured = nullptr;
  Notify([this](MNU_CPageHandler* h) { return h->OnDeactivate(this); });
}

void MNU_CPage::Cover(MNU_CPage* pTop) {
  Notify([&](MNU_CPageHandler* h) { return h->OnCovered(this, pTop); });
}

void MNU_CPage::Uncover(MNU_CPage* pRemoved) {
  Notify([&](MNU_CPageHandler* h) { return h->OnUncovered(this, pRemoved); });
}

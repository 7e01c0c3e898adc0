/*
 * Keeps the shown pages in a vector, with m_nCount mirroring its size and m_iBase indexing the
 * topmost exclusive entry. Pushing and popping send activation and cover calls when m_bNotify is
 * set, and restart page animation when m_bAnimate is set. Input goes to the top page, whose focus,
 * press and capture fields are updated here after the widget has reacted. The last pointer
 * position is remembered, so the hover can be refreshed without a real mouse move.
 */
#include "menu/mnu/mnu_page_stack.h"

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"

namespace {
constexpr const char* kModule = "MNU_PageStack";
}  // namespace

MNU_CPage* MNU_CPageStack::GetTopPage(bool bBase) const {
  if (m_nCount == 0) return nullptr;
  return bBase ? m_Entries[m_iBase].page : m_Entries.back().page;
}

void MNU_CPageStack::MoveToLastMouse() {
  if (m_nCount == 0) return;
  MNU_CMouseMoveEvent move;
  move.position = m_LastMouse;
  m_Entries.back().page->OnMouseMove(move);
}

void MNU_CPageStack::PushPage(MNU_CPage* pPage, bool bExclusive) {
  if (!MNU_ASSERT(pPage, "pPage")) return;
  // The first page is exclusive whatever the caller asks, so a filled stack has a valid base.
  const bool exclusive = bExclusive || m_nCount == 0;
  if (m_bNotify) {
    for (i32 i = m_nCount - 1; i >= m_iBase && i >= 0; --i) {
      if (exclusive) {
        m_Entries[i].page->Deactivate();
      } else {
        m_Entries[i].page->Cover(pPage);
      }
    }
  }
  m_Entries.push_back({pPage, static_cast<u8>(exclusive)});
  // m_nCount is not yet raised, so it equals the new entry's index. With A exclusive and B above
  // it, pushing C as exclusive deactivates B, then A, and sets the base to 2.
  if (exclusive) m_iBase = m_nCount;
  ++m_nCount;
  if (m_bNotify) pPage->Activate();
  if (m_bAnimate) {
    pPage->SetTime(0.0f, true);
    pPage->SetPlaying(true);
  }
  m_bTransition = true;
  MoveToLastMouse();
}

void MNU_CPageStack::PopPage(bool bToExclusive) {
  if (m_nCount == 0) return;
  bool removedExclusive = false;
  // With bToExclusive, pages go until an exclusive one has gone too. From A and B exclusive with C
  // on top, C leaves and uncovers B, then B leaves, and A becomes the base and is activated again.
  do {
    const Entry top = m_Entries.back();
    if (m_bNotify) top.page->Deactivate();
    if (m_bAnimate) top.page->SetPlaying(false);
    if (top.exclusive) {
      removedExclusive = true;
    } else if (m_bNotify) {
      for (i32 j = m_nCount - 2; j >= 0; --j) {
        m_Entries[j].page->Uncover(top.page);
        // Pages below this exclusive one were deactivated rather than covered, so they get no
        // uncover call.
        if (m_Entries[j].exclusive) break;
      }
    }
    m_Entries.pop_back();
    --m_nCount;
  } while (bToExclusive && !removedExclusive && m_nCount > 0);
  m_iBase = 0;
  for (i32 i = m_nCount - 1; i >= 0; --i) {
    if (m_Entries[i].exclusive) {
      m_iBase = i;
      break;
    }
  }
  // An exclusive push deactivated the pages beneath, so they need activating now. Losing a
  // covering page alone needs just the uncover calls above.
  if (removedExclusive) {
    for (i32 i = m_iBase; i < m_nCount; ++i) {
      if (m_bAnimate) m_Entries[i].page->SetTime(0.0f, true);
      if (m_bNotify) m_Entries[i].page->Activate();
    }
  }
  m_bTransition = true;
  MoveToLastMouse();
}

void MNU_CPageStack::Update(float dt) {
  for (i32 i = m_iBase; i < m_nCount; ++i) m_Entries[i].page->Update(dt);
  // Cleared after the loop, so the pages still see the flag set during this update.
  m_bTransition = false;
}

void MNU_CPageStack::Draw() {
  for (i32 i = m_iBase; i < m_nCount; ++i) m_Entries[i].page->Draw();
  if (m_nCount > 0) m_Entries.back().page->DrawCursor(m_LastMouse);
}

// A key that moved the focus on the top page moves the pointer onto the new
// focus, as showing a page does: the hover goes with the focus, so no other
// item stays highlighted. An element that holds the mouse keeps it.
void MNU_CPageStack::FollowFocus(MNU_CPage* pPage, const MNU_CFocusable* pBefore) {
  MNU_CFocusable* focused = pPage->m_pFocused;
  if (focused == nullptr || focused == pBefore || pPage->m_pCaptured != nullptr) return;
  // The key may have pushed or popped a page, and then the pointer must not move on behalf of this
  // one.
  if (m_nCount == 0 || m_Entries.back().page != pPage) return;
  MNU_CPoint hotSpot = m_LastMouse;
  focused->GetWidget()->GetHotSpot(&hotSpot);
  SetMousePosition(hotSpot);
}

void MNU_CPageStack::OnKeyDown(const MNU_CKeyEvent& event) {
  if (m_nCount == 0) return;
  MNU_CPage* page = m_Entries.back().page;
  if (page->m_pFocused == nullptr) return;
  // Saved first because UpdateFocus overwrites the field, and FollowFocus needs the old value to
  // detect a change.
  MNU_CFocusable* before = page->m_pFocused;
  page->m_pFocused->GetWidget()->OnKeyDown(page->m_pFocused, event);
  page->UpdateFocus();
  FollowFocus(page, before);
}

void MNU_CPageStack::OnKeyUp(const MNU_CKeyEvent& event) {
  if (m_nCount == 0) return;
  MNU_CPage* page = m_Entries.back().page;
  if (page->m_pFocused == nullptr) return;
  MNU_CFocusable* before = page->m_pFocused;
  page->m_pFocused->GetWidget()->OnKeyUp(page->m_pFocused, event);
  page->UpdateFocus();
  FollowFocus(page, before);
}

void MNU_CPageStack::OnMouseDown(const MNU_CMouseButtonEvent& event) {
  m_LastMouse = event.position;
  if (m_nCount == 0) return;
  MNU_CPage* page = m_Entries.back().page;
  MNU_CElement* target = page->m_pCaptured != nullptr ? page->m_pCaptured : page->GetElementAt(event.position);
  page->m_pPressed = target;
  if (target == nullptr) return;
  // A true result means the widget dealt with selection itself, so the focus is only read back.
  // Otherwise the old focus is unselected before the pressed element is selected.
  if (target->GetWidget()->OnMouseDown(target, event)) {
    page->UpdateFocus();
  } else if (auto* f = dynamic_cast<MNU_CFocusable*>(target)) {
    if (page->m_pFocused != nullptr) page->m_pFocused->Unselect();
    page->m_pFocused = f;
    f->Select();
  }
  if (!MNU_ASSERT(target, "pElement")) return;
  page->m_pCaptured = target->GetWidget()->IsCapturing() ? target : nullptr;
}

void MNU_CPageStack::OnMouseUp(const MNU_CMouseButtonEvent& event) {
  m_LastMouse = event.position;
  if (m_nCount == 0) return;
  MNU_CPage* page = m_Entries.back().page;
  // A captured element gets the release wherever the pointer is, and keeps the capture while its
  // widget still asks for it.
  if (MNU_CElement* captured = page->m_pCaptured) {
    captured->GetWidget()->OnMouseUp(captured, event);
    page->UpdateFocus();
    if (!captured->GetWidget()->IsCapturing()) page->m_pCaptured = nullptr;
  } else {
    MNU_CElement* hit = page->GetElementAt(event.position);
    // The release counts only on the element that was pressed: pressing one and releasing over
    // another calls neither widget's OnMouseUp.
    if (hit != nullptr && hit == page->m_pPressed) hit->GetWidget()->OnMouseUp(hit, event);
    page->UpdateFocus();
    if (hit != nullptr) page->UpdateCapture(hit);
  }
  page->m_pPressed = nullptr;
}

void MNU_CPageStack::OnMouseDoubleClick(const MNU_CMouseButtonEvent& event) {
  m_LastMouse = event.position;
  if (m_nCount == 0) return;
  MNU_CPage* page = m_Entries.back().page;
  MNU_CElement* target = page->m_pCaptured != nullptr ? page->m_pCaptured : page->GetElementAt(event.position);
  if (target == nullptr) return;
  target->GetWidget()->OnMouseDoubleClick(target, event);
  page->UpdateFocus();
  page->m_pCaptured = target->GetWidget()->IsCapturing() ? target : nullptr;
}

void MNU_CPageStack::OnMouseMove(const MNU_CMouseMoveEvent& event) {
  m_LastMouse = event.position;
  if (m_nCount > 0) m_Entries.back().page->OnMouseMove(event);
}

void MNU_CPageStack::SetMousePosition(MNU_CPoint point) {
  m_LastMouse = point;
  MoveToLastMouse();
}

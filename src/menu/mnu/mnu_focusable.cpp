/*
 * Focus, press and hover are kept as bits in one flag byte, and each change is passed first to the
 * element's widget and, for selection, then to the registered handlers. The plain setters inform
 * only the widget; Select and Unselect inform both, and Activate and Cancel only the handlers.
 * MoveFocus ties these together by walking the neighbour links to an enabled element, unselecting
 * this one and selecting the other.
 */
#include "menu/mnu/mnu_focusable.h"

#include <algorithm>

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_visitor.h"

namespace {
constexpr const char* kModule = "MNU_Focusable";
}  // namespace

MNU_CFocusable::MNU_CFocusable(MNU_CWidget* pWidget)
    : MNU_CElement(pWidget), m_NeighborTags(new std::array<std::string, MNU_NB_DIRECTIONS>) {}

void MNU_CFocusable::Accept(MNU_CVisitor* v) { v->VisitFocusable(this); }

// Several flags may be set at once, and the first match wins: an enabled element that is both
// selected and under the mouse reports MNU_OVER.
i32 MNU_CFocusable::GetState() {
  if (!IsEnabled()) return MNU_DISABLED;
  if (IsPressed()) return MNU_PRESSED;
  if (IsOver()) return MNU_OVER;
  if (IsSelected()) return MNU_SELECTED;
  return MNU_ENABLED;
}

void MNU_CFocusable::StateChanged() {
  if (m_pWidget != nullptr) m_pWidget->OnStateChanged(this);
}

void MNU_CFocusable::SetEnabled(bool b) {
  if (IsEnabled() == b) return;
  SetFlag(F_ENABLED, b);
  if (!b) {
    // The flags are cleared directly because SetPressed and SetOver refuse a disabled element, and
    // so that the widget hears of one change only. The selected flag is kept.
    SetFlag(F_PRESSED, false);
    SetFlag(F_OVER, false);
  }
  StateChanged();
}

void MNU_CFocusable::SetPressed(bool b) {
  if (IsPressed() == b || !IsEnabled()) return;
  SetFlag(F_PRESSED, b);
  StateChanged();
}

void MNU_CFocusable::SetSelected(bool b) {
  if (IsSelected() == b || !IsEnabled()) return;
  SetFlag(F_SELECTED, b);
  StateChanged();
}

void MNU_CFocusable::SetOver(bool b) {
  if (IsOver() == b || !IsEnabled()) return;
  SetFlag(F_OVER, b);
  StateChanged();
}

// Unlike SetSelected, this informs the widget and the handlers even if the element was already
// selected.
void MNU_CFocusable::Select() {
  if (!IsEnabled()) return;
  SetFlag(F_SELECTED, true);
  StateChanged();
  NotifySelect();
}

// There is no enabled test, so an element disabled while selected can still give up the focus.
void MNU_CFocusable::Unselect() {
  SetFlag(F_SELECTED, false);
  StateChanged();
  NotifyUnselect();
}

void MNU_CFocusable::Activate() {
  if (IsEnabled()) NotifyActivate();
}

void MNU_CFocusable::Cancel() {
  if (IsEnabled()) NotifyCancel();
}

// The result is this element whenever the focus stays put. If B is disabled and C enabled, A to B
// to C moves to C; if both are disabled and C leads back to B, the walk ends and A keeps the
// focus.
MNU_CFocusable* MNU_CFocusable::MoveFocus(i32 direction) {
  if (direction < 0 || direction >= MNU_NB_DIRECTIONS) return this;
  // Neighbours come from data and may loop among disabled elements that
  // never lead back here: the walk stops at the first element seen twice.
  std::vector<const MNU_CFocusable*> seen;
  MNU_CFocusable* target = m_Neighbors[direction];
  for (;;) {
    if (target == nullptr) return this;
    if (target->IsEnabled()) break;
    if (target == this) return this;
    if (std::find(seen.begin(), seen.end(), target) != seen.end()) return this;
    seen.push_back(target);
    target = target->m_Neighbors[direction];
  }
  if (target == this) return this;
  // The old element is unselected first, so its widget and handlers finish with it before the new
  // one is selected.
  Unselect();
  target->Select();
  return target;
}

void MNU_CFocusable::AddHandler(MNU_CFocusableHandler* pHandler) {
  if (!MNU_ASSERT(pHandler, "pHandler")) return;
  // The pointer is stored without taking ownership, so the handler has to outlive its use by this
  // element. Adding it twice makes it eligible to be called twice.
  m_FocusHandlers.push_back(pHandler);
}

template <class F>
void MNU_CFocusable::Notify(F&& call) {
  // A handler must not add another to this element during the call, since growing the vector can
  // invalidate these iterators.
  for (auto it = m_FocusHandlers.rbegin(); it != m_FocusHandlers.rend(); ++it) {
    if ((*it)->m_bEnabled && call(*it)) break;
  }
}

// The base handler's methods answer false, so an event that a handler does not override passes on
// to the one added before it.
void MNU_CFocusable::NotifySelect() {
  Notify([this](MNU_CFocusableHandler* h) { return h->OnSelect(this); });
}
void MNU_CFocusable::NotifyUnselect() {
  Notify([this](MNU_CFocusableHandler* h) { return h->OnUnselect(this); });
}
void MNU_CFocusable::NotifyActivate() {
  Notify([this](MNU_CFocusableHandler* h) { return h->OnActivate(this); });
}
void MNU_CFocusable::NotifyCancel() {
  Notify([this](MNU_CFocusableHandler* h) { return h->OnCancel(this); });
}
void MNU_CFocusable::NotifyKeyDown(const MNU_CKeyEvent& e) {
  Notify([&](MNU_CFocusableHandler* h) { return h->OnKeyDown(this, e); });
}
void MNU_CFocusable::NotifyKeyUp(const MNU_CKeyEvent& e) {
  Notify([&](MNU_CFocusableHandler* h) { return h->OnKeyUp(this, e); });
}
void MNU_CFocusable::NotifyMouseDown(const MNU_CMouseButtonEvent& e) {
  Notify([&](MNU_CFocusableHandler* h) { return h->OnMouseDown(this, e); });
}
void MNU_CFocusable::NotifyMouseUp(const MNU_CMouseButtonEvent& e) {
  Notify([&](MNU_CFocusableHandler* h) { return h->OnMouseUp(this, e); });
}
void MNU_CFocusable::NotifyMouseDoubleClick(const MNU_CMouseButtonEvent& e) {
  Notify([&](MNU_CFocusableHandler* h) { return h->OnMouseDoubleClick(this, e); });
}
void MNU_CFocusable::NotifyMouseMove(const MNU_CMouseMoveEvent& e) {
  Notify([&](MNU_CFocusableHandler* h) { return h->OnMouseMove(this, e); });
}
void MNU_CFocusable::NotifyMouseEnter() {
  Notify([this](MNU_CFocusableHandler* h) { return h->OnMouseEnter(this); });
}
void MNU_CFocusable::NotifyMouseLeave() {
  Notify([this](MNU_CFocusableHandler* h) { return h->OnMouseLeave(this); });
}

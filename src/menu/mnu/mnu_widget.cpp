/*
 * Gives menu widgets their default behaviour: input handed on to the element, a rectangle read
 * from the display property, and a hot spot derived from that rectangle. An input operation gets
 * the element from its caller, asks by dynamic_cast whether it is focusable and, if so, calls the
 * matching notify method; other elements are passed over. The operations change no state of the
 * widget itself.
 */
#include "menu/mnu/mnu_widget.h"

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_util.h"
#include "menu/mnu/mnu_visitor.h"

namespace {

constexpr const char* kModule = "MNU_Widget";

// The element's focusable handlers, when it has any.
MNU_CFocusable* Focusable(MNU_CElement* pElement) { return dynamic_cast<MNU_CFocusable*>(pElement); }

}  // namespace

// The widget is the one owner of the property, which is why the class deletes copying; pointers
// got from GetProperty die with it.
MNU_CWidget::~MNU_CWidget() { delete m_pProperty; }

void MNU_CWidget::GetRect(MNU_CRect* pRect) {
  if (!MNU_CUtil::IsRectState(GetType())) return;
  // When either check fails, pRect is not written, so callers fill it beforehand, as GetHotSpot
  // does.
  if (const auto* p = dynamic_cast<const MNU_CRectProperty*>(m_pProperty)) *pRect = p->m_Rect;
}

void MNU_CWidget::Update(float) {}

bool MNU_CWidget::OnKeyDown(MNU_CElement* pElement, const MNU_CKeyEvent& e) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  if (MNU_CFocusable* f = Focusable(pElement)) f->NotifyKeyDown(e);
  // False even after a handler was notified, so the result does not show whether the key was used.
  return false;
}

bool MNU_CWidget::OnKeyUp(MNU_CElement* pElement, const MNU_CKeyEvent& e) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  if (MNU_CFocusable* f = Focusable(pElement)) f->NotifyKeyUp(e);
  return false;
}

bool MNU_CWidget::OnMouseDown(MNU_CElement* pElement, const MNU_CMouseButtonEvent& e) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  if (MNU_CFocusable* f = Focusable(pElement)) f->NotifyMouseDown(e);
  return false;
}

bool MNU_CWidget::OnMouseUp(MNU_CElement* pElement, const MNU_CMouseButtonEvent& e) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  if (MNU_CFocusable* f = Focusable(pElement)) f->NotifyMouseUp(e);
  return false;
}

bool MNU_CWidget::OnMouseDoubleClick(MNU_CElement* pElement, const MNU_CMouseButtonEvent& e) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  if (MNU_CFocusable* f = Focusable(pElement)) f->NotifyMouseDoubleClick(e);
  return false;
}

bool MNU_CWidget::OnMouseMove(MNU_CElement* pElement, const MNU_CMouseMoveEvent& e) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  if (MNU_CFocusable* f = Focusable(pElement)) f->NotifyMouseMove(e);
  return false;
}

bool MNU_CWidget::OnMouseEnter(MNU_CElement* pElement) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  if (MNU_CFocusable* f = Focusable(pElement)) f->NotifyMouseEnter();
  return false;
}

bool MNU_CWidget::OnMouseLeave(MNU_CElement* pElement) {
  if (!MNU_ASSERT(pElement, "pElement")) return false;
  if (MNU_CFocusable* f = Focusable(pElement)) f->NotifyMouseLeave();
  return false;
}

void MNU_CWidget::OnStateChanged(MNU_CElement*) {}

// The point lies halfway across and a quarter of the height above the bottom: left 10, right 30,
// top 0, bottom 40 give (20, 30). Without a rectangle the zeros stand and the point is (0, 0).
void MNU_CWidget::GetHotSpot(MNU_CPoint* pPoint) {
  MNU_CRect r{0, 0, 0, 0};
  GetRect(&r);
  pPoint->x = static_cast<i16>(r.left + (r.right - r.left) / 2);
  pPoint->y = static_cast<i16>(r.bottom - (r.bottom - r.top) / 4);
}

void MNU_CImage::Accept(MNU_CVisitor* v) { v->VisitImage(this); }
void MNU_CPlaceholder::Accept(MNU_CVisitor* v) { v->VisitPlaceholder(this); }

/*
 * Lays out, draws and operates a slider made of four linked parts. Layout sets the part states,
 * measures the parts and places them along the axis; hit testing reads the rectangles it leaves,
 * so it must have run before mouse input arrives. Draw, GetRect and GetHotSpot run it themselves.
 * Input handlers note the rounded value, change the exact one and hand the old value to Announce,
 * while OnStateChanged keeps the focus and enabled flags in step with the element.
 */
#include "menu/mnu/mnu_slider.h"

#include <algorithm>

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_visitor.h"

namespace {

constexpr const char* kModule = "MNU_Slider";

void SetState(MNU_CArea* t, i32 state) {
  if (t != nullptr && (t->GetType() == MNU_BUTTON || t->GetType() == MNU_CHECKBOX)) {
    static_cast<MNU_CButton*>(t)->SetState(state, false);
  }
}

// An unlinked part yields an empty rectangle, so Layout reserves no room for it.
MNU_CRect PartRect(MNU_CArea* t) {
  MNU_CRect r{0, 0, 0, 0};
  if (t != nullptr) t->GetRect(&r);
  return r;
}

}  // namespace

void MNU_CSlider::Accept(MNU_CVisitor* v) { v->VisitSlider(this); }

void MNU_CSlider::SetRange(i32 min, i32 max) {
  MNU_ASSERT(min < max, "min < max");
  m_iMin = min;
  m_iMax = max;
}

// With F_STEPS the rounded value decides: at 9.6 with a maximum of 10 a stepped slider is already
// full, while a continuous one can still rise.
bool MNU_CSlider::CanIncrease() const {
  return (m_Flags & F_STEPS) ? GetRoundedValue() < m_iMax : static_cast<float>(m_iMax) > m_fValue;
}

bool MNU_CSlider::CanDecrease() const {
  return (m_Flags & F_STEPS) ? m_iMin < GetRoundedValue() : static_cast<float>(m_iMin) < m_fValue;
}

// Clamps, then rounds to a whole number: 3.4 becomes 4.4 and then 4, while 9.6 stops at a maximum
// of 10.
void MNU_CSlider::Increment() {
  const float v = std::min(m_fValue + 1.0f, static_cast<float>(m_iMax));
  m_fValue = static_cast<float>(static_cast<i32>(v + 0.5f));
}

void MNU_CSlider::Decrement() {
  const float v = std::max(m_fValue - 1.0f, static_cast<float>(m_iMin));
  m_fValue = static_cast<float>(static_cast<i32>(v + 0.5f));
}

// Reads the rectangles of the last Layout. Edges are inclusive, so the order settles overlaps: a
// button wins the edge it shares with the surface, and the handle wins over the surface beneath
// it. A button that can't move the value further is passed over.
i32 MNU_CSlider::GetPartAt(MNU_CPoint p) const {
  if (!(m_Flags & F_ENABLED)) return PART_NONE;
  if (m_DecrementRect.Contains(p) && CanDecrease()) return PART_DECREMENT;
  if (m_IncrementRect.Contains(p) && CanIncrease()) return PART_INCREMENT;
  if (m_HandleRect.Contains(p)) return PART_HANDLE;
  if (m_SurfaceRect.Contains(p)) return PART_SURFACE;
  return PART_NONE;
}

// A point past either end gives that end's limit, which lets a drag run off the surface. The value
// keeps its fraction here.
void MNU_CSlider::SetValueFromPoint(MNU_CPoint p) {
  const bool horizontal = m_iOrientation != VERTICAL;
  const i32 coord = horizontal ? p.x : p.y;
  const i32 start = horizontal ? m_SurfaceRect.left : m_SurfaceRect.top;
  const i32 end = horizontal ? m_SurfaceRect.right : m_SurfaceRect.bottom;
  if (coord < start) {
    m_fValue = static_cast<float>(m_iMin);
  } else if (coord > end) {
    m_fValue = static_cast<float>(m_iMax);
  } else if (end == start) {
    m_fValue = static_cast<float>(m_iMin);  // a surface of no length
  } else {
    m_fValue = static_cast<float>(coord - start) * static_cast<float>(m_iMax - m_iMin) /
               static_cast<float>(end - start);
  }
}

// Priority is disabled, pressed, over, enabled. The surface passes true because it has no limit of
// its own, and the handle alone shows focus.
void MNU_CSlider::SetPartStates() {
  const bool enabled = (m_Flags & F_ENABLED) != 0;
  auto buttonState = [&](bool can, i32 part) -> i32 {
    if (!enabled || !can) return MNU_DISABLED;
    if (m_iPressedPart == part) return MNU_PRESSED;
    if (m_iOverPart == part) return MNU_OVER;
    return MNU_ENABLED;
  };
  SetState(m_DecrementLink.m_pTarget, buttonState(CanDecrease(), PART_DECREMENT));
  SetState(m_SurfaceLink.m_pTarget, buttonState(true, PART_SURFACE));
  SetState(m_IncrementLink.m_pTarget, buttonState(CanIncrease(), PART_INCREMENT));
  i32 handle = MNU_DISABLED;
  if (enabled) {
    handle = m_iPressedPart == PART_HANDLE ? MNU_PRESSED
             : m_iOverPart == PART_HANDLE  ? MNU_OVER
             : (m_Flags & F_FOCUS)         ? MNU_SELECTED
                                           : MNU_ENABLED;
  }
  SetState(m_HandleLink.m_pTarget, handle);
}

bool MNU_CSlider::Layout() {
  // States are set before measuring, so a part whose size depends on its state is placed as it
  // will be drawn.
  SetPartStates();
  m_DecrementRect = PartRect(m_DecrementLink.m_pTarget);
  m_SurfaceRect = PartRect(m_SurfaceLink.m_pTarget);
  m_IncrementRect = PartRect(m_IncrementLink.m_pTarget);
  m_HandleRect = PartRect(m_HandleLink.m_pTarget);
  const i32 range = m_iMax - m_iMin;
  // An empty range would divide by zero below.
  if (!MNU_ASSERT(range > 0, "rangeSize > 0")) return false;
  const MNU_CPoint at = m_pProperty->GetPosition();
  MNU_CRect* parts[] = {&m_DecrementRect, &m_SurfaceRect, &m_IncrementRect, &m_HandleRect};
  if (m_iOrientation != VERTICAL) {
    i32 band = 0;
    for (MNU_CRect* r : parts) band = std::max<i32>(band, r->bottom);
    m_DecrementRect.MoveTo(at.x, m_DecrementRect.top);
    m_SurfaceRect.MoveTo(m_DecrementRect.right, m_SurfaceRect.top);
    m_IncrementRect.MoveTo(m_SurfaceRect.right, m_IncrementRect.top);
    // Room for the handle between the margins. A surface of 100, a handle of 10 and a margin of 5
    // leave 80; value 5 in a range of 0 to 10 then puts the handle 45 into the surface, its middle
    // at 50.
    const i32 travel = m_SurfaceRect.Width() - m_HandleRect.Width() - 2 * m_iMargin;
    const i32 offset = (m_Flags & F_STEPS) ? (GetRoundedValue() * travel) / range
                                           : static_cast<i32>(static_cast<float>(travel) * m_fValue /
                                                              static_cast<float>(range));
    m_HandleRect.MoveTo(m_SurfaceRect.left + m_iMargin + offset, m_HandleRect.top);
    // Centres the parts across the slider: in a band of 20, a part 12 high sits 4 below the
    // slider's position.
    for (MNU_CRect* r : parts) r->MoveTo(r->left, at.y + (band - r->Height()) / 2);
  } else {
    i32 band = 0;
    for (MNU_CRect* r : parts) band = std::max<i32>(band, r->right);
    m_DecrementRect.MoveTo(m_DecrementRect.left, at.y);
    m_SurfaceRect.MoveTo(m_SurfaceRect.left, m_DecrementRect.bottom);
    m_IncrementRect.MoveTo(m_IncrementRect.left, m_SurfaceRect.bottom);
    const i32 travel = m_SurfaceRect.Height() - m_HandleRect.Height() - 2 * m_iMargin;
    const i32 offset = static_cast<i32>(static_cast<float>(travel) * m_fValue / static_cast<float>(range));
    m_HandleRect.MoveTo(m_HandleRect.left, m_SurfaceRect.top + m_iMargin + offset);
    for (MNU_CRect* r : parts) r->MoveTo(at.x + (band - r->Width()) / 2, r->top);
  }
  return true;
}

void MNU_CSlider::GetRect(MNU_CRect* pRect) {
  Layout();
  MNU_CRect r = m_DecrementRect;
  r.Union(m_SurfaceRect);
  r.Union(m_IncrementRect);
  r.Union(m_HandleRect);
  *pRect = r;
}

void MNU_CSlider::GetHotSpot(MNU_CPoint* pPoint) {
  Layout();
  pPoint->x = static_cast<i16>(m_HandleRect.left + m_HandleRect.Width() / 2);
  pPoint->y = static_cast<i16>(m_HandleRect.bottom - m_HandleRect.Height() / 4);
}

void MNU_CSlider::Draw() {
  if (!Layout()) return;
  // The handle comes last so that it covers the surface. A refused push is skipped without a pop,
  // which keeps the stack balanced.
  struct {
    MNU_CArea* t;
    const MNU_CRect* r;
  } order[] = {{m_DecrementLink.m_pTarget, &m_DecrementRect},
               {m_IncrementLink.m_pTarget, &m_IncrementRect},
               {m_SurfaceLink.m_pTarget, &m_SurfaceRect},
               {m_HandleLink.m_pTarget, &m_HandleRect}};
  MNU_CDisplayStack& stack = MNU_CDisplayStack::Get();
  for (const auto& part : order) {
    if (part.t == nullptr) continue;
    MNU_CPositionProperty at;
    at.SetPosition({part.r->left, part.r->top});
    if (!stack.PushState(at)) continue;
    part.t->Draw();
    stack.PopState();
  }
}

// A move from 3.2 to 3.4 stays silent, since both round to 3.
void MNU_CSlider::Announce(MNU_CElement* pElement, i32 before) {
  if (GetRoundedValue() == before) return;
  if (auto* f = dynamic_cast<MNU_CFocusable*>(pElement)) f->Activate();
}

// Arrow keys along the axis change the value, and at a limit they move the focus on instead; arrow
// keys across it move the focus directly. The result of the base handler is ignored.
bool MNU_CSlider::OnKeyDown(MNU_CElement* pElement, const MNU_CKeyEvent& e) {
  MNU_CWidget::OnKeyDown(pElement, e);
  auto* f = dynamic_cast<MNU_CFocusable*>(pElement);
  if (f == nullptr) return false;
  const i32 before = GetRoundedValue();
  const bool vertical = m_iOrientation == VERTICAL;
  auto lower = [&](i32 direction) {
    if (CanDecrease()) {
      Decrement();
    } else {
      f->MoveFocus(direction);
    }
  };
  auto raise = [&](i32 direction) {
    if (CanIncrease()) {
      Increment();
    } else {
      f->MoveFocus(direction);
    }
  };
  switch (e.code) {
    case MNU_KEY_END:
      if (CanIncrease()) m_fValue = static_cast<float>(m_iMax);
      break;
    case MNU_KEY_HOME:
      if (CanDecrease()) m_fValue = static_cast<float>(m_iMin);
      break;
    case MNU_KEY_LEFT:
      if (vertical) {
        f->MoveFocus(MNU_LEFT);
      } else {
        lower(MNU_LEFT);
      }
      break;
    case MNU_KEY_RIGHT:
      if (vertical) {
        f->MoveFocus(MNU_RIGHT);
      } else {
        raise(MNU_RIGHT);
      }
      break;
    case MNU_KEY_UP:
      if (vertical) {
        lower(MNU_UP);
      } else {
        f->MoveFocus(MNU_UP);
      }
      break;
    case MNU_KEY_DOWN:
      if (vertical) {
        raise(MNU_DOWN);
      } else {
        f->MoveFocus(MNU_DOWN);
      }
      break;
    default: break;
  }
  // A key ends a drag in progress, before Announce can run other code.
  m_iPressedPart = PART_NONE;
  m_iOverPart = PART_NONE;
  m_Flags = static_cast<u8>(m_Flags & ~F_DRAGGING);
  Announce(pElement, before);
  return false;
}

bool MNU_CSlider::OnKeyUp(MNU_CElement* pElement, const MNU_CKeyEvent& e) {
  return MNU_CWidget::OnKeyUp(pElement, e);
}

bool MNU_CSlider::OnMouseDown(MNU_CElement* pElement, const MNU_CMouseButtonEvent& e) {
  MNU_CWidget::OnMouseDown(pElement, e);
  m_iPressedPart = GetPartAt(e.position);
  m_iOverPart = m_iPressedPart;
  if (m_iPressedPart == PART_HANDLE) m_Flags = static_cast<u8>(m_Flags | F_DRAGGING);
  return false;
}

// A click counts only when press and release hit the same part.
bool MNU_CSlider::OnMouseUp(MNU_CElement* pElement, const MNU_CMouseButtonEvent& e) {
  MNU_CWidget::OnMouseUp(pElement, e);
  const i32 before = GetRoundedValue();
  const i32 part = GetPartAt(e.position);
  if (part == m_iPressedPart) {
    switch (part) {
      case PART_DECREMENT: Decrement(); break;
      case PART_INCREMENT: Increment(); break;
      case PART_HANDLE:
        if (m_Flags & F_DRAGGING) SetValueFromPoint(e.position);
        break;
      case PART_SURFACE: SetValueFromPoint(e.position); break;
      default: break;
    }
  }
  m_iOverPart = part;
  m_Flags = static_cast<u8>(m_Flags & ~F_DRAGGING);
  m_iPressedPart = PART_NONE;
  Announce(pElement, before);
  return false;
}

bool MNU_CSlider::OnMouseMove(MNU_CElement* pElement, const MNU_CMouseMoveEvent& e) {
  MNU_CWidget::OnMouseMove(pElement, e);
  // A drag skips the hit test, so the pointer may leave the handle.
  if (m_Flags & F_DRAGGING) {
    const i32 before = GetRoundedValue();
    SetValueFromPoint(e.position);
    Announce(pElement, before);
  } else {
    m_iOverPart = GetPartAt(e.position);
    // Leaving the pressed part cancels the press; coming back does not restore it.
    if (m_iOverPart != m_iPressedPart) m_iPressedPart = PART_NONE;
  }
  return false;
}

// F_DRAGGING stays set, so a drag survives leaving the element until a release or a key ends it.
bool MNU_CSlider::OnMouseLeave(MNU_CElement* pElement) {
  MNU_CWidget::OnMouseLeave(pElement);
  m_iPressedPart = PART_NONE;
  m_iOverPart = PART_NONE;
  return false;
}

// Replaces just the focus and enabled bits; an ongoing drag and F_STEPS are kept.
void MNU_CSlider::OnStateChanged(MNU_CElement* pElement) {
  auto* f = dynamic_cast<MNU_CFocusable*>(pElement);
  if (!MNU_ASSERT(f, "pFocusable")) return;
  u8 flags = static_cast<u8>(m_Flags & ~(F_FOCUS | F_ENABLED));
  if (f->IsSelected()) flags |= F_FOCUS;
  if (f->IsEnabled()) flags |= F_ENABLED;
  m_Flags = flags;
}

/*
 * Keeps the rows of a scrolling list, lays them out, draws them and turns key and mouse events
 * into changes of the current item. ComputeMetrics is the hub: from the link targets, the item
 * count and the current item it derives the three part rectangles and the window of visible rows,
 * and Draw, GetRect and GetHotSpot run it first. Hit testing reuses those stored results, so a
 * layout must exist before a mouse position means anything. Handlers move the current item first
 * and then notify the focusable element. One item template serves for the rows, with state,
 * position and label switched before each draw.
 */
#include "menu/mnu/mnu_list.h"

#include "menu/mnu/mnu_assert.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_visitor.h"

namespace {

constexpr const char* kModule = "MNU_List";

// Stands in for a part without a template: it has a position but no width or height, so the parts
// after it are not pushed along.
MNU_CRect EmptyAt(MNU_CPoint p) { return {p.x, p.x, p.y, p.y}; }

// The template must not be null; callers test the link target first. The zero rectangle is what
// comes back if GetRect writes nothing.
MNU_CRect TemplateRect(MNU_CArea* t) {
  MNU_CRect r{0, 0, 0, 0};
  t->GetRect(&r);
  return r;
}

}  // namespace

// Input is switched on for each new list, while F_FOCUS starts clear and is set later by
// OnStateChanged. The position property passed to the base is the origin from which ComputeMetrics
// lays out the parts.
MNU_CList::MNU_CList(bool bCentered, bool bShowSelection, bool bShowAlways)
    : MNU_CWidget(new MNU_CPositionProperty),
      m_Flags(static_cast<u8>(F_INPUT | (bCentered ? F_CENTERED : 0) | (bShowSelection ? F_SHOWSELECTION : 0) |
                              (bShowAlways ? F_SHOWALWAYS : 0))) {}

void MNU_CList::Accept(MNU_CVisitor* v) { v->VisitList(this); }

// --- content ----------------------------------------------------------------

i32 MNU_CList::AddItem(const MNU_CString& label, i32 value) {
  // The new item starts without cells; SetCellText sizes them on first use.
  m_Items.push_back({label, value, {}});
  // The first item added becomes current, which ends the -1 state of an empty list. Later
  // additions leave the current item alone.
  if (m_Items.size() == 1) m_iCurrentItem = 0;
  return static_cast<i32>(m_Items.size()) - 1;
}

// Column names survive, so indexes handed out by GetColumnIndex stay valid for the items added
// next.
void MNU_CList::Clear() {
  m_Items.clear();
  m_iCurrentItem = -1;
}

// Finds the column or appends it. Appending makes existing items one cell short: with two names
// known, a third gets index 2, and an item holding two cells is not drawn until SetCellText widens
// it.
i32 MNU_CList::GetColumnIndex(const char* szElementName) {
  if (!MNU_ASSERT(szElementName, "szElementName")) return -1;
  for (size_t i = 0; i < m_ColumnNames.size(); ++i) {
    if (m_ColumnNames[i] == szElementName) return static_cast<i32>(i);
  }
  m_ColumnNames.emplace_back(szElementName);
  return static_cast<i32>(m_ColumnNames.size()) - 1;
}

void MNU_CList::SetCellText(i32 iItemIndex, i32 iColumnIndex, const MNU_CString& text) {
  // Out-of-range indexes are reported and write nothing.
  if (!MNU_ASSERT(iItemIndex >= 0 && static_cast<size_t>(iItemIndex) < m_Items.size(),
                  "iItemIndex >= 0 && iItemIndex < m_Items.size()")) {
    return;
  }
  if (!MNU_ASSERT(iColumnIndex >= 0 && static_cast<size_t>(iColumnIndex) < m_ColumnNames.size(),
                  "iColumnIndex >= 0 && iColumnIndex < m_ColumnNames.size()")) {
    return;
  }
  Item& item = m_Items[iItemIndex];
  // Grows the cells to the full column count at once, because DrawItem demands that both counts be
  // equal, not merely that this cell exists.
  if (item.m_Columns.size() < m_ColumnNames.size()) item.m_Columns.resize(m_ColumnNames.size());
  item.m_Columns[iColumnIndex].text = text;
}

void MNU_CList::SetItemLabel(i32 iItemIndex, i32 iColumnIndex, const char16_t* szLabel) {
  if (!MNU_ASSERT(szLabel, "szLabel")) return;
  SetCellText(iItemIndex, iColumnIndex, MNU_CString(szLabel));
}

// --- scrolling --------------------------------------------------------------

bool MNU_CList::Previous() {
  // The result tells whether the current item moved. OnKeyDown relies on false at the first item
  // to pass the key on as a focus move.
  if (m_Items.empty() || m_iCurrentItem == 0) return false;
  --m_iCurrentItem;
  return true;
}

bool MNU_CList::Next() {
  // For an empty list this is -1, so the empty test below has to stand beside the comparison.
  const i32 last = static_cast<i32>(m_Items.size()) - 1;
  if (m_Items.empty() || m_iCurrentItem == last) return false;
  ++m_iCurrentItem;
  return true;
}

bool MNU_CList::First() {
  if (m_Items.empty() || m_iCurrentItem == 0) return false;
  m_iCurrentItem = 0;
  return true;
}

bool MNU_CList::Last() {
  const i32 last = static_cast<i32>(m_Items.size()) - 1;
  if (m_Items.empty() || m_iCurrentItem == last) return false;
  m_iCurrentItem = last;
  return true;
}

bool MNU_CList::AtLast() const {
  // An empty list with no current item counts as being at its end, which keeps GetPartAt from
  // reporting the footer.
  if (m_Items.empty()) return m_iCurrentItem == -1;
  return m_iCurrentItem == static_cast<i32>(m_Items.size()) - 1;
}

// --- geometry ---------------------------------------------------------------

void MNU_CList::Advance(MNU_CPoint* pos, const MNU_CRect& r) {
  // Placement 0 stacks the parts downwards and 1 stacks them to the right, so just one coordinate
  // moves per part.
  if (m_iPlacement == 0) {
    pos->y = static_cast<i16>(pos->y + r.Height());
  } else if (m_iPlacement == 1) {
    pos->x = static_cast<i16>(pos->x + r.Width());
  } else {
    MNU_ASSERT(false, "false");
  }
}

// Centers a part and the rows on each other across the stacking direction by moving the smaller of
// the two. With placement 0, rows 100 wide and a part 40 wide, the part moves right by 30; a part
// 120 wide moves the rows by 10 instead. The shift comes from sizes alone, so both are expected to
// start at the same edge.
void MNU_CList::Center(MNU_CRect* part) {
  if (m_iPlacement == 0) {
    const i32 pw = part->Width(), iw = m_ItemsRect.Width();
    if (pw < iw) {
      part->Offset((iw - pw) / 2, 0);
    } else {
      m_ItemsRect.Offset((pw - iw) / 2, 0);
    }
  } else if (m_iPlacement == 1) {
    const i32 ph = part->Height(), ih = m_ItemsRect.Height();
    if (ph < ih) {
      part->Offset(0, (ih - ph) / 2);
    } else {
      m_ItemsRect.Offset(0, (ph - ih) / 2);
    }
  } else {
    MNU_ASSERT(false, "false");
  }
}

// A running position passes through header, rows and footer, so each part starts where the one
// before it ended. The order of the three blocks is therefore the order on screen.
void MNU_CList::ComputeMetrics() {
  MNU_CPoint pos = m_pProperty->GetPosition();
  if (MNU_CArea* header = m_HeaderLink.m_pTarget) {
    m_HeaderRect = TemplateRect(header);
    m_HeaderRect.MoveTo(pos);
    Advance(&pos, m_HeaderRect);
  } else {
    m_HeaderRect = EmptyAt(pos);
  }
  if (MNU_CArea* item = m_ItemLink.m_pTarget) {
    const i32 items = static_cast<i32>(m_Items.size());
    // No more rows are drawn than there are items: 3 items with room for 5 give 3, and an empty
    // list gives 0.
    const i32 count = (items == 0 || m_iButtonCount >= items) ? items : m_iButtonCount;
    m_metrics.m_iDrawCount = count;
    // Starts from the window of the previous call, so without F_CENTERED the rows stay put while
    // the current item remains inside them.
    i32 first = m_metrics.m_iFirstItem;
    if (m_Flags & F_CENTERED) {
      // Keeps the current item in the middle and clamps at both ends. With 20 items and 5 rows,
      // item 10 gives first 8, item 1 gives -1 and so 0, and item 19 gives 17, which would run
      // past the end and becomes 15.
      first = m_iCurrentItem - count / 2;
      if (first < 0) {
        first = 0;
      } else if (first + count >= items) {
        first = items - count;
      }
    } else {
      // Scrolls by the least amount needed. With 5 rows from 0, moving to item 5 gives first 1. On
      // an empty list the current item is -1 and count is 0, so the first test yields -1 and the
      // second brings it back to 0.
      if (m_iCurrentItem < first) first = m_iCurrentItem;
      if (m_iCurrentItem > first + count - 1) first = m_iCurrentItem - count + 1;
    }
    m_metrics.m_iFirstItem = first;
    m_ItemsRect = TemplateRect(item);
    m_ItemsRect.MoveTo(pos);
    // The height covers m_iButtonCount rows even when fewer items exist, so the footer does not
    // shift as items are added. Five rows of height 20 take 100.
    m_ItemsRect.bottom = static_cast<i16>(m_ItemsRect.top + TemplateRect(item).Height() * m_iButtonCount);
    Advance(&pos, m_ItemsRect);
  } else {
    m_ItemsRect = EmptyAt(pos);
    m_metrics.m_iDrawCount = 0;
    m_metrics.m_iFirstItem = 0;
  }
  if (MNU_CArea* footer = m_FooterLink.m_pTarget) {
    m_FooterRect = TemplateRect(footer);
    m_FooterRect.MoveTo(pos);
    Center(&m_FooterRect);
  } else {
    m_FooterRect = EmptyAt(pos);
  }
  // The header was placed before the rows had a size, so its centering has to wait until here.
  if (m_HeaderLink.m_pTarget != nullptr) Center(&m_HeaderRect);
}

void MNU_CList::GetRect(MNU_CRect* pRect) {
  ComputeMetrics();
  MNU_CRect r = m_HeaderRect;
  r.Union(m_ItemsRect);
  r.Union(m_FooterRect);
  *pRect = r;
}

i32 MNU_CList::GetItemAt(MNU_CPoint point) {
  MNU_CArea* item = m_ItemLink.m_pTarget;
  // Uses the rectangles of the latest ComputeMetrics without recomputing, so the answer matches
  // that layout.
  if (item == nullptr || !m_ItemsRect.Contains(point)) return PART_NONE;
  MNU_CRect row = TemplateRect(item);
  row.MoveTo(m_ItemsRect.left, m_ItemsRect.top);
  // Walks the drawn rows only; a point in the spare room below them falls through to PART_NONE.
  // With first item 3, a hit on the third row gives 3 + 2 = 5.
  for (i32 i = 0; i < m_metrics.m_iDrawCount; ++i) {
    if (row.Contains(point)) {
      const i32 index = m_metrics.m_iFirstItem + i;
      if (!MNU_ASSERT(index >= 0 && static_cast<size_t>(index) < m_Items.size(),
                      "m_metrics.m_iFirstItem + iButtonIndex < m_Items.size()")) {
        return PART_NONE;
      }
      return index;
    }
    row.Offset(0, row.Height());
  }
  return PART_NONE;
}

i32 MNU_CList::GetPartAt(MNU_CPoint point) {
  // At item 0 the header is passed over and the point goes on to the row test, just as the footer
  // is at the last item.
  if (m_HeaderLink.m_pTarget != nullptr && m_HeaderRect.Contains(point) && m_iCurrentItem != 0) return PART_HEADER;
  if (m_FooterLink.m_pTarget != nullptr && m_FooterRect.Contains(point) && !AtLast()) return PART_FOOTER;
  return GetItemAt(point);
}

void MNU_CList::GetHotSpot(MNU_CPoint* pPoint) {
  ComputeMetrics();
  MNU_CArea* item = m_ItemLink.m_pTarget;
  // Without a row template or a current item there is no row to point at, so the base widget
  // decides.
  if (item == nullptr || m_iCurrentItem < 0) {
    MNU_CWidget::GetHotSpot(pPoint);
    return;
  }
  const i32 row = m_iCurrentItem - m_metrics.m_iFirstItem;
  MNU_ASSERT(row < m_metrics.m_iDrawCount, "iCurrentItemButton < m_metrics.m_iDrawCount");
  MNU_CRect r = TemplateRect(item);
  r.MoveTo(m_ItemsRect.left, m_ItemsRect.top);
  pPoint->x = static_cast<i16>(r.left + r.Width() / 2);
  r.Offset(0, row * r.Height());
  // A quarter of the row height above its bottom edge. For rows of height 20 starting at y 100,
  // row 2 spans 140 to 160 and the result is 155.
  pPoint->y = static_cast<i16>(r.bottom - r.Height() / 4);
}

// --- drawing ----------------------------------------------------------------

void MNU_CList::SetPartState(MNU_CArea* t, i32 state) {
  // The cast is valid just for these two types, so other templates are drawn without a state.
  if (t->GetType() == MNU_BUTTON || t->GetType() == MNU_CHECKBOX) static_cast<MNU_CButton*>(t)->SetState(state, false);
}

void MNU_CList::DrawPart(MNU_CArea* t, const MNU_CRect& r, i32 state) {
  SetPartState(t, state);
  MNU_CDisplayStack& stack = MNU_CDisplayStack::Get();
  MNU_CPositionProperty at;
  at.SetPosition({r.left, r.top});
  // A refused push means nothing to pop, so it must return before both the draw and PopState.
  if (!stack.PushState(at)) return;
  t->Draw();
  stack.PopState();
}

void MNU_CList::DrawItem(i32 n, i32 row, MNU_CPoint at) {
  (void)row;
  MNU_CArea* t = m_ItemLink.m_pTarget;
  i32 state = MNU_ENABLED;
  // Pressed wins over hover, and hover over selection. The selected look needs F_SHOWSELECTION
  // and, besides it, either F_SHOWALWAYS or the focus.
  if (n == m_iPressedPart) {
    state = MNU_PRESSED;
  } else if (n == m_iOverPart) {
    state = MNU_OVER;
  } else if (n == m_iCurrentItem && (m_Flags & F_SHOWSELECTION) && (m_Flags & (F_SHOWALWAYS | F_FOCUS))) {
    state = MNU_SELECTED;
  }
  SetPartState(t, state);
  // Recorded before the checks below, so it names the item even when nothing of it is drawn.
  m_iDrawnItem = n;
  if (n < 0 || static_cast<size_t>(n) >= m_Items.size()) return;
  const Item& item = m_Items[n];
  if (!m_ColumnNames.empty() &&
      !MNU_ASSERT(m_ColumnNames.size() == item.m_Columns.size(),
                  "m_ColumnNames.size() == m_Items[iIndex].m_Columns.size()")) {
    return;  // its cells do not match the columns: nothing of it is drawn
  }
  MNU_CDisplayStack& stack = MNU_CDisplayStack::Get();
  MNU_CPositionProperty p;
  p.SetPosition(at);
  if (!stack.PushState(p)) return;
  // The override is a global that borrows a pointer into m_Items. It is cleared before this method
  // returns, so it neither leaks into other widgets nor outlives the item.
  MNU_gpLabelOverride = &item.label;
  if (m_ColumnNames.empty()) {
    t->Draw();
  } else {
    // With columns the template's elements are drawn one by one, so that each can receive the cell
    // whose column name equals its own name.
    for (const auto& e : t->GetElements()) {
      size_t c = 0;
      while (c < m_ColumnNames.size() && m_ColumnNames[c] != e->GetName()) ++c;
      if (c < m_ColumnNames.size()) {
        MNU_gpLabelOverride = &item.m_Columns[c].text;
        MNU_gpMaterialOverride = item.m_Columns[c].material;
        e->Draw();
        MNU_gpMaterialOverride = nullptr;
      } else {
        // An element that matches no column shows the item's own label.
        MNU_gpLabelOverride = &item.label;
        e->Draw();
      }
      MNU_gpLabelOverride = nullptr;
    }
  }
  MNU_gpLabelOverride = nullptr;
  stack.PopState();
}

void MNU_CList::Draw() {
  m_iDrawnItem = 0;
  ComputeMetrics();
  const bool noItems = m_Items.empty();
  const i32 last = static_cast<i32>(m_Items.size()) - 1;
  // Disabled outranks pressed and hover, so a scroll part that can go no further does not react
  // visibly.
  auto partState = [&](bool disabled, i32 part) {
    if (disabled) return static_cast<i32>(MNU_DISABLED);
    if (m_iPressedPart == part) return static_cast<i32>(MNU_PRESSED);
    if (m_iOverPart == part) return static_cast<i32>(MNU_OVER);
    return static_cast<i32>(MNU_ENABLED);
  };
  if (MNU_CArea* header = m_HeaderLink.m_pTarget) {
    DrawPart(header, m_HeaderRect, partState(noItems || m_iCurrentItem == 0, PART_HEADER));
  }
  if (MNU_CArea* item = m_ItemLink.m_pTarget) {
    const i32 h = TemplateRect(item).Height();
    for (i32 i = 0; i < m_metrics.m_iDrawCount; ++i) {
      DrawItem(m_metrics.m_iFirstItem + i, i,
               {m_ItemsRect.left, static_cast<i16>(m_ItemsRect.top + i * h)});
    }
  }
  if (MNU_CArea* footer = m_FooterLink.m_pTarget) {
    DrawPart(footer, m_FooterRect, partState(noItems || m_iCurrentItem == last, PART_FOOTER));
  }
}

// --- input ------------------------------------------------------------------

bool MNU_CList::ChangedBy(MNU_CElement* pElement, bool changed) {
  // Hands the flag back unchanged, so a caller can apply a move and test for it in one expression.
  if (changed) {
    if (auto* f = dynamic_cast<MNU_CFocusable*>(pElement)) f->Select();
    // After a move, another item may lie under the pointer, so the remembered parts are dropped.
    m_iPressedPart = PART_NONE;
    m_iOverPart = PART_NONE;
  }
  return changed;
}

// The base sees the key first and its result is ignored. Up and Down scroll while they can and
// move the focus at the ends, whereas Left and Right go straight to the focus.
bool MNU_CList::OnKeyDown(MNU_CElement* pElement, const MNU_CKeyEvent& e) {
  MNU_CWidget::OnKeyDown(pElement, e);
  auto* f = dynamic_cast<MNU_CFocusable*>(pElement);
  if (!(m_Flags & F_INPUT) || f == nullptr) return false;
  switch (e.code) {
    case MNU_KEY_END: ChangedBy(f, Last()); break;
    case MNU_KEY_HOME: ChangedBy(f, First()); break;
    case MNU_KEY_LEFT: f->MoveFocus(MNU_LEFT); break;
    case MNU_KEY_UP:
      if (!ChangedBy(f, Previous())) f->MoveFocus(MNU_UP);
      break;
    case MNU_KEY_RIGHT: f->MoveFocus(MNU_RIGHT); break;
    case MNU_KEY_DOWN:
      if (!ChangedBy(f, Next())) f->MoveFocus(MNU_DOWN);
      break;
    default: break;
  }
  return false;
}

bool MNU_CList::OnKeyUp(MNU_CElement* pElement, const MNU_CKeyEvent& e) {
  MNU_CWidget::OnKeyUp(pElement, e);
  auto* f = dynamic_cast<MNU_CFocusable*>(pElement);
  if (!(m_Flags & F_INPUT) || f == nullptr) return false;
  if (e.code == MNU_KEY_ENTER || e.code == MNU_KEY_VALIDATE2) {
    f->Activate();
  } else if (e.code == MNU_KEY_ESCAPE || e.code == MNU_KEY_CANCEL2 || e.code == MNU_KEY_CANCEL3) {
    f->Cancel();
  } else {
    // Other keys leave the pressed and hover parts as they are; only activating or cancelling
    // clears them.
    return false;
  }
  m_iPressedPart = PART_NONE;
  m_iOverPart = PART_NONE;
  return true;
}

bool MNU_CList::OnMouseDown(MNU_CElement* pElement, const MNU_CMouseButtonEvent& e) {
  MNU_CWidget::OnMouseDown(pElement, e);
  if (m_Flags & F_INPUT) {
    m_iPressedPart = GetPartAt(e.position);
    m_iOverPart = m_iPressedPart;
  }
  return false;
}

bool MNU_CList::OnMouseMove(MNU_CElement* pElement, const MNU_CMouseMoveEvent& e) {
  MNU_CWidget::OnMouseMove(pElement, e);
  if (m_Flags & F_INPUT) {
    m_iOverPart = GetPartAt(e.position);
    // Dragging off the pressed part cancels the press, and coming back does not restore it.
    if (m_iOverPart != m_iPressedPart) m_iPressedPart = PART_NONE;
  }
  return false;
}

bool MNU_CList::OnMouseUp(MNU_CElement* pElement, const MNU_CMouseButtonEvent& e) {
  MNU_CWidget::OnMouseUp(pElement, e);
  auto* f = dynamic_cast<MNU_CFocusable*>(pElement);
  if (!(m_Flags & F_INPUT) || f == nullptr) return false;
  const MNU_CPoint p = e.position;
  // A scroll part acts only if the press began on it and the release is still inside it.
  if (m_HeaderLink.m_pTarget != nullptr && m_HeaderRect.Contains(p) && m_iPressedPart == PART_HEADER) {
    if (Previous()) f->Select();
  } else if (m_FooterLink.m_pTarget != nullptr && m_FooterRect.Contains(p) && m_iPressedPart == PART_FOOTER) {
    if (Next()) f->Select();
  } else {
    const i32 index = GetItemAt(p);
    if (index >= 0 && index == m_iPressedPart) {
      // The current item is set before Select and Activate, so whatever they trigger already sees
      // the new choice.
      m_iCurrentItem = index;
      f->Select();
    }
    f->Activate();
  }
  // The hover part is kept, since the pointer has not moved.
  m_iPressedPart = PART_NONE;
  return false;
}

bool MNU_CList::OnMouseLeave(MNU_CElement* pElement) {
  MNU_CWidget::OnMouseLeave(pElement);
  m_iPressedPart = PART_NONE;
  m_iOverPart = PART_NONE;
  return false;
}

void MNU_CList::OnStateChanged(MNU_CElement* pElement) {
  auto* f = dynamic_cast<MNU_CFocusable*>(pElement);
  if (!MNU_ASSERT(f, "pFocusable")) return;
  // Mirrors the element's selected state into F_FOCUS, which DrawItem reads when deciding whether
  // to show the selection.
  m_Flags = static_cast<u8>(f->IsSelected() ? (m_Flags | F_FOCUS) : (m_Flags & ~F_FOCUS));
}

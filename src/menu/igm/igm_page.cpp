// Pages of the in-game interface: the opening, open, suspended, resuming and
// closing states over the manager's shown-page stack; the list page that
// scrolls strings through its rows and the grid page with its cursor.
#include <algorithm>
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/eng/eng.h"
#include "menu/igm/igm_manager.h"

namespace {

IGM_Manager* M() { return IGM_gp_Manager; }

IGM_Page* Top() { return IGM_gp_Manager ? IGM_gp_Manager->GetTopPage() : nullptr; }

void RestartClock() {
  if (IGM_gp_Manager) IGM_gp_Manager->RestartClock();
}

// Pages update their parents first; a chain of parents is followed this deep
// at most (pages may name each other as parents after reopening).
constexpr i32 kMaxParentDepth = static_cast<i32>(IGM_Manager::kMaxShownPages);
// One counter serves all pages because the recursion in Update passes from page to parent; each
// nested call puts it back on return.
i32 g_UpdateDepth = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Building.

IGM_Item* IGM_Page::GetListItem(i32 list, i32 i) {
  if (list < 0 || list > 1 || i < 0 || static_cast<size_t>(i) >= m_Items[list].size()) return nullptr;
  return m_Items[list][static_cast<size_t>(i)];
}

// An index past the end falls back to the first item; a negative one from IGM_OpenMessageBox
// arrives as a huge u32 and ends the same way. The choice reaches m_pSelected when Open resets the
// selection.
void IGM_Page::SetDefaultItem(u32 index) {
  const auto& list = m_Items[0];
  if (index < list.size())
    m_pDefaultItem = list[index];
  else
    m_pDefaultItem = list.empty() ? nullptr : list.front();
}

void IGM_Page::AddItem(IGM_Item* item, i32 list, i32 makeDefault) {
  if (!item || list < 0 || list > 1) return;
  m_Items[list].push_back(item);
  // The first item of list 0 becomes the default even without makeDefault. Items of list 1, such
  // as a message box's title, never do.
  if (list == 0 && (makeDefault || !m_pDefaultItem)) m_pDefaultItem = item;
}

void IGM_Page::AddAction(IGM_Action* action) {
  if (action) m_Actions.push_back(action);
}

// Slot 0 runs on opening, 1 on resuming, 2 on suspending and 3 on closing.
void IGM_Page::AttachFade(IGM_Fade* fade, i32 slot) {
  if (fade && slot >= 0 && slot < 4) m_Fades[slot].push_back(fade);
}

// Drops pointers to the given elements and deletes nothing itself. If the selection goes, a shown
// page picks another in Update through FindNextItem, or closes when list 0 is empty.
void IGM_Page::Forget(const std::vector<const IGM_Element*>& gone) {
  std::erase_if(m_Actions, [&](IGM_Action* a) { return IGM_IsGone(gone, a); });
  for (auto& list : m_Items) std::erase_if(list, [&](IGM_Item* i) { return IGM_IsGone(gone, i); });
  for (auto& slot : m_Fades) std::erase_if(slot, [&](IGM_Fade* f) { return IGM_IsGone(gone, f); });
  for (IGM_Page** p : {&m_pParent, &m_pNext})
    if (IGM_IsGone(gone, *p)) *p = nullptr;
  for (IGM_Item** i : {&m_pDefaultItem, &m_pSelected})
    if (IGM_IsGone(gone, *i)) *i = nullptr;
}

// ---------------------------------------------------------------------------
// Fade slots.

void IGM_Page::StartSlot(i32 slot) {
  // The early return leaves the fades of slots 0 and 3 unstarted for a box. Slots 1 and 2 still
  // run their fades on a box as on other pages.
  if (IsBox() && (slot == 0 || slot == 3)) {
    // A message box shows and hides its texts at once.
    ForItems([slot](IGM_Item* item) {
      if (IGM_TextElement* t = item->GetCurrentText()) {
        t->SetOpacity(255);
        t->SetVisible(slot == 0);
      }
    });
    return;
  }
  for (IGM_Fade* f : m_Fades[slot]) {
    // Targets are rebuilt at each start, so the fade works on the texts current now, not on those
    // of its last run.
    f->ClearTargets();
    ForItems([f](IGM_Item* item) { f->AddTarget(item->GetCurrentText()); });
    f->Start();
  }
}

// A slot without fades is not busy, so its transition need not wait for it.
bool IGM_Page::SlotBusy(i32 slot) const {
  for (const IGM_Fade* f : m_Fades[slot])
    if (f->IsRunning()) return true;
  return false;
}

// ---------------------------------------------------------------------------
// The state machine.

void IGM_Page::Open(i32 a, i32 b, IGM_Page* parent) {
  // A page opens only from the closed state. `b` says what happens to a shown page below: 0
  // suspends it, 1 closes it under this one, 3 closes it first and opens this page afterwards. An
  // explicit parent bypasses all of that.
  if (m_State != IGM_C_PageClosed || !M()) return;
  IGM_Page* below = nullptr;  // the open page taken from the stack
  if (!parent) {
    IGM_Page* top = Top();
    if (top && top != this && top->m_State == IGM_C_PageShown) below = top;
    // Flag 1 makes the page below hand over to this one in FinishClosing, and `a` travels as the
    // close value so that the later Open receives it.
    if (below && b == 3) {
      // This page opens once the page below has closed.
      below->Close(1, this, a);
      return;
    }
  }
  // The push comes before the page below is suspended or closed: its Close then finds another page
  // on top and leaves the stack alone. A failed push leaves this page closed and the one below
  // untouched.
  if (!M()->PushPage(this)) return;
  m_pParent = parent ? parent : below;
  if (below) {
    if (b == 0)
      below->Suspend();
    else if (b == 1)
      below->Close(0, nullptr, 1);
  }
  m_State = IGM_C_PageOpening;
  // With `a` zero a reopened page keeps its last selection.
  if (a != 0 || !m_pSelected) m_pSelected = m_pDefaultItem;
  const bool instant = IsBox();
  StartSlot(0);
  ForItems([instant](IGM_Item* item) { item->OnPageOpening(instant); });
  if (instant) {
    // A box opens within the call: fades of an earlier use that still run
    // would hold it for ever, so they end here.
    for (IGM_Fade* f : m_Fades[0]) f->Cancel();
    ForItems([](IGM_Item* item) { item->StopSlot(IGM_Item::kOpening); });
    // Passing true lets a box finish opening even while its parent is still suspending.
    UpdateOpening(true);
  }
}

// Waits for the fades, then the items, then the parent. The selection is highlighted only once all
// three are ready, just before the page counts as shown.
void IGM_Page::UpdateOpening(bool parentReady) {
  if (SlotBusy(0)) return;
  RestartClock();
  bool done = true;
  ForItems([&done](IGM_Item* item) { done = done && item->IsOpeningDone(); });
  if (!done || !parentReady) return;
  if (m_pSelected) m_pSelected->SelectVisual(IsBox());
  m_State = IGM_C_PageShown;
}

void IGM_Page::Update() {
  bool parentReady = true;
  // A parent counts as ready when shown or suspended; in other states it is stepped from here, so
  // its transition moves on even though it is not the top page.
  if (m_pParent && m_pParent->m_State != IGM_C_PageShown && m_pParent->m_State != IGM_C_PageSuspended) {
    parentReady = false;
    if (g_UpdateDepth < kMaxParentDepth) {
      ++g_UpdateDepth;
      m_pParent->Update();
      --g_UpdateDepth;
    }
  }
  switch (m_State) {
    case IGM_C_PageOpening:
      UpdateOpening(parentReady);
      break;
    case IGM_C_PageShown: {
      // A shown page with a parent stays idle until that parent is suspended.
      if (m_pParent && m_pParent->m_State != IGM_C_PageSuspended) break;
      ForItems([](IGM_Item* item) { item->Refresh(); });
      if (m_pSelected) {
        m_pSelected->RunActions(this);
        for (IGM_Action* a : m_Actions) a->Run(this);
      } else if (IGM_Item* next = FindNextItem()) {
        Select(next);
      } else {
        Close(0, nullptr, 1);
      }
      break;
    }
    case IGM_C_PageSuspending:
      if (!SlotBusy(2)) {
        RestartClock();
        m_State = IGM_C_PageSuspended;
      }
      break;
    case IGM_C_PageResuming:
      if (!SlotBusy(1)) {
        RestartClock();
        m_State = IGM_C_PageShown;
      }
      break;
    case IGM_C_PageClosing:
      FinishClosing(parentReady);
      break;
    default:
      break;
  }
}

// Ignored unless the page is shown. The page counts as suspended only after an Update finds slot 2
// idle.
void IGM_Page::Suspend() {
  if (m_State != IGM_C_PageShown) return;
  m_State = IGM_C_PageSuspending;
  const bool instant = IsBox();
  if (m_pSelected) m_pSelected->DeselectVisual(instant);
  ForItems([instant](IGM_Item* item) { item->OnPageSuspending(instant); });
  StartSlot(2);
}

void IGM_Page::Resume() {
  if (m_State != IGM_C_PageSuspended) return;
  m_State = IGM_C_PageResuming;
  const bool instant = IsBox();
  ForItems([instant](IGM_Item* item) { item->OnPageResuming(instant); });
  if (m_pSelected) m_pSelected->SelectVisual(instant);
  StartSlot(1);
}

// Ignored unless the page is shown. A non-zero flag closes the chain of parents too, after which
// `next` opens with `value` as its `a`. With flag 0 only this page goes, and the one it covered
// comes back.
void IGM_Page::Close(i32 flag, IGM_Page* next, i32 value) {
  if (m_State != IGM_C_PageShown || !M()) return;
  m_CloseFlag = static_cast<u32>(flag);
  m_pNext = next;
  m_CloseValue = value;
  m_State = IGM_C_PageClosing;
  const bool instant = IsBox();
  ForItems([instant](IGM_Item* item) { item->OnPageClosing(instant); });
  if (Top() == this) {
    // True while a system box displaces a user box: the page then leaves the stack without
    // resuming its parent or reopening the page below, as the system box is about to take its
    // place.
    const bool boxWaits = IGM_IsUserBoxUnderSystemBox();
    if (m_pParent && !boxWaits) {
      m_pParent->Resume();
    } else if (flag == 0) {
      // Popped for the moment so that Top() gives the page underneath.
      M()->PopPage();
      IGM_Page* below = Top();
      if (!boxWaits && below && below->m_State != IGM_C_PageShown) {
        M()->PopPage();
        // A page closed under this one by Open with `b` 1 has kept its place on the stack. It
        // opens again with its old selection and waits for this page as its parent.
        below->Open(0, 0, this);
      } else if (!boxWaits) {
        M()->PushPage(this);  // it stays on top while it closes
      }
    }
  }
  if (m_pSelected) m_pSelected->DeselectVisual(instant);
  StartSlot(3);
  if (instant) {
    // A box closes within the call; fades of an earlier use end here.
    for (IGM_Fade* f : m_Fades[3]) f->Cancel();
    ForItems([](IGM_Item* item) { item->StopSlot(IGM_Item::kClosing); });
    FinishClosing(true);
    IGM_Page* parent = m_pParent;
    // A parent with no resume fade running becomes shown within this call, so a page opened
    // straight afterwards finds it in the state Open looks for.
    if (parent && parent->m_State == IGM_C_PageResuming && !parent->SlotBusy(1)) {
      RestartClock();
      parent->m_State = IGM_C_PageShown;
    }
  }
}

void IGM_Page::FinishClosing(bool parentReady) {
  if (SlotBusy(3)) return;
  bool done = true;
  // FinishClosing stands before `done` so that it is called on each item, even after one has
  // reported that it is not finished.
  ForItems([&done](IGM_Item* item) { done = item->FinishClosing() && done; });
  // The parent must be ready because Close ignores a page that is not yet shown, and the close may
  // have to be passed on to it.
  if (!done || !parentReady) return;
  RestartClock();
  IGM_Page* top = Top();
  if (top == this) {
    M()->PopPage();
    if (m_pParent) {
      // The close walks down the chain. If B has parent A and closes with flag 1 and next C, B
      // pops, A closes with the same arguments, and A, having no parent, clears the stack and
      // opens C.
      if (m_CloseFlag) m_pParent->Close(1, m_pNext, m_CloseValue);
    } else {
      if (m_CloseFlag) M()->ClearShownPages();
      if (m_pNext) m_pNext->Open(m_CloseValue, 0, nullptr);
    }
  } else if (top && !IsBox()) {
    // The page on top may have this one as its parent. Giving it this page's own parent stops it
    // from waiting for a page that is now closed.
    top->m_pParent = m_pParent;
  }
  m_State = IGM_C_PageClosed;
  m_CloseFlag = 0;
  m_pNext = nullptr;
  m_CloseValue = 1;
}

void IGM_Page::Select(IGM_Item* item) {
  if (item == m_pSelected) return;
  IGM_Item* previous = m_pSelected;
  m_pSelected = item;
  // While the page is opening or suspended only the pointer changes; UpdateOpening or Resume
  // highlights the item later.
  if (m_State != IGM_C_PageShown) return;
  const bool instant = IsBox();
  if (previous) previous->DeselectVisual(instant);
  if (item) item->SelectVisual(instant);
}

// Gives the item after the selected one, or the one before it at the end of the list. The result
// is null if the selected item is the only one, and the first item if the selection is not in the
// list.
IGM_Item* IGM_Page::FindNextItem() const {
  const auto& list = m_Items[0];
  if (list.empty()) return nullptr;
  const auto it = std::find(list.begin(), list.end(), m_pSelected);
  if (it == list.end()) return list.front();
  if (it + 1 != list.end()) return *(it + 1);
  return it == list.begin() ? nullptr : *(it - 1);
}

// ---------------------------------------------------------------------------
// List pages.

IGM_ListPage::~IGM_ListPage() { Clear(); }

// The page takes ownership: Clear and RemoveString release the string with MEM_Free, so it must
// come from the matching allocator.
void IGM_ListPage::AddString(char* text) { m_Strings.push_back(text); }

void IGM_ListPage::Clear() {
  for (char* s : m_Strings) MEM_Free(s);
  m_Strings.clear();
  m_Current = 0;
  m_Selected = 0;
  m_SelectedLine = 0;
}

const char* IGM_ListPage::GetCurrent() const {
  return m_Current >= 0 && m_Current < GetCount() ? m_Strings[static_cast<size_t>(m_Current)] : nullptr;
}

void IGM_ListPage::Open(i32 a, i32 b, IGM_Page* parent) {
  // Tested here as well as in the base, so that a call on a page already in use does not reset its
  // position.
  if (m_State != IGM_C_PageClosed) return;
  IGM_Page::Open(a, b, parent);
  m_Selected = 0;
  m_SelectedLine = 0;
  m_Current = 0;
  Refresh();
}

// Removes the first match only; a null string compares equal to an empty one. With a, b, c and b
// current, removing a or c leaves b current, while removing b makes a current.
void IGM_ListPage::RemoveString(const char* text) {
  const char* wanted = text ? text : "";
  size_t k = 0;
  for (; k < m_Strings.size(); ++k)
    if (std::strcmp(m_Strings[k] ? m_Strings[k] : "", wanted) == 0) break;
  if (k == m_Strings.size()) return;
  if (m_Current < GetCount()) ++m_Current;  // the current string moves on
  MEM_Free(m_Strings[k]);
  m_Strings.erase(m_Strings.begin() + static_cast<std::ptrdiff_t>(k));
  if (static_cast<i32>(k) < m_Current) --m_Current;
  Move(kUp);
}

// The highlight moves down to the middle row, then the strings scroll under it. With 5 rows and 10
// strings, two steps down reach row 2; the third keeps row 2 and advances m_Selected to 3. Going
// up, the highlight leaves row 2 once m_Selected is back at 2. The ends do not wrap.
void IGM_ListPage::Move(i32 direction) {
  const i32 rows = static_cast<i32>(m_Items[0].size());
  const i32 count = GetCount();
  if (direction == kDown || direction == kRight) {
    if (m_Selected < rows / 2 && m_Selected < count - 1 && m_SelectedLine + 1 < rows) {
      ++m_SelectedLine;
      Select(m_Items[0][static_cast<size_t>(m_SelectedLine)]);
    }
    if (m_Selected < count - 1) {
      ++m_Selected;
      ++m_Current;
    }
  } else {
    if (m_SelectedLine > 0 && rows / 2 >= m_Selected) {
      --m_SelectedLine;
      Select(m_Items[0][static_cast<size_t>(m_SelectedLine)]);
    }
    if (m_Current > 0) {
      --m_Current;
      if (m_Selected > 0) --m_Selected;  // a removal may have moved only the current string
    }
  }
  Refresh();
}

void IGM_ListPage::Refresh() {
  // The string of the first row: back from the current one by the row.
  const i32 first = std::max(0, std::min(m_Current, GetCount()) - m_SelectedLine);
  // With m_Current 5 and m_SelectedLine 2 the rows start at string 3, which puts the current
  // string in row 2. Rows past the last string get a blank.
  size_t s = static_cast<size_t>(first);
  for (IGM_Item* item : m_Items[0]) {
    IGM_TextElement* text = item->GetCurrentText();
    const char* string = s < m_Strings.size() ? m_Strings[s++] : " ";
    if (text) text->SetLastEntryText(string);
  }
}

// ---------------------------------------------------------------------------
// Grid pages.

IGM_GridPage::IGM_GridPage(i32 columns, i32 rows) {
  // The product is taken in 64 bits so that large sizes cannot overflow before the limit is
  // checked. A refused size leaves m_Cells empty, which makes Move do nothing.
  const i64 cells = static_cast<i64>(columns) * rows;
  if (columns <= 0 || rows <= 0 || cells > kMaxCells) return;
  m_Columns = columns;
  m_Rows = rows;
  m_Cells.assign(static_cast<size_t>(cells), nullptr);
}

void IGM_GridPage::Open(i32 a, i32 b, IGM_Page* parent) {
  if (m_State != IGM_C_PageClosed) return;
  IGM_Page::Open(a, b, parent);
  // The cursor starts in the first column of the last row, whichever item the base Open selected.
  m_Row = m_Rows > 0 ? m_Rows - 1 : 0;
  m_Column = 0;
}

IGM_Item* IGM_GridPage::GetCell(i32 column, i32 row) const {
  if (column < 0 || column >= m_Columns || row < 0 || row >= m_Rows) return nullptr;
  return m_Cells[static_cast<size_t>(row * m_Columns + column)];
}

void IGM_GridPage::PlaceItem(IGM_Item* item, i32 makeDefault, i32 column, i32 row) {
  if (!item || column < 0 || column >= m_Columns || row < 0 || row >= m_Rows) return;
  AddItem(item, 0, makeDefault);
  // Cells are stored row by row. A second item in the same cell replaces the first here, but both
  // stay in list 0.
  m_Cells[static_cast<size_t>(row * m_Columns + column)] = item;
}

void IGM_GridPage::Forget(const std::vector<const IGM_Element*>& gone) {
  IGM_Page::Forget(gone);
  // The cells hold their own copies of the item pointers, so clearing the base lists is not
  // enough: Move would select an item that is gone.
  for (IGM_Item*& cell : m_Cells)
    if (IGM_IsGone(gone, cell)) cell = nullptr;
}

void IGM_GridPage::Move(i32 direction) {
  // Cells exist only when both sizes are positive, so the remainders below never divide by zero.
  if (m_Cells.empty()) return;
  const i32 w = m_Columns, h = m_Rows;
  switch (direction) {
    case kUp:
      m_Row = m_Row > 0 ? m_Row - 1 : h - 1;
      break;
    case kDown:
      m_Row = (m_Row + 1) % h;
      break;
    case kLeft:
      if (m_Row == 6) break;
      // In row 5 the cursor jumps across columns 2 to 4 and 5 to 6. With 7 columns, left from 6
      // gives 4 and left from 4 gives 1. The remainder keeps the column in range on narrower
      // grids.
      if (m_Row == 5) {
        if (m_Column == 6)
          m_Column = 5 % w;
        else if (m_Column == 3 || m_Column == 4)
          m_Column = 2 % w;
      }
      m_Column = m_Column > 0 ? m_Column - 1 : w - 1;
      break;
    case kRight:
      // In row 6 the column stays put, but the search below still runs for the cursor's cell.
      if (m_Row == 6) break;
      if (m_Row == 5) {
        // With 7 columns, right from 2 gives 5 and right from 5 wraps to 0.
        if (m_Column == 5)
          m_Column = 6 % w;
        else if (m_Column == 2)
          m_Column = 4 % w;
      }
      m_Column = (m_Column + 1) % w;
      break;
    default:
      return;
  }
  // The first item from the cursor's cell down to the first cell.
  for (i32 i = m_Row * w + m_Column; i >= 0; --i) {
    // The search can run back into earlier rows, and the cursor stays on its own cell, so the next
    // move starts there and not at the item found. With no item on the way the selection is kept.
    if (IGM_Item* item = m_Cells[static_cast<size_t>(i)]) {
      Select(item);
      return;
    }
  }
}

// Pages of the in-game interface and their manager: the state machine over
// the shown-page stack, list and grid navigation, handles and the removal
// of an owner's elements.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory/allocator.h"
#include "base/system/clock.h"

#include "base/clock/stopwatch.h"
#include "igm_fixture.h"
#include "menu/igm/igm_manager.h"

namespace igm_page_test {

using igmtest::g_now;

OBJ_tdst_GameObject* Owner(u32 n) { return reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(0x1000 * n)); }

class IgmPage : public igmtest::IgmTimed {
 protected:

  IGM_Item* NewItem(OBJ_tdst_GameObject* owner = nullptr) { return M()->GetItem(IGM_CreateItem(owner, "i")); }
  // An item whose text has one own-string entry.
  IGM_Item* TextItem() {
    IGM_Item* item = NewItem();
    IGM_TextElement* text = M()->GetText(IGM_CreateText(nullptr, "t"));
    const i32 values[5] = {0, -1, 0, 0, 0};
    text->AddEntry(nullptr, "", values, MATH_tdst_Vector{0, 0, 0}, MATH_tdst_Vector{0, 0, 0});
    item->SetText(text);
    return item;
  }
  IGM_Page* Page(i32 items, OBJ_tdst_GameObject* owner = nullptr) {
    IGM_Page* page = M()->GetPage(IGM_CreatePage(owner));
    for (i32 i = 0; i < items; ++i) page->AddItem(NewItem(owner), 0, 0);
    return page;
  }
  // Opens the page over the top one (b = 0 suspends it) and lets it settle.
  void Show(IGM_Page* page) {
    page->Open(0, 0);
    M()->Update();
    M()->Update();
    ASSERT_EQ(page->m_State, IGM_C_PageShown);
  }
  std::vector<IGM_Page*> Stack() { return M()->m_ShownPages; }
};

// ---------------------------------------------------------------------------
// The state machine.

TEST_F(IgmPage, OpeningWithB3ClosesTheOpenPageFirst) {
  for (i32 a : {0, 1}) {
    IGM_Page* p = Page(1);
    Show(p);
    IGM_Page* q = Page(2);
    IGM_Item* second = q->m_Items[0][1];
    q->m_pSelected = second;
    q->Open(a, 3);
    // The open page closes; this one waits, off the stack.
    EXPECT_EQ(p->m_State, IGM_C_PageClosing) << a;
    EXPECT_EQ(q->m_State, IGM_C_PageClosed) << a;
    EXPECT_EQ(Stack(), std::vector<IGM_Page*>{p}) << a;
    M()->Update();
    // It opens once the other has closed, with that page's close value as
    // its a: non-zero selects the default item.
    EXPECT_EQ(p->m_State, IGM_C_PageClosed) << a;
    EXPECT_EQ(q->m_State, IGM_C_PageOpening) << a;
    EXPECT_EQ(Stack(), std::vector<IGM_Page*>{q}) << a;
    EXPECT_EQ(q->m_pSelected, a ? q->m_pDefaultItem : second) << a;
    M()->Update();
    EXPECT_EQ(q->m_State, IGM_C_PageShown) << a;
    M()->RemoveOwnedElements(nullptr);
  }
}

TEST_F(IgmPage, ClosingWithFlagOneClosesTheParentBeforeTheNextOpens) {
  IGM_Page* p = Page(1);
  Show(p);
  IGM_Page* q = Page(1);
  q->Open(0, 0);  // suspends p
  EXPECT_EQ(q->m_pParent, p);
  EXPECT_EQ(p->m_State, IGM_C_PageSuspending);
  M()->Update();
  EXPECT_EQ(p->m_State, IGM_C_PageSuspended);
  EXPECT_EQ(q->m_State, IGM_C_PageOpening);  // its parent was not ready yet
  M()->Update();
  ASSERT_EQ(q->m_State, IGM_C_PageShown);
  EXPECT_EQ(Stack(), (std::vector<IGM_Page*>{p, q}));

  IGM_Page* r = Page(1);
  q->Close(1, r, 5);
  EXPECT_EQ(p->m_State, IGM_C_PageResuming);
  std::vector<std::vector<i32>> frames;
  for (i32 i = 0; i < 5; ++i) {
    M()->Update();
    frames.push_back({p->m_State, q->m_State, r->m_State});
  }
  const std::vector<std::vector<i32>> expected = {
      {IGM_C_PageShown, IGM_C_PageClosing, IGM_C_PageClosed},     // p resumed, q waits for it
      {IGM_C_PageClosing, IGM_C_PageClosed, IGM_C_PageClosed},    // q closed and closes p
      {IGM_C_PageClosed, IGM_C_PageClosed, IGM_C_PageOpening},    // p closed, r opens
      {IGM_C_PageClosed, IGM_C_PageClosed, IGM_C_PageShown},
      {IGM_C_PageClosed, IGM_C_PageClosed, IGM_C_PageShown},
  };
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(Stack(), std::vector<IGM_Page*>{r});
}

TEST_F(IgmPage, TransitionsWaitForTheirFades) {
  // A page with a 1 s fade in one slot: the transition of that slot holds
  // its page until the fade has ended.
  const u64 tps = zor::Clock::GetInstance()->GetTicksPerSecond();
  struct {
    i32 slot, waiting, after;
  } cases[] = {
      {0, IGM_C_PageOpening, IGM_C_PageShown},
      {1, IGM_C_PageResuming, IGM_C_PageShown},
      {2, IGM_C_PageSuspending, IGM_C_PageSuspended},
      {3, IGM_C_PageClosing, IGM_C_PageClosed},
  };
  for (const auto& c : cases) {
    IGM_Page* p = Page(1);
    IGM_Fade* fade = M()->GetFade(IGM_CreateFade(nullptr, "f", 0, 0, 255, 1.0f, 0, 1.0f));
    p->AttachFade(fade, c.slot);
    IGM_Page* child = Page(1);
    if (c.slot != 0) Show(p);
    switch (c.slot) {
      case 0: p->Open(0, 0); break;
      case 1:
        Show(child);  // suspends p
        child->Close(0);  // resumes p
        break;
      case 2: child->Open(0, 0); break;  // suspends p
      default: p->Close(0); break;
    }
    ASSERT_TRUE(fade->IsRunning()) << c.slot;
    for (i32 i = 0; i < 3; ++i) {
      M()->Update();
      EXPECT_EQ(p->m_State, c.waiting) << c.slot;
    }
    g_now += tps + 1;
    M()->Update();  // the fade ends
    M()->Update();
    EXPECT_EQ(p->m_State, c.after) << c.slot;
    M()->RemoveOwnedElements(nullptr);
  }
}

TEST_F(IgmPage, AnOpenPageWithoutASelectionSelectsOrCloses) {
  IGM_Page* p = Page(2);
  Show(p);
  p->m_pSelected = nullptr;
  M()->Update();
  EXPECT_EQ(p->m_pSelected, p->m_Items[0][0]);
  EXPECT_EQ(p->FindNextItem(), p->m_Items[0][1]);
  // The selection is the last: the one before it comes next.
  p->m_pSelected = p->m_Items[0][1];
  EXPECT_EQ(p->FindNextItem(), p->m_Items[0][0]);
  // Nothing to select: the page closes.
  IGM_Page* empty = Page(0);
  empty->Open(0, 1);  // closes p
  for (i32 i = 0; i < 3; ++i) M()->Update();
  EXPECT_EQ(empty->m_State, IGM_C_PageClosing);
  // The closed page it left below comes back, under the closing one.
  EXPECT_EQ(p->m_State, IGM_C_PageOpening);
  EXPECT_EQ(p->m_pParent, empty);
  EXPECT_EQ(Stack(), std::vector<IGM_Page*>{p});
}

TEST_F(IgmPage, SelectionMovesTheHighlightOnlyWhileOpen) {
  IGM_Page* p = M()->GetPage(IGM_CreatePage(nullptr));
  IGM_Item* a = TextItem();
  IGM_Item* b = TextItem();
  p->AddItem(a, 0, 0);
  p->AddItem(b, 0, 0);
  p->Select(b);
  EXPECT_EQ(b->GetCurrentText()->m_Highlighted, 0u);
  p->Select(a);
  Show(p);
  EXPECT_EQ(a->GetCurrentText()->m_Highlighted, 1u);
  p->Select(b);
  EXPECT_EQ(a->GetCurrentText()->m_Highlighted, 0u);
  EXPECT_EQ(b->GetCurrentText()->m_Highlighted, 1u);
  p->SelectItem(nullptr);  // the default item
  EXPECT_EQ(p->m_pSelected, a);
  // The scripts' show and hide highlight at once, without fades.
  IGM_Fade* fade = M()->GetFade(IGM_CreateFade(nullptr, "f", 1, 0, 255, 1.0f, 0, 1.0f));
  b->AttachFade(fade, IGM_Item::kSelected);
  for (i32 show : {1, 0, 1}) {
    b->ShowText(show);
    EXPECT_EQ(b->GetCurrentText()->m_Highlighted, static_cast<u32>(show));
    EXPECT_FALSE(fade->IsRunning());
  }
}

// ---------------------------------------------------------------------------
// List pages.

TEST_F(IgmPage, ListPagesScrollUnderAStillHighlight) {
  struct {
    std::vector<i32> moves;
    i32 row, index;
    const char* firstRow;
  } cases[] = {
      {{1, 1, 1, 1}, 2, 4, "s2"},           // the highlight stops at the middle row
      {{1, 1, 1, 1, 0}, 2, 3, "s1"},        // back: the strings scroll first
      {{1, 1, 1, 1, 0, 0, 0}, 1, 1, "s0"},  // then the highlight moves up
      {{0}, 0, 0, "s0"},                    // nothing before the first string
      {std::vector<i32>(20, 3), 2, 11, "s9"},  // right moves as down; the end holds
  };
  for (const auto& c : cases) {
    auto* list = static_cast<IGM_ListPage*>(M()->GetPage(IGM_CreateListPage(nullptr)));
    std::vector<IGM_Item*> rows;
    for (i32 i = 0; i < 5; ++i) {
      rows.push_back(TextItem());
      list->AddItem(rows.back(), 0, 0);
    }
    for (i32 i = 0; i < 12; ++i) {
      const std::string s = "s" + std::to_string(i);
      auto* copy = static_cast<char*>(MEM_AllocZeroed(8));
      std::memcpy(copy, s.c_str(), s.size());
      list->AddString(copy);
    }
    Show(list);
    for (i32 m : c.moves) list->Move(m);
    EXPECT_EQ(list->m_SelectedLine, c.row) << c.moves.size();
    EXPECT_EQ(list->GetSelected(), c.index) << c.moves.size();
    EXPECT_EQ(list->m_pSelected, rows[static_cast<size_t>(c.row)]) << c.moves.size();
    EXPECT_EQ(rows[static_cast<size_t>(c.row)]->GetCurrentText()->m_Highlighted, 1u);
    EXPECT_STREQ(rows[0]->GetTextEntry(0)->GetText(), c.firstRow) << c.moves.size();
    // Opened again, it starts from the first string.
    list->Close(0);
    M()->Update();
    ASSERT_EQ(list->m_State, IGM_C_PageClosed);
    Show(list);
    EXPECT_EQ(list->GetSelected(), 0);
    EXPECT_EQ(list->m_SelectedLine, 0);
    EXPECT_STREQ(list->GetCurrent(), "s0");
    EXPECT_STREQ(rows[0]->GetTextEntry(0)->GetText(), "s0");
    M()->RemoveOwnedElements(nullptr);
  }
}

TEST_F(IgmPage, ListRowsPastTheStringsShowABlank) {
  auto* list = static_cast<IGM_ListPage*>(M()->GetPage(IGM_CreateListPage(nullptr)));
  IGM_Item* rows[3] = {TextItem(), TextItem(), TextItem()};
  for (IGM_Item* r : rows) list->AddItem(r, 0, 0);
  for (const char* s : {"a", "b", "c"}) {
    auto* copy = static_cast<char*>(MEM_AllocZeroed(2));
    copy[0] = s[0];
    list->AddString(copy);
  }
  Show(list);
  // Removing a string after the current one keeps the current one and the
  // index at the first string.
  list->RemoveString("b");
  EXPECT_STREQ(list->GetCurrent(), "a");
  EXPECT_EQ(list->GetSelected(), 0);
  EXPECT_STREQ(rows[1]->GetTextEntry(0)->GetText(), "c");
  EXPECT_STREQ(rows[2]->GetTextEntry(0)->GetText(), " ");
  // Removing the first string, the current one, makes the next current.
  list->RemoveString("a");
  EXPECT_STREQ(list->GetCurrent(), "c");
  EXPECT_STREQ(rows[0]->GetTextEntry(0)->GetText(), "c");
  EXPECT_STREQ(rows[1]->GetTextEntry(0)->GetText(), " ");
}

// ---------------------------------------------------------------------------
// Grid pages.

TEST_F(IgmPage, GridCursorMoves) {
  struct {
    i32 w, h, row, column, direction;
    i32 toRow, toColumn;
  } cases[] = {
      {7, 7, 5, 4, 2, 5, 1},  // left on row 5 skips from column 4 to 2 first
      {7, 7, 5, 6, 2, 5, 4},  // and from 6 to 5
      {7, 7, 5, 3, 2, 5, 1},
      {7, 7, 4, 4, 2, 4, 3},  // other rows step one column
      {7, 7, 5, 5, 3, 5, 0},  // right: 5 becomes 6, then wraps
      {7, 7, 5, 2, 3, 5, 5},  // right: 2 becomes 4
      {7, 7, 6, 3, 2, 6, 3},  // row 6 keeps its column
      {7, 7, 6, 3, 3, 6, 3},
      {7, 7, 0, 0, 0, 6, 0},  // up wraps to the last row
      {7, 7, 4, 0, 2, 4, 6},  // left wraps
      {3, 5, 4, 2, 1, 0, 2},  // down wraps in a grid of 3 columns and 5 rows
      {3, 5, 1, 2, 3, 1, 0},
  };
  for (const auto& c : cases) {
    IGM_GridPage grid(c.w, c.h);
    grid.m_Row = c.row;
    grid.m_Column = c.column;
    grid.Move(c.direction);
    EXPECT_EQ(grid.m_Row, c.toRow) << c.w << "x" << c.h << " " << c.row << "," << c.column << " " << c.direction;
    EXPECT_EQ(grid.m_Column, c.toColumn) << c.w << "x" << c.h << " " << c.row << "," << c.column << " " << c.direction;
  }
}

TEST_F(IgmPage, GridCellsStayInsideTheGrid) {
  // 3 columns by 5 rows: the last cell is column 2 of row 4, cell 14.
  auto* grid = static_cast<IGM_GridPage*>(M()->GetPage(IGM_CreateGridPage(nullptr, 3, 5)));
  ASSERT_EQ(grid->m_Cells.size(), 15u);
  IGM_Item* first = NewItem();
  IGM_Item* last = NewItem();
  grid->PlaceItem(first, 0, 0, 0);
  grid->PlaceItem(last, 0, 2, 4);
  EXPECT_EQ(grid->m_Cells[14], last);
  EXPECT_EQ(grid->GetCell(2, 4), last);
  // Cells outside the grid are refused, item and all.
  for (auto [column, row] : {std::pair{3, 0}, {0, 5}, {-1, 0}, {0, -1}}) grid->PlaceItem(NewItem(), 1, column, row);
  EXPECT_EQ(grid->m_Items[0], (std::vector<IGM_Item*>{first, last}));
  EXPECT_EQ(grid->m_pDefaultItem, first);
  // The cursor starts on the last row; moving selects from its cell down.
  Show(grid);
  EXPECT_EQ(grid->m_Row, 4);
  grid->Move(3);  // (4, 1): cell 13 is empty, the search finds the first item
  EXPECT_EQ(grid->m_pSelected, first);
  grid->Move(3);  // (4, 2): the last cell
  EXPECT_EQ(grid->m_pSelected, last);
  // Grids without cells move nowhere.
  for (auto [w, h] : {std::pair{0, 5}, {3, -1}, {70000, 70000}}) {
    IGM_GridPage empty(w, h);
    EXPECT_TRUE(empty.m_Cells.empty());
    empty.Move(1);
    empty.PlaceItem(first, 0, 0, 0);
    EXPECT_TRUE(empty.m_Items[0].empty());
  }
}

// ---------------------------------------------------------------------------
// The manager.

TEST_F(IgmPage, HandlesAreReusedAndBadOnesChangeNothing) {
  const i32 item = IGM_CreateItem(Owner(1), "a");
  EXPECT_EQ(IGM_CreateItem(Owner(2), "b"), item + 1);
  M()->RemoveOwnedElements(Owner(1));
  EXPECT_EQ(M()->GetItem(item), nullptr);
  EXPECT_EQ(IGM_CreateItem(Owner(3), "c"), item);
  // A destroyed handle, -1 and a handle past the array name nothing.
  for (i32 kind = 0; kind < 3; ++kind) {
    M()->RemoveOwnedElements(nullptr);
    const i32 action = IGM_CreateAction(Owner(2), "n");
    const i32 page = IGM_CreatePage(Owner(1)), item = IGM_CreateItem(Owner(1), "i"),
              child = IGM_CreateAction(Owner(1), "n");
    M()->RemoveOwnedElements(Owner(1));
    const i32 badPage = kind == 0 ? page : kind == 1 ? -1 : 99;
    const i32 badItem = kind == 0 ? item : kind == 1 ? -1 : 99;
    const i32 badAction = kind == 0 ? child : kind == 1 ? -1 : 99;
    auto* list = static_cast<IGM_ActionList*>(M()->GetAction(IGM_CreateActionList(nullptr, "l", badAction, action)));
    EXPECT_EQ(list->m_Children, std::vector<IGM_Action*>{M()->GetAction(action)}) << kind;
    auto* call = static_cast<IGM_PageCallAction*>(M()->GetAction(IGM_CreatePageCallAction(nullptr, "c", badPage, 1, 2)));
    EXPECT_EQ(call->m_pPage, nullptr) << kind;
    auto* select = static_cast<IGM_SelectItemAction*>(M()->GetAction(IGM_CreateGotoPageAction(nullptr, "g", badItem)));
    EXPECT_EQ(select->m_pItem, nullptr) << kind;
    IGM_SetMessageBoxPage(0, badPage);
    EXPECT_EQ(M()->m_BoxPages[0], nullptr) << kind;
    EXPECT_EQ(IGM_GetPageItemIndex(0, badPage), 0) << kind;
  }
}

TEST_F(IgmPage, RemovingAnOwnerKeepsTheOtherShownPagesInOrder) {
  IGM_Page* a1 = Page(1, Owner(1));
  IGM_Page* b1 = Page(1, Owner(2));
  IGM_Page* a2 = Page(1, Owner(1));
  IGM_Page* b2 = Page(1, Owner(2));
  for (IGM_Page* p : {a1, b1, a2, b2}) Show(p);
  EXPECT_EQ(Stack(), (std::vector<IGM_Page*>{a1, b1, a2, b2}));
  M()->RemoveOwnedElements(Owner(1));
  EXPECT_EQ(Stack(), (std::vector<IGM_Page*>{b1, b2}));
  M()->RemoveOwnedElements(nullptr);
  EXPECT_TRUE(Stack().empty());
  EXPECT_TRUE(M()->m_Pages.empty());
  EXPECT_TRUE(M()->m_Items.empty());
}

TEST_F(IgmPage, TheItemIndexOfADestroyedSelectionIsZero) {
  IGM_Page* p = Page(0);
  NewItem();
  IGM_Item* item = NewItem(Owner(2));
  p->AddItem(item, 0, 1);
  Show(p);
  EXPECT_EQ(IGM_GetPageItemIndex(0, 0), 1);
  M()->RemoveOwnedElements(Owner(2));
  EXPECT_EQ(IGM_GetPageItemIndex(0, 0), 0);
}

TEST_F(IgmPage, RemovedElementsAreForgottenByTheOthers) {
  // A page of one owner built from another owner's item, action and texts.
  IGM_Page* p = Page(1);
  IGM_Item* foreign = NewItem(Owner(2));
  IGM_TextElement* text = M()->GetText(IGM_CreateText(Owner(2), "t"));
  const i32 values[5] = {0, -1, 0, 0, 0};
  for (i32 i = 0; i < 2; ++i) text->AddEntry(nullptr, "", values, MATH_tdst_Vector{0, 0, 0}, MATH_tdst_Vector{0, 0, 0});
  foreign->SetText(text);
  p->AddItem(foreign, 1, 0);
  p->AddAction(M()->GetAction(IGM_CreateAction(Owner(2), "n")));
  p->AttachFade(M()->GetFade(IGM_CreateFade(Owner(2), "f", 0, 0, 255, 1.0f, 0, 1.0f)), 1);
  IGM_Fade* fade = M()->GetFade(IGM_CreateFade(nullptr, "f", 0, 0, 255, 1.0f, 0, 1.0f));
  p->AttachFade(fade, 0);
  IGM_Page* next = Page(1, Owner(2));
  p->Open(0, 0);  // the fade runs with the foreign text as its target
  ASSERT_EQ(fade->m_Targets, std::vector<IGM_TextElement*>{text});
  p->m_pNext = next;
  M()->m_BoxEntries[1].apst_Text[2] = text->GetEntry(0);
  M()->m_BoxEntries[1].pst_Frame = text->GetEntry(1);
  M()->RemoveOwnedElements(Owner(2));
  EXPECT_EQ(M()->m_BoxEntries[1].apst_Text[2], nullptr);
  EXPECT_EQ(M()->m_BoxEntries[1].pst_Frame, nullptr);
  EXPECT_TRUE(p->m_Items[1].empty());
  EXPECT_TRUE(p->m_Actions.empty());
  EXPECT_TRUE(p->m_Fades[1].empty());
  EXPECT_EQ(p->m_pNext, nullptr);
  EXPECT_TRUE(fade->m_Targets.empty());
  for (i32 i = 0; i < 3; ++i) M()->Update();  // nothing left refers to the removed elements
}

TEST_F(IgmPage, WithoutAManagerNothingIsCreated) {
  IGM_Manager* m = M();
  IGM_gp_Manager = nullptr;
  const AI_tdst_Message message{};
  const i32 handles[] = {
      IGM_CreatePage(nullptr),
      IGM_CreateGridPage(nullptr, 2, 2),
      IGM_CreateListPage(nullptr),
      IGM_CreateItem(nullptr, "i"),
      IGM_CreateText(nullptr, "t"),
      IGM_CreateFade(nullptr, "f", 0, 0, 0, 0, 0, 0),
      IGM_CreateAction(nullptr, "a"),
      IGM_CreateActionList(nullptr, "l", 0, 0),
      IGM_CreateGotoPageAction(nullptr, "g", 0),
      IGM_CreateTargetCallAction(nullptr, "t", 0, 0, 0),
      IGM_CreatePageCallAction(nullptr, "c", 0, 0, 0),
      IGM_CreateSendMessageAction(nullptr, "m", &message),
      IGM_CreatePlaySoundAction(nullptr, "p", 0, 0),
      IGM_CreateMessageBoxResultAction(nullptr, "r", 0),
      IGM_CreateButtonPressTrigger(nullptr, 0, 0),
      IGM_CreateButtonReleaseTrigger(nullptr, 0, 0),
      IGM_CreateStickTrigger(nullptr, 0, 0, 0),
  };
  for (i32 h : handles) EXPECT_EQ(h, -1);
  EXPECT_FALSE(IGM_IsPageShown());
  IGM_gp_Manager = m;
}

TEST_F(IgmPage, AThirtyThirdShownPageIsRefused) {
  std::vector<IGM_Page*> pages;
  for (i32 i = 0; i < 33; ++i) {
    pages.push_back(Page(1));
    pages.back()->Open(0, 0);
    M()->Update();
    M()->Update();
  }
  EXPECT_EQ(Stack().size(), 32u);
  EXPECT_EQ(pages.back()->m_State, IGM_C_PageClosed);
  EXPECT_EQ(Stack().back(), pages[31]);
}

TEST_F(IgmPage, AnOwnedBoxPageResetsEveryBox) {
  IGM_Page* user = Page(1, Owner(1));
  M()->m_BoxPages[0] = user;
  M()->m_BoxPages[4] = Page(1, Owner(2));
  IGM_OpenMessageBox("t", 0, 0, "a", "", "");
  ASSERT_NE(M()->m_BoxFlags, 0u);
  // Another owner's removal leaves the boxes as they are.
  M()->RemoveOwnedElements(Owner(3));
  EXPECT_EQ(M()->m_BoxPages[4], M()->GetPage(1));
  M()->RemoveOwnedElements(Owner(1));
  for (IGM_Page* p : M()->m_BoxPages) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(M()->m_BoxFlags, 0u);
  EXPECT_EQ(M()->m_BoxSerial, 0);
  EXPECT_TRUE(Stack().empty());
}

}  // namespace igm_page_test

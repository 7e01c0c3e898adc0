// The list widget: rows, scrolling, parts under the mouse, columns and
// drawing overrides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu/mnu/mnu_list.h"
#include "widget_fixture.h"

namespace list_test {

namespace {

using menutest::AssertLog;
using menutest::BoxTemplate;
using menutest::FocusLog;
using menutest::OverrideProbe;
using menutest::Wide;
using Log = std::vector<std::string>;

// These tests drive a list widget through its own methods and fields, with no page or screen. The
// fixture puts the list in a focusable and links it to one item area, which the list draws again
// for each row. Probes in that area write what they were asked to draw to drawn_, and the handler
// writes select and activate events to calls_. A test fills the list, sets the row count, sends
// keys or mouse events straight to the list, and compares the two logs. Rectangles are read after
// GetRect, which lays them out again whenever a link, the position or the current item has been
// changed.
class NamedMaterial : public MNU_CMaterial {
 public:
  explicit NamedMaterial(const char* n) { SetName(n); }
  void LoadTexture(MNU_CPackage*, const char*, const char*) override {}
  void SetDefault(MNU_CMaterial*, MNU_CMaterial*) override {}
  void GetSize(i16* w, i16* h) override { *w = *h = 0; }
};

class MnuList : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture keeps a plain pointer and never deletes the list itself; the focusable is built
    // around it.
    list_ = new MNU_CList(false, true, false);
    element_.reset(new MNU_CFocusable(list_));
    element_->SetName("L");
    element_->AddHandler(&handler_);
    item_.reset(new MNU_CArea);
    AddRow("Row");
    list_->m_ItemLink.m_pTarget = item_.get();
  }
  // The probe's box is 100 wide and 20 high, which is why the drawn rows step by 20 and columns
  // added later overlap at the same place.
  void AddRow(const char* name) {
    menutest::AddElement(item_.get(), new MNU_CElement(new OverrideProbe(&drawn_, name, {0, 100, 0, 20})), name);
    item_->SetTime(0.0f, false);
  }
  // Text and number are both i, so in a list that started empty "Row=3" in the log is the item at
  // index 3.
  void Fill(int n) {
    for (int i = 0; i < n; ++i) list_->AddItem(Wide(std::to_string(i)), i);
  }
  // Clearing first makes the returned log hold this one draw, however many came before.
  Log DrawRows() {
    drawn_.clear();
    list_->Draw();
    return drawn_;
  }
  void Key(i32 code) { list_->OnKeyDown(element_.get(), {code, 0}); }
  static MNU_CMouseButtonEvent At(i16 x, i16 y) {
    MNU_CMouseButtonEvent e;
    e.position = {x, y};
    return e;
  }

  menutest::Interpolator interp_;
  // Declaration order matters: calls_ must exist before handler_ takes its address, and both logs
  // and the handler are destroyed after the element and the item area that hold pointers to them.
  Log drawn_;
  Log calls_;
  FocusLog handler_{&calls_};
  MNU_CList* list_;
  std::unique_ptr<MNU_CFocusable> element_;
  std::unique_ptr<MNU_CArea> item_;
};

TEST_F(MnuList, ScrollsToKeepTheCurrentItemDrawn) {
  Fill(10);
  list_->m_iButtonCount = 4;
  EXPECT_EQ(list_->m_iCurrentItem, 0);
  EXPECT_EQ(DrawRows(), (Log{"Row=0@0,0", "Row=1@0,20", "Row=2@0,40", "Row=3@0,60"}));
  // Four steps take the current item from 0 to 4, one past the four visible rows 0 to 3, so the
  // window moves by one and shows 1 to 4.
  for (int i = 0; i < 4; ++i) Key(MNU_KEY_DOWN);
  EXPECT_EQ(list_->m_iCurrentItem, 4);
  EXPECT_EQ(DrawRows(), (Log{"Row=1@0,0", "Row=2@0,20", "Row=3@0,40", "Row=4@0,60"}));
  // Compared before the End and Home keys are sent, so the log holds one select for each of the
  // four steps.
  EXPECT_EQ(calls_, (Log{"L:select", "L:select", "L:select", "L:select"}));
  Key(MNU_KEY_END);
  EXPECT_EQ(list_->m_iCurrentItem, 9);
  Key(MNU_KEY_HOME);
  EXPECT_EQ(list_->m_iCurrentItem, 0);
  // The override is a global, so drawing must leave it null or a row's label could leak into text
  // drawn later.
  EXPECT_EQ(MNU_gpLabelOverride, nullptr);
}

TEST_F(MnuList, FewerItemsThanRows) {
  Fill(3);
  list_->m_iButtonCount = 6;
  MNU_CRect r;
  list_->GetRect(&r);
  // The height follows the row count, not the items: 6 rows of 20 give 120, though three rows are
  // drawn.
  EXPECT_EQ(r.bottom - r.top, 120);
  EXPECT_EQ(DrawRows().size(), 3u);
}

TEST_F(MnuList, DownOnTheLastItemMovesTheFocus) {
  Fill(2);
  list_->m_iButtonCount = 4;
  MNU_CFocusable below(new menutest::TestWidget);
  below.SetName("Below");
  element_->SetNeighbor(MNU_DOWN, &below);
  element_->Select();
  // The first press moves from item 0 to 1. The second finds no further item, so the current item
  // stays and the focus goes to the neighbour below.
  Key(MNU_KEY_DOWN);
  Key(MNU_KEY_DOWN);
  EXPECT_EQ(list_->m_iCurrentItem, 1);
  EXPECT_TRUE(below.IsSelected());
  EXPECT_FALSE(element_->IsSelected());
}

TEST_F(MnuList, ScrollPartsAreCentredAgainstTheRows) {
  // The header is 200 wide against rows of 100, so the rows are indented by (200 - 100) / 2 = 50
  // and start under its height of 10.
  std::unique_ptr<MNU_CArea> header(BoxTemplate("Up", 200, 10));
  list_->m_HeaderLink.m_pTarget = header.get();
  Fill(2);
  list_->m_iButtonCount = 2;
  MNU_CRect r;
  list_->GetRect(&r);
  EXPECT_EQ(list_->m_HeaderRect.left, 0);
  EXPECT_EQ(list_->m_ItemsRect.left, 50);
  EXPECT_EQ(list_->m_ItemsRect.top, 10);
  EXPECT_EQ(DrawRows(), (Log{"Row=0@50,10", "Row=1@50,30"}));
  // Now the header is the narrower part: it is indented by (100 - 40) / 2 = 30 and the rows go
  // back to 0.
  std::unique_ptr<MNU_CArea> narrow(BoxTemplate("Up", 40, 10));
  list_->m_HeaderLink.m_pTarget = narrow.get();
  list_->GetRect(&r);
  EXPECT_EQ(list_->m_HeaderRect.left, 30);
  EXPECT_EQ(list_->m_ItemsRect.left, 0);
  // Placed elsewhere, the header and the rows move with the list.
  list_->m_HeaderLink.m_pTarget = header.get();
  list_->GetProperty()->SetPosition({20, 40});
  list_->GetRect(&r);
  EXPECT_EQ(list_->m_HeaderRect.left, 20);
  EXPECT_EQ(list_->m_HeaderRect.top, 40);
  EXPECT_EQ(list_->m_ItemsRect.left, 70);
  EXPECT_EQ(list_->m_ItemsRect.top, 50);
}

TEST_F(MnuList, ClicksOnRowsAndBelowThem) {
  Fill(2);
  list_->m_iButtonCount = 4;
  MNU_CRect r;
  list_->GetRect(&r);
  // Below the last row: nothing chosen, the element still activated.
  list_->OnMouseDown(element_.get(), At(50, 65));
  // With rows 20 high, y = 65 falls in the fourth slot (60 to 80), and two items leave that slot
  // empty.
  EXPECT_EQ(list_->m_iPressedPart, MNU_CList::PART_NONE);
  list_->OnMouseUp(element_.get(), At(50, 65));
  EXPECT_EQ(list_->m_iCurrentItem, 0);
  EXPECT_EQ(calls_, Log{"L:activate"});
  calls_.clear();
  list_->OnMouseDown(element_.get(), At(50, 25));
  // y = 25 lies in the second row, 20 to 40, and the pressed part is the row's index.
  EXPECT_EQ(list_->m_iPressedPart, 1);
  list_->OnMouseUp(element_.get(), At(50, 25));
  EXPECT_EQ(list_->m_iCurrentItem, 1);
  // The release on a row that was not current reports the selection first and the activation after
  // it.
  EXPECT_EQ(calls_, (Log{"L:select", "L:activate"}));
}

TEST_F(MnuList, HeaderPressOnTheFirstItemActivates) {
  std::unique_ptr<MNU_CArea> header(BoxTemplate("Up", 100, 10));
  list_->m_HeaderLink.m_pTarget = header.get();
  Fill(3);
  list_->m_iButtonCount = 2;
  MNU_CRect r;
  list_->GetRect(&r);
  list_->OnMouseDown(element_.get(), At(50, 5));
  EXPECT_EQ(list_->m_iPressedPart, MNU_CList::PART_NONE);  // disabled header
  list_->OnMouseUp(element_.get(), At(50, 5));
  EXPECT_EQ(list_->m_iCurrentItem, 0);
  EXPECT_EQ(calls_, Log{"L:activate"});
  // Away from the first item the header is live: pressing it steps back from 2 to 1 and reports a
  // select without an activate.
  list_->m_iCurrentItem = 2;
  list_->GetRect(&r);
  calls_.clear();
  list_->OnMouseDown(element_.get(), At(50, 5));
  EXPECT_EQ(list_->m_iPressedPart, MNU_CList::PART_HEADER);
  list_->OnMouseUp(element_.get(), At(50, 5));
  EXPECT_EQ(list_->m_iCurrentItem, 1);
  EXPECT_EQ(calls_, Log{"L:select"});
}

TEST_F(MnuList, ColumnsAndCells) {
  AssertLog log;
  // Asking for an unknown name adds a column; asking again returns the same index, so the count
  // stays at 2.
  EXPECT_EQ(list_->GetColumnIndex("Caption"), 0);
  EXPECT_EQ(list_->GetColumnIndex("Time"), 1);
  EXPECT_EQ(list_->GetColumnIndex("Caption"), 0);
  EXPECT_EQ(list_->m_ColumnNames.size(), 2u);
  list_->AddItem(Wide("Save 1"), 7);
  // Three bad calls against one item and two columns: item 1, column 2 and item -1. They are
  // reported and leave the item without cells.
  list_->SetCellText(1, 0, Wide("x"));
  list_->SetCellText(0, 2, Wide("x"));
  list_->SetCellText(-1, 0, Wide("x"));
  EXPECT_TRUE(log.Has("iItemIndex >= 0 && iItemIndex < m_Items.size()"));
  EXPECT_TRUE(log.Has("iColumnIndex >= 0 && iColumnIndex < m_ColumnNames.size()"));
  EXPECT_TRUE(list_->m_Items[0].m_Columns.empty());
  log.Clear();
  list_->SetItemLabel(0, 1, u"12:00");
  // Setting column 1 alone makes cells for both columns, because drawing wants as many cells as
  // there are columns.
  ASSERT_EQ(list_->m_Items[0].m_Columns.size(), 2u);
  list_->SetCellText(0, 0, Wide("Cap"));
  NamedMaterial shot("Shot");
  list_->m_Items[0].m_Columns[0].material = &shot;
  // Cells reach the template by name: the element called "Caption" shows the cell of the column
  // "Caption", while "Row" keeps the item's own text.
  AddRow("Caption");
  AddRow("Time");
  list_->m_iButtonCount = 1;
  EXPECT_EQ(DrawRows(), (Log{"Row=Save 1@0,0", "Caption=Cap+Shot@0,0", "Time=12:00@0,0"}));
  EXPECT_TRUE(log.Texts().empty());
  EXPECT_EQ(MNU_gpMaterialOverride, nullptr);
  // An item whose cells were never set does not match the columns.
  list_->AddItem(Wide("Save 2"), 8);
  list_->m_iButtonCount = 2;
  // Three entries are one row's worth, from the first item; the item without cells adds none.
  EXPECT_EQ(DrawRows().size(), 3u);
  EXPECT_TRUE(log.Has("m_ColumnNames.size() == m_Items[iIndex].m_Columns.size()"));
}

TEST_F(MnuList, EmptyListAndScrolling) {
  // The results tell whether the current item moved, so an empty list answers false and also
  // counts as being at its end.
  EXPECT_FALSE(list_->Next());
  EXPECT_TRUE(list_->AtLast());
  Fill(3);
  EXPECT_TRUE(list_->Last());
  EXPECT_FALSE(list_->Next());
  EXPECT_TRUE(list_->AtLast());
  EXPECT_TRUE(list_->Previous());
  list_->Clear();
  EXPECT_EQ(list_->m_iCurrentItem, -1);
  EXPECT_TRUE(DrawRows().empty());
}

TEST_F(MnuList, FocusShowsTheSelection) {
  // The current row shows SELECTED only while the element has the focus.
  auto* button = new MNU_CButton;
  menutest::AddElement(button, new MNU_CElement(new OverrideProbe(&drawn_, "B", {0, 100, 0, 20})), "B");
  std::unique_ptr<MNU_CButton> own(button);
  list_->m_ItemLink.m_pTarget = button;
  Fill(2);
  list_->m_iButtonCount = 2;
  list_->Draw();
  EXPECT_FLOAT_EQ(button->GetTime(), 0.0f);  // the last row drawn: ENABLED
  // One button is drawn for both rows, so its time afterwards is that of the last row. Making item
  // 1 current puts the current row last, where its state can be read.
  list_->m_iCurrentItem = 1;
  list_->Draw();
  EXPECT_FLOAT_EQ(button->GetTime(), 0.0f);
  element_->Select();
  list_->Draw();
  EXPECT_FLOAT_EQ(button->GetTime(), 3.0f);
}

}  // namespace

}  // namespace list_test

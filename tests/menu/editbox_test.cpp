// The edit box widget: typing within a limit, the caret, validation and
// cancellation, and the edit that follows the focus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu/mnu/mnu_editbox.h"
#include "menu/mnu/mnu_page_stack.h"
#include "menu/mnu/mnu_text.h"
#include "menu/mnu/mnu_util.h"
#include "widget_fixture.h"

namespace editbox_test {

namespace {

using menutest::FocusLog;
using menutest::Narrow;
using menutest::RecordingFont;
using menutest::Wide;
using Log = std::vector<std::string>;

// Puts an edit box on a page, linked to a field template whose text is 100 wide and records what
// it draws. The members are destroyed in reverse order, so the page goes first, while the field,
// the handler and the font its element points at still exist. The raw box and element pointers are
// shortcuts to what was added to the page.
class MnuEditBox : public ::testing::Test {
 protected:
  void SetUp() override {
    field_.reset(new MNU_CArea);
    auto* text = new MNU_CText;
    text->m_pFont = &font_;
    text->GetTextProperty().m_Rect = {0, 100, 0, 20};
    menutest::AddElement(field_.get(), new MNU_CElement(text), "Field");
    field_->SetTime(0.0f, false);
    box_ = new MNU_CEditBox;
    box_->m_FieldLink.m_pTarget = field_.get();
    element_ = new MNU_CFocusable(box_);
    element_->SetName("E");
    element_->AddHandler(&handler_);
    page_.AddElement(element_);
  }
  void Type(const std::string& s) {
    // Typed characters arrive as one key code with the character beside it, while editing keys go
    // through Key with a zero character.
    for (char c : s) box_->OnKeyDown(element_, {MNU_KEY_CHAR, c});
  }
  void Key(i32 code) { box_->OnKeyDown(element_, {code, 0}); }
  std::string Text() const { return Narrow(box_->GetText()); }

  RecordingFont font_;
  Log calls_;
  FocusLog handler_{&calls_};
  std::unique_ptr<MNU_CArea> field_;
  MNU_CPage page_;
  MNU_CEditBox* box_;
  MNU_CFocusable* element_;
};

TEST_F(MnuEditBox, TypingStopsAtTheLimit) {
  // At the limit of 3 the "d" is refused. Backspace leaves "ab", so "x" fits again. Home and
  // Delete then give "bx", and Right puts the caret between the two letters, where "Q" goes in.
  box_->m_wLimit = 3;
  box_->SetText(Wide("abc"));
  Type("d");
  EXPECT_EQ(Text(), "abc");
  Key(MNU_KEY_BACKSPACE);
  Type("x");
  EXPECT_EQ(Text(), "abx");
  Key(MNU_KEY_HOME);
  Key(MNU_KEY_DELETE);
  Key(MNU_KEY_RIGHT);
  Type("Q");
  EXPECT_EQ(Text(), "bQx");
  // The space key code is not consumed here, as text is entered only by character events.
  EXPECT_FALSE(box_->OnKeyDown(element_, {MNU_KEY_SPACE, 0}));
  box_->m_wLimit = 8;
  // SetText obeys the limit too: ten digits are cut to eight and the caret lands after the last
  // one kept.
  box_->SetText(Wide("0123456789"));
  EXPECT_EQ(Text(), "01234567");
  EXPECT_EQ(box_->m_iCaret, 8);
}

TEST_F(MnuEditBox, EscapeRestoresTheTextSavedAtFocus) {
  box_->SetText(Wide("abc"));
  // Selecting the element starts the edit and saves "abc", the text that Escape brings back. The
  // cancelled edit logs no activation.
  element_->Select();
  EXPECT_TRUE(box_->m_isEditing);
  Type("de");
  EXPECT_EQ(Text(), "abcde");
  Key(MNU_KEY_ESCAPE);
  EXPECT_EQ(Text(), "abc");
  EXPECT_FALSE(box_->m_isEditing);
  EXPECT_EQ(calls_, (Log{"E:select", "E:cancel"}));
}

TEST_F(MnuEditBox, EnterWithoutDownNeighbourKeepsTheFocus) {
  element_->Select();
  Type("ab");
  Key(MNU_KEY_HOME);
  Key(MNU_KEY_ENTER);  // validating puts the caret back after the text
  EXPECT_EQ(box_->m_iCaret, 2);
  EXPECT_FALSE(box_->m_isEditing);
  EXPECT_TRUE(element_->IsSelected());
  EXPECT_EQ(calls_, (Log{"E:select", "E:activate"}));
  element_->SetOver(true);  // the next state change starts a new edit
  EXPECT_TRUE(box_->m_isEditing);
  // The new edit saves the validated text, so a later Escape would go back to "ab" and not to the
  // empty string of the first edit.
  EXPECT_EQ(box_->m_SavedText, Wide("ab"));
}

TEST_F(MnuEditBox, LosingTheFocusToAClickValidatesOnce) {
  // This second element covers x from 200 to 300, clear of the box, so the click at 250 can hit
  // only this one.
  auto* other = new menutest::ProbeWidget(nullptr, "O", {200, 300, 0, 20});
  auto* otherElement = new MNU_CFocusable(other);
  menutest::AddElement(&page_, otherElement, "O");
  MNU_CPageStack stack(false, false);
  stack.PushPage(&page_, true);
  // The box must hold the focus before typing, since the stack passes keys to the focused element.
  ASSERT_EQ(MNU_CUtil::InitPageFocus(&page_), element_);
  stack.OnKeyDown({MNU_KEY_CHAR, 'z'});
  EXPECT_EQ(Text(), "z");
  MNU_CMouseButtonEvent click;
  click.position = {250, 10};
  stack.OnMouseDown(click);
  stack.OnMouseUp(click);
  EXPECT_EQ(page_.m_pFocused, otherElement);
  // The click ends the edit and also moves the focus, yet only one activation may appear, and it
  // comes before the unselect.
  EXPECT_EQ(calls_, (Log{"E:select", "E:activate", "E:unselect"}));
  EXPECT_FALSE(box_->m_isEditing);
}

TEST_F(MnuEditBox, ClicksPlaceTheCaret) {
  box_->GetProperty()->SetPosition({100, 0});
  box_->SetText(Wide("abcd"));
  // Characters are 10 wide and the box starts at x 100. A click at 117 is 17 into the field and
  // rounds to boundary 2, while 112 rounds down to 1. At 160 the click is past the four letters,
  // so the caret stops at 4.
  struct Case {
    i16 x;
    i32 caret;
  } cases[] = {{117, 2}, {112, 1}, {104, 0}, {95, 0}, {50, 4}, {160, 4}};
  for (const Case& c : cases) {
    MNU_CMouseButtonEvent e;
    e.position = {c.x, 5};
    box_->OnMouseDown(element_, e);
    EXPECT_EQ(box_->m_iCaret, c.caret) << c.x;
  }
  MNU_CRect r;
  box_->GetRect(&r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 200);
}

TEST_F(MnuEditBox, DrawsTheTextAndTheCaretAfterIt) {
  auto caret = std::make_unique<MNU_CArea>();
  Log drawn;
  menutest::AddElement(caret.get(), new MNU_CElement(new menutest::OverrideProbe(&drawn, "|", {0, 2, 0, 10})), "c");
  caret->SetTime(0.0f, false);
  box_->m_CursorLink.m_pTarget = caret.get();
  box_->SetText(Wide("abc"));
  // The caret is placed after two of the three letters, so it must be drawn at x = 2 * 10 = 20 and
  // not at the end of the text.
  box_->m_iCaret = 2;
  box_->Draw();
  EXPECT_EQ(font_.Texts(), Log{"abc"});
  EXPECT_EQ(drawn, Log{"|=-@20,10"});
  // The caret animation follows the edit: it plays from the moment of selection, and losing the
  // focus both stops and hides it.
  element_->Select();
  EXPECT_TRUE(caret->IsPlaying());
  element_->Unselect();
  EXPECT_FALSE(caret->IsPlaying());
  EXPECT_FALSE(caret->IsVisible());
}

}  // namespace

}  // namespace editbox_test

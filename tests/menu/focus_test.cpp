// Tag tables, focusable elements, their handlers and the page focus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_util.h"
#include "menu_fixture.h"

namespace focus_test {

namespace {

using menutest::AssertLog;
using menutest::TestWidget;

TEST(MnuUtil, TypeNamesAndLookups) {
  AssertLog log;
  // Names are matched without regard to case, and the result is the position of the name in the
  // table of its tag type.
  EXPECT_EQ(MNU_CUtil::GetTypeFromName(MNU_TAG_INSTANCE, "editbox"), MNU_EDITBOX);
  EXPECT_EQ(MNU_CUtil::GetTypeFromName(MNU_TAG_HEADERFOOTER, "Left and Right"), 1);
  EXPECT_EQ(MNU_CUtil::GetTypeFromName(MNU_TAG_INTERPOLATION, "circledecel"), MNU_INTERP_CIRCLEDECEL);
  EXPECT_STREQ(MNU_CUtil::GetTypeName(MNU_TAG_CHECKABLE_STATE, 7), "CHKDISABLED");
  // Valid lookups must be silent; the checks that follow rely on the log being empty here.
  EXPECT_TRUE(log.Texts().empty());

  // BUTTON is not a name in the instance table. An unknown name gives -1 and a plain "false"
  // assertion, while a bad tag type fails the range check and also gives -1.
  EXPECT_EQ(MNU_CUtil::GetTypeFromName(MNU_TAG_INSTANCE, "BUTTON"), -1);
  EXPECT_TRUE(log.Has("false"));
  log.Clear();
  EXPECT_EQ(MNU_CUtil::GetTypeFromName(11, "PAGE"), -1);
  EXPECT_TRUE(log.Has("eTagType >= 0 && eTagType < NB_TAG_TYPES"));
  // Orientation has only the values 0 and 1, so 2 is just past the end. This direction of lookup
  // answers null where the other one answers -1.
  EXPECT_EQ(MNU_CUtil::GetTypeName(MNU_TAG_ORIENTATION, 2), nullptr);
  EXPECT_TRUE(log.Has("eType >=0 && eType < m_nbTypes[eTagType]"));
}

TEST(MnuUtil, RectStatesAndFocusableTypes) {
  AssertLog log;
  for (i32 t = MNU_AREAINST; t <= MNU_SLIDER; ++t) {
    // Movie lies inside the range but makes both queries assert, so it is left out here to keep
    // the log empty and is tried on its own below.
    if (t == MNU_MOVIE) continue;
    MNU_CElement e(new TestWidget(t));
    // Images, texts and placeholders carry a rectangle and take no focus. Of the remaining types
    // only the area instance cannot be focused.
    const bool rect = t == MNU_IMAGE || t == MNU_TEXT || t == MNU_PLACEHOLDER;
    EXPECT_EQ(MNU_CUtil::IsRectState(t), rect) << t;
    EXPECT_EQ(MNU_CUtil::IsFocusable(&e), !rect && t != MNU_AREAINST) << t;
    EXPECT_EQ(MNU_CUtil::IsRadioButton(&e), t == MNU_RADIOBUTTONINST) << t;
  }
  EXPECT_TRUE(log.Texts().empty());
  MNU_CElement movie(new TestWidget(MNU_MOVIE));
  EXPECT_FALSE(MNU_CUtil::IsFocusable(&movie));
  EXPECT_FALSE(MNU_CUtil::IsRectState(MNU_MOVIE));
  // IsFocusable and IsRectState each log one assertion for a movie, besides answering false.
  EXPECT_EQ(log.Texts().size(), 2u);
}

// Writes each call as "name:event" into a shared list, so the order between several handlers can
// be checked. The consume flag is the return value of every callback and decides whether handlers
// added earlier still hear of the event.
class Recorder : public MNU_CFocusableHandler {
 public:
  Recorder(std::vector<std::string>* calls, std::string name, bool consume)
      : calls_(calls), name_(std::move(name)), consume_(consume) {}
  bool OnSelect(MNU_CFocusable*) override { return Log("select"); }
  bool OnUnselect(MNU_CFocusable*) override { return Log("unselect"); }
  bool OnActivate(MNU_CFocusable*) override { return Log("activate"); }
  bool OnKeyDown(MNU_CFocusable*, const MNU_CKeyEvent&) override { return Log("keydown"); }

 private:
  bool Log(const char* what) {
    calls_->push_back(name_ + ":" + what);
    return consume_;
  }
  std::vector<std::string>* calls_;
  std::string name_;
  bool consume_;
};

TEST(MnuFocusable, DisablingClearsPressAndHover) {
  auto* w = new TestWidget;
  MNU_CFocusable f(w);
  f.SetPressed(true);
  f.SetOver(true);
  EXPECT_EQ(f.GetState(), MNU_PRESSED);
  f.SetEnabled(false);
  EXPECT_FALSE(f.IsPressed());
  EXPECT_FALSE(f.IsOver());
  EXPECT_EQ(f.GetState(), MNU_DISABLED);
  // The three changes are the press, the hover and the disabling. The hover counts although the
  // state stays pressed, and clearing both flags while disabling adds no further calls.
  EXPECT_EQ(w->stateChanges, 3);
  f.SetEnabled(false);  // no change, no call
  EXPECT_EQ(w->stateChanges, 3);
}

TEST(MnuFocusable, StateOrder) {
  MNU_CFocusable f(new TestWidget);
  EXPECT_EQ(f.GetState(), MNU_ENABLED);
  // The flags pile up and none is taken back, so each step shows that the new one outranks those
  // already set: pressed over hover, hover over selected, selected over enabled.
  f.SetSelected(true);
  EXPECT_EQ(f.GetState(), MNU_SELECTED);
  f.SetOver(true);
  EXPECT_EQ(f.GetState(), MNU_OVER);
  f.SetPressed(true);
  EXPECT_EQ(f.GetState(), MNU_PRESSED);
}

TEST(MnuFocusable, DisabledElementTakesNoSelection) {
  std::vector<std::string> calls;
  Recorder r(&calls, "h", false);
  auto* w = new TestWidget;
  MNU_CFocusable f(w);
  f.AddHandler(&r);
  // The selection has to come before the disabling, since a disabled element refuses it.
  f.Select();
  ASSERT_TRUE(f.IsSelected());
  f.SetEnabled(false);
  calls.clear();
  w->stateChanges = 0;

  f.SetSelected(false);  // disabled: no change
  EXPECT_TRUE(f.IsSelected());
  // Unselect gets through where SetSelected(false) was ignored, so an element disabled while
  // focused can still give up the focus. It counts as one state change and reaches the handler.
  f.Unselect();
  EXPECT_FALSE(f.IsSelected());
  EXPECT_EQ(w->stateChanges, 1);
  // All three requests are refused on a disabled element: no state change, no selection and no
  // further entry in the log.
  f.SetSelected(true);
  f.Select();
  f.Activate();
  EXPECT_FALSE(f.IsSelected());
  EXPECT_EQ(w->stateChanges, 1);
  EXPECT_EQ(calls, std::vector<std::string>{"h:unselect"});
}

TEST(MnuFocusable, HandlersLastFirstUntilConsumed) {
  std::vector<std::string> calls;
  Recorder first(&calls, "first", false);
  Recorder second(&calls, "second", true);
  // This one is added last and would consume everything, but being switched off it is skipped and
  // must not block the others.
  Recorder disabled(&calls, "disabled", true);
  disabled.m_bEnabled = 0;
  MNU_CFocusable f(new TestWidget);
  f.AddHandler(&first);
  f.AddHandler(&second);
  f.AddHandler(&disabled);
  f.Activate();
  EXPECT_EQ(calls, std::vector<std::string>{"second:activate"});
  // With the consuming handler switched off, the event gets through to the one added first.
  second.m_bEnabled = 0;
  calls.clear();
  f.Select();
  EXPECT_EQ(calls, std::vector<std::string>{"first:select"});
  // The widget base tells the handlers of the element it is given.
  calls.clear();
  // The result is false because the only handler still enabled does not consume the event.
  EXPECT_FALSE(f.GetWidget()->OnKeyDown(&f, {MNU_KEY_ENTER, 0}));
  EXPECT_EQ(calls, std::vector<std::string>{"first:keydown"});
}

// Focusable elements named A, B, C ... on a page.
class MnuFocusChain : public ::testing::Test {
 protected:
  MNU_CFocusable* Add(const char* name) {
    auto* f = new MNU_CFocusable(new TestWidget);
    f->SetName(name);
    page_.AddElement(f);
    return f;
  }
  MNU_CPage page_;
};

TEST_F(MnuFocusChain, MoveFocusSkipsDisabledNeighbours) {
  MNU_CFocusable* a = Add("A");
  MNU_CFocusable* b = Add("B");
  MNU_CFocusable* c = Add("C");
  // A ring going down: A to B to C and back to A. With B disabled the move follows B's own link
  // onward and lands on C.
  a->SetNeighbor(MNU_DOWN, b);
  b->SetNeighbor(MNU_DOWN, c);
  c->SetNeighbor(MNU_DOWN, a);
  b->SetEnabled(false);
  a->Select();
  EXPECT_EQ(a->MoveFocus(MNU_DOWN), c);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(c->IsSelected());

  // Back to A through disabled ones only: nothing moves.
  c->SetNeighbor(MNU_UP, b);
  b->SetNeighbor(MNU_UP, c);
  c->SetEnabled(false);
  // The first move took the selection away from A, so it has to be set again.
  a->Select();
  a->SetNeighbor(MNU_UP, b);
  // This replaces B's link to C. Going up from A now reaches the disabled B, whose neighbour is A
  // itself, so the walk ends where it began and A stays selected.
  b->SetNeighbor(MNU_UP, a);
  EXPECT_EQ(a->MoveFocus(MNU_UP), a);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(a->MoveFocus(MNU_LEFT), a);  // no neighbour
  EXPECT_TRUE(a->IsSelected());
}

// Each of the four directions follows its own neighbour; a direction out
// of range keeps the focus.
TEST_F(MnuFocusChain, EveryDirectionFollowsItsOwnNeighbour) {
  MNU_CFocusable* centre = Add("Centre");
  MNU_CFocusable* around[MNU_NB_DIRECTIONS] = {Add("Up"), Add("Down"), Add("Left"), Add("Right")};
  // All four links are in place before any move, so a direction reading the wrong slot would land
  // on a different element.
  for (i32 d = 0; d < MNU_NB_DIRECTIONS; ++d) centre->SetNeighbor(d, around[d]);
  for (i32 d = 0; d < MNU_NB_DIRECTIONS; ++d) {
    SCOPED_TRACE(d);
    centre->Select();
    EXPECT_EQ(centre->MoveFocus(d), around[d]);
    EXPECT_TRUE(around[d]->IsSelected());
    // Clears the selection left by the move, so that the next round starts with the centre alone
    // selected.
    around[d]->Unselect();
  }
  // These two values sit just outside the valid range, one on each side.
  for (i32 d : {i32{-1}, i32{MNU_NB_DIRECTIONS}}) {
    centre->Select();
    EXPECT_EQ(centre->MoveFocus(d), centre) << d;
    EXPECT_TRUE(centre->IsSelected());
  }
}

TEST_F(MnuFocusChain, MoveFocusEndsOnALoopOfDisabledElements) {
  MNU_CFocusable* a = Add("A");
  MNU_CFocusable* b = Add("B");
  MNU_CFocusable* c = Add("C");
  a->SetNeighbor(MNU_RIGHT, b);
  b->SetNeighbor(MNU_RIGHT, c);
  c->SetNeighbor(MNU_RIGHT, b);  // B and C point at each other, never at A
  b->SetEnabled(false);
  c->SetEnabled(false);
  a->Select();
  // The walk goes from B to C and back to B without meeting A again. A search that stopped only on
  // returning to its start would never end, so the move has to notice the loop by other means and
  // keep the focus on A.
  EXPECT_EQ(a->MoveFocus(MNU_RIGHT), a);
  EXPECT_TRUE(a->IsSelected());
}

TEST_F(MnuFocusChain, SolveNeighborsByNameWithoutRegardToCase) {
  AssertLog log;
  MNU_CFocusable* a = Add("Alpha");
  MNU_CFocusable* b = Add("Beta");
  (*a->GetNeighborTags())[MNU_DOWN] = "BETA";
  (*a->GetNeighborTags())[MNU_UP] = "Gamma";
  (*b->GetNeighborTags())[MNU_UP] = "alpha";
  // Turns the stored names into pointers to elements of the page. "BETA" finds Beta and "alpha"
  // finds Alpha, while "Gamma" matches nothing and leaves a null neighbour without an assertion.
  // The names are dropped afterwards, which is why a second call asserts.
  MNU_CUtil::SolveNeighbors(&page_);
  EXPECT_EQ(a->GetNeighbor(MNU_DOWN), b);
  EXPECT_EQ(a->GetNeighbor(MNU_UP), nullptr);
  EXPECT_EQ(b->GetNeighbor(MNU_UP), a);
  EXPECT_EQ(a->GetNeighborTags(), nullptr);
  EXPECT_TRUE(log.Texts().empty());
  MNU_CUtil::SolveNeighbors(&page_);  // names already gone
  EXPECT_TRUE(log.Has("pElement->m_NeighborTags"));
}

// The focus goes to an enabled default if there is one, even when an enabled element comes before
// it. In the second case element 0 is a disabled default and element 1 is enabled but no default,
// so the choice is element 2. With everything disabled the result is null.
TEST_F(MnuFocusChain, InitPageFocus) {
  struct Case {
    bool enabled[3];
    bool isDefault[3];
    int focused;  // -1 none
  } cases[] = {
      {{false, true, true}, {false, true, false}, 1},
      {{false, true, true}, {true, false, true}, 2},  // a disabled default is passed over
      {{true, true, true}, {false, false, true}, 2},
      {{false, false, false}, {true, false, false}, -1},
  };
  for (const Case& c : cases) {
    MNU_CPage page;
    MNU_CFocusable* f[3];
    for (int i = 0; i < 3; ++i) {
      f[i] = new MNU_CFocusable(new TestWidget);
      page.AddElement(f[i]);
      f[i]->SetDefault(c.isDefault[i]);
    }
    // Done while every element is still enabled, as a disabled one would refuse it. In the third
    // case element 0 stays enabled, so its selection must be taken away in favour of element 2.
    f[0]->Select();  // an earlier selection
    for (int i = 0; i < 3; ++i) f[i]->SetEnabled(c.enabled[i]);
    MNU_CFocusable* got = MNU_CUtil::InitPageFocus(&page);
    EXPECT_EQ(got, c.focused < 0 ? nullptr : f[c.focused]);
    EXPECT_EQ(page.m_pFocused, got);
    for (int i = 0; i < 3; ++i) {
      // Only enabled elements are checked; the test leaves open whether a disabled one keeps its
      // old selection.
      if (c.enabled[i]) {
        EXPECT_EQ(f[i]->IsSelected(), i == c.focused) << i;
      }
    }
  }
}

TEST(MnuWidget, DefaultHotSpotAndRect) {
  auto* rect = new MNU_CRectProperty;
  // The order is left, right, top, bottom. The hot spot is halfway across at x = 50, but at y =
  // 30, three quarters of the height of 40.
  rect->m_Rect = {0, 100, 0, 40};
  TestWidget w(MNU_PLACEHOLDER, rect);
  MNU_CPoint hot;
  w.GetHotSpot(&hot);
  EXPECT_EQ(hot.x, 50);
  EXPECT_EQ(hot.y, 30);
  // Position widgets leave the rectangle as it was.
  TestWidget button(MNU_BUTTONINST);
  // The numbers are markers in the same order, so right is 2 and must still be 2 after the call.
  MNU_CRect r{1, 2, 3, 4};
  button.GetRect(&r);
  EXPECT_EQ(r.right, 2);
}

}  // namespace

}  // namespace focus_test

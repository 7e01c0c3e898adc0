// Pages and the page stack: activation, covering, updates, drawing and the
// routing of keys and mouse events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu/mnu/mnu_page_stack.h"
#include "menu/mnu/mnu_util.h"
#include "widget_fixture.h"

namespace page_stack_test {

namespace {

using menutest::ProbeWidget;
using Log = std::vector<std::string>;

// Writes each page event into the log it shares with the probe widgets, so a test can compare the
// order of page and widget events in one list. Each callback answers false after logging.
class PageLog : public MNU_CPageHandler {
 public:
  explicit PageLog(Log* log) : log_(log) {}
  bool OnActivate(MNU_CPage* p) override { return Add(p, "activate"); }
  bool OnDeactivate(MNU_CPage* p) override { return Add(p, "deactivate"); }
  // The name after the colon is the other page: the one that came on top, or for OnUncovered the
  // one that went away.
  bool OnCovered(MNU_CPage* p, MNU_CPage* top) override { return Add(p, std::string("covered:") + top->GetName()); }
  bool OnUncovered(MNU_CPage* p, MNU_CPage* gone) override {
    return Add(p, std::string("uncovered:") + gone->GetName());
  }
  bool OnUpdate(MNU_CPage* p, float) override { return Add(p, "update"); }

 private:
  bool Add(MNU_CPage* p, const std::string& what) {
    log_->push_back(std::string(p->GetName()) + ":" + what);
    return false;
  }
  Log* log_;
};

class MnuPageStack : public ::testing::Test {
 protected:
  // A page named `name` with one focusable element `name`e at the rectangle.
  MNU_CPage* Page(const char* name, MNU_CRect r = {0, 10, 0, 10}) {
    // The fixture keeps ownership through pages_, and the stack gets plain pointers. A page
    // therefore stays valid after it is popped, and a test can still look at its time or focus.
    auto* p = new MNU_CPage;
    p->SetName(name);
    AddProbe(p, (std::string(name) + "e").c_str(), r);
    p->AddHandler(&handler_);
    pages_.emplace_back(p);
    return p;
  }
  ProbeWidget* AddProbe(MNU_CPage* p, const char* name, MNU_CRect r) {
    auto* w = new ProbeWidget(&log_, name, r);
    // The widget is wrapped in an MNU_CFocusable. Element() and Probe() cast without checking and
    // depend on it, so elements of these pages have to be added through here.
    menutest::AddElement(p, new MNU_CFocusable(w), name);
    return w;
  }
  MNU_CFocusable* Element(MNU_CPage* p, size_t i) { return static_cast<MNU_CFocusable*>(p->GetElements()[i].get()); }
  ProbeWidget* Probe(MNU_CPage* p, size_t i) { return static_cast<ProbeWidget*>(Element(p, i)->GetWidget()); }
  static MNU_CMouseButtonEvent Button(i16 x, i16 y) {
    MNU_CMouseButtonEvent e;
    e.button = 1;
    e.position = {x, y};
    return e;
  }
  static MNU_CMouseMoveEvent Move(i16 x, i16 y) {
    MNU_CMouseMoveEvent e;
    e.position = {x, y};
    return e;
  }

  // Members are destroyed in reverse order: first the stack, then the pages it points to, then the
  // handler and the log that pages and probes write to. Keep this order when adding members.
  menutest::Interpolator interp_;
  Log log_;
  PageLog handler_{&log_};
  std::vector<std::unique_ptr<MNU_CPage>> pages_;
  MNU_CPageStack stack_{true, true};
};

TEST_F(MnuPageStack, FirstPushIsExclusive) {
  MNU_CPage* a = Page("A");
  // The time is moved away from 0 so that the check below can show that activation rewinds the
  // page.
  a->SetTime(3.0f, false);
  // The page is pushed as not exclusive but recorded as exclusive. The lowest page has to be,
  // since the base, the page from which updating and drawing start, is an exclusive one.
  stack_.PushPage(a, false);
  ASSERT_EQ(stack_.GetCount(), 1);
  EXPECT_EQ(stack_.GetEntries()[0].exclusive, 1);
  EXPECT_EQ(stack_.GetBase(), 0);
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_FLOAT_EQ(a->GetTime(), 0.0f);
  EXPECT_EQ(log_, (Log{"A:activate", "Ae:enter", "Ae:move"}));  // the mouse rests on its element
  EXPECT_EQ(stack_.GetTopPage(), a);
  menutest::AssertLog asserts;
  stack_.PushPage(nullptr, false);
  EXPECT_TRUE(asserts.Has("pPage"));
}

TEST_F(MnuPageStack, CoveredPagesStayActiveUntilAnExclusivePush) {
  MNU_CPage* a = Page("A", {0, 10, 0, 10});
  MNU_CPage* b = Page("B", {20, 30, 0, 10});
  MNU_CPage* c = Page("C", {40, 50, 0, 10});
  stack_.PushPage(a, true);
  // Without a focused element the key further down would have nowhere to go.
  MNU_CUtil::InitPageFocus(a);
  log_.clear();
  stack_.PushPage(b, false);
  MNU_CUtil::InitPageFocus(b);
  EXPECT_EQ(log_, (Log{"A:covered:B", "B:activate"}));  // B's move: nothing under the mouse
  log_.clear();
  stack_.Update(0.1f);
  stack_.Draw();
  // Covered pages are still updated and drawn, from the base upwards, but a key goes to the top
  // page alone: A logs nothing for it.
  stack_.OnKeyDown({MNU_KEY_ENTER, 0});
  EXPECT_EQ(log_, (Log{"A:update", "B:update", "Ae:draw", "Be:draw", "Be:keydown"}));
  log_.clear();
  // An exclusive push shuts down the pages from the old base up, starting at the top: B, then A.
  // A's hovered element gets its leave before the page's own deactivate. After that only C, at
  // index 2, is updated.
  stack_.PushPage(c, true);
  EXPECT_EQ(stack_.GetBase(), 2);
  stack_.Update(0.1f);
  EXPECT_EQ(log_, (Log{"B:deactivate", "Ae:leave", "A:deactivate", "C:activate", "C:update"}));
}

TEST_F(MnuPageStack, PopToExclusive) {
  MNU_CPage* p[4] = {Page("A"), Page("B"), Page("C"), Page("D")};
  // With the mouse away from the elements, no enter or move lines mix with the page events. The
  // position must be set before the first push, which already sends a move.
  stack_.SetMousePosition({300, 300});  // over nothing
  stack_.PushPage(p[0], true);
  stack_.PushPage(p[1], false);
  stack_.PushPage(p[2], true);
  stack_.PushPage(p[3], false);
  // A time other than 0 shows that A is started afresh when it comes back, not just resumed.
  p[0]->SetTime(5.0f, false);
  log_.clear();
  // Pops down to and including the topmost exclusive page: D goes, then C, which is uncovered for
  // a moment before it is deactivated too. The group below, A and B, is then activated again from
  // the bottom up.
  stack_.PopPage(true);
  EXPECT_EQ(stack_.GetCount(), 2);
  EXPECT_EQ(stack_.GetBase(), 0);
  EXPECT_FLOAT_EQ(p[0]->GetTime(), 0.0f);
  EXPECT_FALSE(p[3]->IsPlaying());
  EXPECT_FALSE(p[2]->IsPlaying());
  EXPECT_EQ(log_, (Log{"D:deactivate", "C:uncovered:D", "C:deactivate", "A:activate", "B:activate"}));
}

TEST_F(MnuPageStack, PopOneUncoversDownToTheExclusivePage) {
  MNU_CPage* p[4] = {Page("A"), Page("B"), Page("C"), Page("D")};
  stack_.SetMousePosition({300, 300});  // over nothing
  stack_.PushPage(p[0], true);
  stack_.PushPage(p[1], false);
  stack_.PushPage(p[2], true);
  stack_.PushPage(p[3], false);
  log_.clear();
  // Only D goes. C is exclusive and was still active under it, so it is uncovered and not
  // activated, and A and B stay inactive.
  stack_.PopPage(false);
  EXPECT_EQ(stack_.GetCount(), 3);
  EXPECT_EQ(stack_.GetBase(), 2);
  EXPECT_EQ(log_, (Log{"D:deactivate", "C:uncovered:D"}));
  // The next three calls take off C, B and A. The fourth finds the stack empty.
  stack_.PopPage(false);
  stack_.PopPage(false);
  stack_.PopPage(false);
  stack_.PopPage(false);  // empty: nothing
  EXPECT_EQ(stack_.GetTopPage(), nullptr);
}

TEST_F(MnuPageStack, PushAndPopMoveAtTheLastMousePosition) {
  MNU_CPage* a = Page("A", {40, 60, 40, 60});
  MNU_CPage* b = Page("B", {0, 10, 0, 10});
  // The stack remembers this position before it has a page. Each push or pop then sends a move
  // there to the new top page, so hovering is right without the mouse being touched.
  stack_.SetMousePosition({50, 50});
  stack_.PushPage(a, true);
  EXPECT_EQ(a->m_pHovered, a->GetElements()[0].get());
  stack_.PushPage(b, false);
  log_.clear();
  stack_.PopPage(false);
  // A gets a move but no enter: its element stayed hovered while B covered the page.
  EXPECT_EQ(log_, (Log{"B:deactivate", "A:uncovered:B", "Ae:move"}));
  EXPECT_EQ(Probe(a, 0)->lastMove.x, 50);
}

TEST_F(MnuPageStack, AKeyThatMovesTheFocusMovesThePointerOntoIt) {
  // A at the left, B at the right; a key on A moves the focus to B unless
  // the case says otherwise.
  const struct {
    // A pointer that follows the focus ends at x 25, the middle of B's 20 to 30; otherwise it
    // stays at 5. It stays when the focus didn't move, when an element holds the mouse, and when
    // the key's handler put another page on top. The expected logs hold no page events, as these
    // stacks are built with false as second argument.
    const char* name;
    bool moveFocus;
    bool capture;
    bool pushOver;
    bool release;
    Log log;
    i16 mouseX;
  } cases[] = {
      {"focus moved", true, false, false, false, {"Ae:keydown", "Ae:leave", "Be:enter", "Be:move"}, 25},
      {"focus moved on release", true, false, false, true, {"Ae:leave", "Be:enter", "Be:move"}, 25},
      {"focus kept", false, false, false, false, {"Ae:keydown"}, 5},
      {"mouse held", true, true, false, false, {"Ae:keydown"}, 5},
      {"page covered", true, false, true, false, {"Ae:keydown", "Ce:enter", "Ce:move"}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MNU_CPageStack stack{true, false};
    MNU_CPage* a = Page("A", {0, 10, 0, 10});
    AddProbe(a, "Be", {20, 30, 0, 10});
    MNU_CPage* over = Page("C", {0, 10, 0, 10});
    // MoveFocus follows these links, so without one the focus would have nowhere to go.
    Element(a, 0)->SetNeighbor(MNU_RIGHT, Element(a, 1));
    MNU_CUtil::InitPageFocus(a);
    ASSERT_EQ(a->m_pFocused, Element(a, 0));
    stack.SetMousePosition({5, 5});
    stack.PushPage(a, true);
    ASSERT_EQ(a->m_pHovered, Element(a, 0));
    MNU_CPageStack* s = &stack;
    const bool moveFocus = c.moveFocus;
    const bool pushOver = c.pushOver;
    // Runs inside the stack's key handling, so the page may be covered or the focus moved before
    // that call returns. The stack has to look at both again afterwards.
    Probe(a, 0)->onKey = [s, over, moveFocus, pushOver](MNU_CElement* e) {
      if (pushOver) s->PushPage(over, false);
      if (moveFocus) static_cast<MNU_CFocusable*>(e)->MoveFocus(MNU_RIGHT);
    };
    // Set directly, without a press, so that only the key event appears in the log.
    if (c.capture) a->m_pCaptured = Element(a, 0);
    log_.clear();
    if (c.release) {
      stack.OnKeyUp({MNU_KEY_RIGHT, 0});
    } else {
      stack.OnKeyDown({MNU_KEY_RIGHT, 0});
    }
    // The focus moves whenever the handler asks for it, also in the cases where the pointer stays
    // behind.
    EXPECT_EQ(a->m_pFocused, Element(a, c.moveFocus ? 1 : 0));
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(stack.GetMousePosition().x, c.mouseX);
    EXPECT_EQ(a->m_pHovered, c.mouseX == 25 ? Element(a, 1) : Element(a, 0));
  }
}

TEST_F(MnuPageStack, AReleaseThatMovesTheFocusOrTakesTheMouse) {
  // With and without the mouse held: the release moves the focus to B and
  // the page follows it.
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "not held");
    MNU_CPageStack stack{true, false};
    MNU_CPage* a = Page("A", {0, 10, 0, 10});
    AddProbe(a, "Be", {20, 30, 0, 10});
    MNU_CUtil::InitPageFocus(a);
    stack.PushPage(a, true);
    Probe(a, 0)->capturing = held;
    // The focus moves while the page is still handling the release, both with the mouse captured
    // by this element and without.
    Probe(a, 0)->onUp = [](MNU_CElement* e) { static_cast<MNU_CFocusable*>(e)->MoveFocus(MNU_RIGHT); };
    Element(a, 0)->SetNeighbor(MNU_RIGHT, Element(a, 1));
    stack.OnMouseDown(Button(5, 5));
    stack.OnMouseUp(Button(5, 5));
    EXPECT_EQ(a->m_pFocused, Element(a, 1));
  }
  // A widget that starts holding the mouse at its release gets it.
  MNU_CPageStack stack{true, false};
  MNU_CPage* a = Page("A", {0, 10, 0, 10});
  stack.PushPage(a, true);
  stack.OnMouseDown(Button(5, 5));
  EXPECT_EQ(a->m_pCaptured, nullptr);
  Probe(a, 0)->capturing = true;
  // The probe goes on capturing after its release. The page asks again once the release is
  // handled, and so picks up a capture that wasn't there at the press.
  Probe(a, 0)->releaseEndsCapture = false;
  stack.OnMouseUp(Button(5, 5));
  EXPECT_EQ(a->m_pCaptured, Element(a, 0));
}

TEST_F(MnuPageStack, PressMovesTheFocusUnlessTheWidgetHandlesIt) {
  MNU_CPage* a = Page("A", {0, 10, 0, 10});
  ProbeWidget* second = AddProbe(a, "Se", {20, 30, 0, 10});
  // A widget that answers true has handled the press, and the page then leaves focus and selection
  // alone. With false, further down, the press moves both to the element under the mouse.
  second->downAnswer = true;
  stack_.PushPage(a, true);
  MNU_CUtil::InitPageFocus(a);
  ASSERT_EQ(a->m_pFocused, Element(a, 0));
  stack_.OnMouseDown(Button(25, 5));
  EXPECT_EQ(a->m_pFocused, Element(a, 0));
  EXPECT_FALSE(Element(a, 1)->IsSelected());
  stack_.OnMouseUp(Button(25, 5));
  MNU_CUtil::InitPageFocus(a);
  second->downAnswer = false;
  stack_.OnMouseDown(Button(25, 5));
  EXPECT_EQ(a->m_pFocused, Element(a, 1));
  EXPECT_TRUE(Element(a, 1)->IsSelected());
  EXPECT_FALSE(Element(a, 0)->IsSelected());
}

TEST_F(MnuPageStack, ReleaseOutsideThePressedElement) {
  MNU_CPage* a = Page("A", {0, 10, 0, 10});
  AddProbe(a, "Se", {20, 30, 0, 10});
  stack_.PushPage(a, true);
  log_.clear();
  stack_.OnMouseDown(Button(5, 5));
  EXPECT_EQ(a->m_pPressed, Element(a, 0));
  // A release counts only on the element that was pressed. Let go over another one, it reaches
  // neither of them, but the press is still forgotten, so a later release can't complete it.
  stack_.OnMouseUp(Button(25, 5));
  EXPECT_EQ(a->m_pPressed, nullptr);
  stack_.OnMouseUp(Button(100, 100));  // on nothing
  // Presses and releases don't change the hovered element: even the release at x 25 brings no
  // leave or enter.
  EXPECT_EQ(log_, Log{"Ae:down"});
  stack_.OnMouseDown(Button(5, 5));
  stack_.OnMouseUp(Button(5, 5));
  EXPECT_EQ(log_.back(), "Ae:up");
}

TEST_F(MnuPageStack, CaptureTakesMovesAndTheRelease) {
  MNU_CPage* a = Page("A", {0, 10, 0, 10});
  AddProbe(a, "Se", {20, 30, 0, 10});
  stack_.PushPage(a, true);
  stack_.OnMouseMove(Move(5, 5));
  // Must be set before the press, because the page asks the widget about capturing as it handles
  // that event.
  Probe(a, 0)->capturing = true;
  stack_.OnMouseDown(Button(5, 5));
  EXPECT_EQ(a->m_pCaptured, Element(a, 0));
  log_.clear();
  // While captured, moves go to the holder wherever the mouse is, with no leave or enter, and so
  // does the release. The first move after it brings hovering up to date.
  stack_.OnMouseMove(Move(25, 5));
  stack_.OnMouseMove(Move(200, 300));
  stack_.OnMouseUp(Button(200, 300));
  EXPECT_EQ(log_, (Log{"Ae:move", "Ae:move", "Ae:up"}));
  EXPECT_EQ(Probe(a, 0)->lastMove.x, 200);
  EXPECT_EQ(a->m_pCaptured, nullptr);
  log_.clear();
  stack_.OnMouseMove(Move(25, 5));
  EXPECT_EQ(log_, (Log{"Ae:leave", "Se:enter", "Se:move"}));
}

TEST_F(MnuPageStack, CursorsAndHandlersOfAPage) {
  MNU_CPage* a = Page("A");
  auto* cursor = new MNU_CCursor;
  std::vector<std::string> drawn;
  menutest::AddElement(cursor, new MNU_CElement(new menutest::OverrideProbe(&drawn, "arrow", {0, 5, 0, 5})), "c");
  cursor->SetHotSpot(2, 3);
  // The page doesn't take ownership of a pushed cursor; the test keeps it and gets the same
  // pointer back from PopCursor.
  std::unique_ptr<MNU_CCursor> own(cursor);
  a->PushCursor(cursor, true);
  EXPECT_TRUE(cursor->IsPlaying());
  stack_.PushPage(a, true);
  stack_.OnMouseMove(Move(100, 200));
  stack_.Draw();
  // The hot spot lands on the mouse position: 100 - 2 = 98 and 200 - 3 = 197.
  EXPECT_EQ(drawn, std::vector<std::string>{"arrow=-@98,197"});
  EXPECT_EQ(a->PopCursor(), cursor);
  EXPECT_EQ(a->PopCursor(), nullptr);
  EXPECT_EQ(MNU_CDisplayStack::Get().GetCount(), 0);
}

// A page opening or closing holds the game's input for that frame: the
// transition stands from the push or pop until the stack's next update; an
// empty pop changes nothing.
TEST_F(MnuPageStack, APageOpeningOrClosingIsATransitionUntilTheNextUpdate) {
  MNU_CPage* a = Page("A");
  EXPECT_FALSE(stack_.IsInTransition());
  stack_.PopPage(false);
  EXPECT_FALSE(stack_.IsInTransition());
  stack_.PushPage(a, true);
  EXPECT_TRUE(stack_.IsInTransition());
  // Drawing doesn't end the transition, so it holds however many frames are drawn before the
  // update.
  stack_.Draw();
  EXPECT_TRUE(stack_.IsInTransition());
  stack_.Update(0.02f);
  EXPECT_FALSE(stack_.IsInTransition());
  stack_.PopPage(false);
  EXPECT_TRUE(stack_.IsInTransition());
  stack_.Update(0.02f);
  EXPECT_FALSE(stack_.IsInTransition());
}

}  // namespace

}  // namespace page_stack_test

// The message-box pages (fill, layout, answers, countdowns), the shared
// escape, rollover and click handlers, and hold-to-scroll of a list.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/menu/pc_menu.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/menu/pc_menu_pages.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_list.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_page_stack.h"
#include "menu/mnu/mnu_util.h"
#include "menu/mnu/mnu_vexa.h"
#include "support/frontend_menus.h"
#include "support/game_sound.h"

namespace menu_boxes_test {

namespace {

using menutool::ButtonInstance;
using menutool::ElementDesc;
using menutool::TemplateDesc;

// Looks through the packages in order and returns the first template of that name, as a reference
// into menus. Edits made through it therefore change the descriptions a test later passes to
// Start. An unknown name throws, so a misspelt page ends the test instead of editing nothing.
TemplateDesc& PageOf(menutool::FrontEndMenus& menus, const std::string& name) {
  for (auto& package : menus.packages) {
    for (TemplateDesc& t : package.templates) {
      if (t.name == name) return t;
    }
  }
  throw std::runtime_error(name);
}

ElementDesc Button(const std::string& name, i16 x, i16 y) {
  return ButtonInstance(name, {"Common", menutool::kCommonButton}, "", x, y);
}

// The y of every key frame of a top-page element, and the frame's rectangle.
std::vector<i32> KeyYs(MNU_CElement* e) {
  std::vector<i32> ys;
  // One entry is added per key frame, in order. Comparing the result with a one-element vector
  // thus also checks that the element has exactly one key frame.
  for (const auto& k : e->GetKeyframes()) ys.push_back(k->GetProperty()->GetPosition().y);
  return ys;
}

using Boxes = fetest::FrontEndMenus;

// The texts are read straight after ShowMessageBox, with no frame in between, so the three
// arguments have to be set before the call. Argument 0 is the first name in the sentence, 1 the
// second and 2 the third.
TEST_F(Boxes, ABoxTakesItsTextsFromItsKeysSection) {
  Manager().SetMessageArg(0, "Anna");
  Manager().SetMessageArg(1, "Jump");
  Manager().SetMessageArg(2, "Crouch");
  Manager().ShowMessageBox(PCMENU_BOX_YN, "BindReplaceConfirm", PCMENU_DEFAULT_NO);
  ASSERT_EQ(TopName(), "P_MessageBoxYN");
  EXPECT_EQ(TextOf("Text"), "Anna is used by Jump.\nUse it for Crouch instead?");
  EXPECT_EQ(LabelOf("Yes"), "Yes");
  EXPECT_EQ(LabelOf("No"), "No");
  EXPECT_EQ(Focused(), "No");
  // A key without a section shows a blank box.
  Manager().AnswerMessageBox(PCMENU_NO);
  Manager().ShowMessageBox(PCMENU_BOX_YNC, "NoSuchKey", PCMENU_DEFAULT_CANCEL);
  // A missing text shows as one space, not as an empty string. The focus still follows the default
  // button that was asked for.
  EXPECT_EQ(TextOf("Text"), " ");
  EXPECT_EQ(LabelOf("Cancel"), " ");
  EXPECT_EQ(Focused(), "Cancel");
}

TEST_F(Boxes, EachButtonGivesItsAnswer) {
  const std::pair<const char*, i32> cases[] = {
      {"Yes", PCMENU_YES}, {"No", PCMENU_NO}, {"Cancel", PCMENU_CANCEL}};
  // Each click has to do three things: take the box off the stack, store the answer and clear the
  // open flag.
  for (const auto& [button, answer] : cases) {
    // The default is Yes in all three rounds, so the answers No and Cancel can only come from the
    // button clicked.
    Manager().ShowMessageBox(PCMENU_BOX_YNC, "SoundApplyConfirm", PCMENU_DEFAULT_YES);
    Click(button);
    EXPECT_TRUE(Manager().IsStackEmpty()) << button;
    EXPECT_EQ(Manager().m_iMessageAnswer, answer) << button;
    EXPECT_EQ(Manager().m_bMessageBoxOpen, 0) << button;
  }
  // Enter answers with the default button.
  const std::pair<i32, i32> defaults[] = {{PCMENU_DEFAULT_YES, PCMENU_YES}, {PCMENU_DEFAULT_NO, PCMENU_NO}};
  // Here button holds a PCMENU_DEFAULT value, not a button name. It picks the button that has the
  // focus when the box opens, and Enter goes to that one.
  for (const auto& [button, answer] : defaults) {
    Manager().ShowMessageBox(PCMENU_BOX_YN, "ConfirmQuit", button);
    Key(MNU_KEY_ENTER);
    EXPECT_EQ(Manager().m_iMessageAnswer, answer) << button;
  }
  Manager().ShowMessageBox(PCMENU_BOX_OK, "ProfileSavingFailed", PCMENU_DEFAULT_OK);
  Key(MNU_KEY_ENTER);
  EXPECT_EQ(Manager().m_iMessageAnswer, PCMENU_OK);
}

TEST_F(Boxes, TheBoxIsLaidOutAroundTheCentreOfThePage) {
  // Text 120..520 x 170..200 and one button 100 x 24 at y 260.
  Stop();
  menutool::FrontEndMenus menus = menutool::FrontEndMenuDescs();
  // The whole element list is replaced, so these three elements alone decide the size of the box.
  // This happens before Start, which builds the pages from the descriptions.
  PageOf(menus, "P_MessageBoxOK").elements = {
      menutool::Image("BlackRectangle", menutool::kCommonWhite, 100, 150, 540, 330),
      menutool::Text("Text", menutool::kFrontEndFont, "", 120, 170, 520, 200, 18.0f), Button("OK", 260, 260)};
  Start(menus);
  Manager().ShowMessageBox(PCMENU_BOX_OK, "ConfirmQuit", PCMENU_DEFAULT_OK);
  MNU_CElement* text = Find("Text");
  ASSERT_NE(text, nullptr);
  // Height 24 + 30 + 30 is raised to 100, the text's share by 8: top 190.
  EXPECT_EQ(KeyYs(text), std::vector<i32>{190});
  EXPECT_EQ(text->GetKeyframes()[0]->GetProperty()->GetPosition().x, 310);
  // The box is centred on y 240, which gives the top of 240 - 100 / 2 = 190. The text's share is
  // 30 + 8 = 38 and a gap of 30 follows, so the button lands at 258. Its 24 rows end at 282, 8
  // above the bottom of the box at 290.
  EXPECT_EQ(KeyYs(Find("OK")), std::vector<i32>{190 + 38 + 30});
  auto* frame = dynamic_cast<MNU_CImageVexa*>(Find("BlackRectangle")->GetWidget());
  // The cast gives null when the widget is not an image, so this has to hold before the fields are
  // read.
  ASSERT_NE(frame, nullptr);
  // The frame gets its rectangle through its own float fields, which is why it is not checked with
  // KeyYs like the text and the button.
  EXPECT_EQ(frame->m_bExplicitRect, 1);
  // The frame reaches past the box by 17% of its width on the left and right, and by 25% of its
  // height above and below. That makes the factors 1.34 and 1.5. For a box of 400 x 100 at (120,
  // 190) the frame is 536 x 150 at (52, 165).
  EXPECT_FLOAT_EQ(frame->m_fX, 120.0f - 0.17f * 400.0f);
  EXPECT_FLOAT_EQ(frame->m_fY, 190.0f - 0.25f * 100.0f);
  EXPECT_FLOAT_EQ(frame->m_fWidth, 1.34f * 400.0f);
  EXPECT_FLOAT_EQ(frame->m_fHeight, 1.5f * 100.0f);
}

TEST_F(Boxes, ANarrowBoxIsWidenedAndABoxWithoutButtonsCentresItsText) {
  menutool::FrontEndMenus menus = menutool::FrontEndMenuDescs();
  // Both references point into the template list of a package. They stay valid because only the
  // elements of the templates are replaced; adding a template to that package could move them.
  TemplateDesc& ok = PageOf(menus, "P_MessageBoxOK");
  // The text covers x 300 to 380 and the button, 100 wide, x 300 to 400. Together they are
  // narrower than the 200 a box has at least. The rectangle's own size of 10 x 10 plays no part in
  // the result.
  ok.elements = {menutool::Image("BlackRectangle", menutool::kCommonBlack, 0, 0, 10, 10),
                 menutool::Text("Text", menutool::kFrontEndFont, "", 300, 100, 380, 150, 18.0f), Button("OK", 300, 300)};
  TemplateDesc& info = PageOf(menus, "P_MessageBoxInfo");
  info.elements = {menutool::Image("BlackRectangle", menutool::kCommonBlack, 0, 0, 10, 10),
                   menutool::Text("Text", menutool::kFrontEndFont, "", 100, 100, 540, 280, 18.0f)};
  Start(menus);

  Manager().ShowMessageBox(PCMENU_BOX_OK, "ConfirmQuit", PCMENU_DEFAULT_OK);
  auto* frame = dynamic_cast<MNU_CImageVexa*>(Find("BlackRectangle")->GetWidget());
  ASSERT_NE(frame, nullptr);
  // 300..400 is 100 wide: the box is 200 wide from x 220. Height 50 + 54.
  EXPECT_FLOAT_EQ(frame->m_fX, 220.0f - 0.17f * 200.0f);
  // The widened box is centred on x 320, giving 320 - 200 / 2 = 220, and not on its elements,
  // whose middle is 350. The frame is then 268 wide and starts at x 186.
  EXPECT_FLOAT_EQ(frame->m_fWidth, 1.34f * 200.0f);
  // The height is 50 for the text, 30 for the gap and 24 for the button. At 104 it is already
  // above the minimum of 100, so nothing is added to the text's share. The top is 188 and the
  // frame starts 26 higher, at 162.
  EXPECT_FLOAT_EQ(frame->m_fY, static_cast<float>(240 - 104 / 2) - 0.25f * 104.0f);
  EXPECT_EQ(KeyYs(Find("Text")), std::vector<i32>{240 - 52});
  // The text's share is its plain height of 50 here, so the button is at 188 + 50 + 30 = 268.
  EXPECT_EQ(KeyYs(Find("OK")), std::vector<i32>{240 - 52 + 50 + 30});
  Manager().AnswerMessageBox(PCMENU_OK);

  // Text alone, 180 high: centred by its own height.
  Manager().m_fMessageDuration = 5.0f;
  Manager().ShowMessageBox(PCMENU_BOX_INFO, "SaveSucceded", PCMENU_DEFAULT_OK);
  // The division is an integer one: 151 / 2 is 75, so the text starts at 165. The box itself is
  // centred by the full 180 and starts at 150, which is the value the frame is measured from
  // below.
  EXPECT_EQ(KeyYs(Find("Text")), std::vector<i32>{240 - (180 - 29) / 2});
  frame = dynamic_cast<MNU_CImageVexa*>(Find("BlackRectangle")->GetWidget());
  EXPECT_FLOAT_EQ(frame->m_fY, 150.0f - 0.25f * 180.0f);
}

TEST_F(Boxes, ATimedBoxCountsDownThenAnswersNo) {
  Manager().ShowMessageBox(PCMENU_BOX_YN_TIMED, "VideoApplyValidation", PCMENU_DEFAULT_NO);
  std::vector<std::string> shown;
  // Forty steps of half a second make 20 seconds, more than the 15 of the countdown. A box that
  // never closes therefore fails the comparison below instead of looping for ever.
  for (i32 i = 0; i < 40 && Manager().m_bMessageBoxOpen; ++i) {
    Frame(0.5f);
    // The box can close inside Frame. Its page is then off the stack and Line4 can no longer be
    // read.
    if (!Manager().m_bMessageBoxOpen) break;
    const std::string line = TextOf("Line4");
    // The same number stays up for more than one frame, so a line is kept only when it differs
    // from the one before.
    if (shown.empty() || shown.back() != line) shown.push_back(line);
  }
  std::vector<std::string> expected;
  // The first reading comes after half a second and still says 15, so the list starts there. The
  // last second has a text of its own in the singular, hence the loop stops at 2.
  for (i32 s = 15; s >= 2; --s) expected.push_back("The old settings return in " + std::to_string(s) + " seconds.");
  expected.push_back("The old settings return in 1 second.");
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(Manager().IsStackEmpty());
  // Nobody pressed anything, so this answer comes from the countdown running out.
  EXPECT_EQ(Manager().m_iMessageAnswer, PCMENU_NO);
}

// The formats come from the text data and may hold any conversion. A real printf would read
// arguments nobody passed for them, and would write to memory for %n. Here the seconds fill one
// integer conversion and the rest has to come out as text.
TEST_F(Boxes, CountdownFormatsFromTheDataArePrintedAsText) {
  Start(menutool::FrontEndMenuDescs(),
        {{"Probe", {{"Text", "t"}, {"Line4", "%s:%d%%%d %n %5d"}, {"Line4S", "%-3d|%03d|%+d"}}}});
  Manager().ShowMessageBox(PCMENU_BOX_YN_TIMED, "Probe", PCMENU_DEFAULT_NO);
  Frame(0.5f);
  // The first %d takes the 15, %% becomes a single %, and the later %d and %5d find no number left
  // and stay as written. %s and %n are not integer conversions and take nothing.
  EXPECT_EQ(TextOf("Line4"), "%s:15%%d %n %5d");
  // With the frame above this makes 28 half seconds, or 14 of the 15 seconds. One second is left,
  // so the text switches from Line4 to Line4S.
  Frames(27, 0.5f);
  EXPECT_EQ(TextOf("Line4"), "1  |%03d|%+d");
}

TEST(FormatInts, IntegersFillTheirConversionsAndTheRestIsText) {
  const i32 values[] = {7, -42, 3};
  const struct {
    const char* format;
    // The number of values the call may use, which can be fewer than the format asks for. With a
    // count of 1, "%d %d" gives "7 %d"; with 2, a lone "%u" ignores the second value.
    i32 count;
    const char* expected;
  } cases[] = {
      {"%d-%i-%u", 3, "7--42-3"},
      {"%05d|%-4d|%+d", 3, "00007|-42 |+3"},
      {"%3d%%", 1, "  7%"},
      {"%s %x %d", 1, "%s %x 7"},
      {"%d %d", 1, "7 %d"},
      {"%", 1, "%"},
      {"100%", 1, "100%"},
      {"%-05d!", 1, "7    !"},
      {"%u", 2, "7"},
  };
  // Values are used up in order, and only by integer conversions: in "%s %x %d" the 7 goes to %d.
  // As in printf, the minus flag beats the zero flag, so "%-05d!" pads with spaces on the right.
  for (const auto& c : cases) {
    char out[64];
    PCMenu_FormatInts(out, sizeof(out), c.format, values, c.count);
    EXPECT_STREQ(out, c.expected) << c.format;
  }
  // %u shows the 32 bits as an unsigned number: 4294967296 - 5 = 4294967291.
  const i32 negative = -5;
  char out[64];
  PCMenu_FormatInts(out, sizeof(out), "%u", &negative, 1);
  EXPECT_STREQ(out, "4294967291");
  // The output is cut to the buffer; a huge width too.
  char small[6];
  // The value is -42, so the full text "abc-42" has six characters and needs a seventh byte for
  // the terminator. Six bytes hold "abc-4" and the terminator.
  PCMenu_FormatInts(small, sizeof(small), "abc%d", values + 1, 1);
  EXPECT_STREQ(small, "abc-4");
  // The padding is limited to what fits: four spaces and the digit fill the five usable
  // characters. The digit is kept rather than pushed out of the buffer by the width.
  PCMenu_FormatInts(small, sizeof(small), "%999999999d", values, 1);
  EXPECT_STREQ(small, "    7");
}

// Records the activations of the elements it is added to, and the keys
// released on them.
std::vector<std::string> g_activated;
// Global because the manager creates the recorder through a plain function pointer, so a test has
// no way to reach the object. Each round has to clear both lists before it uses them.
std::vector<i32> g_keysUp;
class ActivationRecorder : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable* e) override {
    g_activated.push_back(e->GetName());
    // False lets the event go on to the other handlers, so recording changes nothing in what the
    // page does.
    return false;
  }
  bool OnKeyUp(MNU_CFocusable*, const MNU_CKeyEvent& event) override {
    g_keysUp.push_back(event.code);
    return false;
  }
};
// The creator hands out a void*, which carries no type. The pointer is converted to the base class
// first, because the base part of an object need not have the same address as the object.
void* NewActivationRecorder() { return static_cast<MNU_CFocusableHandler*>(new ActivationRecorder); }

using SharedHandlers = fetest::FrontEndMenus;

TEST_F(SharedHandlers, EscapeActivatesBackElseContinueElseNothing) {
  const struct {
    std::vector<std::string> buttons;
    std::vector<std::string> activated;
  } cases[] = {
      {{"Continue", "Back"}, {"Back"}},
      {{"Continue"}, {"Continue"}},
      {{"Other"}, {}},
  };
  for (const auto& c : cases) {
    // Built afresh in each round, so the buttons of the round before are not left on the page.
    menutool::FrontEndMenus menus = menutool::FrontEndMenuDescs();
    TemplateDesc& page = PageOf(menus, "P_MessageBoxOK");
    i16 x = 20;
    for (const std::string& b : c.buttons) {
      page.elements.push_back(Button(b, x, 400));
      x = static_cast<i16>(x + 120);
    }
    // Runs before the manager's Init, which already loads the package of the message boxes. The
    // handlers have to be registered by then to be attached to the page.
    beforeInit_ = [](PCMenuManager& m) {
      // The handler registered last is told first. The recorder is registered before the escape
      // handler, so it sees only the keys the escape handler lets through.
      m.RegisterHandler(&NewActivationRecorder, PCMENU_FOCUSABLE_HANDLER, PCMENU_MSGBOX_OK);
      m.RegisterHandler(&PCMenu_NewEscapeHandler, PCMENU_FOCUSABLE_HANDLER, PCMENU_MSGBOX_OK);
    };
    Start(menus);
    Manager().ShowMessageBox(PCMENU_BOX_OK, "ConfirmQuit", PCMENU_DEFAULT_OK);
    // Cleared after the box is up, so that nothing recorded while it opened is counted.
    g_activated.clear();
    g_keysUp.clear();
    Key(MNU_KEY_ESCAPE);
    EXPECT_EQ(g_activated, c.activated) << c.buttons.size();
    // Escape goes no further once a button took it; other keys always do.
    Key(MNU_KEY_LEFT);
    // With only "Other" on the page nothing takes Escape, so the recorder hears both keys. In the
    // other two rounds Escape stops at the escape handler and only Left arrives.
    EXPECT_EQ(g_keysUp, c.activated.empty() ? (std::vector<i32>{MNU_KEY_ESCAPE, MNU_KEY_LEFT})
                                            : std::vector<i32>{MNU_KEY_LEFT});
    // Escape answered nothing: the box stays.
    EXPECT_EQ(TopName(), "P_MessageBoxOK");
  }
}

// Editor ids of the rollover and click sounds.
const std::vector<u32> kClicks = {0x00E0006u, 0x00E0005u};

TEST_F(SharedHandlers, RolloverSoundsSkipRectanglesAndHiddenElements) {
  menutool::FrontEndMenus menus = menutool::FrontEndMenuDescs();
  TemplateDesc& page = PageOf(menus, "P_MessageBoxYN");
  page.elements.push_back(Button("Rectangle3", 20, 400));
  page.elements.push_back(Button("TheShmue", 140, 400));
  page.elements.push_back(Button("Plain", 260, 400));
  page.elements.push_back(Button("Hidden", 380, 400));
  Start(menus);
  test::GameSound sound(kClicks);
  ASSERT_TRUE(sound.ok());
  Manager().ShowMessageBox(PCMENU_BOX_YN, "ConfirmQuit", PCMENU_DEFAULT_NO);
  PCMenu_SetVisible("Hidden", false);
  // NewPlays returns the sounds started since its last call. This call throws away whatever
  // opening the box has played.
  sound.NewPlays();
  const std::pair<const char*, size_t> cases[] = {
      {"Rectangle3", 0}, {"TheShmue", 0}, {"Plain", 1}, {"Hidden", 0}, {"Yes", 1}};
  // "Rectangle3" and "TheShmue" are visible buttons just like "Plain", so it is the name alone
  // that keeps them silent. "Hidden" is silent because of its state, and "Yes" shows that the
  // page's own buttons sound as well.
  for (const auto& [name, plays] : cases) {
    const MNU_CPoint p = HotSpot(name);
    MouseMove(p.x, p.y);
    EXPECT_EQ(sound.NewPlays().size(), plays) << name;
  }
  // A click sounds on a visible element only: the hidden one is activated
  // in silence.
  FindFocusable("Hidden")->Activate();
  EXPECT_TRUE(sound.NewPlays().empty());
  FindFocusable("Plain")->Activate();
  EXPECT_EQ(sound.NewPlays().size(), 1u);
}

// A list page as the load, save and profile pages have one: a handler of the
// list forwarding to a hold-to-scroll state, and one of the page updating it.
PCMenu_ListScroll g_scroll;
// Passes each event to g_scroll and returns its result, so the scroll state decides whether the
// handlers told later hear the event. The state is a global because the page handler below has to
// advance the same one.
class ScrollElements : public MNU_CFocusableHandler {
 public:
  bool OnMouseDown(MNU_CFocusable* e, const MNU_CMouseButtonEvent& ev) override { return g_scroll.OnMouseDown(e, ev); }
  bool OnKeyDown(MNU_CFocusable* e, const MNU_CKeyEvent& ev) override { return g_scroll.OnKeyDown(e, ev); }
  bool OnMouseMove(MNU_CFocusable* e, const MNU_CMouseMoveEvent& ev) override { return g_scroll.OnMouseMove(e, ev); }
  bool OnMouseUp(MNU_CFocusable* e, const MNU_CMouseButtonEvent& ev) override { return g_scroll.OnMouseUp(e, ev); }
  bool OnMouseLeave(MNU_CFocusable* e) override { return g_scroll.OnMouseLeave(e); }
  bool OnKeyUp(MNU_CFocusable* e, const MNU_CKeyEvent& ev) override { return g_scroll.OnKeyUp(e, ev); }
};
// Added before the scrolling handler, so told after it: sees what it lets
// through.
struct ListEvents : public MNU_CFocusableHandler {
  bool OnMouseDown(MNU_CFocusable*, const MNU_CMouseButtonEvent&) override { return Seen("down"); }
  bool OnMouseUp(MNU_CFocusable*, const MNU_CMouseButtonEvent&) override { return Seen("up"); }
  bool OnMouseMove(MNU_CFocusable*, const MNU_CMouseMoveEvent&) override { return Seen("move"); }
  bool OnMouseLeave(MNU_CFocusable*) override { return Seen("leave"); }
  bool OnKeyDown(MNU_CFocusable*, const MNU_CKeyEvent&) override { return Seen("keydown"); }
  bool OnKeyUp(MNU_CFocusable*, const MNU_CKeyEvent&) override { return Seen("keyup"); }
  bool Seen(const std::string& what) {
    // Repeats in a row are stored once, so a long run of moves does not fill the list. The tests
    // only ask whether a kind of event came through at all.
    if (seen.empty() || seen.back() != what) seen.push_back(what);
    return false;
  }
  std::vector<std::string> seen;
};
class ScrollPage : public MNU_CPageHandler {
 public:
  bool OnUpdate(MNU_CPage*, float dt) override {
    // This is where the repeat gets its time. Without an update in each frame, a held key or
    // button would never reach its first wait.
    g_scroll.Update(dt);
    return false;
  }
};

class ListScroll : public fetest::FrontEndMenus {
 protected:
  void SetUp() override {
    // The extra templates have to be in the descriptions before the menus start, so the base
    // fixture must not start them itself.
    startInSetUp_ = false;
    FrontEndMenus::SetUp();
    menutool::FrontEndMenus menus = menutool::FrontEndMenuDescs();
    menutool::PackageDesc& common = menus.packages[0];
    common.templates.push_back({"AREA", "Row", 25, 0, {menutool::Image("Face", menutool::kCommonBlack, 0, 0, 200, 20)}, {}});
    common.templates.push_back(
        {"AREA", "Arrow", 25, 0, {menutool::Image("Face", menutool::kCommonBlack, 0, 0, 200, 10)}, {}});
    ElementDesc list{"LIST", "SaveList", {}, {}, {}, {}};
    menutool::KeyframeDesc at;
    at.x = 100;
    at.y = 100;
    list.keys.push_back(at);
    // Five rows of 20 and an arrow of 10 above and below, from y 100 on: the header covers 100 to
    // 110, the rows 110 to 210 and the footer 210 to 220. The mouse positions in the tests depend
    // on these numbers.
    list.fields.push_back({"BUTTONCOUNT", "5", {}});
    list.fields.push_back({"HEADERFOOTERPOS", "Top and Bottom", {}});
    list.fields.push_back(menutool::LinkNode("ITEMLINK", {"Common", "Row"}));
    list.fields.push_back(menutool::LinkNode("HEADERLINK", {"Common", "Arrow"}));
    list.fields.push_back(menutool::LinkNode("FOOTERLINK", {"Common", "Arrow"}));
    common.templates.push_back({"PAGE", "P_ListProbe", 25, 0, {list, Button("Other", 400, 400)}, {}});
    Start(menus);
    // The page has no id in the manager, so it is looked up by name in package 0 and pushed
    // straight onto the stack below.
    page_ = static_cast<MNU_CPage*>(MNU_CUtil::FindPage(Manager().m_apPackages[0], "P_ListProbe"));
    ASSERT_NE(page_, nullptr);
    // The order matters: elements_ is added last and so is told first, and events_ hears only what
    // it passes on. Both are members of the fixture and are handed over by address, so the page
    // must not use them once the fixture is gone.
    page_->AddFocusableHandler(&events_);
    page_->AddFocusableHandler(&elements_);
    page_->AddHandler(&pageHandler_);
    list_ = static_cast<MNU_CList*>(MNU_CUtil::FindElement(page_, "SaveList")->GetWidget());
    // Twenty items against five visible rows leave room for the repeats, so the end of the list
    // never stops them.
    for (i32 i = 0; i < 20; ++i) list_->AddItem(u"row", i);
    // The state is global and outlives a test. It is reset here so that a key or button held in an
    // earlier test does not go on repeating.
    g_scroll = {};
    g_scroll.pList = list_;
    Stack().PushPage(page_, true);
    // The page did not come through the manager's PushPage, so the test sets its focus itself.
    // Keys reach the list only when it is the focused element.
    MNU_CUtil::InitPageFocus(page_);
    ASSERT_EQ(Focused(), "SaveList");
  }
  void TearDown() override {
    // The probe page is taken off while the menus still exist, before the base fixture ends them.
    Stack().PopPage(true);
    FrontEndMenus::TearDown();
  }

  MNU_CPage* page_ = nullptr;
  MNU_CList* list_ = nullptr;
  ListEvents events_;
  ScrollElements elements_;
  ScrollPage pageHandler_;
};

TEST_F(ListScroll, HoldingAKeyMovesOneRowThenRepeats) {
  KeyDown(MNU_KEY_DOWN);
  EXPECT_EQ(list_->m_iCurrentItem, 1);  // the list's own step
  // Each pair is a frame time and the row expected after it. The first repeat comes between 0.39
  // and 0.41 seconds after the press, and the following ones between 0.14 and 0.16 seconds apart.
  const std::pair<float, i32> steps[] = {{0.39f, 1}, {0.02f, 2}, {0.14f, 2}, {0.02f, 3}, {0.14f, 3}, {0.02f, 4}};
  for (const auto& [dt, row] : steps) {
    Frame(dt);
    EXPECT_EQ(list_->m_iCurrentItem, row) << dt;
  }
  KeyUp(MNU_KEY_DOWN);
  // A whole second after the release, long enough for several repeats if the key still counted as
  // held.
  Frames(10, 0.1f);
  EXPECT_EQ(list_->m_iCurrentItem, 4);
  // Up repeats upwards, with its own first wait.
  KeyDown(MNU_KEY_UP);
  EXPECT_EQ(list_->m_iCurrentItem, 3);
  Frame(0.3f);
  EXPECT_EQ(list_->m_iCurrentItem, 3);
  // 0.3 + 0.11 = 0.41 seconds, just past the first wait. The new press waits the full time again
  // instead of going on at the faster pace.
  Frame(0.11f);
  EXPECT_EQ(list_->m_iCurrentItem, 2);
  KeyUp(MNU_KEY_UP);
  // The list's other handlers hear every key too.
  for (const char* what : {"keydown", "keyup"}) {
    EXPECT_NE(std::find(events_.seen.begin(), events_.seen.end(), what), events_.seen.end()) << what;
  }
}

TEST_F(ListScroll, DraggingOffTheArrowStopsTheRepeatForGood) {
  // The footer (the down arrow) lies below the five rows: y 210..220.
  MouseMove(200, 215);
  MouseDown(200, 215);
  Frame(0.39f);
  // Pressing the arrow moves nothing by itself, unlike a key, which steps at once. The first row
  // comes from the first repeat, after the same wait as for a key.
  EXPECT_EQ(list_->m_iCurrentItem, 0);
  Frame(0.02f);
  EXPECT_EQ(list_->m_iCurrentItem, 1);
  Frame(0.15f);
  EXPECT_EQ(list_->m_iCurrentItem, 2);
  MouseMove(200, 150, 1);  // onto the rows, button held
  Frames(10, 0.2f);
  EXPECT_EQ(list_->m_iCurrentItem, 2);
  // Coming back with the button still down must not start the repeat again; that takes a new
  // press.
  MouseMove(200, 215, 1);  // back on the arrow
  Frames(10, 0.2f);
  EXPECT_EQ(list_->m_iCurrentItem, 2);
  MouseUp(200, 215);

  // Leaving the list stops it too, and so does releasing the button.
  MouseDown(200, 215);
  // This point is on the button "Other", outside the list, so the list is told that the mouse left
  // it.
  MouseMove(450, 410, 1);
  Frames(10, 0.2f);
  // The row is read here rather than fixed, so the check below counts only what the next click
  // adds.
  const i32 row = list_->m_iCurrentItem;
  MouseMove(200, 215);
  MouseDown(200, 215);
  MouseUp(200, 215);
  // Two seconds without a button held. A repeat that survived the release would add many rows to
  // the single step of the click.
  Frames(10, 0.2f);
  EXPECT_EQ(list_->m_iCurrentItem, row + 1);  // the click's own step only
  // The list's other handlers hear the mouse too.
  for (const char* what : {"down", "move", "up", "leave"}) {
    EXPECT_NE(std::find(events_.seen.begin(), events_.seen.end(), what), events_.seen.end()) << what;
  }
}


}  // namespace

}  // namespace menu_boxes_test

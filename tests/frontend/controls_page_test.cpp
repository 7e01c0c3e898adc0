// The controls page: scrolling the 18 actions, capturing bindings in both
// views, the replace question and the bindings that follow a capture.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/input/dik.h"
#include "base/input/input.h"
#include "base/input/input_host.h"
#include "frontend/options_fixture.h"
#include "menu/mnu/mnu_page.h"
#include "platform/input_scripted.h"
#include "support/game_sound.h"

namespace controls_page_test {

// The input devices alone: nothing they see reaches the menus, which the
// tests drive themselves.
class QuietHost : public InputHost {
 public:
  bool MenuExists() override { return false; }
  bool MenuPageOpen() override { return false; }
  float Seconds() override { return now += 0.02f; }
  bool ReadDataFile(const char*, std::vector<u8>*) override { return false; }
  bool IsRegionNA() override { return false; }
  float now = 100.0f;
};

// The editor id of the click sound's event.
constexpr u32 kClickEvent = 0x00E0005u;

// A key no action has by default.
constexpr u8 kKeyZ = 0x2C;

// The captions of the actions in the rows' order, as the page's texts have
// them.
const char* const kCaptions[18] = {"Forward", "Left",   "Back",  "Right", "Walk",    "Jump",
                                   "Camera",  "Attack", "Action", "Crouch", "Roll",  "Grab",
                                   "Block",   "Map",    "Look up", "Look down", "Look left", "Look right"};

class ControlsPage : public fetest::OptionsPages {
 protected:
  void SetUp() override {
    joystick_ = input_.AddJoystick(7, 8);
    input_.Install();
    INO_SetHost(&host_);
    INO_Init(nullptr);
    INO_Update();
    OptionsPages::SetUp();
  }
  void TearDown() override {
    OptionsPages::TearDown();
    INO_Close();
    INO_SetHost(nullptr);
  }
  InputManagerPC* Input() { return INO_GetManager(); }

  // The page on the keyboard view at its first row, whatever an earlier
  // test left.
  void ShowControls() {
    Show(PCMENU_CONTROLS);
    ASSERT_EQ(TopName(), "P_ControlsMenu");
    if (Enabled("Keyboard")) Click("Keyboard");
    while (Enabled("ActionUp")) Click("ActionUp");
  }
  // Leaves the page, dropping the changes.
  void Leave() {
    Click("Back");
    if (Box() == "ControlsBackConfrim") Click("No");
    EXPECT_EQ(TopName(), "");
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int r = 1; r <= 6; ++r) rows.push_back(TextOf(("Action_" + std::to_string(r)).c_str()));
    return rows;
  }
  std::vector<std::string> RowsFrom(int first) { return {kCaptions + first, kCaptions + first + 6}; }
  std::string Binding(u8 slot, u8 action) {
    u8 device = 0, code = 0;
    if (!Input()->GetBinding(slot, action, &device, &code)) return "none";
    return std::to_string(device) + ":" + std::to_string(code);
  }
  // Feeds an input event and runs the frame that polls the capture.
  void Feed(const std::function<void()>& event) {
    event();
    INO_Update();
    Frame(0.02f);
  }

  plat::ScriptedInput input_;
  QuietHost host_;
  u32 joystick_ = 0;
};

TEST_F(ControlsPage, TwelveStepsDownShowTheLastSixActions) {
  ShowControls();
  EXPECT_EQ(Rows(), RowsFrom(0));
  EXPECT_FALSE(Enabled("ActionUp"));
  EXPECT_EQ(TextOf("Title"), "Keyboard and mouse");
  // The rows show the keyboard bindings of slots 0 and 1.
  EXPECT_EQ(LabelOf("Key_1_1"), "W");
  EXPECT_EQ(LabelOf("Key_1_2"), "Up");
  for (int step = 1; step <= 12; ++step) {
    ASSERT_TRUE(Enabled("ActionDown")) << step;
    Click("ActionDown");
    EXPECT_EQ(Rows(), RowsFrom(step)) << step;
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Block", "Map", "Look up", "Look down", "Look left", "Look right"}));
  EXPECT_FALSE(Enabled("ActionDown"));
  EXPECT_TRUE(Enabled("ActionUp"));
  Leave();
}

TEST_F(ControlsPage, HoldingTheDownArrowScrollsAfterADelayThenRepeats) {
  ShowControls();
  const MNU_CPoint at = HotSpot("ActionDown");
  MouseMove(at.x, at.y);
  MouseDown(at.x, at.y);
  // Time of each frame and the first row after it.
  const struct {
    float dt;
    int first;
  } frames[] = {{0.39f, 0}, {0.02f, 1}, {0.14f, 1}, {0.02f, 2}, {0.14f, 2}, {0.02f, 3}};
  for (const auto& f : frames) {
    Frame(f.dt);
    EXPECT_EQ(Rows(), RowsFrom(f.first)) << f.dt;
  }
  MouseUp(at.x, at.y);  // the click itself is one more step
  EXPECT_EQ(Rows(), RowsFrom(4));
  Frames(10, 0.2f);
  EXPECT_EQ(Rows(), RowsFrom(4));
  // The up arrow the same way; leaving it stops the repetition.
  const MNU_CPoint up = HotSpot("ActionUp");
  MouseMove(up.x, up.y);
  MouseDown(up.x, up.y);
  Frame(0.41f);
  EXPECT_EQ(Rows(), RowsFrom(3));
  Frame(0.16f);
  EXPECT_EQ(Rows(), RowsFrom(2));
  MouseMove(at.x, at.y, 1);
  Frames(5, 0.2f);
  EXPECT_EQ(Rows(), RowsFrom(2));
  MouseUp(at.x, at.y);
  Leave();
}

TEST_F(ControlsPage, AKeyOfAnotherActionAsksBeforeItIsTaken) {
  const struct {
    const char* answer;
    const char* forward;  // action 39, slot 0
    const char* right;    // action 38, slot 0
  } cases[] = {{"No", "0:17", "0:32"}, {"Yes", "0:32", "none"}};
  for (const auto& c : cases) {
    Input()->SetDefaults();
    ShowControls();
    EXPECT_EQ(Binding(0, 39), "0:17") << c.answer;  // W
    DoubleClick("Key_1_1");
    Feed([&] { input_.Tap(DIK_D); });  // Right's key
    ASSERT_EQ(Box(), "BindReplaceConfirm") << c.answer;
    EXPECT_EQ(Manager().m_asMessageArgs[0], "D");
    EXPECT_EQ(Manager().m_asMessageArgs[1], "Right");
    EXPECT_EQ(Manager().m_asMessageArgs[2], "Forward");
    EXPECT_EQ(TextOf("Text"), "D is used by Right.\nUse it for Forward instead?");
    EXPECT_EQ(Focused(), "No");
    Click(c.answer);
    EXPECT_EQ(TopName(), "P_ControlsMenu");
    EXPECT_EQ(Binding(0, 39), c.forward) << c.answer;
    EXPECT_EQ(Binding(0, 38), c.right) << c.answer;
    EXPECT_EQ(LabelOf("Key_1_1"), c.forward == std::string("0:17") ? "W" : "D") << c.answer;
    Leave();
  }
}

TEST_F(ControlsPage, WhileCapturingTheCellBlinksAndKeepsTheCheckMark) {
  // Showing the page checks the first cell (the arrows of ShowControls
  // uncheck them all).
  ShowControls();
  Leave();
  Show(PCMENU_CONTROLS);
  EXPECT_TRUE(Checked("Key_1_1"));
  Click("Key_2_1");
  EXPECT_TRUE(Checked("Key_2_1"));
  EXPECT_FALSE(Checked("Key_1_1"));
  Key(MNU_KEY_ENTER);  // Enter on the focused cell starts the capture too
  EXPECT_TRUE(Checked("Key_2_1"));
  // The cursor is gone while the page waits for a key.
  EXPECT_EQ(Top()->PopCursor(), nullptr);
  // The blink: "_" for half a second, " " for the other half.
  const char* const shown[] = {"_", "_", " ", " ", "_", "_"};
  for (const char* s : shown) {
    Frame(0.25f);
    EXPECT_EQ(LabelOf("Key_2_1"), s);
  }
  for (const char* cell : {"Key_3_1", "Key_2_1", "Key_1_2"}) {
    Click(cell);
    EXPECT_TRUE(Checked("Key_2_1")) << cell;
    EXPECT_FALSE(Checked("Key_3_1")) << cell;
    EXPECT_FALSE(Checked("Key_1_2")) << cell;
  }
  // Backspace clears the binding; Escape only ends the capture.
  Feed([&] { input_.Tap(DIK_BACK); });
  EXPECT_EQ(Binding(0, 37), "none");
  EXPECT_EQ(LabelOf("Key_2_1"), " ");
  DoubleClick("Key_3_1");
  Feed([&] { input_.Tap(DIK_ESCAPE); });
  EXPECT_EQ(Binding(0, 40), "0:31");  // S
  EXPECT_EQ(LabelOf("Key_3_1"), "S");
  MNU_CCursor* cursor = Top()->PopCursor();  // back after the capture
  EXPECT_NE(cursor, nullptr);
  Top()->PushCursor(cursor, false);
  Leave();
  EXPECT_EQ(Binding(0, 37), "0:30");  // the change was dropped: A again
}

TEST_F(ControlsPage, TheControllerViewEditsSlotTwoInOneColumn) {
  ShowControls();
  Click("Gamepad");
  EXPECT_EQ(TextOf("Title"), "Game controller");
  EXPECT_TRUE(Enabled("Keyboard"));
  EXPECT_FALSE(Enabled("Gamepad"));
  EXPECT_FALSE(Visible("BlackRectangle3"));
  for (int r = 1; r <= 6; ++r) {
    EXPECT_TRUE(Visible(("Key_" + std::to_string(r) + "_1").c_str())) << r;
    EXPECT_FALSE(Visible(("Key_" + std::to_string(r) + "_2").c_str())) << r;
  }
  const std::string slot0 = Binding(0, 0), slot1 = Binding(1, 0);
  DoubleClick("Key_6_1");  // action 0
  Feed([&] { input_.JoyButton(joystick_, 5, true); });
  EXPECT_EQ(Binding(2, 0), "2:5");
  EXPECT_EQ(Binding(0, 0), slot0);
  EXPECT_EQ(Binding(1, 0), slot1);
  EXPECT_EQ(LabelOf("Key_6_1"), "Pad6");
  Click("Keyboard");
  EXPECT_TRUE(Visible("Key_1_2"));
  EXPECT_TRUE(Visible("BlackRectangle3"));
  Leave();
  EXPECT_EQ(Binding(2, 0), "none");
}

TEST_F(ControlsPage, TheWalkActionTakesKeysOnly) {
  ShowControls();
  const struct {
    const char* what;
    std::function<void()> press, release;
    const char* walk;  // action 45, slot 0
  } cases[] = {
      {"mouse wheel", [&] { input_.MouseWheel(-120); }, [] {}, "0:42"},
      {"pad button", [&] { input_.JoyButton(joystick_, 3, true); }, [&] { input_.JoyButton(joystick_, 3, false); },
       "0:42"},
      {"key", [&] { input_.Tap(kKeyZ); }, [] {}, "0:44"},
  };
  for (const auto& c : cases) {
    DoubleClick("Key_5_1");
    Feed(c.press);
    c.release();
    INO_Update();
    EXPECT_EQ(Binding(0, 45), c.walk) << c.what;
  }
  Leave();
}

TEST_F(ControlsPage, AnAxisActionBindsItsCompanionToTheOtherDirection) {
  ShowControls();
  DoubleClick("Key_2_1");  // action 37 (left); its companion is 38 (right)
  Feed([&] { input_.MouseWheel(120); });
  EXPECT_EQ(Binding(0, 37), "1:8");
  EXPECT_EQ(Binding(0, 38), "1:9");
  EXPECT_EQ(LabelOf("Key_2_1"), "Wheel up");
  EXPECT_EQ(LabelOf("Key_4_1"), "Wheel down");
  // A key has no companion: the other action keeps its binding.
  DoubleClick("Key_2_2");
  Feed([&] { input_.Tap(kKeyZ); });
  EXPECT_EQ(Binding(1, 37), "0:44");
  EXPECT_EQ(Binding(1, 38), "0:205");  // Right arrow
  Leave();
}

TEST_F(ControlsPage, SensitivityAndInversionsAskBeforeLeaving) {
  ShowControls();
  Slide("MouseSlider", 70.0f);
  EXPECT_EQ(Input()->GetSensitivity(), 0.705f);
  EXPECT_EQ(TextOf("MouseVal"), "70%");
  Click("FLInverted");
  EXPECT_FALSE(settings_.GetControlOption(0));
  EXPECT_TRUE(Checked("FLInverted"));
  EXPECT_FALSE(Checked("FLNormal"));
  Click("Back");
  ASSERT_EQ(Box(), "ControlsBackConfrim");
  Click("Cancel");
  EXPECT_EQ(TopName(), "P_ControlsMenu");
  Click("Back");
  Click("No");
  EXPECT_EQ(Input()->GetSensitivity(), 0.44f);
  EXPECT_TRUE(settings_.GetControlOption(0));
  // Nothing changed: no question.
  ShowControls();
  Click("Back");
  EXPECT_EQ(Box(), "");
  EXPECT_EQ(TopName(), "");
}

TEST_F(ControlsPage, DefaultsComeBackOnYesOnly) {
  for (const char* answer : {"No", "Yes"}) {
    ShowControls();
    DoubleClick("Key_1_1");
    Feed([&] { input_.Tap(kKeyZ); });
    Click("FLInverted");
    {
      test::GameSound sound({kClickEvent});
      ASSERT_TRUE(sound.ok());
      FindFocusable("DefaultSettings")->Activate();
      EXPECT_EQ(sound.NewPlays(kClickEvent).size(), 1u);
    }
    ASSERT_EQ(Box(), "GameSettingsDefaultConfirm");
    EXPECT_EQ(Focused(), "No");
    Click(answer);
    EXPECT_EQ(TopName(), "P_ControlsMenu");
    const bool yes = std::string(answer) == "Yes";
    EXPECT_EQ(Binding(0, 39), yes ? "0:17" : "0:44") << answer;
    EXPECT_EQ(LabelOf("Key_1_1"), yes ? "W" : "Z") << answer;
    EXPECT_EQ(settings_.GetControlOption(0), yes) << answer;
    EXPECT_EQ(Checked("FLNormal"), yes) << answer;
    // The defaults are the snapshot as well: nothing left to ask about.
    Click("Back");
    EXPECT_EQ(Box(), yes ? "" : "ControlsBackConfrim") << answer;
    if (!yes) Click("No");
    EXPECT_EQ(TopName(), "");
  }
}

}  // namespace controls_page_test

#include "app/app.h"
#include "base/input/dik.h"
#include "frontend/settings/settings.h"
#include "input_fixture.h"

namespace inputtest {
namespace {

// The game's own host takes the region from the local settings; without
// them it is not North America.
TEST(GameInputHost, RegionComesFromTheLocalSettings) {
  PCLocalSettings* old = APP_gp_LocalSettings;
  InputHost host;
  APP_gp_LocalSettings = nullptr;
  EXPECT_FALSE(host.IsRegionNA());
  PCLocalSettings local;
  APP_gp_LocalSettings = &local;
  const struct {
    const char* region;
    bool na;
  } cases[] = {{"NA", true}, {"EMEA", false}};
  for (const auto& c : cases) {
    local.Set("General", "Region", c.region);
    EXPECT_EQ(host.IsRegionNA(), c.na) << c.region;
  }
  APP_gp_LocalSettings = old;
}

TEST_F(InputTest, PromptLettersNameTheBoundKeys) {
  Start();  // default bindings; key names from the scripted keyboard
  host_.texts["KeysLong/IOD_1_0"] = "Left Button";
  host_.texts["KeysLong/IOD_1_1"] = "Right Button";
  struct Case {
    u8 letter;
    const char* text;
  } cases[] = {
      {'A', "Space"}, {'B', "C"},  {'C', "Left Button"}, {'D', "E"},
      {'l', "Q"},     {'r', "F"},  {'L', "R"},           {'R', "Right Button"},
      {'M', "W, A, S, D"},         {'X', " "},           {'a', " "}, {0, " "},
  };
  for (const Case& t : cases) EXPECT_STREQ(INO_GetPromptKeyText(t.letter), t.text) << t.letter;
}

TEST_F(InputTest, PromptTakesTheFirstBoundSlot) {
  input_.AddJoystick(1, 2);
  Start();
  InputManagerPC* m = Manager();
  host_.texts["KeysLong/IOD_2_7"] = "Button 8";
  m->ClearBinding(0, 0);
  m->ClearBinding(1, 0);
  m->SetBinding(2, 0, INO_kFirstJoystick, 7);
  EXPECT_STREQ(INO_GetPromptKeyText('A'), "Button 8");
  m->ClearBinding(2, 0);
  EXPECT_STREQ(INO_GetPromptKeyText('A'), " ");
  m->ClearBinding(0, 1);
  EXPECT_STREQ(INO_GetPromptKeyText('B'), "Keypad 1");  // slot 1
}

TEST_F(InputTest, MovementPromptNeedsAllFourDefaultKeys) {
  Start();
  InputManagerPC* m = Manager();
  // W may sit in any slot.
  m->ClearBinding(0, 39);
  m->SetBinding(2, 39, INO_kKeyboard, DIK_W);
  EXPECT_STREQ(INO_GetPromptKeyText('M'), "W, A, S, D");
  // Forward moved to another key: the register text, not a partial list.
  m->SetBinding(2, 39, INO_kKeyboard, 0x17);
  EXPECT_STREQ(INO_GetPromptKeyText('M'), "<move>");
  m->SetBinding(0, 39, INO_kKeyboard, DIK_W);
  m->SetBinding(0, 38, INO_kKeyboard, DIK_A);  // A now strafes right
  EXPECT_STREQ(INO_GetPromptKeyText('M'), "<move>");
}

}  // namespace
}  // namespace inputtest

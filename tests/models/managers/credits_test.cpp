// The credits: the roll's length, the heading colour, the skip at the next
// line step, the scroll between steps and the way back to the main menu.
#include "ai/library/ai_time.h"
#include "base/input/input.h"
#include "models/managers/interface_world.h"

namespace credits_test {

namespace {

using namespace credits;
using namespace ifacetest;

constexpr u32 kMainMenuList = 0x0e00016cu;

class Credits : public InterfaceWorld {
 protected:
  void SetUp() override {
    InterfaceWorld::SetUp();
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    SetGameState(GLOBAL_C_GsTargetMap, 0x3e000001);
  }
  void TearDown() override {
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    InterfaceWorld::TearDown();
  }
  i32& I(u32 at) { return IntOf(credits_, at); }
  float& F(u32 at) { return FloatOf(credits_, at); }
  void Start(const std::vector<std::string>& strings) {
    MakeBank(kCreditsBank, strings);
    SetStrings(CREDITS_C_Advance, {"~"});
    // The line step runs natively when the scroll executes its function.
    Function(CREDITS_C_Advance)->p_Native = MOD_Native<Credits_fn_Advance>;
    Run(credits_, 0, Credits_fn_Init);
    InstanceOf(credits_)->apst_Tracks[1] = Function(CREDITS_C_Scroll);
    F(kLineTime) = -1.0f;
  }
  bool Ended() { return GameState(GLOBAL_C_GsTargetMap) == static_cast<i32>(kMainMenuList); }
  std::string Line(i32 i) {
    STR_tdst_String* s = STR_GetString(text_, i);
    if (!s) return "<none>";
    char buffer[256] = {};
    const i32 n = STR_CopyLetters(credits_, i, 0, -1, buffer);
    return std::string(buffer, static_cast<size_t>(n));
  }
  u32 Colour(i32 i) { return STR_GetLetterColor(credits_, i, 0, -1); }
};

TEST_F(Credits, AnEmptyBankEndsOnTheTwelfthStep) {
  Start({});
  for (i32 step = 1; step <= 12; ++step) {
    ASSERT_FALSE(Ended()) << step;
    Run(credits_, 2, Credits_fn_Advance);
    EXPECT_EQ(I(kLine), step);
  }
  EXPECT_TRUE(Ended());
  // Every line shows the function's blank string.
  for (i32 i = 0; i < kLines; ++i) EXPECT_EQ(Line(i), "~") << i;
  // A function whose data holds no terminated string gives empty lines.
  AI_tdst_Function* f = Function(CREDITS_C_Advance);
  f->ul_DataSize = 1;
  I(kLine) = 0;
  Run(credits_, 2, Credits_fn_Advance);
  for (i32 i = 0; i < kLines; ++i) EXPECT_EQ(Line(i), "") << i;
}

TEST_F(Credits, TheRollLastsElevenStepsPastTheLastString) {
  const struct {
    size_t strings;
    i32 steps;
  } cases[] = {{1, 13}, {4, 16}, {20, 32}};
  Start(std::vector<std::string>(20, "x"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strings);
    banks_.back().bank->ul_NbEntries = static_cast<u32>(c.strings);
    SetGameState(GLOBAL_C_GsTargetMap, 0x3e000001);
    I(kLine) = 0;
    i32 steps = 0;
    while (!Ended() && steps < 100) {
      Run(credits_, 2, Credits_fn_Advance);
      ++steps;
    }
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(Credits, AStringAfterAnEmptyOneIsAHeadingButTheFirstNeverIs) {
  Start({"A", "", "B", "C", "", "", "D"});
  for (i32 step = 0; step < 8; ++step) Run(credits_, 2, Credits_fn_Advance);
  // The eighth step (seven lines advanced before it): line i shows string
  // i - 9.
  const struct {
    i32 line;
    const char* text;
    u32 colour;
  } cases[] = {{8, "~", 0}, {9, "A", kLineColour}, {10, "", 0}, {11, "B", kHeadingColour}, {12, "C", kLineColour},
               {15, "D", kHeadingColour}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Line(c.line), c.text);
    if (c.colour) EXPECT_EQ(Colour(c.line) & 0x00ffffffu, c.colour & 0x00ffffffu);
  }
}

TEST_F(Credits, ASkipActsAtTheNextLineStepAndTheEndRestoresTheGame) {
  Start({"A", "B", "C", "D", "E", "F"});
  SetGameState(156, 1);
  SetGameState(308, 1);
  SetGameState(176, static_cast<i32>(0x10000000u | 0x5u));
  Run(credits_, 1, Credits_fn_Start);
  EXPECT_EQ(ENG_gi_PauseCount, 1);
  // The first frame steps at once.
  ENG_gf_GameTime += 0.02f;
  EXPECT_EQ(Run(credits_, 1, Credits_fn_Scroll), MOD_C_Done);
  EXPECT_EQ(I(kLine), 1);
  // Button 9 between steps: noted, nothing ends yet.
  INO_gul_Buttons = 1u << 9;
  ENG_gf_GameTime += 0.2f;
  Run(credits_, 1, Credits_fn_Scroll);
  INO_gul_PrevButtons = INO_gul_Buttons;
  INO_gul_Buttons = 0;
  EXPECT_EQ(I(kSkip), 1);
  EXPECT_EQ(I(kLine), 1);
  EXPECT_FALSE(Ended());
  // Half a second after the step: the next step ends the roll.
  INO_gul_PrevButtons = 0;
  ENG_gf_GameTime += 0.35f;
  AI_gf_PausedTime = 0.0f;
  Run(credits_, 1, Credits_fn_Scroll);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(GameState(156), 0);
  EXPECT_EQ(GameState(308), 0);
  EXPECT_EQ(static_cast<u32>(GameState(176)), 0x5u);
}

}  // namespace

}  // namespace credits_test

// The hint manager: arbitration by priority and count, the display with its
// minimum time, the counting of showings, the fades and the texts, and the
// frames when the game interface forbids hints.
#include "ai/library/ai_str.h"
#include "models/level/hint_world.h"

namespace hint_manager_test {

namespace {

using hinttest::Strings;
using hinttest::W;
using namespace hintmgr;

class HintManager : public hinttest::HintWorld {
 protected:
  void SetUp() override {
    HintWorld::SetUp();
    LoadHints();
  }
  // Frames with the request made before each.
  void Requesting(i32 hint, float seconds, i32 text = 0) {
    For(seconds, [&] { Request(hint, text); });
  }
};

TEST_F(HintManager, RequestsOfOneFrameCompeteByPriorityAndCount) {
  const struct {
    std::vector<i32> requests;
    i32 winner;
  } cases[] = {
      {{1, 2}, 1},         // equal priority (19): the first stays
      {{2, 1}, 2},         //
      {{28, 0}, 28},       // 0 (9) loses to 28 (10)
      {{28, 0, 4}, 4},     // 4 (25) wins over both
      {{84, 7}, 84},       // 55 over 50
      {{91, 40}, 40},      // 91 is no hint
      {{-1, -7, 50}, 50},  // nor are indices below 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.requests));
    SetMgr(kRequestedHint, -1);
    for (size_t i = 0; i < c.requests.size(); ++i) Request(c.requests[i], static_cast<i32>(i));
    EXPECT_EQ(Mgr(kRequestedHint), c.winner);
  }
}

TEST_F(HintManager, CountedHintsNeedAShowingLeft) {
  SetCount(5, 0);
  SetCount(6, -4);
  const struct {
    i32 hint, can;
  } cases[] = {{5, 0}, {6, 0}, {7, 1}, {27, 1}, {28, 1}, {40, 1}, {90, 1}, {91, 0}, {-1, 0}, {-100, 0}};
  for (const auto& c : cases) EXPECT_EQ(CanRequest(c.hint), c.can) << c.hint;
  // Indices from 28 on are never counted.
  for (i32 i = 0; i < 28; ++i) SetCount(i, 0);
  EXPECT_EQ(CanRequest(40), 1);
  EXPECT_EQ(CanRequest(27), 0);
}

TEST_F(HintManager, MinimumDisplayTimesAndLetterEffects) {
  for (i32 i = -2; i <= 92; ++i) {
    float t = 0.0f;
    Hint_GetMinDisplayTime(nullptr, &t, i);
    float want = -1.0f;
    if (i == 12 || i == 34 || i == 50) want = 5.0f;
    if (i == 15 || i == 16 || i == 18 || i == 24 || i == 25) want = 8.0f;
    if (i == 23) want = 10.0f;
    if (i == 29 || i == 35) want = 3.0f;
    EXPECT_EQ(t, want) << i;
    i32 effect = -1;
    Hint_HasLetterEffect(nullptr, &effect, i);
    const std::vector<i32> with = {11, 13, 16, 26, 45, 49, 54, 63, 77, 78, 80, 84};
    EXPECT_EQ(effect, std::count(with.begin(), with.end(), i) ? 1 : 0) << i;
  }
}

TEST_F(HintManager, ARequestFadesTheTextInWithItsColoursAndSize) {
  Request(40, 1);
  Frame();  // served: the fade-out of nothing ends at once, the fade-in follows
  EXPECT_EQ(Mgr(kShownHint), 40);
  EXPECT_TRUE(Fading(HINTMGR_C_FadeIn));
  EXPECT_EQ(MgrF(kTextFade), 0.0f);
  Request(40, 1);
  Frame();  // the fade-in's first frame sets the text
  for (i32 s = 0; s < 2; ++s) EXPECT_EQ(Shown(s), "Press the button") << s;
  EXPECT_EQ(Colour(0) & 0x00FFFFFFu, 0x000000u);
  EXPECT_EQ(Colour(1) & 0x00FFFFFFu, 0x5F7078u);
  STR_tdst_String* s = STR_GetString(text_, 1);
  ASSERT_NE(s, nullptr);
  // A full fade takes an eighth of a second.
  Requesting(40, 0.2f, 1);
  EXPECT_EQ(MgrF(kTextFade), 1.0f);
  EXPECT_EQ(TrackFn(manager_, HINTMGR_C_TextTrack), nullptr);
  EXPECT_EQ(Colour(1) >> 24, 0xFFu);
  EXPECT_EQ(Shown(1), "Press the button");
}

TEST_F(HintManager, TheSameIndexWithANewTextKeepsTheShownText) {
  Requesting(40, 0.3f, 1);
  ASSERT_EQ(Shown(1), "Press the button");
  Requesting(40, 0.3f, 2);
  EXPECT_EQ(Shown(1), "Press the button");
  EXPECT_EQ(Shown(0), "Press the button");
  // Another index with a higher priority takes over after a fade.
  Requesting(77, 0.5f, 2);
  EXPECT_EQ(Shown(1), "Rewind now");
}

TEST_F(HintManager, ATextWithoutItsBankShowsEmpty) {
  const AI_tdst_TextRef missing{0x0B00A901u, 0};
  For(0.3f, [&] { Hint_Manager_RequestHint(manager_, 40, &missing); });
  EXPECT_EQ(Mgr(kShownHint), 40);
  EXPECT_EQ(Shown(1), "");
  EXPECT_EQ(MgrF(kTextFade), 1.0f);
}

TEST_F(HintManager, HintTwentyThreeStaysTenSecondsAfterItsRequestBegan) {
  Requesting(23, 1.0f);
  ASSERT_EQ(Shown(1), "Roll away");
  // No request from here on: the text stays until ten seconds have passed.
  For(8.9f);
  EXPECT_EQ(Mgr(kShownHint), 23);
  EXPECT_EQ(Shown(1), "Roll away");
  EXPECT_EQ(TrackFn(manager_, HINTMGR_C_TextTrack), nullptr);
  // A request of another hint inside the time is ignored.
  Request(84, 2);
  Frame();
  EXPECT_EQ(Mgr(kShownHint), 23);
  For(0.2f);
  EXPECT_EQ(Mgr(kShownHint), -1);
  For(0.3f);
  EXPECT_EQ(Shown(1), "");
  EXPECT_EQ(MgrF(kTextFade), 0.0f);
}

TEST_F(HintManager, AShownCountedHintLosesOneShowingWhenItsRequestsEnd) {
  const struct {
    i32 hint, after;
  } cases[] = {{5, 2}, {0, 2}, {27, 2}, {13, 3}, {14, 3}, {19, 3}, {21, 3}, {22, 3}, {40, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    SetCount(c.hint, 3);
    Requesting(c.hint, 0.5f);
    EXPECT_EQ(Count(c.hint), 3);
    For(0.5f);
    if (c.hint < 28) {
      EXPECT_EQ(Count(c.hint), c.after);
    }
  }
  // Replaced by another index, even briefly: one showing less.
  SetCount(4, 3);
  Requesting(4, 0.2f);
  For(0.1f, [&] {
    Request(4);
    Request(84);
  });
  Requesting(4, 0.2f);
  EXPECT_EQ(Count(4), 2);
  // At 0 it can no longer be requested.
  SetCount(2, 1);
  Requesting(2, 0.2f);
  For(0.1f);
  EXPECT_EQ(Count(2), 0);
  Requesting(2, 0.2f);
  EXPECT_EQ(Mgr(kLastRequest), -1);
}

TEST_F(HintManager, ForbiddenHintsDropRequestsAndFadeTheShownTextOut) {
  Requesting(40, 0.3f);
  ASSERT_EQ(Shown(1), "Roll away");
  // The interface switched off (a nesting count): requests are dropped.
  MOD_SetInt(VarsOf(interface_), gim::kOffCount, 1);
  SetState(hintgs::kCurrentMap, 0x4D0006E2);
  Requesting(40, 0.5f);
  EXPECT_EQ(Mgr(kShownHint), -1);
  EXPECT_EQ(Mgr(kLastRequest), -1);
  EXPECT_EQ(Shown(1), "");
  // On the main menu's map (its display value not above 0) hints run with
  // the interface off.
  SetState(hintgs::kCurrentMap, 0x0E00016C);
  Requesting(40, 0.3f);
  EXPECT_EQ(Shown(1), "Roll away");
  For(0.3f);
  EXPECT_EQ(Shown(1), "");
  // Hints allowed again: the same request shows.
  SetState(hintgs::kCurrentMap, 0x4D0006E2);
  MOD_SetInt(VarsOf(interface_), gim::kOffCount, 0);
  Requesting(40, 0.3f);
  EXPECT_EQ(Shown(1), "Roll away");
}

TEST_F(HintManager, FadesStandStillWhileTheTimeFactorIsZero) {
  Requesting(40, 0.06f);
  ASSERT_TRUE(Fading(HINTMGR_C_FadeIn));
  TIM_gf_TimeFactor = 0.0f;
  calls_.Clear();
  const float before = MgrF(kTextFade);
  Requesting(40, 0.2f);
  EXPECT_EQ(MgrF(kTextFade), before);
  EXPECT_FALSE(calls_.Named("AIC_ReportError").empty());
  TIM_gf_TimeFactor = 1.0f;
  Requesting(40, 0.2f);
  EXPECT_EQ(MgrF(kTextFade), 1.0f);
}

TEST_F(HintManager, ClearingTheBasicHintsEveryFrame) {
  SetMgr(kClearBasicHintsOn, 1);
  Frame();
  for (i32 i : {1, 2, 3, 5}) EXPECT_EQ(Count(i), 0) << i;
  for (i32 i : {0, 4, 6}) EXPECT_EQ(Count(i), 3) << i;
}

TEST_F(HintManager, SomeHintsBlinkOnceShownAndTheNextTextDropsTheBlink) {
  Requesting(77, 0.3f, 2);
  ASSERT_EQ(MgrF(kTextFade), 1.0f);
  ASSERT_EQ(text_->uc_NbEffects, 1);
  const STR_tdst_LetterEffect& e = text_->ast_Effect[0];
  EXPECT_EQ(e.ul_Word & 0xFFu, 2u);
  EXPECT_EQ(e.i_String, 1);
  // A hint without the effect: the blink goes with the old text.
  Requesting(40, 0.5f, 1);
  EXPECT_EQ(Shown(1), "Press the button");
  EXPECT_EQ(text_->uc_NbEffects, 0);
}

}  // namespace

}  // namespace hint_manager_test

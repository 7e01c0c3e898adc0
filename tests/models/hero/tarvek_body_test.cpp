// The hero's body visual layers: overlay, glow layer, flash, fade, body
// marks and the power glow, read back from the layers and modifiers of
// real visual objects.
#include "ai/library/ai_math.h"
#include "platform/crt.h"
#include "models/hero/tarvek_body_world.h"

namespace tarvek_body_test {

namespace {

// Calls the hero's visual-layer functions directly and reads the results back from the hero's
// variables and from the material layers and modifiers that BodyWorld built. The tests set the
// variables, the clock and the frame time by hand, and a repeated call stands for a further frame.
// Level() returns the top five bits of the level byte, so expected levels are masked with 0xF8.
// AllOff() hides the layers first, so a layer found on must have been shown by the call under
// test.
class TarvekBody : public bodytest::BodyWorld {
 protected:
  void ExpectOverlay(i32 level, bool on) {
    for (i32 m : {0, 1})
      for (i32 l : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "overlay layer " << m << "," << l);
        EXPECT_EQ(Level(overlay_, m, l), level);
        EXPECT_EQ(On(overlay_, m, l), on);
      }
  }
};

// The float decides the on/off state, not the byte made from it: 0.001 x 255 is cut to level 0,
// yet the layers are shown. An exact 0 hides them and also clears the target and the followed
// level, which start non-zero so that the clearing shows.
TEST_F(TarvekBody, OverlaySwitchesOffOnlyAtAnExactZero) {
  Vars()->f_OverlayTarget = 0.7f;
  Vars()->f_OverlayLevel = 0.3f;
  AllOff(overlay_, 2);
  Tarvek_fn_SetOverlayLevel(hero_, 0.001f);
  ExpectOverlay(0, true);
  EXPECT_EQ(Vars()->f_OverlayTarget, 0.7f);
  Tarvek_fn_SetOverlayLevel(hero_, 0.5f);
  // 0.5 x 255 = 127.5 is cut to 127 (0x7F), and the mask leaves 120.
  ExpectOverlay(127 & 0xF8, true);
  Tarvek_fn_SetOverlayLevel(hero_, 0.0f);
  ExpectOverlay(0, false);
  EXPECT_EQ(Vars()->f_OverlayTarget, 0.0f);
  EXPECT_EQ(Vars()->f_OverlayLevel, 0.0f);
}

// Raising keeps the larger of the old and new targets, and does nothing while the overlay is
// disabled. Each update moves the level toward the target and then lets the target sink.
TEST_F(TarvekBody, OverlayTargetIsRaisedOnlyWhileEnabledAndFollowedEachFrame) {
  Tarvek_fn_EnableOverlay(hero_, 0);
  Tarvek_fn_RaiseOverlayTarget(hero_, 0.8f);
  EXPECT_EQ(Vars()->f_OverlayTarget, 0.0f);
  Tarvek_fn_UpdateOverlay(hero_);
  EXPECT_EQ(Vars()->f_OverlayLevel, 0.0f);
  Tarvek_fn_EnableOverlay(hero_, 1);
  Tarvek_fn_RaiseOverlayTarget(hero_, 0.8f);
  Tarvek_fn_RaiseOverlayTarget(hero_, 0.5f);  // never lowers it
  EXPECT_EQ(Vars()->f_OverlayTarget, 0.8f);
  ENG_gf_FrameTime = 0.05f;
  Tarvek_fn_UpdateOverlay(hero_);
  EXPECT_FLOAT_EQ(Vars()->f_OverlayLevel, 0.4f);  // half way at dt x 10 = 0.5
  // The target sinks by the frame time, 0.8 - 0.05. The level of 0.4 is half of 0.8, so it was
  // worked out before the target sank; the other order would give 0.375.
  EXPECT_FLOAT_EQ(Vars()->f_OverlayTarget, 0.75f);
  ExpectOverlay(static_cast<i32>(0.4f * 255.0f) & 0xF8, true);
  Tarvek_fn_EnableOverlay(hero_, 0);  // disabling writes level 0
  ExpectOverlay(0, false);
  EXPECT_EQ(Vars()->f_OverlayTarget, 0.0f);
  EXPECT_EQ(Vars()->b_OverlayEnabled, 0);
}

// The states run 0 off, 1 rising, 2 full, 3 falling. Switching on from 0 starts the rise, and
// switching off from 2 starts the fall but leaves 0 alone. Clearing skips the fall and goes
// straight to 0.
TEST_F(TarvekBody, GlowLayerOnOffAndClear) {
  AllOff(glow_, 1);
  // The clock reads 20, 21 and 22 in turn, so the start time tells which call stamped it.
  Now(20.0f);
  Tarvek_fn_SetGlowLayer(hero_, 1, 3.0f);
  EXPECT_EQ(Vars()->i_GlowLayerState, 1);
  EXPECT_TRUE(On(glow_, 0, 0));
  EXPECT_EQ(Vars()->f_GlowLayerStart, 20.0f);
  // Already full: the start time stays, the duration is taken.
  Vars()->i_GlowLayerState = 2;
  Now(21.0f);
  Tarvek_fn_SetGlowLayer(hero_, 1, 5.0f);
  EXPECT_EQ(Vars()->i_GlowLayerState, 2);
  EXPECT_EQ(Vars()->f_GlowLayerStart, 20.0f);
  EXPECT_EQ(Vars()->f_GlowLayerDuration, 5.0f);
  Tarvek_fn_SetGlowLayer(hero_, 0, -1.0f);
  EXPECT_EQ(Vars()->i_GlowLayerState, 3);
  // Without a positive duration the start time is left.
  Vars()->i_GlowLayerState = 0;
  Tarvek_fn_SetGlowLayer(hero_, 0, -1.0f);
  EXPECT_EQ(Vars()->i_GlowLayerState, 0);
  // The clock stands at 21 here, so a start time still at 20 shows that this call did not stamp
  // it.
  Tarvek_fn_SetGlowLayer(hero_, 1, -1.0f);
  EXPECT_EQ(Vars()->f_GlowLayerStart, 20.0f);
  Vars()->f_GlowLayerLevel = 200.0f;
  Now(22.0f);
  Tarvek_fn_ClearGlowLayer(hero_);
  EXPECT_FALSE(On(glow_, 0, 0));
  EXPECT_EQ(Level(glow_, 0, 0), 0);
  EXPECT_EQ(Vars()->i_GlowLayerState, 0);
  EXPECT_EQ(Vars()->f_GlowLayerLevel, 0.0f);
  EXPECT_EQ(Vars()->f_GlowLayerDuration, 0.0f);
  EXPECT_EQ(Vars()->f_GlowLayerStart, 22.0f);
}

// The level moves by 1 per second, 0.25 a frame. The steps are exact in binary, so the whole run
// can be compared for equality.
TEST_F(TarvekBody, FlashRisesHoldsHalfASecondAndFalls) {
  AllOff(flash_, 2);
  ENG_gf_FrameTime = 0.25f;
  Vars()->i_FlashState = 1;
  float t = 10.0f;
  std::vector<std::pair<i32, float>> seen;
  for (int frame = 0; frame < 14; ++frame) {
    Now(t);
    Tarvek_fn_UpdateFlashLayer(hero_);
    seen.emplace_back(Vars()->i_FlashState, Vars()->f_FlashLevel);
    t += 0.25f;
  }
  // The hold runs from 10.75 to 11.25. The frame that ends it changes the state to 3 but keeps
  // level 1.0; the fall begins one frame later.
  const std::vector<std::pair<i32, float>> want = {
      {1, 0.25f}, {1, 0.5f}, {1, 0.75f}, {2, 1.0f},  // full at 10.75
      {2, 1.0f},  {3, 1.0f},                          // 0.5 s later
      {3, 0.75f}, {3, 0.5f}, {3, 0.25f}, {0, 0.0f}, {0, 0.0f}, {0, 0.0f}, {0, 0.0f}, {0, 0.0f},
  };
  EXPECT_EQ(seen, want);
  EXPECT_EQ(Vars()->f_FlashHoldStart, 10.75f);
  EXPECT_FALSE(On(flash_, 1, 0));
  EXPECT_EQ(Level(flash_, 1, 0), 0);
  // Started again while falling: it rises from where it was.
  Vars()->i_FlashState = 3;
  Vars()->f_FlashLevel = 0.5f;
  // This falling frame takes 0.5 down to 0.25, and the rising frame below brings it back to 0.5. A
  // restart from zero would give 0.25.
  Tarvek_fn_UpdateFlashLayer(hero_);
  Vars()->i_FlashState = 1;
  Tarvek_fn_UpdateFlashLayer(hero_);
  EXPECT_EQ(Vars()->f_FlashLevel, 0.5f);
  EXPECT_TRUE(On(flash_, 1, 0));
  EXPECT_EQ(Level(flash_, 1, 0), 127 & 0xF8);
}

// One frame is 1000 / 60 = 16.67. A step that would pass the target lands on it exactly, as from
// 100 to 90, where only 10 is left.
TEST_F(TarvekBody, FadeStepsAtAThousandPerSecondAndStopsAtTheTarget) {
  ENG_gf_FrameTime = 1.0f / 60.0f;
  Vars()->f_FadeLevel = 0.0f;
  Vars()->f_FadeTarget = 100.0f;
  Tarvek_fn_StepFadeLevel(hero_);
  EXPECT_NEAR(Vars()->f_FadeLevel, 16.67f, 0.01f);
  for (int i = 0; i < 10; ++i) Tarvek_fn_StepFadeLevel(hero_);
  EXPECT_EQ(Vars()->f_FadeLevel, 100.0f);
  Vars()->f_FadeTarget = 90.0f;
  Tarvek_fn_StepFadeLevel(hero_);
  EXPECT_EQ(Vars()->f_FadeLevel, 90.0f);
  Vars()->f_FadeTarget = 400.0f;  // past the range: held at 255
  // Twenty steps could add 333 to the 90, well past 255, so the limit is what stops the level.
  for (int i = 0; i < 20; ++i) Tarvek_fn_StepFadeLevel(hero_);
  EXPECT_EQ(Vars()->f_FadeLevel, 255.0f);
  Vars()->f_FadeTarget = -5.0f;
  for (int i = 0; i < 20; ++i) Tarvek_fn_StepFadeLevel(hero_);
  EXPECT_EQ(Vars()->f_FadeLevel, 0.0f);
}

// Mark i is shown on layer 0 of body material 12 + i, so the six marks use materials 12 to 17.
TEST_F(TarvekBody, BodyMarksChangeClampAndShowOnTheirMaterials) {
  AllOff(body_, 18);
  plat::SRand(7);
  Tarvek_fn_ChangeBodyMarks(hero_, 0);  // clean marks cannot go below 0
  for (i32 i = 0; i < 6; ++i) {
    EXPECT_EQ(Vars()->af_BodyMarks[i], 0.0f);
    EXPECT_FALSE(On(body_, 12 + i, 0));
  }
  plat::SRand(7);
  float want[6];
  // Predicts the change by drawing from the same seed. The match needs one draw of 0 to 70 for
  // each mark, in index order; an extra or reordered draw in the function breaks it.
  for (float& w : want) w = AI_EvalFunc_MATHRandFloat_C(0.0f, 70.0f);
  plat::SRand(7);
  Tarvek_fn_ChangeBodyMarks(hero_, 1);
  for (i32 i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Vars()->af_BodyMarks[i], want[i]);
    // A mark below 8 reads back as level 0 after the mask but still has its layer on, so the state
    // follows the mark itself.
    EXPECT_EQ(On(body_, 12 + i, 0), want[i] != 0.0f);
    EXPECT_EQ(Level(body_, 12 + i, 0), static_cast<i32>(want[i]) & 0xF8);
  }
  // Starts mark 2 just under the limit, so that raises of up to 70 soon press against 255.
  Vars()->af_BodyMarks[2] = 250.0f;
  plat::SRand(1);
  for (int k = 0; k < 5; ++k) Tarvek_fn_ChangeBodyMarks(hero_, 1);
  for (i32 i = 0; i < 6; ++i) EXPECT_LE(Vars()->af_BodyMarks[i], 255.0f);
  Tarvek_fn_ReduceBodyMark(hero_, 2, 1000.0f);
  EXPECT_EQ(Vars()->af_BodyMarks[2], 0.0f);
  EXPECT_EQ(Level(body_, 14, 0), 0);
  EXPECT_TRUE(On(body_, 14, 0));  // reducing leaves the layer as it is
  Tarvek_fn_ReduceBodyMark(hero_, 6, 10.0f);  // no such mark
  Tarvek_fn_ReduceBodyMark(hero_, -1, 10.0f);
  // Unlike reducing, clearing also hides the layers, including the one mark 2 left on at level 0.
  Tarvek_fn_ClearBodyMarks(hero_);
  for (i32 i = 0; i < 6; ++i) {
    EXPECT_EQ(Vars()->af_BodyMarks[i], 0.0f);
    EXPECT_FALSE(On(body_, 12 + i, 0));
    EXPECT_EQ(Level(body_, 12 + i, 0), 0);
  }
}

// One mark above 50 is enough, whichever it is, and exactly 50 does not count. The result starts
// at 7, so a 0 must have been written by the call.
TEST_F(TarvekBody, StrongMarkIsAboveFifty) {
  struct Case {
    i32 mark;
    float level;
    i32 strong;
  } cases[] = {{0, 50.0f, 0}, {0, 50.5f, 1}, {5, 50.5f, 1}, {3, 255.0f, 1}, {3, 0.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mark << " " << c.level);
    for (i32 i = 0; i < 6; ++i) Vars()->af_BodyMarks[i] = 0.0f;
    Vars()->af_BodyMarks[c.mark] = c.level;
    i32 out = 7;
    Tarvek_fn_bHasStrongBodyMark(hero_, &out);
    EXPECT_EQ(out, c.strong);
  }
}

// A step is 2 x 0.125 = 0.25, copied to parameter 10 of all four modifiers. They stay active down
// to 0.25, and the step that reaches 0 switches them off.
TEST_F(TarvekBody, PowerGlowFadesAtTwoPerSecondThenSwitchesTheModifiersOff) {
  ENG_gf_FrameTime = 0.125f;
  Vars()->f_PowerGlow = 1.0f;
  for (float want : {0.75f, 0.5f, 0.25f}) {
    Tarvek_fn_FadePowerGlow(hero_);
    EXPECT_EQ(Vars()->f_PowerGlow, want);
    for (MDF_tdst_Modifier* m : glows_) {
      EXPECT_EQ(GlowParam(m), want);
      EXPECT_FALSE(Inactive(m));
    }
  }
  Tarvek_fn_FadePowerGlow(hero_);  // 0.5 s
  EXPECT_EQ(Vars()->f_PowerGlow, 0.0f);
  for (MDF_tdst_Modifier* m : glows_) {
    EXPECT_EQ(GlowParam(m), 0.0f);
    EXPECT_TRUE(Inactive(m));
  }
  // At 0 nothing more is written.
  for (MDF_tdst_Modifier* m : glows_) m->ul_Flags = 0;
  // The flags were cleared by hand, so modifiers still active after this call show that it left
  // them alone.
  Tarvek_fn_FadePowerGlow(hero_);
  for (MDF_tdst_Modifier* m : glows_) EXPECT_FALSE(Inactive(m));
}

TEST_F(TarvekBody, StopPowerGlowAtOnce) {
  Vars()->f_PowerGlow = 0.6f;
  // New modifiers are zeroed, so the parameter needs a value for the write of 0 to show.
  for (MDF_tdst_Modifier* m : glows_) static_cast<MDF_tdst_Overlay*>(m->p_Data.get())->af_Param[10] = 0.6f;
  Tarvek_fn_StopPowerGlow(hero_);
  EXPECT_EQ(Vars()->f_PowerGlow, 0.0f);
  for (MDF_tdst_Modifier* m : glows_) {
    EXPECT_EQ(GlowParam(m), 0.0f);
    EXPECT_TRUE(Inactive(m));
  }
}

}  // namespace

}  // namespace tarvek_body_test

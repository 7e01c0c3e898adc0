// The hero in the demo's combat world, run in-process at 1/60 s through the
// pad: the time power button draws the sword, the attack button then
// enters the fight with the sword's combo, and in the fight the time power
// button strikes with the side weapon; a hurt lowers his life and the
// heads-up display's life gauge with it; a deadly blow plays his death and
// opens the game-over page, whose Retry restarts the combat world at its
// start with his life whole and his weapons.
#include <gtest/gtest.h>

#include "ai/library/ai_act.h"
#include "demo_fight_run.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hurt.h"
#include "models/managers/game_interface/game_interface.h"

namespace demo_fight_hero_test {

namespace {

class DemoFightHero : public demofight::DemoFightRun {
 protected:
  // The button held for a few frames, then let go.
  void Press(u8 button, i32 frames = 3) {
    input_.JoyButton(pad_, button, true);
    Frames(frames);
    input_.JoyButton(pad_, button, false);
  }
  // Frames until the hero's action is the one given, at most n.
  bool UntilAction(i32 action, i32 n) {
    return FramesUntil(n, [&] { return AI_EvalFunc_ACTGetAction_C(hero_) == action; });
  }
  // A blow of the damage with the front hurt; whether it killed.
  bool Hurt(float damage) {
    i32 dead = 0;
    Tarvek_TakeDamage(hero_, damage, tarvek_hurt::kNoAction, kDeath, &dead);
    return dead != 0;
  }
  i32 HudLife() const {
    return MOD_GetInt(hud_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), gim::kLife);
  }

  static constexpr i32 kCombo = 598, kSideStrike = 569, kStance = 450, kDeath = 405, kFight = 10;
};

TEST_F(DemoFightHero, TheSwordDrawnTheAttackButtonSwingsItAndTheTimePowerButtonStrikesWithTheSideWeapon) {
  StartInTheFight();
  const size_t mark = LogMark();
  ASSERT_NE(Hero()->b_SwordEnabled, 0);
  ASSERT_NE(Hero()->b_TimePowersEnabled, 0);
  // The time power button draws the sword.
  Press(3);
  EXPECT_TRUE(FramesUntil(10, [&] { return Hero()->b_SwordDrawn != 0; }));
  Frames(40);
  EXPECT_EQ(Hero()->i_Behaviour, 3);
  // With the sword drawn the attack button enters the fight: the stance,
  // then the combo's first strike, which plays out back to the stance.
  Press(2);
  ASSERT_TRUE(UntilAction(kCombo, 30)) << AI_EvalFunc_ACTGetAction_C(hero_);
  EXPECT_EQ(Hero()->i_Behaviour, kFight);
  EXPECT_TRUE(FramesUntil(120, [&] { return AI_EvalFunc_ACTGetAction_C(hero_) == kStance; }));
  // In the stance the time power button strikes with the side weapon.
  Frames(40);
  Press(3);
  EXPECT_TRUE(UntilAction(kSideStrike, 30)) << AI_EvalFunc_ACTGetAction_C(hero_);
  Frames(60);
  ExpectNoErrorLineSince(mark);
}

TEST_F(DemoFightHero, AHurtLowersTheLifeGaugeAndADeadlyBlowEndsInTheGameOverPageWhoseRetryRestartsTheFight) {
  StartInTheFight();
  ASSERT_NE(hud_, nullptr);
  const size_t mark = LogMark();
  Frames(120);
  const i32 full = Hero()->i_Health;
  ASSERT_GT(full, 30);
  EXPECT_EQ(HudLife(), full);
  EXPECT_FALSE(Hurt(20.0f));
  Frames(2);
  EXPECT_EQ(Hero()->i_Health, full - 20);
  EXPECT_EQ(HudLife(), full - 20);

  // The deadly blow: the death plays, then the game-over page opens.
  EXPECT_TRUE(Hurt(1000.0f));
  EXPECT_TRUE(UntilAction(kDeath, 10));
  ASSERT_TRUE(FramesUntil(600, [&] { return GameOverShown(); }));

  // Retry, as the front end's button sends it: the combat world again, the
  // hero at its start, whole and armed.
  const i32 resetsBefore = resets_;
  PCMenu_SendRetry();
  ASSERT_TRUE(FramesUntil(600, [&] { return resets_ > resetsBefore && InTheFight(); }));
  Frames(60);
  hero_ = Keyed(tools::kDemoTarvek);
  EXPECT_FALSE(IGM_IsPageShown());
  const MATH_tdst_Vector at = Position(hero_);
  EXPECT_NEAR(at.x, tools::kDemoFightStartAt[0], 0.1f);
  EXPECT_NEAR(at.y, tools::kDemoFightStartAt[1], 0.1f);
  EXPECT_NEAR(at.z, tools::kDemoFightStartAt[2], 0.1f);
  EXPECT_EQ(Hero()->i_Health, full);
  EXPECT_NE(Hero()->b_SwordEnabled, 0);
  EXPECT_EQ(Hero()->i_Behaviour, 3);
  ExpectNoErrorLineSince(mark);
}

}  // namespace

}  // namespace demo_fight_hero_test

// The lever of the demo world, run in-process through the game step with the
// game's link table and a scripted pad on player 0: the hub, the lever and
// the effect trigger start with the world; the pad walks the hero up to the
// lever's arm, button 5 takes hold of it, the stick pushes it round to its
// limit, where it switches the trigger on and the trigger shows the beacon;
// with nothing left to turn there, the lever's turn ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/library/ai_act.h"
#include "demo/demo_global.h"
#include "demo/demo_lever.h"
#include "demo_hero_world.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "models/mechanisms/io_effect_trigger/io_effect_trigger.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/mechanisms/io_target_list/io_target_list.h"

namespace demo_lever_test {

namespace {

using demohero::DemoHeroWorld;

class DemoLever : public DemoHeroWorld {
 protected:
  void Start() {
    hero_ = DemoHeroWorld::Start();
    ASSERT_NE(hero_, nullptr);
    v_ = Tarvek_Vars(Instance(hero_));
    ASSERT_NE(v_, nullptr);
    hub_ = Loaded(tools::kDemoHub);
    lever_ = Loaded(tools::kDemoLever);
    trigger_ = Loaded(tools::kDemoLeverTrigger);
    beacon_ = Loaded(tools::kDemoBeacon);
    ASSERT_NE(hub_, nullptr);
    ASSERT_NE(lever_, nullptr);
    ASSERT_NE(trigger_, nullptr);
    ASSERT_NE(beacon_, nullptr);
  }
  u8* Lever() { return IO_RotatingLever_Vars(Instance(lever_)); }
  u8* Hub() { return IO_ListenerHub_Vars(Instance(hub_)); }
  u8* Trigger() { return IO_EffectTrigger_Vars(Instance(trigger_)); }
  bool Shown(OBJ_tdst_GameObject* o) const { return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) == 0; }
  // The stick pushed along the hero's sight (the view's forward is -y, its
  // right -x).
  void PushAlongSight(float ratio) {
    const MATH_tdst_Vector s = Sight(hero_);
    Stick(-s.x * ratio, -s.y * ratio);
  }
  void Button5(bool down) { input_.JoyButton(pad_, 5, down); }

  OBJ_tdst_GameObject* hero_ = nullptr;
  Tarvek_tdst_Vars* v_ = nullptr;
  OBJ_tdst_GameObject* hub_ = nullptr;
  OBJ_tdst_GameObject* lever_ = nullptr;
  OBJ_tdst_GameObject* trigger_ = nullptr;
  OBJ_tdst_GameObject* beacon_ = nullptr;
};

// The world's start-up: the hub switched on in the game state, the lever
// registered with it as a lever (type 2) under its key, its limits in
// radians and its one target; the trigger prepared (the beacon hidden),
// neither running nor fired.
TEST_F(DemoLever, TheHubTheLeverAndTheTriggerStartWithTheWorld) {
  Start();
  ASSERT_NE(GameState(), nullptr);
  EXPECT_EQ(MOD_GetInt(GameState(), IOHUB_C_GsHubEnabled), 1);
  ASSERT_NE(Hub(), nullptr);
  EXPECT_EQ(MOD_GetInt(Hub(), IOHUB_C_ObjectCount), 1);
  i32 type = 0;
  IO_ListenerHub_GetObjectType(hub_, &type, lever_);
  EXPECT_EQ(type, IOLEVER_C_HubType);
  OBJ_tdst_GameObject* keyed = nullptr;
  IO_ListenerHub_LookupKey(hub_, &keyed, tools::kDemoLeverKey);
  EXPECT_EQ(keyed, lever_);
  ASSERT_NE(Lever(), nullptr);
  const float limit = tools::kDemoLeverLimit * IOLEVER_C_DegToRad;
  EXPECT_FLOAT_EQ(MOD_GetFloat(Lever(), IOLEVER_C_LimitA), limit);
  EXPECT_FLOAT_EQ(MOD_GetFloat(Lever(), IOLEVER_C_LimitB), -limit);
  EXPECT_EQ(MOD_GetInt(Lever(), IOLEVER_C_Flags), 0);
  EXPECT_EQ(MOD_GetInt(Lever(), IOTARGET_C_TargetCount), 1);
  EXPECT_FLOAT_EQ(MOD_GetFloat(Lever(), IOLEVER_C_Angle), 0.0f);
  ASSERT_NE(Trigger(), nullptr);
  // The lever and the beacon are drawn objects; the beacon hidden.
  EXPECT_NE(lever_->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu, 0u);
  EXPECT_NE(beacon_->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu, 0u);
  EXPECT_FALSE(Shown(beacon_));
  EXPECT_EQ(MOD_GetInt(Trigger(), IOFX_C_Running), 0);
  EXPECT_EQ(MOD_GetInt(Trigger(), IOFX_C_Fired), 0);
}

// Button 5 at the start, the arm 1.2 m ahead, takes hold of nothing. The
// stick walks the hero toward the arm; button 5 there takes hold of the
// lever: the hero stands 0.6 m short of the arm's hold point, facing it.
// Pushed along the hero's sight the lever turns 0.75 rad/s (the hero
// carried round beside its arm) up to its limit, where its target, the
// trigger, fires: the beacon shows. At the limit the push no longer turns
// it; letting go of button 5 returns the hero to its ground movement.
TEST_F(DemoLever, TheHeroWalksToTheLeverTurnsItAndTheBeaconShows) {
  Start();
  const float limit = tools::kDemoLeverLimit * IOLEVER_C_DegToRad;
  const MATH_tdst_Vector pivot{tools::kDemoLeverPosition[0], tools::kDemoLeverPosition[1], tools::kDemoLeverPosition[2]};
  const MATH_tdst_Vector hold{pivot.x - tools::kDemoLeverHold, pivot.y, pivot.z};
  // Out of reach.
  Button5(true);
  Frame();
  Button5(false);
  Frame();
  EXPECT_EQ(v_->i_Behaviour, 3);
  EXPECT_EQ(v_->o_InteractionObject.Get(), nullptr);
  EXPECT_EQ(MOD_GetInt(Lever(), IOLEVER_C_Flags), 0);
  // The walk: 25 frames of stick, then the hero stops short of the arm.
  for (int frame = 0; frame < 40; ++frame) {
    Stick(0.0f, frame < 25 ? 0.6f : 0.0f);
    Frame();
    EXPECT_EQ(v_->i_Behaviour, 3) << frame;
  }
  const MATH_tdst_Vector walked = Position(hero_);
  EXPECT_LT(walked.y, tools::kDemoTarvekPosition[1] - 0.4f);
  EXPECT_GT(walked.y, hold.y + 0.5f);
  // Hold.
  Button5(true);
  int held = -1;
  for (int frame = 0; frame < 3 && held < 0; ++frame) {
    Frame();
    if (v_->i_Behaviour == 25) held = frame;
  }
  ASSERT_EQ(held, 0);
  EXPECT_EQ(v_->i_SubState, 2503);
  EXPECT_EQ(v_->o_InteractionObject.Get(), lever_);
  EXPECT_EQ(MOD_GetInt(Lever(), IOLEVER_C_Flags), IOLEVER_C_FlagInUse);
  Frame();
  MATH_tdst_Vector p = Position(hero_);
  EXPECT_NEAR(p.x, hold.x, 1e-3f);
  EXPECT_NEAR(p.y, hold.y + 0.6f, 1e-3f);
  EXPECT_NEAR(Sight(hero_).y, -1.0f, 1e-4f);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(hero_), 277);
  // Push.
  const float radius = std::sqrt(tools::kDemoLeverHold * tools::kDemoLeverHold + 0.36f);
  float last = MOD_GetFloat(Lever(), IOLEVER_C_Angle);
  int reached = -1, shown = -1, still = -1;
  for (int frame = 0; frame < 90; ++frame) {
    SCOPED_TRACE(frame);
    PushAlongSight(1.0f);
    Frame();
    const float angle = MOD_GetFloat(Lever(), IOLEVER_C_Angle);
    p = Position(hero_);
    EXPECT_NEAR(std::hypot(p.x - pivot.x, p.y - pivot.y), radius, 1e-3f);
    if (reached < 0) {
      EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(hero_), 278);
      if (angle > -limit) { EXPECT_NEAR(angle - last, -0.75f * kFrame * 1e-6f, 1e-4f); }
      if (MOD_GetInt(Lever(), IOLEVER_C_Flags) & IOLEVER_C_FlagAtLimitB) reached = frame;
    } else if (frame > reached + 1) {
      EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(hero_), 277);
    }
    // Turning while it turns; at the limit nothing is left to turn and the
    // turn ends (its state 2 told to the targets) though the push goes on.
    const bool turning = (MOD_GetInt(Lever(), IOLEVER_C_Flags) & IOLEVER_C_FlagTurning) != 0;
    if (reached < 0) {
      EXPECT_TRUE(turning);
    }
    if (reached >= 0 && still < 0 && !turning) still = frame;
    if (still >= 0) {
      EXPECT_FALSE(turning);
    }
    if (reached < 0) { EXPECT_FALSE(Shown(beacon_)); }
    if (shown < 0 && Shown(beacon_)) shown = frame;
    EXPECT_GE(angle, -limit);
    last = angle;
  }
  // 0.5236 rad at 0.0125 a frame.
  EXPECT_EQ(reached, 41);
  EXPECT_FLOAT_EQ(MOD_GetFloat(Lever(), IOLEVER_C_Angle), -limit);
  EXPECT_EQ(shown, reached + 1);
  EXPECT_GE(still, reached);
  EXPECT_LE(still, reached + 2);
  EXPECT_EQ(MOD_GetInt(Trigger(), IOFX_C_Fired), 1);
  // Let go.
  Stick(0.0f, 0.0f);
  Button5(false);
  Frame();
  EXPECT_EQ(v_->i_Behaviour, 3);
  EXPECT_EQ(v_->o_InteractionObject.Get(), nullptr);
  EXPECT_EQ(MOD_GetInt(Lever(), IOLEVER_C_Flags) & (IOLEVER_C_FlagInUse | IOLEVER_C_FlagTurning), 0);
  for (int frame = 0; frame < 30; ++frame) Frame();
  EXPECT_TRUE(Shown(beacon_));
  EXPECT_FLOAT_EQ(MOD_GetFloat(Lever(), IOLEVER_C_Angle), -limit);
}

// Re-initialising the world (as a retry does) starts the three again: the
// hub holds the lever once, its limits are converted once, the trigger is
// prepared again; over several re-initialisations nothing piles up.
TEST_F(DemoLever, AReinitialisedWorldStartsTheLeverAgain) {
  Start();
  const float limit = tools::kDemoLeverLimit * IOLEVER_C_DegToRad;
  MOD_SetFloat(Lever(), IOLEVER_C_Angle, -limit);
  IO_EffectTrigger_Activate(trigger_);
  Frame();
  ASSERT_TRUE(Shown(beacon_));
  for (int reset = 0; reset < 3; ++reset) {
    SCOPED_TRACE(reset);
    WOR_gb_ResetRequest = 1;
    ENG_gb_LoopRunning = 1;
    ENG_ApplyWorldListChanges();
    ENG_gb_LoopRunning = 0;
    WOR_gb_ResetRequest = 0;
    Frame();
    Frame();
    ASSERT_EQ(Loaded(tools::kDemoLever), lever_);
    EXPECT_EQ(MOD_GetInt(Hub(), IOHUB_C_ObjectCount), 1);
    OBJ_tdst_GameObject* keyed = nullptr;
    IO_ListenerHub_LookupKey(hub_, &keyed, tools::kDemoLeverKey);
    EXPECT_EQ(keyed, lever_);
    EXPECT_FLOAT_EQ(MOD_GetFloat(Lever(), IOLEVER_C_LimitA), limit);
    EXPECT_FLOAT_EQ(MOD_GetFloat(Lever(), IOLEVER_C_LimitB), -limit);
    EXPECT_FALSE(Shown(beacon_));
    EXPECT_EQ(MOD_GetInt(Trigger(), IOFX_C_Fired), 0);
  }
}

}  // namespace

}  // namespace demo_lever_test

// The mechanisms world's lever, played through the pad at a fixed 1/60 s:
// the hero walks up to the arm, takes hold of it and pushes it round to its
// limit, where the beacon shows.
#include <gtest/gtest.h>

#include <cmath>

#include "demo/demo_first_room.h"
#include "demo/demo_lever.h"
#include "demo_mech_run.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"

namespace demo_mech_switches_test {

namespace {

using demomech::DemoMechRun;

class DemoMechSwitches : public DemoMechRun {
 protected:
  static bool Shown(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) == 0; }
  // The stick pushed along the hero's sight (the view's forward is -y, its
  // right -x).
  void PushAlongSight(float ratio) {
    const MATH_tdst_Vector s = Sight(hero_);
    Stick(-s.x * ratio, -s.y * ratio);
  }
};

// From where the first room's hero starts, the stick walks him up short of
// the arm; button 5 takes hold; pushed on, the lever turns to its limit and
// no further, and the beacon shows. Let go, the hero walks again.
TEST_F(DemoMechSwitches, TheLeverTurnedToItsLimitShowsTheBeacon) {
  ASSERT_NO_FATAL_FAILURE(StartInTheWorld(true));
  OBJ_tdst_GameObject* lever = Keyed(tools::kDemoLever);
  OBJ_tdst_GameObject* beacon = Keyed(tools::kDemoBeacon);
  ASSERT_TRUE(InContainer(lever));
  ASSERT_TRUE(InContainer(beacon));
  u8* vars = IO_RotatingLever_Vars(lever->pst_Behaviour->pst_AIInstance.get());
  ASSERT_NE(vars, nullptr);
  EXPECT_FALSE(Shown(beacon));
  const float at[3] = {tools::kDemoTarvekPosition[0], tools::kDemoTarvekPosition[1] - 1.0f, 0.0f};
  PlaceBefore(at, 1.0f);
  for (int frame = 0; frame < 40; ++frame) {
    Stick(0.0f, frame < 25 ? 0.6f : 0.0f);
    Frames(1);
  }
  Button(5, true);
  ASSERT_TRUE(FramesUntil(3, [&] { return Hero()->i_Behaviour == 25; }));
  EXPECT_EQ(Hero()->o_InteractionObject.Get(), lever);
  const float limit = tools::kDemoLeverLimit * IOLEVER_C_DegToRad;
  int reached = -1;
  for (int frame = 0; frame < 120; ++frame) {
    PushAlongSight(1.0f);
    Frames(1);
    EXPECT_GE(MOD_GetFloat(vars, IOLEVER_C_Angle), -limit);
    if (reached < 0 && (MOD_GetInt(vars, IOLEVER_C_Flags) & IOLEVER_C_FlagAtLimitB)) reached = frame;
  }
  ASSERT_GE(reached, 0);
  EXPECT_FLOAT_EQ(MOD_GetFloat(vars, IOLEVER_C_Angle), -limit);
  EXPECT_TRUE(Shown(beacon));
  Stick(0.0f, 0.0f);
  Button(5, false);
  ASSERT_TRUE(FramesUntil(5, [&] { return Hero()->i_Behaviour == 3; }));
  EXPECT_EQ(Hero()->o_InteractionObject.Get(), nullptr);
}

}  // namespace

}  // namespace demo_mech_switches_test

// The mechanisms world's hazards and healing, played through the pad at a
// fixed 1/60 s: the hurt zone on the hero's way down the hall.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "demo/demo_mech_parts.h"
#include "demo_mech_run.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace demo_mech_hazards_test {

namespace {

using demomech::DemoMechRun;

class DemoMechHazards : public DemoMechRun {
 protected:
  i32 Health() { return Hero()->i_Health; }
  bool Inside(const float* at, const float* half) {
    const MATH_tdst_Vector p = Position(hero_);
    return std::fabs(p.x - at[0]) < half[0] && std::fabs(p.y - at[1]) < half[1];
  }
};

// The hero walks forward into the red patch and lets go of the stick when it
// hits him: he is knocked, loses the zone's amount and stands again inside
// it; one period after the first hit the second comes, not before. Once he
// has walked out of it, nothing more.
TEST_F(DemoMechHazards, TheHurtZoneHitsTheHeroOnceAPeriodWhileHeStandsInIt) {
  ASSERT_NO_FATAL_FAILURE(StartInTheWorld(true));
  const i32 full = Health();
  ASSERT_GT(full, 30);
  const float* at = tools::kDemoMechHurtAt;
  const float* half = tools::kDemoMechHurtHalf;
  PlaceBefore(at, 2.5f);
  const i32 period = static_cast<i32>(tools::kDemoMechHurtPeriod * 60.0f);
  const i32 amount = static_cast<i32>(tools::kDemoMechHurtAmount);
  int frame = 0;
  for (; frame < 120 && Health() == full; ++frame) {
    Stick(0.0f, 1.0f);
    Frames(1);
  }
  Stick(0.0f, 0.0f);
  ASSERT_LT(frame, 120);
  EXPECT_EQ(Health(), full - amount);
  EXPECT_TRUE(Inside(at, half));
  for (frame = 1; frame < 2 * period && Health() == full - amount; ++frame) Frames(1);
  EXPECT_GE(frame, period - 1);
  EXPECT_LE(frame, period + 6);
  EXPECT_EQ(Health(), full - 2 * amount);
  EXPECT_TRUE(Inside(at, half));
  // He stands again and walks on, out of it: nothing more.
  ASSERT_TRUE(FramesUntil(120, [&] { return Hero()->i_Behaviour == 3; }));
  for (frame = 0; frame < 120 && Inside(at, half); ++frame) {
    Stick(0.0f, 1.0f);
    Frames(1);
  }
  ASSERT_LT(frame, 120);
  Frames(20);
  Stick(0.0f, 0.0f);
  const i32 left = Health();
  EXPECT_FALSE(Inside(at, half));
  Frames(3 * period);
  EXPECT_EQ(Health(), left);
}

}  // namespace

}  // namespace demo_mech_hazards_test

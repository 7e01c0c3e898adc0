// The mechanisms world's hazards and healing, played through the pad at a
// fixed 1/60 s: the hurt zone, the power source and the crumbling floor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "demo/demo_mech_parts.h"
#include "demo_mech_run.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/mechanisms/io_crumbling_floor/io_crumbling_floor.h"
#include "demo/demo_mech.h"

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

// The hero, short of health, walks up to the source's front and holds the
// button: he heals a step at each loop while he holds it and health is
// short, up to his maximum; let go, he walks on.
TEST_F(DemoMechHazards, ThePowerSourceHealsTheHeroWhileHeHoldsTheButton) {
  ASSERT_NO_FATAL_FAILURE(StartInTheWorld(true));
  const i32 max = Hero()->i_MaxHealth;
  ASSERT_GT(max, 80);
  Hero()->i_Health = max - 70;
  const float* at = tools::kDemoMechPowerAt;
  PlaceBefore(at, 2.2f);
  const float front = at[1] + tools::kDemoMechPowerHalf[1];
  int frame = 0;
  for (; frame < 120 && Position(hero_).y > front + 0.6f; ++frame) {
    Stick(0.0f, 1.0f);
    Frames(1);
  }
  ASSERT_LT(frame, 120);
  Stick(0.0f, 0.0f);
  Frames(10);
  EXPECT_EQ(Hero()->i_Health, max - 70);
  // Held: the health rises in steps, never past the maximum.
  Button(5, true);
  std::vector<i32> steps{Hero()->i_Health};
  for (frame = 0; frame < 600 && Hero()->i_Health < max; ++frame) {
    Frames(1);
    if (Hero()->i_Health != steps.back()) steps.push_back(Hero()->i_Health);
  }
  Button(5, false);
  ASSERT_LT(frame, 600);
  EXPECT_EQ(steps, (std::vector<i32>{max - 70, max - 40, max - 10, max}));
  // Let go: the healing ends and the hero moves again.
  ASSERT_TRUE(FramesUntil(120, [&] { return Hero()->i_Behaviour == 3; }));
  const MATH_tdst_Vector before = Position(hero_);
  Stick(1.0f, 0.0f);
  Frames(40);
  Stick(0.0f, 0.0f);
  EXPECT_GT(std::fabs(Position(hero_).x - before.x), 0.5f);
  EXPECT_EQ(Hero()->i_Health, max);
}

// The world's start-up: one group per tile, each armed.
TEST_F(DemoMechHazards, TheCrumblingFloorStartsWithEveryTileArmed) {
  ASSERT_NO_FATAL_FAILURE(StartInTheWorld(true));
  OBJ_tdst_GameObject* floor = Keyed(tools::kDemoMechCrumbleKeys.object);
  ASSERT_TRUE(InContainer(floor));
  u8* v = VarsOf(floor);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(MOD_GetInt(v, IOCRUMBLE_C_GroupCount), static_cast<i32>(tools::kDemoMechTiles));
  for (u32 g = 0; g < tools::kDemoMechTiles; ++g) {
    EXPECT_EQ(MOD_GetInt(v, IOCRUMBLE_At(IOCRUMBLE_C_GroupStates, g)) & IOCRUMBLE_C_StateMask, IOCRUMBLE_C_Armed);
    EXPECT_EQ(MOD_GetInt(v, IOCRUMBLE_At(IOCRUMBLE_C_PieceCounts, g)), 1);
  }
}

// Standing on the first tile, the hero starts it crumbling: the other
// tiles stay armed; past the delay it falls into the gap with him on it,
// and is hidden once landed.
TEST_F(DemoMechHazards, TheHeroStandingOnACrumblingTileFallsWithIt) {
  ASSERT_NO_FATAL_FAILURE(StartInTheWorld(true));
  u8* v = VarsOf(Keyed(tools::kDemoMechCrumbleKeys.object));
  ASSERT_NE(v, nullptr);
  const auto state = [&](u32 g) {
    return MOD_GetInt(v, IOCRUMBLE_At(IOCRUMBLE_C_GroupStates, g)) & IOCRUMBLE_C_StateMask;
  };
  OBJ_tdst_GameObject* tile = Keyed(tools::kDemoMechTileFirst);
  const float first[3] = {tools::kDemoMechGapCentre[0],
                          tools::kDemoMechGapCentre[1] + tools::kDemoMechGapHalf[1] - tools::kDemoMechTileHalf, 0.0f};
  PlaceBefore(first, 0.0f);
  EXPECT_EQ(state(0), IOCRUMBLE_C_Crumbling);
  EXPECT_EQ(state(1), IOCRUMBLE_C_Armed);
  EXPECT_EQ(state(2), IOCRUMBLE_C_Armed);
  // Within the delay it holds.
  Frames(static_cast<int>(tools::kDemoMechCrumbleDelay * 60.0f) - 10);
  EXPECT_EQ(state(0), IOCRUMBLE_C_Crumbling);
  EXPECT_NEAR(Position(hero_).z, tools::kDemoMechFloorCentre[2], 0.05f);
  Frames(60);
  EXPECT_LT(Position(hero_).z, tools::kDemoMechFloorCentre[2] - 1.0f);
  EXPECT_LT(Position(tile).z, tools::kDemoMechFloorCentre[2] - 1.0f);
  ASSERT_TRUE(FramesUntil(600, [&] { return state(0) == IOCRUMBLE_C_Done; }));
  EXPECT_NE(tile->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  EXPECT_EQ(state(1), IOCRUMBLE_C_Armed);
}

}  // namespace

}  // namespace demo_mech_hazards_test

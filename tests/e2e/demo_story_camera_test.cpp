// The story world's camera zones, run in-process with the pad: in the
// standard zone the game's camera settles at the hero plus the zone's
// offset; walked into the reference zone, which overlaps it with a higher
// priority, the camera takes that zone and settles on the line from its
// waypoint through the hero, a little beyond him; walked back out, the
// standard zone is the camera's again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "demo/demo_camera.h"
#include "demo_story_run.h"
#include "models/camera/camera/camera.h"

namespace demo_story_camera_test {

namespace {

class DemoStoryCamera : public demotest::DemoStoryRun {
 protected:
  OBJ_tdst_GameObject* Camera() const { return Keyed(tools::kDemoMainCamera); }
  OBJ_tdst_GameObject* CurrentZone() const {
    return CAM_Main_Vars(Camera()->pst_Behaviour->pst_AIInstance.get())->mo_CurrentZone.Get();
  }
  // The pad walks the hero along +Y or -Y until his y passes `to`, then
  // lets go; a few seconds for the camera to settle.
  void WalkTo(float to) {
    const float along = Position(hero_).y < to ? 1.0f : -1.0f;
    ASSERT_TRUE(FramesUntil(600, [&] {
      Steer(0.0f, along, 0.6f);
      return (Position(hero_).y - to) * along > 0.0f;
    }));
    Stick(0.0f, 0.0f);
    Frames(300);
  }
  static float Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }
  // Where the standard zone puts the camera: the hero plus its offset.
  MATH_tdst_Vector StandardPlace() const {
    const MATH_tdst_Vector a = Position(hero_);
    const float* o = tools::kDemoStoryStandardOffset;
    return {a.x + o[0], a.y + o[1], a.z + o[2]};
  }
  // Where the reference zone puts it: on the horizontal line from the
  // waypoint W through the hero A, (|WA| + 0.5) from W within 5-15 m, at the
  // hero's height, plus its offset.
  MATH_tdst_Vector ReferencePlace() const {
    const MATH_tdst_Vector a = Position(hero_);
    const float* w = tools::kDemoStoryReferencePointAt;
    const float dx = a.x - w[0], dy = a.y - w[1], n = std::hypot(dx, dy);
    const float l = std::clamp(n + 0.5f, 5.0f, 15.0f);
    const float* o = tools::kDemoStoryReferenceOffset;
    return {w[0] + dx / n * l + o[0], w[1] + dy / n * l + o[1], a.z + o[2]};
  }
  // The camera looks at the hero (its sight toward him, from above).
  bool LooksAtTheHero() const {
    MATH_tdst_Vector sight{}, c = Position(Camera()), a = Position(hero_);
    AI_EvalFunc_OBJGetSight_C(Camera(), &sight);
    const float dx = a.x - c.x, dy = a.y - c.y, n = std::hypot(dx, dy);
    return n > 0.0f && (sight.x * dx + sight.y * dy) / n > 0.9f * std::hypot(sight.x, sight.y);
  }
};

TEST_F(DemoStoryCamera, EachZoneFramesTheHeroAndTheHigherPriorityZoneTakesOver) {
  ASSERT_NO_FATAL_FAILURE(StartInTheStoryWorld());
  OBJ_tdst_GameObject* standard = Keyed(tools::kDemoStoryStandardZone);
  OBJ_tdst_GameObject* reference = Keyed(tools::kDemoStoryReferenceZone);
  ASSERT_NE(standard, nullptr);
  ASSERT_NE(reference, nullptr);
  Frames(300);
  EXPECT_EQ(CurrentZone(), standard);
  EXPECT_LT(Distance(Position(Camera()), StandardPlace()), 0.1f);
  EXPECT_TRUE(LooksAtTheHero());

  // Into the overlap and on into the reference zone alone.
  ASSERT_NO_FATAL_FAILURE(WalkTo(-7.0f));
  EXPECT_EQ(CurrentZone(), reference);
  ASSERT_NO_FATAL_FAILURE(WalkTo(-3.5f));
  EXPECT_EQ(CurrentZone(), reference);
  // Its follower leaves an axis alone within ten steps of its rate.
  EXPECT_LT(Distance(Position(Camera()), ReferencePlace()), 10.0f * tools::kDemoStoryFollowRate / 60.0f + 0.01f);
  EXPECT_TRUE(LooksAtTheHero());

  // Back into the standard zone alone.
  ASSERT_NO_FATAL_FAILURE(WalkTo(-9.5f));
  EXPECT_EQ(CurrentZone(), standard);
  EXPECT_LT(Distance(Position(Camera()), StandardPlace()), 0.1f);
}

}  // namespace

}  // namespace demo_story_camera_test

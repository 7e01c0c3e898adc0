// The demo world through the game's camera: view 0 follows the main camera,
// which the free-camera zone around the hero's start places beside the hero
// at the zone's trajectory distance and keeps there as he walks; the game's
// own screenshot shows the hero in the middle of the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/interp/ai_records.h"
#include "ai/library/ai_obj.h"
#include "demo/demo_camera.h"
#include "demo/demo_tree.h"
#include "demo_hero_world.h"
#include "engine/world/world.h"
#include "models/camera/camera.h"
#include "models/camera_zone/camera_zone.h"
#include "support/bmp_image.h"
#include "support/demo_run.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace demo_camera_test {

namespace {

using V = MATH_tdst_Vector;

float Flat(V a, V b) { return std::hypot(a.x - b.x, a.y - b.y); }
float Dist(V a, V b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

class DemoCamera : public demohero::DemoHeroWorld {
 protected:
  DemoCamera() { fixedView_ = false; }
  CAM_Main_tdst_Vars* Vars(OBJ_tdst_GameObject* camera) { return CAM_Main_Vars(Instance(camera)); }
};

TEST_F(DemoCamera, TheViewFollowsTheHeroAtTheZonesDistance) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  OBJ_tdst_GameObject* camera = Loaded(tools::kDemoMainCamera);
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(Vars(camera), nullptr);
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_NE(WOR_gpst_CurrentWorld, nullptr);
  EXPECT_EQ(WOR_gpst_CurrentWorld->dst_View[0].pst_Follow, camera);
  EXPECT_EQ(Vars(camera)->mo_CurrentZone.Get(), Loaded(tools::kDemoCameraZone));
  // Standing still: the camera beside the hero, 8 m plus the trajectory
  // distance in use from him horizontally, the distance within the zone's.
  const float traj = Vars(camera)->mf_TrajDistance;
  EXPECT_GE(traj, tools::kDemoCameraTrajMin);
  EXPECT_LE(traj, tools::kDemoCameraTrajMax - 0.2f);
  const V heroStart = Position(hero), cameraStart = Position(camera);
  // Where the placement puts it: 8 m plus the middle of the zone's range
  // from the aim (the hero plus the zone's look-at offset) horizontally, on
  // one of the eight sides around the hero's sight, and above the aim by the
  // zone's height shift for that distance, taken once by the side search
  // and once more by the frame that places the camera.
  const CAM_Zone_tdst_Vars* z = CAM_Zone_Vars(Instance(Loaded(tools::kDemoCameraZone)));
  ASSERT_NE(z, nullptr);
  const float middle = (tools::kDemoCameraTrajMin + tools::kDemoCameraTrajMax) / 2.0f;
  EXPECT_EQ(traj, middle);
  const V aim{heroStart.x + z->mv_LookAtOffset.x, heroStart.y + z->mv_LookAtOffset.y, heroStart.z + z->mv_LookAtOffset.z};
  EXPECT_NEAR(Flat(cameraStart, aim), 8.0f + middle, 1e-3f);
  const float lo = tools::kDemoCameraTrajMin, hi = tools::kDemoCameraTrajMax;
  const float shift = 3.0f * (traj - lo) / (hi - lo) + std::pow(1.0f / (hi - traj + z->mf_ZShiftOffset), z->mf_ZShiftExponent) -
                      std::pow(1.0f / (hi - lo + z->mf_ZShiftOffset), z->mf_ZShiftExponent);
  EXPECT_NEAR(cameraStart.z, aim.z + 2.0f * shift, 1e-3f);
  const V sight = Sight(hero);
  const float bearing = std::atan2(cameraStart.y - aim.y, cameraStart.x - aim.x) - std::atan2(sight.y, sight.x);
  const float eighths = bearing / 0.785398f;
  EXPECT_NEAR(eighths, std::nearbyint(eighths), 1e-3f);
  EXPECT_NEAR(Flat(cameraStart, heroStart), 8.0f + traj, 0.3f);
  for (float c : {cameraStart.x, cameraStart.y, cameraStart.z}) EXPECT_TRUE(std::isfinite(c));

  // The hero walks forward for a second: the camera goes with him and stays
  // within the zone's distances; once he stops it settles at that distance
  // again.
  Stick(0.0f, 1.0f);
  for (int i = 0; i < 60; ++i) {
    Frame();
    const float d = Flat(Position(camera), Position(hero));
    ASSERT_TRUE(std::isfinite(d)) << "frame " << i;
    EXPECT_GT(d, 8.0f + tools::kDemoCameraTrajMin - 0.5f) << "frame " << i;
    EXPECT_LT(d, 8.0f + tools::kDemoCameraTrajMax + 0.5f) << "frame " << i;
  }
  Stick(0.0f, 0.0f);
  for (int i = 0; i < 90; ++i) Frame();
  const V heroEnd = Position(hero), cameraEnd = Position(camera);
  const float walked = Dist(heroEnd, heroStart);
  ASSERT_GT(walked, 0.5f) << "the hero did not walk";
  EXPECT_GT(Dist(cameraEnd, cameraStart), 0.5f * walked) << "the camera stayed where it was";
  EXPECT_NEAR(Flat(cameraEnd, heroEnd), 8.0f + Vars(camera)->mf_TrajDistance, 0.3f);
}

// The camera's first frame runs the hero's visibility and field-of-view
// step on track 3: it asks for the zone from the history, and the next
// update rebuilds the zone state from it: the zone arbitration, now on the
// behaviour's track, enters the free-camera zone (the first in the
// history) and hands over to the free camera; track 3 is free again.
TEST_F(DemoCamera, TheFirstFrameTakesTheZoneFromTheHistory) {
  tools::SetDemoFixedView(false);
  OpenBytes(bigtest::ToString(tools::DemoBigfile()));
  WOR_LoadFirstWorld(BIG_FirstWorldKey());
  Frame();
  OBJ_tdst_GameObject* camera = Loaded(tools::kDemoMainCamera);
  OBJ_tdst_GameObject* zone = Loaded(tools::kDemoCameraZone);
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(Vars(camera), nullptr);
  ASSERT_NE(zone, nullptr);
  const auto track = [&](int t) {
    const AI_tdst_Function* f = Instance(camera)->apst_Tracks[t].get();
    return f ? f->ul_Key : 0u;
  };
  EXPECT_EQ(track(3), CAM_C_KeyHeroVisibilityAndFov);
  EXPECT_EQ(Vars(camera)->mi_UseZoneHistory, 1);
  EXPECT_EQ(Vars(camera)->mo_CurrentZone.Get(), nullptr);
  EXPECT_EQ(Vars(camera)->mi_HeroHidden, 0);
  EXPECT_EQ(WOR_gpst_CurrentWorld->dst_View[0].f_FieldOfView, Vars(camera)->mf_BlendedFov);
  Frame();
  EXPECT_EQ(Vars(camera)->mi_UseZoneHistory, 0);
  EXPECT_EQ(Vars(camera)->mo_CurrentZone.Get(), zone);
  EXPECT_EQ(Vars(camera)->mo_ZoneHistory[0].Get(), zone);
  EXPECT_EQ(track(2), CAM_C_KeyFreeCamera);
  EXPECT_EQ(track(3), 0u);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(Vars(camera)->mo_CurrentZone.Get(), zone);
  EXPECT_EQ(track(2), CAM_C_KeyFreeCamera);
}

// The game run headless: its screenshot shows the hero's violet around the
// middle of the picture, where the camera aims at him.
bool Violet(test::Rgb c) { return c.b > 100 && 4 * c.r < 3 * c.b && 2 * c.g < c.b; }

using DemoCameraShot = test::DemoRun;

TEST_F(DemoCameraShot, TheHeroStandsInTheMiddleOfTheView) {
  const int code = test::RunGame(dir_.path(), "", {{"TARVEK_TEST_SCREENSHOT", "60"}, {"TARVEK_TEST_FRAME_MICRO", "20000"}},
                                 test::kGameRunLimit);
  const std::string shot = dir_ / "Screenshot0000.BMP";
  ASSERT_TRUE(test::PathExists(shot)) << "exit " << code << "\n" << test::ReadFile(dir_ / "JIX.LOG");
  EXPECT_EQ(code, 0) << test::ReadFile(dir_ / "JIX.LOG");
  test::Image im;
  ASSERT_TRUE(test::DecodeBmp(test::ReadFile(shot), &im));
  // The hero's pixels: many of them, their middle within the middle third
  // of the picture across.
  long n = 0;
  double sx = 0.0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      if (Violet(im.At(x, y))) {
        ++n;
        sx += x;
      }
  ASSERT_GT(n, 200) << "no hero in the picture";
  const double mx = sx / static_cast<double>(n);
  EXPECT_GT(mx, im.width / 3.0);
  EXPECT_LT(mx, 2.0 * im.width / 3.0);
  if (HasFailure()) test::KeepScreenshots(dir_.path(), "DemoCameraShot");
}

}  // namespace

}  // namespace demo_camera_test

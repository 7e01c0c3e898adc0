// The demo world through the game's camera: view 0 follows the main camera,
// which the free-camera zone around the hero's start places beside the hero
// at the zone's trajectory distance and keeps there as he walks; the game's
// own screenshot, run headless, looks as the reviewed picture does, with the
// hero in the middle and his colour where the camera projects him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/interp/ai_records.h"
#include "ai/library/ai_obj.h"
#include "demo/demo_camera.h"
#include "demo/demo_tree.h"
#include "demo_hero_world.h"
#include "e2e/demo_camera_reference.h"
#include "engine/world/world.h"
#include "gfx/cam/camera.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_zone/camera_zone.h"
#include "support/bmp_image.h"
#include "support/demo_run.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace demo_camera_test {

namespace {

using V = MATH_tdst_Vector;

// The height above the hero's position at which his body stands in the
// picture; how far a cell's mean colour may stray from the reviewed one,
// and in how many cells.
constexpr float kHeroBodyHeight = 1.0f;
// The demo figure's head reaches 1.82 m; its top face is lit violet, its
// sides, turned from the sun, take the room's fill: a dim violet (blue the
// largest channel, between these bounds), never the black of an unlit face
// nor the bright floor behind him. How many rows the drawn top may stray from the projected middle
// of the head's top: the camera looks down on him, so that face, 0.26 m
// deep, spans some 15 rows.
constexpr float kHeroHeadTop = 1.82f, kRowSlack = 10.0f;
constexpr int kHeroSideMin = 40, kHeroSide = 100;
constexpr int kCellTolerance = 12, kCellsAllowedOff = 8;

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

// The hero's violet.
bool Violet(test::Rgb c) { return c.b > 100 && 4 * c.r < 3 * c.b && 2 * c.g < c.b; }

// The picture of the standing hero seen through the game's camera, compared
// with the reviewed one (demo_camera_reference.h): the headless game's
// screenshot after 60 frames of 20 ms, cut into cells, each cell's mean
// colour within a tolerance the software rasteriser keeps; and the hero's
// violet in the column and between the rows where the camera, run
// in-process on the same world for the same frames, projects him.
class DemoCameraPicture : public DemoCamera {
 protected:
  // The game's camera at view 0 as the renderer sets it up for a picture of
  // width x height (the view takes the matrix of the object it follows):
  // where a point of the world falls, in pixels.
  static V Project(const WOR_tdst_View& view, V point, int width, int height) {
    CAM_tdst_Camera c;
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    CAM_Init(&c);
    CAM_SetObjectMatrix(&c, OBJ_pst_GetAbsoluteMatrix(view.pst_Follow));
    c.f_FieldOfVision = view.f_FieldOfView;
    c.f_ViewportScaleX = c.f_ViewportScaleY = 1.0f;
    GDI_tdst_ViewSettings settings{};
    settings.f_Ratio = 1.0f;
    settings.f_Aspect = 1.0f;
    settings.l_AspectIndex = 2;
    CAM_ComputeProjection(&settings, &c, width, height);
    CAM_ComputeViewMatrix(&c);
    V out{};
    CAM_ProjectPoints(&out, &point, 1, &c, &c.st_InverseMatrix);
    return out;
  }
};

// The cells' mean colours of a picture, top row first.
std::vector<test::Rgb> Cells(const test::Image& im) {
  std::vector<test::Rgb> cells;
  for (int cy = 0; cy < reference::kCellsDown; ++cy)
    for (int cx = 0; cx < reference::kCellsAcross; ++cx) {
      const int x0 = cx * im.width / reference::kCellsAcross, x1 = (cx + 1) * im.width / reference::kCellsAcross;
      const int y0 = cy * im.height / reference::kCellsDown, y1 = (cy + 1) * im.height / reference::kCellsDown;
      long r = 0, g = 0, b = 0, n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const test::Rgb c = im.At(x, y);
          r += c.r;
          g += c.g;
          b += c.b;
          ++n;
        }
      test::Rgb m;
      if (n) m = {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
      cells.push_back(m);
    }
  return cells;
}

test::Rgb ReferenceCell(int cx, int cy) {
  const std::string row = reference::kRows[cy];
  const auto channel = [&](int i) { return std::stoi(row.substr(static_cast<size_t>(cx * 6 + i * 2), 2), nullptr, 16); };
  return {channel(0), channel(1), channel(2)};
}

// The reference table as the header holds it, for a new review.
std::string ReferenceText(const std::vector<test::Rgb>& cells) {
  std::string text;
  char hex[8];
  for (int cy = 0; cy < reference::kCellsDown; ++cy) {
    text += "    \"";
    for (int cx = 0; cx < reference::kCellsAcross; ++cx) {
      const test::Rgb& c = cells[static_cast<size_t>(cy * reference::kCellsAcross + cx)];
      std::snprintf(hex, sizeof hex, "%02x%02x%02x", c.r, c.g, c.b);
      text += hex;
    }
    text += "\",\n";
  }
  return text;
}

TEST_F(DemoCameraPicture, TheStandingHeroLooksAsInTheReviewedPicture) {
  // The same world in-process, for the same 60 frames of 20 ms: the view's
  // camera once it has settled beside the standing hero.
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  for (int i = 2; i < 60; ++i) Frame(20000);
  ASSERT_NE(WOR_gpst_CurrentWorld, nullptr);
  const WOR_tdst_View view = WOR_gpst_CurrentWorld->dst_View[0];
  ASSERT_EQ(view.pst_Follow, Loaded(tools::kDemoMainCamera));
  V body = Position(hero);
  body.z += kHeroBodyHeight;

  // The headless game on a fresh demo tree.
  test::TempDir dir;
  const test::RuntimeDirReset reset;
  test::PrepareDemoRun(dir);
  if (HasFatalFailure()) return;
  const int code = test::RunGame(dir.path(), "", {{"TARVEK_TEST_SCREENSHOT", "60"}, {"TARVEK_TEST_FRAME_MICRO", "20000"}},
                                 test::kGameRunLimit);
  const std::string shot = dir / "Screenshot0000.BMP";
  ASSERT_TRUE(test::PathExists(shot)) << "exit " << code << "\n" << test::ReadFile(dir / "JIX.LOG");
  EXPECT_EQ(code, 0) << test::ReadFile(dir / "JIX.LOG");
  test::Image im;
  ASSERT_TRUE(test::DecodeBmp(test::ReadFile(shot), &im));
  ASSERT_GE(im.width, reference::kCellsAcross);
  ASSERT_GE(im.height, reference::kCellsDown);
  const std::vector<test::Rgb> cells = Cells(im);
  if (const char* out = std::getenv("TARVEK_CAMERA_REFERENCE")) {
    test::WriteFile(out, ReferenceText(cells));
    test::KeepScreenshots(dir.path(), "DemoCameraPicture");
  }

  const V at = Project(view, body, im.width, im.height);
  // Every cell near the reviewed one; a few cells along the edges of what
  // is drawn may round differently.
  int off = 0, worst = 0;
  for (int cy = 0; cy < reference::kCellsDown; ++cy)
    for (int cx = 0; cx < reference::kCellsAcross; ++cx) {
      const test::Rgb a = cells[static_cast<size_t>(cy * reference::kCellsAcross + cx)], b = ReferenceCell(cx, cy);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
      if (d > kCellTolerance) ++off;
    }
  EXPECT_LE(off, kCellsAllowedOff) << "worst cell differs by " << worst << "; the hero projects at " << at.x << ", "
                                    << at.y;

  // The hero's pixels: many of them, their middle within the middle third
  // of the picture across, where the camera aims at him.
  long n = 0;
  double sx = 0.0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      if (Violet(im.At(x, y))) {
        ++n;
        sx += x;
      }
  ASSERT_GT(n, 200) << "no hero in the picture";
  EXPECT_GT(sx / static_cast<double>(n), im.width / 3.0);
  EXPECT_LT(sx / static_cast<double>(n), 2.0 * im.width / 3.0);

  // The hero's violet in the column where the camera, run in-process,
  // projects his body.
  ASSERT_GE(at.x, 3.0f);
  ASSERT_LT(at.x, static_cast<float>(im.width - 3));
  int violet = 0;
  for (int y = 0; y < im.height; ++y)
    for (int dx = -3; dx <= 3; ++dx)
      if (Violet(im.At(static_cast<int>(at.x) + dx, y))) ++violet;
  EXPECT_GE(violet, 20) << "at " << at.x;

  // And in the rows where it projects him: his feet below, the top of his
  // head above, the middle of his body between them, on his dim side.
  // The violet of that column lies between the top of his head and his
  // feet, and the top of his head falls on it.
  const V feet = Project(view, Position(hero), im.width, im.height);
  V top = Position(hero);
  top.z += kHeroHeadTop;
  const V head = Project(view, top, im.width, im.height);
  EXPECT_LT(head.y, at.y);
  EXPECT_LT(at.y, feet.y);
  ASSERT_GE(head.y, 0.0f);
  ASSERT_LT(feet.y, static_cast<float>(im.height));
  int above = 0, below = 0, nearHead = 0;
  for (int y = 0; y < im.height; ++y)
    for (int dx = -3; dx <= 3; ++dx) {
      if (!Violet(im.At(static_cast<int>(at.x) + dx, y))) continue;
      if (static_cast<float>(y) < head.y - kRowSlack) ++above;
      // His front face, lit by the fill, reaches the floor nearer the
      // camera than the middle of his feet: a few rows lower.
      if (static_cast<float>(y) > feet.y + 2 * kRowSlack) ++below;
      if (std::abs(static_cast<float>(y) - head.y) <= kRowSlack) ++nearHead;
    }
  EXPECT_EQ(above, 0) << "violet above the head, projected at row " << head.y;
  EXPECT_EQ(below, 0) << "violet below the feet, projected at row " << feet.y;
  EXPECT_GT(nearHead, 0) << "no violet at the top of the head, projected at row " << head.y;
  for (int dy = -3; dy <= 3; ++dy) {
    const test::Rgb c = im.At(static_cast<int>(at.x), static_cast<int>(at.y) + dy);
    EXPECT_LT(std::max({c.r, c.g, c.b}), kHeroSide) << "not the hero's side at row " << at.y + static_cast<float>(dy);
    EXPECT_GE(c.b, kHeroSideMin) << "the hero's side unlit at row " << at.y + static_cast<float>(dy);
    EXPECT_GT(c.b, std::max(c.r, c.g)) << "not the hero's violet at row " << at.y + static_cast<float>(dy);
  }
  if (HasFailure()) test::KeepScreenshots(dir.path(), "DemoCameraPicture");
}

}  // namespace

}  // namespace demo_camera_test

// The demo world's beam: the eye's script makes a red ribbon across the sky
// on the left of the view through the script library's effect functions.
// A headless screenshot shows its red where the middle of its segment
// projects, and the background just above and below it. A failing check
// keeps the shot beside the test log.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_tree.h"
#include "support/bmp_image.h"
#include "support/demo_run.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace demo_beam_test {

namespace {

using namespace std::chrono_literals;
using test::Image;
using test::Rgb;

bool Red(Rgb c) { return c.r > 180 && c.g < 70 && c.b < 70; }
bool Background(Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }

// Where a world point lands in a picture of w x h: the eye at
// kDemoCameraPosition looks down by kDemoCameraPitch toward -Y (screen
// right is -X), with view 0's field of vision of 1 rad across.
struct Pixel {
  float x, y;
};
Pixel Project(const float p[3], int w, int h) {
  const float c = std::cos(tools::kDemoCameraPitch), s = std::sin(tools::kDemoCameraPitch);
  const float d[3] = {p[0] - tools::kDemoCameraPosition[0], p[1] - tools::kDemoCameraPosition[1],
                      p[2] - tools::kDemoCameraPosition[2]};
  const float depth = -c * d[1] - s * d[2];
  const float right = -d[0];
  const float up = -s * d[1] + c * d[2];
  const float t = std::tan(0.5f);
  const float nx = right / (depth * t);
  const float ny = up / (depth * t * static_cast<float>(h) / static_cast<float>(w));
  return {(nx + 1.0f) * 0.5f * static_cast<float>(w), (1.0f - ny) * 0.5f * static_cast<float>(h)};
}

using DemoBeam = test::FixedViewDemoRun;

TEST_F(DemoBeam, TheRedRibbonLiesWhereItsSegmentProjects) {
  const int code = test::RunGame(dir_.path(), "",
                                 {{"TARVEK_TEST_SCREENSHOT", "60"}, {"TARVEK_TEST_FRAME_MICRO", "20000"}}, test::kGameRunLimit);
  const std::string shot = dir_ / "Screenshot0000.BMP";
  ASSERT_TRUE(test::PathExists(shot)) << "exit " << code << "\n" << test::ReadFile(dir_ / "JIX.LOG");
  EXPECT_EQ(code, 0) << test::ReadFile(dir_ / "JIX.LOG");
  Image im;
  ASSERT_TRUE(test::DecodeBmp(test::ReadFile(shot), &im));
  const float middle[3] = {(tools::kDemoBeamA[0] + tools::kDemoBeamB[0]) / 2,
                           (tools::kDemoBeamA[1] + tools::kDemoBeamB[1]) / 2,
                           (tools::kDemoBeamA[2] + tools::kDemoBeamB[2]) / 2};
  const Pixel m = Project(middle, im.width, im.height);
  const Pixel a = Project(tools::kDemoBeamA, im.width, im.height);
  const Pixel b = Project(tools::kDemoBeamB, im.width, im.height);
  ASSERT_GT(m.x, 4.0f);
  ASSERT_LT(m.y, im.height / 2.0f);
  const int mx = static_cast<int>(m.x), my = static_cast<int>(m.y);
  // The ribbon's colour at the middle and along the segment (a quarter of
  // the way in from each end), within a pixel or two.
  auto redNear = [&](float x, float y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (Red(im.At(static_cast<int>(x) + dx, static_cast<int>(y) + dy))) return true;
    return false;
  };
  EXPECT_TRUE(redNear(m.x, m.y)) << "at " << mx << "," << my;
  EXPECT_TRUE(redNear(a.x + (b.x - a.x) / 4, a.y + (b.y - a.y) / 4));
  EXPECT_TRUE(redNear(b.x + (a.x - b.x) / 4, b.y + (a.y - b.y) / 4));
  // The sky well above and just below it: the clear colour (the ribbon is
  // 0.16 m wide, about 11 pixels here; the lit top of the box stands some
  // 30 pixels below it).
  for (int dy : {-30, -20, 15})
    for (int dx : {-20, 0, 20}) EXPECT_TRUE(Background(im.At(mx + dx, my + dy))) << dx << "," << dy;
  if (HasFailure()) test::KeepScreenshots(dir_.path(), "DemoBeam");
}

}  // namespace

}  // namespace demo_beam_test

// The occlusion sample of glows and sun rays: the viewport's part of the
// screen (bounds included) and the depth read at a sample.
#include <cstdlib>
#include <string>

#include "light_fixture.h"

namespace occlusion_test {

using namespace light_test;

namespace {

class Occlusion : public LightTest {};

TEST_F(Occlusion, ScreenRectangleIsTheViewportWithinTheDisplay) {
  const struct {
    i32 x, y;
    float w, h;
    gfx_occlusion::Rect r;
  } cases[] = {
      {0, 0, 640, 480, {0, 640, 0, 480}},
      {-20, -10, 700, 500, {0, 640, 0, 480}},     // clipped to the display
      {100, 50, 200.7f, 100.9f, {100, 300, 50, 150}},  // sizes truncated
      {1, 1, 100, 100, {1, 101, 1, 101}},
      {5, 7, 640, 480, {5, 640, 7, 480}},
  };
  for (const auto& c : cases) {
    CAM_tdst_Camera& cam = dd_->st_Camera;
    cam.l_ViewportX = c.x;
    cam.l_ViewportY = c.y;
    cam.f_ViewportWidth = c.w;
    cam.f_ViewportHeight = c.h;
    const gfx_occlusion::Rect r = gfx_occlusion::ScreenRect(dd_);
    EXPECT_EQ(r.x0, c.r.x0) << c.x;
    EXPECT_EQ(r.x1, c.r.x1) << c.x;
    EXPECT_EQ(r.y0, c.r.y0) << c.x;
    EXPECT_EQ(r.y1, c.r.y1) << c.x;
  }
}

TEST_F(Occlusion, SampleIsVisibleOnTheRectangleAndNotBehindTheSceneDepth) {
  const gfx_occlusion::Rect r{10, 20, 30, 40};
  AnswerDepth(5.0f);
  const struct {
    float x, y, z;
    bool visible;
    bool read;
  } cases[] = {
      {10, 30, 5, true, true},   {20, 40, 1, true, true},  // the bounds count as inside
      {15, 35, 5.5f, false, true},                         // behind the scene depth
      {9.5f, 35, 1, false, false}, {20.5f, 35, 1, false, false},
      {15, 29.5f, 1, false, false}, {15, 40.5f, 1, false, false},
  };
  for (const auto& c : cases) {
    g_requests.clear();
    EXPECT_EQ(gfx_occlusion::Visible(dd_, r, {c.x, c.y, 0}, c.z), c.visible) << c.x << " " << c.y;
    ASSERT_EQ(g_requests.size(), c.read ? 1u : 0u) << c.x << " " << c.y;
    if (c.read) {
      EXPECT_EQ(g_requests[0].point.x, c.x);
      EXPECT_EQ(g_requests[0].point.y, c.y);
    }
  }
}

// Until a driver answers a depth read the scene depth is 0: a sample on the
// near plane shows, one just behind it is hidden.
bool OnlyTheNearPlaneShows() {
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  dd->st_Driver.Request = nullptr;
  const gfx_occlusion::Rect r{0, 640, 0, 480};
  const MATH_tdst_Vector at{10, 10, 0};
  const bool shown = gfx_occlusion::Visible(dd, r, at, 0.0f) && !gfx_occlusion::Visible(dd, r, at, 0.05f);
  GDI_DestroyDisplayData(dd);
  return shown;
}

// Earlier tests of this process set the depth, so it is read in a fresh run
// of the program.
TEST(OcclusionStart, BeforeAnyAnsweredReadOnlyTheNearPlaneShows) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(OnlyTheNearPlaneShows() ? 0 : 1), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace

}  // namespace occlusion_test

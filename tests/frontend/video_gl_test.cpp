// A movie on headless OpenGL: the decoded frame reaches the screen.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <vector>

#include "base/clock/engine_clock.h"
#include "frontend/video/video.h"
#include "gfx/gdi/gdi.h"
#include "gfx/pcrender/pc_managers.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/render_fixture.h"
#include "platform/video/movie.h"
#include "support/movie_clips.h"
#include "support/scoped_env.h"

namespace video_gl_test {

namespace {

// The display, the clip and the read-back share this size, so a pixel of the movie can be compared
// with the same pixel of the screen.
constexpr u32 kW = 640, kH = 480;

// The movie's clock. Nothing advances it here, so playback stays at time 0 and the first frame is
// the one expected.
double g_now = 0;
double Now() { return g_now; }

class VideoOnGl : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    test::GlDriverBegin();
    // OpenAL's null output, as in every test of the process (OpenAL reads
    // its list of outputs once).
    nullSound_.emplace("ALSOFT_DRIVERS", "null");
    settings_->m_Width = kW;
    settings_->m_Height = kH;
    settings_->m_Caps = GSM_kCapsPixelShader11 | GSM_kCapsVertexShader11 | (1u << 11);
    dd_ = GDI_CreateDisplayData();
    GDI_InstallPCDriver(dd_);
    // A failed assertion in SetUp keeps the test body from running, so the tests can rely on a
    // working driver.
    ASSERT_EQ(dd_->st_Driver.Init(nullptr, dd_), 0);
    PCEffectMgr::Get().m_Enabled = 0;
    mkdir((dir_ / "Video").c_str(), 0755);
    plat::MovieSetClock(Now);
  }
  // Undone from the top down: the movie stops while the device still exists, and the driver is
  // closed before its display data is destroyed.
  void TearDown() override {
    VIDEO_Stop();
    VIDEO_gst_State.playing = 0;
    VIDEO_gst_State.stopRequested = 0;
    plat::MovieSetClock(nullptr);
    dd_->st_Driver.Close(dd_);
    GDI_DestroyDisplayData(dd_);
    test::GlDriverEnd();
    RenderTest::TearDown();
  }
  gpu::Device* Dev() { return PCRender_GetRenderer()->GetDevice(); }
  std::vector<u32> Frame() { return test::ReadFrontBuffer(Dev(), kW, kH); }
  GDI_tdst_DisplayData* dd_ = nullptr;
  std::optional<test::ScopedEnv> nullSound_;
};

TEST_F(VideoOnGl, TheDecodedFrameFillsTheScreen) {
  ASSERT_TRUE(test::MakeClip(dir_ / "Video/clip.int", {.width = kW, .height = kH, .frames = 2}));
  // Played by its bare name, although the clip was written into the Video folder made in SetUp.
  ASSERT_EQ(VIDEO_PlayFile("clip.int", 0, 0), 1);
  VIDEO_Update();
  ASSERT_NE(VIDEO_gst_State.movie, nullptr);
  const std::vector<u32> f = Frame();
  const std::vector<u8> want = test::PatternFrame(kW, kH, 0);
  int close = 0;
  // Samples a coarse grid: 13 rows (8 to 452) by 16 columns (8 to 623), 208 pixels.
  for (u32 y = 8; y < kH; y += 37)
    for (u32 x = 8; x < kW; x += 41) {
      const u32 p = f[y * kW + x];
      const u8* w = &want[(y * kW + x) * 4];
      // Each colour channel may be off by up to 8, so small differences from encoding and decoding
      // pass.
      const bool near = std::abs(static_cast<int>(p & 0xFF) - w[0]) <= 8 &&
                        std::abs(static_cast<int>((p >> 8) & 0xFF) - w[1]) <= 8 &&
                        std::abs(static_cast<int>((p >> 16) & 0xFF) - w[2]) <= 8;
      close += near;
      if (!near && close < 3) printf("at %u,%u got %08x want %02x%02x%02x\n", x, y, p, w[2], w[1], w[0]);
    }
  // At least 151 of the 208 samples must match, so some stray pixels are tolerated but a blank or
  // shifted picture is not.
  EXPECT_GT(close, 150);
}

}  // namespace

}  // namespace video_gl_test

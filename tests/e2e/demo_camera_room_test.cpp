// The demo's first room through the game's camera while the player orbits
// it with the mouse and walks the hero along every wall: every frame the
// camera stands inside the room, above its floor, and (but for a moment
// while it swings round) sees the hero and the floor under his feet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/library/ai_col.h"
#include "demo/demo_camera.h"
#include "demo/demo_checkpoint.h"
#include "demo/demo_first_room.h"
#include "demo_hero_world.h"
#include "models/camera/camera/camera.h"

namespace demo_camera_room_test {
namespace {

using V = MATH_tdst_Vector;

// The room inside its walls, and its floor's height.
constexpr float kFloorZ = tools::kDemoFloorPosition[2];
constexpr float kMinX = tools::kDemoFloorPosition[0] - tools::kDemoFloorHalf;
constexpr float kMaxX = tools::kDemoFloorPosition[0] + tools::kDemoFloorHalf;
constexpr float kMinY = tools::kDemoFloorPosition[1] - tools::kDemoFloorHalf;
constexpr float kMaxY = tools::kDemoFloorPosition[1] + tools::kDemoFloorHalf;
// Where the walk turns: this far in from each wall, closer than the hero
// gets (he stops against it).
constexpr float kWalkInset = 0.2f;
// The hero's middle, which the view keeps in front of it.
constexpr float kHeroMiddle = 1.0f;

float Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Len(V a) { return std::sqrt(Dot(a, a)); }
std::string Text(V a) { return std::to_string(a.x) + ", " + std::to_string(a.y) + ", " + std::to_string(a.z); }

class DemoCameraRoom : public demohero::DemoHeroWorld {
 protected:
  DemoCameraRoom() { fixedView_ = false; }

  // One frame, then the checks of the view; false after the first failure.
  bool CheckedFrame(i64 micro, const std::string& where) {
    Frame(micro);
    const V c = Position(camera_), s = Sight(camera_);
    V h = Position(hero_);
    h.z += kHeroMiddle;
    ++frames_;
    const std::string at = where + " frame " + std::to_string(frames_) + ": camera " + Text(c) + " looking " + Text(s) +
                           "; hero " + Text(h);
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z)) << at;
    EXPECT_TRUE(c.x > kMinX && c.x < kMaxX && c.y > kMinY && c.y < kMaxY) << "outside the walls at " << at;
    EXPECT_GT(c.z, kFloorZ) << "below the floor at " << at;
    // The hero in front of the lens and the floor he stands on inside the
    // view's cone (half its angle across round the sight). A fast orbit may
    // leave him behind for a moment; the view finds him again within a
    // second.
    const float fov = WOR_gpst_CurrentWorld->dst_View[0].f_FieldOfView;
    const auto inView = [&](V p) {
      const V to = Sub(p, c);
      const float ahead = Dot(to, s) / Len(s);
      return ahead > kNear && std::acos(std::fmin(1.0f, ahead / Len(to))) < fov / 2.0f;
    };
    const bool seen = inView(h) && inView(Position(hero_));
    unseen_ = seen ? 0 : unseen_ + micro;
    EXPECT_LT(unseen_, kLostLimit) << "the hero or the floor under him has been out of view for a second at " << at;
    if (AI_EvalFunc_COLHasReport_C(camera_, kWallReport)) ++walled_;
    return !HasFailure();
  }

  // The stick toward a point of the floor, taken along the camera's view as
  // the game takes it.
  void SteerAt(V to) {
    const V p = Position(hero_);
    const float dx = to.x - p.x, dy = to.y - p.y, d = std::hypot(dx, dy);
    if (!(d > 1e-3f)) {
      Stick(0.0f, 0.0f);
      return;
    }
    V f = Sight(camera_);
    const float n = std::hypot(f.x, f.y);
    if (n > 1e-3f) {
      f.x /= n;
      f.y /= n;
    }
    Stick((dx * f.y - dy * f.x) / d, (dx * f.x + dy * f.y) / d);
  }

  // Steers the hero toward a point of the floor, orbiting by the mouse
  // every `orbit` frames (0: never); false once a check failed.
  bool WalkTo(float x, float y, i64 micro, i32 orbit, i32 mouse, const std::string& where) {
    float best = 1e9f;
    i64 still = 0;
    for (int i = 0; i < 600; ++i) {
      const V p = Position(hero_);
      const float dx = x - p.x, dy = y - p.y, d = std::hypot(dx, dy);
      // There, or held by the walls for a while (no nearer by a few
      // centimetres).
      if (d < best - 0.05f) {
        best = d;
        still = 0;
      } else {
        still += micro;
      }
      if (d < 0.3f + 5.0f * static_cast<float>(micro) * 1e-6f || (still > kStalled && d < kNearEnough)) {
        Stick(0.0f, 0.0f);
        return true;
      }
      if (still > kStalled) break;
      SteerAt(V{x, y, 0.0f});
      if (orbit && i % orbit == 0) input_.MouseMove(mouse, 0);
      if (!CheckedFrame(micro, where)) return false;
    }
    Stick(0.0f, 0.0f);
    const V p = Position(hero_);
    ADD_FAILURE() << where << ": the hero did not get there, he stands at " << p.x << ", " << p.y;
    return false;
  }

  OBJ_tdst_GameObject* hero_ = nullptr;
  OBJ_tdst_GameObject* camera_ = nullptr;
  int frames_ = 0;
  i64 unseen_ = 0;
  int walled_ = 0;  // frames in which the camera's sphere met a wall
  static constexpr i32 kWallReport = 128;
  static constexpr i64 kLostLimit = 1000000;
  static constexpr float kNear = 0.5f;  // nearer than this the lens cuts him
  // How near a corner the walls let the hero, and how long he stands
  // against them (he turns on the spot before he walks).
  static constexpr float kNearEnough = 1.0f;
  static constexpr i64 kStalled = 1500000;
};

struct Walk {
  const char* name;
  i64 micro;   // the frame's length
  i32 orbit;   // frames between two mouse moves, 0 none
  i32 mouse;   // the move across, in pixels
};

class DemoCameraRoomWalk : public DemoCameraRoom, public ::testing::WithParamInterface<Walk> {};

TEST_P(DemoCameraRoomWalk, TheViewKeepsTheRoomAlongEveryWall) {
  const Walk w = GetParam();
  hero_ = Start();
  ASSERT_NE(hero_, nullptr);
  camera_ = Loaded(tools::kDemoMainCamera);
  ASSERT_NE(camera_, nullptr);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(CheckedFrame(w.micro, "settling"));
  // Orbiting on the spot, both ways, in big steps and small.
  for (i32 step : {100, 200, -200, 40}) {
    for (int k = 0; k < 6; ++k) {
      input_.MouseMove(step, 0);
      for (int i = 0; i < 4; ++i) ASSERT_TRUE(CheckedFrame(w.micro, "orbit " + std::to_string(step)));
    }
  }
  // Round the room by its four corners, twice, along each wall in turn.
  // The save point's trigger is switched off: its question would pause the
  // game in its corner.
  AI_EvalFunc_OBJDeactivate_C(Loaded(tools::kDemoSaveTrigger), 1);
  const float corners[][2] = {{kMaxX - kWalkInset, kMaxY - kWalkInset},
                              {kMaxX - kWalkInset, kMinY + kWalkInset},
                              {kMinX + kWalkInset, kMinY + kWalkInset},
                              {kMinX + kWalkInset, kMaxY - kWalkInset}};
  for (int lap = 0; lap < 2; ++lap)
    for (const auto& c : corners) {
      const std::string where = "walking to " + std::to_string(c[0]) + ", " + std::to_string(c[1]);
      ASSERT_TRUE(WalkTo(c[0], c[1], w.micro, w.orbit, w.mouse, where));
      for (int i = 0; i < 20; ++i) ASSERT_TRUE(CheckedFrame(w.micro, "stopped at a corner"));
      // Then back toward the lens (the stick held back) for three seconds:
      // the camera, pushed to the walls behind it, keeps him in view.
      Stick(0.0f, -1.0f);
      for (i64 t = 0; t < 3000000; t += w.micro) ASSERT_TRUE(CheckedFrame(w.micro, "walking back from " + where));
      Stick(0.0f, 0.0f);
    }
  // The walls held the camera back on the way (its sphere reported them).
  EXPECT_GT(walled_, 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, DemoCameraRoomWalk,
                         ::testing::Values(Walk{"Smooth", 16667, 0, 0}, Walk{"SmoothOrbiting", 16667, 20, 60},
                                           Walk{"Slow", 100000, 0, 0},
                                           Walk{"Middling", 50000, 0, 0}, Walk{"SlowOrbiting", 100000, 10, 60}),
                         [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace demo_camera_room_test

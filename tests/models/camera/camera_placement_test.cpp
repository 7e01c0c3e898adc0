// The camera's placement: the position blend, the free sides around the
// tracked actor, the snap into a zone and the pose blend.
#include <cmath>
#include <memory>

#include "ai/library/ai_cam.h"
#include "models/camera/camera_frame_world.h"
#include "engine/world/world_manage.h"

namespace camera_placement_test {

namespace {

using camframe::V;

class CameraPlacement : public camframe::CameraFrameWorld {
 protected:
  void SetUp() override {
    CameraFrameWorld::SetUp();
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    AI_EvalFunc_CAMSetViewObject_C(camera_, 0);
    C()->mo_CurrentZone.Set(zones_[0]);
  }
  // The hero faces (0, 1, 0) turned by o about the vertical.
  void HeroFaces(float o) {
    const V sight{-std::sin(o), std::cos(o), 0.0f};
    AI_EvalFunc_OBJSetSight_C(heroObject_, &sight);
  }
  static float Dot(V a, V b) { return a.x * b.x + a.y * b.y; }
  static float Cross(V a, V b) { return a.x * b.y - a.y * b.x; }
};

// Side 1 lies in front of the hero and side 0 behind him whatever the sign
// of his angle; side 2 lies on opposite sides for o = -0.1 and +0.1; a side
// outside 0-7 fails and reads nothing.
TEST_F(CameraPlacement, SidesAroundTheHero) {
  C()->mf_TrajDistance = 2.0f;
  const struct {
    float o;
    i32 side;
    float dotSign, crossSign;
  } cases[] = {{-0.1f, 1, 1, 0}, {0.1f, 1, 1, 0},  {-0.1f, 0, -1, 0},
               {0.1f, 0, -1, 0}, {-0.1f, 2, 0, 1}, {0.1f, 2, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.o) + " side " + std::to_string(c.side));
    HeroFaces(c.o);
    i32 out = 0;
    CAM_Main_TrySidePosition(camera_, &out, c.side, 0, 1);
    EXPECT_EQ(out, 1);
    const V p = C()->mv_DesiredPosition;
    const V sight{-std::sin(c.o), std::cos(c.o), 0.0f};
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 10.0f, 1e-4f);
    if (c.dotSign != 0) EXPECT_NEAR(Dot(p, sight), 10.0f * c.dotSign, 1e-3f);
    if (c.crossSign != 0) EXPECT_NEAR(Cross(sight, p), 10.0f * c.crossSign, 1e-3f);
  }
  for (i32 side : {8, -1}) {
    C()->mv_DesiredPosition = V{7, 7, 7};
    calls_.Clear();
    i32 out = 1;
    CAM_Main_TrySidePosition(camera_, &out, side, 0, 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(C()->mv_DesiredPosition.x, 7.0f);
    EXPECT_EQ(Tests(), 0u);
  }
}

// A wall beyond the near limit pulls the distance in before it; a wall
// within it fails the side and gives the distance back.
TEST_F(CameraPlacement, WallsPullInOrFailTheSide) {
  HeroFaces(0.0f);
  C()->mf_CollisionSize = 0.5f;
  Z(0)->mf_TrajMin = -4.0f;
  const struct {
    float wallY;
    i32 out;
    float distance;
  } cases[] = {{8.0f, 1, -0.5f}, {5.0f, 1, -3.5f}, {4.0f, 0, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wallY);
    OBJ_tdst_GameObject* wall = modtest::HeroWorld::Box(V{-3, c.wallY, -3}, V{3, c.wallY + 0.5f, 3});
    C()->mf_TrajDistance = 2.0f;
    i32 out = -1;
    CAM_Main_TrySidePosition(camera_, &out, 1, 0, 1);
    EXPECT_EQ(out, c.out);
    EXPECT_NEAR(C()->mf_TrajDistance, c.distance, 1e-4f);
    EXPECT_EQ(C()->mo_LastHitObject.Get(), wall);
    Remove(wall);
  }
}

// With no free side the snap leaves the camera and sets side -1.
TEST_F(CameraPlacement, SnapWithNoFreeSide) {
  for (float x : {-2.0f, 2.0f}) modtest::HeroWorld::Box(V{x, -20, -20}, V{x + 0.25f, 20, 20});
  for (float y : {-2.0f, 2.0f}) modtest::HeroWorld::Box(V{-20, y, -20}, V{20, y + 0.25f, 20});
  Move(camera_, {1, 1, 1});
  C()->mi_Side = 3;
  CAM_Main_SnapToZone(camera_);
  EXPECT_EQ(C()->mi_Side, -1);
  EXPECT_EQ(At(camera_).x, 1.0f);
  EXPECT_EQ(calls_.Named("CAM_Main_TrySidePosition").size(), 8u);
  EXPECT_EQ(calls_.Named("CAM_Main_BlendPose").size(), 0u);
}

// A snap with a free side ends the pose blend at once at the side.
TEST_F(CameraPlacement, SnapPlacesTheCameraAtTheFirstFreeSide) {
  HeroFaces(0.0f);
  modtest::HeroWorld::Box(V{-3, -3.5f, -3}, V{3, -3, 3});
  C()->mf_TrajDistance = 1.0f;
  Z(0)->mf_FieldOfView = 0.9f;
  CAM_Main_SnapToZone(camera_);
  EXPECT_EQ(C()->mi_Side, 1);
  EXPECT_NEAR(At(camera_).y, 9.0f, 1e-4f);
  EXPECT_EQ(C()->mf_PoseBlend, 1.0f);
  EXPECT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), 0.9f);
}

// At speed 2 and a real frame time of 0.1 the pose blend advances by 0.4
// (the time factor does not count); reaching 1.0 it reports the end and
// sets the pose's field of view exactly.
TEST_F(CameraPlacement, PoseBlendSteps) {
  TIM_gf_TimeFactor = 0.5f;
  ENG_gf_FrameTime = 0.05f;
  C()->mi_TargetKind = -1;
  C()->mv_PoseStartPosition = V{0, 0, 0};
  C()->mv_PoseOrigin = V{10, 0, 0};
  C()->mv_PoseStartDirection = V{0, 1, 0};
  C()->mv_PoseDirection = V{1, 0, 0};
  C()->mf_PoseStartFov = 0.3f;
  C()->mf_PoseFov = 1.1f;
  const struct {
    float before, after, x, fov;
    i32 done;
  } steps[] = {{0.0f, 0.4f, 4.0f, 0.62f, 0}, {0.4f, 0.8f, 8.0f, 0.94f, 0}, {0.8f, 1.0f, 10.0f, 1.1f, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.before);
    C()->mf_PoseBlend = s.before;
    i32 done = -1;
    CAM_Main_BlendPose(camera_, &done, 2.0f);
    EXPECT_NEAR(C()->mf_PoseBlend, s.after, 1e-6f);
    EXPECT_NEAR(At(camera_).x, s.x, 1e-5f);
    EXPECT_NEAR(AI_EvalFunc_CAMGetFieldOfView_C(0), s.fov, 1e-6f);
    EXPECT_EQ(done, s.done);
  }
  EXPECT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), 1.1f);
  EXPECT_EQ(C()->mv_ViewDirection.x, 1.0f);
}

// The look view's pose sits at the hero's head when the zone puts the
// camera on the actor; other kinds keep the pose their caller set.
TEST_F(CameraPlacement, LookViewPoseAtTheHeroHead) {
  HeroFaces(0.0f);
  Z(0)->mi_CameraOnActor = 1;
  C()->mi_ShotVar832 = 1;
  C()->mv_HeroPoint = V{1, 2, 3};
  const struct {
    i32 kind;
    float z;
  } cases[] = {{0, 4.5f}, {4, 4.5f}, {5, 9.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    C()->mi_TargetKind = c.kind;
    C()->mv_PoseOrigin = V{9, 9, 9};
    C()->mf_PoseBlend = 0.0f;
    i32 done = 0;
    CAM_Main_BlendPose(camera_, &done, 2.0f);
    EXPECT_EQ(C()->mv_PoseOrigin.z, c.z);
  }
}

// A blocked line toward the pose origin makes the camera jump there at
// once; while the shot holds the flag the line is not tested.
TEST_F(CameraPlacement, BlockedPoseLineJumps) {
  C()->af_RaySlotInterval[13] = 0.0f;
  modtest::HeroWorld::Box(V{5, -3, -3}, V{5.5f, 3, 3});
  for (i32 shotFlag : {0, 1}) {
    SCOPED_TRACE(shotFlag);
    Move(camera_, {0, 0, 0});
    CAM_Main_ResetRayCache(camera_);
    C()->mi_ShotVar832 = shotFlag;
    C()->mi_TargetKind = -1;
    C()->mv_PoseStartPosition = V{0, 0, 0};
    C()->mv_PoseOrigin = V{10, 0, 0};
    C()->mf_PoseBlend = 0.0f;
    i32 done = -1;
    CAM_Main_BlendPose(camera_, &done, 2.0f);
    EXPECT_EQ(done, shotFlag ? 0 : 1);
    EXPECT_NEAR(At(camera_).x, shotFlag ? 4.0f : 10.0f, 1e-5f);
  }
}

// The position blend: a start equal to the target only snaps; otherwise the
// blend accelerates (5 without a zone) and ends at the target.
TEST_F(CameraPlacement, PositionBlend) {
  C()->mo_CurrentZone.ul_Word = 0;
  C()->mi_ZoneChanged = 0;
  C()->mi_BlendActive = 1;
  C()->mv_BlendStart = C()->mv_BlendTarget = V{2, 2, 2};
  C()->mf_BlendRatio = 0.25f;
  i32 out = -1;
  CAM_Main_BlendToPosition(camera_, &out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(At(camera_).z, 2.0f);
  EXPECT_EQ(C()->mf_BlendRatio, 0.25f);
  CAM_Main_BlendToPosition(camera_, &out);
  EXPECT_EQ(out, 1);
  // From (0, 0, 0) toward (10, 0, 0).
  Move(camera_, {0, 0, 0});
  C()->mi_BlendActive = 0;
  C()->mv_BlendTarget = V{10, 0, 0};
  CAM_Main_StartBlend(camera_, 0.0f);
  EXPECT_EQ(C()->mi_BlendActive, 1);
  std::vector<float> xs;
  out = 0;
  for (i32 frame = 0; frame < 8 && out != 1; ++frame) {
    CAM_Main_BlendToPosition(camera_, &out);
    xs.push_back(At(camera_).x);
  }
  ASSERT_GE(xs.size(), 3u);
  EXPECT_NEAR(xs[0], 0.5f, 1e-5f);
  EXPECT_NEAR(xs[1], 1.5f, 1e-5f);
  EXPECT_EQ(xs.back(), 10.0f);
  EXPECT_EQ(C()->mi_BlendActive, 0);
  EXPECT_EQ(C()->mf_BlendRatioOut, 1.0f);
}

// The stick orbit turns the camera about the actor within the zone's
// limits; a pad outside 0-1 reads a still stick.
TEST_F(CameraPlacement, OrbitWithStick) {
  Z(0)->mf_OrbitMin = -20.0f;
  Z(0)->mf_OrbitMax = 30.0f;
  C()->mf_OrbitStickSpeed = 2.0f;
  // The pad not read holds a stick pushed the other way; outside 0-1 both
  // pads are pushed.
  const struct {
    i32 pad;
    float x, before, after;
  } cases[] = {{0, 0.6f, 0.0f, -10.0f},  {1, 0.6f, 0.0f, -10.0f}, {1, -0.6f, 25.0f, 30.0f},
               {0, 0.6f, -15.0f, -20.0f}, {0, 0.4f, 5.0f, 5.0f},   {1, -0.4f, 5.0f, 5.0f},
               {2, 0.9f, 5.0f, 5.0f},     {-1, 0.9f, 5.0f, 5.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pad) + " " + std::to_string(c.x) + " " + std::to_string(c.before));
    for (i32 pad : {0, 1})
      SetStick(offsetof(Global_tdst_Vars, mv_Stick2), pad, V{pad == c.pad || c.pad < 0 || c.pad > 1 ? c.x : -c.x, 0, 0});
    C()->mi_PadIndex = c.pad;
    C()->mf_OrbitAngle = c.before;
    Move(camera_, {0, 10, 0});
    CAM_Main_OrbitWithStick(camera_);
    EXPECT_NEAR(C()->mf_OrbitAngle, c.after, 1e-4f);
    EXPECT_NEAR(At(camera_).x, -10.0f * std::sin(c.after * 3.14159265f / 180.0f), 1e-4f);
  }
}

}  // namespace

}  // namespace camera_placement_test

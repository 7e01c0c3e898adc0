// The combat camera's own framing: the re-placement at the radius, the turn
// away from walls by the bearing table, the pull-in while every target is
// well inside the view, the widening for targets off screen, the side
// test of an orbit step, and the screen-side and in-frame answers.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "models/camera/camera_combat_world.h"

namespace camera_combat_framing_test {

namespace {

using camcombat::V;

class CameraCombatFraming : public camcombat::CameraCombatWorld {
 protected:
  void SetUp() override {
    CameraCombatWorld::SetUp();
    C()->mo_Targets[0].ul_Word = 0;
    C()->mi_TargetCount = 0;
  }
  // The camera (and its desired position) on a bearing about the actor at
  // the radius of the distance in use, 2 m up.
  void OnBearing(float phi) {
    const float r = 8.0f + C()->mf_TrajDistance;
    const V p{r * std::cos(phi), r * std::sin(phi), 2.0f};
    Move(camera_, p);
    C()->mv_DesiredPosition = C()->mv_BlendTarget = p;
  }
  static float BearingOf(V p) {
    const float a = std::atan2(p.y, p.x);
    return a < 0.0f ? a + 6.2831855f : a;
  }
  void Walls(i32 bits) {
    C()->mi_WallPlusX = bits & 1;
    C()->mi_WallMinusY = (bits >> 1) & 1;
    C()->mi_WallMinusX = (bits >> 2) & 1;
    C()->mi_WallPlusY = (bits >> 3) & 1;
  }
  // Targets placed before view 0's own camera (screen x = 0.5 - x / -2y).
  void Targets(std::initializer_list<V> at) {
    i32 n = 0;
    for (V p : at) {
      OBJ_tdst_GameObject* t = Loose();
      PlaceBox(t, p, 0.5f);
      C()->mo_Targets[n++].Set(t);
    }
    C()->mi_TargetCount = n;
  }
};

constexpr i32 kPX = 1, kMY = 2, kMX = 4, kPY = 8;

// Without walls, targets and contacts the framing re-places the camera at
// the radius of its distance and turns nothing; with no target the whole
// (empty) set is inside the frame, so above the near limit it also pulls
// in by 0.25.
TEST_F(CameraCombatFraming, WithNothingAroundItOnlyReplacesTheCamera) {
  const struct {
    float distance, after;
  } cases[] = {{-4.0f, -4.0f}, {1.0f, 0.75f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    C()->mf_TrajDistance = c.distance;
    C()->mf_AimDistance = 3.0f;
    Move(camera_, {0, 5, 2});
    C()->mv_DesiredPosition = C()->mv_BlendTarget = V{0, 5, 2.5f};
    calls_.Clear();
    CAM_Main_AdjustCombatFraming(camera_);
    const V d = C()->mv_DesiredPosition;
    EXPECT_NEAR(d.x, 0.0f, 1e-5f);
    EXPECT_NEAR(d.y, 8.0f + c.distance, 1e-4f);
    EXPECT_FLOAT_EQ(d.z, 2.5f);
    EXPECT_FLOAT_EQ(C()->mf_TrajDistance, c.after);
    EXPECT_FLOAT_EQ(C()->mf_AimDistance, 3.0f + (c.after - c.distance));
    EXPECT_FLOAT_EQ(C()->mf_YawSpeed, 0.0f);
    EXPECT_EQ(calls_.Named("CAM_Main_OrbitCombatPosition"), (camframe::Strings{"CAM_Main_OrbitCombatPosition " + W(camera_) + " 0"}));
  }
}

// A wall on +X with the camera near bearing 0 on its side turns it by
// 0.05 a frame toward +Y until the bearing leaves the sector below pi / 2.
TEST_F(CameraCombatFraming, AWallOnPlusXTurnsTheCameraAwayStepByStep) {
  Walls(kPX);
  OnBearing(0.1f);
  CAM_Main_AdjustCombatFraming(camera_);
  EXPECT_NEAR(BearingOf(C()->mv_DesiredPosition), 0.15f, 1e-4f);
  EXPECT_FLOAT_EQ(C()->mf_YawSpeed, 0.0f);
  i32 frames = 1;
  while (BearingOf(C()->mv_DesiredPosition) < 1.5707964f && frames < 100) {
    Move(camera_, C()->mv_DesiredPosition);
    CAM_Main_AdjustCombatFraming(camera_);
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  // Out of the sector the wall no longer turns it.
  Move(camera_, C()->mv_DesiredPosition);
  const float there = BearingOf(C()->mv_DesiredPosition);
  CAM_Main_AdjustCombatFraming(camera_);
  EXPECT_NEAR(BearingOf(C()->mv_DesiredPosition), there, 1e-4f);
}

// The wall-turn table: the turn for the wall flags and the camera's
// bearing seen from the hero.
TEST_F(CameraCombatFraming, TheWallTurnFollowsTheBearingTable) {
  const struct {
    i32 walls;
    float phi;
    i32 turn;
  } cases[] = {
      {0, 0.3f, 0},           {kPX, 0.3f, -1},         {kPX, 6.0f, 1},          {kPX, 3.1f, 0},
      {kPY, 1.0f, 1},         {kPY, 2.0f, -1},         {kPY, 4.0f, 0},          {kMX, 2.0f, 1},
      {kMX, 4.0f, -1},        {kMY, 4.0f, 1},          {kMY, 5.5f, -1},         {kMY | kPY, 2.0f, 0},
      {kMY | kPY, 5.0f, 0},   {kPX | kMX, 0.5f, -1},   {kPX | kMX, 3.5f, -1},   {kPX | kMX, 2.8f, 1},
      {kPX | kMX, 6.0f, 1},   {kPX | kMX, 2.0f, 0},    {kPX | kPY, 0.5f, 1},    {kPX | kPY, 1.0f, -1},
      {kPX | kPY, 0.6f, 1},   {kPX | kPY, 5.0f, 1},    {kPX | kMY | kMX, 0.5f, -1}, {kPX | kMY | kMX, 3.0f, 1},
      {kMX | kPY, 2.0f, 1},   {kMX | kPY, 3.0f, -1},   {kMY | kMX | kPY, 1.0f, 1},  {kMY | kMX | kPY, 5.0f, -1},
      {kMY | kMX | kPY, 0.5f, 0}, {kPX | kMY | kPY, 2.0f, -1}, {kPX | kMY | kPY, 4.5f, 1},
      {kPX | kMY, 1.0f, -1},  {kPX | kMY, 4.0f, 1},    {kPX | kMX | kPY, 3.0f, -1}, {kPX | kMX | kPY, 1.0f, 1},
      {kMY | kMX, 4.5f, -1},  {kMY | kMX, 2.0f, 1},    {kPX | kMY | kMX | kPY, 1.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.walls) + " at " + std::to_string(c.phi));
    Walls(c.walls);
    OnBearing(c.phi);
    i32 turn = 9;
    CAM_Main_ChooseWallTurn(camera_, &turn);
    EXPECT_EQ(turn, c.turn);
  }
}

// An orbit step that would take the blend target to the side of a wall is
// undone within the frame; away from the walls it is kept and blends.
TEST_F(CameraCombatFraming, AnOrbitStepTowardAWallIsUndone) {
  const struct {
    i32 walls;
    float phi, yaw;
    bool kept;
  } cases[] = {{0, 1.0f, -0.1f, true},      {kPY, 3.5f, 0.2f, true}, {kPY, 3.2f, 0.2f, false},
               {kPX, 2.0f, 0.2f, true},     {kPX, 1.7f, 0.2f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.walls) + " at " + std::to_string(c.phi));
    Walls(c.walls);
    OnBearing(c.phi);
    C()->mi_BlendActive = 0;
    C()->mf_YawSpeed = c.yaw;
    CAM_Main_OrbitCombatPosition(camera_, 1);
    const float now = BearingOf(C()->mv_DesiredPosition);
    if (c.kept) {
      EXPECT_NEAR(now, c.phi - c.yaw, 1e-4f);
      EXPECT_EQ(C()->mi_BlendActive, 1);
    } else {
      EXPECT_NEAR(now, c.phi, 1e-5f);
      EXPECT_EQ(C()->mi_BlendActive, 0);
    }
    i32 free = -1;
    CAM_Main_IsOrbitSideFree(camera_, &free);
    EXPECT_EQ(free, 1);
  }
  C()->mf_YawSpeed = 0.0f;
}

// Each frame the framing runs, targets well inside the view (0.1 to 0.9)
// pull the camera in by 0.25 down to the near limit; targets off screen
// widen it (0.1 for the sides, 0.25 above or below, but not while the hero
// is in a finishing state); the stick hold or a combat zone without
// automatic framing keeps the distance.
TEST_F(CameraCombatFraming, TargetsOnScreenPullInAndOffScreenWiden) {
  ProjectingView();
  ASSERT_NEAR(Projected(V{0, -10, 0}).x, 0.5f, 1e-4f);
  ASSERT_LT(Projected(V{20, -10, 0}).x, 0.0f);
  ASSERT_GT(Projected(V{-20, -10, 0}).x, 1.0f);
  const struct {
    const char* name;
    V a, b;
    i32 state, hold, noAuto;
    float step;
  } cases[] = {
      {"inside", {-1, -10, 0}, {1, -10, 0}, 0, 0, 0, -0.25f},
      {"inside, stick hold", {-1, -10, 0}, {1, -10, 0}, 0, 1, 0, 0.0f},
      {"inside, no automatic framing", {-1, -10, 0}, {1, -10, 0}, 0, 0, 1, 0.0f},
      {"near the edge", {9, -10, 0}, {1, -10, 0}, 0, 0, 0, 0.0f},
      {"off the left", {20, -10, 0}, {1, -10, 0}, 0, 0, 0, 0.1f},
      {"off the right", {-20, -10, 0}, {1, -10, 0}, 0, 0, 0, 0.1f},
      {"above", {0, -10, 20}, {1, -10, 0}, 0, 0, 0, 0.25f},
      {"above, finishing", {0, -10, 20}, {1, -10, 0}, 1601, 0, 0, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Targets({c.a, c.b});
    for (i32 i = 0; i < 8; ++i) {
      const i32 zero = 0;
      std::memcpy(C()->ac_FrameFlags + 4 * i, &zero, 4);
    }
    HeroVar(camcombat::kHeroStateAt, c.state);
    C()->mi_CombatStickHold = c.hold;
    Z(0)->mi_IsCombatZone = c.noAuto;
    Z(0)->mi_NoAutoFraming = c.noAuto;
    C()->mf_TrajDistance = 1.0f;
    C()->mf_AimDistance = 9.0f;
    OnBearing(1.0f);
    CAM_Main_AdjustCombatFraming(camera_);
    EXPECT_NEAR(C()->mf_TrajDistance, 1.0f + c.step, 1e-5f);
    EXPECT_NEAR(C()->mf_AimDistance, 9.0f + c.step, 1e-5f);
  }
  // Frame after frame the pull-in stops at the near limit.
  Targets({V{-1, -10, 0}, V{1, -10, 0}});
  HeroVar(camcombat::kHeroStateAt, 0);
  C()->mi_CombatStickHold = 0;
  Z(0)->mi_IsCombatZone = Z(0)->mi_NoAutoFraming = 0;
  for (i32 i = 0; i < 40; ++i) CAM_Main_AdjustCombatFraming(camera_);
  EXPECT_FLOAT_EQ(C()->mf_TrajDistance, -4.0f);
}

// The screen side of the targets: the first target's half (the right half
// and anything left of the view count as side 1), -1 as soon as a later
// one is on the other half or when there is none; in frame only while
// every target is within 0.1 to 0.9.
TEST_F(CameraCombatFraming, TheScreenSideAndTheFrameOfTheTargets) {
  ProjectingView();
  const struct {
    std::vector<V> at;
    i32 side, inFrame;
  } cases[] = {
      {{}, -1, 1},
      {{{1, -10, 0}}, 0, 1},
      {{{-1, -10, 0}}, 1, 1},
      {{{20, -10, 0}}, 1, 0},
      {{{1, -10, 0}, {2, -10, 0}}, 0, 1},
      {{{1, -10, 0}, {-2, -10, 0}}, -1, 1},
      {{{-1, -10, 0}, {2, -10, 0}}, -1, 1},
      {{{-1, -10, 0}, {-3, -10, 0}, {0, -10, 20}}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.size());
    for (i32 i = 0; i < 8; ++i) C()->mo_Targets[i].ul_Word = 0;
    for (size_t i = 0; i < c.at.size(); ++i) {
      OBJ_tdst_GameObject* t = Loose();
      PlaceBox(t, c.at[i], 0.5f);
      C()->mo_Targets[static_cast<i32>(i) + 2].Set(t);
    }
    i32 side = 9, in = 9;
    CAM_Main_GetTargetsScreenSide(camera_, &side);
    CAM_Main_AreTargetsInFrame(camera_, &in);
    EXPECT_EQ(side, c.side);
    EXPECT_EQ(in, c.inFrame);
  }
}

}  // namespace

}  // namespace camera_combat_framing_test

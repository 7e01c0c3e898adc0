// The camera's common per-frame work: the rewind hold, the stick that pulls
// the free camera in, the clearance above the hero, the shake and the
// manager's debug key.
#include <cmath>
#include <memory>

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "models/camera/camera_frame_world.h"
#include "engine/vcr/vcr.h"
#include "platform/crt.h"

namespace camera_common_test {

namespace {

using camframe::V;

const V kUpAxis{0, 0, 1};

class CameraCommon : public camframe::CameraFrameWorld {
 protected:
  void SetUp() override {
    CameraFrameWorld::SetUp();
    C()->mo_CurrentZone.Set(zones_[0]);
    M()->mi_RequestedState = 1;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyZoneReference);
  }
  int Common() { return RunOn(camera_, 1, CAM_Main_CommonUpdate); }
};

// While time is rewound the camera is put back at mv_Position every frame.
TEST_F(CameraCommon, RewindHoldsThePlacedPosition) {
  auto recorder = std::make_unique<VCR_tdst_Recorder>();
  recorder->l_State = VCR_C_Rewinding;
  VCR_tdst_Recorder* saved = VCR_gpst_Recorder;
  VCR_gpst_Recorder = recorder.get();
  C()->mv_Position = V{4, 5, 6};
  for (i32 frame = 0; frame < 3; ++frame) {
    Move(camera_, {frame * 1.0f, 0, 0});
    Common();
    EXPECT_EQ(At(camera_).x, 4.0f);
    EXPECT_EQ(At(camera_).z, 6.0f);
  }
  VCR_gpst_Recorder = saved;
  Move(camera_, {1, 1, 1});
  Common();
  EXPECT_EQ(At(camera_).x, 1.0f);
  EXPECT_EQ(C()->mf_FovBlend, 1.0f);
}

// A camera stick inside 0.3 leaves the free camera's distance; a push lowers
// it to the horizontal distance to the aim less 8, never raises it.
TEST_F(CameraCommon, StickPullsTheFreeCameraIn) {
  InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyFreeCamera);
  const struct {
    float stickX, stickY, before, after;
  } cases[] = {{0.29f, -0.29f, 15.0f, 15.0f}, {0.5f, 0.0f, 15.0f, 12.0f}, {0.0f, -0.31f, 15.0f, 12.0f},
               {0.5f, 0.0f, 5.0f, 5.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stickX) + " " + std::to_string(c.before));
    SetStick(offsetof(Global_tdst_Vars, mv_Stick2), 0, V{c.stickX, c.stickY, 0});
    C()->mv_TargetPoint = V{3, 0, 0};
    Move(camera_, {3, 20, 5});
    C()->mf_TrajDistance = c.before;
    Common();
    EXPECT_NEAR(C()->mf_TrajDistance, c.after, 1e-5f);
  }
}

// The floor point lies 1.5 above the hero point: at 0.4 the camera rises by
// 0.6 exactly; at 1.5 its height is lerped halfway to the floor point; at
// 2.5 nothing moves.
TEST_F(CameraCommon, KeepAboveHero) {
  C()->mv_HeroPoint = V{0, 0, 0};
  const struct {
    V at;
    i32 out;
    float z;
  } cases[] = {{{0, 0.4f, 1.5f}, 1, 2.1f}, {{0, 1.2f, 2.4f}, 1, 1.95f}, {{0, 2.5f, 1.5f}, 0, 1.5f},
               {{0, 0.4f, 0.0f}, 1, 2.1f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.y);
    Move(camera_, c.at);
    i32 out = -1;
    CAM_Main_KeepAboveHero(camera_, &out);
    EXPECT_EQ(out, c.out);
    EXPECT_NEAR(At(camera_).z, c.z, 1e-6f);
  }
  C()->mi_HeroAction = 150;
  Move(camera_, {0, 0.5f, 2.5f});
  i32 out = -1;
  CAM_Main_KeepAboveHero(camera_, &out);
  EXPECT_NEAR(At(camera_).z, 3.0f, 1e-6f);
}

// A 2 s shake ramping in over 0.5 s and out over 1 s: half its amplitude at
// 0.25 s, full from 0.5 s to 1 s, then down to a quarter at 1.75 s, stopped
// at 2 s with the banking vector cleared.
TEST_F(CameraCommon, ShakeRampsAndStops) {
  ENG_gf_FrameTime = 0.25f;
  C()->mi_ShakeActive = 1;
  C()->mf_ShakeDuration = 2.0f;
  C()->mf_ShakeRampIn = 0.5f;
  C()->mf_ShakeRampOut = 1.0f;
  C()->mf_ShakeRollAmplitude = 2.0f;
  C()->mf_ShakeSightAmplitude = 1.0f;
  C()->mv_ShakeBanking = V{1, 0, 0};
  C()->mv_ViewDirection = V{0, 1, 0};
  std::vector<float> sight, roll;
  plat::SRand(1);
  float lowest = 1.0f, highest = -1.0f;
  for (i32 frame = 0; frame < 8; ++frame) {
    Common();
    sight.push_back(C()->mf_ShakeSight);
    roll.push_back(C()->mf_ShakeRoll);
    V seen{0, 0, 0};
    AI_EvalFunc_OBJGetSight_C(camera_, &seen);
    lowest = std::fmin(lowest, seen.z);
    highest = std::fmax(highest, seen.z);
  }
  // The jitter goes both ways.
  EXPECT_LT(lowest, 0.0f);
  EXPECT_GT(highest, 0.0f);
  EXPECT_EQ(sight, (std::vector<float>{0.5f, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0.25f}));
  // The camera looked along its view direction, jittered by at most 0.01.
  V seen{0, 0, 0};
  AI_EvalFunc_OBJGetSight_C(camera_, &seen);
  EXPECT_GT(seen.y, 0.99f);
  EXPECT_EQ(roll, (std::vector<float>{1, 2, 2, 2, 1.5f, 1, 0.5f, 0.5f}));
  EXPECT_EQ(C()->mi_ShakeActive, 0);
  EXPECT_EQ(C()->mv_ShakeBanking.x, 0.0f);
  // Not in the alternative view, nor outside the zone state.
  for (i32 view : {2, 0}) {
    C()->mi_ShakeActive = 1;
    C()->mf_ShakeClock = 0.0f;
    C()->mi_ViewMode = view;
    M()->mi_RequestedState = view ? 1 : 2;
    C()->mf_ShakeSight = 9.0f;
    Common();
    EXPECT_EQ(C()->mf_ShakeClock, view ? 0.0f : 0.25f);
    EXPECT_EQ(C()->mf_ShakeSight, 9.0f);
  }
}

// The debug key cycles the requested state 1, 2, 3, 1 with hero flags 1, 0,
// 1 and leaves any other state; button 7 held blocks it.
TEST_F(CameraCommon, DebugKeyCyclesTheManager) {
  MOD_SetInt(OtherVars(gameState_), 216, 1);
  AI_EvalFunc_AISetActorSlot_C(heroObject_, 0);
  const struct {
    i32 state;
    bool hold7;
    i32 next, flag;
  } cases[] = {{1, false, 2, 1}, {2, false, 3, 0}, {3, false, 1, 1}, {0, false, -1, 0}, {1, true, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    M()->mi_RequestedState = c.state;
    Box(manager_);
    Box(heroObject_);
    Press(12);
    if (c.hold7) Hold(7);
    Common();
    Release(12);
    Release(7);
    const auto toManager = Box(manager_);
    const auto toHero = Box(heroObject_);
    ASSERT_EQ(toManager.size(), c.next < 0 ? 0u : 1u);
    ASSERT_EQ(toHero.size(), c.next < 0 ? 0u : 1u);
    if (c.next < 0) continue;
    EXPECT_EQ(toManager[0].i_Id, 114);
    EXPECT_EQ(toManager[0].i_Type, c.next);
    EXPECT_EQ(toManager[0].pst_Object.get(), camera_);
    EXPECT_EQ(toHero[0].i_Id, 2);
    EXPECT_EQ(toHero[0].i_Type, 234);
    EXPECT_EQ(toHero[0].i_Value, c.flag);
  }
}

// The free camera left where its behaviour placed it only turns toward the
// hero's head when it is within 2 m of it: at 1.5 m halfway from its sight.
TEST_F(CameraCommon, TheUnmovedFreeCameraLooksAtTheHeroWhenClose) {
  InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyFreeCamera);
  Z(0)->mi_ZoneType = CAM_C_ZoneFreeCamera;
  C()->mv_HeroPoint = V{1, 0, 0};
  C()->mv_TargetPoint = V{1, 0, 0};
  const struct {
    V at;
    V sight;
  } cases[] = {{{1, -1.5f, 1.5f}, {0.5547f, 0.8321f, 0}}, {{1, -2.5f, 1.5f}, {1, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.y);
    Move(camera_, c.at);
    const V along{1, 0, 0};
    AI_EvalFunc_OBJOrientBySight_C(camera_, &along, &kUpAxis);
    C()->mv_Position = C()->mv_PlacedPosition = c.at;
    Common();
    V seen{0, 0, 0};
    AI_EvalFunc_OBJGetSight_C(camera_, &seen);
    EXPECT_NEAR(seen.x, c.sight.x, 1e-3f);
    EXPECT_NEAR(seen.y, c.sight.y, 1e-3f);
    EXPECT_NEAR(At(camera_).z, 1.5f, 1e-6f);
  }
}

// Moved by its behaviour, the free camera looks along its trajectory: at the
// target point plus the zone's trajectory point, turned by the tracked
// actor's axes when the zone's trajectory is local to him.
TEST_F(CameraCommon, TheFreeCameraLooksAlongItsTrajectory) {
  InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyFreeCamera);
  Z(0)->mi_ZoneType = CAM_C_ZoneFreeCamera;
  Z(0)->mv_TrajectoryNear = Z(0)->mv_TrajectoryFar = V{4, 0, 0};
  C()->mi_OrientFromTrajectory = 1;
  C()->mv_HeroPoint = V{1, 0, 0};
  C()->mv_TargetPoint = V{1, 0, 0};
  const V turned{1, 0, 0};
  AI_EvalFunc_OBJOrientBySight_C(actor_, &turned, &kUpAxis);
  V local{4, 0, 0};
  AI_EvalFunc_MATHLocalToGlobal_C(actor_, &local, &local);
  ASSERT_GT(std::fabs(local.y), 3.9f);
  const struct {
    i32 local;
    V aim;
  } cases[] = {{0, {5, 0, 0}}, {1, {1 + local.x, local.y, local.z}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local);
    Z(0)->mi_TrajectoryLocal = c.local;
    const V at{1, -10, 0};
    Move(camera_, at);
    C()->mv_Position = at;
    C()->mv_PlacedPosition = V{9, 9, 9};
    Common();
    const float dx = c.aim.x - at.x, dy = c.aim.y - at.y, n = std::hypot(dx, dy);
    V seen{0, 0, 0};
    AI_EvalFunc_OBJGetSight_C(camera_, &seen);
    EXPECT_NEAR(seen.x, dx / n, 1e-3f);
    EXPECT_NEAR(seen.y, dy / n, 1e-3f);
    EXPECT_NEAR(C()->mv_ViewDirection.x, dx / n, 1e-3f);
  }
  // In combat: toward the target point less the combat offset, raised by
  // the combat height.
  InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyCombat);
  C()->mi_CombatOrientLocked = 0;
  C()->mv_Cur_TargetOffset = V{0, 0, 2};
  C()->mf_Cur_Combat_HeightNear = C()->mf_Cur_Combat_HeightFar = 3.0f;
  Move(camera_, {1, -10, 0});
  C()->mv_Position = V{1, -10, 0};
  Common();
  V seen{0, 0, 0};
  AI_EvalFunc_OBJGetSight_C(camera_, &seen);
  EXPECT_NEAR(seen.y, 10.0f / std::sqrt(101.0f), 1e-3f);
  EXPECT_NEAR(seen.z, 1.0f / std::sqrt(101.0f), 1e-3f);
}

// The shake's jitter of the sight stays within 0.01 times the sight
// amplitude on each axis, both ways.
TEST_F(CameraCommon, ShakeJitterKeepsToItsAmplitude) {
  plat::SRand(7);
  C()->mi_ShakeActive = 1;
  C()->mf_ShakeDuration = 100.0f;
  C()->mf_ShakeRampIn = C()->mf_ShakeRampOut = 0.0f;
  C()->mf_ShakeSightAmplitude = 0.25f;
  C()->mv_ViewDirection = V{1, 0, 0};
  float lowest = 1.0f, highest = -1.0f;
  for (i32 frame = 0; frame < 10; ++frame) {
    Common();
    V seen{0, 0, 0};
    AI_EvalFunc_OBJGetSight_C(camera_, &seen);
    EXPECT_LE(std::fabs(seen.y), 0.0026f);
    EXPECT_LE(std::fabs(seen.z), 0.0026f);
    lowest = std::fmin(lowest, seen.y);
    highest = std::fmax(highest, seen.y);
  }
  EXPECT_LT(lowest, 0.0f);
  EXPECT_GT(highest, 0.0f);
}

}  // namespace

}  // namespace camera_common_test

// The camera behaviours without zone settings: the follow camera whose
// distance the player sets with the stick, the free debug camera, and the
// fly camera model.
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_cam.h"
#include "base/input/input.h"
#include "models/camera/camera_frame_world.h"
#include "models/camera/cam_flycam/cam_flycam.h"

namespace camera_no_zone_test {

namespace {

using camframe::V;

constexpr u32 kHeroModelKey = 0xcc000230u;
constexpr u32 kCameraStick = 600, kMoveStick = 484;

// Buttons of pad 0: held this frame and the one before.
class Buttons {
 public:
  Buttons() : saved_{INO_gul_Buttons, INO_gul_PrevButtons, INO_gul_EnableMask} {
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    // The pad's sticks read as still: the input layer's sticks are off.
    INO_gul_EnableMask &= ~(3u << 24);
  }
  ~Buttons() {
    INO_gul_Buttons = saved_[0];
    INO_gul_PrevButtons = saved_[1];
    INO_gul_EnableMask = saved_[2];
  }
  static void Hold(const std::vector<i32>& buttons) {
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    for (i32 b : buttons) {
      INO_gul_Buttons |= 1u << b;
      INO_gul_PrevButtons |= 1u << b;
    }
  }
  static void Press(i32 button) {
    INO_gul_Buttons = 1u << button;
    INO_gul_PrevButtons = 0;
  }

 private:
  u32 saved_[3];
};

class CameraNoZone : public camframe::CameraFrameWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    CameraFrameWorld::AddFiles(b);
    b.AddFile(kHeroModelKey, {0, 0, 0, 0});
  }
  void SetUp() override {
    CameraFrameWorld::SetUp();
    LOA_AddAddress(BIG_KeyToPos(kHeroModelKey), InstanceOf(heroObject_)->pst_Model.get());
    WOR_gi_LoadCounter = FreshLoadCounter();
    Move(actor_, {0, 0, 0});
    Move(camera_, {0, -6, 2});
    C()->mi_PadIndex = 0;
    C()->mf_OrbitStickSpeed = 1.0f;
    C()->mf_TrajDistance = 0.0f;
    C()->mi_CurrentMode = C()->mi_RequestedMode = CAM_C_ModeFollow;
  }
  void Follow() { RunOn(camera_, 2, CAM_Main_FollowNoZone); }
  void Stick(V s) { SetStick(kCameraStick, 0, s); }
  Buttons buttons_;
};

// Beyond the 0.3 dead zone the stick's y changes the distance by up to 5
// per second of real time (0.1 s frames here), kept within -7.5 and 2.0.
TEST_F(CameraNoZone, TheStickSetsTheDistanceWithinItsLimits) {
  const struct {
    float from, y, to;
  } cases[] = {{0.0f, 1.0f, 0.5f},   {0.0f, -1.0f, -0.5f}, {0.0f, 0.65f, 0.25f}, {0.0f, 0.3f, 0.0f},
               {0.0f, -0.3f, 0.0f},  {1.8f, 1.0f, 2.0f},   {-7.3f, -1.0f, -7.5f}, {2.0f, 1.0f, 2.0f},
               {-7.5f, -0.9f, -7.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.y));
    C()->mf_TrajDistance = c.from;
    Stick({0, c.y, 0});
    Follow();
    EXPECT_NEAR(C()->mf_TrajDistance, c.to, 1e-5f);
  }
}

// Leaving the zones asks for a reset: the distance goes back to -5.0 once,
// whatever the stick does on that frame; with a current zone it is kept.
TEST_F(CameraNoZone, LeavingTheZonesResetsTheDistanceOnce) {
  const struct {
    const char* what;
    bool zone;
    float after;
  } cases[] = {{"no zone", false, -5.0f}, {"zone", true, 1.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.zone)
      C()->mo_CurrentZone.Set(zones_[0]);
    else
      C()->mo_CurrentZone.ul_Word = 0;
    C()->mf_TrajDistance = 1.5f;
    C()->mi_NoZoneFollowReset = 1;
    Stick({0, 1, 0});
    Follow();
    EXPECT_EQ(C()->mi_NoZoneFollowReset, 0);
    EXPECT_FLOAT_EQ(C()->mf_TrajDistance, c.after);
    Stick({0, 0, 0});
    Follow();
    EXPECT_FLOAT_EQ(C()->mf_TrajDistance, c.after);
  }
}

// The hero tracked in his mode 1 keeps the distance; in other modes, or
// another actor, the stick changes it.
TEST_F(CameraNoZone, TheHeroInModeOneKeepsTheDistance) {
  const struct {
    const char* what;
    bool hero;
    i32 mode;
    bool changes;
  } cases[] = {{"hero mode 1", true, 1, false}, {"hero mode 2", true, 2, true}, {"other mode 1", false, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* tracked = c.hero ? heroObject_ : actor_;
    C()->mo_TrackedActor.Set(tracked);
    MOD_SetInt(OtherVars(heroObject_), 1208, c.mode);
    C()->mf_TrajDistance = 0.0f;
    Stick({0, 1, 0});
    Follow();
    EXPECT_EQ(C()->mf_TrajDistance != 0.0f, c.changes);
  }
}

// The camera keeps its bearing from the aim at the horizontal distance of
// 8 plus the trajectory distance and looks at the aim; the stick's x turns
// it about the aim.
TEST_F(CameraNoZone, TheCameraKeepsItsBearingAndTurnsWithTheStick) {
  C()->mo_CurrentZone.Set(zones_[0]);
  C()->mf_TrajDistance = -4.0f;
  Follow();
  EXPECT_FLOAT_EQ(C()->mf_AimDistance, 4.0f);
  EXPECT_NEAR(C()->mv_DesiredPosition.x, 0.0f, 1e-5f);
  EXPECT_NEAR(C()->mv_DesiredPosition.y, -4.0f, 1e-5f);
  EXPECT_EQ(C()->mf_YawSpeed, 0.0f);
  // Full x: -2 x 0.1 x 1 x 1 radians.
  Stick({1, 0, 0});
  Follow();
  EXPECT_NEAR(C()->mf_YawSpeed, -0.2f, 1e-6f);
  const V d = C()->mv_DesiredPosition;
  EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 4.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(std::atan2(d.x, -d.y)), 0.2f, 1e-3f);
}

// The debug camera: button 1 puts it at the tracked actor plus (6, 3, 4.5)
// looking at him; buttons 12 and 14 move it up and down unless 7 is held.
TEST_F(CameraNoZone, TheDebugCameraMovesWithTheButtons) {
  C()->mf_DebugMoveSpeed = 2.0f;
  C()->mf_DebugSpeedScale = 0.5f;
  Move(actor_, {1, 2, 0.5f});
  Buttons::Press(1);
  RunOn(camera_, 2, CAM_Main_FreeDebugCamera);
  V at = At(camera_);
  EXPECT_FLOAT_EQ(at.x, 7.0f);
  EXPECT_FLOAT_EQ(at.y, 5.0f);
  EXPECT_FLOAT_EQ(at.z, 5.0f);
  const struct {
    std::vector<i32> held;
    float dz;
  } cases[] = {{{12}, 1.0f}, {{14}, -1.0f}, {{12, 7}, 0.0f}, {{}, 0.0f}};
  for (const auto& c : cases) {
    const float z = At(camera_).z;
    Buttons::Hold(c.held);
    RunOn(camera_, 2, CAM_Main_FreeDebugCamera);
    EXPECT_NEAR(At(camera_).z - z, c.dz, 1e-5f);
  }
}

// The sticks beyond their dead zone: the camera stick moves the debug camera
// in its own axes by (axis - 0.3) x scale x move speed; the movement stick's
// x turns it about the vertical by scale x orbit speed x (x - 0.3).
TEST_F(CameraNoZone, TheDebugCameraFliesWithTheSticks) {
  C()->mf_DebugMoveSpeed = 2.0f;
  C()->mf_DebugSpeedScale = 0.5f;
  C()->mf_OrbitStickSpeed = 1.0f;
  const V sight{0, 1, 0}, up{0, 0, 1};
  AI_EvalFunc_OBJOrientBySight_C(camera_, &sight, &up);
  const V before = At(camera_);
  SetStick(kCameraStick, 0, V{0, 0.8f, 0});
  RunOn(camera_, 2, CAM_Main_FreeDebugCamera);
  const V after = At(camera_);
  const V moved{after.x - before.x, after.y - before.y, after.z - before.z};
  EXPECT_NEAR(std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z), 0.5f, 1e-5f);
  // The stick's y moves along the sight (world y here), its x across it.
  EXPECT_NEAR(moved.x, 0.0f, 1e-5f);
  EXPECT_NEAR(moved.z, 0.0f, 1e-5f);
  SetStick(kCameraStick, 0, V{0.65f, 0, 0});
  RunOn(camera_, 2, CAM_Main_FreeDebugCamera);
  const V across = At(camera_);
  EXPECT_NEAR(std::fabs(across.x - after.x), 0.35f, 1e-5f);
  EXPECT_NEAR(across.y, after.y, 1e-5f);
  EXPECT_NEAR(across.z, after.z, 1e-5f);
  // Within the dead zone nothing moves; beyond it the turn.
  SetStick(kCameraStick, 0, V{0, 0.3f, 0});
  SetStick(kMoveStick, 0, V{0.8f, 0, 0});
  RunOn(camera_, 2, CAM_Main_FreeDebugCamera);
  const V still = At(camera_);
  EXPECT_EQ(still.x, across.x);
  EXPECT_EQ(still.y, across.y);
  V turned{0, 0, 0};
  AI_EvalFunc_OBJGetSight_C(camera_, &turned);
  EXPECT_NEAR(std::fabs(std::atan2(turned.x, turned.y)), 0.25f, 1e-4f);
  // An axis exactly at -0.3 is within the dead zone: no pitch, although
  // 0.3 is subtracted from an axis whatever its sign.
  SetStick(kMoveStick, 0, V{0, -0.3f, 0});
  RunOn(camera_, 2, CAM_Main_FreeDebugCamera);
  V kept{0, 0, 0};
  AI_EvalFunc_OBJGetSight_C(camera_, &kept);
  EXPECT_EQ(kept.z, turned.z);
}

class FlyCam : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    LoadModel(CAM_gst_FlyCamModel, {},
              {{CAM_C_KeyFlyCamFly, MOD_Native<CAM_FlyCam_Fly>}, {CAM_C_KeyFlyCamInit, MOD_Native<CAM_FlyCam_Init>}},
              {0, 0, 0, 0, 0}, 1, {});
    savedFrame_ = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 0.5f;
    F()->mf_MoveSpeed = 2.0f;
    F()->mf_TurnSpeed = 1.0f;
    const MATH_tdst_Vector origin{0, 0, 0};
    AI_EvalFunc_OBJSetPosition_C(hero_, &origin);
  }
  void TearDown() override {
    ENG_gf_FrameTime = savedFrame_;
    SmallModelWorld::TearDown();
  }
  CAM_FlyCam_tdst_Vars* F() { return CAM_FlyCam_Vars(instances_[0]); }
  float Z() {
    MATH_tdst_Vector p{0, 0, 0};
    AI_EvalFunc_OBJGetPosition_C(hero_, &p);
    return p.z;
  }
  float savedFrame_ = 0.0f;
  Buttons buttons_;
};

// Buttons 12 and 14 move the camera up and down at its speed; button 6 held
// with button 7 free makes it four times faster; button 7 stops the buttons.
TEST_F(FlyCam, ButtonSixFliesFourTimesFaster) {
  const struct {
    std::vector<i32> held;
    float dz;
  } cases[] = {{{12}, 1.0f}, {{14}, -1.0f}, {{12, 6}, 4.0f}, {{14, 6}, -4.0f}, {{12, 6, 7}, 0.0f}, {{6}, 0.0f}};
  for (const auto& c : cases) {
    const float z = Z();
    Buttons::Hold(c.held);
    EXPECT_EQ(RunOnTrack(hero_, 0, CAM_FlyCam_Fly), MOD_C_Done);
    EXPECT_NEAR(Z() - z, c.dz, 1e-5f);
  }
}

// The start hands the track to the flight.
TEST_F(FlyCam, TheStartHandsOverToTheFlight) {
  F()->mf_FieldOfView = 0.8f;
  F()->mi_View = 0;
  instances_[0]->apst_Tracks[0] = Function(CAM_C_KeyFlyCamInit);
  RunOnTrack(hero_, 0, CAM_FlyCam_Init);
  EXPECT_EQ(instances_[0]->apst_Tracks[0].get(), Function(CAM_C_KeyFlyCamFly));
}

}  // namespace

}  // namespace camera_no_zone_test

// The free camera: the distance the stick sets, its limits, real time under
// slow motion, the sideways push that turns it, and the hand-over at the
// minimum distance; and the field of view moving toward the zone's.
#include <cmath>

#include "ai/library/ai_cam.h"
#include "models/camera/camera_frame_world.h"
#include "engine/ani/ani.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "models/managers/global/global.h"

namespace camera_free_test {

namespace {

using camframe::V;

class CameraFree : public camframe::CameraFrameWorld {
 protected:
  void SetUp() override {
    CameraFrameWorld::SetUp();
    OBJ_gpst_MainActor = actor_;
    Move(actor_, {1, 0, 0});
    Move(camera_, {1, 9, 0});
    Z(0)->mi_ZoneType = CAM_C_ZoneFreeCamera;
    Z(0)->mf_TrajMin = -2.0f;
    Z(0)->mf_TrajMax = 4.2f;
    Z(0)->mf_FieldOfView = 1.0f;
    C()->mo_CurrentZone.Set(zones_[0]);
    C()->mi_CurrentMode = C()->mi_RequestedMode = CAM_C_ModeZone;
    C()->mi_FreeReset = 0;
    C()->mi_FreeOrientLocked = 0;
    C()->mf_TrajDistance = 1.0f;
    C()->mv_DesiredPosition = V{1, 9, 0};
    C()->mv_TargetPoint = V{1, 0, 0};
    C()->mv_LastTargetPoint = V{1, 0, 0};
    C()->mf_OrbitStickSpeed = 1.0f;
    C()->mf_IdleDelay = 100.0f;
    AI_EvalFunc_CAMSetFieldOfView_C(0, 1.0f);
  }
  void TearDown() override {
    if (projecting_) World()->dst_View[0].pst_DisplayData = savedDisplay_;
    OBJ_gpst_MainActor = nullptr;
    CameraFrameWorld::TearDown();
  }
  void CameraStick(V s) { SetStick(offsetof(Global_tdst_Vars, mv_Stick2), 0, s); }
  void Frame() { RunOn(camera_, 2, CAM_Main_FreeCamera); }
  static float Yaw(V from, V about) { return std::atan2(from.y - about.y, from.x - about.x); }

  // View 0 gets a camera of its own at the origin, looking along -y, so
  // that points project: screen y = 0.5 - (2/3) z / -y.
  void ProjectingView() {
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    display_.l_Width = 640;
    display_.l_Height = 480;
    display_.st_ViewSettings = {0, 1.0f, 0.75f, 0};
    CAM_tdst_Camera& cam = display_.st_Camera;
    CAM_Init(&cam);
    cam.f_FieldOfVision = 1.5707964f;
    cam.f_FocalX = cam.f_FocalY = 320.0f;
    cam.f_CenterX = 320.0f;
    cam.f_CenterY = 240.0f;
    cam.f_ViewportWidth = 640.0f;
    cam.f_ViewportHeight = 480.0f;
    WOR_tdst_View* view = &World()->dst_View[0];
    savedDisplay_ = view->pst_DisplayData;
    view->pst_DisplayData = &display_;
    MATH_SetIdentityMatrix(&view->st_CameraMatrix);
    CAM_SetObjectMatrix(&cam, &view->st_CameraMatrix);
    CAM_ComputeViewMatrix(&cam);
    projecting_ = true;
  }
  // A wall across the y axis between the target and the camera.
  OBJ_tdst_GameObject* WallAcrossY(float y) { return modtest::HeroWorld::Box(V{-20, y, -20}, V{20, y + 0.5f, 20}); }

  GDI_tdst_DisplayData display_{};
  GDI_tdst_DisplayData* savedDisplay_ = nullptr;
  bool projecting_ = false;
};

// Pushed by the stick, the distance moves 5.0 per real second at full push,
// scaled past the rest zone of 0.3 (0.65 gives 2.5), not at all within it,
// and as fast under a time factor of 0.25 as at 1.0.
TEST_F(CameraFree, TheStickSetsTheDistanceOnRealTime) {
  const struct {
    float push, factor, want;
  } cases[] = {{1.0f, 1.0f, 1.5f},  {0.65f, 1.0f, 1.25f}, {0.29f, 1.0f, 1.0f}, {0.31f, 1.0f, 1.0f + 0.5f / 70.0f},
               {-1.0f, 1.0f, 0.5f}, {1.0f, 0.25f, 1.5f},  {-0.65f, 0.25f, 0.75f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.push) + " at " + std::to_string(c.factor));
    C()->mf_TrajDistance = 1.0f;
    TIM_gf_TimeFactor = c.factor;
    ENG_gf_FrameTime = 0.1f * c.factor;
    CameraStick({0, c.push, 0});
    Frame();
    EXPECT_NEAR(C()->mf_TrajDistance, c.want, 1e-5f);
  }
}

// The distance stays within [min, max - 0.2]; at the minimum the radius is
// 8.0 + min, and at the maximum 8.0 + (max - 0.2).
TEST_F(CameraFree, TheDistanceStaysWithinTheZoneLimits) {
  const struct {
    float push;
    float distance, radius;
  } cases[] = {{1.0f, 4.0f, 12.0f}, {-1.0f, -2.0f, 6.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.push);
    C()->mf_TrajDistance = 1.0f;
    C()->mv_DesiredPosition = V{7, 6, 0};
    CameraStick({0, c.push, 0});
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FLOAT_EQ(C()->mf_TrajDistance, c.distance);
    EXPECT_FLOAT_EQ(C()->mf_AimDistance, c.radius);
    const V d = C()->mv_DesiredPosition;
    EXPECT_NEAR(std::hypot(d.x - 1.0f, d.y), c.radius, 1e-4f);
    EXPECT_NEAR(d.x - 1.0f, d.y, 1e-4f);
  }
}

// A pending re-placement puts the camera at the middle of the zone's range,
// on its own side of the target, and clears once it has arrived.
TEST_F(CameraFree, AReplacementTakesTheMiddleDistanceOnTheCamerasSide) {
  Move(camera_, {1, -3, 0});
  C()->mv_DesiredPosition = V{1, -3, 0};
  C()->mf_TrajDistance = 3.0f;
  C()->mi_FreeOrientLocked = 1;
  Frame();
  EXPECT_FLOAT_EQ(C()->mf_TrajDistance, 1.1f);
  EXPECT_FLOAT_EQ(C()->mf_AimDistance, 9.1f);
  EXPECT_NEAR(C()->mv_DesiredPosition.x, 1.0f, 1e-5f);
  EXPECT_NEAR(C()->mv_DesiredPosition.y, -9.1f, 1e-4f);
  EXPECT_EQ(C()->mi_FreeOrientLocked, 0);
}

// Hanging (hero mode 5 with his variable 72), the stick at rest raises the
// distance to the middle of the range; other modes, or mode 5 alone, keep it.
TEST_F(CameraFree, HangingRaisesTheDistanceToTheMiddle) {
  const struct {
    i32 mode, var72;
    float want;
  } cases[] = {{5, 1, 1.0f}, {3, 1, 0.0f}, {5, 0, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.var72));
    MOD_SetInt(OtherVars(heroObject_), 1208, c.mode);
    MOD_SetInt(OtherVars(heroObject_), 72, c.var72);
    C()->mf_TrajDistance = 0.0f;
    Frame();
    EXPECT_FLOAT_EQ(C()->mf_TrajDistance, c.want);
    EXPECT_FLOAT_EQ(C()->mf_AimDistance, 8.0f + c.want);
  }
}

// A sideways push within the rest zone never turns the camera; a full push
// turns it, the other way with the inverted option.
TEST_F(CameraFree, ASidewaysPushTurnsTheCameraPastTheRestZone) {
  const struct {
    float push;
    i32 inverted;
    int sign;
  } cases[] = {{0.29f, 0, 0}, {-0.29f, 1, 0}, {1.0f, 0, -1}, {1.0f, 1, 1}, {-1.0f, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.push) + " inverted " + std::to_string(c.inverted));
    C()->mv_DesiredPosition = V{1, 9, 0};
    MOD_WriteOtherVar(plat::PtrToWord(gameState_), 16, &c.inverted, 4);
    CameraStick({c.push, 0, 0});
    const float before = Yaw(C()->mv_DesiredPosition, V{1, 0, 0});
    Frame();
    const float turned = Yaw(C()->mv_DesiredPosition, V{1, 0, 0}) - before;
    if (c.sign == 0)
      EXPECT_NEAR(turned, 0.0f, 1e-6f);
    else
      EXPECT_GT(turned * static_cast<float>(c.sign), 0.01f);
  }
}

// Held at the minimum distance with a fresh push, the camera hands over to
// the over-the-shoulder shot after 0.75 s when both rays are free, and the
// hold clock restarts at -1.5.
TEST_F(CameraFree, HoldingTheMinimumDistanceHandsOverToTheShot) {
  C()->mf_TrajDistance = -2.0f;
  CameraStick({0, -1.0f, 0});
  int frames = 0;
  while (C()->mi_ShotRequested == 0 && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(C()->mi_ShotRequested, 1);
  EXPECT_EQ(C()->mi_TargetKind, 8);
  EXPECT_FLOAT_EQ(C()->mf_MinDistanceClock, -1.5f);
  EXPECT_EQ(C()->mi_MinDistanceArmed, 0);
  // The first frame starts the clock, then 0.1 s a frame up to 0.75 s.
  EXPECT_EQ(frames, 9);
}

// The field of view moves 0.5 per real second toward the zone's and stops
// exactly at it.
TEST_F(CameraFree, TheFieldOfViewApproachesTheZonesAndStops) {
  Z(0)->mf_FieldOfViewSpeed = 0.5f;
  AI_EvalFunc_CAMSetFieldOfView_C(0, 0.8f);
  const float want[] = {0.85f, 0.9f, 0.95f, 1.0f, 1.0f};
  for (float w : want) {
    CAM_Main_UpdateFieldOfView(camera_);
    EXPECT_NEAR(AI_EvalFunc_CAMGetFieldOfView_C(0), w, 1e-5f);
  }
  EXPECT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), 1.0f);
}

// The reference zone puts the camera on the line from its waypoint through
// the actor, between 5.0 and 15.0 m from the waypoint, at the actor's height.
TEST_F(CameraFree, TheReferenceZoneKeepsTheCameraOnTheWaypointsLine) {
  Z(0)->mi_ZoneType = CAM_C_ZoneReference;
  Z(0)->mo_Waypoint.Set(zones_[1]);
  Move(zones_[1], {0, 0, 0});
  C()->mv_DefaultCameraOffset = V{0, 0, 0};
  const struct {
    V actor;
    V want;
  } cases[] = {{{2, 0, 1}, {5, 0, 1}}, {{0, -14.6f, 0}, {0, -15, 0}}, {{6, 8, 0}, {6.3f, 8.4f, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.actor.x);
    Move(actor_, c.actor);
    C()->mi_FreeReset = 1;
    RunOn(camera_, 2, CAM_Main_ZoneReference);
    const V at = At(camera_);
    EXPECT_NEAR(at.x, c.want.x, 1e-4f);
    EXPECT_NEAR(at.y, c.want.y, 1e-4f);
    EXPECT_NEAR(at.z, c.want.z, 1e-4f);
    EXPECT_EQ(C()->mi_FreeReset, 0);
  }
}

// Following, the reference zone never moves an axis faster than its follow
// speed per second: on the way the motion speeds (x 2), which it reaches;
// the rest speeds differ on every axis.
TEST_F(CameraFree, TheReferenceFollowerKeepsToTheFollowSpeeds) {
  Z(0)->mi_ZoneType = CAM_C_ZoneReference;
  Z(0)->mo_Waypoint.Set(zones_[1]);
  Move(zones_[1], {0, 0, 0});
  Z(0)->mv_MotionFollowSpeeds = V{2, 3, 4};
  Z(0)->mv_RestFollowSpeeds = V{1, 5, 6};
  Z(0)->mf_MotionFollowRate = 10.0f;
  Z(0)->mf_RestFollowRate = 10.0f;
  C()->mv_DefaultCameraOffset = V{0, 0, 0};
  Move(actor_, {2, 0, 0});
  Move(camera_, {30, 0, 0});
  C()->mv_MoveSinceCut = V{0, 0.05f, 0.05f};
  V before = At(camera_);
  float fastest = 0.0f;
  for (int i = 0; i < 60; ++i) {
    RunOn(camera_, 2, CAM_Main_ZoneReference);
    const V at = At(camera_);
    EXPECT_LE(std::fabs(at.x - before.x), 2.0f * 0.1f + 1e-5f);
    fastest = std::fmax(fastest, std::fabs(at.x - before.x));
    before = at;
    if (i == 0) {
      EXPECT_EQ(C()->mv_FollowSpeeds.x, 2.0f);
      EXPECT_EQ(C()->mv_FollowSpeeds.y, 3.0f);
      EXPECT_EQ(C()->mv_FollowSpeeds.z, 4.0f);
    }
  }
  EXPECT_NEAR(fastest, 2.0f * 0.1f, 1e-5f);
  EXPECT_LT(At(camera_).x, 30.0f);
  // The axes already in place keep their speed.
  EXPECT_EQ(C()->mv_MoveSinceCut.y, 0.05f);
  EXPECT_EQ(C()->mv_MoveSinceCut.z, 0.05f);
}

// The camera offset: the zone's unless null, else the camera's default; the
// default also without a tracked actor.
TEST_F(CameraFree, TheCameraOffsetComesFromTheZoneUnlessNull) {
  C()->mv_DefaultCameraOffset = V{0, 0, 3};
  const struct {
    V zone;
    bool tracked;
    V want;
  } cases[] = {{{1, 2, 4}, true, {1, 2, 4}},
               {{0, 0, 4}, true, {0, 0, 4}},  // only its height: not null
               {{0, 0, 0}, true, {0, 0, 3}},
               {{1, 2, 4}, false, {0, 0, 3}}};
  for (const auto& c : cases) {
    Z(0)->mv_CameraOffset = c.zone;
    if (c.tracked)
      C()->mo_TrackedActor.Set(actor_);
    else
      C()->mo_TrackedActor.ul_Word = 0;
    SCOPED_TRACE(testing::Message() << c.zone.x << " " << c.zone.z << " " << c.tracked);
    V out;
    CAM_Main_GetCameraOffset(camera_, &out);
    EXPECT_EQ(out.x, c.want.x);
    EXPECT_EQ(out.y, c.want.y);
    EXPECT_EQ(out.z, c.want.z);
  }
}

// A scripted shot from an object that is not a zone: its position, sight
// and banking, target kind 10, and track 2 goes to the shot; a shot of a
// target kind keeps the camera's banking in its own axes.
TEST_F(CameraFree, ScriptedShotsAskForTheShotBehaviour) {
  Move(actor_, {3, 4, 5});
  C()->mo_LeftZone.Set(zones_[2]);
  InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyFreeCamera);
  CAM_Main_StartViewpointShot(camera_, actor_, 2.5f, 1, 6);
  EXPECT_EQ(C()->mv_PoseOrigin.x, 3.0f);
  EXPECT_EQ(C()->mv_PoseOrigin.z, 5.0f);
  EXPECT_EQ(C()->mf_ShotDuration, 2.5f);
  EXPECT_EQ(C()->mi_ShotFlag, 1);
  EXPECT_EQ(C()->mi_ShotKind, 6);
  EXPECT_EQ(C()->mi_TargetKind, 10);
  EXPECT_EQ(C()->mi_ShotRequested, 1);
  EXPECT_EQ(C()->mo_LeftZone.Get(), nullptr);
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyShot));

  InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyFreeCamera);
  C()->mi_ShotRequested = 0;
  CAM_Main_StartShot(camera_, 1.5f, 0, 3, 2);
  EXPECT_EQ(C()->mf_ShotDuration, 1.5f);
  EXPECT_EQ(C()->mi_ShotFlag, 0);
  EXPECT_EQ(C()->mi_TargetKind, 3);
  EXPECT_EQ(C()->mi_ShotKind, 2);
  EXPECT_EQ(C()->mi_ShotRequested, 1);
  EXPECT_EQ(C()->mv_PoseBanking.z, 1.0f);
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyShot));
}

// Standard zone: the first frame jumps to the actor plus the zone's offset
// and looks at the zone's target at once; a zone with the camera on the
// actor puts it on the actor every frame.
TEST_F(CameraFree, TheStandardZonePlacesTheCamera) {
  Z(0)->mi_ZoneType = CAM_C_ZoneStandard;
  Z(0)->mv_CameraOffset = V{0, -5, 2};
  Z(0)->mo_LookAtObject.Set(zones_[1]);
  Move(zones_[1], {4, 3, 2});
  Move(actor_, {1, 0, 0});
  C()->mi_FreeReset = 1;
  C()->mi_ZoneChanged = 1;
  C()->mv_ViewDirection = V{1, 0, 0};
  RunOn(camera_, 2, CAM_Main_ZoneStandard);
  V at = At(camera_);
  EXPECT_NEAR(at.x, 1.0f, 1e-5f);
  EXPECT_NEAR(at.y, -5.0f, 1e-5f);
  EXPECT_NEAR(at.z, 2.0f, 1e-5f);
  // Turned at once toward the zone's look-at object.
  const float n = std::sqrt(73.0f);
  EXPECT_NEAR(C()->mv_ViewDirection.x, 3.0f / n, 1e-5f);
  EXPECT_NEAR(C()->mv_ViewDirection.y, 8.0f / n, 1e-5f);
  V sight{0, 0, 0};
  AI_EvalFunc_OBJGetSight_C(camera_, &sight);
  EXPECT_NEAR(sight.x, 3.0f / n, 1e-4f);
  EXPECT_NEAR(sight.y, 8.0f / n, 1e-4f);
  EXPECT_EQ(C()->mi_FreeReset, 0);
  EXPECT_EQ(C()->mi_ZoneChanged, 0);
  EXPECT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), 1.0f);
  // A new look-at offset is taken at once only without a previous zone or
  // on a zone change; else its blend clock starts.
  Z(0)->mv_LookAtOffset = V{0, 0, 1};
  C()->mo_PreviousZone.Set(zones_[3]);
  C()->mf_BlendStartTime = 0.0f;
  ENG_gf_GameTime = 4.0f;
  RunOn(camera_, 2, CAM_Main_ZoneStandard);
  EXPECT_EQ(C()->mv_LookOffsetInUse.z, 0.0f);
  EXPECT_GT(C()->mf_BlendStartTime, 0.0f);
  C()->mo_PreviousZone.ul_Word = 0;
  RunOn(camera_, 2, CAM_Main_ZoneStandard);
  EXPECT_EQ(C()->mv_LookOffsetInUse.z, 1.0f);
  Z(0)->mi_CameraOnActor = 1;
  for (V place : {V{2, 0, 0}, V{3, 1, 0}}) {
    Move(actor_, place);
    RunOn(camera_, 2, CAM_Main_ZoneStandard);
    at = At(camera_);
    EXPECT_EQ(at.x, place.x);
    EXPECT_EQ(at.y, place.y);
  }
}

// While the hero is in action state 1042 (and not in action 21) a standard
// zone keeps the camera at the height it holds, unless the zone follows the
// height; on a zone change, another state or action 21 the height is the
// actor's plus the offset, and it becomes the height held.
TEST_F(CameraFree, TheStandardZoneHoldsItsHeightInActionState1042) {
  const struct {
    const char* what;
    i32 heroState, action, zoneFollows, zoneChanged;
    float z, held;
    i32 blendPending;
  } cases[] = {
      {"state 1042: held", 1042, 0, 0, 0, 7.5f, 7.5f, 1},
      {"state 1042, the zone follows the height", 1042, 0, 1, 0, 5.0f, 5.0f, 1},
      {"state 1042 in action 21", 1042, 21, 0, 0, 5.0f, 5.0f, 0},
      {"state 1041", 1041, 0, 0, 0, 5.0f, 5.0f, 0},
      {"state 1043", 1043, 0, 0, 0, 5.0f, 5.0f, 0},
      {"state 1042 on a zone change", 1042, 0, 0, 1, 5.0f, 5.0f, 0},
  };
  heroObject_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
  if (!heroObject_->pst_Body->pst_VisualOrAnim) heroObject_->pst_Body->pst_VisualOrAnim = ANI_Create();
  Z(0)->mi_ZoneType = CAM_C_ZoneStandard;
  Z(0)->mv_CameraOffset = V{0, -5, 2};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Move(actor_, {1, 0, 3});
    MOD_SetInt(OtherVars(heroObject_), 1204, c.heroState);
    OBJ_pst_GetAnim(heroObject_)->uw_CurrentAction = static_cast<u16>(c.action);
    Z(0)->mi_FollowHeight = c.zoneFollows;
    C()->mf_FollowHeight = 7.5f;
    C()->mi_StartBlendPending = 0;
    C()->mi_FreeReset = 1;
    C()->mi_ZoneChanged = c.zoneChanged;
    RunOn(camera_, 2, CAM_Main_ZoneStandard);
    const V at = At(camera_);
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, -5.0f, 1e-5f);
    EXPECT_NEAR(at.z, c.z, 1e-5f);
    EXPECT_EQ(C()->mf_FollowHeight, c.held);
    EXPECT_EQ(C()->mi_StartBlendPending, c.blendPending);
  }
}

// The companion's head within 0.8 of the lens pushes the distance back by 0.5
// a frame while the stick does not move it; farther away nothing changes.
TEST_F(CameraFree, TheCompanionBeforeTheLensPushesTheDistanceBack) {
  OBJ_tdst_GameObject* companion = Loose();
  OBJ_tdst_GameObject* saved = OBJ_gpst_SpecialActor;
  OBJ_gpst_SpecialActor = companion;
  const struct {
    V at;
    float want;
  } cases[] = {{{1, 9, -1.8f}, 1.5f}, {{1.5f, 9, -1.5f}, 1.5f}, {{1, 9.9f, -1.8f}, 1.0f}, {{1, 0, -1.8f}, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.y + c.at.z);
    Move(camera_, {1, 9, 0});
    Move(companion, c.at);
    C()->mv_DesiredPosition = V{1, 9, 0};
    C()->mf_TrajDistance = 1.0f;
    CameraStick({0, 0, 0});
    Frame();
    EXPECT_FLOAT_EQ(C()->mf_TrajDistance, c.want);
  }
  OBJ_gpst_SpecialActor = saved;
}

// After the idle delay without input the camera re-centres: it takes the
// minimum distance and turns as a sideways value of -0.4 would (+0.4 on the
// flipped side), then its idle clock stands past the delay.
TEST_F(CameraFree, IdleReCentringTurnsByTheSideValueToTheMinimumDistance) {
  int signs[2] = {0, 0};
  for (i32 flipped : {0, 1}) {
    SCOPED_TRACE(flipped);
    Move(camera_, {1, 9, 0});
    C()->mv_DesiredPosition = V{1, 9, 0};
    C()->mf_TrajDistance = 1.0f;
    C()->mi_SideFlipped = flipped;
    C()->mi_IdleRecentre = 1;
    C()->mf_IdleDelay = 2.0f;
    C()->mf_IdleClock = 2.0f;
    CameraStick({0, 0, 0});
    const float before = Yaw(C()->mv_DesiredPosition, V{1, 0, 0});
    Frame();
    const float turned = Yaw(C()->mv_DesiredPosition, V{1, 0, 0}) - before;
    EXPECT_FLOAT_EQ(C()->mf_TrajDistance, -2.0f);
    EXPECT_GT(C()->mf_IdleClock, C()->mf_IdleDelay);
    EXPECT_GT(std::fabs(turned), 1e-4f);
    signs[flipped] = turned > 0.0f ? 1 : -1;
  }
  EXPECT_EQ(signs[0], -signs[1]);
}

// In a standard zone, with the camera stick out of its dead zone, the camera
// follows the actor's moves but keeps its view direction.
TEST_F(CameraFree, TheStandardZoneKeepsItsDirectionWhileTheStickIsHeld) {
  Z(0)->mi_ZoneType = CAM_C_ZoneStandard;
  Z(0)->mv_CameraOffset = V{0, -5, 2};
  Move(actor_, {1, 0, 0});
  C()->mi_FreeReset = 1;
  C()->mi_ZoneChanged = 1;
  RunOn(camera_, 2, CAM_Main_ZoneStandard);
  const V sight = C()->mv_ViewDirection;
  const V start = At(camera_);
  CameraStick({0.9f, 0, 0});
  for (V place : {V{3, 0, 0}, V{3, 2, 0}, V{0, 4, 1}}) {
    SCOPED_TRACE(place.x + 10 * place.y);
    Move(actor_, place);
    for (int i = 0; i < 5; ++i) RunOn(camera_, 2, CAM_Main_ZoneStandard);
    EXPECT_FLOAT_EQ(C()->mv_ViewDirection.x, sight.x);
    EXPECT_FLOAT_EQ(C()->mv_ViewDirection.y, sight.y);
    EXPECT_FLOAT_EQ(C()->mv_ViewDirection.z, sight.z);
  }
  EXPECT_GT(std::hypot(At(camera_).x - start.x, At(camera_).y - start.y), 1.0f);
}

// The target point catches up in height (and the desired position with it)
// when the hero's height changed by more than 3.75, or when his point raised
// 0.75 projects below 0.9 of the picture or raised 1.5 above 0.1; a walk up
// a slope inside the picture keeps both. Hanging (hero mode 4) the height
// change and the top of the picture do not count.
TEST_F(CameraFree, TheHeightCatchesUpOnlyWhenTheHeroLeavesTheScreenOrClimbsFar) {
  ProjectingView();
  // Hero points 4 m before the view's camera: his point raised 0.75 and
  // raised 1.5 project at 0.56 and 0.43 (middle), 0.92 and 0.79 (bottom),
  // 0.88 and 0.76 (just inside the bottom), 0.21 and 0.08 (top).
  const V kMiddle{0, -4, -1.1f}, kBottom{0, -4, -3.25f}, kInsideBottom{0, -4, -3.05f}, kTop{0, -4, 1.0f};
  const struct {
    const char* what;
    float rise;
    V heroPoint;
    i32 heroMode;
    bool catches;
  } cases[] = {
      {"a slope inside the picture", 1.0f, kMiddle, 0, false},
      {"exactly 3.75 higher", 3.75f, kMiddle, 0, false},
      {"more than 3.75 higher", 3.8f, kMiddle, 0, true},
      {"more than 3.75 lower", -3.8f, kMiddle, 0, true},
      {"near the bottom: above 0.9", 1.0f, kBottom, 0, true},
      {"just inside the bottom", 1.0f, kInsideBottom, 0, false},
      {"near the top: below 0.1", 1.0f, kTop, 0, true},
      {"hanging: higher and near the top", 3.8f, kTop, 4, false},
      {"hanging: near the bottom", 1.0f, kBottom, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MOD_SetInt(OtherVars(heroObject_), 1208, c.heroMode);
    Move(camera_, {1, 9, 0});
    Move(actor_, {1, 0, c.rise});
    C()->mv_HeroPoint = c.heroPoint;
    C()->mv_TargetPoint = V{1, 0, 0};
    C()->mv_DesiredPosition = V{1, 9, 0};
    C()->mi_Recentre = 0;
    C()->mi_StartBlendPending = 0;
    CameraStick({0, 0, 0});
    Frame();
    EXPECT_EQ(C()->mv_TargetPoint.x, 1.0f);
    EXPECT_EQ(C()->mv_TargetPoint.z, c.catches ? c.rise : 0.0f);
    EXPECT_NEAR(C()->mv_DesiredPosition.z, c.catches ? c.rise : 0.0f, 1e-6f);
    EXPECT_EQ(C()->mi_Recentre, 0);
  }
}

// A view blocked between the target and the camera hands over to the shot
// after 0.75 s with the sticks at rest: kind 7, or 16 during hero actions
// 149-177 and action states 1093-1095; at once with kind 7 in action state
// 1042; in hero mode 7 after 0.15 s with kind 16. A held stick or a clear
// view never hands over.
TEST_F(CameraFree, ABlockedViewHandsOverToTheShot) {
  const struct {
    const char* what;
    bool wall;
    i32 heroMode, heroState, action;
    float stickX;
    float after;
    i32 kind;
  } cases[] = {
      {"blocked", true, 0, 0, 0, 0.0f, 0.75f, 7},
      {"blocked during a hero action 149-177", true, 0, 0, 150, 0.0f, 0.75f, 16},
      {"blocked after action 177", true, 0, 0, 178, 0.0f, 0.75f, 7},
      {"blocked in action state 1094", true, 0, 1094, 0, 0.0f, 0.75f, 16},
      {"blocked in action state 1042", true, 0, 1042, 0, 0.0f, 0.0f, 7},
      {"blocked in hero mode 7", true, 7, 0, 0, 0.0f, 0.15f, 16},
      {"blocked, the stick held", true, 0, 0, 0, 0.9f, -1.0f, 0},
      {"clear", false, 0, 0, 0, 0.0f, -1.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* wall = c.wall ? WallAcrossY(4.0f) : nullptr;
    MOD_SetInt(OtherVars(heroObject_), 1208, c.heroMode);
    MOD_SetInt(OtherVars(heroObject_), 1204, c.heroState);
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyFreeCamera);
    Move(camera_, {1, 9, 0});
    C()->mv_DesiredPosition = V{1, 9, 0};
    C()->mv_HeroPoint = V{1, 0, 0};
    C()->mi_HeroAction = c.action;
    C()->mi_NormalObstacleTest = 1;
    C()->mi_ShotRequested = 0;
    C()->mi_TargetKind = -1;
    C()->mf_BlockedSince = 0.0f;
    // No turn around the wall: the view stays blocked.
    C()->mf_OrbitStickSpeed = 0.0f;
    CameraStick({c.stickX, 0, 0});
    ENG_gf_GameTime = 10.0f;
    CAM_Main_ResetRayCache(camera_);
    float blockedAt = -1.0f, handedAt = -1.0f;
    for (int i = 0; i < 20 && C()->mi_ShotRequested == 0; ++i) {
      ENG_gf_GameTime += 0.1f;
      Frame();
      if (blockedAt < 0.0f && C()->mf_BlockedSince != 0.0f) blockedAt = C()->mf_BlockedSince;
      if (C()->mi_ShotRequested) handedAt = ENG_gf_GameTime;
    }
    if (c.after < 0.0f) {
      EXPECT_EQ(C()->mi_ShotRequested, 0);
      EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyFreeCamera));
      EXPECT_EQ(blockedAt < 0.0f, !c.wall);
    } else {
      ASSERT_EQ(C()->mi_ShotRequested, 1);
      EXPECT_EQ(C()->mi_TargetKind, c.kind);
      EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyShot));
      EXPECT_EQ(C()->mf_BlockedSince, 0.0f);
      // Handed over on the first frame the time was reached (the first
      // blocked frame when there is nothing to wait for).
      if (c.after == 0.0f) {
        EXPECT_NEAR(handedAt, 10.1f, 1e-4f);
      } else {
        ASSERT_GT(blockedAt, 0.0f);
        EXPECT_GE(handedAt - blockedAt, c.after - 1e-4f);
        EXPECT_LT(handedAt - blockedAt, c.after + 0.1f - 1e-4f);
      }
    }
    if (wall) Remove(wall);
  }
}

}  // namespace

}  // namespace camera_free_test

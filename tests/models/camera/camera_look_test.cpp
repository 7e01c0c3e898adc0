// The first-person look (the camera at the hero's head, turned and pitched
// with the stick until the hero moves) and the fixed view (the view zone's
// waypoint, zoomed with the stick, turning toward the hero as it narrows).
#include <cmath>
#include <string>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_msg.h"
#include "models/camera/camera_frame_world.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"

namespace camera_look_test {

namespace {

using camframe::V;

constexpr u32 kCameraStick = 600;

class CameraLookWorld : public camframe::CameraFrameWorld {
 protected:
  void SetUp() override {
    CameraFrameWorld::SetUp();
    OBJ_gpst_MainActor = heroObject_;
    AI_EvalFunc_MSGActivate_C(heroObject_);
    C()->mo_CurrentZone.Set(zones_[0]);
    C()->mi_ViewMode = CAM_C_ViewLook;
    C()->mi_PadIndex = 0;
    AI_EvalFunc_CAMSetFieldOfView_C(0, 1.2f);
  }
  void TearDown() override {
    if (projecting_) World()->dst_View[0].pst_DisplayData = savedDisplay_;
    if (GDI_gpst_CurrentDisplayData == &display_) GDI_gpst_CurrentDisplayData = savedCurrent_;
    OBJ_gpst_MainActor = nullptr;
    CameraFrameWorld::TearDown();
  }
  void Stick(V s) { SetStick(kCameraStick, 0, s); }
  void HeroInt(u32 at, i32 value) { MOD_SetInt(OtherVars(heroObject_), at, value); }
  void Look() { RunOn(camera_, 2, CAM_Main_FirstPersonLook); }
  void Fixed() { RunOn(camera_, 2, CAM_Main_FixedView); }
  static void Sight(OBJ_tdst_GameObject* o, V d) {
    const V up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(o, &d, &up);
  }
  static V SightOf(OBJ_tdst_GameObject* o) {
    V s{0, 0, 0};
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }
  bool LookEnded() { return CameraTrack(2) == Function(CAM_C_KeyShot); }
  // View 0 gets a camera of its own at the origin, looking along -y, so that
  // points project (a point above the axis projects above the middle).
  void ProjectingView() {
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    display_.l_Width = 640;
    display_.l_Height = 480;
    display_.st_ViewSettings = {0, 1.0f, 0.75f, 0};
    CAM_tdst_Camera& cam = display_.st_Camera;
    CAM_Init(&cam);
    cam.f_FieldOfVision = 1.5707964f;
    cam.f_ViewportScaleX = cam.f_ViewportScaleY = 1.0f;
    WOR_tdst_View* view = &World()->dst_View[0];
    savedDisplay_ = view->pst_DisplayData;
    savedCurrent_ = GDI_gpst_CurrentDisplayData;
    view->pst_DisplayData = &display_;
    view->f_FieldOfView = 0.0f;
    MATH_SetIdentityMatrix(&view->st_CameraMatrix);
    CAM_SetObjectMatrix(&cam, &view->st_CameraMatrix);
    CAM_ComputeViewMatrix(&cam);
    projecting_ = true;
  }
  float HeadY() {
    const V head{C()->mv_HeroPoint.x, C()->mv_HeroPoint.y, C()->mv_HeroPoint.z + 1.85f};
    V out{0, 0, 0};
    AI_EvalFunc_CAMProjectPoint_C(0, &head, &out);
    return out.y;
  }
  GDI_tdst_DisplayData display_{};
  GDI_tdst_DisplayData* savedDisplay_ = nullptr;
  GDI_tdst_DisplayData* savedCurrent_ = nullptr;
  bool projecting_ = false;
};

class CameraLook : public CameraLookWorld {
 protected:
  void SetUp() override {
    CameraLookWorld::SetUp();
    Move(heroObject_, {2, 2, 0});
    C()->mv_LookStartPosition = V{2, 2, 0};
    C()->mv_HeroPoint = V{2, 2, 0};
    C()->mv_HeroSight = V{0, 1, 0};
    C()->mv_LookSight = V{0, 1, 0};
    Move(camera_, {2, 2, 1.5f});
    Sight(camera_, {0, 1, 0});
    HeroInt(412, 50);
    C()->mi_HeroVar412 = 50;
  }
};

// In a zone whose camera rides on the actor, the camera stands 1.5 above the
// hero point; a step of the hero keeps the look while his variable 412 keeps
// its value, and ends it once that changed too.
TEST_F(CameraLook, OnTheActorTheLookEndsOnlyWhenVariable412Changes) {
  Z(0)->mi_CameraOnActor = 1;
  const struct {
    const char* what;
    i32 var412;
    bool ends;
  } cases[] = {{"same value", 50, false}, {"changed", 49, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyFixedView);
    C()->mi_ViewMode = CAM_C_ViewLook;
    C()->mi_ShotRequested = 0;
    // The hero point differs from the hero's own position: the camera rides
    // on the point.
    C()->mv_HeroPoint = V{5, 3, 0.25f};
    Move(heroObject_, {5, 2, 0});
    HeroInt(412, c.var412);
    Look();
    const V at = At(camera_);
    EXPECT_FLOAT_EQ(at.x, 5.0f);
    EXPECT_FLOAT_EQ(at.y, 3.0f);
    EXPECT_FLOAT_EQ(at.z, 1.75f);
    EXPECT_EQ(LookEnded(), c.ends);
    EXPECT_EQ(C()->mi_ViewMode, c.ends ? CAM_C_ViewNormal : CAM_C_ViewLook);
  }
}

// With the stick at rest the riding look turns back to the hero's sight.
TEST_F(CameraLook, OnTheActorTheLookFollowsTheHerosTurn) {
  Z(0)->mi_CameraOnActor = 1;
  C()->mv_ViewDirection = V{0, 1, 0};
  C()->mv_HeroSight = V{1, 0, 0};
  Look();
  const V s = SightOf(camera_);
  EXPECT_NEAR(s.x, 1.0f, 1e-4f);
  EXPECT_NEAR(s.y, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(C()->mv_LookSight.x, 1.0f);
}

// Elsewhere a step of more than 0.1 on any axis ends the look (0.25 or more
// on x or y in action state 1092), whatever the stick does: the player gets
// a message, the camera asks for a shot of kind 3 back to the zone.
TEST_F(CameraLook, AStepOfTheHeroEndsTheLook) {
  const struct {
    const char* what;
    i32 state;
    V step;
    V stick;
    bool ends;
  } cases[] = {{"still", 0, {0, 0, 0}, {0, 0, 0}, false},
               {"0.1 across", 0, {0.09f, 0, 0}, {0, 0, 0}, false},
               {"0.11 across", 0, {0.11f, 0, 0}, {0, 0, 0}, true},
               {"0.11 up", 0, {0, 0, 0.11f}, {0, 0, 0}, true},
               {"stick pushed", 0, {0, 0.2f, 0}, {1, 1, 0}, true},
               {"1092 0.2", 1092, {0.2f, 0.2f, 0}, {0, 0, 0}, false},
               {"1092 up 0.5", 1092, {0, 0, 0.5f}, {0, 0, 0}, false},
               {"1092 0.25", 1092, {0, 0.25f, 0}, {0, 0, 0}, true},
               {"1092 0.25 across", 1092, {0.25f, 0, 0}, {0, 0, 0}, true},
               {"0.11 along", 0, {0, 0.11f, 0}, {0, 0, 0}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstanceOf(camera_)->apst_Tracks[2] = nullptr;
    C()->mi_ViewMode = CAM_C_ViewLook;
    C()->mi_TargetKind = -1;
    C()->mi_ShotRequested = 0;
    AI_EvalFunc_MSGClearAll_C(heroObject_);
    HeroInt(1204, c.state);
    Move(heroObject_, {2 + c.step.x, 2 + c.step.y, c.step.z});
    Stick(c.stick);
    Look();
    EXPECT_EQ(LookEnded(), c.ends);
    EXPECT_EQ(C()->mi_TargetKind, c.ends ? 3 : -1);
    EXPECT_EQ(C()->mi_ShotRequested, c.ends ? 1 : 0);
    EXPECT_EQ(C()->mi_ViewMode, c.ends ? CAM_C_ViewNormal : CAM_C_ViewLook);
    ASSERT_EQ(AI_EvalFunc_MSGGetNumber_C(heroObject_), c.ends ? 1 : 0);
    if (c.ends) {
      const AI_tdst_Message* m = AI_EvalFunc_MSGGet_C(heroObject_, 0);
      EXPECT_EQ(m->i_Id, 2);
      EXPECT_EQ(m->i_Type, 234);
      EXPECT_EQ(m->i_Value, 1);
    }
  }
}

// The stick turns the sight about the vertical at 1.25 rad/s of real time;
// it pitches only within the zone's limits (degrees), and not at all
// without a current zone.
TEST_F(CameraLook, ThePitchStaysWithinTheZonesLimits) {
  Z(0)->mf_LookPitchDown = -30.0f;
  Z(0)->mf_LookPitchUp = 20.0f;
  MOD_SetInt(OtherVars(gameState_), 244, 1);
  const auto pitch = [&]() {
    const V s = SightOf(camera_);
    return std::atan2(s.z, std::sqrt(s.x * s.x + s.y * s.y));
  };
  // Up: stops once past 20 degrees (one step of at most 0.125 beyond).
  Stick({0, 1, 0});
  for (int i = 0; i < 60; ++i) Look();
  EXPECT_FALSE(LookEnded());
  EXPECT_GT(pitch(), 10.0f * 0.017453f);
  EXPECT_LT(pitch(), 35.0f * 0.017453f);
  // Down: stops once past -30 degrees.
  Stick({0, -1, 0});
  for (int i = 0; i < 120; ++i) Look();
  EXPECT_LT(pitch(), -20.0f * 0.017453f);
  EXPECT_GT(pitch(), -45.0f * 0.017453f);
  // Without a zone: no pitch, while the turn still works.
  C()->mo_CurrentZone.ul_Word = 0;
  Sight(camera_, {0, 1, 0});
  Stick({1, 1, 0});
  Look();
  const V s = SightOf(camera_);
  EXPECT_NEAR(s.z, 0.0f, 1e-5f);
  // Turned by 0.1 s x 1.25 about the vertical.
  EXPECT_NEAR(std::fabs(std::atan2(s.x, s.y)), 0.125f, 1e-3f);
}

// Game-state byte 244 at 0 inverts the vertical axis.
TEST_F(CameraLook, TheVerticalAxisInvertsWithTheGameSetting) {
  Z(0)->mf_LookPitchDown = -80.0f;
  Z(0)->mf_LookPitchUp = 80.0f;
  const struct {
    i32 upright;
    float sign;
  } cases[] = {{1, 1.0f}, {0, -1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.upright);
    MOD_SetInt(OtherVars(gameState_), 244, c.upright);
    Sight(camera_, {0, 1, 0});
    Stick({0, 1, 0});
    Look();
    EXPECT_GT(SightOf(camera_).z * c.sign, 0.05f);
  }
}

class CameraFixedView : public CameraLookWorld {
 protected:
  void SetUp() override {
    CameraLookWorld::SetUp();
    C()->mi_ViewMode = 2;
    Z(0)->mo_AlternativeZone.Set(zones_[1]);
    Z(1)->mf_FieldOfView = 1.2f;
    C()->mf_HandOverFov = 1.2f;
    C()->mf_FitFov = 0.5f;
    C()->mf_PoseBlend = 1.0f;
    C()->mv_LookSight = V{0, -1, 0};
    Move(camera_, {0, 0, 0});
    Sight(camera_, {0, -1, 0});
  }
  float Fov() { return AI_EvalFunc_CAMGetFieldOfView_C(0); }
};

// The stick widens up to the view zone's field of view and narrows down to
// 0.1 at most; the head 1.85 above the hero point stops the narrowing once
// it reaches the top 5 % of the picture.
TEST_F(CameraFixedView, TheZoomStaysWithinItsLimits) {
  ProjectingView();
  // Wider: never past the zone's value.
  C()->mv_HeroPoint = V{0, -10, -1.85f};
  Stick({0, 1, 0});
  for (int i = 0; i < 30; ++i) Fixed();
  EXPECT_FLOAT_EQ(Fov(), 1.2f);
  // Narrower with the head on the axis: down to 0.1, never below.
  Stick({0, -1, 0});
  for (int i = 0; i < 30; ++i) Fixed();
  EXPECT_FLOAT_EQ(Fov(), 0.1f);
  // Narrower with the head high: the narrowing stops with the head at the
  // top, well above 0.1.
  Stick({0, 1, 0});
  for (int i = 0; i < 30; ++i) Fixed();
  C()->mv_HeroPoint = V{0, -10, 2.0f - 1.85f};
  Stick({0, -1, 0});
  float before = Fov();
  float last = before;
  for (int i = 0; i < 30; ++i) {
    last = Fov();
    Fixed();
  }
  EXPECT_LT(Fov(), before);
  EXPECT_GT(Fov(), 0.1f);
  EXPECT_LE(HeadY(), 0.05f);
  EXPECT_EQ(Fov(), last);
  // The stick within its dead zone changes nothing.
  Stick({0, 0.29f, 0});
  const float held = Fov();
  Fixed();
  EXPECT_EQ(Fov(), held);
}

// At the handed-over field of view the camera keeps the sight it was given;
// narrowed to the fitted one it looks straight at the hero (1.45 above his
// point), and half way between it turns half way.
TEST_F(CameraFixedView, TheSightTurnsTowardTheHeroAsTheViewNarrows) {
  C()->mv_HeroPoint = V{6, 0, -1.45f};
  const struct {
    float fov;
    V sight;
  } cases[] = {{1.2f, {0, -1, 0}}, {0.5f, {1, 0, 0}}, {0.85f, {0.5f, -0.5f, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fov);
    AI_EvalFunc_CAMSetFieldOfView_C(0, c.fov);
    Sight(camera_, {0, 0, 1});
    Fixed();
    const V s = SightOf(camera_);
    const float n = std::sqrt(c.sight.x * c.sight.x + c.sight.y * c.sight.y);
    EXPECT_NEAR(s.x, c.sight.x / n, 1e-4f);
    EXPECT_NEAR(s.y, c.sight.y / n, 1e-4f);
    EXPECT_NEAR(s.z, 0.0f, 1e-4f);
  }
  // Not yet fitted, or the pose blend not done: the camera is left alone.
  C()->mf_FitFov = -1.0f;
  Sight(camera_, {0, 0, 1});
  Fixed();
  EXPECT_NEAR(SightOf(camera_).z, 1.0f, 1e-4f);
}

// Without an alternative zone the view only counts the idle time: real time
// while the sticks rest, 0 once one moves.
TEST_F(CameraFixedView, TheIdleClockCountsRealTimeAtRest) {
  Z(0)->mo_AlternativeZone.ul_Word = 0;
  C()->mf_AltViewTime = 0.0f;
  Fixed();
  Fixed();
  EXPECT_NEAR(C()->mf_AltViewTime, 0.2f, 1e-6f);
  SetStick(484, 0, V{0, 0.5f, 0});
  Fixed();
  EXPECT_EQ(C()->mf_AltViewTime, 0.0f);
}

}  // namespace

}  // namespace camera_look_test

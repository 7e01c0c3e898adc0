// The shot: its set-up on the request's first frame, the blend speed and the
// transition sound of each kind, the jump back after an action shot in the
// hero's final modes, the look-at shot chained into a second one, and the
// behaviour each kind hands the camera to.
#include <cmath>
#include <string>

#include "ai/library/ai_cam.h"
#include "models/camera/camera_frame_world.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"

namespace camera_shot_test {

namespace {

using camframe::Strings;
using camframe::V;

class CameraShot : public camframe::CameraFrameWorld {
 protected:
  void SetUp() override {
    CameraFrameWorld::SetUp();
    OBJ_gpst_MainActor = actor_;
    Move(actor_, {1, 0, 0});
    Move(camera_, {1, 9, 2});
    Z(0)->mi_ZoneType = CAM_C_ZoneFreeCamera;
    Z(0)->mf_TrajMin = -2.0f;
    Z(0)->mf_TrajMax = 4.2f;
    Z(0)->mf_FieldOfView = 1.0f;
    C()->mo_CurrentZone.Set(zones_[0]);
    C()->mi_CurrentMode = C()->mi_RequestedMode = CAM_C_ModeZone;
    C()->mf_TrajDistance = 1.0f;
    C()->mi_Side = -1;
    C()->mi_LastSide = -1;
    C()->mv_HeroPoint = V{1, 0, 0};
    AI_EvalFunc_CAMSetFieldOfView_C(0, 1.2f);
  }
  void TearDown() override {
    if (projecting_) World()->dst_View[0].pst_DisplayData = savedDisplay_;
    // Setting the view's field of view makes its display the current one.
    if (GDI_gpst_CurrentDisplayData == &display_) GDI_gpst_CurrentDisplayData = savedCurrent_;
    OBJ_gpst_MainActor = nullptr;
    CameraFrameWorld::TearDown();
  }
  // View 0 gets a camera of its own at the origin, looking along -y, so
  // that points project (a point above the axis projects above the middle
  // whatever the field of view).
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
  GDI_tdst_DisplayData display_{};
  GDI_tdst_DisplayData* savedDisplay_ = nullptr;
  GDI_tdst_DisplayData* savedCurrent_ = nullptr;
  bool projecting_ = false;
  void Request(i32 kind) {
    C()->mi_TargetKind = kind;
    C()->mi_ShotRequested = 1;
    SetTrack(2, CAM_C_KeyShot);
  }
  void SetTrack(i32 t, u32 key) { InstanceOf(camera_)->apst_Tracks[t] = Function(key); }
  void Frame() { RunOn(camera_, 2, CAM_Main_Shot); }
  // The speed of the last pose blend step.
  float LastSpeed() {
    const Strings blends = Named("CAM_Main_BlendPose");
    if (blends.empty()) return -1.0f;
    return std::stof(blends.back().substr(blends.back().rfind(' ') + 1));
  }
  Strings Named(const std::string& name) { return calls_.Named(name); }
  void HeroMode(i32 mode) { MOD_SetInt(OtherVars(heroObject_), 1208, mode); }
};

// Without a current zone the shot waits: the view mode is cleared, the kind
// and the request stay for a later frame, and nothing moves.
TEST_F(CameraShot, WithoutAZoneTheShotWaitsWithItsRequest) {
  C()->mo_CurrentZone.ul_Word = 0;
  C()->mi_ViewMode = 2;
  Request(7);
  Frame();
  EXPECT_EQ(C()->mi_ViewMode, 0);
  EXPECT_EQ(C()->mi_TargetKind, 7);
  EXPECT_EQ(C()->mi_ShotRequested, 1);
  EXPECT_TRUE(Named("CAM_Main_BlendPose").empty());
}

// Each kind's blend speed and transition sound on the set-up frame; the
// request is cleared once the pose is prepared.
TEST_F(CameraShot, EachKindBlendsAtItsSpeedAndPlaysItsSound) {
  const struct {
    i32 kind;
    float duration, speed;
    const char* sound;
  } cases[] = {{0, 0, 2.0f, "f006002f"},  {4, 0, 2.0f, "f006002e"},  {7, 0, 2.0f, ""},
               {16, 0, 2.0f, ""},         {8, 0, 0.75f, "f006002e"}, {14, 0, 0.75f, "f006002e"},
               {9, 0, 1.5f, "f006002e"},  {10, 2.0f, 0.25f, ""},     {10, 0, 2.0f, ""},
               {11, 0, 2.0f, ""},         {15, 0.5f, 1.0f, ""},      {1, 0, 1.0f, "f006002d"},
               {5, 0, 1.0f, "f006002d"},  {3, 0, 1.0f, "f0060030"},  {2, 0, 1.0f, "f006002e"},
               {13, 0, 1.0f, "f006002e"}, {6, 0, 1.0f, "f006002e"},  {12, 0, 1.0f, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.duration));
    calls_.Clear();
    Move(camera_, {1, 9, 2});
    C()->mi_Side = -1;
    C()->mf_ShotDuration = c.duration;
    Request(c.kind);
    Frame();
    EXPECT_EQ(C()->mi_ShotRequested, 0);
    EXPECT_FLOAT_EQ(LastSpeed(), c.speed);
    const Strings sounds = Named("CAM_Main_ShotSound");
    if (*c.sound) {
      ASSERT_EQ(sounds.size(), 1u);
      EXPECT_NE(sounds[0].find(c.sound), std::string::npos) << sounds[0];
    } else {
      EXPECT_TRUE(sounds.empty());
    }
  }
}

// The way back from an action shot blends slowly under slow motion, and
// jumps in one frame when the hero is in mode 20 or 21, then hands the
// camera back to the combat behaviour at normal time.
TEST_F(CameraShot, TheReturnFromAnActionShotJumpsInTheFinalModes) {
  const struct {
    i32 mode;
    bool jumps;
  } cases[] = {{20, true}, {21, true}, {0, false}, {7, false}, {19, false}, {22, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    HeroMode(c.mode);
    Move(camera_, {1, 9, 2});
    C()->mv_ShotReturnPosition = V{4, 5, 3};
    C()->mv_ShotReturnSight = V{0.6f, -0.8f, 0};
    C()->mf_SavedFov = 0.9f;
    C()->mi_CombatStickHold = 1;
    Request(6);
    Frame();
    if (c.jumps) {
      EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyCombat));
      EXPECT_EQ(C()->mi_TargetKind, -1);
      EXPECT_EQ(C()->mi_CombatStickHold, 0);
      const V at = At(camera_);
      EXPECT_NEAR(at.x, 4.0f, 1e-4f);
      EXPECT_NEAR(at.y, 5.0f, 1e-4f);
      EXPECT_NEAR(at.z, 3.0f, 1e-4f);
      // The stored sight and field of view come back with the position.
      V sight{0, 0, 0};
      AI_EvalFunc_OBJGetSight_C(camera_, &sight);
      EXPECT_NEAR(sight.x, 0.6f, 1e-4f);
      EXPECT_NEAR(sight.y, -0.8f, 1e-4f);
      EXPECT_NEAR(sight.z, 0.0f, 1e-4f);
      EXPECT_NEAR(AI_EvalFunc_CAMGetFieldOfView_C(0), 0.9f, 1e-4f);
    } else {
      EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyShot));
      EXPECT_EQ(C()->mi_TargetKind, 6);
    }
    EXPECT_EQ(C()->mi_Side, -1);
  }
}

// A look-at shot (kind 9) whose request was done by a move of the hero runs
// again toward the stored pose: as kind 12 in a standard zone, 14 elsewhere.
TEST_F(CameraShot, ALookAtShotChainsIntoASecondShot) {
  const struct {
    i32 zoneType, done, next;
  } cases[] = {{CAM_C_ZoneStandard, 1, 12}, {CAM_C_ZoneFreeCamera, 1, 14}, {CAM_C_ZoneFreeCamera, 0, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.zoneType) + " " + std::to_string(c.done));
    Z(0)->mi_ZoneType = c.zoneType;
    Move(camera_, {1, 9, 2});
    C()->mi_LookRequestDone = c.done;
    C()->mv_TurnAxis = V{0, 0, 30};
    Request(9);
    // The pose is where the camera stands: the blend ends at speed 1.5 after
    // a second of real time at most.
    Frame();
    for (int i = 0; i < 40 && C()->mi_TargetKind == 9 && !C()->mi_ShotRequested; ++i) Frame();
    EXPECT_EQ(C()->mi_TargetKind, c.next);
    if (c.done) {
      EXPECT_EQ(C()->mi_ShotRequested, 1);
      EXPECT_EQ(C()->mi_ShotVar832, 0);
      EXPECT_TRUE(C()->mv_TurnAxis.x == 0.0f && C()->mv_TurnAxis.y == 0.0f && C()->mv_TurnAxis.z == 0.0f);
      EXPECT_FLOAT_EQ(C()->mv_PoseOrigin.y, 9.0f);
    }
  }
}

// A side shot takes the first free side around the hero and keeps it while
// it blends; the side is free again once the shot ends.
TEST_F(CameraShot, ASideShotKeepsItsSideWhileItBlends) {
  Request(16);
  Frame();
  EXPECT_EQ(C()->mi_Side, 0);
  EXPECT_EQ(C()->mi_TargetKind, 16);
  Frame();
  EXPECT_EQ(C()->mi_Side, 0);
  for (int i = 0; i < 40 && C()->mi_TargetKind == 16; ++i) Frame();
  EXPECT_EQ(C()->mi_Side, -1);
}

// Once there, each kind hands the camera on, and the side is free again.
TEST_F(CameraShot, EachKindHandsTheCameraOn) {
  const struct {
    i32 kind;
    u32 track;
    i32 mode;
  } cases[] = {{15, CAM_C_KeyFreeCamera, 0}, {11, CAM_C_KeyFreeCamera, 1}, {7, CAM_C_KeyFreeCamera, 1},
               {16, CAM_C_KeyFreeCamera, 1}, {2, CAM_C_KeyFreeCamera, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Move(camera_, {1, 9, 2});
    C()->mi_CurrentMode = CAM_C_ModeZone;
    C()->mi_Side = -1;
    C()->mf_ShotDuration = 0.05f;
    Request(c.kind);
    for (int i = 0; i < 40 && C()->mi_TargetKind == c.kind; ++i) Frame();
    EXPECT_EQ(C()->mi_TargetKind, -1);
    EXPECT_EQ(C()->mi_Side, -1);
    EXPECT_EQ(CameraTrack(2), Function(c.track));
    EXPECT_EQ(C()->mi_CurrentMode, c.mode);
    EXPECT_FLOAT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), 1.0f);
  }
}

// The fitted field of view narrows from the handed-over one in steps of 0.05
// until the hero's head (1.85 above his point) reaches the top 5 % of the
// picture; the view's field of view is given back. A head the narrowing
// never brings there (on the axis of the view) ends the search below 0.05,
// even from a field of view so wide that a step of 0.05 no longer changes
// it. Once computed it stays until the next hand-over asks again.
TEST_F(CameraShot, TheFittedFieldOfViewKeepsTheHeadAtTheTop) {
  ProjectingView();
  const auto headY = [&](float fov) {
    AI_EvalFunc_CAMSetFieldOfView_C(0, fov);
    const V head{C()->mv_HeroPoint.x, C()->mv_HeroPoint.y, C()->mv_HeroPoint.z + 1.85f};
    V out{0, 0, 0};
    AI_EvalFunc_CAMProjectPoint_C(0, &head, &out);
    return out.y;
  };
  const struct {
    float handOver, headZ;
  } cases[] = {{1.5707964f, 3.0f}, {1e30f, 3.0f}, {1.5707964f, 0.0f}, {1e30f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.handOver) + " " + std::to_string(c.headZ));
    // The hero 10 m ahead, his head at the height given.
    C()->mv_HeroPoint = V{0, -10, c.headZ - 1.85f};
    C()->mf_HandOverFov = c.handOver;
    C()->mf_FitFov = -1.0f;
    AI_EvalFunc_CAMSetFieldOfView_C(0, c.handOver);
    Move(camera_, {0, 0, 0});
    CAM_Main_FitHeroInView(camera_);
    EXPECT_FLOAT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), c.handOver);
    const float fit = C()->mf_FitFov;
    ASSERT_TRUE(std::isfinite(fit));
    if (c.headZ > 0.0f) {
      // One step narrower puts the head in the top 5 %, the fitted one not.
      EXPECT_LE(headY(fit - 0.05f), 0.05f);
      EXPECT_GT(headY(fit), 0.05f);
      EXPECT_LE(fit, 3.1415927f + 0.05f);
    } else {
      EXPECT_LT(fit, 0.1f + 1e-5f);
      EXPECT_GE(fit, 0.05f);
    }
    // Computed once: a second call keeps it.
    C()->mf_HandOverFov = 1.0f;
    CAM_Main_FitHeroInView(camera_);
    EXPECT_EQ(C()->mf_FitFov, fit);
  }
}

}  // namespace

}  // namespace camera_shot_test

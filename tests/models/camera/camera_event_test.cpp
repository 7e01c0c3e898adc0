// Camera events: the start, run and end phases, the framing of a focus that
// a wall blocks, the companion view that ends after 5 s or with the hero's
// final mode, and the flash moment on the hero with its slow motion.
#include <cmath>
#include <string>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_msg.h"
#include "models/camera/camera_frame_world.h"

namespace camera_event_test {

namespace {

using camframe::V;

class CameraEvent : public camframe::CameraFrameWorld {
 protected:
  void SetUp() override {
    CameraFrameWorld::SetUp();
    Move(actor_, {0, -20, 0});
    C()->mo_CurrentZone.Set(zones_[0]);
    C()->mi_CurrentMode = C()->mi_RequestedMode = CAM_C_ModeZone;
    C()->mi_TimeFactorUnlocked = 1;
    Move(camera_, kStart);
    const V sight{0, 1, 0}, up{0, 0, 1};
    AI_EvalFunc_OBJSetSightAndBanking_C(camera_, &sight, &up);
    AI_EvalFunc_CAMSetFieldOfView_C(0, 1.0f);
    AI_EvalFunc_MSGActivate_C(heroObject_);
    AI_EvalFunc_MSGClearAll_C(heroObject_);
    ENG_gf_GameTime = 10.0f;
  }
  void Post(i32 kind, V a = {1, 0, 0}, V b = {0, 0, 0}) {
    C()->mi_PendingEvent = kind;
    C()->mi_EventPending = 1;
    C()->mi_EventPhase = 0;
    C()->mv_EventVectorA = a;
    C()->mv_EventVectorB = b;
  }
  void Frame() { RunOn(camera_, 2, CAM_Main_Event); }
  void At(float time) {
    ENG_gf_GameTime = time;
    Frame();
  }
  void ExpectBackAtStart() {
    const V at = camframe::CameraFrameWorld::At(camera_);
    EXPECT_NEAR(at.x, kStart.x, 1e-4f);
    EXPECT_NEAR(at.y, kStart.y, 1e-4f);
    EXPECT_NEAR(at.z, kStart.z, 1e-4f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), 1.0f);
  }
  bool Pending() { return C()->mi_EventPending != 0; }
  static constexpr V kStart{0, -6, 2};
};

// Kinds 1 and 2 frame the focus from 1.75 away, 1.2 up; a wall across that
// line ends the event in the frame it starts, the camera back where it was
// and the mode it had requested again.
TEST_F(CameraEvent, ABlockedFramingEndsAtOnceAndRestoresTheCamera) {
  const struct {
    i32 kind;
    bool blocked;
  } cases[] = {{1, true}, {2, true}, {1, false}, {2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.blocked ? " blocked" : " free"));
    OBJ_tdst_GameObject* wall = c.blocked ? WallAtX(0.5f) : nullptr;
    Move(camera_, kStart);
    AI_EvalFunc_CAMSetFieldOfView_C(0, 1.0f);
    C()->mi_CurrentMode = C()->mi_RequestedMode = CAM_C_ModeZone;
    calls_.Clear();
    Post(c.kind);
    Frame();
    // The framing ray leaves from the focus with filter 0x61.
    const auto tests = calls_.Named("CAM_Main_RayTest");
    ASSERT_FALSE(tests.empty());
    EXPECT_EQ(tests[0].substr(tests[0].rfind(' ') + 1), "97");
    if (c.blocked) {
      EXPECT_FALSE(Pending());
      EXPECT_EQ(C()->mi_EventPhase, 0);
      EXPECT_EQ(C()->mi_RequestedMode, CAM_C_ModeZone);
      ExpectBackAtStart();
      Remove(wall);
    } else {
      EXPECT_TRUE(Pending());
      EXPECT_EQ(C()->mi_EventPhase, 2);
      const V at = camframe::CameraFrameWorld::At(camera_);
      EXPECT_NEAR(at.z, 1.2f, 1e-4f);
      EXPECT_NEAR(std::sqrt(at.x * at.x + at.y * at.y), 1.75f, 1e-3f);
      EXPECT_FLOAT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), 1.4f);
    }
  }
}

// Across the seam: message 2 of type 217 posts a framing event (value 0:
// kind 1), the update hands track 2 to the event, which frames the focus
// and ends once the hero's action differs from the one it started with.
TEST_F(CameraEvent, AMessagePostsAnEventThatTheUpdateHandsTheTrack) {
  AI_EvalFunc_MSGActivate_C(camera_);
  AI_EvalFunc_MSGClearAll_C(camera_);
  const V a{1, 0, 0}, b{0, 0, 0};
  AI_EvalFunc_MSGSendFull_C(camera_, 2, heroObject_, nullptr, &a, &b, 0.0f, 0.0f, 217, 0);
  RunOn(camera_, 0, CAM_Main_OnMessage);
  ASSERT_TRUE(Pending());
  EXPECT_EQ(C()->mi_PendingEvent, 1);
  RunOn(camera_, 1, CAM_Main_Update);
  ASSERT_EQ(CameraTrack(2), Function(CAM_C_KeyEvent));
  At(10.0f);
  EXPECT_EQ(C()->mi_EventPhase, 2);
  EXPECT_NEAR(camframe::CameraFrameWorld::At(camera_).z, 1.2f, 1e-4f);
  At(11.0f);
  EXPECT_TRUE(Pending());
  C()->mi_EventHeroAction += 1;
  At(11.25f);
  EXPECT_FALSE(Pending());
  EXPECT_EQ(C()->mi_RequestedMode, CAM_C_ModeZone);
  ExpectBackAtStart();
}

// Kind 2 moves on after 1.5 s: 3 above the focus, 0.5 from it, looking at
// it with a field of view of 1.7; it lasts while the hero's action stays.
TEST_F(CameraEvent, TheSecondFramingMovesAboveTheFocus) {
  Post(2, {1, 0, 0}, {2, 3, 0});
  At(10.0f);
  EXPECT_EQ(C()->mi_EventStep, 1);
  At(11.25f);
  EXPECT_EQ(C()->mi_EventStep, 1);
  At(11.5f);
  EXPECT_EQ(C()->mi_EventStep, 2);
  const V at = camframe::CameraFrameWorld::At(camera_);
  EXPECT_NEAR(at.z, 3.0f, 1e-4f);
  EXPECT_NEAR(std::sqrt((at.x - 2) * (at.x - 2) + (at.y - 3) * (at.y - 3)), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), 1.7f);
  At(30.0f);
  EXPECT_TRUE(Pending());
}

// The companion view ends 5 s after it began, or on the frame the hero's
// mode becomes 21, and gives the camera back.
TEST_F(CameraEvent, TheCompanionViewEndsAfterFiveSecondsOrTheFinalMode) {
  const struct {
    const char* what;
    float finalModeAt;
    float endsAt;
  } cases[] = {{"time", 100.0f, 15.0f}, {"final mode", 12.5f, 12.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MOD_SetInt(OtherVars(heroObject_), 1208, 0);
    Move(camera_, kStart);
    AI_EvalFunc_CAMSetFieldOfView_C(0, 1.0f);
    Post(7, {1, 0, 0}, {3, 4, 0});
    At(10.0f);
    ASSERT_TRUE(Pending());
    // The first free place around the focus: (-2, -2, 3) from it.
    const V at = camframe::CameraFrameWorld::At(camera_);
    EXPECT_NEAR(at.x, 1.0f, 1e-4f);
    EXPECT_NEAR(at.y, 2.0f, 1e-4f);
    EXPECT_NEAR(at.z, 3.0f, 1e-4f);
    float ended = -1.0f;
    for (float t = 10.25f; t <= 20.0f && ended < 0.0f; t += 0.25f) {
      if (t == c.finalModeAt) MOD_SetInt(OtherVars(heroObject_), 1208, 21);
      At(t);
      if (!Pending()) ended = t;
    }
    EXPECT_EQ(ended, c.endsAt);
    ExpectBackAtStart();
  }
}

// The flash moment: 1.5 s, then the camera before the hero with a flash and
// its sound; 0.5 s later the hero's message and a slow motion at 0.75 that
// lasts 1.8 s; at the end normal time again, the control given back and a
// second flash.
TEST_F(CameraEvent, TheFlashMomentTakesItsThreeStepsAndUnlocksTime) {
  C()->mv_HeroPoint = V{0, 0, 0};
  C()->mv_HeroSight = V{0, 1, 0};
  Post(8);
  At(10.0f);
  At(11.25f);
  EXPECT_EQ(C()->mi_EventStep, 1);
  EXPECT_TRUE(calls_.Named("CAM_Main_EventSound").empty());
  At(11.5f);
  EXPECT_EQ(C()->mi_EventStep, 2);
  ASSERT_EQ(calls_.Named("CAM_Main_EventSound").size(), 1u);
  EXPECT_NE(calls_.Named("CAM_Main_EventSound")[0].find("f006009c"), std::string::npos);
  const V front = camframe::CameraFrameWorld::At(camera_);
  EXPECT_NEAR(front.y, 1.75f, 1e-4f);
  EXPECT_NEAR(front.z, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), 1.4f);
  At(11.75f);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(heroObject_), 0);
  At(12.0f);
  EXPECT_EQ(C()->mi_EventStep, 3);
  ASSERT_EQ(AI_EvalFunc_MSGGetNumber_C(heroObject_), 1);
  const AI_tdst_Message* m = AI_EvalFunc_MSGGet_C(heroObject_, 0);
  EXPECT_EQ(m->i_Id, 2);
  EXPECT_EQ(m->i_Type, 263);
  EXPECT_EQ(m->i_Value, 0);
  EXPECT_EQ(static_cast<OBJ_tdst_GameObject*>(m->pst_Sender), camera_);
  EXPECT_EQ(C()->mi_TimeFactorUnlocked, 0);
  At(13.75f);
  EXPECT_TRUE(Pending());
  At(14.0f);
  EXPECT_FALSE(Pending());
  EXPECT_EQ(C()->mi_TimeFactorUnlocked, 1);
  EXPECT_EQ(C()->mi_FreeReset, 1);
  EXPECT_EQ(calls_.Named("CAM_Main_EventSound").size(), 2u);
  const auto control = calls_.Named("Tarvek_SetControlEnabled");
  ASSERT_EQ(control.size(), 1u);
  EXPECT_EQ(control[0].substr(control[0].rfind(' ') + 1), "1");
  ExpectBackAtStart();
}

// A wall before the hero's face fails the flash moment at its first step.
TEST_F(CameraEvent, TheFlashMomentFailsWhenTheHerosFrontIsBlocked) {
  C()->mv_HeroPoint = V{0, 0, 0};
  C()->mv_HeroSight = V{1, 0, 0};
  WallAtX(1.0f);
  Post(8);
  At(10.0f);
  At(11.5f);
  EXPECT_FALSE(Pending());
  EXPECT_EQ(C()->mi_TimeFactorUnlocked, 1);
  ExpectBackAtStart();
}

// The slow-motion moments unlock the time factor at their end; the overhead
// view lasts 20 s; kind 10 waits.
TEST_F(CameraEvent, EachKindEndsOnItsOwnCondition) {
  const struct {
    i32 kind;
    float runFor;
    bool over;
  } cases[] = {{9, 19.75f, false}, {9, 20.0f, true}, {10, 100.0f, false}, {11, 0.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.runFor));
    Move(camera_, kStart);
    AI_EvalFunc_CAMSetFieldOfView_C(0, 1.0f);
    Post(c.kind);
    At(10.0f);
    if (c.runFor > 0.0f) At(10.0f + c.runFor);
    EXPECT_EQ(Pending(), !c.over);
    if (c.over) ExpectBackAtStart();
  }
  // A slow-motion moment: at 0.25 while it runs, unlocked at its end.
  Post(4);
  At(10.0f);
  EXPECT_EQ(C()->mi_TimeFactorUnlocked, 0);
  C()->mf_SlowMotionDuration = 0.05f;
  At(10.25f);
  EXPECT_FALSE(Pending());
  EXPECT_EQ(C()->mi_TimeFactorUnlocked, 1);
}

}  // namespace

}  // namespace camera_event_test

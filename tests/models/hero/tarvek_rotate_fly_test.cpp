// The hero turning a rotating object and the free debug flight.
#include "ai/ai_pending_calls.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_msg.h"
#include "models/hero/hero_hub.h"
#include "models/hero/tarvek_tracks_fixture.h"

namespace tarvek_rotate_fly_test {

namespace {

using modtest::HeroTracks;
using Strings = std::vector<std::string>;

constexpr u32 kPushRotating = 0x330009f6u, kHoldRotating = 0xbb00001au;
constexpr u32 kDebugFly = 0xbb000021u, kMovement = 0xbb000013u;
constexpr u32 kCameraManagerKey = 0xcc000403u, kActorManagerKey = 0x080003b6u;

std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

class RotatingPush : public herohub::WithHub<HeroTracks> {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    HeroTracks::AddFiles(b);
    herohub::WriteModels(b);
  }
  void SetUp() override {
    HeroTracks::SetUp();
    Start({{"b_InputEnabled", {1}}}, {0, 0, kPushRotating, 0, 0});
    // The lever's sight across the hero's: the hero on its left.
    lever_ = MakeLever({0, 1.2f, 0}, {1, 0, 0});
    v_ = Vars();
    v_->o_InteractionObject.Set(lever_);
    v_->f_GrabDistance = 0.8f;
  }
  OBJ_tdst_GameObject* lever_ = nullptr;
  Tarvek_tdst_Vars* v_ = nullptr;
};

// Whatever the command, the step is first taken pushing (+1); push takes it
// again pushing, pull pulling; a step (the lever's: dt 0.02 x 0.75, its sign
// by the hero's side and the way) is applied, the hero placed and stopped; a
// finished quarter turn ends the command and hands track 2 back to the hold.
TEST_F(RotatingPush, TurnsByTheCommandAndHandsBackAtTheQuarterTurn) {
  const std::string lever = W(lever_), hero = W(hero_);
  const struct {
    i32 mode;
    i32 flags;
    float applied;  // 0: none
  } cases[] = {
      {-1, 0, -0.015f},
      {-1, IOLEVER_C_FlagBlocked, 0.0f},
      {4, 0, -0.015f},
      {5, 0, 0.015f},
      {5, IOLEVER_C_FlagBlocked, 0.0f},
  };
  const MATH_tdst_Vector along{0, 1, 0}, up{0, 0, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode * 100 + c.flags);
    v_->i_PushPullMode = c.mode;
    SetLeverFlags(lever_, c.flags);
    AI_EvalFunc_OBJOrientBySight_C(hero_, &along, &up);
    const MATH_tdst_Vector moving{1, 2, 3};
    AI_EvalFunc_DYNSetSpeed_C(hero_, &moving);
    calls_.Clear();
    const float before = MOD_GetFloat(LeverVars(lever_), IOLEVER_C_Angle);
    Frame();
    const Strings applied = calls_.Named("IO_RotatingLever_Rotate");
    ASSERT_EQ(applied.size(), c.applied != 0.0f ? 1u : 0u);
    if (!applied.empty()) {
      u32 object = 0;
      float step = 0.0f;
      i32 notify = 0;
      ASSERT_EQ(std::sscanf(applied[0].c_str(), "IO_RotatingLever_Rotate %u %g %d", &object, &step, &notify), 3);
      EXPECT_EQ(object, plat::PtrToWord(lever_));
      EXPECT_NEAR(step, c.applied, 1e-6f);
      EXPECT_EQ(notify, 1);
    }
    // The lever itself turned by the step.
    EXPECT_NEAR(MOD_GetFloat(LeverVars(lever_), IOLEVER_C_Angle) - before, c.applied, 1e-6f);
    EXPECT_EQ(calls_.Named("IO_RotatingLever_PlaceActor"),
              Strings{"IO_RotatingLever_PlaceActor " + lever + " " + hero + " 0.8 0.6"});
    MATH_tdst_Vector s;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &s);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.z, 0.0f);
    EXPECT_EQ(v_->i_PushPullMode, c.mode);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kPushRotating));
  }
  // The lever's flag 0x4: a quarter turn done.
  SetLeverFlags(lever_, IOLEVER_C_FlagModel);
  v_->i_PushPullMode = 4;
  Frame();
  EXPECT_EQ(v_->i_PushPullMode, -1);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kHoldRotating));
}

class DebugFly : public HeroTracks {
 protected:
  void SetUp() override {
    HeroTracks::SetUp();
    for (u32 key : {kCameraManagerKey, kActorManagerKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
    Start({{"b_InputEnabled", {1}}}, {0, 0, kDebugFly, 0, 0});
    cameraManager_ = Loose();
    cameraManager_->ul_StatusFlags |= modtest::kActiveInWorld;
    Bind(kCameraManagerKey, cameraManager_);
    actorManager_ = Loose();
    Bind(kActorManagerKey, actorManager_);
    // The view's object turned a quarter turn left: its local X is the
    // world's Y.
    camera_ = Loose();
    const MATH_tdst_Vector sight{1, 0, 0}, up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(camera_, &sight, &up);
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    WOR_gpst_CurrentWorld = World();
    AI_EvalFunc_CAMSetViewObject_C(camera_, 0);
    v_ = Vars();
  }
  MATH_tdst_Vector Speed() {
    MATH_tdst_Vector s;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &s);
    return s;
  }
  MATH_tdst_Vector ViewX() {
    MATH_tdst_Vector x{1, 0, 0}, out;
    AI_EvalFunc_MATHLocalToGlobal_C(camera_, &x, &out);
    return out;
  }
  OBJ_tdst_GameObject *cameraManager_ = nullptr, *actorManager_ = nullptr, *camera_ = nullptr;
  Tarvek_tdst_Vars* v_ = nullptr;
};

// The stick along the view's X flies the hero that way at 5 x (ratio -
// 0.25) / 0.75, tripled with button 5, ten times with button 7; inside the
// dead zone it hovers.
TEST_F(DebugFly, FliesAlongTheStickInTheViewsFrame) {
  const MATH_tdst_Vector x = ViewX();
  ASSERT_NEAR(x.y, 1.0f, 1e-6f);
  const struct {
    float ratio;
    std::vector<i32> buttons;
    float speed;
  } cases[] = {
      {0.7f, {}, 3.0f}, {1.0f, {}, 5.0f}, {0.7f, {5}, 9.0f}, {0.7f, {7}, 30.0f}, {0.7f, {5, 7}, 90.0f},
      {0.25f, {}, 0.0f}, {0.25f, {5, 7}, 0.0f}, {0.1f, {}, 0.0f},  // not backward below the dead zone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ratio << " " << c.buttons.size());
    v_->f_StickRatio = c.ratio;
    v_->v_StickInput = {1.0f, 0.0f, 0.0f};
    INO_gul_Buttons = 0;
    for (i32 b : c.buttons) Press(b);
    Frame();
    const MATH_tdst_Vector s = Speed();
    EXPECT_NEAR(s.x, x.x * c.speed, 1e-4f);
    EXPECT_NEAR(s.y, x.y * c.speed, 1e-4f);
    EXPECT_EQ(s.z, 0.0f);
    if (c.speed > 0.0f) {
      const MATH_tdst_Vector sight = Sight();
      EXPECT_NEAR(sight.y, 1.0f, 1e-5f);
    }
  }
}

// Button 10 in the frame the flight started is ignored; a frame later it
// puts the hero back on its feet and tells the camera manager (id 114, type
// 1, from the camera manager about the hero).
TEST_F(DebugFly, CannotEndInItsFirstFrameThenLands) {
  v_->b_DebugFlyStarted = 1;
  Press(10);
  Frame();
  EXPECT_EQ(v_->b_DebugFlyStarted, 0);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kDebugFly));
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(cameraManager_), 0);
  INO_gul_PrevButtons = 0;  // pressed again
  v_->i_PrevMoveMode = 5;
  v_->i_MoveSpeed = 2;
  AI_EvalFunc_COLWriteZDEFlags_C(hero_, 0x100 | 512);
  calls_.Clear();
  Frame();
  EXPECT_EQ(v_->i_PrevMoveMode, -2);
  EXPECT_EQ(v_->i_MoveSpeed, 0);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kMovement));
  EXPECT_EQ(v_->i_Behaviour, 3);
  EXPECT_EQ(v_->i_SubState, 1031);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(hero_), 1);
  EXPECT_TRUE(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000);
  ASSERT_EQ(AI_EvalFunc_MSGGetNumber_C(cameraManager_), 1);
  const AI_tdst_Message* m = AI_EvalFunc_MSGGet_C(cameraManager_, 0);
  EXPECT_EQ(m->i_Id, 114);
  EXPECT_EQ(m->i_Type, 1);
  EXPECT_EQ(m->pst_Sender.get(), cameraManager_);
  EXPECT_EQ(m->pst_Object.get(), hero_);
  EXPECT_EQ(calls_.Named("Actor_Manager_AddActor"),
            Strings{"Actor_Manager_AddActor " + W(actorManager_) + " 0 " + W(hero_)});
  EXPECT_EQ(AI_EvalFunc_COLGetZDEFlags_C(hero_), 0x100 | 68);
}

}  // namespace

}  // namespace tarvek_rotate_fly_test

// The hero's control track: the stick read into the hero's variables, the
// two time powers on the power button, the dynamics flag and the debug
// flight entry.
#include <cmath>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/world/world.h"
#include "models/hero/tarvek/tarvek_control.h"
#include "models/hero/tarvek_tracks_fixture.h"
#include "models/enemies/soldier_files.h"

namespace tarvek_control_test {

using modtest::HeroTracks;

constexpr u32 kControl = 0xbb00002fu;
constexpr u32 kOne = 0x3f800000u;  // 1.0f
constexpr i32 kPower = 4;

TEST(TarvekDirectionClass, QuartersWithBoundariesKeepingThePreviousClass) {
  const float q = 0.785398163f;
  struct Case {
    float angle;
    i32 expected;
  } cases[] = {{0.0f, 1},      {-0.7f, 1},  {q, 0},     {-q, 0},     {1.0f, 4},  {-1.0f, 3},
               {3 * q, 0},     {2.5f, 2},   {-2.5f, 2}, {3.14159f, 2}, {-3 * q, 0}};
  for (const Case& c : cases) EXPECT_EQ(Tarvek_DirectionClass(c.angle), c.expected) << c.angle;
}

class TarvekControl : public HeroTracks {
 protected:
  void StartControl(const std::map<std::string, std::vector<u32>>& extra = {}) {
    std::map<std::string, std::vector<u32>> initial = {
        {"b_InputEnabled", {1}},        {"b_ActionsEnabled", {1}}, {"b_TimePowersEnabled", {1}},
        {"f_TimeEffectScale", {kOne}},  {"i_TimeEffectGfx", {0xFFFFFFFFu}}, {"i_Behaviour", {3}},
        {"i_SubState", {1031}}};
    for (const auto& [name, words] : extra) initial[name] = words;
    Start(initial, {kControl, 0, 0, 0, 0});
    Run(Tarvek_Init);
    v_ = Vars();
    ASSERT_NE(v_, nullptr);
  }
  // The actor list's model among the files, for a real power owner.
  void AddFiles(bigtool::BigFileBuilder& b) override {
    HeroTracks::AddFiles(b);
    soldiertest::WriteHub(b);
  }
  // A real actor list bound as the owner of the time powers' engagement
  // (the hero's references resolved again).
  OBJ_tdst_GameObject* RealPowerOwner() {
    OBJ_tdst_GameObject* list = LooseEnemy(soldiertest::kHubInstance);
    Bind(modtest::kPowerOwnerKey, list);
    WOR_gi_LoadCounter = FreshLoadCounter();
    return list;
  }
  static i32 ListInt(OBJ_tdst_GameObject* list, u32 at) { return MOD_GetInt(soldiertest::HubVars(list), at); }
  void Tap() {
    Press(kPower);
    Frame();
    Release(kPower);
    Frame();
  }
  void Hold(int frames) {
    Press(kPower);
    Frames(frames);
    Release(kPower);
    Frame();
  }
  // A view whose object is an unturned camera at the origin, and the hero
  // turned so that the stick pushed forward, (0, 1) as the pad gives it,
  // reads exactly `angle` through the hero's own stick procedure.
  void AimStickAt(float angle) {
    if (!camera_) {
      camera_ = Loose();
      if (World()->ul_NbViews == 0) WOR_View_Add(World());
      AI_EvalFunc_CAMSetViewObject_C(camera_, 0);
    }
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    for (int nudge = 0; nudge < 400; ++nudge) {
      // The angle itself first, then its sight moved a float step at a time
      // to either side.
      MATH_tdst_Vector sight{std::sin(angle), -std::cos(angle), 0.0f};
      for (int i = 0; i < (nudge + 1) / 2; ++i) sight.x = std::nextafter(sight.x, nudge % 2 ? 2.0f : -2.0f);
      AI_EvalFunc_OBJOrientBySight_C(hero_, &sight, &up);
      AI_EvalFunc_OBJGetHorizontal_C(camera_, &v_->v_CamAxisX);
      AI_EvalFunc_OBJGetSight_C(camera_, &v_->v_CamSight);
      v_->b_StickHold = 0;
      const MATH_tdst_Vector savedStick = v_->v_StickInput;
      const float savedRatio = v_->f_StickRatio;
      v_->v_StickInput = MATH_tdst_Vector{0.0f, -1.0f, 0.0f};
      v_->f_StickRatio = 1.0f;
      float got = 0.0f;
      Tarvek_fn_fGetStickAngle(hero_, 0, &got);
      v_->v_StickInput = savedStick;
      v_->f_StickRatio = savedRatio;
      if (got == angle) return;
    }
    ADD_FAILURE() << "no sight gives the stick angle " << angle;
  }
  GFX_tdst_Effect* Newest() { return World()->pst_GFXList; }
  i32 Param(GFX_tdst_Effect* e, i32 id) { return e ? GFX_GetIntParam(e, e->uw_Key, id) : -99; }
  i32 Param(i32 key, i32 id) { return GFX_GetIntParam(World()->pst_GFXList, static_cast<u16>(key), id); }

  Tarvek_tdst_Vars* v_ = nullptr;
  OBJ_tdst_GameObject* camera_ = nullptr;
};

TEST_F(TarvekControl, StickReadingsAndDirectionClasses) {
  StartControl();
  const float now = ENG_gf_GameTime;
  // Past full deflection the stick is cut to length 1 (and negated).
  Tarvek_ReadStick(hero_, v_, {3.0f, 4.0f, 0.0f});
  EXPECT_FLOAT_EQ(v_->f_StickRatio, 1.0f);
  EXPECT_FLOAT_EQ(v_->v_StickInput.x, -0.6f);
  EXPECT_FLOAT_EQ(v_->v_StickInput.y, -0.8f);
  EXPECT_FLOAT_EQ(v_->f_MoveStickRatio, 1.0f);

  // Straight to screen-forward: world class 1 noted with its time.
  v_->f_PrevStickRatio = 1.0f;
  v_->v_PrevAuxInput = v_->v_StickInput;
  Tarvek_ReadStick(hero_, v_, {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(v_->i_LastCommand, 1);
  EXPECT_EQ(v_->f_LastCommandTime, now);
  EXPECT_EQ(v_->i_QueuedCommand, 1);
  // A falling ratio is smoothed toward the new reading.
  EXPECT_LT(v_->v_AuxInput.y, -0.8f);
  EXPECT_GT(v_->v_AuxInput.y, -1.0f);

  // Exactly pi/4 is on a boundary: the classes stay.
  v_->i_QueuedCommand = 3;
  v_->i_LastInputEvent = 2;
  AimStickAt(0.785398163f);
  Tarvek_ReadStick(hero_, v_, {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(v_->i_QueuedCommand, 3);
  EXPECT_EQ(v_->i_LastInputEvent, 2);
  // A new class shifts the event history.
  v_->af_InputEventTimes[0] = 50.0f;
  AimStickAt(2.0f);
  Tarvek_ReadStick(hero_, v_, {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(v_->i_QueuedCommand, 4);
  EXPECT_EQ(v_->i_LastInputEvent, 4);
  EXPECT_EQ(v_->i_PrevInputEvent, 2);  // the last event, not the queued class
  EXPECT_EQ(v_->af_InputEventTimes[1], 50.0f);
  EXPECT_EQ(v_->af_InputEventTimes[0], now);
  EXPECT_EQ(v_->f_InputEventAngle, 2.0f);

  // Exactly the dead zone clears both classes and notes the reset.
  v_->f_PrevStickRatio = 1.0f;
  Tarvek_ReadStick(hero_, v_, {0.0f, 0.25f, 0.0f});
  EXPECT_EQ(v_->i_QueuedCommand, 0);
  EXPECT_EQ(v_->i_LastCommand, 0);
  EXPECT_EQ(v_->f_LastInputResetTime, now);

  // Input off: every reading is zero.
  v_->b_InputEnabled = 0;
  Tarvek_ReadStick(hero_, v_, {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(v_->f_StickRatio, 0.0f);
  EXPECT_EQ(v_->f_MoveStickRatio, 0.0f);
  EXPECT_EQ(v_->v_StickInput.y, 0.0f);
  EXPECT_EQ(v_->f_MoveStickAngle, 0.0f);
}

TEST_F(TarvekControl, TapStartsSlowMotionThatEndsAfterTenSeconds) {
  StartControl();
  v_->i_PowerGauge = 4;
  Tap();
  EXPECT_EQ(v_->i_TimeEffectKind, 1);
  EXPECT_EQ(v_->i_PowerGauge, 2);
  EXPECT_FLOAT_EQ(v_->f_TimeEffectScale, 0.99f);
  const i32 effect = v_->i_TimeEffectGfx;
  ASSERT_NE(effect, -1);
  EXPECT_EQ(Param(effect, 26100), 1);
  EXPECT_EQ(Param(effect, 26101), 1);
  // The scale falls by 2 per real second down to 0.4.
  Frames(10);
  EXPECT_NEAR(TIM_gf_TimeFactor, 0.99f - 0.4f, 1e-4f);
  Frames(10);
  EXPECT_FLOAT_EQ(TIM_gf_TimeFactor, 0.4f);
  // Ten seconds of real time end it; the scale climbs back.
  Frames(470);
  EXPECT_EQ(v_->i_TimeEffectKind, 1);
  Frames(15);
  EXPECT_EQ(v_->i_TimeEffectKind, 0);
  EXPECT_EQ(v_->i_TimeEffectGfx, -1);
  EXPECT_EQ(Param(effect, 26100), 2);
  Frames(40);
  EXPECT_FLOAT_EQ(TIM_gf_TimeFactor, 1.0f);
}

// Slow motion engages the actor list for the hero while it lasts and ends
// the engagement with it; while another actor holds the list engaged the
// power button starts none.
TEST_F(TarvekControl, SlowMotionEngagesTheActorListWhileItLasts) {
  StartControl();
  OBJ_tdst_GameObject* list = RealPowerOwner();
  v_->i_PowerGauge = 4;
  Tap();
  ASSERT_EQ(v_->i_TimeEffectKind, 1);
  EXPECT_EQ(ListInt(list, ACTORLIST_C_Engaged), 1);
  EXPECT_EQ(static_cast<u32>(ListInt(list, ACTORLIST_C_EngagedActor)), plat::PtrToWord(hero_));
  for (int frames = 0; v_->i_TimeEffectKind != 0 && frames < 1000; ++frames) Frame();
  ASSERT_EQ(v_->i_TimeEffectKind, 0);
  EXPECT_EQ(ListInt(list, ACTORLIST_C_Engaged), 0);
  EXPECT_EQ(static_cast<u32>(ListInt(list, ACTORLIST_C_EngagedActor)), plat::PtrToWord(hero_));
  // Engaged by another actor (with time recorded again, which the powers
  // need): refused without a word.
  ActorList_SetEngagement(list, Loose(), 1);
  Frames(40);
  VCR_gpst_Recorder->ll_RecordedTime = 5000000;
  Tap();
  EXPECT_EQ(v_->i_TimeEffectKind, 0);
  EXPECT_EQ(v_->i_PowerGauge, 2);
  // Free again: the power starts.
  ActorList_SetEngagement(list, Loose(), 0);
  Tap();
  EXPECT_EQ(v_->i_TimeEffectKind, 1);
  EXPECT_EQ(v_->i_PowerGauge, 0);
}

TEST_F(TarvekControl, PowersRefusedShowTheKindRefused) {
  StartControl();
  v_->i_PowerGauge = 1;
  Tap();
  EXPECT_EQ(v_->i_TimeEffectKind, 0);
  EXPECT_EQ(Param(Newest(), 26100), 5);
  EXPECT_EQ(Param(Newest(), 26101), 1);
  Hold(16);
  EXPECT_EQ(RewindCalls(), 0u);
  EXPECT_EQ(Param(Newest(), 26100), 5);
  EXPECT_EQ(Param(Newest(), 26101), 0);
}

TEST_F(TarvekControl, HoldingThePowerButtonRewindsWithATank) {
  StartControl();
  v_->i_RewindTanks = 2;
  v_->i_PowerGauge = 4;
  RewindAnswers(true);
  Press(kPower);
  Frames(13);
  EXPECT_EQ(RewindCalls(), 0u);
  Frames(3);
  EXPECT_EQ(RewindCalls(), 1u);
  rewindtest::ExpectStarted(rewindManager_);
  EXPECT_EQ(v_->i_RewindTanks, 1);
  Release(kPower);
  Frames(20);
  // One press, one rewind; the late release starts no slow motion.
  EXPECT_EQ(RewindCalls(), 1u);
  EXPECT_EQ(v_->i_TimeEffectKind, 0);
  EXPECT_EQ(v_->i_PowerGauge, 4);
}

TEST_F(TarvekControl, RewindDuringSlowMotionEndsItInTheSameFrame) {
  StartControl();
  v_->i_RewindTanks = 1;
  v_->i_PowerGauge = 2;
  RewindAnswers(true);
  Tap();
  ASSERT_EQ(v_->i_TimeEffectKind, 1);
  const i32 effect = v_->i_TimeEffectGfx;
  Frames(5);
  Press(kPower);
  int frames = 0;
  while (RewindCalls() == 0 && frames < 100) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(RewindCalls(), 1u);
  EXPECT_EQ(v_->i_TimeEffectKind, 0);
  EXPECT_EQ(v_->f_TimeEffectScale, 1.0f);
  EXPECT_EQ(TIM_gf_TimeFactor, 1.0f);
  EXPECT_EQ(v_->i_RewindTanks, 0);
  EXPECT_EQ(Param(effect, 26100), 2);
  Release(kPower);
  Frames(20);
  EXPECT_EQ(RewindCalls(), 1u);
}

TEST_F(TarvekControl, BlockingWorldListKeepsBothPowersOff) {
  StartControl();
  v_->i_RewindTanks = 2;
  v_->i_PowerGauge = 4;
  RewindAnswers(true);
  SetGameState(296, static_cast<i32>(0x0f005364u));
  Tap();
  Hold(16);
  EXPECT_EQ(v_->i_TimeEffectKind, 0);
  EXPECT_EQ(v_->i_PowerGauge, 4);
  EXPECT_EQ(RewindCalls(), 0u);
  EXPECT_EQ(World()->pst_GFXList, nullptr);
}

TEST_F(TarvekControl, DynamicsFlagIsSetEveryFrameAndStillFramesAreCounted) {
  StartControl();
  // The still count compares with the position noted at the frame's start
  // (the bookkeeping track's job, done here by hand) within 0.01.
  const struct {
    float move;
    i32 count;
  } moves[] = {{0.0f, 1}, {0.009f, 2}, {0.015f, 0}, {0.0f, 1}};
  for (const auto& m : moves) {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(hero_, &p);
    v_->v_FrameStartPos = p;
    p.x += m.move;
    AI_EvalFunc_OBJSetPosition_C(hero_, &p);
    Frame();
    EXPECT_EQ(v_->i_StillFrameCount, m.count) << m.move;
  }
  for (int i = 0; i < 3; ++i) {
    AI_EvalFunc_DYNSetFlags_C(hero_, 0, 0x800000);
    Frame();
    EXPECT_NE(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x800000, 0);
  }
}

TEST_F(TarvekControl, DebugButtonEntersTheFlight) {
  StartControl();
  Press(10);
  Frame();
  EXPECT_EQ(v_->i_Behaviour, 3) << "the debug flag is off";
  Release(10);
  Frame();
  SetGameState(216, 1);
  Press(0);
  Press(10);
  Frame();
  EXPECT_EQ(v_->i_MaxHealth, 250);
  EXPECT_EQ(v_->i_Health, 250);
  EXPECT_EQ(v_->i_RewindTanks, 4);
  EXPECT_EQ(v_->i_PowerGauge, 8);
  EXPECT_EQ(v_->i_Behaviour, 1);
  EXPECT_EQ(v_->i_SubState, 1050);
  // The flight ran in the same frame: its start flag kept the still pressed
  // button 10 from ending it at once, and is spent.
  EXPECT_EQ(v_->b_DebugFlyStarted, 0);
  EXPECT_EQ(Action(), 21);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(0xbb000021u));
}

}  // namespace tarvek_control_test

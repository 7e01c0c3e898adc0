// The camera's effects: the time factor and slow motion, shakes, the
// action-shot levels and the hero shown or hidden with his objects.
#include <limits>

#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera_frame_world.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace camera_effects_test {

namespace {

using camframe::Strings;
using camframe::V;

constexpr u32 kActorManagerKey = 0x08002717u;
constexpr u32 kEntourageKeys[] = {0x130033fdu, 0x330005ecu, 0x3f000e2fu};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class CameraEffects : public camframe::CameraFrameWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    CameraFrameWorld::AddFiles(b);
    b.AddFile(kActorManagerKey, {0, 0, 0, 0});
    for (u32 k : kEntourageKeys) b.AddFile(k, {0, 0, 0, 0});
  }
  void SetUp() override {
    CameraFrameWorld::SetUp();
    actorManager_ = Loose();
    Bind(kActorManagerKey, actorManager_);
    for (u32 k : kEntourageKeys) {
      entourage_.push_back(Loose());
      Bind(k, entourage_.back());
    }
    companionB_ = Loose();
    companionC_ = Loose();
    M()->mi_RequestedState = 1;
    C()->mi_TimeFactorUnlocked = 1;
    Hero()->i_TimeEffectKind = 3;
  }
  std::string SlowMotion(i32 on) {
    return "ActorList_SetEngagement " + W(actorManager_) + " " + W(camera_) + " " + std::to_string(on);
  }
  void HeroVar(u32 at, i32 value) { MOD_SetInt(OtherVars(heroObject_), at, value); }
  static bool Hidden(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0; }

  OBJ_tdst_GameObject* actorManager_ = nullptr;
  OBJ_tdst_GameObject* companionB_ = nullptr;
  OBJ_tdst_GameObject* companionC_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> entourage_;
};

// A new factor below 1 is recorded with the actor manager; back to exactly
// 1.0 from below, the hero ends his time effects (which restore the factor)
// and the manager records the end; any other change only sets the factor;
// the same factor changes nothing.
TEST_F(CameraEffects, TimeFactorChanges) {
  const struct {
    const char* what;
    float current, factor, after;
    std::vector<i32> recorded;
    bool heroReset;
  } cases[] = {
      {"same factor", 1.0f, 1.0f, 1.0f, {}, false},
      {"slow motion", 1.0f, 0.5f, 0.5f, {1}, false},
      {"slower still", 0.5f, 0.25f, 0.25f, {1}, false},
      {"back to normal", 0.5f, 1.0f, 1.0f, {0}, true},
      {"faster from slow", 0.5f, 2.0f, 2.0f, {}, false},
      {"normal from fast", 2.0f, 1.0f, 1.0f, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.Clear();
    TIM_gf_TimeFactor = c.current;
    Hero()->i_TimeEffectKind = 3;
    CAM_Main_SetTimeFactor(camera_, c.factor, 0);
    EXPECT_EQ(TIM_gf_TimeFactor, c.after);
    Strings recorded;
    for (i32 on : c.recorded) recorded.push_back(SlowMotion(on));
    // The hero ending his time effects clears his own engagement too.
    if (c.heroReset) recorded.push_back("ActorList_SetEngagement " + W(actorManager_) + " " + W(heroObject_) + " 0");
    EXPECT_EQ(calls_.Named("ActorList_SetEngagement"), recorded);
    EXPECT_EQ(Hero()->i_TimeEffectKind, c.heroReset ? 0 : 3);
  }
}

// A slow motion starts only in normal time: the factor is locked and the
// clock restarts; during one, another request does nothing.
TEST_F(CameraEffects, StartSlowMotionOnlyWhenUnlocked) {
  C()->mf_SlowMotionClock = 7.0f;
  CAM_Main_StartSlowMotion(camera_, 0.5f, 0);
  EXPECT_EQ(C()->mi_TimeFactorUnlocked, 0);
  EXPECT_EQ(C()->mf_SlowMotionClock, 0.0f);
  EXPECT_EQ(TIM_gf_TimeFactor, 0.5f);
  EXPECT_EQ(calls_.Named("ActorList_SetEngagement"), Strings{SlowMotion(1)});

  calls_.Clear();
  C()->mf_SlowMotionClock = 0.3f;
  CAM_Main_StartSlowMotion(camera_, 0.25f, 0);
  EXPECT_EQ(C()->mi_TimeFactorUnlocked, 0);
  EXPECT_EQ(C()->mf_SlowMotionClock, 0.3f);
  EXPECT_EQ(TIM_gf_TimeFactor, 0.5f);
  EXPECT_EQ(calls_.Named("ActorList_SetEngagement"), Strings{});
}

// The clock runs on real time (frame time 0.1 s divided by the factor); a
// duration of 0 never ends by itself; normal time is always over.
TEST_F(CameraEffects, SlowMotionClock) {
  const struct {
    const char* what;
    float duration, clock, factor;
    i32 unlocked;
    float clockAfter;
    i32 over;
  } cases[] = {
      {"running", 0.5f, 0.3f, 1.0f, 0, 0.4f, 0},
      {"reached", 0.5f, 0.45f, 1.0f, 0, 0.55f, 1},
      {"reached exactly", 0.5f, 0.4f, 1.0f, 0, 0.5f, 1},
      {"real time under factor 0.5", 0.5f, 0.35f, 0.5f, 0, 0.55f, 1},
      {"no duration", 0.0f, 5.0f, 0.5f, 0, 5.0f, 0},
      {"negative duration", -1.0f, 5.0f, 0.5f, 0, 5.0f, 0},
      {"unlocked without duration", 0.0f, 5.0f, 1.0f, 1, 5.0f, 1},
      {"unlocked, clock runs", 0.5f, 0.0f, 1.0f, 1, 0.1f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    C()->mf_SlowMotionDuration = c.duration;
    C()->mf_SlowMotionClock = c.clock;
    C()->mi_TimeFactorUnlocked = c.unlocked;
    TIM_gf_TimeFactor = c.factor;
    i32 over = 7;
    CAM_Main_IsSlowMotionOver(camera_, &over);
    EXPECT_NEAR(C()->mf_SlowMotionClock, c.clockAfter, 1e-6);
    EXPECT_EQ(over, c.over);
  }
}

// A whole slow motion: started at 0.25 for 1 s of real time, it is over on
// the third frame (0.4 s of real time each); the unlock brings normal time
// back through the hero and clears the duration.
TEST_F(CameraEffects, SlowMotionLifecycle) {
  C()->mf_SlowMotionDuration = 1.0f;
  CAM_Main_StartSlowMotion(camera_, 0.25f, 0);
  ASSERT_EQ(TIM_gf_TimeFactor, 0.25f);
  i32 frames = 0, over = 0;
  while (!over && frames < 10) {
    CAM_Main_IsSlowMotionOver(camera_, &over);
    ++frames;
  }
  EXPECT_EQ(frames, 3);
  calls_.Clear();
  CAM_Main_UnlockTimeFactor(camera_);
  EXPECT_EQ(C()->mi_TimeFactorUnlocked, 1);
  EXPECT_EQ(C()->mf_SlowMotionDuration, 0.0f);
  EXPECT_EQ(TIM_gf_TimeFactor, 1.0f);
  EXPECT_EQ(Hero()->i_TimeEffectKind, 0);
  EXPECT_EQ(calls_.Named("ActorList_SetEngagement"),
            (Strings{SlowMotion(0), "ActorList_SetEngagement " + W(actorManager_) + " " + W(heroObject_) + " 0"}));
  i32 still = 0;
  CAM_Main_IsSlowMotionOver(camera_, &still);
  EXPECT_EQ(still, 1);
}

// Messages 117 and 118 drive the same slow motion: 117 starts it at its
// factor (0.25 without one) unless one runs, 118 ends it.
TEST_F(CameraEffects, SlowMotionMessages) {
  auto read = [&](i32 id, float f1, float f2) {
    const V z{0, 0, 0};
    AI_EvalFunc_MSGSendFull_C(camera_, id, nullptr, nullptr, &z, &z, f1, f2, 0, 0);
    RunOn(camera_, 0, CAM_Main_OnMessage);
  };
  read(117, 2.0f, 0.0f);
  EXPECT_EQ(TIM_gf_TimeFactor, 0.25f);
  EXPECT_EQ(C()->mf_SlowMotionDuration, 2.0f);
  EXPECT_EQ(C()->mi_TimeFactorUnlocked, 0);
  read(117, 3.0f, 0.5f);
  EXPECT_EQ(TIM_gf_TimeFactor, 0.25f);
  read(118, 0.0f, 0.0f);
  EXPECT_EQ(TIM_gf_TimeFactor, 1.0f);
  EXPECT_EQ(C()->mi_TimeFactorUnlocked, 1);
  EXPECT_EQ(C()->mf_SlowMotionDuration, 0.0f);
  EXPECT_EQ(Hero()->i_TimeEffectKind, 0);
}

// A shake starts only while the manager asks for state 1, and replaces a
// running one only when forced; message 115 cuts its force toward zero.
TEST_F(CameraEffects, ShakeStarts) {
  const struct {
    const char* what;
    i32 state, active;
    float force;
    bool starts;
  } cases[] = {
      {"idle", 1, 0, 0.0f, true},        {"running, not forced", 1, 1, 0.0f, false},
      {"running, forced", 1, 1, 1.0f, true}, {"force -3.9 is -3", 1, 1, -3.9f, true},
      {"force 0.9 is 0", 1, 1, 0.9f, false}, {"force NaN is 0", 1, 1, kNaN, false},
      {"force 3e9 is the int maximum", 1, 1, 3e9f, true},
      {"infinite force", 1, 1, std::numeric_limits<float>::infinity(), true},
      {"manager state 0", 0, 0, 1.0f, false}, {"manager state 4", 4, 0, 1.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    M()->mi_RequestedState = c.state;
    C()->mi_ShakeActive = c.active;
    C()->mf_ShakeDuration = C()->mf_ShakeRollAmplitude = C()->mf_ShakeSightAmplitude = 9.0f;
    C()->mf_ShakeRampIn = C()->mf_ShakeRampOut = 9.0f;
    C()->mf_ShakeClock = C()->mf_ShakeRoll = C()->mf_ShakeSight = 9.0f;
    const V a{2.5f, 0.5f, 0.25f}, b{c.force, 0.125f, 0.75f};
    AI_EvalFunc_MSGSendFull_C(camera_, 115, nullptr, nullptr, &a, &b, 0, 0, 0, 0);
    RunOn(camera_, 0, CAM_Main_OnMessage);
    EXPECT_EQ(C()->mi_ShakeActive, c.starts ? 1 : c.active);
    const float f[] = {C()->mf_ShakeDuration, C()->mf_ShakeRollAmplitude, C()->mf_ShakeSightAmplitude,
                       C()->mf_ShakeRampIn, C()->mf_ShakeRampOut, C()->mf_ShakeClock,
                       C()->mf_ShakeRoll, C()->mf_ShakeSight};
    const float started[] = {2.5f, 0.5f, 0.25f, 0.125f, 0.75f, 0, 0, 0};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(f[i], c.starts ? started[i] : 9.0f) << i;
  }
}

// Levels 0-3 set both chances from the table; any level is kept in the
// game-state object, and other levels leave the chances as they were.
TEST_F(CameraEffects, ActionShotLevels) {
  const struct {
    i32 level;
    float action, finisher;
  } cases[] = {{0, 0.0f, 0.0f}, {1, 0.25f, 0.175f}, {2, 0.5f, 0.5f},
               {3, 0.85f, 0.85f}, {4, 0.7f, 0.6f}, {-1, 0.7f, 0.6f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    C()->mf_ActionShotChance = 0.7f;
    C()->mf_FinisherShotChance = 0.6f;
    CAM_Main_SetActionShotLevel(camera_, c.level);
    EXPECT_EQ(C()->mf_ActionShotChance, c.action);
    EXPECT_EQ(C()->mf_FinisherShotChance, c.finisher);
    EXPECT_EQ(MOD_GetInt(OtherVars(gameState_), 284), c.level);
  }
  C()->mi_ForceActionShot = 0;
  CAM_Main_ForceActionShot(camera_);
  EXPECT_EQ(C()->mi_ForceActionShot, 1);
}

// The hero, his first companion when he has one (variable 1220 > 0), the
// objects of his variables 3648 and 4536 when 1916 and 2224 are set, and
// the two objects that always go with him are hidden or shown together.
TEST_F(CameraEffects, HeroEntourageHiddenAndShown) {
  const struct {
    const char* what;
    i32 count, flagB, flagC;
  } cases[] = {{"alone", 0, 0, 0}, {"first companion", 2, 0, 0}, {"negative count", -1, 0, 0},
               {"second companion", 0, 1, 0}, {"third companion", 0, 0, 1}, {"all", 1, 1, 1}};
  HeroVar(3648, static_cast<i32>(plat::PtrToWord(companionB_)));
  HeroVar(4536, static_cast<i32>(plat::PtrToWord(companionC_)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeroVar(1220, c.count);
    HeroVar(1916, c.flagB);
    HeroVar(2224, c.flagC);
    for (i32 show : {0, 1}) {
      calls_.Clear();
      C()->mi_HeroHidden = 1;
      Hero()->b_OverlayEnabled = 1 - show;
      CAM_Main_ShowHeroEntourage(camera_, show);
      const bool hidden = show == 0;
      EXPECT_EQ(C()->mi_HeroHidden, 0);
      EXPECT_EQ(Hero()->b_OverlayEnabled, show);  // the hero's shown flag
      EXPECT_EQ(Hidden(heroObject_), hidden);
      EXPECT_EQ(Hidden(entourage_[0]), hidden && c.count > 0);
      EXPECT_EQ(Hidden(entourage_[1]), hidden);
      EXPECT_EQ(Hidden(entourage_[2]), hidden);
      EXPECT_EQ(Hidden(companionB_), hidden && c.flagB);
      EXPECT_EQ(Hidden(companionC_), hidden && c.flagC);
    }
  }
}

}  // namespace

}  // namespace camera_effects_test

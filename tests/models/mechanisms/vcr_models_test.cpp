// The rewind lock-out procedures, the VCR_Control teleport and the rewind
// manager, with the time recorder, the hero and the objects they write to
// under their keys.
#include <cmath>
#include <memory>

#include "ai/library/ai_gfx.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "base/input/input.h"
#include "base/input/input_fixture.h"
#include "engine/vcr/vcr.h"
#include "demo/demo_tree.h"
#include "input/gamepads_writer.h"
#include "platform/input_scripted.h"
#include "models/runtime/scripted_pad.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "models/managers/vcr_manager/vcr_manager.h"
#include "models/level/scripted_path_world.h"

namespace vcr_models_test {

namespace {

constexpr u32 kManagerModel = 0x6E000400u, kManagerVars = 0x6E000401u, kManagerInstance = 0x6E000402u;
constexpr u32 kOther = 0x6E000403u, kOtherVars = 0x6E000404u, kOtherInstance = 0x6E000405u;
constexpr u32 kGameStateKey = 0xcc00008eu, kHeroKey = 0xcc000431u, kActorManagerKey = 0x08002717u;
constexpr i64 kSecond = 1000000;

// The VCR_Control object is the fixture's object; the rewind manager, the
// game-state object and the actor manager are objects of their own.
class VcrModels : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    herotest::WriteHero(b);
    std::string error;
    aitool::Vars manager, other;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(VCR_gst_ManagerModel, {}), &manager, &error)) << error;
    b.AddFile(kManagerVars, aitool::VarsFile(manager));
    b.AddFile(kManagerModel, aitool::ModelFile({{kManagerVars, ".ova"}}));
    b.AddFile(kManagerInstance, aitool::InstanceFile(kManagerModel, 0));
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(pathtest::OtherFiles()[2].model[0], {}), &other, &error))
        << error;
    b.AddFile(kOtherVars, aitool::VarsFile(other));
    b.AddFile(kOther, aitool::ModelFile({{kOtherVars, ".ova"}}));
    b.AddFile(kOtherInstance, aitool::InstanceFile(kOther, 0));
  }
  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 k : {VCRMGR_C_ObjectKey, kGameStateKey, kHeroKey, kActorManagerKey, VCRCTL_C_DelayedTargetKey,
                  VCRCTL_C_PathKey})
      extraFiles_.push_back({k, {0, 0, 0, 0}});
    LoadModel(VCR_gst_ControlModel, {},
              {{VCRCTL_C_KeyOnMessage, MOD_Native<VCR_Control_fn_OnMessage>},
               {VCRCTL_C_KeyTeleport, MOD_Native<VCR_Control_fn_Teleport>},
               {VCRMGR_C_KeyBlockCountdown, MOD_Native<VCR_Manager_fn_BlockCountdown>},
               {VCRMGR_C_KeyMessages, MOD_Native<VCR_Manager_fn_Messages>},
               {VCRMGR_C_KeyInit, MOD_Native<VCR_Manager_fn_Init>},
               {VCRMGR_C_KeyClear, MOD_Native<VCR_Manager_fn_Clear>},
               {VCRMGR_C_KeyControl, MOD_Native<VCR_Manager_fn_Control>}},
              {0, 0, 0, 0, 0}, 1);
    control_ = hero_;
    manager_ = Object(OwnInstance(kManagerInstance));
    gameState_ = Object(OwnInstance(kOtherInstance));
    actorManager_ = Object(OwnInstance(kOtherInstance));
    heroObject_ = Object(herotest::LoadHero());
    delayed_ = Object(nullptr);
    Bind(VCRMGR_C_ObjectKey, manager_);
    Bind(kGameStateKey, gameState_);
    Bind(kHeroKey, heroObject_);
    Bind(kActorManagerKey, actorManager_);
    Bind(VCRCTL_C_DelayedTargetKey, delayed_);
    WOR_gi_LoadCounter = pathtest::ScriptedPathWorld::FreshLoadCounter();
    VCR_gpst_Recorder = VCR_Create();
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    C()->mi_HubMessageValue = -1;
    ENG_gf_GameTime = 10.0f;
    ENG_gf_FrameTime = 0.02f;
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    calls_.Clear();
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    VCR_Destroy(VCR_gpst_Recorder);
    VCR_gpst_Recorder = nullptr;
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    SmallModelWorld::TearDown();
  }
  static void Bind(u32 key, OBJ_tdst_GameObject* o) { LOA_AddAddress(BIG_KeyToPos(key), o); }
  static AI_tdst_Instance* InstanceOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance.get(); }
  VCR_Control_tdst_Vars* C() { return VCR_Control_Vars(instances_[0]); }
  VCR_Manager_tdst_Vars* R() { return VCR_Manager_Vars(InstanceOf(manager_)); }
  static i64& Recorded() { return VCR_gpst_Recorder->ll_RecordedTime; }
  AI_tdst_Function* ControlTrack(i32 t) { return instances_[0]->apst_Tracks[t].get(); }
  int Run(OBJ_tdst_GameObject* o, i32 track, int (*routine)(), float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    return RunOnTrack(o, track, routine);
  }

  WOR_tdst_World* savedWorld_ = nullptr;
  OBJ_tdst_GameObject* control_ = nullptr;
  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* gameState_ = nullptr;
  OBJ_tdst_GameObject* actorManager_ = nullptr;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
  OBJ_tdst_GameObject* delayed_ = nullptr;
};

// Raising only lengthens the lock-out and empties the recorded time when it
// does; 0 never changes it; setting replaces it, a negative value reported
// and stored.
TEST_F(VcrModels, RaiseAndSetTheLockOut) {
  const struct {
    bool set;
    float from, seconds, after;
    bool consumed;
    size_t reports;
  } cases[] = {
      {false, 2.0f, 1.0f, 2.0f, false, 0}, {false, 2.0f, 3.0f, 3.0f, true, 0},  {false, 2.0f, 2.0f, 2.0f, false, 0},
      {false, 2.0f, 0.0f, 2.0f, false, 0}, {false, -1.0f, 0.0f, -1.0f, false, 0}, {false, -1.0f, 0.5f, 0.5f, true, 0},
      {true, 2.0f, 1.0f, 1.0f, false, 0},  {true, 2.0f, -3.0f, -3.0f, false, 1}, {true, 2.0f, 0.0f, 0.0f, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.set << " " << c.from << " " << c.seconds);
    R()->mf_RewindBlockTime = c.from;
    Recorded() = 20 * kSecond;
    calls_.Clear();
    if (c.set)
      VCR_Control_SetAvailableTime(manager_, c.seconds);
    else
      VCR_Control_RaiseAvailableTime(manager_, c.seconds);
    EXPECT_EQ(R()->mf_RewindBlockTime, c.after);
    EXPECT_EQ(Recorded(), c.consumed ? 5 * kSecond : 20 * kSecond);
    EXPECT_EQ(calls_.Named("AIC_ReportError").size(), c.reports);
  }
}

// While positive the countdown consumes 15 s of recording every run; a
// negative lock-out is left and counts as none.
TEST_F(VcrModels, TheCountdownEmptiesTheRecordingWhileLockedOut) {
  R()->mf_RewindBlockTime = 0.05f;
  Recorded() = 40 * kSecond;
  Run(manager_, 4, VCR_Manager_fn_BlockCountdown);
  EXPECT_NEAR(R()->mf_RewindBlockTime, 0.03f, 1e-6f);
  EXPECT_EQ(Recorded(), 25 * kSecond);
  Run(manager_, 4, VCR_Manager_fn_BlockCountdown);
  EXPECT_EQ(Recorded(), 10 * kSecond);
  Run(manager_, 4, VCR_Manager_fn_BlockCountdown);
  EXPECT_EQ(R()->mf_RewindBlockTime, 0.0f);
  EXPECT_EQ(Recorded(), 10 * kSecond);
  R()->mf_RewindBlockTime = -2.0f;
  Run(manager_, 4, VCR_Manager_fn_BlockCountdown);
  EXPECT_EQ(R()->mf_RewindBlockTime, -2.0f);
  EXPECT_EQ(Recorded(), 10 * kSecond);
}

// The set-up on the rewind manager's own object: the game state's rewind
// flag (byte 4) on, the countdown on track 4 and the messages on track 0;
// the clear function puts the flag off. On another object the set-up
// reports.
TEST_F(VcrModels, InitAndClearTheRewindFlag) {
  u8* gs = InstanceOf(gameState_)->pc_VarsBuffer.get();
  MOD_SetInt(gs, 0, 7);
  MOD_SetInt(gs, 8, 7);
  RunOnTrack(manager_, 1, VCR_Manager_fn_Init);
  EXPECT_EQ(MOD_GetInt(gs, 4), 1);
  EXPECT_EQ(MOD_GetInt(gs, 0), 7);
  EXPECT_EQ(MOD_GetInt(gs, 8), 7);
  EXPECT_EQ(InstanceOf(manager_)->apst_Tracks[4].get(), Function(VCRMGR_C_KeyBlockCountdown));
  EXPECT_EQ(InstanceOf(manager_)->apst_Tracks[0].get(), Function(VCRMGR_C_KeyMessages));
  EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
  RunOnTrack(manager_, 1, VCR_Manager_fn_Clear);
  EXPECT_EQ(MOD_GetInt(gs, 4), 0);
  EXPECT_EQ(MOD_GetInt(gs, 0), 7);
  RunOnTrack(control_, 1, VCR_Manager_fn_Init);
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
}

TEST_F(VcrModels, IsRewindBlocked) {
  const struct {
    float block;
    i32 other, blocked;
  } cases[] = {{0.2f, 1, 1}, {0.2f, 0, 0}, {0.21f, 0, 1}, {0.15f, 0, 0}, {-5.0f, 7, 1}, {3.0f, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    R()->mf_RewindBlockTime = c.block;
    MOD_SetInt(InstanceOf(actorManager_)->pc_VarsBuffer.get(), 688, c.other);
    i32 out = -1;
    VCR_Manager_IsRewindBlocked(manager_, &out);
    EXPECT_EQ(out, c.blocked);
  }
}

// Message 110 starts the teleport; 0.1 s later the hero is put at the
// destination and suspended, rewinding is locked out for 20 s and the
// follow-up messages go; a second 110 restarts the wait, and once the
// destination is used nothing more happens.
TEST_F(VcrModels, TheTeleport) {
  OBJ_tdst_GameObject* destination = Loose();
  OBJ_tdst_GameObject* notify = Object(nullptr);
  AI_EvalFunc_MSGActivate_C(notify);
  AI_EvalFunc_MSGActivate_C(control_);
  AI_EvalFunc_MSGActivate_C(delayed_);
  const MATH_tdst_Vector at{11.0f, 12.0f, 13.0f};
  AI_EvalFunc_OBJSetPosition_C(destination, &at);
  C()->mo_Destination.Set(destination);
  C()->mo_NotifyObject.Set(notify);
  C()->mi_HeroMessageValue = 5;
  C()->mi_DelayedMessageValue = 9;
  Send(control_, 110, 3);
  Run(control_, 0, VCR_Control_fn_OnMessage);
  const float first = C()->mf_TriggerTime;
  EXPECT_EQ(first, ENG_gf_GameTime);
  EXPECT_EQ(ControlTrack(2), Function(VCRCTL_C_KeyTeleport));
  Run(control_, 2, VCR_Control_fn_Teleport, 0.06f);
  Send(control_, 110, 0);
  Run(control_, 0, VCR_Control_fn_OnMessage);
  EXPECT_GT(C()->mf_TriggerTime, first);
  Run(control_, 2, VCR_Control_fn_Teleport, 0.06f);
  EXPECT_EQ(C()->mo_Destination.Get(), destination);
  Run(control_, 2, VCR_Control_fn_Teleport, 0.06f);
  EXPECT_EQ(C()->mo_Destination.ul_Word, 0u);
  MATH_tdst_Vector now{};
  AI_EvalFunc_OBJGetPosition_C(heroObject_, &now);
  EXPECT_EQ(now.x, 11.0f);
  EXPECT_EQ(now.y, 12.0f);
  EXPECT_EQ(now.z, 13.0f);
  EXPECT_EQ(R()->mf_RewindBlockTime, 20.0f);
  const std::vector<AI_tdst_Message> hero = Box(heroObject_);
  ASSERT_FALSE(hero.empty());
  EXPECT_EQ(hero.back().i_Id, 2);
  EXPECT_EQ(hero.back().i_Type, 254);
  EXPECT_EQ(hero.back().i_Value, 5);
  const std::vector<AI_tdst_Message> told = Box(notify);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].i_Id, 110);
  // The delayed follow-up carries its own value, not the hero's.
  ASSERT_NE(AI_gst_DelayedMessages, nullptr);
  std::vector<i32> delayedValues;
  for (AI_tdst_DelayedMessage* n = AI_gst_DelayedMessages->st_Head.pst_Next; n != &AI_gst_DelayedMessages->st_Head;
       n = n->pst_Next)
    if (n->pst_Target == delayed_ && n->st_Message.i_Id == 8 && n->st_Message.i_Type == 110)
      delayedValues.push_back(n->st_Message.i_Value);
  EXPECT_EQ(delayedValues, std::vector<i32>{9});
  EXPECT_EQ(ControlTrack(2), nullptr);
  // A later 110: the wait restarts but there is nowhere to go.
  R()->mf_RewindBlockTime = 0.0f;
  Send(control_, 110, 0);
  Run(control_, 0, VCR_Control_fn_OnMessage);
  Run(control_, 2, VCR_Control_fn_Teleport, 0.5f);
  EXPECT_EQ(R()->mf_RewindBlockTime, 0.0f);
  EXPECT_EQ(ControlTrack(2), Function(VCRCTL_C_KeyTeleport));
}

// The rewind manager's steering with the stick at rest: 0.7 during the first
// second (rate 2 x frame time), then 0.5 (rate 5 x frame time, at most 1).
TEST_F(VcrModels, SteeringTheRewindSpeed) {
  const struct {
    float since, speed, dt, expect;
  } cases[] = {
      {0.5f, 0.0f, 0.1f, 0.14f},  // toward 0.7 at 0.2
      {0.95f, 1.0f, 0.1f, 0.94f},
      {2.0f, 1.0f, 0.1f, 0.75f},  // toward 0.5 at 0.5
      {2.0f, 2.0f, 0.5f, 0.5f},   // rate clamped to 1
      {2.0f, 0.5f, 0.1f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.since << " " << c.speed);
    R()->mi_Done = 0;
    R()->mi_PlayerControlled = 0;
    R()->mi_EffectId = -1;
    R()->mf_RewindSpeed = c.speed;
    R()->mf_StartTime = ENG_gf_GameTime + c.dt - c.since;
    VCR_gpst_Recorder->l_State = VCR_C_Rewinding;
    Run(manager_, 1, VCR_Manager_fn_Control, c.dt);
    EXPECT_NEAR(R()->mf_RewindSpeed, c.expect, 1e-5f);
    EXPECT_EQ(R()->mi_Done, 0);
  }
  // The recorder stopped rewinding by itself: done.
  VCR_gpst_Recorder->l_State = VCR_C_Recording;
  Run(manager_, 1, VCR_Manager_fn_Control);
  EXPECT_EQ(R()->mi_Done, 1);
}

// Letting go of button 4 ends a player-controlled rewind in the same run.
TEST_F(VcrModels, ReleasingTheButtonEndsTheRewind) {
  AI_EvalFunc_MSGActivate_C(manager_);
  Send(manager_, 150, 0);
  Run(manager_, 0, VCR_Manager_fn_Messages);
  const i32 effect = R()->mi_EffectId;
  ASSERT_NE(effect, -1);
  R()->mi_PlayerControlled = 1;
  R()->mf_StartTime = 0.0f;
  VCR_gpst_Recorder->l_State = VCR_C_Rewinding;
  Release(4);
  Run(manager_, 1, VCR_Manager_fn_Control);
  EXPECT_EQ(R()->mi_Done, 1);
  EXPECT_EQ(R()->mi_EffectId, -1);
  EXPECT_EQ(AI_GFXGetInt(effect, 26100), 2);
  EXPECT_EQ(VCR_gpst_Recorder->l_State, VCR_C_StopRequested);
  EXPECT_EQ(R()->mf_EndTime, ENG_gf_GameTime);
  EXPECT_EQ(R()->mf_EndTime2, ENG_gf_GameTime);
  EXPECT_EQ(calls_.Named("GameInterfaceManager_SetGaugeMode").size(), 1u);
  // Both end sounds, forced, on the manager.
  const std::string on = "AI_EvalFunc_SNDPlayForced_C " + std::to_string(plat::PtrToWord(manager_)) + " 2 ";
  EXPECT_EQ(calls_.Named("AI_EvalFunc_SNDPlayForced_C"),
            (std::vector<std::string>{on + std::to_string(VCRMGR_C_EndSound1), on + std::to_string(VCRMGR_C_EndSound2)}));
  // Done: later runs change nothing.
  R()->mf_RewindSpeed = 0.3f;
  Run(manager_, 1, VCR_Manager_fn_Control);
  EXPECT_EQ(R()->mf_RewindSpeed, 0.3f);
}

// The rewind steered with the left stick of a scripted controller.
class VcrSticks : public VcrModels {
 protected:
  void SetUp() override {
    VcrModels::SetUp();
    pad_.Install(false);
  }
  void TearDown() override {
    pad_.Remove();
    VcrModels::TearDown();
  }
  // The left stick at (x, y), read by the input layer; button 4 held.
  void Stick(float x, float y) {
    pad_.Sticks(x, y);
    INO_Update();
    Hold(4);
  }

  modeltest::ScriptedPad pad_;
};

// After the first second a stick past 0.3 aims at 0.5 .. 2.0 (longer than 1
// counts as 1) at the rate 2 x frame time; 0.3 or less aims at 0.5 at
// 5 x frame time. During the first second, or when the player does not
// steer, the stick is not read.
TEST_F(VcrSticks, TheStickSetsTheTargetSpeed) {
  const struct {
    float x, y;
    i32 player;
    float since, speed, expect;
  } cases[] = {
      {1.0f, 0.0f, 1, 2.0f, 1.0f, 1.2f},     // target 2.0 at 0.2
      {0.8f, 0.8f, 1, 2.0f, 1.0f, 1.2f},     // 1.13 counts as 1
      {0.65f, 0.0f, 1, 2.0f, 1.0f, 1.05f},   // target 1.25
      {0.2f, 0.0f, 1, 2.0f, 1.0f, 0.75f},    // target 0.5 at 0.5
      {1.0f, 0.0f, 1, 0.5f, 0.0f, 0.14f},    // first second: 0.7 at 0.2
      {1.0f, 0.0f, 0, 2.0f, 1.0f, 0.75f},    // not the player's: 0.5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.player << " " << c.since);
    Stick(c.x, c.y);
    R()->mi_Done = 0;
    R()->mi_PlayerControlled = c.player;
    R()->mi_EffectId = -1;
    R()->mf_RewindSpeed = c.speed;
    R()->mf_StartTime = ENG_gf_GameTime + 0.1f - c.since;
    VCR_gpst_Recorder->l_State = VCR_C_Rewinding;
    Run(manager_, 1, VCR_Manager_fn_Control, 0.1f);
    EXPECT_NEAR(R()->mf_RewindSpeed, c.expect, 1e-3f);
    EXPECT_EQ(R()->mi_Done, 0);
  }
  // A short push settles at 0.5.
  R()->mf_RewindSpeed = 2.0f;
  for (int frame = 0; frame < 40; ++frame) {
    Stick(0.25f, 0.1f);
    Run(manager_, 1, VCR_Manager_fn_Control, 0.1f);
  }
  EXPECT_NEAR(R()->mf_RewindSpeed, 0.5f, 1e-5f);
  EXPECT_EQ(R()->mi_Done, 0);
}

// ---------------------------------------------------------------------------
// The start of a rewind.

constexpr u32 kStartEvent1 = 0x30003u, kStartEvent2 = 0x30001u;

class RewindStart : public VcrModels {
 protected:
  void SetUp() override {
    VcrModels::SetUp();
    R()->mi_Done = 1;
    R()->mi_EffectId = -1;
    R()->mf_RewindSpeed = 0.5f;
    AI_EvalFunc_OBJSetTypeFlags_C(manager_, 0x4000u, 0);
  }
  i32 Start(float seconds, i32 a = 1, i32 b = 0) {
    i32 out = -1;
    VCR_Manager_StartRewind(manager_, seconds, a, b, &out);
    return out;
  }
  size_t Reported() { return calls_.Named("AIC_ReportError").size(); }
};

TEST_F(RewindStart, AStartSetsTheRewindUp) {
  sound_ = std::make_unique<test::GameSound>(std::vector<u32>{kStartEvent1, kStartEvent2});
  ASSERT_TRUE(sound_->ok());
  sound_->NewPlays();
  ENG_gf_GameTime = 33.0f;
  // The two flags given apart, over stale values that are neither.
  R()->mi_PlayerControlled = R()->mi_ResetRecording = 7;
  EXPECT_EQ(Start(0.0f, 0, 1), 1);
  EXPECT_EQ(R()->mf_MaxTime, 10.0f);
  EXPECT_EQ(R()->mi_PlayerControlled, 0);
  EXPECT_EQ(R()->mi_ResetRecording, 1);
  EXPECT_EQ(R()->mi_Done, 0);
  EXPECT_EQ(R()->mf_RewindSpeed, 0.01f);
  EXPECT_EQ(R()->mf_StartTime, 33.0f);
  EXPECT_EQ(VCR_gpst_Recorder->f_RewindSpeed, 0.01f);
  EXPECT_EQ(Reported(), 0u);
  // The effect runs at the start speed; the manager's control routine takes
  // track 2 and the manager is no longer paused.
  ASSERT_NE(R()->mi_EffectId, -1);
  EXPECT_EQ(AI_GFXGetInt(R()->mi_EffectId, 26100), 1);
  EXPECT_EQ(InstanceOf(manager_)->apst_Tracks[2].get(), MOD_ResolveFunction(VCRMGR_C_KeyControl));
  EXPECT_NE(InstanceOf(manager_)->apst_Tracks[2].get(), nullptr);
  EXPECT_EQ(AI_EvalFunc_OBJTestTypeFlags_C(manager_, 0x4000u), 0);
  // The two start sounds, in order.
  std::vector<u32> events;
  for (i32 id : sound_->NewPlays())
    if (const SND_tdst_PlayingSound* p = SND_fn_pFindPlayingSound(id))
      for (u32 e : {kStartEvent1, kStartEvent2})
        if (p->p_Event == SNDI_EventOfEditorId(e)) events.push_back(e);
  EXPECT_EQ(events, (std::vector<u32>{kStartEvent1, kStartEvent2}));
}

TEST_F(RewindStart, TheRewindTimeIsUsedAsGivenAndALongOneReported) {
  const struct {
    float seconds, kept;
    size_t reports;
  } cases[] = {{0.0f, 10.0f, 0}, {4.0f, 4.0f, 0}, {10.0f, 10.0f, 0}, {12.0f, 12.0f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    calls_.Clear();
    EXPECT_EQ(Start(c.seconds), 1);
    EXPECT_EQ(R()->mf_MaxTime, c.kept);
    EXPECT_EQ(Reported(), c.reports);
    if (c.reports)
      EXPECT_EQ(calls_.Named("AIC_ReportError")[0],
                "AIC_ReportError VCR_Manager : Invalid rewind time. " + std::to_string(plat::PtrToWord(manager_)));
  }
  calls_.Clear();
  Start(std::nanf(""));
  EXPECT_EQ(Reported(), 1u);
}

TEST_F(RewindStart, ASecondStartWhileRewindingChangesNothing) {
  VCR_gpst_Recorder->l_State = VCR_C_Rewinding;
  R()->mf_MaxTime = 3.0f;
  EXPECT_EQ(Start(5.0f, 0, 1), 0);
  EXPECT_EQ(R()->mf_MaxTime, 3.0f);
  EXPECT_EQ(R()->mi_Done, 1);
  EXPECT_EQ(R()->mi_PlayerControlled, 0);
  EXPECT_EQ(R()->mf_RewindSpeed, 0.5f);
  EXPECT_EQ(R()->mi_EffectId, -1);
  EXPECT_EQ(InstanceOf(manager_)->apst_Tracks[2].get(), nullptr);
  EXPECT_NE(AI_EvalFunc_OBJTestTypeFlags_C(manager_, 0x4000u), 0);
}

}  // namespace

}  // namespace vcr_models_test

// Timed visuals and the burst cycle: the delays from the trigger, the one
// shake and queue entry, the queue value's range, retriggers and stops, the
// bursts, pauses, ramp and time limit, and the running state kept over a
// reload.
#include <string>
#include <vector>

#include "ai/library/ai_fact.h"
#include "ai/library/ai_gro.h"
#include "models/level/emitter_objects.h"
#include "gfx/gro/gro.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_burst_cycle/io_burst_cycle.h"
#include "models/mechanisms/io_timed_visuals/io_timed_visuals.h"

extern float ENG_gf_GameTime;

namespace io_timed_visuals_test {

namespace {

using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr i32 kOwner = 0x3A3A;
constexpr u32 kCameraKey = 0xCC000403u, kQueueKey = 0x320031FAu;

class VisualsWorld : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    if (!GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateEmpty) GRO_InitTypeTable();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 10.0f;
    for (u32 key : {kCameraKey, kQueueKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
  }
  void TearDown() override {
    made_.Clear();
    ENG_gf_GameTime = savedTime_;
    IoWorld::TearDown();
  }
  // Loads the model with its first function on track 0 for the first frame,
  // then the message function there.
  void Load(const MOD_tdst_Model& model, std::map<std::string, std::vector<u32>> initial,
            const std::vector<modtest::Row>& rows, u32 init, u32 messages) {
    LoadIo(model, initial, rows, {init, 0, 0, 0, 0});
    // Object words are placed once the objects exist.
    for (const auto& [at, o] : refs_) MOD_SetInt(Buf(), at, static_cast<i32>(plat::PtrToWord(o)));
    refs_.clear();
    object_ = hero_;
    Unmark(object_);
    camera_ = Thing();
    LOA_AddAddress(BIG_KeyToPos(kCameraKey), camera_);
    queue_ = Thing();
    LOA_AddAddress(BIG_KeyToPos(kQueueKey), queue_);
    Step();
    Instance()->apst_Tracks[0] = Function(messages);
    calls_.Clear();
  }
  void At(float time) {
    ENG_gf_GameTime = time;
    Step();
  }
  static bool Shown(OBJ_tdst_GameObject* o) {
    const i32 flags = AI_EvalFunc_GROGetFlags_C(o);
    return (flags & 0x40000) == 0 && (flags & 0x40) != 0;
  }
  std::vector<OBJ_tdst_GameObject*> Visuals(int n) {
    std::vector<OBJ_tdst_GameObject*> out;
    for (int i = 0; i < n; ++i) out.push_back(made_.Make(4));
    return out;
  }
  AI_tdst_Function* Track4() { return Instance()->apst_Tracks[4].get(); }

  float savedTime_ = 0.0f;
  std::vector<std::pair<u32, OBJ_tdst_GameObject*>> refs_;
  EmitterObjects made_;
  OBJ_tdst_GameObject* object_ = nullptr;
  OBJ_tdst_GameObject* camera_ = nullptr;
  OBJ_tdst_GameObject* queue_ = nullptr;
};

// ---------------------------------------------------------------------------
// Timed visuals

class TimedVisuals : public VisualsWorld {
 protected:
  void LoadTv(std::map<std::string, std::vector<u32>> initial) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    Load(IOTV_gst_Model, initial,
         {{IOTV_C_InitKey, MOD_Native<IO_TimedVisuals_fn_Init>},
          {IOTV_C_MessagesKey, MOD_Native<IO_TimedVisuals_fn_Messages>},
          {IOTV_C_RunKey, MOD_Native<IO_TimedVisuals_fn_Run>},
          {IOTV_C_SaveKey, MOD_Native<IO_TimedVisuals_fn_Save>},
          {IOTV_C_OnRewindKey, MOD_Native<IO_TimedVisuals_fn_OnRewind>}},
         IOTV_C_InitKey, IOTV_C_MessagesKey);
  }
  IOTV_tdst_Vars* V() { return IO_TimedVisuals_Vars(Instance()); }
  // Three visuals with the delays 0, 2.5 and 1.
  std::vector<OBJ_tdst_GameObject*> LoadThree(std::map<std::string, std::vector<u32>> initial = {}) {
    auto vis = Visuals(3);
    refs_ = {{56, vis[0]}, {60, vis[1]}, {68, vis[2]}};  // a gap in the list
    initial["af_Delay"] = {iotest::F(0.0f), iotest::F(2.5f), 0, iotest::F(1.0f)};
    LoadTv(initial);
    return vis;
  }
};

// Each visual comes on in the first run at or after its delay from the
// trigger; the track stops with the last. The shake and queue entry go out
// once, with the first visual.
TEST_F(TimedVisuals, VisualsComeOnAfterTheirDelays) {
  auto vis = LoadThree({{"mf_Duration", {iotest::F(0.5f)}},
                        {"mi_QueueValue", {U(40)}},
                        {"mf_ShakeRoll", {iotest::F(0.25f)}},
                        {"mf_ShakeSight", {iotest::F(0.75f)}},
                        {"mf_ShakeRampIn", {iotest::F(0.125f)}},
                        {"mf_ShakeRampOut", {iotest::F(0.375f)}}});
  EXPECT_EQ(V()->mi_Count, 3);
  EXPECT_EQ(V()->mi_NoVisuals, 0);
  for (auto* o : vis) EXPECT_FALSE(Shown(o));
  Send(object_, 110, 0);
  struct Beat {
    float time;
    bool on[3];
    bool running;
  } beats[] = {{10.0f, {true, false, false}, true},  {10.99f, {true, false, false}, true},
               {11.0f, {true, false, true}, true},   {12.49f, {true, false, true}, true},
               {12.5f, {true, true, true}, false}};
  for (const Beat& b : beats) {
    SCOPED_TRACE(b.time);
    At(b.time);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Shown(vis[i]), b.on[i]) << i;
    EXPECT_EQ(Track4() != nullptr, b.running);
  }
  EXPECT_EQ(calls_.Named("CAM_Main_StartShake"),
            Strings{"CAM_Main_StartShake " + W(camera_) + " 0.5 0.25 0.75 1 0.125 0.375"});
  EXPECT_EQ(calls_.Named("TimedQueue_AddEntry"), Strings{"TimedQueue_AddEntry " + W(queue_) + " 1 0.5 140 140"});
}

// The queue value is kept within 0-155 and raised by 100 when positive; 0
// adds no entry. A duration of 0 adds neither shake nor entry.
TEST_F(TimedVisuals, QueueValueRange) {
  struct Case {
    i32 given, stored;
    float duration;
    bool entry, shake;
  } cases[] = {{200, 255, 1.0f, true, true}, {155, 255, 1.0f, true, true}, {1, 101, 1.0f, true, true},
               {0, 0, 1.0f, false, true},    {-7, 0, 1.0f, false, true},   {50, 150, 0.0f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    AI_FactoryReset(1);
    made_.Clear();
    LoadThree({{"mi_QueueValue", {U(c.given)}}, {"mf_Duration", {iotest::F(c.duration)}}});
    EXPECT_EQ(V()->mi_QueueValue, c.stored);
    Send(object_, 110, 0);
    At(13.0f);
    EXPECT_EQ(calls_.Named("TimedQueue_AddEntry").size(), c.entry ? 1u : 0u);
    EXPECT_EQ(calls_.Named("CAM_Main_StartShake").size(), c.shake ? 1u : 0u);
  }
}

// Without visuals the object's own visual comes on at the trigger.
TEST_F(TimedVisuals, WithoutVisualsTheObjectItselfComesOn) {
  LoadTv({});
  EXPECT_EQ(V()->mi_NoVisuals, 1);
  Send(object_, 2, 206);
  At(10.0f);
  EXPECT_EQ(calls_.Named("IO_TimedVisuals_SwitchOn"),
            Strings{"IO_TimedVisuals_SwitchOn " + W(object_) + " " + W(object_)});
  EXPECT_EQ(Track4(), nullptr);
}

// A trigger while running is ignored unless retriggering is set, which
// starts the delays again; 111 (or 2/207) switches every visual off.
TEST_F(TimedVisuals, RetriggerAndStop) {
  for (i32 retrigger : {0, 1}) {
    SCOPED_TRACE(retrigger);
    AI_FactoryReset(1);
    made_.Clear();
    auto vis = LoadThree({{"mi_Retrigger", {U(retrigger)}}});
    Send(object_, 110, 0);
    At(10.0f);
    Send(object_, 110, 0);
    At(11.0f);
    EXPECT_EQ(V()->mf_StartTime, retrigger ? 11.0f : 10.0f);
    // Retriggered, the first visual is switched on again and the third waits.
    EXPECT_EQ(Shown(vis[2]), !retrigger);
    Send(object_, 2, 207);
    At(11.1f);
    for (auto* o : vis) EXPECT_FALSE(Shown(o));
    EXPECT_EQ(Track4(), nullptr);
  }
}

// A sequence saved while running starts again after a reload through its own
// message 110; one saved idle does not.
TEST_F(TimedVisuals, SavedWhileRunningRestartsAfterReload) {
  for (bool running : {true, false}) {
    SCOPED_TRACE(running);
    AI_FactoryReset(1);
    made_.Clear();
    LoadThree();
    if (running) {
      Send(object_, 110, 0);
      At(10.5f);
    }
    Send(object_, 7, 1);
    At(10.6f);
    ASSERT_TRUE(AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)));
    EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), running ? 1 : 0);
    made_.Clear();
    auto vis = LoadThree();
    EXPECT_EQ(Track4(), nullptr);
    At(20.0f);
    EXPECT_EQ(V()->mi_Running, running ? 1 : 0);
    EXPECT_EQ(Shown(vis[0]), running);
  }
}

// ---------------------------------------------------------------------------
// Burst cycle

class BurstCycle : public VisualsWorld {
 protected:
  void LoadBc(std::map<std::string, std::vector<u32>> initial) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    Load(IOBC_gst_Model, initial,
         {{IOBC_C_InitKey, MOD_Native<IO_BurstCycle_fn_Init>},
          {IOBC_C_MessagesKey, MOD_Native<IO_BurstCycle_fn_Messages>},
          {IOBC_C_RunKey, MOD_Native<IO_BurstCycle_fn_Run>},
          {IOBC_C_SaveKey, MOD_Native<IO_BurstCycle_fn_Save>},
          {IOBC_C_OnRewindKey, MOD_Native<IO_BurstCycle_fn_OnRewind>}},
         IOBC_C_InitKey, IOBC_C_MessagesKey);
  }
  IOBC_tdst_Vars* V() { return IO_BurstCycle_Vars(Instance()); }
  // Two visuals, bursts of 1 s, pauses of 0.5 s, shakes of scale 2.
  std::vector<OBJ_tdst_GameObject*> LoadTwo(std::map<std::string, std::vector<u32>> initial = {}) {
    auto vis = Visuals(2);
    refs_ = {{84, vis[0]}, {100, vis[1]}};
    for (const char* k : {"mf_BurstMin", "mf_BurstMax"}) initial.try_emplace(k, std::vector<u32>{iotest::F(1.0f)});
    for (const char* k : {"mf_PauseMin", "mf_PauseMax"}) initial.try_emplace(k, std::vector<u32>{iotest::F(0.5f)});
    for (const char* k : {"mf_ShakeScaleMin", "mf_ShakeScaleMax"})
      initial.try_emplace(k, std::vector<u32>{iotest::F(2.0f)});
    for (const char* k : {"mi_VisualsOn", "mi_ShakeOn"}) initial.try_emplace(k, std::vector<u32>{1});
    initial.try_emplace("mf_ShakeRoll", std::vector<u32>{iotest::F(0.25f)});
    initial.try_emplace("mf_ShakeSight", std::vector<u32>{iotest::F(0.5f)});
    initial.try_emplace("mf_RampOut", std::vector<u32>{iotest::F(0.125f)});
    LoadBc(initial);
    return vis;
  }
  std::string ShakeCall(const char* args) { return "CAM_Main_StartShake " + W(camera_) + " " + args; }
};

// Bursts and pauses follow each other; each burst shakes the camera scaled,
// its end stops the shake. A second 110 is ignored.
TEST_F(BurstCycle, BurstsAndPausesAlternate) {
  auto vis = LoadTwo();
  EXPECT_EQ(V()->mi_VisualCount, 2);
  EXPECT_EQ(V()->mf_StartDelay, -1.0f);
  Send(object_, 110, 0);
  struct Beat {
    float time;
    bool on;
    i32 shakes;
  } beats[] = {{10.0f, true, 1},  {11.0f, true, 0},  {11.01f, false, 1}, {11.5f, false, 0},
               {11.52f, false, 0}, {11.53f, true, 1}, {12.6f, false, 1}};
  for (const Beat& b : beats) {
    SCOPED_TRACE(b.time);
    calls_.Clear();
    if (b.time == 11.0f) Send(object_, 110, 0);
    At(b.time);
    EXPECT_EQ(Shown(vis[0]), b.on);
    EXPECT_EQ(Shown(vis[1]), b.on);
    EXPECT_EQ(calls_.Named("CAM_Main_StartShake").size(), static_cast<size_t>(b.shakes));
    EXPECT_EQ(calls_.Named("IO_BurstCycle_Start").size(), b.time == 10.0f ? 1u : 0u);  // the second 110 is ignored
  }
  calls_.Clear();
  At(13.2f);  // the pause has ended; the next run starts the burst
  At(13.3f);
  EXPECT_EQ(calls_.Named("CAM_Main_StartShake"), Strings{ShakeCall("1 0.5 1 1 0 0.125")});
}

// Without visuals the object itself is visual 0; the sound count is the
// number of non-zero burst sounds; limits are clamped.
TEST_F(BurstCycle, SetUpCountsAndClamps) {
  LoadBc({{"ai_BurstSounds", {0, 5, 7}},
          {"mf_PauseMin", {iotest::F(-1.0f)}},
          {"mf_PauseMax", {iotest::F(-2.0f)}},
          {"mf_BurstMin", {iotest::F(3.0f)}},
          {"mf_BurstMax", {iotest::F(1.0f)}},
          {"mi_RampMax", {U(-4)}},
          {"mi_Ramp2Max", {U(-4)}},
          {"mf_ShakeScaleMin", {iotest::F(-1.0f)}},
          {"mi_UseStartDelay", {1}},
          {"mf_StartDelayMin", {iotest::F(2.0f)}},
          {"mf_StartDelayMax", {iotest::F(2.0f)}}});
  EXPECT_EQ(V()->mi_VisualCount, 1);
  EXPECT_EQ(V()->mi_SoundCount, 2);
  EXPECT_EQ(V()->mf_PauseMin, 0.0f);
  EXPECT_EQ(V()->mf_PauseMax, 0.0f);
  EXPECT_EQ(V()->mf_BurstMax, 3.0f);
  EXPECT_EQ(V()->mi_RampMax, 0);
  EXPECT_EQ(V()->mi_Ramp2Max, 0);
  EXPECT_EQ(V()->mf_ShakeScaleMin, 1.0f);
  EXPECT_EQ(V()->mf_StartDelay, 2.0f);
}

// A start delay holds the first burst back; a limited cycle stops everything
// after its total time and can be started again.
TEST_F(BurstCycle, StartDelayAndTimeLimit) {
  auto vis = LoadTwo({{"mi_UseStartDelay", {1}},
                      {"mf_StartDelayMin", {iotest::F(1.0f)}},
                      {"mf_StartDelayMax", {iotest::F(1.0f)}},
                      {"mi_Limited", {1}},
                      {"mf_TotalTimeMin", {iotest::F(2.0f)}},
                      {"mf_TotalTimeMax", {iotest::F(2.0f)}}});
  Send(object_, 2, 206);
  At(10.0f);
  At(10.99f);
  EXPECT_FALSE(Shown(vis[0]));
  At(11.0f);
  EXPECT_TRUE(Shown(vis[0]));
  EXPECT_EQ(V()->mf_StartDelay, -1.0f);
  At(11.5f);
  EXPECT_TRUE(Shown(vis[0]));
  At(12.0f);  // not past the limit yet
  EXPECT_NE(Track4(), nullptr);
  At(12.01f);
  EXPECT_FALSE(Shown(vis[0]));
  EXPECT_EQ(Track4(), nullptr);
  EXPECT_EQ(V()->mi_Started, 0);
  EXPECT_EQ(V()->mf_StartDelay, 1.0f);  // set up again
  EXPECT_EQ(calls_.Named("IO_BurstCycle_StopAll").size(), 1u);
  Send(object_, 110, 0);
  At(13.0f);
  EXPECT_NE(Track4(), nullptr);
}

// The ramp climbs over the ramp time, holds, and falls over the last
// ramp-out seconds of the burst.
TEST_F(BurstCycle, RampRisesHoldsAndFalls) {
  LoadTwo({{"mi_RampOn", {1}},
           {"mi_RampMax", {100}},
           {"mf_RampTime", {iotest::F(0.5f)}},
           {"mf_RampOut", {iotest::F(0.25f)}},
           {"mf_BurstMin", {iotest::F(2.0f)}},
           {"mf_BurstMax", {iotest::F(2.0f)}}});
  ENG_gf_GameTime = 10.0f;
  Send(object_, 110, 0);
  At(10.0f);
  EXPECT_EQ(V()->mi_Ramping, 1);
  EXPECT_EQ(V()->mi_RampValue, 100);
  struct Beat {
    float time, ramp;
  } beats[] = {{10.25f, 50.0f}, {10.5f, 100.0f}, {11.0f, 100.0f}, {11.75f, 100.0f}, {11.875f, 50.0f}};
  for (const Beat& b : beats) {
    SCOPED_TRACE(b.time);
    At(b.time);
    EXPECT_NEAR(V()->mf_Ramp, b.ramp, 0.01f);
  }
}

// 111 stops at once and allows a new start; a cycle saved while running
// restarts after a reload through its own 110.
TEST_F(BurstCycle, StopAndSavedRestart) {
  auto vis = LoadTwo();
  Send(object_, 110, 0);
  At(10.0f);
  EXPECT_TRUE(Shown(vis[0]));
  Send(object_, 7, 1);
  At(10.1f);
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)));
  EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 1);
  made_.Clear();
  vis = LoadTwo();
  EXPECT_EQ(Track4(), nullptr);
  At(20.0f);  // the own 110 is read and the cycle starts
  At(20.1f);
  EXPECT_TRUE(Shown(vis[0]));
  Send(object_, 111, 0);
  At(20.2f);
  EXPECT_FALSE(Shown(vis[0]));
  EXPECT_EQ(Track4(), nullptr);
  Send(object_, 7, 1);
  At(20.3f);
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)));
  EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 0);
}

}  // namespace

}  // namespace io_timed_visuals_test

// The staged breakable: hits of each kind, the three stages and the last one,
// message 110, the delayed emitters, the looks, and the saved points.
#include <cmath>

#include "ai/library/ai_fact.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_staged_breakable/io_staged_breakable.h"

namespace io_staged_breakable_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr u32 kInit = 0x32002A3Bu, kListen = 0x32002A3Au, kStages = 0x32002A3Du, kSave = 0x32002A43u,
              kRestore = 0x3200E610u;
constexpr u32 kHeroKey = 0xCC000431u, kQueueKey = 0x320031FAu, kCameraKey = 0xCC000403u;
constexpr i32 kOwner = 0x2D2D;

class Staged : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 10.0f;
    for (u32 key : {kHeroKey, kQueueKey, kCameraKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
  }
  void TearDown() override {
    ENG_gf_GameTime = savedTime_;
    IoWorld::TearDown();
  }
  void LoadStaged(std::map<std::string, std::vector<u32>> initial = {}) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    initial.try_emplace("mi_ListenerValue", std::vector<u32>{U(-1)});
    initial.try_emplace("mi_HeroProgressIndex", std::vector<u32>{U(-1)});
    LoadIo(IOSTAGED_gst_Model, initial,
           {{kInit, MOD_Native<IO_StagedBreakable_fn_Init>},
            {kListen, MOD_Native<IO_StagedBreakable_fn_Listen>},
            {kStages, MOD_Native<IO_StagedBreakable_fn_Stages>},
            {kSave, MOD_Native<IO_StagedBreakable_fn_Save>},
            {kRestore, MOD_Native<IO_StagedBreakable_fn_Restore>}},
           {kInit, 0, 0, 0, 0});
    staged_ = hero_;
    Unmark(staged_);
    player_ = Thing();
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), player_);
    queue_ = Thing();
    LOA_AddAddress(BIG_KeyToPos(kQueueKey), queue_);
    camera_ = Thing();
    LOA_AddAddress(BIG_KeyToPos(kCameraKey), camera_);
    calls_.Clear();
    Step();
  }
  void Frame() {
    ENG_gf_GameTime += 0.02f;
    Step();
  }
  // A hit whose value carries the kind in bits 4-7.
  void Hit(i32 kind) { Send(staged_, 1, 0, kind << 4); }
  float Points() { return MOD_GetFloat(Buf(), IOSTAGED_C_Points); }
  i32 Stage() { return MOD_GetInt(Buf(), IOSTAGED_C_Stage); }
  bool Hidden(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0; }
  Strings Stages() { return calls_.Named("IO_StagedBreakable_StartStage"); }
  std::string StageCall(int s) { return "IO_StagedBreakable_StartStage " + W(staged_) + " " + std::to_string(s); }
  std::string Entry(const char* time) { return "TimedQueue_AddEntry " + W(queue_) + " 1 " + time + " 180 180"; }

  float savedTime_ = 0.0f;
  OBJ_tdst_GameObject* staged_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
  OBJ_tdst_GameObject* queue_ = nullptr;
  OBJ_tdst_GameObject* camera_ = nullptr;
};

TEST_F(Staged, SetUpStartsWholeAndListening) {
  LoadStaged();
  EXPECT_EQ(Points(), 90.0f);
  EXPECT_EQ(Stage(), 0);
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(kListen));
  EXPECT_FALSE(Hidden(staged_));
  EXPECT_NE(staged_->pst_Behaviour->uw_AIFlags & 0x1000u, 0u);
  EXPECT_NE(staged_->pst_Behaviour->uw_BehaviourFlags & 0x4000u, 0u);
  i32 threshold = 0;
  MOD_SetInt(Buf(), IOSTAGED_C_HitThreshold, 17);
  IO_StagedBreakable_GetHitThreshold(staged_, &threshold);
  EXPECT_EQ(threshold, 17);
}

// Three kind-1 hits destroy it, each playing one stage (60, 30, 0 points);
// kind 0 is ignored. The last stage shakes the camera, hides the obstacle and
// tells the listeners.
TEST_F(Staged, ThreeLightHitsPlayThreeStages) {
  LoadStaged({{"mi_ListenerValue", {77}}, {"mi_HeroProgressIndex", {1}}});
  OBJ_tdst_GameObject* listener = Thing();
  IO_ListenerHub_AddListener(hub_, listener);
  struct Beat {
    i32 kind;
    float points;
    Strings stages, queue;
  } steps[] = {{0, 90.0f, {}, {}},
               {1, 60.0f, {StageCall(0)}, {Entry("0.100000001")}},
               {1, 30.0f, {StageCall(1)}, {Entry("0.100000001")}},
               {1, 0.0f, {StageCall(2)}, {Entry("0.300000012")}}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.points);
    Hit(s.kind);
    calls_.Clear();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Points(), s.points);
    EXPECT_EQ(Stages(), s.stages);
    EXPECT_EQ(calls_.Named("TimedQueue_AddEntry"), s.queue);
  }
  EXPECT_EQ(Stage(), 12);
  EXPECT_TRUE(Hidden(staged_));
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  EXPECT_EQ(calls_.Named("CAM_Main_StartShake"), Strings{"CAM_Main_StartShake " + W(camera_)});
  // Progress index 1 is bit 2 of the game state's flag word.
  EXPECT_EQ(MOD_GetInt(StateVars(), 184), 2);
  EXPECT_EQ(calls_.Named("IO_ListenerHub_SendToListeners"),
            Strings{"IO_ListenerHub_SendToListeners " + W(hub_) + " 2 352 77"});
  const auto box = Box(listener);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].pst_Sender.get(), staged_);
  // Destroyed: more hits change nothing.
  Hit(1);
  Send(staged_, 110, 0);
  calls_.Clear();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_TRUE(Stages().empty());
}

// One hit of another non-zero kind (and message 110) goes straight to the
// last stage.
TEST_F(Staged, AHeavyHitPlaysTheLastStageOnly) {
  for (i32 kind : {2, 15, -1}) {
    SCOPED_TRACE(kind);
    AI_FactoryReset(1);
    LoadStaged();
    if (kind < 0) Send(staged_, 110, 0);
    else Hit(kind);
    calls_.Clear();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Points(), 0.0f);
    EXPECT_EQ(Stages(), Strings{StageCall(2)});
    EXPECT_EQ(Stage(), 12);
  }
}

// A hit between the stages that takes the rest skips the stage left.
TEST_F(Staged, AHeavyHitAfterALightOneSkipsTheMiddleStage) {
  LoadStaged();
  Hit(1);
  for (int i = 0; i < 3; ++i) Frame();
  Hit(3);
  calls_.Clear();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Stages(), Strings{StageCall(2)});
}

// 110 at 0 points only sets the type flag.
TEST_F(Staged, ABreakMessageAtZeroPointsOnlySetsTheTypeFlag) {
  LoadStaged();
  MOD_SetFloat(Buf(), IOSTAGED_C_Points, 0.0f);
  AI_EvalFunc_OBJSetTypeFlags_C(staged_, 0, 0x4000);
  Send(staged_, 110, 0);
  calls_.Clear();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_NE(staged_->pst_Behaviour->uw_BehaviourFlags & 0x4000u, 0u);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  EXPECT_TRUE(Stages().empty());
}

// Emitters wait their delays from the start of their stage (delay 0: on the
// stage's first run); the stage machine waits for the last one.
TEST_F(Staged, EmittersWaitTheirDelays) {
  LoadStaged();
  OBJ_tdst_GameObject* a = Thing({1.0f, 0.0f, 0.0f});
  OBJ_tdst_GameObject* b = Thing({0.0f, 0.0f, 0.0f});  // at the origin: reported, still emitted
  OBJ_tdst_GameObject* owner = Thing();
  u8* v = Buf();
  MOD_SetObjectWord(v, IOSTAGED_At(IOSTAGED_C_Emitters, 0, 0), plat::PtrToWord(a));
  MOD_SetObjectWord(v, IOSTAGED_At(IOSTAGED_C_EffectOwners, 0, 0), plat::PtrToWord(owner));
  MOD_SetObjectWord(v, IOSTAGED_At(IOSTAGED_C_Emitters, 3, 0), plat::PtrToWord(b));
  MOD_SetObjectWord(v, IOSTAGED_At(IOSTAGED_C_EffectOwners, 3, 0), plat::PtrToWord(owner));
  MOD_SetFloat(v, IOSTAGED_At(IOSTAGED_C_EmitDelays, 3, 0), 0.5f);
  Hit(1);
  calls_.Clear();
  Frame();
  EXPECT_EQ(MOD_GetInt(v, IOSTAGED_At(IOSTAGED_C_Emitted, 0, 0)), 1);
  EXPECT_EQ(MOD_GetInt(v, IOSTAGED_At(IOSTAGED_C_Emitted, 3, 0)), 0);
  EXPECT_EQ(Stage(), 2);
  const float started = MOD_GetFloat(v, IOSTAGED_At(IOSTAGED_C_EmitTimes, 3, 0));
  int frames = 0;
  while (MOD_GetInt(v, IOSTAGED_At(IOSTAGED_C_Emitted, 3, 0)) == 0 && frames < 3000) {
    Frame();
    ++frames;
  }
  EXPECT_GE(ENG_gf_GameTime - started, 0.5f);
  EXPECT_LT(ENG_gf_GameTime - started, 0.53f);
  EXPECT_EQ(Stage(), 4);
  EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{"AIC_ReportError AI Error: Invalid Vector " + W(staged_)});
}

// The looks: message 104 shows the broken parts and hides the whole ones
// (the obstacle itself is left alone); the whole look the other way round.
TEST_F(Staged, LooksSwapThePartObjects) {
  LoadStaged();
  OBJ_tdst_GameObject* broken = Thing();
  OBJ_tdst_GameObject* whole = Thing();
  MOD_SetObjectWord(Buf(), IOSTAGED_C_BrokenParts + 4, plat::PtrToWord(broken));
  MOD_SetObjectWord(Buf(), IOSTAGED_C_WholeParts + 4, plat::PtrToWord(whole));
  MOD_SetObjectWord(Buf(), IOSTAGED_C_WholeParts + 8, plat::PtrToWord(staged_));
  IO_StagedBreakable_ShowWhole(staged_);
  EXPECT_TRUE(Hidden(broken));
  EXPECT_FALSE(Hidden(whole));
  Send(staged_, 104, 0);
  Frame();
  EXPECT_FALSE(Hidden(broken));
  EXPECT_TRUE(Hidden(whole));
  EXPECT_FALSE(Hidden(staged_));
  EXPECT_EQ(MOD_GetInt(Buf(), IOSTAGED_C_BrokenLook), 1);
  EXPECT_EQ(staged_->pst_Behaviour->uw_AIFlags & 0x1000u, 0u);
}

// Points and look are saved by owner key: at 0 points the loaded obstacle is
// hidden and no longer listens; points outside 0-90 are clamped; without a
// key it starts whole with 90 points after every load.
TEST_F(Staged, SavedPointsComeBack) {
  struct Case {
    i32 owner;
    float saved;
    float points;
    bool listens;
  } cases[] = {{kOwner, 30.0f, 30.0f, true},  {kOwner, 0.0f, 0.0f, false}, {kOwner, -5.0f, 0.0f, false},
               {kOwner, 400.0f, 90.0f, true}, {kOwner, std::nanf(""), 90.0f, true}, {-1, 0.0f, 90.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.owner << " " << c.saved);
    AI_FactoryReset(1);
    if (c.owner != -1) {
      LoadStaged({{"mk_owner", {U(c.owner)}}});
      AI_EvalFunc_FACTAttach_C(static_cast<u32>(c.owner));
      const MATH_tdst_Vector saved{c.saved, 0.0f, 0.0f};
      AI_EvalFunc_FACTSetPosition_C(&saved);
      AI_EvalFunc_FACTSetInteger_C(0);
    } else {
      // Saved through the model with no key: nothing is kept.
      LoadStaged({{"mk_owner", {U(-1)}}});
      MOD_SetFloat(Buf(), IOSTAGED_C_Points, 0.0f);
      IO_StagedBreakable_SaveState(staged_);
    }
    LoadStaged({{"mk_owner", {U(c.owner)}}});
    EXPECT_EQ(Points(), c.points);
    EXPECT_EQ(Hidden(staged_), !c.listens);
    EXPECT_EQ(Stage(), c.listens ? 0 : 12);
    EXPECT_EQ(Instance()->apst_Tracks[0].get() == Function(kListen), c.listens);
  }
}

// Saving stores the points and the look; message 7 also sets the type flag
// while the stages do not run.
TEST_F(Staged, SavingStoresPointsAndLook) {
  LoadStaged();
  MOD_SetFloat(Buf(), IOSTAGED_C_Points, 60.0f);
  MOD_SetInt(Buf(), IOSTAGED_C_BrokenLook, 1);
  AI_EvalFunc_OBJSetTypeFlags_C(staged_, 0, 0x4000);
  Send(staged_, 7, 1);
  Frame();
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)));
  MATH_tdst_Vector saved;
  AI_EvalFunc_FACTGetPosition_C(&saved);
  EXPECT_EQ(saved.x, 60.0f);
  EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 1);
  EXPECT_NE(staged_->pst_Behaviour->uw_BehaviourFlags & 0x4000u, 0u);
  // A saved broken look comes back.
  LoadStaged();
  EXPECT_EQ(MOD_GetInt(Buf(), IOSTAGED_C_BrokenLook), 1);
  EXPECT_EQ(Points(), 60.0f);
}

}  // namespace

}  // namespace io_staged_breakable_test

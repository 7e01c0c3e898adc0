// The sand vision: the spawners' progress, the sequence count, the build-up
// thresholds, the state kept in the factory and the paths run after the
// save.
#include <string>
#include <vector>

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "frontend/video/video.h"
#include "models/managers/sand_vision/sand_vision.h"
#include "models/runtime/small_model_world.h"

namespace sand_vision_test {

namespace {

using namespace sandvision;

constexpr i32 kOwner = 0x5157;

class SandVisionWorld : public smalltest::SmallModelWorld {
 protected:
  void LoadVision(std::map<std::string, std::vector<u32>> initial = {}) {
    initial.try_emplace("ul_OwnerKey", std::vector<u32>{static_cast<u32>(kOwner)});
    initial.try_emplace("i_SpawnerCount", std::vector<u32>{3});
    initial.try_emplace("b_UseSpawners", std::vector<u32>{1});
    LoadModel(SANDVISION_gst_Model, initial,
              {{SANDVISION_C_Messages, MOD_Native<SandVision_HandleMessages>},
               {SANDVISION_C_Init, MOD_Native<SandVision_Init>},
               {SANDVISION_C_Start, MOD_Native<SandVision_Start>},
               {SANDVISION_C_Sequence, MOD_Native<SandVision_Sequence>}},
              {0, 0, 0, 0, 0});
    self_ = hero_;
    AI_EvalFunc_MSGActivate_C(self_);
    for (auto*& o : others_) {
      o = Loose();
      o->ul_StatusFlags |= OBJ_C_StatusFlag_Active | modtest::kActiveInWorld;
      AI_EvalFunc_MSGActivate_C(o);
    }
    ASSERT_EQ(Run(SandVision_Init), MOD_C_Done);
  }
  int Run(int (*routine)()) {
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = self_;
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = Instance();
    return routine();
  }
  u8* V() { return Instance()->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(V(), at); }
  void SetInt(u32 at, i32 x) { MOD_SetInt(V(), at, x); }
  float Float(u32 at) { return MOD_GetFloat(V(), at); }
  float SlotProgress(i32 i) { return MOD_GetFloat(V(), kSpawnerProgress + 4 + 4 * static_cast<u32>(i)); }
  // A spawner's progress report, handled at once.
  void Report(OBJ_tdst_GameObject* spawner, float progress) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = spawner;
    m.i_Id = 2;
    m.i_Type = 555;
    m.f_Float1 = progress;
    AI_EvalFunc_MSGSend_C(self_, &m);
    ASSERT_EQ(Run(SandVision_HandleMessages), MOD_C_Done);
  }
  void Tell(i32 id, i32 type) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    AI_EvalFunc_MSGSend_C(self_, &m);
    ASSERT_EQ(Run(SandVision_HandleMessages), MOD_C_Done);
  }
  std::vector<i32> Ids(OBJ_tdst_GameObject* o) {
    std::vector<i32> out;
    for (const AI_tdst_Message& m : Box(o)) out.push_back(m.i_Id);
    return out;
  }

  OBJ_tdst_GameObject* self_ = nullptr;
  OBJ_tdst_GameObject* others_[6] = {};
};

// The spawners' reports: every listed spawner complete completes the save
// point (the notified object told 110), else the average over the expected
// count; a lower report keeps the higher; a fourth spawner is dropped; a
// count below 1 averages over the listed spawners.
TEST_F(SandVisionWorld, SpawnerProgress) {
  struct Sent {
    i32 spawner;
    float progress;
  };
  struct Case {
    const char* name;
    i32 count;
    std::vector<Sent> reports;
    float progress;
    bool notified;
  } cases[] = {
      {"two of three complete", 3, {{0, 1.0f}, {1, 1.0f}}, 1.0f, true},
      {"lower after higher", 3, {{0, 0.7f}, {0, 0.5f}}, 0.7f / 3.0f, false},
      {"a fourth spawner", 3, {{0, 0.3f}, {1, 0.3f}, {2, 0.3f}, {3, 1.0f}}, 0.9f / 3.0f, false},
      {"no count", 0, {{0, 0.5f}, {1, 0.3f}}, 0.4f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadVision({{"i_SpawnerCount", {static_cast<u32>(c.count)}}});
    MOD_SetObjectWord(V(), kNotifyOnComplete, plat::PtrToWord(others_[5]));
    for (const Sent& r : c.reports) Report(others_[r.spawner], r.progress);
    EXPECT_FLOAT_EQ(Float(kProgress), c.progress);
    EXPECT_EQ(Ids(others_[5]), c.notified ? std::vector<i32>{110} : std::vector<i32>{});
    EXPECT_EQ(Int(kStarted), 1);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(SANDVISION_C_Sequence));
  }
  EXPECT_FLOAT_EQ(SlotProgress(0), 0.5f);
}

// The sequence count goes up with {7, 2} and down with {7, 3}, never below 0.
TEST_F(SandVisionWorld, SequenceCount) {
  LoadVision();
  Tell(7, 3);
  EXPECT_EQ(Int(kSequenceCount), 0);
  Tell(7, 2);
  Tell(7, 2);
  Tell(7, 3);
  EXPECT_EQ(Int(kSequenceCount), 1);
}

// The build-up passes the thresholds its progress reaches; without spawners
// every stage in the first turn.
TEST_F(SandVisionWorld, BuildUpThresholds) {
  struct Case {
    i32 useSpawners;
    float progress;
    i32 step;
  } cases[] = {{1, 0.1f, 1}, {1, 0.15f, 21}, {1, 0.5f, 7}, {1, 0.99f, 13}, {0, 0.0f, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    LoadVision({{"b_UseSpawners", {static_cast<u32>(c.useSpawners)}}});
    if (c.useSpawners) MOD_SetFloat(V(), kProgress, c.progress);
    ASSERT_EQ(Run(SandVision_Sequence), MOD_C_Done);
    EXPECT_EQ(Int(kBuildStep), c.step);
    // The vision waits for the build-up.
    EXPECT_EQ(Int(kStep), c.step == 17 ? 5 : 0);
  }
}

// The saved integer's four bits come back on a restore.
TEST_F(SandVisionWorld, TheSavedStateRoundTrips) {
  struct Case {
    i32 started;
    float progress;
    i32 vision;
    u32 options;
  } cases[] = {{1, 1.0f, 1, kOptionUsed | kOptionSplitPaths}, {0, 0.5f, 0, 0}, {1, 0.5f, 0, kOptionSplitPaths},
               {0, 1.0f, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.started * 1000 + c.vision * 100 + static_cast<i32>(c.options & 0xff));
    LoadVision();
    SetInt(kStarted, c.started);
    MOD_SetFloat(V(), kProgress, c.progress);
    SetInt(kVisionPlayed, c.vision);
    SetInt(kOptions, static_cast<i32>(c.options));
    SetInt(kStep, 5);
    Tell(7, 1);
    LoadVision();
    SetInt(kOptions, static_cast<i32>(c.options & kOptionSplitPaths));
    SetInt(kJumpOnSequenceEnd, 1);
    ASSERT_EQ(Run(SandVision_Start), MOD_C_Done);
    EXPECT_EQ(Int(kStarted), c.started);
    EXPECT_EQ(Float(kProgress), c.progress == 1.0f ? 1.0f : 0.0f);
    EXPECT_EQ(SlotProgress(2), c.progress == 1.0f ? 1.0f : 0.0f);
    EXPECT_EQ(Int(kVisionPlayed), c.vision);
    EXPECT_EQ(static_cast<u32>(Int(kOptions)), c.options);
    EXPECT_EQ(Int(kJumpOnSequenceEnd), (c.options & kOptionUsed) ? 0 : 1);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), c.started ? Function(SANDVISION_C_Sequence) : nullptr);
  }
}

// With option 0x4, path A runs slot 0 before the first use and slots 1 to 3
// after it, also once a restore has marked it used.
TEST_F(SandVisionWorld, PathsAfterTheSave) {
  for (bool used : {false, true}) {
    SCOPED_TRACE(used);
    LoadVision({{"ul_Options", {kOptionSplitPaths}}});
    for (i32 i = 0; i < kNbPaths; ++i)
      MOD_SetObjectWord(V(), kPathsA + 4 * static_cast<u32>(i), plat::PtrToWord(others_[i]));
    if (used) {
      {
        MOD_ProcFrame frame(self_);
        AI_EvalFunc_FACTAttach_C(kOwner);
        AI_EvalFunc_FACTSetInteger_C(static_cast<i32>(kSavedUsed));
      }
      ASSERT_EQ(Run(SandVision_Start), MOD_C_Done);
    }
    i32 done = -1;
    SandVision_RunPathsA(self_, &done);
    EXPECT_EQ(done, 0);  // the started path has not finished
    EXPECT_EQ(Ids(others_[0]), used ? std::vector<i32>{} : std::vector<i32>{110});
    EXPECT_EQ(Ids(others_[1]), used ? std::vector<i32>{110} : std::vector<i32>{});
    EXPECT_TRUE(Ids(others_[2]).empty());
  }
}

// The build-up copies each stage's source into its slot; a stage whose
// source is not loaded stays empty.
TEST_F(SandVisionWorld, TheStagesCopyTheirSources) {
  extraFiles_.push_back({0x2e00566du, {0, 0, 0, 0}});
  LoadVision({{"b_UseSpawners", {0}}});
  OBJ_tdst_GameObject* source = Object(nullptr);
  LOA_AddAddress(BIG_KeyToPos(0x2e00566du), source);
  WOR_gi_LoadCounter = FreshLoadCounter();
  ASSERT_EQ(Run(SandVision_Sequence), MOD_C_Done);
  EXPECT_NE(MOD_GetObjectWord(V(), kStageE), 0u);
  for (u32 at : {kSandEffect, kStageB, kStageC, kStageD, kStageF1, kStageF2, kStageF3})
    EXPECT_EQ(MOD_GetObjectWord(V(), at), 0u) << at;
}

// The save box opens on the interface object for the save point's group
// and number, only with flag 0.
TEST_F(SandVisionWorld, TheSaveBox) {
  extraFiles_.push_back({0x0e0001f6u, {0, 0, 0, 0}});
  LoadVision({{"i_SaveGroup", {2}}, {"i_SaveNumber", {3}}});
  OBJ_tdst_GameObject* menu = others_[4];
  LOA_AddAddress(BIG_KeyToPos(0x0e0001f6u), menu);
  WOR_gi_LoadCounter = FreshLoadCounter();
  calls_.Clear();
  SandVision_OpenSaveBox(self_, 1);
  EXPECT_TRUE(calls_.Named("Menus_SaveGameMessageBox").empty());
  SandVision_OpenSaveBox(self_, 0);
  EXPECT_EQ(calls_.Named("Menus_SaveGameMessageBox"),
            std::vector<std::string>{"Menus_SaveGameMessageBox " + std::to_string(plat::PtrToWord(menu)) + " 2 3"});
}

// The vision asked for is the vision video of the save point: group 2 and
// number 3 ask for "Vis_023.int"; group 0 asks for none, and the vision
// counts as played either way.
TEST_F(SandVisionWorld, TheVisionVideoOfTheSavePoint) {
  LoadVision({{"i_SaveGroup", {2}}, {"i_SaveNumber", {3}}});
  struct Keep {
    ~Keep() {
      VIDEO_gst_State.playing = 0;
      VIDEO_gst_State.loadRequested = 0;
      VIDEO_gst_State.fileName[0] = 0;
    }
  } keep;
  VIDEO_gst_State.fileName[0] = 0;
  VIDEO_gst_State.playing = 0;
  SandVision_PlayVision(self_);
  EXPECT_STREQ(VIDEO_gst_State.fileName, "Vis_023.int");
  EXPECT_EQ(VIDEO_gst_State.playing.load(), 1u);
  EXPECT_EQ(Int(kVisionPlayed), 1);
  VIDEO_gst_State.fileName[0] = 0;
  VIDEO_gst_State.playing = 0;
  SetInt(kVisionPlayed, 0);
  SetInt(kSaveGroup, 0);
  SandVision_PlayVision(self_);
  EXPECT_STREQ(VIDEO_gst_State.fileName, "");
  EXPECT_EQ(VIDEO_gst_State.playing.load(), 0u);
  EXPECT_EQ(Int(kVisionPlayed), 1);
}

}  // namespace

}  // namespace sand_vision_test

// The shot trigger's start and the restore of its saved uses, and the two
// procedures of the scripted path that the camera hand-over uses.
#include <string>

#include "ai/library/ai_col.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/level/scripted_path/scripted_path.h"
#include "models/camera/shot_trigger/shot_trigger.h"
#include "models/runtime/small_model_world.h"
#include "models/runtime/track_run.h"

namespace camera_shot_trigger_test {

namespace {

using V = MATH_tdst_Vector;

// Runs a table routine on the object's track with a node slot of its own.
int RunOn(OBJ_tdst_GameObject* o, i32 track, int (*routine)()) {
  i32 slot = 0;
  i32* saved = AI_gpi_CurrentNodeSlot;
  AI_gpi_CurrentNodeSlot = &slot;
  const int r = RunOnTrack(o, track, routine);
  AI_gpi_CurrentNodeSlot = saved;
  return r;
}

class ShotTrigger : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    LoadModel(CAM_gst_ShotTriggerModel, {}, {{CAM_C_KeyShotTriggerStart, MOD_Native<CAM_ShotTrigger_Start>}},
              {0, 0, 0, 0, 0}, 1, {CAM_C_KeyShotTriggerRun});
    trigger_ = hero_;
    AI_EvalFunc_MSGActivate_C(trigger_);
  }
  CAM_ShotTrigger_tdst_Vars* T() { return CAM_ShotTrigger_Vars(instances_[0]); }
  AI_tdst_Function* Track(i32 t) { return instances_[0]->apst_Tracks[t].get(); }

  OBJ_tdst_GameObject* trigger_ = nullptr;
};

// With uses left and a shot object the box is emptied, the start time noted
// and track 1 goes on with the trigger's run; otherwise the track ends.
TEST_F(ShotTrigger, StartWaitsForTheTriggerOnlyWithUsesAndAShot) {
  OBJ_tdst_GameObject* shot = Loose();
  const struct {
    const char* what;
    i32 uses;
    bool shot;
    bool waits;
  } cases[] = {{"uses and shot", 2, true, true},
               {"one use left", 1, true, true},
               {"no uses", 0, true, false},
               {"no shot", 3, false, false},
               {"negative uses", -1, true, true}};
  ENG_gf_GameTime = 12.5f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (i32 i = 0; i < 3; ++i) AI_EvalFunc_MSGSendId_C(trigger_, 110 + i, 0);
    instances_[0]->apst_Tracks[1] = Function(CAM_C_KeyShotTriggerStart);
    T()->mi_UsesLeft = c.uses;
    T()->mo_ShotObject.Set(c.shot ? shot : nullptr);
    T()->mf_StartTime = -1.0f;
    EXPECT_EQ(RunOn(trigger_, 1, CAM_ShotTrigger_Start), MOD_C_Done);
    EXPECT_EQ(Track(1), c.waits ? Function(CAM_C_KeyShotTriggerRun) : nullptr);
    EXPECT_EQ(T()->mf_StartTime, c.waits ? 12.5f : -1.0f);
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(trigger_), c.waits ? 0 : 3);
    EXPECT_EQ(T()->mi_UsesLeft, c.uses);
    Box(trigger_);
  }
}

// The uses come back from the factory integer of the owner key; without an
// owner key, a record or an integer they stay.
TEST_F(ShotTrigger, SavedUsesComeBackFromTheFactory) {
  constexpr u32 kSaved = 0x7C000001u, kNoInteger = 0x7C000002u, kNone = 0x7C000003u;
  {
    MOD_ProcFrame frame(trigger_);
    AI_EvalFunc_FACTAttach_C(kSaved);
    AI_EvalFunc_FACTSetInteger_C(4);
    AI_EvalFunc_FACTAttach_C(kNoInteger);
  }
  const struct {
    i32 owner, uses;
  } cases[] = {{static_cast<i32>(kSaved), 4}, {static_cast<i32>(kNoInteger), 7}, {static_cast<i32>(kNone), 7},
               {-1, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner);
    T()->mk_owner = c.owner;
    T()->mi_UsesLeft = 7;
    CAM_ShotTrigger_RestoreSavedUses(trigger_);
    EXPECT_EQ(T()->mi_UsesLeft, c.uses);
  }
}

class ScriptedPath : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    LoadModel(IO_gst_ScriptedPathModel, {}, {}, {0, 0, 0, 0, 0}, 1);
    path_ = hero_;
  }
  IO_ScriptedPath_tdst_Vars* P() { return IO_ScriptedPath_Vars(instances_[0]); }
  OBJ_tdst_GameObject* path_ = nullptr;
};

// The finish query reads mi_Finished; an object without the path's
// variables answers 0.
TEST_F(ScriptedPath, IsFinished) {
  for (i32 finished : {0, 1, 7}) {
    P()->mi_Finished = finished;
    i32 out = -1;
    IO_ScriptedPath_IsFinished(path_, &out);
    EXPECT_EQ(out, finished);
  }
  i32 out = -1;
  IO_ScriptedPath_IsFinished(Loose(), &out);
  EXPECT_EQ(out, 0);
}

// The reset to the start: not finished, not playing, requested, state bits
// 0x41; the object back at its initial position and its detection zones
// moved there.
TEST_F(ScriptedPath, ResetToStart) {
  OBJ_ChangeIdentityFlags(path_, path_->ul_IdentityFlags | OBJ_C_IdentityFlag_HasInitialPos, path_->ul_IdentityFlags);
  const V initial{1, 2, 3}, moved{9, 8, 7};
  OBJ_SetInitialPosition(path_, &initial);
  AI_EvalFunc_OBJSetPosition_C(path_, &moved);
  AI_EvalFunc_COLSetZDEMatrixPos_C(path_, &moved);
  P()->mi_Finished = 1;
  P()->mi_Playing = 1;
  P()->mi_Requested = 0;
  P()->mi_StateBits = 0x206;
  P()->mi_Skipped = 1;
  IO_ScriptedPath_ResetToStart(path_);
  EXPECT_EQ(P()->mi_Finished, 0);
  EXPECT_EQ(P()->mi_Playing, 0);
  EXPECT_EQ(P()->mi_Requested, 1);
  EXPECT_EQ(P()->mi_StateBits, 0x41);
  EXPECT_EQ(P()->mi_Skipped, 1);
  V at{};
  AI_EvalFunc_OBJGetPosition_C(path_, &at);
  EXPECT_EQ(at.x, 1.0f);
  EXPECT_EQ(at.y, 2.0f);
  EXPECT_EQ(at.z, 3.0f);
  const MATH_tdst_Matrix* zones = path_->pst_Behaviour->pst_Collision->pst_Zones->pst_RefMatrix.get();
  EXPECT_EQ(zones->T.x, 1.0f);
  EXPECT_EQ(zones->T.y, 2.0f);
  EXPECT_EQ(zones->T.z, 3.0f);
}

}  // namespace

}  // namespace camera_shot_trigger_test

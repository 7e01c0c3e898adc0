// The orient-to-object steps: the step count kept within 1..2, steps stored
// relative to a father, a bad step index refused, and the start of a step.
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "models/hero/tarvek_leaf_world.h"

namespace tarvek_orient_test {

namespace {

using leaftest::ExpectVec;
using leaftest::V;

constexpr V kMarker{100000, 100000, 100000};

class TarvekOrient : public leaftest::LeafWorld {
 protected:
  void SetUp() override {
    LeafWorld::SetUp();
    LoadLeaf();
  }
  void Step(i32 step, V position, float time = 0.5f) {
    const V sight{1, 0, 0}, up{0, 0, 1};
    Tarvek_fn_TransitionToBhv_OrientToObject(hero_, step, &position, &sight, &up, time, 40 + step, step,
                                             Function(leaftest::kOrientFunction),
                                             -1);
  }
  // The function a track of the hero's instance runs.
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
};

TEST_F(TarvekOrient, TheStepCountIsKeptWithinOneAndTwoAndAlwaysRewinds) {
  struct Case {
    i32 count, stored;
  } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {3, 2}};
  Tarvek_tdst_Vars* v = Vars();
  for (const Case& c : cases) {
    v->i_CurrentStep = 1;
    Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero_, c.count);
    EXPECT_EQ(v->i_NbTransitions, c.stored) << c.count;
    EXPECT_EQ(v->i_CurrentStep, 0) << c.count;
  }
}

TEST_F(TarvekOrient, StepsAreStoredRelativeToTheFatherExceptTheMarker) {
  OBJ_tdst_GameObject* father = Loose();
  OBJ_pst_GetAbsoluteMatrix(father)->T = V{10, 0, 0};
  AI_EvalFunc_OBJSetFather_C(hero_, father);
  Step(0, V{12, 0, 0});
  Step(1, kMarker, 0.0f);
  Tarvek_tdst_Vars* v = Vars();
  ExpectVec(v->av_StepPosition[0], V{2, 0, 0});
  ExpectVec(v->av_StepPosition[1], kMarker);
  // A time of 0 is reported and stored as given.
  EXPECT_EQ(v->af_TurnDuration[0], 0.5f);
  EXPECT_EQ(v->af_TurnDuration[1], 0.0f);
  ExpectVec(v->av_StepSight[1], V{1, 0, 0});
  ExpectVec(v->av_StepUp[1], V{0, 0, 1});
  EXPECT_EQ(v->ai_StepAction[0], 40);
  EXPECT_EQ(v->ai_StepAction[1], 41);
  EXPECT_EQ(v->ai_StepFitFrequency[1], 1);
  EXPECT_EQ(v->ai_StepEndAction[1], -1);
  EXPECT_EQ(v->ao_StepFunction[1].get(), Function(leaftest::kOrientFunction));
  EXPECT_NE(Function(leaftest::kOrientFunction), nullptr);
  // Only all three coordinates at 100000 make the marker.
  Step(1, V{100000, 5, 0});
  ExpectVec(v->av_StepPosition[1], V{99990, 5, 0});
  Step(1, V{100000, 100000, 7});
  ExpectVec(v->av_StepPosition[1], V{99990, 100000, 7});
  // Without a father the position is kept.
  AI_EvalFunc_OBJDetachFather_C(hero_);
  Step(0, V{12, 0, 0});
  ExpectVec(v->av_StepPosition[0], V{12, 0, 0});
}

TEST_F(TarvekOrient, AStepOutsideTheTablesIsNotStored) {
  Tarvek_tdst_Vars* v = Vars();
  v->f_HorizontalSpeed = 3.5f;
  v->i_NbTransitions = 2;
  const std::vector<u8> before(reinterpret_cast<u8*>(v), reinterpret_cast<u8*>(v) + sizeof(*v));
  Step(2, V{1, 2, 3});
  Step(-1, V{1, 2, 3});
  const std::vector<u8> after(reinterpret_cast<u8*>(v), reinterpret_cast<u8*>(v) + sizeof(*v));
  EXPECT_EQ(before, after);
}

TEST_F(TarvekOrient, StartingAStepTakesTheStartPoseAndHandsTrackTwoToTheOrientFunction) {
  OBJ_tdst_GameObject* father = Loose();
  OBJ_pst_GetAbsoluteMatrix(father)->T = V{10, 0, 0};
  // The father looks along +x, the hero along -y.
  const V fatherSight{1, 0, 0};
  AI_EvalFunc_OBJSetSight_C(father, &fatherSight);
  const V at{13, 1, 0}, speed{1, 2, 3};
  AI_EvalFunc_OBJSetPosition_C(hero_, &at);
  AI_EvalFunc_OBJSetFather_C(hero_, father);
  AI_EvalFunc_DYNSetSpeed_C(hero_, &speed);
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero_, 1);
  Now(12.0f);
  Tarvek_fn_StartBhv_OrientToObject(hero_, 0, 1);
  Tarvek_tdst_Vars* v = Vars();
  EXPECT_EQ(v->f_TurnStartTime, 12.0f);
  ExpectVec(v->v_OrientStartPos, V{3, 1, 0}, 1e-6f);
  ExpectVec(v->v_OrientFatherSight, V{1, 0, 0}, 1e-6f);
  ExpectVec(v->v_OrientStartSight, V{0, -1, 0});
  ExpectVec(v->v_OrientStartUp, V{0, 0, 1});
  EXPECT_EQ(v->b_OrientHoldStill, 1);
  EXPECT_EQ(Track(2), Function(leaftest::kOrientFunction));
  V kept;
  AI_EvalFunc_DYNGetSpeed_C(hero_, &kept);
  ExpectVec(kept, speed, 1e-6f);
  // A current step outside the tables is not looked up.
  v->i_CurrentStep = 5;
  Tarvek_fn_StartBhv_OrientToObject(hero_, 0, 1);
  EXPECT_EQ(Log().find("MOD_BadIndex"), std::string::npos);
  v->i_CurrentStep = 0;
  // The zero-speed flag stops the hero at once.
  Tarvek_fn_StartBhv_OrientToObject(hero_, 1, 0);
  AI_EvalFunc_DYNGetSpeed_C(hero_, &kept);
  ExpectVec(kept, V{0, 0, 0});
  EXPECT_EQ(v->b_OrientHoldStill, 0);
}

}  // namespace

}  // namespace tarvek_orient_test

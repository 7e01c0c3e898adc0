// The counters and the shuttle.
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "models/counters/counters.h"
#include "models/shuttle/shuttle.h"
#include "small_model_world.h"
#include "track_run.h"

namespace small_level_models_test {

namespace {

class Counters : public smalltest::SmallModelWorld {};

TEST_F(Counters, EachTickAddsOneToAllSixteen) {
  LoadModel(COUNTERS_gst_Model, {}, {{COUNTERS_C_KeyTick, MOD_Native<Counters_Tick>}},
            {COUNTERS_C_KeyTick, 0, 0, 0, 0});
  u8* v = Instance()->pc_VarsBuffer.get();
  for (u32 i = 0; i < 16; ++i) MOD_SetInt(v, 4 * i, static_cast<i32>(i) - 3);
  EXPECT_EQ(RunOnTrack(hero_, 0, Counters_Tick), MOD_C_Done);
  RunOnTrack(hero_, 0, Counters_Tick);
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(MOD_GetInt(v, 4 * i), static_cast<i32>(i) - 1) << i;
}

class Shuttle : public smalltest::SmallModelWorld {
 protected:
  void Load(float distance) {
    LoadModel(SHUTTLE_gst_Model, {{"f_Distance", {aitool::FloatWord(distance)}}, {"f_Speed", {aitool::FloatWord(2.0f)}}},
              {{SHUTTLE_C_KeyStart, MOD_Native<Shuttle_Start>}, {SHUTTLE_C_KeyBounce, MOD_Native<Shuttle_Bounce>}},
              {SHUTTLE_C_KeyStart, 0, 0, 0, 0});
    const MATH_tdst_Vector at{1.0f, 1.0f, 0.0f}, sight{0.0f, 1.0f, 0.0f};
    AI_EvalFunc_OBJSetPosition_C(hero_, &at);
    AI_EvalFunc_OBJSetSight_C(hero_, &sight);
  }
  Shuttle_tdst_Vars* V() { return Shuttle_Vars(Instance()); }
  MATH_tdst_Vector Speed() {
    MATH_tdst_Vector s;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &s);
    return s;
  }
  void MoveTo(float y) {
    const MATH_tdst_Vector at{1.0f, y, 0.0f};
    AI_EvalFunc_OBJSetPosition_C(hero_, &at);
    RunOnTrack(hero_, 1, Shuttle_Bounce);
  }
};

TEST_F(Shuttle, ItRunsToThePointAheadAndBack) {
  Load(3.0f);
  RunOnTrack(hero_, 0, Shuttle_Start);
  EXPECT_EQ(V()->v_From.y, 1.0f);
  EXPECT_EQ(V()->v_To.y, 4.0f);
  EXPECT_EQ(Speed().y, 2.0f);
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), nullptr);
  EXPECT_NE(AI_EvalFunc_OBJTestTypeFlags_C(hero_, 0x1u), 0);
  MoveTo(4.0f);  // at the far end, not past it
  EXPECT_EQ(Speed().y, 2.0f);
  MoveTo(4.01f);
  EXPECT_EQ(Speed().y, -2.0f);
  EXPECT_EQ(V()->v_From.y, 4.0f);
  EXPECT_EQ(V()->v_To.y, 1.0f);
  MoveTo(2.0f);
  EXPECT_EQ(Speed().y, -2.0f);
  MoveTo(0.9f);
  EXPECT_EQ(Speed().y, 2.0f);
}

TEST_F(Shuttle, WithNoDistanceItReversesWheneverItMoved) {
  Load(0.0f);
  RunOnTrack(hero_, 0, Shuttle_Start);
  EXPECT_EQ(Speed().y, 0.0f);
  MoveTo(1.0f);
  EXPECT_EQ(V()->v_From.y, 1.0f);
  MoveTo(1.5f);
  EXPECT_EQ(V()->v_From.y, 1.0f);  // both ends are the start: the swap changes nothing
  EXPECT_EQ(Speed().y, 0.0f);
}

}  // namespace

}  // namespace small_level_models_test

// Time-recorder functions of scripts on the engine's recorder.
#include "ai/library/ai_vcr.h"
#include "ai_call_fixture.h"
#include "base/clock/engine_clock.h"
#include "engine/vcr/vcr.h"

namespace ai_vcr_test {

namespace {

using namespace aitest;

// Drives the engine's recorder through script function ids and compares the recorder's own fields
// with the answers scripts get. Before a test body runs, the fixture puts a new recorder in the
// global VCR_gpst_Recorder, which the called functions work on, and sets the engine clock to a
// fixed time; R() reads that same global. State, recorded time and rewind speed are partly set by
// hand, so a case can start in the middle of a recording or rewind without playing one.
class AiVcr : public AiCall {
 protected:
  void SetUp() override {
    AiCall::SetUp();
    VCR_gpst_Recorder = VCR_Create();
    ENG_gll_TimeMicro = 1000000;
  }
  void TearDown() override {
    VCR_Destroy(VCR_gpst_Recorder);
    VCR_gpst_Recorder = nullptr;
    AiCall::TearDown();
  }
  VCR_tdst_Recorder* R() { return VCR_gpst_Recorder; }
};

// Starting with no registered object leaves the state off. Once an object is added, 15793 answers
// 1 while recording but 0 while paused, so a pause does not count as recording.
TEST_F(AiVcr, StartRecordingNeedsARegisteredObject) {
  Call(15786, nullptr);
  EXPECT_EQ(R()->l_State, VCR_C_Off);
  EXPECT_EQ(Call(15793, nullptr, {}, Val::I).i, 0);

  OBJ_tdst_GameObject* o = Object();
  o->pst_Behaviour->uw_AIFlags = 0x0100;
  VCR_AddObject(o);
  Call(15786, nullptr);
  EXPECT_EQ(Call(15793, nullptr, {}, Val::I).i, 1);
  Call(15787, nullptr);  // pause
  EXPECT_EQ(R()->l_State, VCR_C_Paused);
  EXPECT_EQ(Call(15793, nullptr, {}, Val::I).i, 0);
  Call(15788, nullptr);  // resume
  EXPECT_EQ(R()->l_State, VCR_C_Recording);
  Call(15785, nullptr);  // stop
  EXPECT_EQ(R()->l_State, VCR_C_Off);
  Call(15792, o);        // the applied object leaves the recorder
  EXPECT_EQ(R()->ul_NbRecords, 0u);
}

// VCRSampleObjectNow marks the applied object's record only.
TEST_F(AiVcr, SampleNowMarksTheAppliedObjectsRecord) {
  OBJ_tdst_GameObject* a = Object();
  OBJ_tdst_GameObject* b = Object();
  OBJ_tdst_GameObject* unlisted = Object();
  a->pst_Behaviour->uw_AIFlags = b->pst_Behaviour->uw_AIFlags = 0x0100;
  VCR_AddObject(a);
  VCR_AddObject(b);
  ASSERT_NE(VCR_FindRecord(a), nullptr);
  ASSERT_NE(VCR_FindRecord(b), nullptr);
  Call(15754, b);
  EXPECT_EQ(VCR_FindRecord(a)->b_ForceSample, 0);
  EXPECT_EQ(VCR_FindRecord(b)->b_ForceSample, 1);
  Call(15754, unlisted);  // no record: nothing
  Call(15754, nullptr);
  EXPECT_EQ(VCR_FindRecord(a)->b_ForceSample, 0);
  EXPECT_EQ(VCR_FindRecord(unlisted), nullptr);
}

TEST_F(AiVcr, ConsumedTimeStopsAtZero) {
  // The time is held in microseconds: 5,000,000 is read as 5 s and answered as a share of 9 s.
  // Consuming 1.5 s leaves 3,500,000; consuming 20 s then exceeds what is left and stops at 0
  // instead of going negative.
  R()->ll_RecordedTime = 5000000;
  EXPECT_FLOAT_EQ(Call(15757, nullptr, {}, Val::F).f, 5.0f / 9.0f);
  Call(15791, nullptr, {F(1.5f)});
  EXPECT_EQ(R()->ll_RecordedTime, 3500000);
  Call(15791, nullptr, {F(20.0f)});
  EXPECT_EQ(R()->ll_RecordedTime, 0);
  EXPECT_EQ(Call(15757, nullptr, {}, Val::F).f, 0.0f);
  EXPECT_EQ(AI_EvalFunc_VCRConsumeRecordedTime_C(1.0f), 1);
}

TEST_F(AiVcr, RewindStates) {
  struct {
    // 15752 changes state 3 alone, to 4. States 3, 4 and 5 count as rewinding, and 5 also as
    // exhausted.
    i32 state, advanced, rewinding, exhausted;
  } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {3, 4, 1, 0}, {4, 4, 1, 0}, {5, 5, 1, 1}, {6, 6, 0, 0}};
  for (const auto& c : cases) {
    R()->l_State = c.state;
    EXPECT_EQ(Call(15753, nullptr, {}, Val::I).i, c.rewinding) << c.state;
    EXPECT_EQ(Call(15794, nullptr, {}, Val::I).i, c.rewinding) << c.state;
    EXPECT_EQ(Call(15795, nullptr, {}, Val::I).i, c.exhausted) << c.state;
    Call(15752, nullptr);
    EXPECT_EQ(R()->l_State, c.advanced) << c.state;
  }
  R()->l_State = VCR_C_Off;
}

TEST_F(AiVcr, RewindSpeed) {
  EXPECT_EQ(Call(15755, nullptr, {}, Val::F).f, 1.0f);
  Call(15756, nullptr, {F(2.5f)});
  EXPECT_EQ(R()->f_RewindSpeed, 2.5f);
  EXPECT_EQ(Call(15755, nullptr, {}, Val::F).f, 2.5f);
}

// 15789 asks whether the mask's bits are all set: 0x0105 & 0x0102 gives 0x0100, which differs from
// the mask, so the answer is 0. A zero mask passes even for an object without behaviour.
TEST_F(AiVcr, CustomBits) {
  OBJ_tdst_GameObject* o = Object();
  o->pst_Behaviour->uw_AIFlags = 0x0105;
  OBJ_tdst_GameObject* bare = Object(OBJ_C_IdentityFlag_BaseObject);
  ASSERT_EQ(bare->pst_Behaviour.get(), nullptr);
  struct {
    OBJ_tdst_GameObject* object;
    i32 mask, expected;
  } cases[] = {
      {o, 0, 1}, {bare, 0, 1}, {o, 0x0101, 1}, {o, 0x0102, 0}, {bare, 1, 0},
      {o, 0x10105, 1},  // only the low 16 bits count
  };
  for (const auto& c : cases) EXPECT_EQ(Call(15789, c.object, {I(c.mask)}, Val::I).i, c.expected) << c.mask;
  EXPECT_EQ(AI_ObjectCustomBitsAnd(o, 0x0F), 0x05u);
  EXPECT_EQ(AI_ObjectCustomBitsAnd(bare, 0x0F), 0u);
}

TEST_F(AiVcr, NoRecorderAnswersNone) {
  VCR_Destroy(VCR_gpst_Recorder);
  VCR_gpst_Recorder = nullptr;
  for (u16 id : {15750, 15751, 15752, 15785, 15786, 15787, 15788, 15790}) Call(id, nullptr);
  Call(15791, nullptr, {F(1)});
  Call(15756, nullptr, {F(1)});
  for (u16 id : {15753, 15793, 15795}) EXPECT_EQ(Call(id, nullptr, {}, Val::I).i, 0) << id;
  EXPECT_EQ(Call(15757, nullptr, {}, Val::F).f, 0.0f);
  // TearDown destroys the global recorder, so one is put back here.
  VCR_gpst_Recorder = VCR_Create();
}

}  // namespace

}  // namespace ai_vcr_test

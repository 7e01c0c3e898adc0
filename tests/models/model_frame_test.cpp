// The shared routines of the compiled models: the vector comparison, the
// message-box routines, the constant procedures and the bit procedures on a
// variable at a fixed byte position.
#include <cmath>
#include <limits>

#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"
#include "base/clock/engine_clock.h"
#include "small_model_world.h"

namespace model_frame_test {

namespace {

// Equality here means that the difference of each pair of components compares equal to zero. That
// lets 0 and -0 match, and it is why an infinity or a NaN does not even equal itself.
TEST(ModelFrame, VectorsAreEqualOnlyWhenEveryDifferenceIsZero) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // nextafter gives the closest neighbouring float, so these cases fail if the comparison ever
  // gains a tolerance, however small.
  const float one = 1.0f, next = std::nextafter(1.0f, 2.0f);
  struct Case {
    MATH_tdst_Vector a, b;
    i32 equal;
  } cases[] = {
      {{0, 0, 0}, {-0.0f, 0, 0}, 1},
      {{1, 2, 3}, {1, 2, 3}, 1},
      {{one, 2, 3}, {next, 2, 3}, 0},
      {{1, 2, 3}, {1, std::nextafter(2.0f, 0.0f), 3}, 0},
      {{1, 2, 3}, {1, 2, std::nextafter(3.0f, 4.0f)}, 0},
      {{inf, 0, 0}, {inf, 0, 0}, 0},  // inf - inf is not a number
      {{nan, 0, 0}, {nan, 0, 0}, 0},
      {{0, 0, 1e-30f}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << " " << c.a.y << " " << c.a.z);
    EXPECT_EQ(AIC_VectorsEqual(&c.a, &c.b), c.equal);
    // The swapped call flips the sign of each difference, so a check for differences above zero
    // only would be caught.
    EXPECT_EQ(AIC_VectorsEqual(&c.b, &c.a), c.equal);
  }
}

TEST(ModelFrame, ConstantProceduresIgnoreTheirArguments) {
  EXPECT_EQ(AIC_ReturnZero(), 0);
  EXPECT_EQ(AIC_ReturnZero(nullptr, 5, 2.0f), 0);
  EXPECT_EQ(ReturnMinusOne(), -1);
  EXPECT_EQ(ReturnMinusOne(nullptr, 7), -1);
}

class ModelFrameWorld : public smalltest::SmallModelWorld {
 protected:
  // The positions given to the MOD_ getters and setters in these tests are byte offsets from this
  // pointer.
  u8* Buffer() { return Instance()->pc_VarsBuffer.get(); }
};

// Each member of the family reaches its own position only; set and clear
// leave the other bits; the test answers the bit itself (bit 31 negative).
TEST_F(ModelFrameWorld, BitProceduresActOnTheirOwnPosition) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0});
  using Set = void (*)(OBJ_tdst_GameObject*, i32, i32);
  using Test = void (*)(OBJ_tdst_GameObject*, i32*, i32);
  // Pairs each byte position with the setter and tester that must reach it. Position 40 has no
  // pair here, but its word is still filled and compared.
  const struct {
    u32 at;
    Set set;
    Test test;
  } members[] = {{0, AIC_SetFlagBit, AIC_TestFlagBit},       {4, AIC_SetFlagBit4, AIC_TestFlagBit4},
                 {8, AIC_SetFlagBit8, AIC_TestFlagBit8},     {12, AIC_SetFlagBit12, AIC_TestFlagBit12},
                 {16, AIC_SetFlagBit16, AIC_TestFlagBit16},  {20, AIC_SetFlagBit20, AIC_TestFlagBit20},
                 {24, AIC_SetFlagBit24, AIC_TestFlagBit24},  {28, AIC_SetFlagBit28, AIC_TestFlagBit28},
                 {32, AIC_SetFlagBit32, AIC_TestFlagBit32},  {36, AIC_SetFlagBit36, AIC_TestFlagBit36},
                 {44, AIC_SetFlagBit44, AIC_TestFlagBit44},  {48, AIC_SetFlagBit48, AIC_TestFlagBit48},
                 {52, AIC_SetFlagBit52, AIC_TestFlagBit52}};
  for (const auto& m : members) {
    SCOPED_TRACE(m.at);
    // Refilled for each member, since the one before leaves its own word changed. The fill runs
    // one word past the last member's 52, so a write at 56 would show.
    for (u32 at = 0; at <= 56; at += 4) MOD_SetInt(Buffer(), at, 0x00100001);
    // The procedures take their object as an argument, so the global current object must come out
    // as it went in.
    OBJ_tdst_GameObject* caller = AI_gpst_CurrentGameObject;
    // The fill 0x00100001 becomes 0x00100009 with bit 3, 0x80100009 with bit 31 and 0x80100008
    // once bit 0 is cleared. Bit 20 is never touched and must survive.
    m.set(hero_, 3, 1);
    // A value of 7 must set bit 31 alone: what counts is that it is not zero.
    m.set(hero_, 31, 7);
    m.set(hero_, 0, 0);
    m.set(hero_, 32, 1);  // outside the word: nothing
    m.set(hero_, -1, 1);
    EXPECT_EQ(AI_gpst_CurrentGameObject, caller);
    for (u32 at = 0; at <= 56; at += 4)
      EXPECT_EQ(static_cast<u32>(MOD_GetInt(Buffer(), at)), at == m.at ? 0x80100008u : 0x00100001u) << at;
    // The answer is the masked bit, not 0 or 1: bit 3 gives 8 and bit 20 gives 1048576. Bits 32
    // and -1 lie outside the word and answer 0.
    struct Probe {
      i32 bit, out;
    } probes[] = {{3, 8}, {31, static_cast<i32>(0x80000000u)}, {0, 0}, {20, 1 << 20}, {1, 0}, {32, 0}, {-1, 0}};
    for (const Probe& p : probes) {
      // Starts at a value no probe expects, so an expected 0 has to be written by the procedure.
      i32 out = 12345;
      m.test(hero_, &out, p.bit);
      EXPECT_EQ(out, p.out) << p.bit;
    }
  }
}

// A position beyond the object's variables is neither written nor read.
TEST_F(ModelFrameWorld, BitProceduresStayInsideTheVariables) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0});
  OBJ_tdst_GameObject* plain = Loose();
  AIC_SetFlagBit52(plain, 2, 1);
  i32 out = 5;
  AIC_TestFlagBit52(plain, &out, 2);
  EXPECT_EQ(out, 0);
  AIC_TestFlagBit(nullptr, &out, 2);
  EXPECT_EQ(out, 0);
}

// The slots in order; times kept relative to the time of storing, 0 kept
// as 0; key -1 or a key without data leaves the variables and the factory.
TEST_F(ModelFrameWorld, StateGoesToTheFactoryUnderTheOwnerKeyAndBack) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0});
  constexpr i32 kOwner = 0x4321, kUnknown = 0x4322;
  // A slot's index in this array is also its index in the factory data; the number inside it is
  // the byte position in the variables.
  const MOD_tdst_SavedSlot slots[] = {{8, MOD_SlotKind::Int},
                                      {12, MOD_SlotKind::Float},
                                      {16, MOD_SlotKind::Time},
                                      {20, MOD_SlotKind::Time}};
  auto put = [&](i32 a, float b, float c, float d) {
    MOD_SetInt(Buffer(), 8, a);
    MOD_SetFloat(Buffer(), 12, b);
    MOD_SetFloat(Buffer(), 16, c);
    MOD_SetFloat(Buffer(), 20, d);
  };
  MOD_ProcFrame frame(hero_);
  // The game time is a global shared with other tests, so it is kept here and put back at the end.
  const float savedTime = ENG_gf_GameTime;
  ENG_gf_GameTime = 100.0f;
  const float now = AI_EvalFunc_TIMEGet_C();
  put(7, 2.5f, now - 10.0f, 0.0f);
  EXPECT_FALSE(MOD_StoreState(Buffer(), -1, slots, 4));
  // The refused key must not even have caused factory data to be created.
  EXPECT_EQ(Instance()->pst_FactoryData.get(), nullptr);
  ASSERT_TRUE(MOD_StoreState(Buffer(), kOwner, slots, 4));
  EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(0), 7);
  EXPECT_EQ(AI_EvalFunc_FACTGetFloatAt_C(1), 2.5f);
  // The time was put 10 before now, so the stored offset is -10.
  EXPECT_FLOAT_EQ(AI_EvalFunc_FACTGetFloatAt_C(2), -10.0f);
  EXPECT_EQ(AI_EvalFunc_FACTGetFloatAt_C(3), 0.0f);

  ENG_gf_GameTime = 130.0f;
  const float later = AI_EvalFunc_TIMEGet_C();
  // Values unlike the stored ones, so that a refused restore and a successful one can be told
  // apart.
  put(-5, -1.0f, 3.0f, 4.0f);
  EXPECT_FALSE(MOD_RestoreState(Buffer(), -1, slots, 4));
  EXPECT_FALSE(MOD_RestoreState(Buffer(), kUnknown, slots, 4));
  EXPECT_EQ(MOD_GetInt(Buffer(), 8), -5);
  EXPECT_EQ(MOD_GetFloat(Buffer(), 20), 4.0f);
  ASSERT_TRUE(MOD_RestoreState(Buffer(), kOwner, slots, 4));
  EXPECT_EQ(MOD_GetInt(Buffer(), 8), 7);
  EXPECT_EQ(MOD_GetFloat(Buffer(), 12), 2.5f);
  // The offset of -10 is added to the new time, so the 30 units of game time in between do not
  // count as elapsed.
  EXPECT_FLOAT_EQ(MOD_GetFloat(Buffer(), 16), later - 10.0f);
  EXPECT_EQ(MOD_GetFloat(Buffer(), 20), 0.0f);

  // A second store finds the key's data and overwrites it.
  put(9, 1.0f, 0.0f, later + 2.0f);
  ASSERT_TRUE(MOD_StoreState(Buffer(), kOwner, slots, 4));
  EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(0), 9);
  EXPECT_EQ(AI_EvalFunc_FACTGetFloatAt_C(2), 0.0f);
  // A time still ahead is kept as a positive offset: later + 2 less later gives 2.
  EXPECT_FLOAT_EQ(AI_EvalFunc_FACTGetFloatAt_C(3), 2.0f);
  ENG_gf_GameTime = savedTime;
}

constexpr u32 kRoutineKey = 0x6E000100u;

// boxOn both picks the setup and tells whether a message box must exist afterwards; priority is
// the value expected after the step.
struct MessageCase {
  const char* name;
  AI_tdpfnNative routine;
  bool boxOn;
  u8 priority;
};

// WithParamInterface is used because the world fixture already brings in testing::Test, which
// TestWithParam would add a second time.
class ModelFrameMessages : public ModelFrameWorld, public testing::WithParamInterface<MessageCase> {};

// The message routines on the current object: the box on (and priority
// 100 for the first), or emptied.
TEST_P(ModelFrameMessages, ActOnTheCurrentObject) {
  const MessageCase& c = GetParam();
  Load(HeroVars(), {{kRoutineKey, c.routine}}, {kRoutineKey, 0, 0, 0, 0});
  hero_->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  // Differs from 100, so the routines that must leave the priority alone can be told from the one
  // that sets it.
  hero_->pst_Behaviour->uc_AIPriority = 40;
  // Dropping the flag leaves the hero without a message box, so one found later was made by the
  // routine.
  OBJ_ChangeIdentityFlags(hero_, hero_->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Msg, 0xFFFFFFFFu);
  ASSERT_EQ(AI_MessageBoxOf(hero_), nullptr);
  if (!c.boxOn) {
    AI_EvalFunc_MSGActivate_C(hero_);
    for (i32 i = 0; i < 4; ++i) AI_EvalFunc_MSGSendId_C(hero_, 9, i);
    // Makes sure there is something to drain; otherwise the final count of 0 would prove nothing.
    ASSERT_EQ(AI_EvalFunc_MSGGetNumber_C(hero_), 4);
  }
  Step();
  EXPECT_EQ(hero_->pst_Behaviour->uc_AIPriority, c.priority);
  if (c.boxOn) EXPECT_NE(AI_MessageBoxOf(hero_), nullptr);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(hero_), 0);
}

// The last argument names each instance after its case, so a failure reads Drain rather than an
// index. GoogleTest needs these names to be unique.
INSTANTIATE_TEST_SUITE_P(Routines, ModelFrameMessages,
                         testing::Values(MessageCase{"InitPriority100", MOD_Native<AIC_InitMessagesPriority100>, true, 100},
                                         MessageCase{"Init", MOD_Native<AIC_InitMessages>, true, 40},
                                         MessageCase{"Drain", MOD_Native<AIC_DrainMessages>, false, 40}),
                         [](const testing::TestParamInfo<MessageCase>& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace model_frame_test

// The swing pole: the grab coefficients, the bend towards the hanging hero,
// and the damped wobble after a release down to the rest sight.
#include <cmath>

#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "engine/eng/eng.h"
#include "models/mechanisms/swing_pole/swing_pole.h"
#include "models/runtime/small_model_world.h"

namespace swing_pole_test {

namespace {

using Strings = std::vector<std::string>;
using V = MATH_tdst_Vector;

constexpr u32 kInit = 0x33000F8Du, kWobble = 0x33000F9Bu;
constexpr V kRest{0.0f, 1.0f, 0.0f};
constexpr V kAt{3.0f, 2.0f, 1.0f};

class SwingPole : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    ENG_gf_FrameTime = 0.0625f;  // 2 dt is exact: the amplitude falls from 1.0 in 8 frames
  }
  void TearDown() override {
    ENG_gf_FrameTime = savedFrame_;
    SmallModelWorld::TearDown();
  }
  // The pole at kAt, facing kRest, its rest sight stored by its init.
  void LoadPole() {
    LoadModel(SWINGPOLE_gst_Model, {}, {{kInit, MOD_Native<SwingPole_fn_Init>}, {kWobble, MOD_Native<SwingPole_fn_Wobble>}},
              {0, 0, 0, 0, 0});
    pole_ = hero_;
    pole_->pst_Behaviour->f_TimeFactor = 1.0f;
    AI_EvalFunc_OBJSetPosition_C(pole_, &kAt);
    const V up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJOrientBySight_C(pole_, &kRest, &up);
    MOD_ProcFrame frame(pole_);
    SwingPole_fn_Init();
  }
  u8* Vars() { return pole_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  float Float(u32 at) { return MOD_GetFloat(Vars(), at); }
  V Sight() {
    V s{};
    AI_EvalFunc_OBJGetSight_C(pole_, &s);
    return s;
  }
  static float Angle(const V& a, const V& b) { return AI_EvalFunc_MATHVecAngle_C(&a, &b); }
  AI_tdst_Function* Track2() { return pole_->pst_Behaviour->pst_AIInstance->apst_Tracks[2].get(); }
  void ExpectRestSight() {
    const V s = Sight();
    EXPECT_EQ(s.x, kRest.x);
    EXPECT_EQ(s.y, kRest.y);
    EXPECT_EQ(s.z, kRest.z);
  }

  OBJ_tdst_GameObject* pole_ = nullptr;
  float savedFrame_ = ENG_gf_FrameTime;
};

TEST_F(SwingPole, TheGrabTypeSetsTheCoefficients) {
  struct Case {
    i32 type;
    float coefficient;  // -1 unchanged
    bool reported;
  } cases[] = {{0, 0.0f, false}, {1, 0.0f, false}, {2, 1.0f, false}, {3, -1.0f, true}, {-1, -1.0f, true}};
  LoadModel(SWINGPOLE_gst_Model, {}, {}, {0, 0, 0, 0, 0});
  u8* v = hero_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
  const std::string w = std::to_string(plat::PtrToWord(hero_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MOD_SetFloat(v, SWINGPOLE_C_Bend, 0.5f);
    MOD_SetFloat(v, SWINGPOLE_C_Amplitude, 0.25f);
    MOD_SetFloat(v, SWINGPOLE_C_Phase, 7.0f);
    calls_.Clear();
    SwingPole_SetGrabType(hero_, c.type);
    EXPECT_EQ(MOD_GetFloat(v, SWINGPOLE_C_Bend), c.coefficient < 0.0f ? 0.5f : c.coefficient);
    EXPECT_EQ(MOD_GetFloat(v, SWINGPOLE_C_Amplitude), c.coefficient < 0.0f ? 0.25f : c.coefficient);
    EXPECT_EQ(MOD_GetFloat(v, SWINGPOLE_C_Phase), c.coefficient < 0.0f ? 7.0f : 0.0f);
    EXPECT_EQ(calls_.Named("AIC_ReportError"),
              c.reported ? Strings{"AIC_ReportError SwingPole : Invalid grab type recieved. " + w} : Strings{});
    EXPECT_EQ(calls_.Named("SwingPole_EmitEffect"), Strings{"SwingPole_EmitEffect " + w});
  }
}

// The init keeps the sight as the rest sight and marks the pole's type.
TEST_F(SwingPole, TheInitKeepsTheRestSight) {
  LoadPole();
  V rest{};
  MOD_GetVector(Vars(), SWINGPOLE_C_RestSight, &rest);
  EXPECT_EQ(rest.x, kRest.x);
  EXPECT_EQ(rest.y, kRest.y);
  EXPECT_EQ(rest.z, kRest.z);
  EXPECT_EQ(pole_->pst_Behaviour->uw_BehaviourFlags & 0x4010u, 0x4010u);
}

// One frame of bending with no wobble left: the bend follows the distance
// (full at 2.5 m) by 5 dt of the way, and the sight leans by the bend's
// share of 5 degrees towards the body. The pole's own position gives no
// direction: the sight stays.
TEST_F(SwingPole, TheBendFollowsTheBody) {
  struct Case {
    V offset;
    float bend;  // after one frame from 0
  } cases[] = {
      {{0.0f, 0.0f, 0.0f}, 0.0f},
      {{5.0f, 0.0f, 0.0f}, 0.3125f},     // target 1
      {{0.0f, 0.0f, -1.25f}, 0.15625f},  // target 0.5
      {{0.0f, 1.5f, 2.0f}, 0.3125f},     // 2.5 away with y counted: target 1
  };
  LoadPole();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << " " << c.offset.y << " " << c.offset.z);
    MOD_SetFloat(Vars(), SWINGPOLE_C_Bend, 0.0f);
    MOD_SetFloat(Vars(), SWINGPOLE_C_Amplitude, 0.0f);
    const V up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJOrientBySight_C(pole_, &kRest, &up);
    const V body{kAt.x + c.offset.x, kAt.y + c.offset.y, kAt.z + c.offset.z};
    SwingPole_BendTowards(pole_, &body);
    EXPECT_FLOAT_EQ(Float(SWINGPOLE_C_Bend), c.bend);
    EXPECT_NEAR(Angle(Sight(), kRest), c.bend * SWINGPOLE_C_MaxBend, 1e-5f);
    if (c.bend == 0.0f) {
      ExpectRestSight();
    } else {
      const V s = Sight();
      EXPECT_GT(s.x * c.offset.x + s.z * c.offset.z, 0.0f);  // towards the body
    }
  }
}

// A release starts a full wobble from the bent sight: the amplitude falls
// by 2 a second, never below 0, the phase turns 30 rad a second within
// [0, 2 pi); at 0 after 0.5 s the pole stands exactly at rest and the
// wobble's track ends.
TEST_F(SwingPole, TheWobbleDiesDownToTheRestSight) {
  LoadPole();
  const V body{kAt.x + 5.0f, kAt.y, kAt.z};
  for (int i = 0; i < 20; ++i) SwingPole_BendTowards(pole_, &body);
  MOD_SetFloat(Vars(), SWINGPOLE_C_Phase, 5.0f);
  calls_.Clear();
  SwingPole_StartWobble(pole_);
  EXPECT_EQ(calls_.Named("SwingPole_EmitEffect").size(), 1u);
  EXPECT_EQ(Float(SWINGPOLE_C_Amplitude), 1.0f);
  EXPECT_EQ(Float(SWINGPOLE_C_Phase), 0.0f);
  EXPECT_EQ(Track2(), Function(kWobble));
  V bent{};
  MOD_GetVector(Vars(), SWINGPOLE_C_BendSight, &bent);
  EXPECT_GT(Angle(bent, kRest), 0.05f);
  float amplitude = 1.0f;
  bool moved = false;
  for (int frame = 1; frame <= 8; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(Track2(), Function(kWobble));
    Step();
    amplitude -= 0.125f;
    EXPECT_EQ(Float(SWINGPOLE_C_Amplitude), amplitude);
    EXPECT_NEAR(Float(SWINGPOLE_C_Phase), std::fmod(1.875f * static_cast<float>(frame), 6.283185f), 1e-4f);
    EXPECT_GE(Float(SWINGPOLE_C_Phase), 0.0f);
    EXPECT_LT(Float(SWINGPOLE_C_Phase), 6.283185f);
    // The sight swings about the rest sight within the bend.
    const float osc = amplitude * std::cos(Float(SWINGPOLE_C_Phase));
    if (frame < 8) {
      EXPECT_NEAR(Angle(Sight(), kRest), std::fabs(osc) * Float(SWINGPOLE_C_Bend) * SWINGPOLE_C_MaxBend, 1e-4f);
      moved = moved || Angle(Sight(), kRest) > 1e-3f;
    }
  }
  EXPECT_TRUE(moved);
  ExpectRestSight();
  EXPECT_EQ(Track2(), nullptr);
  Step();
  EXPECT_EQ(Float(SWINGPOLE_C_Amplitude), 0.0f);
}

// A release at rest: the bend sight is the rest sight, so there is no axis
// and the pole does not move while the wobble runs out.
TEST_F(SwingPole, AWobbleAtRestHasNoAxis) {
  LoadPole();
  MOD_SetFloat(Vars(), SWINGPOLE_C_Bend, 1.0f);
  SwingPole_StartWobble(pole_);
  for (int frame = 1; frame <= 8; ++frame) {
    SCOPED_TRACE(frame);
    Step();
    ExpectRestSight();
  }
  EXPECT_EQ(Track2(), nullptr);
}

}  // namespace

}  // namespace swing_pole_test

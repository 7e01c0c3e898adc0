// The tilting object: levelling under an arriving actor, the sway by the
// actor's height, the tilt to the heading's angle and the turns.
#include <cmath>

#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/eng/eng.h"
#include "models/mechanisms/io_tilter/io_tilter.h"
#include "platform/crt.h"
#include "models/runtime/small_model_world.h"

namespace io_tilter_test {

namespace {

using V = MATH_tdst_Vector;

constexpr u32 kInit = 0x057CCA80u, kMessages = 0x057CCA82u, kLevel = 0x057CCA7Fu, kQuarterTurn = 0x057CCA81u,
              kSway = 0x057CCA9Fu, kTilt = 0x057CCA7Eu;
constexpr V kUp{0.0f, 0.0f, 1.0f};
constexpr V kFacing{0.0f, 1.0f, 0.0f};
constexpr float kDeg = 0.017453f;
constexpr V kPlace{3.0f, -2.0f, 1.0f};

class Tilter : public smalltest::SmallModelWorld {
 protected:
  void TearDown() override {
    ENG_gf_FrameTime = savedFrame_;
    ENG_gf_GameTime = savedTime_;
    SmallModelWorld::TearDown();
  }
  // The object upright at kPlace facing +y, its tilt angles 10, 20, 30
  // and 40 degrees as data (the init swaps the last two), its messages on
  // track 0 after the init's first step.
  void LoadTilter() {
    LoadModel(IOTILT_gst_Model, {{"af_TiltAngles", {F(10.0f), F(20.0f), F(30.0f), F(40.0f)}}},
              {{kInit, MOD_Native<IO_Tilter_Init>},
               {kMessages, MOD_Native<IO_Tilter_Messages>},
               {kLevel, MOD_Native<IO_Tilter_Level>},
               {kQuarterTurn, MOD_Native<IO_Tilter_QuarterTurn>},
               {kSway, MOD_Native<IO_Tilter_Sway>},
               {kTilt, MOD_Native<IO_Tilter_Tilt>}},
              {kInit, 0, 0, 0, 0}, 2);
    tilter_ = hero_;
    actor_ = objects_[1];
    actor_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    tilter_->pst_Behaviour->f_TimeFactor = 1.0f;
    ENG_gf_FrameTime = 0.1f;
    AI_EvalFunc_OBJOrientBySight_C(tilter_, &kFacing, &kUp);
    AI_EvalFunc_OBJSetPosition_C(tilter_, &kPlace);
    Step();
  }
  static u32 F(float f) { return aitool::FloatWord(f); }
  u8* Vars() { return tilter_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(Vars(), at); }
  float Float(u32 at) { return MOD_GetFloat(Vars(), at); }
  AI_tdst_Function* Track(i32 t) { return tilter_->pst_Behaviour->pst_AIInstance->apst_Tracks[t].get(); }
  V Banking() {
    V b{};
    AI_EvalFunc_OBJGetBanking_C(tilter_, &b);
    return b;
  }
  V Sight() {
    V s{};
    AI_EvalFunc_OBJGetSight_C(tilter_, &s);
    return s;
  }
  float Lean() {
    const V b = Banking();
    return AI_EvalFunc_MATHVecAngle_C(&b, &kUp);
  }
  // The actor arrives standing `height` above the object and off its
  // centre, facing `sight`.
  void Arrive(float height, V sight) {
    const V at{kPlace.x + 0.5f, kPlace.y - 0.3f, kPlace.z + height};
    AI_EvalFunc_OBJSetPosition_C(actor_, &at);
    AI_EvalFunc_OBJOrientBySight_C(actor_, &sight, &kUp);
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = IOTILT_C_MsgArrive;
    m.pst_Sender = actor_;
    AI_EvalFunc_MSGSend_C(tilter_, &m);
  }

  OBJ_tdst_GameObject* tilter_ = nullptr;
  OBJ_tdst_GameObject* actor_ = nullptr;
  float savedFrame_ = ENG_gf_FrameTime;
  float savedTime_ = ENG_gf_GameTime;
};

float TiltAngle(u8* v, i32 i) { return MOD_GetFloat(v, IOTILT_C_TiltAngles + 4 + 4 * static_cast<u32>(i)); }

TEST_F(Tilter, TheInitSwapsTheLastTwoAnglesAndListens) {
  LoadTilter();
  EXPECT_EQ(TiltAngle(Vars(), 0), 10.0f);
  EXPECT_EQ(TiltAngle(Vars(), 1), 20.0f);
  EXPECT_EQ(TiltAngle(Vars(), 2), 40.0f);
  EXPECT_EQ(TiltAngle(Vars(), 3), 30.0f);
  EXPECT_EQ(Track(0), Function(kMessages));
  EXPECT_EQ(Int(IOTILT_C_State), IOTILT_C_StateIdle);
  EXPECT_EQ(tilter_->pst_Behaviour->uc_AIPriority, 210);
}

// An arriving actor on an upright object: levelling ends in its first frame
// (the minimum step is more than no lean), the object stands upright and
// sways from then on.
TEST_F(Tilter, AnUprightObjectLevelsInItsFirstFrame) {
  LoadTilter();
  // A lean the sway left from an earlier actor.
  AI_EvalFunc_OBJRotateLocalX_C(tilter_, 0.2f);
  ASSERT_NEAR(Lean(), 0.2f, 1e-5f);
  const V up = Banking();  // the leaning frame's own up axis
  Arrive(2.0f, kFacing);
  Step();  // the message, then the level's first frame in the same pass
  EXPECT_EQ(Int(IOTILT_C_State), IOTILT_C_StateLevelling);
  EXPECT_EQ(Track(2), Function(kLevel));
  // In the leaning frame: the offset from the object along its up axis.
  EXPECT_NEAR(Float(IOTILT_C_ActorHeight), 0.5f * up.x - 0.3f * up.y + 2.0f * up.z, 1e-5f);
  EXPECT_EQ(Int(IOTILT_C_Reversed), 0);
  EXPECT_EQ(Int(IOTILT_C_SwaySign), 1);
  EXPECT_LT(Lean(), 0.2f);
  int frames = 0;
  while (Int(IOTILT_C_State) == IOTILT_C_StateLevelling) {
    Step();
    ASSERT_LT(++frames, 1000);
  }
  EXPECT_GT(frames, 5);
  // Once upright, levelling again ends in its first frame.
  Arrive(2.0f, kFacing);
  Step();
  EXPECT_EQ(Int(IOTILT_C_State), IOTILT_C_StateSwaying);
  EXPECT_EQ(Track(2), Function(kSway));
  EXPECT_EQ(Float(IOTILT_C_SwayTarget), 0.0f);
  EXPECT_NEAR(Lean(), 0.0f, 1e-6f);
}

// Tilting from upright: the first frame leans by the minimum 0.003 rad, later
// frames by dt x 2.5 x the lean reached once that is more; the last frame
// sets the heading's angle exactly on the same side. A reversed actor uses
// the opposite heading's angle and leans the other way.
TEST_F(Tilter, TheTiltSpeedsUpWithTheLean) {
  struct Case {
    bool reversed;
    float degrees;  // heading 0: 10; reversed, heading 2 (data 30 after the swap: element 2 is 40)
  } cases[] = {{false, 10.0f}, {true, 40.0f}};
  float forwardSide = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reversed);
    LoadTilter();
    Arrive(0.0f, c.reversed ? V{0.0f, -1.0f, 0.0f} : kFacing);
    Step();
    Step();
    ASSERT_EQ(Int(IOTILT_C_Reversed), c.reversed ? 1 : 0);
    SmallModelWorld::Send(tilter_, IOTILT_C_MsgTilt, 0);
    Step();  // the message starts the tilt; its first frame runs in the same pass
    ASSERT_EQ(Int(IOTILT_C_State), IOTILT_C_StateTilting);
    EXPECT_NEAR(Lean(), 0.003f, 1e-5f);
    const float side = Banking().y;
    EXPECT_NE(side, 0.0f);
    float last = Lean();
    int frames = 1;
    while (Track(2) == Function(kTilt)) {
      Step();
      ++frames;
      ASSERT_LT(frames, 1000);
      const float step = Lean() - last;
      if (Track(2) == Function(kTilt)) {
        EXPECT_NEAR(step, std::fmax(0.003f, 0.1f * 2.5f * last), 1e-4f) << frames;
        EXPECT_GT(Banking().y * side, 0.0f);
      }
      last = Lean();
    }
    EXPECT_GT(frames, 10);
    EXPECT_NEAR(Lean(), c.degrees * kDeg, 1e-5f);
    EXPECT_GT(Banking().y * side, 0.0f);
    EXPECT_EQ(Int(IOTILT_C_State), IOTILT_C_StateIdle);
    // The reversed actor leans it to the other side.
    if (c.reversed) EXPECT_LT(Banking().y * forwardSide, 0.0f);
    forwardSide = Banking().y;
  }
}

// The sway targets by the actor's height: 10 m or more gives 0 to 1.5
// degrees, 0 or below 3.5 to 13 degrees, and a height between the two
// blends the ranges.
TEST_F(Tilter, TheSwayShrinksWithTheActorsHeight) {
  struct Case {
    float height, low, high;
  } cases[] = {{10.0f, 0.0f, 1.5f}, {25.0f, 0.0f, 1.5f}, {0.0f, 3.5f, 13.0f}, {-4.0f, 3.5f, 13.0f},
               {5.0f, 1.75f, 7.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    LoadTilter();
    plat::SRand(7);
    Arrive(c.height, kFacing);
    Step();
    ASSERT_EQ(Track(2), Function(kSway));
    float seenLow = 100.0f, seenHigh = -100.0f;
    for (int frame = 0; frame < 400; ++frame) {
      ENG_gf_GameTime += 0.1f;
      Step();
      const float t = Float(IOTILT_C_SwayTarget) / kDeg;
      seenLow = std::fmin(seenLow, t);
      seenHigh = std::fmax(seenHigh, t);
      if (frame > 20) EXPECT_LE(Lean(), c.high * kDeg + 1e-4f) << frame;
    }
    EXPECT_GE(seenLow, c.low - 1e-3f);
    EXPECT_LE(seenHigh, c.high + 1e-3f);
    EXPECT_LT(seenLow, c.low + (c.high - c.low) * 0.2f);
    EXPECT_GT(seenHigh, c.high - (c.high - c.low) * 0.2f);
  }
}

// The turns: 210 a quarter turn at once, 211 a half turn, each moving the
// heading; 209 an animated quarter turn the other way that ends swaying.
TEST_F(Tilter, TheTurnsMoveTheHeading) {
  LoadTilter();
  SmallModelWorld::Send(tilter_, IOTILT_C_MsgQuickQuarterTurn, 0);
  Step();
  EXPECT_EQ(Int(IOTILT_C_Heading), 1);
  EXPECT_EQ(Int(IOTILT_C_State), IOTILT_C_StateTurning);
  EXPECT_NEAR(Sight().x, -1.0f, 1e-5f);
  SmallModelWorld::Send(tilter_, IOTILT_C_MsgHalfTurn, 0);
  Step();
  EXPECT_EQ(Int(IOTILT_C_Heading), 3);
  EXPECT_NEAR(Sight().x, 1.0f, 1e-5f);
  SmallModelWorld::Send(tilter_, IOTILT_C_MsgQuarterTurn, 0);
  Step();
  EXPECT_EQ(Int(IOTILT_C_Heading), 2);
  EXPECT_EQ(Track(2), Function(kQuarterTurn));
  int frames = 0;
  while (Track(2) == Function(kQuarterTurn)) {
    Step();
    ASSERT_LT(++frames, 1000);
  }
  EXPECT_EQ(Track(2), Function(kSway));
  EXPECT_EQ(Int(IOTILT_C_State), IOTILT_C_StateSwaying);
  EXPECT_NEAR(Sight().y, -1.0f, 1e-5f);
}

}  // namespace

}  // namespace io_tilter_test

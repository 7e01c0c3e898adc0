// The hero swinging: the stick jumps of the swing hang on a bone, and the
// rope swing on a rope answering through the AI library (jumps, the jump
// reach, wall kicks, stick pushes, the swing scale of a turning rope, the
// way back to climbing). The hero at the origin looking along +y.
#include <cmath>

#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "models/companion/support_world.h"

namespace tarvek_swing_test {

namespace {

using modtest::Seg;
using supporttest::ExpectNear;
using supporttest::V;

constexpr u32 kBoneKey = 0x057ccad7u, kRopeSwingKey = 0x33000641u, kClimbKey = 0xbb000024u;

// The swing hang on a bone, the pad read through the global object.
class SwingOnBone : public supporttest::SupportWorld {
 protected:
  void SetUp() override {
    SupportWorld::SetUp();
    LoadWith(kBoneKey, MOD_Native<Tarvek_SwingHangOnBone>);
    Vars()->i_SwingJump = -1;
    MOD_SetFloat(Global(284), 8, -100.0f);
  }
  void Again() {
    TearDown();
    SetUp();
  }
  u8* Global(u32 at) { return global_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get() + at; }
  void Deflection(float d) { MOD_SetFloat(Global(656), 4, d); }
};

TEST_F(SwingOnBone, TheStickJumpIsTestedOnTheFirstFrameOfANewItemOnly) {
  struct Case {
    const char* name;
    i32 action, item, lastItem;
    float deflection, angle;
    i32 jump;  // -1: the swing plays on
  } cases[] = {
      {"ahead at item 1", 348, 1, 0, 1.0f, 0.5f, 356},
      {"ahead at item 1 of the return", 351, 1, 0, 1.0f, -0.5f, 356},
      {"ahead, item 1 not new", 348, 1, 1, 1.0f, 0.5f, -1},
      {"ahead at item 2", 348, 2, 1, 1.0f, 0.5f, -1},
      {"sideways at item 2", 348, 2, 1, 1.0f, 1.5f, 357},
      {"sideways at item 1", 348, 1, 0, 1.0f, 1.5f, -1},
      {"backward at item 2", 348, 2, 1, 1.0f, 2.5f, -1},
      {"the stick at 0.25", 348, 1, 0, 0.25f, 0.5f, -1},
      {"another action", 349, 1, 0, 1.0f, 0.5f, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stage(c.action, c.item);
    Vars()->i_HangBlendItem = c.lastItem;
    StickAngle(c.angle);
    Deflection(c.deflection);
    Frame();
    if (c.jump > 0) {
      EXPECT_TRUE(Fell(c.jump));
    } else {
      EXPECT_FALSE(Fell());
      EXPECT_EQ(Vars()->i_HangBlendItem, c.item);
    }
    Again();
  }
}

TEST_F(SwingOnBone, TheSwingFollowsTheBoneOfChannelThree) {
  // Without a bone the last position stays.
  Vars()->v_BodyVisualLastPos = V{1, 2, 3};
  Stage(348, 0);
  Frame();
  ExpectNear(Vars()->v_BodyVisualLastPos, V{1, 2, 3});
}

// The rope swing: a rope segment at the origin hanging from a pivot object
// straight above the hero, the hero on the rope.
class RopeSwing : public supporttest::SupportWorld {
 protected:
  void SetUp() override {
    SupportWorld::SetUp();
    LoadWith(kRopeSwingKey, MOD_Native<Tarvek_RopeSwing>, {}, {kClimbKey});
    OBJ_tdst_GameObject* segment = Edges({{{0, 0, -1}, {0, 0, 3}, {0, -1, 0}, 64}});
    pivot_ = Loose();
    Above(5.0f);
    Rope(segment, pivot_);
    Tarvek_tdst_Vars* v = Vars();
    v->o_ClimbSupport.Set(segment);
    v->o_InteractionObject.Set(pivot_);
    v->i_Behaviour = 9;
    v->i_SubState = 1092;
    v->b_RopeSwinging = 1;
    v->f_RopeSwingTimer = -1.0f;
    v->f_ClimbStartTime = -1.0f;
    v->f_RopeSwingStartTime = ENG_gf_GameTime;
    v->f_RopeSwingStrength = 2.0f;
    v->i_RopeSwingSide = 1;
    v->i_SlideSoundHandle = -2;
    rope_->st_Swing.m_fRamp = 1.0f;
    DYN_tdst_Dynamics* d = hero_->pst_Body->pst_Dyna.get();
    DYN_SetDynamicsFlags(d, d->ul_DynFlags | DYN_C_HasForces, d->ul_DynFlags);
    const V gravity{0, 0, -20};
    AI_EvalFunc_DYNSetGravity_C(hero_, &gravity);
    Stage(261);
    Hold(5);
  }
  void Again() {
    TearDown();
    SetUp();
  }
  void Above(float distance) {
    const V at{0, 0, distance};
    AI_EvalFunc_OBJSetPosition_C(pivot_, &at);
  }
  // The rope swinging forward (+) or back (-).
  void Swinging(float way) {
    rope_->st_Swing.m_fPrevValue = 0.0f;
    rope_->st_Swing.m_fValue = 0.1f * way;
  }
  float HorizontalSpeed() {
    V s;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &s);
    return std::sqrt(s.x * s.x + s.y * s.y);
  }
  OBJ_tdst_GameObject* pivot_ = nullptr;
};

TEST_F(RopeSwing, AJumpWhileSwingingBackIsTakenWithinHalfASecondOfTheTurn) {
  struct Case {
    const char* name;
    float way, turnedAgo;
    bool jumps;
  } cases[] = {
      {"forward", 1.0f, -1.0f, true},
      {"back for 0.4 s", -1.0f, 0.4f, true},
      {"back for 0.5 s", -1.0f, 0.5f, false},
      {"back, turning this frame", -1.0f, -1.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Swinging(c.way);
    Vars()->f_RopeSwingTimer = c.turnedAgo < 0 ? -1.0f : ENG_gf_GameTime + 0.02f - c.turnedAgo;
    Press(0);
    Frame();
    EXPECT_EQ(Fell(268), c.jumps);
    if (c.jumps) {
      EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), nullptr);
      EXPECT_NE(rope_->ul_Flags & MDF_C_Rope_LetGo, 0u);  // the rope swings free
      EXPECT_GT(HorizontalSpeed(), 0.0f);
    }
    Again();
  }
}

TEST_F(RopeSwing, TheJumpReachStaysWithinTwoAndAHalfAndSixMetres) {
  // The rope is 10 m long: 6 x distance / 6.6 gives 2.5 at or under 2.75 m
  // from the pivot, 6 from 6.6 m on.
  struct Case {
    float distance, reach;
  } cases[] = {{1.0f, 2.5f}, {2.75f, 2.5f}, {5.5f, 5.0f}, {6.6f, 6.0f}, {20.0f, 6.0f}};
  float first = 0.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Above(c.distance);
    Swinging(1.0f);
    Press(0);
    Frame();
    ASSERT_TRUE(Fell(268));
    // Same height, same flight time: the horizontal speed goes with the reach.
    if (first == 0.0f) first = HorizontalSpeed();
    EXPECT_NEAR(HorizontalSpeed() / first, c.reach / 2.5f, 1e-3f);
    Again();
  }
}

TEST_F(RopeSwing, AWallKickHoldsTheRopeForFourTenthsThenTurnsTheSide) {
  // The hero a little ahead of the line below the pivot, where its angle to
  // straight down is positive, a wall just ahead.
  Tarvek_tdst_Vars* v = Vars();
  for (float y : {0.5f, -0.5f}) {
    Place({0, y, 0});
    V d{0, y, -5};
    AI_EvalFunc_MATHVecNormalize_C(&d, &d);
    V side;
    AI_EvalFunc_OBJGetHorizontal_C(hero_, &side);
    const V down{0, 0, -1};
    if (AI_EvalFunc_MATHVecAngleSigned_C(&d, &down, &side) > 0.0f) break;
  }
  const V at = Pos();
  NearBox({-1, at.y + 0.3f, -1}, {1, at.y + 0.5f, 2});
  Frame();
  EXPECT_EQ(v->i_RopeSwingStep, 1);
  EXPECT_EQ(v->f_ClimbStartTime, ENG_gf_GameTime);
  EXPECT_EQ(TargetAction(), 262);
  // While it plays, no input counts; after 0.4 s the side turns.
  Press(0);
  Frame(0.3f);
  EXPECT_EQ(v->i_RopeSwingStep, 1);
  EXPECT_FALSE(Fell());
  Release(0);
  Frame(0.11f);
  EXPECT_EQ(v->i_RopeSwingStep, 0);
  EXPECT_EQ(v->i_RopeSwingSide, -1);
  EXPECT_EQ(v->f_ClimbStartTime, -1.0f);
}

TEST_F(RopeSwing, APushNeedsTheStickMoreThanFortyFiveDegreesOffTheFacing) {
  for (float angle : {0.785398f, 0.786f}) {
    SCOPED_TRACE(angle);
    StickAngle(3.14159f);  // a view for the stick; the stick backward
    Tarvek_tdst_Vars* v = Vars();
    v->f_StickAngle = angle;
    v->v_ClimbFacing = V{0, 1, 0};
    Frame();
    const bool pushed = angle > 0.785398f;
    ExpectNear(v->v_ClimbFacing, pushed ? V{0, -1, 0} : V{0, 1, 0}, 1e-5f);
    if (pushed) EXPECT_EQ(Action(), 265);
    Again();
  }
}

TEST_F(RopeSwing, ATurningRopeScalesItsSwingByTheObstacleAlongIt) {
  struct Case {
    float distance, scale;
  } cases[] = {{0.8f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.5f}, {3.5f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    rope_->ul_Flags |= 0x10;
    rope_->f_TurnSpeed = 1.0f;
    rope_->f_TurnFactor = 7.0f;
    // The swing goes along (0, 0, 1) x the flattened sight: toward -x.
    Box({-c.distance - 1, -1, -1}, {-c.distance, 1, 2});
    Frame();
    EXPECT_NEAR(rope_->f_TurnFactor, c.scale, 1e-5f);
    Again();
  }
}

TEST_F(RopeSwing, ATurningRopeRefusesTheJumpTheLeaveAndThePush) {
  rope_->ul_Flags |= 0x10;
  Tarvek_tdst_Vars* v = Vars();
  Swinging(1.0f);
  Press(0);
  Release(5);
  v->f_RopeSwingStartTime = ENG_gf_GameTime - 5.0f;
  StickAngle(3.14159f);
  v->f_StickAngle = 3.0f;
  Frame();
  EXPECT_FALSE(Fell());
  EXPECT_EQ(Track2(), Function(kRopeSwingKey));
  ExpectNear(v->v_ClimbFacing, V{0, 0, 0});
  Again();
  // The same rope not turning: the leave back to climbing.
  v = Vars();
  Release(5);
  v->f_RopeSwingStartTime = ENG_gf_GameTime - 2.0f;
  Frame();
  EXPECT_EQ(Track2(), Function(kClimbKey));
  EXPECT_EQ(v->b_RopeSwinging, 0);
}

TEST_F(RopeSwing, TheSwingCannotBeLeftBeforeItsStrength) {
  Tarvek_tdst_Vars* v = Vars();
  Release(5);
  v->f_RopeSwingStartTime = ENG_gf_GameTime + 0.02f - 1.9f;
  Frame();
  EXPECT_EQ(v->b_RopeSwinging, 1);
  Frame(0.1f);
  EXPECT_EQ(v->b_RopeSwinging, 0);
}

}  // namespace
}  // namespace tarvek_swing_test

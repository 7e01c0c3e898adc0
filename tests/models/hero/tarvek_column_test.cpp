// The hero holding a column: the attack and swing limits, the probe
// spheres of the swing, what stops the climb, the climb over the top, the
// slide particles, the jump off and the swing and attack behaviours. The
// hero at the origin looking along +y, its hands on a column whose foot
// lies 0.55 ahead, `below` under the hands.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/companion/support_world.h"

namespace tarvek_column_test {

namespace {

using supporttest::ExpectNear;
using supporttest::V;

constexpr u32 kClimbKey = 0x057cc848u, kSwingKey = 0x330005a0u, kAttackKey = 0x33000b82u;

class ColumnClimb : public supporttest::SupportWorld {
 protected:
  void SetUp() override {
    SupportWorld::SetUp();
    column_ = nullptr;
    LoadWith(kClimbKey, MOD_Native<Tarvek_ColumnClimb>,
             {{kSwingKey, MOD_Native<Tarvek_ColumnSwingAround>}, {kAttackKey, MOD_Native<Tarvek_ColumnAttack>}});
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 9;
    v->i_SubState = 1093;
    v->i_ClimbSurfaceKind = 1;
    v->f_ColumnLength = 6.0f;
    Column(2.0f);
    Stage(285, 0, 128);
  }
  void Again() {
    TearDown();
    SetUp();
  }
  // The column's foot `below` under the hands.
  void Column(float below) {
    if (!column_) column_ = Loose();
    const V foot{0, 0.55f, -below};
    AI_EvalFunc_OBJSetPosition_C(column_, &foot);
    Vars()->o_InteractionObject.Set(column_);
  }
  void Command(i32 kind, bool thisFrame = false) {
    Vars()->i_LastCommand = kind;
    Vars()->f_LastCommandTime = thisFrame ? ENG_gf_GameTime + 0.02f : ENG_gf_GameTime - 1.0f;
  }
  // A probe sphere's centre for the side of the stick: a point of the
  // hero's frame.
  V Local(V p) {
    V w;
    AI_EvalFunc_MATHLocalToGlobal_C(hero_, &p, &w);
    return w;
  }
  // A small block around p that the hero's object queries find.
  void Block(V p) { NearBox({p.x - 0.02f, p.y - 0.02f, p.z - 0.02f}, {p.x + 0.02f, p.y + 0.02f, p.z + 0.02f}); }
  OBJ_tdst_GameObject* column_ = nullptr;
};

TEST_F(ColumnClimb, HandsExactlyFourTenthsUpStartNeitherAttackNorSwing) {
  for (float below : {0.4f, 0.41f}) {
    SCOPED_TRACE(below);
    Column(below);
    Hold(2);
    Frame();
    EXPECT_EQ(Vars()->i_SubState, below > 0.4f ? 1094 : 1093);
    if (below > 0.4f) {
      EXPECT_EQ(Track2(), Function(kAttackKey));
      EXPECT_EQ(Action(), 314);  // the pose of flag 128
      EXPECT_EQ(Vars()->b_SwordAttackPending, 1);
    }
    Again();
    Column(below);
    Vars()->f_StickRatio = 1.0f;
    Vars()->v_StickInput = V{1, 0, 0};
    Command(3);
    Frame();
    EXPECT_EQ(Track2(), Function(below > 0.4f ? kSwingKey : kClimbKey));
    Again();
  }
}

TEST_F(ColumnClimb, ASwingNeedsBothProbeSpheresFree) {
  struct Case {
    const char* name;
    bool nearBlocked, farBlocked;
  } cases[] = {{"both free", false, false}, {"near taken", true, false}, {"far taken", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->f_StickRatio = 1.0f;
    v->v_StickInput = V{-1, 0, 0};  // s = 1
    Command(4);
    // Points inside one probe sphere and outside the other.
    if (c.nearBlocked) Block(Local(V{-0.5f, 0.45f, 0.9f}));
    if (c.farBlocked) Block(Local(V{-0.5f, -1.55f, 0.9f}));
    Frame();
    const bool swings = !c.nearBlocked && !c.farBlocked;
    EXPECT_EQ(Track2(), Function(swings ? kSwingKey : kClimbKey));
    if (swings) EXPECT_EQ(Action(), 309);
    Again();
  }
}

TEST_F(ColumnClimb, TheClimbStopsUnderAnythingCloseAbove) {
  struct Case {
    const char* name;
    float roof;       // height of a block above the hero (0: none)
    float actorUp;    // height of the special actor above the hands (0: none)
    float actorSide;  // its distance to the side
    i32 action;
  } cases[] = {
      {"free", 0, 0, 0, 288},
      {"a roof 2.4 up", 2.4f, 0, 0, 285},
      {"a roof 3 up: the slow climb", 3.0f, 0, 0, 286},
      {"the actor 3.4 above", 0, 3.4f, 0.7f, 285},
      {"the actor 3.6 above", 0, 3.6f, 0, 288},
      {"the actor 0.9 aside", 0, 2.0f, 0.9f, 288},
      {"the actor under the hands", 0, -0.3f, 0, 288},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.roof > 0) Probed(Box({-1, -1, c.roof}, {1, 1, c.roof + 0.5f}));
    OBJ_tdst_GameObject* actor = nullptr;
    if (c.actorUp != 0) {
      actor = Loose();
      const V at{c.actorSide, 0.55f, c.actorUp};
      AI_EvalFunc_OBJSetPosition_C(actor, &at);
      OBJ_gpst_SpecialActor = actor;
    }
    Vars()->f_StickRatio = 1.0f;
    Command(1);
    Frame();
    EXPECT_EQ(Action(), c.action);
    OBJ_gpst_SpecialActor = nullptr;
    Again();
  }
}

TEST_F(ColumnClimb, TheTopClimbNeedsRoomAndAFloor) {
  struct Case {
    const char* name;
    bool floor, blocked;
    i32 subState;
  } cases[] = {{"floor and room", true, false, 1095}, {"no floor", false, false, 1093}, {"no room", true, true, 1093}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Column(4.0f);  // 2 from the top of a column 6 long
    // The top's floor under the point 2.5 up and half a metre on.
    if (c.floor) Probed(Box({-1, 0.9f, 0.5f}, {1, 2, 1.5f}));
    if (c.blocked) NearBox({-0.2f, 0.8f, 2.3f}, {0.2f, 1.2f, 2.7f});
    Vars()->f_StickRatio = 1.0f;
    Command(1);
    Frame();
    EXPECT_EQ(Vars()->i_SubState, c.subState);
    if (c.subState == 1095) {
      EXPECT_EQ(TargetAction(), 294);
      EXPECT_EQ(Action(), 293);
    } else {
      EXPECT_EQ(Action(), 285);
    }
    Again();
  }
}

TEST_F(ColumnClimb, SlideParticlesComeEveryTenthOfASecondOnKindTwo) {
  for (i32 kind : {1, 2}) {
    SCOPED_TRACE(kind);
    Tarvek_tdst_Vars* v = Vars();
    v->i_ClimbSurfaceKind = kind;
    v->f_SlideParticleTime = -10.0f;
    v->f_StickRatio = 1.0f;
    Command(2);
    Stage(300, 0, 16);
    Frame();
    EXPECT_EQ(v->f_SlideParticleTime, kind == 2 ? ENG_gf_GameTime : -10.0f);
    const float first = v->f_SlideParticleTime;
    Frame(0.05f);
    EXPECT_EQ(v->f_SlideParticleTime, first);
    Frame(0.06f);
    EXPECT_EQ(v->f_SlideParticleTime, kind == 2 ? ENG_gf_GameTime : -10.0f);
    Again();
  }
}

TEST_F(ColumnClimb, TheSurfaceKindIsProbedOnceAlongTheSight) {
  struct Case {
    u32 id;
    i32 kind;
  } cases[] = {{29, 1}, {30, 2}, {32, 2}, {33, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    OBJ_tdst_GameObject* pillar = Probed(Box({-0.1f, 0.5f, -1}, {0.1f, 0.7f, 3}));
    COL_tdst_Cob* cob = COL_GetCobSet(pillar)->dpst_Cobs[0];
    static_cast<COL_tdst_CobShape*>(cob->p_Shape.get())->ul_SurfaceId = c.id;
    cob->pst_Surfaces->pul_Ids[0] = c.id;
    Vars()->i_ClimbSurfaceKind = 0;
    Frame();
    EXPECT_EQ(Vars()->i_ClimbSurfaceKind, c.kind);
    Again();
  }
}

TEST_F(ColumnClimb, TheJumpOffGoesByThePose) {
  for (u32 flags : {128u, 64u}) {
    SCOPED_TRACE(flags);
    Stage(285, 0, flags);
    PressedWithin(0, 0.1f);
    Frame();
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_TRUE(Changed(modtest::kInAirKey, flags == 64 ? 218 : 217, 4, 1043));
    EXPECT_EQ(v->i_JumpOffSide, flags == 64 ? 0 : 1);
    EXPECT_EQ(v->o_InteractionObject.Get(), nullptr);
    EXPECT_NEAR(Pos().y, -0.01f, 1e-6f);
    Again();
  }
}

TEST_F(ColumnClimb, ACommandToTheSideJumpsToAHangBesideTheColumn) {
  struct Case {
    u32 flags;
    i32 action;
  } cases[] = {{4, 321}, {1, 320}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Edges({{{-3, 0.5f, 1.5f}, {3, 0.5f, 1.5f}, {0, -1, 0}, c.flags}});
    Tarvek_tdst_Vars* v = Vars();
    v->f_StickRatio = 0.5f;  // not enough for a swing round the column
    v->v_StickInput = V{1, 0, 0};
    Command(3, true);
    Frame();
    EXPECT_EQ(v->i_Behaviour, 7);
    EXPECT_EQ(v->i_SubState, 1073);
    EXPECT_EQ(v->ai_StepAction[0], c.action);
    EXPECT_EQ(v->ao_StepFunction[0].get(), Function(modtest::kHangKey));
    EXPECT_EQ(v->o_InteractionObject.Get(), nullptr);
    Again();
  }
  // A command of an earlier frame does not jump.
  Edges({{{-3, 0.5f, 1.5f}, {3, 0.5f, 1.5f}, {0, -1, 0}, 4}});
  Vars()->f_StickRatio = 0.5f;
  Vars()->v_StickInput = V{1, 0, 0};
  Command(3);
  Frame();
  EXPECT_EQ(Vars()->i_Behaviour, 9);
}

TEST_F(ColumnClimb, LeavingTheColumnEndsInMovementOnceStanding) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_SubState = 1095;
  const V tilted{0, 0.6f, 0.8f};
  Place({0, 0, 0});
  AI_EvalFunc_OBJOrientBySight_C(hero_, &supporttest::kSightY, &tilted);
  Stage(294);
  Frame();
  EXPECT_EQ(v->o_InteractionObject.Get(), nullptr);
  V up;
  AI_EvalFunc_OBJGetBanking_C(hero_, &up);
  EXPECT_GT(up.z, 0.8f);  // a tenth of the way up
  EXPECT_EQ(v->i_Behaviour, 9);
  // Over the top with the stick on ground: movement.
  v->f_StickRatio = 0.3f;
  Report(64, V{0, 0, 1});
  Frame();
  EXPECT_TRUE(BackToMovement());
  Again();
  // At the foot, once the step off ends.
  Vars()->i_SubState = 1095;
  Stage(307, 0, 0, true);
  Frame();
  EXPECT_TRUE(BackToMovement());
  EXPECT_EQ(Vars()->i_MoveSpeed, 0);  // standing still
}

TEST_F(ColumnClimb, TheSwingEndsOnTheColumnAndTheAttackGoesBackToIt) {
  Column(1.2f);
  Instance()->apst_Tracks[2] = Function(kSwingKey);
  Stage(309, 0, 0, true);
  Frame();
  EXPECT_EQ(Track2(), Function(kClimbKey));
  EXPECT_EQ(TargetAction(), 285);
  EXPECT_NEAR(Pos().z, 1.0f - 1.2f, 1e-5f);  // the hands snapped to 1.0 up the column

  Instance()->apst_Tracks[2] = Function(kAttackKey);
  Tarvek_tdst_Vars* v = Vars();
  v->i_SubState = 1094;
  v->b_SwordAttackPending = 1;
  Stage(313, 0, 0, true);
  Frame();
  EXPECT_EQ(Action(), 317);
  EXPECT_EQ(v->b_SwordAttackPending, 0);
  Stage(317, 0, 0, true);
  PressedWithin(1, 0.1f);
  Frame();
  EXPECT_EQ(Action(), 285);
  EXPECT_EQ(v->i_SubState, 1093);
  EXPECT_EQ(v->b_SwordDrawn, 0);
  EXPECT_EQ(Track2(), Function(kClimbKey));
}

}  // namespace
}  // namespace tarvek_column_test

// The hero swinging its legs while it hangs: the edge swing's jump
// requests, jumps off, boosted cycle, let-go and returns to the hang; the
// swing hang's cycle and pending jumps.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "models/hero/hang_world.h"

namespace modtest {
namespace {

Seg SwingWall(u32 flags = 4096, MATH_tdst_Vector facing = {0, -1, 0}) {
  return Seg{{-2, 0.5f, 2.4f}, {2, 0.5f, 2.4f}, facing, flags, 5};
}

class EdgeSwing : public HangWorld {
 protected:
  void SetUp() override {
    HangWorld::SetUp();
    LoadHero(kEdgeSwingKey);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 7;
    v->i_SubState = 1074;
    v->v_HangOffset = MATH_tdst_Vector{0, -0.15f, 2.4f};
    v->i_HangBlendItem = -1;
    Place({0, 0.35f, 0});
  }
  void Fresh() {
    calls_.answers.clear();
    ReleaseAll();
    ClearCalls();
  }
};

TEST_F(EdgeSwing, AJumpRequestLastsThroughItemsOfFlagsFourOrEightyOnly) {
  Edges({SwingWall()});
  Tarvek_tdst_Vars* v = Vars();
  PressedWithin(0);
  Stage(349, 0, 0);  // not a flag-4 item: no request
  Step();
  EXPECT_EQ(v->i_EdgeSwingJump, 0);
  ClearCalls();  // without a boost the swing went back to the hang: swing on
  Stage(349, 0, 4);
  Step();
  EXPECT_EQ(v->i_EdgeSwingJump, 1);
  Fresh();
  Stage(350, 0, 0x80);
  Step();
  EXPECT_EQ(v->i_EdgeSwingJump, 1);
  ClearCalls();
  Stage(350, 1, 0x01);
  Step();
  EXPECT_EQ(v->i_EdgeSwingJump, 0);
  EXPECT_FALSE(Fell());
}

// The jump leaves at item 1 of the rest or the return; it reaches for an
// edge 1 to 7 m ahead that faces the hero within 4 m.
TEST_F(EdgeSwing, AJumpRequestLeavesAtItemOneOfTheRestOrTheReturn) {
  struct Case {
    const char* name;
    float aheadY;  // 0: no edge ahead
    MATH_tdst_Vector facing;
    u32 flags;
    i32 action, item, blendItem;
    i32 jump;  // 0: no jump
  } cases[] = {
      {"no edge ahead", 0, {0, -1, 0}, 4096, 348, 1, 0, 356},
      {"an edge ahead faces the hero", 3, {0, -1, 0}, 0x2, 348, 1, 0, 357},
      {"the edge ahead faces away", 3, {0, 1, 0}, 0x2, 351, 1, 0, 356},
      {"a two-sided edge faces either way", 3, {0, 1, 0}, 0x400, 348, 1, 0, 357},
      {"an edge 3.95 m away", 4.3f, {0, -1, 0}, 0x2, 348, 1, 0, 357},
      {"an edge 4.05 m away", 4.4f, {0, -1, 0}, 0x2, 348, 1, 0, 356},
      {"an edge 4.65 m away", 5, {0, -1, 0}, 0x2, 348, 1, 0, 356},
      {"item 1 already blended", 3, {0, -1, 0}, 4096, 348, 1, 1, 0},
      {"item 2", 3, {0, -1, 0}, 4096, 348, 2, 0, 0},
      {"another action", 3, {0, -1, 0}, 4096, 349, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Place({0, 0.35f, 0});
    std::vector<Seg> segs = {SwingWall()};
    if (c.aheadY > 0) segs.push_back(Seg{{-2, c.aheadY, 2.4f}, {2, c.aheadY, 2.4f}, c.facing, c.flags});
    OBJ_tdst_GameObject* o = Edges(segs);
    Vars()->i_EdgeSwingJump = 1;
    Vars()->i_HangBlendItem = c.blendItem;
    Vars()->b_SwingBoost = 1;
    Hold(5);
    // Zone 0 the hero's own, moved off its rest centre.
    COL_GetZoneSet(hero_)->uw_OwnMask |= 1;
    const MATH_tdst_Vector moved{0.3f, 0.2f, 0.9f};
    AI_EvalFunc_COLZDESetCenter_C(hero_, 0, &moved);
    Stage(c.action, c.item, 4);
    Vars()->v_TurnToSight = MATH_tdst_Vector{9, 9, 9};
    Step();
    // The local centre of zone 0.
    const MATH_tdst_Vector centre =
        static_cast<COL_tdst_SphereShape*>(COL_GetZoneByNumber(hero_, 0, nullptr)->p_Geometry.get())->st_Center;
    if (c.jump) {
      EXPECT_TRUE(Fell(c.jump));
      // The zone centres back at rest.
      EXPECT_EQ(centre.x, 0.0f);
      EXPECT_EQ(centre.y, 0.0f);
      EXPECT_EQ(centre.z, 0.5f);
      // The scan for something to turn to ran: none of its kinds (0x250) lies
      // here, so the turn-to sight comes back zero.
      EXPECT_EQ(Vars()->v_TurnToSight.x, 0.0f);
      EXPECT_EQ(Vars()->v_TurnToSight.y, 0.0f);
      EXPECT_EQ(Vars()->v_TurnToSight.z, 0.0f);
      EXPECT_EQ(Vars()->f_TurnStartTime, ENG_gf_GameTime);
      EXPECT_NEAR(Vars()->v_RefSight.y, 1.0f, 1e-5f);
    } else {
      EXPECT_FALSE(Fell());
      EXPECT_EQ(centre.x, moved.x);
      EXPECT_EQ(Vars()->v_TurnToSight.x, 9.0f);  // no scan
    }
    Drop(o);
  }
}

TEST_F(EdgeSwing, BoostingCountsOneSwingEachTimeTheRestReturns) {
  Edges({SwingWall()});
  Tarvek_tdst_Vars* v = Vars();
  v->b_SwingBoost = 1;
  Hold(5);
  struct Step_ {
    i32 from, to, count;
  } steps[] = {{152, 349, 0}, {349, 350, 0}, {350, 348, 0}, {348, 348, 1}, {348, 348, 2}};
  for (const Step_& s : steps) {
    Stage(s.from, 0, 0, true);
    Step();
    EXPECT_EQ(Action(), s.to) << s.from;
    EXPECT_EQ(v->i_SwingCount, s.count) << s.from;
  }
}

TEST_F(EdgeSwing, WithoutBoostTheSwingGoesBackToTheHang) {
  Edges({SwingWall()});
  struct Case {
    i32 action, item;
    u32 flags;
    bool finished;
    i32 blendItem;
    const char* call;      // the behaviour change
    i32 played, target;  // or the action played by this function
  } cases[] = {
      {349, 0, 0, true, -1, "349 -> hang 352", -1, -1},
      {350, 0, 0, true, -1, "350 -> hang 351", -1, -1},
      {348, 2, 1, false, 2, nullptr, 361, 352},
      {348, 2, 1, false, 0, nullptr, 360, 352},
  };
  for (const Case& c : cases) {
    Fresh();
    Place({0, 0.35f, 0});
    Instance()->apst_Tracks[2] = Function(kEdgeSwingKey);
    Vars()->b_SwingBoost = 0;
    Vars()->i_HangBlendItem = c.blendItem;
    Vars()->i_SubState = 1074;
    PlacementFrom(0, 0);
    Stage(c.action, c.item, c.flags, c.finished);
    Step();
    if (c.call) {
      const i32 to = c.action == 349 ? 352 : 351;
      EXPECT_TRUE(Changed(kHangKey, to, 7, 1073))
          << c.call;
      EXPECT_TRUE(HandBlendTo(1, 10.0f));
    } else {
      EXPECT_EQ(Action(), c.played);
      EXPECT_EQ(TargetAction(), c.target);
      EXPECT_EQ(Vars()->i_SubState, 1073);
      EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kHangKey));
    }
  }
}

TEST_F(EdgeSwing, TheStickInTheHangIdleStopsOrReturnsToTheHang) {
  Edges({SwingWall()});
  struct Case {
    float angle;
    bool back;
  } cases[] = {{0.785398f, false}, {0.8f, true}, {2.35f, true}, {2.356194f, false}, {-3.0f, false}};
  for (const Case& c : cases) {
    Fresh();
    Place({0, 0.35f, 0});
    Vars()->f_StickRatio = 0.5f;
    Vars()->f_StickAngle = c.angle;
    Stage(152, 0, 0, true);
    Step();
    EXPECT_EQ(Changed(kHangKey, 152, 7, 1073), c.back) << c.angle;
    if (!c.back) {
      EXPECT_EQ(Action(), 354) << c.angle;
    }
  }
}

TEST_F(EdgeSwing, ButtonOneLetsGoWithTheLeanAction) {
  Edges({SwingWall()});
  // The body visual rolled to one side: the lean action 363.
  OBJ_tdst_GameObject* body = Loose();
  Vars()->o_BodyVisual.Set(body);
  i32 lean = 0;
  for (float roll : {0.8f, -0.8f}) {
    const MATH_tdst_Vector sight{0, 1, 0}, up{std::sin(roll), 0, std::cos(roll)};
    AI_EvalFunc_OBJOrientBySight_C(body, &sight, &up);
    Tarvek_fn_iGetLeanAction(hero_, body, &lean);
    if (lean == 363) break;
  }
  ASSERT_EQ(lean, 363);
  Vars()->v_CameraFocusPoint = MATH_tdst_Vector{1, 2, 3};
  PlacementFrom(1, 0);
  Press(1);
  Stage(349);
  Step();
  EXPECT_TRUE(Fell(363));
  EXPECT_EQ(Vars()->v_CameraFocusPoint.x, 0.0f);
  EXPECT_EQ(Vars()->v_CameraFocusPoint.y, 0.0f);
  EXPECT_EQ(Vars()->v_CameraFocusPoint.z, 0.0f);
  EXPECT_TRUE(HandBlendTo(0, 5.0f));
  EXPECT_EQ(Vars()->f_LetGoTime, ENG_gf_GameTime);

  // Not while boosting, nor from the stop.
  for (i32 boost : {1, 0}) {
    Fresh();
    Place({0, 0.35f, 0});
    Press(1);
    Vars()->b_SwingBoost = boost;
    if (boost) Hold(5);
    Stage(boost ? 349 : 355);
    Step();
    EXPECT_FALSE(Fell()) << boost;
  }
}

TEST_F(EdgeSwing, ButtonTwoInTheHangIdleGoesBackToTheHang) {
  Edges({SwingWall()});
  // A press half a second old is too old.
  PressedWithin(2, 0.5f);
  Vars()->b_SwingBoost = 1;
  Hold(5);
  Stage(152, 0, 1);  // locked: the cycle waits
  Step();
  EXPECT_EQ(Track2(), Function(kEdgeSwingKey));
  EXPECT_EQ(Vars()->b_SwingBoost, 1);
  PressedWithin(2, 0.45f);
  Stage(152, 0, 1);
  Step();
  EXPECT_TRUE(Changed(kHangKey, 152, 7, 1073));
  EXPECT_EQ(Vars()->b_SwingBoost, 0);
  Fresh();
  Place({0, 0.35f, 0});
  PressedWithin(2);
  Stage(151, 0, 1);
  Step();
  EXPECT_EQ(Track2(), Function(kEdgeSwingKey));
}

TEST_F(EdgeSwing, NoEdgeNearTheHandsLetsGo) {
  Stage(349);
  Step();
  EXPECT_TRUE(LetGo());
}

TEST_F(EdgeSwing, TheHeroFollowsTheEdgeAndFacesIt) {
  Edges({SwingWall()});
  Place({0, 0.35f, 0}, {1, 0, 0});
  Stage(349);
  Step();
  MATH_tdst_Vector sight;
  AI_EvalFunc_OBJGetSight_C(hero_, &sight);
  // One frame of the turn toward the edge at factor 10 x dt.
  EXPECT_GT(sight.y, 0.1f);
  EXPECT_GT(sight.x, 0.5f);
  EXPECT_TRUE(Called("Selun_ComputeAvoidance 0.15 0.35 2.4"));  // the hands, 0.15 ahead
}

// Hanging from an edge of a swinging carrier: the camera looks at the
// carrier's axis below the hands, the carrier follows the body, and letting
// go releases it.
class EdgeSwingCarrier : public EdgeSwing {
 protected:
  void SetUp() override {
    WithCarrier({1, 0, 0});
    EdgeSwing::SetUp();
    carrier_ = Carrier({0, 0.5f, 3.0f});
    Vars()->o_InteractionObject.Set(carrier_);
    Place({0.7f, 0.35f, 0});
    Edges({SwingWall()});
  }
  OBJ_tdst_GameObject* carrier_ = nullptr;
};

TEST_F(EdgeSwingCarrier, TheCameraLooksAtTheAxisAndTheCarrierFollows) {
  Stage(349);
  Step();
  EXPECT_NEAR(Vars()->v_CameraFocusPoint.x, 0.7f, 1e-5f);
  EXPECT_NEAR(Vars()->v_CameraFocusPoint.y, 0.5f, 1e-5f);
  EXPECT_NEAR(Vars()->v_CameraFocusPoint.z, 0.6f, 1e-5f);
  EXPECT_EQ(Count("SwingPole_BendTowards " + std::to_string(plat::PtrToWord(carrier_))), 1u);
  EXPECT_EQ(Vars()->o_InteractionObject.Get(), carrier_);
}

TEST_F(EdgeSwingCarrier, LettingGoOrJumpingOffReleasesTheCarrier) {
  for (bool jump : {false, true}) {
    Fresh();
    Place({0.7f, 0.35f, 0});
    Vars()->o_InteractionObject.Set(carrier_);
    if (jump) {
      Vars()->i_EdgeSwingJump = 1;
      Vars()->i_HangBlendItem = 0;
      Vars()->b_SwingBoost = 1;
      Hold(5);
      Stage(348, 1, 4);
    } else {
      Press(1);
      Stage(349);
    }
    Step();
    EXPECT_EQ(Count("SwingPole_StartWobble " + std::to_string(plat::PtrToWord(carrier_))), 1u) << jump;
    EXPECT_EQ(Vars()->o_InteractionObject.ul_Word, 0u) << jump;
  }
}

class SwingHang : public HangWorld {
 protected:
  void SetUp() override {
    HangWorld::SetUp();
    LoadHero(kSwingHangKey);
    Vars()->i_SwingJump = -1;
  }
};

TEST_F(SwingHang, TheCycleWithAndWithoutBoost) {
  struct Case {
    i32 from;
    bool boost;
    i32 to;
  } cases[] = {
      {348, false, 351}, {349, false, 350}, {351, false, 352}, {352, false, 152}, {354, false, 152},
      {350, false, 348}, {152, true, 349}, {353, true, 349}, {349, true, 350}, {351, true, 350},
      {350, true, 348},  {355, true, 348},
  };
  for (const Case& c : cases) {
    Vars()->b_SwingBoost = c.boost;
    Stage(c.from, 0, 0, true);
    Step();
    EXPECT_EQ(Action(), c.to) << c.from << " " << c.boost;
    if (c.to == 348) {
      EXPECT_EQ(Vars()->b_SwingBoost, 0);
    }
  }
}

TEST_F(SwingHang, APendingJumpWaitsForItsItemOfTheRestOrTheReturn) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_SwingJump = 1;
  Stage(349, 1, 0, true);
  Step();
  EXPECT_FALSE(Fell());
  Stage(348, 0, 4, true);  // the wrong item; a finished flag-4 item rests
  Step();
  EXPECT_EQ(Action(), 348);
  EXPECT_FALSE(Fell());
  Stage(348, 1, 0);
  Step();
  EXPECT_TRUE(Fell(356));
  EXPECT_EQ(v->i_SwingJump, -1);
  ClearCalls();
  v->i_SwingJump = 2;
  Stage(351, 2, 0);
  Step();
  EXPECT_TRUE(Fell(357));
}

TEST_F(SwingHang, ButtonThreeBoostsAndAFlag32ItemHoldsTheCycle) {
  Hold(3);
  Stage(348, 0, 0, true);
  Step();
  EXPECT_EQ(Action(), 348);  // boosted from the rest: the rest again, boost spent
  Stage(152, 0, 32, true);
  Step();
  EXPECT_EQ(Action(), 152);
}

}  // namespace
}  // namespace modtest

namespace modtest {
namespace {

// The swing hang reading the pad through the global object: the stick
// deflection per pad (+656) and the press times [button][pad] (+284).
class SwingHangInput : public SwingHang {
 protected:
  void SetUp() override {
    SwingHang::SetUp();
    body_ = Loose();
    Vars()->o_BodyVisual.Set(body_);
    SetPressTime(-100.0f);
  }
  u8* Global(u32 at) { return global_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get() + at; }
  void SetStick(float deflection) { MOD_SetFloat(Global(656), 4, deflection); }
  void SetPressTime(float t) { MOD_SetFloat(Global(284), 8, t); }
  void MoveBody(MATH_tdst_Vector p) { AI_EvalFunc_OBJSetPosition_C(body_, &p); }
  OBJ_tdst_GameObject* body_ = nullptr;
};

TEST_F(SwingHangInput, AJumpPressInARestItemWaitsForItemOneThenFalls) {
  Tarvek_tdst_Vars* v = Vars();
  SetPressTime(ENG_gf_GameTime - 0.29f);
  Stage(349, 0, 4);
  Step();
  EXPECT_EQ(v->i_SwingJump, 1);
  SetPressTime(-100.0f);
  Stage(350, 0, 0, true);
  Step();
  EXPECT_FALSE(Fell());
  Stage(348, 1, 0);
  Step();
  EXPECT_TRUE(Fell(356));
  // A press 0.3 s old no longer counts.
  ClearCalls();
  v->i_SwingJump = -1;
  SetPressTime(ENG_gf_GameTime - 0.3f);
  Stage(349, 0, 4);
  Step();
  EXPECT_EQ(v->i_SwingJump, -1);
  // In a flag-16 item the jump leaves at item 2.
  SetPressTime(ENG_gf_GameTime);
  Stage(351, 0, 16);
  Step();
  EXPECT_EQ(v->i_SwingJump, 2);
}

TEST_F(SwingHangInput, LettingGoCarriesTheBodyVisualsMotion) {
  Tarvek_tdst_Vars* v = Vars();
  // The speed goes from the last place to the new one (x and y differ, so
  // a swap or a reversal shows).
  struct Case {
    MATH_tdst_Vector last, now;
    MATH_tdst_Vector speed;
  } cases[] = {
      {{1, 2, 3}, {1, 2, 3}, {0, 0, 0}},
      {{0.5f, 1, 2}, {0.53f, 1.04f, 2}, {0.6f * 1000.0f * 0.02f * 0.05f, 0.8f * 1000.0f * 0.02f * 0.05f, 0}},
  };
  for (const Case& c : cases) {
    ClearCalls();
    const MATH_tdst_Vector zero{0, 0, 0};
    AI_EvalFunc_DYNSetSpeed_C(hero_, &zero);
    v->v_BodyVisualLastPos = c.last;
    MoveBody(c.now);
    SetPressTime(ENG_gf_GameTime);
    Stage(152);
    Step();
    EXPECT_TRUE(Fell(59));
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
    EXPECT_NEAR(speed.x, c.speed.x, 1e-4f);
    EXPECT_NEAR(speed.y, c.speed.y, 1e-4f);
    EXPECT_NEAR(speed.z, c.speed.z, 1e-4f);
  }
  // Not from an item with flag 0x20 or 0x40.
  ClearCalls();
  Stage(152, 0, 0x40);
  Step();
  EXPECT_FALSE(Fell());
}

TEST_F(SwingHangInput, TheStickInTheHangIdle) {
  struct Case {
    float angle;
    bool back;
    i32 action;
  } cases[] = {
      {1.5f, true, 152}, {-0.8f, true, 152}, {2.4f, false, 354}, {0.7f, false, 349},
  };
  for (const Case& c : cases) {
    ClearCalls();
    SetStick(0.5f);
    StickAngle(c.angle);
    Vars()->b_SwingBoost = 1;
    Stage(152, 0, 0, true);
    Step();
    EXPECT_EQ(Changed(kHangKey, 152, 7, 1073), c.back) << c.angle;
    if (!c.back) {
      EXPECT_EQ(Action(), c.action) << c.angle;
    }
  }
  // A flag-32 item stops with the stick pushed beyond a quarter.
  for (float stick : {0.25f, 0.255f}) {
    SetStick(stick);
    Stage(349, 0, 32);
    Step();
    EXPECT_EQ(Action(), stick > 0.25f ? 355 : 349) << stick;
  }
}

}  // namespace
}  // namespace modtest

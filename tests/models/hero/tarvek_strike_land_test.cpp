// Small track functions of the hero: the side probe, the charged strike,
// the landing on a hold and the walk-to arrival.
#include "ai/ai_pending_calls.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_dyn.h"
#include "engine/ani/ani.h"
#include "models/hero/tarvek_tracks_fixture.h"

namespace tarvek_strike_land_test {

namespace {

using modtest::HeroTracks;
using V3 = MATH_tdst_Vector;

constexpr u32 kProbeSide = 0xbb00002au, kPowerStrike = 0x057ccbbcu, kLandOnHold = 0x330007ecu;
constexpr u32 kWalkToArrived = 0x33000fe7u, kFight = 0x057ccb4du, kHold = 0x4e000910u;
constexpr u32 kStrikeObjectKey = 0x057ccbb3u;

// ---------------------------------------------------------------------------
// The side probe: the hero at the origin looking along -Y, its local X the
// world's X, the fixture's ground's top at z 0.

class SideProbe : public HeroTracks {
 protected:
  void SetUp() override {
    HeroTracks::SetUp();
    Start({{"b_InputEnabled", {1}}}, {0, 0, kProbeSide, 0, 0});
    v_ = Vars();
  }
  Tarvek_tdst_Vars* v_ = nullptr;
};

TEST_F(SideProbe, FindsGroundASideStepAheadUnlessBlocked) {
  const V3 left{-1.0f, -0.5f, 0.2f}, right{1.0f, -0.5f, 0.2f}, none{0, 0, 0};
  const struct {
    const char* what;
    float stickX;
    V3 wallMin, wallMax;  // a wall box, none when equal
    bool groundIsInteraction;
    V3 point;
  } cases[] = {
      {"stick right", 0.5f, {}, {}, false, right},
      {"stick centred: right", 0.0f, {}, {}, false, right},
      {"stick left", -0.5f, {}, {}, false, left},
      {"side blocked", 0.5f, {0.5f, -0.2f, 0.0f}, {0.7f, 0.2f, 2.0f}, false, none},
      {"front blocked", 0.5f, {0.8f, -0.4f, 0.0f}, {1.2f, -0.3f, 2.0f}, false, none},
      {"wall on the other side", -0.5f, {0.5f, -0.2f, 0.0f}, {0.7f, 0.2f, 2.0f}, false, left},
      {"ground is the interaction object", 0.5f, {}, {}, true, none},
  };
  // A raised floor above the fixture's ground.
  OBJ_tdst_GameObject* ground = NearBox({-10, -10, -1}, {10, 10, 0.2f});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* wall = nullptr;
    if (c.wallMin.x != c.wallMax.x) wall = NearBox(c.wallMin, c.wallMax);
    v_->v_StickInput = {c.stickX, 0.0f, 0.0f};
    v_->o_InteractionObject.Set(c.groundIsInteraction ? ground : nullptr);
    v_->v_SideLandingPoint = {7, 7, 7};
    Frame();
    EXPECT_NEAR(v_->v_SideLandingPoint.x, c.point.x, 1e-5f);
    EXPECT_NEAR(v_->v_SideLandingPoint.y, c.point.y, 1e-5f);
    EXPECT_NEAR(v_->v_SideLandingPoint.z, c.point.z, 1e-5f);
    if (wall) OBJ_pst_GetAbsoluteMatrix(wall)->T = {100, 100, 100};  // out of the way of the next case
  }
}

// ---------------------------------------------------------------------------
// The charged strike: sub-state 1141 waits for button 3 to come up.

class PowerStrike : public HeroTracks {
 protected:
  void SetUp() override {
    HeroTracks::SetUp();
    extraFiles_.push_back({kStrikeObjectKey, {0, 0, 0, 0}});
    Start({{"b_InputEnabled", {1}}}, {0, 0, kPowerStrike, 0, 0});
    v_ = Vars();
    weapon_ = Loose();
    v_->o_SecondWeapon.Set(weapon_);
  }
  // Charging since game time 0; now is `elapsed`.
  void Charge(float elapsed, i32 gauge) {
    v_->i_SubState = 1141;
    v_->f_PowerStrikeTime = 0.0f;
    v_->i_PowerGauge = gauge;
    ENG_gf_GameTime = elapsed - 0.02f;  // Frame() adds one step
    AI_EvalFunc_ACTSetAction_C(hero_, 1);
    AI_EvalFunc_AITrackChange_C(2, Function(kPowerStrike));
  }
  V3 WeaponScale() {
    V3 s;
    MATH_GetScale(&s, OBJ_pst_GetAbsoluteMatrix(weapon_));
    return s;
  }
  Tarvek_tdst_Vars* v_ = nullptr;
  OBJ_tdst_GameObject* weapon_ = nullptr;
};

// Releasing button 3 before 0.7 s cancels into the fight; from 0.7 s it
// strikes, taking 2 from the gauge only when it is above 1 and scaling the
// second weapon to 3; while the button is held nothing happens.
TEST_F(PowerStrike, ReleaseCancelsOrStrikesByTheChargeTime) {
  const struct {
    float elapsed;
    bool held;
    i32 gauge;
    i32 action, subState, gaugeAfter;
    u32 track;
    float scale;
  } cases[] = {
      {0.69f, false, 5, 450, 1106, 5, kFight, 1.0f},
      {0.7f, false, 5, 458, 1142, 3, kPowerStrike, 3.0f},
      {0.7f, false, 2, 458, 1142, 0, kPowerStrike, 3.0f},
      {0.7f, false, 1, 458, 1142, 1, kPowerStrike, 3.0f},
      {2.0f, true, 5, 1, 1141, 5, kPowerStrike, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.elapsed << " " << c.gauge << " " << c.held);
    const V3 one{1, 1, 1};
    OBJ_SetScale(weapon_, &one);
    Charge(c.elapsed, c.gauge);
    INO_gul_Buttons = c.held ? 1u << 3 : 0u;
    Frame();
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(v_->i_SubState, c.subState);
    EXPECT_EQ(v_->i_PowerGauge, c.gaugeAfter);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(c.track));
    EXPECT_NEAR(WeaponScale().x, c.scale, 1e-5f);
    EXPECT_NEAR(WeaponScale().z, c.scale, 1e-5f);
    if (c.subState == 1142) {
      EXPECT_FLOAT_EQ(v_->f_PowerStrikeTime, ENG_gf_GameTime);
    }
  }
}

// A combination attack started from the charge takes over at once.
TEST_F(PowerStrike, AStartedCombinationGoesToTheFight) {
  // Just after a guard reaction, button 5 held and button 2 pressed: the
  // button-5 attack starts (its state; the test kit has no action 580) and
  // the fight takes over with the gauge untouched.
  Charge(0.7f, 5);
  v_->f_GuardReactTime = ENG_gf_GameTime;
  Press(3);
  Press(5);
  Press(2);
  Frame();
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kFight));
  EXPECT_EQ(v_->i_SubState, 1124);
  EXPECT_EQ(v_->i_PowerGauge, 5);
}

// After the strike: 0.35 s later a copy of the strike object appears beside
// the hero and the fight takes over.
TEST_F(PowerStrike, AfterTheStrikeACopyOfTheStrikeObjectAppears) {
  OBJ_tdst_GameObject* source = Loose();
  Bind(kStrikeObjectKey, source);
  WOR_gpst_CurrentWorld = World();
  v_->i_SubState = 1142;
  v_->f_PowerStrikeTime = 0.0f;
  ENG_gf_GameTime = 0.3f;
  Frame();  // 0.32 s
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kPowerStrike));
  const i32 before = World()->st_AllObjects.l_NbUsed;
  ENG_gf_GameTime = 0.35f - 0.02f;
  Frame();
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kFight));
  EXPECT_EQ(World()->st_AllObjects.l_NbUsed, before + 1);
}

// ---------------------------------------------------------------------------
// The landing on a hold.

class LandOnHold : public HeroTracks {
 protected:
  void SetUp() override {
    HeroTracks::SetUp();
    Start({{"b_InputEnabled", {1}}, {"b_FootPlacementOn", {1}}}, {0, 0, kLandOnHold, 0, 0});
    v_ = Vars();
  }
  void Finished(bool done) {
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(OBJ_pst_GetAnim(hero_), 0);
    if (done)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
  }
  Tarvek_tdst_Vars* v_ = nullptr;
};

// 206 goes on with 207 (208 with the flag, which is then cleared) once it
// has finished; the second landing action, once finished, gives 197 and
// hands over to the hold.
TEST_F(LandOnHold, LandingActionsThenTheHold) {
  for (i32 alt : {0, 1}) {
    SCOPED_TRACE(alt);
    AI_EvalFunc_AITrackChange_C(2, Function(kLandOnHold));
    AI_EvalFunc_ACTSetAction_C(hero_, 206);
    v_->b_HoldLandAlt = alt;
    Finished(false);
    Frame();
    EXPECT_EQ(Action(), 206);
    EXPECT_EQ(v_->b_HoldLandAlt, alt);
    Finished(true);
    Frame();
    EXPECT_EQ(Action(), alt ? 208 : 207);
    EXPECT_EQ(v_->b_HoldLandAlt, 0);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kLandOnHold));
    AI_EvalFunc_DYNSetFlags_C(hero_, 0, 0x40000000);
    v_->i_FootPlacementMode = 0;
    // A ground probe made just now: only a forced probe runs again. The
    // expression is set, not played yet.
    v_->f_GroundProbeTime = ENG_gf_GameTime;
    v_->f_FaceActionStart = -5.0f;
    Finished(true);
    Frame();
    EXPECT_EQ(v_->f_GroundProbeTime, ENG_gf_GameTime);
    EXPECT_EQ(v_->f_FaceActionStart, -5.0f);
    EXPECT_EQ(Action(), 197);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kHold));
    EXPECT_TRUE(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000);
    EXPECT_EQ(v_->i_FootPlacementMode, 1);
    EXPECT_EQ(v_->i_Expression, 4);
    EXPECT_EQ(v_->f_ExpressionHold, 3.0f);
  }
}

// ---------------------------------------------------------------------------
// The walk-to arrival.

class WalkToArrived : public HeroTracks {
 protected:
  void SetUp() override {
    HeroTracks::SetUp();
    Start({{"b_InputEnabled", {1}}}, {0, 0, kWalkToArrived, 0, 0});
    v_ = Vars();
  }
  Tarvek_tdst_Vars* v_ = nullptr;
};

// The approach is over: flags reset, standing still with action 1, the track
// ended; with bit 0x10 the sword is put away too.
TEST_F(WalkToArrived, ResetsAndEndsTheTrack) {
  for (i32 flags : {0, 0x10}) {
    SCOPED_TRACE(flags);
    AI_EvalFunc_AITrackChange_C(2, Function(kWalkToArrived));
    v_->b_WalkToTarget = 1;
    v_->b_InteractionDone = 0;
    v_->o_InteractionObject.Set(Loose());
    v_->i_WalkToFlags = flags;
    v_->i_PrevMoveMode = 3;
    v_->i_MoveSpeed = 2;
    v_->b_SwordDrawn = 1;
    const V3 moving{1, 0, 0};
    AI_EvalFunc_DYNSetSpeed_C(hero_, &moving);
    AI_EvalFunc_ACTSetAction_C(hero_, 3);
    Frame();
    EXPECT_EQ(v_->b_WalkToTarget, 0);
    EXPECT_EQ(v_->b_InteractionDone, 1);
    EXPECT_EQ(v_->o_InteractionObject.ul_Word, 0u);
    EXPECT_EQ(v_->i_PrevMoveMode, 0);
    EXPECT_EQ(v_->i_MoveSpeed, 0);
    EXPECT_EQ(Action(), 1);
    V3 s;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &s);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(v_->b_SwordDrawn, flags ? 0 : 1);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  }
}

}  // namespace

}  // namespace tarvek_strike_land_test

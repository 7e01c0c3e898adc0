// The hero on a pole or a rope: where the hold puts it, the slide, the stop
// at the bottom, the turns and kicks on a rope, the drop when the rope goes,
// the swing on a catch, the sway, the attack from the support, and the scan
// that catches poles and beams nearby. A support stands 0.6 ahead of the
// hero (at the origin, looking along +y), from z = -1 to 3.
#include <cmath>
#include <vector>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "models/companion/support_world.h"

namespace tarvek_pole_test {

namespace {

using modtest::Seg;
using supporttest::ExpectNear;
using supporttest::V;

constexpr u32 kClimbKey = 0xbb000024u, kAttackKey = 0x33000926u, kRopeSwingKey = 0x33000641u;
constexpr u32 kScanKey = 0x057cc96fu, kHoldKey = 0x4e000910u, kCircleKey = 0x33000bb9u;

class PoleClimb : public supporttest::SupportWorld {
 protected:
  void SetUp() override {
    SupportWorld::SetUp();
    LoadWith(kClimbKey, MOD_Native<Tarvek_ClimbPoleOrRope>,
             {{kAttackKey, MOD_Native<Tarvek_PoleOrRopeAttack>}, {kScanKey, MOD_Native<Tarvek_ScanForPoleOrBeam>}},
             {kRopeSwingKey, kCircleKey});
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 9;
    v->i_ClimbSurfaceKind = 1;
    v->i_SlideSoundHandle = -2;
    v->v_ClimbFacing = V{0, 1, 0};
  }
  void Again() {
    TearDown();
    SetUp();
  }
  // The support, its radius set.
  OBJ_tdst_GameObject* Support(u32 flags, float radius = 0.1f) {
    OBJ_tdst_GameObject* o = Edges({{{0, 0.6f, -1}, {0, 0.6f, 3}, {0, -1, 0}, flags}});
    COL_GetCobSet(o)->dpst_Cobs[0]->pst_LineEvents->dpst_Events[0]->f_Radius = radius;
    Tarvek_fn_SetupClimbType(hero_, static_cast<i32>(flags));
    Vars()->i_SubState = flags == 32 ? 1091 : 1092;
    return o;
  }
  // A rope segment that hangs from a rope (or, without, from nothing).
  OBJ_tdst_GameObject* RopeSupport(bool withRope = true) {
    OBJ_tdst_GameObject* s = Support(64, 0.0f);
    if (withRope) Rope(s, Loose());
    return s;
  }
  void Stick(float x, float y, float ratio = 1.0f) {
    Vars()->v_StickInput = V{x, y, 0};
    Vars()->f_StickRatio = ratio;
  }
};

TEST_F(PoleClimb, APoleOfEitherRadiusLimitIsHeldOffItsSurface) {
  for (float radius : {0.1f, 0.4f}) {
    SCOPED_TRACE(radius);
    Support(32, radius);
    Place({0.3f, 0, 1.0f});
    Frame();
    // The hands 0.5 plus the radius from the pole's line, the body one unit
    // below them, facing the pole.
    ExpectNear(Pos(), V{0, 0.6f - radius - 0.5f, 1.0f});
    ExpectNear(Sight(), V{0, 1, 0}, 1e-4f);
    EXPECT_EQ(Vars()->f_ClimbSegmentRadius, radius);
    V focus;
    Tarvek_fn_vGetCameraFocusPoint(hero_, &focus);
    ExpectNear(focus, V{0, 0.6f, 1.0f});  // one unit under the held point
    Again();
  }
}

// Ends, direction and radius come from data: a segment with a part that is
// not a number is not held, and the hero is never put at such a point.
TEST_F(PoleClimb, ASegmentWithAPartThatIsNotANumberIsNotHeld) {
  const float nan = std::nanf("");
  for (int part = 0; part < 3; ++part) {
    SCOPED_TRACE(part);
    OBJ_tdst_GameObject* o = Support(32);
    COL_CLineEvent* e = COL_GetCobSet(o)->dpst_Cobs[0]->pst_LineEvents->dpst_Events[0];
    if (part == 0) e->st_A.z = nan;
    if (part == 1) e->st_Direction.x = nan;
    if (part == 2) e->f_Radius = nan;
    Place({0.3f, 0, 1.0f});
    Frame();
    ExpectNear(Pos(), V{0.3f, 0, 1.0f});
    Again();
  }
}

TEST_F(PoleClimb, PullingBackSlidesWithALayerWeightOfAtLeastFive) {
  struct Case {
    float ratio, weight;
    float y = 0.3f;
  } cases[] = {{0.7f, 5.0f}, {0.9f, (0.9f - 0.6f) / 0.4f * 15.0f}, {1.0f, 15.0f}, {1.0f, -1.0f, 0.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    SCOPED_TRACE(c.y);
    Support(32);
    Place({0, 0, 1.0f});
    Stage(231);
    Stick(0, c.y, c.ratio);
    Frame();
    if (c.weight < 0) {
      EXPECT_NE(Action(), 232);  // not pulled back past 0.25
    } else {
      EXPECT_EQ(Action(), 232);
      EXPECT_NEAR(AI_EvalFunc_ANIGetLayerWeight_C(hero_, 0), c.weight, 1e-5f);
    }
    Again();
  }
}

// Pulled back at the bottom, the hero no longer slides; too low, it is put
// back 0.05 below the segment's end.
TEST_F(PoleClimb, TheHeroStopsAtTheBottomOfTheLowestSegment) {
  struct Case {
    float z;
    bool slides;
    float after;
  } cases[] = {{-0.9f, true, -0.9f}, {-1.0f, false, -1.0f}, {-1.15f, false, -1.05f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    Support(32);
    Place({0, 0, c.z});
    Stage(232);
    Stick(0, 0.3f);
    Frame();
    if (c.slides)
      EXPECT_EQ(Action(), 232);
    else
      EXPECT_NE(Action(), 232);
    EXPECT_NEAR(Pos().z, c.after, 1e-5f);
    Again();
  }
}

TEST_F(PoleClimb, OnARopeTheStickSidewaysTurnsAQuarterAndKicksTheRope) {
  for (float x : {0.6f, -0.6f}) {
    SCOPED_TRACE(x);
    RopeSupport();
    Place({0, 0.6f, 0.5f});
    Stage(253);
    Frame();  // takes hold of the rope
    ASSERT_EQ(Vars()->o_ClimbSupport.Get(), ropeSegment_);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), ropeSegment_);
    rope_->dst_Point.get()->st_Accel = V{0, 0, 0};
    Stick(x, 0);
    V side;
    AI_EvalFunc_OBJGetHorizontal_C(hero_, &side);
    Frame();
    ExpectNear(Vars()->v_ClimbFacing, x > 0 ? V{1, 0, 0} : V{-1, 0, 0}, 1e-5f);
    EXPECT_EQ(Action(), x > 0 ? 254 : 255);
    const float kick = x > 0 ? 250.0f : -250.0f;
    ExpectNear(rope_->dst_Point.get()->st_Accel, V{side.x * kick, side.y * kick, side.z * kick}, 1e-3f);
    Again();
  }
  // Within 0.5 sideways the hero climbs.
  RopeSupport();
  Place({0, 0.6f, 0.5f});
  Stage(253);
  Frame();
  Stick(0.5f, -0.5f);
  Frame();
  EXPECT_EQ(Action(), 256);
  ExpectNear(Vars()->v_ClimbFacing, V{0, 1, 0});
}

TEST_F(PoleClimb, TheJumpOffAPoleCirclesRoundItTowardTheFacing) {
  Support(32);
  Place({0, 0, 1.0f});
  Tarvek_tdst_Vars* v = Vars();
  v->o_InteractionObject.Set(Loose());  // the pole's object, unturned
  Stage(228);
  PressedWithin(0, 0.1f);
  Frame();
  EXPECT_TRUE(Changed(kCircleKey, 249, 4, 1043));
  ExpectNear(v->av_StepSight[0], V{0, 1, 0});
  ExpectNear(v->v_OrientStartPos, V{0, 0.6f, 1.0f});
  ExpectNear(v->v_JumpStartPos, V{0, 0, 1.0f});
  EXPECT_EQ(v->f_FallStartZ, 1.0f);
  EXPECT_EQ(v->o_InteractionObject.Get(), nullptr);
  EXPECT_EQ(v->i_JumpOffSide, 0);
}

TEST_F(PoleClimb, AWallThatCannotBeHeldAgainstReleasesThePole) {
  for (u32 flags : {8u, 4u}) {
    SCOPED_TRACE(flags);
    Support(32);
    Place({0, 0, 1.0f});
    Stage(228);
    Report(128, V{0, -1, 0}, Surface(flags));
    Frame();
    EXPECT_EQ(LetGo(), flags == 8);  // the release's fall
    Again();
  }
}

TEST_F(PoleClimb, LosingTheRopeDropsTheHero) {
  RopeSupport(false);  // a rope segment without a rope: grab state 0
  Place({0, 0.6f, 0.5f});
  Stage(253);
  Frame();
  EXPECT_TRUE(Fell(259));
  Again();
  RopeSupport();
  Place({0, 0.6f, 0.5f});
  Stage(253);
  Frame();
  EXPECT_EQ(Vars()->i_Behaviour, 9);
  Press(1);
  Frame();
  EXPECT_TRUE(Fell(259));
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), nullptr);
}

TEST_F(PoleClimb, ACaughtSwingScalesByTheProximityWithinItsLimits) {
  struct Case {
    float distance, phaseTime;
  } cases[] = {{2.0f, 0.4f}, {8.0f, 0.6f}, {12.0f, 0.75f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    RopeSupport();
    Place({0, 0.6f, 0.5f});
    Stage(253);
    Frame();
    rope_->st_Swing.m_fAmplitude = 0.785398f * 2.0f;
    const V at{0, 0.6f, 0.5f + c.distance};
    AI_EvalFunc_OBJSetPosition_C(ropeHolder_, &at);
    Tarvek_tdst_Vars* v = Vars();
    v->o_InteractionObject.Set(ropeHolder_);
    v->b_GrabWithSwing = 1;
    v->v_GrabSpeed = V{1, 2, 3};
    Frame();
    EXPECT_NEAR(rope_->st_Swing.m_fPhaseTime, c.phaseTime * 2.0f, 1e-5f);
    EXPECT_EQ(v->b_GrabWithSwing, 0);
    EXPECT_EQ(v->b_RopeSwinging, 1);
    EXPECT_EQ(v->f_RopeSwingStrength, 2.0f);
    EXPECT_EQ(v->v_GrabSpeed.z, 0.0f);
    EXPECT_EQ(Action(), 264);
    EXPECT_EQ(Track2(), Function(kRopeSwingKey));
    Again();
  }
}

TEST_F(PoleClimb, TheSwayImpulseChangesEveryEleventhFrameWithinTwenty) {
  RopeSupport();
  Place({0, 0.6f, 0.5f});
  Stage(256);
  Frame();
  Stick(0, -0.5f);
  // The AI frame counter (8 bits) does not wrap within these frames.
  AI_guc_FrameCounter = 0;
  std::vector<int> changed;
  V last = Vars()->v_RopeSwayImpulse;
  for (int i = 0; i < 50; ++i) {
    Frame();
    const V s = Vars()->v_RopeSwayImpulse;
    EXPECT_LE(std::fabs(s.x), 20.0f);
    EXPECT_LE(std::fabs(s.y), 20.0f);
    EXPECT_EQ(s.z, 0.0f);
    if (s.x != last.x || s.y != last.y) changed.push_back(i);
    last = s;
  }
  ASSERT_GE(changed.size(), 4u);
  for (size_t k = 1; k < changed.size(); ++k) EXPECT_EQ(changed[k] - changed[k - 1], 11);
}

TEST_F(PoleClimb, TheAttackFromAPoleGoesByTheCommandAndBack) {
  Support(32);
  Place({0, 0, 1.0f});
  Stage(228);
  Press(2);
  Frame();
  Tarvek_tdst_Vars* v = Vars();
  EXPECT_EQ(Track2(), Function(kAttackKey));
  EXPECT_EQ(Action(), 238);
  EXPECT_EQ(v->b_SwordDrawn, 1);
  Release(2);
  struct Case {
    i32 command, attack;
  } cases[] = {{1, 240}, {2, 242}, {0, 241}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    v->i_LastCommand = c.command;
    v->b_SwordAttackPending = 1;
    Stage(238, 0, 0, true);
    Frame();
    EXPECT_EQ(Action(), c.attack);
  }
  Stage(241, 0, 0, true);
  PressedWithin(1, 0.1f);
  Frame();
  EXPECT_EQ(Action(), 228);
  EXPECT_EQ(v->b_SwordDrawn, 0);
  EXPECT_EQ(Track2(), Function(kClimbKey));
}

class Scan : public PoleClimb {
 protected:
  void SetUp() override {
    PoleClimb::SetUp();
    Instance()->apst_Tracks[2] = Function(kScanKey);
    Vars()->i_Behaviour = 3;
    Vars()->f_StickRatio = 1.0f;
  }
};

TEST_F(Scan, ABeamOrPoleAheadWithinEightyDegreesIsCaught) {
  struct Case {
    const char* name;
    u32 flags;
    V a, b;
    i32 behaviour, action;
  } cases[] = {
      {"a beam ahead", 0x400, {0, 0.3f, 0}, {0, 4, 0}, 15, 328},
      {"a beam across", 0x400, {-2, 0.3f, 0}, {2, 0.3f, 0}, 3, -1},
      {"a pole ahead, leaning right", 0x2, {0.3f, 0.3f, 0}, {1.0f, 3, 0}, 8, 202},
      {"a pole ahead, leaning left", 0x8, {0.3f, 0.3f, 0}, {-0.4f, 3, 0}, 8, 203},
      {"a pole 75 degrees off the sight", 0x2, {0, 0.3f, 0}, {2.898f, 1.076f, 0}, 8, -1},
      {"a pole 85 degrees off the sight", 0x2, {0, 0.3f, 0}, {2.989f, 0.561f, 0}, 3, -1},
      {"a pole 0.75 ahead", 0x2, {0, 0.75f, 0}, {0, 3, 0}, 8, -1},
      {"a pole 0.85 ahead", 0x2, {0, 0.85f, 0}, {0, 3, 0}, 3, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Edges({{c.a, c.b, {0, -1, 0}, c.flags}});
    Frame();
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(v->i_Behaviour, c.behaviour);
    if (c.behaviour == 15) EXPECT_EQ(v->i_MoveSpeed, 323);
    if (c.action == 202) EXPECT_EQ(v->i_MoveSpeed, 198);
    if (c.action > 0) EXPECT_EQ(v->ai_StepAction[0], c.action);
    if (c.behaviour == 15) {
      EXPECT_EQ(v->ao_StepFunction[0].get(), Function(modtest::kBeamWalkKey));
      EXPECT_EQ(v->af_TurnDuration[0], 0.7f);
      EXPECT_NEAR(v->av_StepPosition[0].y, 0.3f + 0.75f, 1e-5f);  // kept 0.75 from the end
    }
    if (c.behaviour == 8) EXPECT_EQ(v->ao_StepFunction[0].get(), Function(kHoldKey));
    Again();
  }
}

}  // namespace
}  // namespace tarvek_pole_test

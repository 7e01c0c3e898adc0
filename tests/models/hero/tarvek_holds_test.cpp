// The hero's holds: the pole catch, the end of a climb onto an edge, the
// column release, letting go of a hang and being knocked off a hold.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "collision/col/col_res.h"
#include "models/managers/global_probe.h"
#include "models/hero/hang_world.h"

namespace modtest {
namespace {

constexpr u32 kClimbKey = kClimbOntoEdgeKey;

class Holds : public HangWorld {
 protected:
  void SetUp() override {
    HangWorld::SetUp();
    LoadHero(kClimbKey, {}, {{kClimbKey, MOD_Native<Tarvek_ClimbOntoEdge>}}, {kOrientKey});
    Vars()->i_Behaviour = 3;
    Vars()->i_SubState = 1031;
    Place({0, 0, 0});
  }

  // A flat mesh of 20 x 20 through `at` whose normal leans from the vertical
  // by `slope` radians about the x axis.
  OBJ_tdst_GameObject* Ramp(MATH_tdst_Vector at, float slope) {
    OBJ_tdst_GameObject* o = Box({at.x - 10, at.y - 10, at.z - 10}, {at.x + 10, at.y + 10, at.z + 10});
    COL_tdst_Cob* cob = COL_GetCobSet(o)->dpst_Cobs[0];
    cob->uc_Type = COL_C_CobMesh;
    auto* mesh = static_cast<COL_tdst_CobMesh*>(MEM_AllocZeroed(sizeof(COL_tdst_CobMesh)));
    cob->p_Shape = mesh;
    const float c = std::cos(slope), s = std::sin(slope);
    // In-plane axes: x, and y tilted up by the slope.
    const MATH_tdst_Vector u{1, 0, 0}, w{0, c, s};
    mesh->ul_NbVertices = 4;
    mesh->dst_Vertices = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(4 * sizeof(MATH_tdst_Vector)));
    const float corners[4][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    for (int i = 0; i < 4; ++i)
      mesh->dst_Vertices[i] = MATH_tdst_Vector{at.x + corners[i][0] * u.x + corners[i][1] * w.x,
                                               at.y + corners[i][0] * u.y + corners[i][1] * w.y,
                                               at.z + corners[i][0] * u.z + corners[i][1] * w.z};
    mesh->ul_NbElements = 1;
    mesh->dst_Elements = static_cast<COL_tdst_CobElement*>(MEM_AllocZeroed(sizeof(COL_tdst_CobElement)));
    COL_tdst_CobElement& el = mesh->dst_Elements[0];
    el.uw_NbTriangles = 2;
    el.ul_SurfaceId = 7;
    el.dst_Triangles = static_cast<COL_tdst_CobTriangle*>(MEM_AllocZeroed(2 * sizeof(COL_tdst_CobTriangle)));
    const u16 tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t)
      for (int k = 0; k < 3; ++k) el.dst_Triangles[t].auw_Index[k] = tri[t][k];
    mesh->ul_NbTriangles = 2;
    mesh->dst_FaceNormals = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(2 * sizeof(MATH_tdst_Vector)));
    mesh->dst_FaceNormals[0] = mesh->dst_FaceNormals[1] = MATH_tdst_Vector{0, -s, c};
    COL_CobComputeAdjacency(cob);
    return o;
  }
  MATH_tdst_Vector SightNow() {
    MATH_tdst_Vector s;
    AI_EvalFunc_OBJGetSight_C(hero_, &s);
    return s;
  }
  AI_tdst_Function* Track2() { return Instance()->apst_Tracks[2].get(); }
};

bool IsNullVec(const MATH_tdst_Vector& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// A pole segment along z through (x, y).
Seg Pole(float x, float y, u32 flags = 0x8) { return Seg{{x, y, -1}, {x, y, 3}, {0, -1, 0}, flags}; }

TEST_F(Holds, APoleFartherThanAReachIsNotCaught) {
  Edges({Pole(0, 0.45f), Pole(0, -0.2f, 0x4)});
  Vars()->f_IdleTimerStart = 7.0f;
  i32 grabbed = -1;
  Tarvek_TryGrabPole(hero_, &grabbed);
  EXPECT_EQ(grabbed, 0);
  EXPECT_EQ(Vars()->i_Behaviour, 3);
  EXPECT_EQ(Vars()->i_SubState, 1031);
  EXPECT_EQ(Vars()->f_IdleTimerStart, 7.0f);
  EXPECT_EQ(Track2(), Function(kClimbKey));
}

TEST_F(Holds, APoleCatchFacesThePoleAndHandsOverToTheHoldTrack) {
  struct Case {
    float stickAngle;
    i32 action;
  } cases[] = {{0.0f, 197}, {0.01f, 198}, {-1.0f, 197}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stickAngle);
    OBJ_tdst_GameObject* o = Edges({Pole(0.1f, 0.2f, 0x10000)});
    Vars()->i_Behaviour = 3;
    Vars()->f_StickAngle = c.stickAngle;
    Vars()->f_MoveBlend = 0.4f;
    Instance()->apst_Tracks[2] = Function(kClimbKey);
    i32 grabbed = 0;
    Tarvek_TryGrabPole(hero_, &grabbed);
    EXPECT_EQ(grabbed, 1);
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(v->i_Behaviour, 8);
    EXPECT_EQ(v->i_SubState, 1081);
    EXPECT_EQ(v->i_MoveSpeed, c.action);
    EXPECT_EQ(v->f_MoveBlend, 0.0f);
    EXPECT_EQ(v->f_IdleTimerStart, ENG_gf_GameTime);
    EXPECT_EQ(v->i_NbTransitions, 1);
    EXPECT_EQ(v->i_CurrentStep, 0);
    // One step of 0.2 s onto the pole's nearest point, facing against its
    // direction, then the hold track.
    EXPECT_FLOAT_EQ(v->av_StepPosition[0].x, 0.1f);
    EXPECT_FLOAT_EQ(v->av_StepPosition[0].y, 0.2f);
    EXPECT_FLOAT_EQ(v->av_StepSight[0].y, 1.0f);
    EXPECT_EQ(v->af_TurnDuration[0], 0.2f);
    EXPECT_EQ(v->ai_StepAction[0], c.action);
    EXPECT_EQ(v->ai_StepEndAction[0], c.action);
    EXPECT_EQ(v->ao_StepFunction[0].get(), Function(kLedgeHangKey));
    EXPECT_EQ(Track2(), Function(kOrientKey));
    Drop(o);
  }
}

// From the air the ground under the pole is probed at once (the landing
// dust takes the surface found); a catch from the ground probes nothing.
TEST_F(Holds, APoleCaughtInTheAirProbesTheGroundBelowIt) {
  struct Case {
    i32 behaviour;
    bool probes;
  } cases[] = {{4, true}, {3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    OBJ_tdst_GameObject* o = Edges({Pole(0, 0.2f)});
    Vars()->i_Behaviour = c.behaviour;
    Vars()->b_Descending = 1;
    Vars()->f_FallStartZ = 6.0f;
    Vars()->f_GroundProbeTime = ENG_gf_GameTime - 0.5f;  // a probe would not be due yet
    i32 grabbed = 0;
    Tarvek_TryGrabPole(hero_, &grabbed);
    EXPECT_EQ(grabbed, 1);
    EXPECT_EQ(Vars()->f_GroundProbeTime == ENG_gf_GameTime, c.probes);
    Drop(o);
  }
}

// The climb ends over the edge: what lies below the far side decides.
TEST_F(Holds, TheGroundBeyondTheEdgeDecidesBetweenDropAndHang) {
  struct Case {
    const char* name;
    float depth;  // below the hero; 0 none
    float slope;
    bool drops;
  } cases[] = {
      {"flat ground 1.5 below", 1.5f, 0.0f, true},
      {"flat ground 3 below", 3.0f, 0.0f, true},
      {"40-degree slope 1.6 below", 1.6f, 0.698132f, true},
      {"50-degree slope 1.6 below", 1.6f, 0.872665f, false},
      {"50-degree slope 1.4 below", 1.4f, 0.872665f, true},
      {"nothing within 3.5", 0.0f, 0.0f, false},
      {"flat ground 3.6 below", 3.6f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.Clear();
    OBJ_tdst_GameObject* ground = c.depth > 0.0f ? Ramp({0, 1, -c.depth}, c.slope) : nullptr;
    Place({0, 0, 0});
    Instance()->apst_Tracks[2] = Function(kClimbKey);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 3;
    v->i_SubState = 1033;
    v->b_ClimbHasTarget = 1;
    v->v_ClimbTarget = MATH_tdst_Vector{0, 0, 0};
    v->v_RefSight = MATH_tdst_Vector{0, -1, 0};
    v->f_EdgeClimbStartTime = ENG_gf_GameTime - 1.0f;
    v->i_HangSide = 1;
    v->b_HangSettled = 1;
    KitAction(372, 0);
    Stage(150, 0, 0, true);
    AI_EvalFunc_COLSetZDEFlags_C(hero_, 0, 0xFFFF);
    AI_EvalFunc_COLSetZDEFlags_C(hero_, 0x4, 0);
    Step();
    EXPECT_EQ(v->b_ClimbHasTarget, 0);
    if (c.drops) {
      EXPECT_TRUE(LetGoWith(59));
      EXPECT_TRUE(Fell());
    } else {
      EXPECT_FALSE(LetGo());
      EXPECT_EQ(Action(), 372);
      EXPECT_EQ(v->i_Behaviour, 7);
      EXPECT_EQ(v->i_SubState, 1073);
      EXPECT_EQ(v->i_HangSide, 0);
      EXPECT_EQ(v->b_HangSettled, 0);
      EXPECT_EQ(AI_EvalFunc_COLGetZDEFlags_C(hero_), 0x4 | 32);
      EXPECT_EQ(Track2(), Function(kHangKey));
    }
    Drop(ground);
  }
}

// Before the action ends the hero turns toward the wall's far side and,
// for 0.2 s, slides toward the climb target.
TEST_F(Holds, WhileClimbingTheHeroTurnsAndSlidesTowardTheTarget) {
  Tarvek_tdst_Vars* v = Vars();
  v->b_ClimbHasTarget = 1;
  v->v_ClimbTarget = MATH_tdst_Vector{1, 2, 5};
  v->v_RefSight = MATH_tdst_Vector{1, 0, 0};  // the hero turns toward -x
  v->f_EdgeClimbStartTime = ENG_gf_GameTime - 0.1f;
  Stage(150);
  Step();
  MATH_tdst_Vector p = Pos();
  EXPECT_GT(p.x, 0.0f);
  EXPECT_LT(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f * p.x);  // along the way to (1, 2)
  EXPECT_EQ(p.z, 0.0f);  // its own height kept
  EXPECT_LT(SightNow().x, 0.0f);
  EXPECT_EQ(v->b_ClimbHasTarget, 1);
  EXPECT_EQ(Track2(), Function(kClimbKey));
  // Past 0.2 s the position stays.
  v->f_EdgeClimbStartTime = ENG_gf_GameTime - 0.21f;
  const MATH_tdst_Vector before = Pos();
  Step();
  p = Pos();
  EXPECT_EQ(p.x, before.x);
  EXPECT_EQ(p.y, before.y);
}

// With the probe object of the ground probes in the world: the dust of a
// catch from the air grows with the height of the fall (two puffs, and four
// more for a fall of 6 m).
class HoldsProbed : public Holds {
 protected:
  void SetUp() override {
    WithProbe();
    Holds::SetUp();
    // A floor within the probe ray's metre, of the material word 2.
    OBJ_tdst_GameObject* floor = Probed(Box({-5, -5, -1.2f}, {5, 5, -0.2f}));
    COL_GetCobSet(floor)->dpst_Cobs[0]->pst_Surfaces->dst_Surfaces[0].uc_Type = 2;
    probe = std::make_unique<globaltest::ParticleProbe>();
    probe->Watch(global_, 2);
  }
  void TearDown() override {
    probe.reset();
    Holds::TearDown();
  }
  // The particles the Global object makes for the floor's material.
  std::unique_ptr<globaltest::ParticleProbe> probe;
};

TEST_F(HoldsProbed, ThePoleCatchDustGrowsWithTheFallHeight) {
  struct Case {
    i32 behaviour, descending;
    size_t puffs;
  } cases[] = {{4, 1, 6}, {4, 0, 2}, {3, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour * 10 + c.descending);
    OBJ_tdst_GameObject* o = Edges({Pole(0, 0.2f)});
    probe->Clear();
    Vars()->i_Behaviour = c.behaviour;
    Vars()->b_Descending = c.descending;
    Vars()->f_FallStartZ = 6.0f;
    Vars()->i_GroundSurface = c.behaviour == 4 ? -1 : 2;  // only a probe from the air finds the floor
    i32 grabbed = 0;
    Tarvek_TryGrabPole(hero_, &grabbed);
    EXPECT_EQ(grabbed, 1);
    EXPECT_EQ(static_cast<size_t>(probe->CountAll()), c.puffs);
    Drop(o);
  }
}

TEST_F(Holds, AClimbOntoAPoleEdgeTriesThePoleCatch) {
  Tarvek_tdst_Vars* v = Vars();
  v->b_ClimbFlag2 = 1;
  v->v_RefSight = MATH_tdst_Vector{0, -1, 0};
  Stage(150, 0, 0, true);
  // No pole: the catch fails and the next frame ends in movement.
  AI_EvalFunc_DYNSetFlags_C(hero_, 0, 0x40000000);
  v->b_SwordDrawn = 1;
  Step();
  EXPECT_EQ(v->b_SwordDrawn, 0);  // sheathed with secondary action 437
  EXPECT_TRUE(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000);  // swept collision back on
  EXPECT_EQ(v->b_ClimbFlag2, 0);
  EXPECT_EQ(v->i_Behaviour, 3);
  EXPECT_NE(Track2(), Function(kMovementKey));
  Step();
  EXPECT_EQ(Track2(), Function(kMovementKey));
  // A pole within reach is caught.
  calls_.Clear();
  Edges({Pole(0, 0.2f)});
  v->b_ClimbFlag2 = 1;
  Instance()->apst_Tracks[2] = Function(kClimbKey);
  Stage(150, 0, 0, true);
  Step();
  EXPECT_EQ(v->i_Behaviour, 8);
  EXPECT_EQ(Track2(), Function(kOrientKey));
}

TEST_F(Holds, AClimbOnFlatGroundWalksOnWithTheStick) {
  struct Case {
    float stickAngle;
    i32 speed;
  } cases[] = {{0.0f, 2}, {2.5f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stickAngle);
    calls_.Clear();
    Instance()->apst_Tracks[2] = Function(kClimbKey);
    Tarvek_tdst_Vars* v = Vars();
    v->af_MoveSpeedThresholds[0] = 0.0f;
    v->af_MoveSpeedThresholds[1] = 0.3f;
    v->af_MoveSpeedThresholds[2] = 0.7f;
    v->i_MoveSet = 1;
    for (i32 mode = 0; mode < 3; ++mode) v->ai_MoveActions(mode, 1) = 20 + mode;
    v->f_MoveBlend = 0.3f;
    v->f_HorizontalSpeed = 4.0f;
    v->v_RefSight = MATH_tdst_Vector{0, -1, 0};
    v->f_StickRatio = 1.0f;
    v->f_StickAngle = c.stickAngle;
    AI_EvalFunc_DYNSetFlags_C(hero_, 0, 0x40000000);
    v->b_FootPlacementOn = 1;
    v->i_FootPlacementMode = 0;
    Stage(150, 0, 0, true);
    Step();
    EXPECT_EQ(v->i_MoveSpeed, c.speed);
    EXPECT_EQ(v->i_PrevMoveMode, -2);
    EXPECT_EQ(v->f_MoveBlend, 0.0f);
    EXPECT_EQ(v->f_HorizontalSpeed, 0.0f);
    EXPECT_FLOAT_EQ(v->v_RefSight.y, 1.0f);
    EXPECT_TRUE(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000);
    EXPECT_TRUE(Changed(kMovementKey, 20 + c.speed, 3, 1031));
    // The feet blend to mode 1 at rate 10 after 0.5 s.
    EXPECT_EQ(v->i_FootPlacementMode, 1);
    EXPECT_EQ(v->f_FootBlendRate, 10.0f);
    EXPECT_EQ(v->f_FootModeDelay, 0.5f);
  }
}

TEST_F(Holds, AColumnReleaseFallsByItsSubState) {
  struct Case {
    i32 subState;
    i32 action;
    std::string fall;  // empty: no fall
  } cases[] = {
      {1091, -2, "59 0 0 237 16 4 0"},
      {1093, -2, "59 0 0 312 16 8 0"},
      {1092, -2, ""},
      {1095, 236, "236 0 0 -2 0 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subState);
    calls_.Clear();
    OBJ_tdst_GameObject* column = Loose();
    AI_EvalFunc_OBJSetFather_C(hero_, column);
    Place({0, 0, 0}, {0.6f, 0.0f, 0.8f});
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 9;
    v->i_SubState = c.subState;
    v->i_SlideSoundHandle = 12;
    v->o_ClimbSupport.Set(column);
    v->v_TurnToSight = MATH_tdst_Vector{1, 0, 0};
    Tarvek_fn_ReleaseFromColumn(hero_, c.action);
    EXPECT_EQ(v->i_SlideSoundHandle, -2);
    EXPECT_EQ(v->o_ClimbSupport.ul_Word, 0u);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), nullptr);
    EXPECT_TRUE(IsNullVec(v->v_TurnToSight));
    const MATH_tdst_Vector s = SightNow();
    EXPECT_FLOAT_EQ(s.x, 1.0f);
    EXPECT_NEAR(s.z, 0.0f, 1e-6f);
    EXPECT_TRUE(AI_EvalFunc_COLGetZDEFlags_C(hero_) & 128);
    if (c.fall.empty()) {
      EXPECT_FALSE(LetGo());
    } else {
      EXPECT_TRUE(Called(FallCall(c.fall)));
    }
  }
}

// Letting go with the action left to the edge: the lean on a plain edge,
// else the edge under the hero.
TEST_F(Holds, LettingGoChoosesTheFallActionFromTheEdges) {
  struct Case {
    const char* name;
    i32 hangFlags;
    i32 idle;
    u32 below;  // flags of an edge under the hero, 0 none
    i32 action;
  } cases[] = {
      {"plain edge", 4096, 130, 0x8005, 362},
      {"hang idle 123 over any edge", 2, 123, 0x100000, 211},
      {"hang idle 123, nothing below", 2, 123, 0, 130},
      {"an edge of kind 0x8005 below", 2, 130, 0x4, 160},
      {"a pole kind below", 2, 130, 0x10000, 211},
      {"another kind below", 2, 130, 0x100000, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.Clear();
    OBJ_tdst_GameObject* o = c.below ? Edges({Seg{{-2, 0, -1}, {2, 0, -1}, {0, -1, 0}, c.below}}) : nullptr;
    Place({0, 0, 0});
    Tarvek_tdst_Vars* v = Vars();
    v->i_HangEdgeFlags = c.hangFlags;
    v->i_HangIdleAction = c.idle;
    v->i_PoleLandAction = 211;
    v->i_HangAction2304 = 130;
    v->v_HangOffset = MATH_tdst_Vector{0, -0.15f, 2.4f};
    v->b_Descending = 0;
    v->v_TurnToSight = MATH_tdst_Vector{1, 0, 0};
    v->b_HandPlacementOn = 1;
    v->i_HandPlacementMode = 1;
    Tarvek_LetGoAndFall(hero_, -2);
    EXPECT_TRUE(LetGoWith(c.action));
    EXPECT_EQ(v->f_LetGoTime, ENG_gf_GameTime);
    EXPECT_TRUE(IsNullVec(v->v_TurnToSight));
    // A step back from the wall; the fall measured from the hands.
    const MATH_tdst_Vector p = Pos();
    EXPECT_FLOAT_EQ(p.y, -0.01f);
    EXPECT_EQ(v->b_Descending, 1);
    EXPECT_FLOAT_EQ(v->v_JumpStartPos.y, -0.16f);
    EXPECT_FLOAT_EQ(v->f_FallStartZ, 2.4f);
    EXPECT_EQ(v->i_HandPlacementMode, 0);  // the hands blend back at rate 5
    EXPECT_EQ(v->f_HandBlendRate, 5.0f);
    Drop(o);
  }
  // A given action passes as it is.
  calls_.Clear();
  Tarvek_LetGoAndFall(hero_, 77);
  EXPECT_TRUE(LetGoWith(77));
}

class HoldsCarrier : public Holds {
 protected:
  void SetUp() override {
    WithCarrier({1, 0, 0});
    Holds::SetUp();
  }
};

// A held swing pole is released by a let-go and by a knock-off; any other
// held object is only forgotten.
TEST_F(HoldsCarrier, LettingGoReleasesAHeldSwingPole) {
  OBJ_tdst_GameObject* pole = Carrier({0, 0, 3});
  OBJ_tdst_GameObject* other = Loose();
  for (auto* hold : {+[](OBJ_tdst_GameObject* h) { Tarvek_LetGoAndFall(h, 59); },
                     +[](OBJ_tdst_GameObject* h) { Tarvek_TakeHitAndFall(h, 1.0f); }}) {
    for (OBJ_tdst_GameObject* held : {pole, other}) {
      calls_.Clear();
      Vars()->i_Health = 50;
      Vars()->o_InteractionObject.Set(held);
      hold(hero_);
      EXPECT_EQ(Count("SwingPole_StartWobble"), held == pole ? 1u : 0u);
      EXPECT_EQ(Vars()->o_InteractionObject.ul_Word, 0u);
    }
  }
}

TEST_F(Holds, AKnockOffCostsHealthAndFallsOrKills) {
  struct Case {
    const char* name;
    i32 health;
    float damage;
    i32 noLoss;
    i32 behaviour;
    i32 left;
    bool dies;
  } cases[] = {
      {"2.5 on 10 rounds to 8", 10, 2.5f, 0, 7, 8, false},
      {"3.5 on 10 rounds to 6", 10, 3.5f, 0, 7, 6, false},
      {"more than the health kills, never below 0", 10, 12.0f, 0, 7, 0, true},
      {"the health exactly", 10, 10.0f, 0, 7, 0, true},
      {"killed in the air", 5, 6.0f, 0, 4, 0, true},
      {"no health loss", 10, 20.0f, 1, 7, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.Clear();
    Place({0, 0, 0});
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = c.behaviour;
    v->i_SubState = 1073;
    v->i_Health = c.health;
    v->b_NoHealthLoss = c.noLoss;
    v->b_KnockedOff = 0;
    v->b_OrientAfterTakeOff = 1;
    v->i_HangEdgeFlags = 4096;
    v->v_HangOffset = MATH_tdst_Vector{0, -0.15f, 2.4f};
    v->i_DeathAction = v->i_DeathLyingAction = 0;
    Tarvek_TakeHitAndFall(hero_, c.damage);
    EXPECT_EQ(v->i_Health, c.left);
    EXPECT_EQ(v->b_KnockedOff, 1);
    EXPECT_EQ(v->f_KnockOffTime, ENG_gf_GameTime);
    EXPECT_EQ(v->f_LetGoTime, ENG_gf_GameTime);
    EXPECT_TRUE(Called("TimedQueue_AddEntry 0 2 0.200000003 60 40"));
    if (c.dies) {
      EXPECT_FALSE(LetGo());
      EXPECT_EQ(v->i_SubState, 2101);
      EXPECT_EQ(v->i_DeathAction, 64);
      EXPECT_EQ(v->i_DeathLyingAction, 65);
    } else {
      EXPECT_TRUE(Called(FallCall("396 0 0 -2 0 0 1")));
      EXPECT_EQ(Count("Tarvek_StartDeath"), 0u);
      EXPECT_EQ(v->b_Descending, 1);
      EXPECT_FLOAT_EQ(v->f_FallStartZ, 2.4f);
      EXPECT_EQ(v->b_OrientAfterTakeOff, 0);
    }
  }
}

// Knocked off anything but a plain edge, the hero is put back from the edge
// found under it.
TEST_F(Holds, AKnockOffPlacesTheHeroBackFromTheEdgeBelow) {
  Edges({Seg{{-2, 0.1f, -1}, {2, 0.1f, -1}, {0, -1, 0}, 0x2}});
  struct Case {
    i32 hangFlags;
    float y;
  } cases[] = {{2, 0.1f - 0.5f}, {4096, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hangFlags);
    Place({0.3f, 0, 0});
    Vars()->i_Health = 50;
    Vars()->i_HangEdgeFlags = c.hangFlags;
    Tarvek_TakeHitAndFall(hero_, 1.0f);
    const MATH_tdst_Vector p = Pos();
    EXPECT_FLOAT_EQ(p.y, c.y);
    EXPECT_FLOAT_EQ(p.x, 0.3f);
    EXPECT_EQ(p.z, 0.0f);
  }
}

}  // namespace
}  // namespace modtest

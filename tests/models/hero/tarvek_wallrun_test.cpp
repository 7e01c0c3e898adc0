// The hero on a wall: the contact decides between a bounce, the run up and
// the run along; the run up ends at a hang point, a drop or a fall; the run
// along ends at drops, turns, corners and jumps. The hero at the origin
// looking along +y, the wall's reports staged by hand.
#include <cmath>

#include "ai/library/ai_ani.h"
#include "models/camera/camera/camera.h"
#include "models/companion/support_world.h"

namespace tarvek_wallrun_test {

namespace {

using supporttest::ExpectNear;
using supporttest::Heading;
using supporttest::V;

constexpr u32 kWallRunKey = 0xbb00001cu;

class WallRun : public supporttest::SupportWorld {
 protected:
  static constexpr u32 kCameraObject = 0xcc000403u;
  static constexpr u32 kCamModel = 0x6E0001B0u, kCamVars = 0x6E0001B1u, kCamInstance = 0x6E0001B2u;
  void SetUp() override {
    SupportWorld::SetUp();
    // The main camera under its key, with its own variables.
    extraFiles_.push_back({kCameraObject, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars cam;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(CAM_gst_MainModel, {}), &cam, &error)) << error;
      b.AddFile(kCamVars, aitool::VarsFile(cam));
      b.AddFile(kCamModel, aitool::ModelFile({{kCamVars, ".ova"}}));
      b.AddFile(kCamInstance, aitool::InstanceFile(kCamModel, 0));
    };
    LoadWith(kWallRunKey, MOD_Native<Tarvek_WallRun>);
    mainCamera_ = Object(AI_LoadUniverseInstance(kCamInstance));
    LOA_AddAddress(BIG_KeyToPos(kCameraObject), mainCamera_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    Vars()->i_Behaviour = 5;
    Vars()->i_SubState = 1051;
  }
  // The camera's two requests (the first, the second).
  std::pair<i32, i32> Requests() {
    const CAM_Main_tdst_Vars* cam = CAM_Main_Vars(mainCamera_->pst_Behaviour->pst_AIInstance.get());
    return cam ? std::pair<i32, i32>{cam->mi_RequestA, cam->mi_RequestB} : std::pair<i32, i32>{-1, -1};
  }
  OBJ_tdst_GameObject* mainCamera_ = nullptr;
  void Again() {
    TearDown();
    SetUp();
  }
  // The wall straight ahead (its normal toward the hero).
  void Wall(u32 flags = 0, V normal = {0, -1, 0}) { Report(128, normal, Surface(flags, 5)); }
  // A wall the probe's rays meet across y from 1 up to `top`.
  void SolidWall(float top) { Probed(Box({-3, 0.6f, -2}, {3, 2, top})); }
};

TEST_F(WallRun, AContactWithoutAWallFalls) {
  Frame();
  EXPECT_TRUE(Fell(59));
  EXPECT_EQ(Vars()->b_WallRunAllowed, 0);
  EXPECT_FALSE(Swept());
}

// Bounces: transitions 101 or 102 beyond 30 degrees either side, 88 between.
TEST_F(WallRun, ANoRunWallOrRecentSurface53Bounces) {
  struct Case {
    const char* name;
    u32 flags;
    float since53;
    float degrees;  // of the sight to the left of the wall's inward normal
    i32 transition;
  } cases[] = {
      {"flag 0x40000, turned left", 0x40000, 100, 40, 101},
      {"flag 0x40000, turned right", 0x40000, 100, -40, 102},
      {"flag 0x40000, nearly straight", 0x40000, 100, 20, 88},
      {"surface 53 1.9 s ago", 0, 1.9f, 0, 88},
      {"surface 53 1.9 s ago, turned right", 0, 1.9f, -31, 102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Place({0, 0, 0}, Heading(c.degrees));
    Stage(76);
    Vars()->f_Surface53Time = ENG_gf_GameTime - c.since53 + 0.02f;
    Wall(c.flags);
    Frame();
    EXPECT_TRUE(Fell());
    EXPECT_EQ(Action(), c.transition);
    EXPECT_EQ(TargetAction(), 59);
    EXPECT_EQ(Vars()->b_WallRunAllowed, 0);
    Again();
  }
  // Two seconds after surface 53 the run goes on.
  Vars()->f_Surface53Time = ENG_gf_GameTime - 2.0f + 0.02f;
  Vars()->b_WallRunUp = 1;
  Wall();
  Frame();
  EXPECT_EQ(Vars()->i_Behaviour, 5);
  EXPECT_EQ(Vars()->i_SubState, 1052);
}

TEST_F(WallRun, FacingTheWallWithinThirtyDegreesRunsUpElseAlong) {
  struct Case {
    float degrees;
    i32 subState, action;
  } cases[] = {{0, 1052, 77}, {29, 1052, 77}, {31, 1056, 93}, {-31, 1056, 94}, {60, 1056, 93}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    Place({0, 0, 0}, Heading(c.degrees));
    Vars()->b_WallRunUp = c.subState == 1052;
    Wall();
    Frame();
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(v->f_WallContactTime, ENG_gf_GameTime);
    ExpectNear(v->v_WallNormal, V{0, -1, 0});
    ExpectNear(v->v_WallNormalLast, V{0, 0, 0});
    EXPECT_TRUE(Swept());
    V extra;
    AI_EvalFunc_DYNGetExtraVector_C(hero_, &extra);
    ExpectNear(extra, V{0, 1, 0});
    if (c.subState == 1056) {
      // Along the wall at 6 m/s, tilted 0.707107 rad up from the wall line.
      const float len = std::sqrt(v->v_WallRunVelocity.x * v->v_WallRunVelocity.x +
                                  v->v_WallRunVelocity.y * v->v_WallRunVelocity.y +
                                  v->v_WallRunVelocity.z * v->v_WallRunVelocity.z);
      EXPECT_NEAR(len, 6.0f, 1e-4f);
      EXPECT_NEAR(v->v_WallRunVelocity.y, 0.0f, 1e-4f);
      EXPECT_NEAR(v->v_WallRunVelocity.z, 6.0f * std::sin(0.707107f), 1e-4f);
      EXPECT_GT(v->v_WallRunVelocity.x * Heading(c.degrees).x, 0.0f);
    } else {
      ExpectNear(Sight(), V{0, 1, 0});
    }
    Again();
  }
}

TEST_F(WallRun, ARunUpNeedsAWallReportFacingTheHero) {
  Vars()->b_WallRunUp = 1;
  Wall(0, Heading(-90));  // a wall beside the hero only
  Frame();
  EXPECT_TRUE(Fell(59));
}

TEST_F(WallRun, ActionEightyTwoAtTheContactHangsAtOnce) {
  Vars()->b_WallRunUp = 1;
  Stage(82);
  Wall();
  Frame();
  EXPECT_TRUE(Changed(modtest::kHangKey, 83, 7, 1071));
  EXPECT_FALSE(Swept());
}

// At the contact the hang point must lie less than 2 m above the hands'
// search point (one metre above the feet).
TEST_F(WallRun, AHangPointWithinTwoMetresAtTheContactIsTakenAtOnce) {
  for (float h : {1.95f, 2.05f}) {
    SCOPED_TRACE(h);
    Edges({{{-2, 0.6f, 1.0f + h}, {2, 0.6f, 1.0f + h}, {0, -1, 0}, 4}});
    Tarvek_tdst_Vars* v = Vars();
    v->b_WallRunUp = 1;
    v->b_WallRunAllowed = 1;
    Wall();
    Frame();
    if (h < 2.0f) {
      EXPECT_EQ(v->i_SubState, 1073);
      EXPECT_EQ(v->i_NbTransitions, 1);
      EXPECT_EQ(v->ao_StepFunction[0].get(), Function(modtest::kHangKey));
      EXPECT_EQ(v->b_WallRunAllowed, 0);
      EXPECT_FALSE(Swept());
    } else {
      EXPECT_EQ(v->i_SubState, 1052);
      EXPECT_EQ(Action(), 77);
    }
    Again();
  }
}

TEST_F(WallRun, ARunUpGrabsAHangPointWithinReachOfTheStart) {
  // A ledge 0.5 ahead: its height above the jump start (0.4 up, and off
  // the origin across) decides between the hang and the drop; its height
  // above the hero then decides the drop.
  const V start{0.8f, -0.9f, 0.4f};
  struct Case {
    float ledge, heroZ;
    bool hangs, drops;
  } cases[] = {{5.4f, 3.4f, true, false}, {5.6f, 4.5f, false, true}, {5.6f, 4.3f, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ledge);
    SolidWall(c.ledge);
    Edges({{{-2, 0.6f, c.ledge}, {2, 0.6f, c.ledge}, {0, -1, 0}, 4}});
    Place({0, 0, c.heroZ});
    Tarvek_tdst_Vars* v = Vars();
    v->v_JumpStartPos = start;
    v->i_SubState = 1052;
    Stage(77);
    Hold(5);
    Frame();
    if (c.hangs) {
      EXPECT_EQ(v->i_Behaviour, 7);
      EXPECT_EQ(v->i_SubState, 1073);
      EXPECT_EQ(v->ai_StepAction[0], v->i_HangIdleAction);
      EXPECT_EQ(v->af_TurnDuration[0], 0.4f);
    } else {
      EXPECT_EQ(v->i_SubState, c.drops ? 1054 : 1052);
      if (c.drops) EXPECT_EQ(v->f_WallDropTime, ENG_gf_GameTime);
    }
    Again();
  }
}

TEST_F(WallRun, TheRunUpFallsWithoutTheButtonOrTheWall) {
  struct Case {
    const char* name;
    bool button, wall;
    u32 flags;
    i32 subState;
  } cases[] = {
      {"button 5 released", false, true, 0, -1},
      {"no wall ahead", true, false, 0, -1},
      {"a wall that breaks a run up", true, true, 0x10000, -1},
      {"held against a plain wall", true, true, 0, 1052},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.wall) {
      OBJ_tdst_GameObject* w = Box({-3, 0.6f, -2}, {3, 2, 10});
      Probed(w);
      COL_GetCobSet(w)->dpst_Cobs[0]->pst_Surfaces->dst_Surfaces[0].ul_Flags = c.flags;
    }
    Vars()->i_SubState = 1052;
    Stage(77);
    if (c.button) Hold(5);
    Frame();
    if (c.subState < 0)
      EXPECT_TRUE(Fell(89));
    else
      EXPECT_EQ(Vars()->i_SubState, c.subState);
    Again();
  }
}

TEST_F(WallRun, TheRunUpFlipsBackOrDropsWhenItsActionEnds) {
  SolidWall(10);
  Tarvek_tdst_Vars* v = Vars();
  v->i_SubState = 1052;
  Stage(77);
  Hold(5);
  Press(0);
  Frame();
  EXPECT_TRUE(Changed(modtest::kInAirKey, 219, 4, 1043));
  EXPECT_EQ(v->i_JumpOffSide, 0);
  EXPECT_EQ(Requests(), (std::pair<i32, i32>{0, 0}));  // the flip back raises no camera request
  Again();

  SolidWall(10);
  v = Vars();
  v->i_SubState = 1052;
  Stage(77, 0, 0, true);
  Hold(5);
  Frame();
  EXPECT_EQ(v->i_SubState, 1054);
  EXPECT_EQ(Action(), 78);
  // The fall comes 0.2 s after the drop began.
  ClearCalls();
  Frame(0.15f);
  EXPECT_EQ(v->i_Behaviour, 5);
  Frame(0.06f);
  EXPECT_TRUE(Fell(78));
}

// Running along: the first frame faces along the wall.
class RunAlong : public WallRun {
 protected:
  void Start(float degrees = 45) {
    Place({0, 0, 0}, Heading(degrees));
    Tarvek_tdst_Vars* v = Vars();
    v->b_WallRunUp = 0;
    // Only its height counts: the start lies off the origin across.
    v->v_JumpStartPos = V{0.6f, -0.7f, 0.0f};
    Wall();
    Frame();
    ASSERT_EQ(v->i_SubState, 1056);
    Stage(93, 0, 2);
  }
};

TEST_F(RunAlong, TheFirstFrameAlongTheWallFacesAlongIt) {
  Start(45);
  Frame();
  Tarvek_tdst_Vars* v = Vars();
  ExpectNear(Sight(), V{-1, 0, 0});
  ExpectNear(v->v_WallNormalLast, V{0, -1, 0});
  ExpectNear(v->v_WallRunPrevSight, V{-1, 0, 0});
  EXPECT_EQ(v->i_SubState, 1056);
}

TEST_F(RunAlong, TheRunEndsBelowTheStartTurnedIntoTheWallOrAtACorner) {
  struct Case {
    const char* name;
    V position;
    V normal;  // of the wall on the second frame
    bool turnIn;
    i32 action, transition;
    u32 item = 2;
  } cases[] = {
      {"1.0 below the start", {0, 0, -1.0f}, {0, -1, 0}, false, 93, -1},
      {"more than 1.0 below the start", {0, 0, -1.01f}, {0, -1, 0}, false, 59, 97},
      {"more than 1.0 below, an item without flag 2", {0, 0, -1.01f}, {0, -1, 0}, false, 59, 98, 0},
      {"turned into the wall", {0, 0, 0}, {0, -1, 0}, true, 59, -1},
      {"a corner of 50 degrees", {0, 0, 0}, Heading(180 + 50), false, 93, -1},
      {"a corner of 70 degrees", {0, 0, 0}, Heading(180 + 70), false, 217, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(45);
    Frame();
    Stage(93, 0, c.item);
    ClearReports();
    Report(128, c.normal, Surface(0));
    Place(c.position, c.turnIn ? Heading(80) : Sight());
    Frame();
    Tarvek_tdst_Vars* v = Vars();
    if (c.action == 93) {
      EXPECT_EQ(v->i_SubState, 1056);
    } else if (c.action == 217) {
      EXPECT_TRUE(Changed(modtest::kInAirKey, 217, 4, 1043));
      EXPECT_EQ(v->i_JumpOffSide, 1);
    } else {
      EXPECT_TRUE(Fell());
      if (c.transition > 0) EXPECT_EQ(Action(), c.transition);
    }
    Again();
  }
}

TEST_F(RunAlong, AWallThatForbidsTheRunEndsItOnTheWay) {
  struct Case {
    u32 flags;
    i32 transition;  // -1: a plain fall
  } cases[] = {{0x40000, 101}, {0x20000, -1}, {0x10000, -1}, {0x8000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Start(45);
    Frame();
    ClearReports();
    Report(128, V{0, -1, 0}, Surface(c.flags));
    Frame();
    if (c.transition == 0) {
      EXPECT_EQ(Vars()->i_SubState, 1056);
    } else {
      EXPECT_TRUE(Fell());
      EXPECT_EQ(Action(), c.transition > 0 ? c.transition : 59);
    }
    Again();
  }
}

TEST_F(RunAlong, TheRunLoopFollowsTheStartAndTheJumpOffGoesByTheItem) {
  Start(45);
  Tarvek_tdst_Vars* v = Vars();
  v->b_WallRunAllowed = 1;
  Frame();
  EXPECT_EQ(Action(), 93);  // the button still held, not finished
  Stage(93, 0, 2, true);
  Frame();
  EXPECT_EQ(Action(), 95);
  Again();

  struct Case {
    u32 flags;
    i32 action, side;
  } cases[] = {{2, 107, 1}, {4, 108, 0}, {0, 93, -7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Start(45);
    v = Vars();
    v->i_JumpOffSide = -7;
    Stage(93, 0, c.flags);
    ASSERT_EQ(Requests(), (std::pair<i32, i32>{0, 0}));
    Press(0);
    Frame();
    // The jump off the wall raises the camera's second request.
    EXPECT_EQ(Requests(), (std::pair<i32, i32>{0, 1}));
    EXPECT_EQ(v->i_Behaviour, 4);
    EXPECT_EQ(v->i_SubState, 1043);
    EXPECT_EQ(Track2(), Function(modtest::kInAirKey));
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(v->i_JumpOffSide, c.side);
    Again();
  }
}

TEST_F(RunAlong, GroundEndsTheRunInMovement) {
  Start(45);
  Report(64, V{0, 0, 1});
  Frame();
  EXPECT_TRUE(BackToMovement());
}

}  // namespace
}  // namespace tarvek_wallrun_test

// The hero taking hold of columns, poles and ropes, dropping to hang from
// the edge under its feet or stopping before a big drop, stepping onto holds
// and beams, and finding the edge object at the grab point: real segments
// and boxes found by the world's detection lists and rays.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"
#include "models/hero/one_point_rope.h"
#include "models/hero/grab_world.h"
#include "modifiers/mdf/mdf_data.h"

namespace tarvek_grabs_test {

namespace {

using grabtest::ExpectNear;
using grabtest::V;
using modtest::Seg;

class Grab : public grabtest::GrabWorld {
 protected:
  // A column (flag 16) at (x, y) from z0 to z1, its side facing `side`.
  OBJ_tdst_GameObject* Column(float x, float y, float z0, float z1, V side, u32 flags = 16, u32 data = 0) {
    return Edges({{{x, y, z0}, {x, y, z1}, side, flags, data}});
  }
  i32 GrabColumn(i32 list = -2) {
    i32 out = -1;
    if (list == -2) {
      const V centre{0, 0, 0.8f};
      AI_EvalFunc_COLDetectSphereLocal_C(hero_, 0, &centre, 2.0f);
      list = 0;
    }
    Tarvek_TryGrabColumn(hero_, list, &out);
    return out;
  }
  i32 GrabPole(i32 list = -2) {
    i32 out = -1;
    if (list == -2) {
      const V centre{0, 0, 0.8f};
      AI_EvalFunc_COLDetectSphereLocal_C(hero_, 0, &centre, 2.0f);
      list = 0;
    }
    Tarvek_TryGrabColumnOrRope(hero_, list, &out);
    return out;
  }
  i32 Drop(i32 force = 0) {
    i32 out = -1;
    Tarvek_TryDropToHangOrGrab(hero_, force, &out);
    return out;
  }
  // Ground whose top lies at z (under y >= y0 only).
  void Ground(float z, float y0 = -5) { Box({-5, y0, z - 1}, {5, 5, z}); }
};

// ---------------------------------------------------------------------------
// Columns

// Near the top of a column 2.5 m long whose nearest point is 1 m above its
// bottom; the two side rays look 2 m down from 0.5 m on either side of the
// top.
TEST_F(Grab, AColumnCaughtNearItsTopNeedsRoomOnOneSide) {
  struct Case {
    const char* name;
    bool inFront, nearBlocked, farBlocked;
    i32 started, action;
    float h;
    float sideY, facingY;  // of the hold point's side and the facing, as multiples of the way to the column
  } cases[] = {
      {"in front, near side free", true, false, true, 1, 306, 0.5f, -1, 1},
      {"in front, near blocked, far free", true, true, false, 1, 295, 2.0f, 1, 1},
      {"in front, both blocked", true, true, true, 0, 0, 0, 0, 0},
      {"behind, near side free", false, false, true, 1, 295, 2.0f, -1, -1},
      {"behind, near blocked, far free", false, true, false, 0, 0, 0, 0, 0},
      {"behind, both blocked", false, true, true, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float y = c.inFront ? 0.6f : -0.6f, way = c.inFront ? 1.0f : -1.0f;
    OBJ_tdst_GameObject* column = Column(0, y, -1, 1.5f, {0, -way, 0});
    // Blocks low beside the top, under the near (toward the hero) and far
    // ray origins.
    Probe({});
    if (c.nearBlocked) Probe({Box({-0.1f, y - way * 0.5f - 0.1f, 0}, {0.1f, y - way * 0.5f + 0.1f, 0.4f})});
    if (c.farBlocked) Probe({Box({-0.1f, y + way * 0.5f - 0.1f, 0}, {0.1f, y + way * 0.5f + 0.1f, 0.4f})});
    ASSERT_EQ(GrabColumn(), c.started);
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(v->f_ColumnLength, 2.5f);  // measured before any refusal
    if (c.started) {
      const OrientStep s = StepOf(0);
      EXPECT_EQ(s.action, c.action);
      EXPECT_EQ(s.function, Function(grabtest::kColumnFn));
      if (c.action == 306) EXPECT_EQ(s.time, 0.2f);
      ExpectNear(s.position, V{0, y + way * c.sideY * 0.6f, -1 + c.h});
      ExpectNear(s.sight, V{0, way * c.facingY, 0});
      EXPECT_EQ(v->i_Behaviour, 9);
      EXPECT_EQ(v->i_SubState, 1093);
      EXPECT_EQ(v->o_InteractionObject.Get(), column);
    } else {
      EXPECT_EQ(v->i_Behaviour, 4);
    }
    Again();
  }
}

TEST_F(Grab, AColumnCaughtAtItsBottomHangsBelowItWithoutGround) {
  struct Case {
    const char* name;
    i32 behaviour;
    float bottom;  // of the column, below the hero's height
    bool ground;
    i32 action;
    float h;
  } cases[] = {
      {"falling, at the bottom, no ground", 5, 0.0f, false, 310, -1},
      {"falling, at the bottom, ground within 1 m", 5, 0.0f, true, 306, 0},
      {"falling, half a metre above the bottom, no ground", 5, 0.5f, false, 306, 0.5f},
      {"jumping, half a metre above the bottom, no ground", 4, 0.5f, false, 310, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vars()->i_Behaviour = c.behaviour;
    Column(0, 0.6f, -c.bottom, 3, {0, -1, 0});
    if (c.ground) Box({-0.3f, 0.3f, -c.bottom - 0.9f}, {0.3f, 0.9f, -c.bottom - 0.8f});
    ASSERT_EQ(GrabColumn(), 1);
    const OrientStep s = StepOf(0);
    EXPECT_EQ(s.action, c.action);
    EXPECT_EQ(s.time, 0.1f);
    EXPECT_NEAR(s.position.z, -c.bottom + c.h, 1e-6f);
    EXPECT_EQ(QueueEntries(), (std::vector<std::string>{"1 0.100000001 140 140"}));
    Again();
  }
}

TEST_F(Grab, TheColumnJustLeftIsNotTakenAgainInTheAir) {
  for (i32 behaviour : {4, 5}) {
    SCOPED_TRACE(behaviour);
    Vars()->i_Behaviour = behaviour;
    Vars()->o_InteractionObject.Set(Column(0, 0.6f, -1, 3, {0, -1, 0}));
    EXPECT_EQ(GrabColumn(), behaviour == 4 ? 0 : 1);
    Again();
  }
  for (i32 behaviour : {4, 5}) {
    SCOPED_TRACE(behaviour);
    Vars()->i_Behaviour = behaviour;
    Vars()->o_InteractionObject.Set(Edges({{{0, 0.6f, -1}, {0, 0.6f, 3}, {0, -1, 0}, 32}}));
    EXPECT_EQ(GrabPole(), 0);
    Again();
  }
}

TEST_F(Grab, AColumnGrabCommitsTheHeroToTheColumn) {
  OBJ_tdst_GameObject* column = Column(0, 0.6f, -1, 3, {0, -1, 0}, 16, 77);
  hero_->pst_Behaviour->pst_Sound = static_cast<OBJ_tdst_SoundData*>(MEM_AllocZeroed(sizeof(OBJ_tdst_SoundData)));
  AI_EvalFunc_DYNSetFlags_C(hero_, 0x40000000, 0);
  Tarvek_tdst_Vars* v = Vars();
  v->o_ClimbSupport.Set(column);
  v->i_ClimbSurfaceKind = 2;
  ASSERT_EQ(GrabColumn(), 1);
  EXPECT_EQ(v->i_Behaviour, 9);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), column);
  EXPECT_EQ(hero_->pst_Behaviour->pst_Sound->ul_Last, 77u);
  EXPECT_EQ(AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000, 0);
  EXPECT_EQ(v->o_ClimbSupport.ul_Word, 0u);
  EXPECT_EQ(v->i_ClimbSurfaceKind, 0);
  EXPECT_EQ(StepOf(0).function, Function(grabtest::kColumnFn));
  EXPECT_EQ(StepOf(0).endAction, -2);
  EXPECT_EQ(StepOf(0).fit, 0);
  // The orient step has begun.
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(grabtest::kOrientFn));
}

TEST_F(Grab, AColumnFromTheGroundNeedsTheStickOrAFreshJumpTowardIt) {
  struct Case {
    const char* name;
    V at;
    float stick, stickAngle;
    bool jump;
    i32 started;
    float top = 3;
    i32 action = 305;
  } cases[] = {
      {"stick toward it", {0, 0.6f, 0}, 0.5f, 0, false, 1},
      {"stick at rest", {0, 0.6f, 0}, 0.2f, 0, false, 0},
      {"stick turned away", {0, 0.6f, 0}, 0.5f, 0.8f, false, 0},
      {"column 50 degrees aside", {0.72f, 0.6f, 0}, 0.5f, 0, false, 0},
      {"a jump at it 50 degrees aside", {0.72f, 0.6f, 0}, 0, 0, true, 1},
      {"a jump at it 85 degrees aside", {1.2f, 0.1f, 0}, 0, 0, true, 0},
      // Near the top (2.5 long, 1 up): taken 0.5 below the top from its far side.
      {"a short column", {0, 0.6f, 0}, 0.5f, 0, false, 1, 1.5f, 295},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 3;
    v->f_MoveStickRatio = c.stick;
    v->f_MoveStickAngle = c.stickAngle;
    Column(c.at.x, c.at.y, -1, c.top, {0, -1, 0});
    if (c.jump) {
      INO_gul_Buttons = 1;
      PressedWithin(0, 0.0f);
    }
    EXPECT_EQ(GrabColumn(), c.started);
    if (c.started) {
      EXPECT_EQ(StepOf(0).action, c.action);
    }
    if (c.action == 295) {
      EXPECT_NEAR(StepOf(0).position.z, c.top - 0.5f, 1e-5f);
      EXPECT_GT(StepOf(0).position.y, c.at.y);
    }
    Again();
  }
}

// ---------------------------------------------------------------------------
// Poles and ropes

TEST_F(Grab, APoleIsTakenBySideAndHeight) {
  struct Case {
    const char* name;
    i32 behaviour;
    float bottom, top;
    i32 action;
    float h;
  } cases[] = {
      {"from the ground", 3, -1, 3, 226, 1.5f},
      {"from the ground near its top", 3, -1, 0.5f, 226, 1.0f},
      {"in the air", 4, -1, 3, 248, 1.0f},
      {"in the air near its bottom", 4, -0.4f, 3, 248, 0.0f},
      {"in the air near its top", 4, -1, 0.5f, 248, -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vars()->i_Behaviour = c.behaviour;
    // Off the hero's line on both axes, so the hold point is no copy of
    // the hero's place.
    OBJ_tdst_GameObject* pole = Edges({{{0.3f, 0.7f, c.bottom}, {0.3f, 0.7f, c.top}, {0, -1, 0}, 32}});
    ASSERT_EQ(GrabPole(), 1);
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(v->i_Behaviour, 9);
    EXPECT_EQ(v->i_SubState, 1091);
    EXPECT_EQ(v->o_InteractionObject.Get(), pole);
    EXPECT_FLOAT_EQ(v->f_ColumnLength, c.top - c.bottom);
    const OrientStep s = StepOf(0);
    EXPECT_EQ(s.action, c.action);
    EXPECT_EQ(s.function, Function(grabtest::kPoleOrRopeFn));
    // The facing toward the pole snapped to the object's axes; the hold
    // point 0.6 back from the pole's line.
    ExpectNear(v->v_ClimbFacing, V{0, 1, 0});
    ExpectNear(s.position, V{0.3f, 0.1f, c.bottom + c.h}, 1e-5f);
    EXPECT_EQ(v->i_ClimbType, 32);
    EXPECT_EQ(QueueEntries().size(), c.behaviour == 4 ? 1u : 0u);
    Again();
  }
}

TEST_F(Grab, APoleFromTheGroundMustLieWithinFortyFiveDegreesOfTheSight) {
  for (float x : {0.59f, 0.61f}) {
    SCOPED_TRACE(x);
    Vars()->i_Behaviour = 3;
    Edges({{{x, 0.6f, -1}, {x, 0.6f, 3}, {0, -1, 0}, 32}});
    EXPECT_EQ(GrabPole(), x < 0.6f ? 1 : 0);
    Again();
  }
}

TEST_F(Grab, ARopeWithoutARopeModifierCannotBeGrabbed) {
  for (i32 behaviour : {3, 4}) {
    SCOPED_TRACE(behaviour);
    Vars()->i_Behaviour = behaviour;
    Edges({{{0, 0.6f, -1}, {0, 0.6f, 3}, {0, -1, 0}, 64}});
    EXPECT_EQ(GrabPole(), 0);
    EXPECT_EQ(Vars()->i_Behaviour, behaviour);
    Again();
  }
}

// ---------------------------------------------------------------------------
// The edge under the feet

// The hero at the origin looking along +y over an edge 0.1 ahead; the ground
// beyond lies `drop` below.
class DropEdge : public Grab {
 protected:
  void EdgeAhead(float drop, u32 flags = 4) {
    Edges({{{-2, 0.1f, 0}, {2, 0.1f, 0}, {0, 1, 0}, flags}});
    Ground(-drop, 0.2f);
  }
};

TEST_F(DropEdge, TheDropDecidesBetweenStoppingHangingAndNothing) {
  struct Case {
    const char* name;
    float drop;
    i32 force, moveSpeed, current;
    bool blocker;
    i32 started;
    i32 result;  // 20 stop, 115 hang, 116 deep hang
  } cases[] = {
      {"a drop of 3.1 stops", 3.1f, 0, 0, 0, false, 1, 20},
      {"a drop of 3.09 is nothing", 3.09f, 0, 0, 0, false, 0, 0},
      {"forced over 3.1 hangs", 3.1f, 1, 0, 0, false, 1, 115},
      {"forced over 3.09 is nothing", 3.09f, 1, 0, 0, false, 0, 0},
      {"walking over 3.1 hangs", 3.1f, 0, 1, 0, false, 1, 115},
      {"something where it would stop: hangs", 3.1f, 0, 0, 0, true, 1, 115},
      {"running over 8.75 drops deep", 8.75f, 0, 2, 0, false, 1, 116},
      {"running over 8.7 is nothing", 8.7f, 0, 2, 0, false, 0, 0},
      {"from action 42 over 3.1 drops deep", 3.1f, 0, 0, 42, false, 1, 116},
      {"from action 60 over 3.09 is nothing", 3.09f, 1, 0, 60, false, 0, 0},
      {"nothing below counts as 100", 0, 0, 2, 0, false, 1, 116},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 3;
    v->i_MoveSpeed = c.moveSpeed;
    v->i_CurrentAction = c.current;
    if (c.drop > 0)
      EdgeAhead(c.drop);
    else
      Edges({{{-2, 0.1f, 0}, {2, 0.1f, 0}, {0, 1, 0}, 4}});
    if (c.blocker) Box({-0.2f, -0.45f, 0.4f}, {0.2f, -0.05f, 0.8f});
    ASSERT_EQ(Drop(c.force), c.started);
    if (c.result == 20) {
      EXPECT_EQ(Action(), 20);
      EXPECT_EQ(v->i_MoveSpeed, 0);
      EXPECT_EQ(v->i_PrevMoveMode, -2);
      ExpectNear(v->v_RefSight, V{0, 1, 0});
      ExpectNear(v->v_TurnToSight, V{0, 1, 0});
      ExpectNear(Sight(), V{0, 1, 0});
      EXPECT_EQ(v->i_Behaviour, 3);
    } else if (c.result) {
      EXPECT_EQ(v->i_Behaviour, 7);
      EXPECT_EQ(v->i_SubState, 1073);
      const OrientStep s = StepOf(0);
      EXPECT_EQ(s.action, c.result);
      EXPECT_EQ(s.function, Function(grabtest::kHangFn));
      // Turned round at once; the hang point 0.5 beyond the edge, facing it.
      ExpectNear(Sight(), V{0, -1, 0});
      ExpectNear(s.sight, V{0, -1, 0});
      ExpectNear(s.position, V{0, 0.6f, 0});
      EXPECT_EQ(v->f_HangEntryTime, 100.0f);
      if (c.result == 116) EXPECT_EQ(s.time, 0.266f);
    } else {
      EXPECT_EQ(v->i_Behaviour, 3);
    }
    Again();
  }
}

// Over a drop above 2.5 m, a lower edge in front near the ground below
// makes it count as 10 m: a running hero then drops to hang from it.
TEST_F(DropEdge, ALowerEdgeUnderTheDropCountsItAsTenMetres) {
  struct Case {
    const char* name;
    float x, dz;
    u32 flags;
    i32 started;
  } cases[] = {
      {"none", 0, 0, 0, 0},
      {"a lower edge below", 0, 0, 0x2, 1},
      {"one of flags 0x10000", 0, 0, 0x10000, 1},
      {"a lower edge 0.39 aside", 0.39f, 0, 0x2, 1},
      {"a lower edge 0.41 aside", 0.41f, 0, 0x2, 0},
      {"a lower edge 0.41 aside the other way", -0.41f, 0, 0x2, 0},
      {"a lower edge 0.6 above the ground", 0, 0.6f, 0x2, 0},
      {"a segment of another kind", 0, 0, 0x4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vars()->i_MoveSpeed = 2;
    EdgeAhead(5.0f);
    if (c.flags) Edges({{{c.x, 0.3f, -5 + c.dz}, {c.x, 0.8f, -5 + c.dz}, {0, -1, 0}, c.flags}});
    EXPECT_EQ(Drop(), c.started);
    if (c.started) EXPECT_EQ(StepOf(0).action, 116);
    Again();
  }
}

TEST_F(DropEdge, ADeepDropEndsInTheHangActionOfTheEdgeFlags) {
  struct Case {
    u32 flags;
    i32 endAction;
  } cases[] = {{0x8004, 163}, {0x10000, 163}, {0x1, 132}, {0x4, 162}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Vars()->i_CurrentAction = 42;
    EdgeAhead(3.1f, c.flags);
    ASSERT_EQ(Drop(), 1);
    EXPECT_EQ(StepOf(0).action, 116);
    EXPECT_EQ(StepOf(0).endAction, c.endAction);
    // Hang type 1 for flags with a bit of 3.
    EXPECT_EQ(Vars()->i_EdgeKind, (c.flags & 3) ? 1 : 2);
    Again();
  }
}

TEST_F(DropEdge, TheEdgeMustBeUnderTheFeetAndAheadAndTheWayOverFree) {
  struct Case {
    const char* name;
    float edgeY;
    V sight;
    bool wall;
    i32 force;
    i32 started;
  } cases[] = {
      {"0.14 ahead", 0.14f, {0, 1, 0}, false, 0, 1},
      {"0.16 ahead", 0.16f, {0, 1, 0}, false, 0, 0},
      {"0.16 ahead, forced", 0.16f, {0, 1, 0}, false, 1, 1},
      {"facing away", 0.1f, {0, -1, 0}, false, 1, 0},
      {"a wall over the edge", 0.1f, {0, 1, 0}, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place({0, 0, 0}, c.sight);
    Edges({{{-2, c.edgeY, 0}, {2, c.edgeY, 0}, {0, 1, 0}, 4}});
    Ground(-5, 0.3f);
    if (c.wall) Box({-1, 0.3f, 0.2f}, {1, 0.5f, 1.0f});
    EXPECT_EQ(Drop(c.force), c.started);
    Again();
  }
}

TEST_F(DropEdge, FromAHoldTheHeroDropsToHangFacingTheOtherWay) {
  Vars()->i_Behaviour = 8;
  Edges({{{-2, 0.1f, 0}, {2, 0.1f, 0}, {0, -1, 0}, 4}});
  ASSERT_EQ(Drop(), 1);
  EXPECT_EQ(StepOf(0).action, 201);
  ExpectNear(StepOf(0).sight, V{0, -1, 0});
  // Not turned round at once.
  ExpectNear(Sight(), V{0, 1, 0});
  EXPECT_EQ(Vars()->i_Behaviour, 7);
}

// Whatever secondary action plays, a drop to hang stops it.
TEST_F(DropEdge, ADropToHangStopsTheSecondaryAction) {
  struct Case {
    const char* name;
    i32 secondary;
  } cases[] = {{"the climb's", 222}, {"the sheathe", 437}, {"the draw", 440}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ANI_LayerInit(hero_);
    KitAction(c.secondary, 0);
    Vars()->i_Behaviour = 3;
    Vars()->i_MoveSpeed = 1;
    EdgeAhead(3.1f);
    AI_EvalFunc_ANIPlaySecondaryAction_C(hero_, c.secondary);
    ASSERT_EQ(AI_EvalFunc_ANIGetSecondaryAction_C(hero_), c.secondary);
    ASSERT_EQ(Drop(), 1);
    EXPECT_EQ(StepOf(0).action, 115);
    EXPECT_EQ(AI_EvalFunc_ANIGetSecondaryAction_C(hero_), -1);
    Again();
  }
}

// ---------------------------------------------------------------------------
// Holds and beams in front

// Stepping onto a beam or a hold puts a drawn sword away with the sheathe
// (437); with the sword away no sheathe plays.
TEST_F(Grab, ABeamOrAHoldSheathesOnlyADrawnSword) {
  struct Case {
    const char* name;
    Seg segment;
    i32 drawn;
    i32 secondary;
  } cases[] = {
      {"a beam, sword drawn", {{0, 0.3f, 0}, {0, 4.3f, 0}, {1, 0, 0}, 0x80000}, 1, 437},
      {"a beam, sword away", {{0, 0.3f, 0}, {0, 4.3f, 0}, {1, 0, 0}, 0x80000}, 0, -1},
      {"a hold, sword drawn", {{0.3f, 0.3f, 0.5f}, {0.3f, 3, 0.5f}, {1, 0, 0}, 0x2}, 1, 437},
      {"a hold, sword away", {{0.3f, 0.3f, 0.5f}, {0.3f, 3, 0.5f}, {1, 0, 0}, 0x2}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ANI_LayerInit(hero_);
    KitAction(437, 0);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 3;
    v->f_StickRatio = 0.5f;
    v->b_SwordDrawn = c.drawn;
    Edges({c.segment});
    ASSERT_EQ(Drop(), 1);
    EXPECT_EQ(v->b_SwordDrawn, 0);
    EXPECT_EQ(AI_EvalFunc_ANIGetSecondaryAction_C(hero_), c.secondary);
    Again();
  }
}

TEST_F(Grab, ABeamAheadWithinEightyDegreesIsSteppedOn) {
  struct Case {
    float degrees;
    i32 started;
  } cases[] = {{0, 1}, {79, 1}, {81, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 3;
    v->f_StickRatio = 0.5f;
    const float a = c.degrees * 3.14159265f / 180.0f;
    const V e0{0, 0.3f, 0}, u{std::sin(a), std::cos(a), 0};
    Edges({{e0, {e0.x + 4 * u.x, e0.y + 4 * u.y, 0}, {1, 0, 0}, 0x80000}});
    ASSERT_EQ(Drop(), c.started);
    if (c.started) {
      EXPECT_EQ(v->i_Behaviour, 15);
      EXPECT_EQ(v->i_SubState, 1501);
      EXPECT_EQ(v->i_MoveSpeed, 323);
      EXPECT_EQ(v->f_IdleTimerStart, 100.0f);
      const OrientStep s = StepOf(0);
      EXPECT_EQ(s.action, 328);
      EXPECT_EQ(s.endAction, 323);
      EXPECT_EQ(s.time, 0.7f);
      EXPECT_EQ(s.function, Function(grabtest::kBarFn));
      ExpectNear(s.sight, u);
      // The hero's place on the beam, 0.75 in from its start.
      ExpectNear(s.position, V{e0.x + 0.75f * u.x, e0.y + 0.75f * u.y, 0});
    }
    Again();
  }
}

TEST_F(Grab, AHoldIsTakenFromTheSideItFaces) {
  struct Case {
    V direction;
    i32 action, side;
  } cases[] = {{{1, 0, 0}, 202, 198}, {{-1, 0, 0}, 203, 197}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 3;
    v->f_StickRatio = 0.25f;
    Edges({{{0.3f, 0.3f, 0.5f}, {0.3f, 3, 0.5f}, c.direction, 0x2}});
    ASSERT_EQ(Drop(), 1);
    EXPECT_EQ(v->i_Behaviour, 8);
    EXPECT_EQ(v->i_SubState, 1081);
    EXPECT_EQ(v->i_MoveSpeed, c.side);
    const OrientStep s = StepOf(0);
    EXPECT_EQ(s.action, c.action);
    EXPECT_EQ(s.time, 0.6f);
    EXPECT_EQ(s.function, Function(grabtest::kHoldFn));
    ExpectNear(s.position, V{0.3f, 0.3f, 0.5f});
    Again();
  }
  // With the stick at rest, or from a hold, nothing is taken.
  for (auto [behaviour, stick] : {std::pair{3, 0.24f}, std::pair{8, 1.0f}}) {
    SCOPED_TRACE(behaviour);
    Vars()->i_Behaviour = behaviour;
    Vars()->f_StickRatio = stick;
    Edges({{{0.3f, 0.3f, 0.5f}, {0.3f, 3, 0.5f}, {1, 0, 0}, 0x2}});
    EXPECT_EQ(Drop(), 0);
    EXPECT_EQ(Vars()->i_Behaviour, behaviour);
    Again();
  }
}

// ---------------------------------------------------------------------------
// The edge object at the grab point

TEST_F(Grab, TheEdgeObjectIsFoundOnlyThroughTheGrabPoint) {
  struct Case {
    float dz;
    bool found;
  } cases[] = {{0, true}, {0.09f, true}, {0.11f, false}, {0.3f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dz);
    OBJ_tdst_GameObject* edge = Edges({{{-2, 4, 2}, {2, 4, 2}, {0, -1, 0}, 0x4}});
    Vars()->v_EdgeGrabPoint = V{1, 4, 2 + c.dz};
    OBJ_tdst_GameObject* out = hero_;
    Tarvek_GetEdgeObjectAtGrabPoint(hero_, &out);
    EXPECT_EQ(out, c.found ? edge : nullptr);
    Again();
  }
  // A segment that is not catchable is not an edge.
  Edges({{{-2, 4, 2}, {2, 4, 2}, {0, -1, 0}, 0x10}});
  Vars()->v_EdgeGrabPoint = V{1, 4, 2};
  OBJ_tdst_GameObject* out = hero_;
  Tarvek_GetEdgeObjectAtGrabPoint(hero_, &out);
  EXPECT_EQ(out, nullptr);
}

}  // namespace

}  // namespace tarvek_grabs_test

namespace tarvek_grabs_test {
namespace {

// Segment ends come from data: a column, pole, edge, hold or jump target
// with an end that is not a number is never taken.
TEST_F(Grab, ASegmentEndThatIsNotANumberIsNeverTaken) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Seg seg;
    i32 behaviour;
    std::function<i32()> grab;
  } cases[] = {
      {"a column", {{0, 0.6f, -1}, {0, 0.6f, inf}, {0, -1, 0}, 16}, 4, [this] { return GrabColumn(); }},
      {"a pole", {{0, 0.6f, -1}, {0, 0.6f, inf}, {0, -1, 0}, 32}, 4, [this] { return GrabPole(); }},
      {"an edge under the feet", {{-2, 0.1f, 0}, {inf, 0.1f, 0}, {0, 1, 0}, 4}, 3, [this] { return Drop(1); }},
      {"a hold", {{0.3f, 0.3f, 0.5f}, {0.3f, inf, 0.5f}, {1, 0, 0}, 0x2}, 3, [this] { return Drop(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = c.behaviour;
    v->f_StickRatio = 0.5f;
    Edges({c.seg});
    EXPECT_EQ(c.grab(), 0);
    EXPECT_EQ(v->i_Behaviour, c.behaviour);
    EXPECT_TRUE(std::isfinite(Sight().x) && std::isfinite(Sight().y));
    Again();
  }
  // Nor a jump target.
  Tarvek_tdst_Vars* v = Vars();
  v->f_JumpMaxDist = 3.0f;
  v->mf_EdgeScanRange = 6.0f;
  Edges({{{-2, 2, 0.3f}, {inf, 2, 0.3f}, {0, -1, 0}, 4}});
  {
    MOD_ProcFrame frame(hero_);
    Tarvek_ScanEdgeTarget();
  }
  ExpectNear(v->v_JumpTarget, V{0, 3, 0});
}

}  // namespace
}  // namespace tarvek_grabs_test

namespace tarvek_grabs_test {
namespace {

// A rope: a segment of flags 64 whose initial father holds a rope modifier
// (type 20) with a point that follows the segment and holds `attached`.
class RopeGrab : public Grab {
 protected:
  void TearDown() override {
    if (holder_) holder_->pst_Behaviour->pst_Modifiers = nullptr;
    if (segment_) {
      segment_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy;
      segment_->pst_Body->pst_Hierarchy = nullptr;
    }
    if (hero_) AI_EvalFunc_OBJDetachFather_C(hero_);
    for (void* p : blocks_) MEM_Free(p);
    blocks_.clear();
    holder_ = segment_ = nullptr;
    Grab::TearDown();
  }
  template <class T>
  T* Block() {
    blocks_.push_back(MEM_AllocZeroed(sizeof(T)));
    return static_cast<T*>(blocks_.back());
  }
  // The rope's segment; attached: the object its rope point holds (none:
  // a segment object without a rope).
  OBJ_tdst_GameObject* Rope(OBJ_tdst_GameObject* attached) {
    segment_ = Edges({{{0, 0.6f, -1}, {0, 0.6f, 3}, {0, -1, 0}, 64}});
    if (!attached) return segment_;
    holder_ = Loose();
    ropetest::OnePointRope(holder_, segment_, MDF_C_RopePoint_Attached, attached, 0.5f, &blocks_);
    return segment_;
  }
  OBJ_tdst_GameObject* holder_ = nullptr;
  OBJ_tdst_GameObject* segment_ = nullptr;
  std::vector<void*> blocks_;
};

TEST_F(RopeGrab, ARopeIsHeldThroughTheObjectOfItsRopePoint) {
  struct Case {
    const char* name;
    i32 behaviour;
    V sight, speed;
    i32 action;
    i32 swing;
  } cases[] = {
      {"from the ground", 3, {0, 1, 0}, {0, 0, 0}, 251, 0},
      {"in the air at 1 m/s across", 4, {1, 0.2f, 0}, {0, 1.0f, 3}, 263, 0},
      {"in the air faster than 1 m/s across", 4, {1, 0.2f, 0}, {0.6f, 0.9f, 0}, 263, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place({0, 0, 0}, c.sight);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = c.behaviour;
    Speed(c.speed);
    OBJ_tdst_GameObject* attached = Loose();
    Rope(attached);
    ASSERT_EQ(GrabPole(), 1);
    EXPECT_EQ(v->i_Behaviour, 9);
    EXPECT_EQ(v->i_SubState, 1092);
    EXPECT_EQ(v->o_InteractionObject.Get(), attached);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), attached);
    EXPECT_EQ(v->b_GrabWithSwing, c.swing);
    EXPECT_EQ(v->i_ClimbType, 64);
    ExpectNear(v->v_GrabSpeed, c.speed);
    const OrientStep s = StepOf(0);
    EXPECT_EQ(s.action, c.action);
    EXPECT_EQ(s.function, Function(grabtest::kPoleOrRopeFn));
    // The rope faces the hero's sight snapped to the held object's axes,
    // and the hands hold the rope's line itself.
    const V facing = c.sight.x > 0.5f ? V{1, 0, 0} : V{0, 1, 0};
    ExpectNear(v->v_ClimbFacing, facing);
    ExpectNear(s.sight, facing);
    ExpectNear(s.position, V{0, 0.6f, 0});
    Again();
  }
}

TEST_F(RopeGrab, ARopeWithoutItsRopePointOrHeldAlreadyIsNotTaken) {
  // A rope segment whose object has no rope modifier.
  Rope(nullptr);
  EXPECT_EQ(GrabPole(), 0);
  Again();
  // The object its point holds is the one held already.
  OBJ_tdst_GameObject* attached = Loose();
  Rope(attached);
  Vars()->o_InteractionObject.Set(attached);
  EXPECT_EQ(GrabPole(), 0);
  EXPECT_EQ(Vars()->i_Behaviour, 4);
}

}  // namespace
}  // namespace tarvek_grabs_test

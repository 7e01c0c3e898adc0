// The hero's edge reactions on the edge world (real detection lists and
// rays): falling off when the ground under its four probe points is gone,
// stopping at an edge, the push away from a blocker and the climb onto an
// edge by its height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "collision/col/broad_phase.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "collision/dyn/dyn.h"
#include "engine/act/act.h"
#include "engine/ani/ani.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/hero_hub.h"
#include "platform/pending_trace.h"
#include "models/hero/tarvek_edge_world.h"

namespace tarvek_edge_reactions_test {

namespace {

using edgetest::V;
constexpr i32 kSwept = static_cast<i32>(0x40000000u);

class EdgeReactions : public herohub::WithHub<edgetest::EdgeWorld> {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    EdgeWorld::AddFiles(b);
    herohub::WriteModels(b);
  }
  void SetUp() override {
    EdgeWorld::SetUp();
    MakeHub();
    s_ioType = 0;
    s_calls.clear();
    PLAT_gpfn_PendingListener = &Listen;
    // An action kit of empty slots: playing one records its index.
    hero_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!hero_->pst_Body->pst_VisualOrAnim) hero_->pst_Body->pst_VisualOrAnim = ANI_Create();
    kit_ = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * ACT_kEmptyKitSlots));
    kit_->uw_NbActions = ACT_kEmptyKitSlots;
    kit_->uw_RefCount = 1;
    OBJ_pst_GetAnim(hero_)->pst_ActionKit = kit_;
    hero_->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
    COL_CreateDetectionList(hero_);
    Place({0, 0, 0}, {0, 1, 0});
    Vars()->i_Behaviour = 3;
    Vars()->i_SubState = 1031;
  }
  void TearDown() override {
    PLAT_gpfn_PendingListener = nullptr;
    TearDownRecords();
    OBJ_pst_GetAnim(hero_)->pst_ActionKit = nullptr;
    MEM_Free(kit_);
    EdgeWorld::TearDown();
  }
  // The type under which the hub registers the next edge's object (0: not
  // registered).
  inline static i32 s_ioType = 0;
  inline static std::vector<std::string> s_calls;
  static bool Listen(const char* line, double*) {
    s_calls.emplace_back(line);
    return false;
  }

  void Place(V p, V sight) {
    OBJ_pst_GetAbsoluteMatrix(hero_)->T = p;
    const V up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(hero_, &sight, &up);
  }
  // Ground (a box with its top at z) the hero's rays meet, under the world
  // rectangle [x0, x1] x [y0, y1].
  void Ground(float z, float x0 = -5, float x1 = 5, float y0 = -5, float y1 = 5) {
    OBJ_tdst_GameObject* o = Box(V{0, 0, 0}, V{x0, y0, z - 1}, V{x1, y1, z});
    COL_CreateDetectionList(o);
    COL_BroadPhaseAddPair(hero_, o);
  }
  V Speed() {
    V s;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &s);
    return s;
  }
  void SetSpeed(V s) { AI_EvalFunc_DYNSetSpeed_C(hero_, &s); }
  V Sight() {
    V s;
    AI_EvalFunc_OBJGetSight_C(hero_, &s);
    return s;
  }
  i32 Action() { return AI_EvalFunc_ACTGetAction_C(hero_); }
  void SetAction(i32 a) {
    AI_EvalFunc_ACTSetAction_C(hero_, a);
    Vars()->i_CurrentAction = a;
  }
  // The current item's second flag word (the "next item" flags), on an
  // action record of one item.
  void SetNextItemFlags(u16 flags) {
    auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(sizeof(ACT_tdst_Action) + sizeof(ACT_tdst_ActionItem)));
    act->uc_NbItems = 1;
    act->uc_LoopItem = 255;
    act->ast_Items[0].f_Frequency = 60.0f;
    act->ast_Items[0].uc_Repeat = 1;
    act->ast_Items[0].uw_CustomFlags = flags;
    OBJ_pst_GetAnim(hero_)->pst_CurrentAction = act;
    OBJ_pst_GetAnim(hero_)->uc_CurrentItem = 0;
    records_.push_back(act);
  }
  void TearDownRecords() {
    OBJ_pst_GetAnim(hero_)->pst_CurrentAction = nullptr;
    for (void* p : records_) MEM_Free(p);
    records_.clear();
  }
  std::vector<void*> records_;

  i32 FallOff(i32 chosen) {
    i32 out = -1;
    Tarvek_CheckFallOff(hero_, chosen, &out);
    return out;
  }

  ACT_tdst_ActionKit* kit_ = nullptr;
};

// ---------------------------------------------------------------------------
// Falling off.

TEST_F(EdgeReactions, GroundWithinAFifthOfAMetreUnderAnyProbePointKeepsTheHero) {
  struct Case {
    const char* what;
    float z;
    float y0, y1;  // the ground's extent along the sight
    i32 chosen;
    i32 out, action;
  } cases[] = {
      {"0.19 below all", -0.19f, -5, 5, 0, 0, 1},
      {"0.19 below the point behind only", -0.19f, -0.3f, -0.1f, 0, 0, 1},
      {"0.2 below all", -0.2f, -5, 5, 0, 1, 69},
      {"chosen, the last ray hit", -0.2f, -5, 5, 1, 1, 70},
      {"chosen, ground at the rays' reach", -1.45f, -5, 5, 1, 1, 70},
      {"chosen, ground past the rays' reach", -1.55f, -5, 5, 1, 1, 69},  // 2 m down from 0.5 m up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    Vars()->i_Behaviour = 3;
    SetAction(1);
    Ground(c.z, -0.1f, 0.1f, c.y0, c.y1);
    EXPECT_EQ(FallOff(c.chosen), c.out);
    EXPECT_EQ(Action(), c.action);
    EXPECT_EQ(Vars()->i_Behaviour, c.out ? 4 : 3);
  }
}

TEST_F(EdgeReactions, AFallOffKeepsAction396AndGivesNoTransitionInTheAir) {
  SetAction(396);
  EXPECT_EQ(FallOff(1), 1);
  EXPECT_EQ(Action(), 396);
  EXPECT_EQ(Vars()->i_SubState, 1042);
  Vars()->i_Behaviour = 4;
  Vars()->i_SubState = 1043;
  SetAction(1);
  EXPECT_EQ(FallOff(1), 1);
  EXPECT_EQ(Action(), 1);
  EXPECT_EQ(Vars()->i_SubState, 1043);
}

// The push never makes the speed longer than 5 or its z above 1; a run
// damps it and lets the forces slow the hero.
TEST_F(EdgeReactions, TheFallOffPushIsBounded) {
  struct Case {
    V speed;
    i32 moveSpeed;
    V after;
  } cases[] = {
      {{0, 0, 0}, 0, {0, 0.2f, 0}},
      {{0, 10, 0}, 0, {0, 5, 0}},
      {{0, 0, 3}, 0, {0, 0.2f, 1}},
      {{0, 1, 0}, 2, {0, 1.2f * 0.7f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed.y + c.speed.z);
    Vars()->i_Behaviour = 4;  // in the air: no fall transition of its own
    Vars()->i_MoveSpeed = c.moveSpeed;
    AI_EvalFunc_DYNSetFlags_C(hero_, kSwept, 0);
    SetSpeed(c.speed);
    ASSERT_EQ(FallOff(0), 1);
    EXPECT_NEAR(Speed().y, c.after.y, 1e-5f);
    EXPECT_NEAR(Speed().z, c.after.z, 1e-5f);
    EXPECT_LE(std::sqrt(Speed().x * Speed().x + Speed().y * Speed().y + Speed().z * Speed().z), 5.0f + 1e-5f);
    EXPECT_EQ((AI_EvalFunc_DYNGetFlags_C(hero_) & kSwept) == 0, c.moveSpeed == 2);
  }
}

// ---------------------------------------------------------------------------
// Stopping at an edge.

TEST_F(EdgeReactions, TheMovingStopFacesTheEdgeAndFallsWithTheStopAction) {
  struct Case {
    i32 current;
    u16 nextFlags;
    u32 flags;
    bool wall;
    i32 out, transition;
  } cases[] = {
      {1, 0, 1, false, 1, 73},
      {1, 0x1000, 1, false, 1, 74},    // the next item moves the hero
      {391, 0x1000, 1, false, 1, 73},  // unless the action is 391 or 394
      {394, 0x1000, 1, false, 1, 73},
      {1, 0, 1, true, 0, 0},     // a wall facing the edge's direction
      {1, 0, 0x2, true, 1, 73},  // unless the edge needs no wall check
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.flags) + " " + std::to_string(c.wall));
    Clear();
    World()->l_NbReports = 0;
    Vars()->i_Behaviour = 3;
    Vars()->b_FallCryPlayed = 1;
    Vars()->v_TurnToSight = V{0, 1, 0};
    SetAction(c.current);
    SetNextItemFlags(c.nextFlags);
    SetSpeed({0, 3, 0});
    Edge(0.3f, 0.0f, c.flags);  // facing (0, 1, 0)
    if (c.wall) {
      Touch(0, Loose());
      World()->dst_Reports[0].st_Normal = V{0, 1, 0};
    }
    i32 out = -1;
    Tarvek_TryStopAtEdgeMoving(hero_, &out);
    EXPECT_EQ(out, c.out);
    if (!c.out) {
      EXPECT_EQ(Vars()->b_FallCryPlayed, 1);
      continue;
    }
    // The forced stop action through its transition action.
    EXPECT_EQ(OBJ_pst_GetAnim(hero_)->uw_CurrentAction, c.transition);
    EXPECT_EQ(Vars()->i_SubState, 1042);
    EXPECT_EQ(Vars()->b_FallCryPlayed, 0);
    EXPECT_EQ(Vars()->v_TurnToSight.y, 0.0f);
    EXPECT_EQ(Vars()->f_EdgeStopTime, ENG_gf_GameTime);
    EXPECT_EQ(Speed().y, 0.0f);
    EXPECT_NEAR(Sight().y, -1.0f, 1e-6f);  // its back to the edge
  }
}

TEST_F(EdgeReactions, NoEdgeWithinHalfAMetreNoStop) {
  Edge(0.7f, 0.0f, 1);
  i32 out = -1;
  Tarvek_TryStopAtEdgeMoving(hero_, &out);
  EXPECT_EQ(out, 0);
  Tarvek_TryStopAtEdge(hero_, &out);
  EXPECT_EQ(out, 0);
}

// Standing (the death sequence's stop): the same stop without the fall, swept
// collision off.
TEST_F(EdgeReactions, TheStandingStopKeepsTheBehaviourAndClearsSweptCollision) {
  AI_EvalFunc_DYNSetFlags_C(hero_, kSwept, 0);
  SetSpeed({0, 3, 0});
  Edge(0.3f, 0.0f, 1);
  i32 out = -1;
  Tarvek_TryStopAtEdge(hero_, &out);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(Vars()->i_Behaviour, 3);
  EXPECT_EQ(Action(), 73);
  EXPECT_EQ(AI_EvalFunc_DYNGetFlags_C(hero_) & kSwept, 0);
  EXPECT_EQ(Speed().y, 0.0f);
}

// On a sliding surface the hero turns its back to a random direction within
// 45 degrees of behind it, unless a wall stands that way.
TEST_F(EdgeReactions, TheSlipStopTurnsAwayFromBehindUnlessAWallIsThere) {
  for (bool wall : {false, true}) {
    SCOPED_TRACE(wall);
    Place({0, 0, 0}, {0, 1, 0});
    Vars()->i_Behaviour = 3;
    World()->l_NbReports = 0;
    auto* surface = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
    surface->ul_Flags = 0x80000;
    Touch(0, Loose(), COL_C_ReportGround);
    World()->dst_Reports[0].pst_Surface = surface;
    if (wall) {
      Touch(1, Loose());
      World()->dst_Reports[1].st_Normal = V{0, 1, 0};
    }
    i32 out = -1;
    Tarvek_TryStopAtSlipEdge(hero_, &out);
    EXPECT_EQ(out, wall ? 0 : 1);
    if (!wall) {
      // d lies within 45 degrees of (0, -1, 0); the hero faces -d.
      EXPECT_GE(Sight().y, 0.7071f);
      EXPECT_EQ(Vars()->i_SubState, 1042);
    }
    MEM_Free(surface);
  }
}

// ---------------------------------------------------------------------------
// The push away from a blocker.

TEST_F(EdgeReactions, ABlockerWithinFourTenthsPushesByTwo) {
  struct Case {
    float y;
    u32 flags;
    i32 out;
    float speedY;
  } cases[] = {{0.3f, 0x40000, 1, -2.0f}, {-0.3f, 0x40000, 1, 2.0f}, {0.3f, 1, 0, 0.0f}, {0.45f, 0x40000, 0, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    Clear();
    SetSpeed({0, 0, 0});
    Segment(V{-2, c.y, 0.0f}, V{2, c.y, 0.0f}, V{0, -1, 0}, c.flags);
    i32 out = -1;
    Tarvek_PushAwayFromBlocker(hero_, &out);
    EXPECT_EQ(out, c.out);
    EXPECT_NEAR(Speed().y, c.speedY, 1e-5f);
    EXPECT_EQ(Speed().z, 0.0f);
  }
}

// ---------------------------------------------------------------------------
// The climb onto an edge.

class Climb : public EdgeReactions {
 protected:
  // A wall ahead (its report facing the hero) and an edge `rise` above the
  // feet, 0.5 m ahead.
  i32 Try(float rise, u32 flags = 1) {
    AI_EvalFunc_OBJDetachFather_C(hero_);  // a climb attaches the hero to the edge
    Place({0, 0, base_}, {0, 1, 0});
    Clear();
    World()->l_NbReports = 0;
    Touch(0, Loose());
    World()->dst_Reports[0].st_Normal = V{0, -1, 0};
    if (edge_ && registered_) IO_ListenerHub_UnregisterObject(hub_, s_ioType, edge_);
    edge_ = Segment(V{-2, 0.5f, base_ + rise}, V{2, 0.5f, base_ + rise}, V{0, -1, 0}, flags);
    AI_EvalFunc_OBJSetTypeFlags_C(edge_, 1, 0);  // an object that carries what stands on it
    registered_ = s_ioType != 0;
    if (registered_) IO_ListenerHub_RegisterObject(hub_, s_ioType, edge_);
    i32 out = -1;
    Tarvek_TryClimbOntoEdge(hero_, 1 | 0x40000, &out);
    return out;
  }
  OBJ_tdst_GameObject* edge_ = nullptr;
  bool registered_ = false;
  float base_ = 0.0f;  // the height of the hero's feet
  void SetUp() override {
    EdgeReactions::SetUp();
    Vars()->v_RefSight = V{0, 1, 0};
    Vars()->v_TurnToSight = V{0, 1, 0};
  }
};

TEST_F(Climb, TheRiseChoosesTheClimb) {
  struct Case {
    float rise;
    i32 out, action;
    float base = 0.0f;
  } cases[] = {{1.5f, 1, 366},       {2.45f, 1, 367},       {1.51f, 1, 367}, {0.7f, 0, 1}, {0.71f, 1, 366},
               {2.6f, 0, 1},         {1.5f, 1, 366, 1.0f},  {0.3f, 0, 1, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rise + 100 * c.base);
    base_ = c.base;
    SetAction(1);
    Vars()->v_TurnToSight = V{0, 1, 0};
    Vars()->i_SubState = 1031;
    Vars()->b_FootPlacementOn = 1;
    Vars()->i_FootPlacementMode = 1;
    s_calls.clear();
    EXPECT_EQ(Try(c.rise), c.out);
    EXPECT_EQ(Action(), c.action);
    if (c.out) {
      // Carried by the edge's object; the feet blend toward mode 0.
      EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(hero_), edge_);
      EXPECT_EQ(Vars()->i_FootPlacementMode, 0);
      EXPECT_EQ(Vars()->f_FootBlend, 1.0f);  // a rate of -1 ends the blend at once
      EXPECT_EQ(Vars()->i_SubState, 1033);
      EXPECT_EQ(Vars()->v_TurnToSight.y, 0.0f);
      EXPECT_EQ(Vars()->v_RefSight.y, -1.0f);
      EXPECT_EQ(Vars()->f_EdgeClimbStartTime, ENG_gf_GameTime);
      EXPECT_EQ(AI_EvalFunc_DYNGetFlags_C(hero_) & kSwept, 0);
    }
  }
}

TEST_F(Climb, RefusalsWithoutATurnAnObjectOfType9OrTheWrongWall) {
  Vars()->v_TurnToSight = V{0, 0, 0};
  EXPECT_EQ(Try(1.5f), 0);
  Vars()->v_TurnToSight = V{0, 1, 0};
  s_ioType = 9;
  EXPECT_EQ(Try(1.5f), 0);
  // Another registered type needs the wall push of 0.4 s.
  s_ioType = 3;
  EXPECT_EQ(Try(1.5f), 0);
  Vars()->b_PushingWall = 1;
  Vars()->f_WallPushTime = ENG_gf_GameTime - 0.3f;
  EXPECT_EQ(Try(1.5f), 0);
  Vars()->f_WallPushTime = ENG_gf_GameTime - 0.5f;
  EXPECT_EQ(Try(1.5f), 1);
  // A wall not faced: refused.
  s_ioType = 0;
  SetAction(1);
  Clear();
  World()->l_NbReports = 0;
  Touch(0, Loose());
  World()->dst_Reports[0].st_Normal = V{0.8f, -0.6f, 0};
  Segment(V{-2, 0.5f, 1.5f}, V{2, 0.5f, 1.5f}, V{0, -1, 0}, 1);
  i32 out = -1;
  Tarvek_TryClimbOntoEdge(hero_, 1, &out);
  EXPECT_EQ(out, 0);
}

// A blocker-type edge is climbed only with room on top, and leaves its
// target set even when the height then refuses.
TEST_F(Climb, ABlockerEdgeNeedsRoomOnTopAndKeepsItsTarget) {
  EXPECT_EQ(Try(1.5f, 0x40000), 1);
  EXPECT_EQ(Vars()->b_ClimbHasTarget, 1);
  Vars()->b_ClimbHasTarget = 0;
  Vars()->v_RefSight = Vars()->v_TurnToSight = V{0, 1, 0};  // the climb cleared the turn
  EXPECT_EQ(Try(0.6f, 0x40000), 0);  // too low
  EXPECT_EQ(Vars()->b_ClimbHasTarget, 1);
  // Something on top across the edge: no climb, no target.
  Vars()->b_ClimbHasTarget = 0;
  AI_EvalFunc_OBJDetachFather_C(hero_);
  Place({0, 0, 0}, {0, 1, 0});
  Clear();
  World()->l_NbReports = 0;
  Touch(0, Loose());
  World()->dst_Reports[0].st_Normal = V{0, -1, 0};
  Segment(V{-2, 0.5f, 1.5f}, V{2, 0.5f, 1.5f}, V{0, -1, 0}, 0x40000);
  // Across the rays' way 0.2 m above the edge.
  OBJ_tdst_GameObject* top = Box(V{0, 0, 0}, V{-1, 0.6f, 1.6f}, V{1, 1.0f, 1.8f});
  COL_CreateDetectionList(top);
  COL_BroadPhaseAddPair(hero_, top);
  i32 out = -1;
  Tarvek_TryClimbOntoEdge(hero_, 0x40000, &out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(Vars()->b_ClimbHasTarget, 0);
}

}  // namespace

}  // namespace tarvek_edge_reactions_test

// Combat orders built for an actor, given to it, and the actors crowding a
// spot near a target told where to step aside.
#include <cmath>

#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/managers/layout_world.h"
#include "models/managers/actor_models/actor_models.h"

namespace combat_orders_test {

namespace {

using layouttest::V;
using Strings = std::vector<std::string>;

constexpr u32 kNodeModel = 0x08002881u;

bool IsEmpty(const AI_tdst_Message& m) {
  const AI_tdst_Message zero = MOD_NewMessage();
  return std::memcmp(&m, &zero, sizeof m) == 0;
}

class CombatOrders : public layouttest::LayoutWorld {
 protected:
  AI_tdst_Message Build(OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* node, i32 kind, i32 mode = 3) {
    AI_tdst_Message m;
    std::memset(static_cast<void*>(&m), 0x5A, sizeof m);  // every field written
    ActorModels_BuildOrder(owner_, actor, node, 12, kind, mode, &m);
    return m;
  }
};

// Kinds 2 and 7 are bare orders of their kind; any kind outside 1, 2, 3, 7
// and an actor not active in its world give the empty message.
TEST_F(CombatOrders, OrdersByKind) {
  LoadLayout(false, kNodeModel);
  ENG_gf_GameTime = 42.5f;
  OBJ_tdst_GameObject* actor = Actor({1, 2, 3});
  for (i32 kind : {2, 7}) {
    const AI_tdst_Message m = Build(actor, nullptr, kind);
    EXPECT_EQ(m.i_Id, 2048) << kind;
    EXPECT_EQ(m.i_Type, kind);
    EXPECT_EQ(m.f_Float1, 42.5f);
    EXPECT_EQ(m.pst_Object.word(), 0u);
    EXPECT_EQ(m.pst_Sender.word(), 0u);
    EXPECT_EQ(m.st_Vector1.x, 0.0f);
  }
  for (i32 kind : {0, 4, 5, 8, -1}) EXPECT_TRUE(IsEmpty(Build(actor, nullptr, kind))) << kind;
  OBJ_tdst_GameObject* node = Node({5, 5, 0}, 2);
  actor->ul_StatusFlags &= ~modtest::kActiveInWorld;
  for (i32 kind : {1, 2, 3, 7}) EXPECT_TRUE(IsEmpty(Build(actor, node, kind))) << kind;
  EXPECT_TRUE(calls_.calls.empty());  // nothing looked for
  EXPECT_TRUE(IsEmpty(Build(nullptr, node, 2)));
}

// Kind 1 to an area node: a point of its radius on the grid, at least 2.5
// from the actor, sent from the node with direction (1, 0, 0); a radius in
// which no point is that far (the actor near the centre): the node's own
// position, not the actor's.
TEST_F(CombatOrders, MoveOrderToAnAreaNode) {
  LoadLayout(true, kNodeModel);
  OBJ_tdst_GameObject* actor = Actor({8.5f, 7.25f, 0});
  OBJ_tdst_GameObject* node = Node({8, 7, 0}, 2);
  u8* nv = Navigation_Vars(node->pst_Behaviour->pst_AIInstance.get());
  ASSERT_NE(nv, nullptr);
  MOD_SetFloat(nv, NAVIGATION_C_Radius, 6.0f);
  AI_tdst_Message m = Build(actor, node, 1);
  EXPECT_EQ(calls_.Named("ActorModels_FindPointInNodeRadius"),
            Strings{"ActorModels_FindPointInNodeRadius " + S(node) + " 8.5 7.25 0"});
  EXPECT_EQ(m.i_Id, 2048);
  EXPECT_EQ(m.i_Type, 1);
  EXPECT_EQ(m.pst_Sender.get(), node);
  EXPECT_GE(std::hypot(m.st_Vector1.x - 8.5f, m.st_Vector1.y - 7.25f), 2.5f);
  EXPECT_LE(std::hypot(m.st_Vector1.x - 8.0f, m.st_Vector1.y - 7.0f), 6.0f + 1e-4f);
  EXPECT_EQ(m.st_Vector1.z, 0.0f);
  EXPECT_EQ(m.st_Vector2.x, 1.0f);
  EXPECT_EQ(m.st_Vector2.y, 0.0f);
  MOD_SetFloat(nv, NAVIGATION_C_Radius, 1.5f);
  m = Build(actor, node, 1);
  EXPECT_EQ(m.st_Vector1.x, 8.0f);
  EXPECT_EQ(m.st_Vector1.y, 7.0f);
  EXPECT_EQ(m.st_Vector1.z, 0.0f);
  // The height counts in the distance: from 3 above the centre every point
  // of that radius is far enough, and the first is taken.
  {
    MOD_SetFloat(nv, NAVIGATION_C_Radius, 2.0f);
    const V above{8, 7, 3};
    V p{0, 0, 0};
    ActorModels_FindPointInNodeRadius(node, &above, &p);
    EXPECT_LE(std::hypot(p.x - 8.0f, p.y - 7.0f), 2.0f + 1e-4f);
    EXPECT_GT(std::hypot(p.x - 8.0f, p.y - 7.0f), 0.0f);
  }
  // No node, or an object without the node's variables: no point.
  const V from{8, 8, 0};
  for (OBJ_tdst_GameObject* none : {static_cast<OBJ_tdst_GameObject*>(nullptr), Actor({8, 8, 0})}) {
    V p{9, 9, 9};
    ActorModels_FindPointInNodeRadius(none, &from, &p);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
  }
  // A node of another kind, or not running the node model, goes through the
  // network post; a node in no network has none: the empty order.
  EXPECT_TRUE(IsEmpty(Build(actor, Node({5, 6, 7}, 1), 1)));
  EXPECT_TRUE(IsEmpty(Build(actor, Node({5, 6, 7}, 0), 1)));
  EXPECT_TRUE(IsEmpty(Build(actor, Actor({5, 6, 7}), 1)));
  EXPECT_TRUE(IsEmpty(Build(actor, nullptr, 1)));
}

// Kind 3: the nearest object of the actor list's list the search mode names
// (1: its targets, 2: its attackers), active in its world and nearer than
// the range; nothing found (or another mode) becomes a kind-1 order to the
// node.
TEST_F(CombatOrders, KindThreeFallsBackToAMoveOrder) {
  LoadLayout(false, kNodeModel);
  OBJ_tdst_GameObject* actor = Actor({1, 2, 3});
  OBJ_tdst_GameObject* node = Node({5, 6, 7}, 2);
  OBJ_tdst_GameObject* far = Actor({1, 2, 3 + 12.5f});
  OBJ_tdst_GameObject* nearTarget = Actor({1, 2, 3 + 11.0f});
  OBJ_tdst_GameObject* nearer = Actor({1, 2, 3 + 4.0f});
  i32 added = 0;
  ActorList_AddActor(owner_, far, 1, &added);
  ActorList_AddActor(owner_, nearer, 1, &added);
  ActorList_AddActor(owner_, nearTarget, 2, &added);
  for (const auto& [mode, want] : {std::pair{2, nearer}, std::pair{1, nearTarget}}) {
    SCOPED_TRACE(mode);
    AI_tdst_Message m = Build(actor, node, 3, mode);
    EXPECT_EQ(m.i_Type, 3);
    EXPECT_EQ(m.pst_Object.get(), want);
    EXPECT_EQ(m.pst_Sender.word(), 0u);
  }
  AI_tdst_Message m = Build(actor, node, 3, 3);
  EXPECT_EQ(m.i_Type, 1);
  EXPECT_EQ(m.pst_Sender.get(), node);
  EXPECT_EQ(m.pst_Object.word(), 0u);
  EXPECT_EQ(m.st_Vector1.y, 6.0f);
  // Nothing in range: the move order too.
  OBJ_pst_GetAbsoluteMatrix(nearer)->T = MATH_tdst_Vector{1, 2, 30};
  OBJ_pst_GetAbsoluteMatrix(nearTarget)->T = MATH_tdst_Vector{1, 2, 30};
  for (i32 mode : {1, 2}) EXPECT_EQ(Build(actor, node, 3, mode).i_Type, 1) << mode;
}

// An order goes to the actor whatever its id; a null actor gets nothing.
TEST_F(CombatOrders, GivenOrdersReachTheActor) {
  LoadLayout(false);
  OBJ_tdst_GameObject* actor = Actor({0, 0, 0});
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 2048;
  m.i_Type = 2;
  ActorModels_GiveOrder(owner_, nullptr, &m);
  ActorModels_GiveOrder(owner_, actor, &m);
  m.i_Id = 5;
  ActorModels_GiveOrder(owner_, actor, &m);
  const auto got = Box(actor);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].i_Id, 2048);
  EXPECT_EQ(got[1].i_Id, 5);
}

// ---------------------------------------------------------------------------
// Making room: the target at T, the spot P, radius R.

class MakeRoom : public layouttest::LayoutWorld {
 protected:
  struct Notice {
    V to, facing;
  };
  // The step-aside notices an actor got (id 9345, type 6235, nothing else).
  std::vector<Notice> Notices(OBJ_tdst_GameObject* a) {
    std::vector<Notice> out;
    for (const AI_tdst_Message& m : Box(a)) {
      EXPECT_EQ(m.i_Id, 9345);
      EXPECT_EQ(m.i_Type, 6235);
      EXPECT_EQ(m.i_Value, 0);
      EXPECT_EQ(m.f_Float1, 0.0f);
      EXPECT_EQ(m.pst_Object.word(), 0u);
      out.push_back({m.st_Vector1, m.st_Vector2});
    }
    return out;
  }
  static void Face(OBJ_tdst_GameObject* o, V sight) {
    const V up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(o, &sight, &up);
  }
};

// Without a grid: each crowding actor (strictly inside R of P; not the
// excluded actor, the one left alone, or one not active) is sent to the
// spot on the circle around P pushed away from the target's side, at P's
// height, facing P.
TEST_F(MakeRoom, WithoutGridActorsGoToTheCircleAwayFromTheTarget) {
  LoadLayout(false);
  const V p{0, 0, 1};
  OBJ_tdst_GameObject* target = Actor({-2, 0, 0});
  OBJ_tdst_GameObject* a = Actor({0, 1, 0});
  OBJ_tdst_GameObject* onCircle = Actor({0, 2, 1});
  OBJ_tdst_GameObject* excluded = Actor({0, 0.5f, 1});
  OBJ_tdst_GameObject* alone = Actor({0.5f, 0, 1});
  OBJ_tdst_GameObject* inactive = Actor({0, -0.5f, 1});
  OBJ_tdst_GameObject* atP = Actor(p);
  inactive->ul_StatusFlags &= ~modtest::kActiveInWorld;
  Target(1) = W(target);
  Hold(1, {a, onCircle, excluded, alone, inactive});
  Holder(0, 0) = W(atP);  // around the other target: not moved for this one
  Excluded() = W(excluded);
  ActorModels_MakeRoom(owner_, target, &p, 2.0f, alone);
  const auto n = Notices(a);
  ASSERT_EQ(n.size(), 1u);
  // v = (0, 1) x 2 from P, D = (2, 0): w = (2, 2) set to length 2.
  const float s = 2.0f / std::sqrt(8.0f) * 2.0f;
  EXPECT_NEAR(n[0].to.x, s, 1e-5f);
  EXPECT_NEAR(n[0].to.y, s, 1e-5f);
  EXPECT_EQ(n[0].to.z, 1.0f);
  EXPECT_NEAR(n[0].facing.x, -0.707107f, 1e-5f);
  EXPECT_NEAR(n[0].facing.y, -0.707107f, 1e-5f);
  EXPECT_EQ(n[0].facing.z, 0.0f);
  for (OBJ_tdst_GameObject* o : {onCircle, excluded, alone, inactive, atP}) EXPECT_TRUE(Notices(o).empty());
  // An actor standing on P goes straight away from the target's side.
  OBJ_tdst_GameObject* below = Actor({0, -2, 1});
  Target(1) = W(below);
  Hold(1, {atP});
  ActorModels_MakeRoom(owner_, below, &p, 2.0f, nullptr);
  const auto straight = Notices(atP);
  ASSERT_EQ(straight.size(), 1u);
  EXPECT_EQ(straight[0].to.x, 0.0f);
  EXPECT_EQ(straight[0].to.y, 2.0f);
  EXPECT_EQ(straight[0].to.z, 1.0f);
  EXPECT_EQ(straight[0].facing.y, -1.0f);
  // A target outside the layout, or none: nobody moves.
  ActorModels_MakeRoom(owner_, Actor({-2, 0, 0}), &p, 2.0f, nullptr);
  ActorModels_MakeRoom(owner_, nullptr, &p, 2.0f, nullptr);
  EXPECT_TRUE(Notices(a).empty());
}

// With a grid: a free spot ahead of the actor gives its cell's centre; a
// taken one a side step along the actor's X axis (reversed when that cell
// is taken too); an actor that would go sideways steps along its X axis
// without testing the spot.
TEST_F(MakeRoom, WithAGridTakenCellsGiveASideStep) {
  LoadLayout(true);
  const V p{8, 8, 0};
  OBJ_tdst_GameObject* target = Actor({8, 4, 0});
  OBJ_tdst_GameObject* a = Actor({8, 9, 0});  // its spot Q is (8, 10)
  Face(a, V{0, 1, 0});
  Target(0) = W(target);
  Hold(0, {a});
  V x{1, 0, 0}, xAxis;
  AI_EvalFunc_MATHLocalToGlobal_C(a, &x, &xAxis);
  ASSERT_NEAR(std::fabs(xAxis.x), 1.0f, 1e-5f);
  const float side = xAxis.x > 0 ? 1.0f : -1.0f;  // world x of the actor's +X
  auto To = [&]() {
    ActorModels_MakeRoom(owner_, target, &p, 2.0f, nullptr);
    const auto n = Notices(a);
    EXPECT_EQ(n.size(), 1u);
    return n.empty() ? V{-1, -1, -1} : n[0].to;
  };
  V to = To();
  EXPECT_EQ(to.x, 8.5f);
  EXPECT_EQ(to.y, 10.5f);
  EXPECT_EQ(to.z, 0.0f);
  for (const auto& [blocked, expectX] : {std::pair{0x20, 8.5f + side}, std::pair{0x18, 8.5f + side}}) {
    SetCell(8.5f, 10.5f, blocked);
    to = To();
    EXPECT_EQ(to.x, expectX) << blocked;  // q.x is 0: the +X axis
    EXPECT_EQ(to.y, 10.5f);
  }
  SetCell(8.5f, 10.5f, 0x08);  // one bit of 0x18 alone does not take a cell
  EXPECT_EQ(To().x, 8.5f);
  SetCell(8.5f, 10.5f, 0x20);
  SetCell(8.5f + side, 10.5f, 0x20);
  to = To();
  EXPECT_EQ(to.x, 8.5f - side);
  // Facing away from the spot: the other case, the spot itself not tested.
  SetCell(8.5f, 10.5f, 0);
  SetCell(8.5f + side, 10.5f, 0);
  Face(a, V{0, -1, 0});
  to = To();
  EXPECT_EQ(std::fabs(to.x - 8.5f), 1.0f);
  EXPECT_EQ(to.y, 10.5f);
}

}  // namespace

}  // namespace combat_orders_test

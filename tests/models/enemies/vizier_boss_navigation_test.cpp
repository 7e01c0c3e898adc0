// The vizier's creature on the grid and with its weapon: the straight way
// and the grid way, the hero ignored near the goal, the simplification and
// string pulling, the cell under the creature given back, the navigation
// behaviour's retry and its end, following the way, and the weapon's hits.
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_grid.h"
#include "models/enemies/vizier_boss/vizier_boss.h"
#include "models/enemies/sand_man_blade.h"
#include "models/enemies/vizier_boss_world.h"

namespace vizier_boss_navigation_test {
namespace {

using namespace vbtest;

class VizierBossNavigation : public VizierBossWorld {
 protected:
  i32 FindPath(Vec goal) {
    i32 out = 0;
    Vizier_Boss_FindPath(boss_, &out, &goal);
    return out;
  }
  i32 Cell(Vec at) { return AI_EvalFunc_GRIDGetCellValue_C(boss_, &at); }
  void SetCell(Vec at, i32 v) { AI_EvalFunc_GRIDSetCellValue_C(boss_, &at, v); }
  // A wall across the way between the creature and the hero.
  OBJ_tdst_GameObject* WallBetween() { return Wall({3.0f, 5.3f, 0.0f}, {6.0f, 5.7f, 2.0f}); }
  i32 Simplify(const std::vector<Vec>& points) {
    for (size_t i = 0; i < points.size(); ++i) SetPoint(static_cast<i32>(i), points[i]);
    i32 out = 0;
    Vizier_Boss_SimplifyPath(boss_, &out, static_cast<i32>(points.size()), nullptr);
    return out;
  }
};

void ExpectVec(const Vec& v, const Vec& e) {
  EXPECT_NEAR(v.x, e.x, 1e-4f);
  EXPECT_NEAR(v.y, e.y, 1e-4f);
  EXPECT_NEAR(v.z, e.z, 1e-4f);
}

// A clear corridor gives the goal as the one point and flag 1; flag 2 when
// the goal is the hero's place and its cell is taken (32).
TEST_F(VizierBossNavigation, StraightWay) {
  const struct {
    Vec offset;  // of the goal from the hero
    i32 cell, flags;
  } cases[] = {{{0.0f, 0.0f, 0.0f}, 0, 1}, {{0.0f, 0.0f, 0.0f}, 32, 3}, {{0.4f, 0.0f, 0.0f}, 32, 3},
               {{0.6f, 0.0f, 0.0f}, 32, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << " cell " << c.cell);
    const Vec hero = GetV(VB::v_HeroPos);
    const Vec goal{hero.x + c.offset.x, hero.y, hero.z};
    SetCell(goal, c.cell);
    EXPECT_EQ(FindPath(goal), 1);
    EXPECT_EQ(Int(VB::i_PathFlags), c.flags);
    ExpectVec(Point(0), goal);
    SetCell(goal, 0);
  }
}

// The target's own body blocks the corridor unless the goal lies within
// 0.5 of the hero's place.
TEST_F(VizierBossNavigation, HeroIgnoredNearGoal) {
  OBJ_tdst_GameObject* body = Wall({3.8f, 6.2f, 0.0f}, {5.2f, 6.8f, 2.0f});
  SetObj(VB::o_Target, body);
  const Vec hero = GetV(VB::v_HeroPos);
  EXPECT_EQ(FindPath({hero.x + 0.3f, hero.y, hero.z}), 1);
  // The same goal with the body not the target: blocked.
  SetObj(VB::o_Target, heroObj_);
  FindPath({hero.x + 0.3f, hero.y, hero.z});
  EXPECT_EQ(Int(VB::i_PathFlags) & 1, 0);
  SetObj(VB::o_Target, body);
  // Farther off the body counts: the way comes from the grid.
  const i32 n = FindPath({hero.x, hero.y + 0.6f, hero.z});
  EXPECT_GE(n, 1);
  EXPECT_EQ(Int(VB::i_PathFlags) & 1, 0);
}

// The cell under the creature is lowered for the search and gets back
// exactly its value.
TEST_F(VizierBossNavigation, CellUnderCreatureGivenBack) {
  WallBetween();
  const Vec pos = GetV(VB::v_Pos);
  for (i32 value : {0, 1, 2, 8, 16, 32}) {
    SCOPED_TRACE(value);
    SetCell(pos, value);
    FindPath(GetV(VB::v_HeroPos));
    EXPECT_EQ(Cell(pos), value);
  }
}

// Straight runs keep their first point only; string pulling keeps the
// points the way needs around a wall.
TEST_F(VizierBossNavigation, Simplification) {
  std::vector<Vec> line;
  for (int i = 0; i < 10; ++i) line.push_back({0.5f + static_cast<float>(i), 0.5f, 0.0f});
  EXPECT_EQ(Simplify(line), 1);
  ExpectVec(Point(0), line[0]);

  std::vector<Vec> corner;
  for (int i = 0; i < 5; ++i) corner.push_back({0.5f + static_cast<float>(i), 0.5f, 0.0f});
  for (int i = 1; i < 6; ++i) corner.push_back({4.5f, 0.5f + static_cast<float>(i), 0.0f});
  EXPECT_EQ(Simplify(corner), 2);
  ExpectVec(Point(0), corner[0]);
  ExpectVec(Point(1), corner[4]);

  // A zigzag: every point starts a run but the last; in the open the
  // string is pulled straight from the first to the last kept point.
  const std::vector<Vec> zigzag = {{2.0f, 2.0f, 0.0f}, {4.0f, 6.0f, 0.0f},  {6.0f, 6.0f, 0.0f},
                                   {8.0f, 10.0f, 0.0f}, {10.0f, 10.0f, 0.0f}, {12.0f, 14.0f, 0.0f}};
  EXPECT_EQ(Simplify(zigzag), 2);
  ExpectVec(Point(0), zigzag[0]);
  ExpectVec(Point(1), zigzag[4]);
  // A wall on the straight line keeps more of the zigzag, in its order.
  Wall({6.3f, 6.3f, 0.0f}, {7.7f, 7.7f, 2.0f});
  const i32 n = Simplify(zigzag);
  EXPECT_GT(n, 2);
  ExpectVec(Point(0), zigzag[0]);
  ExpectVec(Point(n - 1), zigzag[4]);
  size_t from = 0;
  for (i32 i = 0; i < n; ++i) {
    const Vec p = Point(i);
    bool found = false;
    for (size_t k = from; k < zigzag.size() && !found; ++k)
      if (p.x == zigzag[k].x && p.y == zigzag[k].y) {
        found = true;
        from = k + 1;
      }
    EXPECT_TRUE(found) << i;
  }
}

// A grid way around a wall: the points lead from near the creature to the
// hero's cell, the creature walks them from the last to point 0.
TEST_F(VizierBossNavigation, GridWayAroundWall) {
  WallBetween();
  for (int x = 0; x < 8; ++x) SetCell({static_cast<float>(x) + 0.5f, 5.5f, 0.0f}, 0x18);
  const i32 n = FindPath(GetV(VB::v_HeroPos));
  ASSERT_GE(n, 2);
  ASSERT_LE(n, 50);
  EXPECT_EQ(Int(VB::i_PathFlags) & 1, 0);
  // The goal end is point 0, in the hero's cell.
  const Vec goal = Point(0);
  EXPECT_LT(std::fabs(goal.x - 4.5f), 1.0f);
  EXPECT_LT(std::fabs(goal.y - 6.5f), 1.0f);
}

// The navigation behaviour: no way at all (the creature off the grid, a
// wall before the hero) moves the goal 1.5 units short of the hero and
// tries again.
TEST_F(VizierBossNavigation, NavigationRetry) {
  Place(boss_, {4.5f, -1.5f, 0.0f});
  Place(heroObj_, {4.5f, 1.5f, 0.0f});
  Wall({3.0f, -0.2f, 0.0f}, {6.0f, 0.2f, 2.0f});
  Vizier_Boss_EnterBehaviour(boss_, 14);
  for (int i = 0; i < 3; ++i) Run(Vizier_Boss_DoNavToAttackClose);
  EXPECT_EQ(Int(VB::i_State), 32);
  EXPECT_EQ(Int(VB::i_PathResult), -100);
  EXPECT_EQ(Int(VB::i_Step), 3);
  ExpectVec(GetV(VB::v_PathGoal), {4.5f, 0.0f, 0.0f});
  Run(Vizier_Boss_DoNavToAttackClose);
  EXPECT_EQ(Int(VB::i_PathResult), -100);
  EXPECT_EQ(Int(VB::i_Step), 3);
}

TEST_F(VizierBossNavigation, NavigationNothingToWalk) {
  // The creature and the hero in one cell with a thin wall between them.
  Place(boss_, {4.2f, 4.5f, 0.0f});
  Place(heroObj_, {4.8f, 4.5f, 0.0f});
  Face(boss_, {0.0f, 1.0f, 0.0f});
  Wall({4.45f, 3.8f, 0.0f}, {4.55f, 5.2f, 2.0f});
  Vizier_Boss_EnterBehaviour(boss_, 14);
  for (int i = 0; i < 3; ++i) Run(Vizier_Boss_DoNavToAttackClose);
  EXPECT_EQ(Int(VB::i_PathResult), -1);
  EXPECT_EQ(Int(VB::i_Step), 5);
  Run(Vizier_Boss_DoNavToAttackClose);
  EXPECT_EQ(Int(VB::i_Step), 6);
  const Vec s = SightNow(boss_);
  EXPECT_NEAR(s.x, 1.0f, 1e-5f);
  SelfMessages();
  Run(Vizier_Boss_DoNavToAttackClose);
  EXPECT_EQ(SelfMessages(), (std::vector<std::pair<i32, i32>>{{10002, 100003}}));
}

// Following the way: closer each frame, then past the point: the next
// point and a turn; past point 0: arrived.
TEST_F(VizierBossNavigation, FollowsTheWay) {
  SetPoint(0, {4.5f, 8.5f, 0.0f});
  SetPoint(1, {4.5f, 6.5f, 0.0f});
  Set(VB::i_PathPoint, 1);
  Set(VB::b_PathStarted, 0);
  const struct {
    float y;
    i32 point, flags, arrived;
  } frames[] = {{5.0f, 1, 0, 0}, {6.0f, 1, 0, 0}, {7.1f, 0, 4, 0}, {7.5f, 0, 0, 0}, {8.4f, 0, 0, 0}, {8.7f, 0, 0, 1}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.y);
    SetV(VB::v_Pos, {4.5f, f.y, 0.0f});
    i32 arrived = -1;
    Vizier_Boss_FollowPath(boss_, &arrived);
    EXPECT_EQ(Int(VB::i_PathPoint), f.point);
    EXPECT_EQ(Int(VB::i_PathFlags), f.flags);
    EXPECT_EQ(arrived, f.arrived);
  }
  // A point index outside the way is the way's end, never read.
  Set(VB::i_PathPoint, 70);
  i32 arrived = 0;
  Vizier_Boss_FollowPath(boss_, &arrived);
  EXPECT_EQ(arrived, 1);
}

// The re-plan checks: the hero far from the goal, the straight way blocked.
TEST_F(VizierBossNavigation, ReplanChecks) {
  SetPoint(0, {4.5f, 6.5f, 0.0f});
  Vizier_Boss_CheckGoalMoved(boss_);
  EXPECT_TRUE(SelfMessages().empty());
  Place(heroObj_, {4.5f, 8.6f, 0.0f});
  Vizier_Boss_CheckGoalMoved(boss_);
  EXPECT_EQ(SelfMessages(), (std::vector<std::pair<i32, i32>>{{10001, 100001}}));
  Vizier_Boss_CheckStraightWay(boss_);
  EXPECT_TRUE(SelfMessages().empty());
  WallBetween();
  Vizier_Boss_CheckStraightWay(boss_);
  EXPECT_EQ(SelfMessages(), (std::vector<std::pair<i32, i32>>{{10001, 100002}}));
}

// Walk targets by mode.
TEST_F(VizierBossNavigation, MoveTargets) {
  const struct {
    i32 mode;
    float distance;  // hero ahead of the creature
    Vec heroMove;
    Vec target;
  } cases[] = {
      {1, 2.0f, {0.0f, 0.0f, 0.0f}, {4.5f, 6.5f, 0.0f}},    {1, 2.0f, {1.0f, 0.0f, 0.0f}, {13.5f, 6.5f, 0.0f}},
      {2, 2.0f, {0.0f, 0.0f, 0.0f}, {4.5f, 3.0f, 0.0f}},    {2, 5.0f, {0.0f, 0.0f, 0.0f}, {4.5f, 6.0f, 0.0f}},
      {2, 3.5f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},    {2, 3.5f, {1.0f, 0.0f, 0.0f}, {7.5f, 4.5f, 0.0f}},
      {4, 2.0f, {0.0f, 0.0f, 0.0f}, {4.5f, 2.5f, 0.0f}},    {4, 5.0f, {0.0f, 0.0f, 0.0f}, {4.5f, 6.5f, 0.0f}},
      {4, 3.5f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},    {3, 2.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      // The hero's movement with both x and y: 9 along it from the hero.
      {1, 2.0f, {0.6f, -0.8f, 0.0f}, {9.9f, -0.7f, 0.0f}},
      // Exactly 3 and 4 away lie between the near and far cases.
      {4, 3.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},    {4, 4.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      {2, 3.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},    {2, 4.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.distance);
    Place(heroObj_, {4.5f, 4.5f + c.distance, 0.0f});
    SetV(VB::v_HeroMove, c.heroMove);
    SetF(VB::f_FreeDirTime, 0.0f);
    Vec out{-1.0f, -1.0f, -1.0f};
    Vizier_Boss_ChooseMoveTarget(boss_, c.mode, &out);
    ExpectVec(out, c.target);
  }
}

// The free directions: the hero in sight, the way back, and the sideways
// ways by the hero's movement or the creature's own axis.
TEST_F(VizierBossNavigation, FreeDirections) {
  i32 bits = 0;
  Vizier_Boss_GetFreeDirs(boss_, &bits);
  EXPECT_EQ(bits, 0x100 | 0x200 | 0x400 | 0x800);
  SetV(VB::v_HeroMove, {1.0f, 0.0f, 0.0f});
  Vizier_Boss_GetFreeDirs(boss_, &bits);
  EXPECT_EQ(bits, 0x100 | 0x200 | 0x1000 | 0x4000);
  // Walls: between the creature and the hero, behind it, and to +x.
  WallBetween();
  Wall({4.0f, 2.0f, 0.0f}, {5.0f, 2.5f, 2.0f});
  Wall({6.0f, 4.0f, 0.0f}, {6.5f, 5.0f, 2.0f});
  Vizier_Boss_GetFreeDirs(boss_, &bits);
  EXPECT_EQ(bits, 0x4000);
}

// ---------------------------------------------------------------------------
// The weapon.

class VizierBossWeapon : public VizierBossNavigation {
 protected:
  void SetUp() override {
    VizierBossNavigation::SetUp();
    bladetest::MakeBody(World(), heroObj_, {4.5f, 6.5f, 1.0f});
    bladetest::Zones(heroObj_)->uw_ActivationMask |= 1u << 2;
    // The weapon stands in the hero's body; its blade runs along its Z axis.
    weapon_->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Ready;
    const Vec at{4.5f, 6.5f, 1.0f};
    AI_EvalFunc_OBJSetPosition_C(weapon_, &at);
    *bladetest::Zones(weapon_)->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(weapon_);
    SetObj(VB::o_Weapon, weapon_);
    KitAction(22, 0x2A, 0x20);
    AI_EvalFunc_ACTSetAction_C(boss_, 22);
    Inbox(heroObj_);
  }
  i32 Check() {
    i32 hit = -1;
    Vizier_Boss_CheckWeaponHit(boss_, &hit);
    return hit;
  }
  void SwitchOn() {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = boss_;
    m.i_Id = 2;
    m.i_Type = 213;
    AI_EvalFunc_MSGSend_C(boss_, &m);
    Run(Vizier_Boss_ReadMessages);
  }
  static std::vector<AI_tdst_Message> Inbox(OBJ_tdst_GameObject* o) { return smalltest::SmallModelWorld::Box(o); }
};

// One hit per switching-on; the hurt message carries the attack's codes.
TEST_F(VizierBossWeapon, OneHitPerSwitchingOn) {
  OBJ_tdst_GameObject* vizier = Loose();
  SetObj(VB::o_Vizier, vizier);
  SwitchOn();
  ASSERT_EQ(Int(VB::b_WeaponActive), 1);
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(Int(VB::b_WeaponActive), 0);
  EXPECT_EQ(Called("Vizier_OnBossHit " + W(vizier) + " " + B()), 1u);
  const auto got = Inbox(heroObj_);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].i_Id, 1);
  EXPECT_EQ(got[0].i_Type, 0xD214);
  EXPECT_FLOAT_EQ(got[0].f_Float1, 10.0f);
  EXPECT_EQ(got[0].pst_Sender.get(), boss_);
  ExpectVec(got[0].st_Vector1, {1.0f, 1.0f, 1.0f});
  EXPECT_EQ(Check(), 0);
  EXPECT_TRUE(Inbox(heroObj_).empty());
  SwitchOn();
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(Inbox(heroObj_).size(), 1u);
}

// While the hero attacks, a hit counts as none and the creature tells
// itself, unless the attack is the one that breaks through (26).
TEST_F(VizierBossWeapon, HeroAttacking) {
  const struct {
    i32 attacking, action, hit;
    bool told;
  } cases[] = {{1, 22, 0, true}, {1, 26, 1, false}, {0, 22, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attacking << " " << c.action);
    Set(VB::b_HeroAttacking, c.attacking);
    Set(VB::i_AttackAction, c.action);
    SwitchOn();
    SelfMessages();
    EXPECT_EQ(Check(), c.hit);
    const auto own = SelfMessages();
    EXPECT_EQ(own.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(own[0], (std::pair<i32, i32>{10006, 100005}));
    }
    EXPECT_EQ(Inbox(heroObj_).size(), 1u);
  }
}

// The hurt message's type mask from the action's item flags.
TEST_F(VizierBossWeapon, HurtMessageCodes) {
  const struct {
    u32 item;
    u16 next;
    i32 type;
  } cases[] = {{0x2A, 0x20, 0xD214}, {0, 0, 0x14}, {0x06, 0, 0x18014}, {0, 0x70, 0x714},
               {0, 0x380, 0xE0014}, {0, 0xC00, 0x300014}};
  i32 action = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    KitAction(++action, c.item, c.next);
    AI_EvalFunc_ACTSetAction_C(boss_, action);
    AI_tdst_Message m;
    Vizier_Boss_BuildHurtMessage(boss_, &m);
    EXPECT_EQ(m.i_Type, c.type);
  }
}

}  // namespace
}  // namespace vizier_boss_navigation_test

namespace vizier_boss_navigation_test {
namespace {

// A grid way starts the walk at its last point; the creature turns to each
// new point and reaches the hero with the final approach.
TEST_F(VizierBossNavigation, GridWayStartsTheWalk) {
  WallBetween();
  for (int x = 0; x < 8; ++x) SetCell({static_cast<float>(x) + 0.5f, 5.5f, 0.0f}, 0x18);
  Vizier_Boss_EnterBehaviour(boss_, 14);
  for (int i = 0; i < 3; ++i) Run(Vizier_Boss_DoNavToAttackClose);
  const i32 n = Int(VB::i_PathResult);
  ASSERT_GE(n, 2);
  EXPECT_EQ(Int(VB::i_Step), 4);
  EXPECT_EQ(Int(VB::i_PathPoint), n - 1);
  EXPECT_EQ(Int(VB::b_PathStarted), 1);
  EXPECT_EQ(Playing(), 6);
  // Walk the points by hand: stand on each, then one step past it.
  for (i32 p = n - 1; p >= 0; --p) {
    const Vec at = Point(p);
    SetV(VB::v_Pos, at);
    Run(Vizier_Boss_DoNavToAttackClose);
    SetV(VB::v_Pos, {at.x + 0.5f, at.y + 0.5f, 0.0f});
    Run(Vizier_Boss_DoNavToAttackClose);
    // A new point: the turn to it clears the flags.
    Run(Vizier_Boss_DoNavToAttackClose);
    if (Int(VB::i_Step) != 4) break;
  }
  // Near the hero the final approach ends the walk.
  SetV(VB::v_Pos, {4.5f, 6.0f, 0.0f});
  for (int i = 0; i < 3 && Int(VB::i_Step) == 4; ++i) Run(Vizier_Boss_DoNavToAttackClose);
  EXPECT_EQ(Int(VB::b_PathStarted), 0);
  EXPECT_GE(Int(VB::i_Step), 5);
}

}  // namespace
}  // namespace vizier_boss_navigation_test

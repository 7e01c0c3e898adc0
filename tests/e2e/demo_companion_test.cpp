// The companion of the demo world, run in-process through the game step with
// the game's link table and a scripted pad on player 0: she starts with the
// world, her order trigger has her join the hero (message 2 kind 110), and
// when the pad walks the hero across the floor she follows him along her
// grid paths and stands again near him once he has stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/ai_pending_calls.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_obj.h"
#include "collision/col/col.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "collision/grid/grid.h"
#include "engine/ani/ani.h"
#include "demo/demo_companion.h"
#include "demo/demo_lever.h"
#include "demo_hero_world.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun_order_trigger/selun_order_trigger.h"

namespace demo_companion_test {

namespace {

using demohero::DemoHeroWorld;
using namespace SelunVar;

constexpr u32 kFollowKey = 0x3300068Cu, kLookKey = 0x0A000546u, kSupervisorKey = 0x33000695u;

class DemoCompanion : public DemoHeroWorld {
 protected:
  size_t Count(const std::string& name) const { return calls_.Named(name).size(); }

  void Start() {
    hero_ = DemoHeroWorld::Start();
    ASSERT_NE(hero_, nullptr);
    selun_ = Loaded(tools::kDemoSelun);
    join_ = Loaded(tools::kDemoSelunJoin);
    ASSERT_NE(selun_, nullptr);
    ASSERT_NE(join_, nullptr);
    ASSERT_NE(Her(), nullptr);
  }
  u8* Her() { return MOD_VarsOf<u8>(SELUN_gst_Model, Instance(selun_)); }
  i32 Int(u32 at) { return MOD_GetInt(Her(), at); }
  float Float(u32 at) { return MOD_GetFloat(Her(), at); }
  u32 Flags() { return static_cast<u32>(Int(mi_Flags)); }
  OBJ_tdst_GameObject* Leader() { return MOD_Object(MOD_GetObjectWord(Her(), mo_Leader)); }
  AI_tdst_Function* Track(i32 t) { return Instance(selun_)->apst_Tracks[t].get(); }
  static u32 KeyOf(AI_tdst_Function* f) { return f ? f->ul_Key : 0; }
  static float Horizontal(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
  }
  // The centre of the grid cell under the object.
  MATH_tdst_Vector Cell(OBJ_tdst_GameObject* o) {
    const MATH_tdst_Vector p = Position(o);
    MATH_tdst_Vector c{0, 0, 0};
    AI_EvalFunc_GRIDGetCellCenter_C(o, &p, &c);
    return c;
  }

  OBJ_tdst_GameObject* hero_ = nullptr;
  OBJ_tdst_GameObject* selun_ = nullptr;
  OBJ_tdst_GameObject* join_ = nullptr;
  aitest::PendingCalls calls_;
};

// The world's start: the grid over the floor is loaded; she is the special
// actor, every function of her model is one of the game's routines, her
// supervisor runs on track 0; the trigger has sent its one order, which
// made her join the hero (her start-up joins him too), and her first order
// refresh had her follow him: state 1 on the follow and look behaviours,
// following the hero, at full life, standing on the floor where she was put.
TEST_F(DemoCompanion, SheJoinsTheHeroAtStartAndFollowsHim) {
  Start();
  ASSERT_EQ(GRID_guc_AllGrids_Count, 1u);
  const MATH_tdst_Vector corner{tools::kDemoFloorPosition[0] - tools::kDemoFloorHalf + 0.5f,
                                tools::kDemoFloorPosition[1] - tools::kDemoFloorHalf + 0.5f, 0.0f};
  EXPECT_EQ(AI_EvalFunc_GRIDIsInGrid_C(nullptr, &corner), 1);
  // Walls under the solid things on the floor, free cells where the two
  // stand and along the hero's walk; a cell centre at the floor's height.
  struct Cell {
    float x, y;
    i32 value;
  } cells[] = {
      {tools::kDemoBlockCentreX, tools::kDemoBlockFaceY - 0.5f, tools::kDemoGridWall},
      {tools::kDemoLeverPosition[0], tools::kDemoLeverPosition[1], tools::kDemoGridWall},
      {tools::kDemoBeaconPosition[0], tools::kDemoBeaconPosition[1], tools::kDemoGridWall},
      {tools::kDemoPropPosition[0] - 0.5f, tools::kDemoPropPosition[1] + 0.5f, tools::kDemoGridWall},
      {tools::kDemoSelunPosition[0], tools::kDemoSelunPosition[1], 0},
      {tools::kDemoTarvekPosition[0], tools::kDemoTarvekPosition[1], 0},
      {tools::kDemoTarvekPosition[0] - 8.0f, tools::kDemoTarvekPosition[1], 0},
      {tools::kDemoFloorPosition[0] + tools::kDemoFloorHalf - 0.5f, tools::kDemoFloorPosition[1] + 1.5f, 0},
  };
  for (const Cell& c : cells) {
    const MATH_tdst_Vector at{c.x, c.y, 0.0f};
    EXPECT_EQ(AI_EvalFunc_GRIDGetCellValue_C(nullptr, &at), c.value) << c.x << ", " << c.y;
  }
  const MATH_tdst_Vector outside{tools::kDemoFloorPosition[0] + tools::kDemoFloorHalf + 0.5f, -3.0f, 0.0f};
  EXPECT_EQ(AI_EvalFunc_GRIDIsInGrid_C(nullptr, &outside), 0);
  MATH_tdst_Vector centre{0, 0, 0};
  const MATH_tdst_Vector start{tools::kDemoSelunPosition[0] + 0.2f, tools::kDemoSelunPosition[1] - 0.3f, 1.0f};
  AI_EvalFunc_GRIDGetCellCenter_C(nullptr, &start, &centre);
  EXPECT_FLOAT_EQ(centre.x, 2.5f);
  EXPECT_FLOAT_EQ(centre.y, -2.5f);
  EXPECT_FLOAT_EQ(centre.z, tools::kDemoFloorPosition[2]);

  EXPECT_EQ(AI_EvalFunc_AIGetActorSlot_C(1), selun_);
  AI_tdst_Model* model = Instance(selun_)->pst_Model.get();
  ASSERT_GT(model->ul_NbFunctions, 20u);
  for (u32 i = 0; i < model->ul_NbFunctions; ++i) EXPECT_NE(model->ppst_Functions[i]->p_Native, nullptr) << i;
  EXPECT_EQ(KeyOf(Track(0)), kSupervisorKey);
  // Her parts: dynamics, three zones, the kit with her moves.
  ASSERT_NE(selun_->pst_Body->pst_Dyna.get(), nullptr);
  COL_tdst_ZoneSet* zones = selun_->pst_Behaviour->pst_Collision->pst_Zones.get();
  ASSERT_NE(zones, nullptr);
  EXPECT_EQ(zones->uc_NbZones, 3);
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(selun_);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->pst_ActionKit.get(), nullptr);
  for (u16 action : tools::kDemoSelunActions) EXPECT_NE(a->pst_ActionKit->apst_Actions[action].get(), nullptr) << action;

  EXPECT_EQ(MOD_GetInt(MOD_VarsOf<u8>(SELUNORDERTRIGGER_gst_Model, Instance(join_)), SelunOrderTriggerVar::i_Uses), 0);
  Frame();
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFollow);
  EXPECT_EQ(Int(mi_SubState), 1000);
  EXPECT_EQ(KeyOf(Track(2)), kFollowKey);
  EXPECT_EQ(KeyOf(Track(3)), kLookKey);
  EXPECT_NE(Flags() & SELUN_C_FlagFollow, 0u);
  EXPECT_EQ(Leader(), hero_);
  // On her way to him: a path searched in follow mode ends 2.5 m short.
  EXPECT_FLOAT_EQ(Float(mf_ArriveDistance), 2.5f);
  EXPECT_EQ(Int(mi_Life), 5);
  EXPECT_EQ(Int(mi_CurrentOrder), -1);
  EXPECT_EQ(Int(mi_ReselectOrder), 0);
  // The trigger's order went once; the start-up and the order each joined
  // her to the hero.
  EXPECT_EQ(KeyOf(Instance(join_)->apst_Tracks[2].get()), 0u);
  EXPECT_GE(Count("Selun_JoinHero"), 1u);
  const MATH_tdst_Vector p = Position(selun_);
  EXPECT_NEAR(p.x, tools::kDemoSelunPosition[0], 0.05f);
  EXPECT_NEAR(p.y, tools::kDemoSelunPosition[1], 0.05f);
  EXPECT_NEAR(p.z, tools::kDemoSelunPosition[2], 0.05f);
  EXPECT_EQ(selun_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
}

// Standing near the hero who is at her side (more than 75 degrees off her
// sight), she turns in place toward him: a quarter turn to the left (102)
// when he is on her left, to the right (103) when he is on her right; she
// keeps her place and ends facing him, and stays standing.
TEST_F(DemoCompanion, SheTurnsInPlaceTowardTheHeroAtHerSide) {
  struct Case {
    float side;  // along +x: her left while she faces -y
    i32 turn;
  } cases[] = {{2.0f, 102}, {-2.0f, 103}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    Start();
    for (int frame = 0; frame < 30; ++frame) Frame();
    ASSERT_NEAR(Sight(selun_).y, -1.0f, 1e-3f);
    const MATH_tdst_Vector at = Position(selun_);
    const MATH_tdst_Vector beside{at.x + c.side, at.y, at.z};
    AI_EvalFunc_OBJSetPosition_C(hero_, &beside);
    AI_EvalFunc_COLSetZDEMatrixPos_C(hero_, &beside);
    bool turned = false;
    for (int frame = 0; frame < 120; ++frame) {
      Frame();
      turned = turned || AI_EvalFunc_ACTGetAction_C(selun_) == c.turn;
      EXPECT_NE(AI_EvalFunc_ACTGetAction_C(selun_), c.turn == 102 ? 103 : 102) << frame;
    }
    EXPECT_TRUE(turned);
    EXPECT_LT(Horizontal(Position(selun_), at), 0.05f);
    const MATH_tdst_Vector s = Sight(selun_);
    EXPECT_NEAR(s.x, c.side > 0.0f ? 1.0f : -1.0f, 0.05f);
    EXPECT_NEAR(s.y, 0.0f, 0.1f);
    EXPECT_EQ(Int(mi_WayPoint), -1);
    EXPECT_EQ(Int(mi_State), SELUN_C_StateFollow);
    TearDown();
    SetUp();
  }
}

// The pad walks the hero 8 m across the floor (to the view's right, along
// -x) and lets go. She sets off after him, walking or running along her
// grid path, and within 600 frames of his stop she stands in state 1
// without a path, her cell within 1.5 x mf_ArriveDistance of his.
TEST_F(DemoCompanion, WhenTheHeroWalks8mSheFollowsAndStandsNearHim) {
  Start();
  const MATH_tdst_Vector heroStart = Position(hero_), herStart = Position(selun_);
  int walked = -1;
  bool moved = false;
  for (int frame = 0; frame < 900 && walked < 0; ++frame) {
    Stick(0.6f, 0.0f);
    Frame();
    const i32 action = AI_EvalFunc_ACTGetAction_C(selun_);
    moved = moved || action == 3 || action == 4 || action == 5;
    ASSERT_NE(Int(mi_State), SELUN_C_StateDead) << frame;
    if (Horizontal(Position(hero_), heroStart) >= 8.0f) walked = frame;
  }
  ASSERT_GE(walked, 0) << "the hero never walked 8 m";
  Stick(0.0f, 0.0f);
  const MATH_tdst_Vector heroEnd = Position(hero_);
  EXPECT_LT(heroEnd.x, heroStart.x - 7.5f);
  int settled = -1;
  for (int frame = 0; frame < 600; ++frame) {
    Frame();
    const i32 action = AI_EvalFunc_ACTGetAction_C(selun_);
    moved = moved || action == 3 || action == 4 || action == 5;
    const float cells = Horizontal(Cell(selun_), Cell(hero_));
    const bool standing = Int(mi_State) == SELUN_C_StateFollow && Int(mi_WayPoint) == -1 &&
                          cells <= 1.5f * Float(mf_ArriveDistance);
    if (standing && settled < 0) settled = frame;
    if (!standing) settled = -1;
  }
  // The hero stood still meanwhile (beyond the stop's slide).
  EXPECT_LT(Horizontal(Position(hero_), heroEnd), 0.5f);
  EXPECT_TRUE(moved);
  EXPECT_GE(settled, 0) << "state " << Int(mi_State) << " way point " << Int(mi_WayPoint) << " cells apart "
                        << Horizontal(Cell(selun_), Cell(hero_)) << " arrive " << Float(mf_ArriveDistance);
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFollow);
  EXPECT_EQ(Int(mi_WayPoint), -1);
  EXPECT_LE(Horizontal(Cell(selun_), Cell(hero_)), 1.5f * Float(mf_ArriveDistance));
  EXPECT_LT(Position(selun_).x, herStart.x - 3.5f);
  EXPECT_NE(Flags() & SELUN_C_FlagFollow, 0u);
  EXPECT_EQ(Leader(), hero_);
}

}  // namespace

}  // namespace demo_companion_test

// The demo hero's action kit under the hero's behaviours: the demo world
// run in-process through the game step with the game's link table and a
// scripted pad on player 0. The kit's items give the behaviours what they
// wait for: turn-arounds that turn the hero and lock the movement until they
// end, a roll that runs on, a climb that ends on the block's top, the back
// jump and the attack from the hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/interp/ai_load.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "base/big_fixture.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/input/input.h"
#include "base/input/input_fixture.h"
#include "base/loader/loader.h"
#include "demo/demo_hero_kit.h"
#include "demo/demo_tree.h"
#include "e2e/input_clock.h"
#include "engine/act/act.h"
#include "engine/ani/ani.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"
#include "input/gamepads_writer.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "platform/input_scripted.h"

#include "demo_hero_world.h"

namespace hero_kit_test {

namespace {

constexpr u32 kMovement = 0xbb000013u, kInAir = 0xbb000016u, kHang = 0xbb000019u, kHangAttack = 0x33000d26u;
constexpr float kFloorZ = tools::kDemoTarvekPosition[2];

class HeroKit : public demohero::DemoHeroWorld {
 protected:
  void Start() {
    hero_ = DemoHeroWorld::Start();
    ASSERT_NE(hero_, nullptr);
    inst_ = Instance(hero_);
    v_ = Tarvek_Vars(inst_);
    ASSERT_NE(v_, nullptr);
  }

  MATH_tdst_Vector Position() const {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(hero_, &p);
    return p;
  }
  MATH_tdst_Vector Sight() const {
    MATH_tdst_Vector s;
    AI_EvalFunc_OBJGetSight_C(hero_, &s);
    return s;
  }
  float HorizontalSpeed() const {
    MATH_tdst_Vector s;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &s);
    return std::sqrt(s.x * s.x + s.y * s.y);
  }
  i32 Action() const { return AI_EvalFunc_ACTGetAction_C(hero_); }
  u32 Track2() const {
    AI_tdst_Function* f = inst_->apst_Tracks[2].get();
    return f ? f->ul_Key : 0;
  }

  // The stick: x along the pad's first axis, y forward (toward the view's
  // depth), each -1..1; the pad's Y axis grows toward the player.
  void Button(u32 b, bool down) { input_.JoyButton(pad_, b, down); }

  // The walk to the block, the jump at frame 90 and the catch: the hero
  // hangs from the block's top edge (the pad at rest afterwards).
  void HangFromTheBlock() {
    for (int frame = 0; frame < 150; ++frame) {
      Stick(0.0f, frame < 60 ? 0.6f : 0.0f);
      Button(0, frame == 90);
      Frame();
    }
    ASSERT_EQ(Track2(), kHang);
    ASSERT_EQ(v_->i_SubState, 1073);
    ASSERT_EQ(Action(), 123);
  }

  OBJ_tdst_GameObject* hero_ = nullptr;
  AI_tdst_Instance* inst_ = nullptr;
  Tarvek_tdst_Vars* v_ = nullptr;
};

// The kit as the engine loads it: every action with its items' flags, layer
// modes, frequencies and end, as the kit's table gives them.
TEST_F(HeroKit, TheEngineLoadsEveryActionOfTheKitWithItsItems) {
  Start();
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_);
  ASSERT_NE(a, nullptr);
  ACT_tdst_ActionKit* kit = a->pst_ActionKit.get();
  ASSERT_NE(kit, nullptr);
  // The table names each action of the list once.
  std::vector<u16> numbers;
  for (const tools::DemoHeroAction& wanted : tools::DemoHeroActions()) numbers.push_back(wanted.number);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, std::vector<u16>(std::begin(tools::kDemoTarvekActions), std::end(tools::kDemoTarvekActions)));
  for (const tools::DemoHeroAction& wanted : tools::DemoHeroActions()) {
    SCOPED_TRACE(wanted.number);
    ASSERT_LT(wanted.number, kit->uw_NbActions);
    const ACT_tdst_Action* act = kit->apst_Actions[wanted.number].get();
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->uc_LoopItem, wanted.loopItem);
    ASSERT_EQ(act->uc_NbItems, wanted.items.size());
    for (size_t k = 0; k < wanted.items.size(); ++k) {
      const ACT_tdst_ActionItem& item = act->ast_Items[k];
      EXPECT_EQ(item.uc_CustomFlags, wanted.items[k].flags);
      EXPECT_EQ(item.uc_Mode, wanted.items[k].mode);
      EXPECT_EQ(item.f_Frequency, wanted.items[k].frequency);
      ASSERT_NE(item.apst_Anims[0].get(), nullptr);
    }
  }
}

// Pulling the stick back turns the hero round with one turn action, which
// locks the movement until it has turned the hero; then he moves on along
// the stick and stays on the floor. Standing (a stick at walk and at run
// deflection) and running (the run turn).
struct TurnCase {
  const char* name;
  int runFrames;   // stick fully forward first
  float back;      // then pulled back this far
  int backFrames;  // for this long
  i32 turn;        // the turn action expected
};

class HeroKitTurn : public HeroKit, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(HeroKitTurn, PullingTheStickBackTurnsTheHeroRoundOnce) {
  const TurnCase& c = GetParam();
  Start();
  // Standing a moment first, as a player does: the stick's turn rate has
  // risen to its full share by then.
  for (int frame = 0; frame < 40; ++frame) Frame();
  std::vector<i32> actions;
  int faced = -1, turns = 0;
  for (int frame = 0; frame < c.runFrames + 180; ++frame) {
    SCOPED_TRACE(frame);
    const bool running = frame < c.runFrames, back = !running && frame < c.runFrames + c.backFrames;
    Stick(0.0f, running ? 1.0f : back ? -c.back : 0.0f);
    Frame();
    const i32 action = Action();
    if (actions.empty() || actions.back() != action) {
      actions.push_back(action);
      if (action == 7 || action == 11 || action == 14) {
        ++turns;
        EXPECT_EQ(action, c.turn);
      }
    }
    if (!running && faced < 0 && Sight().y > 0.99f) faced = frame - c.runFrames;
    // On the floor all along, in the movement behaviour.
    EXPECT_NEAR(Position().z, kFloorZ, 0.05f);
    EXPECT_EQ(Track2(), kMovement);
  }
  std::string seen;
  for (i32 a : actions) seen += std::to_string(a) + " ";
  EXPECT_EQ(turns, 1) << seen;
  ASSERT_GE(faced, 0) << seen;
  EXPECT_LE(faced, 60) << seen;  // within a second
  // Turned round for good: still facing the stick's way at the end.
  EXPECT_GT(Sight().y, 0.99f);
}

INSTANTIATE_TEST_SUITE_P(Sticks, HeroKitTurn,
                         ::testing::Values(TurnCase{"StandingWalkStick", 0, 0.6f, 60, 7},
                                           TurnCase{"StandingFullStick", 0, 1.0f, 30, 7},
                                           TurnCase{"Running", 20, 1.0f, 40, 11}),
                         [](const ::testing::TestParamInfo<TurnCase>& i) { return std::string(i.param.name); });

// A roll with the stick held: the hero, turned to face the open floor
// (-X), runs and presses the jump with nothing ahead; the roll carries him
// on and within a second he is running, at the run's pace, still on the
// floor.
TEST_F(HeroKit, ARollWithTheStickHeldRunsOnWithinASecond) {
  Start();
  // Walk sideways (the view looks along -Y: the stick's +X is the
  // world's -X) until facing -X.
  for (int frame = 0; frame < 90; ++frame) {
    Stick(0.6f, 0.0f);
    Frame();
  }
  ASSERT_LT(Sight().x, -0.99f);
  int rolled = -1;
  MATH_tdst_Vector before{};
  for (int frame = 0; rolled < 0 || frame <= rolled + 60; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_LT(frame, 90);
    Stick(1.0f, 0.0f);
    Button(0, frame == 5);
    Frame();
    if (rolled < 0 && Action() == 42) rolled = frame;
    if (rolled >= 0 && frame == rolled + 50) before = Position();
    EXPECT_NEAR(Position().z, kFloorZ, 0.05f);
    EXPECT_EQ(Track2(), kMovement);
  }
  EXPECT_EQ(rolled, 5);
  // A second after the roll began the hero runs on at the run's pace along
  // -X, in the movement behaviour.
  EXPECT_LT(Position().x - before.x, -10 * 3.0f / 60.0f);
  EXPECT_GT(HorizontalSpeed(), 3.0f);
  EXPECT_GT(Position().x, -5.0f + 0.5f);  // still on the floor's mesh
}

// The climb from the hang: with the stick at rest, the jump button held
// starts the climb, which carries the hero up over the edge; when it ends
// the hero stands on the block's top in the movement behaviour, and stays.
TEST_F(HeroKit, AClimbFromTheHangEndsOnTopOfTheBlock) {
  Start();
  HangFromTheBlock();
  int climbed = -1, stood = -1;
  for (int frame = 0; frame < 180; ++frame) {
    SCOPED_TRACE(frame);
    Button(0, frame >= 10 && frame < 20);
    Frame();
    if (climbed < 0 && Action() == 128) {
      climbed = frame;
      EXPECT_EQ(v_->i_SubState, 1071);
    }
    if (climbed >= 0 && stood < 0 && Track2() == kMovement) stood = frame;
  }
  ASSERT_GE(climbed, 10);
  ASSERT_GT(stood, climbed);
  EXPECT_LE(stood - climbed, 60);
  const MATH_tdst_Vector p = Position();
  EXPECT_NEAR(p.z, tools::kDemoBlockTopZ, 0.05f);
  EXPECT_LT(p.y, tools::kDemoBlockFaceY);
  EXPECT_GT(p.y, tools::kDemoBlockFaceY - tools::kDemoBlockDepth);
  EXPECT_NEAR(p.x, tools::kDemoBlockCentreX, tools::kDemoBlockHalfWidth);
  EXPECT_EQ(v_->i_Behaviour, 3);
  EXPECT_EQ(v_->i_SubState, 1031);
  EXPECT_EQ(Action(), 1);
}

// Off the block's top: walking on over its back edge drops the hero with the
// forward fall-off, which ends into the fall loop; he lands on the floor.
TEST_F(HeroKit, WalkingOffTheBlocksTopFallsOffAndLands) {
  Start();
  HangFromTheBlock();
  for (int frame = 0; frame < 120; ++frame) {
    Button(0, frame >= 10 && frame < 20);
    Frame();
  }
  ASSERT_EQ(Track2(), kMovement);
  std::vector<i32> actions;
  int landed = -1;
  for (int frame = 0; frame < 240 && landed < 0; ++frame) {
    Stick(0.0f, 0.6f);
    Frame();
    const i32 action = Action();
    if (actions.empty() || actions.back() != action) actions.push_back(action);
    if (v_->i_Behaviour == 4 && v_->i_SubState == 1042) {
      EXPECT_EQ(Track2(), kInAir);
    }
    if (actions.size() > 2 && v_->i_Behaviour == 3) landed = frame;
  }
  std::string seen;
  for (i32 a : actions) seen += std::to_string(a) + " ";
  ASSERT_GE(landed, 0) << seen;
  // Walk, the fall-off, the fall loop once it has ended, the landing.
  ASSERT_GE(actions.size(), 4u) << seen;
  EXPECT_EQ(actions[1], 69) << seen;
  EXPECT_EQ(actions[2], 59) << seen;
  EXPECT_NEAR(Position().z, kFloorZ, 0.05f);
  EXPECT_LT(Position().y, tools::kDemoBlockFaceY - tools::kDemoBlockDepth);
}

// The back jump from the hang: the stick away from the wall and a fresh
// press of the jump button. The press is read as "pressed within 0.2 s",
// which the global object's button-time table answers.
TEST_F(HeroKit, ABackJumpFromTheHangLeavesTheWallAndLands) {
  Start();
  HangFromTheBlock();
  const float wallY = tools::kDemoBlockFaceY;
  int jumped = -1, landed = -1;
  for (int frame = 0; frame < 240 && landed < 0; ++frame) {
    SCOPED_TRACE(frame);
    Stick(0.0f, -1.0f);
    Button(0, frame >= 10 && frame < 14);
    Frame();
    if (jumped < 0 && Action() == 146) {
      jumped = frame;
      EXPECT_EQ(Track2(), kInAir);
      EXPECT_EQ(v_->i_Behaviour, 4);
      EXPECT_EQ(v_->i_SubState, 1043);
      EXPECT_GT(Sight().y, 0.99f);  // facing away from the wall
    }
    if (jumped >= 0 && v_->i_Behaviour == 3) landed = frame;
  }
  ASSERT_GE(jumped, 10);
  ASSERT_GT(landed, jumped);
  EXPECT_NEAR(Position().z, kFloorZ, 0.05f);
  EXPECT_GT(Position().y, wallY + 1.0f);
}

// The attack from the hang: button 2 pressed within 0.5 s while hanging
// starts it (the start, the strike it asks for, the wait); the jump button
// within 0.2 s returns to the hang through the return action (which takes no
// input: the press starts no climb) to the hang idle.
TEST_F(HeroKit, AHangAttackStartsAndReturnsToTheHang) {
  Start();
  HangFromTheBlock();
  const MATH_tdst_Vector hang = Position();
  std::vector<i32> actions;
  for (int frame = 0; frame < 120; ++frame) {
    SCOPED_TRACE(frame);
    Button(2, frame >= 10 && frame < 14);
    Button(0, frame >= 80 && frame < 84);
    Frame();
    const i32 action = Action();
    if (actions.empty() || actions.back() != action) {
      actions.push_back(action);
      if (action == 138) {
        EXPECT_EQ(Track2(), kHangAttack);
        EXPECT_EQ(v_->b_SwordDrawn, 1);
      }
    }
    // Held on the edge throughout.
    EXPECT_NEAR(Position().z, hang.z, 1e-3f);
  }
  std::string seen;
  for (i32 a : actions) seen += std::to_string(a) + " ";
  EXPECT_EQ(seen, "123 138 140 139 141 123 ");
  EXPECT_EQ(Track2(), kHang);
}

}  // namespace

}  // namespace hero_kit_test

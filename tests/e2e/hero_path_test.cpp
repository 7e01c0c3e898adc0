// The compiled hero in the demo world, run in-process through the game step
// with the game's link table and a scripted pad on player 0: the demo loads
// as the game loads it (interpreted universe script, compiled hero), the
// walk action moves the hero's root, and the pad's scenario walks the hero
// to the block, jumps it onto the edge, hangs, drops and lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/interp/ai_load.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "base/big_fixture.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/input/input.h"
#include "base/input/input_fixture.h"
#include "base/loader/loader.h"
#include "collision/col/col.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "demo/demo_tree.h"
#include "e2e/input_clock.h"
#include "input/gamepads_writer.h"
#include "engine/ani/ani.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "platform/input_scripted.h"
#include "platform/pending_trace.h"

#include "demo_hero_world.h"

namespace hero_path_test {

namespace {

// The demo world with the hero: started by its first two frames. On the
// very first frame no collision pass has filled the hero's detection list
// yet, so the fall-off rays find no ground and the hero drops; the second
// frame lands it back where it stood (a fall of 0 m).
class HeroPath : public demohero::DemoHeroWorld {};

TEST_F(HeroPath, TheDemoLoadsTheCompiledHeroBesideTheInterpretedScripts) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_GT(AI_GetNbCompiledLinks(), 1);
  // The interpreted universe script ran: the demo world is loaded.
  ASSERT_NE(WOR_GetNextActiveWorld(0), nullptr);
  ASSERT_NE(hero, nullptr);
  AI_tdst_Instance* inst = hero->pst_Behaviour->pst_AIInstance.get();
  ASSERT_NE(inst, nullptr);
  // Every function of the hero's model is one of the game's routines.
  AI_tdst_Model* model = inst->pst_Model.get();
  ASSERT_GT(model->ul_NbFunctions, 50u);
  for (u32 i = 0; i < model->ul_NbFunctions; ++i) EXPECT_NE(model->ppst_Functions[i]->p_Native, nullptr) << i;
  Tarvek_tdst_Vars* v = Tarvek_Vars(inst);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->i_PadIndex, 0);
  EXPECT_EQ(v->b_InputEnabled, 1);
  EXPECT_EQ(v->b_ActionsEnabled, 1);
  EXPECT_EQ(v->b_TimePowersEnabled, 0);
  EXPECT_EQ(v->i_Behaviour, 3);
  EXPECT_EQ(v->i_SubState, 1031);
  // Its parts: dynamics, zones 0-4, the kit with the scenario's actions.
  ASSERT_NE(hero->pst_Body->pst_Dyna.get(), nullptr);
  COL_tdst_ZoneSet* zones = hero->pst_Behaviour->pst_Collision->pst_Zones.get();
  ASSERT_NE(zones, nullptr);
  EXPECT_EQ(zones->uc_NbZones, 5);
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->pst_ActionKit.get(), nullptr);
  for (u16 action : tools::kDemoTarvekActions) EXPECT_NE(a->pst_ActionKit->apst_Actions[action].get(), nullptr);
  // On the floor, facing along -Y as the view does (the first frame's drop
  // pushed it 0.2 m/s along its sight, in the frame of the fall-off and in
  // the frame of the landing, whose animation pass still plays the fall-off).
  const MATH_tdst_Vector p = Position(hero);
  EXPECT_NEAR(p.y, tools::kDemoTarvekPosition[1] - 2.0f * 0.2f / 60.0f, 1e-4f);
  EXPECT_NEAR(Sight(hero).y, -1.0f, 1e-6f);
}

TEST_F(HeroPath, TheScriptedPadDrivesPlayer0) {
  Start();
  Forward(0.6f);
  input_.JoyButton(pad_, 0, true);
  Frame();
  MATH_tdst_Vector stick;
  INO_GetStick(0, &stick, 0);
  EXPECT_NEAR(stick.y, 0.6f, 1e-3f);
  EXPECT_TRUE(INO_IsButtonPressed(0, 0));
  input_.JoyButton(pad_, 0, false);
  input_.JoyButton(pad_, 1, true);
  Frame();
  EXPECT_TRUE(INO_IsButtonReleased(0, 0));
  EXPECT_TRUE(INO_IsButtonPressed(0, 1));
}

TEST_F(HeroPath, TheWalkActionMovesTheHeroAStepAFrameAlongItsSight) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  AI_EvalFunc_ACTSetAction_C(hero, 3);
  Frame();
  MATH_tdst_Vector last = Position(hero);
  for (int i = 0; i < 30; ++i) {
    Frame();
    const MATH_tdst_Vector p = Position(hero);
    EXPECT_NEAR(p.y - last.y, -tools::kDemoWalkStep, 1e-4f) << i;
    EXPECT_NEAR(p.x, last.x, 1e-5f) << i;
    last = p;
  }
}

// The first 90 frames of the pad's scenario: stick forward 0.6 in frames
// 0-59 walks the hero along its sight, 0.02 m a frame; released, it waits.
TEST_F(HeroPath, TheStickWalksTheHeroAndReleasingItStopsIt) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  Tarvek_tdst_Vars* v = Tarvek_Vars(hero->pst_Behaviour->pst_AIInstance.get());
  ASSERT_NE(v, nullptr);
  const MATH_tdst_Vector startSight = Sight(hero);
  MATH_tdst_Vector last = Position(hero);
  for (int frame = 0; frame < 90; ++frame) {
    SCOPED_TRACE(frame);
    Forward(frame < 60 ? 0.6f : 0.0f);
    Frame();
    const MATH_tdst_Vector p = Position(hero);
    if (frame >= 5 && frame < 60) {
      EXPECT_EQ(v->i_Behaviour, 3);
      EXPECT_EQ(v->i_SubState, 1031);
      EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(hero), 3);
      EXPECT_NEAR(p.y - last.y, -tools::kDemoWalkStep, 1e-4f);
      EXPECT_NEAR(p.x, last.x, 1e-5f);
      EXPECT_NEAR(Sight(hero).y, startSight.y, 1e-6f);
    } else if (frame >= 70) {
      EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(hero), 1);
      EXPECT_NEAR(p.y, last.y, 1e-5f);
    }
    last = p;
  }
}

// A pad pushed all the way (as a real pad or the keys give it) runs the
// hero: the run action, whose root goes faster than the walk's, carries it
// along its sight; released, it stops.
TEST_F(HeroPath, TheStickPushedFullyRunsTheHero) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  MATH_tdst_Vector last = Position(hero);
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    Forward(frame < 20 ? 1.0f : 0.0f);
    Frame();
    const MATH_tdst_Vector p = Position(hero);
    if (frame >= 5 && frame < 20) {
      EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(hero), 4);
      EXPECT_LT(p.y - last.y, -2.0f * tools::kDemoWalkStep);
      EXPECT_NEAR(p.x, last.x, 1e-5f);
    } else if (frame >= 30) {
      EXPECT_NEAR(p.y, last.y, 1e-5f);
    }
    last = p;
  }
}

// Run straight into the block: its faces stop the hero's zones at the face
// (the wall report from the first touch on), and pushing on lowers the run
// to a walk after 1 s and stops the hero after 2 s.
TEST_F(HeroPath, RunningIntoTheBlockStopsTheHeroAtItsFace) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  int touched = -1, walked = -1, stopped = -1;
  for (int frame = 0; frame < 200; ++frame) {
    SCOPED_TRACE(frame);
    Forward(1.0f);
    Frame();
    const MATH_tdst_Vector p = Position(hero);
    const i32 action = AI_EvalFunc_ACTGetAction_C(hero);
    // The feet's sphere (radius 0.5) stays out of the face.
    EXPECT_GT(p.y, tools::kDemoBlockFaceY + 0.45f);
    if (touched < 0 && AI_EvalFunc_COLHasReport_C(hero, 128)) touched = frame;
    if (touched >= 0) {
      EXPECT_TRUE(AI_EvalFunc_COLHasReport_C(hero, 128));
    }
    if (walked < 0 && action == 3) walked = frame;
    if (stopped < 0 && action == 17) stopped = frame;
  }
  ASSERT_GE(touched, 0);
  EXPECT_NEAR(walked - touched, 60, 2);
  EXPECT_NEAR(stopped - touched, 120, 2);
}

// A ballistic jump put on the take-off as the fall transition leaves it:
// the take-off launches it, the air behaviour flies it through the real
// dynamics, and the floor's ground report lands it 1.5 m ahead, at the
// target, where the landing goes back to ground movement.
TEST_F(HeroPath, AJumpFromTheTakeOffFliesToItsTargetAndLandsOnTheFloor) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  AI_tdst_Instance* inst = hero->pst_Behaviour->pst_AIInstance.get();
  Tarvek_tdst_Vars* v = Tarvek_Vars(inst);
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 5; ++i) Frame();
  auto function = [&](u32 key) -> AI_tdst_Function* {
    AI_tdst_Model* m = inst->pst_Model.get();
    for (u32 i = 0; i < m->ul_NbFunctions; ++i)
      if (m->ppst_Functions[i]->ul_Key == key) return m->ppst_Functions[i].get();
    return nullptr;
  };
  const MATH_tdst_Vector start = Position(hero);
  const MATH_tdst_Vector target{start.x, start.y - 1.5f, start.z};
  v->b_BallisticJump = 1;
  v->v_JumpTarget = target;
  v->f_JumpHeight = 0.8f;
  v->v_TurnToSight = {0, 0, 0};
  v->v_JumpStartPos = start;
  v->f_FallStartZ = start.z;
  v->b_Descending = 0;
  v->i_Behaviour = 4;
  v->i_SubState = 1041;
  AI_EvalFunc_ACTSetAction_C(hero, 121);
  inst->apst_Tracks[2] = function(0xbb000028u);
  inst->al_NodeSlots[2] = -1;
  int launched = -1, apex = -1, landed = -1;
  float top = start.z;
  for (int frame = 0; frame < 120 && landed < 0; ++frame) {
    Frame();
    const MATH_tdst_Vector p = Position(hero);
    top = std::max(top, p.z);
    if (launched < 0 && v->i_SubState == 1042) {
      launched = frame;
      EXPECT_EQ(inst->apst_Tracks[2].get(), function(0xbb000016u));
    }
    if (apex < 0 && v->b_Descending) apex = frame;
    if (landed < 0 && v->i_Behaviour == 3) {
      landed = frame;
      EXPECT_EQ(inst->apst_Tracks[2].get(), function(0xbb000013u));
      EXPECT_EQ(v->i_SubState, 1031);
    }
  }
  EXPECT_EQ(launched, 0);
  EXPECT_GT(apex, launched);
  ASSERT_GT(landed, apex);
  const MATH_tdst_Vector p = Position(hero);
  EXPECT_NEAR(p.x, target.x, 0.05f);
  EXPECT_NEAR(p.y, target.y, 0.1f);
  EXPECT_NEAR(p.z, target.z, 0.1f);
  EXPECT_NEAR(top, start.z + 0.8f, 0.1f);
  // A soft landing: no damage, the landing's touchdown state, and movement
  // by the stick at rest (wait).
  EXPECT_EQ(v->i_Health, 100);
  EXPECT_EQ(v->b_Dead, 0);
  EXPECT_EQ(v->i_MoveSpeed, 0);
  EXPECT_EQ(v->b_ClearModeOnTurn, 1);
}

// The pad's scenario over 240 frames: stick forward 0.6 in frames 0-59,
// released, button 0 tapped at frame 90, button 1 at frame 180. The hero
// walks, jumps, catches the block's top edge and hangs there (the hang
// action's item turns the gravity off), drops at the button and lands on
// the floor in the frame the fall from rest gives.
TEST_F(HeroPath, TheHeroWalksJumpsHangsDropsAndLands) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  Tarvek_tdst_Vars* v = Tarvek_Vars(hero->pst_Behaviour->pst_AIInstance.get());
  ASSERT_NE(v, nullptr);
  const MATH_tdst_Vector hang{tools::kDemoTarvekPosition[0], tools::kDemoBlockFaceY + 0.5f, tools::kDemoBlockTopZ - 1.4f};
  const MATH_tdst_Vector startSight = Sight(hero);
  MATH_tdst_Vector last = Position(hero);
  int jumped = -1, apex = -1, caught = -1, dropped = -1, landed = -1;
  bool flew = false;
  for (int frame = 0; frame < 240; ++frame) {
    SCOPED_TRACE(frame);
    Forward(frame < 60 ? 0.6f : 0.0f);
    input_.JoyButton(pad_, 0, frame == 90);
    input_.JoyButton(pad_, 1, frame == 180);
    Frame();
    const MATH_tdst_Vector p = Position(hero);
    const i32 action = AI_EvalFunc_ACTGetAction_C(hero);
    if (frame >= 5 && frame < 60) {
      EXPECT_EQ(v->i_Behaviour, 3);
      EXPECT_EQ(v->i_SubState, 1031);
      EXPECT_EQ(action, 3);
      EXPECT_NEAR(p.y - last.y, -tools::kDemoWalkStep, 1e-4f);
      EXPECT_NEAR(Sight(hero).y, startSight.y, 1e-6f);
    } else if (frame >= 70 && frame < 90) {
      EXPECT_EQ(action, 1);
      EXPECT_NEAR(p.y, last.y, 1e-5f);
    } else if (frame >= 90 && frame < 180) {
      if (jumped < 0 && v->i_Behaviour == 4) {
        jumped = frame;
        EXPECT_EQ(v->i_SubState, 1041);
        EXPECT_EQ(action, 121);
      }
      MATH_tdst_Vector speed;
      AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
      // Launched, the hero rises to the apex; the air behaviour, run before
      // the dynamics step, sees the first fall a frame later and catches the
      // edge at once.
      if (jumped >= 0 && caught < 0 && v->i_SubState == 1042 && apex < 0) {
        flew = true;
        if (speed.z <= 0.0f) apex = frame;
      }
      if (caught < 0 && v->i_Behaviour == 7) {
        caught = frame;
        EXPECT_EQ(v->i_SubState, 1073);
        EXPECT_EQ(action, 123);
      }
      if (caught >= 0) {
        EXPECT_NEAR(p.x, hang.x, 1e-3f);
        EXPECT_NEAR(p.y, hang.y, 1e-3f);
        EXPECT_NEAR(p.z, hang.z, 1e-3f);
      }
    } else if (frame >= 180) {
      if (dropped < 0 && v->i_SubState == 1042) {
        dropped = frame;
        EXPECT_EQ(action, 130);
        EXPECT_FLOAT_EQ(v->f_FallStartZ, tools::kDemoBlockTopZ);
      }
      if (dropped >= 0 && landed < 0 && v->i_Behaviour == 3) landed = frame;
    }
    last = p;
  }
  EXPECT_GE(jumped, 90);
  EXPECT_TRUE(flew);
  EXPECT_GT(apex, jumped);
  EXPECT_EQ(caught, apex + 1);
  EXPECT_GE(dropped, 180);
  // From rest, 1.4 m under gravity 25 take n frames of 1/60 s with the
  // speed added before the move; the landing is handled the frame after.
  int n = 0;
  for (float fall = 0, speed = 0; fall < 1.4f; ++n) {
    speed += 25.0f / 60.0f;
    fall += speed / 60.0f;
  }
  EXPECT_EQ(landed, dropped + n + 1);
  EXPECT_NEAR(Position(hero).z, tools::kDemoTarvekPosition[2], 0.01f);
  EXPECT_EQ(v->i_Behaviour, 3);
  EXPECT_EQ(v->i_SubState, 1031);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(hero), 1);
  EXPECT_EQ(v->i_Health, 100);
}

}  // namespace

}  // namespace hero_path_test

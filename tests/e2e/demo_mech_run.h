// The demo game run in-process for the mechanisms world: the in-game
// interface's run (world changes applied as the main loop applies them),
// seen from the fixed eye or the game's camera, with the stick and the
// buttons of player 0's pad, and the world reached through its map list
// entry.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_obj.h"
#include "demo/demo_first_room.h"
#include "demo/demo_global.h"
#include "demo/demo_mech.h"
#include "demo_interface_run.h"
#include "engine/eng/eng.h"
#include "models/managers/global/global.h"
#include "models/runtime/models.h"

namespace demomech {

class DemoMechRun : public demotest::DemoInterfaceRun {
 protected:
  void SetUp() override {
    DemoInterfaceRun::SetUp();
    // The world changes run the start reflexes as under the main loop.
    ENG_gb_LoopRunning = 1;
  }
  void TearDown() override {
    ENG_gb_LoopRunning = 0;
    DemoInterfaceRun::TearDown();
  }

  // The first room, seen from the fixed eye or the game's camera, with its
  // passages or without.
  void Start(bool fixedView, bool passages = false) {
    tools::SetDemoFixedView(fixedView);
    tools::SetDemoPassages(passages);
    DemoInterfaceRun::Start();
    tools::SetDemoFixedView(false);
    tools::SetDemoPassages(false);
  }
  // Straight into the mechanisms world, as its map list entry goes: a map
  // change to its list with no entry.
  void StartInTheWorld(bool fixedView) {
    Start(fixedView);
    ASSERT_NE(hero_, nullptr);
    Global_ChangeMap(Keyed(tools::kDemoGlobal), static_cast<i32>(tools::kDemoMechList), -1);
    ASSERT_NO_FATAL_FAILURE(ExpectInTheWorld());
  }

  static u8* GameState() {
    AI_tdst_Instance* universe = AIC_GetObjectInstance(MOD_ResolveObject(tools::kDemoGameState));
    return universe && universe == AI_gpst_UniverseInstance ? universe->pc_VarsBuffer.get() : nullptr;
  }
  static i32 State(u32 at) { return MOD_GetInt(GameState(), at); }
  static bool InContainer(OBJ_tdst_GameObject* o) {
    WOR_tdst_World* w = WOR_gpst_ContainerWorld;
    return o && w && w->st_AllObjects.pul_Base && TAB_KeyTable_Find(&w->st_AllObjects, plat::PtrToWord(o));
  }
  static u8* VarsOf(OBJ_tdst_GameObject* o) {
    return o && o->pst_Behaviour && o->pst_Behaviour->pst_AIInstance ? o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get()
                                                                      : nullptr;
  }
  static MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o) {
    MATH_tdst_Vector s;
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }

  // Pad button n (the game's button kDemoPadActions order) held or let go.
  void Button(u8 n, bool down) { input_.JoyButton(pad_, n, down); }

  // The hero put on the floor `distance` before a place (on its +Y side),
  // facing it, and left a few frames to settle.
  void PlaceBefore(const float* at, float distance) {
    const MATH_tdst_Vector p{at[0], at[1] + distance, tools::kDemoMechFloorCentre[2]};
    AI_EvalFunc_OBJSetPosition_C(hero_, &p);
    Frames(5);
  }

  // The world loaded in place of the one before: its list current, the hero
  // and the hall in the container, the hero on the floor at the start
  // point, facing down the hall.
  void ExpectInTheWorld() {
    ASSERT_TRUE(FramesUntil(600, [&] {
      return static_cast<u32>(State(296)) == tools::kDemoMechList && InContainer(Keyed(tools::kDemoTarvek)) &&
             InContainer(Keyed(tools::kDemoMechFloor));
    }));
    Frames(30);
    hero_ = Keyed(tools::kDemoTarvek);
    menu_ = Keyed(tools::kDemoInterface);
    ASSERT_NE(hero_, nullptr);
    const MATH_tdst_Vector at = Position(hero_);
    const float* start = tools::kDemoMechStartAt;
    EXPECT_NEAR(at.x, start[0], 0.05f);
    EXPECT_NEAR(at.y, start[1], 0.05f);
    EXPECT_NEAR(at.z, start[2], 0.05f);
    EXPECT_LT(Sight(hero_).y, -0.99f);
  }
  // Pushed forward for a second, the hero walks more than a metre and stays
  // on the floor; let go, he stops.
  void ExpectWalks() {
    const MATH_tdst_Vector from = Position(hero_);
    Stick(0.0f, 1.0f);
    Frames(60);
    Stick(0.0f, 0.0f);
    Frames(30);
    const MATH_tdst_Vector to = Position(hero_);
    EXPECT_GT(std::hypot(to.x - from.x, to.y - from.y), 1.0f);
    EXPECT_NEAR(to.z, tools::kDemoMechFloorCentre[2], 0.05f);
    Frames(10);
    const MATH_tdst_Vector still = Position(hero_);
    EXPECT_NEAR(still.x, to.x, 0.01f);
    EXPECT_NEAR(still.y, to.y, 0.01f);
  }
};

}  // namespace demomech

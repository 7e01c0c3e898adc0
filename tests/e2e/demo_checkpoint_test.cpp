// The checkpoint of the demo world, run in-process through the game step:
// the hero put into the save point's trigger zone; the save
// point fires the checkpoint zone, which stores the checkpoint in the game
// state, and then opens the save question of the in-game interface.
#include <gtest/gtest.h>

#include "demo/demo_checkpoint.h"
#include "demo/demo_global.h"
#include "demo/demo_interface.h"
#include "demo/demo_tree.h"
#include "demo_hero_world.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/menus/menus.h"
#include "models/save_point/save_point.h"

namespace demo_checkpoint_test {

namespace {

using demohero::DemoHeroWorld;

class DemoCheckpoint : public DemoHeroWorld {
 protected:
  static bool InTrigger(const MATH_tdst_Vector& p) {
    return p.y > tools::kDemoSaveTriggerAt[1] - tools::kDemoSaveTriggerHalf[1] &&
           p.y < tools::kDemoSaveTriggerAt[1] + tools::kDemoSaveTriggerHalf[1];
  }
  static i32 Word(OBJ_tdst_GameObject* o, u32 at) { return MOD_GetInt(Instance(o)->pc_VarsBuffer.get(), at); }
};

// The hero put in the trigger zone, then frames until the
// save point is done: the checkpoint's id and world list are in the game
// state and the interface asks the save question for code 23.
TEST_F(DemoCheckpoint, TheTriggerStoresTheCheckpointAndAsksToSave) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  OBJ_tdst_GameObject* state = Loaded(tools::kDemoGameState);
  OBJ_tdst_GameObject* point = Loaded(tools::kDemoSavePoint);
  OBJ_tdst_GameObject* menu = Loaded(tools::kDemoInterface);
  ASSERT_NE(state, nullptr);
  ASSERT_NE(point, nullptr);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(SavePoint_Vars(Instance(point)), nullptr);
  EXPECT_NE(Word(state, 0), tools::kDemoCheckpointId);
  const MATH_tdst_Vector at = {tools::kDemoSaveTriggerAt[0], tools::kDemoSaveTriggerAt[1],
                               tools::kDemoSaveTriggerAt[2]};
  const MATH_tdst_Vector start = Position(hero);
  AI_EvalFunc_OBJSetPosition_C(hero, &at);
  ASSERT_TRUE(InTrigger(Position(hero)));
  // Once the trigger has told the save point, the hero is back on the floor.
  for (int frame = 0; frame < 10 && !Instance(point)->apst_Tracks[2].get(); ++frame) Frame();
  ASSERT_NE(Instance(point)->apst_Tracks[2].get(), nullptr);
  AI_EvalFunc_OBJSetPosition_C(hero, &start);
  i32 done = 0;
  // The store waits for the hero to land.
  for (int frame = 0; frame < 600 && !(done && Word(state, 0) == tools::kDemoCheckpointId); ++frame) {
    Frame();
    SavePoint_IsDone(point, &done);
  }
  ASSERT_EQ(done, 1);
  EXPECT_EQ(Word(state, 0), tools::kDemoCheckpointId);
  EXPECT_EQ(static_cast<u32>(Word(state, 272)), tools::kDemoWorldList);
  EXPECT_EQ(Word(menu, menus::kSavePointCode), tools::kDemoSaveGroup * 10 + tools::kDemoSaveNumber);
}

}  // namespace

}  // namespace demo_checkpoint_test

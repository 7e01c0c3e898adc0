// The checkpoint of the demo world, run in-process through the game step:
// the hero put into the save point's trigger zone; the save
// point fires the checkpoint zone, which stores the checkpoint in the game
// state, and then opens the save question of the in-game interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "demo/demo_checkpoint.h"
#include "demo/demo_global.h"
#include "demo/demo_interface.h"
#include "demo/demo_tree.h"
#include "demo_hero_world.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/managers/menus/menus.h"
#include "models/managers/save_point/save_point.h"
#include "ai/interp/ai_factory.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_sav.h"
#include "app/app.h"
#include "demo/demo_companion.h"
#include "frontend/profile/profile.h"
#include "models/managers/global/global.h"
#include "models/managers/sector/sector.h"
#include "platform/path.h"
#include "support/temp_dir.h"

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
  static float Distance(const MATH_tdst_Vector& a, const float* b) {
    const float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }

  // The hero put in the save point's trigger zone and back on the floor,
  // then frames until the save point is done.
  void ReachTheCheckpoint(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* point) {
    const MATH_tdst_Vector at = {tools::kDemoSaveTriggerAt[0], tools::kDemoSaveTriggerAt[1],
                                 tools::kDemoSaveTriggerAt[2]};
    const MATH_tdst_Vector start = Position(hero);
    AI_EvalFunc_OBJSetPosition_C(hero, &at);
    ASSERT_TRUE(InTrigger(Position(hero)));
    for (int frame = 0; frame < 10 && !Instance(point)->apst_Tracks[2].get(); ++frame) Frame();
    ASSERT_NE(Instance(point)->apst_Tracks[2].get(), nullptr);
    AI_EvalFunc_OBJSetPosition_C(hero, &start);
    i32 done = 0;
    for (int frame = 0; frame < 600 && !(done && MOD_GetInt(GameState(), 0) == tools::kDemoCheckpointId); ++frame) {
      Frame();
      SavePoint_IsDone(point, &done);
    }
    ASSERT_EQ(done, 1);
  }

  // The game closed and started again from its data, as a second run of it
  // starts: every world and object gone, the factory empty. The game runs
  // with background loading on, under which closing the worlds removes
  // their objects and the loader forgets them.
  void StartAgain() {
    LOA_gb_DynamicLoading = 1;
    WOR_CloseAllWorlds();
    LOA_gb_DynamicLoading = 0;
    WOR_FlushDeferredDeletions(1);
    WOR_FreeListTable();
    MOD_ForgetBindings();
    AI_FactoryReset(1);
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    WOR_gpst_DisplayedWorld = nullptr;
    WOR_gb_FirstList = 1;
    WOR_InitWorldTable();
    WOR_LoadFirstWorld(BIG_FirstWorldKey());
    Frame();
    Frame();
  }
};

// The hero put in the trigger zone, then frames until the
// save point is done: the checkpoint's id and world list are in the game
// state and the interface asks the save question for code 23.
TEST_F(DemoCheckpoint, TheTriggerStoresTheCheckpointAndAsksToSave) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  OBJ_tdst_GameObject* point = Loaded(tools::kDemoSavePoint);
  OBJ_tdst_GameObject* menu = Loaded(tools::kDemoInterface);
  ASSERT_NE(GameState(), nullptr);
  ASSERT_NE(point, nullptr);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(SavePoint_Vars(Instance(point)), nullptr);
  EXPECT_NE(MOD_GetInt(GameState(), 0), tools::kDemoCheckpointId);
  // Once the trigger has told the save point, the hero is back on the floor;
  // the store waits for him to land.
  ASSERT_NO_FATAL_FAILURE(ReachTheCheckpoint(hero, point));
  EXPECT_EQ(MOD_GetInt(GameState(), 0), tools::kDemoCheckpointId);
  EXPECT_EQ(static_cast<u32>(MOD_GetInt(GameState(), 272)), tools::kDemoWorldList);
  EXPECT_EQ(Word(menu, menus::kSavePointCode), tools::kDemoSaveGroup * 10 + tools::kDemoSaveNumber);
}

// Saved at the checkpoint, then started again: the new game's state comes
// from its data; the save read back and its variables restored give the
// checkpoint, the settings word and the world list again, and the level's
// start at that checkpoint puts the hero on the respawn spot and the
// companion on hers.
TEST_F(DemoCheckpoint, ASavedCheckpointLoadsBackInANewRun) {
  const std::string cwd = plat::GetCurrentDir();
  ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
  APP_gsz_CurrentDirectory[0] = 0;
  PCHD_BuildProfileList();
  ASSERT_EQ(PCHD_EnsureProfile(u"Demo"), 0);
  ASSERT_TRUE(PCHD_SetCurrentProfile(u"Demo"));
  struct Restore {
    std::string cwd;
    ~Restore() {
      PCHD_FreeSaveList();
      PCHD_SetCurrentProfile(nullptr);
      plat::SetCurrentDir(cwd);
    }
  } restore{cwd};

  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  OBJ_tdst_GameObject* point = Loaded(tools::kDemoSavePoint);
  OBJ_tdst_GameObject* menu = Loaded(tools::kDemoInterface);
  ASSERT_NE(point, nullptr);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(GameState(), nullptr);
  ReachTheCheckpoint(hero, point);
  // The save page's choice of a new save.
  AI_tdst_Message save = MOD_NewMessage();
  save.i_Id = 50;
  save.i_Type = 20;
  save.i_Value = -1;
  AI_EvalFunc_MSGSend_C(menu, &save);
  for (int frame = 0; frame < 60 && AI_EvalFunc_SAVGetStatus_C(0) != 1; ++frame) Frame();
  ASSERT_EQ(AI_EvalFunc_SAVGetStatus_C(0), 1);
  // The save packed the settings word into the game state and wrote it in
  // the header.
  const i32 settings = MOD_GetInt(GameState(), 252);
  const std::string file = test::ReadFile(dir_ / "Profiles/Demo/Save0.SAV");
  ASSERT_EQ(file.size(), 36u + AI_C_SaveBufferSize);
  u32 code = 0, value = 0;
  std::memcpy(&code, file.data() + 36, 4);
  std::memcpy(&value, file.data() + 36 + 8, 4);
  EXPECT_EQ(code, static_cast<u32>(tools::kDemoSaveGroup * 10 + tools::kDemoSaveNumber));
  EXPECT_EQ(value, static_cast<u32>(settings));

  StartAgain();
  hero = Loaded(tools::kDemoTarvek);
  ASSERT_NE(hero, nullptr);
  // The new run's objects, merged into its container world.
  EXPECT_GT(WOR_World_ObjectCount(WOR_gpst_ContainerWorld), 1u);
  EXPECT_TRUE(TAB_KeyTable_Find(&WOR_gpst_ContainerWorld->st_AllObjects, plat::PtrToWord(hero)));
  ASSERT_NE(GameState(), nullptr);
  EXPECT_NE(MOD_GetInt(GameState(), 0), tools::kDemoCheckpointId);
  MOD_SetInt(GameState(), 252, settings + 1);
  EXPECT_GT(Distance(Position(hero), tools::kDemoCheckpointSpotAt), 0.25f);

  // The load, as the main menu's load does it.
  PCHD_BuildSaveList();
  AI_EvalFunc_SAVLoad_C(0);
  ASSERT_EQ(AI_EvalFunc_SAVGetStatus_C(3), 1);
  AI_RestoreGlobalVars();
  EXPECT_EQ(MOD_GetInt(GameState(), 0), tools::kDemoCheckpointId);
  EXPECT_EQ(MOD_GetInt(GameState(), 252), settings);
  EXPECT_EQ(static_cast<u32>(MOD_GetInt(GameState(), 272)), tools::kDemoWorldList);
  // The game goes to the loaded checkpoint as the main menu's load sends it
  // there; the world starts again under the main loop, and the checkpoint
  // zone's own start puts the hero on the respawn spot.
  const i32 wasRunning = ENG_gb_LoopRunning;
  ENG_gb_LoopRunning = 1;
  Global_ChangeMap(Loaded(tools::kDemoGlobal), MOD_GetInt(GameState(), 272), MOD_GetInt(GameState(), 0));
  for (int frame = 0; frame < 120 && MOD_GetInt(GameState(), 164) == 0; ++frame) Frame();
  ENG_gb_LoopRunning = wasRunning;
  EXPECT_EQ(MOD_GetInt(GameState(), 164), 1);
  hero = Loaded(tools::kDemoTarvek);
  EXPECT_LT(Distance(Position(hero), tools::kDemoCheckpointSpotAt), 0.05f);
  EXPECT_EQ(MOD_GetInt(GameState(), 0), tools::kDemoCheckpointId);
  OBJ_tdst_GameObject* selun = Loaded(tools::kDemoSelun);
  ASSERT_NE(selun, nullptr);
  EXPECT_LT(Distance(Position(selun), tools::kDemoCompanionSpotAt), 0.3f);
}

}  // namespace

}  // namespace demo_checkpoint_test

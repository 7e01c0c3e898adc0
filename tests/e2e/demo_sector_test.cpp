// The sector manager and a sector zone in the demo world, run in-process
// through the game step with the game's link table: the pad walks the hero
// through the zone ahead of it, and the zone's target hears id 110 once as
// the hero walks in and id 111 once as it walks out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/library/ai_msg.h"
#include "demo/demo_global.h"
#include "demo/demo_sector.h"
#include "demo_hero_world.h"
#include "models/sector/sector.h"
#include "models/sector_manager/sector_manager.h"

namespace demo_sector_test {

namespace {

using demohero::DemoHeroWorld;

class DemoSector : public DemoHeroWorld {
 protected:
  // The target's messages since the last look, taken out of its box.
  std::vector<AI_tdst_Message> Heard(OBJ_tdst_GameObject* target) {
    std::vector<AI_tdst_Message> out;
    if (AI_tdst_MessageBox* box = AI_MessageBoxOf(target)) {
      for (i32 i = 0; i < box->i_Count; ++i) out.push_back(box->ast_Messages[i]);
      box->i_Count = 0;
    }
    return out;
  }
  static bool InZone(const MATH_tdst_Vector& p) {
    return p.y > tools::kDemoSectorPosition[1] - tools::kDemoSectorHalf[1] &&
           p.y < tools::kDemoSectorPosition[1] + tools::kDemoSectorHalf[1];
  }
};

// The start-up links both models: the manager says it exists, has the
// hero to test and the zone registered; the zone listens on track 0.
TEST_F(DemoSector, TheManagerAndTheZoneStartWithTheWorld) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  OBJ_tdst_GameObject* manager = Loaded(tools::kDemoSectorManager);
  OBJ_tdst_GameObject* zone = Loaded(tools::kDemoSectorZone);
  OBJ_tdst_GameObject* state = Loaded(tools::kDemoGameState);
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(zone, nullptr);
  ASSERT_NE(state, nullptr);
  const u8* m = SectorManager_Vars(Instance(manager));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(MOD_GetInt(Instance(state)->pc_VarsBuffer.get(), SECTORMANAGER_C_GsPresent), 1);
  EXPECT_EQ(MOD_GetInt(m, SECTORMANAGER_C_ObjectCount), 1);
  EXPECT_EQ(MOD_Object(MOD_GetObjectWord(m, SECTORMANAGER_C_Objects)), hero);
  EXPECT_EQ(MOD_GetInt(m, SECTORMANAGER_C_ZoneCount), 1);
  EXPECT_EQ(MOD_Object(MOD_GetObjectWord(m, SECTORMANAGER_C_Zones)), zone);
  const u8* z = Sector_Vars(Instance(zone));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(MOD_GetInt(z, SECTOR_C_Registered), 1);
  EXPECT_NE(Instance(zone)->apst_Tracks[0].get(), nullptr);
  EXPECT_EQ(Instance(zone)->apst_Tracks[4].get(), nullptr);
}

// Stick forward for 60 frames walks the hero 1.2 m along its sight, in and
// out of the zone: its target hears 110 (about the hero) while the hero is
// inside, then 111 once it is out; nothing else, nothing while it stands
// still afterwards.
TEST_F(DemoSector, WalkingThroughTheZoneTellsTheTargetOnceEachWay) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  OBJ_tdst_GameObject* zone = Loaded(tools::kDemoSectorZone);
  OBJ_tdst_GameObject* target = Loaded(tools::kDemoSectorTarget);
  ASSERT_NE(zone, nullptr);
  ASSERT_NE(target, nullptr);
  ASSERT_FALSE(InZone(Position(hero)));
  std::vector<std::string> heard;
  bool wasIn = false, wentIn = false, cameOut = false;
  for (int frame = 0; frame < 120; ++frame) {
    SCOPED_TRACE(frame);
    Stick(0.0f, frame < 60 ? 0.6f : 0.0f);
    Frame();
    const bool in = InZone(Position(hero));
    wentIn |= in;
    cameOut |= wasIn && !in;
    for (const AI_tdst_Message& m : Heard(target)) {
      EXPECT_EQ(m.pst_Sender.get(), zone);
      EXPECT_EQ(m.pst_Object.get(), hero);
      heard.push_back(std::to_string(m.i_Id) + (in ? " in" : " out"));
    }
    wasIn = in;
  }
  EXPECT_TRUE(wentIn);
  EXPECT_TRUE(cameOut);
  EXPECT_EQ(heard, (std::vector<std::string>{"110 in", "111 out"}));
}

}  // namespace

}  // namespace demo_sector_test

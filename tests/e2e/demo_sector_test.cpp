// The sector manager and a sector zone in the demo world, run in-process
// through the game step with the game's link table: the pad walks the hero
// through the zone ahead of it, and the zone's target (a message switch) is
// shown as the hero walks in and hidden again as it walks out.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ai/library/ai_msg.h"
#include "demo/demo_companion.h"
#include "demo/demo_global.h"
#include "demo/demo_sector.h"
#include "demo_hero_world.h"
#include "engine/obj/obj.h"
#include "models/level/message_switch/message_switch.h"
#include "models/managers/sector/sector.h"
#include "models/managers/sector_manager/sector_manager.h"

namespace demo_sector_test {

namespace {

using demohero::DemoHeroWorld;

class DemoSector : public DemoHeroWorld {
 protected:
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
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(zone, nullptr);
  ASSERT_NE(GameState(), nullptr);
  const u8* m = SectorManager_Vars(Instance(manager));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(MOD_GetInt(GameState(), SECTORMANAGER_C_GsPresent), 1);
  // The objects it tests: the hero and the companion, who registers at her
  // start-up.
  EXPECT_EQ(MOD_GetInt(m, SECTORMANAGER_C_ObjectCount), 2);
  OBJ_tdst_GameObject* companion = Loaded(tools::kDemoSelun);
  ASSERT_NE(companion, nullptr);
  std::set<OBJ_tdst_GameObject*> objects;
  for (u32 i = 0; i < 2; ++i) objects.insert(MOD_Object(MOD_GetObjectWord(m, SECTORMANAGER_C_Objects + 4 * i)));
  EXPECT_EQ(objects, (std::set<OBJ_tdst_GameObject*>{hero, companion}));
  // The zone, then the checkpoint's trigger zone behind the hero.
  EXPECT_EQ(MOD_GetInt(m, SECTORMANAGER_C_ZoneCount), 2);
  EXPECT_EQ(MOD_Object(MOD_GetObjectWord(m, SECTORMANAGER_C_Zones)), zone);
  const u8* z = Sector_Vars(Instance(zone));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(MOD_GetInt(z, SECTOR_C_Registered), 1);
  EXPECT_NE(Instance(zone)->apst_Tracks[0].get(), nullptr);
  EXPECT_EQ(Instance(zone)->apst_Tracks[4].get(), nullptr);
}

// Stick forward for 60 frames walks the hero 1.2 m along its sight, in and
// out of the zone. The target starts hidden, is shown (110) once the hero is
// inside and hidden (111) once it is out again: shown exactly while the hero
// is inside, one frame late at each edge (the zone tells it in the frame it
// sees the hero, the switch reads its box the next frame). Its box is
// empty each frame: the switch takes every message.
TEST_F(DemoSector, WalkingThroughTheZoneShowsTheSwitchWhileInside) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  OBJ_tdst_GameObject* target = Loaded(tools::kDemoSectorTarget);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(MessageSwitch_Vars(Instance(target)), nullptr);
  ASSERT_FALSE(InZone(Position(hero)));
  auto shown = [&] { return (target->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) == 0; };
  EXPECT_FALSE(shown());
  std::string changes;  // "+" when shown, "-" when hidden, in order
  bool was = shown(), wasIn = false, wentIn = false, cameOut = false;
  for (int frame = 0; frame < 120; ++frame) {
    SCOPED_TRACE(frame);
    Stick(0.0f, frame < 60 ? 0.6f : 0.0f);
    Frame();
    const bool in = InZone(Position(hero));
    wentIn |= in;
    cameOut |= wasIn && !in;
    const bool now = shown();
    if (now != was) changes += now ? "+" : "-";
    if (in && wasIn) { EXPECT_TRUE(now); }
    if (!in && !wasIn) { EXPECT_FALSE(now); }
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(target), 0);
    was = now;
    wasIn = in;
  }
  EXPECT_TRUE(wentIn);
  EXPECT_TRUE(cameOut);
  EXPECT_EQ(changes, "+-");
}

}  // namespace

}  // namespace demo_sector_test

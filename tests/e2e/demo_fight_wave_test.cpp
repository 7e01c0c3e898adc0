// The combat world's wave, run in-process at 1/60 s with the hero standing
// at the fight's start: the five sand soldiers on the ring round him take
// their owners' spawn notification, notice him and close in, each coming
// within reach of him; the actor list holds them all.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "demo/demo_soldier.h"
#include "demo_fight_run.h"
#include "models/enemies/sand_man/sand_man_vars.h"

namespace demo_fight_wave_test {

namespace {

namespace SV = SandManVar;

using DemoFightWave = demofight::DemoFightRun;

TEST_F(DemoFightWave, TheFiveSoldiersCloseInOnTheHero) {
  StartInTheFight();
  const size_t mark = LogMark();
  std::vector<OBJ_tdst_GameObject*> soldiers;
  for (u32 i = 0; i < tools::kDemoFightSoldiers; ++i) {
    OBJ_tdst_GameObject* s = Keyed(tools::kDemoFightSoldier + i);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_TRUE(InContainer(s)) << i;
    soldiers.push_back(s);
  }
  const auto vars = [](OBJ_tdst_GameObject* s) {
    return MOD_VarsOf<u8>(SANDMAN_gst_Model, s->pst_Behaviour->pst_AIInstance.get());
  };
  std::vector<float> nearest(soldiers.size(), 1e9f);
  std::vector<bool> targeted(soldiers.size(), false);
  for (i32 frame = 0; frame < 300; ++frame) {
    Frames(1);
    const MATH_tdst_Vector h = Position(hero_);
    for (size_t i = 0; i < soldiers.size(); ++i) {
      const MATH_tdst_Vector p = Position(soldiers[i]);
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
      nearest[i] = std::min(nearest[i], std::hypot(p.x - h.x, p.y - h.y));
      if (MOD_GetObjectWord(vars(soldiers[i]), SV::o_Target) == plat::PtrToWord(hero_)) targeted[i] = true;
    }
  }
  int hunting = 0;
  for (size_t i = 0; i < soldiers.size(); ++i) {
    SCOPED_TRACE(i);
    // Each starts on the ring and comes within reach of the hero.
    EXPECT_LT(nearest[i], 2.5f);
    // Its owner is the wave's spawner, which its notification named.
    EXPECT_EQ(MOD_GetObjectWord(vars(soldiers[i]), SV::o_Owner), plat::PtrToWord(Keyed(tools::kDemoFightSpawner)));
    EXPECT_EQ(MOD_GetInt(vars(soldiers[i]), SV::i_DeathState), 0);
    hunting += targeted[i] ? 1 : 0;
  }
  EXPECT_GE(hunting, 3);
  ExpectNoErrorLineSince(mark);
}

}  // namespace

}  // namespace demo_fight_wave_test

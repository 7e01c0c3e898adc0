// The sand soldier of the demo world, run in-process through the game step
// with the game's link table at a fixed frame of 1/60 s while the hero
// stands: it starts its distance from the hero facing him, takes the
// owner's spawn notification (the owner, the way point as its goal) and
// never steps onto the hero's cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "demo/demo_soldier.h"
#include "demo_hero_world.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_man/sand_man_vars.h"

extern const MOD_tdst_LinkTable MOD_gst_SandManLinkTable;

namespace demo_soldier_test {

namespace {

using demohero::DemoHeroWorld;
namespace SV = SandManVar;

class DemoSoldier : public DemoHeroWorld {
 protected:
  void SetUp() override {
    DemoHeroWorld::SetUp();
    ENG_gb_LoopRunning = 1;
  }
  void TearDown() override {
    ENG_gb_LoopRunning = 0;
    DemoHeroWorld::TearDown();
  }
  void Start() {
    hero_ = DemoHeroWorld::Start();
    ASSERT_NE(hero_, nullptr);
    soldier_ = Loaded(tools::kDemoSoldier);
    ASSERT_NE(soldier_, nullptr);
    ASSERT_NE(Vars(), nullptr);
  }
  u8* Vars() {
    AI_tdst_Instance* inst = Instance(soldier_);
    return inst ? MOD_VarsOf<u8>(SANDMAN_gst_Model, inst) : nullptr;
  }
  // The key of a row of the soldier's link table.
  static u32 RowKey(i32 row) {
    for (i32 i = 0; i < MOD_gst_SandManLinkTable.i_NbRows; ++i)
      if (MOD_gst_SandManLinkTable.pst_Rows[i].i_Row == row) return MOD_gst_SandManLinkTable.pst_Rows[i].ul_Key;
    return 0;
  }
  static float Horizontal(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
  }
  // The grid cell (one unit, the grid's origin on whole units) of a place.
  static std::pair<int, int> Cell(const MATH_tdst_Vector& p) {
    return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
  }

  OBJ_tdst_GameObject* hero_ = nullptr;
  OBJ_tdst_GameObject* soldier_ = nullptr;
};

// Where it starts: its distance from the hero, on the floor, facing him.
TEST_F(DemoSoldier, ItStandsItsDistanceFromTheHeroFacingHim) {
  Start();
  const MATH_tdst_Vector s = Position(soldier_), h = Position(hero_);
  EXPECT_NEAR(Horizontal(s, h), tools::kDemoSoldierDistance, 0.05f);
  EXPECT_NEAR(s.z, h.z, 0.05f);
  const MATH_tdst_Vector sight = Sight(soldier_);
  const float dx = h.x - s.x, dy = h.y - s.y, d = std::hypot(dx, dy);
  EXPECT_GT((sight.x * dx + sight.y * dy) / d, 0.99f);
  EXPECT_EQ(soldier_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  // Its reference point, the bone of channel 30, stands at its chest.
  OBJ_tdst_GameObject* ref = AI_EvalFunc_ANIGetBoneByChannel_C(soldier_, 30);
  ASSERT_NE(ref, nullptr);
  const MATH_tdst_Vector r = Position(ref);
  EXPECT_NEAR(Horizontal(r, s), 0.0f, 0.05f);
  EXPECT_NEAR(r.z - s.z, tools::kDemoSoldierRefHeight, 0.05f);
  // The search's sight ray, from its reference point to the hero's head
  // point, meets the hero.
  OBJ_tdst_GameObject* list = Loaded(tools::kDemoActorList);
  MATH_tdst_Vector from, to;
  ActorModels_GetAimPoint(list, &from, soldier_);
  ActorModels_GetAimPoint(list, &to, hero_);
  EXPECT_NEAR(to.z - h.z, tools::kDemoHeroHeadHeight, 0.05f);
  const MATH_tdst_Vector ray{to.x - from.x, to.y - from.y, to.z - from.z};
  EXPECT_EQ(AI_EvalFunc_COLRayCast_C(soldier_, &from, &ray, -1, 0, 0, 1), hero_);
}

// Six hundred frames of 1/60 s with the hero standing: the spawn
// notification gave it its owner and the way point as its goal, it lives on
// the grid; it notices the hero, takes him as its target, makes its fight
// decision on track 2 and closes in to under 3 units, its reference point
// going along with it; it never stood on the hero's cell.
TEST_F(DemoSoldier, ItNoticesTheHeroAndClosesIn) {
  Start();
  OBJ_tdst_GameObject* ref = AI_EvalFunc_ANIGetBoneByChannel_C(soldier_, 30);
  ASSERT_NE(ref, nullptr);
  float farthestRefLag = 0.0f;
  for (int frame = 0; frame < 600; ++frame) {
    Frame();
    ASSERT_NE(Cell(Position(soldier_)), Cell(Position(hero_))) << frame;
    farthestRefLag = std::max(farthestRefLag, Horizontal(Position(ref), Position(soldier_)));
  }
  const u8* v = Vars();
  EXPECT_EQ(MOD_GetObjectWord(v, SV::o_Owner), plat::PtrToWord(Loaded(tools::kDemoSoldierOwner)));
  EXPECT_EQ(MOD_GetObjectWord(v, SV::o_Goal), plat::PtrToWord(Loaded(tools::kDemoSoldierWayPoint)));
  EXPECT_EQ(MOD_GetInt(v, SV::i_DeathState), 0);
  EXPECT_EQ(MOD_GetInt(v, SV::b_UseGrid), 1);
  EXPECT_EQ(MOD_GetObjectWord(v, SV::o_Target), plat::PtrToWord(hero_));
  AI_tdst_Function* decision = Instance(soldier_)->apst_Tracks[2].get();
  EXPECT_TRUE(decision == MOD_ResolveFunction(RowKey(597)) || decision == MOD_ResolveFunction(RowKey(579)));
  EXPECT_LT(Horizontal(Position(soldier_), Position(hero_)), 3.0f);
  EXPECT_LT(farthestRefLag, 0.05f);
}

}  // namespace

}  // namespace demo_soldier_test

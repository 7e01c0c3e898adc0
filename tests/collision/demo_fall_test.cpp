// End to end: the demo level's block, loaded from the demo bigfile through
// the normal loading path, falls onto the floor under gravity and rests.
#include <gtest/gtest.h>

#include "base/big_fixture.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loader.h"
#include "collision/col/col_report.h"
#include "collision/dyn/dyn.h"
#include "demo/demo_tree.h"
#include "engine/eng/eng.h"
#include "modifiers/mdf/mdf.h"
#include "gfx/gdi/gdi.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"

namespace demo_fall_test {

namespace {

// Runs the demo level through its real loading path and lets one object fall under gravity until
// it rests on the floor. SetUp prepares the types and defaults that loading needs, the test makes
// its world current and loads into it, and Frames then advances that world in fixed steps.
// TearDown frees the world and flushes deferred deletions before it clears the world globals.
class DemoFall : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    GDI_Init();  // the graphic-object types of the prop
    MDF_InitTypes();
    DYN_SetDefaults();
    frameTime_ = ENG_gf_FrameTime;
  }
  void TearDown() override {
    // The pointer is still null if the test stopped before creating its world.
    if (world_) WOR_FreeWorld(world_);
    WOR_FlushDeferredDeletions(1);
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    ENG_gf_FrameTime = frameTime_;
    BigTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Set again before every update, so each step is 1/60 s whatever the frame time was left at.
      ENG_gf_FrameTime = 1.0f / 60.0f;
      WOR_UpdateWorld(world_);
      // Cleared after the update, so only the first of all the frames runs with the flag set.
      ENG_gb_FirstFrame = 0;
    }
  }
  WOR_tdst_World* world_ = nullptr;
  float frameTime_ = 0;
};

TEST_F(DemoFall, TheBlockFallsOntoTheFloorAndRests) {
  OpenBytes(bigtest::ToString(tools::DemoBigfile()));
  world_ = WOR_World_New();
  WOR_World_Init(world_, 16, true);
  WOR_gpst_ContainerWorld = world_;
  WOR_gpst_CurrentWorld = world_;
  ASSERT_EQ(WOR_World_Load(tools::kDemoWorld, world_, false), world_);
  auto* faller = static_cast<OBJ_tdst_GameObject*>(LOA_PosToAddress(BIG_KeyToPos(tools::kDemoFaller)));
  ASSERT_NE(faller, nullptr);
  // A failed lookup can show as null or as the loader's no-address value, so both are ruled out
  // before the object is used.
  ASSERT_NE(faller, LOA_NoAddress());
  DYN_tdst_Dynamics* d = faller->pst_Body->pst_Dyna;
  ASSERT_NE(d, nullptr);
  // What a level script does through the AI library: forces and gravity.
  DYN_SetDynamicsFlags(d, (d->ul_DynFlags | DYN_C_HasForces | DYN_C_Awake) & ~DYN_C_NoForces, d->ul_DynFlags);
  d->pst_Forces->st_Gravity = {0, 0, -9.81f};

  const float floor = tools::kDemoFloorPosition[2];
  const float start = OBJ_pst_GetPosition(faller)->z;
  ENG_gb_FirstFrame = 1;
  // Half a second of free fall covers about 0.5 x 9.81 x 0.25 = 1.2 units, well past the 0.5 asked
  // for.
  Frames(30);
  EXPECT_LT(OBJ_pst_GetPosition(faller)->z, start - 0.5f);  // falling
  Frames(90);
  const float rest = floor + tools::kDemoFallerRadius;
  EXPECT_NEAR(OBJ_pst_GetPosition(faller)->z, rest, 0.01f);
  EXPECT_TRUE(d->ul_DynFlags & DYN_C_OnGround);
  MATH_tdst_Vector v;
  AI_GetDynSpeed(d, &v);
  EXPECT_EQ(MATH_NormVector(&v), 0.0f);
  // A copy, because the position behind the pointer would follow the object and the later
  // comparison would always pass.
  const MATH_tdst_Vector at = *OBJ_pst_GetPosition(faller);
  Frames(60);
  EXPECT_NEAR(OBJ_pst_GetPosition(faller)->z, at.z, 1e-5f);
  EXPECT_NEAR(OBJ_pst_GetPosition(faller)->x, at.x, 1e-5f);
  AI_GetDynSpeed(d, &v);
  EXPECT_EQ(MATH_NormVector(&v), 0.0f);
}

}  // namespace

}  // namespace demo_fall_test

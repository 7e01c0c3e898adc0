// The demo world from the demo bigfile, run in-process through the game
// step (its AI id maps stay built for the rest of the run): its
// rig's script asks for action 1 and the rig blends into it.
#include <gtest/gtest.h>

#include <cmath>

#include "base/big_fixture.h"
#include "base/clock/engine_clock.h"
#include "demo/demo_tree.h"
#include "engine/ani/ani.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"

namespace {

class DemoWorld : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    GDI_Init();  // the prop's material and geometry types
    AI_InitGlobals();
    AI_ResetContext();
    LOA_gb_DynamicLoading = 0;
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    WOR_gpst_DisplayedWorld = nullptr;
    WOR_gb_FirstList = 1;
    WOR_InitWorldTable();
  }
  void TearDown() override {
    LOA_gb_DynamicLoading = 1;
    WOR_CloseAllWorlds();
    WOR_FlushDeferredDeletions(1);
    WOR_FreeListTable();
    BigTest::TearDown();
  }
  // The demo game's first frame: the universe script loads the demo world
  // list and makes the container active; the container.
  WOR_tdst_World* Start() {
    OpenBytes(bigtest::ToString(tools::DemoBigfile()));
    WOR_LoadFirstWorld(BIG_FirstWorldKey());
    Frame();
    return WOR_GetNextActiveWorld(0);
  }
  // The object with an action kit.
  static OBJ_tdst_GameObject* Rig(WOR_tdst_World* w) {
    for (u32 i = 0; i < WOR_World_ObjectCount(w); ++i) {
      OBJ_tdst_GameObject* o = WOR_World_GetObject(w, i);
      ANI_tdst_Anim* a = o ? OBJ_pst_GetAnim(o) : nullptr;
      if (a && a->pst_ActionKit) return o;
    }
    return nullptr;
  }
  static void Frame() {
    ENG_gf_FrameTime = 1.0f / 60.0f;
    ENG_GameStep(nullptr);
  }
};

TEST_F(DemoWorld, TheRigPlaysItsTransition) {
  WOR_tdst_World* w = Start();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w, WOR_gpst_DisplayedWorld);
  OBJ_tdst_GameObject* rig = Rig(w);
  ASSERT_NE(rig, nullptr);
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(rig);
  ASSERT_EQ(ANI_GetBoneCount(rig), 3u);
  OBJ_tdst_GameObject* tip = ANI_GetBone(rig, 2);
  // The world's first update ran the rig's script: action 1, blending out
  // of action 0 (set when the world activated the rig).
  EXPECT_EQ(a->uw_CurrentAction, 1);
  EXPECT_TRUE(a->uc_LayerFlags & ANI_C_BlendOut);
  EXPECT_NEAR(OBJ_pst_GetAbsoluteMatrix(tip)->T.x, 0.0f, 0.1f);
  // Half way the tip has moved part of the way; after the blend, bone 1
  // stands turned a quarter turn and the tip one unit to the side.
  for (int i = 0; i < 5; ++i) Frame();
  const float mid = OBJ_pst_GetAbsoluteMatrix(tip)->T.x;
  EXPECT_LT(mid, -0.2f);
  EXPECT_GT(mid, -0.9f);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FALSE(a->uc_LayerFlags & ANI_C_BlendOut);
  EXPECT_NEAR(OBJ_pst_GetAbsoluteMatrix(tip)->T.x, -1.0f, 2e-3f);
  EXPECT_NEAR(OBJ_pst_GetAbsoluteMatrix(tip)->T.y, 2.0f, 2e-3f);
}

}  // namespace

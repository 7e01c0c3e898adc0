// The demo game run in-process with background loading on, frame by frame
// through the game step and the portal check: the hero, moved by the test,
// nears the gate (the second world list loads in the background over several
// frames), then crosses it (the game switches to the second list and the
// hero enters the far world), and the worlds are used, freed and loaded
// again.
#include <gtest/gtest.h>

#include <vector>

#include "support/demo_engine.h"
#include "base/clock/engine_clock.h"
#include "demo/demo_tree.h"
#include "engine/eng/eng.h"
#include "engine/loading/loader_thread.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"

namespace demo_portal_test {

namespace {

class DemoPortal : public test::DemoEngine {
 protected:
  // Background loading on, as in the game.
  DemoPortal() : DemoEngine({.linked = false, .staticLoading = false, .newGame = false}) {}
  void SetUp() override {
    DemoEngine::SetUp();
    OpenBytes(bigtest::ToString(tools::DemoBigfile()));
    WOR_LoadFirstWorld(BIG_FirstWorldKey());
  }
  void BeforeClose() override { OBJ_gpst_MainActor = nullptr; }
  // One frame: the game step, the recorder, the portal check of the hero and
  // the deferred releases, in the frame step's order.
  static void Frame() {
    ENG_gll_FrameMicro = kFrame;
    ENG_gll_TimeMicro += kFrame;
    ENG_gf_FrameTime = kFrame * 1e-6f;
    ENG_GameStep(nullptr);
    if (VCR_IsRecording()) VCR_Update();
    if (OBJ_gpst_MainActor) WOR_CheckPortals(OBJ_gpst_MainActor, 1);
    WOR_FlushDeferredDeletions(0);
  }
  static OBJ_tdst_GameObject* Object(u32 key) {
    void* a = LOA_PosToAddress(BIG_KeyToPos(key));
    return a == LOA_NoAddress() ? nullptr : static_cast<OBJ_tdst_GameObject*>(a);
  }
  static void Place(OBJ_tdst_GameObject* o, float x, float y, float z) {
    o->pst_Matrix->T = MATH_tdst_Vector{x, y, z};
  }
  static constexpr i64 kFrame = 16667;
};

TEST_F(DemoPortal, TheHeroWalksThroughTheGateIntoTheSecondList) {
  for (int i = 0; i < 3; ++i) Frame();
  cLoader* loader = WOR_gpst_Loader;
  ASSERT_NE(loader, nullptr);
  OBJ_tdst_GameObject* hero = Object(tools::kDemoHero);
  ASSERT_NE(hero, nullptr);
  // The walker stands in for the main actor at the gate.
  OBJ_gpst_MainActor = hero;
  WOR_tdst_World* demo = WOR_WorldOfKey(tools::kDemoWorld);
  ASSERT_NE(demo, nullptr);
  ASSERT_EQ(hero->pst_World.get(), demo);
  ASSERT_EQ(demo->ul_NbPortals, 1u);  // the gate's script added it
  WOR_tdst_Portal* gate = demo->dpst_Portals[0];
  EXPECT_EQ(gate->ul_MessageValue, tools::kDemoWorldList2);
  // Far from the gate nothing is asked for.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(loader->IsIdle());
  EXPECT_EQ(loader->ul_RequestedList, loader->ul_CurrentList);
  EXPECT_EQ(WOR_WorldOfKey(tools::kDemoWorld2), nullptr);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Near the gate, on its near side: the second list loads in the
    // background, one slice per frame, while the game goes on.
    const float* g = tools::kDemoGatePosition;
    Place(hero, g[0], g[1] - 2.0f, g[2]);
    int frames = 0;
    bool sawLoading = false;
    do {
      Frame();
      sawLoading = sawLoading || !loader->IsIdle();
      EXPECT_EQ(WOR_gpst_PendingPortal, gate);
      ++frames;
    } while (!(loader->IsIdle() && loader->ul_MergedList == tools::kDemoWorldList2) && frames < 10000);
    EXPECT_TRUE(sawLoading);
    EXPECT_GT(frames, 4);
    WOR_tdst_World* far = WOR_WorldOfKey(tools::kDemoWorld2);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(hero->pst_World.get(), demo);  // not through yet
    OBJ_tdst_GameObject* farObject = Object(tools::kDemoFar);
    ASSERT_NE(farObject, nullptr);
    EXPECT_FALSE(farObject->ul_StatusFlags & OBJ_C_StatusFlag_Ready);

    // Through the gate: the game switches to the second list; the demo
    // world, in both lists, stays as it was.
    Place(hero, g[0], g[1] + 1.0f, g[2]);
    Frame();
    EXPECT_EQ(WOR_gpst_PendingPortal, nullptr);
    EXPECT_EQ(hero->pst_World.get(), far);
    EXPECT_EQ(WOR_WorldOfKey(tools::kDemoWorld), demo);
    EXPECT_EQ(loader->ActiveSet(), (std::vector<u32>{tools::kDemoWorld, tools::kDemoWorld2}));
    EXPECT_TRUE(farObject->ul_StatusFlags & OBJ_C_StatusFlag_Ready);
    EXPECT_TRUE(hero->ul_StatusFlags & OBJ_C_StatusFlag_Ready);
    for (int i = 0; i < 10; ++i) Frame();

    // Back to the first list, asked for as a script would: the far world
    // and its object are freed; the next round loads them again.
    hero->pst_World = demo;
    Place(hero, tools::kDemoHeroPosition[0], tools::kDemoHeroPosition[1], tools::kDemoHeroPosition[2]);
    WOR_RequestWorldList(tools::kDemoWorldList);
    EXPECT_EQ(WOR_WorldOfKey(tools::kDemoWorld2), nullptr);
    EXPECT_EQ(Object(tools::kDemoFar), nullptr);
    EXPECT_EQ(WOR_WorldOfKey(tools::kDemoWorld), demo);
    for (int i = 0; i < 3; ++i) Frame();
  }
}

}  // namespace

}  // namespace demo_portal_test

// The shuttle of the demo world, run in-process through the game step with
// the game's link table: it starts with the world, runs along its sight
// from where it stands to the point its distance ahead, turns there and
// comes back, over and over, neither falling nor drifting sideways; a
// re-initialised world puts it back at its start and starts it again.
#include <gtest/gtest.h>

#include <cmath>

#include "demo/demo_shuttle.h"
#include "demo_hero_world.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "models/mechanisms/shuttle/shuttle.h"

namespace demo_shuttle_test {

namespace {

using demohero::DemoHeroWorld;

class DemoShuttle : public DemoHeroWorld {
 protected:
  // The game's main loop runs its frames with the loop flag up: the world
  // frame's reflexes (event 2) run only then.
  void SetUp() override {
    DemoHeroWorld::SetUp();
    ENG_gb_LoopRunning = 1;
  }
  void TearDown() override {
    ENG_gb_LoopRunning = 0;
    DemoHeroWorld::TearDown();
  }
  void Start() {
    ASSERT_NE(DemoHeroWorld::Start(), nullptr);
    shuttle_ = Loaded(tools::kDemoShuttle);
    ASSERT_NE(shuttle_, nullptr);
    ASSERT_NE(V(), nullptr);
  }
  Shuttle_tdst_Vars* V() { return Shuttle_Vars(Instance(shuttle_)); }
  // The shuttle's live reflexes of the world frame's event.
  int FrameReflexes() {
    AI_tdst_Instance* inst = Instance(shuttle_);
    int n = 0;
    for (i32 i = 0; i < inst->l_NbReflexEntries; ++i) {
      const AI_tdst_ReflexEntry& e = inst->pst_ReflexEntries[i];
      if (e.pst_Function && e.l_Event == SHUTTLE_C_FrameEvent) ++n;
    }
    return n;
  }
  // The references held on its bounce function.
  int BounceReferences() {
    AI_tdst_Instance* inst = Instance(shuttle_);
    for (i32 i = 0; i < inst->l_NbReflexEntries; ++i) {
      const AI_tdst_ReflexEntry& e = inst->pst_ReflexEntries[i];
      if (e.pst_Function && e.l_Event == SHUTTLE_C_FrameEvent) return e.pst_Function->w_RefCount;
    }
    return 0;
  }
  // How far along its way (-x) the shuttle is from its start.
  float Along() { return tools::kDemoShuttlePosition[0] - Position(shuttle_).x; }
  // Frames until the shuttle's way turns (its far end changes), at most
  // `bound`; -1 when it never does. Each frame it stays on its line.
  int UntilTurn(int bound) {
    const float to = V()->v_To.x;
    for (int frame = 0; frame < bound; ++frame) {
      Frame();
      const MATH_tdst_Vector p = Position(shuttle_);
      EXPECT_NEAR(p.y, tools::kDemoShuttlePosition[1], 1e-3f) << frame;
      EXPECT_NEAR(p.z, tools::kDemoShuttlePosition[2], 1e-3f) << frame;
      if (V()->v_To.x != to) return frame;
    }
    return -1;
  }

  // One frame's run.
  static constexpr float kStep = tools::kDemoShuttleSpeed * static_cast<float>(kFrame) * 1e-6f;
  OBJ_tdst_GameObject* shuttle_ = nullptr;
};

// With the world: its ends are where it stood and its distance ahead along
// its sight, it runs toward the far one at its speed, and it is drawn.
TEST_F(DemoShuttle, ItStartsWithTheWorldHeadingForItsFarEnd) {
  Start();
  const float* at = tools::kDemoShuttlePosition;
  EXPECT_NEAR(V()->v_From.x, at[0], 1e-4f);
  EXPECT_NEAR(V()->v_From.y, at[1], 1e-4f);
  EXPECT_NEAR(V()->v_From.z, at[2], 1e-4f);
  EXPECT_NEAR(V()->v_To.x, at[0] - tools::kDemoShuttleDistance, 1e-4f);
  EXPECT_NEAR(V()->v_To.y, at[1], 1e-4f);
  EXPECT_NEAR(V()->v_To.z, at[2], 1e-4f);
  EXPECT_EQ(FrameReflexes(), 1);
  EXPECT_NE(shuttle_->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu, 0u);
  EXPECT_EQ(shuttle_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  // A second of frames: it has run about its speed's worth along -x.
  const float before = Along();
  for (int frame = 0; frame < 60; ++frame) Frame();
  EXPECT_NEAR(Along() - before, 60 * kStep, 2 * kStep);
}

// Out to just past its far end, where it turns; back to just past its
// start, where it turns again; out once more. Each leg takes its distance
// over its speed.
TEST_F(DemoShuttle, ItRunsOutToItsFarEndAndBackAgain) {
  Start();
  const int bound = 60 * 60;  // a minute of frames
  const int leg = static_cast<int>(tools::kDemoShuttleDistance / kStep);
  for (int turn = 0; turn < 4; ++turn) {
    SCOPED_TRACE(turn);
    const bool outward = turn % 2 == 0;
    const int frames = UntilTurn(bound);
    ASSERT_GE(frames, 0);
    if (turn > 0) { EXPECT_NEAR(frames, leg, 3); }
    // Where it turned: just past the end it ran to.
    if (outward) {
      EXPECT_GT(Along(), tools::kDemoShuttleDistance);
      EXPECT_LT(Along(), tools::kDemoShuttleDistance + 2 * kStep);
      EXPECT_NEAR(V()->v_To.x, tools::kDemoShuttlePosition[0], 1e-4f);
    } else {
      EXPECT_LT(Along(), 0.0f);
      EXPECT_GT(Along(), -2 * kStep);
      EXPECT_NEAR(V()->v_To.x, tools::kDemoShuttlePosition[0] - tools::kDemoShuttleDistance, 1e-4f);
    }
    // The next frame takes it back inside its way.
    const float at = Along();
    Frame();
    if (outward)
      EXPECT_LT(Along(), at);
    else
      EXPECT_GT(Along(), at);
  }
  EXPECT_EQ(FrameReflexes(), 1);
}

// Re-initialising the world (as a retry does), out on its way or not,
// puts it back at its start heading out again, with one reflex; over
// several re-initialisations nothing piles up and it runs as at first.
TEST_F(DemoShuttle, AReinitialisedWorldStartsTheShuttleAgain) {
  Start();
  for (int frame = 0; frame < 150; ++frame) Frame();
  ASSERT_GT(Along(), 2.0f);
  const int references = BounceReferences();
  EXPECT_GT(references, 0);
  const u32 objects = WOR_World_ObjectCount(WOR_gpst_CurrentWorld);
  for (int reset = 0; reset < 3; ++reset) {
    SCOPED_TRACE(reset);
    WOR_gb_ResetRequest = 1;
    ENG_ApplyWorldListChanges();
    WOR_gb_ResetRequest = 0;
    Frame();
    ASSERT_EQ(Loaded(tools::kDemoShuttle), shuttle_);
    EXPECT_LT(Along(), 3 * kStep);
    EXPECT_GE(Along(), 0.0f);
    EXPECT_NEAR(V()->v_From.x, tools::kDemoShuttlePosition[0], 1e-4f);
    EXPECT_NEAR(V()->v_To.x, tools::kDemoShuttlePosition[0] - tools::kDemoShuttleDistance, 1e-4f);
    EXPECT_EQ(FrameReflexes(), 1);
    // Out again, and back from a different place each time.
    const int frames = UntilTurn(60 * 60);
    ASSERT_GE(frames, 0);
    EXPECT_GT(Along(), tools::kDemoShuttleDistance);
    for (int frame = 0; frame < 40 * (reset + 1); ++frame) Frame();
    EXPECT_EQ(FrameReflexes(), 1);
    EXPECT_EQ(BounceReferences(), references);
    EXPECT_EQ(WOR_World_ObjectCount(WOR_gpst_CurrentWorld), objects);
  }
}

}  // namespace

}  // namespace demo_shuttle_test

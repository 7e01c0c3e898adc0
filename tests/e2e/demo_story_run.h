// The demo game run in-process as the main loop runs it, taken into the
// story world: by the map change that the main menu's map list and the
// first room's passage ask for (the story list, at its entry).
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "demo/demo_story.h"
#include "demo_interface_run.h"
#include "models/managers/global/global.h"

namespace demotest {

class DemoStoryRun : public DemoInterfaceRun {
 protected:
  void SetUp() override {
    DemoInterfaceRun::SetUp();
    // The world changes run the start reflexes as under the main loop.
    ENG_gb_LoopRunning = 1;
  }
  void TearDown() override {
    ENG_gb_LoopRunning = 0;
    DemoInterfaceRun::TearDown();
  }

  static float Flat(const MATH_tdst_Vector& a, const float* b) { return std::hypot(a.x - b[0], a.y - b[1]); }

  // Frames until the story list is the one in play and the hero stands in
  // its world on the spot given.
  void UntilInTheStoryWorld(const float* spot = tools::kDemoStoryStartAt) {
    ASSERT_TRUE(FramesUntil(900, [&] {
      hero_ = Keyed(tools::kDemoTarvek);
      return static_cast<u32>(State(kCurrentMap)) == tools::kDemoStoryList && InContainer(hero_) &&
             WOR_WorldOfKey(tools::kDemoStoryWorld) != nullptr && Flat(Position(hero_), spot) < 0.05f;
    }));
    menu_ = Keyed(tools::kDemoInterface);
    EXPECT_EQ(WOR_WorldOfKey(tools::kDemoWorld), nullptr);
    EXPECT_EQ(hero_->pst_World.get(), WOR_WorldOfKey(tools::kDemoStoryWorld));
  }

  // The demo started and taken to the story world's entry as the map list
  // takes it.
  void StartInTheStoryWorld() {
    Start();
    ASSERT_NE(hero_, nullptr);
    Global_ChangeMap(Keyed(tools::kDemoGlobal), static_cast<i32>(tools::kDemoStoryList), tools::kDemoStoryEntry);
    ASSERT_NO_FATAL_FAILURE(UntilInTheStoryWorld());
  }

  // The first stick pushed by `ratio` toward the world direction (x, y)
  // as the game's camera sees it now: forward along its horizontal sight,
  // right across it.
  void Steer(float x, float y, float ratio) {
    MATH_tdst_Vector sight{0.0f, -1.0f, 0.0f};
    if (OBJ_tdst_GameObject* camera = Keyed(kMainCamera)) AI_EvalFunc_OBJGetSight_C(camera, &sight);
    const float n = std::hypot(sight.x, sight.y), l = std::hypot(x, y);
    if (n < 1e-4f || l < 1e-4f) return Stick(0.0f, 0.0f);
    const float fx = sight.x / n, fy = sight.y / n, dx = x / l, dy = y / l;
    Stick(ratio * (dx * fy - dy * fx), ratio * (dx * fx + dy * fy));
  }
  void Stick(float x, float y) {
    input_.JoyAxis(pad_, 0, static_cast<i32>(x * 32767.0f));
    input_.JoyAxis(pad_, 1, static_cast<i32>(-y * 32767.0f));
  }

  static constexpr u32 kMainCamera = 0xCC000403u;
  // The game-state word holding the world list in play.
  static constexpr u32 kCurrentMap = 296;
};

}  // namespace demotest

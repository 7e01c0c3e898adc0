// The demo's combat world run in-process frame by frame at 1/60 s, with the
// game's link table and the pad, as the main loop runs it: the demo starts
// in the first room and changes its map to the combat world (as the map
// list's item does); the hero stands at the fight's start.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ai/library/ai_msg.h"
#include "base/log/log.h"
#include "demo/demo_fight.h"
#include "demo/demo_global.h"
#include "demo_interface_run.h"
#include "e2e/input_clock.h"
#include "models/managers/game_state/game_state.h"
#include "models/managers/global/global.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace demofight {

class DemoFightRun : public demotest::DemoInterfaceRun {
 protected:
  void SetUp() override {
    DemoInterfaceRun::SetUp();
    // The input host's clock follows the frames, from where the previous
    // test left it: a button's hold (half a second) ends within the test.
    host_.now = e2etest::InputHostClock();
    cwd_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
    // The run's log, in the test's folder.
    LOG_Open();
    // The world changes run the start reflexes as under the main loop.
    ENG_gb_LoopRunning = 1;
  }
  void TearDown() override {
    // Every hold let go before the next test.
    host_.now = e2etest::InputHostClock() += 1.0f;
    INO_Update();
    ENG_gb_LoopRunning = 0;
    LOG_Close();
    plat::SetCurrentDir(cwd_);
    DemoInterfaceRun::TearDown();
  }

  // Frames of the main loop, the input host's clock going with them.
  void Frames(i32 n) {
    for (i32 i = 0; i < n; ++i) {
      host_.now = e2etest::InputHostClock() += static_cast<float>(kFrame) * 1e-6f;
      DemoInterfaceRun::Frames(1);
    }
  }
  template <class F>
  bool FramesUntil(i32 n, F done) {
    for (i32 i = 0; i < n; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  // The combat world is the current map and its start point has run.
  bool InTheFight() {
    return static_cast<u32>(State(GAMESTATE_C_CurrentMap)) == tools::kDemoFightList &&
           InContainer(Keyed(tools::kDemoFightStart)) && InContainer(Keyed(tools::kDemoTarvek)) &&
           !InContainer(Keyed(tools::kDemoPassage));
  }
  // The first room, then the map change into the combat world and half a
  // second there.
  void StartInTheFight() {
    Start();
    ASSERT_NE(Keyed(tools::kDemoGlobal), nullptr);
    Global_ChangeMap(Keyed(tools::kDemoGlobal), static_cast<i32>(tools::kDemoFightList), tools::kDemoFightMapEntry);
    ASSERT_TRUE(FramesUntil(600, [&] { return InTheFight(); }));
    Frames(30);
    hero_ = Keyed(tools::kDemoTarvek);
    menu_ = Keyed(tools::kDemoInterface);
    hud_ = Keyed(tools::kDemoHud);
    ASSERT_NE(hero_, nullptr);
  }

  // The log's length now: the lines written later come after it.
  size_t LogMark() { return test::ReadFile(dir_ / "JIX.LOG").size(); }
  // No error line in the run's log since the mark, but the models' look-ups
  // of objects the demo does not have (the first room writes the same) and
  // the reports the combat world's data still draws: the spawner's start-up
  // reports, the companion's second registration as she joins the hero, the
  // soldiers' start without attack slots and their attack layout.
  void ExpectNoErrorLineSince(size_t mark) {
    static const char* const kKnown[] = {
        "AI_ResolveRef() - key", "Spawner owner key", "Spawner without the recorder bit",
        "The Actor is already in the Actor_Manager", "already exist in {Sector_Manager}", "SandMan_bhv_Init",
        "AI Error: Unknown actor model to use", "AI Error: Invalid Layout"};
    const std::string log = test::ReadFile(dir_ / "JIX.LOG");
    ASSERT_GE(log.size(), mark);
    std::istringstream lines(log.substr(mark));
    for (std::string line; std::getline(lines, line);) {
      if (line.find("[Error]") == std::string::npos) continue;
      bool known = false;
      for (const char* k : kKnown) known = known || line.find(k) != std::string::npos;
      EXPECT_TRUE(known) << line;
    }
  }

  std::string cwd_;
};

}  // namespace demofight

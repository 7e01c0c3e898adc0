// The frame benchmark runs: a few frames of the demo world and of the
// smallest stress world, whose phases account for the whole frame. Its
// speed is not looked at here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_stress.h"
#include "support/temp_dir.h"

// Built where the benchmarks are (not in the sanitizer build).
#if defined(TARVEK_HAVE_BENCH_FRAME)

namespace bench_frame_test {

namespace {

struct World {
  std::string name;
  unsigned objects = 0;
  struct Times {
    double wall = -1, gl = -1, cpu = -1;  // us: wall, of it in GL; the thread's processor time
  };
  std::map<std::string, Times> phases;
  Times frame;
  int frames = 0;
  double softFocus = -1, copy = -1, quad = -1;  // us
  unsigned voices = 0, particles = 0;  // live at the end of the measure
  // The stress world's fallers and soldiers, the share of the measured
  // frames each moved in; the sound engine's limit of playing sounds.
  unsigned fallers = 0, soldiers = 0, voiceLimit = 0;
  double fallersMoving = -1, soldiersMoving = -1;
};

// The child lines of a --raw run, world by world.
std::vector<World> Parse(const std::string& text) {
  std::vector<World> worlds;
  std::istringstream in(text);
  std::string line;
  bool child = false;  // the table the benchmark prints after each world is skipped
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string kind;
    l >> kind;
    if (kind == "world") {
      World w;
      std::string label;
      l >> w.name >> label >> w.objects;
      worlds.push_back(w);
      child = true;
    } else if (kind == "==") {
      child = false;
    } else if (!child) {
      continue;
    } else if (kind == "phase") {
      std::string name;
      World::Times t;
      l >> name >> t.wall >> t.gl >> t.cpu;
      worlds.back().phases[name] = t;
    } else if (kind == "frame") {
      World::Times& t = worlds.back().frame;
      l >> t.wall >> t.gl >> worlds.back().frames >> t.cpu;
    } else if (kind == "softfocus") {
      l >> worlds.back().softFocus >> worlds.back().copy >> worlds.back().quad;
    } else if (kind == "live") {
      l >> worlds.back().voices >> worlds.back().particles;
    } else if (kind == "work") {
      World& w = worlds.back();
      l >> w.fallers >> w.fallersMoving >> w.soldiers >> w.soldiersMoving >> w.voiceLimit;
    }
  }
  return worlds;
}

TEST(BenchFrame, RunsTheDemoAndAStressWorldAndItsPhasesMakeUpTheFrame) {
  const std::string exe = test::BinDir() + "/bench_frame";
  ASSERT_TRUE(test::PathExists(exe)) << exe;
  test::TempDir dir;
  const std::string out = dir / "out.txt";
  const std::string command =
      "'" + exe + "' --worlds demo,1 --runs 1 --frames 4 --warmup 2 --raw > '" + out + "' 2> '" + dir / "err.txt" + "'";
  const int status = std::system(command.c_str());
  const std::string text = test::ReadFile(out);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << text << "\n" << test::ReadFile(dir / "err.txt");

  const std::vector<World> worlds = Parse(text);
  // The summary: a table for each world with its soft-focus line.
  for (const char* line : {"== world demo", "== world 1", "soft focus "}) EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_NE(text.find("soft focus ", text.find("== world 1")), std::string::npos);
  ASSERT_EQ(worlds.size(), 2u) << text;
  EXPECT_EQ(worlds[0].name, "demo");
  EXPECT_EQ(worlds[1].name, "1");
  // The stress world holds the demo world's objects and at least the ones
  // it adds.
  const unsigned added = tools::kStressCrates + tools::kStressScripted + tools::kStressHeroes +
                         2 * tools::kStressSoldiers + tools::kStressParticles / tools::kStressEmitterParticles;
  EXPECT_GE(worlds[1].objects, worlds[0].objects + added);
  // Its voices all play on to the end of the measure, within the sound
  // engine's limit; its emitters have begun to spark.
  EXPECT_GE(worlds[1].voices, worlds[0].voices + tools::kStressVoices);
  EXPECT_LE(worlds[1].voices, worlds[1].voiceLimit);
  EXPECT_EQ(worlds[1].voiceLimit, tools::kStressVoiceLimit);
  EXPECT_GT(worlds[1].particles, worlds[0].particles);
  // Its fallers and soldiers were all found; the fallers are moving (in
  // these few first frames some have not yet woken).
  EXPECT_EQ(worlds[1].fallers, tools::kStressScripted);
  EXPECT_EQ(worlds[1].soldiers, tools::kStressSoldiers + 1);  // and the demo's own
  EXPECT_GT(worlds[1].fallersMoving, 0.0);

  for (const World& w : worlds) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(w.frames, 4);
    ASSERT_GT(w.frame.wall, 0.0);
    EXPECT_GE(w.frame.gl, 0.0);
    EXPECT_LE(w.frame.gl, w.frame.wall);
    ASSERT_GT(w.frame.cpu, 0.0);
    // The frame's parts: the world update, the drawing and the present, the
    // sound's upkeep.
    for (const char* phase : {"PumpMessages", "TIM_Update", "GameStep", "EVE_UpdateWorld", "ANI_UpdateWorldActions",
                              "AI_RunWorldObjects", "DYN_UpdateWorld", "COL_WorldCollisionPass",
                              "MDF_ApplyWorldModifiers", "ANI_RefreshWorldSkeletons", "Display", "Present",
                              "SoundUpkeep"})
      EXPECT_TRUE(w.phases.count(phase)) << phase;
    // Every phase is a share of the frame, and so is its GL part; the
    // shares add up to the frame (each printed to 0.001 us).
    World::Times sum{0, 0, 0};
    for (const auto& [name, t] : w.phases) {
      EXPECT_GE(t.wall, 0.0) << name;
      EXPECT_GE(t.gl, 0.0) << name;
      EXPECT_LE(t.gl, t.wall + 0.002) << name;
      EXPECT_GE(t.cpu, 0.0) << name;
      sum.wall += t.wall;
      sum.gl += t.gl;
      sum.cpu += t.cpu;
    }
    const double rounding = 0.001 * static_cast<double>(w.phases.size() + 1);
    EXPECT_NEAR(sum.wall, w.frame.wall, rounding + w.frame.wall * 1e-6);
    EXPECT_NEAR(sum.gl, w.frame.gl, rounding + w.frame.gl * 1e-6);
    EXPECT_NEAR(sum.cpu, w.frame.cpu, rounding + w.frame.cpu * 1e-6);
    // The present is GL work: something of it is inside the implementation.
    EXPECT_GT(w.phases.count("Present") ? w.phases.at("Present").gl : 0.0, 0.0);
    // The soft focus and the two copies it is weighed against were timed.
    EXPECT_GT(w.softFocus, 0.0);
    EXPECT_GT(w.copy, 0.0);
    EXPECT_GT(w.quad, 0.0);
  }
}

}  // namespace

}  // namespace bench_frame_test

#endif  // TARVEK_HAVE_BENCH_FRAME

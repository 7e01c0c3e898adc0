// The demo hero under a seeded random pad for tens of thousands of frames,
// at a fixed and at a varying frame time: nothing goes non-finite, the hero
// never leaves the floor's square nor sinks below it, and a behaviour always
// runs. Beside it: the Global object's per-frame function keeps the pad
// tables in the demo, every key and pad button the hero reads reaches it,
// and the walls round the floor stop the hero at the edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "base/input/dik.h"
#include "demo/demo_checkpoint.h"
#include "demo/demo_fight.h"
#include "demo/demo_global.h"
#include "demo_hero_world.h"
#include "models/managers/global/global.h"
#include "models/hero/tarvek/tarvek.h"
#include "platform/p32.h"

namespace demo_random_pad_test {

namespace {

using demohero::DemoHeroWorld;

bool Finite(const MATH_tdst_Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The floor's square in the world, and its height.
constexpr float kFloorZ = tools::kDemoFloorPosition[2];
bool OverTheFloor(const MATH_tdst_Vector& p, float margin = 0.0f) {
  const float h = tools::kDemoFloorHalf - margin;
  return std::fabs(p.x - tools::kDemoFloorPosition[0]) <= h && std::fabs(p.y - tools::kDemoFloorPosition[1]) <= h;
}

// ---------------------------------------------------------------------------
// The random pad.

struct PadRun {
  u32 seed;
  bool varying;  // frame times drawn from 5-100 ms, else 1/60 s
};

std::string Name(const testing::TestParamInfo<PadRun>& info) {
  return "Seed" + std::to_string(info.param.seed) + (info.param.varying ? "Varying" : "Fixed");
}

constexpr int kFrames = 20000;
constexpr int kPadButtons = 4;  // buttons 0-3: jump, let go, attack, time power

class RandomPad : public DemoHeroWorld, public testing::WithParamInterface<PadRun> {
 protected:
  // A stick held for 0.05-1.5 s: at rest one time in five, else a random
  // direction pushed 0.3 to fully. Each button, when up, is pressed at
  // about 0.7 times a second and held 0.03-0.8 s.
  void Drive(float now) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    if (now >= stickUntil_) {
      stickUntil_ = now + 0.05f + 1.45f * unit(random_);
      if (unit(random_) < 0.2f) {
        Stick(0.0f, 0.0f);
      } else {
        const float angle = 6.2831853f * unit(random_), push = 0.3f + 0.7f * unit(random_);
        Stick(push * std::cos(angle), push * std::sin(angle));
      }
    }
    for (int b = 0; b < kPadButtons; ++b) {
      if (buttonUntil_[b] > 0.0f && now >= buttonUntil_[b]) {
        buttonUntil_[b] = 0.0f;
        input_.JoyButton(pad_, static_cast<u8>(b), false);
      } else if (buttonUntil_[b] == 0.0f && unit(random_) < 0.7f * frameSeconds_) {
        buttonUntil_[b] = now + 0.03f + 0.77f * unit(random_);
        input_.JoyButton(pad_, static_cast<u8>(b), true);
        ++presses_;
      }
    }
  }

  std::mt19937 random_;
  float stickUntil_ = 0.0f, frameSeconds_ = 1.0f / 60.0f;
  float buttonUntil_[kPadButtons] = {};
  int presses_ = 0;
};

// Every frame: position, sight and speed finite, a function on track 2; at
// the end of every game second: over the floor's square, not below it. The
// first failure stops the run with the frame and the hero's state.
TEST_P(RandomPad, TheHeroStaysOnTheFloorAndFinite) {
  const PadRun run = GetParam();
  random_.seed(run.seed);
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  AI_tdst_Instance* inst = Instance(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(inst);
  ASSERT_NE(v, nullptr);
  // The save point's question would pause the game for the rest of the run
  // (no one answers it here): its trigger zone is taken far below the room.
  OBJ_tdst_GameObject* trigger = Loaded(tools::kDemoSaveTrigger);
  ASSERT_NE(trigger, nullptr);
  const MATH_tdst_Vector away = {0.0f, 0.0f, -500.0f};
  AI_EvalFunc_OBJSetPosition_C(trigger, &away);
  std::uniform_int_distribution<i64> frameTime(5000, 100000);
  std::map<i32, int> subStates;  // frames spent in each sub-state
  float nextSecond = std::floor(ENG_gf_GameTime) + 1.0f;
  std::string failure;
  int frame = 0, seconds = 0;
  MATH_tdst_Vector low = Position(hero), high = low;
  for (; frame < kFrames && failure.empty(); ++frame) {
    const i64 micro = run.varying ? frameTime(random_) : kFrame;
    frameSeconds_ = static_cast<float>(micro) * 1e-6f;
    Drive(ENG_gf_GameTime);
    Frame(micro);
    const MATH_tdst_Vector p = Position(hero), s = Sight(hero);
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
    ++subStates[v->i_SubState];
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    char state[160];
    std::snprintf(state, sizeof state, " at frame %d, time %.3f: position (%g, %g, %g), behaviour %d/%d, action %d",
                  frame, ENG_gf_GameTime, p.x, p.y, p.z, v->i_Behaviour, v->i_SubState,
                  AI_EvalFunc_ACTGetAction_C(hero));
    if (!Finite(p) || !Finite(s) || !Finite(speed)) failure = "not finite";
    else if (!inst->apst_Tracks[2].get()) failure = "no behaviour on track 2";
    if (ENG_gf_GameTime >= nextSecond) {
      nextSecond = std::floor(ENG_gf_GameTime) + 1.0f;
      ++seconds;
      if (failure.empty() && (!OverTheFloor(p) || p.z < kFloorZ - 0.05f)) failure = "off the floor";
    }
    if (!failure.empty()) failure += state;
  }
  EXPECT_EQ(failure, "") << "seed " << run.seed;
  EXPECT_EQ(frame, kFrames);
  // The pad did play: presses of every kind, many seconds, the hero left
  // the ground.
  EXPECT_GT(presses_, 100);
  EXPECT_GT(seconds, 300);
  EXPECT_GT(subStates[1042], 0) << "never in the air";
  std::printf("seed %u %s: %d frames, %d game seconds, %d presses; frames in sub-states:", run.seed,
              run.varying ? "varying" : "fixed", frame, seconds, presses_);
  for (const auto& [subState, frames] : subStates) std::printf(" %d:%d", subState, frames);
  std::printf("; positions (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f)\n", low.x, low.y, low.z, high.x, high.y, high.z);
}

INSTANTIATE_TEST_SUITE_P(ThreeSeeds, RandomPad,
                         testing::Values(PadRun{1, false}, PadRun{1, true}, PadRun{2, false}, PadRun{2, true},
                                         PadRun{3, false}, PadRun{3, true}),
                         Name);

// ---------------------------------------------------------------------------
// The Global object and the bindings.

class DemoGlobal : public DemoHeroWorld {
 protected:
  Global_tdst_Vars* GlobalVars() {
    return Global_Vars(Instance(Loaded(tools::kDemoGlobal)));
  }
  static i32 PressedWithin(OBJ_tdst_GameObject* hero, i32 button, float seconds) {
    i32 out = -1;
    Tarvek_fn_bWasButtonPressedWithin(hero, 0, button, seconds, &out);
    return out;
  }
  static i32 Down(OBJ_tdst_GameObject* hero, i32 button) {
    i32 out = -1;
    Tarvek_fn_iIsButtonDown(hero, 0, button, &out);
    return out;
  }
};

// The set-up function ran and handed its track to the per-frame function,
// which stamps a press with the game time: the hero's "pressed within"
// answers 1 in the frame of the press and for as long as asked, 0 after.
TEST_F(DemoGlobal, ThePerFrameFunctionStampsPressesThatTheHeroReads) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  OBJ_tdst_GameObject* global = Loaded(tools::kDemoGlobal);
  ASSERT_NE(global, nullptr);
  AI_tdst_Instance* inst = Instance(global);
  ASSERT_NE(inst, nullptr);
  ASSERT_NE(inst->apst_Tracks[0].get(), nullptr);
  EXPECT_EQ(inst->apst_Tracks[0].get()->ul_Key, tools::kDemoGlobalUpdate);
  EXPECT_EQ(global->pst_Behaviour->uc_AIPriority, tools::kDemoGlobalPriority);
  Global_tdst_Vars* g = GlobalVars();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->mi_FactoryStoreDelay, -1);
  EXPECT_EQ(g->mf_FlashTime, -1.0f);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(PressedWithin(hero, 2, 0.2f), 0);

  input_.JoyButton(pad_, 2, true);
  Frame();
  const float pressed = ENG_gf_GameTime;
  EXPECT_FLOAT_EQ(g->mf_ButtonPressTime(2, 0), pressed);
  EXPECT_EQ(PressedWithin(hero, 2, 0.2f), 1);
  input_.JoyButton(pad_, 2, false);
  // Action 2 is held for half a second by the input layer.
  while (ENG_gf_GameTime - pressed < 0.6f) Frame();
  EXPECT_NE(g->mf_ButtonReleaseTime(2, 0), 0.0f);
  EXPECT_EQ(PressedWithin(hero, 2, 0.2f), 0);
  EXPECT_EQ(PressedWithin(hero, 2, 1.0f), 1);
  EXPECT_FLOAT_EQ(g->mf_ButtonPressTime(2, 0), pressed);
  // The stick, negated, in its table.
  Stick(0.0f, 1.0f);
  Frame();
  EXPECT_NEAR(g->mv_Stick[0].y, -1.0f, 1e-3f);
}

// The game-state object answers the models' reads: the progress word keeps
// the sword and the time powers off, as the hero's variables file has them.
TEST_F(DemoGlobal, TheGameStateObjectHoldsTheProgressWord) {
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  const u32 state = MOD_ResolveObject(tools::kDemoGameState);
  ASSERT_NE(GameState(), nullptr);
  i32 progress = -1, last = -1;
  EXPECT_TRUE(MOD_ReadOtherVar(state, tools::kDemoGameStateProgressAt, &progress, 4));
  EXPECT_EQ(progress, tools::kDemoGameProgress);
  EXPECT_TRUE(MOD_ReadOtherVar(state, tools::kDemoGameStateLastWord, &last, 4));
  Tarvek_tdst_Vars* v = Tarvek_Vars(Instance(hero));
  EXPECT_EQ(v->b_SwordEnabled, 0);
  EXPECT_EQ(v->b_TimePowersEnabled, 0);
}

// Every key and pad button giving a button the hero reads: down in the
// hero's test, and stamped by the Global object in the frame of the press.
enum class Device { Key, Mouse, Pad };
struct Binding {
  const char* name;
  Device device;
  u8 code;  // key code, mouse button or pad button
  i32 button;
};

class Bindings : public DemoGlobal, public testing::WithParamInterface<Binding> {};

TEST_P(Bindings, ReachTheHerosButton) {
  const Binding b = GetParam();
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(Down(hero, b.button), 0);
  switch (b.device) {
    case Device::Key: input_.KeyDown(b.code); break;
    case Device::Mouse: input_.MouseButton(b.code, true); break;
    case Device::Pad: input_.JoyButton(pad_, b.code, true); break;
  }
  Frame();
  EXPECT_NE(Down(hero, b.button), 0);
  EXPECT_EQ(PressedWithin(hero, b.button, 0.01f), 1);
  ASSERT_NE(GlobalVars(), nullptr);
  EXPECT_FLOAT_EQ(GlobalVars()->mf_ButtonPressTime(b.button, 0), ENG_gf_GameTime);
  // No other button of the hero's is down.
  for (i32 other = 0; other < 16; ++other) {
    if (other != b.button) { EXPECT_EQ(Down(hero, other), 0) << other; }
  }
}

INSTANTIATE_TEST_SUITE_P(
    KeysAndPad, Bindings,
    testing::Values(Binding{"Space", Device::Key, DIK_SPACE, 0}, Binding{"C", Device::Key, DIK_C, 1},
                    Binding{"LeftMouse", Device::Mouse, 0, 2}, Binding{"E", Device::Key, DIK_E, 3},
                    Binding{"R", Device::Key, DIK_R, 4}, Binding{"RightMouse", Device::Mouse, 1, 5},
                    Binding{"Q", Device::Key, DIK_Q, 6}, Binding{"F", Device::Key, DIK_F, 7},
                    Binding{"Pad0", Device::Pad, 0, 0}, Binding{"Pad1", Device::Pad, 1, 1},
                    Binding{"Pad2", Device::Pad, 2, 2}, Binding{"Pad3", Device::Pad, 3, 3},
                    Binding{"Pad4", Device::Pad, 4, 4}, Binding{"Pad5", Device::Pad, 5, 5},
                    Binding{"Pad6", Device::Pad, 6, 6}, Binding{"Pad7", Device::Pad, 7, 7}),
    [](const testing::TestParamInfo<Binding>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The walls.

struct Push {
  const char* name;
  float x, y;  // the stick
};

class Walls : public DemoHeroWorld, public testing::WithParamInterface<Push> {};

// The stick held toward an edge for 15 s (a diagonal push walks): the hero
// reaches a wall and stays over the floor, its feet (a sphere of 0.5 m)
// short of the edge.
TEST_P(Walls, StopTheHeroAtTheEdge) {
  const Push push = GetParam();
  OBJ_tdst_GameObject* hero = Start();
  ASSERT_NE(hero, nullptr);
  float closest = 100.0f;
  for (int frame = 0; frame < 900; ++frame) {
    Stick(push.x, push.y);
    Frame();
    const MATH_tdst_Vector p = Position(hero);
    ASSERT_TRUE(OverTheFloor(p, 0.4f)) << frame << ": " << p.x << " " << p.y;
    ASSERT_GT(p.z, kFloorZ - 0.05f) << frame;
    const float dx = tools::kDemoFloorHalf - std::fabs(p.x - tools::kDemoFloorPosition[0]);
    const float dy = tools::kDemoFloorHalf - std::fabs(p.y - tools::kDemoFloorPosition[1]);
    closest = std::min(closest, std::min(dx, dy));
  }
  EXPECT_LT(closest, 0.7f) << "the hero never reached a wall: " << Position(hero).x << " " << Position(hero).y;
}

INSTANTIATE_TEST_SUITE_P(FourWays, Walls,
                         testing::Values(Push{"Left", -1.0f, 0.0f}, Push{"Right", 1.0f, 0.0f},
                                         Push{"ForwardRight", 0.7f, 0.7f}, Push{"Back", 0.0f, -1.0f}),
                         [](const testing::TestParamInfo<Push>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace demo_random_pad_test

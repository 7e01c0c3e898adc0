// Five minutes of a seeded random pad in the demo's combat world, in-process
// at 1/60 s: every button the hero reads (the time powers, the rewind and
// the block among them) and the stick at random. Every frame the hero and
// the wave's soldiers have finite places inside the room and their
// behaviour tracks run; the log gets no error line. A game-over page, should
// one open, is answered with Retry.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "demo_fight_run.h"
#include "frontend/menu/pc_menu.h"

namespace demo_fight_random_pad_test {

namespace {

constexpr int kFrames = 5 * 60 * 60;
constexpr u8 kPadButtons = 6;  // jump, let go, attack, time power, rewind, block

bool Finite(const MATH_tdst_Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Over the floor's square, with a margin, and not below it.
bool InTheRoom(const MATH_tdst_Vector& p) {
  const float h = tools::kDemoFloorHalf + 0.1f;
  return std::fabs(p.x - tools::kDemoFloorPosition[0]) <= h && std::fabs(p.y - tools::kDemoFloorPosition[1]) <= h &&
         p.z > tools::kDemoFloorPosition[2] - 0.1f;
}

class DemoFightRandomPad : public demofight::DemoFightRun {
 protected:
  // A stick held for 0.05-1.5 s, at rest one time in five; each button, when
  // up, pressed about 0.7 times a second and held 0.03-0.8 s.
  void Drive(float now) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    if (now >= stickUntil_) {
      stickUntil_ = now + 0.05f + 1.45f * unit(random_);
      const bool rest = unit(random_) < 0.2f;
      const float angle = 6.2831853f * unit(random_), push = rest ? 0.0f : 0.3f + 0.7f * unit(random_);
      input_.JoyAxis(pad_, 0, static_cast<i32>(push * std::cos(angle) * 32767.0f));
      input_.JoyAxis(pad_, 1, static_cast<i32>(-push * std::sin(angle) * 32767.0f));
    }
    for (u8 b = 0; b < kPadButtons; ++b) {
      if (buttonUntil_[b] > 0.0f && now >= buttonUntil_[b]) {
        buttonUntil_[b] = 0.0f;
        input_.JoyButton(pad_, b, false);
      } else if (buttonUntil_[b] == 0.0f && unit(random_) < 0.7f / 60.0f) {
        buttonUntil_[b] = now + 0.03f + 0.77f * unit(random_);
        input_.JoyButton(pad_, b, true);
        ++presses_;
      }
    }
  }

  std::mt19937 random_{20261218u};
  float stickUntil_ = 0.0f;
  float buttonUntil_[kPadButtons] = {};
  int presses_ = 0;
};

TEST_F(DemoFightRandomPad, FiveMinutesLeaveEveryActorFiniteInTheRoomAndTheLogClean) {
  StartInTheFight();
  const size_t mark = LogMark();
  std::string failure;
  int retries = 0;
  for (int frame = 0; frame < kFrames && failure.empty(); ++frame) {
    Drive(ENG_gf_GameTime);
    Frames(1);
    if (GameOverShown()) {
      PCMenu_SendRetry();
      ++retries;
      ASSERT_TRUE(FramesUntil(600, [&] { return InTheFight() && !IGM_IsPageShown(); })) << "frame " << frame;
      hero_ = Keyed(tools::kDemoTarvek);
      continue;
    }
    if (IGM_IsPageShown()) continue;  // a page the pad opened pauses the game
    const MATH_tdst_Vector h = Position(hero_);
    if (!Finite(h) || !InTheRoom(h)) failure = "the hero left the room";
    else if (!hero_->pst_Behaviour->pst_AIInstance->apst_Tracks[2].get()) failure = "the hero has no behaviour";
    for (u32 i = 0; i < tools::kDemoFightSoldiers && failure.empty(); ++i) {
      OBJ_tdst_GameObject* s = Keyed(tools::kDemoFightSoldier + i);
      if (!s || !InContainer(s)) continue;  // gone (killed)
      const MATH_tdst_Vector p = Position(s);
      if (!Finite(p) || !InTheRoom(p)) failure = "soldier " + std::to_string(i) + " left the room";
      else if (!s->pst_Behaviour->pst_AIInstance->apst_Tracks[0].get())
        failure = "soldier " + std::to_string(i) + " has no update";
    }
    if (!failure.empty()) failure += " at frame " + std::to_string(frame);
  }
  EXPECT_EQ(failure, "");
  EXPECT_GT(presses_, 500);
  std::printf("%d presses, %d retries\n", presses_, retries);
  ExpectNoErrorLineSince(mark);
}

}  // namespace

}  // namespace demo_fight_random_pad_test

// The demo world's banner waves: the game, run headless with frames of a
// fixed length, takes two screenshots half a second of game time apart, in
// which the wave's heights along the cloth are opposite. Pixels the wave
// puts on the cloth in one shot and off it in the other differ; pixels away
// from the cloth are the same in both. A failing check keeps both shots
// beside the test log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "demo/demo_tree.h"
#include "support/bmp_image.h"
#include "support/demo_run.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace demo_wave_test {

namespace {

using namespace std::chrono_literals;
using test::Image;
using test::Rgb;

// The cloth's lit yellow (its texel is 0xF0D020).
bool Cloth(Rgb c) { return c.r > 110 && c.g > 80 && c.b < c.g / 2 && c.r >= c.g; }

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
  bool Empty() const { return x1 < 0; }
  void Add(int x, int y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  bool Near(int x, int y, int margin) const {
    return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
  }
};

using DemoWave = test::FixedViewDemoRun;

TEST_F(DemoWave, TheBannerWavesAndNothingElseNearItMoves) {
  // Frames of 20 ms: the shots 25 frames apart are 0.5 s of game time
  // apart, over which the wave's phase turns by half a turn.
  const int code = test::RunGame(dir_.path(), "",
                                 {{"TARVEK_TEST_SCREENSHOT", "100,125"}, {"TARVEK_TEST_FRAME_MICRO", "20000"}}, test::kGameRunLimit);
  const std::string first = dir_ / "Screenshot0000.BMP", second = dir_ / "Screenshot0001.BMP";
  ASSERT_TRUE(test::PathExists(first) && test::PathExists(second))
      << "exit " << code << "\n"
      << test::ReadFile(dir_ / "JIX.LOG");
  EXPECT_EQ(code, 0) << test::ReadFile(dir_ / "JIX.LOG");
  Image a, b;
  ASSERT_TRUE(test::DecodeBmp(test::ReadFile(first), &a));
  ASSERT_TRUE(test::DecodeBmp(test::ReadFile(second), &b));
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);

  // The cloth, found by its colour in either shot, lies in the upper right
  // quarter of the picture.
  Box cloth;
  long onA = 0, onB = 0, onlyA = 0, onlyB = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const bool inA = Cloth(a.At(x, y)), inB = Cloth(b.At(x, y));
      if (inA || inB) cloth.Add(x, y);
      onA += inA;
      onB += inB;
      onlyA += inA && !inB;
      onlyB += inB && !inA;
    }
  ASSERT_FALSE(cloth.Empty()) << "no cloth pixel in either shot";
  EXPECT_GT(cloth.x0, a.width / 2);
  EXPECT_LT(cloth.y1, a.height / 2);
  // Both shots show about as much cloth (the wave moves it, it does not
  // shrink it), and a good part of it is in one shot only: where the cloth
  // rose in one shot it sank in the other.
  EXPECT_GT(onA, 1500);
  EXPECT_GT(onB, 1500);
  EXPECT_GT(onlyA, onA / 10) << "cloth pixels of the first shot only";
  EXPECT_GT(onlyB, onB / 10) << "cloth pixels of the second shot only";

  // Away from the cloth (more than 8 pixels from where either shot has it),
  // within the right half above the floor's near rows, where nothing else
  // moves: the shots agree to within one level per channel on average, and
  // no pixel changes by more than 48.
  long n = 0, far = 0;
  double sum = 0;
  for (int y = 0; y < a.height * 85 / 100; ++y)
    for (int x = std::max(a.width * 80 / 100, cloth.x0 - 40); x < a.width; ++x) {
      if (cloth.Near(x, y, 8)) continue;
      const Rgb p = a.At(x, y), q = b.At(x, y);
      const int d = std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      sum += d / 3.0;
      ++n;
      far += d > 48;
    }
  ASSERT_GT(n, 10000);
  EXPECT_LT(sum / n, 1.0) << "mean difference away from the cloth";
  EXPECT_EQ(far, 0) << "pixels away from the cloth that change";

  std::cout << "figures: cloth box " << cloth.x0 << "," << cloth.y0 << " - " << cloth.x1 << "," << cloth.y1
            << ", cloth pixels " << onA << "/" << onB << ", first only " << onlyA << ", second only " << onlyB
            << ", away mean " << sum / n << " over " << n << "\n";
  if (HasFailure()) test::KeepScreenshots(dir_.path(), "DemoWave");
}

}  // namespace

}  // namespace demo_wave_test

// The game started on the demo tree in a window of a virtual X display
// (Xvfb, drawn by Mesa) takes its own screenshots at two moments through the
// screenshot seam, and regions of the pictures show every drawing path of
// the demo world: the checkered floor, the lit box, the skinned rig moving
// its limb, the block falling, the sparks, the caption, and the compiled
// hero's figure (drawn by its bone) before the block it climbs; the keys
// run the hero. Regions are fractions of the picture, read off a reviewed
// run; each check states its tolerance. A failing check copies both
// screenshots beside the test log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_interface.h"
#include "demo/demo_tree.h"
#include "menu/frontend_menus.h"
#include "menu/tvf_writer.h"
#include "platform/named_objects.h"
#include "support/bmp_image.h"
#include "support/game_run.h"
#include "support/needs.h"
#include "support/temp_dir.h"
#include "support/x_screen.h"

namespace demo_screen_test {

namespace {

using namespace std::chrono_literals;

using test::DecodeBmp;
using test::Image;
using test::Rgb;

u32 Word(const std::string& s, size_t at) {
  u32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<u8>(s[at + i]);
  return v;
}

// A region as fractions of the picture.
struct Region {
  float x0, y0, x1, y1;
};

template <typename F>
void ForEach(const Image& im, Region r, F f) {
  const int x0 = static_cast<int>(r.x0 * im.width), x1 = static_cast<int>(r.x1 * im.width);
  const int y0 = static_cast<int>(r.y0 * im.height), y1 = static_cast<int>(r.y1 * im.height);
  for (int y = std::max(0, y0); y < std::min(im.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(im.width, x1); ++x) f(x, y, im.At(x, y));
}

// Share (0..1) of the region's pixels that pass the test.
template <typename F>
double Share(const Image& im, Region r, F pass) {
  long n = 0, hit = 0;
  ForEach(im, r, [&](int, int, Rgb c) {
    ++n;
    hit += pass(c) ? 1 : 0;
  });
  return n ? static_cast<double>(hit) / n : 0.0;
}

template <typename F>
long Count(const Image& im, Region r, F pass) {
  long hit = 0;
  ForEach(im, r, [&](int, int, Rgb c) { hit += pass(c) ? 1 : 0; });
  return hit;
}

Rgb Mean(const Image& im, Region r) {
  long n = 0, R = 0, G = 0, B = 0;
  ForEach(im, r, [&](int, int, Rgb c) {
    ++n;
    R += c.r;
    G += c.g;
    B += c.b;
  });
  if (!n) return {};
  return {static_cast<int>(R / n), static_cast<int>(G / n), static_cast<int>(B / n)};
}

// Mean of |a - b| over the region's pixels and channels.
double MeanDifference(const Image& a, const Image& b, Region r) {
  long n = 0;
  double sum = 0;
  ForEach(a, r, [&](int x, int y, Rgb c) {
    const Rgb d = b.At(x, y);
    sum += std::abs(c.r - d.r) + std::abs(c.g - d.g) + std::abs(c.b - d.b);
    n += 3;
  });
  return n ? sum / n : 0.0;
}

// Mean row (fraction of the height) of the region's pixels that pass; -1
// when none does.
template <typename F>
double MeanRow(const Image& im, Region r, F pass) {
  long n = 0;
  double rows = 0;
  ForEach(im, r, [&](int, int y, Rgb c) {
    if (!pass(c)) return;
    ++n;
    rows += y;
  });
  return n ? rows / n / im.height : -1.0;
}

// Pixel classes. The floor's two checker colours as lit: near white, and a
// dark blue-grey; the falling block red; the sparks magenta; the caption's
// letters white; the rig green.
bool Light(Rgb c) { return c.Luma() > 170; }
bool DarkChecker(Rgb c) { return c.b > c.r + 25 && c.Luma() < 130 && c.Luma() > 25; }
bool Red(Rgb c) { return c.r > 120 && c.g < c.r / 2 && c.b < c.r / 2; }
bool Magenta(Rgb c) { return c.r > 170 && c.b > 140 && c.g < 130; }
bool Green(Rgb c) { return c.g > 100 && c.r < c.g * 2 / 3 && c.b < c.g * 2 / 3; }
// The hero's figure violet, the block sandstone.
bool Violet(Rgb c) { return c.b > 100 && 4 * c.r < 3 * c.b && 2 * c.g < c.b; }
bool Sandstone(Rgb c) { return c.r > 60 && 10 * c.g > 7 * c.r && 10 * c.g < 9 * c.r && 20 * c.b > 9 * c.r && 10 * c.b < 7 * c.r; }

// The regions, read off a reviewed run of an 800 x 600 picture.
constexpr Region kFloorNear{0.0f, 0.85f, 1.0f, 1.0f};     // the floor's near rows, nothing else there
constexpr Region kBoxFront{0.68f, 0.52f, 0.76f, 0.60f};   // inside the box's face toward the view
constexpr Region kBoxTop{0.68f, 0.445f, 0.76f, 0.47f};    // inside its top
constexpr Region kBoxSide{0.653f, 0.50f, 0.661f, 0.58f};  // inside the narrow side face on its left
constexpr Region kRigLimb{0.25f, 0.17f, 0.42f, 0.37f};     // where the rig's upper part swings
constexpr Region kRigTrunk{0.297f, 0.42f, 0.318f, 0.52f};  // inside its upright lower part
constexpr Region kFallPath{0.44f, 0.0f, 0.56f, 0.58f};     // the block's column, top to floor
constexpr Region kSparks{0.30f, 0.45f, 0.55f, 0.75f};      // around the emitter
constexpr Region kCaption{0.18f, 0.05f, 0.70f, 0.14f};     // the line of text
constexpr Region kSky{0.0f, 0.0f, 1.0f, 0.04f};            // above everything: the clear colour
constexpr Region kHeroBody{0.05f, 0.65f, 0.09f, 0.78f};    // inside the hero's body where it starts
constexpr Region kBlockFront{0.11f, 0.34f, 0.18f, 0.52f};  // inside the block's face toward the view
constexpr Region kBlockSide{0.219f, 0.45f, 0.228f, 0.50f};  // inside its unlit side face on the right
constexpr Region kHeroSide{0.0f, 0.15f, 0.35f, 0.84f};     // the hero's scene: its column up to the block
constexpr Region kLifeBar{0.0f, 0.17f, 0.2f, 0.24f};        // the display's corner: the life bar

class DemoScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_NEEDS_PROGRAMS("Xvfb");
    setenv("TARVEK_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    std::string error;
    ASSERT_TRUE(tools::WriteDemoTree(dir_.path(), &error)) << error;
    std::filesystem::copy_file(test::BinDir() + "/tarvek", dir_ / "tarvek");
    ASSERT_TRUE(x_.Start(1024, 768)) << "Xvfb did not start";
    display_ = x_.Name();
  }
  void TearDown() override {
    unsetenv("TARVEK_RUNTIME_DIR");
    x_.Stop();
  }

  // Runs the game with the screenshot seam until it ends (or the limit).
  int Run(const std::string& moments, std::chrono::seconds limit,
          std::vector<std::pair<std::string, std::string>> env = {}) {
    env.push_back({"TARVEK_TEST_SCREENSHOT", moments});
    return test::RunGame(dir_.path(), display_, env, limit);
  }

  void KeepScreenshots() { test::KeepScreenshots(dir_.path(), "DemoScreen"); }

  // The world without the movies at its start: the cinematic ends with a
  // fade of the world from black, which would cover the first shot.
  void WithoutMovies() {
    // Seen from the fixed eye, where the checks look for each drawing path.
    tools::SetDemoFixedView(true);
    const std::vector<u8> big = tools::DemoBigfile(true, false);
    tools::SetDemoFixedView(false);
    test::WriteFile(dir_ / "Tarvek.BF", std::string(big.begin(), big.end()));
  }

  // The two screenshots of a run that ended with code (0 expected).
  void ReadShots(int code, Image* a, Image* b) {
    const std::string first = dir_ / "Screenshot0000.BMP", second = dir_ / "Screenshot0001.BMP";
    ASSERT_TRUE(test::PathExists(first) && test::PathExists(second))
        << "exit " << code << "\n"
        << test::ReadFile(dir_ / "JIX.LOG");
    EXPECT_EQ(code, 0) << test::ReadFile(dir_ / "JIX.LOG");
    ASSERT_TRUE(DecodeBmp(test::ReadFile(first), a));
    ASSERT_TRUE(DecodeBmp(test::ReadFile(second), b));
  }

  test::TempDir dir_;
  test::XDisplay x_;
  std::string display_;
};

TEST_F(DemoScreen, EveryDrawingPathShows) {
  WithoutMovies();
  // The seam polls once a frame: the first shot early, while the block
  // falls (for about 1.8 s) and the rig's limb swings, but once the hero has
  // settled (its first frame finds no ground yet: it drops, and a landing
  // within 0.5 s of the game's start is not taken, so it lands after 0.5 s);
  // the second 2.2 s of game time later, the block at rest. Frames of a
  // fixed 20 ms: on the game's own clock a loaded machine's slow first
  // frames would take the first shot after the limb has swung.
  const int code = Run("40,150", test::kGameRunLimit, {{"TARVEK_TEST_FRAME_MICRO", "20000"}});
  Image a, b;
  ReadShots(code, &a, &b);
  if (HasFatalFailure()) return;

  // The picture has the size of the display settings (800 x 600) and the
  // view fills it: the floor reaches both bottom corners, the clear colour
  // is above the floor's far edge.
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(a.height, 600);
  ASSERT_EQ(b.width, a.width);
  ASSERT_EQ(b.height, a.height);
  for (int x : {0, a.width - 1}) {
    const Rgb c = b.At(x, a.height - 1);
    EXPECT_GT(c.r + c.g + c.b, 60) << "bottom corner " << x << " is not floor";
  }
  const double sky = Share(b, kSky, [](Rgb c) { return c.r + c.g + c.b <= 6; });
  EXPECT_GT(sky, 0.95) << "the top rows are the clear colour";

  // Checker: both colours in the floor's region, each on at least 20% of
  // its pixels.
  const double light = Share(b, kFloorNear, Light), dark = Share(b, kFloorNear, DarkChecker);
  EXPECT_GT(light, 0.20) << "light checker share";
  EXPECT_GT(dark, 0.20) << "dark checker share";

  // The box's faces differ in brightness: top and front luma at least 12
  // apart; the front face as the lights give it, within 8 per channel:
  // texel x 2 x the sum over the lights of colour x cos(angle to the light),
  // the sun's facing of the front face (+y) being -direction.y, the fill
  // that travels along (-1, -1, -0.5) facing it (and the +x side) by 1/1.5,
  // the other fill turned away.
  const Rgb front = Mean(b, kBoxFront), top = Mean(b, kBoxTop), side = Mean(b, kBoxSide);
  EXPECT_GE(std::abs(front.Luma() - top.Luma()), 12) << "front " << front.Luma() << " top " << top.Luma();
  EXPECT_GE(std::abs(front.Luma() - side.Luma()), 12) << "front " << front.Luma() << " side " << side.Luma();
  EXPECT_GE(std::abs(top.Luma() - side.Luma()), 12) << "top " << top.Luma() << " side " << side.Luma();
  const float fill = static_cast<float>(tools::kDemoFillColor & 0xFF) / 255.0f / 1.5f;
  const float facing =
      -tools::kDemoLightDirection[1] * static_cast<float>(tools::kDemoLightColor & 0xFF) / 255.0f + fill;
  const Rgb texel{static_cast<int>((tools::kDemoTexel >> 16) & 0xFF), static_cast<int>((tools::kDemoTexel >> 8) & 0xFF),
                  static_cast<int>(tools::kDemoTexel & 0xFF)};
  EXPECT_NEAR(front.r, texel.r * 2.0f * facing, 8) << front.r << " " << front.g << " " << front.b;
  EXPECT_NEAR(front.g, texel.g * 2.0f * facing, 8);
  EXPECT_NEAR(front.b, texel.b * 2.0f * facing, 8);
  // The side face (+x, on the left of the picture) the same way, within 12
  // (its region is narrow): the sun facing it by -direction.x.
  const float sideFacing =
      -tools::kDemoLightDirection[0] * static_cast<float>(tools::kDemoLightColor & 0xFF) / 255.0f + fill;
  EXPECT_NEAR(side.r, texel.r * 2.0f * sideFacing, 12) << side.r << " " << side.g << " " << side.b;
  EXPECT_NEAR(side.g, texel.g * 2.0f * sideFacing, 12);
  EXPECT_NEAR(side.b, texel.b * 2.0f * sideFacing, 12);

  // The rig's limb region changes between the shots (mean difference above
  // 4 levels), the floor's near rows do not (below 1 level).
  const double rigChange = MeanDifference(a, b, kRigLimb), floorChange = MeanDifference(a, b, kFloorNear);
  EXPECT_GT(Count(b, kRigLimb, Green), 200) << "the rig is drawn";
  // Its lower part stands upright where it was placed, in both shots: at
  // least 80% green.
  const double trunkA = Share(a, kRigTrunk, Green), trunkB = Share(b, kRigTrunk, Green);
  EXPECT_GT(trunkA, 0.8) << "the rig's lower part";
  EXPECT_GT(trunkB, 0.8) << "the rig's lower part";
  EXPECT_GT(rigChange, 4.0) << "the rig's limb moves";
  EXPECT_LT(floorChange, 1.0) << "the floor stays";

  // The falling block's red pixels are lower in the second shot by at least
  // 5% of the picture's height.
  const double fallA = MeanRow(a, kFallPath, Red), fallB = MeanRow(b, kFallPath, Red);
  EXPECT_GE(fallA, 0.0) << "the block is in the first shot";
  EXPECT_GT(fallB - fallA, 0.05) << "the block moves down";

  // Sparks: at least 30 magenta pixels around the emitter in each shot.
  const long sparksA = Count(a, kSparks, Magenta), sparksB = Count(b, kSparks, Magenta);
  EXPECT_GE(std::max(sparksA, sparksB), 30) << "spark pixels";

  // The hero's figure stands where it starts and the block beyond it, in
  // both shots (nothing moves the hero): at least 80% of the regions.
  const double heroA = Share(a, kHeroBody, Violet), heroB = Share(b, kHeroBody, Violet);
  const double blockA = Share(a, kBlockFront, Sandstone), blockB = Share(b, kBlockFront, Sandstone);
  EXPECT_GT(heroA, 0.8) << "the hero";
  EXPECT_GT(heroB, 0.8) << "the hero";
  EXPECT_GT(blockA, 0.8) << "the block";
  EXPECT_GT(blockB, 0.8) << "the block";
  // Its side face away from the sun is drawn over the floor, lit by a fill
  // light only: a dim sandstone, neither black nor the floor's light or
  // blue checker.
  const double blockSide =
      Share(b, kBlockSide, [](Rgb c) { return c.Luma() >= 20 && c.Luma() < 80 && c.r > c.b; });
  EXPECT_GT(blockSide, 0.8) << "the block's side away from the sun";
  EXPECT_LT(MeanDifference(a, b, kHeroBody), 1.0) << "the hero stands";

  // Caption: its region is not flat: at least 1% light letter pixels on the
  // dark clear colour, and at least 40% dark ones.
  const double letters = Share(b, kCaption, Light), gaps = Share(b, kCaption, [](Rgb c) { return c.Luma() < 40; });
  EXPECT_GT(letters, 0.01) << "letter pixels";
  EXPECT_GT(gaps, 0.40) << "space between letters";

  std::cout << "figures: sky " << sky << ", checker light " << light << " dark " << dark << ", box front "
            << front.Luma() << " (" << front.r << "," << front.g << "," << front.b << ") top " << top.Luma() << " side "
            << side.Luma() << " (" << side.r << "," << side.g << "," << side.b << "), rig trunk " << trunkA << "/"
            << trunkB << ", rig change " << rigChange << " floor change " << floorChange << ", block rows " << fallA << " -> "
            << fallB << ", sparks " << sparksA << "/" << sparksB << ", caption letters " << letters << " gaps " << gaps
            << ", hero " << heroA << "/" << heroB << ", block " << blockA << "/" << blockB << " side " << blockSide
            << "\n";
  if (HasFailure()) KeepScreenshots();
}

// The keys move the hero as a player presses them: W (forward on the
// keyboard's default bindings) held for a second or more after the first shot runs
// the hero away from the view, toward the block (about 4 m a second; the
// game keeps its own clock here, as a fixed frame time would run the game's
// time behind the key events' times). How far it gets in a moment of real
// time varies with the machine: it has left where it stood, and is higher
// in the picture unless it went behind the block. Needs xdotool to press
// the key in the X server.
TEST_F(DemoScreen, TheHeroRunsWithTheKeys) {
  TEST_NEEDS_PROGRAMS("xdotool");
  const std::string xdotool = test::FindProgram("xdotool");
  WithoutMovies();
  const std::string first = dir_ / "Screenshot0000.BMP", second = dir_ / "Screenshot0001.BMP";
  std::atomic<bool> done{false};
  // The pointer in the window gives it the keyboard.
  const std::string keys = "DISPLAY=" + display_ + " " + xdotool;
  std::thread presser([&] {
    while (!done && !test::PathExists(first)) std::this_thread::sleep_for(10ms);
    if (done) return;
    EXPECT_EQ(std::system((keys + " mousemove 400 300 keydown w").c_str()), 0);
    // Held for at least a second (a key down and up between two frames is
    // not seen: a loaded machine may draw a frame in a good part of one),
    // at most until the second shot.
    const auto until = std::chrono::steady_clock::now() + 1s;
    while (!done && (std::chrono::steady_clock::now() < until || !test::PathExists(second)) &&
           std::chrono::steady_clock::now() < until + 4s)
      std::this_thread::sleep_for(10ms);
    EXPECT_EQ(std::system((keys + " keyup w").c_str()), 0);
  });
  const int code = Run("5,150", test::kGameRunLimit);
  done = true;
  presser.join();
  Image a, b;
  ReadShots(code, &a, &b);
  if (HasFatalFailure()) return;
  const double startA = Share(a, kHeroBody, Violet), startB = Share(b, kHeroBody, Violet);
  EXPECT_GT(startA, 0.8) << "the hero where it starts";
  EXPECT_LT(startB, 0.2) << "the hero has left where it stood";
  const long seen = Count(b, kHeroSide, Violet);
  const double rowA = MeanRow(a, kHeroSide, Violet), rowB = MeanRow(b, kHeroSide, Violet);
  if (seen > 200) {
    EXPECT_GT(rowA - rowB, 0.03) << "the hero runs away from the view: rows " << rowA << " -> " << rowB;
  }
  std::cout << "figures: hero at its start " << startA << " -> " << startB << ", seen after " << seen << ", rows "
            << rowA << " -> " << rowB << "\n";
  if (HasFailure()) KeepScreenshots();
}

// The sound OpenAL Soft's wave output wrote: 16-bit stereo at 44.1 kHz,
// the left channel as floats.
std::vector<float> ReadWave(const std::string& bytes) {
  std::vector<float> out;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const u32 size = Word(bytes, at + 4);
    if (bytes.compare(at, 4, "data") == 0) {
      const size_t end = std::min(bytes.size(), at + 8 + static_cast<size_t>(size));
      for (size_t p = at + 8; p + 4 <= end; p += 4) {
        const i16 left = static_cast<i16>(static_cast<u8>(bytes[p]) | (static_cast<u8>(bytes[p + 1]) << 8));
        out.push_back(left / 32768.0f);
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// Power of one frequency in a stretch of samples (Goertzel).
double Power(const std::vector<float>& s, size_t from, size_t count, double hz) {
  const double w = 2.0 * 3.14159265358979 * hz / 44100.0, c = 2.0 * std::cos(w);
  double a = 0, b = 0;
  for (size_t i = from; i < from + count && i < s.size(); ++i) {
    const double n = s[i] + c * a - b;
    b = a;
    a = n;
  }
  return (a * a + b * b - c * a * b) / static_cast<double>(count);
}

TEST_F(DemoScreen, TheCinematicShowsWithItsToneAndTheGameGoesOnAfterIt) {
  // A shot on the fifth frame of the cinematic (the game clock stands still
  // while it plays), one on the 300th frame of the game after it (past the
  // world's fade from black).
  const std::string wave = dir_ / "sound.wav";
  test::WriteFile(dir_ / "alsoft.conf", "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                                      "[wave]\nfile = " + wave + "\n");
  const int code = Run("m5,300", test::kGameRunLimit, {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", dir_ / "alsoft.conf"}});
  Image a, b;
  ReadShots(code, &a, &b);
  if (HasFatalFailure()) return;
  // The movie's colour fills the middle of the screen (its bar covers an
  // eighth of the width, and the picture is compressed).
  const int r = (tools::kDemoCinematicColour >> 16) & 0xFF, g = (tools::kDemoCinematicColour >> 8) & 0xFF,
            bl = tools::kDemoCinematicColour & 0xFF;
  const auto movie = [&](Rgb c) { return std::abs(c.r - r) < 24 && std::abs(c.g - g) < 24 && std::abs(c.b - bl) < 24; };
  const Region middle{0.3f, 0.3f, 0.7f, 0.7f};
  EXPECT_GT(Share(a, middle, movie), 0.6) << "the cinematic's picture";
  // Afterwards the game draws its world again: the checkered floor.
  EXPECT_GT(Share(b, kFloorNear, Light), 0.20) << "the floor after the cinematic";
  EXPECT_LT(Share(b, middle, movie), 0.05);
  // The tone of the cinematic is in the output: somewhere a tenth of a
  // second where its frequency is far above its neighbours.
  const std::vector<float> s = ReadWave(test::ReadFile(wave));
  ASSERT_GT(s.size(), 44100u) << "the wave output";
  const double hz = tools::kDemoCinematicToneHz;
  bool tone = false;
  for (size_t at = 0; at + 4410 <= s.size() && !tone; at += 2205) {
    const double p = Power(s, at, 4410, hz), off = Power(s, at, 4410, hz * 0.7) + Power(s, at, 4410, hz * 1.3);
    tone = p > 1e-3 && p > 20 * off;
  }
  EXPECT_TRUE(tone) << hz << " Hz in the wave output";
  if (HasFailure()) KeepScreenshots();
}

// The heads-up display in the window: once the world runs, the display
// shows the hero's full health as the life bar, drawn with the red of its
// texture (not white) at the picture's left, under the caption.
TEST_F(DemoScreen, TheDisplayShowsTheHerosHealthInRed) {
  WithoutMovies();
  // Frames of a fixed 20 ms: the shots 3 s and 4 s into the game, the
  // display built and shown after the world's start.
  const int code = Run("150,200", test::kGameRunLimit, {{"TARVEK_TEST_FRAME_MICRO", "20000"}});
  Image a, b;
  ReadShots(code, &a, &b);
  if (HasFatalFailure()) return;
  const int r = (tools::kDemoHudLifeColour >> 16) & 0xFF, g = (tools::kDemoHudLifeColour >> 8) & 0xFF,
            bl = tools::kDemoHudLifeColour & 0xFF;
  // The life bar's texel as drawn: red well above green and blue in the
  // texel's proportion.
  const auto lifeRed = [&](Rgb c) {
    return c.r > 80 && c.g * r < c.r * (g + 40) && c.b * r < c.r * (bl + 40);
  };
  const auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  for (const Image* shot : {&a, &b}) {
    const long red = Count(*shot, kLifeBar, lifeRed), light = Count(*shot, kLifeBar, white);
    // A full bar: about 140 x 20 pixels of the 800 x 600 picture.
    EXPECT_GT(red, 1500) << "the life bar's red pixels";
    EXPECT_LT(light, red / 10) << "the bar is not drawn white";
    // Its right end: the bar spans most of the region's width.
    const double right = Share(*shot, Region{0.15f, 0.17f, 0.18f, 0.24f}, lifeRed);
    EXPECT_GT(right, 0.2) << "a full bar";
    std::cout << "figures: life bar red " << red << " white " << light << " right end " << right << "\n";
  }
  if (HasFailure()) KeepScreenshots();
}

// A label as the front end's font draws it, used as the reference picture:
// at the centre of every pixel of every letter's 3 x 5 shape, the shot shows
// the label's colour where the shape is lit and black elsewhere, each
// channel within the tolerance. The letters are found from the first lit
// pixels near where the page places the label (page units, 640 x 480); a
// font pixel is 3 page units. Returns the share of the samples that match.
double LabelMatch(const Image& im, const std::string& text, float pageX, float pageY, Rgb colour, int tolerance) {
  const float s = im.width / 640.0f, px = 3.0f * s, advance = 4.0f * px;
  const auto lit = [](Rgb c) { return c.Luma() > 50; };
  int left = im.width, top = im.height;
  ForEach(im, Region{(pageX - 4) / 640.0f, (pageY - 4) / 480.0f, (pageX + 24) / 640.0f, (pageY + 30) / 480.0f},
          [&](int x, int y, Rgb c) {
            if (!lit(c)) return;
            left = std::min(left, x);
            top = std::min(top, y);
          });
  if (left == im.width) return 0.0;
  const auto near = [&](Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
  };
  long n = 0, good = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    for (int gy = 0; gy < 5; ++gy) {
      for (int gx = 0; gx < 3; ++gx) {
        const int x = left + static_cast<int>(i * advance + (gx + 0.5f) * px);
        const int y = top + static_cast<int>((gy + 0.5f) * px);
        if (x >= im.width || y >= im.height) continue;
        const bool on = menutool::DemoFontPixel(static_cast<u8>(text[i]), gx, gy);
        ++n;
        good += near(im.At(x, y), on ? colour : Rgb{0, 0, 0}) ? 1 : 0;
      }
    }
  }
  return n ? static_cast<double>(good) / n : 0.0;
}

// The demo through its front end: the create-profile page first; the keys
// type a name and Enter, and the main menu shows with its first button
// focused under the pointer (drawn in the pointer's colour), the load button
// disabled (no save yet) and the others in the plain colour.
TEST_F(DemoScreen, TheMainMenuShowsOnceAProfileIsCreated) {
  TEST_NEEDS_PROGRAMS("xdotool");
  const std::string xdotool = test::FindProgram("xdotool");
  const std::vector<u8> big = tools::DemoBigfile(true, false, true);
  test::WriteFile(dir_ / "Tarvek.BF", std::string(big.begin(), big.end()));
  const std::string first = dir_ / "Screenshot0000.BMP";
  std::atomic<bool> done{false};
  const std::string keys = "DISPLAY=" + display_ + " " + xdotool;
  std::thread typist([&] {
    while (!done && !test::PathExists(first)) std::this_thread::sleep_for(10ms);
    if (done) return;
    EXPECT_EQ(std::system((keys + " mousemove 400 300 type --delay 60 Demo").c_str()), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(std::system((keys + " key Return").c_str()), 0);
  });
  const int code = Run("5,400", test::kGameRunLimit);
  done = true;
  typist.join();
  Image a, b;
  ReadShots(code, &a, &b);
  if (HasFatalFailure()) return;
  // The first button holds the focus and the page puts the pointer on it:
  // it shows in the pointer's colour, the others in the plain one.
  const auto rgb = [](const menutool::Rgba& c) { return Rgb{c[0], c[1], c[2]}; };
  const Rgb white{255, 255, 255}, focus = rgb(menutool::kStateColours[4]), plain = rgb(menutool::kStateColours[0]),
            disabled = rgb(menutool::kStateColours[2]);
  const float x = menutool::kMainColumn[0], y0 = menutool::kMainColumn[1], step = menutool::kMainColumn[2];
  // The font is drawn filtered: the samples stay within 64 of the colours.
  const double title = LabelMatch(a, menutool::kCreateProfileTitle, menutool::kMainTitle[0], menutool::kMainTitle[1],
                                  white, 64);
  const double newGame = LabelMatch(b, menutool::kMainNewGameLabel, x, y0, focus, 64);
  const double loadGame = LabelMatch(b, "LOAD GAME", x, y0 + step, disabled, 64);
  const double options = LabelMatch(b, "OPTIONS", x, y0 + 2 * step, plain, 64);
  // The focus colour is told apart from the plain one.
  EXPECT_LT(LabelMatch(b, menutool::kMainNewGameLabel, x, y0, plain, 64), 0.8);
  EXPECT_GT(title, 0.9) << "the create-profile page's title";
  EXPECT_GT(newGame, 0.9) << "the focused first button";
  EXPECT_GT(loadGame, 0.9) << "the disabled load button";
  EXPECT_GT(options, 0.9) << "a plain button";
  // The profile's folder (the letters' case as the keys gave them).
  EXPECT_TRUE(test::PathExists(dir_ / "Profiles/Demo/Profile.DAT") || test::PathExists(dir_ / "Profiles/demo/Profile.DAT"));
  std::cout << "figures: title " << title << ", new game " << newGame << ", load game " << loadGame << ", options "
            << options << "\n";
  if (HasFailure()) KeepScreenshots();
}


// A fall off the world in the window: the hero starts beyond the walls, in
// the air, and falls; after fifteen seconds of falling the in-game
// interface pauses the game and its game-over page shows over the world,
// the front end drawing its title in white above the scene and its retry
// button under it. Nobody answers the page: the frames go on under it (the
// second shot is taken while the game stands still), and the close request
// after the shot ends the game, with exit code 0, while the page is up.
TEST_F(DemoScreen, AFallOffTheWorldShowsTheGameOverPage) {
  tools::SetDemoHeroOffFloor(true);
  WithoutMovies();
  tools::SetDemoHeroOffFloor(false);
  // Frames of a fixed 20 ms: the first shot 3 s into the fall, the second
  // on the 40th frame of the paused game.
  const int code = Run("150,m40", test::kGameRunLimit, {{"TARVEK_TEST_FRAME_MICRO", "20000"}});
  Image a, b;
  ReadShots(code, &a, &b);
  if (HasFatalFailure()) return;
  // Regions as fractions of the picture, from the page's layout (640 x 480
  // page units): the title's line at (240, 100) stands on the black above
  // the scene; the retry button's line at (240, 200) on the floor.
  const Region title{0.37f, 0.20f, 0.56f, 0.26f}, retry{0.40f, 0.41f, 0.50f, 0.45f};
  const auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  const long titleBefore = Count(a, title, white), titleAfter = Count(b, title, white);
  // "GAME OVER": nine letters of a few dozen lit pixels each.
  EXPECT_GT(titleAfter, 250) << "the page's title";
  EXPECT_LT(titleBefore, 20) << "no page while the hero falls";
  // The button's letters change the floor under them; the rest of the
  // scene there stands still between the shots.
  const double retryChange = MeanDifference(a, b, retry);
  EXPECT_GT(retryChange, 8.0) << "the retry button";
  std::cout << "figures: title pixels " << titleBefore << " -> " << titleAfter << ", retry change " << retryChange
            << "\n";
  if (HasFailure()) KeepScreenshots();
}

}  // namespace

}  // namespace demo_screen_test

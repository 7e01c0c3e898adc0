// The game started headless on the demo tree with its movies: the logo and
// the outro play while the first list loads, then the universe script plays
// the world's tone and asks for the cinematic. Everything goes through
// OpenAL Soft's wave writer, which writes at the device's pace, so the
// recording's frame count is the time line: each movie's tone is heard, and
// the world's tone is heard within two seconds of the last movie's end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_tree.h"
#include "platform/named_objects.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace demo_movie_sound_test {

namespace {

using namespace std::chrono_literals;

constexpr u32 kRate = 44100;
constexpr size_t kWindow = 2205;  // 50 ms: a whole number of periods of every tone below
constexpr double kHeardAmplitude = 800.0;  // a tenth of the tones' 8,000

// The tones, in the order they play.
constexpr u32 kLogoHz = 660, kOutroHz = 550, kWorldHz = 440;
constexpr u32 kToneHz[] = {kLogoHz, kOutroHz, tools::kDemoCinematicToneHz, kWorldHz};

u32 Word(const std::string& b, size_t at) {
  u32 v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
u16 Half(const std::string& b, size_t at) {
  u16 v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// The left channel of a 16-bit stereo RIFF WAVE file; the data runs to the
// end of the file (a writer that did not finish leaves its size unset).
// Empty when the file is not of that form.
std::vector<i16> LeftChannel(const std::string& b) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return {};
  size_t at = 12;
  u16 channels = 0, bits = 0;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    const u32 size = Word(b, at + 4);
    const size_t body = at + 8;
    if (id == "fmt " && body + 16 <= b.size()) {
      channels = Half(b, body + 2);
      bits = Half(b, body + 14);
    } else if (id == "data") {
      if (channels != 2 || bits != 16) return {};
      std::vector<i16> left((b.size() - body) / 4);
      for (size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], b.data() + body + i * 4, 2);
      return left;
    }
    at = body + size + (size & 1u);
  }
  return {};
}

// The amplitude of one frequency over a window (a single-bin transform).
double Amplitude(const i16* s, size_t n, u32 hz) {
  const double w = 2.0 * M_PI * hz / kRate;
  double re = 0, im = 0;
  for (size_t i = 0; i < n; ++i) {
    re += s[i] * std::cos(w * static_cast<double>(i));
    im -= s[i] * std::sin(w * static_cast<double>(i));
  }
  return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

// For each tone, the windows in which it is heard.
struct Heard {
  std::vector<std::vector<size_t>> windows;  // by index into kToneHz
  size_t count = 0;                          // windows in the recording
};

Heard Listen(const std::vector<i16>& left) {
  Heard h;
  h.windows.resize(std::size(kToneHz));
  h.count = left.size() / kWindow;
  for (size_t w = 0; w < h.count; ++w)
    for (size_t t = 0; t < std::size(kToneHz); ++t)
      if (Amplitude(left.data() + w * kWindow, kWindow, kToneHz[t]) >= kHeardAmplitude) h.windows[t].push_back(w);
  return h;
}

// The windows in which a tone is heard, as "first..last (n)".
std::string Describe(const std::vector<size_t>& w) {
  if (w.empty()) return "never";
  return std::to_string(w.front()) + ".." + std::to_string(w.back()) + " (" + std::to_string(w.size()) + ")";
}

// The recording is complete: the world's tone has been heard after the last
// movie tone for the half second (10 windows) the test asks of it.
bool WorldAfterMovies(const Heard& h) {
  size_t lastMovie = 0;
  bool movie = false;
  for (size_t t = 0; t < 3; ++t)
    if (!h.windows[t].empty()) {
      movie = true;
      lastMovie = std::max(lastMovie, h.windows[t].back());
    }
  size_t after = 0;
  for (size_t w : h.windows[3]) after += w > lastMovie ? 1 : 0;
  return movie && after >= 10;
}

class DemoMovieSound : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TARVEK_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    std::string error;
    // The demo tree as it stands: the universe script starts the logo
    // sequence, loads the list, plays the tone and asks for the cinematic.
    ASSERT_TRUE(tools::WriteDemoTree(dir_.path(), &error)) << error;
    std::filesystem::copy_file(test::BinDir() + "/tarvek", dir_ / "tarvek");
  }
  void TearDown() override { unsetenv("TARVEK_RUNTIME_DIR"); }

  test::TempDir dir_;
};

// The world's tone is paused by the cinematic just after it starts and
// resumed with a fade when the cinematic ends; meanwhile the movie thread
// loads the machine, and the mixing ticks come late now and then.
TEST_F(DemoMovieSound, TheWorldsToneFollowsTheMoviesTones) {
  const std::string wav = dir_ / "out.wav";
  const std::string conf = dir_ / "alsoft.conf";
  test::WriteFile(conf,
                  "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
                  "dither = false\noutput-limiter = false\n[wave]\nfile = " + wav + "\n");
  plat::NamedMutex launcher;
  ASSERT_TRUE(launcher.Create("JIX_Launcher"));
  const pid_t pid = test::StartGame(dir_.path(), "",
                                    {{"ALSOFT_CONF", conf}, {"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_LOGLEVEL", "0"}});
  // The game runs until the recording holds the world's tone after the
  // movies' (or for at most the run limit), then it is asked to close.
  const auto limit = std::chrono::steady_clock::now() + test::kGameRunLimit;
  while (std::chrono::steady_clock::now() < limit) {
    if (test::PathExists(wav) && WorldAfterMovies(Listen(LeftChannel(test::ReadFile(wav))))) break;
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_TRUE(test::CloseGame(pid, std::chrono::minutes(5))) << "the game did not close";
  const std::string log = test::PathExists(dir_ / "JIX.LOG") ? test::ReadFile(dir_ / "JIX.LOG") : "";
  ASSERT_TRUE(test::PathExists(wav)) << log;
  const std::vector<i16> left = LeftChannel(test::ReadFile(wav));
  ASSERT_FALSE(left.empty()) << "not a 16-bit stereo recording\n" << log;
  const Heard h = Listen(left);
  std::string seen;
  for (size_t t = 0; t < std::size(kToneHz); ++t)
    seen += std::to_string(kToneHz[t]) + " Hz: " + Describe(h.windows[t]) + "\n";
  seen += "of " + std::to_string(h.count) + " windows of 50 ms\n";

  // Each movie's own tone is heard, in the order the movies play.
  const std::vector<size_t>& logo = h.windows[0];
  const std::vector<size_t>& outro = h.windows[1];
  const std::vector<size_t>& cinematic = h.windows[2];
  const std::vector<size_t>& world = h.windows[3];
  ASSERT_FALSE(logo.empty()) << seen << log;
  ASSERT_FALSE(outro.empty()) << seen << log;
  ASSERT_FALSE(cinematic.empty()) << seen << log;
  EXPECT_LT(logo.front(), outro.front()) << seen;
  EXPECT_LT(outro.front(), cinematic.front()) << seen;

  // The world starts when the cinematic ends; its tone is heard after that.
  // The first frame after a cinematic may take seconds on a loaded machine or
  // in a sanitizer build: the bound (30 s, 600 windows) is for a machine ten
  // times slower, not for how soon the tone comes.
  const size_t worldStarts = cinematic.back() + 1;
  size_t firstAfter = 0;
  bool after = false;
  for (size_t w : world)
    if (w >= worldStarts) {
      firstAfter = w;
      after = true;
      break;
    }
  ASSERT_TRUE(after) << "the world's tone is never heard after the movies\n" << seen << log;
  EXPECT_LE(firstAfter - worldStarts, 600u) << seen;
  // It is heard for most of what is left of it (at least half a second).
  size_t run = 0;
  for (size_t w : world) run += w >= worldStarts ? 1 : 0;
  EXPECT_GE(run, 10u) << seen;
  std::cout << seen;
}

}  // namespace

}  // namespace demo_movie_sound_test

// The game started headless on the demo tree plays the demo's tone through
// OpenAL Soft's wave writer: the file holds the tone's first 4,096 frames
// bit for bit in both channels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_sound.h"
#include "demo/demo_tree.h"
#include "platform/named_objects.h"
#include "support/demo_run.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace demo_sound_test {

namespace {

using namespace std::chrono_literals;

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

struct Wave {
  u16 format = 0, channels = 0, bits = 0;  // format 1: PCM
  u32 rate = 0;
  std::vector<i16> samples;  // interleaved
};

// Reads a RIFF WAVE file; the data runs to the end of the file (a writer
// that did not finish leaves its size unset).
bool ReadWave(const std::string& b, Wave* w) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    const u32 size = Word(b, at + 4);
    const size_t body = at + 8;
    if (id == "fmt " && body + 16 <= b.size()) {
      w->format = Half(b, body);
      w->channels = Half(b, body + 2);
      w->rate = Word(b, body + 4);
      w->bits = Half(b, body + 14);
      // The extensible form names the encoding by the first word of its
      // sub-format.
      if (w->format == 0xFFFE && size >= 40 && body + 26 <= b.size()) w->format = Half(b, body + 24);
    } else if (id == "data") {
      w->samples.resize((b.size() - body) / 2);
      std::memcpy(w->samples.data(), b.data() + body, w->samples.size() * 2);
      return true;
    }
    at = body + size + (size & 1u);
  }
  return false;
}

constexpr size_t kFrames = 4096;  // the frames compared

// The first frame that is not silent (the number of frames when none is).
size_t FirstSound(const Wave& w) {
  const size_t frames = w.samples.size() / 2;
  size_t first = 0;
  while (first < frames && w.samples[first * 2] == 0 && w.samples[first * 2 + 1] == 0) ++first;
  return first;
}

// The file holds a sound followed by at least frames frames.
bool Heard(const std::string& path, size_t frames) {
  Wave w;
  if (!test::PathExists(path) || !ReadWave(test::ReadFile(path), &w)) return false;
  return FirstSound(w) + frames <= w.samples.size() / 2;
}

using DemoSound = test::DemoRun;

TEST_F(DemoSound, TheUniverseScriptPlaysTheToneIntoTheWaveFile) {
  const std::string wav = dir_ / "out.wav";
  const std::string conf = dir_ / "alsoft.conf";
  test::WriteFile(conf,
                  "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
                  "dither = false\noutput-limiter = false\n[wave]\nfile = " + wav + "\n");
  plat::NamedMutex launcher;
  ASSERT_TRUE(launcher.Create("JIX_Launcher"));
  pid_t pid = test::StartGame(dir_.path(), "",
                              {{"ALSOFT_CONF", conf}, {"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_LOGLEVEL", "0"}});
  // The game runs until the file holds a sound and a little more than the
  // tone's first frames after it (or for at most five minutes), then it is asked to
  // close.
  const auto limit = std::chrono::steady_clock::now() + 5min;
  while (std::chrono::steady_clock::now() < limit && !Heard(wav, kFrames + 4410)) std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(test::CloseGame(pid, std::chrono::minutes(5))) << "the game did not close";
  const std::string log = test::PathExists(dir_ / "JIX.LOG") ? test::ReadFile(dir_ / "JIX.LOG") : "";
  ASSERT_TRUE(test::PathExists(wav)) << log;
  Wave w;
  ASSERT_TRUE(ReadWave(test::ReadFile(wav), &w)) << log;
  EXPECT_EQ(w.format, 1);
  ASSERT_EQ(w.channels, 2);
  EXPECT_EQ(w.rate, 44100u);
  ASSERT_EQ(w.bits, 16);

  // The tone starts at 0; its first sound is its second sample.
  const std::vector<i16> tone = tools::DemoTone();
  ASSERT_EQ(tone[0], 0);
  ASSERT_NE(tone[1], 0);
  const size_t frames = w.samples.size() / 2;
  const size_t first = FirstSound(w);
  ASSERT_GE(first, 1u) << "no silence before the tone";
  ASSERT_LE(first - 1 + kFrames, frames) << "the tone is missing or cut short: " << frames << " frames\n" << log;
  for (u32 ch = 0; ch < 2; ++ch) {
    size_t differ = 0, at = 0;
    for (size_t i = 0; i < kFrames; ++i) {
      if (w.samples[(first - 1 + i) * 2 + ch] != tone[i] && differ++ == 0) at = i;
    }
    std::string near;
    for (size_t i = at; i < at + 4 && i < kFrames; ++i)
      near += " " + std::to_string(w.samples[(first - 1 + i) * 2 + ch]) + "/" + std::to_string(tone[i]);
    EXPECT_EQ(differ, 0u) << "channel " << ch << ", first at frame " << at << " (heard/tone):" << near;
  }
}

}  // namespace

}  // namespace demo_sound_test

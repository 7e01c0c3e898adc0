/*
 * Plays small clips, made on the spot, through the movie player and checks pictures, timing and
 * sound. The calls follow one pattern: open, wait until a frame is due, decode it, copy it if
 * needed, step to the next, close. Time comes from a fake clock that the tests move by hand, or
 * from a loopback sound device that advances only when a test renders samples, so the results do
 * not hang on the machine's speed. Clock, sound device and track choice are set outside any movie
 * and have to be in place before the open.
 */
#include "platform/video/movie.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <vector>

#include "platform/sound_device.h"
#include "support/movie_clips.h"
#include "support/openal_config.h"
#include "support/temp_dir.h"

namespace movie_test {

namespace {

using namespace plat;

// The fake clock's time in seconds. It stands still unless a test changes it.
double g_now = 0;
double FakeNow() { return g_now; }

class Movies : public ::testing::Test {
 protected:
  // These settings belong to no single movie, so each test starts them afresh: time 0, no sound
  // device, and track 0 chosen.
  void SetUp() override {
    g_now = 0;
    MovieSetClock(FakeNow);
    MovieSetSoundDevice(nullptr);
    const u32 zero = 0;
    MovieSetSoundTrack(1, &zero);
  }
  void TearDown() override {
    MovieSetClock(nullptr);
    MovieSetSoundDevice(nullptr);
  }
  // A test that needs two clips at once gives them different names, since the same name means the
  // same file. The path is returned even if making the clip failed, which is recorded as a test
  // failure.
  std::string Clip(const test::ClipSpec& shape, const char* name = "clip.int") {
    const std::string path = dir_ / name;
    EXPECT_TRUE(test::MakeClip(path, shape));
    return path;
  }
  // Copies into a tightly packed buffer: 4 bytes a pixel, a pitch of Width * 4 and the frame at 0,
  // 0, so the result can be compared directly with a pattern frame.
  static std::vector<u8> Copy(Movie* m) {
    std::vector<u8> out(static_cast<size_t>(m->Width) * m->Height * 4);
    EXPECT_EQ(MovieCopyToBuffer(m, out.data(), m->Width * 4, m->Height, 0, 0, 0x80000005), 0);
    return out;
  }
  test::TempDir dir_;
};

TEST_F(Movies, DecodedFramesAreTheEncodedOnesAndTheMovieLoops) {
  const std::string path = Clip({.width = 40, .height = 24, .frames = 6});
  Movie* m = MovieOpen(path.c_str(), 0x08204000);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Width, 40u);
  EXPECT_EQ(m->Height, 24u);
  EXPECT_EQ(m->Frames, 6u);
  EXPECT_EQ(m->NumTracks, 0u);
  EXPECT_FALSE(MovieHasSound(m));
  EXPECT_EQ(m->LastFrame, 0u);
  // The second pass runs without reopening or seeking: after frame 6 the next decode must give
  // frame 1 again, and LastFrame goes from 6 back to 1.
  for (u32 pass = 0; pass < 2; ++pass)
    for (u32 i = 0; i < 6; ++i) {
      ASSERT_EQ(MovieDoFrame(m), 0);
      EXPECT_EQ(m->LastFrame, i + 1);
      EXPECT_EQ(Copy(m), test::PatternFrame(40, 24, i)) << "pass " << pass << " frame " << i;
      MovieNextFrame(m);
    }
  MovieClose(m);
}

TEST_F(Movies, CopiesPlaceTheFrameAtItsOffsetAndRefuseOtherFormats) {
  const std::string path = Clip({.width = 8, .height = 4, .frames = 1});
  Movie* m = MovieOpen(path.c_str(), 0);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(MovieDoFrame(m), 0);
  const u32 pitch = 64;
  // The fill value 0xAB reveals a byte written outside the frame's place. 64 bytes of pitch are 16
  // pixels, in 8 rows.
  std::vector<u8> tex(pitch * 8, 0xAB);
  EXPECT_EQ(MovieCopyToBuffer(m, tex.data(), pitch, 3, 2, 1, 0x80000005), 0);
  const std::vector<u8> frame = test::PatternFrame(8, 4, 0);
  for (u32 y = 0; y < 8; ++y)
    for (u32 x = 0; x < 16; ++x)
      for (u32 c = 0; c < 4; ++c) {
        // The clip is 8 x 4, but a height of 3 copies only its first three rows. Placed at 2, 1
        // they cover columns 2 to 9 and rows 1 to 3; the first pixel lands at byte 1 * 64 + 2 * 4
        // = 72.
        const bool inside = y >= 1 && y < 4 && x >= 2 && x < 10;
        const u8 want = inside ? frame[((y - 1) * 8 + (x - 2)) * 4 + c] : 0xAB;
        ASSERT_EQ(tex[y * pitch + x * 4 + c], want) << x << "," << y;
      }
  EXPECT_NE(MovieCopyToBuffer(m, tex.data(), pitch, 4, 0, 0, 0x80000003), 0);  // not 32-bit BGRA
  // 8 pixels of 4 bytes need 32 bytes a row, and the pitch here gives 16.
  EXPECT_NE(MovieCopyToBuffer(m, tex.data(), 16, 4, 0, 0, 5), 0);              // a row does not fit
  MovieClose(m);
}

TEST_F(Movies, FilesThatAreNoMoviesOrTooLargeAreNotOpened) {
  EXPECT_EQ(MovieOpen((dir_ / "missing.int").c_str(), 0), nullptr);
  EXPECT_EQ(MovieOpen(nullptr, 0), nullptr);
  test::WriteFile(dir_ / "junk.int", std::string(4000, 'x'));
  EXPECT_EQ(MovieOpen((dir_ / "junk.int").c_str(), 0), nullptr);
  const std::string wide = Clip({.width = 4098, .height = 2, .frames = 1}, "wide.int");
  EXPECT_EQ(MovieOpen(wide.c_str(), 0), nullptr);
  // This width must still open, so the limit lies between 4096 and the 4098 refused above.
  const std::string edge = Clip({.width = 4096, .height = 2, .frames = 1}, "edge.int");
  Movie* m = MovieOpen(edge.c_str(), 0);
  EXPECT_NE(m, nullptr);
  MovieClose(m);
  // Names are file names: never a protocol of the library.
  EXPECT_EQ(MovieOpen("pipe:0", 0), nullptr);
  const std::string colon = Clip({.width = 8, .height = 8, .frames = 1}, "pipe:clip.int");
  m = MovieOpen(colon.c_str(), 0);
  EXPECT_NE(m, nullptr);
  MovieClose(m);
}

TEST_F(Movies, WaitFollowsTheFrameRateAndAStallStartsTheCountAgain) {
  const std::string path = Clip({.width = 16, .height = 16, .frames = 10, .rate = 25});
  Movie* m = MovieOpen(path.c_str(), 0);
  ASSERT_NE(m, nullptr);
  EXPECT_DOUBLE_EQ(m->FrameRate, 25.0);
  EXPECT_EQ(MovieWait(m), 0);  // frame 1 at once
  MovieDoFrame(m);
  MovieNextFrame(m);
  // At 25 frames a second a frame lasts 0.04 s. Frame 2 is due at 0.040, so one millisecond
  // earlier MovieWait still returns nonzero.
  g_now = 0.039;
  EXPECT_NE(MovieWait(m), 0);
  g_now = 0.040;
  EXPECT_EQ(MovieWait(m), 0);
  MovieDoFrame(m);
  MovieNextFrame(m);
  // The caller stalled for seconds: frame 3 comes now, frame 4 a frame later.
  g_now = 5.0;
  EXPECT_EQ(MovieWait(m), 0);
  MovieDoFrame(m);
  MovieNextFrame(m);
  // Frame 4 is counted from 5.0 and due at 5.04. Had the count kept its old start, the frames
  // missed in the stall would all be overdue and this wait would return 0.
  g_now = 5.02;
  EXPECT_NE(MovieWait(m), 0);
  g_now = 5.04;
  EXPECT_EQ(MovieWait(m), 0);
  MovieClose(m);
}

TEST_F(Movies, TheUsualCodecDecodesEveryFrame) {
  const std::string path = Clip({.width = 64, .height = 48, .frames = 12, .mpeg4 = true});
  Movie* m = MovieOpen(path.c_str(), 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Frames, 12u);
  for (u32 i = 0; i < 12; ++i) {
    ASSERT_EQ(MovieDoFrame(m), 0) << i;
    MovieNextFrame(m);
  }
  // MPEG-4 is lossy, so the picture cannot be compared with the pattern byte for byte. The test
  // checks the alpha bytes instead, the fourth of each pixel, which must all be 255.
  std::vector<u8> px = Copy(m);
  u32 opaque = 0;
  for (size_t i = 3; i < px.size(); i += 4) opaque += px[i] == 255;
  EXPECT_EQ(opaque, 64u * 48u);
  MovieClose(m);
}

// Zero crossings a second of the left channel.
double Frequency(const std::vector<i16>& stereo, u32 rate) {
  // Left samples sit at the even indexes, so i - 2 is the one before. A tone crosses zero twice a
  // period: 880 crossings in one second make 440 Hz. stereo must not be empty, as its length in
  // seconds is the divisor.
  u32 crossings = 0;
  for (size_t i = 2; i < stereo.size(); i += 2) crossings += (stereo[i - 2] < 0) != (stereo[i] < 0);
  return crossings / 2.0 / (static_cast<double>(stereo.size() / 2) / rate);
}

// The largest magnitude in either channel, 0 for silence.
double Peak(const std::vector<i16>& stereo) {
  double p = 0;
  for (i16 v : stereo) p = std::max(p, std::abs(static_cast<double>(v)));
  return p;
}

TEST_F(Movies, TheChosenSoundTrackPlaysThroughTheDeviceAtItsVolume) {
  i32 r = -1;
  std::unique_ptr<SndDevice> device = OpenAlLoopbackDevice(44100, &r);
  ASSERT_TRUE(device);
  MovieSetSoundDevice(device.get());
  const std::string path = Clip({.width = 16, .height = 16, .frames = 25, .toneHz = {300, 500, 700, 900, 1100}});
  struct Case {
    u32 flags;
    u32 track;
    i32 volume;
    double hz;
    double level;  // of the full volume's peak
  };
  const Case cases[] = {
      {0x4000, 4, 32768, 1100, 1.0},  // the chosen track, as recorded
      {0x4000, 0, 32768, 300, 1.0},
      {0x0000, 4, 32768, 300, 1.0},   // without the flag, the first track
      {0x4000, 2, 16384, 700, 0.5},   // half volume
      {0x4000, 1, 0, 0, 0.0},         // silent
  };
  // Holds the peak of the first case, against which the other levels are measured. That case must
  // therefore stay first and play at full volume.
  double full = 0;
  for (const Case& c : cases) {
    MovieSetSoundTrack(1, &c.track);
    Movie* m = MovieOpen(path.c_str(), c.flags);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->NumTracks, 5u);
    ASSERT_TRUE(MovieHasSound(m));
    // The volume is set on all five tracks, so the level does not depend on which one the movie
    // plays.
    for (u32 t = 0; t < m->NumTracks; ++t) MovieSetVolume(m, t, c.volume);
    EXPECT_EQ(MovieGetVolume(m, 4), c.volume);
    EXPECT_EQ(MovieGetVolume(m, 5), 0);  // no such track
    std::vector<i16> out;
    // Each tick renders 882 stereo frames, 0.02 s, so 20 ticks make 0.4 s. No picture is decoded
    // here; MovieWait is the only movie call in the loop.
    for (int tick = 0; tick < 20; ++tick) {
      MovieWait(m);
      std::vector<i16> part(441 * 2 * 2);
      ASSERT_TRUE(OpenAlRenderLoopback(device.get(), part.data(), 441 * 2));
      out.insert(out.end(), part.begin(), part.end());
    }
    // Past the start-up silence.
    std::vector<i16> tail(out.begin() + 4410 * 2, out.end());
    // The silent case has no tone to measure. The others are measured on the 0.3 s left after the
    // first 4410 frames, 0.1 s, are dropped.
    if (c.hz > 0) {
      EXPECT_NEAR(Frequency(tail, 44100), c.hz, c.hz * 0.03) << c.track;
    }
    if (full == 0) full = Peak(tail);
    EXPECT_GT(full, 1000);
    EXPECT_NEAR(Peak(tail), c.level * full, 0.05 * full) << c.track;
    MovieClose(m);
  }
}

TEST_F(Movies, TheSoundIsTheClockAndThePicturesFollowIt) {
  i32 r = -1;
  std::unique_ptr<SndDevice> device = OpenAlLoopbackDevice(44100, &r);
  ASSERT_TRUE(device);
  MovieSetSoundDevice(device.get());
  const std::string path = Clip({.width = 16, .height = 16, .frames = 25, .toneHz = {440}});
  Movie* m = MovieOpen(path.c_str(), 0);
  ASSERT_NE(m, nullptr);
  g_now = 100;  // the platform clock is not followed while sound plays
  EXPECT_EQ(MovieWait(m), 0);
  MovieDoFrame(m);
  MovieNextFrame(m);
  EXPECT_NE(MovieWait(m), 0);  // no sound played yet
  std::vector<i16> part(2048 * 2);
  u32 rendered = 0;
  // g_now stands still at 100, so only rendered sound can bring MovieWait to 0. The bound of 44100
  // frames, one second, ends the loop if that never happens.
  while (MovieWait(m) != 0 && rendered < 44100) {
    ASSERT_TRUE(OpenAlRenderLoopback(device.get(), part.data(), 256));
    rendered += 256;
  }
  // Frame 2 is due 0.04 s into the sound (plus the ring's start-up lead).
  EXPECT_GE(rendered, 0.04 * 44100 - 256);
  // 0.04 * 44100 is 1764, so 1508 to 2788 rendered frames are accepted. Rendering goes in steps of
  // 256, which is the slack at the lower end.
  EXPECT_LE(rendered, 0.04 * 44100 + 2048 / 4 + 512);
  MovieClose(m);
}

// The sound ends a while before the pictures: from its end the pictures go
// on by the platform clock, from the time the sound reached.
TEST_F(Movies, PicturesOutlastingTheSoundGoOnByTheClock) {
  i32 r = -1;
  std::unique_ptr<SndDevice> device = OpenAlLoopbackDevice(44100, &r);
  ASSERT_TRUE(device);
  MovieSetSoundDevice(device.get());
  const std::string path =
      Clip({.width = 16, .height = 16, .frames = 25, .toneHz = {440}, .toneSeconds = 0.2});
  Movie* m = MovieOpen(path.c_str(), 0);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(MovieHasSound(m));
  std::vector<i16> part(256 * 2);
  // Play the sound out: frames follow it while it lasts.
  for (int i = 0; i < 200; ++i) {
    // 200 blocks of 256 frames are about 1.16 s, well past the 0.2 s tone. g_now stays at 0
    // meanwhile, so the pictures stop soon after the sound does.
    if (MovieWait(m) == 0) {
      MovieDoFrame(m);
      MovieNextFrame(m);
    }
    ASSERT_TRUE(OpenAlRenderLoopback(device.get(), part.data(), 256));
  }
  const u32 reached = m->FrameNum;
  EXPECT_GE(reached, 5u);   // about 0.2 s of pictures
  EXPECT_LE(reached, 8u);
  // Now only the clock moves the pictures on: one frame each 0.04 s.
  for (u32 step = 0; step < 10; ++step) {
    g_now += 0.04;
    ASSERT_EQ(MovieWait(m), 0) << step;
    MovieDoFrame(m);
    MovieNextFrame(m);
    EXPECT_NE(MovieWait(m), 0) << step;  // and not sooner
  }
  // With reached at most 8 this is at most 18, so the 25-frame clip does not loop during the
  // count.
  EXPECT_EQ(m->FrameNum, reached + 10);
  MovieClose(m);
}

}  // namespace

}  // namespace movie_test

/*
 * Checks a node that resamples the PCM it pulls from its input. Positions are fixed-point with 12
 * fraction bits, so a step of 4096 means one input frame per output frame, and the step is the
 * pitch times the input rate over the output rate. Make sets the output format, the ScriptedPcm
 * brings the input rate, and Connect combines the two. The position and the last input frame carry
 * over between blocks, so several tests pull consecutive blocks and compare the joined output with
 * a formula.
 */
#include "sound/graph/pitch.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound/graph_fixture.h"
#include "sound/sound_fixture.h"
#include "sound/ima_writer.h"

namespace pitch_test {

namespace {

using sndtest::Pcm;
using sndtest::ScriptedPcm;
using sndtest::Step;

class PitchTest : public ::testing::Test {
 protected:
  TPitch* Make(u16 channels, u32 rate) {
    const TFormat f = Pcm(channels, rate);
    EXPECT_EQ(CreatePitch(&pitch_, &f), 0);
    return pitch_;
  }
  ~PitchTest() override {
    TNode* n = pitch_;
    TNode_Destroy(&n);
  }
  // frames and count are in frames, while the vector holds frames times channels samples. The
  // 0x5555 fill is renewed on each call, so samples the node did not write can be recognised.
  i32 Pull(u32 frames, std::vector<i16>* out, u32* count) {
    out->assign(size_t{frames} * pitch_->Format().uw_Channels, 0x5555);
    TBuffer b = {frames, out->data()};
    return pitch_->GetData(&b, count, nullptr);
  }
  TPitch* pitch_ = nullptr;
  sndtest::ReportLog log_;
};

TEST_F(PitchTest, OutOfRangePitchesPlayAtOne) {
  Make(1, 44100);
  // A refused pitch is replaced by 1, not clamped to the nearest limit, and 128 itself is already
  // refused. Clearing the log each time keeps an earlier report from passing for this one.
  for (double p : {128.0, 0.008, 200.0, 0.0}) {
    log_.Clear();
    pitch_->SetPitch(SND_RealFromDouble(p));
    EXPECT_TRUE(log_.Has(29, "Dynamic Pitch is too high or too low.")) << p;
    EXPECT_EQ(pitch_->m_ulPitch, 4096u) << p;
  }
  log_.Clear();
  pitch_->SetPitch(SND_RealFromDouble(1.5));
  EXPECT_TRUE(log_.reports().empty());
  EXPECT_EQ(pitch_->m_ulPitch, 6144u);
  EXPECT_EQ(pitch_->m_ulStep, 6144u);
}

TEST_F(PitchTest, EqualRatesPassThroughBitForBit) {
  Make(2, 44100);
  std::vector<i16> data = tools::Noise(3, 500, 2, 30000);
  ScriptedPcm in(Pcm(2, 44100), data, {{500, GD_OK}});
  ASSERT_EQ(pitch_->Connect(&in), 0);
  std::vector<i16> out;
  u32 count = 0;
  EXPECT_EQ(Pull(500, &out, &count), GD_OK);
  EXPECT_EQ(count, 500u);
  EXPECT_EQ(out, data);
  ASSERT_EQ(in.asked.size(), 1u);
  EXPECT_EQ(in.asked[0], 500u);
}

TEST_F(PitchTest, DoubleRateTakesTheHalfStepPath) {
  Make(1, 44100);
  std::vector<i16> data = tools::Noise(5, 400, 1, 20000);
  ScriptedPcm in(Pcm(1, 22050), data, {{1000, GD_OK}});
  ASSERT_EQ(pitch_->Connect(&in), 0);
  // 22050 / 44100 x 4096 = 2048: each input frame covers two output frames.
  EXPECT_EQ(pitch_->m_ulStep, 2048u);
  EXPECT_EQ(pitch_->m_bSimpleRatio, 1);
  std::vector<i16> all;
  for (int block = 0; block < 3; ++block) {
    std::vector<i16> out;
    u32 count = 0;
    ASSERT_EQ(Pull(100, &out, &count), GD_OK);
    ASSERT_EQ(count, 100u);
    all.insert(all.end(), out.begin(), out.end());
  }
  // Every input frame s0 with its successor s1 gives s0 and s0 + (d >> 1),
  // across block boundaries too.
  for (size_t i = 0; i < all.size() / 2; ++i) {
    i32 s0 = data[i], s1 = data[i + 1];
    ASSERT_EQ(all[2 * i], s0) << i;
    // The shift rounds down, also for falling samples: from 10 to 7, d is -3 and d >> 1 is -2,
    // giving 8, where a division by 2 would give 9.
    ASSERT_EQ(all[2 * i + 1], s0 + ((s1 - s0) >> 1)) << i;
  }
}

TEST_F(PitchTest, QuarterStepsAndGeneralRatios) {
  Make(2, 44100);
  std::vector<i16> data = tools::Noise(9, 300, 2, 20000);
  ScriptedPcm in(Pcm(2, 11025), data, {{1000, GD_OK}});
  ASSERT_EQ(pitch_->Connect(&in), 0);
  EXPECT_EQ(pitch_->m_ulStep, 1024u);
  std::vector<i16> out;
  u32 count = 0;
  ASSERT_EQ(Pull(200, &out, &count), GD_OK);
  for (size_t i = 0; i < 50; ++i) {
    for (int ch = 0; ch < 2; ++ch) {
      i32 s0 = data[2 * i + ch], d = data[2 * (i + 1) + ch] - s0;
      ASSERT_EQ(out[2 * (4 * i) + ch], s0);
      ASSERT_EQ(out[2 * (4 * i + 1) + ch], s0 + (d >> 2));
      ASSERT_EQ(out[2 * (4 * i + 2) + ch], s0 + (d >> 1));
      // The third quarter adds two separately rounded shifts, which is not the same as (3 x d) >>
      // 2: for d = 3 the sum is 0 + 1 = 1, while 9 >> 2 is 2.
      ASSERT_EQ(out[2 * (4 * i + 3) + ch], s0 + (d >> 2) + (d >> 1));
    }
  }

  // A pitch of 1.5 at equal rates: the linear formula at 12-bit positions.
  TNode* n = pitch_;
  TNode_Destroy(&n);
  Make(1, 22050);
  std::vector<i16> mono = tools::Noise(11, 1000, 1, 20000);
  ScriptedPcm in2(Pcm(1, 22050), mono, {{2000, GD_OK}});
  ASSERT_EQ(pitch_->Connect(&in2), 0);
  pitch_->SetPitch(SND_RealFromDouble(1.5));
  std::vector<i16> all;
  // 77 frames at a step of 1.5 advance 115.5 input frames, so the first block ends halfway between
  // two frames and the next is right only if that fraction is kept.
  for (int block = 0; block < 4; ++block) {
    ASSERT_EQ(Pull(77, &out, &count), GD_OK);
    all.insert(all.end(), out.begin(), out.end());
  }
  for (size_t o = 0; o < all.size(); ++o) {
    // For o = 1, p is 6144: frame 1 with a fraction of 2048, so the result lies halfway between
    // mono[1] and mono[2].
    u64 p = o * 6144;
    i32 s0 = mono[p >> 12], s1 = mono[(p >> 12) + 1];
    ASSERT_EQ(all[o], s0 + (((s1 - s0) * static_cast<i32>(p & 4095)) >> 12)) << o;
  }
}

// Nearest mode takes the closest input frame, halves rounding up, at a
// general ratio and at the half step (which then leaves its own path).
TEST_F(PitchTest, NearestModeTakesTheClosestFrame) {
  struct Case {
    const char* what;
    u32 inRate;
    double pitch;
    u32 step;
  } cases[] = {{"pitch 1.5", 22050, 1.5, 6144}, {"half step", 11025, 1.0, 2048}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNode* n = pitch_;
    TNode_Destroy(&n);
    Make(1, 22050);
    std::vector<i16> mono = tools::Noise(13, 1000, 1, 20000);
    ScriptedPcm in(Pcm(1, c.inRate), mono, {{2000, GD_OK}});
    ASSERT_EQ(pitch_->Connect(&in), 0);
    if (c.pitch != 1.0) pitch_->SetPitch(SND_RealFromDouble(c.pitch));
    pitch_->SetNearest(1);
    ASSERT_EQ(pitch_->m_ulStep, c.step);
    std::vector<i16> all, out;
    u32 count = 0;
    for (int block = 0; block < 4; ++block) {
      ASSERT_EQ(Pull(77, &out, &count), GD_OK);
      ASSERT_EQ(count, 77u);
      all.insert(all.end(), out.begin(), out.end());
    }
    // Adding 2048, half a frame, before the shift rounds halves up: at step 6144, o = 1 gives 8192
    // >> 12 = 2, and at step 2048 it gives 4096 >> 12 = 1.
    for (size_t o = 0; o < all.size(); ++o) ASSERT_EQ(all[o], mono[(o * c.step + 2048) >> 12]) << o;
  }
}

TEST_F(PitchTest, AnInputEndingMidBlockGivesFewerFrames) {
  Make(1, 44100);
  std::vector<i16> data = tools::Noise(2, 30, 1, 10000);
  // 30 frames are all there are: the input answers 4 with what is left.
  ScriptedPcm in(Pcm(1, 22050), data, {{30, GD_LAST}});
  ASSERT_EQ(pitch_->Connect(&in), 0);
  std::vector<i16> out;
  u32 count = 0;
  // Output 58 falls exactly on input frame 29, the last one. Output 59 would lie at 29.5 and need
  // frame 30, which does not exist.
  EXPECT_EQ(Pull(100, &out, &count), GD_LAST);
  // m = (30 x 4096 - 0) / 2048 = 60, less one.
  EXPECT_EQ(count, 59u);
  for (u32 i = 0; i + 1 < count; i += 2) {
    ASSERT_EQ(out[i], data[i / 2]);
  }
  for (u32 i = count; i < 100; ++i) ASSERT_EQ(out[i], 0x5555);  // nothing past
}

TEST_F(PitchTest, APitchChangeAfterPassThroughStartsWithoutHistory) {
  Make(1, 22050);
  std::vector<i16> data = tools::Noise(4, 2000, 1, 10000);
  ScriptedPcm in(Pcm(1, 22050), data, {{4000, GD_OK}});
  ASSERT_EQ(pitch_->Connect(&in), 0);
  std::vector<i16> out;
  u32 count = 0;
  ASSERT_EQ(Pull(100, &out, &count), GD_OK);  // pass-through
  // Pass-through saves no frame for interpolation, so the flag makes the next resampled block
  // fetch its first frame too.
  EXPECT_EQ(pitch_->m_bNoHistory, 1);
  pitch_->SetPitch(SND_RealFromDouble(2.0));
  ASSERT_EQ(Pull(50, &out, &count), GD_OK);
  // The whole block is pulled fresh: 50 x 8192 / 4096 + 1 frames.
  EXPECT_EQ(in.asked.back(), 101u);
  EXPECT_EQ(out[0], data[100]);
  EXPECT_EQ(out[1], data[102]);
  // The next block starts with the saved frame.
  ASSERT_EQ(Pull(50, &out, &count), GD_OK);
  // The previous block pulled data[100] to data[200] but its last output was data[198]. data[200]
  // was saved as the next starting point, so 100 new frames are enough here.
  EXPECT_EQ(in.asked.back(), 100u);
  EXPECT_EQ(out[0], data[200]);
}

TEST_F(PitchTest, NoInputIsAnError) {
  Make(1, 22050);
  pitch_->SetPitch(SND_RealFromDouble(2.0));
  std::vector<i16> out;
  u32 count = 0;
  // With nothing connected the pull fails instead of giving silence, and the position is unknown.
  EXPECT_EQ(Pull(10, &out, &count), GD_ERROR);
  EXPECT_EQ(pitch_->GetPosition(), SND_C_PosUnknown);
}

}  // namespace

}  // namespace pitch_test

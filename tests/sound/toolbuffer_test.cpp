#include "sound/rd/rd_toolbuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_sound_device.h"
#include "graph_fixture.h"
#include "platform/debug_output.h"
#include "sound_fixture.h"

namespace toolbuffer_test {

namespace {

using namespace plat;
using sndtest::FakeSoundBuffer;
using sndtest::FakeSoundDevice;
using sndtest::ScriptedPcm;

constexpr u32 kB = 69632;

class ToolBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    format_ = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    SndBufferDesc desc{36, DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_STREAMRING, kB, 0, &format_, 0};
    ASSERT_EQ(device_.CreateSoundBuffer(desc, &raw_), DS_OK);
    buffer_ = static_cast<FakeSoundBuffer*>(raw_.get());
    tool_.Init(kB, 4, 176400);
    previous_ = SetDebugSink([this](const char* t) { debug_.push_back(t); });
  }
  void TearDown() override { SetDebugSink(previous_); }
  // One tick with the cursors at play and play + gap.
  void Tick(u32 play, u32 gap = 2048) {
    buffer_->play = play % kB;
    buffer_->write = (play + gap) % kB;
    tool_.Update(buffer_, input_);
  }
  // The first tick that moves the write cursor writes a lead at once, from
  // the cursor rounded down to 1 KB.
  void Start() {
    for (play_ = 0; buffer_->written.empty() && play_ < kB;) Tick(play_ += 1764);
    ASSERT_FALSE(buffer_->written.empty());
  }
  u32 WrittenBytes() const {
    u32 n = 0;
    for (auto& w : buffer_->written) n += w.second;
    return n;
  }
  SndWaveFormat format_{};
  FakeSoundDevice device_;
  std::unique_ptr<SndBuffer> raw_;
  FakeSoundBuffer* buffer_ = nullptr;
  RDToolBuffer tool_;
  TNode* input_ = nullptr;
  std::vector<std::string> debug_;
  DebugSink previous_;
  u32 play_ = 0;
};

TEST_F(ToolBuffer, UnmovedWriteCursorWritesNothing) {
  Start();
  const u32 first = WrittenBytes();
  Tick(play_);
  EXPECT_EQ(WrittenBytes(), first);
}

TEST_F(ToolBuffer, LeadStaysWithinItsBounds) {
  Start();
  EXPECT_EQ(tool_.m_lLead, 13230);  // at least 75 ms
  EXPECT_EQ(play_, 1764u);                       // from the first tick
  EXPECT_EQ(buffer_->written[0].first, 3072u);  // 1,764 + 2,048 rounded down
  // A large advance with a large gap: the lead is at most B minus the gap.
  Tick(play_ += 10000, 40000);
  EXPECT_EQ(tool_.m_lLead, static_cast<i32>(kB - 40000));
}

// The least lead is 75 ms of the buffer's own rate: 3,307 bytes at
// 22,050 Hz mono, with the cursors moving 10 ms a tick close together.
TEST_F(ToolBuffer, TheLeastLeadFollowsTheBytesPerSecond) {
  tool_.Init(kB, 2, 44100);
  for (play_ = 0; buffer_->written.empty() && play_ < kB;) Tick(play_ += 441, 100);
  ASSERT_FALSE(buffer_->written.empty());
  EXPECT_EQ(tool_.m_lLead, 3307);
}

TEST_F(ToolBuffer, LeadShrinksAfterAThousandTicksWithoutGrowth) {
  Start();
  Tick(play_ += 30000);  // one large advance makes the lead grow
  const i32 grown = tool_.m_lLead;
  ASSERT_EQ(grown, 30000);
  for (int i = 0; i < 1000; ++i) Tick(play_ += 1764);
  EXPECT_EQ(tool_.m_lLead, grown);
  Tick(play_ += 1764);
  EXPECT_LT(tool_.m_lLead, grown);  // down to the estimate for this tick
  Tick(play_ += 1764);
  EXPECT_EQ(tool_.m_lLead, 13230);
}

TEST_F(ToolBuffer, OvertakenWritePositionResynchronises) {
  Start();
  while (buffer_->write > 20000) Tick(play_ += 1764);  // the write cursor wraps
  const u32 pos = tool_.m_ulWritePos;
  ASSERT_GT(pos, buffer_->write);
  debug_.clear();
  // The write cursor jumps past the write position.
  const u32 cursor = pos + 3100;
  Tick(play_ = cursor - 2048);
  ASSERT_EQ(debug_.size(), 1u);
  EXPECT_EQ(debug_[0].rfind("Lag in RDSound3D tool buffer Driver:", 0), 0u);
  // Writing resumed at the cursor rounded down to 1 KB.
  ASSERT_FALSE(buffer_->written.empty());
  EXPECT_EQ(buffer_->written.back().first, cursor - cursor % 1024);
}

// The lag test counts round the ring: a write position after the last
// write cursor and at or before the new one, the cursor crossing the ring's
// end or not, is a lag (the message, then the data from the cursor rounded
// down to 1 KB); one outside that stretch is not (the data goes on from the
// write position).
TEST_F(ToolBuffer, TheCursorPassingTheWritePositionIsALagAcrossTheRingsEnd) {
  struct Case {
    const char* name;
    u32 last, position, cursor;
    bool lag;
  };
  const Case cases[] = {
      {"passed inside the ring", 10240, 12288, 14336, true},
      {"reached exactly", 10240, 14336, 14336, true},
      {"ahead inside the ring", 10240, 20480, 14336, false},
      {"passed after the ring's end", kB - 2048, 4096, 6144, true},
      {"passed before the ring's end", kB - 4096, kB - 1024, 2048, true},
      {"ahead of a cursor that crossed the end", kB - 2048, 8192, 2048, false},
      {"ahead across the end", kB - 20480, 2048, kB - 8192, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool_.Init(kB, 4, 176400);
    tool_.m_bWritten = true;
    tool_.m_bAveraged = true;
    tool_.m_fAverageAdvance = 1764;
    tool_.m_lLead = 13230;
    tool_.m_ulLastWriteCursor = c.last;
    tool_.m_ulWritePos = tool_.m_ulMixPos = c.position;
    buffer_->written.clear();
    debug_.clear();
    Tick(c.cursor + kB - 2048);
    EXPECT_EQ(debug_.size(), c.lag ? 1u : 0u);
    const u32 from = c.lag ? c.cursor - c.cursor % 1024 : c.position;
    if (buffer_->written.empty()) {
      ADD_FAILURE() << "nothing written";
      continue;
    }
    EXPECT_EQ(buffer_->written.front().first, from);
  }
}

// The latency runs from the play cursor to the end of the rendered data,
// counted round the ring when that end lies past the ring's end.
TEST_F(ToolBuffer, LatencyRunsFromThePlayCursorToTheEndOfTheData) {
  Start();
  bool wrapped = false;
  for (int t = 0; t < 200; ++t) {
    Tick(play_ += 1764);
    const u32 play = buffer_->play;
    EXPECT_EQ(tool_.m_ulLatency, (tool_.m_ulMixPos + kB - play) % kB) << play;
    wrapped = wrapped || tool_.m_ulMixPos < play;
  }
  EXPECT_TRUE(wrapped);
}

// Without an input node every block written is silence, whatever the mix
// ring held before.
TEST_F(ToolBuffer, WithoutAnInputEveryBlockIsSilence) {
  std::memset(tool_.m_pMixRing.get(), 0x55, kB);
  void *p1 = nullptr, *p2 = nullptr;
  u32 n1 = 0, n2 = 0;
  ASSERT_EQ(buffer_->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  std::memset(p1, 0x55, n1);
  ASSERT_EQ(buffer_->Unlock(p1, n1, p2, n2), DS_OK);
  buffer_->written.clear();
  Start();
  for (int t = 0; t < 20; ++t) Tick(play_ += 1764);
  u32 checked = 0;
  for (const auto& w : buffer_->written)
    for (u32 i = 0; i < w.second; ++i, ++checked) ASSERT_EQ(buffer_->Bytes()[(w.first + i) % kB], 0) << w.first + i;
  EXPECT_GT(checked, 13230u);
}

struct HalfCase {
  i32 code;
  bool zeroed;
};

class ToolBufferHalf : public ToolBuffer, public ::testing::WithParamInterface<HalfCase> {};

TEST_P(ToolBufferHalf, HalfBlockRest) {
  const HalfCase c = GetParam();
  std::vector<i16> data(1 << 16, 1000);
  ScriptedPcm pcm(sndtest::Pcm(2, 44100), data, {{128, c.code}});
  input_ = &pcm;
  std::memset(tool_.m_pMixRing.get(), 0x55, kB);
  Start();
  const u8* out = buffer_->Bytes() + buffer_->written[0].first;
  i16 first;
  std::memcpy(&first, out, 2);
  EXPECT_EQ(first, 1000);
  // Frames 128.. of the block (bytes 512..1023).
  EXPECT_EQ(out[600], c.zeroed ? 0 : 0x55);
}

INSTANTIATE_TEST_SUITE_P(Codes, ToolBufferHalf,
                         ::testing::Values(HalfCase{1, true}, HalfCase{2, true}, HalfCase{4, true},
                                           HalfCase{6, true}, HalfCase{3, false},
                                           HalfCase{5, false}));

}  // namespace

}  // namespace toolbuffer_test

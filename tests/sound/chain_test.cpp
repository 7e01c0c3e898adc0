/*
 * Checks a voice chain end to end by pulling PCM from its output node and comparing samples,
 * gains, fade state and positions with values worked out from the input. A test lets the fixture
 * build a chain and a memory source, sets mix parameters, then pulls blocks; the pulls are what
 * move fades and positions forward. The last test instead builds a chain of its own to check which
 * formats are refused and which nodes survive a rebuild.
 */
#include "sound/graph/voice_chain.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound/graph/source.h"
#include "sound/graph_fixture.h"
#include "sound/ima_writer.h"
#include "sound/sound_fixture.h"

namespace chain_test {

namespace {

using sndtest::Pcm;

class ChainTest : public ::testing::Test {
 protected:
  // The chain goes before the source connected to it. TNode_Destroy takes the address of a TNode
  // pointer, and the address of an SSource pointer does not convert to that, hence the local copy.
  // After FormatsAndRebuilds both pointers are still null here.
  ~ChainTest() override {
    TVoiceChain::Destroy(&chain_);
    TNode* n = source_;
    TNode_Destroy(&n);
  }
  // The descriptor points into data_, which lives as long as the fixture, so the samples stay in
  // place while the source is pulled. An ASSERT here ends only this helper, not the test calling
  // it.
  void PlayPcm(const std::vector<i16>& samples, u16 channels, u32 rate) {
    data_.assign(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    const TFormat src = Pcm(channels, rate), out = Pcm(2, 44100);
    ASSERT_EQ(TVoiceChain::Create(&chain_, &src, &out, 1, nullptr), 0);
    SND_tdst_SourceDesc d = {};
    d.p_Data = reinterpret_cast<const u8*>(data_.data());
    d.ul_Size = static_cast<u32>(data_.size());
    d.l_BufferSize = 8192;
    ASSERT_EQ(CreateSource(&source_, &d, nullptr), 0);
    ASSERT_EQ(chain_->ConnectSource(source_), 0);
  }
  static SND_tdst_PrivSndPar Params(i32 mode, u8 pan, SndReal volume = 0) {
    SND_tdst_PrivSndPar p = {};
    p.r_Pitch = SND_C_One;
    p.r_Volume = volume;
    p.l_Mode = mode;
    p.st_Pan.uc_Pan = pan;
    return p;
  }
  TVoiceChain* chain_ = nullptr;
  SSource* source_ = nullptr;
  std::string data_;
};

TEST_F(ChainTest, AMonoSourceIsResampledThenDuplicated) {
  std::vector<i16> mono = tools::Noise(8, 2000, 1, 20000);
  PlayPcm(mono, 1, 22050);
  EXPECT_EQ(chain_->p_Pitch->Format().uw_Channels, 1);
  SND_tdst_PrivSndPar p = Params(0, 64);
  chain_->SetParams(&p);
  std::vector<i16> out = sndtest::PullAll(chain_->GetOutput(), 441, 2, nullptr, 1000);
  ASSERT_GE(out.size(), 2000u);
  for (size_t f = 0; f < 1000; ++f) {
    ASSERT_EQ(out[2 * f], out[2 * f + 1]) << f;  // both channels alike
    // Going from 22050 to 44100 Hz, output frame f lies at input position f / 2: even frames are
    // input samples, odd ones the midpoint rounded down. With s0 = 100 and s1 = 103 the odd frame
    // is 100 + (3 >> 1) = 101.
    i32 s0 = mono[f / 2], s1 = mono[f / 2 + 1];
    i32 want = (f % 2) ? s0 + ((s1 - s0) >> 1) : s0;
    ASSERT_EQ(out[2 * f], want) << f;
  }
  SndReal l, r;
  chain_->GetGains(&l, &r);
  EXPECT_EQ(l, SND_C_One);
  EXPECT_EQ(r, SND_C_One);
}

TEST_F(ChainTest, PanAndModes) {
  std::vector<i16> stereo = tools::Noise(3, 3000, 2, 20000);
  PlayPcm(stereo, 2, 44100);
  struct Case {
    i32 mode;
    u8 pan;
    bool silentLeft, silentRight;
  };
  // Pan runs from 0, left only, to 128, right only; modes 1 and 5 mute both sides even at the
  // centre.
  const Case cases[] = {{1, 64, true, true}, {0, 128, true, false}, {0, 0, false, true}, {5, 64, true, true}};
  for (const Case& c : cases) {
    SND_tdst_PrivSndPar p = Params(c.mode, c.pan);
    chain_->SetParams(&p);
    // The 0x5555 fill makes sure that zeros found below were written by the chain.
    std::vector<i16> out(2 * 100, 0x5555);
    TBuffer b = {100, out.data()};
    u32 count = 0;
    ASSERT_EQ(chain_->GetOutput()->GetData(&b, &count, nullptr), GD_OK);
    bool left0 = true, right0 = true;
    for (u32 i = 0; i < count; ++i) {
      left0 = left0 && out[2 * i] == 0;
      right0 = right0 && out[2 * i + 1] == 0;
    }
    EXPECT_EQ(left0, c.silentLeft) << c.mode << " " << int{c.pan};
    EXPECT_EQ(right0, c.silentRight) << c.mode << " " << int{c.pan};
  }
  // Half volume on a centred stereo source: ((s x 0x2000) >> 16) << 2.
  SND_tdst_PrivSndPar p = Params(0, 64, SND_RealFromDouble(-6.0206));
  chain_->SetParams(&p);
  std::vector<i16> out(2 * 10);
  TBuffer b = {10, out.data()};
  u32 count = 0;
  chain_->GetOutput()->GetData(&b, &count, nullptr);
  SndReal l, r;
  chain_->GetGains(&l, &r);
  // Half volume gives a gain near 0x8000, so mul is near 0x2000; a sample of 10000 becomes (10000
  // x 0x2000) >> 16 = 1250, then 5000. The low two bits of the result are zero, which is why the
  // check repeats the shifts instead of halving.
  const i32 mul = l >> 2;
  const size_t at = 2 * 400;  // frames already pulled
  for (u32 i = 0; i < count; ++i) ASSERT_EQ(out[2 * i], ((stereo[at + 2 * i] * mul) >> 16) << 2);
}

TEST_F(ChainTest, AFadeRunsItsFramesThenHolds) {
  std::vector<i16> tone(44100 * 3 * 2, 16000);
  PlayPcm(tone, 2, 44100);
  SND_tdst_PrivSndPar p = Params(0, 64);
  chain_->SetParams(&p);
  chain_->SetFade(SND_RealFromDouble(2.0), 0, SND_C_MinVolume);
  TFader::FadeState st;
  chain_->GetFadeState(&st);
  EXPECT_EQ(st.l_Remaining, 88200);
  std::vector<i16> out(2 * 441);
  TBuffer b = {441, out.data()};
  u32 count = 0;
  i32 lastLeft = 32767;
  // 200 blocks of 441 frames are exactly the 88200 frames of a 2 s fade. The last of them leaves
  // no frames, yet the fade still reports itself as running: it is closed by the next pull.
  for (int block = 0; block < 200; ++block) {
    ASSERT_EQ(chain_->GetOutput()->GetData(&b, &count, nullptr), GD_OK);
    chain_->GetFadeState(&st);
    ASSERT_EQ(st.b_Fading, 1) << block;
    ASSERT_LE(out[0], lastLeft);
    lastLeft = out[0];
  }
  EXPECT_EQ(st.l_Remaining, 0);
  // The block that starts at the end completes the fade (at the curve's
  // last step), and the target holds from then on.
  ASSERT_EQ(chain_->GetOutput()->GetData(&b, &count, nullptr), GD_OK);
  chain_->GetFadeState(&st);
  EXPECT_EQ(st.b_Fading, 0);
  EXPECT_EQ(st.r_Level, SND_C_MinVolume);
  for (int block = 0; block < 3; ++block) {
    ASSERT_EQ(chain_->GetOutput()->GetData(&b, &count, nullptr), GD_OK);
    EXPECT_EQ(out[0], 0);
    chain_->GetFadeState(&st);
    EXPECT_EQ(st.r_Current, SND_C_MinVolume);
  }
}

// Position is the time pulled minus the latency, held at 0: 0.05 - 0.1 gives 0, and after four
// blocks 0.2 - 0.1 gives 0.1.
TEST_F(ChainTest, PositionsWaitForTheLatency) {
  std::vector<i16> mono(44100, 100);
  PlayPcm(mono, 1, 44100);
  chain_->r_Latency = SND_RealFromDouble(0.1);
  EXPECT_EQ(chain_->GetPosition(), 0);
  std::vector<i16> out(2 * 2205);
  TBuffer b = {2205, out.data()};
  u32 count = 0;
  chain_->GetOutput()->GetData(&b, &count, nullptr);  // 0.05 s
  EXPECT_EQ(chain_->GetPosition(), 0);
  for (int i = 0; i < 3; ++i) chain_->GetOutput()->GetData(&b, &count, nullptr);  // 0.2 s
  EXPECT_NEAR(SND_RealToDouble(chain_->GetPosition()), 0.1, 0.001);
  chain_->Pause();
  EXPECT_EQ(chain_->GetOutput()->GetData(&b, &count, nullptr), GD_PAUSED);
  chain_->Resume();
  EXPECT_EQ(chain_->GetOutput()->GetData(&b, &count, nullptr), GD_OK);
}

TEST_F(ChainTest, FormatsAndRebuilds) {
  const TFormat eight = {1, 8, 1, 22050}, stereo = Pcm(2, 44100), mono = Pcm(1, 44100);
  TVoiceChain* c = nullptr;
  EXPECT_EQ(TVoiceChain::Create(nullptr, &mono, &stereo, 1, nullptr), -1);  // nowhere to put it
  EXPECT_EQ(TVoiceChain::Create(&c, &eight, &stereo, 1, nullptr), -1);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(TVoiceChain::Create(&c, &mono, &mono, 1, nullptr), -1);  // the output is stereo
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(TVoiceChain::Create(&c, &mono, &stereo, 4, nullptr), -1);  // a type that makes no decoder
  ASSERT_EQ(TVoiceChain::Create(&c, &mono, &stereo, 1, nullptr), 0);
  TNode* pitch = c->p_Pitch;
  // The same type and channels keep every node.
  ASSERT_TRUE(c->Rebuild(&mono, &stereo, 1, nullptr));
  ASSERT_TRUE(c->Init(&mono, &stereo, 1, nullptr));
  EXPECT_EQ(c->p_Pitch, pitch);
  // Rebuilt again before the next Init: the nodes are already apart and stay.
  ASSERT_TRUE(c->Rebuild(&mono, &stereo, 1, nullptr));
  ASSERT_TRUE(c->Rebuild(&mono, &stereo, 1, nullptr));
  EXPECT_EQ(c->p_Pitch, pitch);
  ASSERT_TRUE(c->Init(&mono, &stereo, 1, nullptr));
  EXPECT_EQ(c->p_Pitch, pitch);
  // Another channel count makes a new pitch node, another type a new decoder.
  const TFormat stereoLow = Pcm(2, 22050);
  // Rebuild drops what the new format or type cannot reuse and leaves those pointers null; Init
  // then creates the replacements, so the two are called in that order.
  ASSERT_TRUE(c->Rebuild(&stereoLow, &stereo, 3, nullptr));
  EXPECT_EQ(c->p_Pitch, nullptr);
  EXPECT_EQ(c->p_Decoder, nullptr);
  ASSERT_TRUE(c->Init(&stereoLow, &stereo, 3, nullptr));
  EXPECT_NE(c->p_Decoder, nullptr);
  EXPECT_EQ(c->p_Pitch->Format().uw_Channels, 2);
  TVoiceChain::Destroy(&c);
  EXPECT_EQ(c, nullptr);
}

}  // namespace

}  // namespace chain_test

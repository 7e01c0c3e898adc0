/*
 * Checks the rules of the pitch and mixer nodes: accepted formats, connections and their ids,
 * pausing, how input results combine and how samples are summed. Scripted inputs stand at the far
 * end of the graph, and each test pulls from the node under test, then looks at the code, the
 * count and the samples. Output buffers are filled with 0x5555 first, which tells samples left
 * alone from samples written as silence.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/graph/mixer.h"
#include "sound/graph/pitch.h"
#include "sound/graph_fixture.h"
#include "sound/sound_fixture.h"

namespace graph_test {

namespace {

using sndtest::Pcm;
using sndtest::ScriptedPcm;
using sndtest::Step;

TEST(GraphNodes, FormatsAreChecked) {
  TPitch* p = nullptr;
  const TFormat good = Pcm(2, 44100);
  ASSERT_EQ(CreatePitch(&p, &good), 0);
  // In turn: 8 bits, three channels, an encoding other than 1, and no channels.
  const TFormat bad[] = {{1, 8, 2, 44100}, {1, 16, 3, 44100}, {0, 16, 2, 44100}, {1, 16, 0, 44100}};
  for (const TFormat& f : bad) {
    EXPECT_FALSE(p->SetFormat(&f)) << f.uw_Bits << " " << f.uw_Channels << " " << f.ul_Encoding;
    EXPECT_EQ(p->Format().uw_Channels, 2);  // kept
  }
  EXPECT_FALSE(p->SetFormat(nullptr));
  TPitch* none = nullptr;
  EXPECT_EQ(CreatePitch(&none, &bad[0]), -1);
  EXPECT_EQ(none, nullptr);
  // TNode_Destroy clears the pointer it is given, so the node goes through a TNode* variable; p
  // itself is left dangling.
  TNode* n = p;
  TNode_Destroy(&n);
  EXPECT_EQ(n, nullptr);
  TNode_Destroy(&n);  // nothing when null
}

TEST(GraphNodes, ConnectionRules) {
  TPitch* p = nullptr;
  const TFormat f = Pcm(1, 22050);
  ASSERT_EQ(CreatePitch(&p, &f), 0);
  ScriptedPcm a(Pcm(1, 22050), {}, {{0, GD_OK}}), b(Pcm(1, 11025), {}, {{0, GD_OK}}), stereo(Pcm(2, 22050), {}, {{0, 0}});
  EXPECT_EQ(p->Connect(&a), 0);
  // Refused because the single input is taken, not because of the rate: the same node is accepted
  // by Reconnect below, although it runs at 11025.
  EXPECT_EQ(p->Connect(&b), -1);  // a second input
  EXPECT_EQ(p->Input(), &a);
  EXPECT_FALSE(p->Reconnect(&stereo, 0));  // refused format: the previous input stays
  EXPECT_EQ(p->Input(), &a);
  EXPECT_TRUE(p->Reconnect(&b, 0));
  EXPECT_EQ(p->Input(), &b);
  EXPECT_FALSE(p->Disconnect(1));
  EXPECT_TRUE(p->Disconnect(0));
  EXPECT_FALSE(p->Disconnect(0));
  EXPECT_EQ(p->m_lInputCount, 0);

  // A paused node answers at once and leaves the buffer alone.
  ASSERT_EQ(p->Connect(&a), 0);
  // Pause returns the state the node was in before.
  EXPECT_EQ(p->Pause(), NODE_RUNNING);
  std::vector<i16> buf(64, 0x5555);
  TBuffer out = {64, buf.data()};
  u32 count = 99;
  EXPECT_EQ(p->GetData(&out, &count, nullptr), GD_PAUSED);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(buf, std::vector<i16>(64, 0x5555));
  // The input must not be pulled during a pause, or its frames would be lost.
  EXPECT_TRUE(a.asked.empty());
  p->Resume();
  EXPECT_EQ(p->State(), NODE_RUNNING);
  TNode* n = p;
  TNode_Destroy(&n);
}

// Folds each input's code into a running result; the return value tells whether the input has
// samples to mix. Codes 3, 7 and 8 return false and count as 0, 4 and 5 in the result. A result of
// 0 is not replaced by 2, 4, 6 or 7, but 5 and -1 do replace it. Code 9 leaves the result as it
// was.
TEST(GraphMixer, ResultFolding) {
  struct Case {
    i32 before, code, after;
    bool mixed;
  };
  const Case cases[] = {
      {1, 0, 0, true},   {5, 0, 5, true},   {-1, 1, -1, true}, {1, 2, 2, true},  {0, 2, 0, true},
      {4, 3, 0, false},  {2, 4, 4, true},   {0, 4, 0, true},   {0, 5, 5, true},  {1, 6, 6, true},
      {0, 6, 0, true},   {1, 7, 4, false},  {0, 7, 0, false},  {1, 8, 5, false}, {0, -1, -1, true},
      {4, 9, 4, true},
  };
  for (const Case& c : cases) {
    i32 r = c.before;
    EXPECT_EQ(SND_fn_bFoldMixResult(c.code, &r), c.mixed) << c.before << " " << c.code;
    EXPECT_EQ(r, c.after) << c.before << " " << c.code;
  }
}

class GraphMixerTest : public ::testing::Test {
 protected:
  GraphMixerTest() {
    const TFormat f = Pcm(1, 44100);
    EXPECT_EQ(CreateMixer(&mixer_, &f), 0);
  }
  ~GraphMixerTest() override {
    TNode* n = mixer_;
    TNode_Destroy(&n);
  }
  // One sample per frame is enough because the mixer is mono.
  i32 Mix(u32 frames, u32* count) {
    out_.assign(frames, 0x5555);
    TBuffer b = {frames, out_.data()};
    return mixer_->GetData(&b, count, nullptr);
  }
  TMixer* mixer_ = nullptr;
  std::vector<i16> out_;
};

TEST_F(GraphMixerTest, SumsSaturateOnlyAtTheEnd) {
  ScriptedPcm a(Pcm(1, 44100), std::vector<i16>(8, 30000), {{8, GD_OK}});
  ScriptedPcm b(Pcm(1, 44100), std::vector<i16>(8, 30000), {{8, GD_OK}});
  ScriptedPcm c(Pcm(1, 44100), std::vector<i16>(8, -30000), {{8, GD_OK}});
  mixer_->Connect(&a);
  mixer_->Connect(&b);
  u32 count = 0;
  EXPECT_EQ(Mix(8, &count), GD_OK);
  EXPECT_EQ(count, 8u);
  EXPECT_EQ(out_, std::vector<i16>(8, 32767));
  // Both inputs have used up their 8 frames, so they are rewound; otherwise they would deliver
  // nothing to the second mix.
  a.frame = b.frame = 0;
  mixer_->Connect(&c);
  EXPECT_EQ(Mix(8, &count), GD_OK);
  // 30000 + 30000 - 30000 is 30000 only if the sum is kept wide; clamping after two inputs would
  // give 32767 - 30000 = 2767.
  EXPECT_EQ(out_, std::vector<i16>(8, 30000));  // no clipping in between
}

TEST_F(GraphMixerTest, ShortInputsLeaveSilenceBehind) {
  std::vector<i16> ramp(256);
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<i16>(i + 1);
  for (u32 inputs : {1u, 2u}) {
    ScriptedPcm a(Pcm(1, 44100), ramp, {{100, GD_OK}});
    ScriptedPcm b(Pcm(1, 44100), ramp, {{100, GD_OK}});
    i32 ida = mixer_->Connect(&a), idb = -1;
    if (inputs == 2) idb = mixer_->Connect(&b);
    u32 count = 0;
    EXPECT_EQ(Mix(256, &count), GD_OK);
    // The count is what the inputs delivered, not the 256 asked for, yet the rest of the block
    // must still be zeroed.
    EXPECT_EQ(count, 100u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(out_[i], (i + 1) * static_cast<int>(inputs)) << inputs;
    for (int i = 100; i < 256; ++i) ASSERT_EQ(out_[i], 0) << inputs << " " << i;
    // The inputs are destroyed at the end of this pass while the mixer lives on, so they have to
    // be taken out first.
    mixer_->Disconnect(ida);
    if (idb >= 0) mixer_->Disconnect(idb);
  }
}

TEST_F(GraphMixerTest, SilentInputsGiveASilentBlock) {
  for (u32 inputs = 1; inputs <= 3; ++inputs) {
    std::vector<ScriptedPcm*> nodes;
    std::vector<i32> ids;
    for (u32 i = 0; i < inputs; ++i) {
      // The step delivers no frames, so the zeros expected below have to come from the mixer
      // itself.
      nodes.push_back(new ScriptedPcm(Pcm(1, 44100), std::vector<i16>(64, 7), {{0, GD_SILENT}}));
      ids.push_back(mixer_->Connect(nodes.back()));
    }
    u32 count = 0;
    EXPECT_EQ(Mix(64, &count), GD_OK) << inputs;
    EXPECT_EQ(out_, std::vector<i16>(64, 0)) << inputs;
    for (i32 id : ids) mixer_->Disconnect(id);
    for (ScriptedPcm* n : nodes) delete n;
  }
}

TEST_F(GraphMixerTest, IdsAreNeverReused) {
  ScriptedPcm a(Pcm(1, 44100), {}, {{0, 0}}), other(Pcm(1, 22050), {}, {{0, 0}}), stereo(Pcm(2, 44100), {}, {{0, 0}});
  EXPECT_EQ(mixer_->Connect(&a), 1);
  // The same node may be connected twice; each connection has its own id and is removed
  // separately.
  EXPECT_EQ(mixer_->Connect(&a), 2);
  EXPECT_TRUE(mixer_->Disconnect(1));
  EXPECT_FALSE(mixer_->Disconnect(1));
  EXPECT_EQ(mixer_->Connect(&a), 3);
  // A refused connection uses up no id: the next accepted one gets 4.
  EXPECT_EQ(mixer_->Connect(&other), -1);  // another rate
  EXPECT_FALSE(mixer_->Reconnect(&other, 3));
  // 9 was never given out, so there is no input to replace.
  EXPECT_FALSE(mixer_->Reconnect(&a, 9));
  // The channel count is checked at the mix.
  EXPECT_EQ(mixer_->Connect(&stereo), 4);
  u32 count = 0;
  EXPECT_EQ(Mix(16, &count), GD_ERROR);
  EXPECT_TRUE(mixer_->Disconnect(4));
  EXPECT_TRUE(mixer_->Disconnect(2));
  EXPECT_TRUE(mixer_->Disconnect(3));
  count = 7;
  EXPECT_EQ(Mix(16, &count), GD_PAUSED);  // no input
  EXPECT_EQ(count, 0u);
}

TEST(GraphBlocks, RoutinesClampAsTheySay) {
  i16 dst[5] = {32000, -32000, 5, -5, 0};
  const i16 src[5] = {1000, -1000, 5, -5, 0};
  // Sizes are in bytes of 16-bit samples, here 10 for five. 32000 + 1000 = 33000 is clamped to
  // 32767.
  AddSaturate16(dst, src, sizeof dst);
  EXPECT_EQ(dst[0], 32767);
  EXPECT_EQ(dst[1], -32768);
  EXPECT_EQ(dst[2], 10);
  i32 acc[5];
  Widen16To32(acc, src, sizeof src);
  // Adds without clamping: 1000 + 32767 = 33767 stays in the 32-bit sum.
  Accumulate16To32(acc, dst, sizeof dst);
  EXPECT_EQ(acc[0], 33767);
  // The size is again that of the 16-bit side, 10 bytes, although acc takes up 20.
  Saturate32To16(dst, acc, sizeof dst);
  EXPECT_EQ(dst[0], 32767);
  EXPECT_EQ(dst[1], -32768);
  EXPECT_EQ(dst[3], -15);
}

}  // namespace

}  // namespace graph_test

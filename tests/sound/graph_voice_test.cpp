#include "sound/graph/graph_voice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/file/async_read_manager.h"
#include "graph_fixture.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_system.h"
#include "sound/tool/snd_manager.h"
#include "sound_fixture.h"

namespace graph_voice_test {

namespace {

using sndtest::ScriptedPcm;
using sndtest::Step;

const TFormat kOut = {1, 16, 2, 44100};

std::vector<i16> Ramp(u32 frames, i16 start) {
  std::vector<i16> v(frames * 2);
  for (u32 i = 0; i < frames; ++i) {
    v[2 * i] = static_cast<i16>(start + i);
    v[2 * i + 1] = static_cast<i16>(-start - static_cast<i16>(i));
  }
  return v;
}

// A software sample in memory, 16-bit stereo at 44,100 Hz.
struct Sample {
  explicit Sample(std::vector<i16> d, bool loop = false, u32 attack = 0) : data(std::move(d)) {
    res.l_Kind = SND_C_ResSample;
    res.l_Loaded = 1;
    res.b_SoftwareMix = 1;
    res.b_HasLoop = loop ? 1 : 0;
    res.p_Data = reinterpret_cast<const u8*>(data.data());
    res.ul_Size = res.ul_TotalSize = static_cast<u32>(data.size() * 2);
    res.ul_AttackSize = attack * 4;
    res.ul_AttackLength = attack;
    res.ul_TotalLength = static_cast<u32>(data.size() / 2);
    res.ul_Rate = 44100;
    res.uw_Bits = 16;
    res.uw_Channels = 2;
    res.l_DecoderType = 1;  // PCM
    res.ul_BytesPerSecond = 176400;
  }
  std::vector<i16> data;
  SND_tdst_ToolRes res{};
};

SND_tdst_SndPar Centre() {
  SND_tdst_SndPar p{};
  p.r_Pitch = SND_C_One;
  p.uc_Pan = 64;
  p.ul_Flags = SND_C_ParNotPositioned;
  return p;
}

// Pulls 10 ms blocks from the voice until it ends (at most 1 s).
std::vector<i16> PullUntilEnded(TGraphVoice* v) {
  std::vector<i16> out, block(441 * 2);
  for (int i = 0; i < 100 && !v->IsEnded(); ++i) {
    TBuffer buf = {441, block.data()};
    u32 n = 0;
    v->GetOutput()->GetData(&buf, &n, nullptr);
    out.insert(out.end(), block.begin(), block.begin() + n * 2);
  }
  return out;
}

// The two samples one after the other, and the output cut to their length.
void ExpectBackToBack(std::vector<i16> out, const std::vector<i16>& a, const std::vector<i16>& b) {
  std::vector<i16> joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  ASSERT_GE(out.size(), joined.size());
  out.resize(joined.size());
  EXPECT_EQ(out, joined);
}

int g_nearEnds = 0;
int g_stops = 0;
void CountNearEnd(u32) { ++g_nearEnds; }
void CountStop(u32) { ++g_stops; }

class GraphVoices : public ::testing::Test {
 protected:
  void SetUp() override {
    sndtest::EnsureLocks();
    g_nearEnds = g_stops = 0;
    SND_fn_vSetGraphVoiceNearEndCallback(CountNearEnd);
  }
  void TearDown() override {
    SND_fn_vSetGraphVoiceNearEndCallback(nullptr);
    SndManager_RunDeferredCalls();
  }
};

TEST_F(GraphVoices, QueuedResourcesPlayWithoutAGap) {
  Sample a(Ramp(3000, 100)), b(Ramp(5000, 7000));
  SND_tdst_SndPar p = Centre();
  TGraphVoice* v = nullptr;
  ASSERT_EQ(CreateGraphVoice(&v, &kOut, &a.res, &b.res, &p), 0);
  ExpectBackToBack(PullUntilEnded(v), a.data, b.data);
  EXPECT_TRUE(v->IsEnded());
  SndManager_RunDeferredCalls();
  EXPECT_EQ(g_nearEnds, 2);  // one for the transition, one before the end
  DestroyGraphVoice(&v);
}

TEST_F(GraphVoices, APositionSetSkipsAhead) {
  Sample a(Ramp(44100, 100));
  SND_tdst_SndPar p = Centre();
  TGraphVoice* v = nullptr;
  ASSERT_EQ(CreateGraphVoice(&v, &kOut, &a.res, nullptr, &p), 0);
  v->SetPosition(SND_C_One / 2);  // 22,050 frames in
  const std::vector<i16> out = PullUntilEnded(v);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], a.data[2 * 22050]);
  EXPECT_EQ(out[1], a.data[2 * 22050 + 1]);
  DestroyGraphVoice(&v);
}

// A resource queued once the voice plays is taken, and follows the first.
TEST_F(GraphVoices, AResourceQueuedWhilePlayingFollows) {
  Sample a(Ramp(3000, 100)), b(Ramp(2000, 7000));
  SND_tdst_SndPar p = Centre();
  TGraphVoice* v = nullptr;
  ASSERT_EQ(CreateGraphVoice(&v, &kOut, &a.res, nullptr, &p), 0);
  EXPECT_TRUE(v->QueueResource(&b.res));
  ExpectBackToBack(PullUntilEnded(v), a.data, b.data);
  DestroyGraphVoice(&v);
}

// Once the voice has played out it holds no player: a queued resource is
// taken as its current one, with a player of its own, and the queueing
// succeeds.
TEST_F(GraphVoices, AResourceQueuedAfterTheEndBecomesTheCurrentOne) {
  Sample a(Ramp(3000, 100)), b(Ramp(2000, 7000));
  SND_tdst_SndPar p = Centre();
  TGraphVoice* v = nullptr;
  ASSERT_EQ(CreateGraphVoice(&v, &kOut, &a.res, nullptr, &p), 0);
  PullUntilEnded(v);
  ASSERT_TRUE(v->IsEnded());
  ASSERT_EQ(v->m_pCurrent, nullptr);
  EXPECT_TRUE(v->QueueResource(&b.res));
  EXPECT_EQ(v->m_pCurrent, &b.res);
  EXPECT_EQ(v->m_pNext, nullptr);
  EXPECT_GE(v->m_lPlayerId, 0);
  DestroyGraphVoice(&v);
}

// A resource queued while the next one already waits plays after it, once:
// the voice ends with it.
TEST_F(GraphVoices, AResourceQueuedBehindTheNextPlaysOnceAfterIt) {
  Sample a(Ramp(3000, 100)), b(Ramp(2000, 7000)), c(Ramp(1000, 12000));
  SND_tdst_SndPar p = Centre();
  TGraphVoice* v = nullptr;
  ASSERT_EQ(CreateGraphVoice(&v, &kOut, &a.res, &b.res, &p), 0);
  std::vector<i16> out, block(441 * 2);
  for (int i = 0; i < 100 && !v->m_bTransition; ++i) {
    TBuffer buf = {441, block.data()};
    u32 n = 0;
    v->GetOutput()->GetData(&buf, &n, nullptr);
    out.insert(out.end(), block.begin(), block.begin() + n * 2);
  }
  ASSERT_TRUE(v->m_bTransition);
  EXPECT_TRUE(v->QueueResource(&c.res));
  const std::vector<i16> rest = PullUntilEnded(v);
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_TRUE(v->IsEnded());
  std::vector<i16> joined = a.data;
  joined.insert(joined.end(), b.data.begin(), b.data.end());
  joined.insert(joined.end(), c.data.begin(), c.data.end());
  ASSERT_GE(out.size(), joined.size());
  EXPECT_EQ(std::vector<i16>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(joined.size())), joined);
  for (size_t i = joined.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "played on at " << i;
  DestroyGraphVoice(&v);
}

TEST_F(GraphVoices, TheEndIsHeardOneLatencyLater) {
  TChannel* c = nullptr;
  ASSERT_EQ(CreateChannel(&c, &kOut), 0);
  c->m_rLatency = SND_RealFromDouble(0.1);
  static int heard;
  heard = 0;
  c->SetHeardCallback([](u32 user) { heard += static_cast<int>(user); }, 1);
  // 4410 frames of start latency, 1000 frames of data, the end in block 14.
  ScriptedPcm in(kOut, Ramp(14 * 441, 1), {{441, GD_OK}});
  in.script.assign(13, {441, GD_OK});
  in.script.push_back({441, GD_LAST});
  in.script.push_back({0, GD_ENDED});
  ASSERT_EQ(c->Connect(&in), 0);
  std::vector<i16> block(441 * 2);
  std::vector<i32> answers;
  for (int i = 0; i < 30 && !c->IsEnded(); ++i) {
    TBuffer buf = {441, block.data()};
    u32 n = 0;
    answers.push_back(c->GetData(&buf, &n, nullptr));
    if (heard) break;
  }
  // The data ends in block 14 (index 13); the 4,410 frames of latency
  // count from that block's frames on, so the end is heard in the tenth
  // block counting that one.
  ASSERT_EQ(heard, 1);
  EXPECT_EQ(answers.size(), 23u);
  EXPECT_EQ(answers[13], GD_LAST);
  for (size_t i = 14; i + 1 < answers.size(); ++i) EXPECT_EQ(answers[i], GD_STARVED) << i;
  EXPECT_TRUE(c->IsEnded());
  // Ended, it gives no frame whatever the count held.
  TBuffer buf = {441, block.data()};
  u32 frames = 99;
  c->GetData(&buf, &frames, nullptr);
  EXPECT_EQ(frames, 0u);
  TNode* n = c;
  TNode_Destroy(&n);
}

// An end callback that switches to a loop of no frames must not keep the
// channel pulling inside one block; a loop of one frame still fills it.
TEST_F(GraphVoices, ASwitchThatYieldsNoFrameEndsThePull) {
  struct Case {
    u32 loopFrames;
    u32 wantFrames;
    int wantEnds;
  } cases[] = {{0, 0, 1}, {1, 441, 441}};
  for (const Case& c : cases) {
    TChannel* ch = nullptr;
    ASSERT_EQ(CreateChannel(&ch, &kOut), 0);
    ch->m_bNoLatency = 1;
    static int ends;
    ends = 0;
    ch->SetEndCallback([](u32) { ++ends; }, 0);
    ScriptedPcm in(kOut, Ramp(1000, 1), {{c.loopFrames, GD_LAST}});
    ASSERT_EQ(ch->Connect(&in), 0);
    std::vector<i16> block(441 * 2);
    TBuffer buf = {441, block.data()};
    u32 n = 0;
    ch->GetData(&buf, &n, nullptr);
    EXPECT_EQ(n, c.wantFrames) << c.loopFrames;
    EXPECT_EQ(ends, c.wantEnds) << c.loopFrames;
    TNode* node = ch;
    TNode_Destroy(&node);
  }
}

// An input near its end is told on at once, unless an end is still on its
// way through the latency: then it waits for that end to be heard.
TEST_F(GraphVoices, ANearEndIsPassedOnUnlessAnEndIsPending) {
  struct Case {
    bool noLatency;
    std::vector<Step> script;
    int nearEnds;
  } cases[] = {
      {false, {{441, GD_OK}, {441, GD_NEAR_END}, {441, GD_OK}}, 1},
      {false, {{441, GD_SILENT_NEAR_END}, {441, GD_OK}}, 1},
      {true, {{441, GD_OK}, {441, GD_NEAR_END}}, 1},
      {false, {{441, GD_LAST}, {441, GD_NEAR_END}}, 0},
  };
  for (const Case& c : cases) {
    TChannel* ch = nullptr;
    ASSERT_EQ(CreateChannel(&ch, &kOut), 0);
    ch->m_bNoLatency = c.noLatency ? 1 : 0;
    ch->m_rLatency = SND_RealFromDouble(0.1);  // an end takes ten blocks to be heard
    static int nearEnds;
    nearEnds = 0;
    ch->SetNearEndCallback([](u32 user) { nearEnds += static_cast<int>(user); }, 1);
    ScriptedPcm in(kOut, Ramp(8 * 441, 1), c.script);
    ASSERT_EQ(ch->Connect(&in), 0);
    std::vector<i16> block(441 * 2);
    for (size_t i = 0; i < c.script.size(); ++i) {
      TBuffer buf = {441, block.data()};
      u32 n = 0;
      ch->GetData(&buf, &n, nullptr);
    }
    EXPECT_EQ(nearEnds, c.nearEnds) << c.noLatency << " " << c.script.size();
    TNode* n = ch;
    TNode_Destroy(&n);
  }
}

TEST_F(GraphVoices, AFadeAndStopCallsBackAfterItsDuration) {
  Sample a(Ramp(44100 * 3, 1));
  Sample next(Ramp(441, 5));
  SND_tdst_SndPar p = Centre();
  TGraphVoice* v = nullptr;
  ASSERT_EQ(CreateGraphVoice(&v, &kOut, &a.res, &next.res, &p), 0);
  v->FadeAndStop(SND_C_One, 0, SND_C_MinVolume, CountStop, 7);
  std::vector<i16> block(441 * 2);
  int blocks = 0;
  while (!g_stops && blocks < 200) {
    TBuffer buf = {441, block.data()};
    u32 n = 0;
    v->GetOutput()->GetData(&buf, &n, nullptr);
    EXPECT_EQ(n, 441u);  // still playing
    ++blocks;
  }
  EXPECT_EQ(blocks, 100);  // 44,100 frames
  EXPECT_EQ(g_stops, 1);
  // Stopped, the voice keeps no resource: they may be unloaded now.
  EXPECT_EQ(v->m_pCurrent, nullptr);
  EXPECT_EQ(v->m_pNext, nullptr);
  DestroyGraphVoice(&v);
}

TEST_F(GraphVoices, AnAttackLoopSampleWithLoopStartZeroStartsInItsLoop) {
  for (u32 attack : {0u, 500u}) {
    Sample a(Ramp(2000, 1), true, attack);
    SND_tdst_SndPar p = Centre();
    SND_tdst_SourceDesc d;
    ASSERT_TRUE(SND_fn_bToolResSourceDesc(&a.res, &d));
    TAttackLoopVoice* v = nullptr;
    ASSERT_EQ(CreateAttackLoopVoice(&v, &d, &kOut, &a.res, &p), 0);
    EXPECT_EQ(v->m_bInLoop, attack == 0 ? 1 : 0) << attack;
    EXPECT_EQ(v->m_stLoop.p_Data, a.res.p_Data + attack * 4);
    // It loops: more frames come out than the sample holds.
    std::vector<i16> block(441 * 2);
    u32 total = 0;
    for (int i = 0; i < 20; ++i) {
      TBuffer buf = {441, block.data()};
      u32 n = 0;
      v->GetOutput()->GetData(&buf, &n, nullptr);
      total += n;
    }
    EXPECT_EQ(total, 20u * 441);
    EXPECT_EQ(v->m_bInLoop, 1);
    DestroyAttackLoopVoice(&v);
  }
}

// ---- streamed parts

// The sample's bytes as a file of the sound package, read with blocking
// reads.
std::string Bytes(const std::vector<i16>& d) {
  return std::string(reinterpret_cast<const char*>(d.data()), d.size() * 2);
}

void Stream(Sample* s, const char* file) {
  s->res.ul_Streamed = 1;
  s->res.p_Data = nullptr;
  std::snprintf(s->res.sz_FileName, sizeof s->res.sz_FileName, "%s", file);
}

// Two streamed samples, "a" of 3,000 frames followed by "b", in the sound
// package.
struct TwoStreams {
  explicit TwoStreams(u32 bFrames)
      : a(Ramp(3000, 100)),
        b(Ramp(bFrames, 7000)),
        packages({{"sound/a.sb0", Bytes(a.data)}, {"sound/b.sb0", Bytes(b.data)}}, nullptr) {
    Stream(&a, "sound/a.sb0");
    Stream(&b, "sound/b.sb0");
  }
  Sample a, b;
  sndtest::PackageDir packages;
};

// Pulls 10 ms blocks, a millisecond apart, until done() (at most 500).
template <class Done>
void PullUntil(TGraphVoice* v, Done done) {
  std::vector<i16> block(441 * 2);
  for (int i = 0; i < 500 && !done(); ++i) {
    TBuffer buf = {441, block.data()};
    u32 n = 0;
    v->GetOutput()->GetData(&buf, &n, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Watches every stream open (its thread and path) and can hold the opens
// of one file back until released, as a file that is slow to open.
class OpenWatch {
 public:
  OpenWatch() {
    watch_ = this;
    SND_fn_vSetStreamOpenObserver(&OpenWatch::Seen);
  }
  ~OpenWatch() {
    Release();
    SND_fn_vSetStreamOpenObserver(nullptr);
    watch_ = nullptr;
  }
  void Hold(const std::string& file) {
    std::lock_guard lock(mutex_);
    held_ = file;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      held_.clear();
    }
    released_.notify_all();
  }
  // Opens of files whose path holds the text, on this thread and on others.
  int On(std::thread::id thread, const std::string& file) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& o : opens_) n += o.first == thread && o.second.find(file) != std::string::npos;
    return n;
  }
  int Elsewhere(std::thread::id thread, const std::string& file) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& o : opens_) n += o.first != thread && o.second.find(file) != std::string::npos;
    return n;
  }
  bool Waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  bool TimedOut() {
    std::lock_guard lock(mutex_);
    return timedOut_;
  }

 private:
  static void Seen(const char* path) {
    OpenWatch* w = watch_;
    std::unique_lock lock(w->mutex_);
    w->opens_.emplace_back(std::this_thread::get_id(), path);
    if (w->held_.empty() || std::string(path).find(w->held_) == std::string::npos) return;
    w->waiting_ = true;
    if (!w->released_.wait_for(lock, std::chrono::seconds(120), [w] { return w->held_.empty(); })) w->timedOut_ = true;
    w->waiting_ = false;
  }
  static inline OpenWatch* watch_ = nullptr;
  std::mutex mutex_;
  std::condition_variable released_;
  std::string held_;
  bool waiting_ = false, timedOut_ = false;
  std::vector<std::pair<std::thread::id, std::string>> opens_;
};

// Read streams the file layer keeps going (one for every opened stream not
// read to its end).
u32 FileStreams() {
  zor::AsyncReadManager* m = zor::AsyncReadManager::Get();
  return m ? m->StreamCount() : 0;
}

class StreamedParts : public GraphVoices {
 protected:
  void SetUp() override {
    GraphVoices::SetUp();
    SND_fn_vDesInitProjectSettings();
    SND_fn_bInitProjectSettings();
    SND_fn_vSetProjectSettingB(8);   // streams at a time
    SND_fn_vSetProjectSettingE(-2);  // blocking reads
  }
  void TearDown() override {
    SND_fn_vStopStreamOpens();
    SND_fn_vDesInitProjectSettings();
    GraphVoices::TearDown();
  }
  // Pulls 10 ms blocks from a voice's output, each a tick: between two, the
  // opens asked of the opening thread have time to end.
  static std::vector<i16> Ticks(TNode* out, int blocks) {
    std::vector<i16> got, block(441 * 2);
    for (int i = 0; i < blocks && !out->IsEnded(); ++i) {
      TBuffer buf = {441, block.data()};
      u32 n = 0;
      out->GetData(&buf, &n, nullptr);
      got.insert(got.end(), block.begin(), block.begin() + n * 2);
      EXPECT_TRUE(SND_fn_bWaitStreamOpens(5000));
    }
    return got;
  }
};

// The file of the part that follows is opened off the pulling thread (the
// mixing tick) and its first frame follows the last of the part before.
TEST_F(StreamedParts, TheNextPartIsOpenedOffTheTickAndFollowsWithoutAGap) {
  TwoStreams f(5000);
  OpenWatch watch;
  const auto tick = std::this_thread::get_id();
  SND_tdst_SndPar p = Centre();
  TGraphVoice* v = nullptr;
  ASSERT_EQ(CreateGraphVoice(&v, &kOut, &f.a.res, &f.b.res, &p), 0);
  EXPECT_EQ(watch.On(tick, "a.sb0"), 1);  // the voice's start opens its first file where it is made
  ExpectBackToBack(Ticks(v->GetOutput(), 100), f.a.data, f.b.data);
  EXPECT_TRUE(v->IsEnded());
  EXPECT_EQ(watch.On(tick, "b.sb0"), 0);
  EXPECT_EQ(watch.Elsewhere(tick, "b.sb0"), 1);
  EXPECT_EQ(SND_fn_ulGetReadingStreams(), 0u);
  DestroyGraphVoice(&v);
  EXPECT_EQ(SND_fn_ulStreamOpenRecords(), 0u);
}

// A part queued once the voice is past its near end is opened off the
// queuing thread too (it holds the tool lock the tick waits for).
TEST_F(StreamedParts, APartQueuedPastTheNearEndIsOpenedOffTheQueuingThread) {
  TwoStreams f(2000);
  OpenWatch watch;
  SND_tdst_SndPar p = Centre();
  TGraphVoice* v = nullptr;
  ASSERT_EQ(CreateGraphVoice(&v, &kOut, &f.a.res, nullptr, &p), 0);
  std::vector<i16> got;
  while (got.size() < 441 * 2 * 20 && !v->m_bTransition) {
    std::vector<i16> block = Ticks(v->GetOutput(), 1);
    got.insert(got.end(), block.begin(), block.end());
  }
  ASSERT_TRUE(v->m_bTransition);
  EXPECT_TRUE(v->QueueResource(&f.b.res));
  EXPECT_EQ(watch.On(std::this_thread::get_id(), "b.sb0"), 0);
  ASSERT_TRUE(SND_fn_bWaitStreamOpens(5000));
  EXPECT_EQ(watch.Elsewhere(std::this_thread::get_id(), "b.sb0"), 1);
  std::vector<i16> rest = Ticks(v->GetOutput(), 100);
  got.insert(got.end(), rest.begin(), rest.end());
  ExpectBackToBack(got, f.a.data, f.b.data);
  DestroyGraphVoice(&v);
}

// A streamed loop is opened again at each turn, each time off the tick.
TEST_F(StreamedParts, EachTurnOfAStreamedLoopIsOpenedOffTheTick) {
  Sample s(Ramp(3000, 100), true, 1000);
  sndtest::PackageDir packages({{"sound/loop.sb0", Bytes(s.data)}}, nullptr);
  Stream(&s, "sound/loop.sb0");
  OpenWatch watch;
  const auto tick = std::this_thread::get_id();
  SND_tdst_SndPar p = Centre();
  SND_tdst_SourceDesc d;
  ASSERT_TRUE(SND_fn_bToolResSourceDesc(&s.res, &d));
  TAttackLoopVoice* v = nullptr;
  ASSERT_EQ(CreateAttackLoopVoice(&v, &d, &kOut, &s.res, &p), 0);
  std::vector<i16> got = Ticks(v->GetOutput(), 20);
  // The attack, then the loop three times.
  std::vector<i16> want(s.data.begin(), s.data.end());
  for (int turn = 0; turn < 2; ++turn) want.insert(want.end(), s.data.begin() + 2000, s.data.end());
  ASSERT_GE(got.size(), want.size());
  got.resize(want.size());
  EXPECT_EQ(got, want);
  EXPECT_EQ(watch.On(tick, "loop.sb0"), 1);
  EXPECT_GE(watch.Elsewhere(tick, "loop.sb0"), 3);
  DestroyAttackLoopVoice(&v);
}

// A file slow to open holds no tick: the ticks go on (the voice starved once
// its part is drained) and the part plays once the file is there.
TEST_F(StreamedParts, ASlowOpenHoldsNoTick) {
  TwoStreams f(2000);
  OpenWatch watch;
  watch.Hold("b.sb0");
  SND_tdst_SndPar p = Centre();
  TGraphVoice* v = nullptr;
  ASSERT_EQ(CreateGraphVoice(&v, &kOut, &f.a.res, &f.b.res, &p), 0);
  std::vector<i16> got, block(441 * 2);
  for (int i = 0; i < 30; ++i) {  // a is 7 blocks long
    TBuffer buf = {441, block.data()};
    u32 n = 0;
    v->GetOutput()->GetData(&buf, &n, nullptr);
    got.insert(got.end(), block.begin(), block.begin() + n * 2);
  }
  for (int i = 0; i < 120000 && !watch.Waiting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(watch.Waiting());  // b's open is still held: every tick above came back without it
  EXPECT_EQ(SND_fn_ulPendingStreamOpens(), 1u);
  EXPECT_FALSE(v->IsEnded());
  ASSERT_EQ(got.size(), f.a.data.size());
  EXPECT_EQ(got, f.a.data);
  watch.Release();
  ASSERT_TRUE(SND_fn_bWaitStreamOpens(5000));
  EXPECT_EQ(Ticks(v->GetOutput(), 100), f.b.data);
  EXPECT_FALSE(watch.TimedOut());
  DestroyGraphVoice(&v);
}

// A voice that goes while its next file is being opened leaves nothing
// behind: the file, once opened, is closed.
TEST_F(StreamedParts, AVoiceGoneDuringAnOpenLeavesNoStream) {
  TwoStreams f(2000);
  const u32 streams = FileStreams();
  OpenWatch watch;
  watch.Hold("b.sb0");
  SND_tdst_SndPar p = Centre();
  TGraphVoice* v = nullptr;
  ASSERT_EQ(CreateGraphVoice(&v, &kOut, &f.a.res, &f.b.res, &p), 0);
  PullUntil(v, [&] { return watch.Waiting(); });
  ASSERT_TRUE(watch.Waiting());
  DestroyGraphVoice(&v);
  EXPECT_EQ(SND_fn_ulGetReadingStreams(), 0u);
  watch.Release();
  ASSERT_TRUE(SND_fn_bWaitStreamOpens(5000));
  EXPECT_EQ(SND_fn_ulPendingStreamOpens(), 0u);
  EXPECT_EQ(SND_fn_ulStreamOpenRecords(), 0u);
  EXPECT_EQ(FileStreams(), streams);
}

// An open still waiting behind another when its voice goes is never made.
TEST_F(StreamedParts, AnOpenGivenUpBeforeItsTurnIsNotMade) {
  Sample a1(Ramp(3000, 100)), b1(Ramp(2000, 7000)), a2(Ramp(3000, 200)), b2(Ramp(2000, 9000));
  sndtest::PackageDir packages({{"sound/a1.sb0", Bytes(a1.data)},
                                {"sound/b1.sb0", Bytes(b1.data)},
                                {"sound/a2.sb0", Bytes(a2.data)},
                                {"sound/b2.sb0", Bytes(b2.data)}},
                               nullptr);
  Stream(&a1, "sound/a1.sb0");
  Stream(&b1, "sound/b1.sb0");
  Stream(&a2, "sound/a2.sb0");
  Stream(&b2, "sound/b2.sb0");
  const u32 streams = FileStreams();
  OpenWatch watch;
  watch.Hold("b1.sb0");
  SND_tdst_SndPar p = Centre();
  TGraphVoice *v1 = nullptr, *v2 = nullptr;
  ASSERT_EQ(CreateGraphVoice(&v1, &kOut, &a1.res, &b1.res, &p), 0);
  ASSERT_EQ(CreateGraphVoice(&v2, &kOut, &a2.res, &b2.res, &p), 0);
  // Until a1's file is read and b1's open asked (and held), then the same
  // for v2.
  PullUntil(v1, [&] { return watch.Waiting(); });
  ASSERT_TRUE(watch.Waiting());
  PullUntil(v2, [] { return SND_fn_ulPendingStreamOpens() >= 2; });
  EXPECT_EQ(SND_fn_ulPendingStreamOpens(), 2u);  // b2 waits behind b1
  DestroyGraphVoice(&v2);
  watch.Release();
  ASSERT_TRUE(SND_fn_bWaitStreamOpens(5000));
  EXPECT_EQ(watch.Elsewhere(std::this_thread::get_id(), "b2.sb0"), 0);
  DestroyGraphVoice(&v1);
  EXPECT_EQ(SND_fn_ulStreamOpenRecords(), 0u);
  EXPECT_EQ(SND_fn_ulGetReadingStreams(), 0u);
  EXPECT_EQ(FileStreams(), streams);
}

}  // namespace

}  // namespace graph_voice_test

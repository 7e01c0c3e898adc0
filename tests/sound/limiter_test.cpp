/*
 * Checks how the voice limiter shares a few driver voices among many sounds, using a fake driver
 * that records what it is told to play and stop. Most tests create looping entries while the
 * capacity is 0, so that they wait without a voice, then set their audibility, raise the capacity
 * and call Arbitrate. An h_Driver other than -1 then shows which entries got a voice. The fake
 * driver's state is static, so SetUp resets it before each test.
 */
#include "sound/tool/snd_voice_limiter.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "sound/tool/snd_toolres.h"
#include "sound_fixture.h"

namespace limiter_test {

namespace {

// A driver whose voices play until the test ends them.
struct FakeDriver {
  static inline std::map<SndHandle, SND_tdst_ToolRes*> live;
  static inline std::vector<SndHandle> played, stopped;
  // Handles count up from 1, so none is ever -1, the value that marks an entry without a voice.
  static inline SndHandle next = 1;
  static void Reset() {
    live.clear();
    played.clear();
    stopped.clear();
    next = 1;
  }
  static SndHandle Play(SND_tdst_ToolRes* r, const SND_tdst_SndPar*, i32) {
    live[next] = r;
    played.push_back(next);
    return next++;
  }
  static i32 SetParams(SndHandle h, const SND_tdst_SndPar*) { return live.count(h) ? 1 : 0; }
  static void Pause(SndHandle) {}
  static i32 Resume(SndHandle) { return 3; }
  static void Stop(SndHandle h) {
    live.erase(h);
    stopped.push_back(h);
  }
  static SndReal GetPosition(SndHandle) { return 0; }
  static i32 IsPlaying(SndHandle h) { return live.count(h) ? 1 : 0; }
};

// The last operation is left null and Init still accepts the table, unlike a null IsPlaying.
const SndVoiceDriverOps kOps = {FakeDriver::Play,        FakeDriver::SetParams, FakeDriver::Pause,
                                FakeDriver::Resume,      FakeDriver::Stop,      FakeDriver::GetPosition,
                                FakeDriver::IsPlaying,   nullptr};

class Limiter : public ::testing::Test {
 protected:
  void SetUp() override {
    sndtest::EnsureLocks();
    FakeDriver::Reset();
    l_.Clear();
    // Total capacity 0 and one category with limit 0: nothing gets a voice until a test raises
    // both.
    ASSERT_EQ(l_.Init(&kOps, 0, &zero_, 1), 1);
    looping_.l_Kind = oneShot_.l_Kind = SND_C_ResSample;
    // A looping sound without a voice stays alive and waits, while a one-shot is dropped.
    looping_.b_HasLoop = 1;
    params_.r_Pitch = SND_C_One;
    params_.ul_Flags = SND_C_ParNotPositioned;
  }
  // Stops the first entry until the list is empty, and only then releases the limiter.
  void TearDown() override {
    while (l_.p_First) l_.Stop(SND_fn_hLimitedVoiceHandle(l_.p_First));
    l_.Release();
  }
  // Entries waiting (capacity 0), then given audibilities and a capacity.
  std::vector<SndLimitedVoice*> Waiting(const std::vector<double>& audibility, SND_tdst_ToolRes* res) {
    std::vector<SndLimitedVoice*> out;
    for (double a : audibility) {
      SndLimitedVoice* e = SND_fn_pstLimitedVoice(l_.Play(res, &params_, 1));
      e->r_Audibility = SND_RealFromDouble(a);
      // Inserted again because the place in the list depends on the audibility just set.
      l_.Insert(e);
      out.push_back(e);
    }
    return out;
  }
  // Writes the fields directly, since SetLimits refuses while there are entries. The category
  // limit has to rise along with the total.
  void Capacity(u32 c) {
    l_.ul_Capacity = c;
    l_.a_Categories[0].ul_Limit = c;
  }
  SndVoiceLimiter l_;
  u32 zero_ = 0;
  SND_tdst_ToolRes looping_{}, oneShot_{};
  SND_tdst_SndPar params_{};
};

TEST_F(Limiter, TheLoudestSoundAndTheNextTakesAFreedVoice) {
  auto e = Waiting({-10, -3, -20, -1, -5}, &looping_);
  Capacity(3);
  // The three voices go to -1, -3 and -5; -10 and -20 wait.
  l_.Arbitrate();
  for (int i : {1, 3, 4}) EXPECT_NE(e[i]->h_Driver, -1) << i;
  for (int i : {0, 2}) EXPECT_EQ(e[i]->h_Driver, -1) << i;
  EXPECT_EQ(l_.IsPlaying(SND_fn_hLimitedVoiceHandle(e[0])), 1);  // virtual, alive
  // Frees the voice of the -1 entry, which then goes to -10, the louder of the two waiting.
  l_.Stop(SND_fn_hLimitedVoiceHandle(e[3]));
  l_.Arbitrate();
  EXPECT_NE(e[0]->h_Driver, -1);
  EXPECT_EQ(e[2]->h_Driver, -1);
}

TEST_F(Limiter, AOneShotThatDoesNotFitReportsFinished) {
  Capacity(1);
  SndHandle a = l_.Play(&oneShot_, &params_, 5);
  SndHandle b = l_.Play(&oneShot_, &params_, 1);
  ASSERT_NE(b, -1);
  // The handle can still be looked up, but the entry is marked dropped and is not in the count.
  EXPECT_EQ(SND_fn_pstLimitedVoice(b)->b_Dropped, 1);
  EXPECT_EQ(l_.IsPlaying(b), 0);
  EXPECT_EQ(l_.ul_Count, 1u);
  EXPECT_EQ(l_.IsPlaying(a), 1);
}

TEST_F(Limiter, MinusFortyEightDecibelsNeverGetsAVoice) {
  struct Case {
    double audibility;
    bool voice;
  } cases[] = {{-48.0, false}, {-47.99, true}, {-60.0, false}, {0.0, true}};
  for (const Case& c : cases) {
    // Starts each case with an empty limiter, so that only the threshold decides and no earlier
    // entry competes.
    TearDown();
    SetUp();
    auto e = Waiting({c.audibility}, &looping_);
    Capacity(2);
    l_.Arbitrate();
    EXPECT_EQ(e[0]->h_Driver != -1, c.voice) << c.audibility;
  }
}

TEST_F(Limiter, TheNewerOfEqualEntriesIsAhead) {
  auto e = Waiting({-6, -6}, &looping_);
  EXPECT_EQ(l_.p_First, e[1]);
  Capacity(1);
  l_.Arbitrate();
  EXPECT_NE(e[1]->h_Driver, -1);
  EXPECT_EQ(e[0]->h_Driver, -1);
}

TEST_F(Limiter, APausedVirtualEntryWaitsForResume) {
  auto e = Waiting({-3}, &looping_);
  SndHandle h = SND_fn_hLimitedVoiceHandle(e[0]);
  l_.Pause(h);
  Capacity(1);
  l_.Arbitrate();
  EXPECT_EQ(e[0]->h_Driver, -1);
  // There is no driver voice to resume, hence -1; the entry gets one at the next Arbitrate.
  EXPECT_EQ(l_.Resume(h), -1);
  l_.Arbitrate();
  EXPECT_NE(e[0]->h_Driver, -1);
}

TEST_F(Limiter, SetLimitsOnlyWhileEmpty) {
  u32 four = 4;
  Waiting({-3}, &looping_);
  // Refused while an entry exists, and the capacity keeps its old value.
  EXPECT_EQ(l_.SetLimits(4, &four, 1), 0);
  EXPECT_EQ(l_.ul_Capacity, 0u);
  TearDown();
  SetUp();
  EXPECT_EQ(l_.SetLimits(4, &four, 1), 1);
  EXPECT_EQ(l_.ul_Capacity, 4u);
}

TEST_F(Limiter, TheAgeCounterIsRebased) {
  auto e = Waiting({-3, -3}, &looping_);
  e[0]->l_Age = 0x4000000;   // below the step: to 0
  e[1]->l_Age = 0x9000000;
  // The next Play takes 0x8000000 off every age: 0x9000000 becomes 0x1000000, and the smaller
  // 0x4000000 stops at 0. The new entry gets 0x8000000 and the counter moves on to 0x8000001.
  l_.ul_Age = 0x10000000;
  auto f = Waiting({-3}, &looping_);
  EXPECT_EQ(e[0]->l_Age, 0);
  EXPECT_EQ(e[1]->l_Age, 0x1000000);
  EXPECT_EQ(f[0]->l_Age, 0x8000000);
  EXPECT_EQ(l_.ul_Age, 0x8000001u);
  // All three are equally loud, so the order by age, newest first, must survive the rebase.
  EXPECT_EQ(l_.p_First, f[0]);
  EXPECT_EQ(l_.p_First->p_Next, e[1]);
}

TEST_F(Limiter, InitNeedsEveryOperation) {
  SndVoiceDriverOps missing = kOps;
  missing.IsPlaying = nullptr;
  SndVoiceLimiter other;
  other.Clear();
  EXPECT_EQ(other.Init(&missing, 1, &zero_, 1), 0);
}

}  // namespace

}  // namespace limiter_test

// The extra pitch fade and the history of recent effect sounds: fades by
// frame time, the ring that holds 499 plays, the stop of the plays that
// start after a rewound clock and the pruning of old plays.
#include <gtest/gtest.h>

#include <vector>

#include "base/clock/engine_clock.h"
#include "play_fixture.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"

namespace sndi_history_test {

using namespace sndtest;

class PitchFade : public ::testing::Test {
 protected:
  PitchFade() { frame_ = ENG_gf_FrameTime; }
  ~PitchFade() override {
    ENG_gf_FrameTime = frame_;
    SNDI_FadeExtraPitch(1.0f, 0.0f);
  }
  static void Frame(float seconds) {
    ENG_gf_FrameTime = seconds;
    SNDI_UpdateExtraPitchFade();
  }
  float frame_ = 0;
};

TEST_F(PitchFade, FadesByFrameTimeAndRestartsFromTheCurrentValue) {
  EXPECT_EQ(SNDI_GetExtraPitch(), 1.0f);
  SNDI_FadeExtraPitch(0.0f, 2.0f);
  std::vector<float> seen{SNDI_GetExtraPitch()};
  for (int i = 0; i < 5; ++i) {
    Frame(0.5f);
    seen.push_back(SNDI_GetExtraPitch());
  }
  EXPECT_EQ(seen, (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}));
  // Half way through a new fade, the next one starts from where it is.
  SNDI_FadeExtraPitch(1.0f, 1.0f);
  Frame(0.5f);
  EXPECT_FLOAT_EQ(SNDI_GetExtraPitch(), 0.5f);
  SNDI_FadeExtraPitch(0.0f, 1.0f);
  EXPECT_FLOAT_EQ(SNDI_GetExtraPitch(), 0.5f);
  Frame(0.5f);
  EXPECT_FLOAT_EQ(SNDI_GetExtraPitch(), 0.25f);
  // A duration of 0 (or less) gives the target at once.
  SNDI_FadeExtraPitch(1.0f, 0.0f);
  EXPECT_EQ(SNDI_GetExtraPitch(), 1.0f);
  SNDI_FadeExtraPitch(0.3f, -1.0f);
  EXPECT_EQ(SNDI_GetExtraPitch(), 0.3f);
  Frame(1.0f);
  EXPECT_EQ(SNDI_GetExtraPitch(), 0.3f);
}

class PlayHistory : public PlayTest {
 protected:
  PlayHistory() {
    time_ = ENG_gll_TimeMicro;
    ENG_gll_TimeMicro = 100'000'000;
    Clear();
  }
  ~PlayHistory() override {
    Clear();
    ENG_gll_TimeMicro = time_;
  }
  static void Clear() {
    ENG_gll_TimeMicro += 100'000'000;
    SNDI_PrunePlayHistory();
    ENG_gll_TimeMicro -= 100'000'000;
  }
  i32 PlayAndRecord(u32 editorId) {
    const i32 id = Play(editorId);
    SNDI_RecordPlay(Event(editorId), id);
    return id;
  }
  i64 time_ = 0;
};

TEST_F(PlayHistory, HoldsAtMost499Plays) {
  Load(SilenceBankOf({60}));
  for (i32 i = 0; i < 499; ++i) SNDI_RecordPlay(Event(0x1000), 1000 + i);
  EXPECT_EQ(SNDI_PlayHistoryCount(), 499u);
  SNDI_RecordPlay(Event(0x1000), 5000);
  EXPECT_EQ(SNDI_PlayHistoryCount(), 499u);
  // Pruning makes room again.
  ENG_gll_TimeMicro += 10'000'000;
  SNDI_PrunePlayHistory();
  EXPECT_EQ(SNDI_PlayHistoryCount(), 0u);
  SNDI_RecordPlay(Event(0x1000), 5000);
  EXPECT_EQ(SNDI_PlayHistoryCount(), 1u);
}

TEST_F(PlayHistory, StopsThePlaysThatStartAfterTheRewoundClock) {
  Load(SilenceBankOf({60}));
  std::vector<i32> ids;
  for (int i = 0; i < 5; ++i) {
    ids.push_back(PlayAndRecord(0x1000));
    ASSERT_NE(ids.back(), -1);
    ENG_gll_TimeMicro += 1'000'000;
  }
  // Started at 100, 101, 102, 103 and 104 s; the clock goes back to 102 s.
  ENG_gll_TimeMicro = 102'000'000;
  SNDI_StopPlaysAfterNow();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SND_fn_bIsPlaying(ids[i]), i <= 2 ? 1 : 0) << i;
  EXPECT_EQ(SNDI_PlayHistoryCount(), 3u);
  // Back before every play: all go, the ring is empty.
  ENG_gll_TimeMicro = 50'000'000;
  SNDI_StopPlaysAfterNow();
  for (i32 id : ids) EXPECT_EQ(SND_fn_bIsPlaying(id), 0);
  EXPECT_EQ(SNDI_PlayHistoryCount(), 0u);
  SNDI_StopPlaysAfterNow();  // empty: nothing
}

TEST_F(PlayHistory, PruneDropsPlaysOlderThanNineSeconds) {
  Load(SilenceBankOf({60}));
  for (int i = 0; i < 4; ++i) {
    SNDI_RecordPlay(Event(0x1000), 100 + i);
    ENG_gll_TimeMicro += 3'000'000;
  }
  // Started at 100, 103, 106 and 109 s; now 112 s: the one at 103 s is
  // exactly 9 s old and stays.
  SNDI_PrunePlayHistory();
  EXPECT_EQ(SNDI_PlayHistoryCount(), 3u);
  ENG_gll_TimeMicro += 1;
  SNDI_PrunePlayHistory();
  EXPECT_EQ(SNDI_PlayHistoryCount(), 2u);
  ENG_gll_TimeMicro += 9'000'000;
  SNDI_PrunePlayHistory();
  EXPECT_EQ(SNDI_PlayHistoryCount(), 0u);
}

}  // namespace sndi_history_test

// The voice manager on the started engine: the ring of ten lines, delays
// counted from the end of the previous line, the queue modes, skipping,
// following a rewound clock, and banks that are unknown or not loaded.
#include <gtest/gtest.h>

#include <vector>

#include "base/clock/engine_clock.h"
#include "play_fixture.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"

namespace sndi_voice_test {

using namespace sndtest;

constexpr u32 kA = 0x1000, kB = 0x1001, kC = 0x1002, kD = 0x1003;  // 10 s each

class SndiVoice : public PlayTest {
 protected:
  SndiVoice() {
    saved_ = {SNDI_gb_SoundOn, SNDI_gb_SoundDisabled, SNDI_gb_EditorIdHandles};
    time_ = ENG_gll_TimeMicro;
    game_ = ENG_gf_GameTime;
    Load(SilenceBankOf({10.0, 10.0, 10.0, 10.0}));
    SNDI_gb_SoundOn = 1;
    SNDI_gb_SoundDisabled = 0;
    SNDI_gb_EditorIdHandles = 1;
    SNDI_gl_TypeMusic = SNDI_gl_TypeVoice = SNDI_gl_TypeEffects = type_;
    CMusicManager::Create();
    CVoiceManager::Create();
    v_ = CVoiceManager::GetInstance();
    At(100.0);
  }
  ~SndiVoice() override {
    CVoiceManager::Destroy();
    CMusicManager::Destroy();
    SNDI_gb_SoundOn = saved_[0];
    SNDI_gb_SoundDisabled = saved_[1];
    SNDI_gb_EditorIdHandles = saved_[2];
    SNDI_gl_TypeMusic = SNDI_gl_TypeVoice = SNDI_gl_TypeEffects = -1;
    ENG_gll_TimeMicro = time_;
    ENG_gf_GameTime = game_;
  }
  static void At(double seconds) {
    ENG_gll_TimeMicro = static_cast<i64>(seconds * 1e6);
    ENG_gf_GameTime = static_cast<float>(seconds);
  }
  // Moves the game clock on by frames of 10 ms with the engine's and the
  // manager's steps.
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
      At(ENG_gf_GameTime + 0.01);
      Mix(1);
      Step();
      v_->Update();
    }
  }
  // The editor id of the sound the voices category plays, 0 when none.
  static u32 Speaking() {
    u32 id = 0;
    for (SND_tdst_PlayingSound* s = SND_fn_pFirstPlayingSound(); s; s = s->p_Next)
      if (!s->b_Stopped && SND_fn_bIsPlaying(s->l_PlayId)) id = SND_fn_ulGetEventEditorId(s->p_Event);
    return id;
  }
  // Ends the line that plays at once.
  static void EndLine() {
    for (SND_tdst_PlayingSound* s = SND_fn_pFirstPlayingSound(); s; s = s->p_Next)
      if (!s->b_Stopped) return SND_fn_vStopSoundAtOnce(s->l_PlayId);
  }

  std::vector<u8> saved_;
  i64 time_ = 0;
  float game_ = 0;
  CVoiceManager* v_ = nullptr;
};

TEST_F(SndiVoice, ElevenLinesAtOnceKeepTen) {
  for (int i = 0; i < 11; ++i) v_->QueueLine(nullptr, kA + (i == 0 ? 1 : 0), 0, 0.0f);
  Run(0.01);
  EXPECT_EQ(v_->GetLineState(), 1);
  EXPECT_EQ(Speaking(), kB);
  int heard = 0;
  while (!v_->IsQueueEmpty() && heard < 20) {
    ASSERT_EQ(v_->GetLineState(), 1) << heard;
    ++heard;
    EndLine();
    Run(0.02);  // ended, then the next line starts
  }
  EXPECT_EQ(heard, 10);
}

TEST_F(SndiVoice, DelaysCountFromTheEndOfThePreviousLine) {
  v_->QueueLine(nullptr, kA, 0, 2.0f);
  v_->QueueLine(nullptr, kB, 0, 1.0f);
  Run(1.9);
  EXPECT_EQ(v_->GetLineState(), 3);
  EXPECT_EQ(Speaking(), 0u);
  Run(0.2);
  EXPECT_EQ(Speaking(), kA);
  Run(3.0);  // the first line still plays: the second waits
  EXPECT_EQ(Speaking(), kA);
  EndLine();
  Run(0.9);
  EXPECT_EQ(v_->GetLineState(), 3);
  EXPECT_EQ(Speaking(), 0u);
  Run(0.2);
  EXPECT_EQ(Speaking(), kB);
}

TEST_F(SndiVoice, PutFirstStopsTheLineAndThePendingOnesLoseTheirDelays) {
  v_->QueueLine(nullptr, kA, 0, 0.0f);
  Run(0.01);
  v_->QueueLine(nullptr, kB, 0, 5.0f);
  v_->QueueLine(nullptr, kC, 0, 5.0f);
  v_->QueueLine(nullptr, kD, 1, 0.0f);
  Run(0.1);  // the 0.03 s fade of the stopped line ends
  EXPECT_EQ(Speaking(), kD);
  for (u32 next : {kB, kC}) {
    EndLine();
    Run(0.02);
    EXPECT_EQ(Speaking(), next);
  }
}

TEST_F(SndiVoice, ModesThatDropLines) {
  const struct {
    i32 mode;
    std::vector<u32> heard;  // after the new line kD
  } cases[] = {{0, {kA, kB, kC, kD}}, {2, {kD}}, {3, {kA, kD}}};
  for (const auto& c : cases) {
    v_->Reset();
    v_->QueueLine(nullptr, kA, 0, 0.0f);
    Run(0.01);
    v_->QueueLine(nullptr, kB, 0, 0.0f);
    v_->QueueLine(nullptr, kC, 0, 0.0f);
    v_->QueueLine(nullptr, kD, c.mode, 0.0f);
    std::vector<u32> heard;
    for (int i = 0; i < 6 && !v_->IsQueueEmpty(); ++i) {
      Run(0.1);
      if (Speaking()) heard.push_back(Speaking());
      EndLine();
      Run(0.01);
    }
    EXPECT_EQ(heard, c.heard) << c.mode;
  }
}

// A line whose event the sound data does not know is passed over at once:
// the line behind it plays, and no voice mark holds the music back.
TEST_F(SndiVoice, UnknownEventDoesNotHoldTheQueue) {
  v_->QueueLine(nullptr, 0x7777, 0, 0.0f);
  v_->QueueLine(nullptr, kB, 0, 0.0f);
  Run(0.03);
  EXPECT_EQ(Speaking(), kB);
  EndLine();
  Run(0.05);
  EXPECT_EQ(v_->IsQueueEmpty(), 1);
  v_->QueueLine(nullptr, 0x7777, 0, 0.0f);
  Run(0.05);
  EXPECT_EQ(v_->IsQueueEmpty(), 1);
  EXPECT_EQ(v_->GetLineState(), 0);
}

TEST_F(SndiVoice, SkipDropsEveryPendingLine) {
  v_->QueueLine(nullptr, kA, 0, 0.0f);
  v_->QueueLine(nullptr, kB, 0, 0.0f);
  v_->QueueLine(nullptr, kC, 0, 0.0f);
  Run(0.01);
  ASSERT_EQ(Speaking(), kA);
  v_->Skip(1);
  Run(0.1);
  EXPECT_EQ(Speaking(), 0u);
  EXPECT_EQ(v_->IsQueueEmpty(), 1);
  // A waiting line is dropped with the rest.
  v_->QueueLine(nullptr, kA, 0, 5.0f);
  v_->QueueLine(nullptr, kB, 0, 0.0f);
  v_->Skip(1);
  EXPECT_EQ(v_->IsQueueEmpty(), 1);
}

TEST_F(SndiVoice, RewindRestartsALineHeardUnder80Percent) {
  const struct {
    double back;  // the clock set back to, the line started at 100
    bool again;
  } cases[] = {{105.0, true}, {107.9, true}, {108.1, false}, {109.0, false}};
  for (const auto& c : cases) {
    v_->Reset();
    At(100.0);
    v_->QueueLine(nullptr, kA, 0, 0.0f);
    v_->Update();
    Run(9.5);
    ASSERT_EQ(Speaking(), kA);
    EndLine();
    Run(0.5);
    ASSERT_EQ(Speaking(), 0u);
    At(c.back);
    v_->OnRewind();
    EXPECT_EQ(Speaking(), c.again ? kA : 0u) << c.back;
    EXPECT_EQ(v_->IsQueueEmpty(), c.again ? 0 : 1) << c.back;
    EndLine();
  }
  // Lines queued after the rewound moment are gone.
  v_->Reset();
  At(100.0);
  v_->QueueLine(nullptr, kA, 0, 0.0f);
  v_->Update();
  At(104.0);
  v_->QueueLine(nullptr, kB, 0, 0.0f);
  At(103.0);
  v_->OnRewind();
  Run(0.01);
  EndLine();
  Run(0.01);
  EXPECT_EQ(Speaking(), 0u);
  EXPECT_EQ(v_->IsQueueEmpty(), 1);
}

// A played line is kept for a rewind for 13 seconds after it was queued,
// also while a line waits behind it.
TEST_F(SndiVoice, PlayedLinesAreKeptFor13Seconds) {
  const struct {
    double later;
    bool restarted;
  } cases[] = {{12.0, true}, {14.0, false}};
  for (const auto& c : cases) {
    v_->Reset();
    At(100.0);
    v_->QueueLine(nullptr, kA, 0, 0.0f);
    v_->QueueLine(nullptr, kB, 0, 30.0f);  // waits 30 s after the first line
    v_->Update();
    Run(0.05);
    ASSERT_EQ(Speaking(), kA);
    EndLine();
    Run(c.later);
    ASSERT_EQ(Speaking(), 0u);
    At(100.03);
    v_->OnRewind();
    EXPECT_EQ(Speaking(), c.restarted ? kA : 0u) << c.later;
    EndLine();
  }
}

// After a rewind the lines behind the restarted one play again in turn.
TEST_F(SndiVoice, RewoundLinesPlayAgainInTurn) {
  At(100.0);
  v_->QueueLine(nullptr, kA, 0, 0.0f);
  v_->QueueLine(nullptr, kB, 0, 0.0f);
  v_->Update();
  Run(1.0);
  EndLine();
  Run(0.02);
  ASSERT_EQ(Speaking(), kB);
  Run(1.0);
  At(100.5);
  v_->OnRewind();
  Run(0.05);
  EXPECT_EQ(Speaking(), kA);
  EndLine();
  Run(0.02);
  EXPECT_EQ(Speaking(), kB);
}

TEST_F(SndiVoice, BanksUnknownNotLoadedAndFull) {
  const u32 lines[3] = {kA, 0, kB};
  EXPECT_EQ(v_->AddBank(nullptr, 5, 3, lines, 1), 1u);
  EXPECT_EQ(v_->AddBank(nullptr, 6, 3, lines, 0), 2u);
  EXPECT_EQ(v_->IsBankReady(5), 1);
  EXPECT_EQ(v_->IsBankReady(6), 0);
  EXPECT_EQ(v_->IsBankReady(7), 0);
  v_->LoadBank(6);  // no such bank set: it stays loading
  EXPECT_EQ(v_->IsBankReady(6), 0);
  // Lines 0 and 2 hold different events, so the line that plays shows
  // which index was taken; -1 and 3 lie just outside the bank's lines.
  const struct {
    i32 bank, line;
    bool queued;
    u32 heard;
  } cases[] = {{99, 0, false, 0}, {6, 0, false, 0}, {5, 1, false, 0}, {5, 3, false, 0},
               {5, -1, false, 0}, {5, 0, true, kA},  {5, 2, true, kB}};
  for (const auto& c : cases) {
    v_->Skip(1);
    Run(0.1);
    v_->PlayVoice(nullptr, c.bank, c.line, 0, 0.0f);
    EXPECT_EQ(v_->IsQueueEmpty(), c.queued ? 0 : 1) << c.bank << " " << c.line;
    Run(0.01);
    EXPECT_EQ(Speaking(), c.heard) << c.bank << " " << c.line;
  }
  EXPECT_EQ(Speaking(), kB);
  // 19 banks at most.
  for (i32 n = 3; n <= 19; ++n) EXPECT_EQ(v_->AddBank(nullptr, 100 + n, 3, lines, 1), static_cast<u32>(n));
  EXPECT_EQ(v_->AddBank(nullptr, 200, 3, lines, 1), 20u);
  EXPECT_EQ(v_->IsBankReady(200), 0);
  v_->RemoveBank(5);
  EXPECT_EQ(v_->IsBankReady(5), 0);
  EXPECT_EQ(v_->IsBankReady(119), 1);
}

}  // namespace sndi_voice_test

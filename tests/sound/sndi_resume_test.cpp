// Resuming every sound after a full-screen movie: the paused sounds rise
// from silence, later ones are not faded; plays by editor id.
#include <gtest/gtest.h>

#include <vector>

#include "play_fixture.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_type.h"
#include "sound/sndi/sndi.h"

namespace sndi_resume_test {

using namespace sndtest;

class SndiResume : public PlayTest {
 protected:
  SndiResume() {
    saved_ = {SNDI_gb_SoundOn, SNDI_gb_SoundDisabled, SNDI_gb_EditorIdHandles};
    Load(SilenceBankOf({10.0}));
    SNDI_gb_SoundOn = 1;
    SNDI_gb_SoundDisabled = 0;
    SNDI_gb_EditorIdHandles = 1;
    SNDI_gl_TypeMusic = SNDI_gl_TypeVoice = SNDI_gl_TypeEffects = type_;
  }
  ~SndiResume() override {
    SNDI_gb_SoundOn = saved_[0];
    SNDI_gb_SoundDisabled = saved_[1];
    SNDI_gb_EditorIdHandles = saved_[2];
    SNDI_gl_TypeMusic = SNDI_gl_TypeVoice = SNDI_gl_TypeEffects = -1;
  }
  static double Db(SndReal volume) { return SND_RealToDouble(volume); }
  std::vector<u8> saved_;
};

// The paused sounds come back through the engine's resume fade; a sound
// started after the resume plays at its own level at once, and the types'
// volumes are left alone.
TEST_F(SndiResume, PausedSoundsRiseFromSilenceAndLaterSoundsAreNotFaded) {
  struct Case {
    float seconds;
    i32 curve;
    bool faded;  // the paused sound starts near silence
  };
  const Case cases[] = {{1.0f, 0, true}, {1.0f, 1, true}, {0.5f, 1, true}, {0.0f, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s, curve " << c.curve);
    SND_fn_vStopAll();
    Step();
    const i32 paused = Play(0x1000);
    Step();
    ASSERT_EQ(Last(paused)->r_Volume, 0);
    SNDI_PauseAll();
    EXPECT_EQ(CVoiceManager::GetInstance()->IsPaused(), 1);
    SNDI_ResumeAllFaded(c.seconds, c.curve);
    EXPECT_EQ(CVoiceManager::GetInstance()->IsPaused(), 0);
    SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(paused);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->l_PauseCount, 0);
    EXPECT_EQ(s->l_ResumeMode, c.faded ? 1 : 0);
    const i32 later = Play(0x1000);
    Step();
    if (c.faded)
      EXPECT_LT(Db(Last(paused)->r_Volume), -40.0);
    else
      EXPECT_EQ(Last(paused)->r_Volume, 0);
    EXPECT_EQ(Last(later)->r_Volume, 0);
    EXPECT_EQ(SND_fn_rGetCurrentTypeVolume(type_), 0);
    if (c.faded) {
      Advance(c.seconds / 2);
      Step();
      EXPECT_GT(Db(Last(paused)->r_Volume), -96.0);
      EXPECT_LT(Db(Last(paused)->r_Volume), 0.0);
      EXPECT_EQ(Last(later)->r_Volume, 0);
    }
    Advance(c.seconds + 0.1);
    Step();
    EXPECT_EQ(Last(paused)->r_Volume, 0);
    EXPECT_EQ(s->l_ResumeMode, 0);
  }
}

// A type's own volume is kept through a pause and a faded resume, and a
// sound paused twice needs two resumes.
TEST_F(SndiResume, TypeVolumesAndNestedPausesAreKept) {
  SND_fn_vFadeTypeVolume(type_, SND_RealFromInt(-6), 0, 0);
  const i32 id = Play(0x1000);
  Step();
  SNDI_PauseAll();
  SNDI_PauseAll();
  SNDI_ResumeAllFaded(1.0f, 0);
  EXPECT_EQ(SND_fn_pFindPlayingSound(id)->l_PauseCount, 1);
  EXPECT_NEAR(SND_RealToDouble(SND_fn_rGetCurrentTypeVolume(type_)), -6.0, 0.01);
  SNDI_ResumeAllFaded(1.0f, 0);
  EXPECT_EQ(SND_fn_pFindPlayingSound(id)->l_PauseCount, 0);
  Advance(1.1);
  Step();
  EXPECT_NEAR(Db(Last(id)->r_Volume), -6.0, 0.01);
  EXPECT_NEAR(SND_RealToDouble(SND_fn_rGetCurrentTypeVolume(type_)), -6.0, 0.01);
  // Sound off: nothing changes.
  SNDI_PauseAll();
  SNDI_gb_SoundDisabled = 1;
  SNDI_ResumeAllFaded(1.0f, 0);
  EXPECT_EQ(SND_fn_pFindPlayingSound(id)->l_PauseCount, 1);
}

TEST_F(SndiResume, PlaysByEditorIdWithOrWithoutAnObject) {
  EXPECT_NE(SNDI_PlayEditorEvent(nullptr, 2, 0x1000, 0), -1);
  EXPECT_EQ(SNDI_PlayEditorEvent(nullptr, 2, 0x7777, 0), -1);  // an id the data does not know
  SNDI_gb_SoundDisabled = 1;
  EXPECT_EQ(SNDI_PlayEditorEvent(nullptr, 2, 0x1000, 0), -1);
}

}  // namespace sndi_resume_test

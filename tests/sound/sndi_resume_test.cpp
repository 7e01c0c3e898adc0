// Resuming every sound after a full-screen movie: each type rises from
// silence back to the level it rests at; plays by editor id.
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
  static double Db(i32 type) { return SND_RealToDouble(SND_fn_rGetCurrentTypeVolume(type)); }
  std::vector<u8> saved_;
};

TEST_F(SndiResume, EveryTypeRisesFromSilenceToItsRestingLevel) {
  SND_fn_vFadeTypeVolume(type_, SND_RealFromInt(-6), 0, 0);
  SNDI_PauseAll();
  SNDI_ResumeAllFaded(1.0f, 0);
  const double start = Db(type_);
  EXPECT_LT(start, -40.0);
  Advance(0.5);
  const double half = Db(type_);
  EXPECT_GT(half, start);
  EXPECT_LT(half, -6.0);
  Advance(0.6);
  EXPECT_NEAR(Db(type_), -6.0, 0.01);
  // Without a fade the level stays where it rests.
  SNDI_ResumeAllFaded(0.0f, 0);
  EXPECT_NEAR(Db(type_), -6.0, 0.01);
  // Sound off: nothing changes.
  SNDI_gb_SoundDisabled = 1;
  SNDI_ResumeAllFaded(1.0f, 0);
  EXPECT_NEAR(Db(type_), -6.0, 0.01);
}

TEST_F(SndiResume, PlaysByEditorIdWithOrWithoutAnObject) {
  EXPECT_NE(SNDI_PlayEditorEvent(nullptr, 2, 0x1000, 0), -1);
  EXPECT_EQ(SNDI_PlayEditorEvent(nullptr, 2, 0x7777, 0), -1);  // an id the data does not know
  SNDI_gb_SoundDisabled = 1;
  EXPECT_EQ(SNDI_PlayEditorEvent(nullptr, 2, 0x1000, 0), -1);
}

}  // namespace sndi_resume_test

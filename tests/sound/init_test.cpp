// Start and stop of the sound engine, microphones and the global 3D
// settings.
#include <gtest/gtest.h>

#include <string>

#include "renderer_fixture.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_init.h"
#include "sound/snd/snd_options.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_type.h"
#include "sound/tool/snd_manager.h"
#include "sound/tool/snd_micro.h"

namespace init_test {

namespace {

// Fixture that stops the engine after each test, even one that failed half way. This relies on a
// stop being harmless when the engine is already stopped, as the first test checks.
class Engine : public sndtest::RendererTest {
 protected:
  ~Engine() override {
    SND_fn_vDesInitSound();
    // The locks stay for the tests that follow.
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
  }
  bool Start() {
    // The third member is the soft directory, from which the options path is built; the two
    // pointers may be null.
    SND_tdst_InitParams init{nullptr, nullptr, "Sound/"};
    return SND_fn_bInitSound(&init) == 1;
  }
};

// Lives across tests, so a test sets it to 0 before it counts.
i32 g_microReads = 0;
void MicroPosition(i32, float out[3]) {
  ++g_microReads;
  out[0] = 2.0f;
  out[1] = out[2] = 0.0f;
}
void Nothing(i32, float out[3]) { out[0] = out[1] = out[2] = 0.0f; }

TEST_F(Engine, StopWithoutStartOrTwiceDoesNothing) {
  SND_fn_vDesInitSound();
  EXPECT_EQ(SND_fn_bSoundStarted(), 0);
  ASSERT_TRUE(Start());
  EXPECT_EQ(SND_fn_bSoundStarted(), 1);
  EXPECT_EQ(SND_fn_bToolStarted(), 1);
  EXPECT_EQ(SND_fn_lGetTypeCount(), 1);  // type 0
  SND_fn_vDesInitSound();
  EXPECT_EQ(SND_fn_bSoundStarted(), 0);
  // A stop also removes the type that the start registered.
  EXPECT_EQ(SND_fn_lGetTypeCount(), 0);
  SND_fn_vDesInitSound();
  EXPECT_EQ(SND_fn_bSoundStarted(), 0);
  // A second start after stop.
  EXPECT_TRUE(Start());
}

// A start reads its options from the soft directory it is given, even
// when the options file of another directory was named before.
TEST_F(Engine, AStartTakesTheOptionsOfItsOwnSoftDirectory) {
  SND_fn_vDesInitOptions();
  SND_fn_vSetSoftDirectory("Other/");
  // Makes sure the path really names the other directory first; otherwise the last check would
  // pass without proving anything.
  ASSERT_NE(std::string(SND_fn_szGetOptionsPath()).find("Other/"), std::string::npos) << SND_fn_szGetOptionsPath();
  ASSERT_TRUE(Start());
  const std::string path = SND_fn_szGetOptionsPath();
  EXPECT_NE(path.find("Sound/"), std::string::npos) << path;
  EXPECT_EQ(path.find("Other/"), std::string::npos) << path;
}

TEST_F(Engine, AtMostTwoMicrophones) {
  ASSERT_TRUE(Start());
  const SndHandle a = SND_fn_hCreateMicro();
  const SndHandle b = SND_fn_hCreateMicro();
  EXPECT_NE(a, -1);
  EXPECT_NE(b, -1);
  // The third request gets -1 and a report, and the count stays at 2.
  EXPECT_EQ(SND_fn_hCreateMicro(), -1);
  EXPECT_TRUE(log_.Has(8, "Too many microphone"));
  EXPECT_EQ(SND_fn_ulMicroCount(), 2u);
  // The readings go to the tool microphones, an all-zero up and front
  // replaced.
  SND_tdst_MicroCallbacks c{MicroPosition, Nothing, Nothing, Nothing};
  SND_fn_vSetMicroCallbacks(&c);
  g_microReads = 0;
  SND_fn_vReadMicrosSnd();
  // One position reading for each of the two microphones.
  EXPECT_EQ(g_microReads, 2);
  SND_fn_vDesInitSound();
  EXPECT_EQ(SND_fn_ulMicroCount(), 0u);
}

TEST_F(Engine, DefaultRollOffFromFloats) {
  ASSERT_TRUE(Start());
  // Floats become fixed point, so 2.0 is stored as 2 * SND_C_One. The -1 in second place is
  // accepted.
  SND_fn_vSetDefaultRollOffFloatSnd(2.0f, -1.0f, 4.0f, 8.0f);
  SND_tdst_RollOff before;
  SND_fn_vGetDefaultRollOff(&before);
  EXPECT_EQ(before.r_DistSatur, 2 * SND_C_One);
  // A saturation distance of 0 is refused as a whole: the values read back are still those of the
  // call before.
  SND_fn_vSetDefaultRollOffFloatSnd(0.0f, -1.0f, -1.0f, -1.0f);
  EXPECT_TRUE(log_.Has(8, "DistSatur must be greater than 0."));
  SND_tdst_RollOff after;
  SND_fn_vGetDefaultRollOff(&after);
  EXPECT_EQ(after.r_DistSatur, before.r_DistSatur);
  EXPECT_EQ(after.r_Inaudible, before.r_Inaudible);
  SND_fn_vSetDefaultRollOffFloatSnd(1.0f, -1.0f, 5.0f, 5.0f);  // equal is fine
  SND_fn_vGetDefaultRollOff(&after);
  EXPECT_EQ(after.r_Transit, 5 * SND_C_One);
  EXPECT_EQ(after.r_Inaudible, 5 * SND_C_One);
}

TEST_F(Engine, DopplerFactorZeroSwitchesDopplerOff) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(SND_fn_lDopplerSwitch(), 1);
  SND_fn_vSetDopplerFactorFloat(0.0f);
  EXPECT_EQ(SND_fn_lDopplerSwitch(), 0);
  EXPECT_EQ(SND_fn_rGetDopplerFactor(), 0);
  // The source sits at the origin and moves at 100 units along x towards a listener at x = 1, so
  // with Doppler on the pitch would change. Switched off, it must be exactly SND_C_One.
  SND_tdst_Vector source{0, 0, 0}, fast{100 * SND_C_One, 0, 0}, listener{SND_C_One, 0, 0}, still{0, 0, 0};
  EXPECT_EQ(SND_fn_rDopplerPitch(&source, &fast, &listener, &still), SND_C_One);
  // A factor other than 0 switches Doppler back on.
  SND_fn_vSetDopplerFactorFloat(1.0f);
  EXPECT_EQ(SND_fn_lDopplerSwitch(), 1);
}

}  // namespace

}  // namespace init_test

// Sound types, their callbacks and volumes with fades, on a clock the test
// moves.
#include <gtest/gtest.h>

#include "sound/snd/snd_thread.h"
#include "sound/snd/snd_type.h"
#include "sound_fixture.h"

namespace type_test {

namespace {

u64 g_now = 0;
// The clock counts microseconds, since Frequency gives 1000000 ticks a second: Advance(0.5) adds
// 500000, and time stands still between calls unless a test moves it.
u64 Now() { return g_now; }
u64 Frequency() { return 1000000; }
const SND_tdst_TimerClock kClock = {Now, Frequency};

constexpr SndReal kOne = SND_C_One;

i32 RollOff(i32, float out[4]) {
  out[0] = 1.0f;
  return 1;
}
void Name(i32, char*, i32) {}

class Types : public ::testing::Test {
 protected:
  Types() {
    sndtest::EnsureLocks();
    SND_fn_vSetTimerClock(&kClock);
    g_now = 5000000;
    // Types are numbered from 0 in order of creation, so this call must come first for type_ to
    // get 1, a type the name and roll-off setters accept.
    SND_fn_lCreateType(nullptr, nullptr);  // type 0, the engine's own
    type_ = SND_fn_lCreateType(nullptr, nullptr);
  }
  ~Types() override {
    SND_fn_vFreeTypes();
    SND_fn_vSetTimerClock(nullptr);
  }
  static void Advance(double seconds) { g_now += static_cast<u64>(seconds * 1000000); }
  i32 type_ = -1;
  sndtest::ReportLog log_;
};

TEST_F(Types, CreatedTypesGetDefaultCallbacks) {
  EXPECT_EQ(type_, 1);
  SND_tdst_Type* t = SND_fn_pGetType(type_);
  ASSERT_NE(t, nullptr);
  // The outputs start at values the defaults do not give, 5 here and 0 for pitch and volume below,
  // so a callback that writes nothing fails the test.
  float v[3] = {5, 5, 5};
  t->st_Callbacks.Position(7, v);
  EXPECT_EQ(v[0], 0.0f);
  float pitch = 0, volume = 0;
  t->st_Callbacks.ExtraFactors(7, nullptr, &pitch, nullptr, &volume);
  EXPECT_EQ(pitch, 1.0f);
  EXPECT_EQ(volume, 1.0f);
  EXPECT_EQ(t->st_Callbacks.Filter(7, 0), 1);
  EXPECT_EQ(t->st_Extra.ObjectExists(7, -1), 1);
  EXPECT_EQ(t->st_Extra.l_WorldCoordinates, 1);
  EXPECT_EQ(t->st_Fade.h_Timer, SND_C_NoTimer);
}

TEST_F(Types, NameAndRollOffCallbacksNotOnTypeZero) {
  SND_fn_vSetTypeNameCallback(0, Name);
  SND_fn_vSetTypeSoundParamCallback(0, RollOff);
  // No type 9 exists here; the call has to return without storing anything.
  SND_fn_vSetTypeSoundParamCallback(9, RollOff);
  EXPECT_EQ(SND_fn_pGetType(0)->pfn_Name, nullptr);
  EXPECT_EQ(SND_fn_pGetType(0)->pfn_RollOff, nullptr);
  SND_fn_vSetTypeNameCallback(type_, Name);
  SND_fn_vSetTypeSoundParamCallback(type_, RollOff);
  EXPECT_EQ(SND_fn_pGetType(type_)->pfn_Name, Name);
  EXPECT_EQ(SND_fn_pGetType(type_)->pfn_RollOff, RollOff);
}

TEST_F(Types, TypeFadeToItsOwnTargetRestartsFromTheCurrentValue) {
  SND_fn_vFadeTypeVolume(type_, -20 * kOne, 2 * kOne, 0);
  Advance(1.0);
  const SndReal mid = SND_fn_rGetCurrentTypeVolume(type_);
  EXPECT_LT(mid, 0);
  EXPECT_GT(mid, -20 * kOne);
  // Target and duration are the same as before, yet the fade starts anew: r_Start takes the value
  // reached halfway, and two more seconds are needed to arrive.
  SND_fn_vFadeTypeVolume(type_, -20 * kOne, 2 * kOne, 0);
  const SND_tdst_VolumeFade& f = SND_fn_pGetType(type_)->st_Fade;
  EXPECT_EQ(f.r_Start, mid);
  EXPECT_EQ(f.l_Fading, 2);
  EXPECT_NEAR(SND_fn_rGetCurrentTypeVolume(type_), mid, 64);  // the curve at 0
  Advance(2.5);
  // 2.5 seconds exceed the fade's two. Only the clock has moved, so this read has to land on the
  // target and clear l_Fading before the next check.
  EXPECT_EQ(SND_fn_rGetCurrentTypeVolume(type_), -20 * kOne);
  EXPECT_EQ(f.l_Fading, 0);
  EXPECT_EQ(SND_fn_fGetTypeVolume(type_), -20.0f);
  SND_fn_vResetTypeVolume(type_);
  EXPECT_EQ(SND_fn_fGetTypeVolume(type_), 0.0f);
  // A type that does not exist reads 0 dB.
  SND_fn_vFadeTypeVolume(type_, -20 * kOne, 0, 0);
  for (const i32 none : {-1, 9}) EXPECT_EQ(SND_fn_fGetTypeVolume(none), 0.0f) << none;
}

TEST_F(Types, ObjectVolumes) {
  // A fade to the target the object already has is set at once.
  SND_fn_vSetObjectVolume(3, type_, -6.0f);
  // Mind the argument order: the set call above takes the object first and a volume in dB, the
  // fade takes the type first and a volume in units of kOne.
  SND_fn_vFadeObjectVolume(type_, 3, -12 * kOne, kOne, 0);
  Advance(0.5);
  // Half a second into the one-second fade. A type's volume would restart here; the object's goes
  // straight to -12 dB.
  SND_fn_vFadeObjectVolume(type_, 3, -12 * kOne, kOne, 0);
  EXPECT_EQ(SND_fn_rGetCurrentObjectVolume(type_, 3), -12 * kOne);
  EXPECT_EQ(SND_fn_pGetType(type_)->p_FirstObject->st_Fade.l_Fading, 0);
  // 0 dB removes the entry; the query then reads 0.0.
  SND_fn_vSetObjectVolume(3, type_, 0.0f);
  EXPECT_EQ(SND_fn_pGetType(type_)->ul_ObjectCount, 0u);
  EXPECT_EQ(SND_fn_fGetObjectVolume(3, type_), 0.0f);
  // A fade that ends on 0 dB removes the entry too.
  SND_fn_vSetObjectVolume(4, type_, -3.0f);
  SND_fn_vFadeObjectVolume(type_, 4, 0, kOne, 0);
  Advance(1.5);
  // Reading the finished fade is what drops the entry, so the count is checked afterwards.
  EXPECT_EQ(SND_fn_rGetCurrentObjectVolume(type_, 4), 0);
  EXPECT_EQ(SND_fn_pGetType(type_)->ul_ObjectCount, 0u);
  SND_fn_vSetObjectVolume(5, type_, -1.0f);
  SND_fn_vDeleteObjectVolume(type_, 5);
  EXPECT_EQ(SND_fn_fGetObjectVolume(5, type_), 0.0f);
}

TEST_F(Types, VolumeVariables) {
  SND_tdst_VolumeVariable* v = SND_fn_pCreateVolume();
  EXPECT_EQ(SND_fn_fGetVolume(v), 0.0f);
  SND_fn_vSetVolume(v, -3.5f);
  EXPECT_EQ(v->r_Value, -3 * kOne - kOne / 2);
  EXPECT_EQ(SND_fn_fGetVolume(nullptr), 0.0f);
  SND_fn_vSetVolume(nullptr, 1.0f);
  const i32 t = SND_fn_lCreateType(nullptr, v);
  EXPECT_EQ(SND_fn_pGetType(t)->p_Volume, v);
}

}  // namespace

}  // namespace type_test

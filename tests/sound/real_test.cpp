/*
 * Checks the sound engine's fixed-point arithmetic, where 0x10000 is 1.0, and the conversions
 * built on it: decibels, fade curves, distance roll-off, doppler, pan and surround angles. Most
 * tests run a table of inputs and compare either exact bits or, through Db, decibels within a
 * tolerance. The default roll-off and the doppler factor are state shared by the whole process, so
 * the tests that change them call SND_fn_vResetArithmeticSnd before and after. The last test
 * covers the wave format flags and the platform queries.
 */
#include "sound/snd/snd_real.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sound/snd/snd_caps.h"

namespace real_test {

namespace {

double Db(SndReal r) { return SND_RealToDouble(r); }
SndReal R(double v) { return SND_RealFromDouble(v); }

TEST(SndArithmetic, ProductsAndQuotients) {
  struct Case {
    SndReal (*fn)(SndReal, SndReal);
    SndReal a, b, want;
  };
  // The quick product behaves as if both factors lose their low 8 bits first: 0x1FF becomes 1 and
  // 0x10000 becomes 0x100, which gives 0x100. The quick quotient picks its shifts by the size of
  // its operands, so the rows visit each range named beside them; for 0x10000 / 0x20000 that is
  // 0x1000000 / 0x200 = 0x8000.
  const Case cases[] = {
      {SND_fn_rMulRealRealSnd, -0x10000, 0x8000, -0x8000},
      {SND_fn_rMulRealRealQuickSnd, -0x10000, 0x8000, -0x8000},
      {SND_fn_rMulRealRealQuickSnd, 0x1FF, 0x10000, 0x100},  // low 8 bits lost
      {SND_fn_rMulRealRealSnd, 0x1FF, 0x10000, 0x1FF},
      {SND_fn_rMulRealRealSnd, -0x18000, -0x18000, 0x24000},
      {SND_fn_rMulRealRealSnd, -1, 1, 0},                    // truncation toward zero
      {SND_fn_rDivRealRealSnd, 0x10000, 0x30000, 0x5555},
      {SND_fn_rDivRealRealSnd, -0x10000, 0x30000, -0x5555},
      {SND_fn_rDivRealRealQuickSnd, 0x4000, 0x20000, 0x2000},         // |a| < 0x8000
      {SND_fn_rDivRealRealQuickSnd, 0x10000, 0x20000, 0x8000},        // (a << 8) / (b >> 8)
      {SND_fn_rDivRealRealQuickSnd, 0x10000, 0x80, 0x2000000},        // |b| < 256: exact
      {SND_fn_rDivRealRealQuickSnd, 0x10000, -0x80, -0x2000000},
      {SND_fn_rDivRealRealQuickSnd, 0x1000000, 0x20000, 0x800000},    // (a / b) << 16
      {SND_fn_rDivRealRealQuickSnd, 0x1000000, 0x100000, 0x100000},   // (a / (b >> 8)) << 8
  };
  for (const Case& c : cases) EXPECT_EQ(c.fn(c.a, c.b), c.want) << std::hex << c.a << " " << c.b;
  // A zero divisor gives the processor's "indefinite" value instead of a trap.
  EXPECT_EQ(SND_fn_rDivRealRealSnd(0x10000, 0), static_cast<SndReal>(0x80000000u));
  EXPECT_EQ(SND_fn_rDivRealRealQuickSnd(0x10000, 0), static_cast<SndReal>(0x80000000u));
  EXPECT_EQ(SND_fn_rAbsRealSnd(-0x28000), 0x28000);
}

TEST(SndArithmetic, RealTwinsAndVectors) {
  SndReal a = 0, b = 0;
  SndRealTwin t = SND_fn_rtSndRealToSndRealTwin(0x18000, -0x8000);
  // Each half keeps 8 whole and 8 fraction bits: 1.5 is 0x0180 in the high half and -0.5 is 0xFF80
  // in the low half. The values survive the round trip because their low 8 bits are zero.
  EXPECT_EQ(t, 0x0180FF80u);
  SND_fn_vSndRealTwinToSndReal(t, &a, &b);
  EXPECT_EQ(a, 0x18000);
  EXPECT_EQ(b, -0x8000);
  // Either output may be null; the call just has to return.
  SND_fn_vSndRealTwinToSndReal(t, nullptr, nullptr);

  SND_tdst_Vector v = {R(3), R(4), 0};
  // The result is the squared length, 9 + 16 = 25, with no square root taken.
  EXPECT_EQ(SND_fn_rNormeVectorSnd(&v), R(25));
  EXPECT_EQ(SND_fn_rPseudoNormeVectorSnd(&v), R(5.5));  // 4 + 3/2
  EXPECT_EQ(SND_fn_rPseudoNormeRealSnd(0, 0, R(-2)), R(2));
  SND_tdst_Vector x = {R(1), 0, 0}, y = {0, R(1), 0}, z;
  SND_fn_vProduitVectorSnd(&x, &y, &z);
  EXPECT_EQ(z.x, 0);
  EXPECT_EQ(z.y, 0);
  EXPECT_EQ(z.z, R(1));
  EXPECT_EQ(SND_fn_rScalaireVectorSnd(&v, &x), R(3));
  EXPECT_EQ(SND_fn_rPseudoScalaireNormeVectorSnd(&v, &y), R(4));
}

TEST(SndArithmetic, FadeCurvesAndDecibels) {
  struct Case {
    i32 curve;
    SndReal t;
    double dB;
  };
  // Positions are written as k << 9, so 128 steps make 1.0 and 64 << 9 is one half. Curve 3 gives
  // -12.04 dB there, an amplitude of 0.25. The last two rows are edges: an unknown curve is silent
  // at -96 dB, and a position past 1.0 gives the value at 1.0.
  const Case cases[] = {
      {0, 0, -42.14},        {0, 64 << 9, -5.89},    {0, SND_C_One, 0.0},     {1, 0, -95.25},
      {1, 64 << 9, -47.25},  {2, 0, -96.0},          {2, 64 << 9, -9.03},     {3, 64 << 9, -12.04},
      {4, 64 << 9, -17.66},  {5, 64 << 9, -3.01},    {6, 64 << 9, -4.00},     {7, 64 << 9, -5.00},
      {8, 16 << 9, -28.55},  {8, 96 << 9, -1.12},    {9, 64 << 9, -5.88},     {10, 16 << 9, -10.78},
      {11, 96 << 9, -5.75},  {12, 0, -96.0},         {-1, SND_C_One, -96.0},  {0, 2 * SND_C_One, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(Db(SND_fn_rFadeCurve(c.t, c.curve)), c.dB, 0.01) << c.curve << " " << c.t;
  // Rising shapes never fall.
  for (i32 c = 0; c < 12; ++c)
    for (i32 k = 1; k < 128; ++k) EXPECT_LE(SND_fn_rFadeCurve((k - 1) << 9, c), SND_fn_rFadeCurve(k << 9, c));

  EXPECT_EQ(SND_fn_rAmplitudeFromDecibel(0), SND_C_One);
  EXPECT_NEAR(SND_RealToDouble(SND_fn_rAmplitudeFromDecibel(R(-6.0206))), 0.5, 0.005);
  // The minimum volume maps to exactly 0 and back, rather than to a tiny amplitude.
  EXPECT_EQ(SND_fn_rAmplitudeFromDecibel(SND_C_MinVolume), 0);
  EXPECT_EQ(SND_fn_lAmplitudeFromDecibelBits(0, 8), 128);
  EXPECT_NEAR(Db(SND_fn_rDecibelFromAmplitude(R(0.5))), -6.02, 0.05);
  EXPECT_EQ(SND_fn_rDecibelFromAmplitude(0), SND_C_MinVolume);
  EXPECT_EQ(SND_fn_rDecibelFromAmplitude(SND_C_One), 0);

  // Interpolation: equal ends give the end; the ends of a fade are its ends.
  EXPECT_EQ(SND_fn_rVolumeInterpolation(R(0.3), 0, R(-10), R(-10)), R(-10));
  EXPECT_NEAR(Db(SND_fn_rVolumeInterpolation(SND_C_One, 0, SND_C_MinVolume, 0)), 0.0, 0.05);
  EXPECT_NEAR(Db(SND_fn_rVolumeInterpolation(0, 0, 0, SND_C_MinVolume)), 0.0, 0.05);
  // A fade down to silence ends at -42.14 dB, the value curve 0 has at position 0, not at the
  // minimum volume asked for.
  EXPECT_NEAR(Db(SND_fn_rVolumeInterpolation(SND_C_One, 0, 0, SND_C_MinVolume)), -42.14, 0.3);
}

TEST(SndArithmetic, DistanceRollOff) {
  SND_fn_vResetArithmeticSnd();
  const SndReal off = SND_C_RollOffOff;
  struct Case {
    SND_tdst_RollOff r;
    double distance;
    double dB;
    double tolerance;
  };
  // The fields are saturation, limit, transit and inaudible distance. Up to saturation the level
  // is 0 dB, then it falls as 20 log10(saturation / distance): 2.0 gives -6.02 dB. A limit of 5
  // stops the fall there, so 50 still gives 20 log10(1/5) = -13.98 dB. At 300 the expected value
  // comes from a straight line, about -49.69 dB.
  const Case cases[] = {
      {{R(1), off, off, off}, 0.5, 0.0, 0.0},
      {{R(1), off, off, off}, 1.0, 0.0, 0.02},
      {{R(1), off, off, off}, 2.0, -6.02, 0.15},
      {{R(1), off, off, off}, 10.0, -20.0, 0.15},
      {{R(1), off, R(10), R(20)}, 20.0, -96.0, 0.0},
      {{R(1), off, R(10), R(20)}, 25.0, -96.0, 0.0},
      {{R(1), R(5), off, off}, 50.0, -13.98, 0.25},
      {{R(1), off, off, off}, 300.0, -0.034759521484375 * 300 - 39.26689147949219, 0.01},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Db(SND_fn_rDistanceToVolumeEx(R(c.distance), &c.r)), c.dB, c.tolerance) << c.distance;
  // Between transit and inaudible the level falls toward silence.
  SND_tdst_RollOff t = {R(1), off, R(10), R(20)};
  SndReal at10 = SND_fn_rDistanceToVolumeEx(R(10), &t), at15 = SND_fn_rDistanceToVolumeEx(R(15), &t),
          at19 = SND_fn_rDistanceToVolumeEx(R(19.9), &t);
  EXPECT_NEAR(Db(at10), -20.0, 0.3);
  EXPECT_LT(at15, at10);
  EXPECT_LT(at19, at15);

  // The default roll-off: DistSatur 0.5; -2 fields take the defaults.
  SND_tdst_RollOff d;
  SND_fn_vGetDefaultRollOff(&d);
  EXPECT_EQ(d.r_DistSatur, 0x8000);
  EXPECT_EQ(SND_fn_rDistanceToVolume(R(1)), SND_fn_rDistanceToVolumeEx(R(1), &d));
  // Fields marked as default keep the default values, so DistSatur stays 0.5. The requested limit
  // of 0.25 would lie inside it and is turned off.
  SND_tdst_RollOff req = {SND_C_RollOffDefault, R(0.25), SND_C_RollOffDefault, SND_C_RollOffDefault};
  SND_fn_vSetDefaultRollOff(&req);
  SND_fn_vGetDefaultRollOff(&d);
  EXPECT_EQ(d.r_DistSatur, 0x8000);
  EXPECT_EQ(d.r_Limit, off);  // below DistSatur
  EXPECT_EQ(d.r_Transit, off);
  EXPECT_EQ(d.r_Inaudible, off);
  SND_fn_vResetArithmeticSnd();
}

// Before any project or reset sets one, the default roll-off is DistSatur
// 0.5 with every other distance off. Earlier tests of this process change
// it, so it is read in a fresh run of the program.
TEST(SndArithmetic, TheProgramStartsWithTheDefaultRollOff) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // In this style the child process starts the program again and runs just this test, so it does
  // not inherit the state that earlier tests changed. The previous style is put back afterwards
  // for other death tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code: 0 when the default matches, 1 when it does not.
  EXPECT_EXIT(
      {
        SND_tdst_RollOff d;
        SND_fn_vGetDefaultRollOff(&d);
        const bool off = d.r_Limit == SND_C_RollOffOff && d.r_Transit == SND_C_RollOffOff &&
                         d.r_Inaudible == SND_C_RollOffOff;
        std::exit(d.r_DistSatur == 0x8000 && off ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(SndArithmetic, DopplerAndPan) {
  SND_fn_vResetArithmeticSnd();
  SND_fn_vSetDopplerFactor(R(2.0));
  EXPECT_EQ(SND_fn_lGetSoundSpeed(), 150);
  EXPECT_EQ(SND_fn_rGetDopplerFactor(), R(2.0));
  SND_fn_vSetDopplerFactor(0);
  EXPECT_EQ(SND_fn_rGetDopplerFactor(), 0);
  // The source sits at +100 on x and moves at -30, so toward a listener at the origin.
  SND_tdst_Vector zero = {0, 0, 0}, far = {R(100), 0, 0}, toward = {R(-30), 0, 0};
  EXPECT_EQ(SND_fn_rDopplerPitch(&far, &toward, &zero, &zero), SND_C_One);  // doppler off
  SND_fn_vSetDopplerFactor(SND_C_One);
  EXPECT_GT(SND_fn_rDopplerPitch(&far, &toward, &zero, &zero), SND_C_One);  // approaching: higher
  // Source and listener coincide, so there is no direction to measure the speed along and the
  // pitch stays 1.0.
  EXPECT_EQ(SND_fn_rDopplerPitch(&zero, &toward, &zero, &zero), SND_C_One);  // no distance
  SND_fn_vResetArithmeticSnd();

  SND_tdst_Vector axis = {SND_C_One, 0, 0};
  SND_tdst_Vector along = {R(10), 0, 0}, against = {R(-10), 0, 0}, ahead = {0, R(10), 0};
  // Pan runs from 0 against the axis to 128 along it. A source at the listener or at right angles
  // to the axis gets the centre, 64.
  EXPECT_EQ(SND_fn_ucPositionToPan(&along, &zero, nullptr, &axis), 128);
  EXPECT_EQ(SND_fn_ucPositionToPan(&against, &zero, nullptr, &axis), 0);
  EXPECT_EQ(SND_fn_ucPositionToPan(&zero, &zero, nullptr, &axis), 64);
  EXPECT_EQ(SND_fn_ucPositionToPan(&ahead, &zero, nullptr, &axis), 64);
  EXPECT_EQ(SND_fn_ucPositionToDolby(&along, &zero, &axis), 0);
  EXPECT_EQ(SND_fn_ucPositionToDolby(&against, &zero, &axis), 128);

  SndReal l = 0, r = 0;
  SND_fn_vVolPanToVolLR(R(-10), 64, 0, &l, &r);
  EXPECT_EQ(l, R(-10));
  EXPECT_EQ(r, R(-10));
  SND_fn_vVolPanToVolLR(R(-10), 128, 0, &l, &r);
  EXPECT_EQ(r, R(-10));
  EXPECT_EQ(l, SND_C_MinVolume);
  // Pan 32 is half of the centre value 64, so the right side loses 6.02 dB from -10 while the left
  // keeps the full volume.
  SND_fn_vVolPanToVolLR(R(-10), 32, 0, &l, &r);
  EXPECT_NEAR(Db(r), -16.02, 0.01);
  EXPECT_EQ(l, R(-10));
}

TEST(SndArithmetic, SurroundAngles) {
  struct Case {
    i32 previous, angle, want;
  };
  // Angles live on a range of 720 degrees, and the result is whichever of angle and angle + 360
  // lies nearer to the previous one, going round the end if shorter. From 10, an angle of 350
  // becomes 710, only 20 away. On a tie, as from 100 to 280, the plain angle wins.
  const Case cases[] = {{710, 10, 10}, {10, 350, 710}, {0, 90, 90}, {100, 280, 280}, {100, 279, 279},
                        {400, 40, 400}, {0, 180, 180}};
  for (const Case& c : cases) EXPECT_EQ(SND_fn_lSoundAngleToDolbyAngle(c.previous, c.angle), c.want);
  EXPECT_NEAR(SND_fn_fGetDolbyLtCoef(0), 0.7071f, 1e-4);
  EXPECT_NEAR(SND_fn_fGetDolbyRtCoef(90), 1.0f, 1e-4);
  EXPECT_FLOAT_EQ(SND_fn_fGetDolbyLtCoef(400), -SND_fn_fGetDolbyLtCoef(40));
  EXPECT_FLOAT_EQ(SND_fn_fGetDolbyRtCoef(400), -SND_fn_fGetDolbyRtCoef(40));
  // Without this the sign checks above would also hold for coefficients of zero.
  EXPECT_NE(SND_fn_fGetDolbyRtCoef(40), 0.0f);
}

TEST(SndCapabilities, WaveOutFlagsAndPlatform) {
  SND_tdst_WaveFormat f = {1, 2, 44100, 176400, 4, 16, 0};
  EXPECT_EQ(SND_fn_ulWaveOutFormatFlag(&f), 2048u);
  EXPECT_EQ(SND_fn_bTestSnd_WinMM(&f), 1);
  f = {1, 1, 8000, 8000, 1, 8, 0};
  EXPECT_EQ(SND_fn_ulWaveOutFormatFlag(&f), 1u);
  // Bytes per second and block size are left at 0; the flag does not depend on them.
  f = {1, 2, 22050, 0, 0, 8, 0};
  EXPECT_EQ(SND_fn_ulWaveOutFormatFlag(&f), 0x20u);
  // One bit per rate group (11025, 22050, 44100) and channels/bits pair,
  // the groups split right at their top rate.
  struct Case {
    u16 channels;
    u32 rate;
    u16 bits;
    u32 flag;
  } cases[] = {{1, 11025, 8, 0x1},    {2, 11025, 8, 0x2},    {1, 11025, 16, 0x4},   {2, 11025, 16, 0x8},
               {1, 11026, 8, 0x10},   {1, 22050, 16, 0x40},  {2, 22050, 16, 0x80},  {1, 22051, 8, 0x100},
               {2, 44100, 8, 0x200},  {1, 44100, 16, 0x400}, {1, 44100, 12, 0},     {3, 22050, 8, 0}};
  // The bit number is 4 times the rate group, plus 2 for 16 bits, plus 1 for stereo. 22050 Hz
  // 16-bit stereo is 4 + 2 + 1 = 7, which is 0x80. Other bit depths or channel counts give 0.
  for (const Case& c : cases) {
    f = {1, c.channels, c.rate, 0, 0, c.bits, 0};
    EXPECT_EQ(SND_fn_ulWaveOutFormatFlag(&f), c.flag) << c.channels << " " << c.rate << " " << c.bits;
  }
  f = {1, 3, 44100, 0, 0, 16, 0};
  EXPECT_EQ(SND_fn_bTestSnd_WinMM(&f), 0);
  EXPECT_EQ(SND_fn_bTestSnd_Win32(), 1);
  EXPECT_EQ(SND_fn_bTestSnd_WinNT4(), 0);
  EXPECT_EQ(SND_fn_bTestSnd_Pentium(), 1);
  EXPECT_EQ(SND_fn_bTestSnd_MMX(), 1);
  EXPECT_EQ(SND_Is_SSE_Supported(), 1);
}

}  // namespace

}  // namespace real_test

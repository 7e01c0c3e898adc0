/*
 * Does the sound engine's arithmetic on signed 16.16 integers and turns geometry into playback
 * values: distance into decibels, relative speed into pitch, direction into pan or surround angle.
 * Logarithms and trigonometry are confined to tables built on first use, which the conversions
 * then index. Volumes travel as decibels and become linear gain only where they are blended, after
 * which they are turned back. The module's settings are the default roll-off and the sound speed;
 * they persist between calls until a setter or the reset changes them.
 */
#include "sound/snd/snd_real.h"

#include <cmath>
#include <cstdlib>

#include "platform/crt.h"
#include "sound/snd/snd_thread.h"

namespace {

// x86 conversion of an out-of-range float: the "integer indefinite" value.
SndReal TruncToReal(double v) {
  // The cast drops the fraction, so the open bounds admit exactly the values that still fit:
  // -2147483648.5 becomes -2147483648. The test is written negated so that NaN, which fails both
  // comparisons, also takes the indefinite value.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return static_cast<SndReal>(0x80000000u);
  return static_cast<SndReal>(v);
}

constexpr SndReal kDbStep = 48130;  // 0.7344 dB, one segment of the gain table
constexpr i32 kSegments = 128;

struct Tables {
  SndReal gain[kSegments];              // gain at -k x 0.7344 dB
  SndReal curve[12][kSegments];         // fade curves, dB
  SndReal law[4][kSegments];            // -20 log10(r) over four decades of r
  SndReal pan[129];                     // 20 log10(min(i, 64) / 64)
  float lt[360];
  float rt[360];

  Tables() {
    for (i32 k = 0; k < kSegments; ++k) gain[k] = SND_RealFromDouble(std::pow(10.0, -(k * kDbStep / 65536.0) / 20.0));
    auto db = [](double g) -> SndReal {
      // log10 has no finite value at 0, so a zero gain goes straight to the -96 dB floor.
      if (g <= 0.0) return SND_C_MinVolume;
      double v = 20.0 * std::log10(g);
      return v < -96.0 ? SND_C_MinVolume : SND_RealFromDouble(v);
    };
    const double exps[8] = {1.0, 0.0, 1.5, 2.0, 3.0, 0.5, 0.665, 0.831};
    for (i32 k = 0; k < kSegments; ++k) {
      // x is the start of the step and x1 its end. Curves built on x begin at exact silence (k = 0
      // gives gain 0); those built on x1 end at exactly 0 dB (k = 127 gives gain 1).
      double x = k / 128.0, x1 = (k + 1) / 128.0;
      curve[0][k] = db(x1);
      // A straight line in decibels instead of gain: -95.25 dB at k = 0, rising 0.75 dB a step to
      // 0 dB at k = 127.
      curve[1][k] = SND_RealFromDouble(-96.0 + 0.75 * (k + 1));
      curve[2][k] = db(std::pow(x, exps[2]));
      curve[3][k] = db(std::pow(x, exps[3]));
      curve[4][k] = db(std::pow(x1, exps[4]));
      for (i32 c = 5; c < 8; ++c) curve[c][k] = db(std::pow(x, exps[c]));
    }
    // The S-shaped and shelved curves: gains interpolated between their
    // fixed points.
    struct Anchor {
      i32 k;
      double dB;
    };
    const Anchor shapes[4][5] = {
        {{0, -96.0}, {16, -28.55}, {64, -5.91}, {96, -1.12}, {127, -0.01}},
        {{0, -96.0}, {16, -34.04}, {64, -5.88}, {96, -0.77}, {127, 0.0}},
        {{0, -96.0}, {16, -10.78}, {64, -6.02}, {96, -5.00}, {127, -0.20}},
        {{0, -96.0}, {16, -8.37}, {64, -6.02}, {96, -5.75}, {127, -0.34}},
    };
    for (i32 s = 0; s < 4; ++s) {
      for (i32 a = 0; a < 4; ++a) {
        const Anchor& lo = shapes[s][a];
        const Anchor& hi = shapes[s][a + 1];
        // A -96 dB anchor counts as gain 0, so the first stretch rises linearly from true silence.
        // In the first shape k = 8 lies halfway to -28.55 dB, which gives half that gain, about
        // -34.57 dB.
        double glo = lo.dB <= -96.0 ? 0.0 : std::pow(10.0, lo.dB / 20.0);
        double ghi = std::pow(10.0, hi.dB / 20.0);
        for (i32 k = lo.k; k <= hi.k; ++k) {
          double g = glo + (ghi - glo) * (k - lo.k) / (hi.k - lo.k);
          // Anchors are stored from their decibel figures, not through the gain round trip.
          // Neighbouring stretches share an anchor and write the same value to it.
          curve[8 + s][k] = (k == lo.k) ? (lo.dB <= -96.0 ? SND_C_MinVolume : SND_RealFromDouble(lo.dB))
                                         : (k == hi.k ? SND_RealFromDouble(hi.dB) : db(g));
        }
      }
    }
    for (i32 s = 0; s < 4; ++s) {
      // Each row covers a factor of 10^0.6 in r (about 3.98), which is 12 dB, so the four rows
      // reach from 0 to -48 dB.
      double start = std::pow(10.0, 0.6 * s), width = std::pow(10.0, 0.6 * (s + 1)) - start;
      for (i32 i = 0; i < kSegments; ++i) law[s][i] = SND_RealFromDouble(-20.0 * std::log10(start + i * width / 128.0));
    }
    // Silence for the far side: log10(0) is not finite, so a figure below the -96 dB floor stands
    // in and the clamp after the addition brings it back to -96.
    pan[0] = SND_RealFromDouble(-100.0);
    for (i32 i = 1; i <= 128; ++i) pan[i] = SND_RealFromDouble(20.0 * std::log10((i < 64 ? i : 64) / 64.0));
    for (i32 a = 0; a < 360; ++a) {
      // Half angles give cos and sin a period of 720 degrees. Angle 0 feeds both channels 0.7071,
      // 90 only the right, and 180 both at equal strength with opposite signs; the squares always
      // add up to 1.
      double r = (a + 90) / 2.0 * 3.14159265358979323846 / 180.0;
      lt[a] = static_cast<float>(std::cos(r));
      rt[a] = static_cast<float>(std::sin(r));
    }
  }
};

const Tables& T() {
  // Constructed on the first call, so use during another file's static initialisation also finds
  // the tables filled.
  static const Tables tables;
  return tables;
}

// Start of each decade of the roll-off law and its index scale (128 / width),
// both as reals.
struct LawSegment {
  SndReal start;
  SndReal scale;
};
const LawSegment* LawSegments() {
  // Five entries for four table rows: the start of the fifth, 10^2.4 or about 251.19, marks where
  // InverseDistanceLaw leaves the tables.
  static LawSegment seg[5];
  static bool made = false;
  if (!made) {
    for (i32 s = 0; s < 5; ++s) {
      double start = std::pow(10.0, 0.6 * s);
      double width = std::pow(10.0, 0.6 * (s + 1)) - start;
      seg[s] = {SND_RealFromDouble(start), SND_RealFromDouble(128.0 / width)};
    }
    made = true;
  }
  return seg;
}

SND_tdst_RollOff g_DefaultRollOff = {0x8000, -1, -1, -1};
i32 g_SoundSpeed = 300;

SndReal Clamp96(SndReal v) { return v < SND_C_MinVolume ? SND_C_MinVolume : v; }

// -20 log10(r) for r >= 1.0 (r a real).
SndReal InverseDistanceLaw(SndReal r) {
  const LawSegment* seg = LawSegments();
  // At r = 251.19 the line gives about -48.0 dB, meeting the end of the last row. It falls 0.035
  // dB per unit of r and is not clamped, so results drop below -96 dB once r passes about 1632.
  if (r > seg[4].start) {
    // The straight line past 10^2.4.
    return SND_fn_rMulRealRealSnd(-2278, r) - 2573395;
  }
  i32 s = 0;
  while (s < 3 && r >= seg[s + 1].start) ++s;
  // Example: r = 2.0 lies in row 0, whose scale is 128 / 2.981 = 42.94, so idx is 42 and the entry
  // is about -5.93 dB against an exact -6.02.
  i32 idx = SND_fn_rMulRealRealSnd(seg[s].scale, r - seg[s].start) >> 16;
  // r below 1.0 gives a negative index and so reads 0 dB; r at the very end of the last row would
  // give 128 and is held at 127.
  if (idx < 0) idx = 0;
  if (idx > kSegments - 1) idx = kSegments - 1;
  return T().law[s][idx];
}

SndReal LawAt(SndReal d, SndReal distSatur) {
  // The saturation distance is the divisor below, so zero or a negative value is reported and
  // treated as silence.
  if (distSatur < 1) {
    SND_fn_vDisplayError(30, "\nDistSatur must be greater than 0.\n)");
    return SND_C_MinVolume;
  }
  SndReal r = SND_fn_rDivRealRealSnd(d, distSatur);
  return InverseDistanceLaw(r);
}

// Approximates a length without a root: the larger part plus half the smaller, first for x and y,
// then with z. (3.0, 4.0, 0) gives 5.5 instead of 5.0. The 64-bit operands keep the absolute value
// of the lowest i32 and the sums from overflowing.
SndReal PseudoNorm(i64 x, i64 y, i64 z) {
  x = std::llabs(x), y = std::llabs(y), z = std::llabs(z);
  i64 hi = x > y ? x : y, lo = x > y ? y : x;
  i64 m = hi + (lo >> 1);
  hi = m > z ? m : z, lo = m > z ? z : m;
  return static_cast<SndReal>(hi + (lo >> 1));
}

}  // namespace

SndReal SND_RealFromDouble(double v) { return TruncToReal(v * 65536.0); }

extern "C" {

SndReal SND_fn_rMulRealRealSnd(SndReal a, SndReal b) {
  // Multiplying magnitudes and restoring the sign afterwards rounds toward zero; shifting a
  // negative product would round down. Only the low 32 bits of the result are kept.
  u64 ma = a < 0 ? 0u - static_cast<u64>(static_cast<i64>(a)) : static_cast<u64>(a);
  u64 mb = b < 0 ? 0u - static_cast<u64>(static_cast<i64>(b)) : static_cast<u64>(b);
  u32 m = static_cast<u32>((ma * mb) >> 16);
  return static_cast<SndReal>(((a < 0) != (b < 0)) ? 0u - m : m);
}

SndReal SND_fn_rMulRealRealQuickSnd(SndReal a, SndReal b) {
  // Each factor loses its low eight bits before the product, so 1.0 x 1.0 is 256 x 256 = 0x10000,
  // while a positive factor below 1/256 counts as 0.
  return static_cast<SndReal>(static_cast<u32>((a >> 8) * (b >> 8)));
}

SndReal SND_fn_rDivRealRealSnd(SndReal a, SndReal b) {
  double q = static_cast<double>(a) / static_cast<double>(b);
  // A zero divisor yields the same value as a quotient too large for a real, so callers see one
  // overflow result.
  if (b == 0) return static_cast<SndReal>(0x80000000u);
  return TruncToReal(q * 65536.0);
}

SndReal SND_fn_rDivRealRealQuickSnd(SndReal a, SndReal b) {
  const i64 la = a, lb = b;
  const i64 aa = std::llabs(la), ab = std::llabs(lb);
  // A zero divisor, or a shifted divisor that loses everything (|b| < 256),
  // takes the exact division.
  if (b == 0) return SND_fn_rDivRealRealSnd(a, b);
  // The scaling by 65536 is split between dividend and divisor according to the dividend's size.
  // Below 0.5 it goes entirely to the dividend and no divisor bits are lost.
  if (aa < 0x8000) return static_cast<SndReal>(static_cast<u32>((la * 65536) / lb));
  if (aa < 0x800000) {
    if (ab < 256) return SND_fn_rDivRealRealSnd(a, b);
    return static_cast<SndReal>(static_cast<u32>((la * 256) / (lb >> 8)));
  }
  // For a dividend of at least 128.0 and a divisor of at most 0.5, only the whole part of the
  // quotient survives.
  if (ab <= 0x8000) return static_cast<SndReal>(static_cast<u32>(static_cast<u64>(la / lb) << 16));
  // Example: 200.0 / 3.0 is 13107200 / 768 = 17066, shifted left by 8 to about 66.664; the
  // quotient keeps eight fraction bits.
  return static_cast<SndReal>(static_cast<u32>(static_cast<u64>(la / (lb >> 8)) << 8));
}

// Negated as unsigned, so 0x80000000, which has no positive counterpart, comes back unchanged and
// still negative.
SndReal SND_fn_rAbsRealSnd(SndReal a) { return a < 0 ? static_cast<SndReal>(0u - static_cast<u32>(a)) : a; }

void SND_fn_vSndRealTwinToSndReal(SndRealTwin twin, SndReal* a, SndReal* b) {
  if (a) *a = static_cast<SndReal>(static_cast<u32>(static_cast<i32>(static_cast<i16>(twin >> 16))) << 8);
  if (b) *b = static_cast<SndReal>(static_cast<u32>(static_cast<i32>(static_cast<i16>(twin & 0xFFFF))) << 8);
}

SndRealTwin SND_fn_rtSndRealToSndRealTwin(SndReal a, SndReal b) {
  // Each half keeps bits 8 to 23 of its real: 1.5 becomes 0x0180. Values outside -128 to just
  // under 128 lose their upper bits.
  return (static_cast<u32>(a >> 8) << 16) | (static_cast<u32>(b >> 8) & 0xFFFF);
}

SndReal SND_fn_rNormeVectorSnd(const SND_tdst_Vector* v) {
  i32 x = v->x >> 8, y = v->y >> 8, z = v->z >> 8;
  // This is the squared length, with no root taken: (3.0, 4.0, 0) gives 25.0. Compare it with
  // squared distances only.
  return static_cast<SndReal>(static_cast<u32>(x * x) + static_cast<u32>(y * y) + static_cast<u32>(z * z));
}

SndReal SND_fn_rPseudoNormeVectorSnd(const SND_tdst_Vector* v) { return PseudoNorm(v->x, v->y, v->z); }

SndReal SND_fn_rPseudoNormeRealSnd(SndReal x, SndReal y, SndReal z) { return PseudoNorm(x, y, z); }

SndReal SND_fn_rScalaireVectorSnd(const SND_tdst_Vector* a, const SND_tdst_Vector* b) {
  return static_cast<SndReal>(static_cast<u32>(SND_fn_rMulRealRealSnd(a->x, b->x)) +
                              static_cast<u32>(SND_fn_rMulRealRealSnd(a->y, b->y)) +
                              static_cast<u32>(SND_fn_rMulRealRealSnd(a->z, b->z)));
}

SndReal SND_fn_rPseudoScalaireNormeVectorSnd(const SND_tdst_Vector* a, const SND_tdst_Vector* b) {
  return static_cast<SndReal>(static_cast<u32>(SND_fn_rMulRealRealQuickSnd(a->x, b->x)) +
                              static_cast<u32>(SND_fn_rMulRealRealQuickSnd(a->y, b->y)) +
                              static_cast<u32>(SND_fn_rMulRealRealQuickSnd(a->z, b->z)));
}

void SND_fn_vProduitVectorSnd(const SND_tdst_Vector* a, const SND_tdst_Vector* b, SND_tdst_Vector* out) {
  // Built in a local so that out may be the same vector as a or b.
  SND_tdst_Vector r;
  r.x = SND_fn_rMulRealRealSnd(a->y, b->z) - SND_fn_rMulRealRealSnd(a->z, b->y);
  r.y = SND_fn_rMulRealRealSnd(a->z, b->x) - SND_fn_rMulRealRealSnd(a->x, b->z);
  r.z = SND_fn_rMulRealRealSnd(a->x, b->y) - SND_fn_rMulRealRealSnd(a->y, b->x);
  *out = r;
}

void SND_fn_vSetDefaultRollOff(const SND_tdst_RollOff* rollOff) {
  if (!rollOff) return;
  // Every -2 is resolved before the copy is stored, so the stored default never holds one and
  // SND_fn_rDistanceToVolumeEx can take its fields as they are. A limit nearer than the saturation
  // distance is switched off.
  SND_tdst_RollOff r = *rollOff;
  if (r.r_DistSatur == SND_C_RollOffDefault) r.r_DistSatur = 0x8000;
  if (r.r_Limit == SND_C_RollOffDefault || (r.r_Limit != SND_C_RollOffOff && r.r_Limit < r.r_DistSatur))
    r.r_Limit = SND_C_RollOffOff;
  if (r.r_Transit == SND_C_RollOffDefault) r.r_Transit = SND_C_RollOffOff;
  if (r.r_Inaudible == SND_C_RollOffDefault) r.r_Inaudible = SND_C_RollOffOff;
  g_DefaultRollOff = r;
}

void SND_fn_vGetDefaultRollOff(SND_tdst_RollOff* out) {
  if (out) *out = g_DefaultRollOff;
}

SndReal SND_fn_rDistanceToVolume(SndReal distance) { return SND_fn_rDistanceToVolumeEx(distance, &g_DefaultRollOff); }

SndReal SND_fn_rDistanceToVolumeEx(SndReal d, const SND_tdst_RollOff* rollOff) {
  SND_tdst_RollOff r = rollOff ? *rollOff : g_DefaultRollOff;
  if (r.r_DistSatur == SND_C_RollOffDefault) r.r_DistSatur = g_DefaultRollOff.r_DistSatur;
  if (r.r_Limit == SND_C_RollOffDefault) r.r_Limit = g_DefaultRollOff.r_Limit;
  if (r.r_Transit == SND_C_RollOffDefault) r.r_Transit = g_DefaultRollOff.r_Transit;
  if (r.r_Inaudible == SND_C_RollOffDefault) r.r_Inaudible = g_DefaultRollOff.r_Inaudible;

  // The limit caps the distance before anything else, so the volume stops falling there; a limit
  // short of the inaudible distance keeps the sound from reaching silence.
  if (r.r_Limit != SND_C_RollOffOff && d > r.r_Limit) d = r.r_Limit;
  if (d < r.r_DistSatur) return 0;
  if (r.r_Transit == SND_C_RollOffOff || r.r_Inaudible == SND_C_RollOffOff || d < r.r_Transit)
    return LawAt(d, r.r_DistSatur);
  if (d >= r.r_Inaudible) return SND_C_MinVolume;
  // Between transit and inaudible the gain falls linearly to 0.
  i32 g128 = SND_fn_lAmplitudeFromDecibelBits(LawAt(r.r_Transit, r.r_DistSatur), 8);
  // Example with saturation 1.0, transit 10.0 and inaudible 20.0: the law gives about -19.93 dB at
  // transit, gain 12 of 128, or 0.094 as a real. At 15.0 half of that remains, which curve 0 turns
  // into about -25.2 dB.
  SndReal gt = static_cast<SndReal>(g128 << 9);
  SndReal g = SND_fn_rDivRealRealSnd(d - r.r_Transit, r.r_Inaudible - r.r_Transit);
  return SND_fn_rFadeCurve(SND_fn_rMulRealRealSnd(SND_C_One - g, gt), 0);
}

void SND_fn_vSetDopplerFactor(SndReal factor) {
  // The speed is a whole number: factor 1.0 gives 300, 2.0 gives 150. Zero switches doppler off,
  // as does a factor above 300.0, whose speed truncates to 0.
  g_SoundSpeed = factor == 0 ? 0 : static_cast<i32>(TruncToReal(300.0 / SND_RealToDouble(factor)));
}

SndReal SND_fn_rGetDopplerFactor() {
  if (g_SoundSpeed == 0) return 0;
  return SND_RealFromDouble(300.0 / g_SoundSpeed);
}

SndReal SND_fn_rDopplerPitch(const SND_tdst_Vector* sourcePos, const SND_tdst_Vector* sourceSpeed,
                             const SND_tdst_Vector* listenerPos, const SND_tdst_Vector* listenerSpeed) {
  if (g_SoundSpeed == 0) return SND_C_One;
  // Offsets are scaled down by 256 to keep the products below in range; the scale appears in both
  // terms of the ratio and cancels out.
  SND_tdst_Vector d = {(sourcePos->x - listenerPos->x) >> 8, (sourcePos->y - listenerPos->y) >> 8,
                       (sourcePos->z - listenerPos->z) >> 8};
  SndReal l = SND_fn_rPseudoNormeVectorSnd(&d);
  // No pitch change when the two are practically at one point, or more than 16384 units apart.
  if (l == 0 || l > 0x400000) return SND_C_One;
  i32 c = static_cast<i32>(static_cast<u32>(g_SoundSpeed) * static_cast<u32>(l));
  SndReal vs = SND_fn_rScalaireVectorSnd(sourceSpeed, &d);
  SndReal vl = SND_fn_rScalaireVectorSnd(listenerSpeed, &d);
  // Both sides carry the factor l, so the comparison is between speeds along the line and the
  // speed of sound. It also keeps the divisor positive. A source receding at 30 from a still
  // listener gives (300 - 30) / 300 = 0.9.
  if (vs < c && vl < c) return SND_fn_rDivRealRealSnd(c - vs, c - vl);
  return SND_C_One;
}

u8 SND_fn_ucPositionToPan(const SND_tdst_Vector* source, const SND_tdst_Vector* listener,
                          const SND_tdst_Vector*, const SND_tdst_Vector* axis) {
  SND_tdst_Vector d = {source->x - listener->x, source->y - listener->y, source->z - listener->z};
  SndReal a = SND_fn_rPseudoNormeVectorSnd(&d);
  SndReal b = SND_fn_rPseudoScalaireNormeVectorSnd(&d, axis);
  i32 q = static_cast<i32>((2 * static_cast<i64>(a)) / 256);
  if (q == 0) return 64;
  if (b <= -a) return 0;
  if (b >= a) return 128;
  // Works out 64 + 64 x b / a, for an axis of length 1.0. With b half of a the result is 96. The
  // approximate length tends to exceed the true one, which draws diagonal directions slightly
  // toward the centre.
  i32 p = ((b / 256) * 128) / q + 64;
  return static_cast<u8>(p < 0 ? 0 : (p > 128 ? 128 : p));
}

u8 SND_fn_ucPositionToDolby(const SND_tdst_Vector* source, const SND_tdst_Vector* listener,
                            const SND_tdst_Vector* axis) {
  SND_tdst_Vector d = {source->x - listener->x, source->y - listener->y, source->z - listener->z};
  SndReal a = SND_fn_rPseudoNormeVectorSnd(&d);
  SndReal b = SND_fn_rPseudoScalaireNormeVectorSnd(&d, axis);
  i32 q = static_cast<i32>((2 * static_cast<i64>(a)) / 256);
  if (q == 0) return 64;
  if (b <= -a) return 128;
  if (b >= a) return 0;
  // The mirror image of the pan: a source along the axis gives 0, one against it 128, and b at
  // half of a gives 32.
  i32 p = ((b / 256) * 128) / q;
  if (p > 64) return 0;
  if (p < -64) return 128;
  return static_cast<u8>(64 - p);
}

void SND_fn_vVolPanToVolLR(SndReal volume, u8 pan, i32, SndReal* left, SndReal* right) {
  if (!left || !right) return;
  // Pan 64 leaves both sides at full volume, and moving away from it only lowers the far side: at
  // 96 the right stays unchanged and the left drops by 6.02 dB.
  if (pan > 128) pan = 128;
  *right = Clamp96(volume + T().pan[pan]);
  *left = Clamp96(volume + T().pan[128 - pan]);
}

i32 SND_fn_lSoundAngleToDolbyAngle(i32 previousAngle, i32 newAngle) {
  i32 m = previousAngle % 360;
  i32 diff = newAngle - m;
  // Takes the shorter way round and lets the result run over 0..719, so the half-angle
  // coefficients move without a jump. From 350 to 10 the delta is -340 + 360 = 20 and the result
  // 370, not 10.
  i32 delta = diff % 360;
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  // An exact half turn is equally long both ways, so the sign of the raw difference picks the
  // direction.
  if (delta == 180 || delta == -180) delta = diff < 0 ? -180 : 180;
  i32 r = previousAngle + delta;
  if (r < 0) r += 720;
  else if (r >= 720) r -= 720;
  return r;
}

float SND_fn_fGetDolbyLtCoef(i32 angle) {
  // Adding 720 between the two remainders brings negative angles into 0..719. The second half turn
  // is the first with its sign flipped, so 360 entries suffice.
  angle = ((angle % 720) + 720) % 720;
  return angle < 360 ? T().lt[angle] : -T().lt[angle - 360];
}

float SND_fn_fGetDolbyRtCoef(i32 angle) {
  angle = ((angle % 720) + 720) % 720;
  return angle < 360 ? T().rt[angle] : -T().rt[angle - 360];
}

}  // extern "C"

SndReal SND_fn_rAmplitudeFromDecibel(SndReal db) {
  if (db >= 0) return SND_C_One;
  i64 down = -static_cast<i64>(db);
  i64 k = down / kDbStep;
  // From the last table entry on, about -93.3 dB, the gain is exactly 0; this also keeps k + 1
  // inside the table.
  if (k >= kSegments - 1) return 0;
  i64 frac = down % kDbStep;
  const SndReal* g = T().gain;
  // Example: -6.0 dB is 393216, so k = 8 with 8176 left over, and the gain lies 17% of the way
  // from entry 8 to entry 9, about 0.501.
  return static_cast<SndReal>(g[k] + ((g[k + 1] - g[k]) * frac) / kDbStep);
}

i32 SND_fn_lAmplitudeFromDecibelBits(SndReal db, i32 bits) {
  if (bits < 1) bits = 1;
  if (bits > 17) bits = 17;
  return SND_fn_rAmplitudeFromDecibel(db) >> (17 - bits);
}

SndReal SND_fn_rDecibelFromAmplitude(SndReal gain) {
  const SndReal* g = T().gain;
  if (gain >= g[0]) return 0;
  if (gain < g[kSegments - 1]) return SND_C_MinVolume;
  // The segment holding the gain (the table falls with k).
  i32 lo = 0, hi = kSegments - 1;
  // Holds g[lo] > gain >= g[hi] throughout; the two early returns establish it for the whole
  // table.
  while (hi - lo > 1) {
    i32 mid = (lo + hi) / 2;
    if (g[mid] > gain) lo = mid;
    else hi = mid;
  }
  i64 span = g[lo] - g[hi];
  i64 into = g[lo] - gain;
  i64 db = -(static_cast<i64>(lo) * kDbStep) - (span ? (into * kDbStep) / span : 0);
  return Clamp96(static_cast<SndReal>(db));
}

SndReal SND_fn_rFadeCurve(SndReal t, i32 curve) {
  if (curve < 0 || curve > 11) return SND_C_MinVolume;
  // Each of the 128 steps is 512 raw units wide: t = 0.5 reads entry 64. A t outside 0..1.0 is
  // held at the nearest end.
  i32 k = t >= SND_C_One ? kSegments - 1 : (t < 0 ? 0 : t >> 9);
  return T().curve[curve][k];
}

SndReal SND_fn_rVolumeInterpolation(SndReal t, i32 curve, SndReal startDb, SndReal endDb) {
  if (startDb == endDb) return endDb;
  // A falling volume reads the curve backwards, so a fade-out retraces the matching fade-in. The
  // curve's gain then blends the two end gains linearly; from 0 dB to -96 dB on curve 0, t = 0.5
  // gives about -5.9 dB.
  SndReal e = startDb < endDb ? SND_fn_rFadeCurve(t, curve) : SND_fn_rFadeCurve(SND_C_One - t, curve);
  SndReal g = SND_fn_rAmplitudeFromDecibel(e);
  SndReal gs = SND_fn_rAmplitudeFromDecibel(startDb), ge = SND_fn_rAmplitudeFromDecibel(endDb);
  SndReal r = startDb < endDb ? gs + SND_fn_rMulRealRealSnd(g, ge - gs) : ge + SND_fn_rMulRealRealSnd(g, gs - ge);
  if (r < 0) r = 0;
  if (r > SND_C_One) r = SND_C_One;
  return SND_fn_rDecibelFromAmplitude(r);
}

i32 SND_fn_lGetSoundSpeed() { return g_SoundSpeed; }

SndReal SND_fn_rRandomSnd(SndReal a) {
  SndReal unit = static_cast<SndReal>((static_cast<i64>(plat::Rand()) << 16) / plat::kRandMax);
  // The quick product leaves at most 257 distinct results, in steps of a >> 8, and a positive a
  // below 1/256 always gives 0.
  return SND_fn_rMulRealRealQuickSnd(unit, a);
}

void SND_fn_vInitRandomSnd() { plat::SRand(plat::ClockSeed()); }

void SND_fn_vResetArithmeticSnd() {
  g_DefaultRollOff = {0x8000, -1, -1, -1};
  g_SoundSpeed = 300;
}

/*
 * Turns integers into repeatable pseudo-random values by hashing, and builds two continuous curves
 * on them. The curves find the cell that x falls in, take the position inside it and blend values
 * tied to the cell's two ends. Steps from one index to the next go through unsigned arithmetic,
 * because signed overflow is undefined.
 */
#include "sound/sndi/value_noise.h"

#include <cmath>

namespace {

// The integer part of a float (toward zero), 0 for NaN and
// values outside the 32-bit range: data may hand in any float.
i32 ToInt(float f) {
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return 0;
  return static_cast<i32>(f);
}

i32 Add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }

u32 Scramble(i32 i) {
  const u32 u = static_cast<u32>(i);
  return u ^ (u << 13);
}

float Signed(i32 i) { return 1.0f - static_cast<float>(MATH_NoiseHash(Scramble(i))) / 1073741824.0f; }

// Start offset of jittered cell k.
float CellStart(i32 k, float jitter) { return jitter * (MATH_Noise01(static_cast<i32>(17u * static_cast<u32>(k))) - 0.5f); }

}  // namespace

u32 MATH_NoiseHash(u32 n) { return (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7fffffffu; }

float MATH_Noise01(i32 i) { return static_cast<float>(MATH_NoiseHash(Scramble(i))) / 2147483648.0f; }

float MATH_SmoothNoise1D(i32 i) {
  const u32 u = static_cast<u32>(i);
  return Signed(i) / 2.0f + Signed(static_cast<i32>(u - 1u)) / 4.0f + Signed(static_cast<i32>(u + 1u)) / 4.0f;
}

float MATH_ValueNoise1D(float x) {
  i32 n = ToInt(x);
  // Truncation rounds up below zero, so -2.5 gives -2 and then -3, with f = 0.5. A whole -2 gives
  // n = -3 and f = 1, which still yields the noise of -2.
  if (x < 0.0f) n = static_cast<i32>(static_cast<u32>(n) - 1u);
  const float f = x - static_cast<float>(n);
  return (1.0f - f) * MATH_SmoothNoise1D(n) + f * MATH_SmoothNoise1D(static_cast<i32>(static_cast<u32>(n) + 1u));
}

float MATH_JitteredWave(float x, float bias, float jitter, float amplitude) {
  const float fl = std::floor(x);
  const i32 n = ToInt(fl);
  i32 h = n;
  float p = x - fl;
  if (jitter != 0.0f) {
    const float d = x - fl;
    const float s0 = CellStart(n, jitter);
    const float s1 = CellStart(Add(n, 1), jitter);
    // Jitter moved the start of this cell past x, so x still belongs to the cell before. With d =
    // 0.1, s0 = 0.2 and sm = 0, p is 1.1 / 1.2.
    if (d < s0) {
      const float sm = CellStart(Add(n, -1), jitter);
      h = Add(n, -1);
      p = (d + 1.0f - sm) / (1.0f + s0 - sm);
    } else if (d > 1.0f + s1) {
      const float s2 = CellStart(Add(n, 2), jitter);
      h = Add(n, 1);
      p = (d - 1.0f - s1) / (1.0f + s2 - s1);
    } else {
      p = (d - s0) / (1.0f + s1 - s0);
    }
  }
  float v = (h & 1) ? 1.0f - p : p;
  // Both forms keep 0 and 1 in place: v = 0.5 becomes 1/3 at bias -0.5 and 2/3 at 0.5.
  if (bias < 0.0f)
    v = (bias + 1.0f) * v / (bias * v + 1.0f);
  else if (bias > 0.0f)
    v = v / (1.0f - bias + bias * v);
  const float w = v * v * (3.0f - 2.0f * v);
  if (amplitude == 0.0f) return w;
  // Neighbouring cells share the number at their common boundary (cells 2 and 3 both use o = 3),
  // so the wave has no jump there. A lifts the trough and B lowers the peak.
  const i32 odd = h & 1;
  const i32 e = Add(h, odd);
  const i32 o = Add(h, 1 - odd);
  const float A = amplitude * MATH_Noise01(static_cast<i32>(97u * static_cast<u32>(e))) * 0.5f;
  const float B = amplitude * MATH_Noise01(static_cast<i32>(97u * static_cast<u32>(o))) * 0.5f;
  return A + w * (1.0f - A - B);
}

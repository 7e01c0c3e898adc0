// Small deterministic noise functions over one 31-bit integer hash: a
// smooth one-dimensional value noise and a jittered, biased triangle wave
// whose peaks vary at random. Pure functions (no state, no seed); the wind
// sources make their gusts and wavering with them.
#pragma once
#include "platform/types.h"

// (n x (n x n x 15731 + 789221) - 771171059) AND 0x7fffffff, wrapping.
u32 MATH_NoiseHash(u32 n);
// The hash of i XOR (i << 13) over 2^31: a value in [0, 1).
float MATH_Noise01(i32 i);
// signed(i) / 2 + signed(i - 1) / 4 + signed(i + 1) / 4, where signed(k) is
// 1 - hash(k XOR (k << 13)) / 2^30, a value in (-1, 1].
float MATH_SmoothNoise1D(i32 i);
// Linear blend of the smooth noise of the two integers around x.
float MATH_ValueNoise1D(float x);
// A smooth triangle wave in [0, 1] rising over even cells and falling over
// odd ones; jitter moves the cell boundaries, bias bends the ramps and
// amplitude lowers the peaks at random.
float MATH_JitteredWave(float x, float bias, float jitter, float amplitude);

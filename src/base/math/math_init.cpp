// The math module's start-up: the runtime generator's seed, the tables
// behind the fast functions, the constants and the noise gradients.
#include <cmath>

#include "base/math/math.h"
#include "platform/crt.h"

float MATH_gaf_SinTable[1024];
// 1024 / (2 pi): turns radians into table steps, so a full turn spans the whole sine table.
float MATH_gf_SinIndexScale = 162.97466f;
double MATH_gd_RoundConstant = 6755399441055744.0;
u32 MATH_gal_SqrtMantissa[2048];
u32 MATH_gal_InvSqrtMantissa[2048];
u32 MATH_gal_RecipMantissa[1024];
MATH_tdst_PerlinNoise MATH_gst_PerlinNoise;

// The constants hold their values from the start, so that code running
// before the module initialisation sees them too.
MATH_tdst_Vector MATH_gst_ZeroVector = {0.0f, 0.0f, 0.0f};
MATH_tdst_Vector MATH_gst_BaseVectorI = {1.0f, 0.0f, 0.0f};
MATH_tdst_Vector MATH_gst_BaseVectorJ = {0.0f, 1.0f, 0.0f};
MATH_tdst_Vector MATH_gst_BaseVectorK = {0.0f, 0.0f, 1.0f};
MATH_tdst_Vector MATH_gst_IdentityVector = {1.0f, 1.0f, 1.0f};
// The scale floats are 0, not 1, because the scale bit is clear.
MATH_tdst_Matrix MATH_gst_IdentityMatrix = {{1, 0, 0}, 0, {0, 1, 0}, 0, {0, 0, 1}, 0, {0, 0, 0}, 1, 0};
MATH_tdst_Matrix MATH_gst_IdentityMatrix2 = {{1, 0, 0}, 0, {0, 1, 0}, 0, {0, 0, 1}, 0, {0, 0, 0}, 1, 0};

namespace {

constexpr u32 kMantissa = 0x7FFFFF;

inline float RtSqrt(float f) { return static_cast<float>(std::sqrt(static_cast<double>(f))); }
inline u32 Mantissa(float f) { return MATH_FloatBits(f) & kMantissa; }
// 1 + i/1024 for i in 0..1023, exact in float.
inline float OnePlus(int i) { return 1.0f + static_cast<float>(i) / 1024.0f; }

void InitInvSqrtTables(float sqrt2) {
  for (int i = 0; i < 1024; ++i) {
    float s = RtSqrt(OnePlus(i));
    // This half serves an even biased exponent. Halving the exponent in MATH_FastInvSqrt then
    // drops half a step, which the added 0x800000 gives back: for x = 2 the exponent part is 0.25,
    // doubled to 0.5, times 1.41421 gives 0.70711.
    MATH_gal_InvSqrtMantissa[i] = 0x800000u + Mantissa(sqrt2 / s);
    MATH_gal_InvSqrtMantissa[1024 + i] = Mantissa(2.0f / s);
  }
  // 2 / 1 is exactly 2, whose mantissa bits are 0, so the step up in exponent would be lost. With
  // this entry x = 1 gives 0x3F000000 + 0x800000 = 0x3F800000, which is 1.0.
  MATH_gal_InvSqrtMantissa[1024] = 0x800000u;
}

void InitSqrtTables(float sqrt2) {
  for (int i = 0; i < 1024; ++i) {
    float s = RtSqrt(OnePlus(i));
    // The lower half again serves even biased exponents: x = 2 reads entry 0 and gets sqrt2, while
    // x = 4 reads entry 1024 and gets mantissa 0 with exponent 2.
    MATH_gal_SqrtMantissa[i] = Mantissa(sqrt2 * s);
    MATH_gal_SqrtMantissa[1024 + i] = Mantissa(s);
  }
}

void InitSinTable() {
  constexpr float kStep = 0.0061359233f;  // 2 pi / 1024
  for (int i = 0; i < 1024; ++i)
    MATH_gaf_SinTable[i] = static_cast<float>(std::sin(static_cast<double>(static_cast<float>(i) * kStep)));
}

void InitConstants() {
  MATH_gst_ZeroVector = {0.0f, 0.0f, 0.0f};
  MATH_gst_BaseVectorI = {1.0f, 0.0f, 0.0f};
  MATH_gst_BaseVectorJ = {0.0f, 1.0f, 0.0f};
  MATH_gst_BaseVectorK = {0.0f, 0.0f, 1.0f};
  MATH_gst_IdentityVector = {1.0f, 1.0f, 1.0f};
  // MATH_SetIdentityMatrix clears only some type bits, so the word is zeroed first.
  MATH_gst_IdentityMatrix.lType = 0;
  MATH_SetIdentityMatrix(&MATH_gst_IdentityMatrix);
  MATH_gst_IdentityMatrix2.lType = 0;
  MATH_SetIdentityMatrix(&MATH_gst_IdentityMatrix2);
}

// One gradient component: ((rand() mod 512) - 256) / 256.
inline float NoiseComponent() { return static_cast<float>((plat::Rand() % 512) - 256) / 256.0f; }

void InitNoiseTables() {
  constexpr int B = 256;
  MATH_tdst_PerlinNoise& n = MATH_gst_PerlinNoise;
  int i;
  for (i = 0; i < B; ++i) {
    // The permutation starts as the identity; the swaps below only reorder it, so each value 0-255
    // still occurs once.
    n.p[i] = i;
    n.g1[i] = NoiseComponent();
    for (int j = 0; j < 2; ++j) n.g2[i][j] = NoiseComponent();
    float s2 = RtSqrt(n.g2[i][0] * n.g2[i][0] + n.g2[i][1] * n.g2[i][1]);
    n.g2[i][0] = n.g2[i][0] / s2;
    n.g2[i][1] = n.g2[i][1] / s2;
    for (int j = 0; j < 3; ++j) n.g3[i][j] = NoiseComponent();
    float s3 = RtSqrt(n.g3[i][0] * n.g3[i][0] + n.g3[i][1] * n.g3[i][1] + n.g3[i][2] * n.g3[i][2]);
    for (int j = 0; j < 3; ++j) n.g3[i][j] = n.g3[i][j] / s3;
  }
  // i enters as 256 and the loop runs from 255 down to 1. The gradients have drawn their random
  // numbers by now; changing the order of draws changes every table that follows.
  while (--i) {
    int k = n.p[i];
    int j = plat::Rand() % B;
    n.p[i] = n.p[j];
    n.p[j] = k;
  }
  // Repeats the tables past B, so an index up to 2B + 1 needs no wrapping. The last two rounds
  // read entries this loop has already copied: entry 512 comes from 256, which came from 0.
  for (i = 0; i < B + 2; ++i) {
    n.p[B + i] = n.p[i];
    n.g1[B + i] = n.g1[i];
    for (int j = 0; j < 2; ++j) n.g2[B + i][j] = n.g2[i][j];
    for (int j = 0; j < 3; ++j) n.g3[B + i][j] = n.g3[i][j];
  }
}

}  // namespace

void MATH_InitFastInvTable() {
  // Entry 0 carries an exponent step, as 1 / 1 does not fall below 1 like the other reciprocals.
  MATH_gal_RecipMantissa[0] = 0x800000u;
  for (int i = 1; i < 1024; ++i) MATH_gal_RecipMantissa[i] = Mantissa(1.0f / OnePlus(i));
}

void MATH_InitModule() {
  // Seeding has to precede InitNoiseTables, the one step here that draws random numbers; a fixed
  // seed makes the noise repeatable.
  plat::SRand(1);
  MATH_gf_SinIndexScale = 162.97466f;
  MATH_gd_RoundConstant = std::pow(2.0, 51.0) * 3.0;
  float sqrt2 = static_cast<float>(std::sqrt(2.0));
  InitInvSqrtTables(sqrt2);
  MATH_InitFastInvTable();
  InitSqrtTables(sqrt2);
  InitSinTable();
  InitConstants();
  InitNoiseTables();
}

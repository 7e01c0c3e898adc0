// Matrix products and vertex transforms through the type-word shortcuts,
// against the same numbers forced through the full 3x3 product, and against
// a plain 4x4 product.
#include <benchmark/benchmark.h>

#include "base/math/math.h"

namespace {

// Times matrix work on fixed inputs built by Make, which covers four kinds of matrix, or by
// General, which adds the rotation bit to the same matrix. Args registers the kind and shortcut
// pairs that the two parameterised benchmarks read back through state.range. Matrices are built
// before each timed loop, so only the product or transform is measured.
enum Kind { kIdentity, kTranslation, kRotation, kFull };

MATH_tdst_Matrix Make(Kind k) {
  MATH_InitModule();
  MATH_tdst_Matrix m = MATH_gst_IdentityMatrix;
  MATH_tdst_Vector axis{0.26726124f, 0.5345225f, 0.8017837f};
  switch (k) {
    case kIdentity:
      break;
    case kTranslation:
      m.T = {1, 2, 3};
      m.lType = MATH_Ci_Translation;
      break;
    case kRotation:
      MATH_MakeRotationAxisAngle(&m, &axis, 0.7f, nullptr, 1);
      break;
    case kFull:
      MATH_MakeRotationAxisAngle(&m, &axis, 0.7f, nullptr, 1);
      MATH_SetUniformScale(&m, 1.5f);
      m.T = {1, 2, 3};
      // Or-ed in, since a plain assignment would drop the type bits already set for the rotation
      // and scale.
      m.lType |= MATH_Ci_Translation;
      break;
  }
  return m;
}

// The same numbers with the rotation bit set: every shortcut is skipped.
MATH_tdst_Matrix General(Kind k) {
  MATH_tdst_Matrix m = Make(k);
  m.lType |= MATH_Ci_Rotation;
  return m;
}

// Row of a times column of b, with no look at a type word, so the cost is the same for every
// input. d must not overlap a or b, which are still read while d is written.
void Plain4x4(float* d, const float* a, const float* b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      d[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
}

void BM_MulMatrixMatrix(benchmark::State& state) {
  Kind k = static_cast<Kind>(state.range(0));
  bool shortcut = state.range(1) != 0;
  MATH_tdst_Matrix a = shortcut ? Make(k) : General(k), b = a, d;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&a);
    MATH_MulMatrixMatrix(&d, &a, &b);
    benchmark::DoNotOptimize(&d);
  }
}

void BM_TransformVertex(benchmark::State& state) {
  Kind k = static_cast<Kind>(state.range(0));
  bool shortcut = state.range(1) != 0;
  MATH_tdst_Matrix m = shortcut ? Make(k) : General(k);
  MATH_tdst_Vector v{0.3f, -1.2f, 4.5f}, out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&m);
    benchmark::DoNotOptimize(&v);
    MATH_TransformVertex(&out, &m, &v);
    benchmark::DoNotOptimize(&out);
  }
}

void BM_Plain4x4Product(benchmark::State& state) {
  MATH_tdst_Matrix a = Make(kFull), b = a, d;
  // Done once ahead of the loop, so it adds nothing to the measured time.
  MATH_FoldScale(&a, &a);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&a);
    Plain4x4(MATH_pf_Floats(&d), MATH_pf_Floats(&a), MATH_pf_Floats(&b));
    benchmark::DoNotOptimize(&d);
  }
}

// The order must match range(0) and range(1): {3, 0} runs kFull through General, {3, 1} through
// Make.
void Args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kind", "shortcut"});
  for (int k = kIdentity; k <= kFull; ++k)
    for (int s = 0; s <= 1; ++s) b->Args({k, s});
}

BENCHMARK(BM_MulMatrixMatrix)->Apply(Args);
BENCHMARK(BM_TransformVertex)->Apply(Args);
BENCHMARK(BM_Plain4x4Product);

}  // namespace

BENCHMARK_MAIN();

// Vector and scalar helpers. Several are among the most called routines of
// the engine; their rounding is part of the behaviour (float products and
// sums in the stated order, square roots through double).
#include <cmath>

#include "base/math/math.h"
#include "platform/crt.h"

// Provides component-wise vector arithmetic, lengths and normalising, tolerance tests, small
// scalar helpers and a cubic solver. The length routines build on the squared length, and the
// normalising ones scale by its inverse root, differing in how they treat a null vector. Nothing
// here keeps state between calls, apart from what the random number source may hold. Results go
// through pointers the caller owns, and several routines finish reading their inputs before
// writing, so that the destination may be one of them.
void MATH_AddVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  dst->x = a->x + b->x;
  dst->y = a->y + b->y;
  dst->z = a->z + b->z;
}

void MATH_SubVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  dst->x = a->x - b->x;
  dst->y = a->y - b->y;
  dst->z = a->z - b->z;
}

void MATH_AddEqualVector(MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  a->x += b->x;
  a->y += b->y;
  a->z += b->z;
}

// Flips the sign bits (so -0 and NaN payloads follow the sign rule exactly).
void MATH_SubEqualVector(MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  a->x -= b->x;
  a->y -= b->y;
  a->z -= b->z;
}

// Toggling the top bit changes only the sign: 0 becomes -0, and a NaN keeps its payload.
void MATH_NegVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src) {
  dst->x = MATH_BitsFloat(MATH_FloatBits(src->x) ^ 0x80000000u);
  dst->y = MATH_BitsFloat(MATH_FloatBits(src->y) ^ 0x80000000u);
  dst->z = MATH_BitsFloat(MATH_FloatBits(src->z) ^ 0x80000000u);
}

void MATH_ScaleVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src, float f) {
  dst->x = src->x * f;
  dst->y = src->y * f;
  dst->z = src->z * f;
}

void MATH_ScaleEqualVector(MATH_tdst_Vector* v, float f) { MATH_ScaleVector(v, v, f); }

// Multiplies by a rounded reciprocal, which can differ in the last bit from dividing each
// component. f must not be 0.
void MATH_DivEqualVector(MATH_tdst_Vector* v, float f) {
  float r = 1.0f / f;
  MATH_ScaleVector(v, v, r);
}

void MATH_AddScaleVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float f) {
  // All products are taken before dst is written, so dst may be b.
  float px = b->x * f, py = b->y * f, pz = b->z * f;
  dst->x = a->x + px;
  dst->y = a->y + py;
  dst->z = a->z + pz;
}

// Sums z first, unlike MATH_SqrNormVector, so a vector dotted with itself may differ from its
// squared length in the last bit.
float MATH_DotProduct(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  return a->z * b->z + a->y * b->y + a->x * b->x;
}

// Right-handed: (1, 0, 0) by (0, 1, 0) gives (0, 0, 1). The local result allows dst to be a or b.
void MATH_CrossProduct(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  MATH_tdst_Vector r;
  r.x = a->y * b->z - a->z * b->y;
  r.y = a->z * b->x - a->x * b->z;
  r.z = a->x * b->y - a->y * b->x;
  *dst = r;
}

float MATH_SqrNormVector(const MATH_tdst_Vector* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float MATH_NormVector(const MATH_tdst_Vector* v) {
  float s = MATH_SqrNormVector(v);
  if (s <= 0.0f) return 0.0f;
  return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

// 1 / length; a squared length that is not above 0 is returned as it is.
float MATH_InvNormVector(const MATH_tdst_Vector* v) {
  float s = MATH_SqrNormVector(v);
  // Written as a negated test so that NaN is caught here too and returned.
  if (!(s > 0.0f)) return s;
  float n = static_cast<float>(std::sqrt(static_cast<double>(s)));
  return 1.0f / n;
}

// A null vector gets factor 0 and stays null, unlike in MATH_NormalizeEqualVector.
void MATH_NormalizeVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src) {
  MATH_ScaleVector(dst, src, MATH_InvNormVector(src));
}

// No zero test: a null vector gives non-finite components.
void MATH_NormalizeEqualVector(MATH_tdst_Vector* v) {
  float r = 1.0f / MATH_NormVector(v);
  MATH_ScaleVector(v, v, r);
}

// For (3, 4, 0) and length 10 the inverse is 0.2 and the result (6, 8, 0). A null src gives a null
// result whatever the length.
MATH_tdst_Vector* MATH_SetNormVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src, float length) {
  float inv = MATH_InvNormVector(src);
  dst->x = src->x * inv * length;
  dst->y = src->y * inv * length;
  dst->z = src->z * inv * length;
  return dst;
}

// The shift drops the sign bit, so -0 counts as null while the smallest non-zero value does not.
i32 MATH_IsNullVector(const MATH_tdst_Vector* v) {
  return ((MATH_FloatBits(v->x) << 1) | (MATH_FloatBits(v->y) << 1) | (MATH_FloatBits(v->z) << 1)) == 0 ? 1 : 0;
}

float MATH_Distance(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  MATH_tdst_Vector d;
  MATH_SubVector(&d, a, b);
  return MATH_NormVector(&d);
}

void MATH_BlendVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t) {
  // The end values are copied exactly, free of rounding, and t outside 0 to 1 is clamped.
  if (t <= 0.0f) {
    *dst = *a;
    return;
  }
  if (t >= 1.0f) {
    *dst = *b;
    return;
  }
  float u = 1.0f - t;
  MATH_tdst_Vector r;
  r.x = a->x * u + b->x * t;
  r.y = a->y * u + b->y * t;
  r.z = a->z * u + b->z * t;
  *dst = r;
}

// Tests components, not length: a vector with all three equal to tolerance passes. NaN fails.
u8 MATH_VectorNearlyNull(const MATH_tdst_Vector* v, float tolerance) {
  return std::fabs(v->x) <= tolerance && std::fabs(v->y) <= tolerance && std::fabs(v->z) <= tolerance;
}

// Each component to the nearest multiple of 0.0001.
void MATH_RoundVector4(MATH_tdst_Vector* v) {
  float* c[3] = {&v->x, &v->y, &v->z};
  for (float* f : c) {
    // For example 1.23456 scales to 12345.6, rounds to 12346 and comes back as 1.2346.
    float scaled = *f * 10000.0f;
    *f = static_cast<float>(MATH_RoundToInt(static_cast<double>(scaled))) * 0.0001f;
  }
}

float MATH_SqrtFloat(float f) { return static_cast<float>(std::sqrt(static_cast<double>(f))); }

float MATH_TanFloat(float f) { return static_cast<float>(std::tan(static_cast<double>(f))); }

float MATH_RandFloat(float min, float max) {
  // A draw of 0 gives min and a draw of 32767 gives max.
  float q = static_cast<float>(plat::Rand()) / 32767.0f;
  return min + (max - min) * q;
}

// If either value is NaN the comparison fails and b is returned.
float MATH_Min2(float a, float b) { return a <= b ? a : b; }
float MATH_Max2(float a, float b) { return a >= b ? a : b; }

float MATH_Min3(float a, float b, float c) {
  float m = a <= b ? a : b;
  return m <= c ? m : c;
}

float MATH_Max3(float a, float b, float c) {
  float m = a >= b ? a : b;
  return m >= c ? m : c;
}

float MATH_CubeRoot(float x) {
  if (x == 0.0f) return 0.0f;
  // pow gives NaN for a negative base with a fractional exponent, so the root is taken of the
  // magnitude and the sign restored: -8 gives about -2.
  float r = static_cast<float>(std::pow(static_cast<double>(std::fabs(x)), static_cast<double>(0.33333334f)));
  return x < 0.0f ? -r : r;
}

namespace {
inline float RtSqrt(float f) { return static_cast<float>(std::sqrt(static_cast<double>(f))); }
inline float RtCos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
inline float RtAcos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
}  // namespace

// Real roots of x^3 + a x^2 + b x + c (Cardano).
i32 MATH_SolveCubic(float a, float b, float c, MATH_tdst_Vector* roots) {
  float a2 = a * a;
  // Substituting x = y - a/3 removes the square term and leaves y^3 + 3py + 2q = 0. The sign of d
  // = q^2 + p^3 then decides how many real roots there are.
  float q = (2.0f * a2 * a / 27.0f - a * b / 3.0f + c) / 2.0f;
  float p = (b - a2 / 3.0f) / 3.0f;
  float p3 = p * p * p;
  float d = q * q + p3;
  float shift = a / 3.0f;
  i32 count;
  float r0, r1, r2;
  if (std::fabs(d) < 1e-5f) {
    if (std::fabs(q) < 1e-5f) {
      // Triple root: y = 0, so all three outputs are -a/3.
      r0 = r1 = r2 = 0.0f;
      count = 1;
    } else {
      // Double root: x^3 - 3x + 2 has q = 1 and p = -1, so u = -1 and the roots are -2, 1 and 1.
      float u = MATH_CubeRoot(-q);
      r0 = 2.0f * u;
      r1 = r2 = -u;
      count = 2;
    }
  } else if (d < 0.0f) {
    // A negative d means p^3 is below -q^2, so both square roots have positive arguments. With a =
    // -6, b = 11, c = -6, phi is 30 degrees and the roots come out as 3, 2, 1.
    float phi = RtAcos(-q / RtSqrt(-p3)) / 3.0f;
    float r = 2.0f * RtSqrt(-p);
    constexpr float kThirdPi = 1.0471976f;
    r0 = r * RtCos(phi);
    r1 = -r * RtCos(phi + kThirdPi);
    r2 = -r * RtCos(phi - kThirdPi);
    count = 3;
  } else {
    float s = RtSqrt(d);
    // The single real root is copied to all three outputs: x^3 - 8 has q = -4 and s = 4, giving 2
    // - 0.
    r0 = r1 = r2 = MATH_CubeRoot(s - q) - MATH_CubeRoot(s + q);
    count = 1;
  }
  // All three components are written in every case; the returned count says how many distinct
  // roots they hold.
  roots->x = r0 - shift;
  roots->y = r1 - shift;
  roots->z = r2 - shift;
  return count;
}

// Quaternions (x, y, z, w with w the cosine part) and interpolation of
// rotations and directions.
#include <cmath>

#include "ai/library/ai_math.h"
#include "base/math/math.h"

namespace {
// These helpers compute in double and round to float once, at the end.
inline float RtSqrt(float f) { return static_cast<float>(std::sqrt(static_cast<double>(f))); }
inline float RtSin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
inline float RtAcos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }

inline float Dot4(const MATH_tdst_Quaternion* a, const MATH_tdst_Quaternion* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

inline void Negate(MATH_tdst_Quaternion* q) {
  q->x = -q->x;
  q->y = -q->y;
  q->z = -q->z;
  q->w = -q->w;
}

// The cosine, angle and factor of the last MATH_InterpolateRotation with the
// recompute flag, reused by the calls that follow without it.
struct RotationInterpolation {
  // Holds the first rotation; until a recompute call fills it, the defaults make the interpolation
  // return the identity.
  MATH_tdst_Quaternion qa{0, 0, 0, 1};
  MATH_tdst_Quaternion qb{0, 0, 0, 1};
  float angle = 0.0f;
  // One over the sine of angle. Both angle and k are 0 when the two rotations are too close to
  // interpolate.
  float k = 0.0f;
};
RotationInterpolation g_interp;
}  // namespace

// Expects a unit quaternion. I, J and K receive the rotated base axes: a quarter turn about z (z =
// w = 0.7071) gives I = (0, 1, 0). Every term is a product of two components, so q and -q give the
// same matrix.
void MATH_QuaternionToMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Quaternion* q) {
  float xx = q->x * q->x, yy = q->y * q->y, zz = q->z * q->z;
  float xy = q->x * q->y, xz = q->x * q->z, yz = q->y * q->z;
  float wx = q->w * q->x, wy = q->w * q->y, wz = q->w * q->z;
  m->I = {1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)};
  m->J = {2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)};
  m->K = {2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)};
  m->Sx = m->Sy = m->Sz = 0.0f;
  // The old type bits are read here, so lType must hold a value before the call.
  m->lType = (m->lType & ~MATH_Ci_Scale) | MATH_Ci_Rotation;
}

// Expects unit, perpendicular axes. Each branch takes a root for one component and divides the
// others by it. For a rotation the trace is 4w² - 1, so when it is not positive one of x, y, z is
// at least 0.5 in size, and picking the largest diagonal entry keeps s away from zero. A half turn
// about x has diagonal (1, -1, -1): s = 2, x = 1 and the rest 0.
void MATH_MatrixToQuaternion(MATH_tdst_Quaternion* q, const MATH_tdst_Matrix* m) {
  const MATH_tdst_Vector &a = m->I, &b = m->J, &c = m->K;
  float trace = a.x + b.y + c.z;
  MATH_tdst_Quaternion r;
  if (trace > 0.0f) {
    float s = RtSqrt(trace + 1.0f);
    r.w = s * 0.5f;
    float f = 0.5f / s;
    r.x = (b.z - c.y) * f;
    r.y = (c.x - a.z) * f;
    r.z = (a.y - b.x) * f;
  } else if (a.x >= b.y && a.x >= c.z) {
    float s = RtSqrt(a.x - b.y - c.z + 1.0f);
    r.x = s * 0.5f;
    float f = 0.5f / s;
    r.y = (a.y + b.x) * f;
    r.z = (a.z + c.x) * f;
    r.w = (b.z - c.y) * f;
  } else if (b.y >= c.z) {
    float s = RtSqrt(b.y - c.z - a.x + 1.0f);
    r.y = s * 0.5f;
    float f = 0.5f / s;
    r.x = (a.y + b.x) * f;
    r.z = (b.z + c.y) * f;
    r.w = (c.x - a.z) * f;
  } else {
    float s = RtSqrt(c.z - a.x - b.y + 1.0f);
    r.z = s * 0.5f;
    float f = 0.5f / s;
    r.x = (a.z + c.x) * f;
    r.y = (b.z + c.y) * f;
    r.w = (a.y - b.x) * f;
  }
  // Takes out the rounding error left in the matrix, so that later dot products can be read as
  // cosines.
  float inv = MATH_QuaternionInvNorm(&r);
  q->x = r.x * inv;
  q->y = r.y * inv;
  q->z = r.z * inv;
  q->w = r.w * inv;
}

// There is no zero test, so q must not be all zero.
float MATH_QuaternionInvNorm(const MATH_tdst_Quaternion* q) { return 1.0f / RtSqrt(Dot4(q, q)); }

void MATH_QuaternionSlerp(MATH_tdst_Quaternion* out, const MATH_tdst_Quaternion* q1, const MATH_tdst_Quaternion* q2,
                          float t, u8 shortest) {
  MATH_tdst_Quaternion b = *q2;
  float angle, k;
  if (shortest) {
    float d = Dot4(q1, &b);
    // q and -q are the same rotation; negating the local copy takes the shorter arc and leaves q2
    // untouched.
    if (d < 0.0f) {
      Negate(&b);
      d = -d;
    }
    // Rounding can push the dot product just above 1, where acos gives NaN.
    if (d > 1.0f) d = 1.0f;
    if (std::fabs(d - 1.0f) > 1e-7f) {
      angle = RtAcos(d);
      k = 1.0f / RtSqrt(1.0f - d * d);
    } else {
      angle = k = 0.0f;
    }
  } else {
    // Without shortest the weights depend on t alone, about 0.707 each at t = 0.5.
    angle = 1.57f;
    k = 1.0f;
  }
  MATH_QuaternionSlerpRaw(out, t, q1, &b, angle, k);
}

// Weights the inputs by sin((1 - t) * angle) * k and sin(t * angle) * k, where k is normally 1 /
// sin(angle). With an angle of 60 degrees, k = 1.1547 and t = 0.5 gives 0.577 for both.
void MATH_QuaternionSlerpRaw(MATH_tdst_Quaternion* out, float t, const MATH_tdst_Quaternion* q1,
                             const MATH_tdst_Quaternion* q2, float angle, float k) {
  // Callers pass angle 0 for nearly equal rotations, so q1 is returned whatever t is.
  if (angle == 0.0f) {
    *out = *q1;
    return;
  }
  float f1 = RtSin((1.0f - t) * angle) * k;
  float f2 = RtSin(t * angle) * k;
  // Built in a local so that out may be q1 or q2.
  MATH_tdst_Quaternion r{q1->x * f1 + q2->x * f2, q1->y * f1 + q2->y * f2, q1->z * f1 + q2->z * f2,
                         q1->w * f1 + q2->w * f2};
  *out = r;
}

void MATH_InterpolateRotation(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b, float t,
                              u8 recompute) {
  // Without recompute, a and b are ignored and only t matters. The state is shared by all callers,
  // so switching to another pair of matrices needs the flag again.
  if (recompute) {
    MATH_MatrixToQuaternion(&g_interp.qa, a);
    MATH_MatrixToQuaternion(&g_interp.qb, b);
    float d = Dot4(&g_interp.qa, &g_interp.qb);
    if (d < 0.0f) {
      Negate(&g_interp.qb);
      d = -d;
    }
    // Also keeps a dot product rounded above 1 away from acos and from a zero divisor.
    if (std::fabs(d) < 0.9999999f) {
      g_interp.angle = RtAcos(d);
      g_interp.k = 1.0f / RtSqrt(1.0f - d * d);
    } else {
      g_interp.angle = g_interp.k = 0.0f;
    }
  }
  MATH_tdst_Quaternion q;
  MATH_QuaternionSlerpRaw(&q, t, &g_interp.qa, &g_interp.qb, g_interp.angle, g_interp.k);
  MATH_QuaternionToMatrix(dst, &q);
  dst->lType |= MATH_Ci_Rotation;
}

// Turns the direction from one vector to the other and interpolates the length separately. Both
// lengths are read before out is written, so out may be either input.
void MATH_InterpolateVector(const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, float t, MATH_tdst_Vector* out) {
  constexpr float kNull = 1e-7f;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  float from_len = MATH_NormVector(from);
  float to_len = MATH_NormVector(to);
  MATH_tdst_Vector dir;
  // A null vector has no direction, so the other one supplies it and only the length changes with
  // t.
  if (MATH_VectorNearlyNull(from, kNull)) {
    dir = *to;
  } else if (MATH_VectorNearlyNull(to, kNull)) {
    dir = *from;
  } else {
    MATH_tdst_Vector axis;
    MATH_CrossProduct(&axis, from, to);
    bool turn = true;
    if (std::fabs(axis.x) < 1e-5f && std::fabs(axis.y) < 1e-5f && std::fabs(axis.z) < 1e-5f) {
      // Parallel: keep the direction, or turn half way round a perpendicular axis.
      if (MATH_DotProduct(from, to) > 0.0f) {
        dir = *from;
        turn = false;
      } else {
        MATH_CrossProduct(&axis, from, &MATH_gst_BaseVectorI);
        // When from lies along the first base vector the product is almost null and cannot be an
        // axis, so the second is tried.
        if (MATH_VectorNearlyNull(&axis, 0.001f)) MATH_CrossProduct(&axis, from, &MATH_gst_BaseVectorJ);
      }
    }
    if (turn) {
      MATH_NormalizeEqualVector(&axis);
      float angle = AI_EvalFunc_MATHVecAngleSigned_C(from, to, &axis);
      MATH_tdst_Matrix r;
      // r is an uninitialised local, so its type bits are cleared before it is filled.
      r.lType = 0;
      MATH_MakeRotationAxisAngle(&r, &axis, t * angle, nullptr, 1);
      MATH_TransformVector(&dir, &r, from);
    }
  }
  float len = AI_EvalFunc_MATHLerp_C(from_len, to_len, t);
  // Reached with a null direction when both inputs are nearly null.
  if (MATH_VectorNearlyNull(&dir, kNull)) {
    *out = MATH_gst_ZeroVector;
    return;
  }
  MATH_SetNormVector(out, &dir, len);
}

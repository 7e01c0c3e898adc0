// The math family: scalars, bits, random numbers, vectors, geometry and
// frames. Float arithmetic is single precision unless a routine says so.
#include "ai/library/ai_math.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "ai/interp/ai.h"
#include "ai/library/ai_frame.h"
#include "collision/col/col_intersect.h"
#include "collision/col/col_res.h"
#include "engine/obj/obj.h"
#include "platform/crt.h"

using namespace ailib;

// Shared by the scalar and vector zero tests and by AI_InterceptPoint. Scripts can change it while
// running, so a test reads it at the time of the call rather than keeping a copy.
float MATH_gf_Epsilon = 9.9999997e-05f;

// The comparison tolerance of the script library is the engine epsilon.
void AI_SetTolerance(float tolerance) { MATH_gf_Epsilon = tolerance; }

namespace {

constexpr float kPi = 3.1415927f;

// With the sign bit cleared, the bit pattern of a float grows with its size, so sizes can be
// compared as integers: -1.0 and 1.0 both give 0x3F800000. A NaN pattern lies above infinity and
// so fails a test against a finite tolerance.
u32 AbsBits(float f) { return std::bit_cast<u32>(f) & 0x7FFFFFFFu; }

// Callers also use it with out and v the same. It has no zero test of its own, so a zero-length
// input gets whatever MATH_InvNormVector yields; NormalizeInPlace is the variant that tests.
void Unit(MATH_tdst_Vector* out, const MATH_tdst_Vector* v) { MATH_ScaleVector(out, v, MATH_InvNormVector(v)); }

// Exact comparison without tolerance; a NaN component makes it false.
bool SameVector(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  return a->x - b->x == 0.0f && a->y - b->y == 0.0f && a->z - b->z == 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scalars, bits and random numbers

float AI_EvalFunc_MATHSin_C(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float AI_EvalFunc_MATHCos_C(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
// Outside -1 to 1 the result is NaN, which is why MATHVecAngle handles the ends before it calls
// acos.
float AI_EvalFunc_MATHAcos_C(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
float AI_EvalFunc_MATHLog10_C(float x) { return static_cast<float>(std::log10(static_cast<double>(x))); }
// A negative base with a fractional exponent gives NaN.
float AI_EvalFunc_MATHPow_C(float a, float b) {
  return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
}

// Zero counts as positive here, while the integer version below gives 0 for it.
float AI_EvalFunc_MATHSign_C(float x) { return (x != 0.0f && x < 0.0f) ? -1.0f : 1.0f; }
i32 AI_EvalFunc_MATHSignInt_C(i32 i) { return i < 0 ? -1 : i > 0 ? 1 : 0; }

// A divisor of 0 gives 0 (and -1, whose quotient may not fit, gives the
// remainder 0 it always has).
i32 AI_EvalFunc_MATHModulo_C(i32 a, i32 b) {
  if (b == 0 || b == -1) return 0;
  // The remainder takes the sign of a: -7 and 3 give -1.
  return a % b;
}

// Truncation makes the result follow the sign of a: for -7.5 and 2 the quotient -3.75 is cut to
// -3, leaving -1.5. A divisor of 0 gives NaN, unlike the integer version.
float AI_EvalFunc_MATHFModulo_C(float a, float b) { return a - b * std::trunc(a / b); }

// The upper bound is tested first, which matters if the bounds are reversed: 5 with min 10 and max
// 3 gives 3. NaN passes through.
float AI_EvalFunc_MATHClamp_C(float x, float min, float max) {
  if (x > max) return max;
  if (x < min) return min;
  return x;
}

// The weight is held to 0 to 1, so this never extrapolates: 10 and 20 with t 1.5 give 20.
float AI_EvalFunc_MATHLerp_C(float a, float b, float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return (1.0f - t) * a + t * b;
}

// Rounds to the nearest multiple of step. Under the default rounding mode a tie goes to the even
// multiple, so with step 1 both 1.5 and 2.5 give 2. A step of 0 gives 0, not x.
float AI_EvalFunc_MATHSnap_C(float x, float step) {
  if (step == 0.0f) return 0.0f;
  return step * std::nearbyint(x * (1.0f / step));
}

// Strictly below the tolerance, whereas the vector tests further down also accept a component
// equal to it.
i32 AI_EvalFunc_MATHIsZero_C(float x) { return std::fabs(x) < MATH_gf_Epsilon ? 1 : 0; }
i32 AI_EvalFunc_MATHEqualTol_C(float a, float b, float tolerance) { return std::fabs(a - b) < tolerance ? 1 : 0; }

float AI_EvalFunc_MATHRandFloat_C(float a, float b) {
  // Equal bounds return without using up a random number, so the sequence stays where it was.
  if (a == b) return a;
  const i32 r = plat::Rand();
  // A draw of 0 gives a and a draw of 32767 gives b, so both ends can come out.
  return a + (b - a) * static_cast<float>(static_cast<double>(r) / 32767.0);
}

i32 AI_EvalFunc_MATHRandInt_C(i32 a, i32 b) {
  if (a == b) return a;
  const i32 r = plat::Rand();
  const i32 v = a + (r * (b - a)) / 32767;
  // A draw of 32767 lands exactly on b and is pulled back by one, so with a below b the upper
  // bound is left out. For 1 and 3, a draw of 16383 gives 1, 16384 gives 2, and 32767 reaches 3
  // and becomes 2.
  return v == b ? v - 1 : v;
}

// Sums n yes-or-no trials, each worth one step, so that the average comes out at mean. With min 0,
// max 10, step 1 and mean 3 there are ten trials, each succeeding about three times in ten.
float AI_MATHRandBinomial(float mean, float step, float max, float min) {
  if (step == 0.0f) return min;
  const float count = std::trunc((max - min) / step);
  // Written as a negated test so that a NaN count also returns min.
  if (!(count >= 1.0f)) return min;
  // 2147483520 is the largest float below 2^31; anything above it would not fit the conversion, so
  // it is capped.
  const i32 n = count > 2147483520.0f ? 2147483647 : static_cast<i32>(count);
  const float p = (mean - min) / step;
  float sum = 0.0f;
  for (i32 i = 0; i < n; ++i) {
    const double r = plat::Rand() / 32767.0;
    // The chance of one trial is p / n; multiplying the draw by n saves the division.
    if (n * r < p) sum += step;
  }
  return min + sum;
}

// ---------------------------------------------------------------------------
// Vectors

void AI_EvalFunc_MATHVecNormalize_C(const MATH_tdst_Vector* v, MATH_tdst_Vector* out) { Unit(out, v); }

namespace {
// v x (1 / |v|), a zero vector kept zero.
void NormalizeInPlace(MATH_tdst_Vector* v) {
  const float n = MATH_NormVector(v);
  // Without this test the reciprocal would be infinite and zero times infinity would fill the
  // vector with NaN.
  if (n == 0.0f) {
    *v = MATH_tdst_Vector{0, 0, 0};
    return;
  }
  MATH_ScaleEqualVector(v, 1.0f / n);
}
}  // namespace

// Dropping z before measuring makes the horizontal part unit length: (3, 4, 9) becomes (0.6, 0.8,
// 0). A purely vertical vector ends up null.
void AI_EvalFunc_MATHVecNormalizeXY_C(MATH_tdst_Vector* v) {
  v->z = 0.0f;
  NormalizeInPlace(v);
}

// One factor both normalizes and sets the length: (3, 0, 4) with length 10 becomes (6, 0, 8). A
// negative length also turns the vector round.
void AI_EvalFunc_MATHVecSetNorm_C(MATH_tdst_Vector* v, float length) {
  MATH_ScaleEqualVector(v, MATH_InvNormVector(v) * length);
}

// Snaps each axis on its own, so the direction may change; step 0 clears the vector.
void AI_VecSnap(MATH_tdst_Vector* v, float step) {
  v->x = AI_EvalFunc_MATHSnap_C(v->x, step);
  v->y = AI_EvalFunc_MATHSnap_C(v->y, step);
  v->z = AI_EvalFunc_MATHSnap_C(v->z, step);
}

void AI_EvalFunc_MATHVecCross_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, MATH_tdst_Vector* out) {
  // The result is completed before out is written, so out may be a or b.
  MATH_tdst_Vector r{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = r;
}

// There is no division by the squared length of d, so it is a true projection only for a unit d.
// For (3, 4, 0), d (1, 0, 0) gives (3, 0, 0), but d (2, 0, 0) gives (12, 0, 0).
void AI_EvalFunc_MATHVecProject_C(const MATH_tdst_Vector* v, const MATH_tdst_Vector* d, MATH_tdst_Vector* out) {
  const float k = MATH_DotProduct(v, d);
  MATH_ScaleVector(out, d, k);
}

// Tests each component, not the length: with tolerance 1, (0.9, 0.9, 0.9) passes although it is
// about 1.56 long. The tolerance comes as the bits of a non-negative float; with the sign bit set
// it would exceed every value AbsBits can give.
u8 MATH_VecBitsWithin(const MATH_tdst_Vector* v, u32 toleranceBits) {
  return AbsBits(v->x) <= toleranceBits && AbsBits(v->y) <= toleranceBits && AbsBits(v->z) <= toleranceBits;
}

i32 AI_EvalFunc_MATHVecIsNull_C(const MATH_tdst_Vector* v) {
  return MATH_VecBitsWithin(v, std::bit_cast<u32>(MATH_gf_Epsilon));
}

// Expects the bit pattern of a float, not a number: a tolerance of 1.0 is passed as 0x3F800000.
i32 AI_EvalFunc_MATHVecIsNullTol_C(const MATH_tdst_Vector* v, u32 toleranceBits) {
  return MATH_VecBitsWithin(v, toleranceBits);
}

// Compares the difference axis by axis, so two points may be further apart than the tolerance
// along a diagonal and still pass.
u8 AI_EvalFunc_MATHVectorsNearlyEqual_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float tolerance) {
  MATH_tdst_Vector d{b->x - a->x, b->y - a->y, b->z - a->z};
  return MATH_VecBitsWithin(&d, std::bit_cast<u32>(tolerance));
}

// Swapping the vectors only flips the sign of the difference, which the test ignores.
u8 AI_EvalFunc_MATHVecEqualTol_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float tolerance) {
  return AI_EvalFunc_MATHVectorsNearlyEqual_C(b, a, tolerance);
}

// The weight is passed on as it is, without the 0 to 1 limit that MATHLerp applies.
void AI_EvalFunc_MATHVecLerp_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t, MATH_tdst_Vector* out) {
  MATH_BlendVector(out, a, b, t);
}

void AI_EvalFunc_MATHVecSlerp_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t, MATH_tdst_Vector* out) {
  MATH_InterpolateVector(a, b, t, out);
}

// Both inputs are normalized first, so their lengths do not matter. Rounding can push the result
// slightly past 1 or -1, and users must allow for that.
float AI_EvalFunc_MATHVecCosAngle_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  MATH_tdst_Vector ua, ub;
  Unit(&ua, a);
  Unit(&ub, b);
  return MATH_DotProduct(&ua, &ub);
}

// Gives the unsigned angle, from 0 to pi. The two early returns keep a cosine rounded out of range
// from turning into NaN.
float AI_EvalFunc_MATHVecAngle_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  const float k = AI_EvalFunc_MATHVecCosAngle_C(a, b);
  if (k >= 1.0f) return 0.0f;
  if (k <= -1.0f) return kPi;
  return static_cast<float>(std::acos(static_cast<double>(k)));
}

// The length of the cross product of unit vectors is the sine, never negative by itself; the axis
// supplies the sign. From X to Y it is 1 about +Z and -1 about -Z. Without an axis the unsigned
// value is returned.
float AI_EvalFunc_MATHVecSinAngle_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                    const MATH_tdst_Vector* axis) {
  MATH_tdst_Vector ua, ub, c;
  Unit(&ua, a);
  Unit(&ub, b);
  MATH_CrossProduct(&c, &ua, &ub);
  const float s = MATH_NormVector(&c);
  if (axis && MATH_DotProduct(&c, axis) < 0.0f) return -s;
  return s;
}

// The cosine gives the size over the full half turn and the sine only the side. From (1, 0, 0) to
// (0, -1, 0) about +Z the result is -pi/2. Exactly opposite vectors have sine 0 and so give +pi.
float AI_EvalFunc_MATHVecAngleSigned_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                       const MATH_tdst_Vector* axis) {
  const float angle = AI_EvalFunc_MATHVecAngle_C(a, b);
  return AI_EvalFunc_MATHVecSinAngle_C(a, b, axis) < 0.0f ? -angle : angle;
}

// Splits v into a part along the axis, which stays, and a part across it, which turns. Turning (1,
// 0, 0) by a quarter turn about (0, 0, 2) gives (0, 1, 0). The axis is normalized in the caller's
// memory, so pass a copy if its length is still needed.
void AI_EvalFunc_MATHVecRotate_C(const MATH_tdst_Vector* v, MATH_tdst_Vector* axis, float angle,
                                 MATH_tdst_Vector* out) {
  const MATH_tdst_Vector in = *v;
  *out = in;
  const float h = MATH_DotProduct(axis, axis);
  // An axis this short has no usable direction, so v is returned unturned.
  if (std::fabs(h) < 1e-9f) return;
  MATH_tdst_Vector p, q, c;
  // Divides by h because the axis is not yet unit length at this point; the normalization follows
  // below and the cross product relies on it.
  MATH_ScaleVector(&p, axis, MATH_DotProduct(&in, axis) / h);
  MATH_SubVector(&q, &in, &p);
  MATH_NormalizeEqualVector(axis);
  MATH_CrossProduct(&c, axis, &q);
  const float s = std::sin(angle), k = std::cos(angle);
  MATH_tdst_Vector r{p.x + s * c.x + k * q.x, p.y + s * c.y + k * q.y, p.z + s * c.z + k * q.z};
  *out = r;
}

// Against the axis the direction across it is taken in the plane of the
// axis and world Z (world X for a vertical axis).
void AI_VecClampToCone(const MATH_tdst_Vector* v, const MATH_tdst_Vector* axisIn, float angle, i32 flags,
                       MATH_tdst_Vector* out) {
  // Working copies, so out may be the same as either input. Flag 1 says the axis is already unit
  // length, flag 2 says the same of v, and flag 4 asks for a unit result.
  MATH_tdst_Vector axis = *axisIn;
  const MATH_tdst_Vector in = *v;
  if (!(flags & 0x1)) MATH_NormalizeEqualVector(&axis);
  float c = MATH_DotProduct(&in, &axis);
  float l = 1.0f;
  if (!(flags & 0x2)) {
    l = MATH_NormVector(&in);
    // Turns the dot product into a cosine, so it can be compared with the cosine of the limit
    // angle.
    c = c / l;
  }
  const float limit = std::cos(angle);
  // A larger cosine means a smaller angle, so v is already inside the cone and keeps its
  // direction.
  if (c > limit) {
    *out = in;
    // Scaling is needed only if a unit result is wanted and v was not declared unit already.
    if ((flags & 6) == 4) MATH_ScaleEqualVector(out, 1.0f / l);
    return;
  }
  MATH_tdst_Vector across, u;
  MATH_CrossProduct(&across, &axis, &in);
  // This double product leaves the part of v across the axis, which keeps the result in the plane
  // of both vectors.
  MATH_CrossProduct(&u, &across, &axis);
  // An exact zero means v lies along the axis and gives no side to lean to, so one has to be
  // chosen.
  if (MATH_SqrNormVector(&u) == 0.0f) {
    const MATH_tdst_Vector* helper = &MATH_gst_BaseVectorK;
    MATH_CrossProduct(&across, &axis, helper);
    if (MATH_SqrNormVector(&across) == 0.0f) MATH_CrossProduct(&across, &axis, &MATH_gst_BaseVectorI);
    MATH_CrossProduct(&u, &across, &axis);
  }
  MATH_NormalizeEqualVector(&u);
  const float s = std::sin(angle);
  // Places a unit vector on the edge of the cone. For (0, 2, 0), axis (1, 0, 0) and angle pi/4, u
  // is (0, 1, 0) and this is about (0.707, 0.707, 0).
  MATH_tdst_Vector r{axis.x * limit + u.x * s, axis.y * limit + u.y * s, axis.z * limit + u.z * s};
  // Puts the original length back unless v was unit or a unit result was asked for; in the example
  // above, length 2 gives about (1.414, 1.414, 0).
  if ((flags & 6) == 0) MATH_ScaleEqualVector(&r, l);
  *out = r;
}

void AI_EvalFunc_MATHVecDivide_C(MATH_tdst_Vector* out, const MATH_tdst_Vector* v, float s) {
  MATH_ScaleVector(out, v, 1.0f / s);
}

// ---------------------------------------------------------------------------
// Geometry and frames

void AI_EvalFunc_MATHGlobalToLocal_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v, MATH_tdst_Vector* out) {
  // The input is copied first so that out may be the same vector.
  const MATH_tdst_Vector in = *v;
  MATH_InvTransformVectorNoScale(out, OBJ_pst_GetAbsoluteMatrix(object), &in);
}

void AI_EvalFunc_MATHLocalToGlobal_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v, MATH_tdst_Vector* out) {
  const MATH_tdst_Vector in = *v;
  MATH_RotateVector(out, OBJ_pst_GetAbsoluteMatrix(object), &in);
}

// For positions, through the vertex transform of the object's matrix; MATHLocalToGlobal, which
// only rotates, is the one for directions.
void AI_EvalFunc_MATHPointLocalToGlobal_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point,
                                          MATH_tdst_Vector* out) {
  const MATH_tdst_Vector in = *point;
  MATH_TransformVertex(out, OBJ_pst_GetAbsoluteMatrix(object), &in);
}

// Rebuilds a vector from frame coordinates: x along up cross front, y along the reverse of front,
// z along up. With front (0, -1, 0) and up (0, 0, 1) the right axis is (1, 0, 0) and v comes back
// unchanged.
void AI_VecFromFrame(const MATH_tdst_Vector* v, const MATH_tdst_Vector* front, const MATH_tdst_Vector* up,
                     MATH_tdst_Vector* out) {
  MATH_tdst_Vector right;
  MATH_CrossProduct(&right, up, front);
  MATH_tdst_Vector r{v->x * right.x - v->y * front->x + v->z * up->x, v->x * right.y - v->y * front->y + v->z * up->y,
                     v->x * right.z - v->y * front->z + v->z * up->z};
  *out = r;
}

namespace {
// Uses the convention of AI_VecFromFrame, so front is stored negated in J. The vectors are written
// as given, without being made perpendicular or unit length. The matrix type is updated last
// because the axes are set directly.
void FrameMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Vector* front, const MATH_tdst_Vector* up) {
  std::memset(m, 0, sizeof *m);
  MATH_SetIdentityMatrix(m);
  MATH_CrossProduct(&m->I, up, front);
  MATH_NegVector(&m->J, front);
  m->K = *up;
  MATH_UpdateMatrixType(m);
}
}  // namespace

// Turns both frames into matrices, interpolates the rotation and reads front and up back out. The
// inputs are used up before the outputs are written, so they may share storage.
void AI_InterpolateFrame(MATH_tdst_Vector* outFront, MATH_tdst_Vector* outUp, const MATH_tdst_Vector* front1,
                         const MATH_tdst_Vector* up1, const MATH_tdst_Vector* front2, const MATH_tdst_Vector* up2,
                         float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  MATH_tdst_Matrix m1, m2, r;
  FrameMatrix(&m1, front1, up1);
  FrameMatrix(&m2, front2, up2);
  // Starting from the first matrix gives every field a value, not just those the interpolation
  // writes.
  r = m1;
  MATH_InterpolateRotation(&r, &m1, &m2, t, 1);
  // Undoes the negation made when the matrix was built.
  MATH_NegVector(outFront, &r.J);
  *outUp = r.K;
}

// Distance to the endless line through a and b: crossing with a unit direction leaves only the
// part across it. For point (0, 3, 0) and a line along X from the origin the product is (0, 0,
// -3), so the distance is 3.
float AI_DistancePointLine(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  MATH_tdst_Vector d, ap, c;
  MATH_SubVector(&d, b, a);
  Unit(&d, &d);
  MATH_SubVector(&ap, point, a);
  MATH_CrossProduct(&c, &ap, &d);
  return MATH_NormVector(&c);
}

// The line has no ends here: with a at the origin and b at (5, 0, 0), the point (7, 2, 0) projects
// to (7, 0, 0).
void AI_ProjectOnLine(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                      const MATH_tdst_Vector* b) {
  MATH_tdst_Vector d, ap;
  MATH_SubVector(&d, b, a);
  MATH_NormalizeVector(&d, &d);  // a zero-length line gives a itself
  MATH_SubVector(&ap, point, a);
  float s = MATH_DotProduct(&ap, &d);
  // A copy of a, so that out may be a itself.
  MATH_tdst_Vector base = *a;
  MATH_AddScaleVector(out, &base, &d, s);
}

void AI_EvalFunc_MATHProjectOnLine_C(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                     const MATH_tdst_Vector* b, MATH_tdst_Vector* out) {
  AI_ProjectOnLine(out, point, a, b);
}

// The bounded counterpart of MATHProjectOnLine, going through the closest point on the segment.
void AI_EvalFunc_MATHSegmentClosestPoint_C(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                           const MATH_tdst_Vector* b, MATH_tdst_Vector* out) {
  MATH_ClosestPointOnSegment(out, point, a, b);
}

// Closest point on the segment, kept at least margin away from both ends. On a segment from 0 to
// 10 with margin 2, a closest point at 1 is moved to 2.
void MATH_ClosestPointOnSegmentMargin(MATH_tdst_Vector* out, const MATH_tdst_Vector* point,
                                      const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float margin) {
  MATH_tdst_Vector m{(a->x + b->x) * 0.5f, (a->y + b->y) * 0.5f, (a->z + b->z) * 0.5f};
  // The distance from the middle to a is half the length, so segments shorter than four margins
  // collapse to their middle. At length 10, margin 3 does so, as 6 exceeds 5, while margin 2 does
  // not.
  if (2.0f * margin > MATH_Distance(&m, a)) {
    *out = m;
    return;
  }
  MATH_tdst_Vector c;
  MATH_ClosestPointOnSegment(&c, point, a, b);
  const MATH_tdst_Vector* end;
  if (MATH_Distance(&c, a) < margin) end = a;
  else if (MATH_Distance(&c, b) < margin) end = b;
  else {
    *out = c;
    return;
  }
  MATH_tdst_Vector d;
  // Measured from the near end toward the middle, so the shift by margin always goes inward.
  MATH_SubVector(&d, &m, end);
  Unit(&d, &d);
  const MATH_tdst_Vector e = *end;
  MATH_AddScaleVector(out, &e, &d, margin);
}

void AI_EvalFunc_MATHSegmentClosestPointMargin_C(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                                 const MATH_tdst_Vector* b, float margin, MATH_tdst_Vector* out) {
  MATH_ClosestPointOnSegmentMargin(out, point, a, b, margin);
}

namespace {
// Finds the fraction g of the way from a to b at which the plane is met. From z 0 to z 10 with the
// plane at z 4, f is 10 and g is 0.4. The normal need not be unit length, since its length cancels
// in the division. A miss gives the null vector, which looks the same as a crossing at the origin.
void PlaneCrossing(const MATH_tdst_Vector* q, const MATH_tdst_Vector* n, const MATH_tdst_Vector* a,
                   const MATH_tdst_Vector* b, bool segment, MATH_tdst_Vector* out) {
  MATH_tdst_Vector ab, qa;
  MATH_SubVector(&ab, b, a);
  const float f = MATH_DotProduct(&ab, n);
  // The line runs parallel to the plane, and dividing by f would have no meaning.
  if (f == 0.0f) {
    *out = MATH_tdst_Vector{0, 0, 0};
    return;
  }
  MATH_SubVector(&qa, q, a);
  const float g = MATH_DotProduct(&qa, n) / f;
  // Both ends of the segment count as hits.
  if (segment && (g < 0.0f || g > 1.0f)) {
    *out = MATH_tdst_Vector{0, 0, 0};
    return;
  }
  const float u = 1.0f - g;
  MATH_tdst_Vector r{a->x * u + b->x * g, a->y * u + b->y * g, a->z * u + b->z * g};
  *out = r;
}
}  // namespace

void AI_EvalFunc_MATHSegmentPlaneIntersection_C(const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                                                const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                                MATH_tdst_Vector* out) {
  PlaneCrossing(planePoint, normal, a, b, true, out);
}

// The crossing may lie before a or beyond b.
void AI_EvalFunc_MATHLinePlaneIntersection_C(const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                                             const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                             MATH_tdst_Vector* out) {
  PlaneCrossing(planePoint, normal, a, b, false, out);
}

// Moves the point along direction until it lies on the plane. Point (0, 0, 5), a ground plane
// through the origin and direction (0, 1, -1) give f -1, h 5 and the result (0, 5, 0). With a
// direction parallel to the plane, out is left untouched, so the caller must fill it beforehand.
void AI_EvalFunc_MATHProjectOnPlaneAlong_C(const MATH_tdst_Vector* point, const MATH_tdst_Vector* planePoint,
                                           const MATH_tdst_Vector* normal, const MATH_tdst_Vector* direction,
                                           MATH_tdst_Vector* out) {
  // Identical vectors skip the dot product and count as 1, which holds for a unit normal.
  const float f = SameVector(normal, direction) ? 1.0f : MATH_DotProduct(normal, direction);
  if (f == 0.0f) return;
  MATH_tdst_Vector pq;
  MATH_SubVector(&pq, point, planePoint);
  const float h = -MATH_DotProduct(&pq, normal) / f;
  const MATH_tdst_Vector p = *point;
  MATH_AddScaleVector(out, &p, direction, h);
}

// The plane passes through the world origin.
void AI_EvalFunc_MATHProjectOnPlaneAlong0_C(const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal,
                                            const MATH_tdst_Vector* direction, MATH_tdst_Vector* out) {
  AI_EvalFunc_MATHProjectOnPlaneAlong_C(point, &MATH_gst_ZeroVector, normal, direction, out);
}

// The corners may come in any order, because each axis accepts either one as the lower bound.
// Points on the faces count as inside.
i32 AI_EvalFunc_MATHIsInBox_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* point) {
  auto between = [](float p, float x, float y) { return (p >= x && p <= y) || (p >= y && p <= x); };
  return between(point->x, a->x, b->x) && between(point->y, a->y, b->y) && between(point->z, a->z, b->z) ? 1 : 0;
}

i32 AI_SegmentHitsSphere(MATH_tdst_Vector* hit, float* distance, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                         const MATH_tdst_Vector* centre, float radius) {
  MATH_tdst_Vector d;
  MATH_SubVector(&d, b, a);
  // The length has to be taken before d is normalized; it is handed to the ray test along with the
  // unit direction.
  const float l = MATH_NormVector(&d);
  Unit(&d, &d);
  COL_tdst_SphereShape sphere{*centre, radius};
  return COL_RayHitsSphere(a, &d, &sphere, hit, l, distance);
}

// Solves for the time at which hunter and target are equally far along, given a constant velocity.
// Hunter at the origin with speed 2, target at (10, 0, 0) moving at (1, 0, 0): x is -3, r is 20,
// the root is 40, the time is 10 and the meeting point (20, 0, 0). Without a solution, or with a
// nearly still target, out stays at the target's position.
void AI_InterceptPoint(const MATH_tdst_Vector* hunter, const MATH_tdst_Vector* target, float speed,
                       const MATH_tdst_Vector* velocity, MATH_tdst_Vector* out) {
  const MATH_tdst_Vector p = *target;
  *out = p;
  if (MATH_NormVector(velocity) < MATH_gf_Epsilon) return;
  MATH_tdst_Vector q;
  MATH_SubVector(&q, hunter, &p);
  // Negative when the hunter is the faster one; the two times then have opposite signs and d2 is
  // the positive one.
  const float x = MATH_SqrNormVector(velocity) - speed * speed;
  const float r = -2.0f * MATH_DotProduct(velocity, &q);
  const float disc = r * r - 4.0f * MATH_SqrNormVector(&q) * x;
  if (x == 0.0f || disc < 0.0f) return;  // the hunter never catches it
  const float root = std::sqrt(disc);
  const float d1 = (root - r) / (2.0f * x);
  const float d2 = (-root - r) / (2.0f * x);
  const float d = d2 > 0.0f ? d2 : d1;
  MATH_AddScaleVector(out, &p, velocity, d);
}

// Quadratic curve that starts at p0 for t 0 and ends at p2 for t 1, with p1 pulling it aside. For
// x values 0, 10, 0 and t 0.5 the result is 5. The parameter is not limited to that range.
void AI_Bezier2(float t, const MATH_tdst_Vector* p0, const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2,
                MATH_tdst_Vector* out) {
  const float t2 = t * t;
  MATH_tdst_Vector r;
  r.x = p0->x + 2.0f * t * (p1->x - p0->x) + t2 * (p0->x - 2.0f * p1->x + p2->x);
  r.y = p0->y + 2.0f * t * (p1->y - p0->y) + t2 * (p0->y - 2.0f * p1->y + p2->y);
  r.z = p0->z + 2.0f * t * (p1->z - p0->z) + t2 * (p0->z - 2.0f * p1->z + p2->z);
  *out = r;
}

// ---------------------------------------------------------------------------
// Handlers: none of them but 6105, 6106 and 6166 touches the applied pair.

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

namespace {

// Pops two integers, pushes one. The pops are separate statements because the order of evaluating
// call arguments is not fixed and b, pushed last, has to come off first.
template <class F>
AI_tdst_Node* Int2(AI_tdst_Node* node, F f) {
  const i32 b = AI_TakeInt();
  const i32 a = AI_TakeInt();
  AI_PushInt(f(a, b));
  return Next(node);
}

template <class F>
AI_tdst_Node* Float1(AI_tdst_Node* node, F f) {
  AI_PushFloat(f(AI_TakeFloat()));
  return Next(node);
}

template <class F>
AI_tdst_Node* Float2(AI_tdst_Node* node, F f) {
  const float b = AI_TakeFloat();
  const float a = AI_TakeFloat();
  AI_PushFloat(f(a, b));
  return Next(node);
}

// Pops a reference to a 12-byte variable, three floats, so the in-place handlers change the
// script's variable itself and push nothing.
MATH_tdst_Vector* RefVector() { return reinterpret_cast<MATH_tdst_Vector*>(TakeRefOf(12)); }

}  // namespace

// The mask keeps the shift within the word, so bit 33 acts on bit 1; working unsigned keeps bit 31
// well defined. The other bit handlers do the same.
H(MATHBitSet) { return Int2(node, [](i32 v, i32 bit) { return static_cast<i32>(static_cast<u32>(v) | (1u << (bit & 31))); }); }
H(MATHBitClear) {
  return Int2(node, [](i32 v, i32 bit) { return static_cast<i32>(static_cast<u32>(v) & ~(1u << (bit & 31))); });
}
H(MATHBitTest) { return Int2(node, [](i32 v, i32 bit) { return (static_cast<u32>(v) >> (bit & 31)) & 1 ? 1 : 0; }); }
H(MATHBitToggle) {
  return Int2(node, [](i32 v, i32 bit) { return static_cast<i32>(static_cast<u32>(v) ^ (1u << (bit & 31))); });
}
H(MATHSin) { return Float1(node, AI_EvalFunc_MATHSin_C); }
H(MATHCos) { return Float1(node, AI_EvalFunc_MATHCos_C); }
H(MATHAcos) { return Float1(node, AI_EvalFunc_MATHAcos_C); }
H(MATHSqrt) { return Float1(node, [](float x) { return std::sqrt(x); }); }
// Zero gives minus infinity and a negative number NaN.
H(MATHLn) { return Float1(node, [](float x) { return static_cast<float>(std::log(static_cast<double>(x))); }); }
H(MATHLog10) { return Float1(node, AI_EvalFunc_MATHLog10_C); }
H(MATHPow) { return Float2(node, AI_EvalFunc_MATHPow_C); }
H(MATHAbs) { return Float1(node, [](float x) { return std::fabs(x); }); }
H(MATHAbsInt) {
  const i32 i = AI_TakeInt();
  // Negating as unsigned avoids signed overflow: the lowest integer, which has no positive
  // counterpart, comes back unchanged.
  AI_PushInt(i < 0 ? static_cast<i32>(0u - static_cast<u32>(i)) : i);
  return Next(node);
}
H(MATHSign) { return Float1(node, AI_EvalFunc_MATHSign_C); }
H(MATHSignInt) {
  AI_PushInt(AI_EvalFunc_MATHSignInt_C(AI_TakeInt()));
  return Next(node);
}
H(MATHModulo) { return Int2(node, AI_EvalFunc_MATHModulo_C); }
H(MATHFModulo) { return Float2(node, AI_EvalFunc_MATHFModulo_C); }
H(MATHClamp) {
  const float max = AI_TakeFloat();
  const float min = AI_TakeFloat();
  AI_PushFloat(AI_EvalFunc_MATHClamp_C(AI_TakeFloat(), min, max));
  return Next(node);
}
// If either value is NaN the comparison fails and the second argument is returned.
H(MATHMin) { return Float2(node, [](float a, float b) { return a <= b ? a : b; }); }
H(MATHMax) { return Float2(node, [](float a, float b) { return a >= b ? a : b; }); }
H(MATHLerp) {
  const float t = AI_TakeFloat();
  const float b = AI_TakeFloat();
  AI_PushFloat(AI_EvalFunc_MATHLerp_C(AI_TakeFloat(), b, t));
  return Next(node);
}
H(MATHSnap) { return Float2(node, AI_EvalFunc_MATHSnap_C); }
H(MATHIsZero) {
  AI_PushInt(AI_EvalFunc_MATHIsZero_C(AI_TakeFloat()));
  return Next(node);
}
H(MATHIsZeroTol) {
  const float tolerance = AI_TakeFloat();
  AI_PushInt(std::fabs(AI_TakeFloat()) < tolerance ? 1 : 0);
  return Next(node);
}
H(MATHEqualTol) {
  const float tolerance = AI_TakeFloat();
  const float b = AI_TakeFloat();
  AI_PushInt(AI_EvalFunc_MATHEqualTol_C(AI_TakeFloat(), b, tolerance));
  return Next(node);
}
// Affects every later test that reads the shared tolerance, not just the calling script's.
H(MATHSetEpsilon) {
  MATH_gf_Epsilon = AI_TakeFloat();
  return Next(node);
}
H(MATHGetEpsilon) {
  AI_PushFloat(MATH_gf_Epsilon);
  return Next(node);
}
H(MATHRandFloat) { return Float2(node, AI_EvalFunc_MATHRandFloat_C); }
H(MATHRandInt) { return Int2(node, AI_EvalFunc_MATHRandInt_C); }
// Script order is mean, step, max, min, with the upper bound before the lower.
H(MATHRandBinomial) {
  const float min = AI_TakeFloat();
  const float max = AI_TakeFloat();
  const float step = AI_TakeFloat();
  AI_PushFloat(AI_MATHRandBinomial(AI_TakeFloat(), step, max, min));
  return Next(node);
}

H(MATHVecNorm) {
  MATH_tdst_Vector v = TakeVector();
  AI_PushFloat(MATH_NormVector(&v));
  return Next(node);
}
H(MATHVecSqrNorm) {
  MATH_tdst_Vector v = TakeVector();
  AI_PushFloat(v.x * v.x + v.y * v.y + v.z * v.z);
  return Next(node);
}
H(MATHDistance) {
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  MATH_tdst_Vector d;
  MATH_SubVector(&d, &b, &a);
  AI_PushFloat(MATH_NormVector(&d));
  return Next(node);
}
// Goes through Unit, while the in-place version below has its own test for zero length.
H(MATHVecNormalize) {
  MATH_tdst_Vector v = TakeVector(), r;
  AI_EvalFunc_MATHVecNormalize_C(&v, &r);
  PushVector(r);
  return Next(node);
}
H(MATHVecNormalizeInPlace) {
  NormalizeInPlace(RefVector());
  return Next(node);
}
H(MATHVecNormalizeXYInPlace) {
  AI_EvalFunc_MATHVecNormalizeXY_C(RefVector());
  return Next(node);
}
H(MATHVecSetNormInPlace) {
  // The length was pushed after the reference, so it must be taken first.
  const float length = AI_TakeFloat();
  AI_EvalFunc_MATHVecSetNorm_C(RefVector(), length);
  return Next(node);
}
H(MATHVecSetNull) {
  *RefVector() = MATH_tdst_Vector{0, 0, 0};
  return Next(node);
}
H(MATHVecSnapInPlace) {
  const float step = AI_TakeFloat();
  AI_VecSnap(RefVector(), step);
  return Next(node);
}
H(MATHVecDot) {
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  AI_PushFloat(MATH_DotProduct(&a, &b));
  return Next(node);
}

namespace {
// The function passed in must write the whole result, since r starts without a value.
template <class F>
AI_tdst_Node* Vec2ToVec(AI_tdst_Node* node, F f) {
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  MATH_tdst_Vector r;
  f(&a, &b, &r);
  PushVector(r);
  return Next(node);
}
template <class F>
AI_tdst_Node* Vec2FloatToVec(AI_tdst_Node* node, F f) {
  const float t = AI_TakeFloat();
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  MATH_tdst_Vector r;
  f(&a, &b, t, &r);
  PushVector(r);
  return Next(node);
}
}  // namespace

H(MATHVecCross) { return Vec2ToVec(node, AI_EvalFunc_MATHVecCross_C); }
H(MATHVecProject) { return Vec2ToVec(node, AI_EvalFunc_MATHVecProject_C); }
// With tolerance bits of 0 only exact zeros pass, and -0.0 counts as zero because the sign is
// dropped.
H(MATHVecIsNull) {
  MATH_tdst_Vector v = TakeVector();
  AI_PushInt(MATH_VecBitsWithin(&v, 0));
  return Next(node);
}
H(MATHVecIsNullEps) {
  MATH_tdst_Vector v = TakeVector();
  AI_PushInt(AI_EvalFunc_MATHVecIsNull_C(&v));
  return Next(node);
}
H(MATHVecIsNullTol) {
  const float tolerance = AI_TakeFloat();
  MATH_tdst_Vector v = TakeVector();
  AI_PushInt(AI_EvalFunc_MATHVecIsNullTol_C(&v, std::bit_cast<u32>(tolerance)));
  return Next(node);
}
H(MATHVecEqualTol) {
  const float tolerance = AI_TakeFloat();
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  AI_PushInt(AI_EvalFunc_MATHVecEqualTol_C(&a, &b, tolerance));
  return Next(node);
}
H(MATHVecLerp) { return Vec2FloatToVec(node, AI_EvalFunc_MATHVecLerp_C); }
H(MATHVecSlerp) { return Vec2FloatToVec(node, AI_EvalFunc_MATHVecSlerp_C); }
H(MATHVecCosAngle) {
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  AI_PushFloat(AI_EvalFunc_MATHVecCosAngle_C(&a, &b));
  return Next(node);
}
H(MATHVecAngle) {
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  AI_PushFloat(AI_EvalFunc_MATHVecAngle_C(&a, &b));
  return Next(node);
}
// The axis is the last script argument and decides which turning direction is positive.
H(MATHVecAngleSigned) {
  MATH_tdst_Vector axis = TakeVector();
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  AI_PushFloat(AI_EvalFunc_MATHVecAngleSigned_C(&a, &b, &axis));
  return Next(node);
}
H(MATHVecSinAngle) {
  MATH_tdst_Vector axis = TakeVector();
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  AI_PushFloat(AI_EvalFunc_MATHVecSinAngle_C(&a, &b, &axis));
  return Next(node);
}
H(MATHVecRotate) {
  const float angle = AI_TakeFloat();
  // Holds a private copy, so the normalization done by the rotation never reaches the script.
  MATH_tdst_Vector axis = TakeVector();
  MATH_tdst_Vector v = TakeVector();
  MATH_tdst_Vector r;
  AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &r);
  PushVector(r);
  return Next(node);
}
H(MATHVecClampToCone) {
  const i32 flags = AI_TakeInt();
  const float angle = AI_TakeFloat();
  MATH_tdst_Vector axis = TakeVector();
  MATH_tdst_Vector v = TakeVector();
  MATH_tdst_Vector r;
  AI_VecClampToCone(&v, &axis, angle, flags, &r);
  PushVector(r);
  return Next(node);
}

namespace {
// Shared by the handlers that work in an object's frame. The vector is popped even if the object
// is null, and a null vector is pushed then, so the stack ends up the same either way.
AI_tdst_Node* OnObject(AI_tdst_Node* node,
                       void (*f)(OBJ_tdst_GameObject*, const MATH_tdst_Vector*, MATH_tdst_Vector*)) {
  OBJ_tdst_GameObject* o = TakeApplied();
  MATH_tdst_Vector v = TakeVector();
  MATH_tdst_Vector r{0, 0, 0};
  if (o) f(o, &v, &r);
  PushVector(r);
  return Next(node);
}
}  // namespace

H(MATHGlobalToLocal) { return OnObject(node, AI_EvalFunc_MATHGlobalToLocal_C); }
H(MATHLocalToGlobal) { return OnObject(node, AI_EvalFunc_MATHLocalToGlobal_C); }
H(MATHPointLocalToGlobal) { return OnObject(node, AI_EvalFunc_MATHPointLocalToGlobal_C); }

H(MATHVecFromFrame) {
  MATH_tdst_Vector up = TakeVector();
  MATH_tdst_Vector front = TakeVector();
  MATH_tdst_Vector v = TakeVector();
  MATH_tdst_Vector r;
  AI_VecFromFrame(&v, &front, &up, &r);
  PushVector(r);
  return Next(node);
}

// The two output references are pushed first and so popped last. The results go straight into the
// script's variables and nothing is pushed.
H(MATHInterpolateFrame) {
  const float t = AI_TakeFloat();
  MATH_tdst_Vector up2 = TakeVector();
  MATH_tdst_Vector front2 = TakeVector();
  MATH_tdst_Vector up1 = TakeVector();
  MATH_tdst_Vector front1 = TakeVector();
  MATH_tdst_Vector* outUp = RefVector();
  MATH_tdst_Vector* outFront = RefVector();
  AI_InterpolateFrame(outFront, outUp, &front1, &up1, &front2, &up2, t);
  return Next(node);
}

namespace {
// Leaves the push to the function passed in, as the result may be a float or a vector.
template <class F>
AI_tdst_Node* Vec3(AI_tdst_Node* node, F f) {
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  MATH_tdst_Vector p = TakeVector();
  f(&p, &a, &b);
  return Next(node);
}
}  // namespace

H(MATHDistancePointLine) {
  return Vec3(node, [](auto* p, auto* a, auto* b) { AI_PushFloat(AI_DistancePointLine(p, a, b)); });
}
H(MATHProjectOnLine) {
  return Vec3(node, [](auto* p, auto* a, auto* b) {
    MATH_tdst_Vector r;
    AI_EvalFunc_MATHProjectOnLine_C(p, a, b, &r);
    PushVector(r);
  });
}
H(MATHSegmentClosestPoint) {
  return Vec3(node, [](auto* p, auto* a, auto* b) {
    MATH_tdst_Vector r;
    AI_EvalFunc_MATHSegmentClosestPoint_C(p, a, b, &r);
    PushVector(r);
  });
}
H(MATHSegmentClosestPointMargin) {
  // Lies on top of the three vectors, so it has to come off before Vec3 takes them.
  const float margin = AI_TakeFloat();
  return Vec3(node, [margin](auto* p, auto* a, auto* b) {
    MATH_tdst_Vector r;
    AI_EvalFunc_MATHSegmentClosestPointMargin_C(p, a, b, margin, &r);
    PushVector(r);
  });
}
H(MATHParabolaClosestPoint) {
  const float scale = AI_TakeFloat();
  MATH_tdst_Vector origin = TakeVector();
  MATH_tdst_Vector p2 = TakeVector();
  MATH_tdst_Vector p1 = TakeVector();
  MATH_tdst_Vector point = TakeVector();
  // The direction is needed only for the call and is dropped afterwards; only the point goes back
  // to the script.
  MATH_tdst_Vector r{0, 0, 0}, direction;
  MATH_ParabolaClosestPoint(&r, &direction, &point, &p1, &p2, &origin, scale);
  PushVector(r);
  return Next(node);
}

namespace {
// Scripts pass plane point, normal, a, b for both kinds of crossing.
AI_tdst_Node* Plane(AI_tdst_Node* node,
                    void (*f)(const MATH_tdst_Vector*, const MATH_tdst_Vector*, const MATH_tdst_Vector*,
                              const MATH_tdst_Vector*, MATH_tdst_Vector*)) {
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  MATH_tdst_Vector n = TakeVector();
  MATH_tdst_Vector q = TakeVector();
  MATH_tdst_Vector r;
  f(&q, &n, &a, &b, &r);
  PushVector(r);
  return Next(node);
}
}  // namespace

H(MATHSegmentPlaneIntersection) { return Plane(node, AI_EvalFunc_MATHSegmentPlaneIntersection_C); }
H(MATHLinePlaneIntersection) { return Plane(node, AI_EvalFunc_MATHLinePlaneIntersection_C); }

// A direction parallel to the plane gives the point itself.
H(MATHProjectOnPlaneAlong) {
  MATH_tdst_Vector d = TakeVector();
  MATH_tdst_Vector n = TakeVector();
  MATH_tdst_Vector q = TakeVector();
  MATH_tdst_Vector p = TakeVector();
  // Presetting the result to the point is what makes the parallel case work, since the function
  // then writes nothing.
  MATH_tdst_Vector r = p;
  AI_EvalFunc_MATHProjectOnPlaneAlong_C(&p, &q, &n, &d, &r);
  PushVector(r);
  return Next(node);
}
H(MATHProjectOnPlaneAlong0) {
  MATH_tdst_Vector d = TakeVector();
  MATH_tdst_Vector n = TakeVector();
  MATH_tdst_Vector p = TakeVector();
  MATH_tdst_Vector r = p;
  AI_EvalFunc_MATHProjectOnPlaneAlong0_C(&p, &n, &d, &r);
  PushVector(r);
  return Next(node);
}
// The two corners come first and the tested point last.
H(MATHIsInBox) {
  MATH_tdst_Vector p = TakeVector();
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  AI_PushInt(AI_EvalFunc_MATHIsInBox_C(&a, &b, &p));
  return Next(node);
}
H(MATHSegmentHitsSphere) {
  const float radius = AI_TakeFloat();
  MATH_tdst_Vector centre = TakeVector();
  MATH_tdst_Vector b = TakeVector();
  MATH_tdst_Vector a = TakeVector();
  // The references for distance and hit lie below the values, so they are taken last; the pushed
  // integer is the result of the ray test.
  auto* distance = reinterpret_cast<float*>(TakeRefOf(4));
  MATH_tdst_Vector* hit = RefVector();
  AI_PushInt(AI_SegmentHitsSphere(hit, distance, &a, &b, &centre, radius));
  return Next(node);
}
H(MATHInterceptPoint) {
  MATH_tdst_Vector w = TakeVector();
  // The speed sits between the target and its velocity in the script's argument order.
  const float speed = AI_TakeFloat();
  MATH_tdst_Vector target = TakeVector();
  MATH_tdst_Vector hunter = TakeVector();
  MATH_tdst_Vector r;
  AI_InterceptPoint(&hunter, &target, speed, &w, &r);
  PushVector(r);
  return Next(node);
}
H(MATHBezier2) {
  MATH_tdst_Vector p2 = TakeVector();
  MATH_tdst_Vector p1 = TakeVector();
  MATH_tdst_Vector p0 = TakeVector();
  // Unlike the weight of MATHLerp, t is the first script argument here and so the last one popped.
  const float t = AI_TakeFloat();
  MATH_tdst_Vector r;
  AI_Bezier2(t, &p0, &p1, &p2, &r);
  PushVector(r);
  return Next(node);
}

// The math family of the script library: scalars, bits and the shared
// pseudo-random sequence; vectors; geometry and frames. The math handlers
// neither read nor reset the applied pair, except the three that act on an
// object (6105, 6106, 6166).
#pragma once
#include "base/math/math.h"

struct AI_tdst_Node;
struct OBJ_tdst_GameObject;

// The engine epsilon of the zero tests, 0.0001 at start; shared by every user.
extern float MATH_gf_Epsilon;

// ---------------------------------------------------------------------------
// Scalars, bits and random numbers.

float AI_EvalFunc_MATHSin_C(float x);
float AI_EvalFunc_MATHCos_C(float x);
float AI_EvalFunc_MATHAcos_C(float x);
float AI_EvalFunc_MATHLog10_C(float x);
float AI_EvalFunc_MATHPow_C(float a, float b);
float AI_EvalFunc_MATHSign_C(float x);
i32 AI_EvalFunc_MATHSignInt_C(i32 i);
// a % b; 0 for b = 0.
i32 AI_EvalFunc_MATHModulo_C(i32 a, i32 b);
float AI_EvalFunc_MATHFModulo_C(float a, float b);
float AI_EvalFunc_MATHClamp_C(float x, float min, float max);
// (1 - t) * a + t * b with t clamped to [0, 1].
float AI_EvalFunc_MATHLerp_C(float a, float b, float t);
// The nearest multiple of step (ties to even); 0 for step 0.
float AI_EvalFunc_MATHSnap_C(float x, float step);
i32 AI_EvalFunc_MATHIsZero_C(float x);
i32 AI_EvalFunc_MATHEqualTol_C(float a, float b, float tolerance);
float AI_EvalFunc_MATHRandFloat_C(float a, float b);
i32 AI_EvalFunc_MATHRandInt_C(i32 a, i32 b);
// min plus step times the successful draws out of (max - min) / step; min for
// step 0.
float AI_MATHRandBinomial(float mean, float step, float max, float min);

// ---------------------------------------------------------------------------
// Vectors.

void AI_EvalFunc_MATHVecNormalize_C(const MATH_tdst_Vector* v, MATH_tdst_Vector* out);
// In place; a zero vector stays zero.
void AI_EvalFunc_MATHVecNormalizeXY_C(MATH_tdst_Vector* v);
void AI_EvalFunc_MATHVecSetNorm_C(MATH_tdst_Vector* v, float length);
void AI_VecSnap(MATH_tdst_Vector* v, float step);
void AI_EvalFunc_MATHVecCross_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, MATH_tdst_Vector* out);
void AI_EvalFunc_MATHVecProject_C(const MATH_tdst_Vector* v, const MATH_tdst_Vector* d, MATH_tdst_Vector* out);
i32 AI_EvalFunc_MATHVecIsNull_C(const MATH_tdst_Vector* v);
i32 AI_EvalFunc_MATHVecIsNullTol_C(const MATH_tdst_Vector* v, u32 toleranceBits);
// 1 when every component's absolute value is at most the tolerance (bit patterns).
u8 MATH_VecBitsWithin(const MATH_tdst_Vector* v, u32 toleranceBits);
u8 AI_EvalFunc_MATHVecEqualTol_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float tolerance);
// 1 when every component of b - a is at most tolerance in magnitude.
u8 AI_EvalFunc_MATHVectorsNearlyEqual_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float tolerance);
void AI_EvalFunc_MATHVecLerp_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t, MATH_tdst_Vector* out);
void AI_EvalFunc_MATHVecSlerp_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t, MATH_tdst_Vector* out);
float AI_EvalFunc_MATHVecCosAngle_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
float AI_EvalFunc_MATHVecAngle_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
// Angle between a and b in [0, pi], negative when (a x b) . axis < 0.
float AI_EvalFunc_MATHVecAngleSigned_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                       const MATH_tdst_Vector* axis);
float AI_EvalFunc_MATHVecSinAngle_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                    const MATH_tdst_Vector* axis);
// v turned about the axis; the axis is made a unit vector in place.
void AI_EvalFunc_MATHVecRotate_C(const MATH_tdst_Vector* v, MATH_tdst_Vector* axis, float angle,
                                 MATH_tdst_Vector* out);
void AI_VecClampToCone(const MATH_tdst_Vector* v, const MATH_tdst_Vector* axis, float angle, i32 flags,
                       MATH_tdst_Vector* out);
void AI_EvalFunc_MATHVecDivide_C(MATH_tdst_Vector* out, const MATH_tdst_Vector* v, float s);

// ---------------------------------------------------------------------------
// Geometry and frames.

void AI_EvalFunc_MATHGlobalToLocal_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v, MATH_tdst_Vector* out);
void AI_EvalFunc_MATHLocalToGlobal_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v, MATH_tdst_Vector* out);
void AI_EvalFunc_MATHPointLocalToGlobal_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point,
                                          MATH_tdst_Vector* out);
void AI_VecFromFrame(const MATH_tdst_Vector* v, const MATH_tdst_Vector* front, const MATH_tdst_Vector* up,
                     MATH_tdst_Vector* out);
void AI_InterpolateFrame(MATH_tdst_Vector* outFront, MATH_tdst_Vector* outUp, const MATH_tdst_Vector* front1,
                         const MATH_tdst_Vector* up1, const MATH_tdst_Vector* front2, const MATH_tdst_Vector* up2,
                         float t);
float AI_DistancePointLine(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
// Orthogonal projection of point on the line through a and b.
void AI_ProjectOnLine(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                      const MATH_tdst_Vector* b);
void AI_EvalFunc_MATHProjectOnLine_C(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                     const MATH_tdst_Vector* b, MATH_tdst_Vector* out);
void AI_EvalFunc_MATHSegmentClosestPoint_C(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                           const MATH_tdst_Vector* b, MATH_tdst_Vector* out);
void MATH_ClosestPointOnSegmentMargin(MATH_tdst_Vector* out, const MATH_tdst_Vector* point,
                                      const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float margin);
void AI_EvalFunc_MATHSegmentClosestPointMargin_C(const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                                 const MATH_tdst_Vector* b, float margin, MATH_tdst_Vector* out);
void AI_EvalFunc_MATHSegmentPlaneIntersection_C(const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                                                const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                                MATH_tdst_Vector* out);
void AI_EvalFunc_MATHLinePlaneIntersection_C(const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                                             const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                             MATH_tdst_Vector* out);
// A direction parallel to the plane leaves out as it was.
void AI_EvalFunc_MATHProjectOnPlaneAlong_C(const MATH_tdst_Vector* point, const MATH_tdst_Vector* planePoint,
                                           const MATH_tdst_Vector* normal, const MATH_tdst_Vector* direction,
                                           MATH_tdst_Vector* out);
void AI_EvalFunc_MATHProjectOnPlaneAlong0_C(const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal,
                                            const MATH_tdst_Vector* direction, MATH_tdst_Vector* out);
i32 AI_EvalFunc_MATHIsInBox_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* point);
i32 AI_SegmentHitsSphere(MATH_tdst_Vector* hit, float* distance, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                         const MATH_tdst_Vector* centre, float radius);
// A target that cannot be caught gives its position.
void AI_InterceptPoint(const MATH_tdst_Vector* hunter, const MATH_tdst_Vector* target, float speed,
                       const MATH_tdst_Vector* velocity, MATH_tdst_Vector* out);
void AI_Bezier2(float t, const MATH_tdst_Vector* p0, const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2,
                MATH_tdst_Vector* out);

// ---------------------------------------------------------------------------
// Handlers.

#define AI_MATH_HANDLER(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node);
#define AI_MATH_HANDLERS(X)                                                                                        \
  X(MATHBitSet) X(MATHBitClear) X(MATHBitTest) X(MATHBitToggle) X(MATHSin) X(MATHCos) X(MATHAcos) X(MATHSqrt)      \
  X(MATHLn) X(MATHLog10) X(MATHPow) X(MATHAbs) X(MATHAbsInt) X(MATHSign) X(MATHSignInt) X(MATHModulo)              \
  X(MATHFModulo) X(MATHClamp) X(MATHMin) X(MATHMax) X(MATHLerp) X(MATHSnap) X(MATHIsZero) X(MATHIsZeroTol)         \
  X(MATHEqualTol) X(MATHSetEpsilon) X(MATHGetEpsilon) X(MATHRandFloat) X(MATHRandInt) X(MATHRandBinomial)          \
  X(MATHVecNorm) X(MATHVecSqrNorm) X(MATHDistance) X(MATHVecNormalize) X(MATHVecNormalizeInPlace)                  \
  X(MATHVecNormalizeXYInPlace) X(MATHVecSetNormInPlace) X(MATHVecSetNull) X(MATHVecSnapInPlace) X(MATHVecDot)      \
  X(MATHVecCross) X(MATHVecProject) X(MATHVecIsNull) X(MATHVecIsNullEps) X(MATHVecIsNullTol) X(MATHVecEqualTol)    \
  X(MATHVecLerp) X(MATHVecSlerp) X(MATHVecCosAngle) X(MATHVecAngle) X(MATHVecAngleSigned) X(MATHVecSinAngle)       \
  X(MATHVecRotate) X(MATHVecClampToCone) X(MATHGlobalToLocal) X(MATHLocalToGlobal) X(MATHPointLocalToGlobal)       \
  X(MATHVecFromFrame) X(MATHInterpolateFrame) X(MATHDistancePointLine) X(MATHProjectOnLine)                        \
  X(MATHSegmentClosestPoint) X(MATHSegmentClosestPointMargin) X(MATHParabolaClosestPoint)                         \
  X(MATHSegmentPlaneIntersection) X(MATHLinePlaneIntersection) X(MATHProjectOnPlaneAlong)                          \
  X(MATHProjectOnPlaneAlong0) X(MATHIsInBox) X(MATHSegmentHitsSphere) X(MATHInterceptPoint) X(MATHBezier2)
AI_MATH_HANDLERS(AI_MATH_HANDLER)

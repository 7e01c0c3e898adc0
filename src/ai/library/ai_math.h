// Script-library math routines that engine code calls directly.
#pragma once
#include "base/math/math.h"

// (1 - t) * a + t * b with t clamped to [0, 1].
float AI_EvalFunc_MATHLerp_C(float a, float b, float t);
// Angle between a and b in [0, pi], negative when (a x b) . axis < 0.
float AI_EvalFunc_MATHVecAngleSigned_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                       const MATH_tdst_Vector* axis);
// 1 when every component of a - b is at most tolerance in magnitude.
u8 AI_EvalFunc_MATHVectorsNearlyEqual_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float tolerance);
// Orthogonal projection of point on the line through a and b.
void AI_ProjectOnLine(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                      const MATH_tdst_Vector* b);

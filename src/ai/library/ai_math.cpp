#include "ai/library/ai_math.h"

#include <cmath>

float AI_EvalFunc_MATHLerp_C(float a, float b, float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return (1.0f - t) * a + t * b;
}

float AI_EvalFunc_MATHVecAngleSigned_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                       const MATH_tdst_Vector* axis) {
  // Cosine of the two directions; 0 when either vector is zero.
  MATH_tdst_Vector ua, ub;
  MATH_ScaleVector(&ua, a, MATH_InvNormVector(a));
  MATH_ScaleVector(&ub, b, MATH_InvNormVector(b));
  float k = MATH_DotProduct(&ua, &ub);
  float angle;
  if (k >= 1.0f)
    angle = 0.0f;
  else if (k <= -1.0f)
    angle = 3.1415927f;
  else
    angle = static_cast<float>(std::acos(static_cast<double>(k)));
  MATH_tdst_Vector c;
  MATH_CrossProduct(&c, &ua, &ub);
  if (MATH_DotProduct(&c, axis) < 0.0f) angle = -angle;
  return angle;
}

u8 AI_EvalFunc_MATHVectorsNearlyEqual_C(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float tolerance) {
  float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return std::fabs(dx) <= tolerance && std::fabs(dy) <= tolerance && std::fabs(dz) <= tolerance;
}

void AI_ProjectOnLine(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                      const MATH_tdst_Vector* b) {
  MATH_tdst_Vector d, ap;
  MATH_SubVector(&d, b, a);
  MATH_NormalizeVector(&d, &d);  // a zero-length line gives a itself
  MATH_SubVector(&ap, point, a);
  float s = MATH_DotProduct(&ap, &d);
  MATH_tdst_Vector base = *a;
  MATH_AddScaleVector(out, &base, &d, s);
}

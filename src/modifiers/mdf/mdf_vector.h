// Vector and matrix steps shared by the modifiers that build orientations
// (the two-bone solvers, the display-time types), as values.
#pragma once
#include "base/math/math.h"

namespace mdfvec {

inline MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  MATH_tdst_Vector r;
  MATH_SubVector(&r, &a, &b);
  return r;
}

inline MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  MATH_tdst_Vector r;
  MATH_CrossProduct(&r, &a, &b);
  return r;
}

// Writes the three axes; the matrix keeps its translation and scale.
inline void SetAxes(MATH_tdst_Matrix* m, const MATH_tdst_Vector& x, const MATH_tdst_Vector& y,
                    const MATH_tdst_Vector& z) {
  m->I = x;
  m->J = y;
  m->K = z;
  m->lType |= MATH_Ci_Rotation;
}

}  // namespace mdfvec

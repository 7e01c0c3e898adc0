// Projections and closest points on segments and parabolas.
#include <cmath>

#include "ai/library/ai_math.h"
#include "base/math/math.h"

void MATH_ProjectOnPlane(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal,
                         const MATH_tdst_Vector* direction) {
  // The plane passes through the origin. Passing the same pointer for normal and direction asks
  // for a perpendicular projection and takes the divisor as 1, so the normal must then be of unit
  // length.
  float div = normal == direction ? 1.0f : MATH_DotProduct(direction, normal);
  // A direction parallel to the plane never meets it; out keeps its old value.
  if (div == 0.0f) return;
  // Point (1, 2, 3), normal (0, 0, 1) and direction (0, 1, 2) give f = 3 / 2 = 1.5 and the result
  // (1, 0.5, 0).
  float f = MATH_DotProduct(point, normal) / div;
  MATH_tdst_Vector p = *point;
  MATH_AddScaleVector(out, &p, direction, -f);
}

void MATH_ProjectOnPlaneThrough(MATH_tdst_Vector* out, const MATH_tdst_Vector* point,
                                const MATH_tdst_Vector* plane_point, const MATH_tdst_Vector* normal,
                                const MATH_tdst_Vector* direction) {
  float div = normal == direction ? 1.0f : MATH_DotProduct(direction, normal);
  if (div == 0.0f) return;
  MATH_tdst_Vector rel;
  // Measuring from plane_point turns this into the case of a plane through the origin; the step is
  // still taken from the absolute point.
  MATH_SubVector(&rel, point, plane_point);
  float f = MATH_DotProduct(&rel, normal) / div;
  MATH_tdst_Vector p = *point;
  MATH_AddScaleVector(out, &p, direction, -f);
}

void MATH_ClosestPointOnSegment(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                const MATH_tdst_Vector* b) {
  // Copies of both ends let out be the same vector as a or b.
  MATH_tdst_Vector pa = *a, pb = *b, c;
  AI_ProjectOnLine(&c, point, &pa, &pb);
  MATH_tdst_Vector ab, ac, bc;
  MATH_SubVector(&ab, &pb, &pa);
  MATH_SubVector(&ac, &c, &pa);
  // A negative product puts the projected point before a; the test against b below catches one
  // beyond the other end.
  if (MATH_DotProduct(&ac, &ab) < 0.0f) {
    *out = pa;
    return;
  }
  MATH_SubVector(&bc, &c, &pb);
  if (MATH_DotProduct(&bc, &ab) > 0.0f) {
    *out = pb;
    return;
  }
  *out = c;
}

void MATH_ClosestPointAwayFromEnds(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                   const MATH_tdst_Vector* b, float d) {
  MATH_tdst_Vector m;
  MATH_AddVector(&m, a, b);
  MATH_ScaleEqualVector(&m, 0.5f);
  // The distance from the middle to a is half the segment, so the middle is the answer once d
  // exceeds a quarter of the length.
  if (2.0f * d > MATH_Distance(&m, a)) {
    *out = m;
    return;
  }
  MATH_tdst_Vector c, end;
  MATH_ClosestPointOnSegment(&c, point, a, b);
  if (MATH_Distance(&c, a) < d)
    end = *a;
  else if (MATH_Distance(&c, b) < d)
    end = *b;
  else {
    *out = c;
    return;
  }
  MATH_tdst_Vector toward;
  MATH_SubVector(&toward, &m, &end);
  MATH_NormalizeVector(&toward, &toward);
  // On a segment from x = 0 to x = 8 with d = 1, a closest point at x = 0.5 is nearer to a than d,
  // so the result is x = 1.
  MATH_AddScaleVector(out, &end, &toward, d);
}

// Nearest point of y = c + k x^2 (z = 0) to (point.x, point.y): the real
// roots of the derivative of the squared distance,
//   2k^2 x^3 + (1 + 2k(c - py)) x - px = 0.
void MATH_ClosestPointOnParabola(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, float k, float c) {
  float px = point->x, py = point->y;
  if (std::fabs(k) < 1e-9f) {
    MATH_InitVector(out, px, c, 0.0f);
    return;
  }
  float lead = 2.0f * k * k;
  // Dividing by the leading coefficient leaves x^3 + b x + cc = 0. For k = 0.5, c = 0 and point
  // (4, 1), lead is 0.5, b is 0 and cc is -8, so x = 2 and the nearest point is (2, 2).
  float b = (1.0f + 2.0f * k * (c - py)) / lead;
  float cc = -px / lead;
  MATH_tdst_Vector roots;
  i32 n = MATH_SolveCubic(0.0f, b, cc, &roots);
  float xs[3] = {roots.x, roots.y, roots.z};
  float best = xs[0];
  if (n >= 2) {
    // A squared distance is never negative, so -1 marks that no root has been measured yet.
    float best_d = -1.0f;
    for (i32 i = 0; i < n; ++i) {
      float x = xs[i];
      float dx = x - px, dy = c + k * x * x - py;
      float d = dx * dx + dy * dy;
      if (best_d < 0.0f || d < best_d) {
        best_d = d;
        best = x;
      }
    }
  }
  // Just above the flatness threshold the cubic's coefficients (of the order
  // of 1/k^2) overflow single precision and the roots come out NaN or
  // infinite: such a parabola is taken as the flat line y = c, as below it.
  if (!std::isfinite(best)) {
    MATH_InitVector(out, px, c, 0.0f);
    return;
  }
  MATH_InitVector(out, best, c + k * best * best, 0.0f);
}

void MATH_ParabolaClosestPoint(MATH_tdst_Vector* out_point, MATH_tdst_Vector* out_direction,
                               const MATH_tdst_Vector* point, const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2,
                               const MATH_tdst_Vector* origin, float scale) {
  MATH_tdst_Vector a, b;
  MATH_SubVector(&a, p1, origin);
  MATH_NormalizeEqualVector(&a);
  MATH_SubVector(&b, p2, origin);
  MATH_NormalizeEqualVector(&b);

  // Frame: X along b - a, Y along the bisector b + a.
  MATH_tdst_Matrix frame;
  // The difference and the sum of two unit vectors are perpendicular, so the frame is orthonormal.
  // The directions to p1 and p2 must be neither equal nor opposite, or one of these axes has no
  // length.
  MATH_SubVector(&frame.I, &b, &a);
  MATH_NormalizeEqualVector(&frame.I);
  MATH_AddVector(&frame.J, &b, &a);
  MATH_NormalizeEqualVector(&frame.J);
  MATH_CrossProduct(&frame.K, &frame.I, &frame.J);
  frame.T = *origin;
  frame.Sx = frame.Sy = frame.Sz = 0.0f;
  frame.w = 1.0f;
  // Without the rotation bit the transforms below would skip the rows.
  frame.lType = MATH_Ci_Translation | MATH_Ci_Rotation;

  MATH_tdst_Vector start, q;
  MATH_AddScaleVector(&start, origin, &a, scale);
  MATH_InvTransformVertex(&q, &frame, &start);
  // This parabola passes through start and is tangent there to the line from origin to p1. With q
  // = (-3, 4), k is 4/18 and c is 2: at x = -3 the height is 2 + 2 = 4 and the slope -4/3, the
  // slope of that line.
  float k = q.y / (2.0f * q.x * q.x);
  float c = q.y / 2.0f;

  MATH_tdst_Vector local, v;
  MATH_InvTransformVertex(&local, &frame, point);
  MATH_ClosestPointOnParabola(&v, &local, k, c);
  MATH_TransformVertex(out_point, &frame, &v);
  // The derivative at the found point, running from the p1 side to the p2 side; it is not
  // normalised.
  MATH_tdst_Vector tangent{1.0f, 2.0f * k * v.x, 0.0f};
  MATH_RotateVector(out_direction, &frame, &tangent);
}

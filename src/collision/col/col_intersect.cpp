// Intersection tests and contact constructions (see col_intersect.h).
#include "collision/col/col_intersect.h"

#include <cmath>

#include "collision/col/col_res.h"

namespace {

using V = MATH_tdst_Vector;

// These tolerances are absolute, not scaled by object size, so the tests that compare dot products
// or determinants with them become stricter or looser as edge and direction lengths change.
constexpr float kTol5 = 1e-05f;
constexpr float kTol4 = 0.0001f;
constexpr float kTol7 = 1e-07f;
// The largest component of a unit vector is at least 1/sqrt(3) in magnitude, so comparing with
// this value finds a dominant axis without sorting the components.
constexpr float kOneOverSqrt3 = 0.57735026f;

inline V Sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V Add(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V Scale(const V& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
inline V AddScale(const V& a, const V& b, float f) { return {a.x + b.x * f, a.y + b.y * f, a.z + b.z * f}; }
inline float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V Cross(const V& a, const V& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Sqr(const V& a) { return Dot(a, a); }
inline float Comp(const V& a, int i) { return i == 0 ? a.x : i == 1 ? a.y : a.z; }
// Returns a reference into the vector, so loops can write components by index. An index other than
// 0 or 1 selects z in both overloads.
inline float& Comp(V& a, int i) { return i == 0 ? a.x : i == 1 ? a.y : a.z; }
inline bool IsZero(const V& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
// a / |a|; the zero vector stays zero.
inline V Unit(const V& a) { return Scale(a, MATH_InvNormVector(&a)); }
inline float Length(const V& a) { return MATH_NormVector(&a); }

// The bounds are inclusive, so a point exactly on a face is inside. A NaN coordinate fails every
// comparison it takes part in and is reported as outside.
inline bool InBox(const V& min, const V& max, const V& p) {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

}  // namespace

// ---------------------------------------------------------------------------
// Points, boxes and distances.

i32 COL_IsPointInBox(const V* min, const V* max, const V* point) { return InBox(*min, *max, *point); }

// The matrix carries the point into the space of the box before the test. Compare
// COL_IsPointInLocalBox, which applies the inverse because its matrix belongs to the box.
i32 COL_IsLocalPointInBox(const V* min, const V* max, const V* point, const MATH_tdst_Matrix* matrix) {
  V p;
  MATH_TransformVertex(&p, matrix, point);
  return InBox(*min, *max, p);
}

// The box stays axis-aligned in its own space; bringing the point back through the inverse matrix
// avoids having to rotate the box.
i32 COL_IsPointInLocalBox(const V* min, const V* max, const MATH_tdst_Matrix* matrix, const V* point) {
  V p;
  MATH_InvTransformVertex(&p, matrix, point);
  return InBox(*min, *max, p);
}

// A positive epsilon widens the box on all sides and a negative one shrinks it. With max 10 and
// epsilon 0.5, a coordinate of 10.5 is accepted and 10.6 is rejected.
i32 COL_IsPointInBoxEps(const V* point, float epsilon, const V* min, const V* max) {
  for (int i = 0; i < 3; ++i) {
    if (Comp(*min, i) - Comp(*point, i) > epsilon) return 0;
    if (Comp(*point, i) - Comp(*max, i) > epsilon) return 0;
  }
  return 1;
}

i32 COL_IsPointNear(const V* a, float distance, const V* b) { return MATH_Distance(a, b) < distance; }

// Two intervals overlap when the larger minimum does not exceed the smaller maximum, and one axis
// without overlap is enough to separate the boxes. Touching counts: [0,2] and [2,5] give 2 > 2,
// which is false, so they meet.
i32 COL_BoxHitsBox(const V* minA, const V* maxA, const V* minB, const V* maxB) {
  for (int i = 0; i < 3; ++i) {
    if (MATH_Max2(Comp(*minA, i), Comp(*minB, i)) > MATH_Min2(Comp(*maxA, i), Comp(*maxB, i))) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Volume overlaps.

i32 COL_SphereHitsSphere(const V* centreA, float radiusA, const V* centreB, float radiusB) {
  // Comparing squares avoids a square root. The comparison is strict, so spheres that only touch
  // do not hit.
  const float r = radiusA + radiusB;
  return Sqr(Sub(*centreA, *centreB)) < r * r;
}

// Sums the squared distance by which the centre lies outside each slab, which is the squared
// distance to the nearest box point. For a box from 0 to 1 on each axis and centre (3, 2, 0.5), d
// is 4 + 1 = 5, so radius 2 misses and radius 3 hits.
i32 COL_SphereHitsBox(const V* centre, float radius, const V* min, const V* max) {
  float d = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float c = Comp(*centre, i);
    if (c < Comp(*min, i)) {
      const float s = c - Comp(*min, i);
      d += s * s;
    } else if (c > Comp(*max, i)) {
      const float s = c - Comp(*max, i);
      d += s * s;
    }
  }
  return d < radius * radius;
}

// Clamps the centre to the box one axis at a time. The closest point is written even when the
// result is 0, and a centre inside the box yields the centre itself, a case
// COL_MovingSphereBoxContact has to handle.
i32 COL_SphereBoxClosestPoint(const V* centre, float radius, const V* min, const V* max, V* closest) {
  V q;
  for (int i = 0; i < 3; ++i) {
    float c = Comp(*centre, i);
    if (c < Comp(*min, i)) c = Comp(*min, i);
    else if (c > Comp(*max, i)) c = Comp(*max, i);
    Comp(q, i) = c;
  }
  if (closest) *closest = q;
  return Sqr(Sub(q, *centre)) < radius * radius;
}

i32 COL_SphereHitsTriangle(const V* centre, float radius, const V* v0, const V* v1, const V* v2) {
  const float r2 = radius * radius;
  // Corners are tested first, so a triangle without area can still be hit at a corner. Touching a
  // corner counts here, while the closest-point comparison at the end is strict.
  if (Sqr(Sub(*v0, *centre)) <= r2 || Sqr(Sub(*v1, *centre)) <= r2 || Sqr(Sub(*v2, *centre)) <= r2) return 1;

  // Closest point by the seven regions of the (s, t) parameter plane.
  const V e0 = Sub(*v1, *v0), e1 = Sub(*v2, *v0), d = Sub(*v0, *centre);
  // Points of the triangle are v0 + s*e0 + t*e1 with s >= 0, t >= 0 and s + t <= 1. These dot
  // products are the coefficients of the squared distance to the centre as a quadratic in s and t.
  const float a = Dot(e0, e0), b = Dot(e0, e1), c = Dot(e1, e1);
  const float dd = Dot(e0, d), e = Dot(e1, d);
  const float det = a * c - b * b;
  if (det == 0.0f) return 0;
  // The minimum over the whole plane, before it is limited to the triangle. With v0 at the origin,
  // e0 = (2,0,0), e1 = (0,2,0) and centre (1, 0.5, 3): a = c = 4, b = 0, dd = -2, e = -1, det =
  // 16, giving s = 0.5 and t = 0.25, which is inside.
  float s = (b * e - c * dd) / det;
  float t = (b * dd - a * e) / det;
  if (s + t <= 1.0f) {
    if (s < 0.0f) {
      if (t < 0.0f) {  // region 4
        // Beyond the corner v0 the nearest point may lie on either adjoining edge. A negative dd
        // means the distance falls when moving from v0 along e0, so that edge is used; otherwise
        // the e1 edge is.
        if (dd < 0.0f) {
          t = 0.0f;
          s = -dd >= a ? 1.0f : -dd / a;
        } else {
          s = 0.0f;
          t = e >= 0.0f ? 0.0f : (-e >= c ? 1.0f : -e / c);
        }
      } else {  // region 3
        s = 0.0f;
        t = e >= 0.0f ? 0.0f : (-e >= c ? 1.0f : -e / c);
      }
    } else if (t < 0.0f) {  // region 5
      t = 0.0f;
      s = dd >= 0.0f ? 0.0f : (-dd >= a ? 1.0f : -dd / a);
    }
    // else region 0: inside
  } else {
    if (s < 0.0f) {  // region 2
      // Beyond v2 the choice is between the slanted edge, where s + t = 1, and the e1 edge. The
      // sign of tmp1 - tmp0 tells whether the distance falls when moving from v2 along the slanted
      // edge.
      const float tmp0 = b + dd, tmp1 = c + e;
      if (tmp1 > tmp0) {
        const float numer = tmp1 - tmp0, denom = a - 2.0f * b + c;
        s = numer >= denom ? 1.0f : numer / denom;
        t = 1.0f - s;
      } else {
        s = 0.0f;
        t = tmp1 <= 0.0f ? 1.0f : (e >= 0.0f ? 0.0f : -e / c);
      }
    } else if (t < 0.0f) {  // region 6
      // The mirror case of region 2, at v1: the slanted edge competes with the e0 edge, and t
      // takes the part that s had there.
      const float tmp0 = b + e, tmp1 = a + dd;
      if (tmp1 > tmp0) {
        const float numer = tmp1 - tmp0, denom = a - 2.0f * b + c;
        t = numer >= denom ? 1.0f : numer / denom;
        s = 1.0f - t;
      } else {
        t = 0.0f;
        s = tmp1 <= 0.0f ? 1.0f : (dd >= 0.0f ? 0.0f : -dd / a);
      }
    } else {  // region 1
      // Here the nearest point is on the slanted edge. The denominator is the squared length of e0
      // - e1, which cannot be zero once det is nonzero.
      const float numer = c + e - b - dd;
      if (numer <= 0.0f) {
        s = 0.0f;
      } else {
        const float denom = a - 2.0f * b + c;
        s = numer >= denom ? 1.0f : numer / denom;
      }
      t = 1.0f - s;
    }
  }
  const V q = AddScale(AddScale(*v0, e0, s), e1, t);
  return Sqr(Sub(q, *centre)) < r2;
}

i32 COL_SphereHitsCone(const V* centre, float radius, const V* apex, const V* axis, float, float halfAngle) {
  const float s = std::sin(halfAngle), c = std::cos(halfAngle);
  // Moving the apex back by radius / sin(halfAngle) pushes the surface of the cone outward by
  // exactly the radius, so the sphere reduces to its centre. For radius 1 and a half angle of 30
  // degrees the shift is 2. The axis must have unit length and the half angle must not be zero.
  const V u = AddScale(*apex, *axis, -(radius / s));
  V d = Sub(*centre, u);
  float e = Dot(*axis, d);
  if (!(e > 0.0f && e * e >= Dot(d, d) * (c * c))) return 0;
  d = Sub(*centre, *apex);
  // The widened cone has a sharp tip where the true limit is rounded around the apex. The
  // remaining tests find centres behind the apex whose nearest cone point is the apex itself, and
  // for those the plain distance to the apex decides.
  e = -Dot(*axis, d);
  const float d2 = Dot(d, d);
  if (e <= 0.0f) return 1;
  if (d2 * (s * s) > e * e) return 1;
  return d2 <= radius * radius;
}

// Separating-axis test over the three world axes, the three axes of the oriented box and their
// nine cross products. The axes must have unit length for the extents to be comparable. An
// equality on a tested axis counts as separated, so boxes that only touch do not hit.
i32 COL_BoxHitsOrientedBox(const V* min, const V* max, const V* centre, const V* axis0, const V* axis1,
                           const V* axis2, const V* halfExtents) {
  const V h = Scale(Sub(*max, *min), 0.5f);
  // Everything is measured from the centre of the axis-aligned box, so only the offset between
  // centres has to be projected on each axis.
  const V t = Sub(*centre, Scale(Add(*min, *max), 0.5f));
  const V* axes[3] = {axis0, axis1, axis2};
  // r[i][j]: component i of axis j.
  float r[3][3], ar[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = Comp(*axes[j], i);
      ar[i][j] = std::fabs(r[i][j]);
    }
  const float e[3] = {halfExtents->x, halfExtents->y, halfExtents->z};
  const float hh[3] = {h.x, h.y, h.z};
  const float tt[3] = {t.x, t.y, t.z};

  for (int i = 0; i < 3; ++i) {
    const float rb = ar[i][0] * e[0] + ar[i][1] * e[1] + ar[i][2] * e[2];
    if (rb + hh[i] <= std::fabs(tt[i])) return 0;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = hh[0] * ar[0][j] + hh[1] * ar[1][j] + hh[2] * ar[2][j];
    if (ra + e[j] <= std::fabs(Dot(t, *axes[j]))) return 0;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = hh[i1] * ar[i2][j] + hh[i2] * ar[i1][j];
      const float rb = e[j1] * ar[i][j2] + e[j2] * ar[i][j1];
      // When the two axes are nearly parallel their cross product almost vanishes, and both radii
      // and the distance shrink to about zero. Without this skip the <= below could report a false
      // separation such as 0 <= 0.
      if (!(ra > kTol4 && rb > kTol4)) continue;
      // The offset projected on world axis i crossed with box axis j, written out because one
      // component of that cross product is zero.
      const float dist = std::fabs(tt[i2] * r[i1][j] - tt[i1] * r[i2][j]);
      if (ra + rb <= dist) return 0;
    }
  }
  return 1;
}

i32 COL_BoxHitsTransformedBox(const V* min, const V* max, const V* localMin, const V* localMax,
                              const MATH_tdst_Matrix* matrix) {
  const V mid = Scale(Add(*localMin, *localMax), 0.5f);
  V centre;
  MATH_TransformVertex(&centre, matrix, &mid);
  V e = Scale(Sub(*localMax, *localMin), 0.5f);
  // The oriented test takes I, J and K as unit axes, so any scale held apart in Sx, Sy and Sz has
  // to go into the half extents instead.
  if (matrix->lType & MATH_Ci_Scale) {
    e.x *= matrix->Sx;
    e.y *= matrix->Sy;
    e.z *= matrix->Sz;
  }
  return COL_BoxHitsOrientedBox(min, max, &centre, &matrix->I, &matrix->J, &matrix->K, &e);
}

// Returns 1 when the axis separates. p is the projection of the first corner relative to the box
// centre, a and b are the offsets of the other two, and r is the reach of the box. Only the side
// where p lies needs checking, because a corner within [-r, r] already overlaps. With p = 5, a =
// -1, b = -3 and r = 1 the smallest value is 2, so the axis separates; with b = -4.5 it is 0.5 and
// does not.
i32 COL_TriBoxAxisSeparated(float p, float a, float b, float r) {
  if (std::fabs(p) < kTol5) return 0;
  if (p > r) return MATH_Min3(p, p + a, p + b) > r;
  if (p < -r) return MATH_Max3(p, p + a, p + b) < -r;
  return 0;
}

// The same test for axes made from a triangle edge. Both ends of that edge project to the same
// value, so one offset covers the remaining corner.
i32 COL_TriBoxEdgeAxisSeparated(float p, float a, float r) {
  if (std::fabs(p) < kTol5) return 0;
  if (p > r) return MATH_Min2(p, p + a) > r;
  if (p < -r) return MATH_Max2(p, p + a) < -r;
  return 0;
}

i32 COL_TriangleHitsBox(const V* min, const V* max, const V* v0, const V* v1, const V* v2) {
  const V m = Scale(Add(*min, *max), 0.5f);
  const V h = Scale(Sub(*max, *min), 0.5f);
  // The box centre becomes the origin, so the box spans [-h, h] on each axis and only the first
  // corner is needed as a position; the others follow from the edge vectors.
  const V p = Sub(*v0, m);
  const V e0 = Sub(*v1, *v0), e1 = Sub(*v2, *v0);
  const V n = Cross(e0, e1);

  // Tests the plane of the triangle against the box: the right side is the reach of the box along
  // n. Both sides scale with n, so it need not be normalised, and touching still counts as a hit.
  if (!(std::fabs(Dot(n, p)) <= std::fabs(n.x) * h.x + std::fabs(n.y) * h.y + std::fabs(n.z) * h.z)) return 0;

  for (int i = 0; i < 3; ++i)
    if (COL_TriBoxAxisSeparated(Comp(p, i), Comp(e0, i), Comp(e1, i), Comp(h, i))) return 0;

  // Box axis A crossed with each edge: the triangle projects onto p . L and
  // p . L + offset, offset = +n_A for e0, -n_A for e1 and e1 - e0.
  const V e2 = Sub(e1, e0);
  const V* edges[3] = {&e0, &e1, &e2};
  const float sign[3] = {1.0f, -1.0f, -1.0f};
  for (int axis = 0; axis < 3; ++axis) {
    for (int k = 0; k < 3; ++k) {
      const V& e = *edges[k];
      V l;
      float radius;
      if (axis == 0) {
        l = {0.0f, -e.z, e.y};
        radius = h.y * std::fabs(e.z) + h.z * std::fabs(e.y);
      } else if (axis == 1) {
        l = {e.z, 0.0f, -e.x};
        radius = h.x * std::fabs(e.z) + h.z * std::fabs(e.x);
      } else {
        l = {-e.y, e.x, 0.0f};
        radius = h.x * std::fabs(e.y) + h.y * std::fabs(e.x);
      }
      // The component of n replaces a further dot product. For e0 = (1,0,0) and e1 = (0,1,0), n.z
      // is 1; the z axis crossed with e0 is (0,1,0), on which the third corner lies +1 away from
      // the edge.
      const float offset = sign[k] * Comp(n, axis);
      if (COL_TriBoxEdgeAxisSeparated(Dot(p, l), offset, radius)) return 0;
    }
  }
  return 1;
}

// The cylinder stands upright along z, so the test splits into a circle against a rectangle in x
// and y, and an interval overlap in z.
i32 COL_CylinderHitsBox(const V* centre, float radius, float halfHeight, const V* min, const V* max) {
  // Horizontal: the footprint's point nearest to the axis within the radius.
  for (int i = 0; i < 2; ++i) {
    if (Comp(*min, i) - Comp(*centre, i) > radius) return 0;
    if (Comp(*centre, i) - Comp(*max, i) > radius) return 0;
  }
  // Vertical: [c.z - h, c.z + h] meets [min.z, max.z], touching included.
  if (centre->z - halfHeight > max->z || centre->z + halfHeight < min->z) return 0;
  // The gap from the axis to the footprint, per direction, zero where the centre is within the box
  // range. This catches corners that the slab tests let through: with radius 1 and gaps of 0.8 in
  // both x and y, 1.28 > 1 is a miss.
  float dx = 0.0f, dy = 0.0f;
  if (centre->x < min->x) dx = min->x - centre->x;
  else if (centre->x > max->x) dx = centre->x - max->x;
  if (centre->y < min->y) dy = min->y - centre->y;
  else if (centre->y > max->y) dy = centre->y - max->y;
  return dx * dx + dy * dy <= radius * radius;
}

// Both cylinders are upright along z, so circles in x and y and intervals in z can be tested
// independently. Touching counts in both.
i32 COL_CylinderHitsCylinder(const V* centreA, float radiusA, float halfHeightA, const V* centreB, float radiusB,
                             float halfHeightB) {
  const float dx = centreA->x - centreB->x, dy = centreA->y - centreB->y;
  const float r = radiusA + radiusB;
  return dx * dx + dy * dy <= r * r && std::fabs(centreA->z - centreB->z) <= halfHeightA + halfHeightB;
}

i32 COL_CylinderHitsSphere(const V* centre, float radius, float halfHeight, const V* sphereCentre,
                           float sphereRadius) {
  const float dx = centre->x - sphereCentre->x, dy = centre->y - sphereCentre->y;
  const float r = radius + sphereRadius;
  // Horizontal reach and vertical gap are judged separately: the radii are added here, and the
  // sphere radius is used again for the height above or below the caps.
  if (!(dx * dx + dy * dy <= r * r)) return 0;
  const float top = centre->z + halfHeight, bottom = centre->z - halfHeight;
  if (sphereCentre->z > top) return sphereCentre->z - top <= sphereRadius;
  if (sphereCentre->z < bottom) return bottom - sphereCentre->z <= sphereRadius;
  return 1;
}

// ---------------------------------------------------------------------------
// Rays and segments.

i32 COL_RayHitsBox(const V* origin, const V* direction, const V* box, V* hit, float maxParameter, float* parameter) {
  enum { kLow, kHigh, kMiddle };
  // The box is passed as minimum first, then maximum. The bounds functions at the end of this
  // source write the maximum first, so their output cannot be handed over without swapping.
  const V& min = box[0];
  const V& max = box[1];
  int quadrant[3];
  float candidate[3] = {0.0f, 0.0f, 0.0f};
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    const float o = Comp(*origin, i);
    if (o < Comp(min, i)) {
      quadrant[i] = kLow;
      candidate[i] = Comp(min, i);
      inside = false;
    } else if (o > Comp(max, i)) {
      quadrant[i] = kHigh;
      candidate[i] = Comp(max, i);
      inside = false;
    } else {
      quadrant[i] = kMiddle;
    }
  }
  // A start inside the box is reported as a hit at the origin. The return value 1 is also that of
  // a hit on an x face, so the parameter of -1 is what tells the two apart.
  if (inside) {
    if (hit) *hit = *origin;
    if (parameter) *parameter = -1.0f;
    return 1;
  }
  float t[3];
  for (int i = 0; i < 3; ++i) {
    const float d = Comp(*direction, i);
    // Only an axis on which the origin lies outside its slab has a plane to enter through. The
    // others get -1, which also covers a ray running parallel to a slab it is outside of.
    t[i] = (quadrant[i] != kMiddle && d != 0.0f) ? (candidate[i] - Comp(*origin, i)) / d : -1.0f;
  }
  // The ray is inside the box only after crossing the last of its entry planes, so the largest
  // parameter is the only possible entry. For a box from 0 to 2, origin (-1, -2, 0.5) and
  // direction (1, 1, 0), t is (1, 2, -1); y is chosen, x at that point is 1, and the result is 2.
  int which = 0;
  for (int i = 1; i < 3; ++i)
    if (t[i] > t[which]) which = i;
  // The parameter is measured in lengths of the direction vector, so maxParameter is a distance
  // only for a unit direction.
  if (t[which] < 0.0f || t[which] > maxParameter) return 0;
  if (parameter) *parameter = t[which];
  V local;
  V* out = hit ? hit : &local;
  for (int i = 0; i < 3; ++i) {
    if (i == which) {
      // The chosen component is copied from the plane rather than computed, so it lies exactly on
      // the face; COL_MovingSphereBoxContact identifies the face by comparing such coordinates.
      Comp(*out, i) = candidate[i];
      continue;
    }
    const float c = Comp(*origin, i) + t[which] * Comp(*direction, i);
    Comp(*out, i) = c;
    // A miss found here leaves the parameter and part of the hit point already written, so callers
    // must use them only after a nonzero result.
    if (c < Comp(min, i) || c > Comp(max, i)) return 0;
  }
  return which + 1;
}

i32 COL_RayHitsSphere(const V* origin, const V* direction, const COL_tdst_SphereShape* sphere, V* hit,
                      float maxDistance, float* distance) {
  const V l = Sub(sphere->st_Center, *origin);
  // The distance along the ray to the point nearest to the centre, which holds only when the
  // direction has unit length.
  const float tca = Dot(l, *direction);
  const float d2 = Dot(l, l);
  const float r2 = sphere->f_Radius * sphere->f_Radius;
  // A start inside the sphere returns 1 with distance -1 and leaves the hit point untouched.
  if (d2 < r2) {
    if (distance) *distance = -1.0f;
    return 1;
  }
  if (!(tca >= 0.0f || d2 <= r2)) return 0;
  // The squared distance from the centre to the line of the ray. For an offset of (5, 3, 0) to the
  // centre, direction (1, 0, 0) and radius 5, tca is 5 and m2 is 34 - 25 = 9, so the entry is at 5
  // - 4 = 1.
  const float m2 = d2 - tca * tca;
  if (m2 > r2) return 0;
  const float dist = tca - MATH_SqrtFloat(r2 - m2);
  // Written before the range check, so a sphere beyond maxDistance still reports its distance
  // along with a result of 0.
  if (distance) *distance = dist;
  if (!(dist <= maxDistance)) return 0;
  if (hit) *hit = AddScale(*origin, *direction, dist);
  return 1;
}

i32 COL_RayHitsTriangle(const V* origin, const V* direction, const V* v0, const V* v1, const V* v2,
                        float* parameter, V* hit, i32 bLine) {
  const V e1 = Sub(*v1, *v0), e2 = Sub(*v2, *v0);
  const V p = Cross(*direction, e2);
  const float det = Dot(e1, p);
  // A determinant near zero means that the ray runs almost parallel to the triangle, or that the
  // triangle has almost no area. Testing both signs makes the triangle hittable from either side.
  if (det > -kTol5 && det < kTol5) return 0;
  const float inv = 1.0f / det;
  const V t = Sub(*origin, *v0);
  const float u = Dot(t, p) * inv;
  if (u < 0.0f || u > 1.0f) return 0;
  const V q = Cross(t, e1);
  const float v = Dot(*direction, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return 0;
  // u weighs v1, v weighs v2 and the rest weighs v0, so the point is built from the corners and
  // not from the ray. It is written before the sign of the parameter is known, hence also for a
  // triangle behind the origin.
  if (hit) {
    const float w = 1.0f - u - v;
    hit->x = v2->x * v + v1->x * u + v0->x * w;
    hit->y = v2->y * v + v1->y * u + v0->y * w;
    hit->z = v2->z * v + v1->z * u + v0->z * w;
  }
  // With bLine set the ray counts as a line in both directions: a crossing behind the origin is
  // accepted and the parameter is not written.
  if (!bLine) {
    const float tp = Dot(e2, q) * inv;
    if (parameter) *parameter = tp;
    if (tp < 0.0f) return 0;
  }
  return 1;
}

namespace {

// The entry crossing of the side of a cylinder; the axial position k of the
// crossing is accepted when lo <= k <= hi.
i32 RayHitsCylinderSide(const V* origin, const V* direction, const V* centre, const V* axis, float radius, float lo,
                        float hi, float maxDistance, float* distance, V* hit, float* axial) {
  if (hit) *hit = {0.0f, 0.0f, 0.0f};
  const V w = Sub(*origin, *centre);
  const float wa = Dot(w, *axis);
  const float da = Dot(*direction, *axis);
  // A ray parallel to the axis does not cross the side at a single point, and the division by a
  // further down would break down. Both vectors must have unit length for this test to hold.
  if (std::fabs(std::fabs(da) - 1.0f) < kTol5) return 0;
  // The quadratic for the distance to the axis, with the axial parts of the ray and offset
  // removed. For radius 1, axis z, origin offset (-3, 0, 0) and direction (1, 0, 0): a = 1, b =
  // -6, c = 8, disc = 4, and the entry is at (6 - 2) / 2 = 2.
  const float a = 1.0f - da * da;
  const float b = 2.0f * (Dot(w, *direction) - da * wa);
  const float c = Dot(w, w) - wa * wa - radius * radius;
  const float disc = b * b - 4.0f * a * c;
  if (disc < 0.0f) return 0;
  // Only the smaller root is used, so a ray that starts within the side has a negative entry and
  // gives no hit. The end caps are not tested either.
  const float t = (-b - MATH_SqrtFloat(disc)) / (2.0f * a);
  if (!(t >= 0.0f && t <= maxDistance)) return 0;
  if (hit) *hit = AddScale(*origin, *direction, t);
  if (distance) *distance = t;
  // The axial position of the crossing relative to the reference point. The hit and distance are
  // already written by now, so a crossing past the ends leaves them set while the result is 0.
  const float k = t * da + wa;
  if (!(k >= lo && k <= hi)) return 0;
  if (axial) *axial = k;
  return 1;
}

}  // namespace

i32 COL_RayHitsCylinder(const V* origin, const V* direction, const V* centre, const V* axis, float radius,
                        float halfHeight, float maxDistance, float* distance, V* hit, float* axial) {
  return RayHitsCylinderSide(origin, direction, centre, axis, radius, -halfHeight, halfHeight, maxDistance, distance,
                             hit, axial);
}

// Here the reference point is the end of the cylinder, so the axial position runs from 0 to length
// instead of being symmetric about the centre.
i32 COL_RayHitsCylinderFromBase(const V* origin, const V* direction, const V* base, const V* axis, float radius,
                                float length, float maxDistance, float* distance, V* hit, float* axial) {
  return RayHitsCylinderSide(origin, direction, base, axis, radius, 0.0f, length, maxDistance, distance, hit, axial);
}

i32 COL_SegmentHitsPlane(const V* start, const V* vector, const V* planePoint, const V* normal, V* point) {
  const float denom = Dot(*vector, *normal);
  if (denom == 0.0f) return 0;
  // The normal appears above and below the fraction, so its length cancels and it need not be a
  // unit vector. The range 0 to 1 covers the segment from start to start + vector, both ends
  // included.
  const float t = Dot(Sub(*planePoint, *start), *normal) / denom;
  if (!(t >= 0.0f && t <= 1.0f)) return 0;
  if (point) *point = AddScale(*start, *vector, t);
  return 1;
}

i32 COL_SegmentHitsParallelogram(const V* start, const V* vector, const COL_tdst_Parallelogram* face) {
  V h;
  if (!COL_SegmentHitsPlane(start, vector, &face->st_Origin, &face->st_Normal, &h)) return 0;
  const V rel = Sub(h, face->st_Origin);
  // Dot products with the edges are compared with the squared edge lengths, which saves a
  // normalisation and matches the face when U and V are perpendicular. With U = (4,0,0), an offset
  // of 3 gives 12 < 16 and is inside; an offset of 4 gives 16 and is outside, so the far edges are
  // excluded.
  const float s = Dot(rel, face->st_U);
  const float t = Dot(rel, face->st_V);
  return s >= 0.0f && s < Dot(face->st_U, face->st_U) && t >= 0.0f && t < Dot(face->st_V, face->st_V);
}

i32 COL_SegmentHitsOrientedBox(const V* start, const V* vector, const COL_tdst_OrientedBox* box) {
  // The segment is handled as its midpoint and half vector, which makes it symmetric like the box.
  // The separating axes are then the three box axes and their cross products with the segment.
  const V w = Scale(*vector, 0.5f);
  const V c = Sub(Add(*start, w), box->st_Center);
  const V* axes[3] = {&box->st_Axis0, &box->st_Axis1, &box->st_Axis2};
  const float e[3] = {box->f_Extent0, box->f_Extent1, box->f_Extent2};
  float wa[3];
  for (int i = 0; i < 3; ++i) {
    wa[i] = std::fabs(Dot(w, *axes[i]));
    if (wa[i] + e[i] < std::fabs(Dot(c, *axes[i]))) return 0;
  }
  const V q = Cross(w, c);
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float value = std::fabs(Dot(q, *axes[i]));
    const float bound = e[j] * wa[k] + e[k] * wa[j];
    // When the segment is nearly parallel to this box axis, both values are close to zero and
    // their order is rounding noise, which must not count as a separation.
    if (value <= kTol7 && bound <= kTol7) continue;
    if (value > bound) return 0;
  }
  return 1;
}

// Checks that the point lies on the inner side of each edge by comparing cross products with the
// normal. It does not check that the point is in the plane, and the corners must be wound to agree
// with the normal. The failing edge, 0 for v0-v1, 1 for v1-v2 and 2 for v2-v0, is written only
// when the result is 0.
i32 COL_IsPointInTriangle(const V* point, const V* v0, const V* v1, const V* v2, const V* normal, u8* failingEdge) {
  const V a = Sub(*v0, *point), b = Sub(*v1, *point), c = Sub(*v2, *point);
  int axis = 2;
  if (std::fabs(normal->x) > kOneOverSqrt3) axis = 0;
  else if (std::fabs(normal->y) > kOneOverSqrt3) axis = 1;
  // Only the sign on the dominant axis of the normal is compared, which avoids full dot products.
  // signbit also sees the sign of a zero, so for a point exactly on an edge the sign of that zero
  // decides.
  const bool negative = std::signbit(Comp(*normal, axis));
  const V crosses[3] = {Cross(a, b), Cross(b, c), Cross(c, a)};
  for (int edge = 0; edge < 3; ++edge) {
    if (std::signbit(Comp(crosses[edge], axis)) != negative) {
      if (failingEdge) *failingEdge = static_cast<u8>(edge);
      return 0;
    }
  }
  return 1;
}

i32 COL_SegmentHitsTriangle(const V* a, const V* b, const V* v0, const V* v1, const V* v2, const V* normal, V* point,
                            u8* failingEdge) {
  const V d = Sub(*b, *a);
  const float denom = Dot(d, *normal);
  if (denom > -kTol5 && denom < kTol5) return 0;
  const float t = Dot(Sub(*v0, *a), *normal) / denom;
  // Both ends are excluded, so a segment that merely starts or stops on the plane does not hit.
  // Past this check the plane crossing is written to point even if it then proves to lie outside
  // the triangle.
  if (!(t > 0.0f && t < 1.0f)) return 0;
  *point = AddScale(*a, d, t);
  return COL_IsPointInTriangle(point, v0, v1, v2, normal, failingEdge);
}

i32 COL_SegmentHitsSphere(const V* a, const V* b, const V* centre, float radius, float* t1, float* t2, V* point1,
                          V* point2) {
  const V d = Sub(*b, *a);
  const V f = Sub(*a, *centre);
  const float aa = Dot(d, d);
  // Very short segments are rejected before the divisions by aa.
  if (aa <= kTol4) return 0;
  // Dividing by aa leaves t*t + 2*bb*t + cc = 0, whose roots are -bb plus or minus the root of
  // disc. For a segment from the origin to (10, 0, 0) and a sphere of radius 2 at (5, 0, 0): bb =
  // -0.5, cc = 0.21, disc = 0.04, so the roots are 0.7 and 0.3 and the result is 2.
  const float bb = Dot(d, f) / aa;
  const float cc = (Dot(f, f) - radius * radius) / aa;
  const float disc = bb * bb - cc;
  if (disc < 0.0f) return 0;
  auto at = [&](float t) { return AddScale(Scale(*a, 1.0f - t), *b, t); };
  // The two roots are so close that they count as one grazing contact; t2 and point2 stay
  // unwritten.
  if (disc < kTol4) {
    const float t = -bb;
    if (t1) *t1 = t;
    if (!(t >= 0.0f && t <= 1.0f)) return 0;
    if (point1) *point1 = at(t);
    return 1;
  }
  const float s = MATH_SqrtFloat(disc);
  const float far = -bb + s, near = -bb - s;
  // The far crossing goes first, the near one second. Both parameters are written even when
  // neither lies on the segment, so the returned count tells which points are valid.
  if (t1) *t1 = far;
  if (t2) *t2 = near;
  const bool farIn = far >= 0.0f && far <= 1.0f;
  const bool nearIn = near >= 0.0f && near <= 1.0f;
  if (farIn) {
    if (point1) *point1 = at(far);
    if (nearIn) {
      if (point2) *point2 = at(near);
      return 2;
    }
    return 1;
  }
  if (nearIn) {
    // With only the near crossing on the segment, it replaces the far one so that the first
    // parameter and the first point belong together.
    if (t1) *t1 = near;
    if (point1) *point1 = at(near);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Contact constructions.

i32 COL_SphereSphereContact(const V* centreA, float radiusA, const V* centreB, float radiusB, V* normal, V* point) {
  if (!COL_SphereHitsSphere(centreA, radiusA, centreB, radiusB)) return 0;
  // The normal points from B towards A and the contact lies on the surface of B. Coincident
  // centres leave a zero normal, which puts the contact at the centre of B.
  const V n = Unit(Sub(*centreA, *centreB));
  *normal = n;
  *point = AddScale(*centreB, n, radiusB);
  return 1;
}

// Returns 0 for no contact, 1 for a contact within the segment, 2 for one at a and 3 for one at b.
// A segment of no length has a zero direction and acts as the point a.
i32 COL_SegmentSphereContact(const V* a, const V* b, const V* centre, float radius, V* point) {
  const V d = Sub(*b, *a);
  const float len = Length(d);
  const V u = Unit(d);
  const V ac = Sub(*centre, *a);
  const float proj = Dot(ac, u);
  const float dist2 = Dot(ac, ac);
  const float r2 = radius * radius;
  if (!(proj >= 0.0f || dist2 <= r2)) return 0;
  const float m2 = dist2 - proj * proj;
  if (m2 > r2) return 0;
  // The difference is where the line enters the sphere; an entry past b means that the segment
  // stops short of it.
  if (!(proj - MATH_SqrtFloat(r2 - m2) <= len)) return 0;
  // The centre projects beyond b although the sphere was entered before it, so b lies in the
  // sphere and is the contact.
  if (len < proj) {
    *point = *b;
    return 3;
  }
  // With a outside the sphere the contact is the foot of the perpendicular from the centre. With a
  // inside or on it, a itself is taken, even if the foot would be nearer to the centre.
  if (dist2 > r2) {
    *point = AddScale(*a, u, proj);
    return 1;
  }
  *point = *a;
  return 2;
}

i32 COL_SphereTriangleContact(const V* centre, float radius, const V* v0, const V* v1, const V* v2, const V* normal,
                              V* point, u32* code) {
  // The sphere's diameter along the normal serves as a probe: where it pierces the triangle is the
  // face contact. Only if it fails are the edges tried.
  const V top = AddScale(*centre, *normal, radius);
  const V bottom = AddScale(*centre, *normal, -radius);
  // Stays 0 when the probe does not cross the plane, in which case the edges are tried in their
  // natural order.
  u8 edge = 0;
  if (COL_SegmentHitsTriangle(&top, &bottom, v0, v1, v2, normal, point, &edge)) {
    if (code) *code = COL_C_ContactFace;
    return 1;
  }
  struct Edge {
    const V* a;
    const V* b;
    u32 code;
  };
  const Edge e01{v0, v1, COL_C_ContactEdge01}, e12{v1, v2, COL_C_ContactEdge12}, e20{v2, v0, COL_C_ContactEdge20};
  // Row n starts with edge n, so the edge that the probe fell outside of is tried first. The order
  // matters because the first edge in contact ends the search.
  const Edge orders[3][3] = {{e01, e12, e20}, {e12, e01, e20}, {e20, e01, e12}};
  for (const Edge& e : orders[edge < 3 ? edge : 0]) {
    const i32 r = COL_SegmentSphereContact(e.a, e.b, centre, radius, point);
    if (r) {
      // Results 2 and 3 mean that an end of the edge was touched; adding the face bit to the edge
      // code marks such a corner contact.
      if (code) *code = e.code | ((r == 2 || r == 3) ? COL_C_ContactFace : 0u);
      return 1;
    }
  }
  return 0;
}

i32 COL_MovingSphereBoxContact(const V* centre, float radius, const V* min, const V* max, const V* previous,
                               const V* direction, V* normal, V* point, u32* flags) {
  if (!IsZero(*direction)) {
    const V box[2] = {*min, *max};
    // The distance travelled by the centre limits the ray, which requires a unit direction because
    // the ray parameter is compared with it.
    const float range = Length(Sub(*centre, *previous));
    V hit;
    if (COL_RayHitsBox(previous, direction, box, &hit, range, nullptr)) {
      // A path that starts inside the box meets no face: it falls through to
      // the resting test.
      V n{0.0f, 0.0f, 0.0f};
      const V& h = hit;
      // Later matches overwrite earlier ones, so on a shared edge or corner the minimum faces win
      // over the maximum faces, and within each group z wins over y and y over x. A hit on both
      // max x and max y gets the normal (0, 1, 0).
      if (std::fabs(h.x - max->x) < kTol5) n = {1.0f, 0.0f, 0.0f};
      if (std::fabs(h.y - max->y) < kTol5) n = {0.0f, 1.0f, 0.0f};
      if (std::fabs(h.z - max->z) < kTol5) n = {0.0f, 0.0f, 1.0f};
      if (std::fabs(h.x - min->x) < kTol5) n = {-1.0f, 0.0f, 0.0f};
      if (std::fabs(h.y - min->y) < kTol5) n = {0.0f, -1.0f, 0.0f};
      if (std::fabs(h.z - min->z) < kTol5) n = {0.0f, 0.0f, -1.0f};
      if (!IsZero(n)) {
        if (flags) *flags = COL_C_ContactBoxPath;
        *point = hit;
        *normal = n;
        return 1;
      }
    }
  }
  if (!COL_SphereBoxClosestPoint(centre, radius, min, max, point)) return 0;
  if (flags) *flags = COL_C_ContactBoxRest;
  const V n = Sub(*centre, *point);
  *normal = n;
  // A centre inside the box is its own closest point and gives no direction to push along, so the
  // result is 0 although flags, point and normal have been written.
  if (IsZero(n)) return 0;
  *normal = Unit(n);
  return 1;
}

i32 COL_MovingSphereCylinderContact(const V* centre, float radius, const V* cylinderCentre, float cylinderRadius,
                                    float cylinderHalfHeight, const V* previous, const V* direction, V* normal,
                                    V* point, u32* flags) {
  const V& s = *centre;
  const V& k = *cylinderCentre;
  const float range = Length(Sub(s, *previous));
  // The path of the centre is tested against the side at the cylinder's own radius; the sphere
  // radius matters only in the resting test. The cylinder stands along the K base vector, and
  // direction must have unit length for range to be a distance.
  if (COL_RayHitsCylinder(previous, direction, cylinderCentre, &MATH_gst_BaseVectorK, cylinderRadius,
                          cylinderHalfHeight, range, nullptr, point, nullptr)) {
    // The height difference is dropped because the normal of an upright side is horizontal.
    V n{point->x - k.x, point->y - k.y, 0.0f};
    if (IsZero(n)) n = {0.0f, 0.0f, 1.0f};
    *normal = Unit(n);
  } else {
    if (std::fabs(s.z - k.z) > radius + cylinderHalfHeight) return 0;
    const V d{s.x - k.x, s.y - k.y, 0.0f};
    if (Length(d) > radius + cylinderRadius) return 0;
    // On the axis there is no horizontal direction to normalise, so the normal is vertical: up if
    // the sphere centre is above the cylinder centre, otherwise down.
    if (IsZero(d)) {
      *normal = {0.0f, 0.0f, s.z > k.z ? 1.0f : -1.0f};
      *point = {k.x, k.y, s.z + cylinderRadius * normal->z};
    } else if (s.z < k.z - cylinderHalfHeight || s.z > k.z + cylinderHalfHeight) {
      // Beyond an end, the normal runs from the centre of the nearer cap to the sphere centre, and
      // its horizontal part then leads from the cap centre to a point on the rim.
      const V cap{k.x, k.y, s.z < k.z - cylinderHalfHeight ? k.z - cylinderHalfHeight : k.z + cylinderHalfHeight};
      const V n = Unit(Sub(s, cap));
      *normal = n;
      *point = AddScale(cap, Unit(V{n.x, n.y, 0.0f}), cylinderRadius);
    } else {
      const V n = Unit(d);
      *normal = n;
      *point = AddScale(V{k.x, k.y, s.z}, n, cylinderRadius);
    }
  }
  if (flags) *flags = COL_C_ContactCylinder;
  return 1;
}

i32 COL_SweptSphereHitsTriangle(const V* centre, float boundRadius, const V* axisPoint, float tubeRadius,
                                const V* direction, const V* v0, const V* v1, const V* v2, const V* normal, V* point,
                                u32* code) {
  const V& g = *direction;
  const float rb2 = boundRadius * boundRadius;
  // Accepts a point only if it lies both in the bounding sphere and in the tube around the line
  // through axisPoint along the direction. Sliding q along g into the plane of axisPoint leaves
  // only its sideways offset, which requires g to be a unit vector.
  auto inside = [&](const V& q) {
    if (Sqr(Sub(q, *centre)) > rb2) return false;
    const V foot = AddScale(q, g, Dot(Sub(*axisPoint, q), g));
    return Length(Sub(foot, *axisPoint)) <= tubeRadius;
  };
  // The probe spans the bounding sphere along the direction, from one radius behind the centre to
  // one radius ahead.
  const V b = AddScale(*centre, g, -boundRadius);
  const V w = Scale(g, 2.0f * boundRadius);
  const float denom = Dot(w, *normal);
  const bool facing = denom <= -kTol5;
  if (denom != 0.0f) {
    // The parameter has no upper limit here; a crossing far ahead is left for the inside test to
    // reject. A triangle facing away or nearly edge-on cannot be accepted by this first attempt.
    const float t = Dot(Sub(*v0, b), *normal) / denom;
    if (t > 0.0f) {
      const V h = AddScale(b, w, t);
      COL_ClosestPointOnTriangle(v0, v1, v2, normal, &h, point, code);
      if (inside(*point) && facing) return 1;
    }
  }
  // Second attempt, from the centre dropped perpendicularly onto the plane, which needs a unit
  // normal. It overwrites the point and code of the first attempt and accepts either facing.
  const V projected = AddScale(*centre, *normal, Dot(Sub(*v0, *centre), *normal));
  COL_ClosestPointOnTriangle(v0, v1, v2, normal, &projected, point, code);
  return inside(*point);
}

void COL_ClosestPointOnTriangle(const V* v0, const V* v1, const V* v2, const V* normal, const V* point, V* out,
                                u32* code) {
  u32 found;
  if (COL_IsPointInTriangle(point, v0, v1, v2, normal, nullptr)) {
    *out = *point;
    found = COL_C_ContactFace;
  } else {
    // The vertex farthest from the point names the opposite edge.
    const float d0 = Sqr(Sub(*point, *v0)), d1 = Sqr(Sub(*point, *v1)), d2 = Sqr(Sub(*point, *v2));
    // The maximum is one of the three distances unchanged, so the exact comparisons below are
    // reliable. On a tie v0 is taken as farthest before v1, and v1 before v2.
    const float far = MATH_Max3(d0, d1, d2);
    const V* a = v0;
    const V* b = v1;
    found = COL_C_ContactEdge01;
    if (d0 == far) {
      a = v1;
      b = v2;
      found = COL_C_ContactEdge12;
    } else if (d1 == far) {
      b = v2;
      found = COL_C_ContactEdge20;
    }
    // COL_ClosestPointOnSegment works from this difference, start minus point, so its direction
    // must not be reversed.
    const V ap = Sub(*a, *point);
    COL_ClosestPointOnSegment(point, a, b, &ap, out);
  }
  if (code) *code = found;
}

void COL_ClosestPointOnSegment(const V*, const V* a, const V* b, const V* aMinusP, V* out) {
  const V d = Sub(*b, *a);
  const float len = Length(d);
  // A segment of no length is its start (the division below would give no
  // number).
  if (len == 0.0f) {
    *out = *a;
    return;
  }
  // The position along the segment as a fraction of its length, clamped to the ends below. For a =
  // (0,0,0), b = (4,0,0) and a point at (1,2,0), aMinusP is (-1,-2,0), so t = 1 / 4 and the result
  // is (1,0,0).
  const float t = -Dot(*aMinusP, Unit(d)) / len;
  if (t < 0.0f) *out = *a;
  else if (t > 1.0f) *out = *b;
  else *out = AddScale(*a, d, t);
}

// ---------------------------------------------------------------------------
// Oriented volumes.

void COL_GetOrientedBoxCorners(V* corners, const COL_tdst_OrientedBox* box) {
  const V a0 = Scale(box->st_Axis0, box->f_Extent0);
  const V a1 = Scale(box->st_Axis1, box->f_Extent1);
  const V a2 = Scale(box->st_Axis2, box->f_Extent2);
  // The signs run around a face, so consecutive corners share an edge. Corners 0 to 3 lie on the
  // negative side of axis 2 and 4 to 7 on the positive side, corner n + 4 being opposite n;
  // corners must have room for eight entries.
  static const float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int k = 0; k < 2; ++k) {
    const float s2 = k ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i) {
      V c = AddScale(box->st_Center, a0, kSigns[i][0]);
      c = AddScale(c, a1, kSigns[i][1]);
      corners[k * 4 + i] = AddScale(c, a2, s2);
    }
  }
}

namespace {

// Starts from the first point, so count must be at least 1 and no artificial extreme values are
// needed.
void Bounds(V* bounds, const V* points, int count) {
  V max = points[0], min = points[0];
  for (int i = 1; i < count; ++i) {
    for (int a = 0; a < 3; ++a) {
      Comp(max, a) = MATH_Max2(Comp(max, a), Comp(points[i], a));
      Comp(min, a) = MATH_Min2(Comp(min, a), Comp(points[i], a));
    }
  }
  // Maximum first, then minimum: the reverse of the order that COL_RayHitsBox expects.
  bounds[0] = max;
  bounds[1] = min;
}

}  // namespace

// The extremes of a box lie at its corners, so bounding the eight corners bounds the whole volume.
void COL_GetOrientedBoxBounds(V* bounds, const COL_tdst_OrientedBox* box) {
  V corners[8];
  COL_GetOrientedBoxCorners(corners, box);
  Bounds(bounds, corners, 8);
}

void COL_GetParallelogramBounds(V* bounds, const COL_tdst_Parallelogram* face) {
  // The four corners are enough because the face is flat and convex; the last is the origin
  // displaced by both edges.
  const V points[4] = {face->st_Origin, Add(face->st_Origin, face->st_U), Add(face->st_Origin, face->st_V),
                       Add(Add(face->st_Origin, face->st_U), face->st_V)};
  Bounds(bounds, points, 4);
}

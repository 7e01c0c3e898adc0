/*
 * Builds, combines and inverts 4 x 4 matrices and applies them to four-component vectors.
 * Translation sits in the last row, so a vector's w decides whether it is moved: 1 for points, 0
 * for directions. The functions share no state and build results in locals, so an output may be
 * the same object as an input. The file-local vector helpers serve the look-at view.
 */
#include "gfx/pcrender/pc_matrix.h"

#include <cmath>

namespace {

PCVector3 Sub(const PCVector3& a, const PCVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
PCVector3 Cross(const PCVector3& a, const PCVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const PCVector3& a, const PCVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
PCVector3 Normal(const PCVector3& a) {
  const float len = std::sqrt(Dot(a, a));
  // A zero vector comes back unchanged instead of being divided by zero.
  if (len == 0.0f) return a;
  return {a.x / len, a.y / len, a.z / len};
}

}  // namespace

PCMatrix PCMatrix_Identity() {
  PCMatrix r = {};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

// The product applies a first and b second: transforming by it equals transforming by a, then by
// b.
PCMatrix PCMatrix_Multiply(const PCMatrix& a, const PCMatrix& b) {
  PCMatrix r = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

PCMatrix PCMatrix_Transpose(const PCMatrix& a) {
  PCMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

// The s values come from rows 0 and 1, the c values from rows 2 and 3; together they give the
// determinant and every cofactor.
bool PCMatrix_Inverse(PCMatrix* out, float* determinant, const PCMatrix& a) {
  // Cofactors by 2 x 2 sub-determinants of the upper and lower row pairs.
  const float(*m)[4] = a.m;
  const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
  const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
  const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
  const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
  const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
  const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
  const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
  const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
  const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
  const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
  const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Stored before the singular test, so a caller gets the determinant even when false is returned,
  // and may pass a null out to ask for it alone.
  if (determinant) *determinant = det;
  // Only an exact zero counts as singular; a tiny determinant still passes and yields very large
  // elements.
  if (det == 0.0f || !out) return false;
  const float k = 1.0f / det;
  // Filled apart from out, since m still points into a and out may be that same matrix.
  PCMatrix r;
  r.m[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * k;
  r.m[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * k;
  r.m[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * k;
  r.m[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * k;
  r.m[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * k;
  r.m[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * k;
  r.m[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * k;
  r.m[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * k;
  r.m[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * k;
  r.m[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * k;
  r.m[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * k;
  r.m[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * k;
  r.m[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * k;
  r.m[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * k;
  r.m[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * k;
  r.m[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * k;
  *out = r;
  return true;
}

PCMatrix PCMatrix_LookAtRH(const PCVector3& eye, const PCVector3& at, const PCVector3& up) {
  // The z axis points from the target back to the eye, so what the camera sees has negative view
  // z. With the eye at (0, 0, 5), the target at the origin and up (0, 1, 0), the axes are the
  // world's and the origin lands at z = -5.
  const PCVector3 z = Normal(Sub(eye, at));
  // An up vector parallel to the view direction makes x, and then y, zero, leaving a matrix
  // without an inverse.
  const PCVector3 x = Normal(Cross(up, z));
  // Already of unit length, as z and x are perpendicular unit vectors.
  const PCVector3 y = Cross(z, x);
  PCMatrix r = {};
  r.m[0][0] = x.x, r.m[0][1] = y.x, r.m[0][2] = z.x;
  r.m[1][0] = x.y, r.m[1][1] = y.y, r.m[1][2] = z.y;
  r.m[2][0] = x.z, r.m[2][1] = y.z, r.m[2][2] = z.z;
  r.m[3][0] = -Dot(x, eye), r.m[3][1] = -Dot(y, eye), r.m[3][2] = -Dot(z, eye);
  r.m[3][3] = 1.0f;
  return r;
}

PCMatrix PCMatrix_OrthoRH(float w, float h, float zn, float zf) {
  PCMatrix r = {};
  r.m[0][0] = 2.0f / w;
  r.m[1][1] = 2.0f / h;
  // View z is negative ahead: with zn = 1 and zf = 101, z = -1 maps to 0 and z = -101 to 1. The
  // two depths must differ, and w and h must not be zero.
  r.m[2][2] = 1.0f / (zn - zf);
  r.m[3][2] = zn / (zn - zf);
  r.m[3][3] = 1.0f;
  return r;
}

PCVector4 PCVector4_Transform(const PCVector4& v, const PCMatrix& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
          v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

PCVector4 PCVector4_Normalize(const PCVector4& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
  if (len == 0.0f) return v;
  return {v.x / len, v.y / len, v.z / len, v.w / len};
}

// The renderer's 4 x 4 matrix helpers: row vectors (v' = v x M), right-handed
// view and orthographic projections, as the vertex programs expect them.
#pragma once
#include "platform/types.h"

struct PCMatrix {
  float m[4][4];
};
struct PCVector4 {
  float x, y, z, w;
};
struct PCVector3 {
  float x, y, z;
};

PCMatrix PCMatrix_Identity();
// a x b.
PCMatrix PCMatrix_Multiply(const PCMatrix& a, const PCMatrix& b);
PCMatrix PCMatrix_Transpose(const PCMatrix& a);
// The inverse; false (and out untouched) when the matrix has none.
bool PCMatrix_Inverse(PCMatrix* out, float* determinant, const PCMatrix& a);
// Right-handed look-at view: the camera at eye looks at `at`, `up` above.
PCMatrix PCMatrix_LookAtRH(const PCVector3& eye, const PCVector3& at, const PCVector3& up);
// Right-handed orthographic projection of a w x h box, depth zn..zf to 0..1.
PCMatrix PCMatrix_OrthoRH(float w, float h, float zn, float zf);
// v x M.
PCVector4 PCVector4_Transform(const PCVector4& v, const PCMatrix& m);
// v / |v|; the zero vector stays zero.
PCVector4 PCVector4_Normalize(const PCVector4& v);

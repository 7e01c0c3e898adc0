// The engine's geometry: vectors, 4x4 matrices with a type word, quaternions,
// the table-driven fast functions and the math module's start-up.
//
// Vectors are row vectors: a point p maps to
//   p.x*sx*I + p.y*sy*J + p.z*sz*K + T
// where I, J, K are the matrix's axis rows and sx, sy, sz its separate scale
// (1 when the scale bit is clear). The axis rows stay orthonormal; the scale
// lives only in floats 3, 7 and 11. A product applies its left operand first.
//
// Everything is single-precision arithmetic on the stored floats; where an
// intermediate goes through double (square roots, runtime sines) the result
// is rounded back to float at once.
#pragma once
#include <bit>
#include <cstring>

#include "platform/types.h"

struct MATH_tdst_Vector {
  float x, y, z;
};
static_assert(sizeof(MATH_tdst_Vector) == 12);

// w is the cosine part.
struct MATH_tdst_Quaternion {
  float x, y, z, w;
};
static_assert(sizeof(MATH_tdst_Quaternion) == 16);

// 16 floats and the type word; the same 68 bytes are stored in data files.
struct MATH_tdst_Matrix {
  MATH_tdst_Vector I;  // floats 0-2: the X axis
  float Sx;            // float 3: scale along X when bit 0x08 is set, else 0
  MATH_tdst_Vector J;  // floats 4-6: the Y axis
  float Sy;            // float 7
  MATH_tdst_Vector K;  // floats 8-10: the Z axis
  float Sz;            // float 11
  MATH_tdst_Vector T;  // floats 12-14: translation
  float w;             // float 15: always 1.0
  u32 lType;
};
static_assert(sizeof(MATH_tdst_Matrix) == 68);
static_assert(offsetof(MATH_tdst_Matrix, T) == 48);
static_assert(offsetof(MATH_tdst_Matrix, lType) == 64);

// Type word bits.
constexpr u32 MATH_Ci_Translation = 0x02;  // translation is not zero
constexpr u32 MATH_Ci_Rotation = 0x04;     // 3x3 part is a rotation other than identity
constexpr u32 MATH_Ci_Scale = 0x08;        // floats 3, 7, 11 hold a scale
constexpr u32 MATH_Ci_RotationOrScale = 0x3C;  // any: the 3x3 part is not identity

// The 16 floats of a matrix by index (0-15).
inline float* MATH_pf_Floats(MATH_tdst_Matrix* m) { return &m->I.x; }
inline const float* MATH_pf_Floats(const MATH_tdst_Matrix* m) { return &m->I.x; }
// Axis row 0, 1 or 2.
inline MATH_tdst_Vector* MATH_pst_Row(MATH_tdst_Matrix* m, int i) {
  return i == 0 ? &m->I : i == 1 ? &m->J : &m->K;
}
inline const MATH_tdst_Vector* MATH_pst_Row(const MATH_tdst_Matrix* m, int i) {
  return i == 0 ? &m->I : i == 1 ? &m->J : &m->K;
}

// ---------------------------------------------------------------------------
// Lookup tables and constants, filled by MATH_InitModule.

extern float MATH_gaf_SinTable[1024];
extern float MATH_gf_SinIndexScale;
extern double MATH_gd_RoundConstant;
extern u32 MATH_gal_SqrtMantissa[2048];
extern u32 MATH_gal_InvSqrtMantissa[2048];
extern u32 MATH_gal_RecipMantissa[1024];

// Perlin's reference gradient-noise tables (B = 256, 2B + 2 entries each).
struct MATH_tdst_PerlinNoise {
  i32 p[514];
  float g3[514][3];
  float g2[514][2];
  float g1[514];
};
extern MATH_tdst_PerlinNoise MATH_gst_PerlinNoise;

extern MATH_tdst_Vector MATH_gst_ZeroVector;      // (0, 0, 0)
extern MATH_tdst_Vector MATH_gst_BaseVectorI;     // (1, 0, 0)
extern MATH_tdst_Vector MATH_gst_BaseVectorJ;     // (0, 1, 0)
extern MATH_tdst_Vector MATH_gst_BaseVectorK;     // (0, 0, 1), the up axis
extern MATH_tdst_Vector MATH_gst_IdentityVector;  // (1, 1, 1)
extern MATH_tdst_Matrix MATH_gst_IdentityMatrix;  // type word 0
extern MATH_tdst_Matrix MATH_gst_IdentityMatrix2; // a second one, type word 0

// Seeds the runtime generator with 1 and builds every table above.
void MATH_InitModule();
// Builds the reciprocal mantissa table alone (part of MATH_InitModule).
void MATH_InitFastInvTable();

// ---------------------------------------------------------------------------
// Fast functions over the tables.

inline u32 MATH_FloatBits(float f) { return std::bit_cast<u32>(f); }
// No component is NaN or infinite (exponent bits not all set).
inline bool MATH_IsFiniteVector(const MATH_tdst_Vector* v) {
  return (MATH_FloatBits(v->x) & 0x7F800000u) != 0x7F800000u && (MATH_FloatBits(v->y) & 0x7F800000u) != 0x7F800000u &&
         (MATH_FloatBits(v->z) & 0x7F800000u) != 0x7F800000u;
}
inline float MATH_BitsFloat(u32 b) { return std::bit_cast<float>(b); }

// Nearest integer (ties to even) through the rounding constant: the low 32
// bits of value + 1.5 * 2^52 in double precision.
inline i32 MATH_RoundToInt(double v) {
  return static_cast<i32>(static_cast<u32>(std::bit_cast<u64>(v + MATH_gd_RoundConstant)));
}

// Whole part toward zero, as the processor converts: a value outside the
// int range, or not a number, gives the "integer indefinite" 0x80000000.
inline i32 MATH_TruncToInt(float v) {
  return (v > -2147483904.0f && v < 2147483648.0f) ? static_cast<i32>(v) : static_cast<i32>(0x80000000u);
}

inline float MATH_FastSin(float angle) {
  i32 n = MATH_RoundToInt(static_cast<double>(angle) * MATH_gf_SinIndexScale);
  return MATH_gaf_SinTable[n & 0x3FF];
}
inline float MATH_FastCos(float angle) {
  i32 n = MATH_RoundToInt(static_cast<double>(angle) * MATH_gf_SinIndexScale);
  return MATH_gaf_SinTable[(n + 256) & 0x3FF];
}
// Square root of a positive float: half the exponent, mantissa from the
// table indexed by the exponent's low bit and the top 10 mantissa bits.
inline float MATH_FastSqrt(float x) {
  u32 b = MATH_FloatBits(x);
  return MATH_BitsFloat(((((b & 0x7F800000u) + 0x3F800000u) >> 1) & 0x7F800000u) +
                        MATH_gal_SqrtMantissa[(b >> 13) & 0x7FF]);
}
inline float MATH_FastInvSqrt(float x) {
  u32 b = MATH_FloatBits(x);
  return MATH_BitsFloat(MATH_gal_InvSqrtMantissa[(b >> 13) & 0x7FF] +
                        (((0u - (b & 0x7F800000u) - 0x42800000u) >> 1) & 0x7F800000u));
}
// x != 0; the sign bit takes part in the subtraction.
inline float MATH_FastReciprocal(float x) {
  u32 b = MATH_FloatBits(x);
  return MATH_BitsFloat(MATH_gal_RecipMantissa[(b >> 13) & 0x3FF] - (b & 0xFF800000u) + 0x7E800000u);
}

// ---------------------------------------------------------------------------
// Vector helpers.

inline void MATH_InitVector(MATH_tdst_Vector* v, float x, float y, float z) { v->x = x; v->y = y; v->z = z; }
inline void MATH_CopyVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src) { *dst = *src; }
void MATH_AddVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
void MATH_SubVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
void MATH_AddEqualVector(MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
void MATH_SubEqualVector(MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
void MATH_NegVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src);
void MATH_ScaleVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src, float f);
void MATH_ScaleEqualVector(MATH_tdst_Vector* v, float f);
void MATH_DivEqualVector(MATH_tdst_Vector* v, float f);
void MATH_AddScaleVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float f);
float MATH_DotProduct(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
void MATH_CrossProduct(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
float MATH_SqrNormVector(const MATH_tdst_Vector* v);
float MATH_NormVector(const MATH_tdst_Vector* v);
float MATH_InvNormVector(const MATH_tdst_Vector* v);
void MATH_NormalizeVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src);
void MATH_NormalizeEqualVector(MATH_tdst_Vector* v);
MATH_tdst_Vector* MATH_SetNormVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src, float length);
float MATH_Distance(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
void MATH_BlendVector(MATH_tdst_Vector* dst, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t);
u8 MATH_VectorNearlyNull(const MATH_tdst_Vector* v, float tolerance);
// 1 when each component is +0 or -0 (its bits shifted left by one are 0).
i32 MATH_IsNullVector(const MATH_tdst_Vector* v);
void MATH_RoundVector4(MATH_tdst_Vector* v);

float MATH_SqrtFloat(float f);
float MATH_TanFloat(float f);
float MATH_RandFloat(float min, float max);
float MATH_Min2(float a, float b);
float MATH_Max2(float a, float b);
float MATH_Min3(float a, float b, float c);
float MATH_Max3(float a, float b, float c);
float MATH_CubeRoot(float x);
i32 MATH_SolveCubic(float a, float b, float c, MATH_tdst_Vector* roots);

// ---------------------------------------------------------------------------
// Matrices.

MATH_tdst_Matrix* MATH_SetIdentityMatrix(MATH_tdst_Matrix* m);
// The whole 68-byte record (nothing when dst is src).
void MATH_CopyMatrix(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src);
void MATH_Copy33Matrix(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src);
// The 3x3 part alone: scale column and translation cleared, type word
// loses translation and scale and gains rotation.
void MATH_CopyRotationNoScale(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src);
void MATH_MakeMatrix(MATH_tdst_Matrix* dst, const MATH_tdst_Vector* x, const MATH_tdst_Vector* y,
                     const MATH_tdst_Vector* z, const MATH_tdst_Vector* translation,
                     const MATH_tdst_Vector* scale, float ignored, u32 type);

void MATH_GetScale(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m);
void MATH_SetScale(MATH_tdst_Matrix* m, const MATH_tdst_Vector* s);
void MATH_SetUniformScale(MATH_tdst_Matrix* m, float s);
void MATH_FoldScale(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src);
float MATH_GetMaxScale(const MATH_tdst_Matrix* m);
void MATH_ScaleRows(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src, const MATH_tdst_Vector* s);
void MATH_Scale33(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src, float f);
void MATH_GetRowLengths(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m);

void MATH_MakeRotationAxisAngle(MATH_tdst_Matrix* m, const MATH_tdst_Vector* axis, float angle,
                                MATH_tdst_Quaternion* q, u8 reset);
void MATH_MakeRotationAboutPoint(MATH_tdst_Matrix* m, const MATH_tdst_Vector* point, const MATH_tdst_Vector* axis,
                                 float angle, MATH_tdst_Quaternion* q, u8 clear_scale);
void MATH_MakeRotationX(MATH_tdst_Matrix* m, float angle, u8 reset);
void MATH_MakeRotationY(MATH_tdst_Matrix* m, float angle, u8 reset);
void MATH_MakeRotationZ(MATH_tdst_Matrix* m, float angle, u8 reset);
void MATH_RotateGlobalX(MATH_tdst_Matrix* m, float angle);
void MATH_RotateGlobalY(MATH_tdst_Matrix* m, float angle);
void MATH_RotateGlobalZ(MATH_tdst_Matrix* m, float angle);
void MATH_RotateLocalX(MATH_tdst_Matrix* m, float angle);
void MATH_RotateLocalY(MATH_tdst_Matrix* m, float angle);
void MATH_RotateLocalZ(MATH_tdst_Matrix* m, float angle);
void MATH_MakeSightMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, u8 reset);
void MATH_MakeUpMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, u8 reset);
void MATH_MakeSightMatrixKeep(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up);
void MATH_MakeUpMatrixKeep(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up);
void MATH_OrthonormalizeKeepX(MATH_tdst_Matrix* m, u8 reset);
void MATH_OrthonormalizeKeepY(MATH_tdst_Matrix* m, u8 reset);
void MATH_OrthonormalizeKeepZ(MATH_tdst_Matrix* m, u8 reset);
void MATH_Orthonormalize(MATH_tdst_Matrix* m);

void MATH_MulMatrixMatrix(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b);
// a then b with a's first column (x of its three axes and of its
// translation) negated: a mirrored through the YZ plane. a is left as it was.
void MATH_MulMatrixMirrored(MATH_tdst_Matrix* dst, MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b);
void MATH_Mul33(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b, u8 merge);
void MATH_InvertMatrix(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src);
void MATH_Invert33(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src);
void MATH_Transpose33(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src);
void MATH_Transpose33InPlace(MATH_tdst_Matrix* m);
void MATH_TransformVector(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);
void MATH_TransformVectorNoScale(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);
void MATH_RotateVector(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);
void MATH_TransformVertex(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);
void MATH_TransformVertexNoScale(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);
void MATH_InvTransformVectorNoScale(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);
void MATH_InvTransformVertex(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v);

u32 MATH_ComputeMatrixType(MATH_tdst_Matrix* m);
bool MATH_CheckMatrixType(MATH_tdst_Matrix* m);
void MATH_UpdateMatrixType(MATH_tdst_Matrix* m);

// ---------------------------------------------------------------------------
// Quaternions.

void MATH_QuaternionToMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Quaternion* q);
void MATH_MatrixToQuaternion(MATH_tdst_Quaternion* q, const MATH_tdst_Matrix* m);
float MATH_QuaternionInvNorm(const MATH_tdst_Quaternion* q);
void MATH_QuaternionSlerp(MATH_tdst_Quaternion* out, const MATH_tdst_Quaternion* q1, const MATH_tdst_Quaternion* q2,
                          float t, u8 shortest);
void MATH_QuaternionSlerpRaw(MATH_tdst_Quaternion* out, float t, const MATH_tdst_Quaternion* q1,
                             const MATH_tdst_Quaternion* q2, float angle, float k);
void MATH_InterpolateRotation(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b, float t,
                              u8 recompute);
void MATH_InterpolateVector(const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, float t, MATH_tdst_Vector* out);

// ---------------------------------------------------------------------------
// Geometry.

void MATH_ProjectOnPlane(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal,
                         const MATH_tdst_Vector* direction);
void MATH_ProjectOnPlaneThrough(MATH_tdst_Vector* out, const MATH_tdst_Vector* point,
                                const MATH_tdst_Vector* plane_point, const MATH_tdst_Vector* normal,
                                const MATH_tdst_Vector* direction);
void MATH_ClosestPointOnSegment(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                const MATH_tdst_Vector* b);
void MATH_ClosestPointAwayFromEnds(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, const MATH_tdst_Vector* a,
                                   const MATH_tdst_Vector* b, float d);
void MATH_ClosestPointOnParabola(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, float k, float c);
void MATH_ParabolaClosestPoint(MATH_tdst_Vector* out_point, MATH_tdst_Vector* out_direction,
                               const MATH_tdst_Vector* point, const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2,
                               const MATH_tdst_Vector* origin, float scale);

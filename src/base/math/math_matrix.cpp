// Matrices with a type word. Every operation keeps the type word up to date
// and tests it first, so that a matrix without rotation and scale costs a
// copy instead of a product.
#include <cmath>
#include <cstring>
#include <utility>

#include "ai/library/ai_math.h"
#include "base/math/math.h"

namespace {

// Tolerances as the engine stores them.
constexpr float kScaleTolerance = 1e-4f;       // 0x38D1B717
// Much tighter than the scale tolerance: a small offset still counts as a translation.
constexpr float kTranslationTolerance = 1e-9f; // 0x3089705F
constexpr float kDegenerateTolerance = 1e-7f;  // 0x33D6BF96
constexpr float kSightTolerance = 1e-9f;

inline float RtSin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
inline float RtCos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }

// Near (1, 1, 1) means no scaling, and near (0, 0, 0) counts the same because zeros are what an
// unscaled matrix stores in its scale floats.
inline bool IsNullScale(const MATH_tdst_Vector* s) {
  return AI_EvalFunc_MATHVectorsNearlyEqual_C(s, &MATH_gst_IdentityVector, kScaleTolerance) ||
         AI_EvalFunc_MATHVectorsNearlyEqual_C(s, &MATH_gst_ZeroVector, kScaleTolerance);
}

// The floats and the bit go together, since an unscaled matrix is expected to hold zeros in floats
// 3, 7 and 11.
inline void ClearScale(MATH_tdst_Matrix* m) {
  m->Sx = m->Sy = m->Sz = 0.0f;
  m->lType &= ~MATH_Ci_Scale;
}

// Reset of the rotation builders: no scale, no translation.
inline void ResetScaleAndTranslation(MATH_tdst_Matrix* m) {
  ClearScale(m);
  m->T = MATH_gst_ZeroVector;
  m->lType &= ~MATH_Ci_Translation;
}

// v times the 3x3 part (rows only, no scale, no shortcut).
inline MATH_tdst_Vector Mul33Rows(const MATH_tdst_Vector& v, const MATH_tdst_Matrix* m) {
  // The result is built in a local, so a caller may store it over v or over a row of m. The vector
  // (1, 0, 0) simply yields row I.
  MATH_tdst_Vector r;
  r.x = v.x * m->I.x + v.y * m->J.x + v.z * m->K.x;
  r.y = v.x * m->I.y + v.y * m->J.y + v.z * m->K.y;
  r.z = v.x * m->I.z + v.y * m->J.z + v.z * m->K.z;
  return r;
}

// dst = a + b, component by component, inline (the products call it per
// matrix).
inline void AddRows(MATH_tdst_Vector* dst, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  // The sum is complete before the store, so dst may be either operand.
  const MATH_tdst_Vector r{a.x + b.x, a.y + b.y, a.z + b.z};
  *dst = r;
}

inline bool IsZeroRow(const MATH_tdst_Vector* v) {
  // The shift drops the sign bit, which makes -0 count as zero.
  return (MATH_FloatBits(v->x) << 1) == 0 && (MATH_FloatBits(v->y) << 1) == 0 && (MATH_FloatBits(v->z) << 1) == 0;
}

// The 3x3 part from a quaternion (rows are the images of the axes).
void QuaternionTo33(MATH_tdst_Matrix* m, const MATH_tdst_Quaternion* q) {
  // Expects a unit quaternion. For a quarter turn about Z, zz and wz are both 0.5, which gives I =
  // (0, 1, 0) and J = (-1, 0, 0). Scale, translation and type word are left to the caller.
  float xx = q->x * q->x, yy = q->y * q->y, zz = q->z * q->z;
  float xy = q->x * q->y, xz = q->x * q->z, yz = q->y * q->z;
  float wx = q->w * q->x, wy = q->w * q->y, wz = q->w * q->z;
  m->I.x = 1.0f - 2.0f * (yy + zz);
  m->I.y = 2.0f * (xy + wz);
  m->I.z = 2.0f * (xz - wy);
  m->J.x = 2.0f * (xy - wz);
  m->J.y = 1.0f - 2.0f * (xx + zz);
  m->J.z = 2.0f * (yz + wx);
  m->K.x = 2.0f * (xz + wy);
  m->K.y = 2.0f * (yz - wx);
  m->K.z = 1.0f - 2.0f * (xx + yy);
}

// The axis must have unit length, as it is not normalised here; another length gives a quaternion
// that is not a unit one and rows that are no rotation.
void AxisAngleTo33(MATH_tdst_Matrix* m, const MATH_tdst_Vector* axis, float angle, MATH_tdst_Quaternion* q_out) {
  float half = angle * 0.5f;
  float s = RtSin(half);
  MATH_tdst_Quaternion q{axis->x * s, axis->y * s, axis->z * s, RtCos(half)};
  QuaternionTo33(m, &q);
  if (q_out) *q_out = q;
}

// Turns vectors a and b of a plane by angle: a' = a c + b s, b' = b c - a s.
inline void TurnPair(MATH_tdst_Vector* a, MATH_tdst_Vector* b, float c, float s) {
  // Both results are finished before either is stored, because each needs both old vectors. With c
  // = 0 and s = 1, a becomes b and b becomes -a.
  MATH_tdst_Vector na, nb;
  na.x = a->x * c + b->x * s;
  na.y = a->y * c + b->y * s;
  na.z = a->z * c + b->z * s;
  nb.x = b->x * c - a->x * s;
  nb.y = b->y * c - a->y * s;
  nb.z = b->z * c - a->z * s;
  *a = na;
  *b = nb;
}

}  // namespace

MATH_tdst_Matrix* MATH_SetIdentityMatrix(MATH_tdst_Matrix* m) {
  float* f = MATH_pf_Floats(m);
  for (int i = 0; i < 16; ++i) f[i] = 0.0f;
  f[0] = f[5] = f[10] = f[15] = 1.0f;
  // Only the bits in 0x3C are cleared. The rest of the word is kept, the translation bit included,
  // so the word must already hold a value.
  m->lType &= ~MATH_Ci_RotationOrScale;
  return m;
}

void MATH_CopyMatrix(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src) {
  // The test for equal pointers is needed because memcpy must not be given overlapping blocks.
  if (dst != src) std::memcpy(static_cast<void*>(dst), src, sizeof(MATH_tdst_Matrix));
}

void MATH_CopyRotationNoScale(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src) {
  dst->I = src->I;
  dst->J = src->J;
  dst->K = src->K;
  dst->Sx = dst->Sy = dst->Sz = 0.0f;
  dst->T = MATH_gst_ZeroVector;
  // Other bits of the old type word survive, and float w is not written. The rotation bit is set
  // even for identity rows, which costs a product but stays correct.
  dst->lType = (dst->lType & ~(MATH_Ci_Translation | MATH_Ci_Scale)) | MATH_Ci_Rotation;
}

void MATH_Copy33Matrix(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src) {
  dst->I = src->I;
  dst->J = src->J;
  dst->K = src->K;
  // The bit is added but never removed: a dst already marked as a rotation stays marked after an
  // identity is copied in. Its scale and translation are untouched.
  if (src->lType & MATH_Ci_Rotation) dst->lType |= MATH_Ci_Rotation;
}

void MATH_MakeMatrix(MATH_tdst_Matrix* dst, const MATH_tdst_Vector* x, const MATH_tdst_Vector* y,
                     const MATH_tdst_Vector* z, const MATH_tdst_Vector* translation,
                     const MATH_tdst_Vector* scale, float /*ignored*/, u32 type) {
  dst->I = *x;
  dst->J = *y;
  dst->K = *z;
  dst->T = *translation;
  dst->Sx = scale->x;
  dst->Sy = scale->y;
  dst->Sz = scale->z;
  dst->w = 1.0f;
  // The type word is taken as given, without comparing it with the floats. Later operations choose
  // their shortcuts from it, so the caller must pass bits that fit the rows and the scale.
  dst->lType = type;
}

// ---------------------------------------------------------------------------
// Scale

void MATH_GetScale(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m) {
  // The bit decides, not the floats: an unscaled matrix stores 0 there, which must read as 1.
  if (m->lType & MATH_Ci_Scale)
    MATH_InitVector(out, m->Sx, m->Sy, m->Sz);
  else
    *out = MATH_tdst_Vector{1.0f, 1.0f, 1.0f};
}

// Replaces the stored scale and leaves the axis rows alone; only MATH_FoldScale and the transforms
// multiply it in.
void MATH_SetScale(MATH_tdst_Matrix* m, const MATH_tdst_Vector* s) {
  if (IsNullScale(s)) {
    ClearScale(m);
    return;
  }
  m->Sx = s->x;
  m->Sy = s->y;
  m->Sz = s->z;
  m->lType |= MATH_Ci_Scale;
}

void MATH_SetUniformScale(MATH_tdst_Matrix* m, float s) {
  // Only a factor close to 1 means no scale here. A factor of 0 is stored and flagged, whereas a
  // zero vector given to MATH_SetScale clears the scale.
  if (std::fabs(1.0f - s) < kScaleTolerance) {
    ClearScale(m);
    return;
  }
  m->Sx = m->Sy = m->Sz = s;
  m->lType |= MATH_Ci_Scale;
}

void MATH_FoldScale(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src) {
  if (!(src->lType & MATH_Ci_Scale)) {
    if (dst != src) std::memcpy(dst, src, sizeof(*dst));
    return;
  }
  float sx = src->Sx, sy = src->Sy, sz = src->Sz;
  // The scale moves into the row lengths: I = (0, 1, 0) with Sx = 2 becomes (0, 2, 0). The rows
  // are then no longer of unit length although the scale bit is clear, so a folded matrix suits
  // only code that expects this.
  MATH_ScaleVector(&dst->I, &src->I, sx);
  MATH_ScaleVector(&dst->J, &src->J, sy);
  MATH_ScaleVector(&dst->K, &src->K, sz);
  dst->T = src->T;
  dst->Sx = dst->Sy = dst->Sz = 0.0f;
  dst->w = 1.0f;
  dst->lType = src->lType & ~MATH_Ci_Scale;
}

float MATH_GetMaxScale(const MATH_tdst_Matrix* m) {
  if (!(m->lType & MATH_Ci_Scale)) return 1.0f;
  return MATH_Max3(m->Sx, m->Sy, m->Sz);
}

// Multiplies the rows themselves; the scale floats and the type word of dst are not touched.
void MATH_ScaleRows(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src, const MATH_tdst_Vector* s) {
  float sx = s->x, sy = s->y, sz = s->z;
  MATH_ScaleVector(&dst->I, &src->I, sx);
  MATH_ScaleVector(&dst->J, &src->J, sy);
  MATH_ScaleVector(&dst->K, &src->K, sz);
}

void MATH_Scale33(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src, float f) {
  MATH_ScaleVector(&dst->I, &src->I, f);
  MATH_ScaleVector(&dst->J, &src->J, f);
  MATH_ScaleVector(&dst->K, &src->K, f);
}

void MATH_GetRowLengths(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m) {
  MATH_tdst_Vector r{MATH_NormVector(&m->I), MATH_NormVector(&m->J), MATH_NormVector(&m->K)};
  MATH_RoundVector4(&r);
  *out = r;
}

// ---------------------------------------------------------------------------
// Rotations

void MATH_MakeRotationAxisAngle(MATH_tdst_Matrix* m, const MATH_tdst_Vector* axis, float angle,
                                MATH_tdst_Quaternion* q, u8 reset) {
  // Only the 3x3 part is replaced. With reset at 0 the old scale and translation stay in force
  // around the new rotation.
  AxisAngleTo33(m, axis, angle, q);
  m->lType |= MATH_Ci_Rotation;
  if (reset) ResetScaleAndTranslation(m);
}

void MATH_MakeRotationAboutPoint(MATH_tdst_Matrix* m, const MATH_tdst_Vector* point, const MATH_tdst_Vector* axis,
                                 float angle, MATH_tdst_Quaternion* q, u8 clear_scale) {
  // Copied first, so that point may be the matrix's own T.
  MATH_tdst_Vector p = *point;
  AxisAngleTo33(m, axis, angle, q);
  if (clear_scale) ClearScale(m);
  MATH_tdst_Vector pr = Mul33Rows(p, m);
  // T = p - pR makes pR + T come back to p. For p = (1, 0, 0) and a quarter turn about Z, pR is
  // (0, 1, 0) and T is (1, -1, 0), so the point stays where it was.
  MATH_SubVector(&m->T, &p, &pr);
  m->w = 1.0f;
  m->lType |= MATH_Ci_Rotation | MATH_Ci_Translation;
}

namespace {
// Fills the 3x3 part with the rotation about one axis: the axis row is the
// unit vector, the two others turn in the plane.
void MakeAxisRotation(MATH_tdst_Matrix* m, int axis, float angle, u8 reset) {
  float c = RtCos(angle), s = RtSin(angle);
  MATH_tdst_Vector rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int a = (axis + 1) % 3, b = (axis + 2) % 3;
  TurnPair(&rows[a], &rows[b], c, s);
  m->I = rows[0];
  m->J = rows[1];
  m->K = rows[2];
  m->lType |= MATH_Ci_Rotation;
  if (reset) ResetScaleAndTranslation(m);
}

// Rotates every row about a world axis: row * R(axis, angle).
void RotateGlobal(MATH_tdst_Matrix* m, int axis, float angle) {
  float c = RtCos(angle), s = RtSin(angle);
  int a = (axis + 1) % 3, b = (axis + 2) % 3;
  for (int i = 0; i < 3; ++i) {
    // Treats the row's x, y, z as three consecutive floats, so that a and b select the two columns
    // that change. A quarter turn about Z takes the row (1, 0, 0) to (0, 1, 0). The translation is
    // not turned.
    float* r = &MATH_pst_Row(m, i)->x;
    float ra = r[a], rb = r[b];
    r[a] = ra * c - rb * s;
    r[b] = ra * s + rb * c;
  }
  m->lType |= MATH_Ci_Rotation;
}

// Turns the two other rows about the matrix's own axis row.
void RotateLocal(MATH_tdst_Matrix* m, int axis, float angle) {
  float c = RtCos(angle), s = RtSin(angle);
  // Mixes whole rows where RotateGlobal mixes columns, so the turn happens before the matrix's own
  // rotation instead of after it. The row of the turning axis does not change.
  TurnPair(MATH_pst_Row(m, (axis + 1) % 3), MATH_pst_Row(m, (axis + 2) % 3), c, s);
  m->lType |= MATH_Ci_Rotation;
}
}  // namespace

void MATH_MakeRotationX(MATH_tdst_Matrix* m, float angle, u8 reset) { MakeAxisRotation(m, 0, angle, reset); }
void MATH_MakeRotationY(MATH_tdst_Matrix* m, float angle, u8 reset) { MakeAxisRotation(m, 1, angle, reset); }
void MATH_MakeRotationZ(MATH_tdst_Matrix* m, float angle, u8 reset) { MakeAxisRotation(m, 2, angle, reset); }
void MATH_RotateGlobalX(MATH_tdst_Matrix* m, float angle) { RotateGlobal(m, 0, angle); }
void MATH_RotateGlobalY(MATH_tdst_Matrix* m, float angle) { RotateGlobal(m, 1, angle); }
void MATH_RotateGlobalZ(MATH_tdst_Matrix* m, float angle) { RotateGlobal(m, 2, angle); }
void MATH_RotateLocalX(MATH_tdst_Matrix* m, float angle) { RotateLocal(m, 0, angle); }
void MATH_RotateLocalY(MATH_tdst_Matrix* m, float angle) { RotateLocal(m, 1, angle); }
void MATH_RotateLocalZ(MATH_tdst_Matrix* m, float angle) { RotateLocal(m, 2, angle); }

// Objects look along -Y: row 1 is minus the sight, row 2 the up direction.
void MATH_MakeSightMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, u8 reset) {
  // A copy, since sight may point at a row of m that is written below.
  MATH_tdst_Vector s = *sight;
  MATH_NormalizeEqualVector(&s);
  MATH_tdst_Vector x;
  if (up) {
    MATH_tdst_Vector u = *up;
    MATH_NormalizeEqualVector(&u);
    // Sight (0, -1, 0) with up (0, 0, 1) gives x = (1, 0, 0), J = (0, 1, 0) and K = (0, 0, 1), the
    // identity rows.
    MATH_CrossProduct(&x, &u, &s);
    if (std::fabs(x.x) < kSightTolerance && std::fabs(x.y) < kSightTolerance && std::fabs(x.z) < kSightTolerance) {
      // Sight parallel to the up vector: lean the up vector a little.
      u.x += 0.0001f;
      MATH_CrossProduct(&x, &u, &s);
    }
  } else {
    // The current Z axis serves as the up direction.
    MATH_tdst_Vector k = m->K;
    MATH_CrossProduct(&x, &k, &s);
  }
  MATH_NegVector(&m->J, &s);
  MATH_NormalizeEqualVector(&x);
  m->I = x;
  // K is rebuilt from the two finished rows, so it is perpendicular to the sight even when up is
  // not. The sight is kept exactly; up only chooses the side to which K leans.
  MATH_CrossProduct(&m->K, &m->I, &m->J);
  m->lType |= MATH_Ci_Rotation;
  if (reset) ResetScaleAndTranslation(m);
}

void MATH_MakeUpMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, u8 reset) {
  MATH_tdst_Vector z = *up;
  MATH_NormalizeEqualVector(&z);
  // Without a sight the current J row serves as the forward reference, so m must already hold
  // valid rows in that case.
  MATH_tdst_Vector y = m->J;
  if (sight) {
    MATH_tdst_Vector s = *sight;
    MATH_NormalizeEqualVector(&s);
    MATH_NegVector(&y, &s);
  }
  MATH_tdst_Vector x;
  MATH_CrossProduct(&x, &y, &z);
  if (std::fabs(x.x) < kDegenerateTolerance && std::fabs(x.y) < kDegenerateTolerance &&
      std::fabs(x.z) < kDegenerateTolerance) {
    y.x += 1.0f;
    MATH_CrossProduct(&x, &y, &z);
  }
  MATH_NormalizeEqualVector(&x);
  m->K = z;
  m->I = x;
  // Here the up direction is kept exactly and the sight gives way: J is recomputed from K and I,
  // and equals minus the sight only when sight and up were perpendicular.
  MATH_CrossProduct(&m->J, &m->K, &m->I);
  m->lType |= MATH_Ci_Rotation;
  if (reset) ResetScaleAndTranslation(m);
}

void MATH_MakeSightMatrixKeep(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up) {
  MATH_MakeSightMatrix(m, sight, up, 0);
}

void MATH_MakeUpMatrixKeep(MATH_tdst_Matrix* m, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up) {
  MATH_MakeUpMatrix(m, sight, up, 0);
}

namespace {
// Keeps row `keep`, rebuilds the two others by cross products in the
// right-handed order, normalises all three.
void OrthonormalizeKeep(MATH_tdst_Matrix* m, int keep, u8 reset) {
  static const MATH_tdst_Vector kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  MATH_tdst_Vector* r[3] = {&m->I, &m->J, &m->K};
  int a = (keep + 1) % 3, b = (keep + 2) % 3;
  // A zero row has no direction to keep, so the matching unit axis replaces it; otherwise both
  // cross products would vanish.
  if (IsZeroRow(r[keep])) *r[keep] = kAxes[keep];
  // keep=0: K = I x J, J = K x I. keep=1: I = J x K, K = I x J. keep=2: J = K x I, I = J x K.
  MATH_CrossProduct(r[b], r[keep], r[a]);
  // Row a is needed by the product above before it is overwritten here. Keeping X with I = (2, 0,
  // 0) and J = (1, 1, 0) gives K = (0, 0, 2) and J = (0, 4, 0); the lengths are put right at the
  // end.
  MATH_CrossProduct(r[a], r[b], r[keep]);
  for (MATH_tdst_Vector* v : r) MATH_NormalizeEqualVector(v);
  m->lType |= MATH_Ci_Rotation;
  if (reset) ResetScaleAndTranslation(m);
}
}  // namespace

void MATH_OrthonormalizeKeepX(MATH_tdst_Matrix* m, u8 reset) { OrthonormalizeKeep(m, 0, reset); }
void MATH_OrthonormalizeKeepY(MATH_tdst_Matrix* m, u8 reset) { OrthonormalizeKeep(m, 1, reset); }
void MATH_OrthonormalizeKeepZ(MATH_tdst_Matrix* m, u8 reset) { OrthonormalizeKeep(m, 2, reset); }

void MATH_Orthonormalize(MATH_tdst_Matrix* m) {
  MATH_NormalizeEqualVector(&m->I);
  MATH_CrossProduct(&m->J, &m->K, &m->I);
  MATH_NormalizeEqualVector(&m->J);
  MATH_CrossProduct(&m->K, &m->I, &m->J);
  MATH_NormalizeEqualVector(&m->K);
}

// ---------------------------------------------------------------------------
// Products and inverses

namespace {
// a then b, scale floats ignored. The type words (of the operands as they
// were before any folding) pick a copy of the other operand's rows when one
// 3x3 part is the identity.
void MulNoScale(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* a, u32 a_type, const MATH_tdst_Matrix* b,
                u32 b_type) {
  // b has identity rows, so a's rows pass through and the translations just add.
  if (!(b_type & MATH_Ci_RotationOrScale)) {
    dst->I = a->I;
    dst->J = a->J;
    dst->K = a->K;
    AddRows(&dst->T, a->T, b->T);
  } else if (!(a_type & MATH_Ci_RotationOrScale)) {
    dst->I = b->I;
    dst->J = b->J;
    dst->K = b->K;
    MATH_tdst_Vector t = Mul33Rows(a->T, b);
    AddRows(&dst->T, t, b->T);
  } else {
    // These rows are stored one at a time while b is still being read. dst may therefore be a, but
    // not b, when both operands have a 3x3 part to multiply.
    dst->I = Mul33Rows(a->I, b);
    dst->J = Mul33Rows(a->J, b);
    dst->K = Mul33Rows(a->K, b);
    MATH_tdst_Vector t = Mul33Rows(a->T, b);
    AddRows(&dst->T, t, b->T);
  }
  dst->Sx = dst->Sy = dst->Sz = 0.0f;
  dst->w = 1.0f;
}

inline bool NonZero(float f) { return (MATH_FloatBits(f) << 1) != 0; }
}  // namespace

void MATH_MulMatrixMatrix(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b) {
  // Read before dst's type word is cleared, as dst may be one of the operands.
  u32 rotation = (a->lType | b->lType) & MATH_Ci_Rotation;
  if (!((a->lType | b->lType) & MATH_Ci_Scale)) {
    MulNoScale(dst, a, a->lType, b, b->lType);
    dst->lType = 0;
  } else {
    MATH_tdst_Matrix fa, fb;
    MATH_FoldScale(&fa, a);
    MATH_FoldScale(&fb, b);
    // The unfolded type words are passed on purpose. Folding clears the scale bit, so a matrix
    // with scale alone would look like the identity and its row lengths would be dropped from the
    // product.
    MulNoScale(dst, &fa, a->lType, &fb, b->lType);
    dst->lType = 0;
    MATH_tdst_Vector s;
    // The product's row lengths are its new scale. Scales of 2 and 3 without rotation give rows of
    // length 6; 6 goes into the scale floats and the division below brings the rows back to unit
    // length. Lengths close to 1 clear the scale instead, and the rows stay as computed.
    MATH_GetRowLengths(&s, dst);
    MATH_SetScale(dst, &s);
    if (dst->lType & MATH_Ci_Scale) {
      // A zero-length row stays zero instead of becoming NaN.
      float sc[3] = {dst->Sx, dst->Sy, dst->Sz};
      for (int i = 0; i < 3; ++i) {
        if (sc[i] == 0.0f) continue;
        MATH_tdst_Vector* r = MATH_pst_Row(dst, i);
        r->x /= sc[i];
        r->y /= sc[i];
        r->z /= sc[i];
      }
    }
  }
  dst->lType |= rotation;
  // The bit comes from the computed translation, so two offsets that cancel out leave it clear.
  if (NonZero(dst->T.x) || NonZero(dst->T.y) || NonZero(dst->T.z)) dst->lType |= MATH_Ci_Translation;
}

void MATH_MulMatrixMirrored(MATH_tdst_Matrix* dst, MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b) {
  // Sign bits only, so that the operand comes back bit for bit. While
  // negated, a is no identity rotation, whatever its type word says.
  float* column[4] = {&a->I.x, &a->J.x, &a->K.x, &a->T.x};
  const u32 type = a->lType;
  for (float* f : column) *f = std::bit_cast<float>(MATH_FloatBits(*f) ^ 0x80000000u);
  // Without the rotation bit an identity a would take the shortcut that copies b's rows, and the
  // mirroring would be lost.
  a->lType |= MATH_Ci_Rotation | MATH_Ci_Translation;
  // The product goes to a local because dst may be a: storing it there before the signs and type
  // word are restored would damage the result.
  MATH_tdst_Matrix product;
  MATH_MulMatrixMatrix(&product, a, b);
  for (float* f : column) *f = std::bit_cast<float>(MATH_FloatBits(*f) ^ 0x80000000u);
  a->lType = type;
  *dst = product;
}

void MATH_Mul33(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b, u8 merge) {
  // Only the 3x3 part of dst is written in all paths; its translation and scale floats keep their
  // values.
  if (!(a->lType & MATH_Ci_RotationOrScale)) {
    MATH_Copy33Matrix(dst, b);
    return;
  }
  if (!(b->lType & MATH_Ci_RotationOrScale)) {
    MATH_Copy33Matrix(dst, a);
    return;
  }
  // All three rows are computed before the first store, so dst may be either operand. Scale floats
  // take no part.
  MATH_tdst_Vector i = Mul33Rows(a->I, b), j = Mul33Rows(a->J, b), k = Mul33Rows(a->K, b);
  dst->I = i;
  dst->J = j;
  dst->K = k;
  if (merge && ((a->lType | b->lType) & MATH_Ci_Rotation)) dst->lType |= MATH_Ci_Rotation;
}

void MATH_InvertMatrix(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src) {
  // For orthonormal rows the transpose is the inverse of the 3x3 part, so no determinant is
  // needed.
  MATH_Transpose33(dst, src);
  if (src->lType & MATH_Ci_Scale) {
    dst->Sx = 1.0f / src->Sx;
    dst->Sy = 1.0f / src->Sy;
    dst->Sz = 1.0f / src->Sz;
  } else {
    dst->Sx = dst->Sy = dst->Sz = 0.0f;
  }
  dst->w = 1.0f;
  // Has to be set before the transform below, which reads the type word of dst to decide whether
  // the rows apply.
  dst->lType = src->lType;
  MATH_tdst_Vector t;
  MATH_TransformVector(&t, dst, &src->T);
  // The inverse must send T back to the origin, hence minus T taken through the inverted 3x3 part.
  // A quarter turn about Z with T = (1, 0, 0) inverts to T = (0, 1, 0).
  MATH_NegVector(&dst->T, &t);
}

void MATH_Invert33(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src) {
  const MATH_tdst_Vector &a = src->I, &b = src->J, &c = src->K;
  // Cofactors, transposed.
  float c00 = b.y * c.z - b.z * c.y, c01 = a.z * c.y - a.y * c.z, c02 = a.y * b.z - a.z * b.y;
  float c10 = b.z * c.x - b.x * c.z, c11 = a.x * c.z - a.z * c.x, c12 = a.z * b.x - a.x * b.z;
  float c20 = b.x * c.y - b.y * c.x, c21 = a.y * c.x - a.x * c.y, c22 = a.x * b.y - a.y * b.x;
  float det = a.x * c00 + a.y * c10 + a.z * c20;
  float inv = 1.0f / det;
  // The cofactors are all in locals by now, so dst may be src. Translation, scale and type word
  // are not written.
  dst->I = {c00 * inv, c01 * inv, c02 * inv};
  dst->J = {c10 * inv, c11 * inv, c12 * inv};
  dst->K = {c20 * inv, c21 * inv, c22 * inv};
}

void MATH_Transpose33(MATH_tdst_Matrix* dst, const MATH_tdst_Matrix* src) {
  if (dst == src) {
    // Direct assignment would overwrite I.y and I.z before the other two rows had read them, so
    // the in-place form swaps pairs.
    MATH_Transpose33InPlace(dst);
    return;
  }
  dst->I = {src->I.x, src->J.x, src->K.x};
  dst->J = {src->I.y, src->J.y, src->K.y};
  dst->K = {src->I.z, src->J.z, src->K.z};
}

void MATH_Transpose33InPlace(MATH_tdst_Matrix* m) {
  std::swap(m->I.y, m->J.x);
  std::swap(m->I.z, m->K.x);
  std::swap(m->J.z, m->K.y);
}

// ---------------------------------------------------------------------------
// Transforms (dst may be v)

void MATH_TransformVector(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v) {
  if (!(m->lType & MATH_Ci_RotationOrScale)) {
    *dst = *v;
    return;
  }
  MATH_tdst_Vector s = *v;
  if (m->lType & MATH_Ci_Scale) {
    // Scale comes first, along the matrix's own axes, then the rows: (1, 0, 0) with Sx = 2 and I =
    // (0, 1, 0) gives (0, 2, 0). The other order would stretch along the wrong axes.
    s.x *= m->Sx;
    s.y *= m->Sy;
    s.z *= m->Sz;
  }
  *dst = Mul33Rows(s, m);
}

void MATH_TransformVectorNoScale(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v) {
  if (!(m->lType & MATH_Ci_RotationOrScale)) {
    *dst = *v;
    return;
  }
  *dst = Mul33Rows(*v, m);
}

void MATH_RotateVector(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v) {
  MATH_TransformVectorNoScale(dst, m, v);
}

void MATH_TransformVertex(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v) {
  MATH_tdst_Vector r;
  MATH_TransformVector(&r, m, v);
  // T is added without testing the translation bit, since a zero T changes nothing.
  AddRows(dst, r, m->T);
}

void MATH_TransformVertexNoScale(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v) {
  MATH_tdst_Vector r;
  MATH_TransformVectorNoScale(&r, m, v);
  AddRows(dst, r, m->T);
}

void MATH_InvTransformVectorNoScale(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v) {
  MATH_tdst_Matrix inv;
  MATH_InvertMatrix(&inv, m);
  // Uses only the transposed rows of the inverse; its scale and translation are ignored.
  MATH_TransformVectorNoScale(dst, &inv, v);
}

void MATH_InvTransformVertex(MATH_tdst_Vector* dst, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* v) {
  MATH_tdst_Matrix inv;
  MATH_InvertMatrix(&inv, m);
  MATH_TransformVertex(dst, &inv, v);
}

// ---------------------------------------------------------------------------
// Type word upkeep

u32 MATH_ComputeMatrixType(MATH_tdst_Matrix* m) {
  // Expects the scale in its own floats, not in the row lengths. The row check below either snaps
  // or orthonormalises the rows, so lengths folded into them would be lost.
  u32 type = 0;
  MATH_tdst_Vector s{m->Sx, m->Sy, m->Sz};
  if (!IsNullScale(&s)) type |= MATH_Ci_Scale;
  if (AI_EvalFunc_MATHVectorsNearlyEqual_C(&m->I, &MATH_gst_BaseVectorI, kScaleTolerance) &&
      AI_EvalFunc_MATHVectorsNearlyEqual_C(&m->J, &MATH_gst_BaseVectorJ, kScaleTolerance) &&
      AI_EvalFunc_MATHVectorsNearlyEqual_C(&m->K, &MATH_gst_BaseVectorK, kScaleTolerance)) {
    // With the rotation bit clear the shortcuts treat the rows as the exact identity, so nearly
    // identical rows are made exact to agree with them.
    m->I = MATH_gst_BaseVectorI;
    m->J = MATH_gst_BaseVectorJ;
    m->K = MATH_gst_BaseVectorK;
  } else {
    MATH_Orthonormalize(m);
    type |= MATH_Ci_Rotation;
  }
  if (!AI_EvalFunc_MATHVectorsNearlyEqual_C(&m->T, &MATH_gst_ZeroVector, kTranslationTolerance))
    type |= MATH_Ci_Translation;
  return type;
}

// Not a pure query: the computation may rewrite the rows of m even when the answer is false.
bool MATH_CheckMatrixType(MATH_tdst_Matrix* m) { return MATH_ComputeMatrixType(m) == m->lType; }

void MATH_UpdateMatrixType(MATH_tdst_Matrix* m) {
  m->lType = MATH_ComputeMatrixType(m);
  // Scale floats near 1 were judged as no scale, so they are zeroed to match the cleared bit.
  if (!(m->lType & MATH_Ci_Scale)) m->Sx = m->Sy = m->Sz = 0.0f;
}

// Spring bones: one point mass at the tip of a bone that lags behind the
// bone's father, falls, is pushed by wind and held at the bone's length and
// inside limit planes; the bone is then turned toward it. Type 22 runs one
// spring on its owner; types 33 and 34 reuse the record and the solver.
#include <cmath>
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_swing.h"
#include "modifiers/mdf/mdf_types.h"

namespace {

// The step's vector arithmetic, inline: the same single-precision operations
// as the math library's vector functions (one solver step runs per spring
// instance and frame).
using V = MATH_tdst_Vector;
inline V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V Scale(const V& a, float f) { return V{a.x * f, a.y * f, a.z * f}; }
inline V AddScale(const V& a, const V& b, float f) { return V{a.x + b.x * f, a.y + b.y * f, a.z + b.z * f}; }
inline float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline bool IsZero(const V& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
// Square roots in single precision: the double root rounded to float is the
// same number (a correctly rounded root has no double-rounding error).
inline float Norm(const V& a) {
  const float s = Dot(a, a);
  return s <= 0.0f ? 0.0f : std::sqrt(s);
}
// 1 / length; a squared length that is not above 0 as it is.
inline float InvNorm(const V& a) {
  const float s = Dot(a, a);
  return s > 0.0f ? 1.0f / std::sqrt(s) : s;
}
// v less its component along the unit normal n.
inline V Flatten(const V& v, const V& n) { return AddScale(v, n, -Dot(v, n)); }

MDF_tdst_Spring* SpringOf(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Spring*>(m->p_Data.get()); }

void Proj(MATH_tdst_Vector* v, const MATH_tdst_Vector* n) { *v = Flatten(*v, *n); }

bool Finite(const MATH_tdst_Matrix& m) {
  return MATH_IsFiniteVector(&m.I) && MATH_IsFiniteVector(&m.J) && MATH_IsFiniteVector(&m.K) &&
         MATH_IsFiniteVector(&m.T);
}

}  // namespace

// ---------------------------------------------------------------------------
// The record.

void MDF_Spring_Init(MDF_tdst_Spring* s) {
  std::memset(static_cast<void*>(s), 0, sizeof(*s));
  s->ul_Flags = MDF_C_Spring_AxisZ;
  s->f_Inertia = 1.0f;
  s->f_Speed = 1.0f;
  s->f_WindFactor = 2.0f;
  s->st_Gravity = MATH_tdst_Vector{0, 0, -10.0f};
}

void MDF_Spring_FreePlanes(MDF_tdst_Spring* s) {
  if (!s || !s->pst_Planes) return;
  MEM_Free(s->pst_Planes.get());
  s->pst_Planes = nullptr;
}

void MDF_Spring_Copy(MDF_tdst_Spring* dst, const MDF_tdst_Spring* src) {
  *dst = *src;
  dst->pst_Planes = nullptr;
  if (src->ul_NbPlanes && src->pst_Planes) {
    const u64 bytes = static_cast<u64>(src->ul_NbPlanes) * sizeof(MDF_tdst_SpringPlane);
    auto* p = static_cast<MDF_tdst_SpringPlane*>(MEM_AllocZeroed(static_cast<u32>(bytes)));
    std::memcpy(static_cast<void*>(p), src->pst_Planes.get(), static_cast<size_t>(bytes));
    dst->pst_Planes = p;
  } else {
    dst->ul_NbPlanes = 0;
  }
}

u32 MDF_Spring_Read(MDF_tdst_Spring* s, LOA_tdst_Cursor* c) {
  const u8* start = c->pc_Cur;
  const u32 version = MDF_ReadU32(c);
  const u32 flags = MDF_ReadU32(c);
  const float inertia = MDF_ReadF32(c);
  const float speed = MDF_ReadF32(c);
  const MATH_tdst_Vector gravity = MDF_ReadVector(c);
  const u32 n = MDF_ReadU32(c);
  if (c->b_Bad) return 0;
  // Every plane set takes its 48 bytes, and its editor words outside streams.
  const u64 each = MDF_C_SpringPlaneStored + (LOA_IsSpeedMode() ? 0u : MDF_C_SpringPlaneEditor);
  if (static_cast<u64>(n) * each > c->Left()) {
    c->b_Bad = true;
    return 0;
  }
  MDF_tdst_SpringPlane* planes = nullptr;
  if (n) {
    planes = static_cast<MDF_tdst_SpringPlane*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(MDF_tdst_SpringPlane))));
    for (u32 i = 0; i < n; ++i) {
      planes[i].st_NormalA = MDF_ReadVector(c);
      planes[i].st_NormalB = MDF_ReadVector(c);
      planes[i].st_NormalD = MDF_ReadVector(c);
      planes[i].st_NormalC = MDF_ReadVector(c);
      c->Skip(MDF_C_SpringPlaneEditor, LOA_kAbsentInStream);
    }
  }
  float wind = s->f_WindFactor;
  if (version == 1) wind = MDF_ReadF32(c);
  if (c->b_Bad) {
    MEM_Free(planes);
    return 0;
  }
  MDF_Spring_FreePlanes(s);
  s->ul_Flags = flags;
  s->f_Inertia = inertia;
  s->f_Speed = speed;
  s->st_Gravity = gravity;
  s->ul_NbPlanes = n;
  s->pst_Planes = planes;
  s->f_WindFactor = wind;
  return MDF_UsedSince(c, start);
}

u32 MDF_Spring_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor) {
  MDF_tdst_Spring* s = SpringOf(modifier);
  if (!s) {
    cursor->b_Bad = true;
    return 0;
  }
  return MDF_Spring_Read(s, cursor);
}

// ---------------------------------------------------------------------------
// The solver.

void MDF_Spring_ChooseAxis(MDF_tdst_Spring* s, const MATH_tdst_Matrix* G) {
  MATH_tdst_Vector d;
  MATH_SubVector(&d, &s->st_LastFatherPos, &G->T);
  const float gx = MATH_DotProduct(&d, &G->I);
  const float gy = MATH_DotProduct(&d, &G->J);
  const float gz = MATH_DotProduct(&d, &G->K);
  float best = gy;
  u32 axis = MDF_C_Spring_AxisY;
  if (std::fabs(gy) < std::fabs(gx)) {
    best = gx;
    axis = MDF_C_Spring_AxisX;
  }
  if (std::fabs(gz) < std::fabs(best)) {
    s->ul_Flags |= axis;
  } else {
    s->ul_Flags |= MDF_C_Spring_AxisZ;
    best = gz;
  }
  if (best < 0.0f) s->ul_Flags |= MDF_C_Spring_Away;
}

void MDF_Spring_Reinit(MDF_tdst_Spring* s, const MATH_tdst_Matrix* G, const MATH_tdst_Matrix* L,
                       const MATH_tdst_Matrix* F) {
  s->ul_Flags &= ~MDF_C_Spring_AxisBits;
  s->st_LastFatherPos = F->T;
  s->f_RestLength = MATH_NormVector(&L->T);
  s->st_Tip = L->T;
  s->st_TipSpeed = MATH_tdst_Vector{0, 0, 0};
  MDF_Spring_ChooseAxis(s, G);
}

i32 MDF_SpringPlane_Classify(const MDF_tdst_SpringPlane* p, const MATH_tdst_Vector* f, float* k) {
  const float a = MATH_DotProduct(&p->st_NormalA, f);
  if (MATH_DotProduct(&p->st_NormalB, f) < 0.0f) return a < 0.0f ? 5 : 2;
  if (a < 0.0f) return 1;
  const float t = MATH_DotProduct(&p->st_NormalC, f);
  if (t < 0.0f) {
    *k = -t / std::fabs(MATH_DotProduct(&p->st_NormalB, &p->st_NormalC));
    return 4;
  }
  const float u = MATH_DotProduct(&p->st_NormalD, f);
  if (u < 0.0f) {
    *k = -u / std::fabs(MATH_DotProduct(&p->st_NormalA, &p->st_NormalD));
    return 3;
  }
  return 0;
}

void MDF_Spring_Solve(MDF_tdst_Spring* s, MATH_tdst_Matrix* O, const MATH_tdst_Matrix* R, const MATH_tdst_Matrix* F,
                      OBJ_tdst_GameObject* W, const MATH_tdst_Vector* a, i32 bNoWind) {
  MATH_tdst_Matrix I;
  MATH_InvertMatrix(&I, F);
  MDF_Spring_SolveInverse(s, O, R, F, &I, W, a, bNoWind);
}

void MDF_Spring_SolveInverse(MDF_tdst_Spring* s, MATH_tdst_Matrix* O, const MATH_tdst_Matrix* R,
                             const MATH_tdst_Matrix* F, const MATH_tdst_Matrix* Fi, OBJ_tdst_GameObject* W,
                             const MATH_tdst_Vector* a, i32 bNoWind) {
  const float dt = ENG_gf_FrameTime;
  // The step divides by the frame time: a frame of no time is no step, and
  // the bone keeps its matrix.
  if (dt == 0.0f) return;
  const bool rewinding = VCR_IsRewinding();
  const MATH_tdst_Matrix& I = *Fi;

  // The father's motion in its own axes, less its part along the bone.
  V m = rewinding ? Sub(F->T, s->st_LastFatherPos) : Sub(s->st_LastFatherPos, F->T);
  V t = m;
  MATH_TransformVector(&m, &I, &t);
  const V f = IsZero(s->st_Tip) ? V{0, 0, 0} : Scale(s->st_Tip, InvNorm(s->st_Tip));
  m = Scale(Flatten(m, f), s->f_Inertia / dt);

  V w = s->st_Gravity;
  V wind;
  if (!bNoWind && MDF_EvaluateWindAt(W, &wind))
    w = Add(Scale(wind, rewinding ? -s->f_WindFactor : s->f_WindFactor), s->st_Gravity);
  if (a) w = Add(w, *a);
  t = w;
  MATH_TransformVector(&w, &I, &t);
  V v = Add(AddScale(s->st_TipSpeed, w, dt), m);

  const MDF_tdst_SpringPlane* planes = s->pst_Planes.get();
  for (u32 i = 0; planes && i < s->ul_NbPlanes; ++i) {
    const MDF_tdst_SpringPlane& p = planes[i];
    float k = 0.0f;
    switch (MDF_SpringPlane_Classify(&p, &f, &k)) {
      case 1:
        if (Dot(p.st_NormalA, v) < 0.0f) Proj(&v, &p.st_NormalA);
        break;
      case 2:
        if (Dot(p.st_NormalB, v) < 0.0f) Proj(&v, &p.st_NormalB);
        break;
      case 5:
        if (Dot(p.st_NormalB, v) < 0.0f) Proj(&v, &p.st_NormalB);
        if (Dot(p.st_NormalA, v) < 0.0f) Proj(&v, &p.st_NormalA);
        break;
      case 3:
        if (Dot(p.st_NormalD, v) < 0.0f) {
          const float sc = k * Dot(v, p.st_NormalA);
          Proj(&v, &p.st_NormalA);
          v = AddScale(v, p.st_NormalA, sc);
        }
        break;
      case 4:
        if (Dot(p.st_NormalC, v) < 0.0f) {
          const float sc = k * Dot(v, p.st_NormalB);
          Proj(&v, &p.st_NormalB);
          v = AddScale(v, p.st_NormalB, sc);
        }
        break;
      default:
        break;
    }
  }

  // Integrate, then hold the tip at the rest length.
  V tip = AddScale(s->st_Tip, v, dt * s->f_Speed);
  // One root for the length and its inverse (an infinite length is left).
  const float tip2 = Dot(tip, tip);
  const float length = tip2 <= 0.0f ? 0.0f : std::sqrt(tip2);
  const float inv = tip2 > 0.0f ? 1.0f / length : tip2;
  if (inv > 0.0f) {
    const V e = Scale(Scale(tip, inv), length - s->f_RestLength);
    tip = Sub(tip, e);
    v = AddScale(v, e, -1.0f / dt);
  }
  s->st_Tip = tip;
  s->st_TipSpeed = v;

  // The bone: at the tip, its rest frame turned so that its axis points
  // along the bone.
  MATH_tdst_Matrix out = *O;
  MATH_TransformVertex(&out.T, F, &tip);
  MATH_tdst_Matrix K;
  MATH_MulMatrixMatrix(&K, R, F);
  V d = Sub(F->T, out.T);
  if (s->ul_Flags & MDF_C_Spring_Away) d = Scale(d, -1.0f);
  if (!IsZero(d)) d = Scale(d, 1.0f / Norm(d));
  const V& L = (s->ul_Flags & MDF_C_Spring_AxisX)   ? K.I
               : (s->ul_Flags & MDF_C_Spring_AxisY) ? K.J
                                                    : K.K;
  V c{L.y * d.z - L.z * d.y, L.z * d.x - L.x * d.z, L.x * d.y - L.y * d.x};
  const float q = Dot(c, c);
  const float root = q <= 0.0f ? 0.0f : std::sqrt(q);  // the length of c
  const float sn = q > 0.0f ? (root > 1.0f ? 1.0f : root) : 0.0f;
  const float angle = std::asin(sn);
  if (!IsZero(c)) c = Scale(c, 1.0f / root);
  MATH_tdst_Matrix M;
  M.lType = 0;
  MATH_MakeRotationAxisAngle(&M, &c, angle, nullptr, 1);
  MATH_Mul33(&out, &K, &M, 1);
  out.lType |= MATH_Ci_Translation;
  s->st_LastFatherPos = F->T;
  // Values from data never put a non-number into the bone's matrix.
  if (Finite(out)) *O = out;
}

// ---------------------------------------------------------------------------
// Type 22.

void MDF_SpringBone_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* s = static_cast<MDF_tdst_Spring*>(MEM_AllocZeroed(sizeof(MDF_tdst_Spring)));
  if (source)
    MDF_Spring_Copy(s, static_cast<const MDF_tdst_Spring*>(source));
  else
    MDF_Spring_Init(s);
  modifier->p_Data = s;
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
}

void MDF_SpringBone_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_Spring_FreePlanes(SpringOf(modifier));
  MDF_FreeDataAndClear(modifier);
}

u32 MDF_SpringBone_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor) {
  return MDF_Spring_Load(modifier, cursor);
}

void MDF_SpringBone_Reinit(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Spring* s = SpringOf(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  OBJ_tdst_Hierarchy* h = owner ? OBJ_pst_GetHierarchy(owner) : nullptr;
  OBJ_tdst_GameObject* father = h ? h->pst_InitialFather.get() : nullptr;
  if (!s || !father || !father->pst_Matrix) {
    modifier->ul_Flags |= MDF_C_Flag_Inactive;
    return;
  }
  MDF_Spring_Reinit(s, OBJ_pst_GetAbsoluteMatrix(owner), OBJ_GetLocalMatrix(owner), OBJ_pst_GetAbsoluteMatrix(father));
}

void MDF_SpringBone_Apply(MDF_tdst_Modifier* modifier, void*) {
  if (modifier->ul_Flags & MDF_C_Flag_ObjectDeactivated) return;
  MDF_tdst_Spring* s = SpringOf(modifier);
  OBJ_tdst_GameObject* owner = modifier->pst_Owner.get();
  OBJ_tdst_Hierarchy* h = owner ? OBJ_pst_GetHierarchy(owner) : nullptr;
  OBJ_tdst_GameObject* father = h ? h->pst_InitialFather.get() : nullptr;
  if (!s || !father || !father->pst_Matrix) return;
  const MATH_tdst_Matrix* F = OBJ_pst_GetAbsoluteMatrix(father);
  MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(owner);
  const MATH_tdst_Matrix R = initial ? *initial : *OBJ_pst_GetAbsoluteMatrix(owner);
  MDF_Spring_Solve(s, OBJ_pst_GetAbsoluteMatrix(owner), &R, F, MDF_WindObject(owner), nullptr, 0);
  OBJ_ComputeLocalFromGlobal(owner);
}

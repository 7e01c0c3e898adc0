// Display-time modifiers that change their owner just before it is drawn:
// the shatter (type 2), facing the camera (type 5), the camera card (type 7)
// and the scale wobble (type 26). Their Apply runs right before the owner is
// drawn and their Unapply right after; the owner is the display data's
// current object.
#include <initializer_list>

#include "ai/library/ai_time.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "modifiers/mdf/mdf_vector.h"

namespace {

using mdfvec::Cross;
using mdfvec::SetAxes;
using mdfvec::Sub;

constexpr u32 kNone = 0xFFFFFFFFu;

MATH_tdst_Vector Neg(const MATH_tdst_Vector& a) { return MATH_tdst_Vector{-a.x, -a.y, -a.z}; }

// The unit vector of v; false (out untouched) for the zero vector, which
// has no direction.
bool Unit(const MATH_tdst_Vector& v, MATH_tdst_Vector* out) {
  if (MATH_SqrNormVector(&v) == 0.0f) return false;
  MATH_NormalizeVector(out, &v);
  return true;
}

void SetSeparateScale(MATH_tdst_Matrix* m, float x, float y, float z) {
  m->Sx = x;
  m->Sy = y;
  m->Sz = z;
  m->lType |= MATH_Ci_Scale;
}

OBJ_tdst_Visual* VisualOf(OBJ_tdst_GameObject* o) { return o ? OBJ_pst_GetVisual(o) : nullptr; }

// The group's object at an index, or null.
OBJ_tdst_GameObject* GroupObject(MDF_tdst_Modifier* m, i32 index) {
  GRP_tdst_Group* group = MDF_GetModifierGroup(m);
  if (!group || index < 0) return nullptr;
  TAB_tdst_KeyElem* e = GRP_GetObjectByIndex(group, static_cast<u32>(index));
  return (e && !TAB_IsEmptyEntry(e->ul_Key)) ? plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key) : nullptr;
}

// ---------------------------------------------------------------------------
// Shatter helpers.

GRO_tdst_Geometry* AsGeometryObject(GRO_tdst_Object* o) {
  return GRO_GetTypeOf(o) == GRO_Cl_Geometry ? reinterpret_cast<GRO_tdst_Geometry*>(o) : nullptr;
}

i32 TriangleCount(const GRO_tdst_Element& e) { return e.dst_Triangle && e.l_NbTriangles > 0 ? e.l_NbTriangles : 0; }

// Point i of g, or the origin for an index outside its points.
MATH_tdst_Vector PointOf(const GRO_tdst_Geometry* g, u32 i) {
  if (!g->dst_Point || i >= static_cast<u32>(g->l_NbPoints)) return MATH_tdst_Vector{0, 0, 0};
  return g->dst_Point.get()[i];
}

// Puts every point of the shattered geometry on its corner in the intact
// one, element by element, triangle by triangle (as far as both go).
void PlaceOnCorners(GRO_tdst_Geometry* shattered, const GRO_tdst_Geometry* intact) {
  if (!intact || !intact->dst_Element || !shattered->dst_Point) return;
  MATH_tdst_Vector* out = shattered->dst_Point.get();
  u32 n = 0;
  const u32 total = static_cast<u32>(shattered->l_NbPoints);
  for (i32 i = 0; i < intact->l_NbElements; ++i) {
    const GRO_tdst_Element& e = intact->dst_Element.get()[i];
    for (i32 t = 0; t < TriangleCount(e); ++t)
      for (int k = 0; k < 3 && n < total; ++k, ++n) out[n] = PointOf(intact, e.dst_Triangle.get()[t].auw_Index[k]);
  }
}

// The object a visual showed before any shatter of the owner replaced it:
// with two shatters on one object the second one finds the first one's
// geometry shown, and both must give back the owner's own object (their
// Unapplies run in the order of the Applies).
GRO_tdst_Object* IntactBehind(OBJ_tdst_GameObject* owner, GRO_tdst_Object* shown) {
  MDF_tdst_Modifier* m = owner && owner->pst_Behaviour ? owner->pst_Behaviour->pst_Modifiers.get() : nullptr;
  for (i32 n = 0; m && n < MDF_C_MaxListWalk; m = m->pst_Next.get(), ++n) {
    if (MDF_GetTypeId(m) != static_cast<int>(MDF_C_Type_Shatter)) continue;
    auto* d = static_cast<MDF_tdst_Shatter*>(m->p_Data.get());
    if (d && d->pst_Shattered && &d->pst_Shattered->st_Header == shown) return d->pst_Intact.get();
  }
  return shown;
}

void FreeShattered(GRO_tdst_Geometry* g) {
  // The UV array belongs to the intact geometry.
  g->dst_UV = nullptr;
  g->l_NbUVs = 0;
  GRO_GeometryFree(g);
  MEM_Free(g);
}

}  // namespace

// ---------------------------------------------------------------------------
// Type 2: shatter.

void MDF_Shatter_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void*) {
  modifier->ul_Flags |= MDF_C_Flag_DisplayTime;
  modifier->p_Data = nullptr;
  GRO_tdst_Object* shown = object ? OBJ_GetGraphicObject(object) : nullptr;
  GRO_tdst_Geometry* g = AsGeometryObject(shown);
  if (!g) return;
  u64 triangles = 0;
  for (i32 i = 0; g->dst_Element && i < g->l_NbElements; ++i)
    triangles += static_cast<u64>(TriangleCount(g->dst_Element.get()[i]));
  // Every detached corner is a point of its own, indexed by 16 bits.
  if (3 * triangles > 0x10000u) return;
  const i32 elements = g->dst_Element && g->l_NbElements > 0 ? g->l_NbElements : 0;
  auto* d = static_cast<MDF_tdst_Shatter*>(MEM_AllocZeroed(sizeof(MDF_tdst_Shatter)));
  d->l_NbTriangles = static_cast<i32>(triangles);
  d->l_NbPoints = 3 * d->l_NbTriangles;
  d->l_NbElements = elements;
  d->f_Speed = 1.0f;
  d->f_Gravity = -0.5f;
  GRO_tdst_Geometry* s = GRO_GeometryCreate(d->l_NbPoints, 0, elements, 0);
  s->l_NbUVs = g->l_NbUVs;
  s->dst_UV = g->dst_UV;
  MATH_tdst_Vector* points = s->dst_Point.get();
  MATH_tdst_Vector* normals = s->dst_Normal.get();
  u16 n = 0;
  for (i32 i = 0; i < elements; ++i) {
    const GRO_tdst_Element& from = g->dst_Element.get()[i];
    GRO_tdst_Element& to = s->dst_Element.get()[i];
    to.l_NbTriangles = TriangleCount(from);
    to.l_MaterialId = from.l_MaterialId;
    GRO_ElementAllocTriangles(&to);
    for (i32 t = 0; t < to.l_NbTriangles; ++t) {
      GRO_tdst_Triangle& tri = to.dst_Triangle.get()[t];
      tri = from.dst_Triangle.get()[t];
      MATH_tdst_Vector sum{0, 0, 0};
      for (int k = 0; k < 3; ++k) {
        points[n + k] = PointOf(g, tri.auw_Index[k]);
        MATH_AddEqualVector(&sum, &points[n + k]);
        tri.auw_Index[k] = static_cast<u16>(n + k);
      }
      MATH_tdst_Vector direction;
      MATH_NormalizeVectorOrZero(&direction, &sum);
      for (int k = 0; k < 3; ++k) normals[n + k] = direction;
      n = static_cast<u16>(n + 3);
    }
  }
  d->pst_Shattered = s;
  d->pst_Intact = shown;
  modifier->p_Data = d;
}

void MDF_Shatter_Destroy(MDF_tdst_Modifier* modifier) {
  auto* d = static_cast<MDF_tdst_Shatter*>(modifier->p_Data.get());
  if (!d) return;
  // An owner destroyed while it shows the shattered geometry gets its own back.
  OBJ_tdst_Visual* visual = VisualOf(modifier->pst_Owner.get());
  if (visual && d->pst_Shattered && visual->pst_GraphicObject.get() == &d->pst_Shattered->st_Header)
    visual->pst_GraphicObject = d->pst_Intact;
  if (d->pst_Shattered) FreeShattered(d->pst_Shattered.get());
  MEM_Free(d);
  modifier->p_Data = nullptr;
}

void MDF_Shatter_Apply(MDF_tdst_Modifier* modifier, void*) {
  auto* d = static_cast<MDF_tdst_Shatter*>(modifier->p_Data.get());
  OBJ_tdst_Visual* visual = VisualOf(MDF_DrawnObject(modifier));
  if (!d || !visual) return;
  GRO_tdst_Geometry* s = d->pst_Shattered.get();
  // A second Apply before the Unapply keeps the intact object it saved.
  GRO_tdst_Object* shown = visual->pst_GraphicObject.get();
  if (shown != &s->st_Header) d->pst_Intact = IntactBehind(MDF_DrawnObject(modifier), shown);
  visual->pst_GraphicObject = &s->st_Header;
  const float t = d->f_Time;
  const float t1 = t + ENG_gf_FrameTime;
  const float dt = t1 - t;
  const float fall = d->f_Gravity * (t1 * t1 - t * t);
  const float speed = d->f_Speed;
  MATH_tdst_Vector* p = s->dst_Point.get();
  const MATH_tdst_Vector* dir = s->dst_Normal.get();
  for (i32 i = 0; p && dir && i < s->l_NbPoints; ++i) {
    p[i].x += speed * dt * dir[i].x;
    p[i].y += speed * dt * dir[i].y;
    p[i].z += speed * (dt * dir[i].z + fall);
  }
  d->f_Time = t1;
}

void MDF_Shatter_Unapply(MDF_tdst_Modifier* modifier, void*) {
  auto* d = static_cast<MDF_tdst_Shatter*>(modifier->p_Data.get());
  OBJ_tdst_Visual* visual = VisualOf(MDF_DrawnObject(modifier));
  if (!d || !visual) return;
  visual->pst_GraphicObject = d->pst_Intact;
}

void MDF_Shatter_Reinit(MDF_tdst_Modifier* modifier) {
  auto* d = static_cast<MDF_tdst_Shatter*>(modifier->p_Data.get());
  if (!d) return;
  d->f_Time = 0.0f;
  PlaceOnCorners(d->pst_Shattered.get(), AsGeometryObject(d->pst_Intact.get()));
}

u32 MDF_LoadDisplayFlagOnly(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  modifier->ul_Flags |= MDF_C_Flag_DisplayTime;
  const u8* start = c->pc_Cur;
  c->Skip(4, LOA_kAbsentInStream);
  return MDF_UsedSince(c, start);
}

// ---------------------------------------------------------------------------
// Type 5: face the camera. Its Create sets no pass flag, so a copy made by
// duplication runs in the geometry-time pass.

void MDF_FaceCamera_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void*) { modifier->p_Data = nullptr; }

void MDF_FaceCamera_Apply(MDF_tdst_Modifier* modifier, void*) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  OBJ_tdst_GameObject* o = MDF_DrawnObject(modifier);
  if (!dd || !o || !o->pst_Matrix) return;
  OBJ_ComputeGlobalFromLocal(o);
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
  const MATH_tdst_Vector z = m->K;
  MATH_tdst_Vector x;
  // A camera on the owner's Z axis gives no direction: the owner stays.
  if (!Unit(Cross(Sub(m->T, dd->st_Camera.st_Matrix.T), z), &x)) return;
  SetAxes(m, x, Cross(z, x), z);
  OBJ_ComputeLocalFromGlobal(o);
}

// ---------------------------------------------------------------------------
// Type 7: camera card.

void MDF_CameraCard_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_CameraCard*>(MEM_AllocZeroed(sizeof(MDF_tdst_CameraCard)));
  if (source) {
    *d = *static_cast<const MDF_tdst_CameraCard*>(source);
  } else {
    d->uc_Mode = MDF_C_CameraCard_AwayFromTarget;
    d->l_GroupIndex = -1;
    d->f_Distance = 5.0f;
    d->f_Param1 = 5.0f;
    d->f_Param2 = 5.0f;
  }
  modifier->p_Data = d;
  modifier->ul_Flags |= MDF_C_Flag_DisplayTime;
}

u32 MDF_CameraCard_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  auto* d = static_cast<MDF_tdst_CameraCard*>(modifier->p_Data.get());
  const u32 format = MDF_ReadU32(c);
  const u32 modeWord = c->U32();
  d->f_Distance = MDF_ReadF32(c);
  d->l_GroupIndex = format == 28 ? static_cast<i32>(MDF_ReadU32(c)) : -1;
  const u32 key = MDF_ReadU32(c);
  if (format == 4) {
    d->f_Param1 = d->f_Param2 = 1000.0f;
  } else {
    d->f_Param1 = MDF_ReadF32(c);
    d->f_Param2 = MDF_ReadF32(c);
  }
  modifier->ul_Flags |= MDF_C_Flag_DisplayTime;
  if (c->b_Bad) return 0;
  // Little-endian data keeps the four bytes as stored (the first is the
  // mode); in big-endian data the word's value is the mode.
  if (LOA_gb_BigEndianData) {
    d->uc_Mode = static_cast<u8>(__builtin_bswap32(modeWord));
    d->auc_Stored[0] = d->auc_Stored[1] = d->auc_Stored[2] = 0;
  } else {
    d->uc_Mode = static_cast<u8>(modeWord);
    for (int i = 0; i < 3; ++i) d->auc_Stored[i] = static_cast<u8>(modeWord >> (8 * (i + 1)));
  }
  d->pst_Target = nullptr;
  if (d->l_GroupIndex == -1 && key != 0 && key != kNone)
    LOA_AddRequest(key, LOA_Slot(&d->pst_Target), OBJ_LoadGaoFile, LOA_kMustExist);
  return format == 4 ? 16 : format == 28 ? 28 : 24;
}

void MDF_CameraCard_Apply(MDF_tdst_Modifier* modifier, void*) {
  auto* d = static_cast<MDF_tdst_CameraCard*>(modifier->p_Data.get());
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  OBJ_tdst_GameObject* o = MDF_DrawnObject(modifier);
  if (!d || !dd || !o || !o->pst_Matrix) return;
  if (d->l_GroupIndex != -1) d->pst_Target = GroupObject(modifier, d->l_GroupIndex);
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
  const CAM_tdst_Camera* camera = &dd->st_Camera;
  const MATH_tdst_Matrix& c = camera->st_Matrix;
  OBJ_tdst_GameObject* target = d->pst_Target.get();
  const float dist = d->f_Distance;

  // A distance from the data that is not finite never moves the owner.
  if (d->uc_Mode == MDF_C_CameraCard_Screen) {
    MATH_tdst_Vector p;
    MATH_AddScaleVector(&p, &c.T, &c.K, dist);
    if (!MATH_IsFiniteVector(&p)) return;
    m->T = p;
    m->lType |= MATH_Ci_Translation;
    SetAxes(m, c.I, Neg(c.K), Neg(c.J));
    // The card's size comes from the geometry box of the owner's bounding
    // volume, which only the long form (identity 0x80000) holds: without
    // it, or with a flat box, the card keeps its scale.
    const OBJ_tdst_BV* bv = o->pst_BV.get();
    if (!bv || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_GeoBV)) return;
    const float ex = bv->st_GeoMin.x;
    const float ez = bv->st_GeoMin.z;
    if (ex == 0.0f || ez == 0.0f) return;
    const MATH_tdst_Vector screen{0.0f, 0.0f, dist};
    MATH_tdst_Vector ab;
    CAM_ScreenToCamera(camera, &ab, &screen);
    SetSeparateScale(m, ab.x / ex, 1.0f, -(ab.y / ez));
    return;
  }
  if (!target || !target->pst_Matrix) return;
  const MATH_tdst_Vector t = OBJ_pst_GetAbsoluteMatrix(target)->T;
  if (d->uc_Mode == MDF_C_CameraCard_TowardCamera) {
    const MATH_tdst_Vector v = Sub(c.T, t);
    const float v2 = MATH_SqrNormVector(&v);
    MATH_tdst_Vector y, z;
    if (v2 == 0.0f) return;
    MATH_tdst_Vector p;
    MATH_AddScaleVector(&p, &t, &v, dist * dist / v2);
    if (!MATH_IsFiniteVector(&p)) return;
    m->T = p;
    m->lType |= MATH_Ci_Translation;
    const MATH_tdst_Vector pt = Sub(m->T, t);
    const float r = MATH_FastSqrt(dist * dist - MATH_SqrNormVector(&pt));
    Unit(Neg(v), &y);
    if (!Unit(Cross(c.I, y), &z)) return;
    SetAxes(m, Cross(y, z), y, z);
    SetSeparateScale(m, r / 100.0f, 1.0f, r / 100.0f);
  } else if (d->uc_Mode == MDF_C_CameraCard_AwayFromTarget) {
    MATH_tdst_Vector y, z;
    if (!Unit(Sub(m->T, t), &y) || !Unit(Cross(c.I, y), &z)) return;
    SetAxes(m, Cross(y, z), y, z);
  }
}

// ---------------------------------------------------------------------------
// Type 26: scale wobble. Create and Load set the whole flags word, so a
// stored inactive bit has no effect.

void MDF_ScaleWobble_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_ScaleWobble*>(MEM_AllocZeroed(sizeof(MDF_tdst_ScaleWobble)));
  if (source) {
    *d = *static_cast<const MDF_tdst_ScaleWobble*>(source);
  } else {
    d->st_Min = MATH_tdst_Vector{1, 1, 1};
    d->st_Max = MATH_tdst_Vector{1, 1, 1};
  }
  modifier->p_Data = d;
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
}

u32 MDF_ScaleWobble_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  auto* d = static_cast<MDF_tdst_ScaleWobble*>(modifier->p_Data.get());
  modifier->ul_Flags = MDF_C_Flag_DisplayTime;
  c->Skip(4);
  for (MATH_tdst_Vector* v : {&d->st_Min, &d->st_Max, &d->st_Frequency}) {
    v->x = MDF_ReadF32(c);
    v->y = MDF_ReadF32(c);
    v->z = MDF_ReadF32(c);
  }
  return c->b_Bad ? 0 : 40;
}

void MDF_ScaleWobble_Apply(MDF_tdst_Modifier* modifier, void*) {
  auto* d = static_cast<MDF_tdst_ScaleWobble*>(modifier->p_Data.get());
  OBJ_tdst_GameObject* o = MDF_DrawnObject(modifier);
  if (!d || !o || !o->pst_Matrix) return;
  static constexpr float kSeed[3] = {6.11f, 22.0f, 16.34f};
  const float t = ENG_gf_GameTime - AI_gf_PausedTime;
  const float* lo = &d->st_Min.x;
  const float* hi = &d->st_Max.x;
  const float* f = &d->st_Frequency.x;
  float* s = &d->st_Scale.x;
  for (int k = 0; k < 3; ++k) {
    const float n = MATH_PerlinNoise1D(&MATH_gst_PerlinNoise, t * f[k] + kSeed[k]);
    s[k] = lo[k] + (n + 1.0f) * 0.5f * (hi[k] - lo[k]);
  }
  MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
  MATH_GetScale(&d->st_SavedScale, m);
  // Ranges or frequencies from data that give no number leave the object's
  // scale as it is.
  if (!MATH_IsFiniteVector(&d->st_Scale)) return;
  MATH_SetScale(m, &d->st_Scale);
  OBJ_ComputeLocalFromGlobal(o);
}

void MDF_ScaleWobble_Unapply(MDF_tdst_Modifier* modifier, void*) {
  auto* d = static_cast<MDF_tdst_ScaleWobble*>(modifier->p_Data.get());
  OBJ_tdst_GameObject* o = MDF_DrawnObject(modifier);
  if (!d || !o || !o->pst_Matrix) return;
  MATH_SetScale(OBJ_pst_GetAbsoluteMatrix(o), &d->st_SavedScale);
}

// Effect type 21, the axis light quad, such as a shaft of light below a
// lamp: created from its owner (the owner's position, the owner's -Y axis),
// drawn as one quad facing the camera about the axis.
#include "effects/gfx/gfx_axis_quad.h"

#include <cstddef>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx_param_entry.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_types.h"
#include "engine/obj/obj.h"

using namespace gfx_entries;
using namespace gfx_particles;

// Exposes the quad's fields through parameter tables, creates it with defaults and draws it into
// the shared geometry. The tables follow the order of the parameter numbers noted in the
// structure. Drawing works out the corners from the camera position on each call and writes
// nothing back to the effect, so a changed field shows at the next draw.
const GFX_tdst_ParamEntry GFX_gast_AxisQuadFloats[3] = {F(offsetof(GFX_tdst_AxisQuad, f_Width)),
                                                         F(offsetof(GFX_tdst_AxisQuad, f_MaxStretch)),
                                                         F(offsetof(GFX_tdst_AxisQuad, f_Length))};
const GFX_tdst_ParamEntry GFX_gast_AxisQuadInts[3] = {L(offsetof(GFX_tdst_AxisQuad, l_Data1)),
                                                       L(offsetof(GFX_tdst_AxisQuad, ul_Color)),
                                                       L(offsetof(GFX_tdst_AxisQuad, l_Data2))};
const GFX_tdst_ParamEntry GFX_gast_AxisQuadVectors[2] = {V(offsetof(GFX_tdst_AxisQuad, st_Pos)),
                                                          V(offsetof(GFX_tdst_AxisQuad, st_Axis))};

void* GFX_AxisQuadCreate(OBJ_tdst_GameObject* owner) {
  auto* q = static_cast<GFX_tdst_AxisQuad*>(MEM_AllocZeroed(sizeof(GFX_tdst_AxisQuad)));
  // Without an owner or its matrix, position and axis stay zero from the zeroed allocation.
  if (owner && owner->pst_Matrix) {
    const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(owner);
    q->st_Pos = m->T;
    MATH_NegVector(&q->st_Axis, &m->J);
  }
  q->f_Width = 1.0f;
  q->f_MaxStretch = 0.8f;
  q->f_Length = 0.0f;
  q->ul_Color = 0xFFFFFFFFu;
  return q;
}

i32 GFX_AxisQuadDraw(void* data) {
  auto* q = static_cast<GFX_tdst_AxisQuad*>(data);
  if (!OwnerShown(DrawnOwner())) return 1;
  MATH_tdst_Vector C;
  if (!CameraPosition(&C)) return 1;
  const MATH_tdst_Vector& A = q->st_Axis;
  MATH_tdst_Vector u = Sub(q->st_Pos, C);
  u = Scale(u, MATH_InvNormVector(&u));
  MATH_tdst_Vector S;
  MATH_CrossProduct(&S, &A, &u);
  MATH_SetNormVector(&S, &S, q->f_Width);
  MATH_tdst_Vector T;
  MATH_CrossProduct(&T, &A, &S);
  // For a unit axis this is 0 looking against it, 1 across it and 2 along it, before the cap; the
  // default limit of 0.8 turns a side view into 0.8.
  float G = MATH_DotProduct(&u, &A) + 1.0f;
  if (G > q->f_MaxStretch) G = q->f_MaxStretch;
  const MATH_tdst_Vector E = Scale(A, G * q->f_Length);
  const MATH_tdst_Vector F = Scale(A, G * q->f_Width);
  const MATH_tdst_Vector M = Add(q->st_Pos, E);
  MATH_tdst_Vector Q1, Q3;
  // The sign tells whether T points towards the camera. The corner on the camera's side stays at
  // st_Pos plus or minus T, and the opposite one moves along the axis by E + F. With the defaults,
  // axis (0, 0, -1) and sight (1, 0, 0), T is (-1, 0, 0) and the far corner lies at (1, 0, -0.8)
  // from st_Pos.
  if (MATH_DotProduct(&T, &u) <= 0.0f) {
    Q1 = Sub(T, E);
    Q3 = Sub(F, T);
  } else {
    Q1 = Add(T, F);
    Q3 = Sub(Scale(T, -1.0f), E);
  }
  PrepareQuads(1, 0);
  MATH_tdst_Vector* p = Points();
  p[0] = Add(M, S);
  p[1] = Add(M, Q1);
  p[2] = Sub(M, S);
  p[3] = Add(M, Q3);
  u32* c = Colors();
  c[0] = c[1] = c[2] = c[3] = q->ul_Color;
  StripQuad(Element(), 0);
  DrawShared(kDF_Cleared, kDF_Set);
  return 1;
}

// The shared drawing object of the graphic effects: one game object whose
// visual draws one geometry, and one colour block, grown to the largest
// request and kept until the next world-list load or the graphics core's
// close, so that a steady frame allocates nothing.
#include <cstring>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"

OBJ_tdst_GameObject* GFX_gpst_SharedObject = nullptr;
GRO_tdst_Geometry* GFX_gpst_SharedGeometry = nullptr;
u32 GFX_gul_MaxPoints = 0;
u32 GFX_gul_MaxUVs = 0;
u32 GFX_gul_MaxElements = 0;
u32 GFX_gaul_MaxTriangles[GFX_Cul_MaxSharedElements] = {};
u32* GFX_gpul_SharedColors = nullptr;
u32 GFX_gul_MaxColors = 0;

namespace {

// The colour block is laid out as a geometry's: three spare words, the
// count, the colours; the pointer kept is the count word's.
constexpr u32 kSpareWords = 3;

void* Grow(void* block, u32 bytes) {
  if (!block) return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), bytes);
  return Allocator::ReallocOrThrow(MEM_GetDefaultAllocator(), block, bytes);
}

void GrowColors(u32 n) {
  if (GFX_gul_MaxColors < n) {
    u32* base = GFX_gpul_SharedColors ? GFX_gpul_SharedColors - kSpareWords : nullptr;
    const bool fresh = base == nullptr;
    base = static_cast<u32*>(Grow(base, (n + kSpareWords + 1) * 4));
    if (fresh) std::memset(base, 0, (n + kSpareWords + 1) * 4);
    GFX_gpul_SharedColors = base + kSpareWords;
    GFX_gul_MaxColors = n;
  }
  GFX_gpul_SharedColors[0] = n;
}

// Element e's triangle array made anew for t triangles (with its end mark).
void AllocTriangles(GRO_tdst_Element* e, u32 t) {
  MEM_Free(e->dst_Triangle.get());
  e->dst_Triangle = nullptr;
  e->l_NbTriangles = static_cast<i32>(t);
  e->pst_Strips = nullptr;
  GRO_ElementAllocTriangles(e);
}

void CreateShared(u32 n, u32 u, u32 e, u32 t, bool colors) {
  std::memset(GFX_gaul_MaxTriangles, 0, sizeof GFX_gaul_MaxTriangles);
  GRO_tdst_Geometry* g = GRO_GeometryCreate(static_cast<i32>(n), static_cast<i32>(u), static_cast<i32>(e), 0);
  AllocTriangles(&g->dst_Element.get()[0], t);
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  if (OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(o)) visual->pst_GraphicObject = &g->st_Header;
  // A plain count: the geometry row of the type table is only filled in
  // once a display is set up, and effects are made without one too.
  GRO_AddRef(&g->st_Header);
  if (GDI_gpst_CurrentDisplayData) GDI_gpst_CurrentDisplayData->pst_CurrentObject = o;
  GFX_gpst_SharedObject = o;
  GFX_gpst_SharedGeometry = g;
  GFX_gul_MaxPoints = n;
  GFX_gul_MaxUVs = u;
  GFX_gul_MaxElements = e;
  GFX_gaul_MaxTriangles[0] = t;
  if (colors) g->pul_Colors = GFX_gpul_SharedColors;
}

}  // namespace

void GFX_PrepareSharedGeometry(u32 n, u32 u, u32 e, u32 t, u32 colors) {
  if (n == 0) return;
  // The capacity table has one entry per element; element 0 always exists.
  if (e < 1) e = 1;
  if (e > GFX_Cul_MaxSharedElements) e = GFX_Cul_MaxSharedElements;
  if (colors) GrowColors(n);
  if (!GFX_gpst_SharedObject) {
    CreateShared(n, u, e, t, colors != 0);
    return;
  }
  GRO_tdst_Geometry* g = GFX_gpst_SharedGeometry;
  g->l_NbSprites = 0;
  g->pul_Colors = colors ? GFX_gpul_SharedColors : nullptr;
  if (n > GFX_gul_MaxPoints) {
    MEM_Free(g->dst_Point.get());
    MEM_Free(g->dst_Normal.get());
    g->dst_Point = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(n * sizeof(MATH_tdst_Vector)));
    g->dst_Normal = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(n * sizeof(MATH_tdst_Vector)));
    GFX_gul_MaxPoints = n;
  }
  g->l_NbPoints = static_cast<i32>(n);
  if (u > GFX_gul_MaxUVs) {
    MEM_Free(g->dst_UV.get());
    g->dst_UV = static_cast<float(*)[2]>(MEM_AllocZeroed(u * 8));
    GFX_gul_MaxUVs = u;
  }
  g->l_NbUVs = static_cast<i32>(u);
  GRO_tdst_Element* first = &g->dst_Element.get()[0];
  if (t > GFX_gaul_MaxTriangles[0]) {
    AllocTriangles(first, t);
    GFX_gaul_MaxTriangles[0] = t;
  }
  first->l_NbTriangles = static_cast<i32>(t);
  if (e > GFX_gul_MaxElements) {
    auto* elements = static_cast<GRO_tdst_Element*>(Grow(g->dst_Element.get(), e * sizeof(GRO_tdst_Element)));
    std::memset(static_cast<void*>(elements + GFX_gul_MaxElements), 0,
                (e - GFX_gul_MaxElements) * sizeof(GRO_tdst_Element));
    g->dst_Element = elements;
    GFX_gul_MaxElements = e;
  }
  g->l_NbElements = static_cast<i32>(e);
}

void GFX_PrepareSharedGeometry1(u32 n, u32 u, u32 t, u32 colors) { GFX_PrepareSharedGeometry(n, u, 1, t, colors); }

void GFX_SetElementTriangles(u32 i, u32 t) {
  GRO_tdst_Geometry* g = GFX_gpst_SharedGeometry;
  if (!g || i >= static_cast<u32>(g->l_NbElements) || i >= GFX_Cul_MaxSharedElements) return;
  GRO_tdst_Element* e = &g->dst_Element.get()[i];
  if (t > GFX_gaul_MaxTriangles[i]) {
    if (GFX_gaul_MaxTriangles[i] == 0) {
      AllocTriangles(e, t);
    } else {
      // Grown keeping the triangles; the end mark follows the new room.
      auto* tri = static_cast<GRO_tdst_Triangle*>(Grow(e->dst_Triangle.get(), (t + 1) * sizeof(GRO_tdst_Triangle)));
      std::memset(static_cast<void*>(tri + GFX_gaul_MaxTriangles[i]), 0,
                  (t + 1 - GFX_gaul_MaxTriangles[i]) * sizeof(GRO_tdst_Triangle));
      tri[t].ul_Flags = GRO_Cul_Triangle_EndMark;
      e->dst_Triangle = tri;
    }
    GFX_gaul_MaxTriangles[i] = t;
  }
  e->l_NbTriangles = static_cast<i32>(t);
}

void GFX_FreeSharedGeometry() {
  if (OBJ_tdst_GameObject* o = GFX_gpst_SharedObject) {
    if (OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(o)) visual->pst_Material = nullptr;
    if (GRO_tdst_Geometry* g = GFX_gpst_SharedGeometry) {
      g->pul_Colors = nullptr;
      // Every element ever prepared is freed with the geometry.
      g->l_NbElements = static_cast<i32>(GFX_gul_MaxElements);
      g->l_NbSprites = 0;
    }
    if (GDI_gpst_CurrentDisplayData && GDI_gpst_CurrentDisplayData->pst_CurrentObject == o)
      GDI_gpst_CurrentDisplayData->pst_CurrentObject = nullptr;
    OBJ_GameObject_Remove(o, 0);
    GFX_gpst_SharedObject = nullptr;
    GFX_gpst_SharedGeometry = nullptr;
  }
  if (GFX_gpul_SharedColors) MEM_Free(GFX_gpul_SharedColors - kSpareWords);
  GFX_gpul_SharedColors = nullptr;
  GFX_gul_MaxColors = 0;
}

// Writing the shared drawing object for the quad screen elements: points,
// UVs, triangles and colours of the shared geometry, the set owner's
// material lent to it, and one draw of it.
#pragma once
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_screen_set.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"

namespace gfx_screen {

// The material of the set owner's visual; null when the owner has no visual
// part with a material (the quad elements then draw nothing).
inline GRO_tdst_Object* OwnerMaterial() {
  OBJ_tdst_GameObject* owner = GFX_ElementSetOwner();
  if (!owner || !(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)) return nullptr;
  OBJ_tdst_Visual* own = OBJ_pst_GetVisual(owner);
  return own ? own->pst_Material.get() : nullptr;
}
// The shared visual (prepared just before) draws with the material.
inline void LendMaterial(GRO_tdst_Object* material) {
  OBJ_pst_GetVisual(GFX_gpst_SharedObject)->pst_Material = material;
}

inline GRO_tdst_Element* ElementOf(u32 i) { return &GFX_gpst_SharedGeometry->dst_Element.get()[i]; }
inline u32 PointCount() { return static_cast<u32>(GFX_gpst_SharedGeometry->l_NbPoints); }

inline void SetPoint(u32 i, float x, float y, float z) { GFX_gpst_SharedGeometry->dst_Point.get()[i] = {x, y, z}; }
inline void SetUV(u32 i, float u, float v) {
  GFX_gpst_SharedGeometry->dst_UV.get()[i][0] = u;
  GFX_gpst_SharedGeometry->dst_UV.get()[i][1] = v;
}

inline void SetTriangle(GRO_tdst_Element* e, u32 i, u16 a, u16 b, u16 c, u16 ua, u16 ub, u16 uc) {
  GRO_tdst_Triangle& t = e->dst_Triangle.get()[i];
  t.auw_Index[0] = a;
  t.auw_Index[1] = b;
  t.auw_Index[2] = c;
  t.auw_UV[0] = ua;
  t.auw_UV[1] = ub;
  t.auw_UV[2] = uc;
  t.ul_Flags = 0;
}
inline void SetTriangle(GRO_tdst_Element* e, u32 i, u16 a, u16 b, u16 c) { SetTriangle(e, i, a, b, c, a, b, c); }

// Colours of points first to end - 1.
inline void SetColors(u32 first, u32 end, u32 color) {
  for (u32 i = first; i < end; ++i) GFX_gpul_SharedColors[1 + i] = color;
}

// One draw of the shared drawing object through its graphic object's type.
inline void RenderShared() {
  GRO_tdst_Geometry* g = GFX_gpst_SharedGeometry;
  if (g && g->st_Header.pst_Type && g->st_Header.pst_Type->Render) g->st_Header.pst_Type->Render(GFX_gpst_SharedObject);
}

}  // namespace gfx_screen

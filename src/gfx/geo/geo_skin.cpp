// Skinning: the positions of a skinned geometry made from its object's bone
// matrices, on the CPU into the vertex work block, or as the vertex shader's
// bone palette when the geometry's static buffer carries blend weights.
#include <bit>
#include <cstring>

#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_render_state.h"

namespace {

// The matrix of bone `index` in its object's space, or null when the object
// has no such bone matrix.
const MATH_tdst_Matrix* BoneMatrix(OBJ_tdst_GameObject* o, u32 index) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices) || !o->pst_Body) return nullptr;
  OBJ_tdst_ExtraMatrices* extra = o->pst_Body->pst_ExtraMatrices;
  if (!extra || !extra->p_Array || index >= extra->ul_Count) return nullptr;
  if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_MatrixRefs)
    return static_cast<OBJ_tdst_MatrixRef*>(extra->p_Array.get())[index].pst_Matrix;
  return static_cast<MATH_tdst_Matrix*>(extra->p_Array.get()) + index;
}

// Offset then bone: a point of the geometry into the bone's space, then by
// the bone into the object's. A mirrored object mirrors the offset's output,
// which is what a bone pose played mirrored expects.
void SkinMatrix(MATH_tdst_Matrix* out, OBJ_tdst_GameObject* o, GRO_tdst_Bone* bone, bool mirrored) {
  MATH_tdst_Matrix identity;
  const MATH_tdst_Matrix* b = BoneMatrix(o, bone->uw_Bone);
  if (!b) b = MATH_SetIdentityMatrix(&identity);
  if (mirrored)
    MATH_MulMatrixMirrored(out, &bone->st_Offset, b);
  else
    MATH_MulMatrixMatrix(out, &bone->st_Offset, b);
}

bool Mirrored() {
  const GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  return dd && (dd->ul_CurrentDrawMask & GDI_Cul_DF_Mirrored);
}

}  // namespace

void GRO_ComputeBoneMatrices(OBJ_tdst_GameObject* object, GRO_tdst_Geometry* geometry, MATH_tdst_Matrix* out) {
  auto* table = geometry ? static_cast<GRO_tdst_BoneTable*>(geometry->p_Skin.get()) : nullptr;
  if (!object || !table || !out) return;
  P32<GRO_tdst_Bone>* bones = table->dpst_Bones.get();
  const bool mirrored = Mirrored();
  for (u32 i = 0; bones && i < table->uw_NbBones; ++i) {
    if (GRO_tdst_Bone* bone = bones[i].get())
      SkinMatrix(&out[i], object, bone, mirrored);
    else
      MATH_SetIdentityMatrix(&out[i]);
  }
}

void GRO_SkinVertices(OBJ_tdst_GameObject* object, GRO_tdst_Geometry* g) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  auto* table = g ? static_cast<GRO_tdst_BoneTable*>(g->p_Skin.get()) : nullptr;
  if (!dd || !object || !table || !(dd->ul_CurrentDrawMask & GDI_Cul_DF_Skinning) ||
      !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices))
    return;
  P32<GRO_tdst_Bone>* bones = table->dpst_Bones.get();
  const bool mirrored = Mirrored();
  const bool hardware = g->l_BufferKind == GRO_Cl_PCKindSkinned && !g->b_NoDeviceBuffer && g->pst_DeviceBuffer;

  if (hardware) {
    for (u32 i = table->uw_NbBones; bones && i-- > 0;) {
      GRO_tdst_Bone* bone = bones[i].get();
      if (!bone || !bone->uw_NbEntries) continue;
      MATH_tdst_Matrix m;
      SkinMatrix(&m, object, bone, mirrored);
      PCRenderState::Get().SetBoneMatrix(i, &m);
    }
    PCRenderState::Get().SetBoneCount(table->uw_NbBones);
    return;
  }

  // Vertex indices are 16 bits; a geometry with more points keeps the rest
  // out of the skin.
  const u32 count = g->l_NbPoints <= 0 ? 0
                    : static_cast<u32>(g->l_NbPoints) < GRO_Cul_WorkMaxPoints ? static_cast<u32>(g->l_NbPoints)
                                                                              : GRO_Cul_WorkMaxPoints;
  const MATH_tdst_Vector* source = g->dst_Point.get();
  if (!source || !count) return;
  GRO_tdst_VertexWork* w = &GRO_gst_VertexWork;
  MATH_tdst_Vector* dest = w->ast_Skinned[0];
  if ((dd->ul_DrawState & GDI_Cul_DS_PositionsInWork) && dd->pst_CurrentPoints) {
    source = dd->pst_CurrentPoints;
    dest = w->ast_Skinned[1];
  }
  std::memset(static_cast<void*>(dest), 0, count * sizeof(MATH_tdst_Vector));
  for (u32 i = table->uw_NbBones; bones && i-- > 0;) {
    GRO_tdst_Bone* bone = bones[i].get();
    if (!bone || !bone->uw_NbEntries || !bone->pul_Entries) continue;
    MATH_tdst_Matrix m;
    SkinMatrix(&m, object, bone, mirrored);
    const u32* entries = bone->pul_Entries.get();
    for (u32 k = 0; k < bone->uw_NbEntries; ++k) {
      // One word per vertex: the index in its low 16 bits, the weight as
      // the whole word read as a float.
      const u32 vertex = entries[k] & 0xFFFF;
      if (vertex >= count) continue;
      const float weight = std::bit_cast<float>(entries[k]);
      MATH_tdst_Vector p;
      MATH_TransformVertex(&p, &m, &source[vertex]);
      MATH_AddScaleVector(&dest[vertex], &dest[vertex], &p, weight);
    }
  }
  if (dest != w->ast_Skinned[0])
    std::memcpy(static_cast<void*>(w->ast_Skinned[0]), dest, count * sizeof(MATH_tdst_Vector));
  dd->ul_DrawState |= GDI_Cul_DS_PositionsInWork;
  dd->pst_CurrentPoints = w->ast_Skinned[0];
}

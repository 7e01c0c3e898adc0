// Collision objects built in engine memory for modifier tests: a set of one
// collision object on an object, and a two-element mesh whose second
// element is a floor triangle under the origin (the first a far wall), so
// that face normals must be read across the elements in order.
#pragma once
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "collision/col/col_res.h"
#include "engine/obj/obj.h"

namespace cobtest {

inline void GiveCob(OBJ_tdst_GameObject* o, u8 type, void* shape) {
  COL_tdst_CobSet* set = COL_CreateCobSet(o);
  auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
  cob->uc_Type = type;
  cob->p_Shape = shape;
  auto* table = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed(sizeof(P32<COL_tdst_Cob>)));
  table[0] = cob;
  set->dpst_Cobs = table;
  set->uc_NbCobs = 1;
  set->uc_ActivityMask = 0xFF;
}

inline COL_tdst_CobMesh* WallAndFloorMesh() {
  using V = MATH_tdst_Vector;
  auto* mesh = static_cast<COL_tdst_CobMesh*>(MEM_AllocZeroed(sizeof(COL_tdst_CobMesh)));
  mesh->ul_NbVertices = 6;
  mesh->dst_Vertices = static_cast<V*>(MEM_AllocZeroed(6 * sizeof(V)));
  const V vertices[6] = {{100, 0, 0}, {100, 1, 0}, {100, 0, 1}, {-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
  for (int i = 0; i < 6; ++i) mesh->dst_Vertices.get()[i] = vertices[i];
  mesh->ul_NbTriangles = 2;
  mesh->dst_FaceNormals = static_cast<V*>(MEM_AllocZeroed(2 * sizeof(V)));
  mesh->dst_FaceNormals.get()[0] = V{1, 0, 0};
  mesh->dst_FaceNormals.get()[1] = V{0, 0, 1};
  mesh->ul_NbElements = 2;
  mesh->dst_Elements = static_cast<COL_tdst_CobElement*>(MEM_AllocZeroed(2 * sizeof(COL_tdst_CobElement)));
  for (u16 e = 0; e < 2; ++e) {
    COL_tdst_CobElement& el = mesh->dst_Elements.get()[e];
    el.uw_NbTriangles = 1;
    el.dst_Triangles = static_cast<COL_tdst_CobTriangle*>(MEM_AllocZeroed(sizeof(COL_tdst_CobTriangle)));
    for (u16 k = 0; k < 3; ++k) el.dst_Triangles.get()[0].auw_Index[k] = static_cast<u16>(3 * e + k);
  }
  return mesh;
}

}  // namespace cobtest

// A rope of one point for hero tests: a holder object whose rope modifier
// (type 20) has one point of the given kind on `object` (hanging from
// `pivot`, when given); `object` becomes the holder's child. The blocks are
// allocated zeroed and listed in `blocks` for the test to free.
#pragma once
#include <vector>

#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"

namespace ropetest {

inline MDF_tdst_Rope* OnePointRope(OBJ_tdst_GameObject* holder, OBJ_tdst_GameObject* object, i32 kind,
                                   OBJ_tdst_GameObject* pivot, float segmentLength, std::vector<void*>* blocks) {
  auto block = [blocks](u32 size) {
    blocks->push_back(MEM_AllocZeroed(size));
    return blocks->back();
  };
  static MDF_tdst_Type s_rope;
  s_rope.ul_Id = MDF_C_Type_Rope;
  auto* point = static_cast<MDF_tdst_RopePoint*>(block(sizeof(MDF_tdst_RopePoint)));
  point->l_Kind = kind;
  point->pst_Object = object;
  point->pst_Pivot = pivot;
  auto* data = static_cast<MDF_tdst_Rope*>(block(sizeof(MDF_tdst_Rope)));
  data->pst_Owner = holder;
  data->ul_NbPoints = 1;
  data->f_SegmentLength = segmentLength;
  data->dst_Point = point;
  auto* m = static_cast<MDF_tdst_Modifier*>(block(sizeof(MDF_tdst_Modifier)));
  m->pst_Type = &s_rope;
  m->p_Data = data;
  OBJ_EnsureBehaviourParts(holder)->pst_Modifiers = m;
  auto* h = static_cast<OBJ_tdst_Hierarchy*>(block(sizeof(OBJ_tdst_Hierarchy)));
  h->pst_InitialFather = holder;
  object->pst_Body->pst_Hierarchy = h;
  object->ul_IdentityFlags |= OBJ_C_IdentityFlag_Hierarchy;
  return data;
}

}  // namespace ropetest

#include "support/mdf_fuzz.h"

#include <cstring>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"

namespace mdffuzz {

namespace {

OBJ_tdst_GameObject* Link(OBJ_tdst_GameObject* father, float x) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                 OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_HasInitialPos);
  OBJ_EnsureBehaviourParts(o);
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  h->pst_Father = father;
  h->pst_InitialFather = father;
  h->st_LocalMatrix.T = MATH_tdst_Vector{x, 0, 1};
  h->st_LocalMatrix.lType |= MATH_Ci_Translation;
  OBJ_pst_GetInitialMatrix(o)->T = h->st_LocalMatrix.T;
  OBJ_ComputeGlobalFromLocal(o);
  return o;
}

}  // namespace

void RunChain(const u8* data, size_t size) {
  static const bool ready = [] {
    MATH_InitModule();
    MDF_InitTypes();
    LOA_InitTables();
    return true;
  }();
  (void)ready;
  if (size < 1) return;
  const u8 options = data[0];
  const u32 length = static_cast<u32>(size - 1);
  LOA_gb_BigEndianData = options & 1;
  OBJ_tdst_GameObject* root = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* middle = Link(root, 3);
  OBJ_tdst_GameObject* owner = Link(middle, 4);
  OBJ_tdst_GameObject* copy = Link(middle, 2);
  // The owner's group: group indices 0 and 1 name the root and the copy.
  GRP_tdst_Group* group = GRP_Create();
  GRP_AddObject(group, root);
  GRP_AddObject(group, copy);
  owner->pst_Behaviour->pst_Group = group;
  for (int round = 0; round < 2; ++round) {
    // The chain in a block of its own size, so that a read past it shows.
    u8* block = static_cast<u8*>(MEM_AllocZeroed(length ? length : 1));
    if (length) std::memcpy(block, data + 1, length);
    LOA_tdst_Cursor c{block, block + length, false};
    const u32 used = MDF_LoadList(&owner->pst_Behaviour->pst_Modifiers, &c, (options & 2) ? 0 : 1, owner);
    if (used > length) __builtin_trap();
    MEM_Free(block);
    // Object keys the records named are never resolved here.
    LOA_gi_ReadRequest = LOA_gi_WriteRequest;
    for (int frame = 0; frame < 3; ++frame) {
      MDF_ApplyObjectFrameStartModifiers(owner);
      MDF_ApplyAll(owner, 0);
      MDF_UnapplyAll(owner, 0);
      MDF_ApplyDisplay(owner, 0x9000000);
      MDF_UnapplyDisplay(owner);
      MDF_UnapplyObjectFrameEndModifiers(owner);
    }
    static u8 used8[4096];
    MDF_ListTextures(owner->pst_Behaviour->pst_Modifiers.get(), used8);
    MDF_ReinitObjectModifiers(owner);
    MDF_PauseObjectModifiers(owner, 1);
    MDF_ResumeObjectModifiers(owner, 1);
    (void)MDF_FindModifier(owner, 3, true, 1);
    MDF_DuplicateList(copy, owner->pst_Behaviour->pst_Modifiers.get());
    MDF_ApplyDisplay(copy, 0x1000000);
    MDF_DestroyList(copy);
    MDF_DestroyList(owner);
  }
  owner->pst_Behaviour->pst_Group = nullptr;
  GRP_FreeGroupTable(group);
  OBJ_GameObject_Remove(copy, 0);
  OBJ_GameObject_Remove(owner, 0);
  OBJ_GameObject_Remove(middle, 0);
  OBJ_GameObject_Remove(root, 0);
  LOA_gb_BigEndianData = 0;
}

}  // namespace mdffuzz

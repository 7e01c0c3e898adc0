// Objects and modifier chains for the modifier tests: an extended object
// with a behaviour part at a place, and a chain read through the engine's
// chain reader from a block of its own size (so a read past it shows).
#pragma once
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "mdf/mdf_writer.h"
#include "modifiers/mdf/mdf.h"

namespace mdftest {

inline OBJ_tdst_GameObject* NewObject(float x, float y, float z, u32 extra = 0) {
  OBJ_tdst_GameObject* o =
      OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | extra);
  OBJ_EnsureBehaviourParts(o);
  MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(o));
  *OBJ_pst_GetPosition(o) = MATH_tdst_Vector{x, y, z};
  return o;
}

// The chain's bytes read into the object's list: the bytes used, -1 when
// the reader refused them.
inline i64 LoadChain(OBJ_tdst_GameObject* o, const mdftool::Bytes& bytes) {
  u8* block = static_cast<u8*>(MEM_AllocZeroed(static_cast<u32>(bytes.size()) + 1));
  std::memcpy(block, bytes.data(), bytes.size());
  LOA_tdst_Cursor c{block, block + bytes.size(), false};
  const u32 used = MDF_LoadModifierChain(&o->pst_Behaviour->pst_Modifiers, &c, 1, o);
  MEM_Free(block);
  return c.b_Bad ? -1 : static_cast<i64>(used);
}

}  // namespace mdftest

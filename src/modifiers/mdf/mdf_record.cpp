// Modifier records: lookups in an object's list, flag words, and the data
// operations of ropes, soft bodies and the object-list type.
#include <cmath>

#include "base/clock/engine_clock.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"

namespace {

// The cast is unchecked because p_Data carries no type of its own: T must be the record that
// modifiers of this type id store. The result is null both when the object has no such modifier
// and when the one found has no data.
template <class T>
T* FirstData(OBJ_tdst_GameObject* object, u32 type) {
  MDF_tdst_Modifier* m = MDF_FindModifier(object, static_cast<int>(type), true, 0);
  return m ? static_cast<T*>(m->p_Data.get()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The list.

int MDF_GetTypeId(MDF_tdst_Modifier* modifier) {
  // -1 covers a null modifier as well as one without a type, so compare against it before using
  // the result as an id.
  if (!modifier || !modifier->pst_Type) return -1;
  return static_cast<int>(modifier->pst_Type->ul_Id);
}

unsigned MDF_GetFlags(MDF_tdst_Modifier* modifier) { return modifier ? modifier->ul_Flags : 0; }

// The clear mask is applied before the set mask, so a bit named in both ends up set: flags 5 with
// set 1 and clear 5 give 1.
void MDF_SetFlags(MDF_tdst_Modifier* modifier, unsigned set, unsigned clear) {
  if (modifier) modifier->ul_Flags = (modifier->ul_Flags & ~clear) | set;
}

MDF_tdst_Modifier* MDF_GetNext(MDF_tdst_Modifier* modifier) { return modifier ? modifier->pst_Next.get() : nullptr; }

void* MDF_GetModifierData(MDF_tdst_Modifier* modifier) { return modifier ? modifier->p_Data.get() : nullptr; }

MDF_tdst_Rope* MDF_GetRopeData(OBJ_tdst_GameObject* object) {
  return FirstData<MDF_tdst_Rope>(object, MDF_C_Type_Rope);
}

MDF_tdst_Morph* MDF_GetMorphData(OBJ_tdst_GameObject* object) {
  return FirstData<MDF_tdst_Morph>(object, MDF_C_Type_Morph);
}

// ---------------------------------------------------------------------------

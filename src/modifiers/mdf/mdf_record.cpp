// Modifier records: lookups in an object's list, flag words, and the data
// operations of ropes, chains, soft bodies and the object-list type.
#include <cmath>

#include "base/clock/engine_clock.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"

namespace {


template <class T>
T* FirstData(OBJ_tdst_GameObject* object, u32 type) {
  MDF_tdst_Modifier* m = MDF_FindModifier(object, static_cast<int>(type), true, 0);
  return m ? static_cast<T*>(m->p_Data.get()) : nullptr;
}

MDF_tdst_ChainElement* ElementOf(MDF_tdst_ChainData* data, OBJ_tdst_GameObject* object) {
  if (!data || !object) return nullptr;
  const i32 n = data->l_NbElements < MDF_C_ChainMaxElements ? data->l_NbElements : MDF_C_ChainMaxElements;
  for (i32 i = 0; i < n; ++i)
    if (data->ast_Elements[i].pst_Object.get() == object) return &data->ast_Elements[i];
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The list.

int MDF_GetTypeId(MDF_tdst_Modifier* modifier) {
  if (!modifier || !modifier->pst_Type) return -1;
  return static_cast<int>(modifier->pst_Type->ul_Id);
}

unsigned MDF_GetFlags(MDF_tdst_Modifier* modifier) { return modifier ? modifier->ul_Flags : 0; }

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
// Chains.

void MDF_Chain_ClearForces(MDF_tdst_ChainData* data) {
  if (!data) return;
  const i32 n = data->l_NbElements < MDF_C_ChainMaxElements ? data->l_NbElements : MDF_C_ChainMaxElements;
  for (i32 i = 0; i < n; ++i) data->ast_Elements[i].st_Force = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

void MDF_Chain_Lift(MDF_tdst_ChainData* data, OBJ_tdst_GameObject* object, float amount) {
  if (MDF_tdst_ChainElement* e = ElementOf(data, object)) e->st_Force.z -= amount;
}

void MDF_Chain_Push(MDF_tdst_ChainData* data, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* push) {
  if (MDF_tdst_ChainElement* e = ElementOf(data, object))
    MATH_AddScaleVector(&e->st_Velocity, &e->st_Velocity, push, 1.0f / ENG_gf_FrameTime);
}

void MDF_Chain_PushLift(MDF_tdst_ChainData* data, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* push,
                        float amount) {
  MDF_Chain_Push(data, object, push);
  MDF_Chain_Lift(data, object, amount);
}


// Modifier records: lookups in an object's list, flag words, and the data
// operations of ropes, soft bodies and the object-list type.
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

i32 PointCount(const MDF_tdst_RopeData* data) {
  return (data->dst_Points && data->l_NbPoints > 0) ? data->l_NbPoints : 0;
}

// The index of the point that follows the object, -1 when none.
i32 PointOf(MDF_tdst_RopeData* data, OBJ_tdst_GameObject* object) {
  if (!object) return -1;
  MDF_tdst_RopePoint* p = data->dst_Points.get();
  for (i32 i = 0; i < PointCount(data); ++i) {
    if (p[i].ul_Kind == MDF_C_RopePoint_FixedA || p[i].ul_Kind == MDF_C_RopePoint_FixedB) continue;
    if (p[i].pst_Object.get() == object) return i;
  }
  return -1;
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

MDF_tdst_RopeData* MDF_GetRopeData(OBJ_tdst_GameObject* object) {
  return FirstData<MDF_tdst_RopeData>(object, MDF_C_Type_Rope);
}

MDF_tdst_Morph* MDF_GetMorphData(OBJ_tdst_GameObject* object) {
  return FirstData<MDF_tdst_Morph>(object, MDF_C_Type_Morph);
}

// ---------------------------------------------------------------------------
// Ropes.

bool MDF_Rope_SwingNegative(const MDF_tdst_RopeData* data) {
  const bool a = (data->ul_Flags & MDF_C_Rope_SignA) != 0;
  const bool b = (data->ul_Flags & MDF_C_Rope_SignB) != 0;
  return a != b;
}

void MDF_Rope_AddOffset(MDF_tdst_RopeData* data, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* offset) {
  if (!data) return;
  const i32 i = PointOf(data, object);
  if (i >= 0) MATH_AddEqualVector(&data->dst_Points.get()[i].st_Offset, offset);
}

OBJ_tdst_GameObject* MDF_Rope_GetAttachedObject(MDF_tdst_RopeData* data, OBJ_tdst_GameObject* object) {
  if (!data) return nullptr;
  const i32 i = PointOf(data, object);
  return i >= 0 ? data->dst_Points.get()[i].pst_Attached.get() : nullptr;
}

i32 MDF_Rope_GetAttachState(MDF_tdst_RopeData* data, OBJ_tdst_GameObject* object) {
  if (!data) return 1;
  const i32 i = PointOf(data, object);
  if (i < 0) return 1;
  for (i32 j = i; j < PointCount(data); ++j)
    if (data->dst_Points.get()[j].ul_Kind == MDF_C_RopePoint_Attached) return 3;
  return 1;
}

float MDF_Rope_GetSwingPos(MDF_tdst_RopeData* data) {
  const Rope2D& s = data->st_Swing;
  const float r = s.m_fRamp < 1.0f ? s.m_fValue / (s.m_fAmplitude * s.m_fRamp) : s.m_fValue / s.m_fAmplitude;
  return MDF_Rope_SwingNegative(data) ? -r : r;
}

float MDF_Rope_GetSwingSpeed(MDF_tdst_RopeData* data) {
  const float v = data->st_Swing.GetRate(ENG_gf_FrameTime);
  return MDF_Rope_SwingNegative(data) ? -v : v;
}

i32 MDF_Rope_PivotWithin(MDF_tdst_RopeData* data, float distance) {
  if (!data || !(data->ul_Flags & MDF_C_Rope_Swinging)) return 0;
  MDF_tdst_RopePoint* p = data->dst_Points.get();
  for (i32 i = 0; i < PointCount(data); ++i) {
    if (p[i].ul_Kind != MDF_C_RopePoint_Pivot) continue;
    const MATH_tdst_Vector target =
        p[i].pst_Object ? *OBJ_pst_GetPosition(p[i].pst_Object.get()) : p[i].st_Target;
    return MATH_Distance(&target, &p[i].st_Position) < distance ? 1 : 0;
  }
  return 0;
}

void MDF_Rope_Release(MDF_tdst_RopeData* data) {
  if (!data) return;
  MDF_tdst_RopePoint* p = data->dst_Points.get();
  for (i32 i = 0; i < PointCount(data); ++i)
    if (p[i].ul_Kind & 0x2u) p[i].ul_Kind = 0;
  data->ul_Flags &= ~(0x2u | 0x4u | 0x8u | 0x10u);
  data->st_Swing.Unlock();
}

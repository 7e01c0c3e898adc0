/*
 * Registers world objects in three per-axis lists of interval ends and gives an object a slot that
 * numbers its pair bits. The insert functions turn a box or sphere into world-space lower and
 * upper ends, and AppendEnd writes each end at the same index on x, y and z, without sorting. The
 * lower end has to go in first, because it takes the slot that the upper end then reads back from
 * the object. Create must run before the inserts; Reset empties the storage for reuse and Free
 * releases it.
 */
#include "engine/world/broad_phase.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {


// Takes the first free slot for the object and clears its pairs with every
// other slot on the three axes; -1 when all slots are used.
i16 TakeSlot(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object) {
  for (u32 s = 0; s < COL_C_BroadPhaseSlots; ++s) {
    if (bp->apst_Slots[s]) continue;
    // Slots are used again, and bits left by the last holder would otherwise count for the new
    // object.
    for (u32 other = 0; other < COL_C_BroadPhaseSlots; ++other) {
      if (other == s) continue;
      u32 bit = COL_BroadPhase_PairBit(s, other);
      for (COL_tdst_BroadPhaseAxis* axis : bp->apst_Axis) axis->aul_PairBits[bit / 32] &= ~(1u << (bit % 32));
    }
    bp->apst_Slots[s] = object;
    return static_cast<i16>(s);
  }
  return -1;
}

// Appends one end on every axis; sources[a] is the coordinate it follows.
void AppendEnd(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object, u8 kind, const float* const sources[3],
               const float values[3]) {
  // Tested before TakeSlot, so a full list drops the end without using up a slot.
  if (bp->uw_NbIntervals >= COL_C_BroadPhaseEntries) return;
  i16 slot = object->w_BroadPhaseSlot;
  if ((kind & COL_C_BP_LowerEnd)) {
    slot = TakeSlot(bp, object);
    object->w_BroadPhaseSlot = slot;
  }
  for (int a = 0; a < 3; ++a) {
    COL_tdst_BroadPhaseEntry& e = bp->apst_Axis[a]->dst_Entries[bp->uw_NbIntervals];
    e.pst_Object = object;
    e.w_Slot = slot;
    e.uc_Kind = kind;
    e.pf_Source = sources[a];
    e.f_Value = values[a];
  }
  bp->uw_NbIntervals++;
}

}  // namespace

u32 COL_BroadPhase_PairBit(u32 a, u32 b) {
  u32 lo = a < b ? a : b;
  u32 hi = a < b ? b : a;
  // Numbers the pairs row by row without gaps: (0,1) is bit 0, (0,1023) bit 1022, (1,2) bit 1023
  // and (1022,1023) bit 523775, the last one in the 65472 bytes.
  return hi + lo * (COL_C_BroadPhaseSlots - 1) - (lo * lo + lo) / 2 - 1;
}

void COL_BroadPhase_Create(WOR_tdst_World* world) {
  auto* bp = static_cast<COL_tdst_BroadPhase*>(MEM_AllocZeroed(sizeof(COL_tdst_BroadPhase)));
  bp->p_Work = MEM_AllocZeroed(COL_C_BroadPhaseWorkSize);
  for (COL_tdst_BroadPhaseAxis*& axis : bp->apst_Axis) {
    axis = static_cast<COL_tdst_BroadPhaseAxis*>(MEM_AllocZeroed(sizeof(COL_tdst_BroadPhaseAxis)));
    axis->dst_Entries = static_cast<COL_tdst_BroadPhaseEntry*>(
        Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), COL_C_BroadPhaseEntries * sizeof(COL_tdst_BroadPhaseEntry)));
    // The other entries stay uninitialised; AppendEnd fills all fields of an entry before the
    // count covers it.
    std::memset(&axis->dst_Entries[0], 0, sizeof(COL_tdst_BroadPhaseEntry));
  }
  world->pst_BroadPhase = bp;
}

void COL_BroadPhase_Reset(WOR_tdst_World* world) {
  COL_tdst_BroadPhase* bp = world->pst_BroadPhase;
  if (!bp) return;
  // The zero count alone puts the old entries out of use.
  bp->uw_NbIntervals = 0;
  std::memset(bp->apst_Slots, 0, sizeof(bp->apst_Slots));
  for (COL_tdst_BroadPhaseAxis* axis : bp->apst_Axis) std::memset(axis->aul_PairBits, 0, sizeof(axis->aul_PairBits));
  world->b_BroadPhaseDirty = 1;
}

void COL_BroadPhase_Free(WOR_tdst_World* world) {
  COL_tdst_BroadPhase* bp = world->pst_BroadPhase;
  if (!bp) return;
  for (COL_tdst_BroadPhaseAxis* axis : bp->apst_Axis) {
    MEM_Free(axis->dst_Entries);
    MEM_Free(axis);
  }
  MEM_Free(bp->p_Work);
  MEM_Free(bp);
  world->pst_BroadPhase = nullptr;
}

void COL_BroadPhase_InsertBox(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object, MATH_tdst_Vector* min,
                              MATH_tdst_Vector* max) {
  const MATH_tdst_Vector& t = object->pst_Matrix->T;
  // The entries keep these addresses, so min and max have to outlive them.
  const float* lowSrc[3] = {&min->x, &min->y, &min->z};
  // Only the translation is added, no rotation or scale: T.x 10 with min.x -1 and max.x 2 gives
  // the ends 9 and 12.
  const float lowVal[3] = {t.x + min->x, t.y + min->y, t.z + min->z};
  AppendEnd(bp, object, COL_C_BP_Box | COL_C_BP_LowerEnd, lowSrc, lowVal);
  const float* highSrc[3] = {&max->x, &max->y, &max->z};
  const float highVal[3] = {t.x + max->x, t.y + max->y, t.z + max->z};
  AppendEnd(bp, object, COL_C_BP_Box | COL_C_BP_UpperEnd, highSrc, highVal);
}

void COL_BroadPhase_InsertSphere(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* object) {
  OBJ_tdst_BV* bv = object->pst_BV.get();
  MATH_tdst_Vector c;
  MATH_TransformVertexNoScale(&c, object->pst_Matrix.get(), &bv->st_Min);
  // For a sphere st_Min holds the local centre and st_Max.x the radius. A transformed centre of 5
  // and a radius of 2 give 3 and 7, and both ends follow the same centre coordinate.
  const float r = bv->st_Max.x;
  const float* src[3] = {&bv->st_Min.x, &bv->st_Min.y, &bv->st_Min.z};
  const float lowVal[3] = {c.x - r, c.y - r, c.z - r};
  AppendEnd(bp, object, COL_C_BP_Sphere | COL_C_BP_LowerEnd, src, lowVal);
  const float highVal[3] = {c.x + r, c.y + r, c.z + r};
  AppendEnd(bp, object, COL_C_BP_Sphere | COL_C_BP_UpperEnd, src, highVal);
}

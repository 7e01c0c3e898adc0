/*
 * Takes down an object's collision record: zones, detection list and cobs go first, because they
 * are reached through the parts block.
 */
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "engine/obj/obj.h"

void COL_FreeCollisionParts(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour) return;
  COL_tdst_CollisionParts* parts = object->pst_Behaviour->pst_Collision;
  if (!parts) return;
  COL_FreeZoneSet(parts);
  COL_FreeDetectionList(parts);
  COL_FreeCobSet(parts);
  MEM_Free(parts);
  object->pst_Behaviour->pst_Collision = nullptr;
}

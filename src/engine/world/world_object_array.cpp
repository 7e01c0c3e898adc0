// Per-world object arrays: the objects that portal culling hides and shows.
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/vis/vis.h"
#include "engine/world/world.h"

// Keeps its own copy of a list of object pointers, made by Init and released by Free, so the
// caller's array need not outlive the call. The objects are not owned; Show clears the
// portal-hidden flag on them.
void WOR_ObjectArray_Init(WOR_tdst_ObjectArray* array, OBJ_tdst_GameObject** objects, u32 count) {
  array->ppst_Objects = nullptr;
  array->ul_Count = count;
  if (!count) return;
  array->ppst_Objects = static_cast<OBJ_tdst_GameObject**>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), count * static_cast<u32>(sizeof(OBJ_tdst_GameObject*))));
  for (u32 i = 0; i < count; ++i) array->ppst_Objects[i] = objects[i];
}

void WOR_ObjectArray_Free(WOR_tdst_ObjectArray* array) {
  MEM_Free(array->ppst_Objects);
  array->ppst_Objects = nullptr;
  array->ul_Count = 0;
}

void WOR_ObjectArray_Show(WOR_tdst_ObjectArray* array) {
  for (u32 i = 0; i < array->ul_Count; ++i) {
    OBJ_tdst_GameObject* o = array->ppst_Objects[i];
    // An object that is still culled keeps its flag, so a later call can show it.
    if ((o->ul_StatusFlags & OBJ_C_StatusFlag_PortalHidden) && !VIS_IsObjectCulled(o))
      o->ul_StatusFlags &= ~OBJ_C_StatusFlag_PortalHidden;
  }
}

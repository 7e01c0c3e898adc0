// The upper half of the status word and what its display and activation
// bits mean for the current world.
#include "engine/obj/obj.h"
#include "engine/world/world.h"

void OBJ_SetStatusFlagsHigh(OBJ_tdst_GameObject* object, u32 flags) {
  if (!object) return;
  const u32 old = object->ul_StatusFlags;
  object->ul_StatusFlags = (flags & 0xFFFF0000u) | (old & 0x0000FFFFu);
  const u32 changed = old ^ object->ul_StatusFlags;
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!world) return;
  if (changed & OBJ_C_StatusFlag_Disabled) {
    if (object->ul_StatusFlags & OBJ_C_StatusFlag_Disabled) WOR_DeactivateObject(object, world);
    else WOR_ActivateObject(object, world);
  }
  if (changed & OBJ_C_StatusFlag_NotDisplayed) {
    if (object->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) WOR_RemoveObjectFromDisplay(object, world);
    else WOR_AddObjectToDisplay(object, world);
  }
}

// The upper half of the status word and what its display and activation
// bits mean for the current world.
#include "engine/obj/obj.h"
#include "engine/world/world.h"

// The world's tables follow the two bits: a bit that is asked for takes the
// object out again every time (even when it was set already), a bit that
// goes away puts it back.
void OBJ_SetStatusFlagsHigh(OBJ_tdst_GameObject* object, u32 flags) {
  if (!object) return;
  const u32 old = object->ul_StatusFlags;
  object->ul_StatusFlags = (old & 0x0000FFFFu) | (flags & 0xFFFF0000u);
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!world) return;
  if (flags & OBJ_C_StatusFlag_Disabled) WOR_DeactivateObject(object, world);
  if (flags & OBJ_C_StatusFlag_NotDisplayed) WOR_RemoveObjectFromDisplay(object, world);
  if ((old & OBJ_C_StatusFlag_Disabled) && !(flags & OBJ_C_StatusFlag_Disabled)) WOR_ActivateObject(object, world);
  if ((old & OBJ_C_StatusFlag_NotDisplayed) && !(flags & OBJ_C_StatusFlag_NotDisplayed))
    WOR_AddObjectToDisplay(object, world);
}

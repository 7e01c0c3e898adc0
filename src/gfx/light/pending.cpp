// Least form until the lights land: no shared lighting records, and an
// empty light list that keeps nothing.
#include "gfx/light/light.h"

LIGHT_tdst_SharedRecord* LIGHT_GetSharedRecord(u32, bool, bool, bool) { return nullptr; }

void LIGHT_ListInit(LIGHT_tdst_LightList* list, u32) {
  list->dpst_Light = nullptr;
  list->ul_Current = 0;
  list->ul_Max = 0;
}
void LIGHT_ListFree(LIGHT_tdst_LightList* list) {
  list->dpst_Light = nullptr;
  list->ul_Current = 0;
  list->ul_Max = 0;
}
void LIGHT_ListClear(LIGHT_tdst_LightList* list) { list->ul_Current = 0; }
void LIGHT_ListAdd(LIGHT_tdst_LightList*, OBJ_tdst_GameObject*) {}
void LIGHT_Register() {}
void LIGHT_ReleaseSharedRecord(LIGHT_tdst_SharedRecord*) {}
void LIGHT_MarkSharedLightingTextures(u8*) {}
void COLOR_FinishVertexColors(i32, i32) {}

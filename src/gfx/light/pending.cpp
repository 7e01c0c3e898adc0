// Least form until the lights land: an empty list that keeps nothing.
#include "gfx/light/light.h"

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

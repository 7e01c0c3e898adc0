// Lights of a display context.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// The lights of a frame.
struct LIGHT_tdst_LightList {
  OBJ_tdst_GameObject** dpst_Light;
  u32 ul_Current;
  u32 ul_Max;
};

constexpr u32 LIGHT_Cul_DisplayListCapacity = 100;

void LIGHT_ListInit(LIGHT_tdst_LightList* list, u32 capacity);
void LIGHT_ListFree(LIGHT_tdst_LightList* list);
void LIGHT_ListClear(LIGHT_tdst_LightList* list);
void LIGHT_ListAdd(LIGHT_tdst_LightList* list, OBJ_tdst_GameObject* object);
// Registers graphic-object type 2 (lights).
void LIGHT_Register();

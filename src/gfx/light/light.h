// Lights: the per-key shared lighting records and the light list of a display.
#pragma once
#include "platform/types.h"

// A shared lighting record: {u32 key, data loaded for the key, u16 count}.
struct LIGHT_tdst_SharedRecord;

// The shared record of a key from the global list; a found record gains a
// reference when bAddRef is set.
LIGHT_tdst_SharedRecord* LIGHT_GetSharedRecord(u32 key, bool bCreate, bool bAddRef, bool bNoLoad);

// Drops one reference of a shared record.
void LIGHT_ReleaseSharedRecord(LIGHT_tdst_SharedRecord* record);
// Marks (used[i] = 1) the texture of every shared lighting record.
void LIGHT_MarkSharedLightingTextures(u8* used);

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

// The last pass over the vertex colours of an object: ambient and the
// geometry's own colours.
void COLOR_FinishVertexColors(i32 count, i32 unused);

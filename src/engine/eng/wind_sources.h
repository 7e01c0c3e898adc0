// The table of active wind sources: the data of the wind modifiers that are
// in effect, scanned by the objects' wind receivers.
#pragma once
#include "platform/types.h"

struct TAB_tdst_Table;
struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;
class OBJ_WindReceiver;

extern TAB_tdst_Table* MDF_gpst_WindSources;

void MDF_CreateWindSources();
void MDF_DestroyWindSources();
TAB_tdst_Table* MDF_GetWindSources();
void MDF_RemoveWindSource(TAB_tdst_Table* table, void* source);
u32* MDF_AppendWindSource(TAB_tdst_Table* table, void* source);
u32* MDF_AddWindSource(TAB_tdst_Table* table, void* source);
i32 MDF_WindSources_Evaluate(TAB_tdst_Table* table, OBJ_tdst_GameObject* object,
                             OBJ_WindReceiver* receiver, MATH_tdst_Vector* out);

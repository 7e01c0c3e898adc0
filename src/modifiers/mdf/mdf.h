// Object modifiers as the engine core calls them.
#pragma once

struct WOR_tdst_World;
struct MDF_tdst_Modifier;

void MDF_InitTypes();
void MDF_ApplyFrameStartModifiers(MDF_tdst_Modifier* list);
void MDF_ApplyWorldModifiers(WOR_tdst_World* world);
void MDF_UnapplyFrameEndModifiers(MDF_tdst_Modifier* list);

struct OBJ_tdst_GameObject;
// Whether a wind source (a wind modifier's data) reaches the object.
bool MDF_WindSourceReaches(void* source, OBJ_tdst_GameObject* object, int unused);

// Object modifiers as the engine core calls them.
#pragma once

struct WOR_tdst_World;
struct MDF_tdst_Modifier;

void MDF_InitTypes();
void MDF_ApplyFrameStartModifiers(MDF_tdst_Modifier* list);
void MDF_ApplyWorldModifiers(WOR_tdst_World* world);
void MDF_UnapplyFrameEndModifiers(MDF_tdst_Modifier* list);

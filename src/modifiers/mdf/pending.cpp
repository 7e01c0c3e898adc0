// Least form until the modifiers land: no modifier acts.
#include "modifiers/mdf/mdf.h"

void MDF_InitTypes() {}
void MDF_ApplyFrameStartModifiers(MDF_tdst_Modifier*) {}
void MDF_ApplyWorldModifiers(WOR_tdst_World*) {}
void MDF_UnapplyFrameEndModifiers(MDF_tdst_Modifier*) {}
bool MDF_WindSourceReaches(void*, OBJ_tdst_GameObject*, int) { return false; }

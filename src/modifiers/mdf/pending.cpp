// Least form until the modifiers land: no modifier acts.
#include "base/math/math.h"
#include "modifiers/mdf/mdf.h"

void MDF_InitTypes() {}
void MDF_ApplyFrameStartModifiers(MDF_tdst_Modifier*) {}
void MDF_ApplyWorldModifiers(WOR_tdst_World*) {}
void MDF_UnapplyFrameEndModifiers(MDF_tdst_Modifier*) {}
bool MDF_WindSourceReaches(void*, OBJ_tdst_GameObject*, int) { return false; }

void MDF_DuplicateList(OBJ_tdst_GameObject*, MDF_tdst_Modifier*) {}
void MDF_DestroyList(OBJ_tdst_GameObject*) {}
void* MDF_GetModifierData(MDF_tdst_Modifier*) { return nullptr; }
void MDF_WindSourceAddRef(void*) {}
void MDF_WindSourceGetPosition(void*, MATH_tdst_Vector* out) { *out = MATH_tdst_Vector{0, 0, 0}; }
void MDF_SolveTwoBoneIK(MATH_tdst_Matrix*, MATH_tdst_Matrix*, const MATH_tdst_Matrix*, float, float) {}
MDF_tdst_Modifier* MDF_FindModifier(OBJ_tdst_GameObject*, int, bool, int) { return nullptr; }
unsigned MDF_GetFlags(MDF_tdst_Modifier*) { return 0; }
MDF_tdst_Modifier* MDF_GetNext(MDF_tdst_Modifier*) { return nullptr; }
u32 MDF_LoadList(P32<MDF_tdst_Modifier>*, u8*, i32, OBJ_tdst_GameObject*) { return 0; }
void MDF_ListTextures(MDF_tdst_Modifier*, unsigned char*) {}
void MDF_MarkSharedTextures(unsigned char*) {}
void MDF_ApplyAll(OBJ_tdst_GameObject*, i32) {}
void MDF_UnapplyAll(OBJ_tdst_GameObject*, i32) {}
void MDF_PostDraw(OBJ_tdst_GameObject*, GRO_tdst_Object*) {}
bool MDF_HasSurfaceModifiers() { return false; }
void MDF_ReinitList(OBJ_tdst_GameObject*) {}
void MDF_SetSkeletonGroup(OBJ_tdst_GameObject*, GRP_tdst_Group*) {}
void MDF_ResetSkeletonModifiers(OBJ_tdst_GameObject*, GRP_tdst_Group*) {}
void MDF_ApplyDisplay(OBJ_tdst_GameObject*, unsigned) {}
void MDF_UnapplyDisplay(OBJ_tdst_GameObject*) {}
void MDF_DisplayPassA() {}
void MDF_DisplayPassB() {}
void MDF_DisplayPassC() {}
void MDF_DisplayPassD() {}
void MDF_DisplayPassE() {}
int MDF_GetTypeId(MDF_tdst_Modifier*) { return -1; }
void MDF_SetFlags(MDF_tdst_Modifier*, unsigned, unsigned) {}
void MDF_SetTargetObject(MDF_tdst_Modifier*, OBJ_tdst_GameObject*) {}
void MDF_SoundVolume_Reset(MDF_tdst_Modifier*) {}

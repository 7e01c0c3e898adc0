// Least form until animation lands: nothing animates.
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"

// Shapes: none loads yet.
void* ANI_LoadShape(u32) { return nullptr; }
void ANI_ReleaseShape(P32<ANI_tdst_Shape>*) {}

void ANI_UpdateWorldActions(WOR_tdst_World*) {}
void ANI_RefreshWorldSkeletons(WOR_tdst_World*) {}

ANI_tdst_Anim* ANI_Create() { return nullptr; }
void ANI_Free(ANI_tdst_Anim*, i32) {}
void ANI_Duplicate(WOR_tdst_World*, OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
void ANI_LayerInit(OBJ_tdst_GameObject*) {}
u32 ANI_GetBoneCount(OBJ_tdst_GameObject*) { return 0; }
OBJ_tdst_GameObject* ANI_GetBone(OBJ_tdst_GameObject*, u32) { return nullptr; }
void GRP_ObjDetachGroup(OBJ_tdst_GameObject*, i32) {}
u8* ANI_GetClipFlags(ANI_tdst_Anim*) { return nullptr; }
void ANI_UpdateRootMatrices(OBJ_tdst_GameObject*, u32) {}
void ANI_ClearAnimFlags(OBJ_tdst_GameObject*, u8) {}
void ANI_ResolveMatrixRefs(OBJ_tdst_GameObject*) {}
void ANI_InitAtWorldLoad(OBJ_tdst_GameObject*) {}
void ANI_RootToWorld(OBJ_tdst_GameObject*) {}
void ANI_SetLoadKeys(ANI_tdst_Anim*, u32, u32, u32) {}
void ANI_SetBoneVisuals(ANI_tdst_Anim*, u32, P32<OBJ_tdst_Visual>*) {}
P32<void>* ANI_GetActionKitSlot(ANI_tdst_Anim*) { return nullptr; }
i32 ANI_HasSecondLayerMatrix(ANI_tdst_Anim*) { return 0; }
void ANI_ShiftLayerPositions(ANI_tdst_Anim*, const MATH_tdst_Vector*) {}

// Actions, animation and skeletons of a world.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

struct WOR_tdst_World;

void ANI_UpdateWorldActions(WOR_tdst_World* world);
void ANI_RefreshWorldSkeletons(WOR_tdst_World* world);


struct ANI_tdst_Anim;
struct OBJ_tdst_GameObject;

// The animation part of an object (identity 0x2).
ANI_tdst_Anim* ANI_Create();
void ANI_Free(ANI_tdst_Anim* anim, i32 bYield);
void ANI_Duplicate(WOR_tdst_World* world, OBJ_tdst_GameObject* destination, OBJ_tdst_GameObject* source);
// Builds the secondary (partial-body) layer of the object's animation part.
void ANI_LayerInit(OBJ_tdst_GameObject* object);
// The bones of the skeleton group that an animated object drives.
u32 ANI_GetBoneCount(OBJ_tdst_GameObject* owner);
OBJ_tdst_GameObject* ANI_GetBone(OBJ_tdst_GameObject* owner, u32 index);
// Detaches the object from its group of objects.
void GRP_ObjDetachGroup(OBJ_tdst_GameObject* object, i32 bYield);
// The clip-flag byte of the animation part (written by the frustum test), or null.
u8* ANI_GetClipFlags(ANI_tdst_Anim* anim);

// Recomputes the animation root matrices (mask bit 0: layer 0; bit 1: layer 1's start matrix).
void ANI_UpdateRootMatrices(OBJ_tdst_GameObject* object, u32 mask);
// Clears bits of the animation part's flag byte.
void ANI_ClearAnimFlags(OBJ_tdst_GameObject* object, u8 mask);
// World loading: an object's matrix references resolved, its animation
// started, and its animation-root matrices carried into world space.
void ANI_ResolveMatrixRefs(OBJ_tdst_GameObject* object);
void ANI_InitAtWorldLoad(OBJ_tdst_GameObject* object);
void ANI_RootToWorld(OBJ_tdst_GameObject* object);
// What an object file gives the animation part before world initialisation:
// the default animation, shape and skeleton-model keys, the bone visuals
// (the part takes the array), and the slot of the action kit.
struct OBJ_tdst_Visual;
void ANI_SetLoadKeys(ANI_tdst_Anim* anim, u32 animKey, u32 shapeKey, u32 skeletonKey);
void ANI_SetBoneVisuals(ANI_tdst_Anim* anim, u32 count, P32<OBJ_tdst_Visual>* array);
P32<void>* ANI_GetActionKitSlot(ANI_tdst_Anim* anim);

// 1 when the second play layer's matrix is in use.
i32 ANI_HasSecondLayerMatrix(ANI_tdst_Anim* anim);
struct MATH_tdst_Vector;
// Moves the positions the play layers keep (the second layer's matrix
// translation and the first layer's two positions) by the vector.
void ANI_ShiftLayerPositions(ANI_tdst_Anim* anim, const MATH_tdst_Vector* delta);

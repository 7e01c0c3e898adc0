// Shapes: per bone of a skeleton, the animation channel it answers to and
// the visual it shows.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

constexpr u32 ANI_kShapeEntries = 64;

// Every byte 0xFF after creation.
struct ANI_tdst_Shape {
  u16 uw_RefCount;
  u16 uw_NbEntries;
  u8 auc_Channel[ANI_kShapeEntries];  // 255: none
  i8 auc_Visual[ANI_kShapeEntries];   // -1 leave, -2 show again, -3 hide, else candidate index
};
static_assert(sizeof(ANI_tdst_Shape) == 132);

// Loader callback of shape keys.
void* ANI_LoadShape(u32 position);
// Drops one reference; at zero frees the shape, forgets it in the loader
// and clears the pointer.
void ANI_ReleaseShape(P32<ANI_tdst_Shape>* shape);

struct OBJ_tdst_GameObject;
struct OBJ_tdst_Visual;
struct ANI_tdst_Anim;

// Visual codes of a shape entry.
constexpr i8 ANI_C_Visual_Leave = -1;
constexpr i8 ANI_C_Visual_ShowCurrent = -2;
constexpr i8 ANI_C_Visual_Hide = -3;

// A new shape, every byte 0xFF, no reference.
ANI_tdst_Shape* ANI_CreateShape();
// Reads a shape file: u8 N, then N entries {u8 bone, u8 channel, u8 visual}.
// Entries naming a bone past the tables are skipped. Returns null when the
// file is shorter than its count says.
ANI_tdst_Shape* ANI_ParseShape(const u8* data, u32 size);
void ANI_SetShape(OBJ_tdst_GameObject* object, ANI_tdst_Shape* shape);
void ANI_ApplyShape(OBJ_tdst_GameObject* object);
void ANI_SetBoneVisual(OBJ_tdst_GameObject* object, u8 position, i8 visual, i32 bByChannel);
void ANI_UpdateSkinFlag(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* ANI_GetBoneByChannel(OBJ_tdst_GameObject* object, u8 channel);
u8 ANI_GetBoneIndexByChannel(OBJ_tdst_GameObject* object, u8 channel);
// Takes over the bone visuals read from the object's file.
void ANI_ApplyBoneVisuals(ANI_tdst_Anim* anim, OBJ_tdst_GameObject* owner);

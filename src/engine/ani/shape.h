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

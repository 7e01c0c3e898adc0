// Effect type 10, spark slivers: a list of sparks that a script feeds one by
// one; each is a thin triangle stretched along its flight, moving at a
// constant velocity, changing length and fading to nothing over its life.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GFX_tdst_Spark {
  MATH_tdst_Vector st_Pos;
  MATH_tdst_Vector st_Speed;
  float f_Life;
  float f_SizeStart;
  float f_SizeEnd;
  float f_Width;  // fraction of the length
  float f_Age;
  u32 ul_Color;   // at birth
};

struct GFX_tdst_Sparks {
  i32 l_MaxSparks;
  i32 l_Reserved;
  i32 l_NbSparks;
  GFX_tdst_Spark* dst_Sparks;  // allocated at the first add
  i32 l_NbAllocated;           // entries of dst_Sparks
};

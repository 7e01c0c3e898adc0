// Least form until collision and dynamics land: nothing moves or collides.
#include "collision/col/col.h"

void COL_WorldCollisionPass(WOR_tdst_World*) {}
void COL_WorldSweptCollision(WOR_tdst_World*) {}
void DYN_ProcessCollisionReports(WOR_tdst_World*, i32) {}

i32 COL_PointInBoxTransformed(const MATH_tdst_Vector*, const MATH_tdst_Vector*, const MATH_tdst_Vector*,
                              const MATH_tdst_Matrix*) {
  return 0;
}
u32 COL_ReadLineEvents(P32<void>*, u8*, u8*) { return 0; }
void COL_FreeCobExtra(void*) {}
i32 COL_CreateCob(OBJ_tdst_GameObject*, u32, void*, void*) { return 0; }
void COL_ComputeTriangleNeighbours(COL_tdst_Cob*) {}

i32 COL_RayBoxIntersect(const MATH_tdst_Vector*, const MATH_tdst_Vector*, const MATH_tdst_Vector*, MATH_tdst_Vector*,
                        float, void*) {
  return 0;
}

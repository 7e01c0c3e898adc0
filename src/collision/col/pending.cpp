// Least form until collision and dynamics land: nothing moves or collides.
#include "base/math/math.h"
#include "collision/col/col.h"

void COL_WorldCollisionPass(WOR_tdst_World*) {}
void COL_WorldSweptCollision(WOR_tdst_World*) {}
void DYN_ProcessCollisionReports(WOR_tdst_World*, i32) {}

void COL_RefreshMeshData(COL_tdst_Cob*) {}
void DYN_SetSpeedVector(DYN_tdst_Dynamics*, const MATH_tdst_Vector*) {}
void DYN_GetSpeedVector(DYN_tdst_Dynamics*, MATH_tdst_Vector* out) { *out = MATH_tdst_Vector{0, 0, 0}; }
// No collision step of single objects yet.
void COL_CollideObject(OBJ_tdst_GameObject*) {}

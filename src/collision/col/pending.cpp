// Least forms until the mesh refresh and the animation-driven speed land.
#include "base/math/math.h"
#include "collision/col/col.h"

void COL_RefreshMeshData(COL_tdst_Cob*) {}
void DYN_SetSpeedVector(DYN_tdst_Dynamics*, const MATH_tdst_Vector*) {}
void DYN_GetSpeedVector(DYN_tdst_Dynamics*, MATH_tdst_Vector* out) { *out = MATH_tdst_Vector{0, 0, 0}; }

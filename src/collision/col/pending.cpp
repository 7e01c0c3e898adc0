// Least form until collision and dynamics land: nothing moves or collides.
#include "base/math/math.h"
#include "collision/col/col.h"

void DYN_UpdateWorld(WOR_tdst_World*) {}
void COL_WorldCollisionPass(WOR_tdst_World*) {}
void COL_WorldSweptCollision(WOR_tdst_World*) {}
void DYN_ProcessCollisionReports(WOR_tdst_World*, i32) {}
void COL_RemoveObjectReports(OBJ_tdst_GameObject*, WOR_tdst_World*) {}
void COL_BroadPhaseSort(COL_tdst_BroadPhase*, i32) {}
void COL_BroadPhaseUpdate(WOR_tdst_World*) {}

DYN_tdst_Dynamics* DYN_CreateDynamics() { return nullptr; }
void DYN_InitDynamics(DYN_tdst_Dynamics*, u32, float, float, float, const MATH_tdst_Vector*, MATH_tdst_Vector*) {}
void DYN_FreeDynamics(DYN_tdst_Dynamics*) {}
u32 DYN_GetDynamicsFlags(DYN_tdst_Dynamics*) { return 0; }
void DYN_SetDynamicsFlags(DYN_tdst_Dynamics*, u32, u32) {}
void* GRI_LoadGridGroup(u32) { return nullptr; }
void GRI_SetGlobals(void*) {}
void GRI_AttachWorld(WOR_tdst_World*) {}
const MATH_tdst_Vector* DYN_GetPreviousPosition(OBJ_tdst_GameObject*) { return nullptr; }
u32 COL_ReadLineEvents(P32<void>*, u8*, u8*) { return 0; }
void COL_FreeCobExtra(void*) {}
i32 COL_CreateCob(OBJ_tdst_GameObject*, u32, void*, void*) { return 0; }
void COL_ComputeTriangleNeighbours(COL_tdst_Cob*) {}
void GRI_DetachWorld(WOR_tdst_World*) {}
void GRI_ResetAll(WOR_tdst_World*) {}
void DYN_SetSpeedVector(DYN_tdst_Dynamics*, const MATH_tdst_Vector*) {}
void DYN_GetSpeedVector(DYN_tdst_Dynamics*, MATH_tdst_Vector* out) { *out = MATH_tdst_Vector{0, 0, 0}; }

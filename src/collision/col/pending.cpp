// Least form until collision and dynamics land: nothing moves or collides.
#include "collision/col/col.h"

void DYN_UpdateWorld(WOR_tdst_World*) {}
void COL_WorldCollisionPass(WOR_tdst_World*) {}
void COL_WorldSweptCollision(WOR_tdst_World*) {}
void DYN_ProcessCollisionReports(WOR_tdst_World*, i32) {}
void COL_BroadPhaseSort(COL_tdst_BroadPhase*, i32) {}
void COL_BroadPhaseUpdate(WOR_tdst_World*) {}

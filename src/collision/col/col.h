// Collision and dynamics passes of the per-world update.
#pragma once
#include "platform/types.h"

struct WOR_tdst_World;
struct COL_tdst_BroadPhase;

void DYN_UpdateWorld(WOR_tdst_World* world);
void COL_WorldCollisionPass(WOR_tdst_World* world);
void COL_WorldSweptCollision(WOR_tdst_World* world);
void DYN_ProcessCollisionReports(WOR_tdst_World* world, i32 flag);
void COL_BroadPhaseSort(COL_tdst_BroadPhase* broadPhase, i32 mode);
void COL_BroadPhaseUpdate(WOR_tdst_World* world);

// The bat flock manager (model FlockManager): an invisible level object that
// raises up to 25 bats in the bounding sphere of an area object, under its
// ceiling or in the air, wakes them when the hero comes near, lets them
// scatter and regroup, bites the hero while they crowd him and releases the
// flock when three quarters of it are gone.
//
// Every procedure takes the manager object first and runs inside a
// procedure frame on it.
#pragma once
#include "models/runtime/models.h"

struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// The manager's variable block (byte positions of its variables file).
namespace FlockManagerVar {
constexpr u32 i_Leader = 0;          // int: list index of the leader, -1 none
constexpr u32 f_AttackStart = 4;     // float
constexpr u32 b_Dispersed = 12;      // int: 1 no flock
constexpr u32 i_Generated = 16;      // int: bats generated and still alive
constexpr u32 f_AttackDelay = 20;    // float
constexpr u32 a_Bats = 24;           // object[25]: header word at 24, entries from 28
constexpr u32 i_BatCount = 128;      // int
constexpr u32 f_ScatterStart = 132;  // float
constexpr u32 i_FlockMode = 136;     // int: bit 0 scattering, bit 1 regrouping
constexpr u32 o_Area = 140;          // object
constexpr u32 f_TriggerRadius = 144; // float: squared at initialisation
constexpr u32 p_Network = 148;       // network
constexpr u32 i_GenMode = 152;       // int: 0 under the ceiling, 1 along the network
constexpr u32 i_FlockSize = 156;     // int
constexpr u32 b_UseLeader = 160;     // int
}  // namespace FlockManagerVar

constexpr i32 FLOCKMANAGER_C_MaxBats = 25;
constexpr u32 FLOCKMANAGER_C_BatTemplate = 0x3200181fu;
constexpr u32 FLOCKMANAGER_C_KeyInit = 0x0a00060eu;
constexpr u32 FLOCKMANAGER_C_KeyFlock = 0x0a00061cu;
constexpr u32 FLOCKMANAGER_C_KeyReadMessages = 0x0a000668u;
constexpr u32 FLOCKMANAGER_C_KeyGenerate = 0x33000ac1u;
constexpr u32 FLOCKMANAGER_C_KeyWaitForHero = 0x33000abcu;
// The bite the flock gives the hero.
constexpr i32 FLOCKMANAGER_C_BiteType = 2117652;
extern const MOD_tdst_Model FLOCKMANAGER_gst_Model;

int FlockManager_Init();
int FlockManager_bhv_Flock();
int FlockManager_ReadMessages();
int FlockManager_bhv_Generate();
int FlockManager_bhv_WaitForHero();

void FlockManager_AddBat(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* bat, i32 noLeader);
void FlockManager_ReleaseAll(OBJ_tdst_GameObject* manager);
void FlockManager_SpawnBat(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* position);
void FlockManager_ReuseBat(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* bat, const MATH_tdst_Vector* position);
void FlockManager_GenerateUnderCeiling(OBJ_tdst_GameObject* manager, i32* out, i32 wanted);
void FlockManager_GenerateInVolume(OBJ_tdst_GameObject* manager, i32* out, i32 wanted);

// What the members ask their manager.
// The leader bat (null when there is none).
void FlockManager_fn_GetLeader(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out);
// The sum of (member - other) over the listed others nearer than the
// squared radius; null when the member is not listed.
void FlockManager_fn_GetSeparation(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out, OBJ_tdst_GameObject* member,
                                   float radiusSq);
// Takes the member out of the list (later entries move down); out = 0.
void FlockManager_fn_RemoveMember(OBJ_tdst_GameObject* manager, float* out, OBJ_tdst_GameObject* member);

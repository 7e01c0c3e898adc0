// The bat swarm (model FlockSwarm): up to 15 bats drawn as instances of the
// swarm object's type-31 modifier and simulated as a flocking system. The
// swarm scatters around the hero, swarms him and bites, is cut down bat by
// bat by his weapon, leaves when fewer than four bats remain and keeps the
// count of its losses in the factory data over checkpoints.
//
// Every procedure takes the swarm object first and runs inside a procedure
// frame on it.
#pragma once
#include "models/runtime/models.h"

struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// The swarm's variable block (byte positions of its variables file).
namespace FlockSwarmVar {
constexpr u32 b_Flying = 0;               // int
constexpr u32 f_LastKill = 4;             // float
constexpr u32 i_LastAdded = 8;            // int
constexpr u32 f_AttackStart = 12;         // float
constexpr u32 i_SwarmMode = 16;           // int: 0 active, 1 leaving, 2 idle
constexpr u32 i_Generated = 20;           // int
constexpr u32 i_SwingCount = 24;          // int
constexpr u32 f_AttackDelay = 28;         // float
constexpr u32 f_Gain = 32;                // float
constexpr u32 a_Positions = 36;           // vec[15]: header word, then the positions
constexpr u32 b_Swinging = 220;           // int
constexpr u32 i_Killed = 224;             // int
constexpr u32 i_BatCount = 228;           // int
constexpr u32 i_UpdateIndex = 232;        // int
constexpr u32 i_WaveSize = 236;           // int
constexpr u32 f_SwingTime = 240;          // float
constexpr u32 f_MinSpeed = 244;           // float
constexpr u32 f_PhaseStart = 248;         // float
constexpr u32 f_MaxSpeed = 252;           // float
constexpr u32 f_NeighbourRadiusSq = 256;  // float
constexpr u32 a_Velocities = 260;         // vec[15]: header word, then the velocities
constexpr u32 i_Phase = 444;              // int: bit 0 scatter, bit 1 swarm
constexpr u32 o_Area = 448;               // object
constexpr u32 f_TriggerRadius = 452;      // float: squared at initialisation
constexpr u32 v_TargetOffset = 456;       // vec
constexpr u32 f_SeekMaxSpeed = 468;       // float
constexpr u32 f_ArrivalRadius = 472;      // float
constexpr u32 i_GenMode = 476;            // int
constexpr u32 k_FactoryKey = 480;         // int
constexpr u32 f_Agility = 484;            // float
constexpr u32 i_TotalBats = 488;          // int
constexpr u32 f_SeekMinSpeed = 492;       // float
constexpr u32 i_MaxWave = 496;            // int
constexpr u32 a_ModifierObjects = 504;    // object[5]: header word, then the objects
}  // namespace FlockSwarmVar

constexpr i32 FLOCKSWARM_C_MaxBats = 15;
constexpr i32 FLOCKSWARM_C_ModifierObjects = 5;
constexpr u32 FLOCKSWARM_C_KeyReadMessages = 0x33000d6cu;
constexpr u32 FLOCKSWARM_C_KeyInit = 0x33000d6du;
constexpr u32 FLOCKSWARM_C_KeyWaitForHero = 0x33000d74u;
constexpr u32 FLOCKSWARM_C_KeyGenerate = 0x33000d77u;
constexpr u32 FLOCKSWARM_C_KeyAttack = 0x33000d78u;
constexpr u32 FLOCKSWARM_C_KeyFly = 0x33000d89u;
constexpr u32 FLOCKSWARM_C_KeyIdleSound = 0x330057fbu;
// The message that kills every bat at once (type and value).
constexpr i32 FLOCKSWARM_C_KillAllType = 527;
constexpr i32 FLOCKSWARM_C_KillAllValue = 0x32000000;
extern const MOD_tdst_Model FLOCKSWARM_gst_Model;

int FlockSwarm_ReadMessages();
int FlockSwarm_Init();
int FlockSwarm_bhv_WaitForHero();
int FlockSwarm_bhv_Generate();
int FlockSwarm_bhv_Attack();
int FlockSwarm_bhv_Fly();
int FlockSwarm_IdleSound();

void FlockSwarm_LoadKilled(OBJ_tdst_GameObject* swarm);
void FlockSwarm_SaveKilled(OBJ_tdst_GameObject* swarm);
void FlockSwarm_RemoveBat(OBJ_tdst_GameObject* swarm, i32* out, i32 index, i32 killed);
void FlockSwarm_Seek(OBJ_tdst_GameObject* swarm, MATH_tdst_Vector* out, const MATH_tdst_Vector* target,
                     const MATH_tdst_Vector* velocity, i32 index);
void FlockSwarm_Separation(OBJ_tdst_GameObject* swarm, MATH_tdst_Vector* out, i32 index, float radiusSq);
void FlockSwarm_AddBat(OBJ_tdst_GameObject* swarm, i32* out, i32 keepLastAdded);
void FlockSwarm_ShowObjects(OBJ_tdst_GameObject* swarm, i32 show);
void FlockSwarm_SpawnBat(OBJ_tdst_GameObject* swarm, i32 index, const MATH_tdst_Vector* position);
void FlockSwarm_GenerateUnderCeiling(OBJ_tdst_GameObject* swarm, i32* out, i32 wanted);
void FlockSwarm_GenerateInVolume(OBJ_tdst_GameObject* swarm, i32* out, i32 wanted);

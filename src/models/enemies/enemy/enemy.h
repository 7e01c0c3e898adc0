// What every enemy model shares: taking a defeated or vanishing enemy out of
// play.
#pragma once
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

// Byte positions of the enemy variables the removal writes.
constexpr u32 ENEMY_C_Removed = 300;      // int: 1 once removed
constexpr u32 ENEMY_C_RemovedAt = 564;    // float: game time of the removal (back-dated 15 s when fast)
constexpr u32 ENEMY_C_State = 908;        // int: 6 once removed
constexpr u32 ENEMY_C_Reaction1 = 1236;   // int: 64 once removed
constexpr u32 ENEMY_C_Reaction2 = 1240;   // int: 64 once removed
constexpr u32 ENEMY_C_StayVisible = 1960; // int: not 0, a removal does not hide the enemy

// The function the enemy's track 2 runs once it is removed.
constexpr u32 ENEMY_C_KeyRemoval = 0x32001AB9u;
// How much earlier a fast removal stamps its time.
constexpr float ENEMY_C_FastHeadStart = 15.0f;

extern const MOD_tdst_Model ENEMY_gst_RemovalModel;

// Takes the enemy out of play: marked removed, without gravity (when it has
// dynamics), zones and collision flags; hidden unless it stays visible or
// the removal is fast; its shadows off; out of the managers' lists, its
// carried objects dropped; its tracks stopped but track 2, which runs the
// removal routine.
void Enemy_Remove(OBJ_tdst_GameObject* enemy, i32 fast);


// The enemy reference check: a diagnostic that names the enemy an object
// refers to.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

struct EnemyRefCheck_tdst_Vars {
  MOD_tdst_ObjRef o_Ref;  // +0 the referenced object
};
static_assert(sizeof(EnemyRefCheck_tdst_Vars) == 4);

constexpr u32 ENEMYREFCHECK_C_KeyClear = 0x3202A4FBu, ENEMYREFCHECK_C_KeyCheck = 0x3202A4FCu;
// The model the referenced object must run to be reported.
constexpr u32 ENEMYREFCHECK_C_EnemyModelKey = 0x320007AFu;

extern const MOD_tdst_Model ENEMYREFCHECK_gst_Model;
inline EnemyRefCheck_tdst_Vars* EnemyRefCheck_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<EnemyRefCheck_tdst_Vars>(ENEMYREFCHECK_gst_Model, instance);
}

// Forgets the reference.
int EnemyRefCheck_Clear();
// Reports the object and its reference through EnemyRefCheck_Test.
int EnemyRefCheck_Check();

// Reports the object and the reference when the reference is set and runs
// the enemy model: 1 when it reported, else 0. No other effect.
i32 EnemyRefCheck_Test(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* ref);

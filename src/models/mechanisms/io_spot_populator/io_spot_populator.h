// The spot populator: keeps a small pool of objects on those spots of a
// larger set that are in view of the main camera. Every frame it takes back
// the pool objects that went out of view and puts free pool objects (or,
// when all are busy, the farthest one) on the spots that came into view. Up
// to 5 groups, each with up to 5 pool objects and up to 20 spots.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr i32 IOSPOT_C_MaxGroups = 5;
constexpr i32 IOSPOT_C_MaxPool = 5;
constexpr i32 IOSPOT_C_MaxSpots = 20;

struct IOSPOT_tdst_Vars {
  MOD_tdst_Array1<float, IOSPOT_C_MaxPool> af_PoolDist2;  // +0 scratch: squared distances to the reference
  // +24 (j, group): spot of pool object j, -1 none
  MOD_tdst_Array2<i32, IOSPOT_C_MaxGroups, IOSPOT_C_MaxPool> ai_PoolSpot;
  i32 i_Unused132;                                         // +132
  MOD_tdst_Table<i32, IOSPOT_C_MaxGroups> ai_SpotCount;   // +136 spots per group
  i32 mi_GroupCount;                                       // +156
  i32 mi_Running;                                          // +160
  i32 i_Unused164;                                         // +164
  MOD_tdst_Table<i32, IOSPOT_C_MaxGroups> ai_PoolCount;   // +168 pool objects per group
  // +188 (c, group): pool object on spot c, -1 none
  MOD_tdst_Array2<i32, IOSPOT_C_MaxGroups, IOSPOT_C_MaxSpots> ai_SpotOwner;
  MOD_tdst_Array2<MOD_tdst_ObjRef, IOSPOT_C_MaxGroups, IOSPOT_C_MaxPool> ao_Pool;    // +596
  MOD_tdst_Array2<MOD_tdst_ObjRef, IOSPOT_C_MaxGroups, IOSPOT_C_MaxSpots> ao_Spots;  // +704 position and sight
  i32 mi_StartOn;                                                                     // +1112
};
static_assert(offsetof(IOSPOT_tdst_Vars, ai_PoolSpot) == 24);
static_assert(offsetof(IOSPOT_tdst_Vars, ai_SpotCount) == 136);
static_assert(offsetof(IOSPOT_tdst_Vars, mi_GroupCount) == 156);
static_assert(offsetof(IOSPOT_tdst_Vars, ai_PoolCount) == 168);
static_assert(offsetof(IOSPOT_tdst_Vars, ai_SpotOwner) == 188);
static_assert(offsetof(IOSPOT_tdst_Vars, ao_Pool) == 596);
static_assert(offsetof(IOSPOT_tdst_Vars, ao_Spots) == 704);
static_assert(offsetof(IOSPOT_tdst_Vars, mi_StartOn) == 1112);

extern const MOD_tdst_Model IOSPOT_gst_Model;
inline IOSPOT_tdst_Vars* IO_SpotPopulator_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<IOSPOT_tdst_Vars>(IOSPOT_gst_Model, instance);
}

constexpr u32 IOSPOT_C_MessagesKey = 0x70000151u;
constexpr u32 IOSPOT_C_InitKey = 0x70000152u;
constexpr u32 IOSPOT_C_UpdateKey = 0x70000153u;
constexpr i32 IOSPOT_C_UpdateTrack = 4;
// The object whose view decides: the main camera.
constexpr u32 IOSPOT_C_ReferenceKey = 0xCC000403u;
// In view: within this distance (height ignored) and inside the cone whose
// cosine exceeds this.
constexpr float IOSPOT_C_ViewRange = 100.0f;
constexpr float IOSPOT_C_ViewCos = 0.7f;

int IO_SpotPopulator_fn_Messages();
int IO_SpotPopulator_fn_Init();
int IO_SpotPopulator_fn_Update();

// The combat manager of the vizier's creatures (model Vizier_Combat_Manager):
// up to five drones register with it and ask it for their place in a ring
// around the hero. Every turn it copies the hero's and the drones' positions
// and sights; the ring is computed on demand and kept until the hero moves
// or a refresh period runs out.
#pragma once
#include "base/math/math.h"
#include "models/runtime/models.h"

struct OBJ_tdst_GameObject;

constexpr i32 VIZIERCM_C_MaxDrones = 5;
// The interpreted function a registered drone puts on the manager's track 3.
constexpr u32 VIZIERCM_C_DroneTrackKey = 0x7000137cu;

// Byte positions of the manager's variables (AI vector arrays: a header word
// first).
constexpr u32 VIZIERCM_C_Formation = 0;        // vector[5]
constexpr u32 VIZIERCM_C_Drones = 68;          // object[5], packed at the front
constexpr u32 VIZIERCM_C_RefreshStart = 88;    // float
constexpr u32 VIZIERCM_C_CachedCenter = 92;    // vector
constexpr u32 VIZIERCM_C_DroneSights = 104;    // vector[5]
constexpr u32 VIZIERCM_C_Center = 168;         // vector
constexpr u32 VIZIERCM_C_CenterSight = 180;    // vector
constexpr u32 VIZIERCM_C_RefreshPeriod = 192;  // float
constexpr u32 VIZIERCM_C_Target = 220;         // object
constexpr u32 VIZIERCM_C_DronePositions = 224; // vector[5]
constexpr u32 VIZIERCM_C_DroneCount = 288;     // int
constexpr u32 VIZIERCM_C_FormationValid = 292; // int

extern const MOD_tdst_Model VIZIERCM_gst_Model;
u8* Vizier_Combat_Manager_Vars(AI_tdst_Instance* instance);

// Table routines.
int Vizier_Combat_Manager_SetTarget();
int Vizier_Combat_Manager_Update();

// Procedures: the manager first.
void Vizier_Combat_Manager_RegisterDrone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone);
void Vizier_Combat_Manager_fni_Find_Drone_Index(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* drone);
void Vizier_Combat_Manager_RemoveDrone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone);
void Vizier_Combat_Manager_GetDroneCount(OBJ_tdst_GameObject* manager, i32* out);
// The drone's place in the ring, from the cache while it holds.
void Vizier_Combat_Manager_GetDronePosition(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out,
                                            OBJ_tdst_GameObject* drone);
// Recomputes the ring and answers the place of the drone index.
void Vizier_Combat_Manager_Formation(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out, i32 index);

// Procedures of the drones' model that the ring uses, and one the drones
// call on themselves.
void Vizier_GetFlag108(OBJ_tdst_GameObject* drone, i32* out);
void Vizier_DistanceSqXY(OBJ_tdst_GameObject* drone, float* out, const MATH_tdst_Vector* a,
                         const MATH_tdst_Vector* b);
void Vizier_SetVar1248(OBJ_tdst_GameObject* vizier);
